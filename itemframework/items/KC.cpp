/*
 * Keeps an ordered list of child items in which owned entries stand beside entries that merely
 * refer to an item of another owner. The test GetOwner() == this decides how an entry is treated:
 * owned ones are freed, suspended, given a depth and recoded with the container, referred ones are
 * tracked by a record in the item's Referrers. The Add methods end in CreateChild, which finds the
 * class by its code. The container's own notice of a change follows the change, so observers see
 * the new list. Searches by code, name and class answer the listed entry, even where its shortcut
 * target matched.
 */
#include "itemframework/items/KC.h"

#include "itemframework/items/KCPropText.h"
#include "itemframework/records/KCRecord_p.h"
#include "itemframework/text/KCTextCase.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "platform/core/StringList.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The count is derived from the list, so it can be neither set nor stored. GetNumber answers it
// under piItems, the first index after the item's own properties.
constexpr TKCPropInfo ContainerProps[] = {
    {"I", "Items", ptNumber, psWord, pfReadOnly | pfNotStored},
};
// A derived class that defines its own child list replaces this one, since class lookups take the
// nearest list and do not merge.
constexpr const TKCClassInfo* ContainerChildren[] = {&TKCItem::ClassInfo};

bool NamesMatch(const std::string& A, const std::string& B, bool CaseSensitive)
{
    return A == B || (!CaseSensitive && SameText(A, B));
}

// The item a child stands for when its class is judged.
const TKCItem* Judged(const TKCItem* Child, TKCItemClass Cls)
{
    // A shortcut counts as the class of its target, except when shortcuts themselves are being
    // looked for; then the entry is judged as it stands.
    const TKCItem* T = Child->ShortcutTarget();
    return (T && !(Cls && Cls->IsShortcutClass())) ? T : Child;
}

bool ClassMatches(const TKCItem* Item, TKCItemClass Cls, bool Exact)
{
    // Exact compares the addresses of the class descriptions, so a derived class does not match;
    // otherwise ancestry counts.
    return Exact ? &Item->ClassType() == Cls : Item->IsInstanceOf(Cls);
}

} // namespace

// Options = 0 is a set value, so the lookup in DefaultOptions stops here and does not go on to a
// parent's options or to the restrictive default.
KC_DEFINE_ITEM_CLASS(TKC, TKCItem,
                     {.ClassCode = 1,
                      .DisplayName = "Collection",
                      .ImageIndex = 2,
                      .Options = 0,
                      .StoresChildren = true,
                      .Props = ContainerProps,
                      .ChildClasses = ContainerChildren});

TKC::TKC(TKC* Owner, int32_t UniqueCode, const std::string& Name) : TKCItem(Owner, UniqueCode, Name)
{
}

TKC::~TKC()
{
    // Suspending comes before Clear: it reaches the owned children while they are still listed,
    // and it keeps Clear from sending cfChildRemoved out of a half-destroyed object. Virtual calls
    // made here run TKC's versions, because the derived parts are already gone.
    BeginDestruction();
    SetSuspended(true);
    Clear();
}

std::string TKC::GetNewChildName(int16_t ClassCode)
{
    // For a code that is not allowed the answer is just "New ", with its trailing space.
    TKCItemClass C = FindChildClassByCode(&ClassType(), ClassCode);
    std::string Name("New ");
    if (C)
        Name += C->GetClassDisplayName();
    return Name;
}

TKCItem* TKC::AddChild(int16_t ClassCode)
{
    return CreateChild(ClassCode, GetCount(), true);
}

void TKC::Clear()
{
    size_t I = Children.size();
    while (I > 0) {
        --I;
        if (I >= Children.size()) {
            // A destruction took more than one entry with it.
            I = Children.size();
            continue;
        }
        TKCItem* C = Children[I];
        if (C->GetOwner() == this) {
            delete C;
        } else {
            // A referred item outlives the container's list, so it is only unlisted, and one
            // record of this container leaves its Referrers. An item listed twice has two records,
            // which go one per entry.
            Children.erase(Children.begin() + std::ptrdiff_t(I));
            DropReference(C);
        }
    }
    Children.clear();
    if (!Suspended)
        Notify(this, cfChildRemoved);
}

