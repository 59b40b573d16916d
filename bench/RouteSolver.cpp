// bench-links: routing padrel_writers
// A route corner to corner (and one across the middle) over a road network of 200,000 nodes (a
// perturbed grid with highways every tenth row and column, the rest sealed, metalled and unmetalled
// roads of one or two lanes), written by the fixture writer and loaded as the product loads it,
// against the floor: a plain Dijkstra with std::priority_queue over the same nodes and link costs,
// stopping at the end node. The figure is the counter x_floor (our time over the floor's, same run,
// same input); region_nodes is how many nodes the search may touch.
#include "routing/KRouteFinding.h"

#include "tests/support/writers/RoadNetworkWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t Side = 448; // 200,704 nodes
constexpr int32_t Spacing = 1000;

int32_t Number(int32_t Column, int32_t Row)
{
    return Row * Side + Column + 1;
}

TRoadNetworkFixture Network()
{
    std::mt19937 rng(448);
    std::uniform_int_distribution<int32_t> jitter(-300, 300), stretch(100, 130), kind(0, 5);
    TRoadNetworkFixture f;
    f.Nodes.reserve(size_t(Side) * Side);
    for (int32_t r = 0; r < Side; ++r)
        for (int32_t c = 0; c < Side; ++c)
            AddRoadNode(f,
                        {2000000 + c * Spacing + jitter(rng), 5500000 + r * Spacing + jitter(rng)});
    // Sealed, metalled and unmetalled, one or two lanes; highways of classes 1 to 3.
    const int32_t local[] = {0x01, 0x05, 0x02, 0x06, 0x03, 0x07};
    auto road = [&](int32_t A, int32_t B, bool Highway) {
        const TKMapPoint& p = f.Nodes[size_t(A - 1)].Position;
        const TKMapPoint& q = f.Nodes[size_t(B - 1)].Position;
        const double metres = std::hypot(double(p.x - q.x), double(p.y - q.y)) / 10;
        const int32_t attribute = Highway ? 0x05 | (1 + (A % 3)) << 4 : local[kind(rng)];
        AddRoad(f, A, B, attribute, int32_t(metres * stretch(rng) / 100), "");
    };
    for (int32_t r = 0; r < Side; ++r)
        for (int32_t c = 0; c < Side; ++c) {
            if (c + 1 < Side)
                road(Number(c, r), Number(c + 1, r), r % 10 == 0);
            if (r + 1 < Side)
                road(Number(c, r), Number(c, r + 1), c % 10 == 0);
        }
    return f;
}

struct TLoadedNetwork {
    std::filesystem::path Folder;
    TKRouteSolver Solver;
    bool Ok = false;

    TLoadedNetwork()
    {
        std::string name =
            (std::filesystem::temp_directory_path() / "padrel-bench-XXXXXX").string();
        if (!mkdtemp(name.data()))
            return;
        Folder = name;
        const std::string base = (Folder / "Grid").string();
        Ok = WriteRoadNetwork(base, Network()) && Solver.LoadNetwork(base + ".rdn");
    }
    ~TLoadedNetwork()
    {
        std::error_code ec;
        if (!Folder.empty())
            std::filesystem::remove_all(Folder, ec);
    }
};

TLoadedNetwork& Loaded()
{
    static TLoadedNetwork network;
    return network;
}

// The floor.
uint32_t PlainDijkstra(const TKRouteSolver& S, int32_t From, int32_t To)
{
    std::vector<uint32_t> best(size_t(S.NodeCount()) + 1, UnreachedRouteCost);
    using Entry = std::pair<uint32_t, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    best[size_t(From)] = 0;
    queue.emplace(0, From);
    while (!queue.empty()) {
        const auto [d, g] = queue.top();
        queue.pop();
        if (g == To)
            return d;
        if (d != best[size_t(g)])
            continue;
        const TKRoadNode& n = S.Node(g);
        for (int32_t i = 0; i < n.LinkCount; ++i) {
            const TKRoadLink& l = n.Links[i];
            const uint16_t c = S.LinkCost(l.Length, l.Attribute);
            if (c != ImpassableLinkCost && d + c < best[size_t(l.Target)]) {
                best[size_t(l.Target)] = d + c;
                queue.emplace(d + c, l.Target);
            }
        }
    }
    return UnreachedRouteCost;
}

void BM_RouteAcrossNetwork(benchmark::State& State)
{
    TLoadedNetwork& net = Loaded();
    if (!net.Ok)
        return State.SkipWithError("the network could not be written and loaded");
    TKRouteSolver& solver = net.Solver;
    // 0: corner to corner, the whole network in the region; 1: 60 blocks across the middle.
    const bool across = State.range(0) == 0;
    const int32_t s = across ? Number(2, 3) : Number(Side / 2 - 30, Side / 2 - 5);
    const int32_t e = across ? Number(Side - 3, Side - 2) : Number(Side / 2 + 30, Side / 2 + 5);
    std::vector<int32_t> chain;
    if (!solver.Search(s, e, chain) || solver.NodeCost(e) != PlainDijkstra(solver, s, e))
        return State.SkipWithError("the search and the floor disagree");

    using Clock = std::chrono::steady_clock;
    double ours = 0, floor = 0;
    for (auto _ : State) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(solver.Search(s, e, chain));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(PlainDijkstra(solver, s, e));
        const auto t2 = Clock::now();
        const double o = std::chrono::duration<double>(t1 - t0).count();
        ours += o;
        floor += std::chrono::duration<double>(t2 - t1).count();
        State.SetIterationTime(o);
    }
    State.counters["floor_ms"] =
        benchmark::Counter(floor * 1e3, benchmark::Counter::kAvgIterations);
    State.counters["x_floor"] = ours / floor;
    State.counters["region_nodes"] = solver.RegionCount();
    State.counters["chain_nodes"] = double(chain.size());
}
BENCHMARK(BM_RouteAcrossNetwork)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole request as the wizard makes it: nearest nodes, search, pieces read and cut.
void BM_FindRouteWithPieces(benchmark::State& State)
{
    TLoadedNetwork& net = Loaded();
    if (!net.Ok)
        return State.SkipWithError("the network could not be written and loaded");
    const TKRoadNode& a = net.Solver.Node(Number(2, 3));
    const TKRoadNode& b = net.Solver.Node(Number(Side - 3, Side - 2));
    std::vector<std::string> names;
    std::vector<int32_t> counts, nodes;
    std::vector<std::vector<TKMapPoint>> points;
    for (auto _ : State)
        if (!net.Solver.FindRoute({a.x, a.y}, {b.x, b.y}, nullptr, nullptr, names, counts, points,
                                  nodes))
            return State.SkipWithError("no route");
    State.counters["pieces"] = double(names.size());
}
BENCHMARK(BM_FindRouteWithPieces)->Unit(benchmark::kMillisecond);

} // namespace
