// Roots, rows, hit tests and the selection rules of the tree view.

#include "TreeViewTestItems.h"

#include "appframework/paint/KScrollbar.h"
#include "itemframework/items/KC.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

TEST_F(TreeViewTest, RegisteringRefusesNilAndTwice)
{
    EXPECT_EQ(View->RegisterRoot(nullptr, true, false, false), -1);
    EXPECT_EQ(View->RegisterRoot(Root.get(), true, false, false), 0);
    EXPECT_EQ(View->RegisterRoot(Root.get(), true, false, false), -1);
    EXPECT_EQ(View->RootCount(), 1);
    EXPECT_EQ(View->IndexOfRoot(Root.get()), 0);
    EXPECT_EQ(View->FindRootOf(b11), Root.get());
    EXPECT_EQ(View->FindRootOf(nullptr), nullptr);
    EXPECT_FALSE(View->UnregisterRoot(A));
    EXPECT_TRUE(View->UnregisterRoot(Root.get()));
    EXPECT_EQ(View->RootCount(), 0);
}

TEST_F(TreeViewTest, RowsFollowExpansionHiddenItemsAndShownRoots)
{
    View->RegisterRoot(Root.get(), true, true, false);
    EXPECT_EQ(RowNames(), Names({"Root"}));
    Root->SetExpanded(true, true, false);
    EXPECT_EQ(RowNames(), Names({"Root", "A", "B", "c"}));
    B->SetExpanded(true, true, false);
    EXPECT_EQ(RowNames(), Names({"Root", "A", "B", "b1", "B1", "c"}));
    // A hidden item and its subtree give no row; a collapsed container hides its children
    // even when one of them is expanded.
    B1->SetExpanded(true, true, false);
    B->AddChildOfClass(&TTVHidden::ClassInfo);
    EXPECT_EQ(RowNames(), Names({"Root", "A", "B", "b1", "B1", "b11", "c"}));
    B->SetExpanded(false, true, false);
    EXPECT_EQ(RowNames(), Names({"Root", "A", "B", "c"}));

    // A second root follows the first; an unshown root gives no rows.
    auto Second = NewItem<TTVFolder>(nullptr, 2, "Second");
    Leaf(Second.get(), "s1");
    Second->SetExpanded(true, false, false);
    View->RegisterRoot(Second.get(), true, true, false);
    EXPECT_EQ(RowNames(), Names({"Root", "A", "B", "c", "Second", "s1"}));
    View->SetRootShown(View->GetRoot(0), false);
    EXPECT_EQ(RowNames(), Names({"Second", "s1"}));
    View->SetRootShown(View->GetRoot(0), true);

    // A root item that is hidden gives no rows, but its selected items still count.
    auto Hidden = NewItem<TTVFolder>(nullptr, 3, "Hidden root");
    View->ClearRoots(false);
    View->RegisterRoot(Root.get(), true, true, false);
    a1->SetSelected(true, false);
    View->SetRootShown(View->GetRoot(0), false);
    EXPECT_TRUE(View->GetSelection().empty());
    View->SetRootShown(View->GetRoot(0), true);
    EXPECT_EQ(SelectedNames(), Names({"a1"}));
}

