// The drawing of the moon and tide chart, band by band, from the chart data of the paint.

#include "tides/KCMoonTidePanel.h"

#include "appframework/paint/DrawRoutines.h"
#include "mapengine/geometry/KMapMath.h"
#include "tides/KCAbsPort.h"
#include "tides/KCFishingPeriods.h"

#include <algorithm>
#include <cmath>

namespace {

// Paints one frame of the chart on a canvas, turning the pixel columns already worked out in FData
// into fills, lines and labels. DrawContent drives it: it clears the content to black, has FData
// rebuilt for the paint, then sets a font and calls one drawing method for each band from top to
// bottom. The band methods only read FData, so they rely on that rebuild having come first. They
// also share the canvas's pen, brush and font, which each changes freely, so a method sets what it
// needs before it draws or measures. Columns in FData may lie outside the band, and the methods
// clip or skip them.
TColor Half(TColor A, TColor B)
{
    return BlendColors(ColorToRGB(A), ColorToRGB(B), 0.5);
}

// Draws with whatever pen is current, so callers set the pen first, and again after a FillBand.
void VLine(TCanvas& C, int32_t X, int32_t Y1, int32_t Y2)
{
    C.MoveTo(X, Y1);
    C.LineTo(X, Y2);
}

// Leaves both pen and brush in Color. Lines drawn next would be invisible against the fill until
// the pen is changed, and text needs the brush cleared.
void FillBand(TCanvas& C, const TRect& R, TColor Color)
{
    SetCanvasPen(C, Color, 1, pmCopy, psSolid);
    SetCanvasBrush(C, Color);
    C.FillRect(R);
}

// Measures "0" rather than the label, so all labels of a band stand at the same height. The font
// must already be set: a band 20 high with text 14 high gives Top + 3.
int32_t VCentre(TCanvas& C, const TRect& R)
{
    return R.Top + (R.Height() - C.TextHeight("0")) / 2;
}

} // namespace

// Starts from Font at each call, so size changes don't add up from band to band. The style is
// replaced, not added to: any style set in Font is dropped here.
void TKCMoonTidePanel::UseFont(TCanvas& C, int32_t SizeDelta, bool Bold, TColor Color)
{
    C.Font = Font;
    if (SizeDelta != 0)
        C.Font.SetSize(Font.Size() + SizeDelta);
    C.Font.Style = Bold ? fsBold : 0;
    C.Font.Color = Color;
}

// A null Canvas means the panel's own paint canvas; with neither, nothing is drawn and FData is
// left as it was.
void TKCMoonTidePanel::DrawContent(TCanvas* Canvas, const TRect& Rect)
{
    TCanvas* target = Canvas ? Canvas : GetPaintCanvas();
    if (!target)
        return;
    TCanvas& c = *target;
    const TRect content = ContentRect(Rect);
    SetCanvasPen(c, clBlack, 1, pmCopy, psSolid);
    SetCanvasBrush(c, clBlack);
    c.FillRect(content);
    // Must come before the bands, which read their columns from FData. It is given Rect, not
    // content, and so must be passed the same Rect that content was taken from.
    BuildChartData(Rect);

    UseFont(c, 2, true, FHeadingTextColor);
    DrawHeadingBand(c, BandRect(tbHeading, content));
    UseFont(c, 0, false, FMessageTextColor);
    DrawMessageBand(c, BandRect(tbMessage, content));
    UseFont(c, 0, false, Font.Color);
    DrawMoonBand(c, BandRect(tbMoon, content));
    UseFont(c, 0, false, Font.Color);
    DrawTimeBand(c, BandRect(tbTime, content));
    UseFont(c, 0, false, Font.Color);
    DrawTideBand(c, BandRect(tbTide, content), FPort != nullptr);
    UseFont(c, 0, false, Font.Color);
    DrawHourBand(c, BandRect(tbHour, content));
    UseFont(c, 0, false, FDayTextColor);
    DrawDayBand(c, BandRect(tbDay, content));
    UseFont(c, 0, false, Font.Color);
    DrawWeekBand(c, BandRect(tbWeek, content));
    UseFont(c, 2, true, FMonthTextColor);
    DrawMonthBand(c, BandRect(tbMonth, content));
    // The bands leave their own fonts behind, so the plain one is put back before the base class
    // draws. That call comes last, so what it draws lies over the bands.
    c.Font = Font;
    TScrollingPaintPanel::DrawContent(&c, Rect);
}

