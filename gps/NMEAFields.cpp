/*
 * Turns the text fields of a sentence into numbers, times, dates and signed degrees, and converts
 * knots and nautical miles. The strict readers return false and leave Value untouched on bad text;
 * the others give 0, which a caller can't tell from a real zero. Short decimals and positions are
 * gathered as whole numbers and divided once to limit rounding, and longer ones go to a general
 * reading. The functions share no state, so they can be called in any order.
 */
#include "gps/NMEAFields.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// 1852 m and 1609.344 m: the nautical and the statute mile.
constexpr double KmPerNm = 1.852;
constexpr double MilesPerNm = 1852.0 / 1609.344;

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

// Checks nothing: the caller must already know that At and At + 1 are inside S and hold digits.
int TwoDigits(std::string_view S, size_t At)
{
    return (S[At] - '0') * 10 + (S[At + 1] - '0');
}

// True for empty text as well, so callers test the length themselves.
bool AllDigits(std::string_view S)
{
    for (char c : S)
        if (!IsDigit(c))
            return false;
    return true;
}

} // namespace

namespace {

// 10^22 is the largest power of ten that a double holds exactly, hence the limit on Decimals in
// Exact().
constexpr double Powers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal: sign, digits and at most one point.
struct TDecimal {
    bool Negative = false;
    uint64_t Mantissa = 0; // the first 15 significant digits
    // Counted from the first non-zero digit, and on past 15, so that Exact() can tell when
    // Mantissa is incomplete.
    int Significant = 0;
    int Decimals = 0;
    size_t Start = 0; // after the sign

    // Mantissa / 10^Decimals is then the exact value.
    bool Exact() const { return Significant <= 15 && Decimals <= 22; }
};

// No exponents, infinities or NaNs: a receiver sends plain decimals.
bool ReadDecimal(std::string_view Field, TDecimal& D)
{
    size_t i = 0;
    const size_t n = Field.size();
    if (i < n && (Field[i] == '+' || Field[i] == '-'))
        D.Negative = Field[i++] == '-';
    D.Start = i;
    bool dot = false, digits = false;
    for (; i < n; ++i) {
        const char c = Field[i];
        if (IsDigit(c)) {
            digits = true;
            // Leading zeros don't count: "007.50" gives Mantissa 750, Significant 3 and Decimals
            // 2, so 7.5.
            if (D.Mantissa != 0 || c != '0')
                ++D.Significant;
            if (D.Significant <= 15)
                D.Mantissa = D.Mantissa * 10 + unsigned(c - '0');
            D.Decimals += dot;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    // Refuses an empty field, a lone sign and a lone point.
    return digits;
}

} // namespace

bool NMEATryFloat(std::string_view Field, double& Value)
{
    TDecimal d;
    if (!ReadDecimal(Field, d))
        return false;
    if (d.Exact()) {
        // Both exact in a double, so the quotient is the correctly rounded value.
        const double v = double(d.Mantissa) / Powers[d.Decimals];
        Value = d.Negative ? -v : v;
        return true;
    }
    double v = 0;
    const char* first = Field.data() + d.Start;
    const char* last = Field.data() + Field.size();
    // from_chars accepts no "+", so reading starts after the sign, which is applied below. A value
    // out of range fails here.
    const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::fixed);
    if (ec != std::errc() || end != last)
        return false;
    Value = d.Negative ? -v : v;
    return true;
}

bool NMEATryLongInt(std::string_view Field, int32_t& Value)
{
    size_t i = 0;
    const size_t n = Field.size();
    bool negative = false;
    if (i < n && (Field[i] == '+' || Field[i] == '-'))
        negative = Field[i++] == '-';
    if (i == n)
        return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        if (!IsDigit(Field[i]))
            return false;
        v = v * 10 + (Field[i] - '0');
        // Allows one more than INT32_MAX so that -2147483648 can be read; the positive 2147483648
        // is refused after the sign is applied. Stopping here also keeps v from overflowing on
        // long fields.
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    Value = int32_t(v);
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
        // Digits after the third are dropped, not rounded: ".5" gives 500 and ".1239" gives 123.
        for (size_t i = 0, scale = 100; i < 3 && i < fraction.size(); ++i, scale /= 10)
            msec += (fraction[i] - '0') * int(scale);
    }
    const int h = TwoDigits(Field, 0), m = TwoDigits(Field, 2), s = TwoDigits(Field, 4);
    if (h > 23 || m > 59 || s > 59)
        return 0;
    // A fraction of a day: 123519.25 is 45319250 ms, about 0.52453. Midnight gives 0, the same as
    // a bad field.
    return ((h * 3600.0 + m * 60.0 + s) * 1000.0 + msec) / 86400000.0;
}

