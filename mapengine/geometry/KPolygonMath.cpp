/*
 * Measures point lists and searches them: areas, lengths, inside and near tests, the nearest
 * vertex or segment. Lists of packed 8-byte points are read by index through PointAt; encoded
 * lists go through WithPointReader, whose reader hands out the points strictly in order. Areas
 * come out in square metres and line lengths in metres, while single distances, tolerances and
 * widths stay in map units. Returned vertex and segment numbers count from 1. ReversePoints is the
 * one routine that writes to the list.
 */
#include "mapengine/geometry/KPolygonMath.h"

#include "itemframework/text/KCGeometry.h"

#include <cmath>
#include <cstring>

namespace {

const uint8_t* Bytes(const void* P)
{
    return static_cast<const uint8_t*>(P);
}

TKMapPoint PointAt(const void* Points, int64_t I)
{
    return LoadPackedPoint(Bytes(Points) + I * 8);
}

TPoint Pt(const TKMapPoint& P)
{
    return {P.x, P.y};
}

double Distance(const TKMapPoint& A, const TKMapPoint& B)
{
    // Widened to double before subtracting, as the difference of two 32-bit coordinates may not
    // fit in 32 bits.
    return std::hypot(double(A.x) - B.x, double(A.y) - B.y);
}

double SegmentDistance(const TKMapPoint& A, const TKMapPoint& B, const TKMapPoint& P)
{
    TPoint nearest;
    return PointSegmentDistance(TRect(Pt(A), Pt(B)), Pt(P), nearest);
}

// Twice the signed area in square map units, over a reader of the list; each coordinate is
// taken relative to the first point so that large grid values keep their precision.
template <class Reader> double DoubleArea(Reader R, int32_t Count)
{
    const TKMapPoint o = R.Next();
    double sum = 0, px = 0, py = 0;
    for (int32_t i = 1; i < Count; ++i) {
        const TKMapPoint q = R.Next();
        const double x = double(q.x) - o.x, y = double(q.y) - o.y;
        // Positive for a counter-clockwise ring with north up: (0,0), (10,0), (10,10) adds 10 * 10
        // - 10 * 0 = 100.
        sum += px * y - x * py;
        px = x;
        py = y;
    }
    return sum; // the closing side back to the origin adds px * 0 - 0 * py
}

template <class Reader> bool Inside(Reader R, int32_t Count, const TKMapPoint& P)
{
    const TKMapPoint first = R.Next();
    TKMapPoint prev = first;
    bool inside = false;
    const double px = P.x, py = P.y;
    // The round for Count + 1 goes back to the first point and closes the ring.
    for (int32_t i = 2; i <= Count + 1; ++i) {
        const TKMapPoint cur = i <= Count ? R.Next() : first;
        // Counts the sides crossed by a ray to the east; an odd number means inside. A side
        // includes its lower end but not its upper one, so a ray through a vertex is not counted
        // twice where the outline passes on. Horizontal sides never match, which keeps the
        // division below from a zero divisor.
        if ((P.y >= cur.y && P.y < prev.y) || (P.y >= prev.y && P.y < cur.y)) {
            const double x =
                cur.x + (double(prev.x) - cur.x) * (py - cur.y) / (double(prev.y) - cur.y);
            if (px < x)
                inside = !inside;
        }
        prev = cur;
    }
    return inside;
}

} // namespace

double PolygonArea(const void* Points, int32_t Count, bool Absolute)
{
    if (!Points || Count < 3)
        return 0;
    // Halves the double area and divides by 100 square decimetres per square metre: a double area
    // of 100 is 0.5.
    const double a = DoubleArea(TKAbsolutePointReader(Bytes(Points), Count), Count) / 200.0;
    return Absolute ? std::fabs(a) : a;
}

double EncodedPolygonArea(const void* Points, int32_t Count, TKPointEncoding Encoding)
{
    if (!Points || Count <= 2)
        return 0;
    // The sign is kept here, so the direction of the ring shows in the result.
    return WithPointReader(Points, Count, Encoding,
                           [Count](auto r) { return DoubleArea(r, Count) / 200.0; });
}

double PolylineLength(const void* Points, int32_t Count, bool Closed)
{
    if (!Points || Count < 2)
        return 0;
    double sum = 0;
    TKMapPoint prev = PointAt(Points, 0);
    for (int32_t i = 1; i < Count; ++i) {
        const TKMapPoint cur = PointAt(Points, i);
        sum += Distance(prev, cur);
        prev = cur;
    }
    // A closed list of two points counts its one segment there and back.
    if (Closed)
        sum += Distance(prev, PointAt(Points, 0));
    return sum / 10;
}

double ShapeLineLength(const TKShapeRecord* Rec)
{
    double sum = 0;
    const int32_t n = DrawnShapePartCount(Rec);
    for (int32_t i = 1; i <= n; ++i) {
        const uint8_t kind = GetShapePartKind(Rec, i);
        if (kind != skPolygon && kind != skPolyline && kind != skNamedThickLine)
            continue;
        const uint8_t* p;
        int32_t count;
        TKPointEncoding e;
        // A part without an absolute point list adds nothing. Polygons alone get their closing
        // side.
        if (GetPartPointList(Rec, i, peAbsolute, p, count, e))
            sum += PolylineLength(p, count, kind == skPolygon);
    }
    return sum;
}

bool PointInEncodedPolygon(const void* Points, int32_t Count, const TKMapPoint& Point,
                           TKPointEncoding Encoding)
{
    if (!Points || Count <= 0)
        return false;
    return WithPointReader(Points, Count, Encoding,
                           [&](auto r) { return Inside(r, Count, Point); });
}

