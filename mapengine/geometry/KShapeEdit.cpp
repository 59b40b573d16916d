/*
 * Changes one part of a packed shape record inside its own buffer. The routines work from the
 * snapshot that FindPart takes of a part: pointers into the buffer plus the kind, start and length
 * at that moment. Transforms rewrite the stored points through ForEachMovedPoint; changes of size
 * go through ResizePart, which moves the bytes and corrects lengths and offsets before new content
 * is stored in the gap. Where bounds are refreshed, the part's come before the record's, because
 * the record's are joined from those in the part headers.
 */
#include "mapengine/geometry/KShapeEdit.h"

#include "itemframework/text/KCGeometry.h"
#include "mapengine/geometry/KPolygonMath.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

struct TPartData {
    uint8_t* Header = nullptr;
    uint8_t* Data = nullptr;
    uint32_t Start = 0; // of the data, from the record
    uint32_t Length = 0;
    uint8_t Kind = 0;
};

// Header and Data point into the caller's buffer and Length is a copy, so after ResizePart the
// pointers still hold but P.Length is the old length. A null Data also covers a part whose data
// reaches past the used length, so later steps may rely on the whole span.
bool FindPart(TKShapeRecord* Rec, int32_t Part, TPartData& P)
{
    P.Header = ShapePartHeader(Rec, Part);
    P.Data = GetShapePartData(Rec, Part);
    if (!P.Header || !P.Data)
        return false;
    P.Start = uint32_t(P.Data - Rec);
    P.Length = ShapePartDataLengthOf(P.Header);
    P.Kind = ShapePartKindOf(P.Header);
    return true;
}

bool IsVertexKind(uint8_t Kind)
{
    return Kind == skPolygon || Kind == skPolyline || Kind == skPolypoint;
}

// Opens Delta bytes at At (Delta > 0) or removes -Delta bytes from At (Delta < 0), At lying
// within the part's data or at its end. Everything after At up to the used length moves; the
// other parts whose data lies after this part follow, and the part's and the record's lengths
// change by Delta.
bool ResizePart(TKShapeRecord* Rec, size_t Capacity, int32_t Part, const TPartData& P, uint32_t At,
                int64_t Delta)
{
    // Sums are made in 64 bits and tested before a byte moves, so a refusal leaves the record as
    // it was.
    const int64_t used = ShapeRecordUsedLength(Rec);
    if (used + Delta > int64_t(Capacity) || used + Delta > std::numeric_limits<uint32_t>::max() ||
        int64_t(P.Length) + Delta < 0)
        return false;
    // The ranges overlap, hence memmove. With 200 bytes used and At 120, a Delta of 8 moves 80
    // bytes to 128, and a Delta of -8 moves the 72 bytes from 128 down to 120.
    if (Delta > 0)
        std::memmove(Rec + At + Delta, Rec + At, size_t(used - At));
    else if (Delta < 0)
        std::memmove(Rec + At, Rec + At - Delta, size_t(used - At + Delta));
    // The header table lies before the data and did not move, and P still has the old length, so
    // this is the old end of the part, counted from the data area as the offsets are.
    const int64_t end = ShapePartDataOffsetOf(P.Header) + int64_t(P.Length);
    const int32_t n = DrawnShapePartCount(Rec);
    for (int32_t i = 1; i <= n; ++i) {
        uint8_t* h = ShapePartHeader(Rec, i);
        // Data need not follow the order of the table, so every header is tested by its offset and
        // not by its index.
        if (i == Part || !h || ShapePartDataOffsetOf(h) < end)
            continue;
        StorePackedInt32(h + 24, int32_t(ShapePartDataOffsetOf(h) + Delta));
    }
    StorePackedInt32(P.Header + 20, int32_t(P.Length + Delta));
    SetShapeRecordUsedLength(Rec, uint32_t(used + Delta));
    return true;
}