// 130998 is 13 September 1998.
TDateTime NMEADate(std::string_view Field)
{
    if (Field.size() != 6 || !AllDigits(Field))
        return 0;
    const int yy = TwoDigits(Field, 4);
    TDateTime d = 0;
    // The field runs day, month, year, but the call takes the year first: 130998 passes 1998, 9,
    // 13.
    if (!TryEncodeDate(yy >= 80 ? 1900 + yy : 2000 + yy, TwoDigits(Field, 2), TwoDigits(Field, 0),
                       d))
        return 0;
    return d;
}

namespace {

// dddmm.mmmm read as whole numbers, so that one division rounds the minutes. False for what
// the general reading must take (more digits, or no number at all).
bool ReadDegrees(std::string_view Value, double& Degrees)
{
    // Indexed by the number of decimals, 0 to 12, which the fraction loop below must not exceed.
    static constexpr uint64_t Scales[13] = {
        1,        10,        100,        1000,        10000,        100000,       1000000,
        10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000};
    size_t i = 0;
    const size_t n = Value.size();
    bool negative = false;
    if (i < n && (Value[i] == '+' || Value[i] == '-'))
        negative = Value[i++] == '-';
    uint32_t whole = 0;
    int wholeDigits = 0;
    // Nine digits fit in 32 bits. A tenth stops the loop and leaves i short of n, so the field is
    // refused below.
    for (; i < n && IsDigit(Value[i]) && wholeDigits < 9; ++i, ++wholeDigits)
        whole = whole * 10 + uint32_t(Value[i] - '0');
    uint64_t fraction = 0;
    int decimals = 0;
    if (i < n && Value[i] == '.')
        for (++i; i < n && IsDigit(Value[i]) && decimals < 12; ++i, ++decimals)
            fraction = fraction * 10 + uint64_t(Value[i] - '0');
    if (i != n || wholeDigits + decimals == 0)
        return false;
    // Minutes as a whole number: "4807.038" gives 7 * 1000 + 38 = 7038, and 7038 / 60000 added to
    // 48 is 48.1173. The scaled minutes stay below 10^14, so a double holds them exactly.
    const uint64_t minutes = uint64_t(whole % 100) * Scales[decimals] + fraction;
    Degrees = double(whole / 100) + double(minutes) / (60.0 * double(Scales[decimals]));
    if (negative)
        Degrees = -Degrees;
    return true;
}

} // namespace

double NMEADegrees(std::string_view Value, std::string_view Hemisphere, bool IsLongitude)
{
    double degrees = 0;
    if (!ReadDegrees(Value, degrees)) {
        // The same split in floating point: 4807.038 becomes 48.07038, and .07038 / 0.6 is .1173.
        // Text that is no number ends as 0 degrees.
        const double v = NMEAFloat(Value) / 100.0;
        const double whole = std::trunc(v);
        degrees = whole + (v - whole) / 0.6;
    }
    const char negative = IsLongitude ? 'E' : 'S';
    // Flips the sign rather than setting it, so a value that already carries a minus turns
    // positive. Any other letter, or none, leaves it alone.
    if (!Hemisphere.empty() && Hemisphere[0] == negative)
        degrees = -degrees;
    return degrees;
}

void NMEALatLong(const TNMEAFieldViews& Fields, size_t A, size_t B, double& Latitude,
                 double& Longitude)
{
    // Set first so that an early return gives 0, 0 and never half a position.
    Latitude = 0;
    Longitude = 0;
    // The index test comes first, so a sentence with too few fields counts as having empty ones.
    auto present = [&Fields](size_t I) { return I < Fields.size() && !Fields[I].empty(); };
    if (!present(A) || !present(A + 1) || !present(B) || !present(B + 1))
        return;
    Latitude = NMEADegrees(Fields[A], Fields[A + 1], false);
    Longitude = NMEADegrees(Fields[B], Fields[B + 1], true);
}

// 10 knots give 18.52 km/h or about 11.51 mph; any other unit returns the knots unchanged.
double NMEASpeed(double Knots, TSpeedUnit Unit)
{
    switch (Unit) {
    case suKm:
        return Knots * KmPerNm;
    case suMiles:
        return Knots * MilesPerNm;
    default:
        return Knots;
    }
}

// Uses the same factors as NMEASpeed, a knot being one nautical mile per hour.
double NMEADistance(double NauticalMiles, TDistanceUnit Unit)
{
    switch (Unit) {
    case duKm:
        return NauticalMiles * KmPerNm;
    case duMiles:
        return NauticalMiles * MilesPerNm;
    default:
        return NauticalMiles;
    }
}
