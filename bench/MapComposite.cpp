// bench-links: product
// The map composite at 1600 x 1200 with its inset, country picture and settings text, over
// about 200,000 points of polylines and polygons, against the floor: the two renders of the
// same map areas into bitmaps of the same sizes that the composite is made of. The figure is
// x_floor (our time over the floor's, same run): the composite should cost little more than
// drawing the map twice.
#include "bench/BenchApp.h"
#include "bench/BenchRecords.h"
#include "itemframework/items/KObserverManager.h"
#include "mapengine/objects/KMO.h"
#include "mapengine/view/KMOMapper.h"
#include "mapengine/view/RenderMap.h"
#include "platform/graphics/Bitmap.h"
#include "product/app/PDArtwork.h"
#include "product/app/PDDataModules.h"
#include "product/maps/PDMapComposite.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int Parts = 100, PointsPerPart = 2000;
constexpr int Side = 100000; // map units of the area the walks cover

void BM_Composite(benchmark::State& State)
{
    EnsureBenchApplication();
    const TKMapPoint origin{26000000, 59000000};
    auto root = NewItem<TKMO>(nullptr, 1, "root");
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> step(-300, 300);
    for (int i = 0; i < Parts; ++i) {
        std::vector<TKMapPoint> walk;
        int x = int(rng() % Side), y = int(rng() % Side);
        for (int k = 0; k < PointsPerPart; ++k) {
            x = std::clamp(x + step(rng), 0, Side);
            y = std::clamp(y + step(rng), 0, Side);
            walk.push_back({origin.x + x, origin.y + y});
        }
        auto* mo = dynamic_cast<TKMO*>(root->AddChild(5));
        const auto rec = OnePartRecord(i % 2 ? skPolygon : skPolyline, walk);
        mo->SetMapData(rec.size(), rec.data());
        mo->SetLineColor(0x000000);
    }
    TKMOMapper view;
    view.RegisterLayer(root.get(), "User", 1, false, false, nullptr, true, 1);
    TPDDefDataModule module;
    TPDMapComposite composite;
    composite.MapView = &view;
    composite.CountryImages = &module.NZCompSmallImages;
    composite.CountryRect = NZCompCountryRect;
    composite.ImageWidth = 1600;
    composite.ImageHeight = 1200;
    composite.SetOverlayZoom(4);
    const TKMapPoint centre{origin.x + Side / 2, origin.y + Side / 2};
    const int32_t width = Side / 2;

    std::vector<TPoint> buffer(32767);
    using Clock = std::chrono::steady_clock;
    double oursTime = 0, floorTime = 0;
    for (auto _ : State) {
        const auto t0 = Clock::now();
        bool ok = composite.Render(centre, width, true, nullptr, nullptr);
        const auto t1 = Clock::now();
        if (!ok) {
            State.SkipWithError("the composite failed");
            break;
        }
        // The same two areas, drawn straight into fresh bitmaps.
        const auto& L = composite.GetLayout();
        TKMORegisteredItems items;
        view.GetRegisteredItems(items);
        TBitmap main(1600, 1200), inset(L.InsetRect.Width(), L.InsetRect.Height());
        const TRect mr(0, 0, 1600, 1200), ir(0, 0, inset.Width(), inset.Height());
        RenderMapToCanvas(main.Canvas(), mr, mr, L.MainArea, &items, buffer.data(),
                          uint16_t(buffer.size()), clBlack, clWhite, 1.0, nullptr, false, true,
                          true, false, false, mptNE, clGray, false, nullptr, false);
        RenderMapToCanvas(inset.Canvas(), ir, ir, L.InsetArea, &items, buffer.data(),
                          uint16_t(buffer.size()), clBlack, clWhite, 1.0, nullptr, false, false,
                          true, false, false, mptNE, clGray, false, nullptr, false);
        main.Image();
        inset.Image();
        const auto t2 = Clock::now();
        const double o = std::chrono::duration<double>(t1 - t0).count();
        oursTime += o;
        floorTime += std::chrono::duration<double>(t2 - t1).count();
        State.SetIterationTime(o);
    }
    State.counters["floor_ms"] =
        benchmark::Counter(floorTime * 1e3, benchmark::Counter::kAvgIterations);
    State.counters["x_floor"] = floorTime > 0 ? oursTime / floorTime : 0;
    composite.FreeBitmaps();
    view.UnregisterAll();
    root.reset();
    TKObserverManager::ReleaseInstance();
}
BENCHMARK(BM_Composite)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
