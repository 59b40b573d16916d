#pragma once

// Item records of the product's data roots as the data files hold them, and fresh singletons
// for every test.

#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/records/KCObjLinker.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using TRecordBytes = std::vector<uint8_t>;

// The item's file record (defaults left out), children included.
inline TRecordBytes WriteFileRecord(TKCItem& Item)
{
    uint16_t count = 0;
    TRecordBytes bytes(Item.GetRecordSize(false, true, true, 0, count));
    TKWriteCursor c(bytes.data(), bytes.size());
    Item.WriteRecord(c, false, true, 0, true);
    EXPECT_EQ(c.Left(), 0u);
    return bytes;
}

// Reads a file record into Item as a data file is loaded: codes kept, links resolved, then
// AfterLoad over the tree.
inline void ReadFileRecord(TKCItem& Item, const TRecordBytes& Bytes)
{
    TKCObjLinker* linker = TKCObjLinker::Instance();
    linker->ClearQueues();
    TKReadCursor c(Bytes.data(), Bytes.size());
    bool skipped = false;
    uint8_t kind = 0;
    Item.ReadRecord(c, false, true, true, skipped, kind, linker, true);
    EXPECT_FALSE(skipped);
    linker->Resolve(
        &Item, [&Item](int32_t Code, bool Recursive) { return Item.FindByCode(Code, Recursive); });
    Item.AfterLoad(false);
}

// Whether the record holds a property entry with that tag (16-bit length, the tag's bytes).
inline bool RecordHasTag(const TRecordBytes& Bytes, const std::string& Tag)
{
    std::vector<uint8_t> needle{uint8_t(Tag.size()), uint8_t(Tag.size() >> 8)};
    needle.insert(needle.end(), Tag.begin(), Tag.end());
    return std::search(Bytes.begin(), Bytes.end(), needle.begin(), needle.end()) != Bytes.end();
}

// Registers a class and, for containers, every class it may hold, as the application control
// does for its data roots.
inline void RegisterClassTree(TKCItemClass Cls)
{
    TKClassManager* registry = TKCClassManager::Instance();
    if (registry->IndexOfClass(Cls) >= 0)
        return;
    registry->RegisterClass(Cls, Cls->RegistryFlags());
    for (int32_t i = 0; i < Cls->ChildClassCount(); ++i)
        if (TKCItemClass child = Cls->GetChildClass(i))
            RegisterClassTree(child);
}

// Collects the flags an item is notified with, and who sent them.
struct TNotifications {
    struct TEntry {
        TKObservedItem* Sender;
        int32_t Flags;
    };
    std::shared_ptr<std::vector<TEntry>> Seen = std::make_shared<std::vector<TEntry>>();
    void Watch(TKObservedItem* Subject)
    {
        static const char code = 0;
        auto seen = Seen;
        TKObserverManager::Instance()->RegisterObserver(
            this, Subject,
            TKObserverCallback(&code,
                               [seen](TKObservedItem*, TKObservedItem* Sender, int32_t Flags) {
                                   seen->push_back({Sender, Flags});
                               }),
            cfAll, true);
    }
    size_t Count() const { return Seen->size(); }
    void Clear() { Seen->clear(); }
};

class PDItemTest : public ::testing::Test {
protected:
    void SetUp() override { Release(); }
    void TearDown() override { Release(); }
    static void Release()
    {
        TKObserverManager::ReleaseInstance();
        TKUniqueIDManager::ReleaseInstance();
        TKCClassManager::ReleaseInstance();
        TKCObjLinker::ReleaseInstance();
    }
};
