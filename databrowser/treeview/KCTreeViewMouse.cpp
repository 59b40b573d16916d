// The tree view's mouse handling and drag and drop: presses select, expand and arm drags; a
// move past 15 pixels starts the drag; drops move or copy the dragged items.

#include "databrowser/treeview/KCTreeView.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/control/KCConfigManager.h"
#include "appframework/control/KProcessGate.h"
#include "appframework/paint/KScrollbar.h"
#include "itemframework/menus/DragKCIObject.h"
#include "itemframework/items/KC.h"
#include "itemframework/records/KCCopyManager.h"
#include "platform/widgets/QtInput.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <cstdlib>

namespace {

// One mouse for all views: a press that armed a drag, and a pressed quickbar cell.
bool DragArmed = false;
// Set by a press on the quickbar and cleared by the release. While it is set, DoMouseMove frames a
// newly hot cell as pressed.
bool ButtonPressed = false;

TKCConfigManager* Config()
{
    return TKCConfigManager::Instance();
}

// Tells whether the container accepts children of the item's class. A null on either side gives
// false, so DragOver can pass a target without a container or owner.
bool Lists(const TKC* Container, const TKCItem* Item)
{
    return Container && Item && Container->IndexOfChildCode(Item->ClassCode()) >= 0;
}

// Null for a drag that carries something other than items, and for a null source, so callers need
// only one test.
TKDragKCIObject* ItemDrag(TDragControlObject* Source)
{
    return dynamic_cast<TKDragKCIObject*>(Source);
}

} // namespace

// ---- filters ----

void TKCTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    // A right click never changes the selection: the popup acts on the current one.
    if (Button != mbLeft || Roots.empty())
        return;
    // While the process gate is busy, the press is not passed on, so it can neither change the
    // selection nor arm a drag.
    if (TKProcessGate* G = TKProcessGate::AccessInstance(0); G && G->GetBusy())
        return;
    TScrollingPaintPanel::MouseDown(Button, Shift, X, Y);
}

void TKCTreeView::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    if (!Roots.empty())
        TScrollingPaintPanel::MouseMove(Shift, X, Y);
}

void TKCTreeView::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    // During a drag the release is not handled as a click; DoEndDrag or DragCanceled resets the
    // state instead.
    if (!Dragging && !Roots.empty())
        TScrollingPaintPanel::MouseUp(Button, Shift, X, Y);
}

// ---- mouse hooks ----

void TKCTreeView::DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                              int32_t Y)
{
    // Kept as the starting point from which DoMouseMove measures the drag distance.
    MouseDownPoint = Point(X, Y);
    // A press on the quickbar selects nothing and arms no drag. Its command runs on release, and
    // only if a cell is still hot then, so sliding off the bar cancels it.
    if (FShowQuickbar && X >= 1 && X <= QuickbarWidth() && Y >= 1 && Y <= Height()) {
        if (!HotCell.IsEmpty())
            Draw3DFrame(Canvas(), HotCell, false, false);
        ButtonPressed = true;
        return;
    }
    TScrollingPaintPanel::DoMouseDown(Sender, Button, Shift, X, Y);
    // The base class may have given the press to a scroll bar, in which case it must not select a
    // row as well.
    if (GetBarCaptured())
        return;
    bool cell = false;
    TKCItem* Item = ItemAt(X, Y, cell);
    // A press that ItemAt reports as a cell hit is handled as a click at once and cannot begin a
    // drag.
    DragArmed = Item && !Item->HasOption(ioNoDrag) && !cell;
    if (DragArmed && Item->IsSelected())
        DeferredClick = true; // a multiple selection stays as it is, so it can be dragged
    else
        ClickAt(Shift, X, Y);
}

