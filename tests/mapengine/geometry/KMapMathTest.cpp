/*
 * Checks the map projection, the datum shift, the geocentric conversions and the texts of
 * positions and angles against fixed reference values. The table of places drives both the forward
 * projection and the datum shift, whose expected values are matched to it by index. Shifted
 * positions are also fed back through the reverse shift, and the remaining error is measured in
 * metres by projecting both positions. The tests that format or parse numbers repeat work under a
 * ',' decimal separator, because the global format settings must not influence these texts.
 */
#include "mapengine/geometry/KMapMath.h"

#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// Reference values come from PROJ 9.1 (Debian's proj-bin), typed in here:
//   cs2cs -f %.5f EPSG:4272 EPSG:27200          (NZGD49 lat/long to NZMG)
//   cs2cs -f %.10f EPSG:27200 EPSG:4272         (NZMG to NZGD49 lat/long)
//   cct -d 10 +proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad
//       +step +proj=cart +ellps=intl +step +proj=helmert +x=54.4 +y=-20.1 +z=183.1
//       +step +inv +proj=cart +ellps=GRS80 +step +proj=unitconvert +xy_in=rad +xy_out=deg
//                                               (EPSG:1566, NZGD49 to NZGD2000 (1))

namespace {

// Tolerance for lengths. The reference lengths carry at least five decimals, so their own rounding
// is far below it.
constexpr double Mm = 0.001;     // metres
constexpr double Deg8 = 1e-8;    // degrees, about 1 mm on the ground
// Compares false with any number, so a check that rejects values below or above a limit would let
// it through. The limit tests pass it in to see it refused.
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

// Changes the process-wide separator for the life of the object. Restoring it in the destructor
// matters because a failed ASSERT returns from the test early, and later tests would otherwise run
// with the changed setting.
class DecimalSeparatorScope {
public:
    // Old is read in the initializer list, before the body overwrites the setting.
    explicit DecimalSeparatorScope(char Sep) : Old(FormatSettings().DecimalSeparator)
    {
        FormatSettings().DecimalSeparator = Sep;
    }
    ~DecimalSeparatorScope() { FormatSettings().DecimalSeparator = Old; }

private:
    char Old;
};

// Degrees, south negative. The place is just a label for failure messages.
struct LatLongCase {
    const char* place;
    double lat, lon;
};

// Towns and corners of the grid, NZGD49.
const LatLongCase Places[] = {
    {"Auckland", -36.8485, 174.7633},      {"Wellington", -41.2865, 174.7762},
    {"Christchurch", -43.5321, 172.6362},  {"Dunedin", -45.8788, 170.5028},
    {"Cape Reinga", -34.4286, 172.6804},   {"Bluff", -46.6000, 168.3300},
    {"Gisborne", -38.6623, 178.0176},      {"Milford Sound", -44.6414, 167.8974},
    {"Stewart Island", -47.2000, 167.6000}, {"Taranaki", -39.2968, 174.0634},
    {"north-west", -34.0000, 166.0000},    {"south-east", -47.5000, 179.5000},
};

// Metres on the ground between two NZGD49 positions, through the projection.
double GroundDistance(double Lat1, double Lon1, double Lat2, double Lon2)
{
    // A degree of longitude covers less ground the further south it lies, so a difference in
    // degrees is no fixed length. Projecting both points first gives one distance in metres that
    // can be held against Mm. Both positions must lie within the limits of the projection.
    double e1, n1, e2, n2;
    EXPECT_TRUE(LatLongToNZMG(e1, n1, Lat1, Lon1));
    EXPECT_TRUE(LatLongToNZMG(e2, n2, Lat2, Lon2));
    return std::hypot(e1 - e2, n1 - n2);
}

} // namespace

