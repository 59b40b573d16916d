/*
 * Checks TCanvas by painting on small bitmaps and reading the pixels back. The fixture's 40 x 30
 * bitmap starts white for each test; Row() and Column() turn runs of pixels into text, and
 * InkBounds() finds the box of what was painted. Reversible drawing is checked by painting twice
 * and comparing whole images, plain copies by letting QPainter do the same work. Pen, brush, font,
 * copy mode and clip stay in force on the canvas between calls, so the order of settings within a
 * test matters. The tests at the end bring their own bitmaps, images and devices.
 */
#include "platform/graphics/Canvas.h"

#include "platform/graphics/Bitmap.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

// A white bitmap and a helper that reads rows of it as text: '.' white, '#' black, 'o' other.
class CanvasTest : public ::testing::Test {
protected:
    CanvasTest() : Bmp(40, 30) { Clear(clWhite); }

    // Leaves the brush solid and in colour c, so a test that needs another brush has to set it
    // after clearing. The fill ignores the pen mode but keeps to the clip, which must be reset
    // before the whole bitmap can be cleared.
    void Clear(TColor c)
    {
        TCanvas& cv = Bmp.Canvas();
        cv.Brush.Color = c;
        cv.Brush.Style = bsSolid;
        cv.FillRect(TRect(0, 0, Bmp.Width(), Bmp.Height()));
    }
    TCanvas& C() { return Bmp.Canvas(); }
    TColor At(int x, int y) { return Bmp.Canvas().Pixels(x, y); }
    // Reads from x0 up to but not including x1. A position outside the bitmap gives CLR_INVALID
    // and so shows as 'o'.
    std::string Row(int y, int x0, int x1)
    {
        std::string s;
        for (int x = x0; x < x1; ++x) {
            const TColor c = At(x, y);
            s += c == clWhite ? '.' : c == clBlack ? '#' : 'o';
        }
        return s;
    }
    std::string Column(int x, int y0, int y1)
    {
        std::string s;
        for (int y = y0; y < y1; ++y) {
            const TColor c = At(x, y);
            s += c == clWhite ? '.' : c == clBlack ? '#' : 'o';
        }
        return s;
    }
    // The bounds of the pixels that are not Back.
    TRect InkBounds(TColor Back = clWhite)
    {
        // Starts inside out, so the first painted pixel sets all four sides. Right and Bottom lie
        // one past the last painted pixel: a single pixel at (3, 4) gives (3, 4, 4, 5). A picture
        // without ink gives an empty TRect.
        TRect r(1 << 20, 1 << 20, -1, -1);
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x)
                if (At(x, y) != Back) {
                    r.Left = std::min(r.Left, x);
                    r.Top = std::min(r.Top, y);
                    r.Right = std::max(r.Right, x + 1);
                    r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r.Right < 0 ? TRect() : r;
    }
    // A picture of many colours that raster operations must give back exactly.
    void PaintPattern()
    {
        // Neighbouring pixels differ, so a shifted or half-restored picture shows up in a
        // comparison. Red reaches 39 * 6 = 234 and green 29 * 8 = 232; blue wraps at 256.
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x)
                C().SetPixel(x, y, RGB(uint8_t(x * 6), uint8_t(y * 8), uint8_t((x * y) & 0xFF)));
    }

    TBitmap Bmp;
};

TEST_F(CanvasTest, LinesLeaveOutTheirLastPixel)
{
    // Paints x = 1 to 4. The pen still moves to (5, 1), so a following LineTo would begin with the
    // pixel left out here.
    C().MoveTo(1, 1);
    C().LineTo(5, 1);
    EXPECT_EQ(Row(1, 0, 7), ".####..");
    EXPECT_EQ(C().PenPos, Point(5, 1));
    C().MoveTo(2, 3);
    C().LineTo(2, 7);
    EXPECT_EQ(Column(2, 2, 9), ".####..");
    // Diagonal: (10,10) .. (13,13) set, (14,14) not.
    C().MoveTo(10, 10);
    C().LineTo(14, 14);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At(10 + i, 10 + i), clBlack) << i;
    EXPECT_EQ(At(14, 14), clWhite);
    // Drawn the other way, the other end is left out.
    C().MoveTo(9, 3);
    C().LineTo(5, 3);
    EXPECT_EQ(Row(3, 4, 11), "..####.");
    C().MoveTo(30, 8);
    C().LineTo(30, 4);
    EXPECT_EQ(Column(30, 3, 10), "..####.");
    // A line of no length paints nothing.
    C().MoveTo(20, 20);
    C().LineTo(20, 20);
    EXPECT_EQ(At(20, 20), clWhite);
}

