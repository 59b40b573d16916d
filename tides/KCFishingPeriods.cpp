/*
 * Finds the sun, moon or tide event closest to a time and rates a minor fishing window from them.
 * The three searches feed one small collector, and the rating uses the sun and tide searches
 * together with the moon's phase.
 */
#include "tides/KCFishingPeriods.h"

#include "tides/KCTideChartData.h"

#include <cmath>

namespace {

struct TNearest {
    TDateTime Best = -1;
    double Distance = 0;
    int32_t Index = 0;
    bool Found = false;

    // Found, not Distance, marks the empty state, so the first candidate is taken however far away
    // it is.
    void Offer(TDateTime Candidate, TDateTime Time, int32_t At)
    {
        const double d = std::fabs(Candidate - Time);
        if (!Found || d < Distance) {
            Found = true;
            Best = Candidate;
            Distance = d;
            Index = At;
        }
    }
    TDateTime Answer(int32_t& At) const
    {
        At = Found ? Index : 0;
        return Found ? Best : -1;
    }
};

bool InRange(int32_t Phase, int32_t Low, int32_t High)
{
    return Phase >= Low && Phase <= High;
}

} // namespace

TDateTime NearestSunEvent(const TKTideChartData& Data, TDateTime Time, int32_t& Index)
{
    TNearest n;
    for (int32_t i = 0; i < Data.DayCount; ++i) {
        n.Offer(Data.Days[i].Sunrise, Time, i);
        n.Offer(Data.Days[i].Sunset, Time, i);
        // With days in ascending order, later ones can only be farther away, so the search stops
        // here.
        if (Data.Days[i].Sunset > Time)
            break;
    }
    return n.Answer(Index);
}

TDateTime NearestMoonEvent(const TKTideChartData& Data, TDateTime Time, int32_t& Index)
{
    TNearest n;
    for (int32_t i = 0; i < Data.MoonCount; ++i)
        n.Offer(Data.Moon[i].Time, Time, i);
    return n.Answer(Index);
}

TDateTime NearestTideEvent(const TKTideChartData& Data, TDateTime Time, int32_t& Index)
{
    TNearest n;
    for (int32_t i = 0; i < Data.TideCount; ++i)
        n.Offer(Data.Tides[i].Time, Time, i);
    return n.Answer(Index);
}

TKFishingRating RateMinorWindow(const TKTideChartData& Data, const TKMoonChartEvent& Event)
{
    int32_t index;
    // Both searches start from the window's beginning; the index they return is not used.
    const TDateTime s = NearestSunEvent(Data, Event.MinorStart, index);
    const TDateTime t = NearestTideEvent(Data, Event.MinorStart, index);
    const TDateTime a = Event.MinorStart, b = Event.MinorEnd;
    // A missing event is -1 and lies before a window on a real date, so it fails this test.
    const bool inWindow = a <= s && s <= b && a <= t && t <= b;
    const int32_t p = Event.Phase;
    // Example: phase 60 is Excellent with both events inside and Good otherwise; phase 30 is Great
    // or Good.
    if (inWindow)
        return InRange(p, 0, 15) || InRange(p, 35, 65) || InRange(p, 85, 100) ? frExcellent
                                                                              : frGreat;
    return InRange(p, 0, 5) || InRange(p, 45, 55) || InRange(p, 95, 100) ? frGreat : frGood;
}
