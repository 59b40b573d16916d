#include "tides/KCTideChartData.h"

#include "tests/support/ZoneSetting.h"
#include "tests/tides/TideChartFixture.h"
#include "tides/KCMoonTides.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Hour = 1.0 / 24;

TKTideChartInput Input(TDateTime Start, double Span, int32_t Width)
{
    TKTideChartInput in;
    in.Start = Start;
    in.Span = Span;
    in.Latitude = -41.2865;
    in.Longitude = 174.7762;
    in.Content = TRect(1, 0, 1 + Width, 300);
    in.TideBottom = 200;
    in.TideHeight = 100;
    GetDaylightSaving(DecodeDate(Start).Year, in.Bias, in.DaylightStart, in.StandardStart);
    return in;
}

} // namespace

// Four days across the start of daylight saving (28 September 2025, 02:00), 100 pixels a day:
// from the night of the change on, midnights and hours stand an hour earlier on the axis.
TEST(TideChartData, CalendarAcrossTheChangeToDaylightSaving)
{
    ZoneSetting zone("Pacific/Auckland");
    TKTideChartData d;
    BuildTideChartData(Input(EncodeDate(2025, 9, 26), 4, 400), d);
    ASSERT_EQ(d.DayCount, 5);
    const struct {
        int Day, WeekDay, LeftX, X6, X12, RightX;
    } days[] = {
        {26, 6, 1, 26, 51, 101},     {27, 7, 101, 126, 151, 201},
        {28, 1, 201, 222, 247, 297}, // 06:00 clock is 05:00 standard once the clocks went on
        {29, 2, 297, 322, 347, 397}, {30, 3, 397, 422, 447, 497},
    };
    for (int i = 0; i < 5; ++i) {
        const TKTideChartDay& e = d.Days[size_t(i)];
        SCOPED_TRACE(days[i].Day);
        EXPECT_EQ(e.DayOfMonth, days[i].Day);
        EXPECT_EQ(e.WeekDay, days[i].WeekDay);
        EXPECT_EQ(e.LeftX, days[i].LeftX);
        EXPECT_EQ(e.X6, days[i].X6);
        EXPECT_EQ(e.X12, days[i].X12);
        EXPECT_EQ(e.RightX, days[i].RightX);
    }
    // The Sunday of the change (before 02:00, so not moved), then the next one.
    ASSERT_EQ(d.WeekCount, 2);
    EXPECT_EQ(d.Weeks[0], 201);
    EXPECT_EQ(d.Weeks[1], 897);
    ASSERT_EQ(d.MonthCount, 1);
    EXPECT_EQ(d.Months[0].Month, 9);
    EXPECT_EQ(d.Months[0].LeftX, 1 - 2500);
    EXPECT_EQ(d.Months[0].RightX, 497);
}

// Far south the sun stays up all day at midsummer and down at midwinter.
TEST(TideChartData, DaylightOfPolarDaysAndNights)
{
    ZoneSetting zone("Pacific/Auckland");
    const struct {
        TDateTime Start;
        uint8_t State;
    } cases[] = {{EncodeDate(2025, 12, 15), rsAlwaysUp}, {EncodeDate(2025, 6, 15), rsAlwaysDown}};
    for (const auto& c : cases) {
        TKTideChartInput in = Input(c.Start, 3, 300);
        in.Latitude = -80;
        TKTideChartData d;
        BuildTideChartData(in, d);
        // In December the clock's midnights stand an hour early, so a fourth day begins.
        ASSERT_EQ(d.DayCount, c.State == rsAlwaysUp ? 4 : 3);
        for (int i = 0; i < d.DayCount; ++i) {
            const TKTideChartDay& e = d.Days[size_t(i)];
            EXPECT_EQ(e.SunState, c.State);
            EXPECT_EQ(e.SunriseX, c.State == rsAlwaysUp ? e.LeftX : -1);
            EXPECT_EQ(e.SunsetX, c.State == rsAlwaysUp ? e.RightX : -1);
        }
    }
    // At Wellington the day has a sunrise and a sunset where their times put them.
    TKTideChartData d;
    BuildTideChartData(Input(EncodeDate(2025, 6, 10), 2, 800), d);
    const TKTideChartDay& e = d.Days[0];
    EXPECT_EQ(e.SunState, rsFound);
    EXPECT_NEAR(e.Sunrise - EncodeDate(2025, 6, 10), 7.8 * Hour, 0.25 * Hour);
    EXPECT_EQ(e.SunriseX, RoundHalfEven((e.Sunrise - d.Start) * 400 + 1));
    EXPECT_EQ(e.SunsetX, RoundHalfEven((e.Sunset - d.Start) * 400 + 1));
}

