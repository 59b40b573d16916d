/*
 * Checks that a hidden canvas keeps the larger of its old and requested size in each direction, so
 * 20 x 5 and then 10 x 10 give 20 x 10, unless an exact size is asked for.
 */
#include "appframework/paint/KHiddenCanvas.h"

#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

namespace {

TEST(KHiddenCanvasTest, GrowsUnlessExact)
{
    TKHiddenCanvas hc;
    EXPECT_TRUE(hc.GetBitmap().Empty());
    hc.EnsureSize(20, 5, false);
    hc.GetBitmap().Canvas().SetPixel(19, 4, clBlue);
    hc.EnsureSize(10, 10, false);
    EXPECT_EQ(hc.GetBitmap().Width(), 20);
    EXPECT_EQ(hc.GetBitmap().Height(), 10);
    EXPECT_EQ(hc.GetBitmap().Canvas().Pixels(19, 4), clBlue); // drawing survives growth
    hc.EnsureSize(10, 10, true);
    EXPECT_EQ(hc.GetBitmap().Width(), 10);
    EXPECT_EQ(hc.GetBitmap().Height(), 10);
}

} // namespace