void TKCMoonTidePanel::DrawHeadingBand(TCanvas& C, const TRect& R)
{
    FillBand(C, R, FColors[tcBandHeading]);
    std::string text = "No Port Selected";
    if (FPort) {
        std::string place;
        FormatLatLong(2, true, place, FLatitude, FLongitude);
        text = FPort->GetName() + " (" + place + ")";
    }
    // A clear brush lets the text stand on the band's colour without a filled box behind it.
    C.Brush.Style = bsClear;
    C.TextOut(RoundHalfEven((R.Width() - C.TextWidth(text)) / 2.0 + R.Left), VCentre(C, R), text);

    const TRect button = YearButtonRect(R);
    DrawButtonFace(C, button, clBtnFace, true, false, true, bsSolid);
    const int32_t cy = button.Top + button.Height() / 2;
    // The triangle is 6 wide and 5 high about the button's middle line: with cy = 10 it runs from
    // 6 to 11. The label then starts 4 pixels to its right.
    const TRect triangle(button.Left + 3, cy - 4, button.Left + 9, cy + 1);
    DrawTriangle(C, triangle, 3, clBtnText, clBtnText, true);
    // Drops the bold, larger heading font that the caller set, as the year must fit the small
    // button.
    C.Font = Font;
    C.Font.SetSize(8);
    C.Font.Color = clBtnText;
    C.Brush.Style = bsClear;
    const TRect label(triangle.Right + 2 + 2, button.Top + 2, button.Right - 2, button.Bottom - 2);
    DrawTextCentered(C, label, std::to_string(DecodeDate(FYearStart).Year));
}

// Takes font and colour from the fields, not from the canvas, so the result doesn't depend on a
// UseFont call before it.
void TKCMoonTidePanel::DrawMessageBand(TCanvas& C, const TRect& R)
{
    FillBand(C, R, FColors[tcBandMessage]);
    C.Font = Font;
    C.Font.Color = FMessageTextColor;
    C.Brush.Style = bsClear;
    C.TextRect(R, R.Left + 2, VCentre(C, R), FMessageText);
}

// Pairs the events into periods with the moon up: a rise runs to the next event, or to the right
// edge if it is the last. A set as the first event means the moon was already up, so that period
// starts at the left edge. This counts on rises and sets taking turns in d.Moon.
void TKCMoonTidePanel::DrawMoonBand(TCanvas& C, const TRect& R)
{
    const TKTideChartData& d = *FData;
    const TColor up = FColors[tcBandMoonLight], down = FColors[tcBandMoonDark];
    FillBand(C, R, down);
    if (d.MoonCount == 0)
        return;
    // Leaves a small margin around the disc: a band 30 high gives a radius of 13 and a disc 27
    // pixels across.
    const int32_t r = (R.Height() - 4) / 2;
    // When a day is narrower than the band is high, discs would crowd each other, so only every
    // second period gets one.
    const bool alternate = d.PixelsPerDay < R.Height();
    // The day number of the first event decides whether the first period has a disc. Moving the
    // view on by a day flips the start as well, so the discs mostly stay with the same periods
    // instead of jumping.
    bool disc = !alternate || (int64_t(std::floor(d.Moon[0].Time)) % 2 != 0);
    for (int32_t i = 0; i < d.MoonCount; ++i) {
        const TKMoonChartEvent& e = d.Moon[size_t(i)];
        int32_t left, right;
        if (e.IsRise) {
            left = e.X;
            right = i + 1 < d.MoonCount ? d.Moon[size_t(i + 1)].X : R.Right;
            ++i; // the set that ends this period
        } else if (i == 0) {
            left = R.Left;
            right = e.X;
        } else {
            continue;
        }
        // The turn is taken before periods left of the band are skipped, so hidden periods still
        // count in the alternation.
        const bool withDisc = disc;
        if (alternate)
            disc = !disc;
        if (right <= R.Left)
            continue;
        const TKMoonChartEvent& first = e;
        const TRect period(std::max(left, R.Left), R.Top, std::min(right, R.Right), R.Bottom);
        FillBand(C, period, up);
        SetCanvasPen(C, Half(up, down), 1, pmCopy, psSolid);
        // An edge line marks a real rise or set, so none is drawn where the period is merely cut
        // off by the band.
        if (left > R.Left)
            VLine(C, period.Left - 1, R.Top, R.Bottom);
        if (right < R.Right)
            VLine(C, period.Right, R.Top, R.Bottom);
        // Centres the disc on the visible part of the period and leaves it out where it would
        // cross the band's ends.
        const int32_t cx = period.Left + period.Width() / 2;
        const int32_t cy = R.Top + R.Height() / 2;
        const bool fits = cx - r > R.Left && cx + r < R.Right;
        if (withDisc && fits)
            DrawMoonPhase(C, TRect(cx - r, cy - r - 1, cx + r + 1, cy + r), first.Phase,
                          FColors[tcMoonDark], FColors[tcMoonLight],
                          Half(FColors[tcMoonDark], FColors[tcMoonLight]));
    }
}