TKCItem* TKC::CreateChild(int16_t ClassCode, int32_t Position, bool NewCode)
{
    // A child made for a record gets no "New ..." name: the record names it, or says by leaving
    // the name out that it had none.
    const bool ForRecord = KCRecordDetail::TakeRecordChild(this);
    int32_t I = IndexOfChildCode(ClassCode);
    if (I < 0)
        return nullptr;
    // A null or abstract class ends the call before a code is drawn, so failed attempts use up no
    // codes.
    TKCItemClass Cls = GetChildClass(I);
    if (!Cls || Cls->IsAbstract())
        return nullptr;
    int32_t Code = -1;
    if (NewCode) {
        // The class decides which of the two code sequences is used. Without NewCode the child is
        // created with -1.
        TKUniqueIDManager* M = TKUniqueIDManager::Instance();
        Code = Cls->HasPersistentCode() ? M->NextPersistentCode() : M->NextTransientCode();
    }
    std::unique_ptr<TKCItem> Child =
        Cls->Create(this, Code, ForRecord ? std::string() : GetNewChildName(ClassCode));
    // From here the list holds the pointer, and the child, created with this container as owner,
    // is freed by Clear.
    TKCItem* Raw = Child.release();
    // A Position equal to the count also appends. Otherwise the child takes that index and the
    // later entries move up by one.
    if (Position < 0 || Position >= GetCount())
        Children.push_back(Raw);
    else
        Children.insert(Children.begin() + Position, Raw);
    Notify(this, cfChildAddedValue);
    return Raw;
}

int32_t TKC::InsertChild(TKCItem* Item, int32_t Index, bool SetOwner)
{
    if (!Item)
        return -1;
    // An item this container owns, or is about to own, is listed once: a second owned entry
    // would dangle once the item is freed, or free it twice with the container. Its entry moves.
    if ((SetOwner || Item->GetOwner() == this) && HoldsEntry(Item)) {
        // To is the index in the finished list, because the entry is erased before it is inserted
        // again. In A B C D, inserting A at 2 gives Old = 0 and To = 2: erasing leaves B C D, and
        // inserting gives B C A D. An Index of -1 gives To = 3, the last place.
        const int32_t Old = int32_t(std::find(Children.begin(), Children.end(), Item) -
                                    Children.begin());
        const int32_t To = (Index < 0 || Index >= GetCount()) ? GetCount() - 1 : Index;
        if (SetOwner)
            Item->SetOwner(this);
        if (To != Old) {
            Children.erase(Children.begin() + Old);
            Children.insert(Children.begin() + To, Item);
            Notify(this, cfOrder);
        }
        return To;
    }
    int32_t At;
    if (Index < 0 || Index >= GetCount()) {
        Children.push_back(Item);
        At = GetCount() - 1;
    } else {
        Children.insert(Children.begin() + Index, Item);
        At = Index;
    }
    // Ownership is settled before the test below, so an item being taken over gets no referrer
    // record. An item that stays with another owner gets one record per entry, which DropReference
    // later takes back.
    if (SetOwner)
        Item->SetOwner(this);
    if (Item->GetOwner() != this)
        Item->Referrers.push_back(this);
    Notify(this, cfChildAddedValue);
    return At;
}

