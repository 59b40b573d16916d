/*
 * Implements the base behaviour of items in an owner tree: numbered property access, change
 * notification, ownership bookkeeping and navigation. Typed accessors raise unless a derived class
 * overrides them; the unique code and the name are served here. Changes go through Notify, which
 * tells the item's observers and then its owner, and so on up the chain. Some upward walks
 * continue past the top container to its bridge owner, an item that holds that whole tree as a
 * bridge. Destruction is announced first, and only then is the item unlinked from the containers
 * that list it.
 */
#include "itemframework/items/KCItem.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KCPropText.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// Row order is the property numbering: there is no parent table, so these rows start at 0 and a
// derived class's own rows follow them. Inserting or moving a row renumbers properties throughout
// the derived classes.
constexpr TKCPropInfo ItemProps[] = {
    {"U", "Unique ID", ptNumber, psInt32, pfReadOnly},
    {"D", "Display Name", ptString, psPlainText, 0},
};

} // namespace

// The end of every descriptor chain: it has no parent, and the null factory makes the class
// abstract. The scalar fields are all filled in because a derived class that leaves one out
// inherits it from here.
constinit const TKCClassInfo TKCItem::ClassInfo{"TKCItem", nullptr, nullptr,
                                                TKCClassDef{
                                                    .ClassCode = 0,
                                                    .DisplayName = "Item",
                                                    .ImageIndex = 1,
                                                    .Category = "",
                                                    .RegistryFlags = 0,
                                                    .Options = ioNoAdd | ioNoReorder | ioNoExpand,
                                                    .PersistentCode = true,
                                                    .Referenceable = true,
                                                    .StoresChildren = false,
                                                    .Shortcut = false,
                                                    .NullSupported = false,
                                                    .NullValue = -1.0L,
                                                    .Props = ItemProps,
                                                }};