TEST_F(CanvasTest, RowsAndColumnsKeepToTheClipAndTheSurface)
{
    // Left and top belong to the clip, right and bottom do not: positions 5 to 19 make the 15
    // black pixels.
    C().SetClipRect(TRect(5, 5, 20, 20));
    C().MoveTo(0, 10);
    C().LineTo(30, 10);
    EXPECT_EQ(Row(10, 0, 25), "....." + std::string(15, '#') + ".....");
    C().MoveTo(12, 30);
    C().LineTo(12, 0);
    EXPECT_EQ(Column(12, 0, 25), "....." + std::string(15, '#') + ".....");
    // Outside the clip across the line: nothing.
    C().MoveTo(0, 2);
    C().LineTo(30, 2);
    C().MoveTo(25, 0);
    C().LineTo(25, 30);
    C().ResetClip();
    EXPECT_EQ(Row(2, 0, 40), std::string(40, '.'));
    EXPECT_EQ(Column(25, 0, 30), std::string(30, '.'));
    // Far-off ends are painted through the edge.
    C().MoveTo(3, -100000);
    C().LineTo(3, 100000);
    EXPECT_EQ(Column(3, 0, 30), std::string(30, '#'));
    C().MoveTo(100000, 28);
    C().LineTo(-100000, 28);
    EXPECT_EQ(Row(28, 0, 40), std::string(40, '#'));
}

