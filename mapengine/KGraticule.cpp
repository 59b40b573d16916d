/*
 * Draws the lines and labels of a map grid on a canvas. DrawMapGrid saves the canvas settings,
 * gets one step for both directions from the map's width, draws the vertical and then the
 * horizontal lines, and puts the settings back. Lines stand at multiples of the step, strictly
 * inside the map rectangle; map y grows upwards and screen y downwards.
 */
#include "mapengine/KGraticule.h"

#include "itemframework/KCGeometry.h"
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>

double GraticuleSpacing(const TKMapRect& MapRect, int32_t GridType, int32_t GridCells,
                        int32_t MaxLines, int32_t MinSpacing)
{
    const double width = double(MapRect.Right) - MapRect.Left;
    const double cells = GridCells == 0 ? 1 : GridCells;
    // About a tenth of a cell's width, at least 1: a width of 40000 in 10 cells gives 400.
    const double e = std::max(1, RoundHalfEven(width / cells / 10));
    if (GridType == 0) {
        double step = 100;
        while ((step < MinSpacing || step < e) && step < 1e15)
            step *= 10;
        // With that width and a MinSpacing of 1000 the first loop stops at 1000; 40 lines exceed a
        // MaxLines of 30, so the step becomes 10000. A MaxLines of 0 or less sets no limit.
        while (MaxLines > 0 && width / step > MaxLines && step < 1e15)
            step *= 10;
        return step;
    }
    if (GridType == 1 || GridType == 2) {
        const double x = e * 10;
        if (x > 237500)
            return 1;
        return x <= 19791.666666666666666 ? 3 : 2;
    }
    return e;
}

std::string FormatGraticuleLabel(bool Short, double Step, double Value, int32_t GridType)
{
    if (GridType == 0 && Step != 0) {
        const double e = Value / Step;
        if (Short) {
            // Moves the last two digits of the line number behind the point: 2513 gives 25.13,
            // then 13. The result is rounded because the fraction may come out just below .13. No
            // zero is padded, so 2505 gives 5.
            const double t = std::trunc(e) / 100;
            return std::to_string(RoundHalfEven((t - std::trunc(t)) * 100));
        }
        return std::to_string(RoundHalfEven(e)) + "x" + std::to_string(RoundHalfEven(Step / 10));
    }
    return {};
}

namespace {

void DrawGridVerticals(TCanvas& Canvas, const TRect& SR, const TKMapRect& MR, double Scale,
                       double Step, bool ShowText)
{
    if (Step <= 100)
        return;
    int32_t labelEnd = SR.Left;
    bool drawnOne = false;
    // A left edge of 2512300 with step 1000 starts at 2512000, which the test below skips, so
    // 2513000 is the first line.
    for (double x = std::trunc(MR.Left / Step) * Step; x < MR.Right; x += Step) {
        if (x <= MR.Left)
            continue;
        const int32_t sx = RoundHalfEven((x - MR.Left) * Scale) + SR.Left;
        Canvas.MoveTo(sx, SR.Top);
        Canvas.LineTo(sx, SR.Bottom);
        // A line that falls within the last measured label gets no label of its own, which keeps
        // the numbers from overlapping.
        if (ShowText && sx + 1 > labelEnd) {
            const std::string text = FormatGraticuleLabel(drawnOne, Step, x, 0);
            labelEnd = sx + 2 + Canvas.TextWidth(text);
            if (labelEnd < SR.Right)
                Canvas.TextOut(sx + 2, SR.Top + 2, text);
        }
        drawnOne = true;
    }
}

void DrawGridHorizontals(TCanvas& Canvas, const TRect& SR, const TKMapRect& MR, double Scale,
                         double Step, bool ShowText)
{
    if (Step <= 100)
        return;
    const int32_t t = Canvas.TextHeight("0");
    bool drawnOne = false;
    for (double y = std::trunc(MR.Bottom / Step) * Step; y < MR.Top; y += Step) {
        if (y <= MR.Bottom)
            continue;
        const int32_t sy = SR.Bottom - RoundHalfEven((y - MR.Bottom) * Scale);
        // Leaves the top strip to the vertical lines' labels. With a text height of 12 and Top 0,
        // a line needs sy above 15, and its label, which stands on the line, above 27.
        if (sy <= SR.Top + t + 3)
            continue;
        Canvas.MoveTo(SR.Left, sy);
        Canvas.LineTo(SR.Right, sy);
        if (ShowText && sy > SR.Top + 2 * t + 3)
            Canvas.TextOut(SR.Left + 3, sy - t, FormatGraticuleLabel(drawnOne, Step, y, 0));
        drawnOne = true;
    }
}

} // namespace

void DrawMapGrid(TCanvas& Canvas, const TRect& ScreenRect, const TKMapRect& MapRect, double Scale,
                 int32_t GridType, TColor Color, bool ShowText, int32_t GridCells, int32_t MaxLines,
                 int32_t MinSpacing)
{
    if (GridCells < 2 || GridType != 0)
        return;
    // A return added between these copies and the assignments at the end would leave the caller's
    // canvas altered.
    const TPen pen = Canvas.Pen;
    const TBrush brush = Canvas.Brush;
    const TFont font = Canvas.Font;
    Canvas.Pen = TPen{Color, 1, psSolid, pmCopy};
    Canvas.Font.Name = "Arial";
    Canvas.Font.SetSize(8);
    Canvas.Font.Color = Color;
    Canvas.Font.Style = 0;
    Canvas.Font.Escapement = 0;
    Canvas.Brush.Style = bsClear;
    const double step = GraticuleSpacing(MapRect, GridType, GridCells, MaxLines, MinSpacing);
    DrawGridVerticals(Canvas, ScreenRect, MapRect, Scale, step, ShowText);
    DrawGridHorizontals(Canvas, ScreenRect, MapRect, Scale, step, ShowText);
    Canvas.Pen = pen;
    Canvas.Brush = brush;
    Canvas.Font = font;
}
