/*
 * Turns stored map points into position texts and typed texts back into numbers, and converts
 * between NZMG metres and latitude and longitude on two datums. On the way to the screen a point
 * goes through NZMGToLatLong, for NZGD2000 also through NZGD49ToNZGD2000, and then through
 * FormatLatLong to FormatAngle; ParseCoordPair and ParseAngle read such texts again. The
 * projection evaluates complex polynomials, and the datum shift goes through earth-centred
 * coordinates. The decimal separator in FormatSettings is the one piece of shared state changed
 * here, and it is put back before the call ends.
 */
#include "mapengine/geometry/KMapMath.h"

#include "itemframework/text/KCStrings.h"
#include "platform/core/DateTime.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// Position texts are written and read with "." whatever the locale's separator is: with ","
// a pair "lat,long" could not be split. The program runs on one thread, so the locale may be
// switched for the length of one call.
class DotDecimalScope {
public:
    // A nested scope saves "." and puts "." back, so the outermost scope is the one that restores
    // the locale's separator.
    DotDecimalScope() : Old(FormatSettings().DecimalSeparator)
    {
        FormatSettings().DecimalSeparator = '.';
    }
    // Runs on an exception too, so a part that ParseAngle rejects does not leave the separator
    // switched.
    ~DotDecimalScope() { FormatSettings().DecimalSeparator = Old; }
    DotDecimalScope(const DotDecimalScope&) = delete;
    DotDecimalScope& operator=(const DotDecimalScope&) = delete;

private:
    char Old;
};

// Neither this nor Shown switches the separator; FormatAngle holds a DotDecimalScope around its
// calls to both, so that they agree on the text.
std::string Fixed(double Value, int32_t Decimals)
{
    return FloatToStrDigits(Decimals, ffFixed, 15, Value);
}

// Value rounded to Decimals as Fixed writes it, so that a carry is decided on what is shown.
double Shown(const std::string& Text)
{
    double v = 0;
    TryStrToFloat(Text, v);
    return v;
}

// C defaults to a finite 0, so callers with two results test just those two.
bool AllFinite(double A, double B, double C = 0)
{
    return std::isfinite(A) && std::isfinite(B) && std::isfinite(C);
}

// A number of the text alone; one beyond the range of a double (which the platform reads as
// infinite) is none.
bool ReadNumber(const std::string& Text, double& Value)
{
    return TryStrToFloat(Text, Value) && std::isfinite(Value);
}

bool InLatLongLimits(double Lat, double Long)
{
    // The edges count as inside. NaN fails these comparisons and is rejected.
    return NZLatLongLimits.Left <= Long && Long <= NZLatLongLimits.Right &&
           NZLatLongLimits.Bottom <= Lat && Lat <= NZLatLongLimits.Top;
}

// sum over n = 1..6 of K_n z^n, by Horner's rule from K6.
TKComplex ComplexSeries(const TKComplex (&K)[6], TKComplex Z)
{
    // Five rounds of r * Z + K bring in K5 down to K1. The series has no constant term, hence the
    // last multiplication by Z after the loop.
    TKComplex r = K[5];
    for (int i = 4; i >= 0; --i) {
        ComplexMul(r, Z, r);
        ComplexAdd(r, K[i], r);
    }
    ComplexMul(r, Z, r);
    return r;
}

// The Newton-Raphson weights of the inverse: (n - 1) B_n and n B_n.
constexpr auto WeightedB(int Offset)
{
    std::array<TKComplex, 6> r{};
    for (int i = 0; i < 6; ++i)
        ComplexScale(NZMG_B[i], r[size_t(i)], i + 1 - Offset);
    return r;
}
// The factor is i + 1 - Offset: Offset 1 gives 0 to 5, so B1 drops out of the numerator, and
// Offset 0 gives 1 to 6.
constexpr std::array<TKComplex, 6> NZMG_B_Num = WeightedB(1);
constexpr std::array<TKComplex, 6> NZMG_B_Den = WeightedB(0);

