#include "appframework/paint/KScrollbar.h"

#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

namespace {

TEST(KScrollbarTest, StartsEmptyWithACheckeredPattern)
{
    TKScrollbar bar;
    EXPECT_FALSE(bar.GetHorizontal());
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_TRUE(bar.GetBounds().IsEmpty());
    TBitmap& p = const_cast<TBitmap&>(bar.GetPattern());
    EXPECT_EQ(p.Canvas().Pixels(0, 0), ColorToRGB(cl3DLight));
    EXPECT_EQ(p.Canvas().Pixels(1, 0), ColorToRGB(clBtnFace));
    EXPECT_EQ(p.Canvas().Pixels(7, 7), ColorToRGB(cl3DLight));
}

TEST(KScrollbarTest, PositionIsClampedAndReported)
{
    TKScrollbar bar;
    int changes = 0;
    bar.OnChange = [&](TKScrollbar* sender) {
        EXPECT_EQ(sender, &bar);
        ++changes;
    };
    bar.Max = 1000;
    bar.PageSize = 100;
    bar.SetPosition(5000);
    EXPECT_EQ(bar.GetPosition(), 900);
    EXPECT_EQ(changes, 1);
    bar.SetPosition(900);
    EXPECT_EQ(changes, 1);
    bar.ChangePosition(true, -5);
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_EQ(changes, 1);

    // Nothing to scroll: every request is ignored.
    bar.Max = 100;
    bar.PageSize = 100;
    bar.SetPosition(50);
    EXPECT_EQ(bar.GetPosition(), 0);

    // A larger page pulls the position back.
    bar.Max = 1000;
    bar.PageSize = 100;
    bar.SetPosition(850);
    bar.SetPageSize(300);
    EXPECT_EQ(bar.GetPosition(), 700);
}

TEST(KScrollbarTest, ThumbGeometry)
{
    TBitmap bmp(20, 120);
    TKScrollbar bar;
    bar.SetBounds(TRect(2, 10, 10, 110)); // a vertical track of 100 pixels
    EXPECT_EQ(bar.GetTrackLength(), 100);
    bar.Max = 1000;
    bar.PageSize = 10;
    bar.SetPosition(500);
    bar.Paint(bmp.Canvas());
    // 1 pixel computed, 6 shown; its start 500 / 1000 x 95 = 47.5, rounded to 48.
    EXPECT_EQ(bar.GetThumbRect(), TRect(2, 10 + 48, 10, 10 + 48 + 6));
    EXPECT_EQ(bmp.Canvas().Pixels(5, 60), ColorToRGB(clBtnFace)); // the face
    EXPECT_EQ(bmp.Canvas().Pixels(5, 20), ColorToRGB((5 + 20) % 2 ? clBtnFace : cl3DLight));
    EXPECT_EQ(bmp.Canvas().Pixels(4, 20), ColorToRGB((4 + 20) % 2 ? clBtnFace : cl3DLight));
    EXPECT_EQ(bmp.Canvas().Brush.Bitmap, nullptr);

    bar.SetPosition(990); // the end: the thumb reaches the far end
    bar.Paint(bmp.Canvas());
    EXPECT_EQ(bar.GetThumbRect().Bottom, 110);

    bar.PageSize = 500;
    bar.SetPosition(0);
    bar.Paint(bmp.Canvas());
    EXPECT_EQ(bar.GetThumbRect(), TRect(2, 10, 10, 60));

    bar.PageSize = 1000; // nothing to scroll: the thumb fills the bar
    bar.Paint(bmp.Canvas());
    EXPECT_EQ(bar.GetThumbRect(), bar.GetBounds());

    TKScrollbar h;
    h.SetBounds(TRect(0, 100, 100, 108));
    h.SetHorizontal(true);
    EXPECT_EQ(h.GetTrackLength(), 100);
    h.Max = 200;
    h.PageSize = 100;
    h.SetPosition(50);
    h.Paint(bmp.Canvas());
    EXPECT_EQ(h.GetThumbRect(), TRect(25, 100, 75, 108));
}

TEST(KScrollbarTest, MousePagesAndDrags)
{
    TBitmap bmp(20, 120);
    TKScrollbar bar;
    bar.SetBounds(TRect(0, 0, 8, 100));
    bar.Max = 400;
    bar.PageSize = 100;
    bar.Paint(bmp.Canvas()); // thumb 0..25
    EXPECT_FALSE(bar.MouseDown(20, 50));
    EXPECT_TRUE(bar.MouseDown(4, 80)); // below the thumb: a page down
    EXPECT_EQ(bar.GetPosition(), 100);
    bar.Paint(bmp.Canvas());           // thumb 25..50
    EXPECT_TRUE(bar.MouseDown(4, 10)); // above: a page up
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_FALSE(bar.IsDragging());

    bar.Paint(bmp.Canvas());
    EXPECT_TRUE(bar.MouseDown(4, 20)); // on the thumb
    EXPECT_TRUE(bar.IsDragging());
    EXPECT_TRUE(bar.MouseMove(4, 45)); // the thumb's top to 25: a quarter of Max
    EXPECT_EQ(bar.GetPosition(), 100);
    EXPECT_TRUE(bar.MouseMove(4, 500));
    EXPECT_EQ(bar.GetPosition(), 300);
    bar.MouseUp();
    EXPECT_FALSE(bar.MouseMove(4, 30));
    EXPECT_EQ(bar.GetPosition(), 300);

    // Nothing to scroll: a press on the bar is taken but changes nothing.
    bar.PageSize = 400;
    EXPECT_TRUE(bar.MouseDown(4, 50));
    EXPECT_FALSE(bar.IsDragging());
}

} // namespace
