#pragma once

// Small item classes and helpers that the data browser's tests build trees from.

#include "browserservices/KCEConfigs.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A diary-like class with three properties of its own, covered by data views (flag 4).
class TTestEntry : public TKCItem {
    KC_ITEM_CLASS(TTestEntry)
    enum : int32_t { piCatch = TKCItem::PropEnd, piNote, piWeight, PropEnd };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    int32_t Catch = 0;
    std::string Note;
    double Weight = 0;
};

// A second covered class, and one the views do not cover (no flag 4).
class TTestTrip : public TKCItem {
    KC_ITEM_CLASS(TTestTrip)
    using TKCItem::TKCItem;
};
class TTestPlain : public TKCItem {
    KC_ITEM_CLASS(TTestPlain)
    using TKCItem::TKCItem;
};

// Hidden from browsers and searches.
class THiddenEntry : public TKCItem {
    KC_ITEM_CLASS(THiddenEntry)
    using TKCItem::TKCItem;
};
// Holds entries, trips, hidden entries and folders.
class TTestFolder : public TKC {
    KC_ITEM_CLASS(TTestFolder)
    using TKC::TKC;
};

// The data-view set of a test application: it covers the classes with registry flag 4.
class TTestViewSet : public TKCEViewSet {
    KC_ITEM_CLASS(TTestViewSet)
    using TKCEViewSet::TKCEViewSet;
    int32_t GetClassFilter() const override { return 4; }
};

// Counts the notifications an item sends.
struct TChangeCount {
    std::shared_ptr<std::vector<int32_t>> Flags = std::make_shared<std::vector<int32_t>>();
    void Watch(TKObservedItem* Subject)
    {
        static const char Code = 0;
        auto F = Flags;
        TKObserverManager::Instance()->RegisterObserver(
            this, Subject,
            TKObserverCallback(
                &Code, [F](TKObservedItem*, TKObservedItem*, int32_t Fl) { F->push_back(Fl); }),
            cfAll, true);
    }
    size_t Count() const { return Flags->size(); }
    void Clear() { Flags->clear(); }
};

// Every test starts and ends with fresh singletons.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override { ReleaseSingletons(); }
    void TearDown() override { ReleaseSingletons(); }
    static void ReleaseSingletons();
};

using TBytes = std::vector<uint8_t>;
// The item's whole record, children included.
TBytes WriteItemRecord(TKCItem& Item);
// Reads Bytes into Item as a data file does (codes kept), then resolves links and runs
// AfterLoad over the tree.
void ReadItemRecord(TKCItem& Item, const TBytes& Bytes);
