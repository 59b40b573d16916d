// bench-links: databrowser
// The tree view on 100,100 rows (100 folders of 1,000 leaves, all expanded): a paint scrolled
// to the middle, ItemAt near the end, expanding everything, and a Find of the last item, each
// beside a plain TKCFastTraveler walk of the same tree ("x_walk": our time over the walk's).
// Find reads every property of every item as text, so it is also set beside a walk that reads
// the same texts and compares nothing ("x_text_walk", the goal: at most 3).
// The paint is also set beside the same paint of a 1,000-row tree ("x_1k"): the rows are
// cached, so a paint costs the rows on screen, not the size of the tree.
#include "appframework/paint/KScrollbar.h"
#include "databrowser/treeview/KCTreeView.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCTraveler.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "platform/core/StringList.h"
#include "platform/graphics/Canvas.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

class TBenchLeaf : public TKCItem {
    KC_ITEM_CLASS(TBenchLeaf)
    using TKCItem::TKCItem;
};
class TBenchFolder : public TKC {
    KC_ITEM_CLASS(TBenchFolder)
    using TKC::TKC;
};
constexpr const TKCClassInfo* FolderKids[] = {&TBenchFolder::ClassInfo, &TBenchLeaf::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TBenchLeaf, TKCItem, {.ClassCode = 3901, .DisplayName = "Leaf"});
KC_DEFINE_ITEM_CLASS(TBenchFolder, TKC,
                     {.ClassCode = 3902, .DisplayName = "Folder", .ChildClasses = FolderKids});

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_TreeView";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct TTree {
    explicit TTree(int Folders, int Leaves)
    {
        App();
        TKUniqueIDManager::Instance()->RaisePersistent(10);
        Root = NewItem<TBenchFolder>(nullptr, 1, "Root");
        for (int f = 0; f < Folders; ++f) {
            TKC* F = static_cast<TKC*>(Root->AddChildOfClass(&TBenchFolder::ClassInfo));
            F->SetName("Folder " + std::to_string(f));
            for (int l = 0; l < Leaves; ++l)
                F->AddChildOfClass(&TBenchLeaf::ClassInfo)->SetName("Leaf " + std::to_string(l));
            F->SetExpanded(true, false, false);
        }
        Root->SetExpanded(true, false, false);
        View = std::make_unique<TKCTreeView>();
        View->SetBounds(0, 0, 400, 600);
        View->RegisterRoot(Root.get(), true, false, false);
        Last = Root->GetItem(Root->GetCount() - 1)->AsContainer()->GetItem(Leaves - 1);
        Last->SetName("the very last");
    }
    ~TTree()
    {
        View.reset();
        Root.reset();
    }
    void Paint()
    {
        TCanvas C(&Image);
        View->DrawContent(&C, Rect(0, 0, 400, 600));
    }
    std::unique_ptr<TBenchFolder> Root;
    std::unique_ptr<TKCTreeView> View;
    TKCItem* Last = nullptr;
    QImage Image = QImage(400, 600, QImage::Format_RGB32);
};

TTree& Big()
{
    static TTree tree(100, 1000);
    return tree;
}
TTree& Small()
{
    static TTree tree(10, 99);
    return tree;
}

// Seconds of one plain walk over every item of the tree.
double WalkSeconds(TTree& T)
{
    int64_t count = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const int rounds = 20;
    for (int r = 0; r < rounds; ++r) {
        TKCFastTraveler W(T.Root.get());
        for (W.Start(T.Root.get()); !W.IsDone(); W.Next())
            ++count;
    }
    benchmark::DoNotOptimize(count);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

// The texts Find looks at: every searched property of the item, as text.
size_t ReadTexts(TKCItem* Item)
{
    size_t length = 0;
    for (int32_t i = 0, n = Item->PropCount(); i < n; ++i) {
        if (Item->GetPropFlags(i) & pfNotSearched)
            continue;
        TKCPropSubType sub = psNone;
        if ((Item->GetPropType(i, sub) & ptTypeMask) == ptText) {
            const TStringList* lines = Item->GetStrings(i);
            length += lines ? lines->Text().size() : 0;
        } else {
            length += Item->GetText(i).size();
        }
    }
    return length;
}

size_t TextWalk(TTree& T)
{
    size_t length = 0;
    TKCFastTraveler W(T.Root.get());
    for (W.Start(T.Root.get()); !W.IsDone(); W.Next())
        length += ReadTexts(W.GetCurrent());
    return length;
}

double TextWalkSeconds(TTree& T)
{
    const auto t0 = std::chrono::steady_clock::now();
    const int rounds = 5;
    for (int r = 0; r < rounds; ++r)
        benchmark::DoNotOptimize(TextWalk(T));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

double PaintSeconds(TTree& T, int Rounds)
{
    T.Paint();
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < Rounds; ++r)
        T.Paint();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / Rounds;
}

// Answers the mean seconds of Body.
template <class F> double Timed(benchmark::State& State, TTree& T, F Body)
{
    const double walk = WalkSeconds(T);
    double total = 0;
    for (auto _ : State) {
        const auto t0 = std::chrono::steady_clock::now();
        Body();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        total += s;
        State.SetIterationTime(s);
    }
    const double mean = total / double(State.iterations());
    State.counters["x_walk"] = mean / walk;
    return mean;
}

void BM_PaintMiddle(benchmark::State& State)
{
    TTree& T = Big();
    T.Paint(); // ranges
    T.View->GetVertScrollBar().SetPosition(T.View->RowCount() * T.View->RowHeight / 2);
    Timed(State, T, [&] { T.Paint(); });
    TTree& S = Small();
    S.Paint();
    S.View->GetVertScrollBar().SetPosition(S.View->RowCount() * S.View->RowHeight / 2);
    State.counters["x_1k"] = PaintSeconds(T, 50) / PaintSeconds(S, 50);
}
BENCHMARK(BM_PaintMiddle)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ItemAtNearTheEnd(benchmark::State& State)
{
    TTree& T = Big();
    T.View->GetVertScrollBar().SetPosition(T.View->RowCount() * T.View->RowHeight);
    Timed(State, T, [&] { benchmark::DoNotOptimize(T.View->ItemAt(50, 300)); });
}
BENCHMARK(BM_ItemAtNearTheEnd)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Expanding the whole tree from the root, then the first paint and hit test after it.
void BM_ExpandAll(benchmark::State& State)
{
    TTree& T = Big();
    Timed(State, T, [&] {
        T.View->SetItemExpanded(T.Root.get(), false, true, false);
        T.View->SetItemExpanded(T.Root.get(), true, true, false);
        benchmark::DoNotOptimize(T.View->ItemAt(50, 300));
    });
}
BENCHMARK(BM_ExpandAll)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FindLast(benchmark::State& State)
{
    TTree& T = Big();
    const double find = Timed(State, T, [&] {
        T.View->ClickSelect(false, false, T.Root.get());
        benchmark::DoNotOptimize(T.View->Find(false, true, false, "the very last"));
    });
    State.counters["x_text_walk"] = find / TextWalkSeconds(T);
}
BENCHMARK(BM_FindLast)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlainWalk(benchmark::State& State)
{
    TTree& T = Big();
    for (auto _ : State) {
        int64_t count = 0;
        TKCFastTraveler W(T.Root.get());
        for (W.Start(T.Root.get()); !W.IsDone(); W.Next())
            ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);

void BM_TextWalk(benchmark::State& State)
{
    TTree& T = Big();
    for (auto _ : State)
        benchmark::DoNotOptimize(TextWalk(T));
}
BENCHMARK(BM_TextWalk)->Unit(benchmark::kMillisecond);

} // namespace
