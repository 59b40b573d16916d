/*
 * Finds when the sun and moon cross the horizon, how old the moon is, and how clock time and
 * standard time relate. The public rise-and-set calls go through RiseSet, which samples
 * SinAltitude over one local day and has QuadInterpolate find the crossings. SinAltitude combines
 * the position series with LocalSiderealTime, on Modified Julian Dates in UT. GetDaylightSaving
 * yields the bias and the two transition times that the clock conversions then take.
 */
#include "tides/KCMoonTides.h"

#include "platform/system/TimeZoneRules.h"

#include <cmath>

namespace {

// The series' own value of 2 pi.
constexpr double Pi2 = 6.283185307;
constexpr double Rad = Pi2 / 360;
// Cosine and sine of the obliquity of the ecliptic, about 23.44 degrees; they turn ecliptic
// coordinates into equatorial ones.
constexpr double CosEps = 0.91748;
constexpr double SinEps = 0.39778;
constexpr double ArcSecPerRad = 206264.8062;

// Sine of the reference altitude: -50' for the sun's centre (semi-diameter and refraction),
// +8' for the moon's (its parallax less semi-diameter and refraction).
constexpr double SinH0Sun = -0.0145438977;
constexpr double SinH0Moon = 0.0023271036;

// Frac as the series use it: into [0, 1) also for negative values.
double Frac(double X)
{
    return X - std::floor(X);
}

// Right ascension (hours) and declination (degrees) from equatorial unit-vector parts.
void EquatorialToRADec(double X, double Y, double Z, double& RA, double& Dec)
{
    // Taking the equatorial part from Z alone holds only for a vector of length 1.
    const double rho = std::sqrt(1 - Z * Z);
    Dec = (360 / Pi2) * std::atan(Z / rho);
    // Half-angle form, which needs no quadrant test; 48 is 2 * 24 hours. X = 0, Y = 1, Z = 0 gives
    // atan(1), hence 6 hours. Angles past 12 hours come out negative and are moved up by 24.
    RA = (48 / Pi2) * std::atan(Y / (X + rho));
    if (RA < 0)
        RA += 24;
}

// Walks the local day in two-hour windows, fits a parabola to the altitude at the start, middle
// and end of each, and takes the parabola's roots as the events.
void RiseSet(int32_t Body, double Lat, double Long, double Zone, TDateTime Date,
             TDateTime& Rise, TDateTime& Set, uint8_t& State)
{
    const double day = std::trunc(Date);
    // Hour 0 of the search is local midnight expressed in UT: in zone 12 it is 12:00 UT of the day
    // before.
    const double mjd0 = ModifiedJulianDate(day - Zone / 24);
    const double lw = -Long;
    const double sphi = std::sin(Lat * Rad), cphi = std::cos(Lat * Rad);
    const double sinH0 = Body == bdMoon ? SinH0Moon : SinH0Sun;
    auto f = [&](double Hour) { return SinAltitude(Body, mjd0, Hour, lw, cphi, sphi) - sinH0; };

    double yMinus = f(0);
    const bool upAtMidnight = yMinus > 0;
    bool rises = false, sets = false;
    double riseHour = 0, setHour = 0;
    for (int hour = 1; hour <= 23 && !(rises && sets); hour += 2) {
        const double y0 = f(hour), yPlus = f(hour + 1);
        double xe, ye, z1, z2;
        int32_t n;
        QuadInterpolate(yMinus, y0, yPlus, xe, ye, z1, z2, n);
        if (n == 1) {
            if (yMinus < 0) {
                // Half a window is one hour, so a root is directly an offset in hours: hour 7 with
                // z1 = -0.25 is 6:45.
                riseHour = hour + z1;
                rises = true;
            } else {
                setHour = hour + z1;
                sets = true;
            }
        } else if (n == 2) {
            // With the extremum below the horizon the body dips and comes back, so the earlier
            // root z1 is the set and z2 the rise; otherwise the order is reversed.
            riseHour = hour + (ye < 0 ? z2 : z1);
            setHour = hour + (ye < 0 ? z1 : z2);
            rises = sets = true;
        }
        yMinus = yPlus;
    }
    // Without a crossing, the altitude at midnight decides for the whole day.
    if (!rises && !sets) {
        State = upAtMidnight ? rsAlwaysUp : rsAlwaysDown;
        Rise = Set = day;
        return;
    }
    // Thirty seconds added so that the minutes shown are rounded; an event in the last thirty
    // seconds of the day stays on it (23:59) rather than wrapping to its midnight.
    auto at = [day](double Hours) { return day + std::fmin(Hours + 1.0 / 120, 24 - 1.0 / 120) / 24; };
    State = rsFound;
    Rise = rises ? at(riseHour) : 0.0;
    Set = sets ? at(setHour) : 0.0;
}

} // namespace

