/*
 * Checks the container item: how children are created, inserted, moved, sorted, searched, copied
 * and freed. A container can own a child or merely list one that belongs elsewhere, and much here
 * depends on that difference: the owner frees the child, while a child that dies first must vanish
 * from each list that holds it. Shortcuts add a second twist, since many searches judge them by
 * their target. Most cases attach a log after the tree is built, so that it records just the
 * notifications of the step under test.
 */
#include "ItemTestFixture.h"
#include "TestItems.h"

#include "itemframework/items/KC.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using ContainerTest = ItemTest;

TEST_F(ContainerTest, NewContainerIsEmptyAndCollapsed)
{
    auto Root = NewRoot();
    EXPECT_EQ(Root->GetCount(), 0);
    EXPECT_FALSE(Root->IsExpanded());
    EXPECT_EQ(Root->GetOptions(), 0u);
    EXPECT_EQ(Root->GetNumber(TKC::piItems), 0);
    // An index out of range throws; it does not give null.
    EXPECT_THROW(Root->GetItem(0), std::out_of_range);
}

// Index -1 and an index past the end both append, while 0 puts the child first. With true as last
// argument the child draws a unique code, here 0 and then 1; with false it keeps -1.
TEST_F(ContainerTest, CreateChildPlacesAndNotifiesOnce)
{
    auto Root = NewRoot();
    TNotifyLog Log;
    Log.Watch(Root.get());
    TKCItem* A = Root->CreateChild(500, -1, true);
    TKCItem* B = Root->CreateChild(500, 99, true);
    TKCItem* C = Root->CreateChild(510, 0, false);
    // Each creation sends a single combined notification, not one for every step such as naming or
    // placing.
    EXPECT_EQ(Log.Flags(), (std::vector<int32_t>{0x00A, 0x00A, 0x00A}));
    EXPECT_EQ(Root->IndexOf(C), 0);
    EXPECT_EQ(Root->IndexOf(A), 1);
    EXPECT_EQ(Root->IndexOf(B), 2);
    EXPECT_EQ(A->GetName(), "New Test Item");
    EXPECT_EQ(C->GetName(), "New Test Folder");
    EXPECT_EQ(A->GetUniqueCode(), 0);
    EXPECT_EQ(B->GetUniqueCode(), 1);
    EXPECT_EQ(C->GetUniqueCode(), -1);
    EXPECT_EQ(A->GetOwner(), Root.get());
    EXPECT_EQ(A->GetDepth(), 1);
    EXPECT_EQ(Root->GetText(TKC::piItems), "3");
    EXPECT_EQ(Root->CreateChild(1, -1, true), nullptr); // a plain collection is not allowed
    EXPECT_EQ(Root->AddChildOfClass(&TKC::ClassInfo), nullptr);
    EXPECT_EQ(Root->AddChildByIndex(5), nullptr);
    EXPECT_EQ(Root->AddChildByIndex(1)->ClassCode(), 501);
    EXPECT_EQ(Root->AddAddableChild(3)->ClassCode(), 510);
    EXPECT_EQ(Root->AddChildOfClass(&THiddenItem::ClassInfo)->ClassCode(), 502);
    // Three children from the start plus the three that were added just now; the calls that
    // returned null left nothing behind.
    EXPECT_EQ(Root->GetCount(), 6);
}

TEST_F(ContainerTest, InsertChildBeyondTheEndAppends)
{
    auto Root = NewRoot();
    AddTestItem(Root.get(), "a");
    AddTestItem(Root.get(), "b");
    // The pointer is released because the container becomes the owner on insertion and will free
    // the item.
    TKCItem* X = NewItem<TTestItem>(nullptr, 50, "x").release();
    // Index 5 in a list of two is cut to the end, and the place actually taken, 2, is returned.
    EXPECT_EQ(Root->InsertChild(X, 5, true), 2);
    EXPECT_EQ(X->GetOwner(), Root.get());
    EXPECT_EQ(X->GetDepth(), 1);
    TKCItem* Y = NewItem<TTestItem>(nullptr, 51, "y").release();
    EXPECT_EQ(Root->InsertChild(Y, 0, true), 0);
    EXPECT_EQ(ChildNames(Root.get()), (std::vector<std::string>{"y", "a", "b", "x"}));
}

