#pragma once

// Shared detail of the record writer and reader.

#include "itemframework/BufCodec.h"
#include "itemframework/KCItem.h"

#include <cstdint>
#include <string>

namespace KCRecordDetail {

// Numbers of every stored width as one real.
long double ReadNumber(TKReadCursor& C, uint8_t SubType);
// Integer widths get the value rounded half to even and cut to the width.
void WriteNumber(TKWriteCursor& C, uint8_t SubType, long double Value);

// Records being written or read right now, on this thread: nested records are children of
// the outermost one, which alone is sized, checked and bounded.
struct TNesting {
    explicit TNesting(int32_t& Depth) : FDepth(Depth) { ++FDepth; }
    ~TNesting() { --FDepth; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;
    bool Outermost() const { return FDepth == 1; }
    int32_t Depth() const { return FDepth; }

private:
    int32_t& FDepth;
};

int32_t& WriteDepth();
int32_t& ReadDepth();

// Sets a state bit for the duration and puts the earlier state back.
class TStateBit {
public:
    TStateBit(TKCItem& Item, TKCItemState Bit)
        : FItem(Item), FBit(Bit), FWasSet((Item.GetState() & Bit) != 0)
    {
        Item.IncludeState(Bit);
    }
    ~TStateBit()
    {
        if (!FWasSet)
            FItem.ExcludeState(FBit);
    }
    TStateBit(const TStateBit&) = delete;
    TStateBit& operator=(const TStateBit&) = delete;

private:
    TKCItem& FItem;
    TKCItemState FBit;
    bool FWasSet;
};

} // namespace KCRecordDetail
