/*
 * Answers questions about item classes from their static definitions: codes, names, allowed
 * children, bridges, tools and properties. A query walks from the class up through its item
 * parents and takes the first definition that is set, so a derived class replaces an inherited
 * value or list and does not add to it. Properties are the exception: their indexes run on through
 * the chain, ancestors first, and FindProp maps an index back to the class that defines it.
 * ClassCanHold searches the child and bridge lists as a graph that may contain cycles.
 */
#include "itemframework/items/KCClassInfo.h"

#include "itemframework/items/KC.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KCItem.h"
#include "platform/core/StringList.h"

#include <unordered_set>

// The texts start with a separator because RaiseKCError puts the class name in front of them.
const char* const SKCGetNotSupported = " - Object does not support GET enumerator.";
const char* const SKCSetNotSupported = " - Object does not support SET enumerator.";
const char* const SKCListNotSupported = " - Object does not support LIST enumerator.";
const char* const SKCGroupNotSupported = " - Object does not support GROUP enumerator.";
const char* const SKCGroupIndex = " - Property group index out of range.";
const char* const SKCNameIndex = " - Property name index out of range.";
const char* const SKCTypeIndex = " - Property type index out of range.";

void RaiseKCError(const char* ClassName, const char* Text)
{
    // Always throws, so functions that end in a call to it have no return value to give.
    throw TKCException(std::string(ClassName) + Text);
}

void RaiseKCError(const char* ClassName, const char* Text, int32_t Index)
{
    throw TKCException(std::string(ClassName) + Text + " (" + std::to_string(Index) + ")");
}

bool TKClassInfo::InheritsFrom(const TKClassInfo* Other) const
{
    if (!Other)
        return false;
    // The walk starts at the class itself, so a class counts as inheriting from itself.
    for (const TKClassInfo* C = this; C; C = C->FParent)
        if (C == Other)
            return true;
    return false;
}

// Each query takes the nearest class in the chain that defines the field.
#define KC_INHERITED(Field, Default)                                                               \
    for (const TKCClassInfo* C = this; C; C = C->FParentItem)                                      \
        if (C->FDef.Field)                                                                         \
            return *C->FDef.Field;                                                                 \
    return Default

std::unique_ptr<TKCItem> TKCClassInfo::Create(TKC* Owner, int32_t UniqueCode,
                                              const std::string& Name) const
{
    // A class without a factory is abstract and throws here; TKC::CreateChild asks IsAbstract
    // first and answers null instead.
    if (!FFactory)
        throw TKCException(std::string(ClassName()) + " - Cannot create an abstract class.");
    return FFactory(Owner, UniqueCode, Name);
}

int16_t TKCClassInfo::ClassCode() const
{
    // A class that sets no code shares its parent's, so a code does not always identify a single
    // class.
    KC_INHERITED(ClassCode, int16_t(0));
}

std::string TKCClassInfo::GetClassDisplayName() const
{
    for (const TKCClassInfo* C = this; C; C = C->FParentItem)
        if (C->FDef.DisplayName)
            return C->FDef.DisplayName;
    // Without a display name anywhere in the chain, the name of the class asked is used, not an
    // ancestor's.
    return ClassName();
}

int32_t TKCClassInfo::ClassImageIndex() const
{
    KC_INHERITED(ImageIndex, 1);
}

std::string TKCClassInfo::GetClassCategory() const
{
    for (const TKCClassInfo* C = this; C; C = C->FParentItem)
        if (C->FDef.Category)
            return C->FDef.Category;
    return "";
}

int32_t TKCClassInfo::RegistryFlags() const
{
    KC_INHERITED(RegistryFlags, 0);
}
bool TKCClassInfo::HasPersistentCode() const
{
    KC_INHERITED(PersistentCode, true);
}
bool TKCClassInfo::IsReferenceable() const
{
    KC_INHERITED(Referenceable, true);
}
bool TKCClassInfo::StoresChildren() const
{
    KC_INHERITED(StoresChildren, false);
}
bool TKCClassInfo::IsShortcutClass() const
{
    KC_INHERITED(Shortcut, false);
}
TKCItemOptions TKCClassInfo::DefaultOptions() const
{
    // The restrictive default holds only when no class in the chain sets options. A set value of 0
    // counts and ends the walk.
    KC_INHERITED(Options, TKCItemOptions(ioNoAdd | ioNoReorder | ioNoExpand));
}
bool TKCClassInfo::NullSupported() const
{
    KC_INHERITED(NullSupported, false);
}
long double TKCClassInfo::NullValue() const
{
    KC_INHERITED(NullValue, -1.0L);
}