// An item the container owns already is listed once, wherever it is inserted again.
TEST_F(ContainerTest, InsertingAnOwnedChildAgainMovesIt)
{
    auto Root = NewRoot();
    TTestItem* A = AddTestItem(Root.get(), "a");
    AddTestItem(Root.get(), "b");
    TTestItem* C = AddTestItem(Root.get(), "c");
    TNotifyLog Log;
    Log.Watch(Root.get());
    // Index is the place wanted once the item has left its old one: with a, b, c, moving c to 1
    // gives a, c, b. At is the place returned, which differs from Index for -1 and for 7.
    struct Case {
        TTestItem* Item;
        int32_t Index;
        bool SetOwner;
        int32_t At;
        std::vector<std::string> Names;
    } const Cases[] = {
        {A, -1, true, 2, {"b", "c", "a"}},
        {A, 0, false, 0, {"a", "b", "c"}},
        {C, 1, true, 1, {"a", "c", "b"}},
        {C, 7, false, 2, {"a", "b", "c"}},
        {C, 2, true, 2, {"a", "b", "c"}}, // already there: nothing moves
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Item->GetName() + " to " + std::to_string(K.Index));
        EXPECT_EQ(Root->InsertChild(K.Item, K.Index, K.SetOwner), K.At);
        EXPECT_EQ(ChildNames(Root.get()), K.Names);
        // Passing false for SetOwner does not take ownership away from a container that has it
        // already.
        EXPECT_EQ(K.Item->GetOwner(), Root.get());
    }
    // Five insertions but four notifications, since the last one finds the item in place.
    EXPECT_EQ(Log.Flags(), std::vector<int32_t>(4, cfOrder));
    // Freed, the item leaves no entry behind; the container frees the rest once each.
    delete C;
    EXPECT_EQ(ChildNames(Root.get()), (std::vector<std::string>{"a", "b"}));
    Root.reset();
}

// RemoveChild returns the index the item had, or -1 if it is not listed, and leaves the item
// alive.
TEST_F(ContainerTest, RemoveChildKeepsTheItem)
{
    auto Root = NewRoot();
    TTestItem* A = AddTestItem(Root.get(), "a");
    TNotifyLog Own, Container;
    Own.Watch(A);
    Container.Watch(Root.get());
    EXPECT_EQ(Root->RemoveChild(A, true), 0);
    // The container no longer frees the item after removal, so the test must own it from here on.
    std::unique_ptr<TKCItem> Keep(A);
    EXPECT_EQ(A->GetOwner(), nullptr);
    EXPECT_EQ(A->GetDepth(), 1); // left as it was
    // Watchers of the item itself are told cfDestroying although it lives on, so that flag does
    // not prove the object is gone.
    EXPECT_EQ(Own.Flags(), std::vector<int32_t>{cfDestroying});
    EXPECT_EQ(Container.Flags(), std::vector<int32_t>{cfChildRemoved});
    EXPECT_EQ(Root->RemoveChild(A, false), -1);
}

TEST_F(ContainerTest, FreeingAnItemTakesItselfNotItsShortcutOut)
{
    auto Root = NewRoot();
    auto* S = static_cast<TTestShortcut*>(Root->CreateChild(520, -1, true));
    TTestItem* X = AddTestItem(Root.get(), "x");
    S->Target = X;
    EXPECT_EQ(Root->IndexOf(X), 0); // the shortcut stands first
    // IndexOf would lead to the shortcut at index 0. The dying item must therefore be taken out by
    // its own pointer, or S would be dropped and a dangling entry for X would stay.
    delete X;
    ASSERT_EQ(Root->GetCount(), 1);
    EXPECT_EQ(Root->GetItem(0), S);
}

