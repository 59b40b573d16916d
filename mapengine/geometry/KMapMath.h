#pragma once

// Positions between the three systems the user sees: NZMG easting and northing, and latitude
// and longitude on NZGD49 or NZGD2000; and positions as text, both ways.
//
//     double e, n;
//     LatLongToNZMG(e, n, -41, 173);                        // metres: 2510000, 6023150
//     TKMapPoint p{RoundHalfEven(e * 10), RoundHalfEven(n * 10)};
//     std::string text;
//     FormatMapPosition(p, mptNZGD49, 1, false, text);      // "-41 00.00000,173 00.00000"
//     double lat, lon;
//     ParseCoordPair(text, lat, lon, true);                 // -41, 173
//
// Every stored position is an NZMG map point; latitudes and longitudes are degrees (south
// negative, east positive, longitudes may pass 180) and exist only on the way to and from the
// screen. No state: every routine is a plain function. The routines that answer bool answer
// false outside their region and for a result that is not finite, and leave their outputs
// unspecified then.
//
// Position texts always use "." as the decimal point, whatever the locale says, so that a pair
// "lat,long" can always be split at its comma.

#include "itemframework/text/KCGeometry.h"
#include "mapengine/geometry/KMapTypes.h"

#include <cstdint>
#include <stdexcept>
#include <string>

enum TMapPosTypes : uint8_t { mptNE = 0, mptNZGD49 = 1, mptNZGD2000 = 2 };

// Raised by ParseAngle for a part that is no number (or a value that is not finite).
class EAngleConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The NZMG inverse is computed inside this rectangle only, edges included.
inline constexpr TKMapRect NZMGRegionRect{15500000, 69800000, 32700000, 51000000};

// The geographic positions the projection and the datum shifts accept, in whole degrees as
// Left (west), Top (north), Right (east), Bottom (south); the graticule clamps with them too.
inline constexpr TKMapRect NZLatLongLimits{163, -32, 181, -49};

// The New Zealand Map Grid, on the International 1924 semi-major axis.
inline constexpr double NZMGSemiMajor = 6378388.0;
inline constexpr double NZMGOriginLat = -41.0;
inline constexpr double NZMGOriginLong = 173.0;
inline constexpr double NZMGOriginLongRad = 3.019419605950190168;
inline constexpr double NZMGFalseNorthing = 6023150.0;
inline constexpr double NZMGFalseEasting = 2510000.0;
// Degrees to the series unit of 1e5 arc-seconds.
inline constexpr double NZMGLatUnit = 0.036;
inline constexpr double DegPerRad = 57.295779513082320877;

// Latitude to isometric latitude.
inline constexpr double NZMG_A[10] = {0.6399175073, -0.1358797613, 0.063294409, -0.02526853,
                                      0.0117879,    -0.0055161,    0.0026906,   -0.001333,
                                      0.00067,      -0.00034};
// Isometric latitude back to latitude.
inline constexpr double NZMG_D[9] = {1.5627014243, 0.5185406398, -0.03333098,
                                     -0.1052906,   -0.0368594,   0.007317,
                                     0.0122,       0.00394,      -0.0013};
inline constexpr TKComplex NZMG_B[6] = {{0.7557853228, 0},          {0.249204646, 0.003371507},
                                        {-0.001541739, 0.04105856}, {-0.10162907, 0.01727609},
                                        {-0.26623489, -0.36249218}, {-0.6870983, -1.1651967}};
inline constexpr TKComplex NZMG_C[6] = {{1.3231270439, 0},          {-0.577245789, -0.007809598},
                                        {0.508307513, -0.112208952}, {-0.15094762, 0.18200602},
                                        {1.01418179, 1.64497696},    {1.9660549, 2.5127645}};

// The two ellipsoids of the datum shift and the translation from NZGD49 to NZGD2000.
inline constexpr double Intl1924SemiMajor = 6378388.0;
inline constexpr double Intl1924SemiMinor = 6356911.946;
inline constexpr double GRS80SemiMajor = 6378137.0;
inline constexpr double GRS80SemiMinor = 6356752.3141;
inline constexpr double NZGD49ShiftX = 54.4;
inline constexpr double NZGD49ShiftY = -20.1;
inline constexpr double NZGD49ShiftZ = 183.1;

// "NZGD49" for 1, "WGS84" for 2, "NZMG" otherwise.
void DatumName(uint8_t Code, std::string& Text);
// "NZGD49 Lat/Long", "NZGD2000 Lat/Long", or "NZMG Easting, Northing" for every other value.
void CoordSystemName(uint8_t System, std::string& Text);

// Format 0: decimal degrees (8 decimals by default); 1: degrees and decimal minutes
// ("-41 30.00000"); 2: degrees, minutes and seconds ("-41 30 00.00"). A negative Decimals takes
// the format's default. The last field is rounded first and carries into the fields before it,
// and the sign stays on the degrees, also for values between -1 and 0 ("-0 30.00000").
void FormatAngle(uint8_t Format, int32_t Decimals, std::string& Text, double Value);

// "41 30" is 41.5, "-41 30 36" is -41.51, "-0 30" is -0.5: degrees, then optional minutes and
// seconds separated by blanks, each a plain number; a leading "-" on the degrees makes the whole
// angle negative. Raises EAngleConvertError for a part that is no number.
double ParseAngle(const std::string& Text);

// Latitude, "," and longitude by FormatAngle at the format's default decimals; Absolute drops
// both signs.
void FormatLatLong(uint8_t Format, bool Absolute, std::string& Text, double Lat, double Long);

// "-41 30,173 15": First is the text before the first ",", Second the text after it, read as
// angles (AsAngles) or plain numbers. False without a comma or for a part that does not read.
bool ParseCoordPair(const std::string& Text, double& First, double& Second, bool AsAngles);
bool ParseNumberPair(const std::string& Text, double& First, double& Second);

// The position as the user sees it in System (above 2 counts as mptNE): easting and northing in
// metres with one decimal, or latitude and longitude by FormatLatLong. Empty outside
// NZMGRegionRect for the lat/long systems, or when a conversion fails.
void FormatMapPosition(TKMapPoint Point, uint8_t System, uint8_t Format, bool Absolute,
                       std::string& Text);

// NZMG in metres from latitude and longitude in degrees; a northern latitude is read as
// southern. False outside NZLatLongLimits.
bool LatLongToNZMG(double& Easting, double& Northing, double Lat, double Long);
// False outside NZMGRegionRect.
bool NZMGToLatLong(double& Lat, double& Long, double Easting, double Northing);

// Earth-centred coordinates in metres on an ellipsoid; angles in radians.
bool GeodeticToGeocentric(double& X, double& Y, double& Z, double Lat, double Long, double Height,
                          double SemiMajor, double SemiMinor);
// Bowring's formula in one step; the longitude comes out in (-pi, pi].
bool GeocentricToGeodetic(double& Lat, double& Long, double& Height, double X, double Y, double Z,
                          double SemiMajor, double SemiMinor);
bool ShiftGeocentric(double& X, double& Y, double& Z, double dX, double dY, double dZ);

// The three-parameter shift between the datums; degrees and metres. A northern latitude is read
// as southern; false outside NZLatLongLimits. The longitude stays on the input's side of 180.
bool NZGD49ToNZGD2000(double& OutLat, double& OutLong, double& OutHeight, double Lat, double Long,
                      double Height);
bool NZGD2000ToNZGD49(double& OutLat, double& OutLong, double& OutHeight, double Lat, double Long,
                      double Height);
