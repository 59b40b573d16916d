// bench-links: mapengine
// The hit test and area of a 100,000-point polygon read straight from its packed list in each
// point encoding, against the floor: the same loops over an array of decoded points. The
// figure is the counter x_floor (our time over the floor's, same run, same input).
#include "mapengine/geometry/KPolygonMath.h"
#include "mapengine/geometry/KShapeRecord.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int32_t Count = 100000;

// A ragged circle of 100 km radius on the grid; every step is a multiple of 10 map units below
// 1270, so encoding 2 holds it.
std::vector<TKMapPoint> Polygon()
{
    std::vector<TKMapPoint> p(Count);
    for (int32_t i = 0; i < Count; ++i) {
        const double a = 2 * std::numbers::pi * i / Count;
        // Neighbours alternate between radii 1,000,300 and 999,700, so a step is about 600 units
        // across the ring and 63 along it, at most 61 tens on either axis.
        const double r = 1000000 + (i % 2 ? 300 : -300);
        p[size_t(i)] = {int32_t(std::lround(25000000 + r * std::cos(a)) / 10 * 10),
                        int32_t(std::lround(60000000 + r * std::sin(a)) / 10 * 10)};
    }
    return p;
}

// Packs the points low byte first: the first in full, then the others in full, as 16-bit steps or
// as signed bytes counting tens. For 100,000 points that makes 800,000, 400,004 or 200,012 bytes.
std::vector<uint8_t> Encode(const std::vector<TKMapPoint>& P, TKPointEncoding E)
{
    std::vector<uint8_t> out;
    auto put32 = [&](int32_t v) {
        for (int b = 0; b < 4; ++b)
            out.push_back(uint8_t(uint32_t(v) >> (8 * b)));
    };
    put32(P[0].x);
    put32(P[0].y);
    for (size_t i = 1; i < P.size(); ++i) {
        const int32_t dx = P[i].x - P[i - 1].x, dy = P[i].y - P[i - 1].y;
        // With byte steps the last point is written in full too, 8 bytes in place of 2.
        if (E == peAbsolute || (E == peByteSteps && i + 1 == P.size())) {
            put32(P[i].x);
            put32(P[i].y);
        } else if (E == peWordSteps) {
            // The cast to unsigned keeps the two's complement bits: a step of -600 is written as
            // A8 FD, and as a byte step it would be -60, or C4.
            for (int16_t v : {int16_t(dx), int16_t(dy)}) {
                out.push_back(uint8_t(uint16_t(v)));
                out.push_back(uint8_t(uint16_t(v) >> 8));
            }
        } else {
            out.push_back(uint8_t(int8_t(dx / 10)));
            out.push_back(uint8_t(int8_t(dy / 10)));
        }
    }
    return out;
}

// Measured from the centre, the fourth and sixth probes lie 1,500,000 and 1,000,400 units out,
// beyond the ragged edge; the others are inside, the third by only 200 units.
const TKMapPoint Probes[] = {{25000000, 60000000}, {25999000, 60000000}, {24000500, 60000000},
                             {26500000, 60000000}, {25700000, 60700000}, {25000000, 61000400}};

// The floor: crossing parity and shoelace over decoded points.
bool FloorInside(const std::vector<TKMapPoint>& P, TKMapPoint Q)
{
    bool inside = false;
    TKMapPoint prev = P[0];
    // The extra pass returns to the first point and so closes the ring.
    for (size_t i = 1; i <= P.size(); ++i) {
        const TKMapPoint cur = i < P.size() ? P[i] : P[0];
        // An edge owns its lower end but not its upper one, so a ray through a vertex between two
        // rising edges counts one crossing. A level edge passes neither test, which keeps the
        // divisor below from being zero.
        if ((Q.y >= cur.y && Q.y < prev.y) || (Q.y >= prev.y && Q.y < cur.y)) {
            const double x =
                cur.x + (double(prev.x) - cur.x) * (double(Q.y) - cur.y) / (double(prev.y) - cur.y);
            if (Q.x < x)
                inside = !inside;
        }
        prev = cur;
    }
    return inside;
}

double FloorArea(const std::vector<TKMapPoint>& P)
{
    // Coordinates are taken from the first point, so the edges touching it add nothing and the
    // closing edge can be left out.
    double sum = 0, px = 0, py = 0;
    for (size_t i = 1; i < P.size(); ++i) {
        const double x = double(P[i].x) - P[0].x, y = double(P[i].y) - P[0].y;
        sum += px * y - x * py;
        px = x;
        py = y;
    }
    // The sum is twice the area in square units; at 10 units to the metre, 2 * 100 turns it into
    // square metres.
    return sum / 200;
}

// Times both sides in every iteration but hands only ours to the library, so a benchmark using
// this must be registered with UseManualTime.
template <class Ours, class Floor>
void Compare(benchmark::State& State, Ours&& RunOurs, Floor&& RunFloor)
{
    using Clock = std::chrono::steady_clock;
    double ours = 0, floor = 0;
    for (auto _ : State) {
        const auto t0 = Clock::now();
        RunOurs();
        const auto t1 = Clock::now();
        RunFloor();
        const auto t2 = Clock::now();
        const double o = std::chrono::duration<double>(t1 - t0).count();
        ours += o;
        floor += std::chrono::duration<double>(t2 - t1).count();
        State.SetIterationTime(o);
    }
    State.counters["floor_us"] =
        benchmark::Counter(floor * 1e6, benchmark::Counter::kAvgIterations);
    State.counters["x_floor"] = ours / floor;
}

void BM_PointInEncodedPolygon(benchmark::State& State)
{
    const auto enc = TKPointEncoding(State.range(0));
    const std::vector<TKMapPoint> poly = Polygon();
    const std::vector<uint8_t> packed = Encode(poly, enc);
    for (const TKMapPoint& q : Probes)
        if (PointInEncodedPolygon(packed.data(), Count, q, enc) != FloorInside(poly, q))
            return State.SkipWithError("the encoded polygon reads back wrong");
    Compare(
        State,
        [&] {
            for (const TKMapPoint& q : Probes)
                benchmark::DoNotOptimize(PointInEncodedPolygon(packed.data(), Count, q, enc));
        },
        [&] {
            for (const TKMapPoint& q : Probes)
                benchmark::DoNotOptimize(FloorInside(poly, q));
        });
}
BENCHMARK(BM_PointInEncodedPolygon)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_EncodedPolygonArea(benchmark::State& State)
{
    const auto enc = TKPointEncoding(State.range(0));
    const std::vector<TKMapPoint> poly = Polygon();
    const std::vector<uint8_t> packed = Encode(poly, enc);
    // The signs must agree as well as the sizes; the tolerance is one square metre in about 31,400
    // million.
    if (std::fabs(EncodedPolygonArea(packed.data(), Count, enc) - FloorArea(poly)) > 1)
        return State.SkipWithError("the encoded polygon reads back wrong");
    Compare(
        State, [&] { benchmark::DoNotOptimize(EncodedPolygonArea(packed.data(), Count, enc)); },
        [&] { benchmark::DoNotOptimize(FloorArea(poly)); });
}
BENCHMARK(BM_EncodedPolygonArea)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
