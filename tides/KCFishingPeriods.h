#pragma once

// The fishing periods of the moon and tide chart: around every moonrise and moonset a major
// window, and between two of them a minor window rated by whether a sunrise or sunset and a
// tide fall inside it and by the moon's phase.
//
//     int32_t index;
//     TDateTime sun = NearestSunEvent(data, event.MinorStart, index);
//     TKFishingRating r = RateMinorWindow(data, event);   // frGood, frGreat or frExcellent

#include "platform/core/DateTime.h"

#include <cstdint>

struct TKMoonChartEvent;
struct TKTideChartData;

enum TKFishingRating { frGood, frGreat, frExcellent };

// Each answers the event time nearest to Time, with the index of its day (sun) or event (moon,
// tide); -1 with index 0 when there is none. Of equal distances the first stays.
TDateTime NearestSunEvent(const TKTideChartData& Data, TDateTime Time, int32_t& Index);
TDateTime NearestMoonEvent(const TKTideChartData& Data, TDateTime Time, int32_t& Index);
TDateTime NearestTideEvent(const TKTideChartData& Data, TDateTime Time, int32_t& Index);

// Excellent when the nearest sun event and the nearest tide both fall in the minor window and
// the phase is near new, half or full (0..15, 35..65, 85..100); Great with both inside and any
// other phase, or without them close to new, half or full (0..5, 45..55, 95..100); else Good.
TKFishingRating RateMinorWindow(const TKTideChartData& Data, const TKMoonChartEvent& Event);