void TKCTreeView::DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y)
{
    // A scroll bar being dragged keeps the mouse, so crossing the quickbar meanwhile lights no
    // cell.
    if (GetVertScrollBar().IsDragging() || GetHorzScrollBar().IsDragging()) {
        TScrollingPaintPanel::DoMouseMove(Sender, Shift, X, Y);
        return;
    }
    if (FShowQuickbar && X >= 1 && X <= QuickbarWidth() && Y >= 1 && Y <= Height()) {
        const int32_t count = int32_t(QuickbarEntries.size());
        bool inCell = false;
        if (SmallImages && QuickbarImages && CellHeight > 0 && Y < count * CellHeight + 3 && Y >= 3) {
            // Cells start 3 pixels from the top. With a cell height of 20 and three entries, Y =
            // 45 gives (45 - 3) / 20 = 2, whose rectangle runs from 43 to 63.
            const int32_t i = (Y - 3) / CellHeight;
            if (i >= 0 && i < count) {
                inCell = true;
                const TRect r = Rect(3, i * CellHeight + 3, CellWidth + 3, (i + 1) * CellHeight + 3);
                if (!(r == HotCell))
                    ClearHotCell();
                // Bits 8 to 12 of an entry hold its command, and 31 marks a separator. A separator
                // never becomes hot, so a release over it runs nothing.
                const bool separator = ((QuickbarEntries[size_t(i)] >> 8) & 0x1F) == 31;
                if (separator) {
                    ClearHotCell();
                } else if (HotCell.IsEmpty()) {
                    HotCell = r;
                    Draw3DFrame(Canvas(), HotCell, !ButtonPressed, false);
                    if (FShowQuickbarHints && size_t(i) < QuickbarHints.size())
                        if (THintWindow* H = GetHintWindow()) {
                            const std::string& hint = QuickbarHints[size_t(i)];
                            TRect hr = H->CalcHintRect(200, hint);
                            // The hint window is placed in screen coordinates, just right of the
                            // cell, and the calculated rectangle supplies its width and height.
                            const QPoint p = mapToGlobal(QPoint(HotCell.Right + 1, HotCell.Top));
                            hr = Rect(p.x(), p.y(), p.x() + hr.Right, p.y() + hr.Bottom);
                            H->ActivateHint(hr, hint);
                            setToolTip(QString());
                        }
                }
            }
        }
        if (!inCell)
            ClearHotCell();
    } else {
        ClearHotCell();
        // The distance must exceed 15 pixels on at least one axis. From a press at (100, 100),
        // moving to (115, 115) does nothing, while (116, 100) starts the drag.
        if (DragArmed && AllowDragAndDrop &&
            (std::abs(X - MouseDownPoint.X) > 15 || std::abs(Y - MouseDownPoint.Y) > 15)) {
            MouseDownPoint = Point(X, Y);
            // Set before the drag starts, so that MouseUp already ignores a release that arrives
            // while it runs.
            Dragging = true;
            DoStartDrag();
            return;
        }
    }
    TScrollingPaintPanel::DoMouseMove(Sender, Shift, X, Y);
}

void TKCTreeView::DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                            int32_t Y)
{
    DragArmed = false;
    ButtonPressed = false;
    if (!HotCell.IsEmpty()) {
        // Reverses the cell calculation of DoMouseMove: a top of 43 with height 20 gives index 2.
        // It must be read before ClearHotCell empties the rectangle.
        const int32_t i = CellHeight > 0 ? (HotCell.Top - 3) / CellHeight : -1;
        ClearHotCell();
        if (i >= 0 && size_t(i) < QuickbarEntries.size()) {
            // The entry packs the command in bits 8 to 12 and an argument from bit 15 up. For
            // example, 0x18500 gives command 5 with argument 3.
            const uint32_t e = QuickbarEntries[size_t(i)];
            RunQuickbarCommand(int32_t((e >> 8) & 0x1F), QuickbarHints[size_t(i)], Shift,
                               int32_t(e >> 15));
        }
    } else if (DeferredClick) {
        // This is the click that DoMouseDown put off on an already selected item. No drag came of
        // it, so it now takes effect.
        DeferredClick = false;
        ClickAt(Shift, X, Y);
    }
    ClearHotCell();
    TScrollingPaintPanel::DoMouseUp(Sender, Button, Shift, X, Y);
}

void TKCTreeView::DoMouseLeave(QObject* Sender)
{
    ClearHotCell();
    TScrollingPaintPanel::DoMouseLeave(Sender);
}

// The hint is closed even when no cell is hot. The frame is erased by drawing it again in the face
// colour with a clear brush, which leaves the picture inside untouched.
void TKCTreeView::ClearHotCell()
{
    if (THintWindow* H = GetHintWindow())
        H->ReleaseHandle();
    if (!HotCell.IsEmpty()) {
        TCanvas& C = Canvas();
        C.Pen = TPen{clBtnFace, 1, psSolid, pmCopy};
        C.Brush = TBrush{clBtnFace, bsClear, nullptr};
        C.Rectangle(HotCell);
        HotCell = TRect();
        setToolTip(QString());
    }
}

void TKCTreeView::contextMenuEvent(QContextMenuEvent* Event)
{
    if (!FUsePopupMenu || !FPopupMenu) {
        TScrollingPaintPanel::contextMenuEvent(Event);
        return;
    }
    // The entries must match the current selection before the menu opens, since exec returns only
    // once it has closed.
    UpdatePopup();
    FPopupMenu->exec(Event->globalPos());
}

// ---- drag and drop ----

