// The tree view's painting, read back pixel by pixel from an off-screen image.

#include "TreeViewTestItems.h"

#include "itemframework/menus/DragKCIObject.h"
#include "itemframework/items/KC.h"
#include "platform/graphics/Canvas.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

class TreeViewDraw : public TreeViewTest {
protected:
    void SetUp() override
    {
        TreeViewTest::SetUp();
        View->RegisterRoot(Root.get(), true, false, false);
        Root->SetExpanded(true, false, false); // Root, A, B, c
        Image = QImage(300, 200, QImage::Format_RGB32);
    }
    void Paint()
    {
        TCanvas C(&Image);
        View->DrawContent(&C, Rect(0, 0, 300, 200));
    }
    TColor At(int X, int Y) const
    {
        const QRgb p = Image.pixel(X, Y);
        return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    }
    static TColor Rgb(TColor C) { return ColorToRGB(C); }
    // Row k's top.
    int Y(int Row) const { return 2 + Row * 18; }
    QImage Image;
};

TEST_F(TreeViewDraw, ExpandBoxesShowMinusPlusAndGrey)
{
    auto* S = static_cast<TKC*>(Root->AddChildOfClass(&TTVSealed::ClassInfo));
    S->AddChildOfClass(&TTVLeaf::ClassInfo);
    Paint();
    // Root (expanded) at level 0: cell x 2..19, centre (10, 11), box (6, 7)-(15, 16).
    EXPECT_EQ(At(6, 11), Rgb(clBtnFace));
    EXPECT_EQ(At(14, 11), Rgb(clBtnFace));
    EXPECT_EQ(At(7, 8), TColor(0xFFFFFF));
    for (int x = 8; x <= 12; ++x)
        EXPECT_EQ(At(x, 11), Rgb(clWindowText)) << x;
    EXPECT_EQ(At(13, 11), TColor(0xFFFFFF));
    EXPECT_EQ(At(10, 9), TColor(0xFFFFFF)); // no vertical bar: expanded
    // A (collapsed) at level 1: centre (28, 29): a plus.
    for (int y = 27; y <= 31; ++y)
        EXPECT_EQ(At(28, y), Rgb(clWindowText)) << y;
    // The sealed container (row 4) gets a grey box.
    EXPECT_EQ(At(25, Y(4) + 6), TColor(0x808080));
    // A leaf has no box.
    EXPECT_EQ(At(28, Y(3) + 4), Rgb(clWindow));
}

TEST_F(TreeViewDraw, ConnectorsAreDottedAndStopAtTheLastChild)
{
    Paint();
    // Column of level 1 at x = 2 + 9 = 11; dashes on even rows.
    EXPECT_EQ(At(11, Y(1)), Rgb(clBtnFace));
    EXPECT_EQ(At(11, Y(1) + 1), Rgb(clWindow));
    EXPECT_EQ(At(11, Y(1) + 16), Rgb(clBtnFace));
    // c is the last child: its column stops at the middle of the row.
    EXPECT_EQ(At(11, Y(3) + 8), Rgb(clBtnFace));
    EXPECT_EQ(At(11, Y(3) + 14), Rgb(clWindow));
    // Its horizontal connector runs at the middle (odd row 65) on even columns to x = 38.
    EXPECT_EQ(At(12, Y(3) + 9), Rgb(clBtnFace));
    EXPECT_EQ(At(13, Y(3) + 9), Rgb(clWindow));
    EXPECT_EQ(At(36, Y(3) + 9), Rgb(clBtnFace));
    // A's connector ends at its box (x 24).
    EXPECT_EQ(At(22, Y(1) + 9), Rgb(clBtnFace));
    // Switched off: no dots.
    View->SetShowConnectingLines(false);
    Paint();
    EXPECT_EQ(At(11, Y(1)), Rgb(clWindow));
}

TEST_F(TreeViewDraw, SelectedCaptionIsHighlighted)
{
    View->ClickSelect(false, false, c);
    Paint();
    bool highlight = false, text = false, plainText = false;
    for (int x = 38; x < 60; ++x)
        for (int y = Y(3); y < Y(3) + 18; ++y) {
            highlight = highlight || At(x, y) == Rgb(clHighlight);
            text = text || At(x, y) == Rgb(clHighlightText);
        }
    // An unselected caption is written in the text colour on the background.
    for (int x = 38; x < 60; ++x)
        for (int y = Y(1); y < Y(1) + 18; ++y) {
            EXPECT_NE(At(x, y), Rgb(clHighlight));
            plainText = plainText || qGray(Image.pixel(x, y)) < 96; // dark glyph pixels
        }
    EXPECT_TRUE(highlight);
    EXPECT_TRUE(text);
    EXPECT_TRUE(plainText);
}

TEST_F(TreeViewDraw, DropFrameIntoAContainerAndLineBesideASibling)
{
    TKDragKCIObject* D = TKDragKCIObject::Instance();
    D->AddItem(a1);
    bool accept = false;
    View->DragOver(D, 60, Y(2) + 9, 0, accept); // onto B: into it
    ASSERT_TRUE(accept);
    Paint();
    // The frame runs from x 1 to short of the vertical bar.
    EXPECT_EQ(At(1, Y(2) + 1), TColor(0));
    EXPECT_EQ(At(285, Y(2) + 1), TColor(0));
    EXPECT_EQ(At(1, Y(2) + 15), TColor(0));
    EXPECT_EQ(At(150, Y(2) + 15), TColor(0));
    EXPECT_NE(At(150, Y(2) + 8), TColor(0));

    // With Shift onto c, beside it: a line at the top edge (the item comes from another owner).
    View->DragOver(D, 60, Y(3) + 9, ssShift, accept);
    ASSERT_TRUE(accept);
    EXPECT_TRUE(View->GetInsertBefore());
    Paint();
    EXPECT_EQ(At(1, Y(3) + 1), TColor(0));
    EXPECT_EQ(At(200, Y(3) + 1), TColor(0));
    EXPECT_NE(At(200, Y(3) + 16), TColor(0));

    // Ctrl adds the small plus.
    View->DragOver(D, 60, Y(2) + 9, ssCtrl, accept);
    Paint();
    EXPECT_EQ(At(5, Y(2) + 5), TColor(0));
    EXPECT_EQ(At(5, Y(2) + 7), TColor(0));
    View->DoEndDrag();
}

TEST_F(TreeViewDraw, CheckerBackgroundWhenNotSolid)
{
    View->SetSolidBackground(false);
    Paint();
    EXPECT_EQ(At(200, 150), Rgb(clWindow));
    EXPECT_EQ(At(201, 150), Rgb(clBtnFace));
    EXPECT_EQ(At(201, 151), Rgb(clWindow));
    const TBitmap& B = View->GetCheckerBitmap();
    EXPECT_EQ(B.Width(), 8);
    EXPECT_EQ(ColorToRGB(const_cast<TBitmap&>(B).Canvas().Pixels(1, 0)), Rgb(clBtnFace));
}

TEST_F(TreeViewDraw, QuickbarStripShowsTheCommandImages)
{
    Connect();
    View->ClickSelect(false, false, A);
    ASSERT_GT(View->GetQuickbarEntries().size(), 0u);
    Paint();
    EXPECT_EQ(View->QuickbarWidth(), 24);
    // Cell 0: add a child of kind 0; the command image 0 lies over the class image.
    EXPECT_EQ(At(5 + 8, 5 + 8), TColor(0x0000FF));
    // Rows start after the strip: Root's box centre moves right by the strip's width.
    EXPECT_EQ(At(24 + 6, 11), Rgb(clBtnFace));
}

} // namespace