void TKCMoonTidePanel::DrawTimeBand(TCanvas& C, const TRect& R)
{
    const TKTideChartData& d = *FData;
    FillBand(C, R, FColors[tcBandTime]);
    SetCanvasPen(C, clBtnFace, 1, pmCopy, psSolid);
    // Starts at the midnight before the view, whose column may lie left of the band; the range
    // test drops it then.
    for (TDateTime day = std::trunc(d.Start); day <= d.End; day += 1) {
        const int32_t x = d.ClockX(day);
        if (x >= R.Left && x < R.Right)
            VLine(C, x, R.Top, R.Bottom);
    }
    SetCanvasPen(C, Half(FColors[tcBandTideNight], FColors[tcBandTideDay]), 1, pmCopy, psSolid);
    for (int32_t i = 0; i < d.TideCount; ++i) {
        const int32_t x = d.Tides[size_t(i)].X;
        // The tides of the days before and after lie outside; they would mark the frame.
        if (x >= R.Left && x < R.Right)
            VLine(C, x, R.Bottom - 10, R.Bottom);
    }
    SetCanvasPen(C, clBlack, 1, pmCopy, psSolid);
    C.MoveTo(R.Left, R.Top);
    C.LineTo(R.Right, R.Top);
    C.MoveTo(R.Left, R.Bottom - 1);
    C.LineTo(R.Right, R.Bottom - 1);

    const double p = d.PixelsPerDay;
    if (p <= 48)
        return;
    // Marks are hourly from 432 pixels a day, which is 18 pixels an hour, and six-hourly below
    // that.
    const double step = p >= 432 ? 1.0 / 24 : 6.0 / 24;
    const double steps = 1 / step;
    // Picks the longest label that fits between marks. With hourly marks and "00:00" 30 wide, (30
    // + 4) * 24 = 816, so "7:00" needs more than 816 pixels a day; below that "7" is tried, then
    // no label.
    const int32_t labels = (C.TextWidth("00:00") + 4) * steps < p ? 2
                           : (C.TextWidth("00") + 4) * steps < p  ? 1
                                                                  : 0;
    C.Brush.Style = bsClear;
    const double days = d.End - std::trunc(d.Start);
    // The small addition keeps the last mark when the division falls just under a whole number,
    // such as 47.9999999999 for two days of hours.
    const int64_t count = int64_t(std::floor(days / step + 1e-9));
    for (int64_t n = 0; n <= count; ++n) {
        // Worked out from n each time, so rounding errors don't build up along the band.
        const TDateTime s = std::trunc(d.Start) + n * step;
        const int32_t x = d.ClockX(s);
        // Five small ticks split the step into sixths, ten minutes or one hour each, with the
        // middle one a pixel longer. They come before the range test on x, as a mark left of the
        // band can still have ticks inside it.
        for (int32_t i = 1; i <= 5; ++i) {
            const int32_t tx = x + RoundHalfEven(p * step / 6 * i);
            if (tx >= R.Left && tx < R.Right)
                VLine(C, tx, R.Bottom - (i == 3 ? 4 : 3), R.Bottom);
        }
        if (x < R.Left || x >= R.Right)
            continue;
        VLine(C, x, R.Bottom - 6, R.Bottom);
        // An hour such as 7/24 may be stored slightly low and would truncate to 6; adding about a
        // millisecond prevents that.
        const int32_t hour = int32_t(std::trunc(24 * ((s + 1e-8) - std::floor(s + 1e-8))));
        // Midnight has its full-height line already and gets no label.
        if (labels == 0 || hour == 0 || hour == 24)
            continue;
        const std::string text = std::to_string(hour) + (labels == 2 ? ":00" : "");
        C.TextOut(x - C.TextWidth(text) / 2, R.Top, text);
    }
}

