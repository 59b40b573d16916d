#include "gps/NMEAFields.h"

#include <charconv>
#include <cmath>

namespace {

// 1852 m and 1609.344 m: the nautical and the statute mile.
constexpr double KmPerNm = 1.852;
constexpr double MilesPerNm = 1852.0 / 1609.344;

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

int TwoDigits(std::string_view S, size_t At)
{
    return (S[At] - '0') * 10 + (S[At + 1] - '0');
}

bool AllDigits(std::string_view S)
{
    for (char c : S)
        if (!IsDigit(c))
            return false;
    return true;
}

std::string_view WithoutPlus(std::string_view Field)
{
    if (!Field.empty() && Field[0] == '+')
        Field.remove_prefix(1);
    return Field;
}

} // namespace

bool NMEATryFloat(std::string_view Field, double& Value)
{
    Field = WithoutPlus(Field);
    if (Field.empty())
        return false;
    // No exponents, infinities or NaNs: a receiver sends plain decimals.
    for (char c : Field)
        if (!IsDigit(c) && c != '.' && c != '-')
            return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(Field.data(), Field.data() + Field.size(), v,
                                           std::chars_format::fixed);
    if (ec != std::errc() || end != Field.data() + Field.size())
        return false;
    Value = v;
    return true;
}

bool NMEATryInt(std::string_view Field, int32_t& Value)
{
    Field = WithoutPlus(Field);
    if (Field.empty())
        return false;
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(Field.data(), Field.data() + Field.size(), v);
    if (ec != std::errc() || end != Field.data() + Field.size())
        return false;
    Value = v;
    return true;
}

double NMEAFloat(std::string_view Field)
{
    double v = 0;
    return NMEATryFloat(Field, v) ? v : 0;
}

// 123519.25
TDateTime NMEATime(std::string_view Field)
{
    if (Field.size() < 6 || !AllDigits(Field.substr(0, 6)))
        return 0;
    int msec = 0;
    if (Field.size() > 6) {
        const std::string_view fraction = Field.substr(7);
        if (Field[6] != '.' || fraction.empty() || !AllDigits(fraction))
            return 0;
        for (size_t i = 0, scale = 100; i < 3 && i < fraction.size(); ++i, scale /= 10)
            msec += (fraction[i] - '0') * int(scale);
    }
    const int h = TwoDigits(Field, 0), m = TwoDigits(Field, 2), s = TwoDigits(Field, 4);
    if (h > 23 || m > 59 || s > 59)
        return 0;
    return ((h * 3600.0 + m * 60.0 + s) * 1000.0 + msec) / 86400000.0;
}

// 130998 is 13 September 1998.
TDateTime NMEADate(std::string_view Field)
{
    if (Field.size() != 6 || !AllDigits(Field))
        return 0;
    const int yy = TwoDigits(Field, 4);
    TDateTime d = 0;
    if (!TryEncodeDate(yy >= 80 ? 1900 + yy : 2000 + yy, TwoDigits(Field, 2), TwoDigits(Field, 0), d))
        return 0;
    return d;
}

double NMEADegrees(std::string_view Value, std::string_view Hemisphere, bool IsLongitude)
{
    const double v = NMEAFloat(Value) / 100.0;
    const double whole = std::trunc(v);
    double degrees = whole + (v - whole) / 0.6;
    const char negative = IsLongitude ? 'E' : 'S';
    if (!Hemisphere.empty() && Hemisphere[0] == negative)
        degrees = -degrees;
    return degrees;
}

void NMEALatLong(const TNMEAFields& Fields, size_t A, size_t B, double& Latitude,
                 double& Longitude)
{
    Latitude = 0;
    Longitude = 0;
    auto present = [&Fields](size_t I) { return I < Fields.size() && !Fields[I].empty(); };
    if (!present(A) || !present(A + 1) || !present(B) || !present(B + 1))
        return;
    Latitude = NMEADegrees(Fields[A], Fields[A + 1], false);
    Longitude = NMEADegrees(Fields[B], Fields[B + 1], true);
}

double NMEASpeed(double Knots, TSpeedUnit Unit)
{
    switch (Unit) {
    case suKm: return Knots * KmPerNm;
    case suMiles: return Knots * MilesPerNm;
    default: return Knots;
    }
}

double NMEADistance(double NauticalMiles, TDistanceUnit Unit)
{
    switch (Unit) {
    case duKm: return NauticalMiles * KmPerNm;
    case duMiles: return NauticalMiles * MilesPerNm;
    default: return NauticalMiles;
    }
}
