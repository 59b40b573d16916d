#pragma once

// A compiled image of known coloured cells, and the checks that its colours landed where its
// bounds say.
//
// The image covers (0, 800)-(1600, 0) in map units, cut into cells of 200 x 200 whose colours
// come from a palette, neighbours always different; magenta is the overviews' transparent
// colour. Two tiles of 800 x 800, each with three levels: 400 pixels in 2 x 2 sub-tiles, 200
// pixels in 2 x 2, 50 pixels in one; overviews 200 and 50 pixels wide.

#include "mapengine/images/KGeoImage.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/TempDir.h"
#include "tests/support/writers/CMIWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace geoimagetest {

constexpr uint32_t Palette[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                 0x00FFFF, 0xFFFFFF, 0xFF00FF, 0xFF8000};
constexpr TColor Magenta = RGB(0xFF, 0x00, 0xFF);
constexpr TColor Background = RGB(0x40, 0x40, 0x40);
constexpr TKMapRect ImageBounds{0, 800, 1600, 0};
constexpr int CellSize = 200;

inline uint32_t CellColour(int Column, int Row)
{
    return Palette[(Column + 3 * Row) % 8];
}

inline uint32_t ColourAt(double E, double N)
{
    return CellColour(int(E) / CellSize, int(800 - N) / CellSize);
}

inline TColor AsTColor(uint32_t Rgb)
{
    return RGB(uint8_t(Rgb >> 16), uint8_t(Rgb >> 8), uint8_t(Rgb));
}

inline TCMIFixture StandardFixture(bool WithOverviews = true)
{
    TCMIFixture F;
    F.Bounds = ImageBounds;
    F.Colour = ColourAt;
    const std::vector<TCMILevelSpec> Levels{{400, 2, 2}, {200, 2, 2}, {50, 1, 1}};
    F.Tiles = {{{0, 800, 800, 0}, Levels}, {{800, 800, 1600, 0}, Levels}};
    if (WithOverviews)
        F.OverviewWidths = {200, 50};
    F.TransparentColour = Magenta;
    return F;
}

inline bool Near(TColor C, TColor Want, int Tol = 40)
{
    return std::abs(int(GetRValue(C)) - GetRValue(Want)) <= Tol &&
           std::abs(int(GetGValue(C)) - GetGValue(Want)) <= Tol &&
           std::abs(int(GetBValue(C)) - GetBValue(Want)) <= Tol;
}

// A screen bitmap filled with the background colour.
inline void ClearScreen(TBitmap& B)
{
    B.Canvas().Brush.Color = Background;
    B.Canvas().Brush.Style = bsSolid;
    B.Canvas().FillRect(TRect(0, 0, B.Width(), B.Height()));
}

// Every cell at least MinPixels wide on screen shows its colour at its centre; pixels of the
// screen outside the image show the background. Magenta cells show Transparent when given.
inline void ExpectCellsWhereBoundsSay(TBitmap& B, const TRect& ScreenRect,
                                      const TKMapRect& ViewRect, double Scale,
                                      bool MagentaTransparent, const std::string& What,
                                      int MinPixels = 6)
{
    int Checked = 0;
    for (int Col = 0; Col < 8; ++Col)
        for (int Row = 0; Row < 4; ++Row) {
            const double L = ScreenRect.Left + (Col * CellSize - ViewRect.Left) * Scale;
            const double T = ScreenRect.Top + (ViewRect.Top - (800 - Row * CellSize)) * Scale;
            const double Side = CellSize * Scale;
            if (Side < MinPixels)
                continue;
            // The centre of the part of the cell on the screen.
            const double X0 = std::max<double>(L, ScreenRect.Left);
            const double X1 = std::min<double>(L + Side, ScreenRect.Right);
            const double Y0 = std::max<double>(T, ScreenRect.Top);
            const double Y1 = std::min<double>(T + Side, ScreenRect.Bottom);
            if (X1 - X0 < MinPixels || Y1 - Y0 < MinPixels)
                continue;
            const int X = int((X0 + X1) / 2);
            const int Y = int((Y0 + Y1) / 2);
            TColor Want = AsTColor(CellColour(Col, Row));
            if (MagentaTransparent && Want == Magenta)
                Want = Background;
            const TColor Got = B.Canvas().Pixels(X, Y);
            EXPECT_TRUE(Near(Got, Want))
                << What << ": cell " << Col << "," << Row << " at " << X << "," << Y << " is "
                << std::hex << Got << " not " << Want;
            ++Checked;
        }
    EXPECT_GT(Checked, 0) << What;
}

} // namespace geoimagetest