// Goes from degrees to earth-centred metres on the From ellipsoid, adds the translation times
// Sign, and returns to degrees on the To ellipsoid. Lat and Long arrive by value, so a caller may
// name the same variables as input and output, as FormatMapPosition does.
bool ShiftDatum(double& OutLat, double& OutLong, double& OutHeight, double Lat, double Long,
                double Height, double FromA, double FromB, double ToA, double ToB, double Sign)
{
    // The limits hold southern latitudes alone, so the sign has to be turned before they are
    // tested.
    if (Lat > 0)
        Lat = -Lat;
    if (!InLatLongLimits(Lat, Long))
        return false;
    double x, y, z;
    if (!GeodeticToGeocentric(x, y, z, Lat / DegPerRad, Long / DegPerRad, Height, FromA, FromB))
        return false;
    ShiftGeocentric(x, y, z, Sign * NZGD49ShiftX, Sign * NZGD49ShiftY, Sign * NZGD49ShiftZ);
    double lat, lon;
    if (!GeocentricToGeodetic(lat, lon, OutHeight, x, y, z, ToA, ToB))
        return false;
    OutLat = lat * DegPerRad;
    // An input longitude of 180.5 comes back near -179.5 and is raised by 360 below.
    OutLong = lon * DegPerRad;
    // The geocentric longitude lies in (-180, 180]; a position east of 180 keeps its side, so
    // that the projection and the shift back still accept it.
    if (Long > 180 && OutLong < 0)
        OutLong += 360;
    return AllFinite(OutLat, OutLong, OutHeight);
}

} // namespace

void DatumName(uint8_t Code, std::string& Text)
{
    Text = Code == 1 ? "NZGD49" : (Code == 2 ? "WGS84" : "NZMG");
}

void CoordSystemName(uint8_t System, std::string& Text)
{
    switch (System) {
    case mptNZGD49:
        Text = "NZGD49 Lat/Long";
        break;
    case mptNZGD2000:
        Text = "NZGD2000 Lat/Long";
        break;
    default:
        Text = "NZMG Easting, Northing";
    }
}

void FormatAngle(uint8_t Format, int32_t Decimals, std::string& Text, double Value)
{
    DotDecimalScope dot;
    // Infinity and NaN cannot be split into degrees and minutes, so they take the plain decimal
    // path whatever the format.
    if ((Format != 1 && Format != 2) || !std::isfinite(Value)) {
        Text = Fixed(Value, Decimals < 0 ? 8 : Decimals);
        return;
    }
    // The fields are built on the magnitude and the sign is put on the degrees, so that a
    // value between -1 and 0 keeps it.
    const bool negative = Value < 0;
    const double a = std::fabs(Value);
    double degrees = std::trunc(a);
    // For -41.51 this gives 41 degrees and about 30.6 minutes.
    const double minutes = (a - degrees) * 60;
    std::string text;
    bool zero;
    if (Format == 1) {
        std::string m = Fixed(minutes, Decimals < 0 ? 5 : Decimals);
        // 41.9999999999 has 59.999999994 minutes, which Fixed writes as "60.00000"; the carry
        // turns the text into "42 00.00000".
        if (Shown(m) >= 60) {
            m = Fixed(0, Decimals < 0 ? 5 : Decimals);
            degrees += 1;
        }
        // Tests what is shown, not Value: -0.00000001 at the default decimals becomes "0 00.00000"
        // without a minus.
        zero = degrees == 0 && Shown(m) == 0;
        // The leading zero also follows the rounded text, so 9.999999 minutes, written "10.00000",
        // gets none.
        text = Fixed(degrees, 0) + " " + (Shown(m) < 10 ? "0" : "") + m;
    } else {
        const int32_t decimals = Decimals < 0 ? 2 : Decimals;
        double wholeMinutes = std::floor(minutes);
        std::string s = Fixed((minutes - wholeMinutes) * 60, decimals);
        // The carry can run through both fields: 41.9999999 gives 59 minutes and 59.99964 seconds,
        // written "60.00", which makes 60 minutes and then "42 00 00.00".
        if (Shown(s) >= 60) {
            s = Fixed(0, decimals);
            wholeMinutes += 1;
        }
        if (wholeMinutes >= 60) {
            wholeMinutes -= 60;
            degrees += 1;
        }
        zero = degrees == 0 && wholeMinutes == 0 && Shown(s) == 0;
        text = Fixed(degrees, 0) + " " + (wholeMinutes < 10 ? "0" : "") + Fixed(wholeMinutes, 0) +
               " " + (Shown(s) < 10 ? "0" : "") + s;
    }
    Text = (negative && !zero ? "-" : "") + text;
}

