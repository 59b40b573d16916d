// bench-links: mapengine padrel_writers
// The cells of one view loaded from a ".cme" file of 64 x 64 cells by the cell loader
// (LoadCellsForView: stream, cell index, record reader, items), beside the floor of reading
// exactly the same record bytes straight from the file with one open and a seek and read per
// record. The figure is "vs_floor" = our load time / the floor's, in CPU time of the thread.
#include "appframework/documents/KCCompiledFileManager.h"
#include "itemframework/items/KObserverManager.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOCrecheControl.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "tests/support/writers/DMDWriter.h"

#include "bench/SecondsOf.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr int Grid = 64;
constexpr int32_t Side = 64000; // 1000 map units a cell
constexpr int ViewCells = 16;   // the view covers 16 x 16 cells
constexpr int LinePoints = 60;

// A zigzag that starts at the lower left corner and stops one step short of the right edge, with
// every second point at half height. In a cell 1000 wide the points stand at 0, 16, 33 and so on
// to 983, at heights 0 and 500 in turn.
std::vector<uint8_t> Wiggle(const TKMapRect& B)
{
    std::vector<uint8_t> rec(size_t(ShapeRecordSize(1, 8 * LinePoints)));
    TKShapeRecord* r = InitShapeRecord(rec.data(), uint32_t(rec.size()), B, 1);
    InitShapePart(ShapePartHeader(r, 1), skPolyline, B, 8 * LinePoints, 0, 0);
    for (int i = 0; i < LinePoints; ++i)
        StorePackedPoint(GetShapePartData(r, 1) + 8 * i,
                         {B.Left + (B.Right - B.Left) * i / LinePoints,
                          B.Bottom + (i % 2) * (B.Top - B.Bottom) / 2});
    return rec;
}