void TKCTreeView::DoStartDrag()
{
    // A press that became a drag is no click: no release after it (the drag's own, where Qt
    // hands it on after the drop, or that of the next click) may replay it.
    DeferredClick = false;
    // The drag object is shared, so the items of an earlier drag are cleared before the current
    // selection is added.
    TKDragKCIObject* D = TKDragKCIObject::Instance();
    D->Control = this;
    D->ClearItems();
    for (TKCItem* I : GetSelection())
        D->AddItem(I);
    D->Dropped = false;
    // A handler that is set takes over the whole drag. DoEndDrag is not called on this path, and
    // Dragging stays set until DoEndDrag or DragCanceled runs.
    if (ExecuteDrag) {
        ExecuteDrag(this);
        return;
    }
    D->Execute(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    DoEndDrag();
}

// Decides whether and how a drop at this point would work. The results stay in DropTarget,
// DropAllowed, InsertBefore, CopyHeld and ShiftHeld, and DragDrop acts on those without looking at
// its own coordinates.
void TKCTreeView::DragOver(TDragControlObject* Source, int32_t X, int32_t Y, TShiftState Shift,
                           bool& Accept)
{
    Accept = false;
    if (DropTarget) {
        DropTarget = nullptr;
        RepaintView();
    }
    TKDragKCIObject* D = ItemDrag(Source);
    if (!D)
        return;
    // When the drag arrives from another tree view, that view's target mark is removed, so only
    // one view shows a target.
    if (auto* Other = qobject_cast<QWidget*>(D->TargetView.data()); Other && Other != this)
        if (auto* V = dynamic_cast<TKCTreeView*>(Other); V && V->DropTarget) {
            V->DropTarget = nullptr;
            V->RepaintView();
        }
    D->TargetView = this;

    TKCItem* T = ItemAt(X, Y);
    TKC* TO = T ? T->GetOwner() : nullptr;
    TKCItem* F = D->ItemCount() > 0 ? D->GetItem(0) : nullptr;
    TKC* FO = F ? F->GetOwner() : nullptr;
    TKCConfigManager* C = Config();
    CopyHeld = (Shift & ssCtrl) != 0;
    ShiftHeld = (Shift & ssShift) != 0;
    DropTarget = T;
    DropAllowed = false;
    // The first dragged item stands for all of them here. A copy needs no right to move and no
    // owner, but neither a copy nor a move may land on one of the dragged items.
    MoveCandidate = F && T && !D->Contains(T) && (CopyHeld || (FO && C->CanMoveItem(F)));
    // A container moved into its own subtree would hang under itself, cut off from the tree.
    if (MoveCandidate && !CopyHeld)
        for (int32_t i = 0; i < D->ItemCount(); ++i)
            if (TKC* K = D->GetItem(i)->AsContainer(); K && K->IsAncestorOf(T, false))
                MoveCandidate = false;
    if (MoveCandidate) {
        TKC* TK = T->AsContainer();
        const bool IntoT = TK && Lists(TK, F) && T != F;
        const bool IntoTO = TO && Lists(TO, F) && TO != F;
        // Within one owner, a plain move onto an item that is no container changes the order.
        // Shift makes a container count as such a neighbour too, instead of as a place to drop
        // into.
        const bool Reorder = !CopyHeld && (!TK || ShiftHeld) && TO && FO && TO == FO;
        const bool Beside = TO && ((Reorder && C->CanSortItem(TO)) ||
                                   (!Reorder && (ShiftHeld || !TK) && C->CanSortItem(TO) && IntoTO));
        // Without Shift, a container that takes the item's class receives it. Copying onto an item
        // that is no container adds to that item's owner instead.
        const bool Into = !Reorder && ((!TK && CopyHeld && TO && C->CanAddTo(TO) && IntoTO) ||
                                       (TK && !ShiftHeld && C->CanAddTo(TK) && IntoT));
        Accept = DropAllowed = Beside || Into;
        if (Accept) {
            // Dragging index 4 onto index 1 of the same owner inserts before the target, dragging
            // 1 onto 4 inserts after it. Coming from another owner, it is always before.
            InsertBefore = TO && FO && (TO != FO || TO->IndexOf(T) < TO->IndexOf(F));
            RepaintView();
        }
    }
    const int32_t pos = VertPos();
    // Within one row height of the top or bottom edge, each call scrolls by one row, even where a
    // drop is not allowed.
    if (Y <= RowHeight && pos > 0) {
        SetVertPos(pos - RowHeight);
        RepaintView();
    } else if (Y >= Height() - RowHeight && pos < GetVertScrollBar().Max) {
        SetVertPos(pos + RowHeight);
        RepaintView();
    }
}

void TKCTreeView::DragDrop(TDragControlObject* Source, int32_t X, int32_t Y)
{
    TKDragKCIObject* D = ItemDrag(Source);
    if (!D || !DropTarget || !DropAllowed || D->ItemCount() == 0)
        return;
    TKCItemList Items;
    // The items are copied into a local list first, so changing the tree does not disturb the
    // loops below.
    for (int32_t i = 0; i < D->ItemCount(); ++i)
        Items.push_back(D->GetItem(i));
    TKCItem* T = DropTarget;
    TKC* TK = T->AsContainer();
    TKC* TO = T->GetOwner();
    const bool intoT = TK && !ShiftHeld;
    if (CopyHeld) {
        TKC* Dest = intoT ? TK : TO;
        if (!Dest)
            return;
        const int32_t k = intoT ? TK->GetCount() : TO->IndexOf(T) + (InsertBefore ? 0 : 1);
        TKCCopyManager* M = TKCCopyManager::Instance();
        M->Copy(Items, TKCCopyManager::cmWithChildren);
        // The pasted children are expected at the end, from the old count m onwards.
        const int32_t m = Dest->GetCount();
        M->Paste(TKCItemList{Dest}, TKCCopyManager::pmAsChildren);
        // Nothing needs moving when the drop position is already the end, as it is when dropping
        // into a container. Otherwise each new child moves up to k, which leaves the indexes of
        // those after it unchanged.
        if (m > k)
            for (int32_t i = m; i < Dest->GetCount(); ++i)
                Dest->MoveChild(Dest->GetItem(i), k);
    } else {
        TKCItem* F = Items.front();
        const bool Other = intoT || F->GetOwner() != TO;
        TKC* Dest = intoT ? TK : TO;
        if (!Dest)
            return;
        const int32_t k = intoT ? TK->GetCount() : TO->IndexOf(T);
        for (size_t i = 0; i < Items.size(); ++i) {
            TKCItem* I = Items[i];
            int32_t j = k + int32_t(i);
            // Keeps a sibling position within the owner: with five children and k = 4, the second
            // item would get 5 and is set back to 4.
            if ((ShiftHeld || !Other) && TO && j > TO->GetCount() - 1)
                j = TO->GetCount() - 1;
            // The item leaves its old owner before it enters the new one, so it is never listed
            // under both. It is used again right after RemoveChild, so it has to survive the
            // removal.
            if (Other) {
                if (TKC* Old = I->GetOwner())
                    Old->RemoveChild(I, false);
                Dest->InsertChild(I, j, true);
            } else {
                TO->MoveChild(I, j);
            }
        }
    }
    D->Dropped = true;
    InvalidateRows();
    BuildQuickbar();
}

void TKCTreeView::DoEndDrag()
{
    DragArmed = false;
    Dragging = false;
    DeferredClick = false;
    DropAllowed = false;
    MoveCandidate = false;
    ShiftHeld = false;
    CopyHeld = false;
    DropTarget = nullptr;
    if (TKDragKCIObject* D = TKDragKCIObject::AccessInstance(0)) {
        auto* Other = dynamic_cast<TKCTreeView*>(D->TargetView.data());
        // Cleared before the other view's DoEndDrag is called. That call then finds no target
        // view, so the two cannot call each other endlessly.
        D->TargetView = nullptr;
        if (Other && Other != this)
            Other->DoEndDrag();
    }
    RepaintView();
}

void TKCTreeView::DragCanceled()
{
    DragArmed = false;
    Dragging = false;
    DeferredClick = false;
    DropTarget = nullptr;
    RepaintView();
}

void TKCTreeView::dragEnterEvent(QDragEnterEvent* Event)
{
    // Any item drag may enter; whether a given position takes it is decided on each move.
    if (!ItemDrag(TDragControlObject::FromMimeData(Event->mimeData()))) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
}

void TKCTreeView::dragMoveEvent(QDragMoveEvent* Event)
{
    bool accept = false;
    const QPoint p = Event->position().toPoint();
    DragOver(TDragControlObject::FromMimeData(Event->mimeData()), p.x(), p.y(),
             ShiftStateFromQt(Event->modifiers()), accept);
    if (accept) {
        // Reports the action a drop would perform, so the drag cursor can show copy or move.
        Event->setDropAction(CopyHeld ? Qt::CopyAction : Qt::MoveAction);
        Event->accept();
    } else {
        Event->ignore();
    }
}

void TKCTreeView::dragLeaveEvent(QDragLeaveEvent* Event)
{
    // Without a target, DragDrop does nothing until a later DragOver sets one.
    if (DropTarget) {
        DropTarget = nullptr;
        RepaintView();
    }
    Event->accept();
}

void TKCTreeView::dropEvent(QDropEvent* Event)
{
    const QPoint p = Event->position().toPoint();
    TDragControlObject* Source = TDragControlObject::FromMimeData(Event->mimeData());
    // Relies on the verdict of the last DragOver.
    if (!DropAllowed) {
        Event->ignore();
        return;
    }
    DragDrop(Source, p.x(), p.y());
    // Uses the Ctrl state from that same DragOver, not the one at release, so the reported action
    // matches what DragDrop did.
    Event->setDropAction(CopyHeld ? Qt::CopyAction : Qt::MoveAction);
    Event->accept();
}