TEST_F(TreeViewTest, ItemAtAndTheExpandCell)
{
    View->RegisterRoot(Root.get(), true, false, false);
    Root->SetExpanded(true, false, false);
    B->SetExpanded(true, false, false);
    View->InvalidateRows();
    // Rows: Root, A, B, b1, B1, c; a container's expand cell is the indent cell of its level.
    struct Case {
        int32_t X, Row;
        const char* Name;
        bool Cell;
    } Cases[] = {
        {0, 0, "Root", true},  {18, 0, "Root", true}, {19, 0, "Root", false},
        {5, 1, "A", false},    {20, 1, "A", true},    {36, 1, "A", true},
        {37, 1, "A", false},   {25, 3, "b1", false},  {40, 4, "B1", true},
        {200, 5, "c", false},
    };
    for (const Case& C : Cases) {
        bool cell = false;
        TKCItem* I = View->ItemAt(C.X, View->TopMargin + C.Row * View->RowHeight + 3, cell);
        ASSERT_NE(I, nullptr) << C.Name;
        EXPECT_EQ(I->GetName(), C.Name) << C.X;
        EXPECT_EQ(cell, C.Cell) << C.Name << " at " << C.X;
    }
    bool cell = true;
    EXPECT_EQ(View->ItemAt(10, View->TopMargin + 6 * View->RowHeight + 1, cell), nullptr);
    EXPECT_FALSE(cell);
    TRect R;
    View->GetItemRect(b1, R);
    EXPECT_EQ(R, Rect(0, 3 * 18, 300, 4 * 18));
    View->GetItemRect(b11, R);
    EXPECT_EQ(R, TRect());
    // No roots: nothing anywhere.
    View->ClearRoots(false);
    EXPECT_EQ(View->ItemAt(5, 5), nullptr);
}

TEST_F(TreeViewTest, ClickSelectRules)
{
    View->RegisterRoot(Root.get(), true, false, false);
    Root->SetExpanded(true, false, false);
    A->SetExpanded(true, false, false);
    B->SetExpanded(true, false, false);
    B1->SetExpanded(true, false, false);
    TTVFolder* A2 = Folder(A, "A2"); // a folder among A's leaves: another class
    A->MoveChild(A2, 1);             // A: a1, A2, a2, a3
    View->InvalidateRows();

    struct Step {
        const char* What;
        bool Toggle, Range;
        TKCItem* Item;
        Names Selected;
        bool Changed;
    };
    std::vector<Step> Steps = {
        {"plain", false, false, a2, {"a2"}, true},
        {"plain on the only selected row: the count starts again", false, false, a2, {"a2"},
         true},
        {"shift above spans from the first selected, its class only", false, true, a1,
         {"a1", "a2"}, true},
        {"shift below", false, true, a3, {"a1", "a2", "a3"}, true},
        {"ctrl on another class changes nothing", true, false, A2, {"a1", "a2", "a3"}, false},
        {"ctrl toggles off", true, false, a2, {"a1", "a3"}, true},
        {"ctrl on the same class adds", true, false, a2, {"a1", "a2", "a3"}, true},
        {"ctrl below the rows changes nothing", true, false, nullptr, {"a1", "a2", "a3"}, false},
        {"shift outside the owner's subtree: the first and later rows of its class", false, true,
         b1, {"a1", "a2", "a3"}, true},
        {"click below the rows clears", false, false, nullptr, {}, true},
        {"click below the rows with nothing selected", false, false, nullptr, {}, false},
        {"ctrl on empty selection adds any class", true, false, A2, {"A2"}, true},
        {"a root selected: shift acts as a plain click", false, false, Root.get(), {"Root"}, true},
        {"shift from a root", false, true, b11, {"b11"}, true},
    };
    for (const Step& S : Steps) {
        Changes.clear();
        Clicks.clear();
        View->ClickSelect(S.Toggle, S.Range, S.Item);
        EXPECT_EQ(SelectedNames(), S.Selected) << S.What;
        EXPECT_EQ(Changes.size(), S.Changed ? 1u : 0u) << S.What;
        EXPECT_EQ(Clicks.size(), S.Changed ? 0u : 1u) << S.What;
    }
}

TEST_F(TreeViewTest, SelectingExpandsTheOwnersAndTheRowsFollow)
{
    View->RegisterRoot(Root.get(), true, false, false);
    EXPECT_EQ(View->RowCount(), 1);
    View->ClickSelect(false, false, b11);
    EXPECT_TRUE(B1->IsExpanded());
    EXPECT_EQ(RowNames(), Names({"Root", "A", "B", "b1", "B1", "b11", "c"}));
}

