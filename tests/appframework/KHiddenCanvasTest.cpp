/*
 * Checks that a loose request enlarges the hidden canvas one side at a time, while an exact one
 * sets the size outright.
 */
#include "appframework/KHiddenCanvas.h"

#include "platform/Bitmap.h"

#include <gtest/gtest.h>

TEST(KHiddenCanvas, GrowsOnlyUnlessExact)
{
    TKHiddenCanvas canvas;
    EXPECT_TRUE(canvas.GetBitmap().Empty());
    canvas.EnsureSize(60, 40, false); // from no pixels at all
    EXPECT_EQ(canvas.GetBitmap().Width(), 60);
    EXPECT_EQ(canvas.GetBitmap().Height(), 40);

    canvas.EnsureSize(20, 5, true);
    // Width and height are judged apart: 20 exceeds 10 and stays, 5 grows to 10.
    canvas.EnsureSize(10, 10, false);
    EXPECT_EQ(canvas.GetBitmap().Width(), 20);
    EXPECT_EQ(canvas.GetBitmap().Height(), 10);
    canvas.EnsureSize(10, 10, true);
    EXPECT_EQ(canvas.GetBitmap().Width(), 10);
    EXPECT_EQ(canvas.GetBitmap().Height(), 10);
}
