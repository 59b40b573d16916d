/*
 * Walks small item trees with the two travelers and checks the order in which items come up.
 * CreateTraveler gives one that can filter by visibility, expansion and depth and can step back,
 * while TKCFastTraveler is the plain pre-order walk without these filters. Both stand on the first
 * item once created, and the usual loop is IsDone, GetCurrent, Next. The tests call Start again
 * after changing a filter, so that the walk begins afresh under it.
 */
#include "ItemTestFixture.h"
#include "TestItems.h"

#include "itemframework/KCTraveler.h"

#include <gtest/gtest.h>

namespace {

// Root [A [a1 [x]], H (hidden) [h1], B [b1], C]
class TravelerTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        Root = NewRoot("Root");
        A = AddFolder(Root.get(), "A");
        a1 = AddFolder(A, "a1");
        x = AddTestItem(a1, "x");
        H = static_cast<TTestFolder*>(Root->CreateChild(510, -1, true));
        H->SetName("H");
        B = AddFolder(Root.get(), "B");
        AddTestItem(B, "b1");
        AddTestItem(Root.get(), "C");
    }
    void TearDown() override
    {
        Root.reset();
        ItemTest::TearDown();
    }
    // Puts a hidden item named H in the place of the folder H.
    void HideH()
    {
        // RemoveChild with false only detaches the folder, so it is deleted by hand. The member H
        // dangles from then on, and tests that call this refer to the new item by name. Index 1
        // puts that item between A and B.
        Root->RemoveChild(H, false);
        delete H;
        auto* Hid = static_cast<TTestItem*>(Root->CreateChild(502, 1, true));
        Hid->SetName("H");
    }
    // Uses the traveler up: it begins at the current item and leaves the walk done, so Start is
    // needed before walking again.
    static std::vector<std::string> Walk(IKCTraveler& T)
    {
        std::vector<std::string> R;
        for (; !T.IsDone(); T.Next())
            R.push_back(T.GetCurrent()->GetName());
        return R;
    }

    // Owns the whole tree. The plain pointers below are borrowed and end with it.
    std::unique_ptr<TTestFolder> Root;
    TTestFolder *A = nullptr, *a1 = nullptr, *H = nullptr, *B = nullptr;
    TTestItem* x = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(TravelerTest, EmptyRootGivesAnEmptyWalk)
{
    auto Empty = NewRoot("E");
    auto T = CreateTraveler(Empty.get());
    EXPECT_TRUE(T->IsDone());
    EXPECT_TRUE(T->IsFirst());
    EXPECT_EQ(T->GetCurrent(), nullptr);
    // Start returns true when there is nothing to walk, and a null root counts as such.
    EXPECT_TRUE(T->Start(Empty.get()));
    EXPECT_TRUE(T->Start(nullptr));
    TKCFastTraveler F(nullptr);
    EXPECT_TRUE(F.IsDone());
}

TEST_F(TravelerTest, PreOrderWithAndWithoutVisibleOnly)
{
    HideH();
    auto T = CreateTraveler(Root.get());
    EXPECT_TRUE(T->GetVisibleOnly());
    EXPECT_FALSE(T->IsFirst()); // set only for an empty walk, or by Prior at the first item
    EXPECT_EQ(Walk(*T), (Names{"A", "a1", "x", "B", "b1", "C"}));
    T->SetVisibleOnly(false);
    T->Start(Root.get());
    EXPECT_EQ(Walk(*T), (Names{"A", "a1", "x", "H", "B", "b1", "C"}));

    TKCFastTraveler F(Root.get());
    Names Fast;
    for (; !F.IsDone(); F.Next())
        Fast.push_back(F.GetCurrent()->GetName());
    EXPECT_EQ(Fast, (Names{"A", "a1", "x", "H", "B", "b1", "C"}));
}

TEST_F(TravelerTest, HiddenFirstChildAndAllHidden)
{
    auto R = NewRoot("R");
    R->CreateChild(502, -1, true)->SetName("h0");
    AddTestItem(R.get(), "v");
    auto T = CreateTraveler(R.get());
    // The hidden first child is passed over on creation, before Next is called.
    EXPECT_EQ(T->GetCurrent()->GetName(), "v");

    auto AllHidden = NewRoot("AH");
    AllHidden->CreateChild(502, -1, true);
    AllHidden->CreateChild(502, -1, true);
    EXPECT_TRUE(CreateTraveler(AllHidden.get())->IsDone());
}

