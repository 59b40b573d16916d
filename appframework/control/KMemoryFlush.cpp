/*
 * Finds how many blocks the machine can spare, then maps, zeroes and releases them in one run.
 * CommitZeroAndRelease gets blocks through TKMemoryBlocks and records each in a TCommitted, whose
 * destructor gives them back; the heap is trimmed after that. TSystemBlocks is the implementation
 * over mmap, munmap and malloc_trim.
 */
#include "appframework/control/KMemoryFlush.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

class TSystemBlocks : public TKMemoryBlocks {
public:
    void* Commit(size_t Size) override
    {
        void* Block = ::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                             -1, 0);
        return Block == MAP_FAILED ? nullptr : Block;
    }
    void Release(void* Block, size_t Size) override { ::munmap(Block, Size); }
    void Trim() override
    {
#ifdef __GLIBC__
        ::malloc_trim(0);
#endif
    }
};

// Releases what it holds on every way out.
class TCommitted {
public:
    // Reserving first keeps Add from having to allocate, which could throw after a block was
    // committed and before it was recorded.
    TCommitted(TKMemoryBlocks& Blocks, int32_t Count) : Blocks(Blocks) { Held.reserve(size_t(Count)); }
    ~TCommitted()
    {
        for (void* Block : Held)
            Blocks.Release(Block, FlushBlockSize);
    }
    TCommitted(const TCommitted&) = delete;
    TCommitted& operator=(const TCommitted&) = delete;
    void Add(void* Block) { Held.push_back(Block); }
    int32_t Count() const { return int32_t(Held.size()); }

private:
    TKMemoryBlocks& Blocks;
    std::vector<void*> Held;
};

} // namespace

TKMemoryBlocks& SystemMemoryBlocks()
{
    static TSystemBlocks Blocks;
    return Blocks;
}

int32_t FlushBlockCount(const TMemoryStatus& Memory)
{
    int64_t Megabytes = Memory.TotalPhys / int64_t(FlushBlockSize);
    // With 8192 MB in all and 1024 MB available this gives min(8192, 512) = 512; without a valid
    // status the total alone counts.
    if (Memory.Valid)
        Megabytes = std::min(Megabytes, Memory.AvailPhys / 2 / int64_t(FlushBlockSize));
    return int32_t(std::clamp<int64_t>(Megabytes, 1, 1024));
}

int32_t CommitZeroAndRelease(int32_t Count, TKMemoryBlocks& Blocks)
{
    int32_t Committed = 0;
    {
        TCommitted Held(Blocks, std::max(Count, 0));
        for (int32_t I = 0; I < Count; ++I) {
            void* Block = Blocks.Commit(FlushBlockSize);
            if (!Block)
                break;
            Held.Add(Block);
            // Writing is what makes the system back a fresh anonymous mapping with real memory.
            std::memset(Block, 0, FlushBlockSize);
        }
        Committed = Held.Count();
    }
    Blocks.Trim();
    return Committed;
}
