#include "tides/KCMoonTides.h"

#include "platform/system/TimeZoneRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Rise and set references are from PyEphem 4.1.4 (Debian's python3-ephem, on libastro), in New
// Zealand standard time (UTC+12), for the local day:
//   sun:  pressure 0, horizon -0:50, use_center (the centre 50' below the horizon);
//   moon: pressure 0, horizon -0:34, upper limb, topocentric (the almanac's rule, which the
//         chart's +8' for the geocentric centre stands for).
// Phase times are PyEphem's next_new_moon and the like, in UT.

namespace {

constexpr double Minute = 1.0 / 1440; // days
constexpr double Second = Minute / 60;

// Switches the process's time zone for one test.
class ZoneScope {
public:
    explicit ZoneScope(const char* Zone)
    {
        if (const char* old = std::getenv("TZ"))
            Old = old;
        setenv("TZ", Zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (Old)
            setenv("TZ", Old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> Old;
};

// "hh:mm:ss" on the day, or nothing.
std::optional<TDateTime> At(TDateTime Day, const char* Text)
{
    if (!Text)
        return std::nullopt;
    int h, m, s;
    std::sscanf(Text, "%d:%d:%d", &h, &m, &s);
    return Day + (h + m / 60.0 + s / 3600.0) / 24;
}

TDateTime Clock(int Y, int M, int D, int H, int N)
{
    return EncodeDate(Y, M, D) + EncodeTime(H, N, 0, 0);
}

struct Place {
    const char* name;
    double lat, lon;
};
constexpr Place Auckland{"Auckland", -36.8485, 174.7633};
constexpr Place Wellington{"Wellington", -41.2865, 174.7762};
constexpr Place Bluff{"Bluff", -46.6, 168.33};

struct RiseSetCase {
    Place place;
    int y, m, d;
    const char* rise; // nullptr: none that day
    const char* set;
};

// Rise and set carry 30 seconds for the rounding of the minutes shown; taken off here.
void CheckRiseSet(bool Moon, const RiseSetCase& C, double Tolerance)
{
    const TDateTime day = EncodeDate(C.y, C.m, C.d);
    TDateTime rise, set;
    uint8_t state;
    if (Moon)
        MoonRiseSet(C.place.lat, C.place.lon, 12.0, day, rise, set, state);
    else
        SunRiseSet(C.place.lat, C.place.lon, 12.0, day, rise, set, state);
    const std::string where = std::string(C.place.name) + " " + DateToStr(day);
    EXPECT_EQ(state, rsFound) << where;
    if (auto r = At(day, C.rise)) {
        EXPECT_NEAR(rise - 30 * Second, *r, Tolerance) << where << " rise " << C.rise;
    } else {
        EXPECT_EQ(rise, 0.0) << where;
    }
    if (auto s = At(day, C.set)) {
        EXPECT_NEAR(set - 30 * Second, *s, Tolerance) << where << " set " << C.set;
    } else {
        EXPECT_EQ(set, 0.0) << where;
    }
}

} // namespace

TEST(KCMoonTides, ModifiedJulianDate)
{
    const struct {
        TDateTime t;
        double mjd;
    } cases[] = {
        {EncodeDate(2000, 1, 1) + 0.5, 51544.5},
        {EncodeDate(1858, 11, 17), 0},
        {EncodeDate(1899, 12, 30), 15018},
        {EncodeDate(1998, 11, 19) + EncodeTime(21, 36, 0, 0), 51136.9},
        {EncodeDate(2025, 2, 28) + 0.25, 60734.25},
        {EncodeDate(2024, 2, 29), 60369},
        {EncodeDate(2025, 3, 1), 60735},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ModifiedJulianDate(c.t), c.mjd, 1e-9) << DateToStr(c.t);
}

TEST(KCMoonTides, SunRiseAndSetAgreeWithEphemeris)
{
    // Equinoxes, solstices and two days between, over the length of the country.
    const RiseSetCase cases[] = {
        {Auckland, 2025, 3, 20, "06:23:38", "18:32:38"},
        {Auckland, 2025, 6, 21, "07:33:43", "17:11:40"},
        {Auckland, 2025, 9, 22, "06:10:51", "18:17:14"},
        {Auckland, 2025, 12, 21, "04:58:06", "19:39:40"},
        {Wellington, 2025, 3, 20, "06:23:12", "18:32:53"},
        {Wellington, 2025, 6, 21, "07:46:55", "16:58:22"},
        {Wellington, 2025, 9, 22, "06:10:44", "18:17:21"},
        {Wellington, 2025, 12, 21, "04:43:57", "19:53:44"},
        {Wellington, 2025, 1, 15, "05:05:31", "19:54:24"},
        {Wellington, 2025, 8, 5, "07:24:30", "17:29:51"},
        {Bluff, 2025, 6, 21, "08:31:38", "17:05:13"},
        {Bluff, 2025, 12, 21, "04:49:21", "20:39:54"},
    };
    for (const auto& c : cases)
        CheckRiseSet(false, c, 30 * Second);
}

TEST(KCMoonTides, MoonRiseAndSetAgreeWithEphemeris)
{
    const RiseSetCase cases[] = {
        {Auckland, 2025, 3, 20, "21:16:48", "11:46:07"},
        {Auckland, 2025, 6, 21, "02:21:45", "13:24:20"},
        {Auckland, 2025, 12, 21, "05:18:18", "20:52:26"},
        {Wellington, 2025, 3, 20, "21:00:30", "12:01:41"},
        {Wellington, 2025, 6, 21, "02:28:05", "13:16:25"},
        {Wellington, 2025, 9, 22, "06:09:29", "18:40:37"},
        {Wellington, 2025, 1, 15, "21:04:13", "05:47:08"},
        {Wellington, 2025, 8, 5, "12:55:24", "04:20:01"},
        {Bluff, 2025, 9, 22, "06:35:30", "19:09:58"},
        {Bluff, 2025, 12, 21, "05:00:57", "22:00:11"},
        // Days without a moonrise, and without a moonset.
        {Wellington, 2025, 1, 24, nullptr, "15:23:59"},
        {Wellington, 2025, 2, 23, nullptr, "16:13:46"},
        {Wellington, 2025, 1, 8, "14:00:09", nullptr},
    };
    for (const auto& c : cases)
        CheckRiseSet(true, c, 2 * Minute);
}

TEST(KCMoonTides, AnEventInTheLastSecondsOfTheDayStaysOnIt)
{
    // PyEphem: the sun sets at 23:59:45 on 21 December 2025 at -41.2865, 113.2942 (zone +12).
    const TDateTime day = EncodeDate(2025, 12, 21);
    TDateTime rise, set;
    uint8_t state;
    SunRiseSet(-41.2865, 113.2942, 12.0, day, rise, set, state);
    EXPECT_EQ(state, rsFound);
    EXPECT_GE(set, day + EncodeTime(23, 59, 0, 0)) << DateTimeToStr(set);
    EXPECT_LT(set, day + 1);
}

TEST(KCMoonTides, PolarDaysAndNights)
{
    TDateTime rise, set;
    uint8_t state;
    const TDateTime midsummer = EncodeDate(2025, 12, 21), midwinter = EncodeDate(2025, 6, 21);
    SunRiseSet(-80, 170, 12.0, midsummer, rise, set, state);
    EXPECT_EQ(state, rsAlwaysUp);
    EXPECT_EQ(rise, midsummer);
    EXPECT_EQ(set, midsummer);
    SunRiseSet(-80, 170, 12.0, midwinter + 0.75, rise, set, state);
    EXPECT_EQ(state, rsAlwaysDown);
    EXPECT_EQ(rise, midwinter);
}

TEST(KCMoonTides, QuadInterpolate)
{
    const struct {
        double ym, y0, yp;
        int32_t roots;
        double z1, z2;
    } cases[] = {
        {1, 2, 1, 0, 0, 0},                    // no root
        {-1, 1, 3, 1, -0.5, 0},                // a line through -0.5 (a = 0)
        {-3, 1, 5, 1, -0.25, 0},               // a line: one root
        {2, 3, 4, 0, 0, 0},                    // a line whose root lies outside -1..1
        {1, 1, 1, 0, 0, 0},                    // flat
        {-1, 0.5, -1, 2, -0.57735, 0.57735},   // two roots
        {1, -0.5, 1, 2, -0.57735, 0.57735},
        {-2, -1, 2, 1, 0.41421, 0},            // one root within, the other beyond -1
        {6, 1.5, -1, 1, 0.5, 0},               // roots 0.5 and 3
        {1, 0, 1, 0, 0, 0},                    // discriminant exactly 0: no root
    };
    for (const auto& c : cases) {
        double xe, ye, z1, z2;
        int32_t n = -1;
        QuadInterpolate(c.ym, c.y0, c.yp, xe, ye, z1, z2, n);
        EXPECT_EQ(n, c.roots) << c.ym << " " << c.y0 << " " << c.yp;
        if (n >= 1) {
            EXPECT_NEAR(z1, c.z1, 1e-5) << c.ym << " " << c.y0 << " " << c.yp;
        }
        if (n == 2) {
            EXPECT_NEAR(z2, c.z2, 1e-5);
        }
        EXPECT_TRUE(std::isfinite(xe) && std::isfinite(ye));
    }
    double xe, ye, z1, z2;
    int32_t n;
    QuadInterpolate(1, 0, 1, xe, ye, z1, z2, n);
    EXPECT_EQ(xe, 0);
    EXPECT_EQ(ye, 0);
}

TEST(KCMoonTides, MoonAgeAndPhases)
{
    const TDateTime reference = EncodeDate(1998, 11, 19) + EncodeTime(21, 36, 0, 0);
    EXPECT_NEAR(MoonAge(0, reference), 0, 1e-9);
    EXPECT_NEAR(MoonAge(0, reference - 1), 0.966, 0.0005);
    EXPECT_NEAR(MoonAge(0.5, reference - 1.5), 0.966, 0.0005);
    EXPECT_NEAR(MoonAge(0, reference + 29.53058867 * 100), 0, 1e-6);
    EXPECT_GE(MoonAge(0, reference - 10000), 0);
    EXPECT_LT(MoonAge(0, reference - 10000), 1);

    // The mean month against the true phases (UT): the true moon runs up to about half a day
    // ahead of or behind the mean one, and the reference is a chart epoch, so a day and a half.
    const struct {
        TDateTime when;
        double age;
    } phases[] = {
        {Clock(2025, 1, 6, 23, 56), 0.25}, {Clock(2025, 1, 13, 22, 27), 0.5},
        {Clock(2025, 1, 21, 20, 31), 0.75}, {Clock(2025, 1, 29, 12, 36), 1.0},
        {Clock(2025, 6, 11, 7, 44), 0.5},   {Clock(2025, 6, 25, 10, 32), 1.0},
    };
    for (const auto& p : phases) {
        double a = MoonAge(0, p.when);
        if (p.age == 1.0 && a < 0.5)
            a += 1;
        EXPECT_NEAR(a, p.age, 1.5 / 29.53) << DateTimeToStr(p.when);
    }

    const struct {
        int32_t first, last;
        const char* name;
    } bands[] = {
        {0, 6, "New"},           {7, 18, "Waxing Crescent"}, {19, 31, "First Quarter"},
        {32, 43, "Waxing Gibbous"}, {44, 56, "Full"},        {57, 68, "Waning Gibbous"},
        {69, 81, "Third Quarter"}, {82, 93, "Waning Crescent"}, {94, 100, "New"},
    };
    for (const auto& b : bands)
        for (int32_t p = b.first; p <= b.last; ++p)
            EXPECT_EQ(MoonPhaseName(p), b.name) << p;
    EXPECT_EQ(MoonPhaseName(-3), "New");
    EXPECT_EQ(MoonPhaseName(250), "New");
}

TEST(KCMoonTides, TransitionDate)
{
    auto rule = [](uint16_t Year, uint16_t Month, uint16_t DayOfWeek, uint16_t Day, uint16_t Hour) {
        TSystemTime r;
        r.Year = Year;
        r.Month = Month;
        r.DayOfWeek = DayOfWeek;
        r.Day = Day;
        r.Hour = Hour;
        return r;
    };
    const struct {
        int32_t year;
        TSystemTime rule;
        TDateTime expected;
    } cases[] = {
        // New Zealand: last Sunday of September 02:00, first Sunday of April 03:00.
        {2025, rule(0, 9, 0, 5, 2), Clock(2025, 9, 28, 2, 0)},
        {2025, rule(0, 4, 0, 1, 3), Clock(2025, 4, 6, 3, 0)},
        // June 2025 has five Sundays, February 2025 four: the fifth is the last.
        {2025, rule(0, 6, 0, 5, 0), EncodeDate(2025, 6, 29)},
        {2025, rule(0, 2, 0, 5, 0), EncodeDate(2025, 2, 23)},
        {2024, rule(0, 2, 4, 5, 0), EncodeDate(2024, 2, 29)}, // a leap year's last Thursday
        {2025, rule(0, 3, 6, 1, 1), Clock(2025, 3, 1, 1, 0)},  // a month starting on Saturday
        {2025, rule(0, 3, 0, 2, 0), EncodeDate(2025, 3, 9)},
        // An absolute date, whatever the year asked.
        {2030, rule(2025, 9, 0, 28, 2), Clock(2025, 9, 28, 2, 0)},
        // No date.
        {2025, rule(0, 0, 0, 1, 2), -1.0},
        {2025, rule(0, 13, 0, 1, 2), -1.0},
        {2025, rule(0, 4, 0, 0, 2), -1.0},
        {2025, rule(2025, 2, 0, 30, 2), -1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(TransitionDate(c.year, c.rule), c.expected, 1e-9)
            << c.year << "/" << c.rule.Month << " " << c.rule.Day;
    TSystemTime withTime = rule(0, 4, 0, 1, 3);
    withTime.Minute = 30;
    withTime.Second = 15;
    withTime.Milliseconds = 500;
    EXPECT_NEAR(TransitionDate(2025, withTime),
                Clock(2025, 4, 6, 3, 30) + 15.5 * Second, 1e-9);
}

TEST(KCMoonTides, DaylightSavingFromTheZoneDatabase)
{
    const struct {
        const char* zone;
        int32_t year;
        double bias;
        TDateTime daylight, standard;
    } cases[] = {
        {"Pacific/Auckland", 2025, -1.0 / 24, Clock(2025, 9, 28, 2, 0), Clock(2025, 4, 6, 3, 0)},
        {"Pacific/Auckland", 2024, -1.0 / 24, Clock(2024, 9, 29, 2, 0), Clock(2024, 4, 7, 3, 0)},
        {"Europe/London", 2025, -1.0 / 24, Clock(2025, 3, 30, 1, 0), Clock(2025, 10, 26, 2, 0)},
        {"America/New_York", 2025, -1.0 / 24, Clock(2025, 3, 9, 2, 0), Clock(2025, 11, 2, 2, 0)},
        {"UTC", 2025, 0, 0, 0},
        {"Asia/Tokyo", 2025, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ZoneScope zone(c.zone);
        double bias;
        TDateTime d, s;
        GetDaylightSaving(c.year, bias, d, s);
        EXPECT_NEAR(bias, c.bias, 1e-12) << c.zone;
        EXPECT_NEAR(d, c.daylight, Second) << c.zone << " " << DateTimeToStr(d);
        EXPECT_NEAR(s, c.standard, Second) << c.zone << " " << DateTimeToStr(s);
    }
    ZoneScope zone("Pacific/Auckland");
    TTimeZoneRules rules;
    ASSERT_TRUE(GetTimeZoneRules(2025, rules));
    EXPECT_EQ(rules.Bias, -720);
    EXPECT_EQ(rules.DaylightBias, -60);
}

TEST(KCMoonTides, ChartTimeBothWays)
{
    // Southern order (New Zealand 2025): daylight from 28 September, standard from 6 April.
    const double b = -1.0 / 24;
    const TDateTime d = Clock(2025, 9, 28, 2, 0), s = Clock(2025, 4, 6, 3, 0);
    const struct {
        TDateTime clock;
        bool daylight;
    } south[] = {
        {Clock(2025, 1, 15, 13, 0), true},  {Clock(2025, 6, 15, 13, 0), false},
        {Clock(2025, 12, 25, 13, 0), true}, {Clock(2025, 4, 6, 2, 59), true},
        {Clock(2025, 4, 6, 3, 1), false},   {Clock(2025, 9, 28, 1, 59), false},
        {Clock(2025, 9, 28, 2, 0), true},
    };
    for (const auto& c : south) {
        EXPECT_EQ(IsDaylightSaving(b, d, s, c.clock), c.daylight) << DateTimeToStr(c.clock);
        const TDateTime chart = ToChartTime(b, d, s, c.clock);
        EXPECT_NEAR(chart, c.daylight ? c.clock - 1.0 / 24 : c.clock, 1e-12);
        // Back from the chart's time, tested on that time itself.
        bool daylight;
        const TDateTime back = FromChartTime(b, d, s, chart, daylight);
        EXPECT_EQ(daylight, IsDaylightSaving(b, d, s, chart));
        if (daylight == c.daylight) {
            EXPECT_NEAR(back, c.clock, 1e-12) << DateTimeToStr(c.clock);
        }
    }
    // Northern order (London 2025): daylight from 30 March to 26 October.
    const TDateTime dn = Clock(2025, 3, 30, 1, 0), sn = Clock(2025, 10, 26, 2, 0);
    EXPECT_TRUE(IsDaylightSaving(b, dn, sn, Clock(2025, 6, 15, 12, 0)));
    EXPECT_FALSE(IsDaylightSaving(b, dn, sn, Clock(2025, 1, 15, 12, 0)));
    EXPECT_FALSE(IsDaylightSaving(b, dn, sn, Clock(2025, 12, 15, 12, 0)));
    // No daylight saving: both ways unchanged, never flagged.
    for (TDateTime t = EncodeDate(2025, 1, 1); t < EncodeDate(2026, 1, 1); t += 7.3) {
        bool daylight = true;
        EXPECT_EQ(ToChartTime(0, d, s, t), t);
        EXPECT_EQ(FromChartTime(0, d, s, t, daylight), t);
        EXPECT_FALSE(daylight);
    }
}