int32_t TKC::RemoveChild(TKCItem* Item, bool NotifyItem)
{
    if (!Item)
        return -1;
    // The item itself is looked for first; only when it is not listed does a shortcut to it count,
    // and that search runs from the front.
    int32_t At = -1;
    // From the back: Clear and destruction remove the last entries first.
    for (int32_t I = GetCount() - 1; I >= 0; --I)
        if (Children[size_t(I)] == Item) {
            At = I;
            break;
        }
    if (At < 0)
        for (int32_t I = 0; I < GetCount(); ++I)
            if (Children[size_t(I)]->ShortcutTarget() == Item) {
                At = I;
                break;
            }
    if (At < 0)
        return -1;
    if (NotifyItem) {
        // Observers of cfDestroying may free this container, and then no member may be touched any
        // more. If they changed the list instead, the search is repeated without a second notice.
        TKAliveGuard Alive(this);
        Item->Notify(Item, cfDestroying);
        if (Alive.Dead())
            return At;
        // An observer may have changed the list meanwhile.
        if (At >= GetCount() ||
            (Children[size_t(At)] != Item && Children[size_t(At)]->ShortcutTarget() != Item))
            return RemoveChild(Item, false);
    }
    // The entry can be a shortcut to Item, and then Item has no referrer record to give back for
    // it. An owned item loses its owner but is not freed; it is left to the caller.
    TKCItem* Entry = Children[size_t(At)];
    Children.erase(Children.begin() + At);
    if (Entry == Item && Item->GetOwner() != this)
        DropReference(Item);
    if (Item->GetOwner() == this)
        Item->SetOwner(nullptr);
    Notify(this, cfChildRemoved);
    return At;
}

void TKC::DropReference(TKCItem* Item)
{
    // Takes out the latest record of this container. A reverse iterator's base() points one
    // element further on, so next(It).base() is the forward iterator to the element found: in a
    // list of three whose last record matches, it points at index 2.
    auto& R = Item->Referrers;
    auto It = std::find(R.rbegin(), R.rend(), this);
    if (It != R.rend())
        R.erase(std::next(It).base());
}

void TKC::SetExpanded(bool Value, bool DoNotify, bool Recursive)
{
    // An equal value ends the call before the descent, so Recursive does not reach below a
    // container that already has that state. Nested containers change silently, and one cfExpanded
    // from the top stands for them.
    if (Expanded == Value)
        return;
    Expanded = Value;
    if (Recursive)
        for (TKCItem* C : Children)
            if (TKC* K = C->AsContainer())
                K->SetExpanded(Value, false, true);
    if (DoNotify)
        Notify(this, cfExpanded);
}

void TKC::SetSuspended(bool Value)
{
    // Referred entries are left out, since their state belongs to their owner. SetDepth follows
    // the same rule.
    TKCItem::SetSuspended(Value);
    for (TKCItem* C : Children)
        if (C->GetOwner() == this)
            C->SetSuspended(Value);
}

void TKC::SetDepth(int32_t Value)
{
    TKCItem::SetDepth(Value);
    // The depth grows by one per level of ownership: a value of 2 here gives the owned children 3
    // and their owned children 4.
    for (TKCItem* C : Children)
        if (C->GetOwner() == this)
            C->SetDepth(Value + 1);
}

void TKC::BeginUpdate()
{
    // Mirrored by EndUpdate, which ends the container's own update before those of the children.
    // Both cover referred entries too, so an entry added or removed between the two calls sees
    // only one of them.
    TKCItem::BeginUpdate();
    State |= isUpdating;
    for (size_t I = 0; I < Children.size(); ++I)
        Children[I]->BeginUpdate();
}

void TKC::EndUpdate()
{
    TKAliveGuard Alive(this);
    // Ending an update can send collected notices, and an observer may free this container. The
    // guard is asked after each such call, before State or Children is read again.
    TKCItem::EndUpdate();
    if (Alive.Dead())
        return;
    State &= ~isUpdating;
    // Each child sends its own collected flags, which now reach this container's observers.
    for (size_t I = 0; I < Children.size(); ++I) {
        Children[I]->EndUpdate();
        if (Alive.Dead())
            return;
    }
}

long double TKC::GetNumber(int32_t Index)
{
    if (Index == piItems)
        return GetCount();
    return TKCItem::GetNumber(Index);
}