// "-41 30 36", " 41.5 ", "-0 30"
double ParseAngle(const std::string& Text)
{
    DotDecimalScope dot;
    const std::string t = Trim(Text);
    // The text is split at its first two blanks, and Trim removes further blanks between fields. A
    // fourth field would stay inside secText.
    std::string degText = t, rest, minText, secText;
    if (const size_t blank = t.find(' '); blank != std::string::npos) {
        degText = t.substr(0, blank);
        rest = Trim(t.substr(blank + 1));
    }
    if (const size_t blank = rest.find(' '); blank != std::string::npos) {
        minText = rest.substr(0, blank);
        secText = Trim(rest.substr(blank + 1));
    } else {
        minText = rest;
    }
    auto read = [](const std::string& Part) {
        double v;
        if (!ReadNumber(Part, v))
            throw EAngleConvertError("'" + Part + "' is not a valid floating point value");
        return v;
    };
    double value = read(degText);
    // The sign is taken from the text because "-0" reads as a zero that does not compare below 0.
    // With it "-0 30" becomes 0 - 30 / 60 = -0.5.
    const double sign = !degText.empty() && degText[0] == '-' ? -1 : 1;
    if (!minText.empty()) {
        value += sign * read(minText) / 60;
        if (!secText.empty())
            value += sign * read(secText) / 3600;
    }
    // Finite parts can still add up to more than a double holds, so the sum is tested as well.
    if (!std::isfinite(value))
        throw EAngleConvertError("'" + Text + "' is not a valid angle");
    return value;
}

void FormatLatLong(uint8_t Format, bool Absolute, std::string& Text, double Lat, double Long)
{
    if (Absolute) {
        Lat = std::fabs(Lat);
        Long = std::fabs(Long);
    }
    std::string lon;
    FormatAngle(Format, -1, Text, Lat);
    FormatAngle(Format, -1, lon, Long);
    Text += ",";
    Text += lon;
}

bool ParseCoordPair(const std::string& Text, double& First, double& Second, bool AsAngles)
{
    const size_t comma = Text.find(',');
    if (comma == std::string::npos)
        return false;
    const std::string first = Text.substr(0, comma), second = Text.substr(comma + 1);
    if (AsAngles) {
        // The exception becomes false here, so both modes report a bad part alike. First may
        // already be overwritten when the second part fails.
        try {
            First = ParseAngle(first);
            Second = ParseAngle(second);
        } catch (const EAngleConvertError&) {
            return false;
        }
        return true;
    }
    // ParseAngle opens a scope of its own; ReadNumber does not, so the plain number path needs
    // this one.
    DotDecimalScope dot;
    return ReadNumber(first, First) && ReadNumber(second, Second);
}

bool ParseNumberPair(const std::string& Text, double& First, double& Second)
{
    return ParseCoordPair(Text, First, Second, false);
}

