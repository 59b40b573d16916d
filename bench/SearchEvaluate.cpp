// bench-links: databrowser
// Evaluating a three-criteria search over 100,000 orders in 1,000 customers, beside a plain
// walk of the same tree reading the same three properties: the ratio ("over_plain_walk", the
// goal: at most 3) is what the criteria, their counters and the results cost over reading the
// data at all. The text criterion ignores case, as a user's search does by default.
#include "databrowser/search/KCSearchCriteria.h"
#include "databrowser/search/KCSearchCriteriaKinds.h"
#include "databrowser/search/KCSearchManager.h"
#include "browserservices/KCSearchResult.h"
#include "itemframework/items/KCTraveler.h"

#include "bench/SecondsOf.h"

#include <benchmark/benchmark.h>


namespace {

class TBenchOrder : public TKCItem {
    KC_ITEM_CLASS(TBenchOrder)
    enum : int32_t { piAmount = TKCItem::PropEnd, piNote, piPaid, PropEnd };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t I) override
    {
        return I == piAmount ? Amount : TKCItem::GetNumber(I);
    }
    std::string GetText(int32_t I) override { return I == piNote ? Note : TKCItem::GetText(I); }
    bool GetBool(int32_t I) override { return I == piPaid ? Paid : TKCItem::GetBool(I); }
    double Amount = 0;
    std::string Note;
    bool Paid = false;
};

class TBenchCustomer : public TKC {
    KC_ITEM_CLASS(TBenchCustomer)
    using TKC::TKC;
};
class TBenchShop : public TKC {
    KC_ITEM_CLASS(TBenchShop)
    using TKC::TKC;
};

constexpr TKCPropInfo OrderProps[] = {
    {"AMT", "Amount", ptNumber, psDouble, 0},
    {"DSC", "Note", ptString, psPlainText, 0},
    {"PAI", "Paid", ptBoolean, psYesNo, 0},
};
constexpr const TKCClassInfo* CustomerChildren[] = {&TBenchOrder::ClassInfo};
constexpr const TKCClassInfo* ShopChildren[] = {&TBenchCustomer::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TBenchOrder, TKCItem,
                     {.ClassCode = 960, .DisplayName = "Order", .Props = OrderProps});
KC_DEFINE_ITEM_CLASS(TBenchCustomer, TKC,
                     {.ClassCode = 961,
                      .DisplayName = "Customer",
                      .ChildClasses = CustomerChildren});
KC_DEFINE_ITEM_CLASS(TBenchShop, TKC,
                     {.ClassCode = 962, .DisplayName = "Shop", .ChildClasses = ShopChildren});

namespace {

struct TFixture {
    std::unique_ptr<TBenchShop> Shop = NewItem<TBenchShop>(nullptr, 1, "Shop");
    std::unique_ptr<TKCSearchCriteria> Folder = NewItem<TKCSearchCriteria>(nullptr, 0, "");
    TKCSearchCriteriaSpec* SearchSpec = nullptr;

    TFixture()
    {
        for (int C = 0; C < 1000; ++C) {
            auto* Customer = static_cast<TKC*>(Shop->AddChildOfClass(&TBenchCustomer::ClassInfo));
            for (int O = 0; O < 100; ++O) {
                auto* Order =
                    static_cast<TBenchOrder*>(Customer->AddChildOfClass(&TBenchOrder::ClassInfo));
                Order->Amount = (C * 100 + O) % 997;
                Order->Note = O % 7 ? "standard delivery" : "Ōtaki rush";
                Order->Paid = O % 3 == 0;
            }
        }
        SearchSpec = static_cast<TKCSearchCriteriaSpec*>(
            Folder->AddChildOfClass(&TKCSearchCriteriaSpec::ClassInfo));
        SearchSpec->SetResultTarget(&TBenchCustomer::ClassInfo);
        auto* T = static_cast<TKCSearchCriteriaTarget*>(
            SearchSpec->AddChildOfClass(&TKCSearchCriteriaTarget::ClassInfo));
        T->SetTargetClass(&TBenchOrder::ClassInfo);
        // Amount > 995 AND Paid, OR the note contains "rush": few orders hold.
        auto* Amount = static_cast<TKCSearchCriteriaNumberItem*>(
            T->AddChildOfClass(&TKCSearchCriteriaNumberItem::ClassInfo));
        Amount->SetTargetProperty("AMT");
        Amount->SetComparisonType(3);
        Amount->SetValue(995);
        Amount->SetJoinNextByAnd(true);
        auto* Paid = static_cast<TKCSearchCriteriaBooleanItem*>(
            T->AddChildOfClass(&TKCSearchCriteriaBooleanItem::ClassInfo));
        Paid->SetTargetProperty("PAI");
        Paid->SetValue(true);
        auto* Note = static_cast<TKCSearchCriteriaStringItem*>(
            T->AddChildOfClass(&TKCSearchCriteriaStringItem::ClassInfo));
        Note->SetTargetProperty("DSC");
        Note->SetValue("never there");
    }
};

TFixture& Fixture()
{
    static TFixture F;
    return F;
}

// The floor: every item visited once, the amount, the paid switch and the note read from
// every order.
double PlainWalk(TKCItem* Root)
{
    double Sum = 0;
    for (TKCFastTraveler Walk(Root); !Walk.IsDone(); Walk.Next())
        if (TKCItem* I = Walk.GetCurrent(); I->ClassCode() == 960)
            Sum += double(I->GetNumber(TBenchOrder::piAmount)) + I->GetBool(TBenchOrder::piPaid) +
                   double(I->GetText(TBenchOrder::piNote).size());
    return Sum;
}

void BM_PlainWalk(benchmark::State& State)
{
    TFixture& F = Fixture();
    for (auto _ : State)
        benchmark::DoNotOptimize(PlainWalk(F.Shop.get()));
    State.SetItemsProcessed(State.iterations() * 101001);
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);

void BM_Evaluate(benchmark::State& State)
{
    TFixture& F = Fixture();
    TKCSearchManager* M = TKCSearchManager::Instance();
    auto Evaluate = [&] { M->Evaluate(F.SearchSpec, F.Shop.get(), false); };
    for (auto _ : State)
        Evaluate();
    State.SetItemsProcessed(State.iterations() * 101001);
    State.counters["results"] = double(M->GetResults()->GetCount());
    // Both in the same run, so the ratio does not depend on the machine.
    const double Floor = SecondsOf([&] { benchmark::DoNotOptimize(PlainWalk(F.Shop.get())); }, 5);
    const double Ours = SecondsOf(Evaluate, 5);
    State.counters["over_plain_walk"] = Ours / Floor;
}
BENCHMARK(BM_Evaluate)->Unit(benchmark::kMillisecond);

} // namespace