TEST_F(CanvasTest, PlainCopiesGiveThePaintersPixels)
{
    TBitmap src(12, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            src.Canvas().SetPixel(x, y, RGB(uint8_t(x * 20), uint8_t(y * 25), 0x80));
    // The two rectangles do not touch, so this clip cannot be reduced to one box. The source drawn
    // at (2, 2) meets both.
    const TRegion twoRects =
        TRegion::FromRect(TRect(0, 0, 6, 6)).United(TRegion::FromRect(TRect(8, 8, 14, 12)));
    const TRegion oneRect = TRegion::FromRect(TRect(4, 4, 9, 7));
    // The places hang over the top-left and bottom-right edges, miss the bitmap at (50, 50) and,
    // at (-3, 20), miss the clip.
    struct TCase {
        TPoint At;
        const TRegion* Clip;
    } cases[] = {{{3, 4}, nullptr},       {{-5, -3}, nullptr}, {{33, 25}, nullptr},
                 {{2, 2}, &oneRect},      {{2, 2}, &twoRects}, {{50, 50}, nullptr},
                 {{-3, 20}, &oneRect}};
    for (const TCase& c : cases) {
        PaintPattern();
        // QPainter paints the expected picture on a deep copy under the same clip, so pixels that
        // the copy must leave alone are compared too.
        QImage expected = Bmp.Image().copy();
        QPainter p(&expected);
        if (c.Clip)
            p.setClipRegion(c.Clip->Handle());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(c.At.X, c.At.Y, src.Image());
        p.end();
        C().SelectClipRgn(c.Clip);
        C().Draw(c.At.X, c.At.Y, src);
        C().ResetClip();
        EXPECT_EQ(Bmp.Image(), expected) << c.At.X << ", " << c.At.Y;
    }
}

TEST_F(CanvasTest, PolylineJoinsSegmentsAndLeavesOutOnlyTheEnd)
{
    // The corner (5, 1) ends the first segment but begins the second, so it is painted; the last
    // point, (5, 4), is not.
    const TPoint pts[] = {{1, 1}, {5, 1}, {5, 4}};
    C().Polyline(pts);
    EXPECT_EQ(Row(1, 0, 7), ".#####.");
    EXPECT_EQ(Column(5, 0, 6), ".###..");
    // Dashes run on from one segment to the next.
    C().Pen.Style = psDot;
    C().Brush.Style = bsClear;
    // The pattern is 3 on, 3 off. The first segment's 4 pixels use 3 on and 1 off, so the second
    // starts with the 2 gaps left over, at y = 10 and 11, and paints y = 12 to 14.
    const TPoint bend[] = {{0, 10}, {4, 10}, {4, 20}};
    C().Polyline(bend);
    EXPECT_EQ(Row(10, 0, 6), "###...");
    EXPECT_EQ(Column(4, 10, 17), "..###..");
    // Far-off points cost nothing and still cross the picture.
    C().Pen.Style = psSolid;
    // The ends are 4000000000 apart, more than a signed 32-bit number holds.
    const TPoint far[] = {{-2000000000, 25}, {2000000000, 25}};
    C().Polyline(far);
    EXPECT_EQ(Row(25, 0, 40), std::string(40, '#'));
}

TEST_F(CanvasTest, RectangleAndFillExcludeRightAndBottom)
{
    C().Pen.Color = clBlack;
    C().Brush.Color = clRed;
    // The outline takes x = 1 and 5 and y = 1 and 4; the brush fills what lies between.
    C().Rectangle(1, 1, 6, 5);
    EXPECT_EQ(Row(1, 0, 7), ".#####.");
    EXPECT_EQ(Row(2, 0, 7), ".#ooo#.");
    EXPECT_EQ(At(2, 2), clRed);
    EXPECT_EQ(Row(4, 0, 7), ".#####.");
    EXPECT_EQ(Row(5, 0, 7), ".......");

    // Without a pen the fill is one pixel smaller.
    C().Pen.Style = psClear;
    // Covers x = 10 to 12 and y = 1 to 2; with a pen, x = 13 and y = 3 would carry the outline.
    C().Rectangle(10, 1, 14, 4);
    EXPECT_EQ(Row(1, 9, 15), ".ooo..");
    EXPECT_EQ(Row(3, 9, 15), "......");

    C().Brush.Color = clBlue;
    // The pen style is still psClear. FillRect and FrameRect paint with the brush alone, the first
    // over its full size, the second as a border of one pixel.
    C().FillRect(TRect(20, 1, 23, 3));
    EXPECT_EQ(Row(1, 19, 24), ".ooo.");
    EXPECT_EQ(Row(3, 19, 24), ".....");

    C().Brush.Color = clBlack;
    C().FrameRect(TRect(30, 1, 34, 5));
    EXPECT_EQ(Row(1, 29, 35), ".####.");
    EXPECT_EQ(Row(2, 29, 35), ".#..#.");
    EXPECT_EQ(Row(4, 29, 35), ".####.");
}

TEST_F(CanvasTest, EllipseAndArcStayInTheirBox)
{
    C().Brush.Style = bsClear;
    C().Ellipse(2, 2, 13, 11);
    // The box leaves out its right and bottom sides, so the outline reaches x = 12 and y = 10.
    EXPECT_EQ(InkBounds(), TRect(2, 2, 13, 11));
    EXPECT_EQ(At(7, 6), clWhite); // hollow

    Clear(clWhite);
    // Counter-clockwise from the top to the bottom: the left half.
    C().Arc(2, 2, 13, 13, 7, 2, 7, 12);
    const TRect ink = InkBounds();
    EXPECT_EQ(ink.Left, 2);
    // The end points lie at x = 7, so the left half may touch that column and Right is at most 8.
    EXPECT_LE(ink.Right, 8);
    EXPECT_EQ(ink.Top, 2);
    EXPECT_GE(ink.Bottom, 12); // the end point itself may stay out, as on lines
    EXPECT_LE(ink.Bottom, 13);
}

TEST_F(CanvasTest, PenModesInvertAndRestore)
{
    PaintPattern();
    const QImage before = Bmp.Image().copy();
    // Each of these modes flips a fixed set of bits in a pixel: pmXor those set in the colour,
    // pmNot all of them, pmNotXor those the colour leaves clear. Flipping twice gives the old
    // value back, even where the shapes overlap, so two passes must restore the picture.
    for (TPenMode mode : {pmXor, pmNot, pmNotXor}) {
        C().Pen.Mode = mode;
        C().Pen.Color = RGB(0x5A, 0xC3, 0x0F);
        C().Brush.Color = RGB(0x11, 0x22, 0x33);
        for (int pass = 0; pass < 2; ++pass) {
            C().MoveTo(0, 5);
            C().LineTo(39, 25);
            C().Rectangle(3, 3, 20, 15);
            C().Ellipse(15, 10, 35, 28);
        }
        EXPECT_EQ(Bmp.Image(), before) << "mode " << mode;
    }

    // The mode left over from the loop does not affect this clear. pmNot then turns 0x10 into
    // 0xEF, pmMerge joins bits, so 0x30 with 0x04 gives 0x34, and pmNop changes nothing.
    Clear(RGB(0x10, 0x20, 0x30));
    C().Pen.Mode = pmNot;
    C().MoveTo(0, 0);
    C().LineTo(5, 0);
    EXPECT_EQ(At(1, 0), RGB(0xEF, 0xDF, 0xCF));
    C().Pen.Mode = pmMerge;
    C().Pen.Color = RGB(0x01, 0x02, 0x04);
    C().MoveTo(0, 2);
    C().LineTo(5, 2);
    EXPECT_EQ(At(1, 2), RGB(0x11, 0x22, 0x34));
    C().Pen.Mode = pmNop;
    C().MoveTo(0, 4);
    C().LineTo(5, 4);
    EXPECT_EQ(At(1, 4), RGB(0x10, 0x20, 0x30));
}

TEST_F(CanvasTest, FillRectIgnoresThePenMode)
{
    C().Pen.Mode = pmXor;
    C().Brush.Color = clRed;
    // If the pen mode counted, the second fill would turn the first one back to white.
    C().FillRect(TRect(0, 0, 4, 4));
    C().FillRect(TRect(0, 0, 4, 4));
    EXPECT_EQ(At(1, 1), clRed);
}

TEST_F(CanvasTest, DottedPensCountPixelsAndFillGapsOnlyOnSolidBrushes)
{
    C().Pen.Style = psDot;
    C().Brush.Style = bsClear;
    // The 14 pixels hold two full periods of 6 and the first 2 pixels of a third.
    C().MoveTo(0, 1);
    C().LineTo(14, 1);
    EXPECT_EQ(Row(1, 0, 15), "###...###...##.");

    C().Brush.Style = bsSolid;
    C().Brush.Color = clRed;
    // On a solid brush the gaps take the brush colour, and this new line starts the pattern
    // afresh.
    C().MoveTo(0, 3);
    C().LineTo(8, 3);
    EXPECT_EQ(Row(3, 0, 9), "###ooo##.");
    EXPECT_EQ(At(3, 3), clRed);

    // Wide pens are solid whatever their style.
    C().Pen.Width = 3;
    C().MoveTo(2, 10);
    C().LineTo(20, 10);
    EXPECT_EQ(Row(10, 2, 20), std::string(18, '#'));
    EXPECT_EQ(Column(10, 8, 13), ".###.");
}

TEST_F(CanvasTest, HatchAndPatternBrushesTileFromTheOrigin)
{
    C().Pen.Style = psClear;
    C().Brush.Style = bsHorizontal;
    C().Brush.Color = clBlack;
    // Without a pen the fill ends at 15, which makes two full tiles of 8. The hatch line is the
    // last row of a tile, so y = 7 and 15 are black.
    C().Rectangle(0, 0, 17, 17);
    EXPECT_EQ(Row(7, 0, 16), std::string(16, '#'));
    EXPECT_EQ(Row(6, 0, 16), std::string(16, '.')); // the background stays
    EXPECT_EQ(Column(3, 0, 16), ".......#.......#");

    TBitmap pattern(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.Canvas().SetPixel(x, y, (x + y) % 2 ? clBlack : clWhite);
    Clear(clRed);
    // The bitmap goes before the solid red that Clear left in the brush. The brush is given only a
    // pointer, so it is taken out again before pattern goes out of scope, while Bmp and its canvas
    // live on.
    C().Brush.Bitmap = &pattern;
    C().FillRect(TRect(3, 3, 20, 20));
    C().Brush.Bitmap = nullptr;
    // Black where x + y is odd, counted from the bitmap's corner, not the rectangle's.
    EXPECT_EQ(Row(4, 3, 9), "#.#.#.");
    EXPECT_EQ(Row(5, 3, 9), ".#.#.#");
    EXPECT_EQ(At(2, 4), clRed);
}

TEST_F(CanvasTest, FocusRectTwiceRestores)
{
    PaintPattern();
    const QImage before = Bmp.Image().copy();
    C().DrawFocusRect(TRect(2, 2, 30, 20));
    // Without this check a focus rectangle that paints nothing would pass as restored.
    EXPECT_NE(Bmp.Image(), before);
    EXPECT_NE(At(2, 2), before.pixel(2, 2) & 0xFFFFFF);
    C().DrawFocusRect(TRect(2, 2, 30, 20));
    EXPECT_EQ(Bmp.Image(), before);
}

TEST_F(CanvasTest, ClipKeepsDrawingInside)
{
    C().SetClipRect(TRect(5, 5, 10, 10));
    C().Brush.Color = clBlack;
    C().FillRect(TRect(0, 0, 40, 30));
    EXPECT_EQ(InkBounds(), TRect(5, 5, 10, 10));
    // ClipRect() gives the clip that was set, or the whole surface when there is none.
    EXPECT_EQ(C().ClipRect(), TRect(5, 5, 10, 10));
    C().ResetClip();
    EXPECT_EQ(C().ClipRect(), TRect(0, 0, 40, 30));
    EXPECT_EQ(C().Pixels(-1, 0), CLR_INVALID);
}

TEST_F(CanvasTest, FontSizeFollowsTheResolutionAndNamesMapToSubstitutes)
{
    TFont f;
    // Height is minus size * PixelsPerInch / 72, rounded: 8 * 96 / 72 = 10.67 gives -11, and at
    // 300 per inch 10 points come to 41.67, so -42. Size() goes the other way: 11 * 72 / 96 = 8.25
    // gives 8.
    f.SetSize(8);
    EXPECT_EQ(f.Height, -11);
    EXPECT_EQ(f.Size(), 8);
    f.SetSize(10);
    EXPECT_EQ(f.Height, -13);
    f.PixelsPerInch = 300;
    f.SetSize(10);
    EXPECT_EQ(f.Height, -42);

    // Asks Qt which family it really resolves, so these checks need the Liberation fonts on the
    // machine.
    EXPECT_EQ(QFontInfo(QFont(PlatformFontFamily("Arial"))).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(QFont(PlatformFontFamily("MS Sans Serif"))).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(QFont(PlatformFontFamily("Courier"))).family(), "Liberation Mono");
}

TEST_F(CanvasTest, TextSitsInItsCell)
{
    C().Font.Name = "Arial";
    // A negative height is that of the characters; the cell that TextExtent measures may be
    // taller.
    C().Font.Height = -12;
    C().Font.Color = clBlack;
    C().Brush.Style = bsClear;
    const TSize ext = C().TextExtent("Hg");
    EXPECT_GT(ext.cx, 8);
    EXPECT_GE(ext.cy, 12);
    C().TextOut(5, 4, "Hg");
    EXPECT_EQ(C().PenPos, Point(5 + ext.cx, 4));
    const TRect ink = InkBounds();
    EXPECT_GE(ink.Left, 5);
    EXPECT_GE(ink.Top, 4);
    EXPECT_LE(ink.Right, 5 + ext.cx);
    EXPECT_LE(ink.Bottom, 4 + ext.cy);

    // The same mono font is wider per character than narrow letters of the sans font.
    C().Font.Name = "Courier";
    EXPECT_EQ(C().TextWidth("iiii"), C().TextWidth("MMMM"));

    // A solid brush fills the cell behind the text.
    Clear(clWhite);
    C().Font.Name = "Arial";
    C().Brush.Style = bsSolid;
    C().Brush.Color = clRed;
    C().TextOut(5, 4, "Hg");
    EXPECT_EQ(InkBounds(), TRect(5, 4, 5 + ext.cx, 4 + ext.cy));
    EXPECT_EQ(At(5, 4), clRed);
}

TEST_F(CanvasTest, ClearBrushTextStaysTransparentAfterShapesWithASolidBrush)
{
    // An ellipse with a solid red brush, then text with a clear brush: only glyphs, no red cell.
    C().Pen.Color = clBlack;
    C().Brush.Color = clRed;
    C().Brush.Style = bsSolid;
    C().Ellipse(30, 20, 38, 28);
    C().Font.Name = "Arial";
    C().Font.Height = -12;
    C().Font.Color = clBlack;
    C().Brush.Style = bsClear;
    C().TextRect(TRect(0, 0, 28, 18), 2, 2, "Hg");
    // The ellipse starts at x = 30, outside the 28 x 18 pixels counted here, so red among them
    // could only be a background behind the text.
    int red = 0, ink = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 28; ++x) {
            red += At(x, y) == clRed;
            ink += At(x, y) != clWhite;
        }
    EXPECT_EQ(red, 0);
    EXPECT_GT(ink, 10);
    // And text with macrons and CJK reaches the font as its characters, not as boxes of bytes.
    EXPECT_LT(C().TextWidth("\xC5\x8C"), C().TextWidth("\xC3\x85\xC2\x8C"));
}

TEST_F(CanvasTest, TextRectClipsAndFillsItsRectangle)
{
    C().Font.Name = "Arial";
    C().Font.Height = -14;
    C().Brush.Color = clRed;
    // The text starts above and to the left of the rectangle and runs out past its right side,
    // while the fill covers the whole rectangle, so the painted area must match it exactly.
    C().TextRect(TRect(4, 4, 12, 10), 2, 2, "WWWW");
    EXPECT_EQ(InkBounds(), TRect(4, 4, 12, 10));
    EXPECT_EQ(At(4, 4), clRed);
    EXPECT_EQ(At(12, 6), clWhite);
}

TEST_F(CanvasTest, EscapementTurnsTextCounterClockwise)
{
    TBitmap big(60, 60);
    TCanvas& c = big.Canvas();
    c.Brush.Color = clWhite;
    c.FillRect(TRect(0, 0, 60, 60));
    c.Brush.Style = bsClear;
    c.Font.Name = "Arial";
    c.Font.Height = -12;
    c.Font.Color = clBlack;
    // Escapement counts tenths of a degree, so 900 is a quarter turn. TextExtent still measures
    // the text as if it were level: its width becomes the height of the turned text in the checks
    // below.
    c.Font.Escapement = 900;
    const TSize ext = c.TextExtent("HHHH");
    c.TextOut(20, 50, "HHHH");
    // Turned a quarter to the left, the text runs upwards from (20, 50) with its cell to
    // the right of x = 20.
    int left = 99, right = -1, top = 99, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (c.Pixels(x, y) != clWhite) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_GE(left, 20);
    EXPECT_LE(right, 20 + ext.cy);
    EXPECT_LE(bottom, 50);
    EXPECT_GE(top, 50 - ext.cx - 1);
    EXPECT_GT(bottom - top, right - left); // taller than wide
}

TEST_F(CanvasTest, TextLeavesThePainterAsOtherDrawingFindsIt)
{
    C().Font.Name = "Arial";
    C().Font.Height = -12;
    C().Font.Color = clRed;
    C().Brush.Style = bsClear;
    C().Pen.Color = clBlack;

    // A black line drawn by the painter (a wide pen), then a red text, then the line again.
    C().Pen.Width = 3;
    C().MoveTo(0, 20);
    C().LineTo(10, 20);
    // If the text's red stayed on the painter, the second line would come out red.
    C().TextOut(2, 2, "W");
    C().MoveTo(0, 24);
    C().LineTo(10, 24);
    EXPECT_EQ(At(5, 24), clBlack);
    C().Pen.Width = 1;

    // Turned text leaves no turn behind for what the painter fills next.
    C().Font.Escapement = 450;
    C().TextOut(20, 15, "WW");
    C().Font.Escapement = 0;
    C().Brush.Style = bsSolid;
    C().Brush.Color = clBlack;
    // A turn of 45 degrees left on the painter would tilt this bar out of row 28.
    C().FillRect(TRect(0, 28, 10, 29));
    EXPECT_EQ(Row(28, 0, 11), "##########.");
    C().Brush.Style = bsClear;

    // The clip of a text rectangle ends with it; the canvas's own clip stays.
    Clear(clWhite);
    // Row 10 lies below the text rectangle, so a leftover text clip would keep it white, and black
    // from x = 30 on would mean that the canvas had lost its own clip.
    C().SetClipRect(TRect(0, 0, 30, 30));
    C().TextRect(TRect(2, 2, 6, 6), 2, 2, "W");
    C().Brush.Style = bsSolid;
    C().Brush.Color = clBlack;
    C().FillRect(TRect(0, 0, 40, 30));
    EXPECT_EQ(Row(10, 26, 34), "####....");
    C().ResetClip();
}

TEST_F(CanvasTest, MeasuresFollowTheFontButNotItsColourOrTurn)
{
    C().Font.Name = "Arial";
    C().Font.Height = -10;
    const int32_t small = C().TextWidth("WWWW");
    C().Font.Color = clRed;
    C().Font.Escapement = 300;
    // The width is measured along the text, so a turn of 30 degrees does not shorten it.
    EXPECT_EQ(C().TextWidth("WWWW"), small);
    C().Font.Escapement = 0;
    C().Font.Height = -20;
    const int32_t big = C().TextWidth("WWWW");
    EXPECT_GT(big, small);
    C().Font.Style = fsBold;
    EXPECT_GE(C().TextWidth("WWWW"), big);
    // Going back to the plain style must give the plain width again, not the bold one measured
    // just before.
    C().Font.Style = 0;
    EXPECT_EQ(C().TextWidth("WWWW"), big);
    // The pen moves by the width of what was drawn, measured or not.
    C().Brush.Style = bsClear;
    for (const char* text : {"WWWW", "iii", "Ōhakune", ""}) {
        // Drawing comes before measuring: "WWWW" was already measured in this font, while the
        // other texts are met here for the first time.
        C().TextOut(1, 1, text);
        EXPECT_EQ(C().PenPos, Point(1 + C().TextWidth(text), 1)) << text;
    }
}

TEST_F(CanvasTest, DrawTextWrapsCentresAndMeasures)
{
    C().Font.Name = "Arial";
    C().Font.Height = -11;
    const int h = C().TextHeight("0");
    // The right side limits the wrapping. DT_CALCRECT paints nothing and writes the size it finds
    // into the rectangle, so the bottom may start at 0.
    TRect calc(0, 0, 30, 0);
    EXPECT_EQ(C().DrawText("one two three", calc, DT_WORDBREAK | DT_CALCRECT), 3 * h);
    EXPECT_EQ(calc.Bottom, 3 * h);
    EXPECT_LE(calc.Right, 30);
    // Two ampersands stand for one, and a single one only marks the letter after it, so the
    // measured text is "a&b c".
    TRect one(0, 0, 200, 0);
    EXPECT_EQ(C().DrawText("a&&b &c", one, DT_CALCRECT | DT_SINGLELINE), h);
    EXPECT_EQ(one.Right, C().TextWidth("a&b c"));

    C().Brush.Style = bsClear;
    C().Font.Color = clBlack;
    TRect r(0, 0, 40, 30);
    C().DrawText("ii", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const TRect ink = InkBounds();
    // The middle of the glyphs is not quite the middle of their cell, hence the tolerances around
    // (20, 15).
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 20, 2);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 15, 3);
}