// Paints in layers, and the order matters: night, daylight, curve, fishing periods, text, and last
// the height scale, which covers whatever reaches the right edge.
void TKCMoonTidePanel::DrawTideBand(TCanvas& C, const TRect& R, bool WithText)
{
    const TKTideChartData& d = *FData;
    const TColor day = FColors[tcBandTideDay], night = FColors[tcBandTideNight];
    FillBand(C, R, night);
    for (int32_t i = 0; i < d.DayCount; ++i) {
        const TKTideChartDay& e = d.Days[size_t(i)];
        // With both columns negative the day simply keeps the night colour.
        if (e.SunriseX < 0 && e.SunsetX < 0)
            continue;
        const TRect lit(std::max(e.SunriseX, R.Left), R.Top, std::min(e.SunsetX, R.Right),
                        R.Bottom);
        if (lit.Right > lit.Left)
            FillBand(C, lit, day);
        // The sunrise and sunset lines stand just outside the lit area and are left out on the
        // band's outermost columns.
        SetCanvasPen(C, Half(night, day), 1, pmCopy, psSolid);
        if (e.SunriseX - 1 > R.Left && e.SunriseX - 1 < R.Right - 1)
            VLine(C, e.SunriseX - 1, R.Top, R.Bottom);
        if (e.SunsetX > R.Left && e.SunsetX < R.Right - 1)
            VLine(C, e.SunsetX, R.Top, R.Bottom);
    }

    if (d.CurveCount > 0) {
        SetCanvasPen(C, Half(FColors[tcTide], day), 1, pmCopy, psSolid);
        SetCanvasBrush(C, FColors[tcTide]);
        C.Polygon(std::span<const TPoint>(d.Curve.data(), size_t(d.CurveCount)));
        DrawFishingPeriods(C, R);
    }

    // Fills the stretch beyond the curve with repeated text. With the curve ending at 300 and text
    // 180 wide, copies start at 301, 501, 701 and so on.
    if (WithText && !TideBandText.empty() && d.CurveRight < R.Right) {
        C.Font = Font;
        const int32_t th = C.TextHeight(TideBandText);
        const int32_t step = C.TextWidth(TideBandText) + 20;
        SetCanvasBrush(C, clWindow);
        for (int32_t x = std::max(d.CurveRight + 1, R.Left); x < R.Right; x += step)
            C.TextRect(TRect(x, R.Bottom - th - 2, R.Right, R.Bottom), x + 2, R.Bottom - th,
                       TideBandText);
    }
    DrawHeightScale(C, R);
}

// Major periods are painted first, so minor ones cover them where they overlap. At 50 pixels a day
// or less none are drawn.
void TKCMoonTidePanel::DrawFishingPeriods(TCanvas& C, const TRect& R)
{
    const TKTideChartData& d = *FData;
    if (d.PixelsPerDay <= 50)
        return;
    for (int32_t i = 0; i < d.MoonCount; ++i) {
        const TKMoonChartEvent& e = d.Moon[size_t(i)];
        FillFishingPeriod(C, R, e.MajorLeft, e.MajorRight, FColors[tcGoodFishing]);
    }
    for (int32_t i = 1; i < d.MoonCount; ++i) {
        const TKMoonChartEvent& e = d.Moon[size_t(i)];
        static constexpr TKTideChartColor colours[] = {tcGoodFishing, tcGreatFishing,
                                                       tcExcellentFishing};
        // The rating indexes the table unchecked, so RateMinorWindow must return 0, 1 or 2.
        FillFishingPeriod(C, R, e.MinorLeft, e.MinorRight, FColors[colours[RateMinorWindow(d, e)]]);
    }
}