TEST_F(TravelerTest, NoDescendAndExpandedOnly)
{
    auto T = CreateTraveler(Root.get());
    T->SetNoDescend(true);
    T->Start(Root.get());
    EXPECT_EQ(Walk(*T), (Names{"A", "H", "B", "C"}));

    T->SetNoDescend(false);
    T->SetExpandedOnly(true);
    // With expanded items only, a collapsed root leaves nothing to visit, so Start reports an
    // empty walk.
    EXPECT_TRUE(T->Start(Root.get())); // the root itself is collapsed
    Root->SetExpanded(true, false, false);
    A->SetExpanded(true, false, false);
    T->Start(Root.get());
    // An item is listed when its parent is expanded, whatever its own state. So a1 appears under
    // A, but x is left out because a1 is collapsed, and so is b1 under B.
    EXPECT_EQ(Walk(*T), (Names{"A", "a1", "H", "B", "C"}));

    TKCFastTraveler F(Root.get());
    F.MoveTo(x);
    EXPECT_EQ(F.GetCurrent(), x); // the plain walk ignores expansion
}

TEST_F(TravelerTest, SkipChildrenSkipAndMoveTo)
{
    auto T = CreateTraveler(Root.get());
    EXPECT_EQ(T->GetCurrent(), A);
    T->SkipChildren();
    EXPECT_EQ(T->GetCurrent(), H);
    // Two steps on from H: the first reaches B, the second its child b1. Skipping further than the
    // walk goes, as below, simply ends it.
    T->Skip(2);
    EXPECT_EQ(T->GetCurrent()->GetName(), "b1");
    T->Skip(100);
    EXPECT_TRUE(T->IsDone());
    T->Start(Root.get());
    T->MoveTo(x);
    EXPECT_EQ(T->GetCurrent(), x);
    EXPECT_EQ(T->GetRoot(), Root.get());
    // With nothing beneath x, this acts like Next: a1 and A have no further children, so the walk
    // climbs to the root and goes on with H.
    T->SkipChildren(); // x has no subtree
    EXPECT_EQ(T->GetCurrent(), H);
    T->SkipToEnd();
    EXPECT_TRUE(T->IsDone());

    TKCFastTraveler F(Root.get());
    F.SkipChildren();
    EXPECT_EQ(F.GetCurrent(), H);
}

TEST_F(TravelerTest, PriorStepsBack)
{
    auto T = CreateTraveler(Root.get());
    T->Next();
    T->Next();
    EXPECT_EQ(T->GetCurrent(), x);
    T->Prior();
    EXPECT_EQ(T->GetCurrent(), a1);
    T->Next();
    EXPECT_EQ(T->GetCurrent(), x); // the walk goes on from where Prior left it
    T->Prior();
    T->Prior();
    EXPECT_EQ(T->GetCurrent(), A);
    // Reaching the first item does not set the flag. Only the next Prior, which finds nothing
    // before A, sets it and stays on A.
    EXPECT_FALSE(T->IsFirst());
    T->Prior();
    EXPECT_EQ(T->GetCurrent(), A);
    EXPECT_TRUE(T->IsFirst());
}

TEST_F(TravelerTest, ShortcutBeforeItsTargetDoesNotLoop)
{
    auto R = NewRoot("R");
    auto* S = static_cast<TTestShortcut*>(R->CreateChild(520, -1, true));
    S->SetName("S");
    TTestItem* X = AddTestItem(R.get(), "X");
    // The target is a later sibling of the shortcut. If the walk went on from the target's place
    // after visiting it, X could come up twice or without end. Each item is expected once.
    S->Target = X;
    AddTestItem(R.get(), "Y");
    auto T = CreateTraveler(R.get());
    EXPECT_EQ(Walk(*T), (Names{"S", "X", "Y"}));
    TKCFastTraveler F(R.get());
    F.Next();
    F.Next();
    EXPECT_EQ(F.GetCurrent()->GetName(), "Y");
}

TEST_F(TravelerTest, FillItemStrings)
{
    HideH();
    TStringList S;
    S.Add("old");
    // This call picks out test items at any depth, adds them after the line already there and puts
    // the parent's name before each. The hidden H is left out.
    FillItemStrings(Root.get(), S, &TTestItem::ClassInfo, false, true, true);
    EXPECT_EQ(S.Text(), "old\r\na1:x\r\nB:b1\r\nRoot:C\r\n");
    // This one replaces the old lines, takes all classes but stays on the top level, and writes
    // bare names. Each line also carries its item as the object.
    FillItemStrings(Root.get(), S, nullptr, true, false, false);
    EXPECT_EQ(S.Text(), "A\r\nB\r\nC\r\n");
    EXPECT_EQ(S.Objects(0), A);
}

} // namespace
