/*
 * Draws each shape into the fixture's small bitmap and reads the pixels back. At gives one pixel,
 * Count the pixels of one colour in an area, and Ink the bounds of what differs from Back, with
 * right and bottom exclusive. Fill(Back) between steps wipes earlier drawing so that Ink measures
 * the next shape alone. Many checks aim at edges, because a shape must not spill past its
 * rectangle.
 */
#include "appframework/paint/DrawRoutines.h"

#include "platform/graphics/ImageList.h"

#include <gtest/gtest.h>

#include "tests/support/DrawingFixture.h"

namespace {

// Resolved to plain RGB up front, since pixels read back from the bitmap hold RGB values and not
// system colour codes.
const TColor Hi = ColorToRGB(clBtnHighlight), Shadow = ColorToRGB(clBtnShadow),
             Text = ColorToRGB(clBtnText), Face = ColorToRGB(clBtnFace),
             Window = ColorToRGB(clWindow), WindowText = ColorToRGB(clWindowText);

using DrawRoutinesTest = DrawingTest;

TEST_F(DrawRoutinesTest, SetUpRoutinesSetPenBrushAndFont)
{
    // Underline is set beforehand to show that SetCanvasFont replaces the whole style set: only
    // bold is left afterwards.
    C().Font.Style = fsUnderline;
    SetCanvasPen(C(), clBlue, 3, pmXor, psDot);
    SetCanvasBrush(C(), clLime);
    SetCanvasFont(C(), "", 10, clNavy, true, false);
    EXPECT_EQ(C().Pen.Color, clBlue);
    EXPECT_EQ(C().Pen.Width, 3);
    EXPECT_EQ(C().Pen.Mode, pmXor);
    EXPECT_EQ(C().Pen.Style, psDot);
    EXPECT_EQ(C().Brush.Style, bsSolid);
    EXPECT_EQ(C().Font.Name, "Arial"); // an empty name keeps the face
    EXPECT_EQ(C().Font.Size(), 10);
    EXPECT_EQ(C().Font.Style, fsBold);
    SetCanvasFont(C(), "Courier", 8, clNavy, false, true);
    EXPECT_EQ(C().Font.Name, "Courier");
    EXPECT_EQ(C().Font.Style, fsItalic);
}

TEST_F(DrawRoutinesTest, PixelsLinesAndDottedLines)
{
    DrawPixel(C(), Point(3, 3));
    EXPECT_EQ(Ink(), TRect(3, 3, 4, 4));
    Fill(Back);
    // From y = 3 (odd, so 4) to 10: rows 4, 6, 8 and 10.
    SetCanvasPen(C(), clBlack, 1, pmCopy, psSolid);
    // The lower end is passed first, so the routine has to cope with ends in either order.
    DrawDottedVertLine(C(), Point(5, 10), Point(5, 3));
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(At(5, y) == clBlack, y >= 4 && y % 2 == 0) << y;
    DrawDottedHorzLine(C(), Point(2, 20), Point(8, 20));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(At(x, 20) == clBlack, x >= 2 && x <= 8 && x % 2 == 0) << x;

    Fill(Back);
    // Each arm covers 17 to 22, six pixels, because a line leaves out its end point. Two arms
    // sharing the centre make 6 + 6 - 1 = 11.
    DrawCrossMarker(C(), Point(20, 20), 3, clBlue, 1, psSolid);
    EXPECT_EQ(Ink(), TRect(17, 17, 23, 23)); // the far ends are not painted
    EXPECT_EQ(Count(clBlue, Ink()), 11);     // the centre is shared
}

TEST_F(DrawRoutinesTest, XorDottedRectDrawnTwiceRestores)
{
    // A varied background shows that the XOR pen inverts what is there and does not paint a fixed
    // colour.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            C().SetPixel(x, y, RGB(uint8_t(x * 3), uint8_t(y * 4), 77));
    const QImage before = Bmp.Image().copy();
    DrawXorDottedRect(C(), clWhite, TRect(5, 5, 40, 30));
    // Dots of three inverted pixels, three left alone.
    for (int x = 5; x < 17; ++x) {
        // The pattern starts at the rectangle's left edge: x = 5 to 7 are inverted, 8 to 10 are
        // not, and 11 starts the next dot.
        const bool dot = (x - 5) % 6 < 3;
        const QRgb was = before.pixel(x, 5);
        // 255 - v can never equal v for a whole number, so an untouched pixel cannot pass for an
        // inverted one.
        EXPECT_EQ(At(x, 5) == RGB(uint8_t(255 - qRed(was)), uint8_t(255 - qGreen(was)),
                                  uint8_t(255 - qBlue(was))),
                  dot)
            << x;
    }
    EXPECT_EQ(At(20, 20), RGB(60, 80, 77)); // inside untouched
    DrawXorDottedRect(C(), clWhite, TRect(5, 5, 40, 30));
    EXPECT_EQ(Bmp.Image(), before);
}

TEST_F(DrawRoutinesTest, RectanglesStayInside)
{
    DrawRect(C(), TRect(2, 2, 12, 9), clBlack, clBlue, bsSolid, 1, psSolid);
    EXPECT_EQ(Ink(), TRect(2, 2, 12, 9));
    EXPECT_EQ(At(5, 5), clBlue);
    Fill(Back);
    FillRectColor(C(), TRect(3, 4, 7, 6), clLime);
    EXPECT_EQ(Ink(), TRect(3, 4, 7, 6));
    Fill(Back);
    DrawDottedRect(C(), clBlack, TRect(0, 0, 20, 10));
    EXPECT_EQ(At(0, 0), clBlack);
    EXPECT_EQ(At(3, 0), Back);
    EXPECT_EQ(At(5, 5), Back);
}

TEST_F(DrawRoutinesTest, ThreeDFramesUseTheSystemColours)
{
    // Raised frames are light at the top and left. The shadow lines own both shared corners, top
    // right and bottom left.
    Draw3DFrame(C(), TRect(2, 2, 10, 8), true, false);
    EXPECT_EQ(Ink(), TRect(2, 2, 10, 8));
    EXPECT_EQ(At(2, 2), Hi);
    EXPECT_EQ(At(8, 2), Hi);
    EXPECT_EQ(At(2, 6), Hi);
    EXPECT_EQ(At(9, 2), Shadow); // top right
    EXPECT_EQ(At(9, 7), Shadow);
    EXPECT_EQ(At(2, 7), Shadow); // bottom left
    EXPECT_EQ(At(5, 5), Back);

    Fill(Back);
    // A thick raised frame puts the text colour on the outermost right and bottom lines and moves
    // the shadow one pixel inwards.
    Draw3DFrame(C(), TRect(2, 2, 10, 8), true, true);
    EXPECT_EQ(At(9, 5), Text);
    EXPECT_EQ(At(5, 7), Text);
    EXPECT_EQ(At(8, 4), Shadow);
    EXPECT_EQ(At(5, 6), Shadow);
    EXPECT_EQ(At(5, 5), Back);

    Fill(Back);
    Draw3DFrame(C(), TRect(2, 2, 10, 8), false, true); // thick changes nothing when sunken
    EXPECT_EQ(At(2, 2), Shadow);
    EXPECT_EQ(At(9, 5), Hi);
    EXPECT_EQ(At(8, 5), Back);
}

TEST_F(DrawRoutinesTest, ButtonFaceFillsOrMergesInsideItsRectangle)
{
    DrawButtonFace(C(), TRect(2, 2, 12, 10), clBlue, true, false, false, bsSolid);
    EXPECT_EQ(Ink(), TRect(2, 2, 12, 10));
    EXPECT_EQ(At(6, 6), clBlue);

    Fill(RGB(0x10, 0, 0));
    // Back has to follow the new fill colour, or Ink would count the whole surface as drawn.
    Back = RGB(0x10, 0, 0);
    // The two colours use different channels, so a merged pixel shows both: 0x10 red from below
    // and 0x20 green from the face.
    DrawButtonFace(C(), TRect(2, 2, 12, 10), RGB(0, 0x20, 0), false, true, false, bsSolid);
    EXPECT_EQ(At(6, 6), RGB(0x10, 0x20, 0)); // lightens what lies below
    EXPECT_EQ(Ink(), TRect(2, 2, 12, 10));   // and no column or row past the edge
}

TEST_F(DrawRoutinesTest, CheckBoxAndRadioButton)
{
    DrawCheckBox(C(), TRect(2, 2, 15, 15), false, clWindow);
    EXPECT_EQ(Count(WindowText, TRect(3, 3, 14, 14)), 0);
    EXPECT_EQ(At(2, 2), Shadow); // sunken
    DrawCheckBox(C(), TRect(2, 2, 15, 15), true, clWindow);
    // Three strokes of a tick around the centre (8, 8).
    EXPECT_EQ(At(5, 7), WindowText);
    EXPECT_EQ(At(7, 10), WindowText);
    EXPECT_EQ(At(11, 5), WindowText);
    EXPECT_GE(Count(WindowText, TRect(3, 3, 14, 14)), 20);
    // On a dark face the tick is white.
    DrawCheckBox(C(), TRect(20, 2, 33, 15), true, clNavy);
    // The same tick point as (5, 7) in the first box, shifted 18 pixels right with the rectangle.
    EXPECT_EQ(At(23, 7), clWhite);

    Fill(Back);
    DrawRadioButton(C(), TRect(40, 2, 52, 14), false);
    EXPECT_EQ(At(46, 8), Window);
    EXPECT_EQ(At(40, 8), Shadow); // left of the outline
    EXPECT_EQ(At(51, 8), Window); // the lower right half is redrawn in the window colour
    DrawRadioButton(C(), TRect(40, 2, 52, 14), true);
    EXPECT_EQ(At(46, 8), WindowText);
    EXPECT_EQ(At(42, 8), Window);
}

TEST_F(DrawRoutinesTest, SliderThumbTapersDown)
{
    DrawSliderThumb(C(), TRect(10, 10, 21, 30), clBlue);
    const TRect ink = Ink();
    EXPECT_EQ(ink.Left, 10);
    EXPECT_EQ(ink.Top, 10);
    EXPECT_LE(ink.Right, 21);
    EXPECT_LE(ink.Bottom, 30);
    EXPECT_EQ(At(10, 12), Hi);
    EXPECT_EQ(At(20, 12), Shadow);
    EXPECT_EQ(At(15, 15), clBlue);
    // The tip: one row near the bottom is narrower than the body.
    EXPECT_EQ(At(11, 28), Back);
    EXPECT_NE(At(15, 28), Back);
}

TEST_F(DrawRoutinesTest, TrianglesPointTheirWay)
{
    // Direction 4 is outside the known values, so nothing is drawn. The calls below use 0 for
    // left, 2 for up and, for the arrow glyph, 3 for down.
    DrawTriangle(C(), TRect(10, 10, 20, 20), 4, clBlack, clBlack, true);
    EXPECT_EQ(Ink(), TRect());
    DrawTriangle(C(), TRect(10, 10, 20, 20), 2, clBlack, clBlue, true); // up
    EXPECT_EQ(At(15, 10), clBlack);
    EXPECT_EQ(At(11, 11), Back);
    EXPECT_EQ(At(15, 17), clBlue);
    EXPECT_EQ(Ink(), TRect(10, 10, 21, 21)); // polygons include their corner pixels
    Fill(Back);
    DrawTriangle(C(), TRect(10, 10, 20, 20), 0, clBlack, clBlue, false); // left, outline only
    EXPECT_EQ(At(10, 15), clBlack);
    EXPECT_EQ(At(16, 15), Back);
    EXPECT_EQ(At(20, 12), clBlack);

    Fill(Back);
    // A 2 x 2 rectangle cannot hold a glyph of half size 5, which is then left out entirely.
    DrawArrowGlyph(C(), TRect(0, 0, 2, 2), 3, 5, 1, clBlack);
    EXPECT_EQ(Ink(), TRect());
    DrawArrowGlyph(C(), TRect(0, 0, 20, 20), 3, 5, 1, clBlack); // down, 5 of half size
    // The base spans 5 to 15, eleven pixels around x = 10, and the glyph narrows over six rows to
    // its tip at (10, 13).
    EXPECT_EQ(Ink(), TRect(5, 8, 16, 14));
    EXPECT_EQ(At(10, 13), clBlack);
}

TEST_F(DrawRoutinesTest, SymbolsAndDiscs)
{
    // An unusual pen style makes it visible that the routine puts the caller's pen back.
    C().Pen.Style = psDash;
    DrawEllipseSymbol(C(), TRect(2, 2, 12, 12), clBlue, clBlack, bsSolid, false);
    EXPECT_EQ(C().Pen.Style, psDash); // restored
    EXPECT_EQ(At(7, 7), clBlue);
    EXPECT_EQ(Count(clBlack, Ink()), 0);
    Fill(Back);
    C().Pen.Style = psSolid;
    DrawDiamondSymbol(C(), TRect(2, 2, 12, 12), clBlue, clBlack, bsSolid, true);
    EXPECT_EQ(At(7, 7), clBlue);
    EXPECT_EQ(At(2, 7), clBlack);
    EXPECT_EQ(At(3, 3), Back);
    Fill(Back);
    DrawTriangleSymbol(C(), TRect(2, 2, 12, 12), clBlue, clBlack, bsClear, true);
    EXPECT_EQ(At(7, 2), clBlack);
    EXPECT_EQ(At(7, 9), Back); // clear brush: hollow
    Fill(Back);
    FillDisc(C(), TRect(2, 2, 12, 12), clLime);
    EXPECT_EQ(Ink(), TRect(2, 2, 12, 12));
    EXPECT_EQ(Count(clLime, Ink()), Count(clLime, TRect(0, 0, 80, 60)));
}

TEST_F(DrawRoutinesTest, MoonPhases)
{
    const TColor dark = clNavy, lit = clYellow, outline = clGray;
    const TRect r(10, 10, 41, 41); // 31 pixels: centre column 25
    // The phase is a percentage of the cycle: 0 is all dark, 50 is fully lit, and the lit part
    // moves from left to right in between.
    DrawMoonPhase(C(), r, 50, dark, lit, outline);
    EXPECT_EQ(At(25, 25), lit);
    EXPECT_EQ(At(10, 25), outline);
    EXPECT_EQ(At(11, 11), Back);
    DrawMoonPhase(C(), r, 0, dark, lit, outline);
    EXPECT_EQ(At(25, 25), dark);
    EXPECT_EQ(At(15, 25), dark);

    // First quarter: the left half lit, the terminator down the middle in the outline colour.
    DrawMoonPhase(C(), r, 25, dark, lit, outline);
    EXPECT_EQ(At(15, 25), lit);
    EXPECT_EQ(At(35, 25), dark);
    // The strip is three columns around the centre and stops short of the top and bottom rim, so
    // the outline pixels counted here belong to the terminator.
    EXPECT_GT(Count(outline, TRect(24, 12, 27, 39)), 10);
    // Last quarter: the right half.
    DrawMoonPhase(C(), r, 75, dark, lit, outline);
    EXPECT_EQ(At(15, 25), dark);
    EXPECT_EQ(At(35, 25), lit);
    // A waxing crescent: mostly dark with a lit rim on the left.
    DrawMoonPhase(C(), r, 10, dark, lit, outline);
    EXPECT_EQ(At(12, 25), lit);
    EXPECT_EQ(At(25, 25), dark);
    EXPECT_EQ(At(38, 25), dark);
}

TEST_F(DrawRoutinesTest, GradientStaysInsideItsRectangle)
{
    // Column i is blended at i / width: column 5 gives 127.5, cut to 127, and column 9 gives
    // 229.5, cut to 229. The end colour itself is not reached.
    DrawHorzGradient(C(), TRect(0, 0, 10, 5), clBlack, clWhite);
    EXPECT_EQ(At(0, 0), clBlack);
    EXPECT_EQ(At(5, 4), RGB(127, 127, 127));
    EXPECT_EQ(At(9, 2), RGB(229, 229, 229));
    EXPECT_EQ(At(10, 2), Back); // no column past the right edge
    EXPECT_EQ(At(3, 5), Back);
    // An empty rectangle has zero width; it must draw nothing.
    DrawHorzGradient(C(), TRect(20, 0, 20, 5), clBlack, clWhite);
    EXPECT_EQ(At(20, 0), Back);
}

TEST_F(DrawRoutinesTest, ImageListItems)
{
    TImageList list(4, 4);
    TBitmap cell(4, 4);
    cell.Canvas().Brush.Color = clBlue;
    cell.Canvas().FillRect(TRect(0, 0, 4, 4));
    list.Add(cell);
    // With one image in the list, 0 is the sole valid index. Indexes past the end, negative ones
    // and a null list are answered with false.
    EXPECT_TRUE(DrawImageListItem(C(), 5, 5, &list, 0));
    EXPECT_EQ(Ink(), TRect(5, 5, 9, 9));
    EXPECT_FALSE(DrawImageListItem(C(), 5, 5, &list, 1));
    EXPECT_FALSE(DrawImageListItem(C(), 5, 5, &list, -1));
    EXPECT_FALSE(DrawImageListItem(C(), 5, 5, nullptr, 0));
}

} // namespace