TKCItem* TKC::FindByCode(int32_t Code, bool Recursive)
{
    // Depth-first: an entry's own code is tested before its target's, and both before the items
    // below it.
    if (Code == UniqueCode)
        return this;
    for (TKCItem* C : Children) {
        if (C->GetUniqueCode() == Code)
            return C;
        if (TKCItem* T = C->ShortcutTarget(); T && T->GetUniqueCode() == Code)
            return C;
        if (Recursive)
            if (TKC* K = C->AsContainer())
                if (TKCItem* Found = K->FindByCode(Code, true))
                    return Found;
    }
    return nullptr;
}

bool TKC::IsAncestorOf(const TKCItem* Item, bool ThroughBridges) const
{
    if (!Item)
        return false;
    // Top ends as the root of the tree that holds Item. Only that root's bridge owner is asked,
    // and the search goes on from there with the same walk up. Item itself is not tested, so
    // without bridges a container is not its own ancestor.
    const TKCItem* Top = Item;
    for (const TKC* O = Item->GetOwner(); O; O = O->GetOwner()) {
        if (O == this)
            return true;
        Top = O;
    }
    if (!ThroughBridges)
        return false;
    TKCItem* B = Top->GetBridgeOwner();
    if (!B)
        return false;
    return B == this || IsAncestorOf(B, true);
}

void TKC::AfterLoad(bool Param)
{
    // Loops by index because a child's AfterLoad may change the list, which would invalidate an
    // iterator.
    for (size_t I = 0; I < Children.size(); ++I)
        Children[I]->AfterLoad(Param);
}

void TKC::AssignChildren(TKCItem* Source, void* A, int32_t Mode)
{
    // Assigning a container to itself stops here; mode 1 would otherwise clear the very children
    // it is about to copy.
    TKC* S = Source ? Source->AsContainer() : nullptr;
    if (!S || S == this)
        return;
    // The copy is created by class code and gets a new code of its own. A class this container
    // does not allow yields null, and that child is skipped.
    auto AddCopy = [&](TKCItem* From) {
        if (TKCItem* New = AddChild(From->ClassCode()))
            New->Assign(From, A, Mode);
    };
    if (Mode == 1)
        Clear();
    if (Mode == 3 && GetCount() > 0)
        return;
    if (Mode == 2) {
        int32_t N = S->ChildClassCount();
        for (int32_t I = 0; I < N; ++I) {
            TKCItemClass C = S->GetChildClass(I);
            if (!C)
                continue;
            // Copies only the surplus. With 1 item of the class here and 3 in Source, K runs over
            // 1 and 2, Source's second and third. CountOfClass also counts derived classes, which
            // the exact search passes over, so From can be null.
            int32_t Have = CountOfClass(C);
            int32_t Want = S->CountOfClass(C);
            for (int32_t K = Have; K < Want; ++K)
                if (TKCItem* From = S->FindNthOfClass(C, K, true))
                    AddCopy(From);
        }
        return;
    }
    // A snapshot: assigning may add to Source when it lies below this container.
    std::vector<TKCItem*> From = S->Children;
    for (TKCItem* C : From)
        AddCopy(C);
}

void TKC::NewUniqueCode()
{
    TKCItem::NewUniqueCode();
    // Items that belong to another container keep their codes.
    for (size_t I = 0; I < Children.size(); ++I)
        if (Children[I]->GetOwner() == this)
            Children[I]->NewUniqueCode();
}

void TKC::CollectInto(TKCItemList& Target)
{
    // Appends without clearing Target, which lets the recursion share one list; the TStringList
    // version below clears first.
    Target.push_back(this);
    for (TKCItem* C : Children) {
        if (TKC* K = C->AsContainer())
            K->CollectInto(Target);
        else
            Target.push_back(C);
    }
}

void TKC::CollectInto(TStringList& Target)
{
    Target.BeginUpdate();
    Target.Clear();
    for (TKCItem* C : Children)
        Target.AddObject(C->GetName(), C);
    Target.EndUpdate();
}