double ModifiedJulianDate(TDateTime T)
{
    const TDateParts d = DecodeDate(T);
    int32_t y = d.Year, m = d.Month;
    const double a = 10000.0 * y + 100.0 * m + d.Day;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the year's end. For 1 January 2000 the sum is 365 * 1999 - 679004 + 484 + 428 + 1 =
    // 51544.
    if (m <= 2) {
        m += 12;
        y -= 1;
    }
    // Leap days by the Julian rule up to 4 October 1582, by the Gregorian after it. For 1582 they
    // give 393 and 383, the ten days the reform dropped.
    const int32_t b = a <= 15821004.1 ? y / 4 - 2 : y / 400 - y / 100 + y / 4;
    return 365.0 * y - 679004 + b + std::trunc(30.6001 * (m + 1)) + d.Day +
           std::fabs(T - std::trunc(T));
}

void SunPosition(double T, double& RA, double& Dec)
{
    const double m = Pi2 * Frac(0.993133 + 99.997361 * T);
    const double dl = 6893 * std::sin(m) + 72 * std::sin(2 * m);
    // The corrections are in arcseconds; 1296000 of them make a full turn.
    const double l = Pi2 * Frac(0.7859453 + m / Pi2 + (6191.2 * T + dl) / 1296000);
    const double sl = std::sin(l);
    EquatorialToRADec(std::cos(l), CosEps * sl, SinEps * sl, RA, Dec);
}

void MoonPosition(double T, double& RA, double& Dec)
{
    // Mean arguments: the moon's longitude, kept in turns, then in radians its anomaly, the sun's
    // anomaly, the elongation and the distance from the node.
    const double l0 = Frac(0.606433 + 1336.855225 * T);
    const double l = Pi2 * Frac(0.374897 + 1325.552410 * T);
    const double ls = Pi2 * Frac(0.993133 + 99.997361 * T);
    const double d = Pi2 * Frac(0.827361 + 1236.853086 * T);
    const double f = Pi2 * Frac(0.259086 + 1342.227825 * T);
    const double dl = 22640 * std::sin(l) - 4586 * std::sin(l - 2 * d) + 2370 * std::sin(2 * d) +
                      769 * std::sin(2 * l) - 668 * std::sin(ls) - 412 * std::sin(2 * f) -
                      212 * std::sin(2 * l - 2 * d) - 206 * std::sin(l + ls - 2 * d) +
                      192 * std::sin(l + 2 * d) - 165 * std::sin(ls - 2 * d) -
                      125 * std::sin(d) - 110 * std::sin(l + ls) + 148 * std::sin(l - ls) -
                      55 * std::sin(2 * f - 2 * d);
    const double s = f + (dl + 412 * std::sin(2 * f) + 541 * std::sin(ls)) / ArcSecPerRad;
    const double h = f - 2 * d;
    const double n = -526 * std::sin(h) + 44 * std::sin(l + h) - 31 * std::sin(h - l) -
                     23 * std::sin(ls + h) + 11 * std::sin(h - ls) - 25 * std::sin(f - 2 * l) +
                     21 * std::sin(f - l);
    const double lMoon = Pi2 * Frac(l0 + dl / 1296000);
    const double bMoon = (18520 * std::sin(s) + n) / ArcSecPerRad;
    const double cb = std::cos(bMoon);
    const double x = cb * std::cos(lMoon), v = cb * std::sin(lMoon), w = std::sin(bMoon);
    EquatorialToRADec(x, CosEps * v - SinEps * w, SinEps * v + CosEps * w, RA, Dec);
}