// At latitude -41 and longitude 173 the offsets from the projection's origin are zero, which
// leaves the false easting 2510000 and the false northing 6023150. That is why exact equality is
// asked for here, while other points get a tolerance.
TEST(KMapMath, ProjectionOriginIsExact)
{
    double e, n, lat, lon;
    // Outputs come first in these calls. The inputs follow as latitude, longitude here and as
    // easting, northing in the inverse.
    ASSERT_TRUE(LatLongToNZMG(e, n, -41, 173));
    EXPECT_EQ(e, 2510000.0);
    EXPECT_EQ(n, 6023150.0);
    ASSERT_TRUE(NZMGToLatLong(lat, lon, 2510000, 6023150));
    EXPECT_EQ(lat, -41.0);
    EXPECT_EQ(lon, 173.0);
}

TEST(KMapMath, ForwardProjectionAgreesWithProj)
{
    const struct {
        double e, n;
    } expected[] = {
        {2667665.93242, 6482380.31379}, {2658777.23661, 5989819.78016},
        {2480614.52688, 5741827.02550}, {2316008.46797, 5478214.78141},
        {2481697.18370, 6752767.21535}, {2152047.72051, 5390881.58030},
        {2946565.79219, 6270368.32492}, {2105422.99716, 5606163.38534},
        {2100624.60682, 5320890.45502}, {2601783.65029, 6211691.19403},
        {1861698.79645, 6781805.06437}, {3000615.70144, 5280079.69120},
    };
    // Stops a table of the wrong length at compile time. It cannot see a changed order: rows moved
    // in one table have to be moved in the other too.
    static_assert(std::size(expected) == std::size(Places));
    for (size_t i = 0; i < std::size(Places); ++i) {
        double e, n;
        // ASSERT rather than EXPECT, because e and n start without a value and are not worth
        // comparing after a refusal.
        ASSERT_TRUE(LatLongToNZMG(e, n, Places[i].lat, Places[i].lon)) << Places[i].place;
        EXPECT_NEAR(e, expected[i].e, Mm) << Places[i].place;
        EXPECT_NEAR(n, expected[i].n, Mm) << Places[i].place;
    }
}

TEST(KMapMath, InverseProjectionAgreesWithProj)
{
    // The first eight rows are forward results rounded to whole metres, so their latitudes and
    // longitudes differ slightly from the places. For Auckland the northing drops from 6482380.31
    // to 6482380, about 0.31 m south, which moves the latitude from -36.8485 to -36.8485028.
    const struct {
        double e, n, lat, lon;
    } cases[] = {
        {2667666, 6482380, -36.8485028140, 174.7633008296},
        {2658777, 5989820, -41.2864980642, 174.7761971226},
        {2480615, 5741827, -43.5321002483, 172.6362058513},
        {2316008, 5478215, -45.8787979094, 170.5027940592},
        {2481697, 6752767, -34.4286019413, 172.6803980018},
        {2152048, 5390882, -46.5999963735, 168.3300039530},
        {2946566, 6270368, -38.6623028177, 178.0176025913},
        {2105423, 5606163, -44.6414034628, 167.8973997342},
        {1600000, 5200000, -47.7914165324, 160.8332456969},
        // PROJ answers -179.6618067321; the grid keeps longitudes east of 180.
        {3200000, 6900000, -32.8593495557, 180.3381932679},
    };
    for (const auto& c : cases) {
        double lat, lon;
        ASSERT_TRUE(NZMGToLatLong(lat, lon, c.e, c.n)) << c.e << "," << c.n;
        EXPECT_NEAR(lat, c.lat, Deg8) << c.e << "," << c.n;
        EXPECT_NEAR(lon, c.lon, Deg8) << c.e << "," << c.n;
    }
}