void TKC::ExpandPath(bool DoNotify, bool Subtree)
{
    if (!Subtree) {
        TKCItem::ExpandPath(DoNotify, false);
        return;
    }
    // Sets the flag directly instead of calling SetExpanded, whose early return would stop at a
    // container already expanded and leave closed ones below it. Nothing is notified on this path.
    Expanded = true;
    for (TKCItem* C : Children)
        if (TKC* K = C->AsContainer())
            K->ExpandPath(false, true);
}

TKCItem* TKC::GetItem(int32_t Index) const
{
    if (Index < 0 || Index >= GetCount())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return Children[size_t(Index)];
}

int32_t TKC::IndexOf(const TKCItem* Item) const
{
    if (!Item)
        return -1;
    for (int32_t I = 0; I < GetCount(); ++I) {
        const TKCItem* C = Children[size_t(I)];
        if (C == Item || C->ShortcutTarget() == Item)
            return I;
    }
    // Reached only when neither Item nor a shortcut to it is listed; a shortcut that is not listed
    // is then found through its listed target.
    if (const TKCItem* T = Item->ShortcutTarget())
        for (int32_t I = 0; I < GetCount(); ++I)
            if (Children[size_t(I)] == T)
                return I;
    return -1;
}

bool TKC::HoldsEntry(const TKCItem* Item) const
{
    return std::find(Children.begin(), Children.end(), Item) != Children.end();
}

bool TKC::IsLast(const TKCItem* Item) const
{
    return !Children.empty() && Children.back() == Item;
}

int32_t TKC::CountOfClass(TKCItemClass Cls) const
{
    // Derived classes count, and a shortcut counts as its own class here, not as its target's as
    // in FindNthOfClass.
    int32_t N = 0;
    for (const TKCItem* C : Children)
        if (C->IsInstanceOf(Cls))
            ++N;
    return N;
}

int32_t TKC::CountDescendants(TKCItemClass Cls) const
{
    int32_t N = 0;
    for (const TKCItem* C : Children) {
        if (!Cls || &C->ClassType() == Cls)
            ++N;
        if (const TKC* K = C->AsContainer())
            N += K->CountDescendants(Cls);
    }
    return N;
}

TKCItem* TKC::FindChildOfClass(TKCItemClass Cls, bool Exact, bool Recursive) const
{
    // The whole level is tried before any descent, so a direct child wins over a nested one that
    // comes earlier in pre-order.
    for (TKCItem* C : Children)
        if (ClassMatches(Judged(C, Cls), Cls, Exact))
            return C;
    if (Recursive)
        for (TKCItem* C : Children)
            if (const TKC* K = C->AsContainer())
                if (TKCItem* Found = K->FindChildOfClass(Cls, Exact, true))
                    return Found;
    return nullptr;
}

TKCItem* TKC::FindNthOfClass(TKCItemClass Cls, int32_t N, bool Exact) const
{
    // N counts from 0 and is lowered only on a match, because && skips the decrement otherwise.
    // With N = 1 the first match compares 1 and leaves 0, and the second match is answered.
    for (TKCItem* C : Children)
        if (ClassMatches(Judged(C, Cls), Cls, Exact) && N-- == 0)
            return C;
    return nullptr;
}

TKCItem* TKC::FindByName(const std::string& Name, bool CaseSensitive, bool Recursive,
                         int32_t StartIndex)
{
    if (NamesMatch(GetName(), Name, CaseSensitive))
        return this;
    // StartIndex applies to this level only; nested containers are searched from 0. The
    // container's own name is tested whatever StartIndex is, so a repeated search must expect the
    // container itself as the answer.
    for (int32_t I = std::max(StartIndex, 0); I < GetCount(); ++I) {
        TKCItem* C = Children[size_t(I)];
        if (NamesMatch(C->GetName(), Name, CaseSensitive))
            return C;
        if (TKCItem* T = C->ShortcutTarget(); T && NamesMatch(T->GetName(), Name, CaseSensitive))
            return C;
        if (Recursive)
            if (TKC* K = C->AsContainer())
                if (TKCItem* Found = K->FindByName(Name, CaseSensitive, true, 0))
                    return Found;
    }
    return nullptr;
}

