// bench-links: databrowser
// Handing 100,000 items of one class to the property editor and painting it, beside copying
// the same item list: the ratio is what taking the items (observer registrations, the check
// for repeats, building the rows) and one paint cost over merely copying the list.
#include "databrowser/editor/KCEditor.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KObserverManager.h"

#include "bench/BenchApp.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

class TBenchDetail : public TKCItem {
    KC_ITEM_CLASS(TBenchDetail)
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override
    {
        return Index >= TKCItem::PropEnd ? 7 : TKCItem::GetNumber(Index);
    }
};
constexpr TKCPropInfo BenchProps[] = {
    {"A", "Alpha", ptNumber, psInt32, 0},
    {"B", "Beta", ptNumber, psInt32, 0},
};

} // namespace

KC_DEFINE_ITEM_CLASS(TBenchDetail, TKCItem,
                     {.ClassCode = 3301, .DisplayName = "Detail", .Props = BenchProps});

namespace {

constexpr int ItemCount = 100000;

// Made and freed inside the benchmark, while the application and the singletons the editor
// saves its settings through are alive (a static fixture would outlive them).
struct TFixture {
    TFixture()
    {
        EnsureBenchApplication();
        for (int i = 0; i < ItemCount; ++i) {
            Owned.push_back(NewItem<TBenchDetail>(nullptr, i + 10, "item"));
            Items.push_back(Owned.back().get());
        }
        Editor = std::make_unique<TKCEditor>();
        Editor->resize(300, 400);
    }
    ~TFixture()
    {
        // The editor lets go of the items before they are freed.
        Editor.reset();
    }
    std::vector<std::unique_ptr<TKCItem>> Owned;
    TKCItemList Items;
    std::unique_ptr<TKCEditor> Editor;
};

double EditorSeconds(TFixture& f)
{
    QImage image(300, 400, QImage::Format_RGB32);
    const auto start = std::chrono::steady_clock::now();
    f.Editor->SetItems(f.Items, nullptr, false);
    {
        TCanvas canvas(&image);
        f.Editor->DrawContent(&canvas, TRect(0, 0, 300, 400));
    }
    const auto end = std::chrono::steady_clock::now();
    f.Editor->SetItems(TKCItemList{}, nullptr, false);
    return std::chrono::duration<double>(end - start).count();
}

double CopySeconds(TFixture& f)
{
    const auto start = std::chrono::steady_clock::now();
    TKCItemList copy = f.Items;
    benchmark::DoNotOptimize(copy.data());
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

void BM_SetItemsAndPaint(benchmark::State& State)
{
    TFixture f;
    double ours = 0, floor = 0;
    for (auto _ : State) {
        ours += EditorSeconds(f);
        floor += CopySeconds(f);
    }
    State.counters["ratio_over_copy"] = floor > 0 ? ours / floor : 0;
}
BENCHMARK(BM_SetItemsAndPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