// Only records the owner; entering the item in the owner's list is a separate step. Without an
// owner the depth is 0, under an owner of depth 2 it is 3.
TKCItem::TKCItem(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : UniqueCode(UniqueCode), Depth(Owner ? Owner->GetDepth() + 1 : 0), Owner(Owner), Name(Name)
{
}

TKCItem::~TKCItem()
{
    // At this point the derived parts are already destroyed, so virtual calls made from here no
    // longer reach their overrides. If the shutdown has already run, the isDestroying flag turns
    // this call into a no-op.
    BeginDestruction();
}

void TKCItem::BeginDestruction()
{
    if (State & isDestroying)
        return;
    // Set before anything is notified, so that an observer or container calling back into the
    // shutdown returns at once.
    State |= isDestroying;
    Notify(this, cfDestroying);
    if (Owner)
        Owner->RemoveChild(this, false);
    // Containers that only list the item must not keep a dangling entry.
    while (!Referrers.empty()) {
        TKC* R = Referrers.back();
        // The size is compared so that the loop always advances: when RemoveChild has not taken
        // the container off Referrers, the entry is dropped here.
        size_t Before = Referrers.size();
        R->RemoveChild(this, false);
        if (Referrers.size() == Before)
            Referrers.pop_back();
    }
    ReleaseObservers();
}

void TKCItem::AfterConstruction()
{
    // KCCreateItem calls this after the most derived constructor has finished, which no
    // constructor of this base could know.
    State &= ~isConstructing;
}

std::string TKCItem::GetName() const
{
    return Name;
}

void TKCItem::SetName(const std::string& S)
{
    if (S == Name)
        return;
    Name = S;
    Notify(this, cfAppearance);
}

void TKCItem::Notify(TKObservedItem* Sender, int32_t Flags)
{
    if (Flags <= 0)
        return;
    // A handler may delete this item. The guard is asked after each delivery, before any member is
    // touched again.
    TKAliveGuard Alive(this);
    // Destruction is delivered at once, even while suspended or inside an update, and only to this
    // item's own observers. The bit is then removed, so the owner does not receive it by this
    // route; other flags sent along carry on below.
    if (Flags & cfDestroying) {
        if (!DeliverToObservers(Sender, Flags) || Alive.Dead())
            return;
        Flags &= ~cfDestroying;
        if (Flags == 0)
            return;
    }
    // During an update the item's own flags gather in PendingFlags, while notifications relayed
    // from other senders are neither delivered nor recorded.
    if (UpdateCount <= 0) {
        if (!Suspended) {
            if (!DeliverToObservers(Sender, Flags) || Alive.Dead())
                return;
            if (Owner) {
                // Sender is passed on unchanged, so every ancestor learns which item changed and
                // not which child relayed it. A false result from the observers ends the climb
                // before this point.
                Owner->Notify(Sender, Flags);
                if (Alive.Dead())
                    return;
            }
        }
        if (Sender == this)
            PendingFlags = 0;
    } else if (Sender == this) {
        PendingFlags |= Flags;
    }
}

std::string TKCItem::GetPathName(bool OwnerOnly) const
{
    // Inside a bridged tree the path is that of the bridge owner, and names within the tree are
    // left out. Otherwise an item A under a top container R gives "R: A", or just "R" with
    // OwnerOnly. An item without an owner gives its name in both cases.
    if (Owner) {
        TKC* Root = GetRoot();
        if (TKCItem* B = Root ? Root->GetBridgeOwner() : nullptr)
            return B->GetPathName(false);
    }
    if (!Owner)
        return GetName();
    if (OwnerOnly)
        return Owner->GetPathName(false);
    return Owner->GetPathName(false) + ": " + GetName();
}

std::string TKCItem::GetQualifiedName(bool OwnerOnly) const
{
    if (IsReferenceable())
        return GetName();
    return GetPathName(OwnerOnly);
}

std::string TKCItem::GetDefaultPathName() const
{
    return GetPathName(IsReferenceable());
}

std::string TKCItem::GetDefaultQualifiedName() const
{
    // GetQualifiedName checks the same condition first, so a referenceable item gives just its
    // name and any other its full path.
    return GetQualifiedName(IsReferenceable());
}

void TKCItem::RaiseGetError(int32_t Index) const
{
    RaiseKCError(ClassName(), SKCGetNotSupported, Index);
}

void TKCItem::RaiseSetError(int32_t Index) const
{
    RaiseKCError(ClassName(), SKCSetNotSupported, Index);
}

void TKCItem::RaiseListError(int32_t Index) const
{
    RaiseKCError(ClassName(), SKCListNotSupported, Index);
}

const uint8_t* TKCItem::GetBlob(int32_t Index, int32_t& Size)
{
    // No return statement is needed here or in the accessors like it: the raise ends in
    // RaiseKCError, which never returns.
    RaiseGetError(Index);
}
bool TKCItem::GetBool(int32_t Index)
{
    RaiseGetError(Index);
}
TKCItemClass TKCItem::GetClassRef(int32_t Index)
{
    RaiseGetError(Index);
}
TKCItemList* TKCItem::GetObjectList(int32_t Index)
{
    RaiseGetError(Index);
}

long double TKCItem::GetNumber(int32_t Index)
{
    if (Index == piUniqueCode)
        return UniqueCode;
    RaiseGetError(Index);
}

double TKCItem::GetDouble(int32_t Index)
{
    // Goes through GetNumber, so a class that overrides that one serves both; the value is
    // narrowed from long double.
    return double(GetNumber(Index));
}
TKCItem* TKCItem::GetObject(int32_t Index)
{
    RaiseGetError(Index);
}
std::string TKCItem::GetObjectText(int32_t Index)
{
    RaiseGetError(Index);
}

std::string TKCItem::GetText(int32_t Index)
{
    if (Index == piUniqueCode)
        return std::to_string(UniqueCode);
    if (Index == piName)
        return Name;
    return FormatPropertyValue(this, Index);
}

TStringList* TKCItem::GetStrings(int32_t Index)
{
    RaiseGetError(Index);
}

void TKCItem::SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data)
{
    RaiseSetError(Index);
}
void TKCItem::SetBool(int32_t Index, bool Value)
{
    RaiseSetError(Index);
}
void TKCItem::SetClassRef(int32_t Index, TKCItemClass Value)
{
    RaiseSetError(Index);
}
void TKCItem::SetObjectList(int32_t Index, const TKCItemList& List)
{
    RaiseSetError(Index);
}

