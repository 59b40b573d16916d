/*
 * Keeps lists of configuration entries, one list per item class, each with a selected entry; a
 * data-views list also holds the security level up to which each action is allowed. A list needs
 * its target class before entries can be made and cannot change it while it has entries. The
 * selection is a bare code that GetSelected resolves to an entry on demand, so it can be restored
 * before the entry exists. The set finds lists by target class, and its AfterLoad drops, adds and
 * names lists to match the class registry.
 */
#include "browserservices/KCEConfigs.h"

#include "browserservices/KCEConfig.h"
#include "browserservices/KCSecurityLevel.h"
#include "browserservices/KCEViewColorScheme.h"
#include "itemframework/items/KCClassManager.h"
#include "platform/core/StringList.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr TKCPropInfo ConfigsProps[] = {
    {"CT", "Type", ptLinkType, psClass, 0},
    {"DF", "Default", ptLink, psLinkCode, 0},
};
// The rows stand in the order of piAddLevel .. piExportLevel, so a new right needs its row, its
// number and its case in LevelField at matching places.
constexpr TKCPropInfo ViewsProps[] = {
    {"AA", "Allow Add up to level", ptNumber, psInt16, 0},
    {"BA", "Allow Browse up to level", ptNumber, psInt16, 0},
    {"DA", "Allow Delete up to level", ptNumber, psInt16, 0},
    {"SA", "Allow Sort up to level", ptNumber, psInt16, 0},
    {"VA", "Allow View up to level", ptNumber, psInt16, 0},
    {"EA", "Allow Import up to level", ptNumber, psInt16, 0},
    {"XA", "Allow Export up to level", ptNumber, psInt16, 0},
};
constexpr const TKCClassInfo* ViewsChildren[] = {&TKCEView::ClassInfo};
constexpr const TKCClassInfo* ViewSetChildren[] = {&TKCEViews::ClassInfo};

// Passes null through and turns an item of another class into null, so callers can test the result
// alone; the IsInstanceOf check is what makes the static_cast valid.
TAbsKCEConfig* AsConfig(TKCItem* Item)
{
    return Item && Item->IsInstanceOf(&TAbsKCEConfig::ClassInfo) ? static_cast<TAbsKCEConfig*>(Item)
                                                                 : nullptr;
}

TAbsKCEConfigs* AsConfigs(TKCItem* Item)
{
    return Item && Item->IsInstanceOf(&TAbsKCEConfigs::ClassInfo)
               ? static_cast<TAbsKCEConfigs*>(Item)
               : nullptr;
}

// Frees an owned child; an entry the set only refers to just leaves the list.
void DropChild(TKC* Set, TKCItem* Child)
{
    if (Child->GetOwner() == Set)
        delete Child;
    else
        Set->RemoveChild(Child, false);
}

// Converting a NaN or an out-of-range value to int32_t is undefined, so NaN becomes -1, the code
// for no selection, and the rest is clamped: 6.6 gives 7 and 3000000000 gives 2147483647.
int32_t RoundCode(long double Value)
{
    if (std::isnan(Value))
        return -1;
    return int32_t(std::clamp<long double>(std::nearbyintl(Value), -2147483648.0L, 2147483647.0L));
}

} // namespace

constexpr TKCToolInfo ViewsTools[] = {
    {"Apply Color Scheme", 20, &ViewsColorSchemeToolClick},
};
constexpr TKCToolInfo ViewSetTools[] = {
    {"Apply Color Scheme", 20, &ViewSetColorSchemeToolClick},
};

KC_DEFINE_ITEM_CLASS(TAbsKCEConfigs, TKC, {});
KC_DEFINE_ITEM_CLASS(TKCEConfigs, TAbsKCEConfigs, {.Props = ConfigsProps});
KC_DEFINE_ITEM_CLASS(TKCEViews, TKCEConfigs,
                     {.DisplayName = "Data Views",
                      .Props = ViewsProps,
                      .ChildClasses = ViewsChildren,
                      .Tools = ViewsTools});
KC_DEFINE_ITEM_CLASS(TAbsKCEConfigSet, TKC, {.Options = ioNoDelete | ioNoAdd});
KC_DEFINE_ITEM_CLASS(TKCEViewSet, TAbsKCEConfigSet,
                     {.ChildClasses = ViewSetChildren, .Tools = ViewSetTools});

// TKCEConfigs

TAbsKCEConfig* TKCEConfigs::GetSelected()
{
    // The fallback to another entry runs only when the entry exists but CanSelect refuses it. If
    // code 7 is selected and no entry has it, the result is null and the code becomes -1, even
    // when the list has other entries.
    TAbsKCEConfig* Found = SelectedCode == -1 ? nullptr : AsConfig(FindByCode(SelectedCode, true));
    if (Found && !CanSelect(Found)) {
        Found = nullptr;
        for (int32_t I = 0; I < GetCount() && !Found; ++I)
            if (TAbsKCEConfig* C = AsConfig(GetItem(I)); C && CanSelect(C))
                Found = C;
    }
    SelectedCode = Found ? Found->GetUniqueCode() : -1;
    return Found;
}

