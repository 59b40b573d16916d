// bench-links: mapengine itemframework shp
// Our shapefile reader (every record checked and made a shape record) over a large polyline
// shapefile, against shapelib's SHPReadObject reading the same records, in the same run. The
// figure is the counter x_shapelib (our time over shapelib's); the goal is 1 or less.
#include "itemframework/records/SafeFile.h"
#include "mapengine/objects/KShapefileImport.h"

#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Shapes = 10000;
// A record takes 700 bytes: 8 of header, 44 of type, box and counts, 8 for two part starts and 640
// for 40 points. Raising either constant brings the file nearer to ShapefileLimit.
constexpr int Points = 40; // about 7 MB of ".shp", below the import's limit

// Answers the path without an extension, since shapelib and the benchmark each add their own. The
// process id keeps runs going on at the same time from writing over each other's files.
std::string WriteLargeShapefile()
{
    const std::filesystem::path base = std::filesystem::temp_directory_path() /
                                       ("padrel-bench-shapefile-" + std::to_string(::getpid()));
    SHPHandle shp = SHPCreate(base.string().c_str(), SHPT_ARC);
    std::vector<double> x(Points), y(Points);
    // Each shape has two parts of 20 points, starting at points 0 and 20.
    const int starts[2] = {0, Points / 2};
    for (int s = 0; s < Shapes; ++s) {
        for (int i = 0; i < Points; ++i) {
            x[size_t(i)] = 2500000.0 + s * 3.1 + i * 0.7;
            y[size_t(i)] = 5990000.0 + std::sin(i + s) * 50.0;
        }
        SHPObject* obj = SHPCreateObject(SHPT_ARC, -1, 2, starts, nullptr, Points, x.data(),
                                         y.data(), nullptr, nullptr);
        // Shape number -1 appends. The object holds its own copy of the points, so x and y can be
        // refilled for the next shape.
        SHPWriteObject(shp, -1, obj);
        SHPDestroyObject(obj);
    }
    // Closing completes the headers, so the files must not be read before this.
    SHPClose(shp);
    return base.string();
}

void BM_ShapefileRead(benchmark::State& State)
{
    using Clock = std::chrono::steady_clock;
    const std::string base = WriteLargeShapefile();
    double ours = 0, theirs = 0;
    for (auto _ : State) {
        const auto t0 = Clock::now();
        {
            // The buffers live in this inner block, so our time includes loading both files and
            // freeing the memory, as shapelib's includes opening and closing.
            std::optional<std::vector<uint8_t>> shp, shx;
            uint64_t size = 0;
            LoadFileToBuffer(base + ".shp", ShapefileLimit, shp, size);
            LoadFileToBuffer(base + ".shx", ShapefileLimit, shx, size);
            if (!shp || !shx)
                return State.SkipWithError("the shapefile was not read");
            const TKShapefile file{shp->data(), shp->size(), shx->data(), shx->size()};
            std::vector<uint8_t> record;
            for (int32_t i = 0; i < ShapefileEntryCount(file); ++i) {
                // A refused record ends the run, because skipping it would make our time look
                // better for less work.
                if (BuildShapefileRecord(file, i, skPolyline, record) !=
                    TKShapefileRecordState::Shape)
                    return State.SkipWithError("a record was refused");
                benchmark::DoNotOptimize(record.data());
            }
        }
        const auto t1 = Clock::now();
        {
            SHPHandle shp = SHPOpen(base.c_str(), "rb");
            int count = 0, type = 0;
            SHPGetInfo(shp, &count, &type, nullptr, nullptr);
            for (int i = 0; i < count; ++i) {
                SHPObject* obj = SHPReadObject(shp, i);
                benchmark::DoNotOptimize(obj->padfX);
                SHPDestroyObject(obj);
            }
            SHPClose(shp);
        }
        const auto t2 = Clock::now();
        // Only our part becomes the reported time; shapelib's goes into the counters.
        const double o = std::chrono::duration<double>(t1 - t0).count();
        ours += o;
        theirs += std::chrono::duration<double>(t2 - t1).count();
        State.SetIterationTime(o);
    }
    State.counters["shapelib_ms"] =
        benchmark::Counter(theirs * 1e3, benchmark::Counter::kAvgIterations);
    State.counters["x_shapelib"] = ours / theirs;
    // SHPCreate made both files, so both are removed; the next call of this function writes them
    // afresh.
    for (const char* ext : {".shp", ".shx"})
        std::filesystem::remove(base + ext);
}
BENCHMARK(BM_ShapefileRead)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
