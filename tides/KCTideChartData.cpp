/*
 * Turns a period, a place and a port into the columns and events the chart draws.
 * BuildTideChartData copies the input, resets the counters and runs a TBuilder. Its passes depend
 * on their order: the scale comes first, since the columns are computed from it, and the curve
 * last, since it joins the tides already stored. Events have to arrive in order of time, because
 * the curve and the moon's minor windows are built from neighbouring entries.
 */
#include "tides/KCTideChartData.h"

#include "tides/KCAbsPort.h"
#include "tides/KCMoonTides.h"

#include <cmath>

namespace {

constexpr double MinorBefore = 1.0 / 24;     // the minor window opens an hour before...
constexpr double MinorLength = 0.1041666667; // ...and lasts two and a half hours
constexpr double RiseAtMidnight = 0.000096;  // a rise this close after midnight is the next day's

int32_t PhaseOf(double Zone, TDateTime Day)
{
    return RoundHalfEven(100 * MoonAge(Zone / 24, Day));
}

// Adds to the arrays of Data; R is the chart's current day, so that events that do not exist
// (time -1, or 0 after a secondary port's correction) fall before R - 1 and drop out.
class TBuilder {
public:
    TBuilder(const TKTideChartInput& In, TKTideChartData& Data) : FIn(In), FData(Data) {}

    void Run();

private:
    void Months();
    void Weeks();
    void DaysAndEvents();
    void Curve();
    void AddTide(TDateTime Time, double Height, bool IsHigh);
    void AddMoon(uint8_t IsRise, TDateTime Time, int32_t Phase);
    void AddCurvePoint(int32_t X, int32_t Y);
    bool DayTides(TDateTime Day, TKTideDayRecord& Rec) const;
    // The day's two tides of one pair (LW1/HW1 or LW2/HW2), the low one first when it exists
    // and is not after the high one.
    void AddPair(TDateTime LowTime, double LowHeight, TDateTime HighTime, double HighHeight);

