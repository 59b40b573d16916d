#include "ItemTestFixture.h"
#include "TestItems.h"

#include "itemframework/items/KCTraveler.h"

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
        Root->RemoveChild(H, false);
        delete H;
        auto* Hid = static_cast<TTestItem*>(Root->CreateChild(502, 1, true));
        Hid->SetName("H");
    }
    static std::vector<std::string> Walk(IKCTraveler& T)
    {
        std::vector<std::string> R;
        for (; !T.IsDone(); T.Next())
            R.push_back(T.GetCurrent()->GetName());
        return R;
    }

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
    EXPECT_TRUE(T->Start(Root.get())); // the root itself is collapsed
    Root->SetExpanded(true, false, false);
    A->SetExpanded(true, false, false);
    T->Start(Root.get());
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
    T->Skip(2);
    EXPECT_EQ(T->GetCurrent()->GetName(), "b1");
    T->Skip(100);
    EXPECT_TRUE(T->IsDone());
    T->Start(Root.get());
    T->MoveTo(x);
    EXPECT_EQ(T->GetCurrent(), x);
    EXPECT_EQ(T->GetRoot(), Root.get());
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
    FillItemStrings(Root.get(), S, &TTestItem::ClassInfo, false, true, true);
    EXPECT_EQ(S.Text(), "old\r\na1:x\r\nB:b1\r\nRoot:C\r\n");
    FillItemStrings(Root.get(), S, nullptr, true, false, false);
    EXPECT_EQ(S.Text(), "A\r\nB\r\nC\r\n");
    EXPECT_EQ(S.Objects(0), A);
}

} // namespace

namespace {

// Root [Maps [Bay [Reef, ToMaps -> Maps], Links [Bay (a link to the folder, not owned)]],
//       Notes [n1], ToReef -> Reef, Last]
// The link makes a cycle through the child lists: Links lists Bay, and walking into it again
// would lead back to Reef and ToMaps for ever.
class TravelerCycleTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        Root = NewRoot("Root");
        Maps = AddFolder(Root.get(), "Maps");
        Bay = AddFolder(Maps, "Bay");
        Reef = AddTestItem(Bay, "Reef");
        AddShortcut(Bay, "ToMaps", Maps);
        Links = AddFolder(Maps, "Links");
        Links->InsertChild(Bay, -1, false);
        Notes = AddFolder(Root.get(), "Notes");
        AddTestItem(Notes, "n1");
        AddShortcut(Root.get(), "ToReef", Reef);
        AddTestItem(Root.get(), "Last");
    }
    void TearDown() override
    {
        Root.reset();
        ItemTest::TearDown();
    }
    TTestShortcut* AddShortcut(TKC* Parent, const std::string& Name, TKCItem* Target)
    {
        auto* S = static_cast<TTestShortcut*>(Parent->CreateChild(520, -1, true));
        S->SetName(Name);
        S->Target = Target;
        return S;
    }
    // At most 40 steps, so a walk that loops shows as a long list instead of hanging.
    template <class W> static Names Walk(W& T)
    {
        Names R;
        for (int Steps = 0; !T.IsDone() && Steps < 40; ++Steps, T.Next())
            R.push_back(T.GetCurrent()->GetName());
        return R;
    }

    std::unique_ptr<TTestFolder> Root;
    TTestFolder *Maps = nullptr, *Bay = nullptr, *Links = nullptr, *Notes = nullptr;
    TTestItem* Reef = nullptr;
};

// Every item once, in pre-order; a shortcut and a link are visited as entries of their list,
// and the walk goes on after them in that list.
const Names WholeWalk{"Maps", "Bay",   "Reef", "ToMaps", "Links",
                      "Bay",  "Notes", "n1",   "ToReef", "Last"};

TEST_F(TravelerCycleTest, BothWalkersVisitEachEntryOnceInPreOrder)
{
    auto T = CreateTraveler(Root.get());
    EXPECT_EQ(Walk(*T), WholeWalk);
    TKCFastTraveler F(Root.get());
    EXPECT_EQ(Walk(F), WholeWalk);
    // Below a folder only: the link inside it still leads nowhere else.
    T->Start(Maps);
    EXPECT_EQ(Walk(*T), (Names{"Bay", "Reef", "ToMaps", "Links", "Bay"}));
    F.Start(Links);
    EXPECT_EQ(Walk(F), (Names{"Bay"}));
}

TEST_F(TravelerCycleTest, SkippingAndStoppingEarly)
{
    auto T = CreateTraveler(Root.get());
    T->Next(); // Bay
    T->SkipChildren();
    EXPECT_EQ(T->GetCurrent()->GetName(), "Links");
    T->Next(); // the link to Bay
    ASSERT_EQ(T->GetCurrent(), Bay);
    T->SkipChildren();
    EXPECT_EQ(T->GetCurrent(), Notes);
    T->Skip(2); // n1, ToReef
    EXPECT_EQ(T->GetCurrent()->GetName(), "ToReef");
    T->Prior();
    EXPECT_EQ(T->GetCurrent()->GetName(), "n1");

    // Stopping early: the first visit of Reef, found through the walk, not the shortcut.
    T->Start(Root.get());
    T->MoveTo(Reef);
    EXPECT_EQ(T->GetCurrent(), Reef);
    EXPECT_EQ(T->GetCurrent()->GetOwner(), Bay);
    T->SkipToEnd();
    EXPECT_TRUE(T->IsDone());

    TKCFastTraveler F(Root.get());
    F.Next(); // Bay
    F.SkipChildren();
    EXPECT_EQ(F.GetCurrent()->GetName(), "Links");
    F.Next();
    ASSERT_EQ(F.GetCurrent(), Bay);
    EXPECT_EQ(F.GetContainer(), Links);
    F.SkipChildren();
    EXPECT_EQ(F.GetCurrent(), Notes);
    F.MoveTo(Reef); // not ahead any more: the walk runs out
    EXPECT_TRUE(F.IsDone());
}

TEST_F(TravelerCycleTest, OptionsOverTheCycle)
{
    auto T = CreateTraveler(Root.get());
    T->SetNoDescend(true);
    T->Start(Root.get());
    EXPECT_EQ(Walk(*T), (Names{"Maps", "Notes", "ToReef", "Last"}));
    T->SetNoDescend(false);
    T->SetExpandedOnly(true);
    Root->SetExpanded(true, false, false);
    Maps->SetExpanded(true, false, false);
    Links->SetExpanded(true, false, false);
    T->Start(Root.get());
    // Bay is collapsed: neither its own entry nor the link shows its children.
    EXPECT_EQ(Walk(*T), (Names{"Maps", "Bay", "Links", "Bay", "Notes", "ToReef", "Last"}));
}

} // namespace