void TKCItem::SetNumber(int32_t Index, long double Value)
{
    // The table marks this property read-only, which keeps Assign and CopyProperty away from it,
    // but a direct call still sets the code.
    if (Index != piUniqueCode)
        RaiseSetError(Index);
    // Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. The range test is written
    // negated so that NaN, for which both comparisons are false, is refused too.
    long double R = RoundHalfEven(Value);
    if (!(R >= std::numeric_limits<int32_t>::min() && R <= std::numeric_limits<int32_t>::max()))
        throw TKCException(std::string(ClassName()) + " - Unique code out of range (" +
                           FloatToStr(Value) + ")");
    // R is whole and within 32 bits, so exact as a double, whose conversion to an integer
    // needs no change of the x87 control word.
    UniqueCode = int32_t(double(R));
    // Reports a code that the manager did not hand out itself, in the same series, persistent or
    // transient, that NewUniqueCode draws from.
    TKUniqueIDManager* M = TKUniqueIDManager::Instance();
    if (HasPersistentCode())
        M->RaisePersistent(UniqueCode);
    else
        M->RaiseTransient(UniqueCode);
}

void TKCItem::SetNumberValue(int32_t Index, long double Value)
{
    SetNumber(Index, Value);
}
void TKCItem::SetObject(int32_t Index, TKCItem* Item)
{
    RaiseSetError(Index);
}
void TKCItem::SetObjectText(int32_t Index, const std::string& S)
{
    RaiseSetError(Index);
}

void TKCItem::SetText(int32_t Index, const std::string& S)
{
    if (Index == piName)
        SetName(S);
    else
        RaiseSetError(Index);
}

void TKCItem::SetStrings(int32_t Index, const TStringList& Strings)
{
    RaiseSetError(Index);
}
void TKCItem::GetChoices(int32_t Index, TStringList& Strings)
{
    RaiseListError(Index);
}

void TKCItem::SetDepth(int32_t Value)
{
    Depth = Value;
}

void TKCItem::SetOwner(TKC* NewOwner)
{
    // The old owner keeps listing the item until it removes it: from now on it only refers
    // to it.
    if (Owner && NewOwner && Owner != NewOwner && Owner->HoldsEntry(this))
        Referrers.push_back(Owner);
    // With a null owner only this field changes; depth and referrers stay as they were.
    Owner = NewOwner;
    if (NewOwner) {
        // The new owner may have listed the item before merely as a referrer. That entry goes,
        // since the owner is tracked by Owner and BeginDestruction handles it separately.
        auto It = std::find(Referrers.begin(), Referrers.end(), NewOwner);
        if (It != Referrers.end())
            Referrers.erase(It);
        SetDepth(NewOwner->GetDepth() + 1);
    }
}

void TKCItem::SetStateImage(int32_t Index)
{
    if (Index == StateImage)
        return;
    StateImage = Index;
    Notify(this, cfAppearance);
}

int32_t TKCItem::IndexOfBridge(const TKCItem* Item) const
{
    int32_t N = BridgeCount();
    for (int32_t I = 0; I < N; ++I)
        if (GetBridge(I) == Item)
            return I;
    return -1;
}

TKCItem* TKCItem::FindByCode(int32_t Code, bool Recursive)
{
    // A plain item has nothing below it, so Recursive makes no difference here.
    return Code == UniqueCode ? this : nullptr;
}

int32_t TKCItem::GetDefaultYear() const
{
    return DecodeDate(Date()).Year;
}

namespace {

const TKCItem* TopOf(const TKCItem* Item)
{
    while (Item->GetOwner())
        Item = Item->GetOwner();
    return Item;
}

} // namespace

bool TKCItem::IsAncestorOf(const TKCItem* Item, bool ThroughBridges) const
{
    // An item without children can be an ancestor only across a bridge. The search climbs from
    // Item's top container to its bridge owner B and repeats from there: if B's own tree is
    // bridged by C, both B and C count as ancestors.
    if (!Item || !ThroughBridges)
        return false;
    TKCItem* B = TopOf(Item)->GetBridgeOwner();
    if (!B)
        return false;
    return B == this || IsAncestorOf(B, true);
}

