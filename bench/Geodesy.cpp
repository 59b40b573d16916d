// bench-links: mapengine proj
// What a position read-out, a graticule or a GPS fix pays per point: NZMG forward and inverse
// and the NZGD49 to NZGD2000 shift, beside PROJ's proj_trans on the same points (EPSG:4272 to
// EPSG:27200, and EPSG:1566's three-parameter pipeline). The points are first checked to agree
// within a millimetre; at the end our throughput over PROJ's is printed per operation.
#include "mapengine/geometry/KMapMath.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Compares the library's NZMG projection and datum shift with PROJ's, first for accuracy and then
// for speed. One shared set of 10,000 points, held both as angles and as grid coordinates, feeds
// the check and the benchmarks. main runs CheckAgreement first, so a disagreement ends the program
// without timings; that call also builds the points and PROJ's objects outside the timed loops.
// TRatioReporter then collects the times, and main pairs them by name to print the ratios.
struct TLatLong {
    double Lat, Long;
};
struct TGrid {
    double E, N;
};

// A 100 x 100 spread over the main islands, NZGD49, and the same points on the grid.
struct TPoints {
    // Geo and Grid run in parallel: index i * 100 + j is the same place in both, and
    // CheckAgreement relies on this.
    std::vector<TLatLong> Geo;
    std::vector<TGrid> Grid;
    TPoints()
    {
        for (int i = 0; i < 100; ++i)
            for (int j = 0; j < 100; ++j) {
                // Latitude runs from -47 to -34.625 (99 * 0.125 = 12.375) and longitude from 166.5
                // to 178.38 (99 * 0.12 = 11.88).
                const TLatLong p{-47.0 + i * 0.125, 166.5 + j * 0.12};
                TGrid g;
                LatLongToNZMG(g.E, g.N, p.Lat, p.Long);
                Geo.push_back(p);
                Grid.push_back(g);
            }
    }
};
const TPoints& Points()
{
    static const TPoints points;
    return points;
}

// PROJ's operations, longitude and easting first.
struct TProj {
    PJ_CONTEXT* Ctx = proj_context_create();
    PJ* Projection = nullptr;
    PJ* Shift = nullptr;
    TProj()
    {
        PJ* raw = proj_create_crs_to_crs(Ctx, "EPSG:4272", "EPSG:27200", nullptr);
        // Normalising returns a new object that takes longitude first, so raw is destroyed either
        // way. Without it EPSG:4272 expects latitude first, and the proj_coord calls below would
        // be read the wrong way round.
        Projection = raw ? proj_normalize_for_visualization(Ctx, raw) : nullptr;
        proj_destroy(raw);
        // The shift goes through earth-centred coordinates: degrees to radians, to X, Y, Z in
        // metres on the International ellipsoid, a plain translation, back to angles on GRS80,
        // then to degrees. The pipeline takes longitude first as written, so it needs no
        // normalising.
        Shift = proj_create(Ctx, "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad "
                                 "+step +proj=cart +ellps=intl "
                                 "+step +proj=helmert +x=54.4 +y=-20.1 +z=183.1 "
                                 "+step +inv +proj=cart +ellps=GRS80 "
                                 "+step +proj=unitconvert +xy_in=rad +xy_out=deg");
    }
    ~TProj()
    {
        // The operations were created in the context, so they are destroyed before it.
        proj_destroy(Shift);
        proj_destroy(Projection);
        proj_context_destroy(Ctx);
    }
};
TProj& Proj()
{
    static TProj proj;
    return proj;
}

// Turns an angular difference into metres closely enough for a tolerance: 1 mm is about 9e-9
// degrees of latitude. A difference in longitude also needs the cosine of the latitude; at -47 a
// degree is about 75,900 m.
constexpr double MetresPerDegree = 111320;

// Largest disagreement in metres over all points, per operation.
bool CheckAgreement()
{
    TProj& proj = Proj();
    if (!proj.Projection || !proj.Shift) {
        std::fprintf(stderr, "PROJ could not set up its operations\n");
        return false;
    }
    double forward = 0, inverse = 0, shift = 0;
    for (size_t i = 0; i < Points().Geo.size(); ++i) {
        const TLatLong p = Points().Geo[i];
        const TGrid g = Points().Grid[i];
        // On failure proj_trans returns HUGE_VAL coordinates, which make the distance infinite and
        // so fail the check.
        const PJ_COORD f = proj_trans(proj.Projection, PJ_FWD, proj_coord(p.Long, p.Lat, 0, 0));
        forward = std::max(forward, std::hypot(f.xy.x - g.E, f.xy.y - g.N));

        double lat, lon, h;
        // Both inverses start from the grid position our forward gave, so this compares the
        // inverses alone, not a round trip to p.
        NZMGToLatLong(lat, lon, g.E, g.N);
        const PJ_COORD r = proj_trans(proj.Projection, PJ_INV, proj_coord(g.E, g.N, 0, 0));
        inverse = std::max(inverse, MetresPerDegree * std::hypot(r.lp.phi - lat,
                                                                 (r.lp.lam - lon) *
                                                                     std::cos(lat / DegPerRad)));

        // lat and lon are reused for the shifted position. The outer hypot below adds the
        // difference in height to the horizontal distance.
        NZGD49ToNZGD2000(lat, lon, h, p.Lat, p.Long, 0);
        const PJ_COORD s = proj_trans(proj.Shift, PJ_FWD, proj_coord(p.Long, p.Lat, 0, 0));
        shift = std::max(shift, std::hypot(MetresPerDegree * std::hypot(
                                               s.lpz.phi - lat,
                                               (s.lpz.lam - lon) * std::cos(lat / DegPerRad)),
                                           s.lpz.z - h));
    }
    std::printf("Largest disagreement with PROJ over %zu points: forward %.6f m, inverse %.6f m, "
                "shift %.6f m\n",
                Points().Geo.size(), forward, inverse, shift);
    return forward <= 0.001 && inverse <= 0.001 && shift <= 0.001;
}