namespace {

TKCClassList InheritedList(const TKCClassInfo* C, std::optional<TKCClassList> TKCClassDef::*Field)
{
    // Field selects which optional list is read. A list that is set but empty also ends the walk,
    // so a class can refuse every child its parent allows.
    for (; C; C = C->ItemParent())
        if (C->Def().*Field)
            return *(C->Def().*Field);
    return {};
}

} // namespace

int32_t TKCClassInfo::ChildClassCount() const
{
    return int32_t(InheritedList(this, &TKCClassDef::ChildClasses).size());
}

const TKCClassInfo* TKCClassInfo::GetChildClass(int32_t Index) const
{
    TKCClassList L = InheritedList(this, &TKCClassDef::ChildClasses);
    return (Index >= 0 && size_t(Index) < L.size()) ? L[size_t(Index)] : nullptr;
}

int32_t TKCClassInfo::IndexOfChildCode(int16_t Code) const
{
    int32_t N = ChildClassCount();
    // The first class with the code wins, including one that merely inherits it.
    for (int32_t I = 0; I < N; ++I)
        if (const TKCClassInfo* C = GetChildClass(I); C && C->ClassCode() == Code)
            return I;
    return -1;
}

int32_t TKCClassInfo::AddableClassCount() const
{
    // An addable list set anywhere in the chain goes before the child classes, even when those are
    // defined nearer. GetAddableClass must choose its list in the same way, or its indexes would
    // not fit this count.
    for (const TKCClassInfo* C = this; C; C = C->FParentItem)
        if (C->FDef.AddableClasses)
            return int32_t(C->FDef.AddableClasses->size());
    return ChildClassCount();
}

const TKCClassInfo* TKCClassInfo::GetAddableClass(int32_t Index) const
{
    for (const TKCClassInfo* C = this; C; C = C->FParentItem)
        if (C->FDef.AddableClasses) {
            TKCClassList L = *C->FDef.AddableClasses;
            return (Index >= 0 && size_t(Index) < L.size()) ? L[size_t(Index)] : nullptr;
        }
    return GetChildClass(Index);
}

int32_t TKCClassInfo::BridgeCount() const
{
    return int32_t(InheritedList(this, &TKCClassDef::BridgeClasses).size());
}

const TKCClassInfo* TKCClassInfo::GetBridgeClass(int32_t Index) const
{
    TKCClassList L = InheritedList(this, &TKCClassDef::BridgeClasses);
    return (Index >= 0 && size_t(Index) < L.size()) ? L[size_t(Index)] : nullptr;
}

int32_t TKCClassInfo::IndexOfBridgeClass(const TKCClassInfo* Cls, bool Exact) const
{
    int32_t N = BridgeCount();
    for (int32_t I = 0; I < N; ++I) {
        const TKCClassInfo* B = GetBridgeClass(I);
        // Without Exact a bridge class derived from Cls matches too, but not one that is a base of
        // Cls.
        if (B && (B == Cls || (!Exact && B->InheritsFrom(Cls))))
            return I;
    }
    return -1;
}

bool TKCClassInfo::SupportsInterface(const TGUID& IID) const
{
    return false;
}

namespace {

std::span<const TKCToolInfo> InheritedTools(const TKCClassInfo* C)
{
    for (; C; C = C->ItemParent())
        if (C->Def().Tools)
            return *C->Def().Tools;
    return {};
}

const TKCToolInfo* ToolAt(const TKCClassInfo* C, int32_t Index)
{
    // Null stands for an index outside the list; the tool getters turn it into their neutral
    // answers, -1, an empty caption or a handler that does nothing.
    auto Tools = InheritedTools(C);
    return (Index >= 0 && size_t(Index) < Tools.size()) ? &Tools[size_t(Index)] : nullptr;
}

} // namespace

