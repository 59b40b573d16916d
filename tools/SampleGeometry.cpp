/*
 * Prepares map geometry for the sample data: it projects geographic points to whole map units,
 * thins and clips lines and rings, and packs them into binary shape records. Rings are held
 * without repeating their first point, and the functions that reduce a ring return an empty one
 * when fewer than three points remain, so callers have to test for that. Intermediate positions
 * are computed in floating point and rounded late, after which points that fall together are
 * merged. TSampleShapeBuilder gathers parts first and encodes them only in Build, because the
 * record's size depends on the encoding chosen.
 */
#include "tools/SampleGeometry.h"

#include "mapengine/geometry/KMapMath.h"
#include "mapengine/geometry/KShapeRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

MapUnit RoundUnit(double V)
{
    return MapUnit(std::llround(V));
}

bool InRegion(const TKMapPoint& P)
{
    return PointInMapRect(NZMGRegionRect, P, true);
}

// Distance to the segment, not to the endless line through it: the foot of the perpendicular is
// clamped to the two ends. From (13, 4) to the segment (0, 0)-(10, 0) t is 1.3, clamped to 1, and
// the result is 5. When A and B coincide t stays 0 and the distance to A comes out.
double SegmentDistance(const TKMapPoint& P, const TKMapPoint& A, const TKMapPoint& B)
{
    const double dx = double(B.x) - A.x, dy = double(B.y) - A.y;
    const double px = double(P.x) - A.x, py = double(P.y) - A.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - t * dx, py - t * dy);
}

// Marks the points of [First, Last] that the thinned line keeps (the ends are kept by the
// caller); an explicit stack, as a coast ring has thousands of points.
void MarkKept(const TMapPolyline& P, size_t First, size_t Last, double Tolerance,
              std::vector<char>& Keep)
{
    std::vector<std::pair<size_t, size_t>> stack{{First, Last}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (b <= a + 1)
            continue;
        // Below any distance, so the first point between the ends is always taken as a candidate.
        double worst = -1;
        size_t at = a;
        for (size_t i = a + 1; i < b; ++i) {
            // ThinRing passes Ring.size() as Last to mean the first point again; the remainder
            // maps it back.
            const double d = SegmentDistance(P[i], P[a], P[b % P.size()]);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        // The farthest point is kept and both halves are looked at again. It lies strictly between
        // a and b, so the spans shrink and the loop ends. Otherwise all points in between stay
        // unmarked and are dropped.
        if (worst > Tolerance) {
            Keep[at] = 1;
            stack.push_back({a, at});
            stack.push_back({at, b});
        }
    }
}

// Only neighbouring duplicates go; a line may still visit the same point twice. In a closed ring
// the last point is a neighbour of the first, so a repeated start is removed from the end, down to
// one point at the least.
void DropRepeats(TMapPolyline& P, bool Closed)
{
    P.erase(std::unique(P.begin(), P.end()), P.end());
    while (Closed && P.size() > 1 && P.front() == P.back())
        P.pop_back();
}

// A point in floating point, so that the four cuts of a polygon follow one another without
// rounding in between.
struct TDPoint {
    double x, y;
};

// One edge of the rectangle for Sutherland–Hodgman: inside is Side * (coordinate - Limit) >= 0.
template <class Inside, class Cross>
std::vector<TDPoint> ClipEdge(const std::vector<TDPoint>& In, Inside IsIn, Cross At)
{
    std::vector<TDPoint> out;
    if (In.empty())
        return out;
    out.reserve(In.size() + 4);
    // Starting from the last point covers the edge that closes the ring.
    TDPoint prev = In.back();
    bool prevIn = IsIn(prev);
    for (const TDPoint& cur : In) {
        const bool curIn = IsIn(cur);
        // The crossing goes out before the current point, which keeps the ring's order. At is
        // called only when the two points lie on different sides, so its divisor cannot be zero.
        if (curIn != prevIn)
            out.push_back(At(prev, cur));
        if (curIn)
            out.push_back(cur);
        prev = cur;
        prevIn = curIn;
    }
    return out;
}

// Lowest byte first. The shifts work on the unsigned value, so negative numbers keep their two's
// complement bytes: -2 is written as FE FF FF FF.
void Put32(std::vector<uint8_t>& B, int32_t V)
{
    const uint32_t u = uint32_t(V);
    for (int i = 0; i < 4; ++i)
        B.push_back(uint8_t(u >> (8 * i)));
}

void PutPoint(std::vector<uint8_t>& B, const TKMapPoint& P)
{
    Put32(B, P.x);
    Put32(B, P.y);
}

void Put16(std::vector<uint8_t>& B, int16_t V)
{
    B.push_back(uint8_t(uint16_t(V)));
    B.push_back(uint8_t(uint16_t(V) >> 8));
}

} // namespace

