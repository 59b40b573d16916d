// bench-links: itemframework
// Writing and reading the item records of a tree of 10,000 items in 100 folders: the work a
// data file's save and load does.
#include "itemframework/BufCodec.h"
#include "itemframework/KC.h"
#include "itemframework/KCItem.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

class TBenchLeaf : public TKCItem {
    KC_ITEM_CLASS(TBenchLeaf)
    enum : int32_t { piValue = TKCItem::PropEnd, PropEnd };
    using TKCItem::TKCItem;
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
    double Value = 0;
};

class TBenchFolder : public TKC {
    KC_ITEM_CLASS(TBenchFolder)
    using TKC::TKC;
};

constexpr TKCPropInfo LeafProps[] = {{"V", "Value", ptNumber, psDouble, 0}};
constexpr const TKCClassInfo* FolderChildren[] = {&TBenchLeaf::ClassInfo, &TBenchFolder::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TBenchLeaf, TKCItem,
                     {.ClassCode = 950, .DisplayName = "Bench Leaf", .Props = LeafProps});
KC_DEFINE_ITEM_CLASS(TBenchFolder, TKC,
                     {.ClassCode = 951,
                      .DisplayName = "Bench Folder",
                      .ChildClasses = FolderChildren});

namespace {

std::unique_ptr<TBenchFolder> Tree()
{
    auto root = NewItem<TBenchFolder>(nullptr, 1, "root");
    for (int f = 0; f < 100; ++f) {
        TKC* folder = static_cast<TKC*>(root->CreateChild(951, -1, true));
        for (int i = 0; i < 100; ++i)
            folder->CreateChild(950, -1, true)->SetNumber(TBenchLeaf::piValue, f * 100 + i);
    }
    return root;
}

std::vector<uint8_t> Write(TKCItem& Root)
{
    uint16_t count = 0;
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
}
BENCHMARK(WriteTree);

void ReadTree(benchmark::State& State)
{
    auto source = Tree();
    std::vector<uint8_t> record = Write(*source);
    for (auto _ : State) {
        auto root = NewItem<TBenchFolder>(nullptr, 1, "");
        root->SetSuspended(true);
        TKReadCursor c(record.data(), record.size());
        bool skipped = false;
        uint8_t kind = 0;
        root->ReadRecord(c, false, false, true, skipped, kind, nullptr, true);
        benchmark::DoNotOptimize(root.get());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(record.size()));
}
BENCHMARK(ReadTree);

} // namespace
