/*
 * Checks how an image list cuts a masked strip into cells, draws them, hands one back as a bitmap
 * and takes over images from another list. Strip feeds both tests: its cells differ in the colour
 * and place of one pixel, so a pixel read back tells which image was drawn and where. The counts
 * and indexes expected build on the adds before them, so the order of those calls matters.
 */
#include "platform/graphics/ImageList.h"

#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

namespace {

// A strip of Cells cells of 4 x 4 on magenta, cell i holding a pixel of colour i + 1 at (i, i).
void Strip(TBitmap& b, int Cells)
{
    b.SetSize(4 * Cells, 4);
    b.Canvas().Brush.Color = clFuchsia;
    b.Canvas().FillRect(TRect(0, 0, b.Width(), 4));
    for (int i = 0; i < Cells; ++i)
        b.Canvas().SetPixel(4 * i + i, i, TColor(i + 1));
}

TEST(ImageListTest, AddMaskedCutsCellsAndDrawsThemTransparent)
{
    TImageList list(4, 4);
    TBitmap strip;
    Strip(strip, 3);
    EXPECT_EQ(list.AddMasked(strip, clFuchsia), 0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.AddMasked(strip, clFuchsia), 3);
    EXPECT_EQ(list.Count(), 6);
    TBitmap small(3, 3);
    // A 3 x 3 bitmap holds no whole 4 x 4 cell, so there is no first index to answer.
    EXPECT_EQ(list.AddMasked(small, clFuchsia), -1);

    TBitmap target(10, 10);
    target.Canvas().Brush.Color = clWhite;
    target.Canvas().FillRect(TRect(0, 0, 10, 10));
    // Image 1 holds colour 2 at its own (1, 1), so drawn at (2, 2) that pixel lands on (3, 3).
    list.Draw(target.Canvas(), 2, 2, 1);
    EXPECT_EQ(target.Canvas().Pixels(3, 3), TColor(2));
    EXPECT_EQ(target.Canvas().Pixels(2, 2), clWhite); // the mask colour stays out
    list.Draw(target.Canvas(), 0, 0, 99);             // no such image: nothing

    TBitmap cell;
    ASSERT_TRUE(list.GetBitmap(2, cell, clFuchsia));
    EXPECT_EQ(cell.Width(), 4);
    EXPECT_EQ(cell.Canvas().Pixels(2, 2), TColor(3));
    EXPECT_EQ(cell.Canvas().Pixels(0, 0), clFuchsia);

    // Disabled images are drawn, but not in their own colours.
    TBitmap grey(10, 10);
    grey.Canvas().FillRect(TRect(0, 0, 10, 10));
    list.Draw(grey.Canvas(), 0, 0, 1, false);
    EXPECT_NE(grey.Canvas().Pixels(1, 1), TColor(2));

    list.Delete(0);
    EXPECT_EQ(list.Count(), 5);
    // A new cell width empties the list, as the old images no longer fit it.
    list.SetWidth(8);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ImageListTest, AddImagesAppendsCopiesAtTheListsSize)
{
    TImageList source(4, 4);
    TBitmap strip;
    Strip(strip, 2);
    source.AddMasked(strip, clFuchsia);
    TImageList same(4, 4);
    EXPECT_EQ(same.AddImages(TImageList(4, 4)), -1);
    EXPECT_EQ(same.AddMasked(strip, clFuchsia), 0);
    EXPECT_EQ(same.AddImages(source), 2);
    EXPECT_EQ(same.Count(), 4);
    EXPECT_EQ(same.Image(3), source.Image(1));
    // A list added to itself copies just the four images it had at the start: 4 becomes 8.
    EXPECT_EQ(same.AddImages(same), 4);
    EXPECT_EQ(same.Count(), 8);

    TImageList large(8, 8);
    EXPECT_EQ(large.AddImages(source), 0);
    EXPECT_EQ(large.Image(1).size(), QSize(8, 8));
}

} // namespace