// Goes through the older datum, on which the grid is defined, and turns metres into tenths. Out is
// already set when the region test fails, so only the result tells whether it may be used.
bool GeoToMapGrid(TGeoPoint P, TKMapPoint& Out)
{
    double lat49 = 0, lon49 = 0, h = 0, e = 0, n = 0;
    if (!NZGD2000ToNZGD49(lat49, lon49, h, P.Lat, P.Lon, 0) || !LatLongToNZMG(e, n, lat49, lon49))
        return false;
    Out = {RoundUnit(e * 10), RoundUnit(n * 10)};
    return InRegion(Out);
}

// The way back, from map units to degrees, without a region test. The coordinates come as doubles,
// so positions between whole units can be converted too.
bool MapGridToGeo(double Easting, double Northing, TGeoPoint& Out)
{
    double lat49 = 0, lon49 = 0, lat = 0, lon = 0, h = 0;
    if (!NZMGToLatLong(lat49, lon49, Easting / 10, Northing / 10) ||
        !NZGD49ToNZGD2000(lat, lon, h, lat49, lon49, 0))
        return false;
    // TGeoPoint takes the longitude first.
    Out = {lon, lat};
    return true;
}

bool ProjectToMapGrid(const std::vector<TGeoPoint>& Points, TMapPolyline& Out)
{
    Out.clear();
    Out.reserve(Points.size());
    for (const TGeoPoint& g : Points) {
        TKMapPoint p;
        // One point that cannot be placed fails the whole line; Out then holds the points before
        // it.
        if (!GeoToMapGrid(g, p))
            return false;
        Out.push_back(p);
    }
    return true;
}

// No points give EmptyMapRect, from which the first ExtendMapRect starts.
TKMapRect BoundsOfPoints(const TMapPolyline& Points)
{
    TKMapRect r = EmptyMapRect;
    for (const TKMapPoint& p : Points)
        r = ExtendMapRect(r, p);
    return r;
}

// Drops points that lie within Tolerance of the simplified line. Both ends stay, so lines that
// meet at their ends still meet afterwards.
TMapPolyline ThinPolyline(const TMapPolyline& Points, double Tolerance)
{
    if (Points.size() <= 2)
        return Points;
    std::vector<char> keep(Points.size(), 0);
    keep.front() = keep.back() = 1;
    MarkKept(Points, 0, Points.size() - 1, Tolerance, keep);
    TMapPolyline out;
    for (size_t i = 0; i < Points.size(); ++i)
        if (keep[i])
            out.push_back(Points[i]);
    return out;
}

TMapPolyline ThinRing(const TMapPolyline& Ring, double Tolerance)
{
    const TKMapRect b = BoundsOfPoints(Ring);
    // A ring no larger than the tolerance in both directions would shrink to a speck, so it is
    // dropped whole.
    if (Ring.size() < 3 || (MapRectWidth(b) <= Tolerance && MapRectHeight(b) <= Tolerance))
        return {};
    // Split the ring at its first point and the point farthest from it; the index Ring.size()
    // stands for the first point again, closing the second half.
    size_t far = 0;
    double worst = -1;
    for (size_t i = 1; i < Ring.size(); ++i) {
        const double d = std::hypot(double(Ring[i].x) - Ring[0].x, double(Ring[i].y) - Ring[0].y);
        if (d > worst) {
            worst = d;
            far = i;
        }
    }
    // One slot more than there are points, for the index that stands for the closing point; the
    // copying loop stops before it.
    std::vector<char> keep(Ring.size() + 1, 0);
    keep[0] = keep[far] = 1;
    MarkKept(Ring, 0, far, Tolerance, keep);
    MarkKept(Ring, far, Ring.size(), Tolerance, keep);
    TMapPolyline out;
    for (size_t i = 0; i < Ring.size(); ++i)
        if (keep[i])
            out.push_back(Ring[i]);
    // A narrow sliver can be left with just its two split points, which enclose nothing.
    if (out.size() < 3)
        return {};
    return out;
}