    const TKTideChartInput& FIn;
    TKTideChartData& FData;
    // Midnight of the day being filled; it has to be set before AddTide and AddMoon are called, as
    // they measure their limit from it.
    TDateTime FR = 0;
};

void TBuilder::Run()
{
    if (FIn.Span <= 0 || FIn.Span > 60)
        return;
    // Kept fractional, so that rounding is left to the final column: 800 columns over 30 days make
    // 26.67 a day.
    FData.PixelsPerDay = FIn.Content.Width() / FIn.Span;
    Months();
    Weeks();
    DaysAndEvents();
    Curve();
}

void TBuilder::Months()
{
    const TDateParts p = DecodeDate(FData.Start);
    int32_t year = p.Year, month = p.Month;
    // Starts at the first of the month, so the first LeftX can lie left of the content.
    int32_t left = FData.ClockX(EncodeDate(year, month, 1));
    while (left < FIn.Content.Right && FData.MonthCount < TKTideChartData::MonthCapacity) {
        const TDateTime next = EncodeDate(year, month, DaysInAMonth(year, month)) + 1;
        TKTideChartMonth& m = FData.Months[FData.MonthCount++];
        m.Year = year;
        m.Month = month;
        m.LeftX = left;
        m.RightX = FData.ClockX(next);
        left = m.RightX;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
}

void TBuilder::Weeks()
{
    TDateTime d = std::trunc(FData.Start);
    // DayOfWeek is 1 for Sunday, so this is the first Sunday after the start day: a Wednesday (4)
    // moves on by 4 days, a Sunday by 7.
    d = d - DayOfWeek(d) + 8;
    while (FData.WeekCount < TKTideChartData::WeekCapacity) {
        const int32_t x = FData.ClockX(d);
        // Stored before the test, so the list ends with a Sunday at or beyond the right edge
        // unless the capacity is reached first.
        FData.Weeks[FData.WeekCount++] = x;
        if (x >= FIn.Content.Right)
            break;
        d += 7;
    }
}

bool TBuilder::DayTides(TDateTime Day, TKTideDayRecord& Rec) const
{
    if (!FIn.Port)
        return false;
    // The record carries both the question, its Date, and the answer; a fresh one keeps out the
    // values of the day asked before.
    Rec = TKTideDayRecord();
    Rec.Date = Day;
    return FIn.Port->GetDayTides(Rec);
}

void TBuilder::AddPair(TDateTime LowTime, double LowHeight, TDateTime HighTime, double HighHeight)
{
    // A low tide with a negative time takes the other branch, where AddTide drops it.
    if (LowTime >= 0 && LowTime <= HighTime) {
        AddTide(LowTime, LowHeight, false);
        AddTide(HighTime, HighHeight, true);
    } else {
        AddTide(HighTime, HighHeight, true);
        AddTide(LowTime, LowHeight, false);
    }
}

void TBuilder::DaysAndEvents()
{
    const double lat = FIn.Latitude, lon = FIn.Longitude, zone = FIn.Zone;
    const TDateTime d0 = std::trunc(FData.Start);
    // Set before the first event is added, so that the day before the period just passes the limit
    // of FR - 1.
    FR = d0;
    TKTideDayRecord rec;
    TDateTime rise, set;
    uint8_t state;

    // The last events of the day before, so that the curve and the moon periods enter from the
    // left edge.
    if (DayTides(d0 - 1, rec)) {
        if (rec.HW2Time > rec.LW2Time)
            AddTide(rec.HW2Time, rec.HW2Height, true);
        else
            AddTide(rec.LW2Time, rec.LW2Height, false);
    }
    MoonRiseSet(lat, lon, zone, d0 - 1, rise, set, state);
    if (state == rsFound) {
        const int32_t phase = PhaseOf(zone, d0 - 1);
        // The later event is the one nearest the left edge; a missing one is 0 and loses the
        // comparison.
        if (set > rise)
            AddMoon(0, set, phase);
        else
            AddMoon(1, rise, phase);
    }

    while (FData.DayCount < TKTideChartData::DayCapacity) {
        const int32_t left = FData.ClockX(FR);
        if (left >= FIn.Content.Right)
            break;
        const TDateParts parts = DecodeDate(FR);
        TKTideChartDay& day = FData.Days[FData.DayCount++];
        day.DayOfMonth = parts.Day;
        day.WeekDay = DayOfWeek(FR);
        day.LeftX = left;
        day.RightX = FData.ClockX(FR + 1);
        day.X6 = FData.ClockX(FR + 0.25);
        day.X12 = FData.ClockX(FR + 0.5);
        day.X18 = FData.ClockX(FR + 0.75);
        SunRiseSet(lat, lon, zone, FR, day.Sunrise, day.Sunset, day.SunState);
        // Each branch sets both columns, since the entry may still hold those of an earlier fill.
        if (day.SunState == rsFound) {
            day.SunriseX = FData.X(day.Sunrise);
            day.SunsetX = FData.X(day.Sunset);
        } else if (day.SunState == rsAlwaysUp) {
            day.SunriseX = day.LeftX;
            day.SunsetX = day.RightX;
        } else {
            day.SunriseX = day.SunsetX = -1;
        }

        if (DayTides(FR, rec)) {
            AddPair(rec.LW1Time, rec.LW1Height, rec.HW1Time, rec.HW1Height);
            AddPair(rec.LW2Time, rec.LW2Height, rec.HW2Time, rec.HW2Height);
        }
        MoonRiseSet(lat, lon, zone, FR, rise, set, state);
        if (rise - std::floor(rise) < RiseAtMidnight)
            rise += 1;
        if (state == rsFound) {
            const int32_t phase = PhaseOf(zone, FR);
            // Adds the two in order of time, as AddMoon compares each with the event before. A
            // missing one lies far before FR - 1 and is dropped there in either branch.
            if (rise >= 0 && rise <= set) {
                AddMoon(1, rise, phase);
                AddMoon(0, set, phase);
            } else {
                AddMoon(0, set, phase);
                AddMoon(1, rise, phase);
            }
        }
        FR += 1;
    }

    // The first events of the day after, so that the curve and the moon periods leave at the
    // right edge.
    if (DayTides(FR, rec)) {
        // A first low that is missing falls before FR, and one after the high is not the day's
        // first tide; either way the high is taken.
        if (rec.LW1Time < FR || rec.LW1Time > rec.HW1Time)
            AddTide(rec.HW1Time, rec.HW1Height, true);
        else
            AddTide(rec.LW1Time, rec.LW1Height, false);
    }
    MoonRiseSet(lat, lon, zone, FR, rise, set, state);
    if (state == rsFound) {
        const int32_t phase = PhaseOf(zone, FR);
        if (rise >= FR && rise <= set)
            AddMoon(1, rise, phase);
        else
            AddMoon(0, set, phase);
    }
}

void TBuilder::AddTide(TDateTime Time, double Height, bool IsHigh)
{
    // Four tides a day for 62 days, with one more on either side, come to 250, the capacity.
    if (Time < FR - 1 || FData.TideCount >= TKTideChartData::TideCapacity)
        return;
    TKTideChartEvent& e = FData.Tides[FData.TideCount++];
    e.Time = Time;
    e.Height = Height;
    e.X = FData.X(Time);
    e.IsHigh = IsHigh;
}

void TBuilder::AddMoon(uint8_t IsRise, TDateTime Time, int32_t Phase)
{
    if (Time < FR - 1 || FData.MoonCount >= TKTideChartData::MoonCapacity)
        return;
    // Rises and sets alternate; a second one of a kind is a search artefact.
    if (FData.MoonCount > 0 && FData.Moon[FData.MoonCount - 1].IsRise == IsRise)
        return;
    const double p = FData.PixelsPerDay;
    TKMoonChartEvent& e = FData.Moon[FData.MoonCount];
    // Cleared because the first event gets no minor window and must not keep one from an earlier
    // fill.
    e = TKMoonChartEvent();
    e.Time = Time;
    e.X = FData.X(Time);
    e.IsRise = IsRise;
    e.Phase = Phase;
    // Half an hour and an hour in pixels: at 480 pixels a day the window runs from 10 left of the
    // event to 20 right of it.
    e.MajorLeft = e.X - RoundHalfEven(p / 48);
    e.MajorRight = e.X + RoundHalfEven(p / 24);
    if (FData.MoonCount > 0) {
        // Events at 06:00 and 18:00 have their middle at 12:00, so the minor window runs from
        // 11:00 to 13:30.
        const double middle = (FData.Moon[FData.MoonCount - 1].Time + Time) / 2;
        e.MinorStart = middle - MinorBefore;
        e.MinorEnd = e.MinorStart + MinorLength;
        e.MinorLeft = FData.X(e.MinorStart);
        e.MinorRight = FData.X(e.MinorEnd);
    }
    ++FData.MoonCount;
}

void TBuilder::AddCurvePoint(int32_t X, int32_t Y)
{
    // Two places stay free for closing the curve along the band's bottom.
    if (FData.CurveCount >= TKTideChartData::CurveCapacity - 2)
        return;
    FData.Curve[FData.CurveCount++] = TPoint(X, Y);
    if (X > FData.CurveRight)
        FData.CurveRight = X;
}

void TBuilder::Curve()
{
    if (FIn.Max <= FIn.Min || FData.TideCount == 0)
        return;
    const int32_t bottom = FIn.TideBottom;
    // Pixels per metre, with 5 pixels left free at the top and bottom of the band. With a bottom
    // of 200 and a height of 120, Min is drawn at 195 and Max at 85.
    const double k = (FIn.TideHeight - 10) / (FIn.Max - FIn.Min);
    const int32_t left = FIn.Content.Left, right = FIn.Content.Right;
    auto pointOf = [&](const TKTideChartEvent& e) {
        return TPoint(e.X, bottom - RoundHalfEven((e.Height - FIn.Min) * k) - 5);
    };
    for (int32_t i = 0; i < FData.TideCount; ++i) {
        const TPoint p1 = pointOf(FData.Tides[i]);
        if (i > 0) {
            // Normally the last stored point is the tide before; while none is stored, that tide
            // lies outside the content and the curve enters from its position.
            const TPoint p0 = FData.CurveCount > 0 ? FData.Curve[FData.CurveCount - 1]
                                                   : pointOf(FData.Tides[i - 1]);
            const int32_t dy = p1.Y - p0.Y;
            const int32_t ym = p0.Y + dy / 2;
            // Begins after p0, which is already placed, and runs only when p1 is at least two
            // columns further on, so the divisor below is not 0.
            for (int32_t j = std::max(p0.X + 1, left); j < p1.X && j < right; ++j) {
                // c falls from 1 at p0 to -1 at p1, a half cosine wave that is flat at both tides.
                // From Y 100 to 160, ym is 130; a third of the way along, c is 0.5 and the point
                // lies at 115.
                const double c = std::cos(M_PI * (j - p0.X) / double(p1.X - p0.X));
                AddCurvePoint(j, RoundHalfEven(ym - c * dy / 2));
            }
        }
        if (p1.X >= left && p1.X < right)
            AddCurvePoint(p1.X, p1.Y);
    }
    if (FData.CurveCount > 0) {
        const int32_t lastX = FData.Curve[FData.CurveCount - 1].X;
        const int32_t firstX = FData.Curve[0].X;
        // Written directly into the two places AddCurvePoint keeps free: down to the bottom at the
        // last column, then back below the first.
        FData.Curve[FData.CurveCount++] = TPoint(lastX, bottom);
        FData.Curve[FData.CurveCount++] = TPoint(firstX, bottom);
    }
}

} // namespace

TDateTime TKTideChartData::ToChart(TDateTime ClockTime) const
{
    return ToChartTime(Bias, DaylightStart, StandardStart, ClockTime);
}

int32_t TKTideChartData::X(TDateTime T) const
{
    // Not clipped: times outside the period give columns outside the content, which the events of
    // the neighbouring days rely on.
    return RoundHalfEven((T - Start) * PixelsPerDay + Content.Left);
}

int32_t TKTideChartData::ClockX(TDateTime T) const
{
    // With a bias of -1/24 a clock midnight is 23:00 standard time, so at 480 pixels a day it lies
    // 20 pixels further left.
    return X(ToChart(T));
}

void BuildTideChartData(const TKTideChartInput& In, TKTideChartData& Data)
{
    Data.Start = In.Start;
    Data.End = In.Start + In.Span;
    Data.Zone = In.Zone;
    Data.Longitude = In.Longitude;
    Data.Latitude = In.Latitude;
    Data.Port = In.Port;
    Data.Min = In.Min;
    Data.Max = In.Max;
    Data.Span = In.Span;
    Data.Content = In.Content;
    Data.Bias = In.Bias;
    Data.DaylightStart = In.DaylightStart;
    Data.StandardStart = In.StandardStart;
    Data.PixelsPerDay = 0;
    // Only the counters are reset; array entries beyond them may be left from an earlier fill and
    // must not be read.
    Data.MonthCount = Data.WeekCount = Data.DayCount = 0;
    Data.TideCount = Data.CurveCount = Data.MoonCount = 0;
    Data.CurveRight = In.Content.Left - 1;
    // Runs last, because X and ClockX read the start, content and daylight saving from Data, not
    // from the input.
    TBuilder(In, Data).Run();
}
