// Geometry of the sample map on the map grid: the extracts' positions projected onto NZMG, lines
// thinned for the coarse levels, cut into cells, and packed as shape records in the most compact
// point encoding that holds them.
//
//     std::vector<TKMapPoint> ring;
//     if (ProjectToMapGrid(sourceRing.Points, ring)) {
//         auto coarse = ThinRing(ring, 1500);
//         auto pieces = ClipPolygonToRect(ring, cell);
//     }
//     TSampleShapeBuilder b;
//     b.AddLine(skPolygon, pieces[0]);
//     std::vector<uint8_t> rec = b.Build(encoding); // encoding chosen by b.BestEncoding()
//
// All positions are map units (decimetres of the New Zealand Map Grid).
#pragma once

#include "mapengine/geometry/KMapTypes.h"
#include "mapengine/geometry/KShapePoints.h"
#include "tools/SampleSources.h"

#include <cstdint>
#include <string>
#include <vector>

using TMapPolyline = std::vector<TKMapPoint>;

// NZGD2000 longitude and latitude to the map grid (through NZGD49), rounded to map units.
// False when the position lies outside the grid's region.
bool GeoToMapGrid(TGeoPoint P, TKMapPoint& Out);
// The inverse, back to NZGD2000; false outside the grid's region.
bool MapGridToGeo(double Easting, double Northing, TGeoPoint& Out);
// Every point projected; false (Out unspecified) when any point lies outside the region.
bool ProjectToMapGrid(const std::vector<TGeoPoint>& Points, TMapPolyline& Out);

TKMapRect BoundsOfPoints(const TMapPolyline& Points);

// Douglas–Peucker: the points kept are within Tolerance of the line. A polyline keeps its ends;
// a ring (last point joining the first, which is not repeated) answers fewer than 3 points when
// it is no wider than Tolerance.
TMapPolyline ThinPolyline(const TMapPolyline& Points, double Tolerance);
TMapPolyline ThinRing(const TMapPolyline& Ring, double Tolerance);

// The pieces of a polyline inside Rect (edges included), in order.
std::vector<TMapPolyline> ClipPolylineToRect(const TMapPolyline& Points, const TKMapRect& Rect);
// A ring cut to Rect (Sutherland–Hodgman): one ring, empty when nothing is left. Where the ring
// leaves the rectangle the result runs along its edges, so fills stay right.
TMapPolyline ClipPolygonToRect(const TMapPolyline& Ring, const TKMapRect& Rect);

// The water of Rect as one ring for an even-odd fill: Rect's outline, then each land piece (a
// ring inside Rect, none overlapping another) reached from Rect's top-left corner along the top
// edge and straight down, and left the same way back, so that the joins cancel out. Empty when
// the pieces cover Rect.
TMapPolyline SeaInRect(const TKMapRect& Rect, const std::vector<TMapPolyline>& LandPieces);

// A shape record put together part by part. Line parts (polygons and polylines) are packed in
// the encoding given to Build; long steps are split so that every encoding can hold them.
class TSampleShapeBuilder {
public:
    void AddLine(uint8_t Kind, const TMapPolyline& Points);
    // A text point (kind 5): the anchor, a marker, and the text on the side Position (0..8).
    void AddText(const TKMapPoint& Anchor, const std::string& Text, uint8_t Position,
                 uint8_t MarkerShape, uint8_t MarkerSize);
    bool Empty() const { return FParts.empty(); }
    // The encoding whose line data take the fewest bytes (absolute on a tie).
    TKPointEncoding BestEncoding() const;
    std::vector<uint8_t> Build(TKPointEncoding Encoding) const;

private:
    struct TPart {
        uint8_t Kind;
        TMapPolyline Points;       // line parts
        std::vector<uint8_t> Data; // text parts, as stored
        TKMapRect Bounds;
    };
    std::vector<TPart> FParts;
};

// The line packed in Encoding; Count receives the number of points stored.
std::vector<uint8_t> EncodeLinePoints(const TMapPolyline& Points, TKPointEncoding Encoding,
                                      int32_t& Count);