// Calls F on the address of every point of the part that a transform moves.
template <class F> void ForEachMovedPoint(const TPartData& P, bool WithAnchor, F&& Move)
{
    auto range = [&](uint32_t From, uint32_t Count) {
        for (uint32_t i = 0; i < Count; ++i)
            Move(P.Data + From + i * 8);
    };
    switch (P.Kind) {
    case skPolygon:
    case skPolyline:
    case skPolypoint:
    case skPoints:
        range(0, P.Length / 8);
        break;
    // The rectangle of an ellipse is stored as two corners, which are treated as two points.
    case skEllipse:
        if (P.Length >= 16)
            range(0, 2);
        break;
    case skTextPoint:
        if (WithAnchor && P.Length >= 8)
            range(0, 1);
        break;
    // The data starts with k entries of point counts, which must not be moved as if they were
    // points. With k = 2 and 72 bytes the points start at byte 16 and number 9 - 2 = 7.
    case skMultipartPolygon: {
        const int64_t k = ShapePartFullAttribute(P.Header);
        if (k > 0 && k * MultipartEntryBytes <= P.Length)
            range(uint32_t(k * MultipartEntryBytes), uint32_t(P.Length / 8 - k));
        break;
    }
    default:
        break;
    }
}

// Differences are taken in double, so points far apart cannot overflow. With O.x 100, P.x 104 and
// SX 1.5 the result is 100 + 6 = 106.
TKMapPoint Scaled(const TKMapPoint& P, const TKMapPoint& O, double SX, double SY)
{
    return {AddWrapped(O.x, RoundHalfEven((double(P.x) - O.x) * SX)),
            AddWrapped(O.y, RoundHalfEven((double(P.y) - O.y) * SY))};
}

TKMapPoint Turned(const TKMapPoint& P, const TKMapPoint& C, double Angle)
{
    const double dx = double(P.x) - C.x, dy = double(P.y) - C.y;
    const double d = std::hypot(dx, dy);
    const double a = DirectionAngle(dx, dy) + Angle;
    return {AddWrapped(C.x, RoundHalfEven(d * std::cos(a))),
            AddWrapped(C.y, RoundHalfEven(d * std::sin(a)))};
}

// Byte 11 holds the angle in steps of 2 degrees, 0 to 179. A quarter turn adds 45: 170 becomes 215
// and wraps to 35, while 10 turned back by 45 gives -35, which the remainder leaves negative, and
// is lifted to 145.
void TurnTextAngle(uint8_t* Data, double Angle)
{
    int64_t a = (int64_t(Data[11]) + RoundHalfEven(Angle / std::numbers::pi * 180 / 2)) % 180;
    if (a < 0)
        a += 180;
    Data[11] = uint8_t(a);
}

void Finish(TKShapeRecord* Rec, int32_t Part, bool UpdateRecord)
{
    UpdateShapePartBounds(Rec, Part);
    if (UpdateRecord)
        UpdateShapeRecordBounds(Rec);
}

} // namespace

void OffsetShapePart(TKShapeRecord* Rec, int32_t Part, MapUnit DX, MapUnit DY, bool UpdateRecord)
{
    TPartData p;
    if (!FindPart(Rec, Part, p))
        return;
    // The bounds are shifted and not recomputed, so kinds whose data has no point to move, such as
    // the stretched text, are moved as well.
    SetShapePartBounds(Rec, Part, OffsetMapRect(ShapePartBoundsOf(p.Header), DX, DY));
    ForEachMovedPoint(p, true, [&](uint8_t* q) {
        const TKMapPoint v = LoadPackedPoint(q);
        StorePackedPoint(q, {AddWrapped(v.x, DX), AddWrapped(v.y, DY)});
    });
    if (UpdateRecord)
        UpdateShapeRecordBounds(Rec);
}

void ScaleShapePart(TKShapeRecord* Rec, int32_t Part, const TKMapPoint& Origin, double ScaleX,
                    double ScaleY, bool UpdateRecord)
{
    TPartData p;
    if (!FindPart(Rec, Part, p))
        return;
    ForEachMovedPoint(p, true, [&](uint8_t* q) {
        StorePackedPoint(q, Scaled(LoadPackedPoint(q), Origin, ScaleX, ScaleY));
    });
    // A stretched text is placed by its bounds alone, and Finish leaves them as they are, so they
    // are scaled here.
    if (p.Kind == skStretchedText) {
        const TKMapRect old = ShapePartBoundsOf(p.Header);
        const TKMapPoint a = Scaled({old.Left, old.Top}, Origin, ScaleX, ScaleY);
        const TKMapPoint b = Scaled({old.Right, old.Bottom}, Origin, ScaleX, ScaleY);
        TKMapRect r{a.x, a.y, b.x, b.y};
        if (r.Top == r.Bottom) // a text keeps at least one map unit of height
            r = {a.x, old.Top, b.x, AddWrapped(old.Top, -1)};
        SetShapePartBounds(Rec, Part, r);
    }
    Finish(Rec, Part, UpdateRecord);
}