void TKCEConfigs::SetSelected(TAbsKCEConfig* Config)
{
    const int32_t Code = Config ? Config->GetUniqueCode() : -1;
    if (Code == SelectedCode)
        return;
    SelectedCode = Code;
    Notify(this, cfValue);
}

void TKCEConfigs::SetTargetClass(TKCItemClass ItemClass)
{
    if (GetCount() > 0 || ItemClass == TargetClass)
        return;
    TargetClass = ItemClass;
    Notify(this, cfValue);
}

TKCItem* TKCEConfigs::CreateChild(int16_t ClassCode, int32_t Position, bool NewCode)
{
    return TargetClass ? TAbsKCEConfigs::CreateChild(ClassCode, Position, NewCode) : nullptr;
}

TKCItemClass TKCEConfigs::GetClassRef(int32_t Index)
{
    return Index == piTargetClass ? TargetClass : TAbsKCEConfigs::GetClassRef(Index);
}

void TKCEConfigs::SetClassRef(int32_t Index, TKCItemClass Value)
{
    if (Index != piTargetClass)
        return TAbsKCEConfigs::SetClassRef(Index, Value);
    SetTargetClass(Value);
}

long double TKCEConfigs::GetNumber(int32_t Index)
{
    return Index == piDefault ? SelectedCode : TAbsKCEConfigs::GetNumber(Index);
}

void TKCEConfigs::SetNumber(int32_t Index, long double Value)
{
    if (Index != piDefault)
        return TAbsKCEConfigs::SetNumber(Index, Value);
    // Goes round SetSelected because a code read from a record may come before its entry;
    // GetSelected sorts out a code that leads nowhere.
    SelectedCode = RoundCode(Value);
}

TKCItem* TKCEConfigs::GetObject(int32_t Index)
{
    if (Index != piDefault)
        return TAbsKCEConfigs::GetObject(Index);
    // Unlike GetSelected, this neither asks CanSelect nor changes SelectedCode, so reading the
    // property leaves the selection as it is.
    return SelectedCode == -1 ? nullptr : FindByCode(SelectedCode, true);
}

void TKCEConfigs::SetObject(int32_t Index, TKCItem* Item)
{
    if (Index != piDefault)
        return TAbsKCEConfigs::SetObject(Index, Item);
    // An item that is not a configuration entry becomes null here and so clears the selection.
    SetSelected(AsConfig(Item));
}

void TKCEConfigs::GetChoices(int32_t Index, TStringList& Strings)
{
    if (Index == piTargetClass) {
        TKCClassManager::Instance()->FillStrings(Strings, false, 4);
    } else if (Index == piDefault) {
        Strings.BeginUpdate();
        Strings.Clear();
        for (int32_t I = 0; I < GetCount(); ++I)
            if (TAbsKCEConfig* C = AsConfig(GetItem(I)))
                Strings.AddObject(C->GetName(), C);
        Strings.EndUpdate();
    } else {
        TAbsKCEConfigs::GetChoices(Index, Strings);
    }
}

// TKCEViews

