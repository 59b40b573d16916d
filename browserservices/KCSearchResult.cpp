/*
 * Keeps found items as shortcuts that can outlast their targets. SetTarget records the item's
 * class, code and root and observes that root; once the target is gone, FindInRoot looks it up
 * again by code and class. RootChanged drops the root pointer when the root reports its
 * destruction. The list puts its item count in its own name, after a clear and when the outermost
 * update bracket closes.
 */
#include "browserservices/KCSearchResult.h"

#include "itemframework/items/KObserverManager.h"

#include <string>

namespace {

// Same order as piAppendNewResults and piShowExtendedNames.
constexpr TKCPropInfo ResultsProps[] = {
    {"ANR", "Append new results", ptBoolean, psYesNo, 0},
    {"SXN", "Show extended names", ptBoolean, psYesNo, 0},
};
constexpr const TKCClassInfo* ResultChildren[] = {&TKCSearchResult::ClassInfo};
constexpr TKCToolInfo ResultsTools[] = {
    {"Clear", 16, &TKCSearchResults::ClearTool},
};

} // namespace

constinit const TKCShortcutClassInfo TKCSearchResult::ClassInfo{
    "TKCSearchResult", &TKCShortcut::ClassInfo, KCFactoryOf<TKCSearchResult>(),
    TKCClassDef{.ClassCode = 1,
                .DisplayName = "Collection",
                .ImageIndex = 4,
                .PersistentCode = false,
                .ChildClasses = ResultChildren}};

constinit const TKCSearchResultsClassInfo TKCSearchResults::ClassInfo{
    "TKCSearchResults", &TKC::ClassInfo, KCFactoryOf<TKCSearchResults>(),
    TKCClassDef{.DisplayName = "Search results",
                .ImageIndex = 3,
                .Options = ioNoDelete | ioNoAdd,
                .PersistentCode = false,
                .Props = ResultsProps,
                .ChildClasses = ResultChildren,
                .Tools = ResultsTools}};

// UpdateCaption overwrites the name, so a typed one would not last; the other properties keep the
// flags of the base class.
TKCPropFlags TKCSearchResultsClassInfo::GetPropFlags(int32_t Index) const
{
    return Index == TKCItem::piName ? pfReadOnly : TKCClassInfo::GetPropFlags(Index);
}

// TKCSearchResult

TKCSearchResult::~TKCSearchResult()
{
    // Takes back the observer registration, whose callback points into this object.
    WatchRoot(nullptr);
}

void TKCSearchResult::SetTarget(TKCItem* Item)
{
    TKCShortcut::SetTarget(Item);
    // Clearing the target keeps the stored class, code and root: FindInRoot needs them after the
    // target was freed.
    if (!Item)
        return;
    TargetClass = &Item->ClassType();
    TargetCode = Item->GetUniqueCode();
    ReferenceItem = FindReferenceable(Item);
    WatchRoot(Item->GetRoot());
}

TKCItem* TKCSearchResult::FindInRoot() const
{
    if (!TargetRoot)
        return nullptr;
    TKCItem* found = TargetRoot->FindByCode(TargetCode, true);
    // A shortcut to the item is found before the item when it comes first.
    if (found && &found->ClassType() != TargetClass)
        found = found->ShortcutTarget();
    // The code is compared again because the item may have come from following a shortcut, and the
    // class because a code alone does not prove the match.
    if (!found || &found->ClassType() != TargetClass || found->GetUniqueCode() != TargetCode)
        return nullptr;
    return found;
}

void TKCSearchResult::WatchRoot(TKC* Root)
{
    // Returning here keeps the same root from being registered twice.
    if (Root == TargetRoot)
        return;
    // Removal passes the same object and method as registration, so that the manager can match the
    // two.
    const TKObserverCallback callback(this, &TKCSearchResult::RootChanged);
    if (TargetRoot)
        if (TKObserverManager* m = TKObserverManager::AccessInstance(0))
            m->DeregisterObserver(this, TargetRoot, callback);
    // When the target lies below this very result, no root is kept, and FindInRoot then answers
    // null.
    TargetRoot = Root == this ? nullptr : Root;
    if (TargetRoot)
        TKObserverManager::Instance()->RegisterObserver(this, TargetRoot, callback, cfDestroying,
                                                        false);
}

void TKCSearchResult::RootChanged(TKObservedItem* Subject, TKObservedItem*, int32_t Flags)
{
    // The registration goes with the root's own list.
    if (Flags & cfDestroying && Subject == TargetRoot)
        TargetRoot = nullptr;
}

TKCItemOptions TKCSearchResult::GetOptions() const
{
    return TKCShortcut::GetOptions() | ioNoDelete | ioNoAdd;
}

// TKCSearchResults

void TKCSearchResults::UpdateCaption()
{
    SetName(GetClassDisplayName() + " (" + std::to_string(CountDescendants(nullptr)) + " items)");
}

void TKCSearchResults::SetAppendNewResults(bool Value)
{
    if (Value == AppendNewResults)
        return;
    AppendNewResults = Value;
    Notify(this, cfValue);
}

void TKCSearchResults::SetShowExtendedNames(bool Value)
{
    if (Value == ShowExtendedNames)
        return;
    ShowExtendedNames = Value;
    // Unlike the append switch, this one also reports a change of appearance, so that observers
    // drawing the names can repaint.
    Notify(this, cfAppearance | cfValue);
}

bool TKCSearchResults::GetBool(int32_t Index)
{
    switch (Index) {
    case piAppendNewResults:
        return AppendNewResults;
    case piShowExtendedNames:
        return ShowExtendedNames;
    default:
        return TKC::GetBool(Index);
    }
}

void TKCSearchResults::SetBool(int32_t Index, bool Value)
{
    switch (Index) {
    case piAppendNewResults:
        return SetAppendNewResults(Value);
    case piShowExtendedNames:
        return SetShowExtendedNames(Value);
    default:
        return TKC::SetBool(Index, Value);
    }
}

void TKCSearchResults::ClearTool(void* Sender, const TKCItemList& Items)
{
    // Null entries and items of other classes are skipped; the cast relies on that check.
    for (TKCItem* Item : Items)
        if (Item && Item->IsInstanceOf(&TKCSearchResults::ClassInfo))
            static_cast<TKCSearchResults*>(Item)->ClearResults();
}

void TKCSearchResults::ClearResults()
{
    // Emptied first, so that the caption counts what is left.
    Clear();
    UpdateCaption();
}

void TKCSearchResults::EndUpdate()
{
    // Closing the bracket can lead to this list being freed, so the guard is asked before a member
    // is touched again.
    TKAliveGuard Alive(this);
    TKC::EndUpdate();
    // Adds inside a bracket leave the caption alone; it follows once the bracket closes.
    if (!Alive.Dead() && GetUpdateCount() == 0)
        UpdateCaption();
}