// Cuts each segment by itself and strings the visible parts together while they join on. A line
// that leaves the rectangle and comes back gives several pieces, in the line's order.
std::vector<TMapPolyline> ClipPolylineToRect(const TMapPolyline& Points, const TKMapRect& R)
{
    std::vector<TMapPolyline> pieces;
    TMapPolyline piece;
    auto Flush = [&] {
        DropRepeats(piece, false);
        // A line that merely touches the rectangle leaves a single point, which is no piece.
        if (piece.size() >= 2)
            pieces.push_back(std::move(piece));
        piece.clear();
    };
    for (size_t i = 0; i + 1 < Points.size(); ++i) {
        const TKMapPoint a = Points[i], b = Points[i + 1];
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        // Liang–Barsky.
        double t0 = 0, t1 = 1;
        // One entry each for the left, right, bottom and top edge; q / p is where along the
        // segment that edge is crossed. A negative p enters and raises t0, a positive one leaves
        // and lowers t1. From x = -50 to 150 against 0..100, t0 becomes 0.25 and t1 0.75, which
        // gives x = 0 and x = 100.
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {double(a.x) - R.Left, double(R.Right) - a.x, double(a.y) - R.Bottom,
                             double(R.Top) - a.y};
        bool visible = true;
        for (int k = 0; k < 4 && visible; ++k) {
            // Parallel to this edge: the segment is either wholly outside it or not limited by it.
            if (p[k] == 0) {
                if (q[k] < 0)
                    visible = false;
            } else {
                const double t = q[k] / p[k];
                if (p[k] < 0)
                    t0 = std::max(t0, t);
                else
                    t1 = std::min(t1, t);
                if (t0 > t1)
                    visible = false;
            }
        }
        if (!visible) {
            Flush();
            continue;
        }
        // An uncut end is taken over as it is, so it matches the neighbouring segment's end
        // exactly and the piece can go on.
        const TKMapPoint s =
            t0 == 0 ? a : TKMapPoint{RoundUnit(a.x + t0 * dx), RoundUnit(a.y + t0 * dy)};
        const TKMapPoint e =
            t1 == 1 ? b : TKMapPoint{RoundUnit(a.x + t1 * dx), RoundUnit(a.y + t1 * dy)};
        if (piece.empty() || t0 != 0 || piece.back() != s) {
            Flush();
            piece.push_back(s);
        }
        piece.push_back(e);
        // The segment was cut at its far end, so the line leaves the rectangle here.
        if (t1 != 1)
            Flush();
    }
    Flush();
    return pieces;
}

// Clips against one edge after the other, each pass working on the result of the last. The result
// is a single ring: where a hollow shape falls apart, its parts stay linked by edges that run
// along the border.
TMapPolyline ClipPolygonToRect(const TMapPolyline& Ring, const TKMapRect& R)
{
    const TKMapRect b = BoundsOfPoints(Ring);
    if (Ring.size() < 3 || !MapRectsOverlap(b, R))
        return {};
    if (b.Left >= R.Left && b.Right <= R.Right && b.Bottom >= R.Bottom && b.Top <= R.Top)
        return Ring;
    std::vector<TDPoint> poly;
    poly.reserve(Ring.size());
    for (const TKMapPoint& p : Ring)
        poly.push_back({double(p.x), double(p.y)});
    auto CrossX = [](double X) {
        return [X](const TDPoint& A, const TDPoint& B) {
            const double t = (X - A.x) / (B.x - A.x);
            // The limit itself is used as the coordinate, so the new point lies exactly on the
            // edge.
            return TDPoint{X, A.y + t * (B.y - A.y)};
        };
    };
    auto CrossY = [](double Y) {
        return [Y](const TDPoint& A, const TDPoint& B) {
            const double t = (Y - A.y) / (B.y - A.y);
            return TDPoint{A.x + t * (B.x - A.x), Y};
        };
    };
    const double l = R.Left, r = R.Right, bo = R.Bottom, t = R.Top;
    poly = ClipEdge(
        poly, [l](const TDPoint& P) { return P.x >= l; }, CrossX(l));
    poly = ClipEdge(
        poly, [r](const TDPoint& P) { return P.x <= r; }, CrossX(r));
    poly = ClipEdge(
        poly, [bo](const TDPoint& P) { return P.y >= bo; }, CrossY(bo));
    poly = ClipEdge(
        poly, [t](const TDPoint& P) { return P.y <= t; }, CrossY(t));
    TMapPolyline out;
    out.reserve(poly.size());
    for (const TDPoint& p : poly)
        out.push_back({RoundUnit(p.x), RoundUnit(p.y)});
    // Rounding can bring neighbouring points together, so repeats are removed only after it.
    DropRepeats(out, true);
    if (out.size() < 3)
        return {};
    return out;
}