// Two days of tides, 400 pixels a day: the events run in time order from the day before to the
// day after, and the curve has one point per column between the content edges, through every
// event, rising and falling between them.
TEST(TideChartData, TideEventsAndCurve)
{
    ZoneSetting zone("Pacific/Auckland");
    TTideChartPort fixture("Wellington", -41.2865, 174.7762, 2025);
    TKTideChartInput in = Input(EncodeDate(2025, 6, 10), 2, 800);
    in.Port = fixture.Port;
    ASSERT_TRUE(fixture.Port->GetHeightRange(in.Min, in.Max));
    TKTideChartData d;
    BuildTideChartData(in, d);

    ASSERT_GE(d.TideCount, 8);
    EXPECT_LT(d.Tides[0].Time, d.Start);
    EXPECT_GT(d.Tides[size_t(d.TideCount - 1)].Time, d.End);
    for (int i = 0; i < d.TideCount; ++i) {
        const TKTideChartEvent& e = d.Tides[size_t(i)];
        EXPECT_EQ(e.X, RoundHalfEven((e.Time - d.Start) * 400 + 1));
        if (i > 0) {
            EXPECT_GT(e.Time, d.Tides[size_t(i - 1)].Time) << i;
            EXPECT_NE(e.IsHigh, d.Tides[size_t(i - 1)].IsHigh) << i;
        }
    }

    ASSERT_EQ(d.CurveCount, 800 + 2);
    const double k = 90 / (in.Max - in.Min);
    for (int i = 0; i < 800; ++i) {
        EXPECT_EQ(d.Curve[size_t(i)].X, 1 + i);
        EXPECT_GE(d.Curve[size_t(i)].Y, 200 - 95);
        EXPECT_LE(d.Curve[size_t(i)].Y, 200 - 5);
    }
    for (int i = 0; i < d.TideCount; ++i) {
        const TKTideChartEvent& e = d.Tides[size_t(i)];
        if (e.X >= 1 && e.X < 801) {
            EXPECT_EQ(d.Curve[size_t(e.X - 1)].Y, 200 - RoundHalfEven((e.Height - in.Min) * k) - 5);
        }
        // Between a low and the next high the curve only rises (y falls), and the other way.
        if (i + 1 < d.TideCount)
            for (int x = std::max(e.X, 1); x + 1 < std::min(d.Tides[size_t(i + 1)].X, 801); ++x) {
                const int dy = d.Curve[size_t(x)].Y - d.Curve[size_t(x - 1)].Y;
                EXPECT_TRUE(e.IsHigh ? dy >= 0 : dy <= 0) << x;
            }
    }
    EXPECT_EQ(d.Curve[800], TPoint(800, 200));
    EXPECT_EQ(d.Curve[801], TPoint(1, 200));
    EXPECT_EQ(d.CurveRight, 800);

    // Without a height range there is no curve, though the events stay.
    in.Max = in.Min;
    BuildTideChartData(in, d);
    EXPECT_EQ(d.CurveCount, 0);
    EXPECT_EQ(d.CurveRight, 0);
    EXPECT_GE(d.TideCount, 8);
}

// Moonrises and moonsets alternate, each with its major window (half an hour before to an hour
// after) and, from the second on, a minor window of two and a half hours that opens an hour
// before the middle between it and the event before.
TEST(TideChartData, MoonEventsAndTheirWindows)
{
    ZoneSetting zone("Pacific/Auckland");
    TKTideChartData d;
    BuildTideChartData(Input(EncodeDate(2025, 6, 1), 10, 960), d); // 96 pixels a day
    ASSERT_GE(d.MoonCount, 18);
    EXPECT_LT(d.Moon[0].Time, d.Start);
    EXPECT_EQ(d.Moon[0].MinorStart, 0.0);
    for (int i = 0; i < d.MoonCount; ++i) {
        const TKMoonChartEvent& e = d.Moon[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.MajorLeft, e.X - 2);
        EXPECT_EQ(e.MajorRight, e.X + 4);
        EXPECT_EQ(e.Phase, RoundHalfEven(100 * MoonAge(0.5, std::floor(e.Time - 1e-4))));
        if (i == 0)
            continue;
        const TKMoonChartEvent& before = d.Moon[size_t(i - 1)];
        EXPECT_NE(e.IsRise, before.IsRise);
        EXPECT_GT(e.Time, before.Time);
        EXPECT_LT(e.Time - before.Time, 1.0);
        EXPECT_NEAR(e.MinorStart, (e.Time + before.Time) / 2 - Hour, 1e-9);
        EXPECT_NEAR(e.MinorEnd - e.MinorStart, 2.5 * Hour, 1e-9);
        EXPECT_EQ(e.MinorLeft, RoundHalfEven((e.MinorStart - d.Start) * 96 + 1));
    }
}

// Periods outside 0 < span <= 60 days give no content; a very wide chart stops at its
// capacities.
TEST(TideChartData, SpansAndCapacities)
{
    ZoneSetting zone("Pacific/Auckland");
    TTideChartPort fixture("Wellington", -41.2865, 174.7762, 2025);
    for (double span : {0.0, -1.0, 60.5}) {
        TKTideChartInput in = Input(EncodeDate(2025, 3, 1), span, 800);
        in.Port = fixture.Port;
        TKTideChartData d;
        BuildTideChartData(in, d);
        EXPECT_EQ(d.DayCount + d.TideCount + d.MoonCount + d.CurveCount + d.MonthCount, 0) << span;
    }
    TKTideChartInput in = Input(EncodeDate(2025, 3, 1), 60, 30000);
    in.Port = fixture.Port;
    fixture.Port->GetHeightRange(in.Min, in.Max);
    TKTideChartData d;
    BuildTideChartData(in, d);
    EXPECT_EQ(d.CurveCount, TKTideChartData::CurveCapacity);
    EXPECT_EQ(d.Curve[size_t(d.CurveCount - 1)].Y, 200);
    EXPECT_EQ(d.DayCount, 60);
    EXPECT_EQ(d.MonthCount, 2);
    EXPECT_LE(d.TideCount, TKTideChartData::TideCapacity);
}