TEST(KMapMath, DatumShiftAgreesWithProj)
{
    const struct {
        double lat, lon, height;
    } expected[] = {
        {-36.8466928993, 174.7634687502, 63.5901325373},
        {-41.2847784672, 174.7763798153, 48.4029501509},
        {-43.5304344987, 172.6363603461, 40.6409422457},
        {-45.8771993927, 170.5029397379, 32.8901716229},
        {-34.4267593390, 172.6805414845, 71.7255046014},
        {-46.5984222769, 168.3301132901, 30.4103716742},
        {-38.6605195467, 178.0178091707, 58.0330982367},
        {-44.6397685189, 167.8975039528, 36.4637909755},
        {-47.1984405087, 167.6001049104, 28.5117689138},
        {-39.2950380545, 174.0635665278, 54.9813637016},
        {-33.9981593689, 166.0000686497, 72.3190669091},
        {-47.4984303853, 179.5002604580, 29.5481220502},
    };
    static_assert(std::size(expected) == std::size(Places));
    for (size_t i = 0; i < std::size(Places); ++i) {
        const auto& p = Places[i];
        double lat, lon, h;
        // Height 0 goes in, but 28 to 73 m comes out, because the two datums use ellipsoids of
        // different size and centre.
        ASSERT_TRUE(NZGD49ToNZGD2000(lat, lon, h, p.lat, p.lon, 0)) << p.place;
        EXPECT_NEAR(lat, expected[i].lat, Deg8) << p.place;
        EXPECT_NEAR(lon, expected[i].lon, Deg8) << p.place;
        EXPECT_NEAR(h, expected[i].height, Mm) << p.place;

        // And back: the same position within a millimetre, the height near 0.
        double lat49, lon49, h49;
        // The shifted height goes back in as well. With 0 in its place the reverse would start
        // from another point in space, and the height would not return to 0.
        ASSERT_TRUE(NZGD2000ToNZGD49(lat49, lon49, h49, lat, lon, h)) << p.place;
        EXPECT_LT(GroundDistance(lat49, lon49, p.lat, p.lon), Mm) << p.place;
        EXPECT_NEAR(h49, 0, Mm) << p.place;
    }

    // The reverse on its own, and a position east of 180 that stays east of it (PROJ answers
    // -179.4997590780).
    double lat, lon, h;
    // The shifted Auckland position again, now with height 0 instead of 63.59. The height
    // therefore comes out near -63.59, and the latitude misses -36.8485 by about 2e-8 degrees.
    ASSERT_TRUE(NZGD2000ToNZGD49(lat, lon, h, -36.8466928993, 174.7634687502, 0));
    EXPECT_NEAR(lat, -36.8485000180, Deg8);
    EXPECT_NEAR(lon, 174.7632999983, Deg8);
    EXPECT_NEAR(h, -63.5901325056, Mm);
    ASSERT_TRUE(NZGD49ToNZGD2000(lat, lon, h, -40, 180.5, 0));
    EXPECT_NEAR(lat, -39.9982407763, Deg8);
    EXPECT_NEAR(lon, 180.5002409220, Deg8);
    double lat49, lon49, h49;
    ASSERT_TRUE(NZGD2000ToNZGD49(lat49, lon49, h49, lat, lon, h));
    // A longitude wrapped to about -179.5 would fail here, as the projection inside GroundDistance
    // takes longitudes from 163 to 181.
    EXPECT_LT(GroundDistance(lat49, lon49, -40, 180.5), Mm);
}