TEST_F(ContainerTest, ItemFreedWhileOnlyReferredToLeavesNoEntry)
{
    auto Owner = NewRoot("Owner");
    auto Refs = NewRoot("Refs");
    TTestItem* X = AddTestItem(Owner.get(), "x");
    // With false the item is listed here while Owner remains its owner, so X now stands in two
    // lists and must leave both when it is freed.
    EXPECT_EQ(Refs->InsertChild(X, -1, false), 0);
    EXPECT_EQ(X->GetOwner(), Owner.get());
    TNotifyLog Log;
    Log.Watch(Refs.get());
    delete X;
    EXPECT_EQ(Refs->GetCount(), 0);
    EXPECT_EQ(Log.Flags(), std::vector<int32_t>{cfChildRemoved});
    EXPECT_EQ(Owner->GetCount(), 0);
}

// The reverse of the case before: here the referring container goes first. X must survive that,
// and must also forget the container, or its own destructor would reach freed memory.
TEST_F(ContainerTest, ReferringContainerFreedFirstIsForgotten)
{
    auto Owner = NewRoot("Owner");
    TTestItem* X = AddTestItem(Owner.get(), "x");
    {
        auto Refs = NewRoot("Refs");
        Refs->InsertChild(X, -1, false);
        TTestItem* Own = AddTestItem(Refs.get(), "own");
        (void)Own;
    } // frees its own child, only drops X
    EXPECT_EQ(Owner->GetCount(), 1);
    delete X; // must not reach the freed container
    EXPECT_EQ(Owner->GetCount(), 0);
}

// After the insertion both containers list X, but one owner is left. Had A kept its claim, X could
// be freed twice.
TEST_F(ContainerTest, OwnershipMovedWhileStillListedTurnsIntoAReference)
{
    auto A = NewRoot("A");
    auto B = NewRoot("B");
    TTestItem* X = AddTestItem(A.get(), "x");
    B->InsertChild(X, -1, true); // A still lists X, but B owns it now
    EXPECT_EQ(X->GetOwner(), B.get());
    delete X;
    EXPECT_EQ(A->GetCount(), 0);
    EXPECT_EQ(B->GetCount(), 0);
}

TEST_F(ContainerTest, ClearNotifiesPerChildAndOnceMore)
{
    auto Root = NewRoot();
    for (const char* N : {"a", "b", "c"})
        AddTestItem(Root.get(), N);
    TNotifyLog Log;
    Log.Watch(Root.get());
    Root->Clear();
    // One notification for each of the three children, and a closing one for the whole operation.
    EXPECT_EQ(Log.Flags(), std::vector<int32_t>(4, cfChildRemoved));
    EXPECT_EQ(Root->GetCount(), 0);

    AddTestItem(Root.get(), "d");
    Root->SetSuspended(true);
    // Cleared after the suspension is set, so that what adding "d" logged does not count; from
    // here Clear has to be silent.
    Log.Clear();
    Root->Clear();
    EXPECT_TRUE(Log.Entries.empty());
}

TEST_F(ContainerTest, DestructionFreesTheSubtreeWithDestroyingNotifications)
{
    auto Root = NewRoot();
    TTestFolder* F = AddFolder(Root.get(), "F");
    TTestItem* I = AddTestItem(F, "I");
    TNotifyLog RootLog, ItemLog, FolderLog;
    // The last argument makes the log hear the descendants too, as the update bracket test shows.
    // Even so it gets one entry: the children's own notifications do not climb to a root that is
    // being destroyed.
    RootLog.Watch(Root.get(), cfAll, true);
    ItemLog.Watch(I);
    FolderLog.Watch(F);
    Root.reset();
    EXPECT_EQ(RootLog.Flags(), std::vector<int32_t>{cfDestroying});
    EXPECT_EQ(FolderLog.Flags(), std::vector<int32_t>{cfDestroying});
    EXPECT_EQ(ItemLog.Flags(), std::vector<int32_t>{cfDestroying});
    // The manager counts the living items, so zero shows that the folder and the item inside it
    // went with the root.
    EXPECT_EQ(Manager()->ItemCount(), 0);
}

