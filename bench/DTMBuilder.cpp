// bench-links: terrain3d
// The 1000 x 1000 terrain grid of a view with many contours: four hills of 60 rings each, 2000
// points a ring in 16-bit steps (480,000 points), rasterised through the builder, against the
// floor: a plain loop that draws the same segments, decoded beforehand, into a 16-bit grid.
// BM_Rasterise compares the rasterising alone; BM_BuildGrid adds the border and interior fill
// and the minimum and maximum to our side, so its ratio shows what completing the grid costs.
#include "terrain3d/KDTMBuilder.h"

#include "bench/RatioReporter.h"
#include "itemframework/items/KObserverManager.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/geometry/KShapeRecord.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Side = 1000;
constexpr int32_t MapSide = 100000; // 100 map units a cell
constexpr int Hills = 4, Rings = 60, PointsPerRing = 2000;

struct TContour {
    int Height;
    std::vector<TKMapPoint> Points;
};

// Returns the rings hill by hill, each from the outermost and lowest to the innermost and highest.
// Adding the hill's index to steps of 20 gives each of the 240 rings a height of its own: ring 4
// of hill 2 is at 102. The radius shrinks evenly from 28000 to about 467.
std::vector<TContour> Contours()
{
    const double centres[Hills][2] = {
        {30000, 30000}, {70000, 35000}, {40000, 75000}, {80000, 80000}};
    std::vector<TContour> out;
    for (int h = 0; h < Hills; ++h)
        for (int r = 0; r < Rings; ++r) {
            TContour c{20 * (r + 1) + h, {}};
            const double radius = 28000.0 * (Rings - r) / Rings;
            for (int i = 0; i < PointsPerRing; ++i) {
                // Dividing by one less than the number of points puts the last point at a full
                // turn, so each ring closes on its first point.
                const double a = 2 * M_PI * i / (PointsPerRing - 1);
                // Wobbly rings, so the contours cross and run at every slope.
                const double rr = radius * (1 + 0.08 * std::sin(7 * a + r));
                c.Points.push_back({MapUnit(centres[h][0] + rr * std::cos(a)),
                                    MapUnit(centres[h][1] + rr * std::sin(a))});
            }
            out.push_back(std::move(c));
        }
    return out;
}

// Packs a line as one full point of 8 bytes followed by a 4 byte step for each further point, so a
// ring of 2000 points takes 8 + 4 * 1999 = 8004 bytes. It needs at least one point, and every step
// must fit a signed 16-bit number; neighbouring ring points lie only about a hundred units apart.
std::vector<uint8_t> WordStepRecord(const std::vector<TKMapPoint>& P)
{
    const uint32_t bytes = uint32_t(8 + 4 * (P.size() - 1));
    std::vector<uint8_t> rec(size_t(ShapeRecordSize(1, bytes)));
    InitShapeRecord(rec.data(), uint32_t(rec.size()), EmptyMapRect, 1);
    InitShapePart(ShapePartHeader(rec.data(), 1), skPolyline,
                  PointArrayBounds(P.data(), int32_t(P.size())), bytes, 0, 0);
    uint8_t* d = GetShapePartData(rec.data(), 1);
    StorePackedPoint(d, P[0]);
    d += 8;
    for (size_t i = 1; i < P.size(); ++i) {
        const int32_t dx = P[i].x - P[i - 1].x, dy = P[i].y - P[i - 1].y;
        // Low byte first, in two's complement: a step of -2 is stored as FE FF.
        d[0] = uint8_t(dx);
        d[1] = uint8_t(dx >> 8);
        d[2] = uint8_t(dy);
        d[3] = uint8_t(dy >> 8);
        d += 4;
    }
    UpdateShapeBounds(rec.data());
    return rec;
}

// Holds the contours twice: as plain points for the floor, and as a map tree with one layer per
// ring for the builder. Both sides therefore rasterise the same lines.
struct TFixture {
    std::vector<TContour> Lines = Contours();
    std::unique_ptr<TKDMORoot> Root = NewItem<TKDMORoot>(nullptr, -1, "Map");
    TDTMBuilder Builder;

