// bench-links: itemframework
// What every string read from a file pays for the UTF-8 check, against the copy it needs
// anyway (the floor), and what the whole-character case helper costs on names.
#include "itemframework/text/KCTextCase.h"
#include "platform/core/CodePage.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Tags, names and texts as item records hold them.
const std::vector<std::string> Ascii = {"D", "TXTC", "Lake Wakatipu", "Track 2026-12-15 09:12",
                                        "Queenstown Lakes District boundary line"};
const std::vector<std::string> Macron = {"Taup\xC5\x8D", "Whang\xC4\x81rei",
                                         "\xC5\x8Ctaki Beach", "Kaik\xC5\x8Dura Peninsula walkway",
                                         "M\xC4\x81ori Bay"};

void Copy(benchmark::State& State, const std::vector<std::string>& Texts, bool Check)
{
    size_t bytes = 0;
    for (auto _ : State)
        for (const std::string& t : Texts) {
            std::string s(t);
            if (Check)
                MakeUtf8(s);
            benchmark::DoNotOptimize(s.data());
            bytes += s.size();
        }
    State.SetBytesProcessed(int64_t(bytes));
}

void BM_CopyAsciiFloor(benchmark::State& S) { Copy(S, Ascii, false); }
void BM_CopyAsciiChecked(benchmark::State& S) { Copy(S, Ascii, true); }
void BM_CopyMacronFloor(benchmark::State& S) { Copy(S, Macron, false); }
void BM_CopyMacronChecked(benchmark::State& S) { Copy(S, Macron, true); }

void BM_SameTextMacron(benchmark::State& State)
{
    const std::string a = "\xC5\x8CTAKI BEACH", b = "\xC5\x8Ctaki Beach";
    for (auto _ : State)
        benchmark::DoNotOptimize(SameText(a, b));
}

void BM_UpCaseTextMacron(benchmark::State& State)
{
    for (auto _ : State)
        for (const std::string& t : Macron)
            benchmark::DoNotOptimize(UpCaseText(t));
}

} // namespace

BENCHMARK(BM_CopyAsciiFloor);
BENCHMARK(BM_CopyAsciiChecked);
BENCHMARK(BM_CopyMacronFloor);
BENCHMARK(BM_CopyMacronChecked);
BENCHMARK(BM_SameTextMacron);
BENCHMARK(BM_UpCaseTextMacron);
BENCHMARK_MAIN();