void BM_ForwardOurs(benchmark::State& State)
{
    for (auto _ : State)
        for (const TLatLong& p : Points().Geo) {
            double e, n;
            benchmark::DoNotOptimize(LatLongToNZMG(e, n, p.Lat, p.Long));
            benchmark::DoNotOptimize(e);
            benchmark::DoNotOptimize(n);
        }
    State.SetItemsProcessed(int64_t(State.iterations() * Points().Geo.size()));
}
BENCHMARK(BM_ForwardOurs);

void BM_ForwardProj(benchmark::State& State)
{
    PJ* pj = Proj().Projection;
    for (auto _ : State)
        for (const TLatLong& p : Points().Geo)
            benchmark::DoNotOptimize(proj_trans(pj, PJ_FWD, proj_coord(p.Long, p.Lat, 0, 0)));
    State.SetItemsProcessed(int64_t(State.iterations() * Points().Geo.size()));
}
BENCHMARK(BM_ForwardProj);

void BM_InverseOurs(benchmark::State& State)
{
    for (auto _ : State)
        for (const TGrid& g : Points().Grid) {
            double lat, lon;
            benchmark::DoNotOptimize(NZMGToLatLong(lat, lon, g.E, g.N));
            benchmark::DoNotOptimize(lat);
            benchmark::DoNotOptimize(lon);
        }
    State.SetItemsProcessed(int64_t(State.iterations() * Points().Grid.size()));
}
BENCHMARK(BM_InverseOurs);

void BM_InverseProj(benchmark::State& State)
{
    PJ* pj = Proj().Projection;
    for (auto _ : State)
        for (const TGrid& g : Points().Grid)
            benchmark::DoNotOptimize(proj_trans(pj, PJ_INV, proj_coord(g.E, g.N, 0, 0)));
    State.SetItemsProcessed(int64_t(State.iterations() * Points().Grid.size()));
}
BENCHMARK(BM_InverseProj);

void BM_ShiftOurs(benchmark::State& State)
{
    for (auto _ : State)
        for (const TLatLong& p : Points().Geo) {
            double lat, lon, h;
            benchmark::DoNotOptimize(NZGD49ToNZGD2000(lat, lon, h, p.Lat, p.Long, 0));
            benchmark::DoNotOptimize(lat);
            benchmark::DoNotOptimize(lon);
            benchmark::DoNotOptimize(h);
        }
    State.SetItemsProcessed(int64_t(State.iterations() * Points().Geo.size()));
}
BENCHMARK(BM_ShiftOurs);

void BM_ShiftProj(benchmark::State& State)
{
    PJ* pj = Proj().Shift;
    for (auto _ : State)
        for (const TLatLong& p : Points().Geo)
            benchmark::DoNotOptimize(proj_trans(pj, PJ_FWD, proj_coord(p.Long, p.Lat, 0, 0)));
    State.SetItemsProcessed(int64_t(State.iterations() * Points().Geo.size()));
}
BENCHMARK(BM_ShiftProj);

// Keeps each run's time so that the pairs can be set against each other at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by full benchmark name. With repetitions a later run replaces an earlier one; the mean
    // and other aggregates have names of their own.
    std::map<std::string, double> Times;
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        for (const Run& r : Runs)
            Times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(Runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!CheckAgreement()) {
        std::fprintf(stderr, "Our results and PROJ's differ by more than 1 mm\n");
        return 1;
    }
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* op : {"Forward", "Inverse", "Shift"}) {
        // The names are put together from op, so a renamed benchmark, or one left out by a filter,
        // silently loses its ratio line.
        const auto ours = reporter.Times.find(std::string("BM_") + op + "Ours");
        const auto theirs = reporter.Times.find(std::string("BM_") + op + "Proj");
        // Both halves of a pair convert the same points per round, so the times turned upside down
        // give the throughput ratio: 3 ms for PROJ against 1 ms for ours prints 3.00x.
        if (ours != reporter.Times.end() && theirs != reporter.Times.end() && ours->second > 0)
            std::printf("%-8s our throughput / PROJ's: %.2fx (goal at least 2x)\n", op,
                        theirs->second / ours->second);
    }
    benchmark::Shutdown();
    return 0;
}