double LocalSiderealTime(double MJD, double LambdaW)
{
    // The polynomial in t0 holds for 0h UT, so the hours since then are added separately at the
    // sidereal rate.
    const double mjd0 = std::floor(MJD);
    const double ut = 24 * (MJD - mjd0);
    const double t0 = (mjd0 - 51544.5) / 36525;
    const double gmst = 6.697374558 + 1.0027379093 * ut +
                        (8640184.812866 + (0.093104 - 6.2e-6 * t0) * t0) * t0 / 3600;
    return 24 * Frac((gmst - LambdaW / 15) / 24);
}

double SinAltitude(int32_t Body, double MJD0, double Hour, double LambdaW, double CPhi,
                   double SPhi)
{
    const double mjd = MJD0 + Hour / 24;
    const double t = (mjd - 51544.5) / 36525;
    double ra, dec;
    if (Body == bdMoon)
        MoonPosition(t, ra, dec);
    else
        SunPosition(t, ra, dec);
    // Hour angle in degrees; it needs no reduction to one turn, as only its cosine is used.
    const double tau = 15 * (LocalSiderealTime(mjd, LambdaW) - ra);
    return SPhi * std::sin(dec * Rad) + CPhi * std::cos(dec * Rad) * std::cos(tau * Rad);
}

void QuadInterpolate(double YMinus, double Y0, double YPlus, double& XE, double& YE, double& Z1,
                     double& Z2, int32_t& NRoots)
{
    const double a = 0.5 * (YPlus + YMinus) - Y0;
    const double b = 0.5 * (YPlus - YMinus);
    const double c = Y0;
    NRoots = 0;
    if (a == 0) {
        // Three points on a line: no extremum, at most one root.
        XE = 0;
        YE = c;
        Z1 = Z2 = b != 0 ? -c / b : 0;
        if (b != 0 && std::fabs(Z1) <= 1)
            NRoots = 1;
        return;
    }
    XE = -b / (2 * a);
    YE = (a * XE + b) * XE + c;
    const double dis = b * b - 4 * a * c;
    Z1 = Z2 = XE;
    if (dis > 0) {
        // Dividing by the magnitude of a keeps Z1 the smaller root for a parabola open downwards
        // too; RiseSet relies on that order.
        const double dx = 0.5 * std::sqrt(dis) / std::fabs(a);
        Z1 = XE - dx;
        Z2 = XE + dx;
        if (std::fabs(Z1) <= 1)
            ++NRoots;
        if (std::fabs(Z2) <= 1)
            ++NRoots;
        // Moves the one root in range into Z1. Samples -1.5, -1 and 1.5 give a = 1, b = 1.5 and
        // roots -2 and 0.5, so Z1 becomes 0.5.
        if (Z1 < -1)
            Z1 = Z2;
    }
}

void SunRiseSet(double Lat, double Long, double Zone, TDateTime Date, TDateTime& Rise,
                TDateTime& Set, uint8_t& State)
{
    RiseSet(bdSun, Lat, Long, Zone, Date, Rise, Set, State);
}

void MoonRiseSet(double Lat, double Long, double Zone, TDateTime Date, TDateTime& Rise,
                 TDateTime& Set, uint8_t& State)
{
    RiseSet(bdMoon, Lat, Long, Zone, Date, Rise, Set, State);
}

double MoonAge(double ZoneDays, TDateTime Date)
{
    static const TDateTime referenceNewMoon = EncodeDate(1998, 11, 19) + EncodeTime(21, 36, 0, 0);
    constexpr double synodicMonthMs = 2551442861.088;
    const double months = (Date + ZoneDays - referenceNewMoon) * 86400000.0 / synodicMonthMs;
    // The floor keeps the fraction in [0, 1) before the reference too: -0.25 months becomes 0.75.
    return months - std::floor(months);
}