TKCItem* TKC::AddChildOfClass(TKCItemClass Cls)
{
    int32_t I = IndexOfChildClass(&ClassType(), Cls);
    return I >= 0 ? AddChildByIndex(I) : nullptr;
}

TKCItem* TKC::AddChildByIndex(int32_t Index)
{
    if (Index < 0 || Index >= ChildClassCount())
        return nullptr;
    // Only the code is handed on, and CreateChild looks the class up again by it. If two allowed
    // classes share a code, the first in the list is created.
    TKCItemClass C = GetChildClass(Index);
    return C ? CreateChild(C->ClassCode(), GetCount(), true) : nullptr;
}

TKCItem* TKC::AddAddableChild(int32_t Index)
{
    if (Index < 0 || Index >= AddableClassCount())
        return nullptr;
    // The class must also be found by code among the child classes, where CreateChild looks; being
    // addable alone gives null.
    TKCItemClass C = GetAddableClass(Index);
    return C ? CreateChild(C->ClassCode(), GetCount(), true) : nullptr;
}

int32_t TKC::MoveChild(TKCItem* Item, int32_t NewIndex)
{
    int32_t Old = IndexOf(Item);
    if (Old < 0)
        return -1;
    if (NewIndex < 0 || NewIndex >= GetCount())
        throw std::out_of_range("List index out of bounds (" + std::to_string(NewIndex) + ")");
    // NewIndex is the place in the finished list: in A B C D, moving D to 1 gives A D B C. The
    // notice is sent even when the place is unchanged.
    TKCItem* Entry = Children[size_t(Old)];
    Children.erase(Children.begin() + Old);
    Children.insert(Children.begin() + NewIndex, Entry);
    Notify(this, cfOrder);
    return Old;
}

int32_t TKC::MoveChildBy(TKCItem* Item, int32_t Offset)
{
    int32_t Old = IndexOf(Item);
    if (Old < 0)
        return -1;
    // The 64-bit sum cannot overflow for a large Offset. With 5 entries, Old = 3 and Offset = 10
    // give 13, which is clamped to 4. Item was found, so the list is not empty and the clamp range
    // is valid.
    int64_t Wanted = int64_t(Old) + Offset;
    int32_t New = int32_t(std::clamp<int64_t>(Wanted, 0, GetCount() - 1));
    if (New != Old) {
        TKCItem* Entry = Children[size_t(Old)];
        Children.erase(Children.begin() + Old);
        Children.insert(Children.begin() + New, Entry);
        Notify(this, cfOrder);
    }
    return New;
}

void TKC::ApplyOrder(std::vector<TKCItem*>&& Order)
{
    // Order must hold exactly the current entries: this only swaps the list and touches neither
    // owners nor referrers.
    if (Order == Children)
        return;
    Children = std::move(Order);
    Notify(this, cfOrder);
}

// The sorts give the order of repeated neighbour exchanges (which keep equal neighbours as they
// are), found with a stable sort instead of quadratic passes.
void TKC::SortByName(bool Descending)
{
    std::vector<TKCItem*> Order = Children;
    // Each name is read once, not at every comparison. Descending reverses the comparison, not the
    // result, so equal names keep their order both ways.
    std::vector<std::pair<std::string, TKCItem*>> Keyed;
    Keyed.reserve(Order.size());
    for (TKCItem* C : Order)
        Keyed.emplace_back(C->GetName(), C);
    std::stable_sort(Keyed.begin(), Keyed.end(), [Descending](const auto& A, const auto& B) {
        return Descending ? A.first > B.first : A.first < B.first;
    });
    for (size_t I = 0; I < Keyed.size(); ++I)
        Order[I] = Keyed[I].second;
    ApplyOrder(std::move(Order));
}

