// bench-links: product
// A search of 100 000 place names as the program runs it (one index record and one name read at
// a time, every name matched, the category looked up for each hit), beside a plain scan of the
// same files (both read whole, then each name searched with memmem). The figure is
// "vs_plainscan" = our time / the plain scan's.
#include "product/search/PDPlaceSearch.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds a synthetic place-name data set on disk once per process and times two ways of finding
// "Wellington" in it. The data set is three files that must agree: category records, fixed-size
// index records, and a run of names that the index describes only by length. Both benchmarks reach
// them through one shared folder object, which writes the files on first use and deletes them at
// exit. Any change to the record layout has to be made in the writer and in the plain scan's
// offsets together.
constexpr int NameCount = 100000;

// Low byte first whatever the host's byte order: 1000 is appended as E8 03 00 00.
void Put32(std::string& Out, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        Out += char(uint8_t(V >> (8 * i)));
}

// The process id in the folder name keeps simultaneous runs apart.
struct TFolder {
    std::filesystem::path Path;
    TFolder()
    {
        Path = std::filesystem::temp_directory_path() /
               ("padrel_bench_places_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Path);
        const char* parts[] = {"Stream", "Hill", "Bay", "Saddle", "Whanga", "Creek", "Rock"};
        std::string index, names, cats;
        Put32(names, 0);
        Put32(names, NameCount);
        Put32(names, 0);
        for (int c = 0; c < 40; ++c) {
            Put32(cats, uint32_t(1000 + c));
            std::string n = "Category " + std::to_string(c);
            // The length is taken before the padding, since after the resize it would read 71.
            // Each category record is 4 + 1 + 71 = 76 bytes.
            cats += char(n.size());
            n.resize(71, '\0');
            cats += n;
        }
        for (int i = 0; i < NameCount; ++i) {
            // Every 97th name carries the searched word, from 0 to 99910, which makes 1031 hits.
            const std::string n = std::string(parts[i % 7]) + " " + std::to_string(i) + " " +
                                  parts[(i / 7) % 7] + (i % 97 == 0 ? " Wellington" : "");
            Put32(index, 0);
            // The stored length counts the closing zero byte: "Stream 0 Stream Wellington" has 26
            // characters and is stored as 27.
            index += char((n.size() + 1) & 0xFF);
            index += char((n.size() + 1) >> 8);
            index += std::string(2, '\0');
            Put32(index, uint32_t(54000000 + i));
            Put32(index, uint32_t(17000000 + i));
            Put32(index, uint32_t(1000 + i % 40));
            Put32(index, 0);
            names += n;
            names += '\0';
        }
        std::ofstream(Path / "NZNames.pnc", std::ios::binary) << cats;
        std::ofstream(Path / "NZNames.pni", std::ios::binary) << index;
        std::ofstream(Path / "NZNames.pnn", std::ios::binary) << names;
    }
    ~TFolder()
    {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code e;
        std::filesystem::remove_all(Path, e);
    }
};

TFolder& Folder()
{
    static TFolder F;
    return F;
}

void BM_PlaceSearch(benchmark::State& State)
{
    TPDSearchControler s;
    s.SetDataFolder(Folder().Path.string() + "/");
    // Loaded before the loop, so the timing covers the searches alone.
    s.LoadCategories();
    for (auto _ : State) {
        s.Run("wellington", ssAllCategories, false, EmptyMapRect, false, false, false, false,
              NameCount, mmExact);
        benchmark::DoNotOptimize(s.ResultNames.Count());
    }
}
BENCHMARK(BM_PlaceSearch)->Unit(benchmark::kMillisecond);

std::string ReadAll(const std::filesystem::path& P)
{
    std::ifstream in(P, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void BM_PlaceSearch_plainscan(benchmark::State& State)
{
    for (auto _ : State) {
        const std::string index = ReadAll(Folder().Path / "NZNames.pni");
        const std::string names = ReadAll(Folder().Path / "NZNames.pnn");
        // Skips the three 32-bit header values; index records are 24 bytes and have no header.
        size_t at = 12;
        int hits = 0;
        for (size_t r = 0; r + 24 <= index.size() && at < names.size(); r += 24) {
            // Without the unsigned casts a length byte of 128 or more could sign-extend and spoil
            // the sum.
            const size_t len = uint8_t(index[r + 4]) | (uint8_t(index[r + 5]) << 8);
            if (at + len > names.size())
                break;
            hits += memmem(names.data() + at, len, "Wellington", 10) != nullptr;
            at += len;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PlaceSearch_plainscan)->Unit(benchmark::kMillisecond);

} // namespace

RATIO_BENCHMARK_MAIN("plainscan")
