/*
 * Calculates with map rectangles and points: size, centre, clamping, overlap, growth and grid
 * cells, each result being a new value. OffsetMapRect, ExtendMapRect and UnionMapRects treat
 * EmptyMapRect as "no extent yet", so an extent can be gathered by starting from it; the other
 * routines take its -1 edges as ordinary coordinates. North is up, so Top is the larger y
 * throughout, and callers with unordered corners go through NormalizeMapRect first.
 */
#include "mapengine/geometry/KMapTypes.h"

#include "itemframework/text/KCGeometry.h"

#include <algorithm>

namespace {

// 64-bit results cut back to the 32-bit grid (modular, never undefined).
MapUnit Cut(int64_t V)
{
    // 2147483647 + 1 comes out as -2147483648.
    return static_cast<MapUnit>(V);
}

} // namespace

TKMapPoint MapRectCenter(const TKMapRect& Rect)
{
    // Half the extent is added to Left and Bottom: edges 10 and 15 give 12. With the edges
    // exchanged, w is -5, its half -2 and the centre 13.
    const int64_t w = int64_t(Rect.Right) - Rect.Left;
    const int64_t h = int64_t(Rect.Top) - Rect.Bottom;
    return {Cut(Rect.Left + w / 2), Cut(Rect.Bottom + h / 2)};
}

TKMapRect FlipRectVertically(const TKMapRect& Rect)
{
    return {Rect.Left, Rect.Bottom, Rect.Right, Rect.Top};
}

MapUnit MapRectWidth(const TKMapRect& Rect)
{
    return Cut(int64_t(Rect.Right) - Rect.Left);
}

MapUnit MapRectHeight(const TKMapRect& Rect)
{
    return Cut(int64_t(Rect.Top) - Rect.Bottom);
}

TKMapRect NormalizeMapRect(const TKMapRect& Src, bool EnsureNonEmpty)
{
    TKMapRect r{std::min(Src.Left, Src.Right), std::max(Src.Top, Src.Bottom),
                std::max(Src.Left, Src.Right), std::min(Src.Top, Src.Bottom)};
    // Right and Top move, so the lower left corner stays where it was.
    if (EnsureNonEmpty) {
        if (r.Left == r.Right)
            r.Right = Cut(int64_t(r.Left) + 1);
        if (r.Top == r.Bottom)
            r.Top = Cut(int64_t(r.Bottom) + 1);
    }
    return r;
}

// Expects a north-up rectangle; with Top below Bottom no point is inside. Without Inclusive a
// rectangle of zero width or height holds no point either.
bool PointInMapRect(const TKMapRect& Rect, const TKMapPoint& Point, bool Inclusive)
{
    if (Inclusive)
        return Rect.Left <= Point.x && Point.x <= Rect.Right && Rect.Bottom <= Point.y &&
               Point.y <= Rect.Top;
    return Rect.Left < Point.x && Point.x < Rect.Right && Rect.Bottom < Point.y &&
           Point.y < Rect.Top;
}

// A Rect wholly outside Bounds collapses onto the nearest edge and does not become EmptyMapRect.
TKMapRect ClampMapRect(const TKMapRect& Rect, const TKMapRect& Bounds)
{
    // Min wins over Max, as ClampInt does, when Bounds is inverted.
    return {ClampInt(Rect.Left, Bounds.Left, Bounds.Right),
            ClampInt(Rect.Top, Bounds.Bottom, Bounds.Top),
            ClampInt(Rect.Right, Bounds.Left, Bounds.Right),
            ClampInt(Rect.Bottom, Bounds.Bottom, Bounds.Top)};
}

bool MapRectsOverlap(const TKMapRect& A, const TKMapRect& B)
{
    // The rectangles are apart as soon as one lies beyond the other on either axis. Both must be
    // north up.
    return A.Bottom <= B.Top && B.Bottom <= A.Top && A.Left <= B.Right && B.Left <= A.Right;
}

// A negative Delta shrinks and may turn the edges around: 0 to 10 with -6 gives Left 6 and Right
// 4.
TKMapRect InflateMapRect(const TKMapRect& Rect, MapUnit Delta)
{
    return {Cut(int64_t(Rect.Left) - Delta), Cut(int64_t(Rect.Top) + Delta),
            Cut(int64_t(Rect.Right) + Delta), Cut(int64_t(Rect.Bottom) - Delta)};
}

TKMapRect OffsetMapRect(const TKMapRect& Rect, MapUnit DX, MapUnit DY)
{
    // Moved by (1, 1), the empty marker would turn into the ordinary rectangle 0, 0, 0, 0.
    if (IsEmptyMapRect(Rect))
        return Rect;
    return {Cut(int64_t(Rect.Left) + DX), Cut(int64_t(Rect.Top) + DY),
            Cut(int64_t(Rect.Right) + DX), Cut(int64_t(Rect.Bottom) + DY)};
}

TKMapRect ExtendMapRect(const TKMapRect& Rect, const TKMapPoint& Point)
{
    // Otherwise the marker's -1 edges would be taken into the extent.
    if (IsEmptyMapRect(Rect))
        return {Point.x, Point.y, Point.x, Point.y};
    return {std::min(Rect.Left, Point.x), std::max(Rect.Top, Point.y),
            std::max(Rect.Right, Point.x), std::min(Rect.Bottom, Point.y)};
}

TKMapRect UnionMapRects(const TKMapRect& A, const TKMapRect& B)
{
    if (IsEmptyMapRect(A))
        return B;
    if (IsEmptyMapRect(B))
        return A;
    return {std::min(A.Left, B.Left), std::max(A.Top, B.Top), std::max(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
}

TKMapRect MapGridCellRect(const TKMapRect& Rect, int32_t Columns, int32_t Rows, int32_t Column,
                          int32_t Row)
{
    // Also keeps zero away from the divisions: with Columns 0 and Rows 2 no Column passes the
    // range tests.
    if ((Columns <= 1 && Rows <= 1) || Column < 1 || Column > Columns || Row < 1 || Row > Rows)
        return Rect;
    const double w = double(int64_t(Rect.Right) - Rect.Left) / Columns;
    const double h = double(int64_t(Rect.Top) - Rect.Bottom) / Rows;
    // Edges are computed from Rect's own corner, not from the cell before, so neighbours share the
    // same rounded edge and errors do not add up. 0 to 10 in three columns gives the edges 0, 3, 7
    // and 10.
    return {RoundHalfEven(Rect.Left + w * (Column - 1)), RoundHalfEven(Rect.Top - h * (Row - 1)),
            RoundHalfEven(Rect.Left + w * Column), RoundHalfEven(Rect.Top - h * Row)};
}
