// The relief image of the sample map: the shaded relief, which comes on a grid of longitude and
// latitude, resampled onto the map grid through the inverse projection, tinted over land and
// laid flat over the sea, and cut into the ortho-photo sheets.
//
//     TSampleLandMask land(coast, 0.002, west, east, south, north);
//     TSampleReliefPicture picture(relief, land, TKMapRect{...});
//     for (const TSampleSheet& s : PlanSheets("NI", northLand, 100000))
//         bytes = MakeSheetFile(s, picture, 1000);
#pragma once

#include "mapengine/geometry/KMapTypes.h"
#include "tools/SampleSources.h"

#include <cstdint>
#include <string>
#include <vector>

// Land or water on a grid of longitude and latitude, filled row by row from the coast rings
// (a cell is land when an odd number of rings hold its centre).
class TSampleLandMask {
public:
    TSampleLandMask(const std::vector<TSampleRing>& Rings, double StepDegrees, double West,
                    double East, double South, double North);
    bool IsLand(TGeoPoint P) const;

private:
    double FStep, FWest, FSouth;
    int32_t FColumns = 0, FRows = 0;
    std::vector<uint8_t> FCells; // row 0 in the south
};

// Map-grid positions to NZGD2000 through the project's inverse projection, computed on nodes a
// few kilometres apart over Bounds and interpolated between them (the projection bends far too
// little over a node's span for the difference to show).
class TSampleGridToGeo {
public:
    TSampleGridToGeo(const TKMapRect& Bounds, MapUnit NodeSpacing);
    // False outside Bounds or where the projection failed at a neighbouring node.
    bool Convert(double Easting, double Northing, TGeoPoint& Out) const;

private:
    TKMapRect FBounds;
    double FSpacing;
    int32_t FColumns = 0, FRows = 0;
    std::vector<TGeoPoint> FNodes; // row 0 at Bounds.Bottom
    std::vector<uint8_t> FValid;
};

constexpr uint32_t SampleSeaColour = 0xC8DCEB;   // 0x00RRGGBB of the sheets' sea
constexpr uint32_t SampleTransparent = 0xFF00FF; // never drawn by the sheets

// The picture the sheets are cut from: a colour at every map-grid position, for a pixel of
// PixelSize map units.
class TSampleReliefPicture {
public:
    TSampleReliefPicture(const TSampleRelief& Relief, const TSampleLandMask& Land,
                         const TKMapRect& Bounds);
    // The land's colour runs out past the coast by about two pixels, fading into the sea's:
    // the map draws its own sea over the sheets, so the coast is the vector one, and the JPEG
    // tiles get no hard edge to ring at. Pale (0..1) mixes the relief with the flat land tint
    // of the vector map.
    uint32_t ColourAt(double Easting, double Northing, double PixelSize, double Pale = 0) const;

private:
    double Grey(TGeoPoint P) const;

    const TSampleRelief& FRelief;
    const TSampleLandMask& FLand;
    TSampleGridToGeo FToGeo;
};

// The flat tint of land in the vector map, 0x00RRGGBB, which the relief fades into.
constexpr uint32_t SampleLandTint = 0xEEE8CD;

struct TSampleSheet {
    std::string FileName; // "NIOPSheet1.CMI"
    TKMapRect Bounds;
};

// Six sheets over an island, cut so that each holds a sixth of its land: three bands from the
// north, each split in two at the middle of its land, every sheet as wide as its half of the
// band's land and Margin more. Numbered from the north-west, row by row:
// "<Prefix>OPSheet1.CMI" to "<Prefix>OPSheet6.CMI". LandSamples are map-grid positions on land
// spread evenly over the island.
std::vector<TSampleSheet> PlanSheets(const std::string& Prefix, std::vector<TKMapPoint> LandSamples,
                                     MapUnit Margin);
// The compiled image file of one sheet: 2 x 2 tiles of four levels each (the largest at
// PixelSize map units a pixel, split in 2 x 2 sub-tiles, then each half as fine), and two
// overviews. The two finest levels are paler, so that on the closest views the relief fades
// into the land tint before the sheets stop.
std::vector<uint8_t> MakeSheetFile(const TSampleSheet& Sheet, const TSampleReliefPicture& Picture,
                                   double PixelSize);
