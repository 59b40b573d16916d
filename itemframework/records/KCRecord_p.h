#pragma once

// Shared detail of the record writer and reader.

#include "itemframework/items/KCItem.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/records/KCRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// What a record needs of each property of a class, asked of the class once per record
// operation (size, write or read of a whole tree) instead of once per item and entry.
struct TPropRow {
    std::string Tag;
    TKCPropType Type = 0;
    TKCPropSubType SubType = 0;
    TKCPropFlags Flags = 0;
};
struct TPropLayout {
    const TKCClassInfo* Class = nullptr;
    int16_t ClassCode = 0;
    bool NullSupported = false;
    long double NullValue = 0;
    std::vector<TPropRow> Rows;
    // The property with that tag, -1 when none. Records list properties in class order, so the
    // one after the last found (Hint) is tried first.
    int32_t Find(std::string_view Tag, int32_t& Hint) const;
};

// The layout of the item's class; only inside a TKCRecordBatch, which every record operation
// opens. The outermost batch of a thread drops the layouts, so nothing outlives the classes it
// was asked of.
const TPropLayout& LayoutOf(const TKCItem& Item);

// Whether the child that TKC::CreateChild of Container is making is one for a record
// (CreateChildForRecord); answers true once.
bool TakeRecordChild(const TKC* Container);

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