TEST_F(CanvasTest, CopyRectTransfersWithRasterOperations)
{
    PaintPattern();
    const QImage before = Bmp.Image().copy();
    TBitmap src(10, 10);
    src.Canvas().Brush.Color = RGB(0x0F, 0xF0, 0x55);
    src.Canvas().FillRect(TRect(0, 0, 10, 10));

    C().CopyMode = cmSrcInvert;
    // This mode XORs the source into the bitmap, so the same copy again takes it out. The check in
    // between shows that the first copy did something.
    C().CopyRect(TRect(3, 3, 13, 13), src.Canvas(), TRect(0, 0, 10, 10));
    EXPECT_NE(Bmp.Image(), before);
    C().CopyRect(TRect(3, 3, 13, 13), src.Canvas(), TRect(0, 0, 10, 10));
    EXPECT_EQ(Bmp.Image(), before);

    C().CopyMode = cmSrcCopy;
    C().CopyRect(TRect(0, 0, 20, 20), src.Canvas(), TRect(0, 0, 10, 10)); // stretched
    EXPECT_EQ(At(19, 19), RGB(0x0F, 0xF0, 0x55));
    EXPECT_NE(At(20, 20), RGB(0x0F, 0xF0, 0x55));

    // Within one picture, overlapping.
    Clear(clWhite);
    C().SetPixel(0, 0, clBlack);
    // Columns 0 to 9 go to 1 to 10. A copy that read its own fresh pixels would carry the black
    // one along and give "###".
    C().CopyRect(TRect(1, 0, 11, 10), C(), TRect(0, 0, 10, 10));
    EXPECT_EQ(Row(0, 0, 3), "##.");

    C().CopyMode = cmDstInvert;
    // cmDstInvert works on the destination alone: black at (0, 0) turns white whatever the source
    // holds.
    C().CopyRect(TRect(0, 0, 1, 1), src.Canvas(), TRect(0, 0, 1, 1));
    EXPECT_EQ(At(0, 0), clWhite);
}

