#include "platform/system/TimeZoneRules.h"

#include <ctime>

namespace {

struct TZoneState {
    long Offset; // seconds east of UTC
    bool Daylight;
};

bool StateAt(time_t T, TZoneState& S)
{
    tm local{};
    if (!localtime_r(&T, &local))
        return false;
    S = {local.tm_gmtoff, local.tm_isdst > 0};
    return true;
}

// The first second at or after Lo (state A) where the state differs, with Hi already in the
// other state.
time_t FindChange(time_t Lo, time_t Hi, const TZoneState& A)
{
    while (Hi - Lo > 1) {
        const time_t mid = Lo + (Hi - Lo) / 2;
        TZoneState s;
        if (!StateAt(mid, s) || (s.Offset == A.Offset && s.Daylight == A.Daylight))
            Lo = mid;
        else
            Hi = mid;
    }
    return Hi;
}

// The clock time just before the change: the instant at the old offset.
TSystemTime ClockTime(time_t Change, long OldOffset)
{
    const time_t t = Change + OldOffset;
    tm u{};
    gmtime_r(&t, &u);
    TSystemTime r;
    r.Year = uint16_t(u.tm_year + 1900);
    r.Month = uint16_t(u.tm_mon + 1);
    r.DayOfWeek = uint16_t(u.tm_wday);
    r.Day = uint16_t(u.tm_mday);
    r.Hour = uint16_t(u.tm_hour);
    r.Minute = uint16_t(u.tm_min);
    r.Second = uint16_t(u.tm_sec);
    return r;
}

time_t UtcOf(int32_t Year, int Month, int Day)
{
    tm u{};
    u.tm_year = Year - 1900;
    u.tm_mon = Month - 1;
    u.tm_mday = Day;
    return timegm(&u);
}

} // namespace

bool GetTimeZoneRules(int32_t Year, TTimeZoneRules& Rules)
{
    Rules = {};
    // TZ may have changed since the last call (the tests switch zones).
    tzset();
    // Steps of six hours over the year (and a day either side, for zones far from UTC) find
    // every change; each is then narrowed to the second.
    const time_t from = UtcOf(Year, 1, 1) - 86400, to = UtcOf(Year + 1, 1, 1) + 86400;
    TZoneState prev;
    if (!StateAt(from, prev))
        return false;
    long standardOffset = prev.Daylight ? 0 : prev.Offset;
    bool haveStandard = !prev.Daylight;
    long daylightOffset = 0;
    bool haveDaylight = prev.Daylight;
    if (prev.Daylight)
        daylightOffset = prev.Offset;
    for (time_t t = from + 6 * 3600; t <= to; t += 6 * 3600) {
        TZoneState s;
        if (!StateAt(t, s))
            return false;
        if (s.Offset == prev.Offset && s.Daylight == prev.Daylight)
            continue;
        const time_t change = FindChange(t - 6 * 3600, t, prev);
        const TSystemTime clock = ClockTime(change, prev.Offset);
        if (clock.Year == Year) {
            if (s.Daylight && !prev.Daylight)
                Rules.DaylightDate = clock;
            else if (!s.Daylight && prev.Daylight)
                Rules.StandardDate = clock;
        }
        if (s.Daylight) {
            daylightOffset = s.Offset;
            haveDaylight = true;
        } else {
            standardOffset = s.Offset;
            haveStandard = true;
        }
        prev = s;
    }
    if (!haveStandard) // daylight all year: take the standard offset as an hour less
        standardOffset = daylightOffset - 3600;
    Rules.Bias = int32_t(-standardOffset / 60);
    if (haveDaylight && (Rules.DaylightDate.Month != 0 || Rules.StandardDate.Month != 0))
        Rules.DaylightBias = int32_t(-(daylightOffset - standardOffset) / 60);
    else
        Rules.DaylightDate = Rules.StandardDate = {};
    return true;
}
