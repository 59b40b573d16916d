#pragma once

// Search results: a list of shortcuts, each standing for one item a search found (or the user
// added). A result remembers the found item's class, code and resolve string, so the item can
// be found again after it was freed and read back.

#include "itemframework/items/KCShortcut.h"

#include <cstdint>

class TKCSearchResult : public TKCShortcut {
    KC_ITEM_CLASS_WITH_INFO(TKCSearchResult, TKCShortcutClassInfo)
    using TKCShortcut::TKCShortcut;
    ~TKCSearchResult() override;

    // The shortcut's part, then the target's class, code, nearest referenceable item and root.
    void SetTarget(TKCItem* Item) override;
    virtual TKCItem* GetChildResult(int32_t Index) const { return GetItem(Index); }

    TKCItemClass GetTargetClass() const { return TargetClass; }
    int32_t GetTargetCode() const { return TargetCode; }
    // Null once the target is gone: it lies on the target's own owner chain.
    TKCItem* GetReferenceItem() const { return GetTarget() ? ReferenceItem : nullptr; }
    TKCItemOptions GetOptions() const override;
    // The root container the target lay in; none once that root is freed. It outlives a
    // target that is freed and read back, and finds it again by code and class.
    TKC* GetTargetRoot() const { return TargetRoot; }
    // The item of the stored code and class below the target's root; none without a root.
    TKCItem* FindInRoot() const;

private:
    void WatchRoot(TKC* Root);
    void RootChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags);

    TKC* TargetRoot = nullptr;
    TKCItemClass TargetClass = nullptr;
    int32_t TargetCode = -1;
    TKCItem* ReferenceItem = nullptr;
};

class TKCSearchResultsClassInfo : public TKCClassInfo {
public:
    using TKCClassInfo::TKCClassInfo;
    // The list is named after what it holds, so its name is read-only.
    TKCPropFlags GetPropFlags(int32_t Index) const override;
};

class TKCSearchResults : public TKC {
    KC_ITEM_CLASS_WITH_INFO(TKCSearchResults, TKCSearchResultsClassInfo)
    enum : int32_t { piAppendNewResults = TKC::PropEnd, piShowExtendedNames, PropEnd };
    using TKC::TKC;

    virtual TKCItem* GetResult(int32_t Index) const { return GetItem(Index); }
    // The name becomes, for example, "Search results (3 items)".
    void UpdateCaption();

    bool GetAppendNewResults() const { return AppendNewResults; }
    void SetAppendNewResults(bool Value);
    // Kept for the browsers.
    bool GetShowExtendedNames() const { return ShowExtendedNames; }
    void SetShowExtendedNames(bool Value);

    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;

    // Frees every result; the caption follows.
    void ClearResults();
    // The outermost close updates the caption.
    void EndUpdate() override;

    // The handler of the tool "Clear": every list among Items is emptied.
    static void ClearTool(void* Sender, const TKCItemList& Items);

private:
    bool AppendNewResults = false;
    bool ShowExtendedNames = false;
};
