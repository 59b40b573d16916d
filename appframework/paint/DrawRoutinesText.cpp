// Texts aligned, centred, rotated and laid along a line.
#include "appframework/paint/DrawRoutines.h"

#include "itemframework/text/KCGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

void DrawTextAt(TCanvas& Canvas, const TRect& Rect, int32_t X, int32_t Y, const std::string& Text,
                TColor Color, int32_t Size, bool Bold, bool Italic)
{
    // The empty name keeps the face already on the canvas, which lets DrawAlignedText choose the
    // face first and then draw through here.
    SetCanvasFont(Canvas, "", Size, Color, Bold, Italic);
    Canvas.Brush.Style = bsClear;
    Canvas.TextRect(Rect, Rect.Left + X, Rect.Top + Y, Text);
}

int32_t DrawAlignedText(TCanvas& Canvas, const TRect& Rect, const std::string& Text,
                        int32_t Alignment, TColor Color, int32_t Size, int32_t Margin,
                        const std::string& FontName, bool Bold, bool Italic)
{
    // The font has to be set before measuring, since the width and height below depend on it.
    SetCanvasFont(Canvas, FontName, Size, Color, Bold, Italic);
    const int32_t width = Canvas.TextWidth(Text);
    // In a rectangle 100 wide, a text of 40 with Margin 4 starts at 4 on the left, 56 on the right
    // and 26 when centred, where the margin shifts it left of the true middle.
    int32_t x = 0;
    if (Alignment == 0)
        x = Margin;
    else if (Alignment == 1)
        x = RectWidth(Rect) - width - Margin;
    else
        x = (RectWidth(Rect) - width) / 2 - Margin;
    // The height comes from a fixed digit, so different texts in the same font share one line
    // position.
    const int32_t y = (RectHeight(Rect) - Canvas.TextHeight("0")) / 2;
    DrawTextAt(Canvas, Rect, x, y, Text, Color, Size, Bold, Italic);
    return x;
}

void DrawTextCentered(TCanvas& Canvas, const TRect& Rect, const std::string& Text)
{
    const TSize ext = Canvas.TextExtent(Text);
    Canvas.TextRect(Rect, Rect.Left + (RectWidth(Rect) - ext.cx) / 2,
                    Rect.Top + (RectHeight(Rect) - ext.cy) / 2, Text);
}

namespace {

// Writes Text with the font turned by Angle degrees for this call only; the pen position stays.
void TurnedText(TCanvas& Canvas, const TRect* Clip, int32_t X, int32_t Y, const std::string& Text,
                int32_t Angle)
{
    if (Text.empty())
        return;
    const TPoint penPos = Canvas.PenPos;
    const int32_t escapement = Canvas.Font.Escapement;
    // Escapement counts in tenths of a degree, so 90 degrees becomes 900.
    Canvas.Font.Escapement = Angle * 10;
    if (Clip)
        Canvas.TextRect(*Clip, X, Y, Text);
    else
        Canvas.TextOut(X, Y, Text);
    Canvas.Font.Escapement = escapement;
    Canvas.PenPos = penPos;
}

} // namespace

void DrawRotatedTextRect(TCanvas& Canvas, const TRect& Rect, int32_t X, int32_t Y,
                         const std::string& Text, int32_t Angle)
{
    TurnedText(Canvas, &Rect, X, Y, Text, Angle);
}

void DrawRotatedText(TCanvas& Canvas, int32_t X, int32_t Y, const std::string& Text, int32_t Angle)
{
    TurnedText(Canvas, nullptr, X, Y, Text, Angle);
}

void DrawTextAlongLine(TCanvas& Canvas, const TRect& Rect, TPoint P1, TPoint P2,
                       const std::string& Text, int32_t Width, bool KeepUpright)
{
    constexpr double pi = std::numbers::pi;
    // Far-off ends are differenced in 64 bits: their span need not fit in 32.
    const int64_t dx = int64_t(P2.X) - P1.X;
    const int64_t dy = int64_t(P2.Y) - P1.Y;
    const double mx = double(P1.X + dx / 2);
    const double my = double(P1.Y + dy / 2);
    // Screen y grows downwards, so the angle is taken with y flipped.
    double a = DirectionAngle(double(dx), double(-dy));
    if (KeepUpright) {
        // The first step moves angles such as 150 degrees to 330, beyond the range of the second,
        // so they are not turned back. The second takes 200 degrees to 20.
        if (a > pi / 2 && a < pi)
            a += pi;
        if (a >= pi && a < 3 * pi / 2)
            a -= pi;
    }
    const double th = Canvas.TextHeight("0");
    const double w = Width > 0 ? Width : Canvas.TextWidth(Text);
    const auto onScreen = [](double V) {
        // Converting a real number outside the range of int32_t is undefined, so far-off positions
        // are pinned to its limits first.
        return int32_t(std::clamp<long double>(RoundHalfEven(V), INT32_MIN, INT32_MAX));
    };
    // The start point lies half the text's width back along the line and half its height above it.
    // At angle 0, a text of 40 x 10 on the midpoint (100, 50) starts at (80, 45).
    const int32_t x = onScreen(mx - std::cos(a) * w / 2 + std::cos(a + pi / 2) * th / 2);
    const int32_t y = onScreen(my + std::sin(a) * w / 2 - std::sin(a + pi / 2) * th / 2);
    const TBrushStyle brush = Canvas.Brush.Style;
    Canvas.Brush.Style = bsClear;
    // The font is turned by whole degrees, while the start point above uses the exact angle.
    DrawRotatedTextRect(Canvas, Rect, x, y, Text, RoundHalfEven(a / pi * 180));
    Canvas.Brush.Style = brush;
}
