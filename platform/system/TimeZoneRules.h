#pragma once

// The daylight-saving rules of the computer's time zone, read from the system time-zone
// database (the zone of TZ, else /etc/localtime) in the shape the chart code expects: a bias
// and two transition rules.
//
//     TTimeZoneRules r;
//     if (GetTimeZoneRules(2025, r) && r.DaylightBias != 0)
//         ... r.DaylightDate: 28 September 2025 02:00, r.StandardDate: 6 April 2025 03:00
//
// The database knows each year's real transitions, so the rules come as absolute dates of the
// year asked for (Year set); a rule with a Year of 0 would name the Day-th (1..5, 5 the last)
// DayOfWeek (0 Sunday) of the month instead. A Month of 0 means the year has no such
// transition.

#include <cstdint>

struct TSystemTime {
    uint16_t Year = 0;
    uint16_t Month = 0;
    uint16_t DayOfWeek = 0;
    uint16_t Day = 0;
    uint16_t Hour = 0;
    uint16_t Minute = 0;
    uint16_t Second = 0;
    uint16_t Milliseconds = 0;
};

struct TTimeZoneRules {
    // Minutes: UTC = local standard time + Bias (-720 for New Zealand).
    int32_t Bias = 0;
    // Minutes added to Bias in standard and in daylight time (-60 where clocks go forward an
    // hour); DaylightBias is 0 for a year without daylight saving.
    int32_t StandardBias = 0;
    int32_t DaylightBias = 0;
    // Clock times at which the change happens, as the clock shows them just before it.
    TSystemTime StandardDate;
    TSystemTime DaylightDate;
};

// False when the zone cannot be read; Rules is then all zero.
bool GetTimeZoneRules(int32_t Year, TTimeZoneRules& Rules);
