#include "itemframework/items/KCTraveler.h"

#include "itemframework/items/KC.h"
#include "platform/core/StringList.h"

namespace {

// The position of Item itself in C, trying the remembered one first. A shortcut to Item must
// not be mistaken for it, or the walk would visit the same entry again.
int32_t PositionOf(const TKC* C, const TKCItem* Item, int32_t Hint)
{
    if (Hint >= 0 && Hint < C->GetCount() && C->GetItem(Hint) == Item)
        return Hint;
    for (int32_t I = 0; I < C->GetCount(); ++I)
        if (C->GetItem(I) == Item)
            return I;
    return -1;
}

bool Hidden(const TKCItem* Item)
{
    return Item->HasOption(ioHidden);
}

// A walk enters only the containers it finds in their owner's list. An entry that is only a
// link (the container lists an item it does not own) is visited but not entered: its children
// are walked where it is owned, and entering it here would climb back out into its owner
// instead of this list, or go round a cycle of links for ever.
bool Owns(const TKC* Container, const TKCItem* Item)
{
    return Item->GetOwner() == Container;
}

} // namespace

TKCFastTraveler::TKCFastTraveler(TKCItem* Root)
{
    Start(Root);
}

bool TKCFastTraveler::Start(TKCItem* NewRoot)
{
    Root = NewRoot ? NewRoot->AsContainer() : nullptr;
    Container = Root;
    Current = (Root && Root->GetCount() > 0) ? Root->GetItem(0) : nullptr;
    Index = 0;
    Done = Current == nullptr;
    return Done;
}

void TKCFastTraveler::Next()
{
    if (Done || !Container || !Current)
        return;
    if (TKC* K = Current->AsContainer(); K && K->GetCount() > 0 && Owns(Container, K)) {
        Container = K;
        Current = K->GetItem(0);
        Index = 0;
        return;
    }
    Sideways();
}

void TKCFastTraveler::Sideways()
{
    const TKCItem* Ref = Current;
    int32_t I = PositionOf(Container, Ref, Index);
    while (I < 0 || I == Container->GetCount() - 1) {
        if (Container == Root || !Container->GetOwner()) {
            Done = true;
            Current = nullptr;
            return;
        }
        Ref = Container;
        Container = Container->GetOwner();
        I = PositionOf(Container, Ref, -1);
    }
    Index = I + 1;
    Current = Container->GetItem(Index);
}

void TKCFastTraveler::MoveTo(const TKCItem* Item)
{
    while (!Done && Current != Item)
        Next();
}

void TKCFastTraveler::SkipChildren()
{
    // Straight to the next entry after Current's subtree: the entry's place in the walk, not
    // its depth, tells where that is (a link's depth is its owner's).
    if (Done || !Container || !Current)
        return;
    Sideways();
}

TKCTraveler::TKCTraveler(TKCItem* Root)
{
    Start(Root);
}

int32_t TKCTraveler::NextShown(const TKC* C, int32_t From) const
{
    for (int32_t I = From; I < C->GetCount(); ++I)
        if (!VisibleOnly || !Hidden(C->GetItem(I)))
            return I;
    return -1;
}

bool TKCTraveler::CanDescend(TKCItem* Item) const
{
    TKC* K = Item->AsContainer();
    if (!K || K->GetCount() == 0)
        return false;
    if (ExpandedOnly && !K->IsExpanded())
        return false;
    return !VisibleOnly || NextShown(K, 0) >= 0;
}

bool TKCTraveler::Start(TKCItem* NewRoot)
{
    Root = NewRoot;
    Container = NewRoot ? NewRoot->AsContainer() : nullptr;
    Current = nullptr;
    Index = 0;
    if (Container && !(VisibleOnly && Hidden(Container)) && CanDescend(Container)) {
        Index = NextShown(Container, 0);
        Current = Container->GetItem(Index);
    }
    First = Done = Current == nullptr;
    return Done;
}

void TKCTraveler::Next()
{
    if (Done || !Container || !Current)
        return;
    if (!NoDescend && Owns(Container, Current) && CanDescend(Current)) {
        Container = Current->AsContainer();
        Index = NextShown(Container, 0);
        Current = Container->GetItem(Index);
    } else {
        Sideways();
    }
    First = false;
}

void TKCTraveler::Sideways()
{
    const TKCItem* Ref = Current;
    int32_t I = PositionOf(Container, Ref, Index);
    int32_t J = I < 0 ? -1 : NextShown(Container, I + 1);
    while (J < 0) {
        if (Container == Root || !Container->GetOwner()) {
            Done = true;
            Current = nullptr;
            First = false;
            return;
        }
        Ref = Container;
        Container = Container->GetOwner();
        I = PositionOf(Container, Ref, -1);
        J = I < 0 ? -1 : NextShown(Container, I + 1);
    }
    Index = J;
    Current = Container->GetItem(J);
}

void TKCTraveler::Skip(int32_t N)
{
    for (int32_t I = 0; I < N && !Done; ++I)
        Next();
}

void TKCTraveler::MoveTo(const TKCItem* Item)
{
    while (!Done && Current != Item)
        Next();
}

void TKCTraveler::SkipToEnd()
{
    while (!Done)
        Next();
}

void TKCTraveler::SkipChildren()
{
    if (Done || !Container || !Current)
        return;
    Sideways();
    First = false;
}

void TKCTraveler::Prior()
{
    if (First || !Container || !Current)
        return;
    TKCItem* C = Current;
    Start(Root);
    TKCItem* PrevItem = nullptr;
    TKC* PrevContainer = nullptr;
    int32_t PrevIndex = 0;
    while (!Done && Current != C) {
        PrevItem = Current;
        PrevContainer = Container;
        PrevIndex = Index;
        Next();
    }
    if (Done)
        return; // the item left the tree meanwhile
    if (!PrevItem) {
        First = true;
        return;
    }
    Current = PrevItem;
    Container = PrevContainer;
    Index = PrevIndex;
}

std::unique_ptr<IKCTraveler> CreateTraveler(TKCItem* Root)
{
    return std::make_unique<TKCTraveler>(Root);
}

void FillItemStrings(TKCItem* Root, TStringList& Strings, const TKCClassInfo* Cls, bool Clear,
                     bool Qualify, bool Recursive)
{
    Strings.BeginUpdate();
    if (Clear)
        Strings.Clear();
    TKCTraveler T(nullptr);
    T.SetNoDescend(!Recursive);
    for (T.Start(Root); !T.IsDone(); T.Next()) {
        TKCItem* I = T.GetCurrent();
        if (Cls && !I->IsInstanceOf(Cls))
            continue;
        std::string S = I->GetName();
        if (Qualify && I->GetOwner())
            S = I->GetOwner()->GetName() + ":" + S;
        Strings.AddObject(S, I);
    }
    Strings.EndUpdate();
}