TEST(KMapMath, GeocentricRoutinesAgreeWithProj)
{
    // Radians per degree: the geocentric routines work in radians, so inputs are multiplied by it
    // and results divided by it.
    constexpr double Rad = 1 / DegPerRad;
    double x, y, z;
    ASSERT_TRUE(GeodeticToGeocentric(x, y, z, -36.8485 * Rad, 174.7633 * Rad, 0,
                                     Intl1924SemiMajor, Intl1924SemiMinor));
    EXPECT_NEAR(x, -5088991.00738, Mm);
    EXPECT_NEAR(y, 466421.33324, Mm);
    EXPECT_NEAR(z, -3804013.17407, Mm);
    ASSERT_TRUE(GeodeticToGeocentric(x, y, z, -43.5321 * Rad, 172.6362 * Rad, 100,
                                     Intl1924SemiMajor, Intl1924SemiMinor));
    EXPECT_NEAR(x, -4593521.72005, Mm);
    EXPECT_NEAR(y, 593643.36481, Mm);
    EXPECT_NEAR(z, -4370693.86376, Mm);

    double lat, lon, h;
    // x, y and z still hold the second position, at height 100, so this call undoes the one just
    // before it.
    ASSERT_TRUE(GeocentricToGeodetic(lat, lon, h, x, y, z, Intl1924SemiMajor, Intl1924SemiMinor));
    EXPECT_NEAR(lat / Rad, -43.5321, Deg8);
    EXPECT_NEAR(lon / Rad, 172.6362, Deg8);
    EXPECT_NEAR(h, 100, Mm);
    // East of 180 comes out west of it.
    ASSERT_TRUE(GeodeticToGeocentric(x, y, z, -40 * Rad, 181 * Rad, 0, GRS80SemiMajor,
                                     GRS80SemiMinor));
    ASSERT_TRUE(GeocentricToGeodetic(lat, lon, h, x, y, z, GRS80SemiMajor, GRS80SemiMinor));
    // 181 and -179 degrees give the same x and y, so the original form cannot be recovered from
    // them. The full datum shift, by contrast, keeps 180.5 as it is.
    EXPECT_NEAR(lon / Rad, -179, Deg8);

    EXPECT_TRUE(ShiftGeocentric(x, y, z, 1, 2, 3));
    // One NaN argument is enough for a refusal through the return value.
    EXPECT_FALSE(GeodeticToGeocentric(x, y, z, Nan, 0, 0, GRS80SemiMajor, GRS80SemiMinor));
    EXPECT_FALSE(GeocentricToGeodetic(lat, lon, h, Nan, 0, 0, GRS80SemiMajor, GRS80SemiMinor));
}

TEST(KMapMath, LimitsOfProjectionAndShift)
{
    // The rows step 0.0001 degrees over the edges: longitude 163 to 181 and latitude -49 to -32,
    // edges included. The projection and both shifts have to agree on each row. The positive
    // latitudes 41 and 49.0001 are judged by their size, so the first passes and the second does
    // not.
    const struct {
        double lat, lon;
        bool accepted;
    } cases[] = {
        {-41, 181.0, true},     {-41, 181.0001, false}, {-41, 163.0, true},
        {-41, 162.9999, false}, {-49.0, 173, true},     {-49.0001, 173, false},
        {-32.0, 173, true},     {-31.9999, 173, false}, {41, 173, true},
        {49.0001, 173, false},  {Nan, 173, false},      {-41, Nan, false},
    };
    for (const auto& c : cases) {
        double e, n, lat, lon, h;
        EXPECT_EQ(LatLongToNZMG(e, n, c.lat, c.lon), c.accepted) << c.lat << " " << c.lon;
        EXPECT_EQ(NZGD49ToNZGD2000(lat, lon, h, c.lat, c.lon, 0), c.accepted)
            << c.lat << " " << c.lon;
        EXPECT_EQ(NZGD2000ToNZGD49(lat, lon, h, c.lat, c.lon, 0), c.accepted)
            << c.lat << " " << c.lon;
    }
    // A northern latitude is read as southern.
    double e1, n1, e2, n2;
    // Compared exactly, since both calls should compute with the same southern latitude.
    ASSERT_TRUE(LatLongToNZMG(e1, n1, 41, 173));
    ASSERT_TRUE(LatLongToNZMG(e2, n2, -41, 173));
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(n1, n2);
    double lat1, lon1, h1, lat2, lon2, h2;
    ASSERT_TRUE(NZGD49ToNZGD2000(lat1, lon1, h1, 41, 173, 0));
    ASSERT_TRUE(NZGD49ToNZGD2000(lat2, lon2, h2, -41, 173, 0));
    EXPECT_EQ(lat1, lat2);

    // The inverse region, edges included.
    const struct {
        double e, n;
        bool accepted;
    } grid[] = {
        {1550000, 5100000, true},   {3270000, 6980000, true},    {1549999.9, 6000000, false},
        {3270000.1, 6000000, false}, {2500000, 5099999.9, false}, {2500000, 6980000.1, false},
        {Nan, 6000000, false},
    };
    // Eastings from 1550000 to 3270000 and northings from 5100000 to 6980000 are accepted, and 0.1
    // m beyond is refused. The accepted rows are two opposite corners, so each tests two edges at
    // once.
    for (const auto& g : grid) {
        double lat, lon;
        EXPECT_EQ(NZMGToLatLong(lat, lon, g.e, g.n), g.accepted) << g.e << "," << g.n;
    }
}