// MoveChildBy takes a distance, clamps it to the list and returns the new index. MoveChild takes a
// position, returns the old index and throws if the position is out of range.
TEST_F(ContainerTest, MovesClampAndNotify)
{
    auto Root = NewRoot();
    TTestItem* A = AddTestItem(Root.get(), "a");
    AddTestItem(Root.get(), "b");
    TTestItem* X = AddTestItem(Root.get(), "x");
    TNotifyLog Log;
    Log.Watch(Root.get());
    // x stands at 2, and ten places back would be -8, so it stops at 0.
    EXPECT_EQ(Root->MoveChildBy(X, -10), 0);
    EXPECT_EQ(ChildNames(Root.get()), (std::vector<std::string>{"x", "a", "b"}));
    EXPECT_EQ(Root->MoveChildBy(X, 0), 0);
    EXPECT_EQ(Log.Flags(), std::vector<int32_t>{cfOrder});
    EXPECT_EQ(Root->MoveChildBy(X, 7), 2);
    // The list is a, b, x at this point; a goes from 0 to 1, and the 0 returned is where it was.
    EXPECT_EQ(Root->MoveChild(A, 1), 0);
    EXPECT_EQ(ChildNames(Root.get()), (std::vector<std::string>{"b", "a", "x"}));
    EXPECT_EQ(Log.Entries.size(), 3u);
    EXPECT_THROW(Root->MoveChild(A, 3), std::out_of_range);
    auto Stranger = NewItem<TTestItem>(nullptr, 1, "s");
    // An item that is not a child gives -1 and no exception, even with a valid position.
    EXPECT_EQ(Root->MoveChild(Stranger.get(), 0), -1);
    EXPECT_TRUE(Root->IsLast(X));
}

TEST_F(ContainerTest, SortByNameIsOrdinalAndStable)
{
    auto Root = NewRoot();
    for (const char* N : {"b", "B", "a"})
        AddTestItem(Root.get(), N);
    TNotifyLog Log;
    Log.Watch(Root.get());
    Root->SortByName(false);
    // Names compare by character code, in which capitals come before small letters: "B" is 66, "a"
    // 97 and "b" 98.
    EXPECT_EQ(ChildNames(Root.get()), (std::vector<std::string>{"B", "a", "b"}));
    Root->SortByName(false);
    EXPECT_EQ(Log.Entries.size(), 1u); // nothing moved the second time
    Root->SortByName(true);
    EXPECT_EQ(ChildNames(Root.get()), (std::vector<std::string>{"b", "a", "B"}));
    EXPECT_EQ(Log.Entries.size(), 2u);
}

TEST_F(ContainerTest, SortByPropertyComparesThroughShortcuts)
{
    auto Root = NewRoot();
    auto Elsewhere = NewRoot("Elsewhere");
    TTestItem* Far = AddTestItem(Elsewhere.get(), "far");
    Far->Number = 2;
    int32_t Values[] = {5, 1, 3};
    for (int32_t V : Values)
        AddTestItem(Root.get(), std::to_string(V))->Number = V;
    auto* S = static_cast<TTestShortcut*>(Root->CreateChild(520, -1, true));
    S->Target = Far;
    S->SetName("short");
    Root->SortByProperty(TTestItem::piNumber, false);
    // The shortcut is ranked by its target's number, 2, and so lands between 1 and 3.
    EXPECT_EQ(ChildNames(Root.get()), (std::vector<std::string>{"1", "short", "3", "5"}));
    Root->SortByProperty(TTestItem::piNumber, true);
    EXPECT_EQ(ChildNames(Root.get()), (std::vector<std::string>{"5", "3", "short", "1"}));
}