int32_t TKCClassInfo::ToolCount() const
{
    return int32_t(InheritedTools(this).size());
}

int32_t TKCClassInfo::GetToolImageIndex(int32_t Index) const
{
    const TKCToolInfo* T = ToolAt(this, Index);
    return T ? T->ImageIndex : -1;
}

std::string TKCClassInfo::GetToolCaption(int32_t Index) const
{
    const TKCToolInfo* T = ToolAt(this, Index);
    return T && T->Caption ? T->Caption : "";
}

TKCToolHandler TKCClassInfo::GetToolHandler(int32_t Index) const
{
    const TKCToolInfo* T = ToolAt(this, Index);
    if (T && T->Handler)
        return T->Handler;
    // An empty handler instead of null lets callers invoke the answer without a test.
    return [](void*, const TKCItemList&) {};
}

int32_t TKCClassInfo::PropCount() const
{
    // Own properties follow the inherited ones, so the count is also the first index a derived
    // class may use.
    return FirstOwnProp() + int32_t(FDef.Props.size());
}

const TKCPropInfo* TKCClassInfo::FindProp(int32_t Index) const
{
    if (Index < 0)
        return nullptr;
    for (const TKCClassInfo* C = this; C; C = C->FParentItem) {
        // If this class starts at 10 and has 3 properties, index 11 is its entry 1, index 5 is
        // left to a parent, and 13 gives null because 3 is past its list. An index below First
        // always goes up the chain.
        int32_t First = C->FirstOwnProp();
        if (Index >= First) {
            size_t Own = size_t(Index - First);
            return Own < C->FDef.Props.size() ? &C->FDef.Props[Own] : nullptr;
        }
    }
    return nullptr;
}

std::string TKCClassInfo::GetPropTag(int32_t Index) const
{
    const TKCPropInfo* P = FindProp(Index);
    // Without a tag the name serves as one. An invalid index ends in GetPropName, which throws.
    if (P && P->Tag)
        return P->Tag;
    return GetPropName(Index);
}

std::string TKCClassInfo::GetPropName(int32_t Index) const
{
    const TKCPropInfo* P = FindProp(Index);
    if (!P)
        RaiseKCError(ClassName(), SKCNameIndex, Index);
    return P->Name ? P->Name : "";
}

std::string TKCClassInfo::GetPropUnits(int32_t Index) const
{
    // Units and flags answer an invalid index with an empty or zero value, while name and type
    // throw.
    const TKCPropInfo* P = FindProp(Index);
    return P && P->Units ? P->Units : "";
}

TKCPropType TKCClassInfo::GetPropType(int32_t Index, TKCPropSubType& SubType) const
{
    const TKCPropInfo* P = FindProp(Index);
    if (!P)
        RaiseKCError(ClassName(), SKCTypeIndex, Index);
    // Written only after the index has been checked, so SubType keeps its old value when the call
    // throws.
    SubType = P->SubType;
    return P->Type;
}

TKCPropFlags TKCClassInfo::GetPropFlags(int32_t Index) const
{
    const TKCPropInfo* P = FindProp(Index);
    return P ? P->Flags : 0;
}

std::string TKCClassInfo::GetPropGroupName(int32_t Group) const
{
    // These definitions carry no property groups, so each group query here throws whatever the
    // argument.
    RaiseKCError(ClassName(), SKCGroupIndex, Group);
}

int32_t TKCClassInfo::PropGroupCount() const
{
    RaiseKCError(ClassName(), SKCGroupNotSupported);
}

int32_t TKCClassInfo::GetPropGroupMember(int32_t Group) const
{
    RaiseKCError(ClassName(), SKCGroupIndex, Group);
}

bool TKCClassInfo::IsPropFiltered(int32_t Index, int32_t Filter) const
{
    return false;
}
bool TKCClassInfo::PropHoldsReferences(int32_t Index) const
{
    return false;
}

int32_t IndexOfPropTag(TKCItemClass ItemClass, const std::string& Tag)
{
    if (!ItemClass)
        return -1;
    int32_t N = ItemClass->PropCount();
    // Case-sensitive and from index 0, so when a tag occurs twice the ancestor's property is
    // found.
    for (int32_t I = 0; I < N; ++I)
        if (ItemClass->GetPropTag(I) == Tag)
            return I;
    return -1;
}