void RotateShapePart(TKShapeRecord* Rec, int32_t Part, const TKMapPoint& Centre, double Angle,
                     bool UpdateRecord, bool TurnText, bool KeepTextPosition)
{
    TPartData p;
    if (!FindPart(Rec, Part, p))
        return;
    // Two corners describe an axis-parallel rectangle and cannot express a turn, so the data of an
    // ellipse stays unchanged.
    if (p.Kind != skEllipse)
        ForEachMovedPoint(p, !KeepTextPosition, [&](uint8_t* q) {
            StorePackedPoint(q, Turned(LoadPackedPoint(q), Centre, Angle));
        });
    if (p.Kind == skStretchedText && !KeepTextPosition) {
        const TKMapRect old = ShapePartBoundsOf(p.Header);
        const TKMapPoint a = Turned({old.Left, old.Top}, Centre, Angle);
        // Only the top left corner is turned; the height is carried over and the right side is set
        // equal to the left.
        const int64_t height = int64_t(old.Top) - old.Bottom;
        SetShapePartBounds(Rec, Part, {a.x, a.y, a.x, MapUnit(a.y - height)});
    }
    if (TurnText && (p.Kind == skTextPoint || p.Kind == skStretchedText) &&
        p.Length >= TextPointHeadBytes)
        TurnTextAngle(p.Data, Angle);
    Finish(Rec, Part, UpdateRecord);
}

bool MoveShapeVertex(TKShapeRecord* Rec, int32_t Part, int32_t Index, const TKMapPoint& Point)
{
    TPartData p;
    if (!FindPart(Rec, Part, p) || !IsVertexKind(p.Kind) || Index < 1 ||
        uint32_t(Index) > p.Length / 8)
        return false;
    uint8_t* q = p.Data + size_t(Index - 1) * 8;
    const TKMapPoint old = LoadPackedPoint(q);
    if (old == Point)
        return false;
    StorePackedPoint(q, Point);
    // The bounds follow the vertex without a walk over the others (a recorded track moves its
    // newest vertex at every fix), unless it leaves a side that it may have held alone.
    const TKMapRect b = ShapePartBoundsOf(p.Header);
    // With Left 10, a vertex going from x 10 to 15 may leave that side unheld, so all points are
    // walked; going from 12 to 5 it can only widen the bounds.
    if (IsEmptyMapRect(b) || (old.x == b.Left && Point.x > b.Left) ||
        (old.x == b.Right && Point.x < b.Right) || (old.y == b.Top && Point.y < b.Top) ||
        (old.y == b.Bottom && Point.y > b.Bottom)) {
        Finish(Rec, Part, true);
    } else {
        SetShapePartBounds(Rec, Part, ExtendMapRect(b, Point));
        UpdateShapeRecordBounds(Rec);
    }
    return true;
}

bool InsertShapeVertex(TKShapeRecord* Rec, size_t Capacity, int32_t Part, const TKMapPoint& Point,
                       int32_t Index)
{
    TPartData p;
    if (!FindPart(Rec, Part, p) || int64_t(ShapeRecordUsedLength(Rec)) + 8 > int64_t(Capacity))
        return false;
    uint32_t at;
    if (p.Kind == skMultipartPolygon) {
        // Without a sub-polygon there is no count to raise.
        const int64_t k = ShapePartFullAttribute(p.Header);
        if (k <= 0 || k * MultipartEntryBytes > p.Length)
            return false;
        // The points of the last sub-polygon end the data, so appending there and raising the last
        // entry's count keeps the counts and the length in step.
        at = p.Start + p.Length;
        if (!ResizePart(Rec, Capacity, Part, p, at, 8))
            return false;
        uint8_t* entry = p.Data + (k - 1) * MultipartEntryBytes;
        StorePackedInt32(entry, LoadPackedInt32(entry) + 1);
    } else if (IsVertexKind(p.Kind)) {
        const int64_t count = p.Length / 8;
        // With 4 points, Index 2 puts the new one at byte 16, before the third; -1, 4 and 9 all
        // append.
        const int64_t pos = (Index < 0 || Index >= count + 1) ? count : Index;
        at = uint32_t(p.Start + pos * 8);
        if (!ResizePart(Rec, Capacity, Part, p, at, 8))
            return false;
    } else
        return false;
    StorePackedPoint(Rec + at, Point);
    SetShapePartBounds(Rec, Part, ExtendMapRect(ShapePartBoundsOf(p.Header), Point));
    SetShapeRecordBounds(Rec, ExtendMapRect(GetShapeRecordBounds(Rec), Point));
    return true;
}

