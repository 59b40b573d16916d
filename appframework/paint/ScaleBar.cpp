// The map scale bar.
#include "appframework/paint/DrawRoutines.h"

#include "itemframework/text/KCGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double InchesPerDecimetre = 3.937007874015748;

// How the counted units of a bar turn into pixels and labels.
struct TBarUnits {
    double PixelsPerCount = 0; // pixels of one counted unit
    double Divisor = 1;        // counted units per labelled unit
    const char* Name = "m";
};

// Metric bars count decimetres (map units times UnitFactor); the band follows the length.
TBarUnits MetricBand(int64_t Value, double PixelsPerCount)
{
    if (Value < 10)
        return {PixelsPerCount, 0.1, "cm"};
    if (Value < 10000)
        return {PixelsPerCount, 10, "m"};
    return {PixelsPerCount, 10000, "km"};
}

// Imperial bars count tenths of the unit that the available length reaches: inches below a
// foot, feet below a mile, else miles, so that steps and labels are round in that unit.
TBarUnits ImperialBand(double Avail, double PixelsPerDecimetre)
{
    const double pixelsPerInch = PixelsPerDecimetre / InchesPerDecimetre;
    const double availInches = pixelsPerInch > 0 ? Avail / pixelsPerInch : 0;
    if (availInches >= 63360)
        return {pixelsPerInch * 63360 / 10, 10, "mi"};
    if (availInches >= 12)
        return {pixelsPerInch * 12 / 10, 10, "ft"};
    return {pixelsPerInch / 10, 10, "in"};
}

} // namespace

TScaleBarSteps ScaleBarSteps(int32_t Avail, double Scale, double UnitFactor, bool Imperial)
{
    const double pixelsPerUnit = Scale * UnitFactor;
    TBarUnits units = Imperial ? ImperialBand(Avail, pixelsPerUnit) : TBarUnits{pixelsPerUnit};
    const double perCount = units.PixelsPerCount;
    int64_t step = 0;
    if (Scale > 0 && perCount > 0) {
        // Powers of ten up to 10^18 cover any scale a map can have.
        int64_t p = 1;
        for (int k = 0; k < 18 && p * perCount < Avail; ++k)
            p *= 10;
        step = p / 10;
    }
    int64_t value = step;
    if (step > 0)
        while (Avail > (value + step) * perCount)
            value += step;
    if (!Imperial)
        units = MetricBand(value, perCount);
    return {step, value, perCount, units.Divisor, units.Name};
}

void DrawScaleBar(TCanvas& Canvas, const TRect& Rect, TColor BackColor, double Scale,
                  TColor TextColor, bool DrawBox, bool MergeBox, bool Imperial,
                  double MaxWidthFraction, double UnitFactor, int32_t X, TRect& BarRect)
{
    const int32_t cx = Rect.Left + RectWidth(Rect) / 2;
    const int32_t fh = Canvas.TextHeight("0") + 4;
    const int32_t w3 = Canvas.TextWidth("000");
    int32_t avail = RectWidth(Rect) - 2 * w3;
    if (MaxWidthFraction > 0.1 && MaxWidthFraction < 1)
        avail = RoundHalfEven(MaxWidthFraction * avail);

    const TScaleBarSteps steps = ScaleBarSteps(avail, Scale, UnitFactor, Imperial);
    const int64_t step = steps.Step, value = steps.Value;
    const double perCount = steps.PixelsPerCount;

    const int32_t len = RoundHalfEven(value * perCount);
    const int32_t half = (len + 2 * w3) / 2;
    BarRect = TRect(cx - half, Rect.Bottom - fh - 2, cx + half, Rect.Bottom - 2);
    if (X > -1)
        BarRect = OffsetRectBy(BarRect, X - BarRect.Left - w3, 0);
    if (DrawBox)
        DrawButtonFace(Canvas, BarRect, BackColor, false, MergeBox, false, bsSolid);
    BarRect.Left += w3;
    BarRect.Right -= w3;
    BarRect.Top += 2;
    BarRect.Bottom -= 2;

    const int64_t tick = step / 10;
    if (tick <= 0)
        return;
    DrawLine(Canvas, TextColor, psSolid, TPoint(BarRect.Left, BarRect.Top),
             TPoint(BarRect.Right, BarRect.Top), 1);
    Canvas.Font.Color = TextColor;
    Canvas.Brush.Style = bsClear;
    for (int64_t q = 0; q <= value; q += tick) {
        const int32_t px = std::min(RoundHalfEven(q * perCount) + BarRect.Left, BarRect.Right);
        DrawLine(Canvas, TextColor, psSolid, TPoint(px, BarRect.Top), TPoint(px, BarRect.Top + 4),
                 1);
        if (q % step != 0)
            continue;
        std::string label = std::to_string(int64_t(std::trunc(q / steps.Divisor)));
        const int32_t width = Canvas.TextWidth(label);
        if (q == 0)
            label = "0 " + steps.Unit;
        Canvas.TextOut(px - width / 2, BarRect.Top + 2, label);
    }
}