void FormatMapPosition(TKMapPoint Point, uint8_t System, uint8_t Format, bool Absolute,
                       std::string& Text)
{
    // Cleared first, so that the early returns below leave an empty text.
    Text.clear();
    if (System != mptNZGD49 && System != mptNZGD2000) {
        DotDecimalScope dot;
        // The factor 0.1 turns decimetres into metres: x = 25100000 is 2510000.0.
        Text = PointToStr(TPoint(Point.x, Point.y), 1, 0.1);
        return;
    }
    double lat, lon;
    if (!NZMGToLatLong(lat, lon, Point.x / 10.0, Point.y / 10.0))
        return;
    if (System == mptNZGD2000) {
        // A map point has no height: the shift starts from 0 and the height it returns is dropped.
        double h;
        if (!NZGD49ToNZGD2000(lat, lon, h, lat, lon, 0))
            return;
    }
    FormatLatLong(Format, Absolute, Text, lat, lon);
}

bool LatLongToNZMG(double& Easting, double& Northing, double Lat, double Long)
{
    if (Lat > 0)
        Lat = -Lat;
    if (!InLatLongLimits(Lat, Long))
        return false;
    // One degree south of the origin, at -42, dPhi is -0.036.
    const double dPhi = (Lat - NZMGOriginLat) * NZMGLatUnit;
    // NZMG_A[0] belongs to the first power of dPhi, so Horner's rule ends with one more
    // multiplication after the loop.
    double dPsi = NZMG_A[9];
    for (int i = 8; i >= 0; --i)
        dPsi = dPsi * dPhi + NZMG_A[i];
    dPsi *= dPhi;
    // The real part carries the isometric latitude and the imaginary part the longitude difference
    // in radians, so northing comes from Re and easting from Im.
    const TKComplex z = ComplexSeries(NZMG_B, {dPsi, (Long - NZMGOriginLong) / DegPerRad});
    Northing = z.Re * NZMGSemiMajor + NZMGFalseNorthing;
    Easting = z.Im * NZMGSemiMajor + NZMGFalseEasting;
    return AllFinite(Easting, Northing);
}

bool NZMGToLatLong(double& Lat, double& Long, double Easting, double Northing)
{
    // NZMGRegionRect is in decimetres, so the metres are scaled before the test. Written as a
    // negated "inside" test, it rejects NaN too.
    const double e = Easting * 10, n = Northing * 10;
    if (!(NZMGRegionRect.Left <= e && e <= NZMGRegionRect.Right && NZMGRegionRect.Bottom <= n &&
          n <= NZMGRegionRect.Top))
        return false;
    const TKComplex z{(Northing - NZMGFalseNorthing) / NZMGSemiMajor,
                      (Easting - NZMGFalseEasting) / NZMGSemiMajor};
    // The C series gives a starting value. The two rounds below refine it by solving sum B_n
    // zeta^n = z, the series LatLongToNZMG evaluates.
    TKComplex zeta = ComplexSeries(NZMG_C, z);
    for (int iteration = 0; iteration < 2; ++iteration) {
        // numerator = z + sum (n - 1) B_n zeta^n, denominator = sum n B_n zeta^(n - 1)
        TKComplex num = NZMG_B_Num[5], den = NZMG_B_Den[5];
        for (int i = 4; i >= 0; --i) {
            ComplexMul(num, zeta, num);
            ComplexAdd(num, NZMG_B_Num[i], num);
            ComplexMul(den, zeta, den);
            ComplexAdd(den, NZMG_B_Den[i], den);
        }
        // The numerator's lowest weight goes with zeta^1 and the denominator's with zeta^0, so the
        // numerator alone takes this extra multiplication.
        ComplexMul(num, zeta, num);
        ComplexAdd(num, z, num);
        // Both sums must be finished with the old zeta before it is replaced.
        ComplexDiv(num, den, zeta);
    }
    // The longitude is not wrapped, so positions east of 180 stay above 180.
    Long = (zeta.Im + NZMGOriginLongRad) * DegPerRad;
    const double dPsi = zeta.Re;
    // As with NZMG_A, the first coefficient belongs to the first power, hence the multiplication
    // after the loop.
    double dPhi = NZMG_D[8];
    for (int i = 7; i >= 0; --i)
        dPhi = dPhi * dPsi + NZMG_D[i];
    dPhi *= dPsi;
    Lat = dPhi / NZMGLatUnit + NZMGOriginLat;
    return AllFinite(Lat, Long);
}

