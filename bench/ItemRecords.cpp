// bench-links: itemframework
// Writing and reading the item records of a tree of 10,000 items in 100 folders: the work a
// data file's save and load does; and a user file of 100,000 items opened from disk.
#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/records/SafeFile.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// Builds a tree of folders and leaves, turns it into one record in memory and reads it back,
// timing each direction. TBenchLeaf and TBenchFolder are registered under class codes, by which
// Tree creates them. Tree makes the source, Write gives its bytes and ReadInto rebuilds a tree
// from them; the reading benchmarks differ in whether freeing the tree is timed and whether the
// bytes come from a file.
class TBenchLeaf : public TKCItem {
    KC_ITEM_CLASS(TBenchLeaf)
    enum : int32_t { piValue = TKCItem::PropEnd, PropEnd };
    using TKCItem::TKCItem;
    // Own indexes start at TKCItem::PropEnd, so they can't clash with the base's; any index but
    // piValue goes on to the base class.
    long double GetNumber(int32_t Index) override
    {
        return Index == piValue ? Value : TKCItem::GetNumber(Index);
    }
    void SetNumber(int32_t Index, long double V) override
    {
        if (Index == piValue)
            Value = double(V);
        else
            TKCItem::SetNumber(Index, V);
    }
    // A double, matching psDouble in LeafProps; SetNumber narrows its long double to fit.
    double Value = 0;
};

class TBenchFolder : public TKC {
    KC_ITEM_CLASS(TBenchFolder)
    using TKC::TKC;
};

constexpr TKCPropInfo LeafProps[] = {{"V", "Value", ptNumber, psDouble, 0}};
constexpr const TKCClassInfo* FolderChildren[] = {&TBenchLeaf::ClassInfo, &TBenchFolder::ClassInfo};

} // namespace

// Tree passes 950 and 951 as literals, so the codes here and there must change together.
KC_DEFINE_ITEM_CLASS(TBenchLeaf, TKCItem,
                     {.ClassCode = 950, .DisplayName = "Bench Leaf", .Props = LeafProps});
KC_DEFINE_ITEM_CLASS(TBenchFolder, TKC,
                     {.ClassCode = 951,
                      .DisplayName = "Bench Folder",
                      .ChildClasses = FolderChildren});

namespace {

std::unique_ptr<TBenchFolder> Tree(int Folders = 100)
{
    auto root = NewItem<TBenchFolder>(nullptr, 1, "root");
    for (int f = 0; f < Folders; ++f) {
        TKC* folder = static_cast<TKC*>(root->CreateChild(951, -1, true));
        for (int i = 0; i < 100; ++i)
            folder->CreateChild(950, -1, true)->SetNumber(TBenchLeaf::piValue, f * 100 + i);
    }
    return root;
}

std::vector<uint8_t> Write(TKCItem& Root)
{
    uint16_t count = 0;
    // The size is worked out first and the buffer allocated to fit, so the tree must not change
    // before WriteRecord fills it. count only receives an output that isn't needed here.
    std::vector<uint8_t> bytes(Root.GetRecordSize(false, true, false, 0, count));
    TKWriteCursor c(bytes.data(), bytes.size());
    Root.WriteRecord(c, false, true, 0, false);
    return bytes;
}

void WriteTree(benchmark::State& State)
{
    auto root = Tree();
    size_t bytes = 0;
    for (auto _ : State) {
        std::vector<uint8_t> record = Write(*root);
        bytes = record.size();
        benchmark::DoNotOptimize(record.data());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(bytes));
    // 1 root + 100 folders + 10,000 leaves.
    State.SetItemsProcessed(int64_t(State.iterations()) * 10101);
}
BENCHMARK(WriteTree);

std::unique_ptr<TBenchFolder> ReadInto(const uint8_t* Data, size_t Size)
{
    auto root = NewItem<TBenchFolder>(nullptr, 1, "");
    // Set before the read and not cleared here, so the caller gets a tree that was left suspended.
    root->SetSuspended(true);
    TKReadCursor c(Data, Size);
    bool skipped = false;
    uint8_t kind = 0;
    root->ReadRecord(c, false, false, true, skipped, kind, nullptr, true);
    return root;
}

// Reading alone: the tree read in one round is freed outside the measured time.
void ReadTree(benchmark::State& State)
{
    auto source = Tree();
    std::vector<uint8_t> record = Write(*source);
    for (auto _ : State) {
        auto root = ReadInto(record.data(), record.size());
        benchmark::DoNotOptimize(root.get());
        State.PauseTiming();
        root.reset();
        State.ResumeTiming();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(record.size()));
    State.SetItemsProcessed(int64_t(State.iterations()) * 10101);
}
BENCHMARK(ReadTree);

// The same with freeing the tree inside the measured time, as the first version of this
// benchmark measured it.
void ReadAndFreeTree(benchmark::State& State)
{
    auto source = Tree();
    std::vector<uint8_t> record = Write(*source);
    // The temporary unique_ptr lives until the end of the full expression, so the tree is freed
    // within the timed round.
    for (auto _ : State)
        benchmark::DoNotOptimize(ReadInto(record.data(), record.size()).get());
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(record.size()));
}
BENCHMARK(ReadAndFreeTree);

// A user file of 100,000 items in 1,000 folders: loaded from disk (the page cache, after the
// first round) and read into a new tree.
void LoadFile100k(benchmark::State& State)
{
    // mkdtemp replaces the six X's in place, so this must be a writable array; afterwards it holds
    // the real folder name.
    char folder[] = "/tmp/padrel-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        State.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = std::string(folder) + "/items.dat";
    {
        // The scope frees the source tree and its record before the timed loop starts.
        auto source = Tree(1000);
        std::vector<uint8_t> record = Write(*source);
        const std::string error = SaveBufferToFile(file, record.data(), record.size());
        if (!error.empty()) {
            State.SkipWithError(error.c_str());
            return;
        }
    }
    uint64_t size = 0;
    for (auto _ : State) {
        std::optional<std::vector<uint8_t>> bytes;
        // The cast matters: shifting a 32-bit int by 32 is undefined.
        const std::string error = LoadFileToBuffer(file, uint64_t(1) << 32, bytes, size);
        if (!error.empty() || !bytes) {
            State.SkipWithError("the file did not load");
            // Leaves the loop, not the function, so that the folder is still removed below.
            break;
        }
        auto root = ReadInto(bytes->data(), bytes->size());
        benchmark::DoNotOptimize(root.get());
        // Only the tree is freed untimed; bytes goes at the end of the round, after timing has
        // resumed.
        State.PauseTiming();
        root.reset();
        State.ResumeTiming();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(size));
    // 1 root + 1,000 folders + 100,000 leaves.
    State.SetItemsProcessed(int64_t(State.iterations()) * 101001);
    std::filesystem::remove_all(folder);
}
BENCHMARK(LoadFile100k)->Unit(benchmark::kMillisecond);

} // namespace