TEST_F(TreeViewTest, CollapsingMovesTheSelectionAndCtrlCollapsesTheSubtree)
{
    View->RegisterRoot(Root.get(), true, false, false);
    View->ClickSelect(false, false, b11); // Root, A, B, b1, B1, b11, c
    // Expand cell of B (depth 1 below the root): x in 18..36.
    View->ClickAt(0, 20, RowY(2));
    EXPECT_FALSE(B->IsExpanded());
    EXPECT_EQ(SelectedNames(), Names({"B"}));
    // Ctrl on the expand box opens the whole subtree.
    B1->SetExpanded(false, false, false);
    View->ClickAt(ssCtrl, 20, RowY(2));
    EXPECT_TRUE(B->IsExpanded());
    EXPECT_TRUE(B1->IsExpanded());
    EXPECT_EQ(RowNames(), Names({"Root", "A", "B", "b1", "B1", "b11", "c"}));
    // A sealed container never expands.
    auto* S = static_cast<TKC*>(Root->AddChildOfClass(&TTVSealed::ClassInfo));
    S->AddChildOfClass(&TTVLeaf::ClassInfo);
    View->SetItemExpanded(S, true, false, false);
    EXPECT_FALSE(S->IsExpanded());
}

TEST_F(TreeViewTest, NextAndPreviousAcrossRoots)
{
    auto Second = NewItem<TTVFolder>(nullptr, 2, "Second");
    TKCItem* s1 = Leaf(Second.get(), "s1");
    auto Third = NewItem<TTVFolder>(nullptr, 3, "Third");
    View->RegisterRoot(Root.get(), true, false, false);
    View->RegisterRoot(Second.get(), true, true, false);
    View->RegisterRoot(Third.get(), true, false, false);
    Root->SetExpanded(true, false, false);
    A->SetExpanded(true, false, false);

    View->ClickSelect(false, false, a3);
    View->SelectNextItem(false);
    EXPECT_EQ(SelectedNames(), Names({"B"}));
    View->ClickSelect(false, false, c);
    View->SelectNextItem(true); // the end of the root, same class: nothing
    EXPECT_EQ(SelectedNames(), Names({"c"}));
    View->SelectNextItem(false); // on to the next shown root
    EXPECT_EQ(SelectedNames(), Names({"Second"}));
    View->SelectNextItem(false); // collapsed: no rows below it
    EXPECT_EQ(SelectedNames(), Names({"Third"}));
    Second->SetExpanded(true, false, false);
    View->ClickSelect(false, false, Second.get());
    View->SelectNextItem(false);
    EXPECT_EQ(SelectedNames(), Names({"s1"}));
    View->ClickSelect(false, false, a1);
    View->SelectNextItem(true);
    EXPECT_EQ(SelectedNames(), Names({"a2"}));

    View->SelectPrevItem(false);
    EXPECT_EQ(SelectedNames(), Names({"a1"}));
    View->SelectPrevItem(false);
    EXPECT_EQ(SelectedNames(), Names({"A"}));
    View->SelectPrevItem(true); // no earlier folder in the root: nothing
    EXPECT_EQ(SelectedNames(), Names({"A"}));
    View->SelectPrevItem(false);
    EXPECT_EQ(SelectedNames(), Names({"Root"}));
    View->SelectPrevItem(false); // the first root: nothing
    EXPECT_EQ(SelectedNames(), Names({"Root"}));
    // From a later root itself: the last row of the nearest earlier shown root.
    View->ClickSelect(false, false, Third.get());
    View->SetRootShown(View->GetRoot(1), false);
    View->SelectPrevItem(false);
    EXPECT_EQ(SelectedNames(), Names({"c"}));
    (void)s1;
}

// The root first in the selection with a row of its class below it: there is no row before the
// root, so the root alone is taken (or, by class, nothing moves).
TEST_F(TreeViewTest, PreviousFromARootSelectedWithARowOfItsClass)
{
    auto Earlier = NewItem<TTVFolder>(nullptr, 2, "Earlier");
    View->RegisterRoot(Earlier.get(), true, false, false);
    View->RegisterRoot(Root.get(), true, false, false);
    Root->SetExpanded(true, false, false);
    B->SetExpanded(true, false, false); // Earlier, Root, A, B, b1, B1, c
    struct {
        bool SameClass;
        Names Selected;
    } const Cases[] = {{false, {"Root"}}, {true, {"Root", "B1"}}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.SameClass);
        View->ClickSelect(false, false, Root.get());
        View->ClickSelect(true, false, B1); // a folder, as the root is
        ASSERT_EQ(SelectedNames(), Names({"Root", "B1"}));
        View->SelectPrevItem(C.SameClass);
        EXPECT_EQ(SelectedNames(), C.Selected);
    }
}