void TKC::SortByProperty(int32_t Index, bool Descending)
{
    std::vector<TKCItem*> Order = Children;
    // Shortcuts are compared by the property of their target, while the shortcut entry is what
    // moves.
    auto Subject = [](TKCItem* C) {
        TKCItem* T = C->ShortcutTarget();
        return T ? T : C;
    };
    std::stable_sort(Order.begin(), Order.end(), [&](TKCItem* A, TKCItem* B) {
        double D = CompareItemsByProperty(Subject(A), Subject(B), Index);
        return Descending ? D > 0 : D < 0;
    });
    ApplyOrder(std::move(Order));
}

void TKC::SortByClass(bool Descending)
{
    int32_t NClasses = ChildClassCount();
    if (GetCount() < 2 || NClasses < 2)
        return;
    std::vector<TKCItemClass> ClassOrder;
    for (int32_t I = 0; I < NClasses; ++I)
        ClassOrder.push_back(GetChildClass(I));
    if (Descending)
        std::reverse(ClassOrder.begin(), ClassOrder.end());
    // One pass per class: entries of that exact class stay, others go to the end. For classes A, B
    // and entries b1 a1 b2 a2, a2 stays, b2 moves (b1 a1 a2 b2), a1 stays, b1 moves: a1 a2 b2 b1.
    // The entries passed over thus end in reversed order. Scanning from the back keeps the
    // positions still to visit unaffected by the moves. Placed marks the finished front part, and
    // the last class needs no pass.
    bool Moved = false;
    int32_t Placed = 0;
    for (size_t K = 0; K + 1 < ClassOrder.size(); ++K) {
        const int32_t From = Placed;
        for (int32_t Pos = GetCount() - 1; Pos >= From; --Pos) {
            TKCItem* C = Children[size_t(Pos)];
            if (&C->ClassType() == ClassOrder[K]) {
                ++Placed;
            } else if (Pos != GetCount() - 1) {
                Children.erase(Children.begin() + Pos);
                Children.push_back(C);
                Moved = true;
            }
        }
    }
    if (Moved)
        Notify(this, cfOrder);
}

void TKC::PropagateProperty(int32_t Index, TKCItemClass Cls)
{
    // Works from the top down: a child takes the value before its own children copy from it. The
    // update bracket holds notices back until the subtree is done.
    BeginUpdate();
    for (size_t I = 0; I < Children.size(); ++I) {
        TKCItem* C = Children[I];
        C->CopyProperty(this, Index, Cls);
        if (TKC* K = C->AsContainer())
            K->PropagateProperty(Index, Cls);
    }
    EndUpdate();
}

TKCItem* FindByStoredCode(TKCItem* Root, int32_t Code, bool Recursive)
{
    if (!Root)
        return nullptr;
    // Tests in the same order as FindByCode: the item, a shortcut's target, then the items below.
    if (Root->GetStoredCode() == Code)
        return Root;
    TKC* K = Root->AsContainer();
    if (!K)
        return nullptr;
    for (int32_t I = 0; I < K->GetCount(); ++I) {
        TKCItem* C = K->GetItem(I);
        if (C->GetStoredCode() == Code)
            return C;
        if (TKCItem* T = C->ShortcutTarget(); T && T->GetStoredCode() == Code)
            return C;
        if (Recursive && C->AsContainer())
            if (TKCItem* Found = FindByStoredCode(C, Code, true))
                return Found;
    }
    return nullptr;
}

void CollectSelected(TKCItem* Root, TKCItemList& List, bool Append)
{
    // The recursion passes Append as true, or each nested call would wipe what was collected so
    // far. A null Root still clears the list.
    if (!Append)
        List.clear();
    if (!Root)
        return;
    if (Root->IsSelected())
        List.push_back(Root);
    if (TKC* K = Root->AsContainer())
        for (int32_t I = 0; I < K->GetCount(); ++I)
            CollectSelected(K->GetItem(I), List, true);
}
