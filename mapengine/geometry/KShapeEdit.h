#pragma once

// Editing a shape record in place: moving, scaling and turning one part, its vertices and its
// text. The record stays valid after every call; a routine that needs more room refuses when
// Capacity (the byte size of the buffer holding the record) is too small, and the owner grows
// the buffer and tries again. Parts are kept where they are; data lying after the edited part
// moves with the size change and its offsets follow.
//
//     if (!InsertShapeVertex(rec, capacity, 1, p, -1)) {
//         buf.resize(capacity += 400);    // the owner grows, then retries
//         InsertShapeVertex(buf.data(), capacity, 1, p, -1);
//     }
//
// Points of kinds 1 to 3 are taken as absolute (encoding 0): only compiled map data is
// encoded, and it is drawn, not edited.

#include "mapengine/geometry/KShapeRecord.h"

#include <cstddef>
#include <string>

// Nothing happens for a part out of range. Kinds 1 to 3, 9 and the points of 7 move, as do the
// anchor of 5, the rectangle of 4 and the bounds of every part.
void OffsetShapePart(TKShapeRecord* Rec, int32_t Part, MapUnit DX, MapUnit DY, bool UpdateRecord);
void ScaleShapePart(TKShapeRecord* Rec, int32_t Part, const TKMapPoint& Origin, double ScaleX,
                    double ScaleY, bool UpdateRecord);
// Angle in radians, counter-clockwise. TurnText also turns the text angle of kinds 5 and 6;
// KeepTextPosition leaves their anchor where it is.
void RotateShapePart(TKShapeRecord* Rec, int32_t Part, const TKMapPoint& Centre, double Angle,
                     bool UpdateRecord, bool TurnText, bool KeepTextPosition);

// Vertex Index (from 1) of a kind 1 to 3 part; true when the point changed.
bool MoveShapeVertex(TKShapeRecord* Rec, int32_t Part, int32_t Index, const TKMapPoint& Point);
// Kinds 1 to 3 at 0-based Index (the end when Index < 0 or past the last point), kind 7 always
// at the end of its last sub-polygon.
bool InsertShapeVertex(TKShapeRecord* Rec, size_t Capacity, int32_t Part, const TKMapPoint& Point,
                       int32_t Index);
bool InsertVertexAtNearestSegment(TKShapeRecord* Rec, size_t Capacity, int32_t Part,
                                  const TKMapPoint& Point);
// Vertex Index (from 1) of a kind 1 to 3 part.
bool DeleteShapeVertex(TKShapeRecord* Rec, int32_t Part, int32_t Index);
// The nearest vertex, when it lies strictly within Tolerance.
bool DeleteNearestVertex(TKShapeRecord* Rec, int32_t Part, const TKMapPoint& Point,
                         double Tolerance);

// The text of a kind 5 or 6 part.
bool SetShapePartText(TKShapeRecord* Rec, size_t Capacity, int32_t Part, const std::string& Text);

// A kind 5 or 6 part shorter than its 12-byte head is extended to it with zero bytes; false
// when Capacity has no room for that (or for a part out of range or of another kind).
bool EnsureTextPartHead(TKShapeRecord* Rec, size_t Capacity, int32_t Part);