// Count receives the number of points stored, which is larger than Points.size() when long steps
// have to be split.
std::vector<uint8_t> EncodeLinePoints(const TMapPolyline& Points, TKPointEncoding Encoding,
                                      int32_t& Count)
{
    std::vector<uint8_t> out;
    Count = 0;
    if (Points.empty())
        return out;
    // Byte steps store the first and last point in full, so with two points or fewer there is
    // nothing left to step over.
    if (Encoding == peAbsolute || (Encoding == peByteSteps && Points.size() <= 2)) {
        for (const TKMapPoint& p : Points)
            PutPoint(out, p);
        Count = int32_t(Points.size());
        return out;
    }
    PutPoint(out, Points[0]);
    Count = 1;
    if (Encoding == peWordSteps) {
        // Steps of two signed 16-bit words, exact; a longer step is split evenly.
        TKMapPoint at = Points[0];
        for (size_t i = 1; i < Points.size(); ++i) {
            const TKMapPoint to = Points[i];
            const int64_t dx = int64_t(to.x) - at.x, dy = int64_t(to.y) - at.y;
            // The number of steps, rounded up: a distance of 40000 gives 2 steps of 20000. The
            // minimum of 1 stores a repeated point as a zero step instead of dropping it.
            const int64_t k =
                std::max<int64_t>(1, (std::max(std::llabs(dx), std::llabs(dy)) + 32766) / 32767);
            const TKMapPoint from = at;
            for (int64_t j = 1; j <= k; ++j) {
                // Measured from the start of the stretch rather than from the last step, so the
                // division's remainders do not add up and the step j = k lands exactly on the
                // target.
                const TKMapPoint next{MapUnit(from.x + dx * j / k), MapUnit(from.y + dy * j / k)};
                Put16(out, int16_t(next.x - at.x));
                Put16(out, int16_t(next.y - at.y));
                at = next;
                ++Count;
            }
        }
        return out;
    }
    // Byte steps of ten units between the first and the last point, which is stored absolute;
    // each step aims at the true position, so the error stays below five units.
    TKMapPoint at = Points[0];
    for (size_t i = 1; i + 1 < Points.size(); ++i) {
        // Starts from the position reached, not from the previous point, so rounding errors are
        // not carried along the line.
        const TKMapPoint from = at, to = Points[i];
        const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
        // A byte step reaches 1270 units; planning with 1265 leaves 5 for making good the previous
        // rounding. A distance of 3000 takes 3 steps of 1000, each written as 100.
        const int64_t k =
            std::max<int64_t>(1, (std::max(std::llabs(dx), std::llabs(dy)) + 1264) / 1265);
        for (int64_t j = 1; j <= k; ++j) {
            const double tx = from.x + double(dx) * j / k, ty = from.y + double(dy) * j / k;
            const int64_t sx = std::clamp<int64_t>(std::llround((tx - at.x) / 10), -127, 127);
            const int64_t sy = std::clamp<int64_t>(std::llround((ty - at.y) / 10), -127, 127);
            out.push_back(uint8_t(int8_t(sx)));
            out.push_back(uint8_t(int8_t(sy)));
            at = {MapUnit(at.x + sx * 10), MapUnit(at.y + sy * 10)};
            ++Count;
        }
    }
    PutPoint(out, Points.back());
    ++Count;
    return out;
}

// A line too short for its kind is skipped silently. The bounds are taken from the exact points,
// before any encoding.
void TSampleShapeBuilder::AddLine(uint8_t Kind, const TMapPolyline& Points)
{
    if (Points.size() < (Kind == skPolygon ? 3u : 2u))
        return;
    FParts.push_back({Kind, Points, {}, BoundsOfPoints(Points)});
}

// The part's data is the fixed head followed by the text's bytes, with no terminator. Its bounds
// are just the anchor, as the extent of the drawn text is not known here.
void TSampleShapeBuilder::AddText(const TKMapPoint& Anchor, const std::string& Text,
                                  uint8_t Position, uint8_t MarkerShape, uint8_t MarkerSize)
{
    std::vector<uint8_t> data(TextPointHeadBytes);
    TKTextPointData head;
    head.Anchor = Anchor;
    head.Position = Position;
    head.MarkerShape = MarkerShape;
    head.MarkerSize = MarkerSize;
    WriteTextPointData(data.data(), head);
    data.insert(data.end(), Text.begin(), Text.end());
    FParts.push_back({skTextPoint, {}, std::move(data), {Anchor.x, Anchor.y, Anchor.x, Anchor.y}});
}

