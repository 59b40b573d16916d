// bench-links: itemframework muparser
// What a data view pays per item: parse, resolve and evaluate a formula, and evaluating a parsed
// one again with fresh values; each beside muparser on the same formula in the same run.
#include "itemframework/equations/EquationParser.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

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
// The same in muparser's names.
const char* const MuFormula = "(AMT*1.15 - 2^3) / (1 + ln(AMT)) + sin(PI/4)*QTY";

void DefineMuNames(mu::Parser& P)
{
    P.DefineVar("AMT", &Amount);
    P.DefineVar("QTY", &Amount);
    P.DefineConst("PI", 3.141592653589793);
}

std::string LongChain(int64_t Terms)
{
    std::string text = "0";
    for (int64_t i = 0; i < Terms; ++i)
        text += "+AMT";
    return text;
}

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

void BM_ParseAndEvaluate_muparser(benchmark::State& State)
{
    mu::Parser parser;
    DefineMuNames(parser);
    for (auto _ : State) {
        parser.SetExpr(MuFormula);
        benchmark::DoNotOptimize(parser.Eval());
    }
}
BENCHMARK(BM_ParseAndEvaluate_muparser);

void BM_EvaluateParsed(benchmark::State& State)
{
    TEquationParser parser(Resolve);
    parser.SetEquation(Formula);
    parser.ResolveVariables();
    for (auto _ : State) {
        Amount += 1;
        benchmark::DoNotOptimize(parser.EvaluateEquation());
    }
    if (!parser.Evaluated())
        State.SkipWithError(parser.ErrorText().c_str());
}
BENCHMARK(BM_EvaluateParsed);

void BM_EvaluateParsed_muparser(benchmark::State& State)
{
    mu::Parser parser;
    DefineMuNames(parser);
    parser.SetExpr(MuFormula);
    parser.Eval();
    for (auto _ : State) {
        Amount += 1;
        benchmark::DoNotOptimize(parser.Eval());
    }
}
BENCHMARK(BM_EvaluateParsed_muparser);

// A long sum, to show the cost stays linear in the length of the text.
void BM_LongChain(benchmark::State& State)
{
    const std::string text = LongChain(State.range(0));
    TEquationParser parser(Resolve);
    for (auto _ : State) {
        parser.SetEquation(text);
        parser.ResolveVariables();
        benchmark::DoNotOptimize(parser.EvaluateEquation());
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_LongChain)->RangeMultiplier(8)->Range(8, 32768)->Complexity();

void BM_LongChain_muparser(benchmark::State& State)
{
    const std::string text = LongChain(State.range(0));
    mu::Parser parser;
    DefineMuNames(parser);
    try {
        for (auto _ : State) {
            parser.SetExpr(text);
            benchmark::DoNotOptimize(parser.Eval());
        }
    } catch (const mu::ParserError& e) {
        State.SkipWithError(e.GetMsg().c_str());
    }
    State.SetComplexityN(State.range(0));
}
// muparser grows faster than linearly here (4096 terms take it a fifth of a second) and refuses
// 32768 terms, so it is measured up to 4096.
BENCHMARK(BM_LongChain_muparser)->RangeMultiplier(8)->Range(8, 4096)->Complexity();

} // namespace

RATIO_BENCHMARK_MAIN("muparser")
