// bench-links: mapengine
// About a million polyline and polygon points drawn into a 1920 x 1080 image through DrawTree,
// wholly on screen and with three quarters of them clipped away, against the floor: a bare
// QPainter::drawPolyline of the same points into the same image. The figure is the counter
// x_floor (our time over the floor's, same run); clipping and converting should cost less than
// the drawing itself.
#include "bench/BenchApp.h"
#include "bench/BenchRecords.h"
#include "itemframework/items/KObserverManager.h"
#include "mapengine/objects/KMO.h"
#include "platform/graphics/Bitmap.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int Width = 1920, Height = 1080;
constexpr int Parts = 200, PointsPerPart = 5000; // a million points

// Random walks on the screen, in map units at one unit a pixel (north up).
std::vector<std::vector<TKMapPoint>> Walks()
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(-4, 4);
    std::vector<std::vector<TKMapPoint>> out(Parts);
    for (auto& w : out) {
        int x = 100 + int(rng() % (Width - 200)), y = 100 + int(rng() % (Height - 200));
        for (int i = 0; i < PointsPerPart; ++i) {
            x = std::clamp(x + step(rng), 0, Width - 1);
            y = std::clamp(y + step(rng), 0, Height - 1);
            w.push_back({x, y});
        }
    }
    return out;
}

void BM_DrawTree(benchmark::State& State)
{
    EnsureBenchApplication();
    const bool clipped = State.range(0) != 0;
    const auto walks = Walks();
    auto root = NewItem<TKMO>(nullptr, 1, "root");
    for (int i = 0; i < Parts; ++i) {
        auto* mo = dynamic_cast<TKMO*>(root->AddChild(5));
        const auto rec = OnePartRecord(i % 2 ? skPolygon : skPolyline, walks[size_t(i)]);
        mo->SetMapData(rec.size(), rec.data());
        mo->SetLineWidth(1);
        mo->SetLineColor(0x000000);
    }
    // The clipped view is moved by half the screen both ways: a quarter of it still shows.
    const TKMapRect view =
        clipped ? TKMapRect{Width / 2, Height + Height / 2, Width + Width / 2, Height / 2}
                : TKMapRect{0, Height, Width, 0};
    const int dx = clipped ? Width / 2 : 0, dy = clipped ? Height / 2 : 0;

    // The floor's points: the same walks as screen pixels.
    std::vector<std::vector<QPoint>> screen(Parts);
    for (int i = 0; i < Parts; ++i)
        for (const TKMapPoint& p : walks[size_t(i)])
            screen[size_t(i)].push_back(QPoint(p.x - dx, Height - (p.y - dy)));

    TBitmap ours(Width, Height);
    QImage floorImage(Width, Height, QImage::Format_RGB32);
    std::vector<TPoint> buffer(32767);
    std::vector<TKMO*> drawn;
    using Clock = std::chrono::steady_clock;
    double oursTime = 0, floorTime = 0;
    int32_t parts = 0;
    for (auto _ : State) {
        const auto t0 = Clock::now();
        TKDrawContext dc;
        InitDrawContext(dc, &ours.Canvas(), TRect(0, 0, Width, Height), view, 1.0);
        dc.PointBuffer = buffer.data();
        dc.PointBufferCapacity = uint16_t(buffer.size());
        dc.DrawnObjects = &drawn;
        parts = root->DrawTree(dc);
        ours.Image(); // finish the painting
        const auto t1 = Clock::now();
        {
            QPainter painter(&floorImage);
            painter.setPen(QPen(Qt::black, 0));
            for (const auto& s : screen)
                painter.drawPolyline(s.data(), int(s.size()));
        }
        const auto t2 = Clock::now();
        const double o = std::chrono::duration<double>(t1 - t0).count();
        oursTime += o;
        floorTime += std::chrono::duration<double>(t2 - t1).count();
        State.SetIterationTime(o);
    }
    State.counters["floor_ms"] =
        benchmark::Counter(floorTime * 1e3, benchmark::Counter::kAvgIterations);
    State.counters["x_floor"] = oursTime / floorTime;
    State.counters["parts"] = parts;
    if (!clipped && parts != Parts) // on screen every part is drawn
        State.SkipWithError("not every part was drawn");
    root.reset();
    TKObserverManager::ReleaseInstance();
}
BENCHMARK(BM_DrawTree)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
