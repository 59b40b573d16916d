// bench-links: databrowser
// An operator "+" summing a property over 100,000 children, beside a plain GetNumber loop over
// the same children: the ratio is what the operand tree costs over reading the values.
#include "databrowser/equations/KCEOperands.h"
#include "databrowser/equations/KCEquations.h"

#include "bench/SecondsOf.h"

#include <benchmark/benchmark.h>


namespace {

// Times two ways of adding up one property over the same children: a direct loop that reads the
// price by index, and an operator whose single operand names the part class and the property code.
// Both benchmarks draw on one shared fixture, which neither changes, so their totals can be
// compared. The operator's benchmark times the direct loop again itself, so its ratio does not
// depend on the other benchmark having run.
class TBenchPart : public TKCItem {
    KC_ITEM_CLASS(TBenchPart)
    enum : int32_t { piPrice = TKCItem::PropEnd, PropEnd };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t I) override
    {
        return I == piPrice ? Price : TKCItem::GetNumber(I);
    }
    std::string GetText(int32_t I) override;
    double Price = 0;
};

class TBenchKit : public TKC {
    KC_ITEM_CLASS(TBenchKit)
    using TKC::TKC;
};

constexpr TKCPropInfo PartProps[] = {{"PRC", "Price", ptNumber, psDouble, 0}};
constexpr const TKCClassInfo* KitChildren[] = {&TBenchPart::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TBenchPart, TKCItem,
                     {.ClassCode = 970, .DisplayName = "Part", .Props = PartProps});
KC_DEFINE_ITEM_CLASS(TBenchKit, TKC,
                     {.ClassCode = 971, .DisplayName = "Kit", .ChildClasses = KitChildren});

namespace {

std::string TBenchPart::GetText(int32_t I)
{
    return TKCItem::GetText(I);
}

struct TFixture {
    std::unique_ptr<TBenchKit> Kit = NewItem<TBenchKit>(nullptr, 1, "Kit");
    std::unique_ptr<TKCEOperator> Sum = NewItem<TKCEOperator>(nullptr, 0, "Sum");
    TFixture()
    {
        // Prices run 0 to 96 and repeat: 1030 full rounds of 4656 plus a last 90 parts adding 4005
        // make 4,799,685. Whole numbers this small add exactly in a double, so the total can be
        // compared without a tolerance.
        for (int I = 0; I < 100000; ++I)
            static_cast<TBenchPart*>(Kit->AddChildOfClass(&TBenchPart::ClassInfo))->Price = I % 97;
        Sum->SetTargetClass(&TBenchPart::ClassInfo);
        auto* Price = static_cast<TKCEPPOperand*>(Sum->AddChildOfClass(&TKCEPPOperand::ClassInfo));
        Price->SetTargetClass(&TBenchPart::ClassInfo);
        Price->SetTargetProperty("PRC");
    }
};

TFixture& Fixture()
{
    // Built on the first call, which both benchmarks make before their timed loop, so creating the
    // parts is not measured.
    static TFixture F;
    return F;
}

double PlainLoop(TKC* Kit)
{
    double Sum = 0;
    for (int32_t I = 0; I < Kit->GetCount(); ++I)
        Sum += double(Kit->GetItem(I)->GetNumber(TBenchPart::piPrice));
    return Sum;
}

void BM_PlainGetNumberLoop(benchmark::State& State)
{
    TFixture& F = Fixture();
    for (auto _ : State)
        benchmark::DoNotOptimize(PlainLoop(F.Kit.get()));
}
BENCHMARK(BM_PlainGetNumberLoop)->Unit(benchmark::kMillisecond);

void BM_OperatorSum(benchmark::State& State)
{
    TFixture& F = Fixture();
    double Result = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(Result = F.Sum->Evaluate(F.Kit.get(), nullptr));
    // The total of the last evaluation, to be checked against the fixture's prices.
    State.counters["sum"] = Result;
    const double Floor = SecondsOf([&] { benchmark::DoNotOptimize(PlainLoop(F.Kit.get())); }, 5);
    const double Ours =
        SecondsOf([&] { benchmark::DoNotOptimize(F.Sum->Evaluate(F.Kit.get(), nullptr)); }, 5);
    State.counters["over_plain_loop"] = Ours / Floor;
}
BENCHMARK(BM_OperatorSum)->Unit(benchmark::kMillisecond);

} // namespace