TEST_F(ContainerTest, SortByClassGroupsInAllowedOrder)
{
    auto Root = NewRoot();
    Root->CreateChild(510, -1, true)->SetName("F1");
    Root->CreateChild(500, -1, true)->SetName("I1");
    Root->CreateChild(501, -1, true)->SetName("S1");
    Root->CreateChild(500, -1, true)->SetName("I2");
    Root->CreateChild(510, -1, true)->SetName("F2");
    TNotifyLog Log;
    Log.Watch(Root.get());
    Root->SortByClass(false);
    std::vector<int16_t> Codes;
    for (int32_t I = 0; I < Root->GetCount(); ++I)
        Codes.push_back(Root->GetItem(I)->ClassCode());
    EXPECT_EQ(Codes, (std::vector<int16_t>{500, 500, 501, 510, 510}));
    // The whole sort sends one notification, however many children change places.
    EXPECT_EQ(Log.Flags(), std::vector<int32_t>{cfOrder});
    Root->SortByClass(true);
    Codes.clear();
    for (int32_t I = 0; I < Root->GetCount(); ++I)
        Codes.push_back(Root->GetItem(I)->ClassCode());
    EXPECT_EQ(Codes, (std::vector<int16_t>{510, 510, 501, 500, 500}));
}

TEST_F(ContainerTest, LookupByCodeNameAndStoredCode)
{
    auto Root = NewRoot("Root", 1);
    TTestFolder* F = AddFolder(Root.get(), "Folder", 2);
    TTestItem* Deep = AddTestItem(F, "Deep Item", 3);
    TTestItem* Top = AddTestItem(Root.get(), "Top", 4);
    auto Elsewhere = NewRoot("Elsewhere", 90);
    TTestItem* Far = AddTestItem(Elsewhere.get(), "Far", 91);
    auto* S = static_cast<TTestShortcut*>(Root->CreateChild(520, -1, true));
    S->Target = Far;

    // The search starts with the container itself, so its own code finds it.
    EXPECT_EQ(Root->FindByCode(1), Root.get());
    EXPECT_EQ(Root->FindByCode(3, true), Deep);
    // Without the recursive flag just the direct children are looked at, and Deep is one level
    // further down.
    EXPECT_EQ(Root->FindByCode(3, false), nullptr);
    EXPECT_EQ(Root->FindByCode(4, false), Top);
    EXPECT_EQ(Root->FindByCode(91, false), S); // the shortcut, not its target
    EXPECT_EQ(Root->FindByCode(77), nullptr);

    EXPECT_EQ(Root->FindByName("deep item", false, true), Deep);
    // The second argument asks for an exact match of case, the third for a search of the deeper
    // levels.
    EXPECT_EQ(Root->FindByName("deep item", true, true), nullptr);
    EXPECT_EQ(Root->FindByName("Deep Item", false, false), nullptr);
    EXPECT_EQ(Root->FindByName("ROOT", false, false), Root.get());
    // The shortcut is found by its target's name, which it does not bear itself.
    EXPECT_EQ(Root->FindByName("far", false, false), S);
    // With 1 as last argument the search passes over the child at index 0, which is the folder.
    EXPECT_EQ(Root->FindByName("Folder", false, false, 1), nullptr);

    // Stored codes are separate from unique codes: Deep still has 3 as its unique code. A shortcut
    // is matched by its target's stored code as well, as the last check shows.
    Deep->SetStoredCode(300);
    Far->SetStoredCode(301);
    EXPECT_EQ(FindByStoredCode(Root.get(), 300, true), Deep);
    EXPECT_EQ(FindByStoredCode(Root.get(), 300, false), nullptr);
    EXPECT_EQ(FindByStoredCode(Root.get(), 301, false), S);
}

