#pragma once

// Shape records on a canvas, steered by a draw context.
//
//     ApplyPenAndBrush(...);                 // the caller sets pen, brush and font
//     dc.PartRect = ...;                     // set per part by DrawShapeRecord
//     int parts = DrawShapeRecord(rec, dc, label);
//
// Long polygons and polylines are clipped to the screen rectangle point by point while they are
// decoded, into the context's shared point buffer: a polygon that leaves the screen runs along
// its corners, so fills stay right and no coordinate drawn lies far outside the screen; a
// polyline is drawn in one piece per visit to the screen. A full buffer is drawn and the next
// piece goes on from its last point (a polygon is then drawn as its outline). Nothing here
// allocates or raises; pen, brush and font are only changed for a moment and restored.

#include "mapengine/objects/KDrawContext.h"
#include "mapengine/geometry/KShapeRecord.h"

#include <string>

// Number of parts drawn.
int32_t DrawShapeRecord(const TKShapeRecord* Rec, TKDrawContext& Context, const std::string& Label);
// Number of text and icon parts drawn (the labels' second pass).
int32_t DrawShapeLabels(const TKShapeRecord* Rec, TKDrawContext& Context, const std::string& Label);
// A polygon (1), polyline (2) or named thick line (8) in the context's point encoding; Width is
// the named line's width in map units.
bool DrawClippedLine(const void* Points, int32_t Count, uint8_t Kind, TKDrawContext& Context,
                     const std::string& Label, int32_t Width);
// The same reading the points in Encoding.
bool DrawClippedLineIn(const void* Points, int32_t Count, TKPointEncoding Encoding, uint8_t Kind,
                       TKDrawContext& Context, const std::string& Label, int32_t Width);
// Data holds DataLength bytes.
bool DrawMultipartPolygon(const TKShapePart* PartHeader, const uint8_t* Data, uint32_t DataLength,
                          TKDrawContext& Context);
bool DrawTextPart(const uint8_t* Data, uint32_t DataLength, uint8_t Kind, TKDrawContext& Context);
bool DrawIconOrTextPart(const TKShapePart* PartHeader, const uint8_t* Data, TKDrawContext& Context,
                        const std::string& Label);

// The clipper's regions around the screen rectangle, clockwise from the top left (1 top-left,
// 2 top, 3 top-right, 4 right, 5 bottom-right, 6 bottom, 7 bottom-left, 8 left), for points
// outside it or on its border; corners 1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left.
int32_t ScreenRegionOf(const TRect& ScreenRect, const TPoint& P);
bool IsCornerRegion(int32_t Region);
int32_t RegionDistance(int32_t A, int32_t B);
int32_t CornerBeforeCornerRegion(int32_t RegionA, int32_t RegionB);
int32_t CornerBetweenEdgeRegions(int32_t RegionA, int32_t RegionB);
// The screen corners (1 to 4) a polygon passes between a point in A's region and one in B's,
// in order: at most two. Corners repeating the last buffered point are left out by the clipper.
int32_t CornersBetween(const TRect& ScreenRect, const TPoint& A, const TPoint& B,
                       int32_t Corners[2]);