TEST(KMapMath, MapPositionTexts)
{
    const struct {
        // In tenths of a metre: x = 25100000 is the easting 2510000.0, and x = -5 is -0.5.
        TKMapPoint p;
        // An unknown system, such as 7, is written as easting and northing.
        uint8_t system, format;
        // Drops the sign of the angles, so latitude -41 reads "41 00.00000".
        bool absolute;
        const char* text;
    } cases[] = {
        {{15499999, 60000000}, mptNE, 0, false, "1549999.9,6000000.0"},
        {{15499999, 60000000}, 7, 0, false, "1549999.9,6000000.0"},
        {{15499999, 60000000}, mptNZGD49, 0, false, ""},
        {{15499999, 60000000}, mptNZGD2000, 2, false, ""},
        {{25100000, 60231500}, mptNE, 0, false, "2510000.0,6023150.0"},
        {{-5, 3}, mptNE, 0, false, "-0.5,0.3"},
        {{25100000, 60231500}, mptNZGD49, 0, false, "-41.00000000,173.00000000"},
        {{25100000, 60231500}, mptNZGD49, 1, true, "41 00.00000,173 00.00000"},
        // PROJ: 173.0001583171, -40.9982747885
        {{25100000, 60231500}, mptNZGD2000, 0, false, "-40.99827479,173.00015832"},
        {{25100000, 60231500}, mptNZGD2000, 2, false, "-40 59 53.79,173 00 00.57"},
    };
    for (const auto& c : cases) {
        // The old text shows that the call clears its output when there is no latitude and
        // longitude to give. Easting 1549999.9 is 0.1 m outside the inverse region, so it has a
        // grid text but an empty angle text.
        std::string text = "old";
        FormatMapPosition(c.p, c.system, c.format, c.absolute, text);
        EXPECT_EQ(text, c.text) << int(c.system) << " " << int(c.format);
        // Lives for one turn of the loop, so the next case starts with the previous separator
        // again.
        DecimalSeparatorScope comma(',');
        FormatMapPosition(c.p, c.system, c.format, c.absolute, text);
        EXPECT_EQ(text, c.text) << "with ','";
    }
}

TEST(KMapMath, Names)
{
    std::string t;
    // Codes beyond 2 fall back to NZMG. Code 2 is WGS84 as a datum name but NZGD2000 as a
    // coordinate system name, so one list cannot serve both.
    const std::pair<uint8_t, const char*> datums[] = {{0, "NZMG"}, {1, "NZGD49"}, {2, "WGS84"},
                                                      {3, "NZMG"}, {255, "NZMG"}};
    for (const auto& [code, name] : datums) {
        DatumName(code, t);
        EXPECT_EQ(t, name);
    }
    const std::pair<uint8_t, const char*> systems[] = {{0, "NZMG Easting, Northing"},
                                                       {1, "NZGD49 Lat/Long"},
                                                       {2, "NZGD2000 Lat/Long"},
                                                       {3, "NZMG Easting, Northing"}};
    for (const auto& [code, name] : systems) {
        CoordSystemName(code, t);
        EXPECT_EQ(t, name);
    }
}