TKCEViews::TKCEViews(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCEConfigs(Owner, UniqueCode, Name)
{
    const int32_t Lowest = GetMaxSecurityLevel();
    // The level fields have no initializers of their own, so one added later must join this chain
    // or it starts out undefined.
    BrowseLevel = ViewLevel = AddLevel = DeleteLevel = SortLevel = ImportLevel = ExportLevel =
        Lowest;
}

// Maps a permission number to its field. Null for other numbers, which is how GetNumber and
// SetNumber tell levels from inherited properties.
int32_t* TKCEViews::LevelField(int32_t Permission)
{
    switch (Permission) {
    case piAddLevel:
        return &AddLevel;
    case piBrowseLevel:
        return &BrowseLevel;
    case piDeleteLevel:
        return &DeleteLevel;
    case piSortLevel:
        return &SortLevel;
    case piViewLevel:
        return &ViewLevel;
    case piImportLevel:
        return &ImportLevel;
    case piExportLevel:
        return &ExportLevel;
    default:
        return nullptr;
    }
}

int32_t TKCEViews::GetLevel(int32_t Permission) const
{
    // The const_cast only lets const code share LevelField; the field is just read. RaiseGetError
    // must not return, since F is null in that case.
    const int32_t* F = const_cast<TKCEViews*>(this)->LevelField(Permission);
    if (!F)
        RaiseGetError(Permission);
    return *F;
}

void TKCEViews::SetLevel(int32_t Permission, int32_t Level)
{
    int32_t* F = LevelField(Permission);
    if (!F)
        RaiseSetError(Permission);
    // Clamping into a local first means that an out-of-range request which lands on the current
    // level changes nothing and sends no notification.
    int32_t Clamped = 0;
    ClampSecurityLevel(Clamped, Level);
    if (Clamped == *F)
        return;
    *F = Clamped;
    Notify(this, cfValue);
}

long double TKCEViews::GetNumber(int32_t Index)
{
    return LevelField(Index) ? GetLevel(Index) : TKCEConfigs::GetNumber(Index);
}

void TKCEViews::SetNumber(int32_t Index, long double Value)
{
    if (!LevelField(Index))
        return TKCEConfigs::SetNumber(Index, Value);
    SetLevel(Index, RoundSecurityLevel(Value));
}

// TAbsKCEConfigSet

TAbsKCEConfigs* TAbsKCEConfigSet::FindConfigs(TAbsKCEConfigSet* Set, TKCItemClass ItemClass)
{
    if (!Set)
        return nullptr;
    for (int32_t I = 0; I < Set->GetCount(); ++I)
        if (TAbsKCEConfigs* L = AsConfigs(Set->GetItem(I)); L && L->GetTargetClass() == ItemClass)
            return L;
    return nullptr;
}

TAbsKCEConfigs* TAbsKCEConfigSet::GetConfigs(TKCItemClass ItemClass)
{
    return FindConfigs(this, ItemClass);
}

TAbsKCEConfig* TAbsKCEConfigSet::GetSelectedConfig(TKCItemClass ItemClass)
{
    TAbsKCEConfigs* L = GetConfigs(ItemClass);
    return L ? L->GetSelected() : nullptr;
}

void TAbsKCEConfigSet::SetSelectedConfig(TKCItemClass ItemClass, TAbsKCEConfig* Config)
{
    if (TAbsKCEConfigs* L = GetConfigs(ItemClass))
        L->SetSelected(Config);
}

void TAbsKCEConfigSet::ListConfigs(TKCItemClass ItemClass, TAbsKCEConfig*& Selected,
                                   TStringList& Strings)
{
    Strings.BeginUpdate();
    Strings.Clear();
    Selected = nullptr;
    if (TAbsKCEConfigs* L = GetConfigs(ItemClass)) {
        for (int32_t I = 0; I < L->GetCount(); ++I)
            Strings.AddObject(L->GetItem(I)->GetName(), L->GetItem(I));
        // GetSelected can replace or reset the stored code, so merely listing the entries may
        // change the list's selection.
        Selected = L->GetSelected();
    }
    Strings.EndUpdate();
}

void TAbsKCEConfigSet::AfterLoad(bool Param)
{
    TKC::AfterLoad(Param);
    TStringList Covered;
    TKCClassManager::Instance()->FillStrings(Covered, false, GetClassFilter());
    std::vector<TKCItemClass> Classes;
    for (int I = 0; I < Covered.Count(); ++I)
        if (const TKCClassInfo* C = Covered.ObjectAs<const TKClassInfo>(I)->AsItemClass())
            Classes.push_back(C);
    const auto IsCovered = [&](TKCItemClass C) {
        return std::find(Classes.begin(), Classes.end(), C) != Classes.end();
    };
    // Null for a child that is not a list or has no target class. Classes never holds null, so
    // such children count as not covered and are dropped.
    const auto TargetOf = [](TKCItem* Item) {
        TAbsKCEConfigs* L = AsConfigs(Item);
        return L ? L->GetTargetClass() : nullptr;
    };

    // Going from the end keeps the lower indexes valid as children leave, and the count is read
    // again because each drop shortens the list.
    for (int32_t I = GetCount() - 1; I >= 0; --I)
        if (I < GetCount() && !IsCovered(TargetOf(GetItem(I))))
            DropChild(this, GetItem(I));
    // The first list of each class stays: target classes A, B, A, B are reduced to A, B.
    for (int32_t I = 0; I < GetCount(); ++I)
        for (int32_t J = GetCount() - 1; J > I; --J)
            if (J < GetCount() && TargetOf(GetItem(J)) == TargetOf(GetItem(I)))
                DropChild(this, GetItem(J));

    for (TKCItemClass C : Classes) {
        if (GetConfigs(C))
            continue;
        TAbsKCEConfigs* L = AsConfigs(AddAddableChild(0));
        // When no list can be made the remaining classes go without one, but the naming below
        // still runs.
        if (!L)
            break;
        // The class has to be set before the entry is added: CreateChild makes nothing without it,
        // and SetTargetClass does nothing once an entry exists.
        L->SetTargetClass(C);
        L->SetName(C->GetClassDisplayName());
        if (TAbsKCEConfig* Entry = AsConfig(L->AddChildByIndex(0))) {
            Entry->SetName("Default");
            L->SetSelected(Entry);
        }
    }
    // Lists that were loaded are renamed too, so a stored name gives way to the class's present
    // display name.
    for (int32_t I = 0; I < GetCount(); ++I)
        if (TKCItemClass C = TargetOf(GetItem(I)))
            GetItem(I)->SetName(C->GetClassDisplayName());
}