// Writes the file, notes where the records of the viewed cells lie, and opens it through the file
// manager. Both benchmarks share this one scene, so they read the same bytes.
struct TScene {
    std::filesystem::path Dir;
    std::string File;
    TKMapRect View;
    // The records the view needs: position in the file and size.
    std::vector<std::pair<int64_t, uint32_t>> Needed;
    std::unique_ptr<TKDMORoot> Root;
    TScene()
    {
        // The process id keeps the folders of runs going on at the same time apart.
        Dir = std::filesystem::temp_directory_path() /
              ("padrel_bench_cme_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
        File = (Dir / "Bench.cme").string();
        TDMDObject top;
        top.DrawBounds = {0, Side, Side, 0};
        top.Columns = top.Rows = Grid;
        top.NLAW = top.NLAH = Side / 2;
        top.Index = TDMDIndexEncoding::ChildInfo;
        top.MapData = Wiggle(top.DrawBounds);
        const int32_t c = Side / Grid;
        for (int r = 1; r <= Grid; ++r)
            for (int k = 1; k <= Grid; ++k) {
                TDMDObject cell;
                // Cells are numbered from 1, row by row from the bottom: column 3 of row 2 is cell
                // 67, with left 2000, top 2000, right 3000 and bottom 1000.
                cell.DrawBounds = {(k - 1) * c, r * c, k * c, (r - 1) * c};
                cell.MapData = Wiggle(cell.DrawBounds);
                top.Cells.push_back({k + (r - 1) * Grid, {cell}});
            }
        TDMDFixture F;
        F.Entries.push_back({"roads", top});
        TDMDLayout L;
        SaveDMDFile(File, WriteDMDFixture(F, &L));
        // Cells 1..16 in both directions, well inside their edges.
        View = {c / 4, ViewCells * c - c / 4, ViewCells * c - c / 4, c / 4};
        for (int r = 1; r <= ViewCells; ++r)
            for (int k = 1; k <= ViewCells; ++k) {
                // The layout is indexed by cell number, so nothing is subtracted and index 0 is
                // not used. Record positions count from the start of their entry, so that start is
                // added to get a place in the file.
                const auto& rec = L.Records[0][size_t(k + (r - 1) * Grid)];
                Needed.push_back({L.EntryStarts[0] + rec.first, rec.second});
            }
        auto* m = KAccessInstance<TKCCompiledFileManager, TDMDCompiledFileManager>(1);
        Root = NewItem<TKDMORoot>(nullptr, -1, "Map");
        auto* layer = static_cast<TKDMOLayer*>(Root->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
        // Must match the name of the entry written above.
        layer->SetFileName("roads");
        m->AddSearchDir(Dir.string());
        m->AddRef("Bench.cme", false);
        m->AddClient(Root.get());
        // Comes last, once the folder, the file reference and the client are all in place.
        m->Refresh(false);
    }
    ~TScene()
    {
        // The root was added to the manager as a client, so it goes first, then the manager, then
        // the folder with the file. The error code keeps a failed removal from throwing out of the
        // destructor.
        Root.reset();
        delete TKCCompiledFileManager::AccessInstance(0);
        std::error_code E;
        std::filesystem::remove_all(Dir, E);
    }
};

TScene& Scene()
{
    static TScene S;
    return S;
}

// Seconds per round, left by the floor benchmark for BM_LoadCellsForView. Benchmarks run in the
// order they are registered, so the floor has to stay first; if it is filtered out this remains 0
// and vs_floor is not reported.
double FloorSeconds = 0;

void BM_ReadTheViewsRecordsStraight(benchmark::State& State)
{
    TScene& S = Scene();
    std::vector<uint8_t> Buffer;
    double Total = 0;
    int64_t N = 0;
    for (auto _ : State) {
        const double T0 = ThreadSeconds();
        // Opened inside the timed part, so each round pays for one open as well as the reads.
        std::ifstream In(S.File, std::ios::binary);
        for (const auto& [Pos, Size] : S.Needed) {
            Buffer.resize(Size);
            In.seekg(Pos);
            In.read(reinterpret_cast<char*>(Buffer.data()), Size);
            benchmark::DoNotOptimize(Buffer.data());
        }
        Total += ThreadSeconds() - T0;
        ++N;
    }
    FloorSeconds = Total / double(N);
    State.counters["records"] = double(S.Needed.size());
}
BENCHMARK(BM_ReadTheViewsRecordsStraight)->Unit(benchmark::kMillisecond);

void BM_LoadCellsForView(benchmark::State& State)
{
    TScene& S = Scene();
    TKDMOCrecheControl* CC = S.Root->GetCrecheControl();
    // A registered view that lies outside the map, so that FreeCellsOutsideViews has a view to go
    // by and none of the loaded cells falls in it. It is registered by address and so has to be
    // removed before the function returns.
    const TKMapRect Far{-10, -10, -10, -10};
    CC->AddViewRect(&Far);
    double Total = 0;
    int64_t N = 0;
    size_t Loaded = 0;
    for (auto _ : State) {
        const double T0 = ThreadSeconds();
        CC->LoadCellsForView(S.View, true, 1.0);
        Total += ThreadSeconds() - T0;
        ++N;
        // Freeing the cells gives every round the same work of loading them afresh. It is kept out
        // of both clocks: the thread time is already added up, and the library's timer is paused.
        // The count is taken first, while the cells are still there.
        State.PauseTiming();
        auto* Top = static_cast<TKDMO*>(static_cast<TKC*>(S.Root->GetItem(0))->GetItem(0));
        Loaded = size_t(Top->GetCount());
        CC->FreeCellsOutsideViews();
        State.ResumeTiming();
    }
    CC->RemoveViewRect(&Far);
    State.counters["cells"] = double(Loaded);
    // Total / N is the mean time of one round, to match the per-round figure in FloorSeconds.
    if (FloorSeconds > 0)
        State.counters["vs_floor"] = Total / double(N) / FloorSeconds;
}
BENCHMARK(BM_LoadCellsForView)->Unit(benchmark::kMillisecond);

} // namespace