// Angle texts both ways: each text reads back as the value it shows.
TEST(KMapMath, AngleTextsBothWays)
{
    const struct {
        // 0 is decimal degrees, 1 is degrees and decimal minutes, 2 is degrees, minutes and
        // decimal seconds.
        uint8_t format;
        // -1 takes the default of the format: 8 decimals for degrees, 5 for minutes, 2 for
        // seconds.
        int32_t decimals;
        double value;
        const char* text;
        // Differs from value where rounding changed it: 41.99999999 is shown as "42 00 00.00" and
        // reads back as 42.
        double readBack; // the value the text shows
    } cases[] = {
        {2, -1, -41.5, "-41 30 00.00", -41.5},
        {1, -1, 41.25, "41 15.00000", 41.25},
        {0, 3, 41.25, "41.250", 41.25},
        {0, -1, 173.25, "173.25000000", 173.25},
        {2, -1, -41.51, "-41 30 36.00", -41.51},
        {1, -1, 5.1, "5 06.00000", 5.1},
        {2, -1, 41 + 1 / 60.0 + 5.5 / 3600, "41 01 05.50", 41 + 1 / 60.0 + 5.5 / 3600},
        // Carries: the last field is rounded first.
        {2, -1, 41.99999999, "42 00 00.00", 42},
        {1, -1, 41.9999999999, "42 00.00000", 42},
        {2, 0, 41.5 + 59.6 / 3600, "41 31 00", 41 + 31 / 60.0},
        {2, -1, 41 + 9.999999 / 60, "41 10 00.00", 41 + 10 / 60.0},
        {1, -1, -172.99999999999, "-173 00.00000", -173},
        // Between -1 and 0 the sign stays.
        {1, -1, -0.5, "-0 30.00000", -0.5},
        {2, -1, -0.5, "-0 30 00.00", -0.5},
        {0, -1, -0.5, "-0.50000000", -0.5},
        {2, 1, -0.01, "-0 00 36.0", -0.01},
        {1, 2, -0.0000001, "0 00.00", 0},
        {1, -1, 0, "0 00.00000", 0},
    };
    // With no decimals, 41.5 + 59.6 / 3600 is 41 30 59.6; the seconds round to 60 and carry,
    // giving "41 31 00" and not "41 30 60". For -0.5 the whole degrees are 0, so the minus has to
    // be written separately. -0.0000001 rounds to zero in every field and loses its sign.
    for (const auto& c : cases) {
        std::string text;
        FormatAngle(c.format, c.decimals, text, c.value);
        EXPECT_EQ(text, c.text) << int(c.format) << " " << c.value;
        EXPECT_NEAR(ParseAngle(text), c.readBack, 1e-12) << text;
        DecimalSeparatorScope comma(',');
        FormatAngle(c.format, c.decimals, text, c.value);
        EXPECT_EQ(text, c.text) << "with ','";
        EXPECT_NEAR(ParseAngle(text), c.readBack, 1e-12) << text << " with ','";
    }
}

