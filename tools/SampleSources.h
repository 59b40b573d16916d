// Readers of the sample map's source extracts in data/sources/ (their formats are described in
// data/sources/README.md): coast rings with their level, river lines, contour lines with their
// height, places with population, peaks with height, and the shaded relief image.
//
//     std::vector<TSampleRing> coast;
//     std::string err = ReadSampleRings(dir + "/coast.txt", coast);
//     if (!err.empty())
//         throw std::runtime_error(err); // "…/coast.txt, line 12: …"
//
// Positions are longitude and latitude (NZGD2000) in decimal degrees, as the extracts hold them.
// Each Parse… reads a whole text and each Read… a whole file; both answer an error text naming
// the line, empty on success, and leave the output empty on failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TGeoPoint {
    double Lon = 0;
    double Lat = 0;

    friend bool operator==(const TGeoPoint&, const TGeoPoint&) = default;
};

// A closed ring: the last point joins back to the first, which is not repeated. Levels are
// GSHHG's: 1 land, 2 lake, 3 island in a lake, 4 pond on such an island.
struct TSampleRing {
    int32_t Level = 0;
    std::vector<TGeoPoint> Points;
};

// An open polyline (a river) with its GSHHG river level.
struct TSampleLine {
    int32_t Level = 0;
    std::vector<TGeoPoint> Points;
};

// A contour line (open or closed) at a height in metres.
struct TSampleContour {
    int32_t Height = 0;
    std::vector<TGeoPoint> Points;
};

// A populated place; Population 0 means not known.
struct TSamplePlace {
    TGeoPoint Pos;
    int64_t Population = 0;
    std::string Name; // UTF-8
};

// A height point in metres; Name may be empty.
struct TSamplePeak {
    TGeoPoint Pos;
    int32_t Height = 0;
    std::string Name; // UTF-8
};

// An 8-bit grey image with the outer edges of its pixels in degrees; rows run north to south.
struct TSampleRelief {
    int32_t Width = 0;
    int32_t Height = 0;
    double West = 0, East = 0, South = 0, North = 0;
    std::vector<uint8_t> Pixels; // Width * Height

    uint8_t Pixel(int32_t X, int32_t Y) const { return Pixels[size_t(Y) * size_t(Width) + X]; }
};

std::string ParseSampleRings(std::string_view Text, std::vector<TSampleRing>& Rings);
std::string ParseSampleLines(std::string_view Text, std::vector<TSampleLine>& Lines);
std::string ParseSampleContours(std::string_view Text, std::vector<TSampleContour>& Contours);
std::string ParseSamplePlaces(std::string_view Text, std::vector<TSamplePlace>& Places);
std::string ParseSamplePeaks(std::string_view Text, std::vector<TSamplePeak>& Peaks);
std::string ParseSampleRelief(std::string_view Data, TSampleRelief& Relief);

std::string ReadSampleRings(const std::string& FileName, std::vector<TSampleRing>& Rings);
std::string ReadSampleLines(const std::string& FileName, std::vector<TSampleLine>& Lines);
std::string ReadSampleContours(const std::string& FileName, std::vector<TSampleContour>& Contours);
std::string ReadSamplePlaces(const std::string& FileName, std::vector<TSamplePlace>& Places);
std::string ReadSamplePeaks(const std::string& FileName, std::vector<TSamplePeak>& Peaks);
std::string ReadSampleRelief(const std::string& FileName, TSampleRelief& Relief);

// Whether P lies inside the ring (even-odd rule; a point on an edge may fall either way).
bool RingContains(const TSampleRing& Ring, TGeoPoint P);
