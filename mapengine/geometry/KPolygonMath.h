#pragma once

// Areas, lengths and hit tests on the point lists of shape records.
//
//     double m2 = EncodedPolygonArea(GetShapePartData(rec, 1), count, peByteSteps);
//     bool hit = PointInEncodedPolygon(data, count, {x, y}, encoding);
//
// Points are packed little-endian lists as records store them, at any alignment (a TKMapPoint
// array will do); routines that take an encoding read the list in it, the others read absolute
// points. Areas are in square metres and lengths in metres; distances of the searches are in
// map units. Nothing here allocates, and only ReversePoints changes its input.

#include "mapengine/geometry/KMapTypes.h"
#include "mapengine/geometry/KShapeRecord.h"

#include <cstdint>

// Signed shoelace area, positive counter-clockwise (north up); 0 for fewer than 3 points.
double PolygonArea(const void* Points, int32_t Count, bool Absolute);
double EncodedPolygonArea(const void* Points, int32_t Count, TKPointEncoding Encoding);
double PolylineLength(const void* Points, int32_t Count, bool Closed);
// Kinds 1 (closed), 2 and 8 (after the name head) of a record, read as absolute points.
double ShapeLineLength(const TKShapeRecord* Rec);

// Crossing parity with half-open edges: on the left and bottom edges of an axis-parallel
// rectangle is inside, on its right and top edges outside.
bool PointInEncodedPolygon(const void* Points, int32_t Count, const TKMapPoint& Point,
                           TKPointEncoding Encoding);
// Within Width div 2 of a segment; the closing side of a polygon is not tested.
bool PointNearEncodedPolyline(const void* Points, int32_t Count, const TKMapPoint& Point,
                              int32_t Width, TKPointEncoding Encoding);

// The first segment (from 1) at least MinLength long when MinLength > 0, else the first of the
// longest; Length its length.
int32_t FindLongestSegment(const void* Points, int32_t Count, double& Length, double MinLength);
// False, and nothing done, for fewer than two points.
bool ReversePoints(void* Points, int32_t Count);

// The vertex (from 1) of a kind 1 to 3 part nearest to Point: ties go to the last vertex, then
// to the lowest index. 0 for a part out of range, another kind or no points.
int32_t NearestShapeVertex(const TKShapeRecord* Rec, int32_t Part, const TKMapPoint& Point,
                           TKMapPoint& Vertex, double& Distance);
// The segment (from 1) nearest to Point; a later one wins only when strictly nearer. Closed adds
// the side from the last point to the first.
int32_t NearestSegmentIndex(const void* Points, int32_t Count, const TKMapPoint& Point,
                            bool Closed);
// The vertex (from 1) at Point within Tolerance, 0 when none. Offset is the distance along the
// segment from that vertex: positive toward the next one, negative toward the previous one.
int32_t LocatePointOnPolyline(const void* Points, int32_t Count, const TKMapPoint& Point,
                              double Tolerance, double& Offset);