TEST(KMapMath, ParseAngleTexts)
{
    // A leading minus covers the whole angle: "-41 30 36" is -(41 + 30 / 60 + 36 / 3600) = -41.51,
    // and "-0 30" is -0.5 although its degrees are zero. A minus on a later field counts within
    // the sum, so "41 -30" is 41 - 0.5 = 40.5.
    const struct {
        const char* text;
        double value;
    } good[] = {
        {"41 30", 41.5},     {"-41 30 36", -41.51}, {"  41.5  ", 41.5}, {"-0 30", -0.5},
        {"+0 30", 0.5},      {"0 30", 0.5},         {"41  30   36", 41.51},
        {"-1 30", -1.5},     {"41 30.5", 41 + 30.5 / 60}, {"41 -30", 40.5},
        {"173.25", 173.25},  {"1e2", 100},
    };
    for (const auto& g : good)
        EXPECT_NEAR(ParseAngle(g.text), g.value, 1e-12) << g.text;

    // Among these are a fourth field, a sign apart from its number, and words or hex that a C
    // parser would take. Overflow is refused within one number, as in "1e400", and also when it
    // first appears in the sum: 1.79e308 + 1e308 / 60 exceeds the largest double.
    const char* bad[] = {"", "   ", "abc", "41 x", "41 30 x", "41 30 36 7", "- 41", "41,5",
                         "inf", "nan", "0x10", "1e400", "1e3088", "41 30 1e308 1e308", "1.79e308 1e308"};
    for (const char* b : bad)
        EXPECT_THROW(ParseAngle(b), EAngleConvertError) << b;

    // Even when ',' is the configured separator, the point stays the decimal sign and the comma is
    // refused, as it divides the two halves of a pair.
    DecimalSeparatorScope comma(',');
    EXPECT_EQ(ParseAngle("41.5"), 41.5);
    EXPECT_THROW(ParseAngle("41,5"), EAngleConvertError);
}

TEST(KMapMath, PairTexts)
{
    const struct {
        const char* text;
        // As angles, each half may carry minutes and seconds. Otherwise each half is one plain
        // number, so "41 30,173" is refused.
        bool asAngles;
        bool ok;
        double first, second;
    } cases[] = {
        {"-41 30,173 15", true, true, -41.5, 173.25},
        {"-41.5,173.25", true, true, -41.5, 173.25},
        {" -41 30 , 173 15 ", true, true, -41.5, 173.25},
        {"-41 30,173 x", true, false, 0, 0},
        {"-41 30", true, false, 0, 0},
        {"2510000.5,6023150.25", false, true, 2510000.5, 6023150.25},
        {"2510000", false, false, 0, 0},
        {"1,2,3", false, false, 0, 0},
        {"1,", false, false, 0, 0},
        {",2", false, false, 0, 0},
        {"41 30,173", false, false, 0, 0},
        {"1e3088,1", false, false, 0, 0},
    };
    for (const auto& c : cases) {
        for (char sep : {'.', ','}) {
            DecimalSeparatorScope scope(sep);
            double a = 0, b = 0;
            EXPECT_EQ(ParseCoordPair(c.text, a, b, c.asAngles), c.ok) << c.text << " " << sep;
            // The numbers are compared on success alone; the zeros in the refused rows are not
            // checked.
            if (c.ok) {
                EXPECT_NEAR(a, c.first, 1e-12) << c.text;
                EXPECT_NEAR(b, c.second, 1e-12) << c.text;
            }
            // ParseNumberPair has to accept and refuse the same texts as ParseCoordPair does for
            // plain numbers.
            if (!c.asAngles) {
                EXPECT_EQ(ParseNumberPair(c.text, a, b), c.ok) << c.text << " " << sep;
            }
        }
    }

    std::string text;
    // The flag set to true drops the minus of the latitude; the next call, with false, keeps it.
    FormatLatLong(0, true, text, -41.5, 173.25);
    EXPECT_EQ(text, "41.50000000,173.25000000");
    FormatLatLong(2, false, text, -41.5, 173.25);
    EXPECT_EQ(text, "-41 30 00.00,173 15 00.00");
    DecimalSeparatorScope comma(',');
    FormatLatLong(1, false, text, -0.5, 173.25);
    EXPECT_EQ(text, "-0 30.00000,173 15.00000");
    double lat, lon;
    ASSERT_TRUE(ParseCoordPair(text, lat, lon, true));
    // Exact, because 30 / 60 and 15 / 60 are 0.5 and 0.25, which a double holds without rounding.
    // The minus on the zero degrees is what carries the sign through the text.
    EXPECT_EQ(lat, -0.5);
    EXPECT_EQ(lon, 173.25);
}