bool InsertVertexAtNearestSegment(TKShapeRecord* Rec, size_t Capacity, int32_t Part,
                                  const TKMapPoint& Point)
{
    TPartData p;
    if (!FindPart(Rec, Part, p))
        return false;
    int32_t index = -1;
    // Segment i runs from vertex i to the next, so its number from 1 is also the 0-based place
    // between them. In a polygon of 4 points the closing side is segment 4, which appends.
    if (IsVertexKind(p.Kind))
        index = NearestSegmentIndex(p.Data, int32_t(p.Length / 8), Point, p.Kind == skPolygon);
    return InsertShapeVertex(Rec, Capacity, Part, Point, index);
}

bool DeleteShapeVertex(TKShapeRecord* Rec, int32_t Part, int32_t Index)
{
    TPartData p;
    if (!FindPart(Rec, Part, p) || !IsVertexKind(p.Kind) || Index < 1 ||
        uint32_t(Index) > p.Length / 8)
        return false;
    const uint32_t at = p.Start + uint32_t(Index - 1) * 8;
    // Shrinking needs no spare room, so the used length serves as the capacity.
    if (!ResizePart(Rec, ShapeRecordUsedLength(Rec), Part, p, at, -8))
        return false;
    Finish(Rec, Part, true);
    return true;
}

bool DeleteNearestVertex(TKShapeRecord* Rec, int32_t Part, const TKMapPoint& Point,
                         double Tolerance)
{
    TKMapPoint v;
    double d = 0;
    // Index 0 means that no vertex was found, and Distance is then not relied on.
    const int32_t i = NearestShapeVertex(Rec, Part, Point, v, d);
    return i > 0 && d < Tolerance && DeleteShapeVertex(Rec, Part, i);
}

bool SetShapePartText(TKShapeRecord* Rec, size_t Capacity, int32_t Part, const std::string& Text)
{
    TPartData p;
    if (!FindPart(Rec, Part, p) || (p.Kind != skTextPoint && p.Kind != skStretchedText) ||
        p.Length < TextPointHeadBytes)
        return false;
    const int64_t delta = int64_t(Text.size()) - (int64_t(p.Length) - TextPointHeadBytes);
    if (delta > 0 && int64_t(Capacity) - int64_t(ShapeRecordUsedLength(Rec)) < delta)
        return false;
    if (delta != 0) {
        // Growth opens the gap at the end of the data; shrinking cuts the tail. Going from 8
        // characters to 5 gives a delta of -3 and removes bytes 17 to 19 of the part, after the
        // 12-byte head and the 5 that stay.
        const uint32_t at =
            delta > 0 ? p.Start + p.Length : uint32_t(p.Start + TextPointHeadBytes + Text.size());
        if (!ResizePart(Rec, Capacity, Part, p, at, delta))
            return false;
    }
    std::memcpy(p.Data + TextPointHeadBytes, Text.data(), Text.size());
    return true;
}

bool EnsureTextPartHead(TKShapeRecord* Rec, size_t Capacity, int32_t Part)
{
    TPartData p;
    if (!FindPart(Rec, Part, p) || (p.Kind != skTextPoint && p.Kind != skStretchedText))
        return false;
    if (p.Length >= TextPointHeadBytes)
        return true;
    const uint32_t missing = TextPointHeadBytes - p.Length;
    if (!ResizePart(Rec, Capacity, Part, p, p.Start + p.Length, missing))
        return false;
    // The opened gap still holds old bytes. p.Length is the length before the growth, so a part of
    // 8 bytes gets its bytes 8 to 11 cleared.
    std::memset(Rec + p.Start + p.Length, 0, missing);
    return true;
}
