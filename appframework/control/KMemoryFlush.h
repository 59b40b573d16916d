#pragma once

// The memory flush of the preferences: blocks of 1 MB, as many as the machine can spare up to
// 1024, are committed, filled with zeros and released again, so the system reorganises its
// memory; then the heap hands what it holds free back to the system. The blocks come from a
// TKMemoryBlocks, the system's memory unless a test gives another.

#include "platform/system/SystemQueries.h"

#include <cstddef>
#include <cstdint>

constexpr size_t FlushBlockSize = size_t(1) << 20;

class TKMemoryBlocks {
public:
    virtual ~TKMemoryBlocks() = default;
    // A block of Size bytes committed for reading and writing; null when none can be had.
    virtual void* Commit(size_t Size) = 0;
    virtual void Release(void* Block, size_t Size) = 0;
    // Hands the heap's free memory back to the system.
    virtual void Trim() = 0;
};

// Mapped pages of the process, given back to the system when released.
TKMemoryBlocks& SystemMemoryBlocks();

// The number of blocks for this memory: the physical memory in megabytes, limited to 1 .. 1024
// and to half of what is available now, so the flush never drives the system out of memory
// (where it would end a program, this one with the user's unsaved data among them).
int32_t FlushBlockCount(const TMemoryStatus& Memory);

// Commits up to Count blocks, each filled with zeros, stopping at the first that cannot be
// had, then releases every one of them, also when Blocks raises; then trims the heap. Answers
// the number of blocks that were committed.
int32_t CommitZeroAndRelease(int32_t Count, TKMemoryBlocks& Blocks);
