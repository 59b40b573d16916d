/*
 * Dropping both singletons before and after a test keeps the observers and IDs of one test out of
 * the next. TNotifyLog keeps flags in order of arrival, and RecordOf turns one item into bytes
 * that ReadInto feeds to another.
 */
#pragma once

// Fresh singletons for every test of map objects, a log of the notifications an item sends,
// and a record round trip through the item record codec.

#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"

#include <gtest/gtest.h>

#include <vector>

inline void ReleaseItemSingletons()
{
    TKObserverManager::ReleaseInstance();
    TKUniqueIDManager::ReleaseInstance();
}

class MapObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ReleaseItemSingletons(); }
    void TearDown() override { ReleaseItemSingletons(); }
};

struct TNotifyLog {
    std::vector<int32_t> Flags;
    void OnNotify(TKObservedItem*, TKObservedItem*, int32_t F) { Flags.push_back(F); }
    // The callback holds this log's address, so the log must not move or go away while
    // notifications can still arrive.
    void Watch(TKObservedItem* Item)
    {
        TKObserverManager::Instance()->RegisterObserver(
            this, Item, TKObserverCallback(this, &TNotifyLog::OnNotify), 0x7FF, true);
    }
};

inline std::vector<uint8_t> RecordOf(TKCItem& Item)
{
    uint16_t count = 0;
    // Sized before writing, so the options here have to describe the same record as those given to
    // WriteRecord.
    std::vector<uint8_t> bytes(Item.GetRecordSize(true, true, false, 0, count));
    TKWriteCursor w(bytes.data(), bytes.size());
    Item.WriteRecord(w, true, true, 0, false);
    return bytes;
}

inline void ReadInto(TKCItem& Item, const std::vector<uint8_t>& Bytes)
{
    TKReadCursor r(Bytes.data(), Bytes.size());
    bool skipped = false;
    uint8_t kind = 0;
    Item.ReadRecord(r, true, true, true, skipped, kind, nullptr, true);
}
