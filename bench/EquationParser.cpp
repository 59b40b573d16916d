// bench-links: itemframework
// What a data view pays per item: parse, resolve and evaluate a formula, and evaluating a parsed
// one again with fresh values.
#include "itemframework/EquationParser.h"

#include <benchmark/benchmark.h>

namespace {

double Amount = 12.5;

void Resolve(const std::string&, int32_t, uint8_t& Kind, double&, const void*& Ptr,
             uint8_t& PtrType, TEPValueGetter&)
{
    Kind = epoPointer;
    PtrType = epptDouble;
    Ptr = &Amount;
}

const char* const Formula = "(AMT*1.15 - 2^3) / (1 + LN(AMT)) + SIN(PI/4)*QTY";

void BM_ParseAndEvaluate(benchmark::State& State)
{
    TEquationParser parser(Resolve);
    for (auto _ : State) {
        parser.SetEquation(Formula);
        parser.ResolveVariables();
        benchmark::DoNotOptimize(parser.EvaluateEquation());
    }
}
BENCHMARK(BM_ParseAndEvaluate);

void BM_EvaluateParsed(benchmark::State& State)
{
    TEquationParser parser(Resolve);
    parser.SetEquation(Formula);
    parser.ResolveVariables();
    for (auto _ : State) {
        Amount += 1;
        benchmark::DoNotOptimize(parser.EvaluateEquation());
    }
}
BENCHMARK(BM_EvaluateParsed);

// A long sum, to show the cost stays linear in the length of the text.
void BM_LongChain(benchmark::State& State)
{
    std::string text = "0";
    for (int64_t i = 0; i < State.range(0); ++i)
        text += "+AMT";
    TEquationParser parser(Resolve);
    for (auto _ : State) {
        parser.SetEquation(text);
        parser.ResolveVariables();
        benchmark::DoNotOptimize(parser.EvaluateEquation());
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_LongChain)->RangeMultiplier(8)->Range(8, 32768)->Complexity();

} // namespace