    TFixture()
    {
        auto* folder =
            static_cast<TKDMOLayerFolder*>(Root->AddChild(TKDMOLayerFolder::ClassInfo.ClassCode()));
        folder->SetLayerID(1003);
        for (const TContour& c : Lines) {
            auto* layer =
                static_cast<TKDMOLayer*>(folder->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
            // The name is the only place where the height enters the map tree.
            layer->SetName(std::to_string(c.Height) + " m");
            auto* mo = static_cast<TKDMO*>(layer->AddChild(TKDMO::ClassInfo.ClassCode()));
            // Declares the encoding that WordStepRecord writes; the two have to change together.
            mo->SetNumber(TKDMO::piRelativeMOData, peWordSteps);
            const std::vector<uint8_t> rec = WordStepRecord(c.Points);
            mo->SetMapData(rec.size(), rec.data());
        }
        // Runs once the tree is complete, so that every layer is there to be collected.
        Builder.CollectHeightSources(Root.get());
        Builder.SetMapRect({0, MapSide, MapSide, 0});
        Builder.SetGridSize(Side, Side);
    }
};

TFixture& Fixture()
{
    // Built on the first call and never deleted, so no teardown of the tree or the builder runs at
    // program exit.
    static TFixture* f = new TFixture;
    return *f;
}

// The floor: the same segments into a plain 16-bit grid, highest contour first.
void FloorRasterise(const std::vector<TContour>& Lines, std::vector<uint16_t>& Grid)
{
    std::fill(Grid.begin(), Grid.end(), 0xFFFF);
    constexpr double cell = double(MapSide) / Side;
    auto plot = [&](int x, int y, uint16_t h) {
        // Cells count from 1. The check is needed because the outer rings of the fourth hill,
        // centred at 80000 with a radius of 28000, run past the map's edge at 100000.
        if (x >= 1 && x <= Side && y >= 1 && y <= Side)
            Grid[size_t(y - 1) * Side + size_t(x - 1)] = h;
    };
    // Runs from the end of the list, and later plots overwrite earlier ones, so where contours
    // share a cell the one nearer the start of the list remains.
    for (size_t k = Lines.size(); k-- > 0;) {
        const TContour& c = Lines[k];
        const uint16_t h = uint16_t(c.Height);
        // Map units become cells of 100, with rows counted down from the top of the map: x = 250
        // falls in column 3 and y = 99950 in row 1.
        int px = int(c.Points[0].x / cell) + 1, py = int((MapSide - c.Points[0].y) / cell) + 1;
        for (size_t i = 1; i < c.Points.size(); ++i) {
            const int qx = int(c.Points[i].x / cell) + 1;
            const int qy = int((MapSide - c.Points[i].y) / cell) + 1;
            int x = px, y = py;
            plot(x, y, h);
            while (x != qx || y != qy) { // 4-connected steps toward the end
                // Steps one cell along the axis with more left to go, taking x on a tie. To move 3
                // across and 1 down it goes x, x, x, y. Each step brings the end one cell nearer,
                // so the loop always finishes.
                if (std::abs(qx - x) >= std::abs(qy - y))
                    x += qx > x ? 1 : -1;
                else
                    y += qy > y ? 1 : -1;
                plot(x, y, h);
            }
            px = qx;
            py = qy;
        }
    }
}

void BM_Rasterise(benchmark::State& State)
{
    TDTMBuilder& b = Fixture().Builder;
    for (auto _ : State) {
        // The grid keeps the cells of the previous round, so it is emptied each time to give every
        // round the same start.
        b.FillGrid(DTMEmpty);
        b.Rasterise(true);
        benchmark::DoNotOptimize(b.GetCellHeight(500, 500));
    }
    // A builder that found no height sources would look very fast, so an empty result is reported
    // as an error instead of a time.
    if (b.GetLowestDrawn() == DTMEmpty)
        State.SkipWithError("nothing was rasterised");
}
BENCHMARK(BM_Rasterise)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Rasterise_floor(benchmark::State& State)
{
    std::vector<uint16_t> grid(size_t(Side) * Side);
    for (auto _ : State) {
        FloorRasterise(Fixture().Lines, grid);
        benchmark::DoNotOptimize(grid[500 * Side + 500]);
    }
}
BENCHMARK(BM_Rasterise_floor)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_BuildGrid(benchmark::State& State)
{
    TDTMBuilder& b = Fixture().Builder;
    for (auto _ : State) {
        // Setting the rectangle and size again makes them part of the measured build. The grid is
        // then emptied, drawn and completed, and the minimum and maximum come last so that they
        // cover the filled cells too.
        b.SetMapRect({0, MapSide, MapSide, 0});
        b.SetGridSize(Side, Side);
        b.FillGrid(DTMEmpty);
        b.Rasterise(true);
        b.CompleteGrid();
        b.ComputeMinMax();
        benchmark::DoNotOptimize(b.GetMax());
    }
    if (b.GetMin() == DTMEmpty)
        State.SkipWithError("the grid stayed empty");
}
BENCHMARK(BM_BuildGrid)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Does the same work as BM_Rasterise_floor; the separate name gives BM_BuildGrid a floor of its
// own to be compared with.
void BM_BuildGrid_floor(benchmark::State& State)
{
    std::vector<uint16_t> grid(size_t(Side) * Side);
    for (auto _ : State) {
        FloorRasterise(Fixture().Lines, grid);
        benchmark::DoNotOptimize(grid[500 * Side + 500]);
    }
}
BENCHMARK(BM_BuildGrid_floor)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

RATIO_BENCHMARK_MAIN("floor")
