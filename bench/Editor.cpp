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
        // An editor builds its in-place editor and edit dialogs for the first item it is
        // ever given, whatever the list's length; a user's first click pays that, untimed
        // here. None of the 100,000 items is observed yet.
        Single = NewItem<TBenchDetail>(nullptr, 1, "single");
        Editor->SetItems(TKCItemList{Single.get()}, nullptr, false);
        Editor->SetItems(TKCItemList{}, nullptr, false);
    }
    ~TFixture()
    {
        // The editor lets go of the items before they are freed.
        Editor.reset();
    }
    std::unique_ptr<TKCItem> Single;
    std::vector<std::unique_ptr<TKCItem>> Owned;
    TKCItemList Items;
    std::unique_ptr<TKCEditor> Editor;
};

struct TEditorTimes {
    double HandOver = 0, Paint = 0;
};

TEditorTimes EditorSeconds(TFixture& f)
{
    QImage image(300, 400, QImage::Format_RGB32);
    const auto start = std::chrono::steady_clock::now();
    f.Editor->SetItems(f.Items, nullptr, false);
    const auto handedOver = std::chrono::steady_clock::now();
    {
        TCanvas canvas(&image);
        f.Editor->DrawContent(&canvas, TRect(0, 0, 300, 400));
    }
    const auto end = std::chrono::steady_clock::now();
    f.Editor->SetItems(TKCItemList{}, nullptr, false);
    return {std::chrono::duration<double>(handedOver - start).count(),
            std::chrono::duration<double>(end - handedOver).count()};
}

// What the paint cannot do without: each shown row's text asked of every item and compared
// with the first's, as the common value is found.
double TextWalkSeconds(TFixture& f)
{
    std::vector<int32_t> props;
    const TKCEDisplayInfo& rows = f.Editor->GetDisplayInfo();
    for (int32_t row = 1; row <= rows.GetLineCount(); ++row)
        props.push_back(rows.GetLine(row)->PropIndex);
    const auto start = std::chrono::steady_clock::now();
    size_t agreeing = 0;
    for (int32_t p : props) {
        const std::string first = f.Items.front()->GetText(p);
        for (TKCItem* item : f.Items) {
            if (item->GetText(p) != first)
                break;
            ++agreeing;
        }
    }
    benchmark::DoNotOptimize(agreeing);
    const auto end = std::chrono::steady_clock::now();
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
    double ours = 0, floor = 0, first = 0, laterHandOvers = 0, paints = 0;
    int pass = 0;
    for (auto _ : State) {
        const TEditorTimes times = EditorSeconds(f);
        ours += times.HandOver + times.Paint;
        (pass++ == 0 ? first : laterHandOvers) += times.HandOver;
        paints += times.Paint;
        floor += CopySeconds(f);
    }
    // The first hand-over builds every item's observer list; later ones find them.
    State.counters["first_handover_ms"] = first * 1e3;
    State.counters["later_handover_ms"] = pass > 1 ? laterHandOvers * 1e3 / (pass - 1) : 0;
    State.counters["paint_ms"] = paints * 1e3 / pass;
    State.counters["copy_ms"] = floor * 1e3 / pass;
    State.counters["ratio_over_copy"] = floor > 0 ? ours / floor : 0;
}
BENCHMARK(BM_SetItemsAndPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// The common values' walk alone, over the same copy: the least any paint of these rows costs.
void BM_TextWalk(benchmark::State& State)
{
    TFixture f;
    f.Editor->SetItems(f.Items, nullptr, false);
    double walks = 0, floor = 0;
    for (auto _ : State) {
        walks += TextWalkSeconds(f);
        floor += CopySeconds(f);
    }
    State.counters["ratio_over_copy"] = floor > 0 ? walks / floor : 0;
}
BENCHMARK(BM_TextWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
