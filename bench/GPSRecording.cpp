// bench-links: gps
// A long recording: 40,000 fixes handed to a recording GPS unit (TPDGPSPoint::SetPosition, as
// the position filter hands them on), connected to a receiver and shown in a map view, on three
// paths: a zigzag that keeps every fix, a straight road whose fixes all fall on the line drawn,
// and a winding road of straight stretches eight fixes long, whose last vertex moves along
// each stretch on a track of thousands of vertices. The "ratio" counter is the time a fix of
// the last thousand takes over one of the first thousand: a fix should cost the same however
// long the track already is (1.5 at most). first_us and last_us are the two per-fix times.
#include "bench/BenchApp.h"
#include "bench/SecondsOf.h"
#include "appframework/paint/KPanelHost.h"
#include "gps/GPSController.h"
#include "gps/GPSFilter.h"
#include "gps/GPSPlottedLine.h"
#include "gps/GPSUnits.h"
#include "gps/WaypointList.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "mapengine/view/KMOMapper.h"
#include "tests/support/FakeNMEAGPS.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

constexpr int Fixes = 40000;
constexpr int Window = 1000;
constexpr double Second = 1 / 86400.0;
// Metres of the map grid near Wellington.
constexpr double Easting0 = 2659000, Northing0 = 5990000;

struct TFixAt {
    double Easting, Northing;
};
using TPath = std::function<TFixAt(int)>;

// Fixes 10 m apart along the road, 10 m to either side in turn.
TFixAt Zigzag(int I)
{
    return {Easting0 + 10.0 * I, Northing0 + 10.0 * (I % 2)};
}

TFixAt StraightRoad(int I)
{
    return {Easting0 + 10.0 * I, Northing0 + 5.0 * I};
}

// Stretches of eight fixes 10 m apart, turning north-east and south-east in turn.
TFixAt WindingRoad(int I)
{
    const int stretch = I / 8, along = I % 8;
    const double rise = stretch % 2 == 0 ? 10.0 * along : 10.0 * (8 - along);
    return {Easting0 + 10.0 * I, Northing0 + rise};
}

struct TWindowTimes {
    double First = 1e9, Last = 1e9; // least seconds per fix over the runs
    int32_t Vertices = 0;
};

// One recording of the whole path by a fresh unit; the two windows are taken from it.
void Record(const TPath& Path, TWindowTimes& Times)
{
    FakeNMEAGPS gps;
    TKCGPSController* controller = TKCGPSController::Instance();
    controller->SetSourceClass([&gps] {
        auto filter = std::make_unique<TNMEAGPSFilter>();
        filter->SetSource(&gps);
        return filter;
    });
    auto units = NewItem<TPDGPSPoints>(nullptr, 2, "GPS Units");
    TKPanelHost host;
    auto view = std::make_unique<TKMOMapper>();
    view->SetBounds(0, 0, 800, 600);
    view->ConnectAppControl(host);
    view->RegisterLayer(units.get(), "GPS", 1, true, false, nullptr, true, 1);
    view->SetViewRect({26590000, 60000000, 26990000, 59800000}, false, true);
    auto* unit = dynamic_cast<TPDGPSPoint*>(units->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
    unit->SetRecording(true);
    unit->SetActive(true);
    gps.Status(nsDecoded);

    double started = 0;
    for (int i = 0; i < Fixes; ++i) {
        if (i == 0 || i == Fixes - Window)
            started = ThreadSeconds();
        const TFixAt at = Path(i);
        unit->SetPosition(at.Northing, at.Easting, 46000.5 + i * Second, 100);
        if (i == Window - 1)
            Times.First = std::min(Times.First, (ThreadSeconds() - started) / Window);
        else if (i == Fixes - 1)
            Times.Last = std::min(Times.Last, (ThreadSeconds() - started) / Window);
    }
    Times.Vertices = unit->CurrentTrack() ? unit->CurrentTrack()->VertexCount() : 0;
    unit->SetActive(false);
    view.reset();
    units.reset();
    delete TKCGPSController::AccessInstance(0);
    TKObserverManager::ReleaseInstance();
    TKUniqueIDManager::ReleaseInstance();
}

void Run(benchmark::State& State, const TPath& Path)
{
    EnsureBenchApplication();
    SetRouteDownloadGuard(false);
    TWindowTimes times;
    for (auto _ : State)
        Record(Path, times);
    State.counters["first_us"] = times.First * 1e6;
    State.counters["last_us"] = times.Last * 1e6;
    State.counters["ratio"] = times.First > 0 ? times.Last / times.First : 0;
    State.counters["vertices"] = times.Vertices;
}

void BM_RecordZigzag(benchmark::State& State)
{
    Run(State, Zigzag);
}
BENCHMARK(BM_RecordZigzag)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RecordStraightRoad(benchmark::State& State)
{
    Run(State, StraightRoad);
}
BENCHMARK(BM_RecordStraightRoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RecordWindingRoad(benchmark::State& State)
{
    Run(State, WindingRoad);
}
BENCHMARK(BM_RecordWindingRoad)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
