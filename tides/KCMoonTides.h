#pragma once

// The astronomy of the moon and tide chart: Modified Julian Date, low-precision sun and moon
// positions, sidereal time, rise and set of both for a place and a day, the moon's age and phase
// name, and the zone's daylight saving with the conversions between clock time and the chart's
// standard time. The series and the rise-and-set search are Montenbruck and Pfleger's
// (Astronomy on the Personal Computer: MINI_SUN, MINI_MOON, LMST, SIN_ALT, QUAD, SUNSET).
//
//     TDateTime rise, set;
//     uint8_t state;
//     SunRiseSet(-41.2865, 174.7762, 12.0, EncodeDate(2025, 6, 21), rise, set, state);
//     // state 0: rise and set in local standard time (NZST), 0.0 for an event not found
//     double b; TDateTime d, s;
//     GetDaylightSaving(2025, b, d, s);
//     TDateTime clock = FromChartTime(b, d, s, rise, daylight);
//
// Places: latitude south negative, longitude east positive, in degrees. Zone: hours east of UT.
// No state: every routine is a plain function.

#include "platform/core/DateTime.h"

#include <cstdint>
#include <string>

struct TSystemTime;

// Rise-and-set states.
enum : uint8_t {
    rsFound = 0,      // a rise or a set (or both) that day; one not found is 0.0
    rsAlwaysUp = 1,   // above the horizon all day; both times are the day's midnight
    rsAlwaysDown = 2, // below the horizon all day; likewise
};

// Bodies of SinAltitude.
enum : int32_t { bdSun = 0, bdMoon = 1 };

double ModifiedJulianDate(TDateTime T);

// T: Julian centuries since J2000 ((MJD - 51544.5) / 36525). Right ascension in hours,
// declination in degrees.
void SunPosition(double T, double& RA, double& Dec);
void MoonPosition(double T, double& RA, double& Dec);

// Hours, 0..24; the longitude is west-positive.
double LocalSiderealTime(double MJD, double LambdaW);

// Body bdMoon for the moon, any other for the sun, at MJD0 + Hour / 24.
double SinAltitude(int32_t Body, double MJD0, double Hour, double LambdaW, double CPhi,
                   double SPhi);

// The parabola through (-1, YMinus), (0, Y0), (1, YPlus): its extremum and its roots within
// -1..1 (NRoots of them; with one, it is Z1). A discriminant of exactly 0 gives no root. Three
// points on one line give its one root when that lies within -1..1 (XE 0, YE Y0).
void QuadInterpolate(double YMinus, double Y0, double YPlus, double& XE, double& YE, double& Z1,
                     double& Z2, int32_t& NRoots);

// Rise and set in the zone's standard time on Date's day.
void SunRiseSet(double Lat, double Long, double Zone, TDateTime Date, TDateTime& Rise,
                TDateTime& Set, uint8_t& State);
void MoonRiseSet(double Lat, double Long, double Zone, TDateTime Date, TDateTime& Rise,
                 TDateTime& Set, uint8_t& State);

// The fraction 0 <= age < 1 of the synodic month since the new moon of 19 November 1998 21:36;
// ZoneDays = zone hours / 24.
double MoonAge(double ZoneDays, TDateTime Date);
// Percent = Round(100 x age): "New", "Waxing Crescent", "First Quarter", "Waxing Gibbous",
// "Full", "Waning Gibbous", "Third Quarter" or "Waning Crescent", in bands centred on the phases.
std::string MoonPhaseName(int32_t Percent);

// The date and time a zone rule names in Year, -1.0 for a month of 0 or above 12.
TDateTime TransitionDate(int32_t Year, const TSystemTime& Rule);

// Bias in days (-1/24 where clocks go forward an hour; 0 without daylight saving or when the
// zone cannot be read), daylight start and standard start in clock time.
void GetDaylightSaving(int32_t Year, double& Bias, TDateTime& DaylightStart,
                       TDateTime& StandardStart);
bool IsDaylightSaving(double Bias, TDateTime DaylightStart, TDateTime StandardStart, TDateTime X);
// Clock time to standard time, and back (Daylight: the time was in daylight saving).
TDateTime ToChartTime(double Bias, TDateTime DaylightStart, TDateTime StandardStart,
                      TDateTime X);
TDateTime FromChartTime(double Bias, TDateTime DaylightStart, TDateTime StandardStart,
                        TDateTime T, bool& Daylight);