int32_t TKCItem::GetBlobSize(int32_t Index)
{
    int32_t Size = 0;
    GetBlob(Index, Size);
    return Size;
}

void TKCItem::Assign(TKCItem* Source, void* A, int32_t Mode)
{
    if (!Source)
        return;
    // One class must be the other's base or the same, since only then do property numbers mean the
    // same thing. The loop runs over this item's properties and CopyProperty drops those the
    // source lacks. Unrelated classes copy no properties, but AssignChildren still runs.
    if (Source->IsInstanceOf(&ClassType()) || IsInstanceOf(&Source->ClassType())) {
        int32_t N = PropCount();
        for (int32_t I = 0; I < N; ++I)
            if (!(GetPropFlags(I) & pfReadOnly))
                CopyProperty(Source, I, nullptr);
    }
    AssignChildren(Source, A, Mode);
}

void TKCItem::NewUniqueCode()
{
    TKUniqueIDManager* M = TKUniqueIDManager::Instance();
    UniqueCode = HasPersistentCode() ? M->NextPersistentCode() : M->NextTransientCode();
    Notify(this, cfValue);
}

TKC* TKCItem::GetRoot() const
{
    // An ownerless item is its own root only as a container, which is why callers test the result
    // for null.
    if (!Owner)
        return AsContainer();
    TKC* R = Owner;
    while (R->GetOwner())
        R = R->GetOwner();
    return R;
}

int32_t TKCItem::GetIndex() const
{
    // An item without an owner also answers 0, so 0 alone does not prove that it is a first child.
    return Owner ? Owner->IndexOf(this) : 0;
}

std::string TKCItem::GetResolveString(bool WithPrefix) const
{
    std::string S;
    TKC* Root = GetRoot();
    // Only the root and the item itself are written, not the owners between: item 7 in the tree of
    // root 1 gives "1,7", or "0,1,7" with the prefix. If that item holds another tree as its
    // bridge 0, item 12 in there gives "1,7,#0,12".
    if (TKCItem* B = Root ? Root->GetBridgeOwner() : nullptr)
        S = B->GetResolveString(false) + ",#" + std::to_string(B->IndexOfBridge(Root));
    else if (Root && Root != this)
        S = Root->GetResolveString(false);
    S = S.empty() ? std::to_string(UniqueCode) : S + "," + std::to_string(UniqueCode);
    return WithPrefix ? "0," + S : S;
}

TKC* TKCItem::FindOwnerAccepting(int16_t ClassCode) const
{
    // The nearest accepting owner wins; the item itself is not considered and bridges are not
    // crossed.
    for (TKC* O = Owner; O; O = O->GetOwner())
        if (O->IndexOfChildCode(ClassCode) >= 0)
            return O;
    return nullptr;
}

TKC* TKCItem::FindOwnerAcceptingClass(TKCItemClass Cls) const
{
    for (TKC* O = Owner; O; O = O->GetOwner())
        if (IndexOfChildClass(&O->ClassType(), Cls) >= 0)
            return O;
    return nullptr;
}

TKCItem* TKCItem::FindOwnerByCode(int16_t Code, bool ThroughBridges) const
{
    const TKCItem* Cur = this;
    // Bridges never form a loop in a sound tree; the bound keeps a broken one from hanging.
    for (int Hops = 0; Hops < 1000; ++Hops) {
        for (TKC* O = Cur->GetOwner(); O; O = O->GetOwner()) {
            if (O->ClassCode() == Code)
                return O;
            // Cur ends up at the top container, whose bridge owner is asked for next.
            Cur = O;
        }
        if (!ThroughBridges)
            return nullptr;
        TKCItem* B = Cur->GetBridgeOwner();
        if (!B)
            return nullptr;
        // The bridge owner must be tested here, because the next round starts with its owner.
        if (B->ClassCode() == Code)
            return B;
        Cur = B;
    }
    return nullptr;
}

TKC* TKCItem::FindOwnerByClass(TKCItemClass Cls) const
{
    for (TKC* O = Owner; O; O = O->GetOwner())
        if (O->IsInstanceOf(Cls))
            return O;
    return nullptr;
}