void TKCMoonTidePanel::FillFishingPeriod(TCanvas& C, const TRect& R, int32_t Left, int32_t Right,
                                         TColor Color)
{
    const TKTideChartData& d = *FData;
    const int32_t points = d.CurveCount - 2; // without the two closing points
    if (points <= 0)
        return;
    // Cuts the period to the curve's ends, so nothing is painted where there are no tides; a
    // period wholly outside ends up with Left >= Right.
    Left = std::max(Left, d.Curve[0].X);
    Right = std::min(Right, d.Curve[size_t(points - 1)].X);
    if (Left >= Right)
        return;
    // The area under the curve from Left to Right; at most one point per column, plus the two
    // corners on the bottom.
    TPoint area[TKTideChartData::CurveCapacity];
    int32_t n = 0;
    // Copies the curve's points within the period as the upper edge. At most CurveCount - 2 are
    // copied, which leaves room for the two corners as long as CurveCount stays within
    // CurveCapacity.
    for (int32_t i = 0; i < points; ++i) {
        const TPoint p = d.Curve[size_t(i)];
        if (p.X >= Left && p.X <= Right)
            area[n++] = p;
    }
    // Right corner before left: the curve runs left to right, so this order closes the outline
    // without crossing it.
    area[n++] = TPoint(Right, R.Bottom);
    area[n++] = TPoint(Left, R.Bottom);
    SetCanvasPen(C, Half(FColors[tcTide], FColors[tcBandTideDay]), 1, pmCopy, psSolid);
    SetCanvasBrush(C, Color);
    C.Polygon(std::span<const TPoint>(area, size_t(n)));
}

void TKCMoonTidePanel::DrawHeightScale(TCanvas& C, const TRect& R)
{
    C.Font = Font;
    const TRect strip(R.Right - C.TextWidth("00"), R.Top, R.Right, R.Bottom);
    DrawRect(C, strip, clBtnFace, FColors[tcBandTideHeight], bsSolid, 1, psSolid);
    // Without a height range only the empty strip is shown; the test also keeps the division below
    // from dividing by zero.
    if (FMax <= FMin)
        return;
    // Pixels per unit of height, leaving 5 pixels free at top and bottom. For heights 0 to 4 in a
    // band 210 high, k = 50: height 0 lies at Bottom - 5, 2 at Bottom - 105 and 4 at Top + 5.
    const double k = (R.Height() - 10) / (FMax - FMin);
    const auto inside = [&R](int32_t Y) { return Y > R.Top && Y < R.Bottom - 1; };
    SetCanvasPen(C, clBlack, 1, pmCopy, psSolid);
    C.Brush.Style = bsClear;
    for (int32_t n = int32_t(std::trunc(FMin)); n <= RoundHalfEven(FMax); ++n) {
        // Tenths are marked only when at least 2 pixels apart, that is from k = 20.
        if (k / 10 >= 2)
            for (int32_t i = 1; i <= 9; ++i) {
                const int32_t y = R.Bottom - RoundHalfEven((n + i / 10.0 - FMin) * k) - 5;
                if (inside(y)) {
                    C.MoveTo(strip.Left, y);
                    C.LineTo(strip.Left + 3, y);
                }
            }
        // A whole height outside the band is skipped only now, after its tenths, since some of
        // those may be visible.
        const int32_t y = R.Bottom - RoundHalfEven((n - FMin) * k) - 5;
        if (!inside(y))
            continue;
        C.MoveTo(strip.Left, y);
        C.LineTo(strip.Right, y);
        const std::string text = std::to_string(n);
        C.TextOut(strip.Right - 1 - C.TextWidth(text), y + 1, text);
    }
}

// Only two quarters of each day are painted, up to X6 and from X12 to X18; the others show the
// band's first colour, which gives the alternating pattern.
void TKCMoonTidePanel::DrawHourBand(TCanvas& C, const TRect& R)
{
    const TKTideChartData& d = *FData;
    FillBand(C, R, FColors[tcBandHour1]);
    for (int32_t i = 0; i < d.DayCount; ++i) {
        const TKTideChartDay& e = d.Days[size_t(i)];
        for (const auto& [l, r] : {std::pair(e.LeftX, e.X6), std::pair(e.X12, e.X18)}) {
            const TRect part(std::max(l, R.Left), R.Top, std::min(r, R.Right), R.Bottom);
            if (part.Right > part.Left)
                FillBand(C, part, FColors[tcBandHour2]);
        }
    }
}

