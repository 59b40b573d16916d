#pragma once

// Small item classes the item framework tests build trees from.

#include "itemframework/items/KC.h"
#include "itemframework/items/KObserverManager.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One property of every type.
class TTestItem : public TKCItem {
    KC_ITEM_CLASS(TTestItem)
    enum : int32_t {
        piNumber = TKCItem::PropEnd,
        piReal,
        piInt64,
        piYesNo,
        piColor,
        piDate,
        piLink,
        piLines,
        piBlob,
        piList,
        piClass,
        piFlags,
        piNameOnly,
        piTrueFalse,
        piExtended,
        piFont,
        piPlainBool,
        PropEnd
    };
    using TKCItem::TKCItem;

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    TKCItem* GetObject(int32_t Index) override;
    void SetObject(int32_t Index, TKCItem* Item) override;
    TStringList* GetStrings(int32_t Index) override;
    void SetStrings(int32_t Index, const TStringList& Strings) override;
    const uint8_t* GetBlob(int32_t Index, int32_t& Size) override;
    void SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data) override;
    TKCItemList* GetObjectList(int32_t Index) override;
    void SetObjectList(int32_t Index, const TKCItemList& List) override;
    TKCItemClass GetClassRef(int32_t Index) override;
    void SetClassRef(int32_t Index, TKCItemClass Value) override;

    int32_t Number = 0;
    double Real = 0;
    int64_t Big = 0;
    bool YesNo = false;
    int32_t Color = 0;
    double DateValue = 0;
    TKCItem* Link = nullptr;
    TStringList Lines;
    std::vector<uint8_t> Blob;
    TKCItemList List;
    TKCItemClass Cls = nullptr;
    int32_t Flags = 0;
    bool TrueFalse = false;
    long double Extended = 0;
    bool PlainBool = false;
};

// Adds one property and keeps its own code.
class TTestSub : public TTestItem {
    KC_ITEM_CLASS(TTestSub)
    enum : int32_t { piExtra = TTestItem::PropEnd, PropEnd };
    using TTestItem::TTestItem;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    int32_t Extra = 0;
};

// Hidden from browsers and visible-only walks; codes from the transient counter.
class THiddenItem : public TTestItem {
    KC_ITEM_CLASS(THiddenItem)
    using TTestItem::TTestItem;
};

// Holds test items, sub items, hidden items, folders and shortcuts.
class TTestFolder : public TKC {
    KC_ITEM_CLASS(TTestFolder)
    using TKC::TKC;
};

// Stands for another item.
class TTestShortcut : public TKC {
    KC_ITEM_CLASS(TTestShortcut)
    using TKC::TKC;
    TKCItem* ShortcutTarget() const override { return Target; }
    TKCItem* Target = nullptr;
};

// Records every notification an observer gets. The record outlives the log, so subjects freed
// after the log (at the end of a test) still have somewhere to report to.
struct TNotifyLog {
    struct TEntry {
        TKObservedItem* Subject;
        TKObservedItem* Sender;
        int32_t Flags;
    };
    std::shared_ptr<std::vector<TEntry>> Record = std::make_shared<std::vector<TEntry>>();
    std::vector<TEntry>& Entries = *Record;

    TKObserverCallback Callback()
    {
        static const char Code = 0;
        auto R = Record;
        return TKObserverCallback(
            &Code, [R](TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags) {
                R->push_back({Subject, Sender, Flags});
            });
    }
    // Registers on Subject.
    void Watch(TKObservedItem* Subject, int32_t Mask = cfAll, bool AnySender = false)
    {
        TKObserverManager::Instance()->RegisterObserver(this, Subject, Callback(), Mask, AnySender);
    }
    std::vector<int32_t> Flags() const
    {
        std::vector<int32_t> R;
        for (const TEntry& E : Entries)
            R.push_back(E.Flags);
        return R;
    }
    void Clear() { Entries.clear(); }
};

// Builds a folder tree from a compact description in tests.
std::unique_ptr<TTestFolder> NewRoot(const std::string& Name = "Root", int32_t Code = 1);
TTestItem* AddTestItem(TKC* Parent, const std::string& Name, int32_t Code = -1);
TTestFolder* AddFolder(TKC* Parent, const std::string& Name, int32_t Code = -1);
std::vector<std::string> ChildNames(const TKC* Container);