bool PointNearEncodedPolyline(const void* Points, int32_t Count, const TKMapPoint& Point,
                              int32_t Width, TKPointEncoding Encoding)
{
    if (!Points || Count <= 1)
        return false;
    // Halved as an integer: a Width of 5 gives a limit of 2 map units to either side.
    const double limit = Width / 2;
    return WithPointReader(Points, Count, Encoding, [&](auto r) {
        TKMapPoint prev = r.Next();
        for (int32_t i = 1; i < Count; ++i) {
            const TKMapPoint cur = r.Next();
            if (SegmentDistance(prev, cur, Point) <= limit)
                return true;
            prev = cur;
        }
        return false;
    });
}

// With MinLength above 0 the search stops at the first segment that long, which need not be the
// longest. Otherwise the first of equally long segments wins. Length is in map units, and 0 when
// there is no segment.
int32_t FindLongestSegment(const void* Points, int32_t Count, double& Length, double MinLength)
{
    Length = 0;
    if (!Points || Count <= 1)
        return 1;
    Length = Distance(PointAt(Points, 0), PointAt(Points, 1));
    if (MinLength > 0 && Length >= MinLength)
        return 1;
    int32_t best = 1;
    for (int32_t k = 2; k <= Count - 1; ++k) {
        const double l = Distance(PointAt(Points, k - 1), PointAt(Points, k));
        if (l > Length) {
            Length = l;
            if (MinLength > 0 && l >= MinLength)
                return k;
            best = k;
        }
    }
    return best;
}

bool ReversePoints(void* Points, int32_t Count)
{
    if (!Points || Count <= 1)
        return false;
    auto* p = static_cast<uint8_t*>(Points);
    // Works from both ends towards the middle; with an odd Count the middle point stays in place.
    // The points are moved as bytes, so the list needs no alignment.
    for (int64_t i = 0, j = int64_t(Count) - 1; i < j; ++i, --j) {
        uint8_t t[8];
        std::memcpy(t, p + i * 8, 8);
        std::memcpy(p + i * 8, p + j * 8, 8);
        std::memcpy(p + j * 8, t, 8);
    }
    return true;
}

int32_t NearestShapeVertex(const TKShapeRecord* Rec, int32_t Part, const TKMapPoint& Point,
                           TKMapPoint& Vertex, double& Distance_)
{
    const uint8_t kind = GetShapePartKind(Rec, Part);
    const uint8_t* d = GetShapePartData(Rec, Part);
    if (!d || (kind != skPolygon && kind != skPolyline && kind != skPolypoint))
        return 0;
    // Bytes left over after the last whole point are ignored.
    const int32_t n = int32_t(GetShapePartDataSize(Rec, Part) / 8);
    if (n <= 0)
        return 0;
    // The search starts from the last vertex and replaces it only by a strictly nearer one. Where
    // first and last vertex coincide and are nearest, the answer is n, not 1.
    int32_t best = n;
    Vertex = PointAt(d, n - 1);
    Distance_ = Distance(Vertex, Point);
    for (int32_t j = 1; j <= n - 1; ++j) {
        const TKMapPoint v = PointAt(d, j - 1);
        const double dist = Distance(v, Point);
        if (dist < Distance_) {
            best = j;
            Vertex = v;
            Distance_ = dist;
        }
    }
    return best;
}

// Segment k runs from vertex k to vertex k + 1, and the closing segment of a closed list has the
// number Count. On a tie the lower number wins.
int32_t NearestSegmentIndex(const void* Points, int32_t Count, const TKMapPoint& Point, bool Closed)
{
    if (!Points || Count < 3)
        return 1;
    int32_t best = 1;
    double bestDist = SegmentDistance(PointAt(Points, 0), PointAt(Points, 1), Point);
    for (int32_t k = 2; k <= Count - 1; ++k) {
        const double d = SegmentDistance(PointAt(Points, k - 1), PointAt(Points, k), Point);
        if (d < bestDist) {
            best = k;
            bestDist = d;
        }
    }
    if (Closed && SegmentDistance(PointAt(Points, Count - 1), PointAt(Points, 0), Point) < bestDist)
        best = Count;
    return best;
}

// Answers with the first segment within Tolerance, even if a later one is nearer, and with 0 if
// none is. Offset is measured from the returned vertex: positive towards the next vertex, negative
// towards the one before.
int32_t LocatePointOnPolyline(const void* Points, int32_t Count, const TKMapPoint& Point,
                              double Tolerance, double& Offset)
{
    Offset = 0;
    if (!Points)
        return 0;
    for (int32_t k = 1; k <= Count - 1; ++k) {
        const TKMapPoint a = PointAt(Points, k - 1), b = PointAt(Points, k);
        TPoint nearest;
        switch (SegmentHitTest(Pt(a), Pt(b), Pt(Point), Tolerance, nearest)) {
        case 1:
            return k;
        case 2:
            return k + 1;
        case 3: {
            const TKMapPoint n{nearest.X, nearest.Y};
            // On a segment from (0,0) to (100,0) with the nearest point at (70,0), da is 70 and db
            // is 30, so the answer is vertex k + 1 with Offset -30.
            const double da = Distance(a, n), db = Distance(b, n);
            if (da > db) {
                Offset = -db;
                return k + 1;
            }
            Offset = da;
            return k;
        }
        default:
            break;
        }
    }
    return 0;
}