std::string MoonPhaseName(int32_t Percent)
{
    // Eight bands centred on the phases (0, 12.5, 25, ... percent of the month).
    struct TBand {
        int32_t Last;
        const char* Name;
    };
    static constexpr TBand bands[] = {
        {6, "New"},  {18, "Waxing Crescent"}, {31, "First Quarter"},  {43, "Waxing Gibbous"},
        {56, "Full"}, {68, "Waning Gibbous"},  {81, "Third Quarter"}, {93, "Waning Crescent"},
    };
    // 94 to 100 already belong to the next new moon; ages close to 1 round up to 100.
    if (Percent < 0 || Percent > 93)
        return "New";
    for (const TBand& b : bands)
        if (Percent <= b.Last)
            return b.Name;
    return "New";
}

TDateTime TransitionDate(int32_t Year, const TSystemTime& Rule)
{
    if (Rule.Month == 0 || Rule.Month > 12)
        return -1.0;
    const double time = Rule.Hour / 24.0 + Rule.Minute / 1440.0 + Rule.Second / 86400.0 +
                        Rule.Milliseconds / 86400000.0;
    TDateTime date;
    if (Rule.Year != 0)
        return TryEncodeDate(Rule.Year, Rule.Month, Rule.Day, date) ? date + time : -1.0;
    // The Day-th DayOfWeek of the month, 5 meaning the last.
    if (Rule.Day < 1 || Rule.Day > 5 || Rule.DayOfWeek > 6 ||
        !TryEncodeDate(Year, Rule.Month, 1, date))
        return -1.0;
    const int32_t b = DayOfWeek(date);
    // Days from the first of the month to the wanted weekday, negative when it fell earlier in
    // that week; b counts from 1, the rule from 0. For the last Sunday of September 2025 the 1st
    // is a Monday, so b = 2, c = -1 and day = 7 + 28 = 35, cut to 28 below.
    const int32_t c = Rule.DayOfWeek - b + 1;
    int32_t day = (c < 0 ? c + 8 : c + 1) + 7 * (Rule.Day - 1);
    // The first occurrence is at most the 7th, so the fifth is at most 35 and one step back is
    // enough.
    if (day > DaysInAMonth(Year, Rule.Month))
        day -= 7;
    return EncodeDate(Year, Rule.Month, day) + time;
}

void GetDaylightSaving(int32_t Year, double& Bias, TDateTime& DaylightStart,
                       TDateTime& StandardStart)
{
    Bias = 0;
    DaylightStart = StandardStart = 0;
    TTimeZoneRules rules;
    if (!GetTimeZoneRules(Year, rules))
        return;
    Bias = rules.DaylightBias / 60.0 / 24.0;
    if (Bias != 0) {
        StandardStart = TransitionDate(Year, rules.StandardDate);
        DaylightStart = TransitionDate(Year, rules.DaylightDate);
    }
}

bool IsDaylightSaving(double Bias, TDateTime DaylightStart, TDateTime StandardStart, TDateTime X)
{
    if (Bias == 0)
        return false;
    if (DaylightStart <= StandardStart) // northern order within the year
        return DaylightStart <= X && X <= StandardStart;
    // Southern order: daylight saving spans the turn of the year, so it holds outside the stretch
    // between the two dates.
    return X >= DaylightStart || X <= StandardStart;
}

TDateTime ToChartTime(double Bias, TDateTime DaylightStart, TDateTime StandardStart,
                      TDateTime X)
{
    // Bias is negative where clocks go forward: with -1/24, 08:30 on the clock becomes 07:30
    // standard time.
    return IsDaylightSaving(Bias, DaylightStart, StandardStart, X) ? X + Bias : X;
}

TDateTime FromChartTime(double Bias, TDateTime DaylightStart, TDateTime StandardStart,
                        TDateTime T, bool& Daylight)
{
    Daylight = IsDaylightSaving(Bias, DaylightStart, StandardStart, T);
    return Daylight ? T - Bias : T;
}