TEST_F(CanvasTest, TransparentBitmapsLeaveTheirKeyColourOut)
{
    TBitmap icon(4, 4);
    icon.Canvas().Brush.Color = clFuchsia;
    icon.Canvas().FillRect(TRect(0, 0, 4, 4));
    icon.Canvas().SetPixel(1, 1, clBlack);
    icon.Transparent = true;
    EXPECT_EQ(icon.EffectiveTransparentColor(), clFuchsia); // the bottom-left pixel
    Clear(clRed);
    C().Draw(10, 10, icon);
    EXPECT_EQ(At(11, 11), clBlack);
    EXPECT_EQ(At(10, 10), clRed);
    // Each icon pixel becomes 2 x 2, so the black one at (1, 1) covers 22 and 23, and the
    // key-coloured corner 20 and 21.
    C().StretchDraw(TRect(20, 20, 28, 28), icon);
    EXPECT_EQ(At(22, 22), clBlack);
    EXPECT_EQ(At(20, 20), clRed);
    icon.Transparent = false;
    C().Draw(0, 0, icon);
    EXPECT_EQ(At(0, 0), clFuchsia);
}

TEST_F(CanvasTest, PathsBecomeRegions)
{
    // Up to EndPath, shapes and glyph outlines are collected instead of painted.
    C().BeginPath();
    C().Rectangle(2, 2, 10, 8);
    C().Font.Name = "Arial";
    C().Font.Height = -20;
    C().TextOut(15, 2, "I");
    C().EndPath();
    EXPECT_EQ(InkBounds(), TRect()); // nothing drawn
    // (11, 5) lies between the rectangle and the letter. A right side beyond 15 shows that the
    // letter's outline went into the region too.
    const TRegion r = C().PathToRegion();
    EXPECT_TRUE(r.Contains(Point(5, 5)));
    EXPECT_FALSE(r.Contains(Point(11, 5)));
    EXPECT_GT(r.Bounds().Right, 15);
    EXPECT_TRUE(TRegion::FromEllipse(TRect(0, 0, 10, 10)).Contains(Point(5, 5)));
    EXPECT_FALSE(TRegion::FromEllipse(TRect(0, 0, 10, 10)).Contains(Point(0, 0)));
}