bool GeodeticToGeocentric(double& X, double& Y, double& Z, double Lat, double Long, double Height,
                          double SemiMajor, double SemiMinor)
{
    const double a2 = SemiMajor * SemiMajor, b2 = SemiMinor * SemiMinor;
    const double sinLat = std::sin(Lat), cosLat = std::cos(Lat);
    // The radius of curvature in the prime vertical. On the equator it equals SemiMajor; at a pole
    // n * b2 / a2 comes to SemiMinor, so Z there is SemiMinor plus Height.
    const double n = a2 / std::sqrt(a2 * cosLat * cosLat + b2 * sinLat * sinLat);
    X = (n + Height) * cosLat * std::cos(Long);
    Y = (n + Height) * cosLat * std::sin(Long);
    Z = (Height + n * b2 / a2) * sinLat;
    return AllFinite(X, Y, Z);
}

bool GeocentricToGeodetic(double& Lat, double& Long, double& Height, double X, double Y, double Z,
                          double SemiMajor, double SemiMinor)
{
    const double a = SemiMajor, b = SemiMinor, a2 = a * a, b2 = b * b;
    // Squares of the first and second eccentricity.
    const double e2 = (a2 - b2) / a2, ep2 = (a2 - b2) / b2;
    const double p = std::sqrt(X * X + Y * Y);
    // theta is the direction of (p b, Z a); instead of taking its angle and then its sine and
    // cosine, divide by the length. Only near a pole does the angle's vertical rule count.
    double sinT, cosT;
    const double r = std::hypot(p * b, Z * a);
    if (std::fabs(p * b) > 1e-7 && r > 0) {
        sinT = Z * a / r;
        cosT = p * b / r;
    } else {
        const double theta = DirectionAngle(p * b, Z * a);
        sinT = std::sin(theta);
        cosT = std::cos(theta);
    }
    const double tanLat = (Z + ep2 * b * sinT * sinT * sinT) / (p - e2 * a * cosT * cosT * cosT);
    Lat = std::atan(tanLat);
    // A direction of 3 pi / 2 becomes a longitude of -pi / 2 below.
    Long = DirectionAngle(X, Y);
    if (Long > std::numbers::pi)
        Long -= 2 * std::numbers::pi;
    // Lat lies in (-pi/2, pi/2), so its cosine is positive.
    const double cosLat = 1 / std::sqrt(1 + tanLat * tanLat), sinLat = tanLat * cosLat;
    // Solves p = (n + Height) * cosLat for Height, with the same n as in GeodeticToGeocentric.
    Height = p / cosLat - a2 / std::sqrt(a2 * cosLat * cosLat + b2 * sinLat * sinLat);
    return AllFinite(Lat, Long, Height);
}

// Has no failure case, so ShiftDatum does not look at the result.
bool ShiftGeocentric(double& X, double& Y, double& Z, double dX, double dY, double dZ)
{
    X += dX;
    Y += dY;
    Z += dZ;
    return true;
}

bool NZGD49ToNZGD2000(double& OutLat, double& OutLong, double& OutHeight, double Lat, double Long,
                      double Height)
{
    return ShiftDatum(OutLat, OutLong, OutHeight, Lat, Long, Height, Intl1924SemiMajor,
                      Intl1924SemiMinor, GRS80SemiMajor, GRS80SemiMinor, 1);
}

bool NZGD2000ToNZGD49(double& OutLat, double& OutLong, double& OutHeight, double Lat, double Long,
                      double Height)
{
    // The ellipsoids change places and Sign is -1, so one stored translation serves both
    // directions.
    return ShiftDatum(OutLat, OutLong, OutHeight, Lat, Long, Height, GRS80SemiMajor,
                      GRS80SemiMinor, Intl1924SemiMajor, Intl1924SemiMinor, -1);
}