TEST_F(ContainerTest, ClassLookupsAndCounts)
{
    auto Root = NewRoot();
    TTestFolder* F = AddFolder(Root.get(), "F");
    TKCItem* Sub = F->CreateChild(501, -1, true);
    AddTestItem(Root.get(), "i1");
    AddTestItem(F, "i2");
    auto Elsewhere = NewRoot("E");
    TKCItem* FarSub = Elsewhere->CreateChild(501, -1, true);
    auto* S = static_cast<TTestShortcut*>(Root->CreateChild(520, -1, true));
    S->Target = FarSub;

    // Just i1 counts. S does not, although its target would fit; counting differs here from the
    // Find methods below, which judge a shortcut by its target.
    EXPECT_EQ(Root->CountOfClass(&TTestItem::ClassInfo), 1);
    EXPECT_EQ(Root->CountOfClass(&TKC::ClassInfo), 2);
    // i1 and i2 count; Sub does not, though its class derives from that of the test items.
    EXPECT_EQ(Root->CountDescendants(&TTestItem::ClassInfo), 2);
    // Null counts every class: F, Sub, i1, i2 and S. The root itself and the shortcut's target are
    // left out.
    EXPECT_EQ(Root->CountDescendants(nullptr), 5);
    EXPECT_EQ(Root->FindChildOfClass(&TTestSub::ClassInfo, true, false), S); // judged by target
    EXPECT_EQ(Root->FindChildOfClass(&TTestShortcut::ClassInfo, true, false), S);
    // False accepts derived classes, so Sub, added first, is returned; true asks for the exact
    // class and passes on to i2.
    EXPECT_EQ(F->FindChildOfClass(&TTestItem::ClassInfo, false, false), Sub);
    EXPECT_EQ(F->FindChildOfClass(&TTestItem::ClassInfo, true, false)->GetName(), "i2");
    // Counting starts at 0: i1 is the first match and S, through its target, the second, so index
    // 2 finds nothing.
    EXPECT_EQ(Root->FindNthOfClass(&TTestItem::ClassInfo, 1, false), S);
    EXPECT_EQ(Root->FindNthOfClass(&TTestItem::ClassInfo, 2, false), nullptr);
    Root->InsertChild(FarSub, -1, false);
    EXPECT_EQ(Root->FindChildOfClass(&THiddenItem::ClassInfo, true, true), nullptr);
}

TEST_F(ContainerTest, ContainerBracketCollectsEveryLevel)
{
    auto Root = NewRoot();
    TTestItem* A = AddTestItem(Root.get(), "a");
    TNotifyLog Log;
    Log.Watch(Root.get(), cfAll, true);
    // Brackets nest, so the notifications have to wait until the second EndUpdate.
    Root->BeginUpdate();
    Root->BeginUpdate();
    EXPECT_TRUE(Root->GetState() & isUpdating);
    A->SetName("a2");
    A->SetNumber(TTestItem::piNumber, 4);
    Root->SetName("Root2");
    Root->EndUpdate();
    Root->EndUpdate();
    EXPECT_FALSE(Root->GetState() & isUpdating);
    // Three changes arrive as two entries, one for each sender. The name and number changes of A
    // are merged into one set of flags, and the root's entry comes first although its change was
    // made last. The size is asserted before the entries are indexed.
    ASSERT_EQ(Log.Entries.size(), 2u);
    EXPECT_EQ(Log.Entries[0].Sender, Root.get());
    EXPECT_EQ(Log.Entries[0].Flags, cfAppearance);
    EXPECT_EQ(Log.Entries[1].Sender, A);
    EXPECT_EQ(Log.Entries[1].Flags, cfAppearance | cfValue);
}

TEST_F(ContainerTest, ExpansionOptions)
{
    auto Root = NewRoot();
    TTestFolder* F = AddFolder(Root.get(), "F");
    TTestFolder* G = AddFolder(F, "G");
    TNotifyLog Log;
    Log.Watch(Root.get());
    Root->SetExpanded(true, true, false);
    EXPECT_EQ(Log.Flags(), std::vector<int32_t>{cfExpanded});
    Root->SetExpanded(true, true, true); // already expanded: children are not visited
    EXPECT_FALSE(F->IsExpanded());
    EXPECT_EQ(Log.Entries.size(), 1u);
    // Unlike SetExpanded, this goes down through a root that is already open and opens F and G.
    // The root's own state does not change, so its log gains nothing.
    Root->ExpandPath(true, true);
    EXPECT_TRUE(F->IsExpanded());
    EXPECT_TRUE(G->IsExpanded());
    EXPECT_EQ(Log.Entries.size(), 1u);
    // The last argument carries the change to the children: G, two levels down, is closed as well.
    Root->SetExpanded(false, false, true);
    EXPECT_FALSE(G->IsExpanded());
}