TKCPropType PropTypeOf(TKCItemClass ItemClass, int32_t Index)
{
    TKCPropSubType Sub = 0;
    // ItemClass must not be null, and an invalid index throws.
    return ItemClass->GetPropType(Index, Sub);
}

TKCPropSubType PropSubTypeOf(TKCItemClass ItemClass, int32_t Index)
{
    TKCPropSubType Sub = 0;
    ItemClass->GetPropType(Index, Sub);
    return Sub;
}

std::string GetPropDisplayName(TKCItemClass ItemClass, int32_t Index)
{
    // The space is added even when the property has no units, which leaves it at the end of the
    // name.
    return ItemClass->GetPropName(Index) + " " + ItemClass->GetPropUnits(Index);
}

void FillPropNames(TKCItemClass ItemClass, TStringList& Strings, bool WithUnits)
{
    Strings.BeginUpdate();
    Strings.Clear();
    // Names are added in index order. Without a class the list is only emptied.
    if (ItemClass) {
        int32_t N = ItemClass->PropCount();
        for (int32_t I = 0; I < N; ++I)
            Strings.Add(WithUnits ? GetPropDisplayName(ItemClass, I) : ItemClass->GetPropName(I));
    }
    Strings.EndUpdate();
}

int32_t IndexOfChildClass(TKCItemClass ItemClass, TKCItemClass Cls)
{
    if (!ItemClass)
        return -1;
    int32_t N = ItemClass->ChildClassCount();
    for (int32_t I = 0; I < N; ++I)
        if (ItemClass->GetChildClass(I) == Cls)
            return I;
    return -1;
}

TKCItemClass FindChildClassByCode(TKCItemClass ItemClass, int16_t Code)
{
    if (!ItemClass)
        return nullptr;
    int32_t I = ItemClass->IndexOfChildCode(Code);
    return I >= 0 ? ItemClass->GetChildClass(I) : nullptr;
}

namespace {

bool ClassesFit(TKCItemClass Cls, TKCItemClass Target)
{
    // Relation in either direction is enough: a class allowing a base fits a derived target, and
    // the reverse.
    return Cls->InheritsFrom(Target) || Target->InheritsFrom(Cls);
}

// Seen stops classes that hold each other from sending the search round for ever.
int32_t CanHoldIn(TKCItemClass Cls, TKCItemClass Target, std::unordered_set<TKCItemClass>& Seen)
{
    // The set is shared by the whole search. A class met again has already answered 0 or is still
    // being searched further up, so skipping it loses nothing.
    if (!Seen.insert(Cls).second)
        return 0;
    // Tested before the container check, so a class fits itself even when it can hold nothing.
    if (ClassesFit(Cls, Target))
        return 1;
    if (!Cls->InheritsFrom(&TKC::ClassInfo))
        return 0;
    const int32_t Children = Cls->ChildClassCount();
    // Any nonzero answer from a child class becomes 1, also when that child reaches the target
    // through a bridge. 2 therefore means that the step out of a class asked at this level goes
    // over its own bridge.
    for (int32_t I = 0; I < Children; ++I)
        if (TKCItemClass C = Cls->GetChildClass(I); C && C != Cls && CanHoldIn(C, Target, Seen))
            return 1;
    // Bridges come last, so a way through child classes is preferred where both exist.
    const int32_t Bridges = Cls->BridgeCount();
    for (int32_t I = 0; I < Bridges; ++I)
        if (TKCItemClass B = Cls->GetBridgeClass(I);
            B && (ClassesFit(B, Target) || CanHoldIn(B, Target, Seen)))
            return 2;
    return 0;
}

} // namespace

int32_t ClassCanHold(TKCItemClass ContainerClass, TKCItemClass TargetClass)
{
    if (!ContainerClass || !TargetClass)
        return 0;
    // Each call starts with an empty set, because a class marked by an earlier search would be
    // skipped wrongly.
    std::unordered_set<TKCItemClass> Seen;
    return CanHoldIn(ContainerClass, TargetClass, Seen);
}
