// The tree view under real Qt mouse and drag events on the offscreen platform.

#include "TreeViewTestItems.h"

#include "appframework/paint/KScrollbar.h"
#include "itemframework/menus/DragKCIObject.h"
#include "itemframework/items/KC.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

// Sends Qt mouse and drag events to a tree view and checks the selection, the tree's children, the
// drag state, the quickbar and the scroll position that follow. The fixture expands one tree so
// that rows 0 to 9 have known places, and row numbers in the tests hold only until something is
// expanded, collapsed or added. The drop fixture builds on the mouse fixture and passes its items
// through one drag object shared by the whole process. That object and the view's drag state
// outlive a single event, so items are cleared before a drag is simulated and the drag is ended
// after it.
class TreeViewMouse : public TreeViewTest {
protected:
    void SetUp() override
    {
        TreeViewTest::SetUp();
        View->RegisterRoot(Root.get(), true, false, false);
        for (TKC* K : {static_cast<TKC*>(Root.get()), static_cast<TKC*>(A), static_cast<TKC*>(B),
                       static_cast<TKC*>(B1)})
            K->SetExpanded(true, false, false);
        // The containers were expanded directly on the items, so the cached rows are dropped by
        // hand before any test relies on these row numbers.
        View->InvalidateRows(); // Root, A, a1, a2, a3, B, b1, B1, b11, c
        // The handler only counts, so a test can go on sending plain events after a drag has
        // started.
        View->ExecuteDrag = [this](TKCTreeView*) { ++Drags; };
        Show();
    }
    void Press(int X, int Y, Qt::MouseButton Button = Qt::LeftButton,
               Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QTest::mousePress(View, Button, Mods, QPoint(X, Y));
    }
    void Release(int X, int Y, Qt::MouseButton Button = Qt::LeftButton,
                 Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QTest::mouseRelease(View, Button, Mods, QPoint(X, Y));
    }
    // A move with the left button held (or none).
    void Move(int X, int Y, bool Held = true)
    {
        // A move has no button that caused it, so the first button argument is none and the held
        // button goes into the second. The view can tell a drag from plain hovering by that second
        // value.
        QMouseEvent E(QEvent::MouseMove, QPointF(X, Y), View->mapToGlobal(QPointF(X, Y)),
                      Qt::NoButton, Held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(View, &E);
    }
    // Counts over the whole test and is not reset between steps, so later checks expect the
    // running total.
    int Drags = 0;
};

TEST_F(TreeViewMouse, PressOnASelectedRowReplaysAtRelease)
{
    View->ClickSelect(false, false, a1);
    View->ClickSelect(true, false, a2);
    // Row 2 is a1, one of two selected rows. Acting at the press would reduce the selection to a1
    // and make it impossible to drag both.
    Press(60, RowY(2));
    EXPECT_EQ(SelectedNames(), Names({"a1", "a2"})); // kept for a drag
    Release(60, RowY(2));
    EXPECT_EQ(SelectedNames(), Names({"a1"}));
    // A Ctrl press on an unselected row acts at once.
    Press(60, RowY(4), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(SelectedNames(), Names({"a1", "a3"}));
    Release(60, RowY(4), Qt::LeftButton, Qt::ControlModifier);
    // Shift spans.
    QTest::mouseClick(View, Qt::LeftButton, Qt::ShiftModifier, QPoint(60, RowY(3)));
    // The span starts at the first selected row, a1, and ends at the clicked a2, so a3 drops out
    // although it was selected before.
    EXPECT_EQ(SelectedNames(), Names({"a1", "a2"}));
}

TEST_F(TreeViewMouse, RightClickKeepsTheSelectionAndAltAdds)
{
    View->ClickSelect(false, false, a1);
    QTest::mouseClick(View, Qt::RightButton, Qt::NoModifier, QPoint(60, RowY(9)));
    EXPECT_EQ(SelectedNames(), Names({"a1"}));
    View->ClickSelect(false, false, B1);
    View->SetSelectAddedChild(false);
    // Row 9 is c, yet the new child goes into the selected B1, which grows from one child to two.
    // With SelectAddedChild off, B1 stays selected.
    QTest::mouseClick(View, Qt::LeftButton, Qt::AltModifier, QPoint(60, RowY(9)));
    EXPECT_EQ(B1->GetCount(), 2);
    EXPECT_EQ(SelectedNames(), Names({"B1"}));
}

// The two pixels above the first row belong to it, its expand cell included.
TEST_F(TreeViewMouse, TheTopMarginBelongsToTheFirstRow)
{
    ASSERT_EQ(View->TopMargin, 2);
    for (int Y : {0, 1}) {
        // Selecting a1 again in each round makes the click on Root a real change; clearing Changes
        // afterwards leaves just the click's own event to count.
        View->ClickSelect(false, false, a1);
        Changes.clear();
        QTest::mouseClick(View, Qt::LeftButton, Qt::NoModifier, QPoint(60, Y));
        EXPECT_EQ(SelectedNames(), Names({"Root"})) << "at y " << Y;
        EXPECT_EQ(Changes.size(), 1u) << "at y " << Y;
    }
    QTest::mouseClick(View, Qt::LeftButton, Qt::NoModifier, QPoint(5, 0));
    EXPECT_FALSE(Root->IsExpanded());
    EXPECT_EQ(RowNames(), Names({"Root"}));
}

TEST_F(TreeViewMouse, ExpandCellTogglesAndNeverArmsADrag)
{
    View->AllowDragAndDrop = true;
    Press(20, RowY(1)); // A's expand cell
    EXPECT_FALSE(A->IsExpanded());
    // 40 pixels is well past the drag distance, so the count stays 0 because of where the press
    // landed, not because the move was short.
    Move(60, RowY(1) + 40);
    EXPECT_EQ(Drags, 0);
    Release(60, RowY(1) + 40);
}

TEST_F(TreeViewMouse, DragArmsOnlyPastFifteenPixelsWithDragAndDrop)
{
    Press(60, RowY(2));
    Move(60, RowY(2) + 20);
    Release(60, RowY(2) + 20);
    EXPECT_EQ(Drags, 0); // not allowed

    View->AllowDragAndDrop = true;
    Press(60, RowY(2));
    // Each axis is measured by itself and must exceed 15. Here both differ by exactly 15, and no
    // drag starts although the diagonal is about 21 pixels. The next move, to x 76, differs by 16
    // and starts it.
    Move(75, RowY(2) + 15);
    EXPECT_EQ(Drags, 0);
    Move(76, RowY(2));
    EXPECT_EQ(Drags, 1);
    EXPECT_TRUE(View->IsDragging());
    TKDragKCIObject* D = TKDragKCIObject::Instance();
    ASSERT_EQ(D->ItemCount(), 1);
    EXPECT_EQ(D->GetItem(0), a1);
    EXPECT_EQ(D->Control, View);
    // Ends the drag before the button comes up, so the release and the next press do not meet a
    // view that is still dragging.
    View->DoEndDrag();
    Release(76, RowY(2));

    // An item that may not be dragged never arms.
    B->SetExpanded(false, true, false);
    TKCItem* L = Root->AddChildOfClass(&TTVLocked::ClassInfo);
    L->SetName("locked"); // Root, A, a1, a2, a3, B, c, locked
    Press(60, RowY(7));
    EXPECT_EQ(SelectedNames(), Names({"locked"}));
    Move(60, RowY(7) + 30);
    // Still 1 from the drag of a1: the locked item was selected by the press, but moving 30 pixels
    // added nothing.
    EXPECT_EQ(Drags, 1);
    Release(60, RowY(7) + 30);
}

TEST_F(TreeViewMouse, QuickbarFrameHintAndCommandOnRelease)
{
    Connect();
    View->ClickSelect(false, false, A);
    ASSERT_FALSE(View->GetQuickbarEntries().empty());
    const int q = View->QuickbarWidth();
    ASSERT_EQ(q, 24);
    // Cell 0 (Add Folder) lies at (3, 3)-(23, 23).
    Move(10, 10, false);
    // The strip is 24 wide and its cells are 20 by 20, starting at 3, so cell i covers y from 3 +
    // 20 * i.
    EXPECT_EQ(View->GetHotCell(), Rect(3, 3, 23, 23));
    THintWindow* H = View->GetHintWindow();
    ASSERT_NE(H, nullptr);
    EXPECT_TRUE(H->isVisible());
    EXPECT_EQ(H->Caption(), "Add Folder (+Ctrl to Add Multiple Items)");
    const int before = A->GetCount();
    Press(10, 10);
    EXPECT_EQ(A->GetCount(), before); // a quickbar click runs on release
    Release(10, 10);
    EXPECT_EQ(A->GetCount(), before + 1);
    EXPECT_TRUE(View->GetHotCell().IsEmpty());
    EXPECT_FALSE(H->isVisible());
    // The added child is selected.
    EXPECT_EQ(View->GetFirstSelected(), A->GetItem(A->GetCount() - 1));

    // A separator cell has no frame and no hint; leaving the strip clears the cell.
    View->ClickSelect(false, false, A);
    const auto& E = View->GetQuickbarEntries();
    size_t sep = 0;
    // Bits 8 to 12 of an entry hold a number, and 31 there marks a separator; 0x1F00, for example,
    // gives 31. If none is found, sep ends at the size and the assertion below stops the test
    // before a wrong cell is used.
    while (sep < E.size() && ((E[sep] >> 8) & 0x1F) != 31)
        ++sep;
    ASSERT_LT(sep, E.size());
    // Aims at the middle of the cell: for sep 2 this is y 3 + 40 + 10 = 53.
    Move(10, 3 + int(sep) * 20 + 10, false);
    EXPECT_TRUE(View->GetHotCell().IsEmpty());
    EXPECT_FALSE(H->isVisible());
    Move(10, 10, false);
    EXPECT_FALSE(View->GetHotCell().IsEmpty());
    Move(150, 10, false);
    EXPECT_TRUE(View->GetHotCell().IsEmpty());
}

// ---- drops ----

std::string Kids(const TKC* K)
{
    // Joins the names of the direct children in order with single blanks, the form the Children
    // column uses; no children give an empty string.
    std::string S;
    for (int32_t i = 0; i < K->GetCount(); ++i)
        S += (i ? " " : "") + K->GetItem(i)->GetName();
    return S;
}

class TreeViewDrop : public TreeViewMouse {
protected:
    // Drag-move then drop events at row Row; answers whether the move was accepted.
    bool DropAt(std::vector<TKCItem*> Items, int Y, Qt::KeyboardModifiers Mods)
    {
        TKDragKCIObject* D = TKDragKCIObject::Instance();
        // The drag object is a singleton, so items left by an earlier case would otherwise be
        // dropped along with these.
        D->ClearItems();
        for (TKCItem* I : Items)
            D->AddItem(I);
        // The events only borrow the MIME data, so it must live until the last of them has been
        // delivered.
        std::unique_ptr<QMimeData> Mime(D->CreateMimeData());
        // As Qt does: an enter, then the moves, then the drop.
        QDragEnterEvent Enter(QPoint(80, Y), Qt::CopyAction | Qt::MoveAction, Mime.get(),
                              Qt::LeftButton, Mods);
        QApplication::sendEvent(View, &Enter);
        QDragMoveEvent Over(QPoint(80, Y), Qt::CopyAction | Qt::MoveAction, Mime.get(),
                            Qt::LeftButton, Mods);
        QApplication::sendEvent(View, &Over);
        const bool accepted = Over.isAccepted();
        // A refused move gets no drop, so the tree must then keep its order.
        if (accepted) {
            QDropEvent Drop(QPointF(80, Y), Qt::CopyAction | Qt::MoveAction, Mime.get(),
                            Qt::LeftButton, Mods);
            QApplication::sendEvent(View, &Drop);
        }
        // Runs for refused moves too, so no drag state reaches the next case.
        View->DoEndDrag();
        return accepted;
    }
};

// Checks both the answer and the resulting order. Among siblings the side depends on where the
// dragged item lay: a1 dropped on a3 comes from above and lands after it, giving a2 a3 a1, while
// a3 dropped on a1 lands before it. An item from another owner has no such position and goes
// before the target.
TEST_F(TreeViewDrop, DropTable)
{
    // Each case on a fresh tree: Root{A{a1 a2 a3} B{b1 B1{b11}} c Box}, all expanded.
    struct Case {
        const char* What;
        std::vector<const char*> Drag;
        const char* Target; // none: empty space below the rows
        Qt::KeyboardModifiers Mods;
        bool Accepted;
        // The container whose children are compared; for a refused drop they show that nothing
        // moved.
        const char* Owner;
        const char* Children;
    } Cases[] = {
        {"into a container", {"a1"}, "B", Qt::NoModifier, true, "B", "b1 B1 a1"},
        {"onto a sibling below: after it", {"a1"}, "a3", Qt::NoModifier, true, "A", "a2 a3 a1"},
        {"onto a sibling above: before it", {"a3"}, "a1", Qt::NoModifier, true, "A", "a3 a1 a2"},
        {"shift onto a container sibling: beside it", {"A"}, "B", Qt::ShiftModifier, true, "Root",
         "B A c Box"},
        {"shift onto an item of another owner: before it", {"b1"}, "a2", Qt::ShiftModifier, true,
         "A", "a1 b1 a2 a3"},
        {"a container that does not list the class", {"A"}, "Box", Qt::NoModifier, false, "Root",
         "A B c Box"},
        {"the same with shift goes beside it (after: it lay above)", {"A"}, "Box",
         Qt::ShiftModifier, true, "Root", "B c Box A"},
        {"ctrl copies beside, in reverse order", {"a1", "a2"}, "c", Qt::ControlModifier, true,
         "Root", "A B a2 a1 c Box"},
        {"ctrl copies into a container at its end", {"a1", "a2"}, "B1", Qt::ControlModifier,
         true, "B1", "b11 a1 a2"},
        {"empty space", {"c"}, nullptr, Qt::NoModifier, false, "Root", "A B c Box"},
        {"a container into its own descendant", {"B"}, "B1", Qt::NoModifier, false, "B", "b1 B1"},
        {"a container beside its own descendant", {"B"}, "b11", Qt::ShiftModifier, false, "B1",
         "b11"},
        {"a copy into a descendant is fine", {"B"}, "B1", Qt::ControlModifier, true, "B1",
         "b11 B"},
        {"onto one of the dragged items", {"a1", "a2"}, "a2", Qt::NoModifier, false, "A",
         "a1 a2 a3"},
        {"an item that may not move", {"locked"}, "a1", Qt::NoModifier, false, "Root",
         "A B c Box locked"},
    };
    for (const Case& C : Cases) {
        View->ClearRoots(false);
        BuildTree();
        TKC* Box = static_cast<TKC*>(Root->AddChildOfClass(&TTVBox::ClassInfo));
        Box->SetName("Box");
        // Added for this one case, since an extra child would break the Root orders expected
        // elsewhere. The match is on the text of What, so both strings must change together.
        if (std::string(C.What) == "an item that may not move")
            Root->AddChildOfClass(&TTVLocked::ClassInfo)->SetName("locked");
        View->RegisterRoot(Root.get(), true, false, false);
        for (TKC* K : {static_cast<TKC*>(Root.get()), static_cast<TKC*>(A),
                       static_cast<TKC*>(B), static_cast<TKC*>(B1)})
            K->SetExpanded(true, false, false);
        View->InvalidateRows();
        std::vector<TKCItem*> Items;
        // Items are looked up by name because each case builds new ones, so the table cannot hold
        // pointers.
        for (const char* N : C.Drag)
            Items.push_back(Root->FindByName(N, true, true));
        const int Y = C.Target ? RowY(View->RowOf(Root->FindByName(C.Target, true, true)))
                               : RowY(View->RowCount() + 2);
        EXPECT_EQ(DropAt(Items, Y, C.Mods), C.Accepted) << C.What;
        auto* Owner = Root->FindByName(C.Owner, true, true)->AsContainer();
        EXPECT_EQ(Kids(Owner), C.Children) << C.What;
    }
}

TEST_F(TreeViewDrop, DraggingNearTheEdgesScrollsByOneRow)
{
    for (int i = 0; i < 40; ++i)
        Leaf(B1, "x" + std::to_string(i));
    QCoreApplication::processEvents(); // a paint sets the ranges
    View->repaint();
    // Far enough from the top for a full row's step up; the 40 added leaves give room below.
    View->GetVertScrollBar().SetPosition(100);
    TKDragKCIObject* D = TKDragKCIObject::Instance();
    D->ClearItems();
    D->AddItem(c);
    bool accept = false;
    View->DragOver(D, 80, 5, 0, accept);
    EXPECT_EQ(View->GetVertScrollBar().GetPosition(), 100 - 18);
    View->DragOver(D, 80, View->Height() - 5, 0, accept);
    View->DragOver(D, 80, View->Height() - 5, 0, accept);
    // One step up and two down from 100: 82, then 100, then 118. Each call near an edge moves by
    // one row of 18, even at an unchanged mouse position.
    EXPECT_EQ(View->GetVertScrollBar().GetPosition(), 100 + 18);
    View->DoEndDrag();
}

} // namespace