// Encodes the line parts in each way and compares the sizes. Three close points take 24 bytes
// absolute, 16 in word steps and 18 in byte steps; with ten such points it is 80, 44 and 32. Only
// a strictly smaller size wins, so a tie goes to the earlier, exact encoding, and a shape with
// text alone stays absolute.
TKPointEncoding TSampleShapeBuilder::BestEncoding() const
{
    TKPointEncoding best = peAbsolute;
    size_t bestBytes = SIZE_MAX;
    for (TKPointEncoding e : {peAbsolute, peWordSteps, peByteSteps}) {
        size_t bytes = 0;
        int32_t n = 0;
        for (const TPart& p : FParts)
            if (p.Kind == skPolygon || p.Kind == skPolyline)
                bytes += EncodeLinePoints(p.Points, e, n).size();
        if (bytes < bestBytes) {
            bestBytes = bytes;
            best = e;
        }
    }
    return best;
}

// Encodes the parts first, since the record is allocated once at its final size, then writes
// headers and data in the same order. Without parts the result is empty.
std::vector<uint8_t> TSampleShapeBuilder::Build(TKPointEncoding Encoding) const
{
    if (FParts.empty())
        return {};
    std::vector<std::vector<uint8_t>> data;
    data.reserve(FParts.size());
    int64_t total = 0;
    TKMapRect bounds = EmptyMapRect;
    for (const TPart& p : FParts) {
        int32_t n = 0;
        data.push_back(p.Kind == skTextPoint ? p.Data : EncodeLinePoints(p.Points, Encoding, n));
        total += int64_t(data.back().size());
        bounds = UnionMapRects(bounds, p.Bounds);
    }
    // Checked before the count is narrowed to 16 bits below.
    if (FParts.size() > 0xFFFE)
        throw std::length_error("too many parts for one shape record");
    const int64_t size = ShapeRecordSize(int64_t(FParts.size()), total);
    std::vector<uint8_t> rec(size_t(size), 0);
    TKShapeRecord* r = InitShapeRecord(rec.data(), uint32_t(size), bounds, uint16_t(FParts.size()));
    int64_t offset = 0;
    for (size_t i = 0; i < FParts.size(); ++i) {
        // Parts are numbered from 1, and each offset counts from the start of the data area, not
        // of the record.
        InitShapePart(ShapePartHeader(r, int32_t(i + 1)), FParts[i].Kind, FParts[i].Bounds,
                      uint32_t(data[i].size()), int32_t(offset), 0);
        std::memcpy(rec.data() + ShapeDataAreaOffset(r) + offset, data[i].data(), data[i].size());
        offset += int64_t(data[i].size());
    }
    if (const std::string err = ValidateShapeRecord(r, rec.size()); !err.empty())
        throw std::logic_error("shape record: " + err);
    return rec;
}

// Builds the sea as one ring: the rectangle's outline, then a trip to each land piece and back.
// Under an even-odd fill the pieces become holes whichever way round they run. They should already
// be clipped to R and not overlap, as their areas are added up.
TMapPolyline SeaInRect(const TKMapRect& R, const std::vector<TMapPolyline>& Pieces)
{
    // The shoelace sum; the absolute value makes the ring's direction irrelevant.
    auto Area = [](const TMapPolyline& P) {
        double a = 0;
        for (size_t i = 0, n = P.size(); i < n; ++i) {
            const TKMapPoint &p = P[i], &q = P[(i + 1) % n];
            a += double(p.x) * q.y - double(q.x) * p.y;
        }
        return std::abs(a) / 2;
    };
    const TKMapPoint corner{R.Left, R.Top};
    TMapPolyline out{corner, {R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}};
    double land = 0;
    for (const TMapPolyline& p : Pieces) {
        // Clipping returns an empty ring for land outside the rectangle.
        if (p.size() < 3)
            continue;
        land += Area(p);
        // Along the top edge and straight down: joins that are drawn as vertical edges both
        // ways cancel pixel for pixel, where slanted ones, clipped at the screen's edge, may not.
        const TKMapPoint above{p.front().x, R.Top};
        out.push_back(corner);
        out.push_back(above);
        out.insert(out.end(), p.begin(), p.end());
        out.push_back(p.front());
        out.push_back(above);
    }
    // Land that fills the rectangle to within one square unit leaves no sea; the allowance absorbs
    // rounding in the sum. Without pieces the whole rectangle is returned.
    if (land >= double(R.Right - R.Left) * double(R.Top - R.Bottom) - 1)
        return {};
    return out;
}