void TKCMoonTidePanel::DrawDayBand(TCanvas& C, const TRect& R)
{
    const TKTideChartData& d = *FData;
    const TFormatSettings& f = FormatSettings();
    // Keeps the colour the caller chose through UseFont, so the labels can be set to it for each
    // day.
    const TColor text = C.Font.Color;
    FillBand(C, R, FColors[tcBandDay]);
    const auto label = [&](const TKTideChartDay& Day, int Form) {
        const std::string number = std::to_string(Day.DayOfMonth);
        switch (Form) {
        case 0:
            return f.LongDayNames[Day.WeekDay - 1] + " " + number;
        case 1:
            return f.ShortDayNames[Day.WeekDay - 1] + " " + number;
        default:
            return number;
        }
    };
    for (int32_t i = 0; i < d.DayCount; ++i) {
        const TKTideChartDay& e = d.Days[size_t(i)];
        SetCanvasPen(C, clBtnFace, 1, pmCopy, psSolid);
        if (e.RightX < R.Right)
            VLine(C, e.RightX, R.Top, R.Bottom);
        // Labels are fitted to and centred in the visible part, so a day cut off by the band's
        // edge may get a shorter form than its neighbours.
        const int32_t left = std::max(e.LeftX, R.Left), right = std::min(e.RightX, R.Right);
        C.Font.Color = text;
        C.Brush.Style = bsClear;
        // The longest form that this day's own width holds, day by day.
        for (int form = 0; form <= 2; ++form) {
            const std::string shown = label(e, form);
            const int32_t w = C.TextWidth(shown);
            // Keeps 4 pixels spare. In a day 60 wide, "Wednesday 12" at 80 is too long for the 56
            // left, so "Wed 12" at 40 is used. If even the number is too wide, the day stays
            // blank.
            if (w <= right - left - 4) {
                C.TextOut(int32_t(std::trunc((right - left - w) / 2.0 + left)), VCentre(C, R),
                          shown);
                break;
            }
        }
    }
}

void TKCMoonTidePanel::DrawWeekBand(TCanvas& C, const TRect& R)
{
    const TKTideChartData& d = *FData;
    FillBand(C, R, FColors[tcBandWeek]);
    SetCanvasPen(C, clBtnFace, 1, pmCopy, psSolid);
    for (int32_t i = 0; i < d.WeekCount; ++i) {
        // Weeks holds bare columns, so this band shows dividing lines only, without labels.
        const int32_t x = d.Weeks[size_t(i)];
        if (x >= R.Left && x < R.Right)
            VLine(C, x, R.Top, R.Bottom);
    }
}

void TKCMoonTidePanel::DrawMonthBand(TCanvas& C, const TRect& R)
{
    const TKTideChartData& d = *FData;
    const TFormatSettings& f = FormatSettings();
    FillBand(C, R, FColors[tcBandMonth]);
    for (int32_t i = 0; i < d.MonthCount; ++i) {
        const TKTideChartMonth& m = d.Months[size_t(i)];
        SetCanvasPen(C, clBtnFace, 1, pmCopy, psSolid);
        // Only right-hand boundaries are drawn; the left one of a month is the right one of the
        // month before.
        if (m.RightX < R.Right)
            VLine(C, m.RightX, R.Top, R.Bottom);
        const int32_t left = std::max(m.LeftX, R.Left), right = std::min(m.RightX, R.Right);
        const std::string name = f.LongMonthNames[m.Month - 1];
        const std::string choices[] = {name + " " + std::to_string(m.Year), name,
                                       f.ShortMonthNames[m.Month - 1]};
        C.Brush.Style = bsClear;
        // Tries month with year, then the full name, then the short name, and draws the first that
        // fits the visible part. A month showing only a few days may get no label at all.
        for (const std::string& label : choices) {
            const int32_t w = C.TextWidth(label);
            if (w <= right - left) {
                C.TextOut(RoundHalfEven((right - left - w) / 2.0 + left), VCentre(C, R), label);
                break;
            }
        }
    }
}
