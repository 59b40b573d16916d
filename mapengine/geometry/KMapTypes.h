// Map coordinates: integer decimetres of the New Zealand Map Grid (NZMG).
//
//     TKMapPoint p{25100000, 60231500};           // easting, northing
//     TKMapRect r{p.x, p.y, p.x + 10, p.y - 10};  // north up: Top >= Bottom
//     if (IsEmptyMapRect(r)) ...                   // no extent yet
//
// Both are plain values laid out as the map files store them (8 and 16 bytes, little-endian
// words), so they may be copied into and out of file buffers field by field.
#pragma once

#include <cstdint>

using MapUnit = int32_t;

struct TKMapPoint {
    MapUnit x = 0; // easting
    MapUnit y = 0; // northing

    friend bool operator==(const TKMapPoint&, const TKMapPoint&) = default;
};

struct TKMapRect {
    MapUnit Left = 0;
    MapUnit Top = 0;
    MapUnit Right = 0;
    MapUnit Bottom = 0;

    friend bool operator==(const TKMapRect&, const TKMapRect&) = default;
};

static_assert(sizeof(TKMapPoint) == 8 && sizeof(TKMapRect) == 16);

inline constexpr TKMapRect EmptyMapRect{-1, -1, -1, -1};

inline constexpr bool IsEmptyMapRect(const TKMapRect& R)
{
    return R == EmptyMapRect;
}

// Rectangle routines of the map grid. None changes its inputs; edges are inclusive. Arithmetic
// is done in 64 bits and cut back to 32, so extreme coordinates wrap instead of overflowing.

// (Left + width div 2, Bottom + height div 2), quotients truncated toward zero.
TKMapPoint MapRectCenter(const TKMapRect& Rect);
// Top and Bottom exchanged: between map (north up) and screen order.
TKMapRect FlipRectVertically(const TKMapRect& Rect);
MapUnit MapRectWidth(const TKMapRect& Rect);  // Right - Left
MapUnit MapRectHeight(const TKMapRect& Rect); // Top - Bottom
// Corners ordered north up; with EnsureNonEmpty a zero width or height becomes 1.
TKMapRect NormalizeMapRect(const TKMapRect& Src, bool EnsureNonEmpty);
// Inclusive: on the edges counts; else all four comparisons are strict.
bool PointInMapRect(const TKMapRect& Rect, const TKMapPoint& Point, bool Inclusive);
// Each edge of Rect clamped into Bounds.
TKMapRect ClampMapRect(const TKMapRect& Rect, const TKMapRect& Bounds);
// The closed rectangles share a point (touching edges count).
bool MapRectsOverlap(const TKMapRect& A, const TKMapRect& B);
TKMapRect InflateMapRect(const TKMapRect& Rect, MapUnit Delta);
// EmptyMapRect stays empty.
TKMapRect OffsetMapRect(const TKMapRect& Rect, MapUnit DX, MapUnit DY);
// EmptyMapRect gives the point's own rectangle.
TKMapRect ExtendMapRect(const TKMapRect& Rect, const TKMapPoint& Point);
// An EmptyMapRect operand yields the other.
TKMapRect UnionMapRects(const TKMapRect& A, const TKMapRect& B);
// Cell (Column, Row) of a Columns x Rows grid over Rect, counting from 1 and rows from the top,
// corners rounded half to even; Rect itself for a one-cell grid or a cell outside the grid.
TKMapRect MapGridCellRect(const TKMapRect& Rect, int32_t Columns, int32_t Rows, int32_t Column,
                          int32_t Row);