TEST_F(ContainerTest, AssignChildrenModes)
{
    auto Source = NewRoot("S");
    AddTestItem(Source.get(), "i1")->Number = 1;
    AddTestItem(Source.get(), "i2")->Number = 2;
    AddFolder(Source.get(), "f1");
    auto Target = NewRoot("T");
    AddTestItem(Target.get(), "old");

    // The mode governs the children alone: the target's name is taken over in any case.
    Target->Assign(Source.get(), nullptr, 3); // not empty: children untouched
    EXPECT_EQ(ChildNames(Target.get()), std::vector<std::string>{"old"});
    EXPECT_EQ(Target->GetName(), "S");
    // The target has one test item and the source two, so the first is taken as present and i2 is
    // added; there is no folder yet, so f1 follows.
    Target->Assign(Source.get(), nullptr, 2); // only what is missing per class
    EXPECT_EQ(ChildNames(Target.get()), (std::vector<std::string>{"old", "i2", "f1"}));
    // Mode 1 replaces the children: "old" is gone and the order is that of the source.
    Target->Assign(Source.get(), nullptr, 1);
    EXPECT_EQ(ChildNames(Target.get()), (std::vector<std::string>{"i1", "i2", "f1"}));
    EXPECT_EQ(static_cast<TTestItem*>(Target->GetItem(1))->Number, 2);
    // Mode 0 adds copies without looking at what is there, so three children become six.
    Target->Assign(Source.get(), nullptr, 0);
    EXPECT_EQ(Target->GetCount(), 6);
}

TEST_F(ContainerTest, CollectingAndPropagating)
{
    auto Root = NewRoot();
    TTestFolder* F = AddFolder(Root.get(), "F");
    TTestItem* A = AddTestItem(F, "a");
    TTestItem* B = AddTestItem(Root.get(), "b");
    TKCItemList All;
    Root->CollectInto(All);
    // Each container comes before its content, and the content of F before its sibling B.
    EXPECT_EQ(All, (TKCItemList{Root.get(), F, A, B}));
    TStringList Names;
    // The text version lists the direct children alone, without the root or A, and keeps each item
    // as the object beside its name.
    Root->CollectInto(Names);
    EXPECT_EQ(Names.Text(), "F\r\nb\r\n");
    EXPECT_EQ(Names.Objects(1), B);

    A->SetSelected(true, false);
    Root->SetSelected(true, false);
    // B is not selected but is in the list beforehand, which shows what the last argument does:
    // true appends to the list, false empties it first.
    TKCItemList Sel{B};
    CollectSelected(Root.get(), Sel, true);
    EXPECT_EQ(Sel, (TKCItemList{B, Root.get(), A}));
    CollectSelected(Root.get(), Sel, false);
    EXPECT_EQ(Sel, (TKCItemList{Root.get(), A}));

    Root->SetName("Shared");
    Root->PropagateProperty(TKCItem::piName, nullptr); // only related classes copy
    EXPECT_EQ(F->GetName(), "Shared");
    EXPECT_EQ(B->GetName(), "b");
    // With a class given, the name goes to every descendant of that class; all items derive from
    // TKCItem, so A and B are reached too.
    Root->PropagateProperty(TKCItem::piName, &TKCItem::ClassInfo);
    EXPECT_EQ(A->GetName(), "Shared");
    EXPECT_EQ(B->GetName(), "Shared");
}

TEST_F(ContainerTest, AncestryAndNewCodes)
{
    auto Root = NewRoot("R", 1);
    TTestFolder* F = AddFolder(Root.get(), "F", 2);
    TTestItem* A = AddTestItem(F, "a", 3);
    EXPECT_TRUE(Root->IsAncestorOf(A, false));
    EXPECT_FALSE(F->IsAncestorOf(Root.get(), true));
    // Renewing the root's code renews those of the whole subtree, so nothing may go on using the
    // old codes 1, 2 and 3.
    Root->NewUniqueCode();
    EXPECT_NE(A->GetUniqueCode(), 3);
    EXPECT_NE(F->GetUniqueCode(), 2);
    EXPECT_NE(Root->GetUniqueCode(), A->GetUniqueCode());
    F->SetDepth(5);
    // A depth is passed down: F gets 5, so its child A becomes 6.
    EXPECT_EQ(A->GetDepth(), 6);
}

} // namespace