TEST(CanvasTargets, EmptyAndOtherDevicesAreSafe)
{
    // Drawing on a bitmap without size, or on a canvas without a device, must be harmless, and
    // text can be measured even without a device.
    TBitmap empty;
    empty.Canvas().LineTo(10, 10);
    empty.Canvas().TextOut(0, 0, "x");
    EXPECT_EQ(empty.Canvas().Pixels(0, 0), CLR_INVALID);
    TCanvas none;
    none.Rectangle(0, 0, 5, 5);
    EXPECT_GT(none.TextWidth("abc"), 0);

    // Locals are destroyed in reverse order: the canvas before its writer, and the writer before
    // the directory that holds its file.
    TempDir dir;
    QPdfWriter pdf(QString::fromStdString(dir.File("page.pdf")));
    pdf.setResolution(300);
    TCanvas page(&pdf);
    EXPECT_EQ(page.Font.PixelsPerInch, 300);
    page.Pen.Mode = pmXor; // not on paper: drawn as copy
    page.Rectangle(10, 10, 200, 200);
    page.TextOut(20, 20, "Printed");
    EXPECT_EQ(page.Pixels(15, 15), CLR_INVALID);
    page.Release();
}

TEST(BitmapTest, ResizeKeepsPixelsAndSavesSafely)
{
    TBitmap b(4, 3);
    b.Canvas().SetPixel(1, 1, clRed);
    b.SetSize(6, 5);
    EXPECT_EQ(b.Canvas().Pixels(1, 1), clRed);
    EXPECT_EQ(b.Canvas().Pixels(5, 4), clWhite);

    TempDir dir;
    const std::string name = dir.File("b.bmp");
    ASSERT_EQ(b.SaveToFile(name), "");
    TBitmap back;
    ASSERT_EQ(back.LoadFromFile(name), "");
    EXPECT_EQ(back.Width(), 6);
    EXPECT_EQ(back.Canvas().Pixels(1, 1), clRed);
    // No temporary file may stay behind next to the saved one.
    EXPECT_FALSE(std::filesystem::exists(dir.File("b.$$$")));

    // A failed write keeps nothing half-done.
    EXPECT_NE(b.SaveToFile(dir.File("missing/x.bmp")), "");
    EXPECT_NE(back.LoadFromFile(dir.File("nothing.bmp")), "");
    EXPECT_EQ(back.Width(), 6); // unchanged by the failed load
}

} // namespace

// An outlined rectangle draws its outline pixel by pixel while the painter that filled it is
// active; what the painter draws next must still reach the image.
TEST(CanvasMixedDrawing, PainterWorkAfterAnOutlineIsKept)
{
    QImage I(100, 40, QImage::Format_RGB32);
    I.fill(Qt::white);
    TCanvas C(&I);
    C.Brush = TBrush{clWhite, bsSolid, nullptr};
    // The default pen outlines the white box in black; (50, 5) checks that outline and (15, 15)
    // the fill painted after it.
    C.Rectangle(50, 0, 60, 10);
    C.Brush = TBrush{clRed, bsSolid, nullptr};
    C.FillRect(Rect(10, 10, 20, 20));
    C.Release();
    EXPECT_EQ(I.pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(I.pixel(50, 5), qRgb(0, 0, 0));
}