TEST_F(TreeViewTest, SelectGroupModes)
{
    View->RegisterRoot(Root.get(), true, false, false);
    TTVFolder* A2 = Folder(A, "A2");
    View->ClickSelect(false, false, a2);
    View->ClickSelect(true, false, c); // outside A: keeps its state
    View->SelectGroup(0);
    EXPECT_EQ(SelectedNames(), Names({"a1", "a2", "a3", "c"}));
    View->ClickSelect(false, false, a2);
    View->SelectGroup(1); // invert among A's children: the first unselected sets the class
    EXPECT_EQ(SelectedNames(), Names({"a1", "a3"}));
    View->ClickSelect(false, false, A2);
    View->SelectGroup(1);
    EXPECT_EQ(SelectedNames(), Names({"a1", "a2", "a3"}));
    View->ClickSelect(false, false, A);
    Changes.clear();
    View->SelectGroup(2);
    EXPECT_EQ(SelectedNames(), Names({"a1"}));
    EXPECT_EQ(Changes.size(), 1u);
    Changes.clear();
    View->SelectGroup(2); // a leaf has no subitem
    EXPECT_EQ(Changes.size(), 0u);
}

TEST_F(TreeViewTest, NotificationsRepaintAndAFreedRootUnregisters)
{
    View->RegisterRoot(Root.get(), true, false, false);
    Root->SetExpanded(true, true, false);
    EXPECT_EQ(View->RowCount(), 4);
    // A child added through the item model shows at once: the row cache is dropped.
    Leaf(Root.get(), "d");
    EXPECT_EQ(RowNames(), Names({"Root", "A", "B", "c", "d"}));
    delete c;
    EXPECT_EQ(RowNames(), Names({"Root", "A", "B", "d"}));
    // A notified selection change fires the event.
    Changes.clear();
    a1->SetSelected(true, true);
    EXPECT_EQ(Changes.size(), 1u);
    Root.reset();
    EXPECT_EQ(View->RootCount(), 0);
    EXPECT_EQ(View->RowCount(), 0);
}

TEST_F(TreeViewTest, SelectItemCollapsesRootsAndScrollsIntoView)
{
    View->RegisterRoot(Root.get(), true, false, false);
    for (int i = 0; i < 30; ++i)
        Leaf(A, "x" + std::to_string(i));
    Root->SetExpanded(true, false, false);
    B->SetExpanded(true, false, false);
    TKCItem* Last = A->GetItem(A->GetCount() - 1);
    View->SelectItem(Last, true, true);
    EXPECT_TRUE(B->IsExpanded()); // only the roots are collapsed first
    const int32_t row = View->RowOf(Last);
    const int32_t bottom = View->TopMargin + (row + 1) * View->RowHeight;
    EXPECT_EQ(View->GetVertScrollBar().GetPosition(), bottom - View->Height() + 8);
    View->SelectItem(a1, true, false);
    EXPECT_EQ(View->GetVertScrollBar().GetPosition(), View->TopMargin + 2 * View->RowHeight);
}

TEST_F(TreeViewTest, BackgroundTypeIsClampedAndPicksTheColour)
{
    View->SetColorBackGroundCustom(0x123456);
    View->SetColorBckGndType(5);
    EXPECT_EQ(View->GetColorBckGndType(), 2);
    EXPECT_EQ(View->GetBackgroundColor(), TColor(0x123456));
    View->SetColorBckGndType(1);
    EXPECT_EQ(View->GetBackgroundColor(), clBtnFace);
    View->SetColorBackGroundCustom(0x654321); // not the current type: no change
    EXPECT_EQ(View->GetBackgroundColor(), clBtnFace);
}

} // namespace
