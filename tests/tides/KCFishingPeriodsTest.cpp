#include "tides/KCFishingPeriods.h"

#include "tides/KCTideChartData.h"

#include <gtest/gtest.h>

namespace {

constexpr double Hour = 1.0 / 24;
const TDateTime Base = 45800; // a day in 2025

// One day with a sunrise at 06:00 and a sunset at 18:00, a tide at TideHour and a minor window
// from 05:30 to 08:00.
struct TWindow {
    TKTideChartData Data;
    TKMoonChartEvent Event;

    TWindow(double SunriseHour, double TideHour, int32_t Phase)
    {
        Data.DayCount = 1;
        Data.Days[0].Sunrise = Base + SunriseHour * Hour;
        Data.Days[0].Sunset = Base + 18 * Hour;
        Data.TideCount = 1;
        Data.Tides[0].Time = Base + TideHour * Hour;
        Event.Phase = Phase;
        Event.MinorStart = Base + 5.5 * Hour;
        Event.MinorEnd = Base + 8 * Hour;
    }
};

} // namespace

TEST(FishingPeriods, MinorWindowRatings)
{
    const struct {
        int32_t Phase;
        bool SunIn, TideIn;
        TKFishingRating Rating;
    } cases[] = {
        {50, true, true, frExcellent},
        {25, true, true, frGreat},
        {50, false, false, frGreat},
        {25, false, false, frGood},
        {0, true, true, frExcellent},
        {15, true, true, frExcellent},
        {16, true, true, frGreat},
        {34, true, true, frGreat},
        {35, true, true, frExcellent},
        {65, true, true, frExcellent},
        {66, true, true, frGreat},
        {84, true, true, frGreat},
        {85, true, true, frExcellent},
        {100, true, true, frExcellent},
        {5, false, false, frGreat},
        {6, false, false, frGood},
        {44, false, false, frGood},
        {45, false, false, frGreat},
        {55, false, false, frGreat},
        {56, false, false, frGood},
        {94, false, false, frGood},
        {95, false, false, frGreat},
        // Both must fall inside: one alone rates as neither inside.
        {50, true, false, frGreat},
        {25, true, false, frGood},
        {25, false, true, frGood},
    };
    for (const auto& c : cases) {
        // Inside: the sunrise at 06:00 and a tide at 06:30; outside: 04:00 and 10:00.
        TWindow w(c.SunIn ? 6 : 4, c.TideIn ? 6.5 : 10, c.Phase);
        EXPECT_EQ(RateMinorWindow(w.Data, w.Event), c.Rating)
            << c.Phase << " sun " << c.SunIn << " tide " << c.TideIn;
    }
    // The window's ends count as inside.
    TWindow edge(5.5, 8, 25);
    EXPECT_EQ(RateMinorWindow(edge.Data, edge.Event), frGreat);
}

TEST(FishingPeriods, NearestEvents)
{
    TKTideChartData d;
    int32_t index = 7;
    EXPECT_EQ(NearestSunEvent(d, Base, index), -1);
    EXPECT_EQ(index, 0);
    index = 7;
    EXPECT_EQ(NearestTideEvent(d, Base, index), -1);
    EXPECT_EQ(index, 0);
    index = 7;
    EXPECT_EQ(NearestMoonEvent(d, Base, index), -1);
    EXPECT_EQ(index, 0);

    // Of two events equally near, the first stays.
    d.TideCount = 3;
    d.Tides[0].Time = Base + 1 * Hour;
    d.Tides[1].Time = Base + 3 * Hour;
    d.Tides[2].Time = Base + 5 * Hour;
    EXPECT_EQ(NearestTideEvent(d, Base + 4 * Hour, index), Base + 3 * Hour);
    EXPECT_EQ(index, 1);
    d.MoonCount = 2;
    d.Moon[0].Time = Base + 2 * Hour;
    d.Moon[1].Time = Base + 6 * Hour;
    EXPECT_EQ(NearestMoonEvent(d, Base + 4 * Hour, index), Base + 2 * Hour);
    EXPECT_EQ(index, 0);

    // The sun: the day of the event is its index; sunrise before sunset on equal distances.
    d.DayCount = 2;
    d.Days[0].Sunrise = Base + 6 * Hour;
    d.Days[0].Sunset = Base + 18 * Hour;
    d.Days[1].Sunrise = Base + 30 * Hour;
    d.Days[1].Sunset = Base + 42 * Hour;
    EXPECT_EQ(NearestSunEvent(d, Base + 20 * Hour, index), Base + 18 * Hour);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(NearestSunEvent(d, Base + 29 * Hour, index), Base + 30 * Hour);
    EXPECT_EQ(index, 1);
    d.Days[0].Sunset = d.Days[0].Sunrise; // a day whose sun events coincide
    EXPECT_EQ(NearestSunEvent(d, Base + 7 * Hour, index), Base + 6 * Hour);
    EXPECT_EQ(index, 0);
}
