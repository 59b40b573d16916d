#pragma once

// Reading the values of NMEA-0183 fields. Numbers always use "." whatever the locale; a field
// is read whole (trailing text makes it no number). Nothing here depends on Qt.

#include "gps/KCGPSInterfaces.h"
#include "gps/NMEAFraming.h"

#include <cstdint>
#include <string_view>

// Strict: false for an empty field or one that is not a number ("+" and "-" signs allowed, no
// exponent, no spaces).
bool NMEATryFloat(std::string_view Field, double& Value);
inline bool NMEATryInt(std::string_view Field, int32_t& Value);
// Lax: 0 for an empty field or one that is not a number.
double NMEAFloat(std::string_view Field);

// "hhmmss" with an optional fraction ("123519", "123519.5", "123519.00"), as days, kept to the
// millisecond; 0 for anything else (not digits, hour 24 or more, minutes or seconds 60 or more).
TDateTime NMEATime(std::string_view Field);
// "ddmmyy" as a date; years 80-99 are 19yy, 00-79 20yy; 0 for anything else.
TDateTime NMEADate(std::string_view Field);

// Degrees from "ddmm.mmmm" (or "dddmm.mmmm") and its hemisphere: negative when Hemisphere
// starts with "S" or "E" (the receiver's convention). IsLongitude chooses which of the two
// negates.
double NMEADegrees(std::string_view Value, std::string_view Hemisphere, bool IsLongitude);

// Latitude from fields A, A+1 and longitude from B, B+1; both 0 unless all four are non-empty.
void NMEALatLong(const TNMEAFieldViews& Fields, size_t A, size_t B, double& Latitude,
                 double& Longitude);

// Most fields are a few digits: read inline, the general reading only for ten digits or more.
bool NMEATryLongInt(std::string_view Field, int32_t& Value);
inline bool NMEATryInt(std::string_view Field, int32_t& Value)
{
    const size_t n = Field.size();
    if (n == 0 || n > 9 || Field[0] < '0' || Field[0] > '9')
        return NMEATryLongInt(Field, Value);
    int32_t v = 0;
    for (const char c : Field) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    Value = v;
    return true;
}

// Conversions of values received in knots and nautical miles.
double NMEASpeed(double Knots, TSpeedUnit Unit);
double NMEADistance(double NauticalMiles, TDistanceUnit Unit);