void TKCItem::CopyProperty(TKCItem* Source, int32_t Index, TKCItemClass CommonClass)
{
    if (!Source)
        return;
    // The caller's class is used only if both items are instances of it; otherwise the more
    // general of the two classes is taken, and unrelated items copy nothing.
    if (!CommonClass || !Source->IsInstanceOf(CommonClass) || !IsInstanceOf(CommonClass)) {
        if (Source->IsInstanceOf(&ClassType()))
            CommonClass = &ClassType();
        else if (IsInstanceOf(&Source->ClassType()))
            CommonClass = &Source->ClassType();
        else
            return;
    }
    // Only numbers within the common class are shared. If the source class has 5 properties and
    // this derived one has 8, property 4 is copied and 5 is not.
    if (Index < 0 || Index >= CommonClass->PropCount() || (GetPropFlags(Index) & pfReadOnly))
        return;
    TKCPropSubType Sub = 0;
    switch (GetPropType(Index, Sub) & ptTypeMask) {
    case ptString:
        SetText(Index, Source->GetText(Index));
        break;
    case ptNumber:
    case ptListIndex:
        SetNumber(Index, Source->GetNumber(Index));
        break;
    case ptBoolean:
        SetBool(Index, Source->GetBool(Index));
        break;
    case ptLink:
        // A link held as a code or as text has no object accessors.
        if (Sub == psLinkCode)
            SetNumber(Index, Source->GetNumber(Index));
        else if (Sub == psLinkText)
            SetObjectText(Index, Source->GetObjectText(Index));
        else
            SetObject(Index, Source->GetObject(Index));
        break;
    case ptLinkType:
        SetClassRef(Index, Source->GetClassRef(Index));
        break;
    case ptText:
        // A null list from the source leaves this item's strings unchanged; object lists below
        // work the same way.
        if (TStringList* L = Source->GetStrings(Index))
            SetStrings(Index, *L);
        break;
    case ptList:
        if (TKCItemList* L = Source->GetObjectList(Index))
            SetObjectList(Index, *L);
        break;
    case ptBinary: {
        int32_t Size = 0;
        const uint8_t* Data = Source->GetBlob(Index, Size);
        SetBlob(Index, Size, Data);
        break;
    }
    default:
        break;
    }
}

void TKCItem::SetSelected(bool Value, bool DoNotify)
{
    if (Selected == Value)
        return;
    Selected = Value;
    // Selecting opens all owners so that the item can be seen. They open silently, so even with
    // DoNotify only cfSelection is sent.
    if (Value)
        ExpandPath(false, false);
    if (DoNotify)
        Notify(this, cfSelection);
}

void TKCItem::ExpandPath(bool DoNotify, bool Subtree)
{
    if (Subtree)
        return; // only containers have a subtree
    bool Changed = false;
    for (TKC* O = Owner; O; O = O->GetOwner())
        if (!O->IsExpanded()) {
            // Each owner opens without a notification of its own; one cfExpanded from this item
            // then covers the whole path.
            O->SetExpanded(true, false, false);
            Changed = true;
        }
    if (Changed && DoNotify)
        Notify(this, cfExpanded);
}

std::string GetOwnerPathText(const TKCItem* Item, int32_t Levels)
{
    if (!Item)
        return "";
    std::string S = Item->GetName();
    const TKC* O = Item->GetOwner();
    // Levels counts the owners shown. For C under B under A, 1 gives "...B:C" and 2 gives "A:B:C";
    // the dots mean that owners were left out.
    for (int32_t N = 0; O && N < Levels; ++N, O = O->GetOwner())
        S = O->GetName() + ":" + S;
    return O ? "..." + S : S;
}

TKCItem* FindReferenceable(TKCItem* Item)
{
    for (int Hops = 0; Item && Hops < 1000; ++Hops) {
        // Only the item and the bridge owners reached from it are tested; the owners climbed on
        // the way to a top container are not. A top without a bridge owner ends the search with
        // null, and the hop limit stops a looping chain.
        if (Item->IsReferenceable())
            return Item;
        TKCItem* Top = Item;
        while (Top->GetOwner())
            Top = Top->GetOwner();
        Item = Top->GetBridgeOwner();
    }
    return nullptr;
}
