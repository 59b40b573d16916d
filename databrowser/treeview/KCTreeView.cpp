// The tree view's model side: registered roots, the rows that follow from the trees, hit tests,
// selection, expansion and the reaction to item changes.

#include "databrowser/treeview/KCTreeView.h"
#include "databrowser/treeview/KCTreeView_p.h"

#include "appframework/dialogs/KCheckListDlg.h"

#include "appframework/control/KCConfigManager.h"
#include "appframework/documents/KCFileIOManager.h"
#include "appframework/paint/KScrollbar.h"
#include "databrowser/mainwindow/KCEViewColorSchemeForm.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCTraveler.h"
#include "itemframework/items/KObserverManager.h"
#include "platform/graphics/Bitmap.h"

#include <QMenu>
#include <algorithm>

namespace {

// The observer callback's code: one per view class, so a view registers once per root.
const char ItemChangedCode = 0;

TKCConfigManager* Config()
{
    return TKCConfigManager::Instance();
}

// With a configuration manager its answer alone decides; the item's own ioNoExpand option counts
// only when Instance() gives no manager.
bool CanBrowse(TKCItem* Item)
{
    TKCConfigManager* C = Config();
    return C ? C->CanBrowseItem(Item) : !Item->HasOption(ioNoExpand);
}

} // namespace

// A root registered without TrackFiles never counts as modified. Otherwise one modified binding is
// enough, and an empty list of bindings gives false.
bool TTVRegisteredNode::IsModified() const
{
    if (!TrackFiles)
        return false;
    return std::any_of(FileItems.begin(), FileItems.end(),
                       [](const TKCFileIOManItem* F) { return F->GetModified(); });
}

TKCTreeView::TKCTreeView(QWidget* Owner) : TScrollingPaintPanel(Owner)
{
    SetScrollStyle(ssBoth);
    SmallChange = 15;
    LargeChange = 75;
    // The checker keeps the colours it is built with.
    FCheckerBitmap = std::make_unique<TBitmap>(8, 8);
    // The two checker colours must differ: a background of clBtnFace is paired with clWindow, any
    // other background with clBtnFace. Pixel (0,0) gets the background and (1,0) the other colour.
    const TColor other = FBackgroundColor == clBtnFace ? clWindow : clBtnFace;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            FCheckerBitmap->Canvas().SetPixel(x, y, (x + y) % 2 == 0 ? FBackgroundColor : other);
    setAcceptDrops(true);
    // The data views' "Apply Color Scheme" tools are run from here; they ask through this
    // dialog whether or not a property editor was ever made.
    InstallViewColorSchemeDialog();
}

TKCTreeView::~TKCTreeView()
{
    // The observer callbacks capture this, so they have to be deregistered before the view is
    // gone. No repaint is asked of a view that is being destroyed.
    ClearRoots(false);
}

// ---- roots ----

void TKCTreeView::ObserveRoot(TKC* Item, bool On)
{
    TKObserverManager* M = TKObserverManager::Instance();
    // Registering and deregistering each build their own callback object, so what the two have in
    // common is the address of ItemChangedCode, not the lambda.
    const TKObserverCallback cb(&ItemChangedCode,
                                [this](TKObservedItem* Subject, TKObservedItem* Sender,
                                       int32_t Flags) { ItemChanged(Subject, Sender, Flags); });
    if (On)
        M->RegisterObserver(this, Item, cb, 0x7AD, true);
    else
        M->DeregisterObserver(this, Item, cb);
}

// Answers the new root's index, or -1 for nullptr or a container that is already a root. The index
// holds only until an earlier root is unregistered, because the later ones then move down.
int32_t TKCTreeView::RegisterRoot(TKC* Item, bool Shown, bool CanHide, bool TrackFiles)
{
    if (!Item || IndexOfRoot(Item) >= 0)
        return -1;
    auto Node = std::make_unique<TTVRegisteredNode>();
    Node->Item = Item;
    Node->View = this;
    Node->Shown = Shown;
    Node->CanHide = CanHide;
    Node->TrackFiles = TrackFiles;
    // Only containers that already have a binding contribute. Without a file manager FileItems
    // stays empty and IsModified answers false.
    if (TrackFiles)
        if (TKCFileIOManager* F = TKCFileIOManager::AccessInstance(0)) {
            TKCItemList All;
            Item->CollectInto(All);
            for (TKCItem* I : All)
                if (I->AsContainer())
                    if (TKCFileIOManItem* B = F->FindItem(I))
                        Node->FileItems.push_back(B);
        }
    // The nodes are held through unique_ptr, so a pointer obtained from GetRoot stays good when
    // the vector grows.
    Roots.push_back(std::move(Node));
    ObserveRoot(Item, true);
    InvalidateRows();
    RebuildShowNodesMenu();
    RepaintView();
    return int32_t(Roots.size()) - 1;
}

bool TKCTreeView::UnregisterRoot(TKC* Item)
{
    const int32_t i = IndexOfRoot(Item);
    if (i >= 0) {
        ObserveRoot(Item, false);
        // Later roots move down by one here. Cached rows hold root indexes as well as item
        // pointers, so the cache must be dropped before anything reads it again.
        Roots.erase(Roots.begin() + i);
        InvalidateRows();
        RebuildShowNodesMenu();
    }
    RepaintView();
    return i >= 0;
}

void TKCTreeView::ClearRoots(bool Repaint)
{
    // Deregistering uses each root item, so the items must still exist when this is called.
    for (auto& N : Roots)
        ObserveRoot(N->Item, false);
    Roots.clear();
    InvalidateRows();
    // The drop target may lie in one of the trees just let go, so the pointer must not be kept.
    DropTarget = nullptr;
    RebuildShowNodesMenu();
    if (Repaint)
        RepaintView();
}

int32_t TKCTreeView::IndexOfRoot(const TKCItem* Item) const
{
    if (!Item)
        return -1;
    for (size_t i = 0; i < Roots.size(); ++i)
        if (Roots[i]->Item == Item)
            return int32_t(i);
    return -1;
}

// The search begins with Item itself and climbs through the owners, so a root is its own answer,
// and if one root lies inside another the inner one wins. Answers nullptr when no registered root
// is met.
TKC* TKCTreeView::FindRootOf(const TKCItem* Item) const
{
    for (const TKCItem* I = Item; I; I = I->GetOwner())
        if (IndexOfRoot(I) >= 0)
            return I->AsContainer();
    return nullptr;
}

void TKCTreeView::SetRootShown(TTVRegisteredNode* Node, bool Value)
{
    if (!Node || Node->Shown == Value)
        return;
    Node->Shown = Value;
    InvalidateRows();
    RepaintView();
}

// Ties the display of one root, the configuration manager's data root, to the restriction state;
// the other roots keep their setting. Without a manager nothing changes.
void TKCTreeView::UpdateRootVisibility()
{
    TKCConfigManager* C = Config();
    if (!C)
        return;
    for (auto& N : Roots)
        if (N->Item == C->GetDataRoot())
            SetRootShown(N.get(), C->IsNotRestricted());
}

// Reaction to a notification from a registered tree. The row cache goes first, whatever the flags
// say, because its item pointers may no longer match the tree and the handlers called further down
// may query rows.
void TKCTreeView::ItemChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags)
{
    InvalidateRows();
    if (Flags & cfChildRemoved)
        DropTarget = nullptr;
    // The sender can be an observed object that is not an item. Then there is nothing to repaint,
    // but a selection flag is still passed on.
    auto* I = dynamic_cast<TKCItem*>(Sender);
    // A root being destroyed must leave Roots now, or its node would keep a dangling pointer.
    // UnregisterRoot already repaints, and the selection event is not raised in this case.
    if ((Flags & cfDestroying) && I && IndexOfRoot(I) >= 0) {
        UnregisterRoot(I->AsContainer());
        return;
    }
    if (I) {
        const int32_t r = IndexOfRoot(FindRootOf(I));
        // Changes under a root that is not displayed cost no quickbar rebuild or repaint. An item
        // under no registered root gives r = -1 and is skipped too.
        if (r >= 0 && Roots[size_t(r)]->Shown && !Roots[size_t(r)]->Item->HasOption(ioHidden)) {
            BuildQuickbar();
            RepaintView();
        }
    }
    if ((Flags & cfSelection) && OnSelectedChange)
        OnSelectedChange(this);
}

// ---- rows ----

void TKCTreeView::InvalidateRows()
{
    FRowsValid = false;
    FContentWidth = -1;
}

void TKCTreeView::WalkNodeRows(const TTVRegisteredNode& Node, std::vector<TKCItem*>& Out) const
{
    if (!Node.Shown || Node.Item->HasOption(ioHidden))
        return;
    // The walk starts below the root item, so its own row is added by hand. The list is therefore
    // never empty for a displayed root, which SelectPrevItem relies on.
    Out.push_back(Node.Item);
    TKCTraveler T(Node.Item);
    T.SetExpandedOnly(true);
    for (T.Start(Node.Item); !T.IsDone(); T.Next())
        Out.push_back(T.GetCurrent());
}

// Every row records the index of its root, from which ItemAt works out the indentation. The
// indexes match only as long as Roots is unchanged, so each change to Roots invalidates the rows.
void TKCTreeView::BuildRows()
{
    FRows.clear();
    std::vector<TKCItem*> items;
    for (size_t n = 0; n < Roots.size(); ++n) {
        items.clear();
        WalkNodeRows(*Roots[n], items);
        for (TKCItem* I : items)
            FRows.push_back({I, int32_t(n)});
    }
    FRowsValid = true;
}

const std::vector<TKCTreeView::TRow>& TKCTreeView::Rows()
{
    if (!FRowsValid)
        BuildRows();
    return FRows;
}

int32_t TKCTreeView::RowCount()
{
    return int32_t(Rows().size());
}

TKCItem* TKCTreeView::RowItem(int32_t Row)
{
    const auto& R = Rows();
    return Row >= 0 && size_t(Row) < R.size() ? R[size_t(Row)].Item : nullptr;
}

// Answers -1 for an item that has no row at present, such as one inside a collapsed container or
// under a hidden root.
int32_t TKCTreeView::RowOf(const TKCItem* Item)
{
    const auto& R = Rows();
    for (size_t i = 0; i < R.size(); ++i)
        if (R[i].Item == Item)
            return int32_t(i);
    return -1;
}

int32_t TKCTreeView::VertPos()
{
    return GetVertScrollBar().GetPosition();
}

int32_t TKCTreeView::HorzPos()
{
    return GetHorzScrollBar().GetPosition();
}

void TKCTreeView::SetVertPos(int32_t Value)
{
    GetVertScrollBar().SetPosition(Value);
}

void TKCTreeView::SetVertRange(int32_t Value)
{
    GetVertScrollBar().Max = Value;
}

// With the default metrics and no scrolling, y 1 gives -1 / 18 = 0 and y 19 gives 17 / 18 = 0,
// both the first row, while y 20 gives 18 / 18 = 1, the second.
TKCItem* TKCTreeView::ItemAt(int32_t X, int32_t Y, bool& OnExpandCell)
{
    OnExpandCell = false;
    if (Roots.empty())
        return nullptr;
    // Truncated, not floored: the top margin belongs to the first row.
    const int32_t k = (VertPos() + Y - TopMargin) / RowHeight;
    const auto& R = Rows();
    if (k < 0 || size_t(k) >= R.size())
        return nullptr;
    TKCItem* Item = R[size_t(k)].Item;
    if (Item->AsContainer() && !Item->HasOption(ioNoExpand)) {
        // Depth is counted from the row's own root, which need not be at the top of its tree. With
        // Indent 18 a grandchild of the root has d = 2, so its cell covers x 36 to 54, both ends
        // included, after scrolling and the quickbar strip are taken off.
        const int32_t d = Item->GetDepth() - Roots[size_t(R[size_t(k)].Node)]->Item->GetDepth();
        const int32_t x = X + HorzPos() - QuickbarWidth();
        OnExpandCell = x >= d * Indent && x <= (d + 1) * Indent;
    }
    return Item;
}

// The rectangle is cleared first, so an item without a row leaves it empty. With RowHeight 18, row
// 3 gives 54 to 72.
void TKCTreeView::GetItemRect(TKCItem* Item, TRect& R)
{
    R = TRect();
    const int32_t row = RowOf(Item);
    if (row >= 0)
        R = Rect(0, row * RowHeight, Width(), row * RowHeight + RowHeight);
}

// ---- selection ----

void TKCTreeView::GatherSelection(TKCItemList& List) const
{
    List.clear();
    for (const auto& N : Roots)
        if (N->Shown)
            CollectSelected(N->Item, List, true);
}

const TKCItemList& TKCTreeView::GetSelection()
{
    GatherSelection(SelectionList);
    return SelectionList;
}

TKCItem* TKCTreeView::GetFirstSelected()
{
    const TKCItemList& S = GetSelection();
    return S.empty() ? nullptr : S.front();
}

// Raises exactly one kind of event: OnSelectedChange for a change, OnSelectClick for a click that
// left the selection as it was. The quickbar is rebuilt first, so the handler finds it up to date.
void TKCTreeView::SelectionChanged(bool Changed)
{
    if (Changed) {
        BuildQuickbar();
        if (OnSelectedChange)
            OnSelectedChange(this);
        RepaintView();
    } else if (OnSelectClick) {
        OnSelectClick(this);
    }
}

// Changes the items' selection without notification and raises a single event at the end, instead
// of one for each item touched. First and n keep the state before the click for that comparison.
void TKCTreeView::ClickSelect(bool AddToggle, bool Range, TKCItem* Item)
{
    TKCItemList S;
    GatherSelection(S);
    TKCItem* First = S.empty() ? nullptr : S.front();
    size_t n = S.size();
    if (!AddToggle) {
        for (TKCItem* I : S)
            I->SetSelected(false, false);
        // The selection starts again, so whatever the click selects is a change: a click on
        // the only selected row tells the owner again (an editor that followed a link comes
        // back to the row).
        n = 0;
    }
    if (Item) {
        // A range needs an earlier selection with an owner and a different item; otherwise the
        // click acts as a plain or toggling one. The walk covers the displayed rows below First's
        // owner and switches on at whichever end comes first, so the range works upwards and
        // downwards. Only items of First's class are taken: from A1 to A3 in A1, B1, A2, A3, B1 is
        // left out.
        if (Range && First && First->GetOwner() && Item != First) {
            TKC* O = First->GetOwner();
            TKCTraveler T(O);
            T.SetExpandedOnly(true);
            bool on = false;
            int32_t met = 0;
            for (T.Start(O); !T.IsDone(); T.Next()) {
                TKCItem* C = T.GetCurrent();
                if (C == First || C == Item) {
                    on = true;
                    ++met;
                }
                if (on && &C->ClassType() == &First->ClassType())
                    C->SetSelected(true, false);
                if (met == 2)
                    break;
            }
        } else if (AddToggle) {
            // A selection built by toggling stays within one class. When nothing was selected
            // First is nullptr, and the test of n keeps it from being dereferenced.
            if (Item->IsSelected())
                Item->SetSelected(false, false);
            else if (n == 0 || &Item->ClassType() == &First->ClassType())
                Item->SetSelected(true, false);
        } else {
            Item->SetSelected(true, false);
        }
    }
    // Selecting expands the owners without notification.
    InvalidateRows();
    TKCItemList After;
    GatherSelection(After);
    TKCItem* NewFirst = After.empty() ? nullptr : After.front();
    // First item and count are enough to detect a change: a toggle alters the count, and a click
    // that starts afresh compares with n = 0. A click on empty space with nothing selected counts
    // as no change.
    SelectionChanged(NewFirst != First || After.size() != n);
}

void TKCTreeView::ClickAt(TShiftState Shift, int32_t X, int32_t Y)
{
    if (Dragging)
        return;
    MouseDownPoint = Point(X, Y);
    bool cell = false;
    TKCItem* Item = ItemAt(X, Y, cell);
    if (Shift & ssAlt) {
        AddChildren(0, 1);
        return;
    }
    // A click in the expand cell changes expansion, with Ctrl for the whole subtree, and does not
    // go on to select the row. If browsing is refused, the click falls through to selecting.
    if (Item && cell && CanBrowse(Item)) {
        TKC* K = Item->AsContainer();
        SetItemExpanded(K, !K->IsExpanded(), (Shift & ssCtrl) != 0, true);
        // After a collapse, selected items below K would have no row, so the selection moves to K
        // itself. K is excluded from the test because CollectSelected can list it as well.
        if (!K->IsExpanded()) {
            TKCItemList Sub;
            CollectSelected(K, Sub, false);
            const bool below = std::any_of(Sub.begin(), Sub.end(),
                                           [K](TKCItem* I) { return I != K; });
            if (below)
                ClickSelect(false, false, Item);
        }
        return;
    }
    if (Shift & ssCtrl)
        ClickSelect(true, false, Item);
    else if (Shift & ssShift)
        ClickSelect(false, true, Item);
    else
        ClickSelect(false, false, Item);
}

void TKCTreeView::SetItemExpanded(TKC* Item, bool Expanded, bool Recursive, bool Scroll)
{
    if (!Item || !CanBrowse(Item))
        return;
    Item->SetExpanded(Expanded, true, false);
    if (Recursive) {
        TKCFastTraveler T(Item);
        for (T.Start(Item); !T.IsDone(); T.Next())
            if (TKC* K = T.GetCurrent()->AsContainer())
                K->SetExpanded(Expanded, true, false);
    }
    // The row lookups that follow must see the new expansion state.
    InvalidateRows();
    if (Scroll && Expanded && Item->GetCount() > 0) {
        TKCItem* Last = Item->GetItem(Item->GetCount() - 1);
        const int32_t lastRow = RowOf(Last);
        const int32_t itemRow = RowOf(Item);
        if (lastRow >= 0 && itemRow >= 0) {
            // Scrolls so that the last child comes into view, but never so far that the container
            // leaves at the top. With default metrics, a view 200 high, no scrolling and the
            // container in row 5: a last child in row 14 ends at 272, so the view moves 72; one in
            // row 24 ends at 452, and the move is limited to 92, the container's own top.
            int32_t b = TopMargin + (lastRow + 1) * RowHeight - VertPos();
            if (HasHorzScrollBar())
                b += GetHorzScrollBar().GetHeight();
            if (b > Height()) {
                const int32_t by =
                    std::min(b - Height(), TopMargin + itemRow * RowHeight - VertPos());
                // The range is raised before the position, so that the new position lies within
                // it.
                SetVertRange(GetVertScrollBar().Max + by);
                SetVertPos(VertPos() + by);
            }
        }
    }
    RepaintView();
}

// Collapsing the roots first leaves open little more than the path to Item, because selecting it
// expands its owners again.
void TKCTreeView::SelectItem(TKCItem* Item, bool ScrollIntoView, bool CollapseRootsFirst)
{
    if (CollapseRootsFirst)
        for (auto& N : Roots)
            N->Item->SetExpanded(false, false, false);
    InvalidateRows();
    ClickSelect(false, false, Item);
    if (!ScrollIntoView || !Item)
        return;
    const int32_t row = RowOf(Item);
    if (row < 0)
        return;
    const int32_t top = TopMargin + row * RowHeight;
    const int32_t bottom = top + RowHeight;
    // Scrolls only as far as needed and leaves 8 pixels below the row when moving down. Row 20
    // ends at 380; in a view 300 high the position becomes 380 - 300 + 8 = 88.
    if (top < VertPos()) {
        SetVertPos(top);
    } else if (bottom > VertPos() + Height() - 8) {
        UpdateVertRange();
        SetVertPos(bottom - Height() + 8);
    }
}

// Moves on from the last selected item, over displayed rows. With SameClass the search ends with
// the current root; otherwise it goes on to the next displayed root. When nothing follows, the
// selection stays.
void TKCTreeView::SelectNextItem(bool SameClass)
{
    TKCItemList S;
    GatherSelection(S);
    if (S.empty())
        return;
    TKCItem* L = S.back();
    TKC* R = FindRootOf(L);
    if (!R)
        return;
    TKCTraveler T(R);
    T.SetExpandedOnly(true);
    T.Start(R);
    // If the root itself is selected, the walk already stands on the first row below it. Any other
    // item has to be found and then stepped over.
    if (L != R) {
        T.MoveTo(L);
        if (!T.IsDone())
            T.Next();
    }
    for (; !T.IsDone(); T.Next())
        if (!SameClass || &T.GetCurrent()->ClassType() == &L->ClassType()) {
            ClickSelect(false, false, T.GetCurrent());
            return;
        }
    if (SameClass)
        return;
    for (size_t i = size_t(IndexOfRoot(R)) + 1; i < Roots.size(); ++i)
        if (Roots[i]->Shown && !Roots[i]->Item->HasOption(ioHidden)) {
            ClickSelect(false, false, Roots[i]->Item);
            return;
        }
}

// The counterpart of SelectNextItem, going back from the first selected item. With SameClass it is
// the class of the last selected item that must match.
void TKCTreeView::SelectPrevItem(bool SameClass)
{
    TKCItemList S;
    GatherSelection(S);
    if (S.empty())
        return;
    TKCItem* F = S.front();
    TKCItem* L = S.back();
    TKC* R = FindRootOf(F);
    if (!R)
        return;
    if (L != R) {
        // The rows of R above F, nearest first; none when F is R itself (the walk below
        // starts under R and would never meet it).
        std::vector<TKCItem*> Before;
        if (F != R) {
            TKCTraveler T(R);
            T.SetExpandedOnly(true);
            for (T.Start(R); !T.IsDone() && T.GetCurrent() != F; T.Next())
                Before.push_back(T.GetCurrent());
        }
        for (auto it = Before.rbegin(); it != Before.rend(); ++it)
            if (!SameClass || &(*it)->ClassType() == &L->ClassType()) {
                ClickSelect(false, false, *it);
                return;
            }
        // No row lies between the root and F, so the root's own row is the previous one.
        if (!SameClass)
            ClickSelect(false, false, R);
        return;
    }
    if (SameClass)
        return;
    // With the root itself selected, the previous row is the last displayed row of the nearest
    // displayed root before it.
    for (int32_t i = IndexOfRoot(R) - 1; i >= 0; --i) {
        TTVRegisteredNode& N = *Roots[size_t(i)];
        if (N.Shown && !N.Item->HasOption(ioHidden)) {
            std::vector<TKCItem*> NodeRows;
            WalkNodeRows(N, NodeRows);
            ClickSelect(false, false, NodeRows.back());
            return;
        }
    }
}

// Mode 0 adds the siblings of the first selected item's class, mode 1 inverts the selection among
// the siblings, and mode 2 steps down to the first child. An item without an owner has no siblings
// to work on, so only mode 2 can act on it.
void TKCTreeView::SelectGroup(int32_t Mode)
{
    TKCItemList S;
    GatherSelection(S);
    if (S.empty())
        return;
    TKCItem* F = S.front();
    TKC* O = F->GetOwner();
    bool changed = false;
    if (Mode == 0 && O) {
        for (int32_t i = 0; i < O->GetCount(); ++i) {
            TKCItem* C = O->GetItem(i);
            if (!C->IsSelected() && &C->ClassType() == &F->ClassType()) {
                C->SetSelected(true, false);
                changed = true;
            }
        }
    } else if (Mode == 1 && O) {
        // Inverting must not mix classes, so the first unselected sibling sets the class for the
        // rest. In A1 (selected), B1, A2, B2 the result is B1 and B2; A2 stays unselected.
        TKCItemClass Ref = nullptr;
        for (int32_t i = 0; i < O->GetCount(); ++i) {
            TKCItem* C = O->GetItem(i);
            if (C->IsSelected()) {
                C->SetSelected(false, false);
                changed = true;
            } else if (!Ref || &C->ClassType() == Ref) {
                if (!Ref)
                    Ref = &C->ClassType();
                C->SetSelected(true, false);
                changed = true;
            }
        }
    } else if (Mode == 2 && S.size() == 1) {
        TKC* K = F->AsContainer();
        if (K && K->GetCount() > 0) {
            F->SetSelected(false, false);
            K->SetExpanded(true, false, false);
            K->GetItem(0)->SetSelected(true, false);
            changed = true;
        }
    }
    // The items were changed without notification, so the view itself drops its rows and tells the
    // owner, once and only if something changed.
    if (changed) {
        InvalidateRows();
        BuildQuickbar();
        if (OnSelectedChange)
            OnSelectedChange(this);
        RepaintView();
    }
}

// ---- colours and switches ----

void TKCTreeView::SetColorBckGndType(int32_t Value)
{
    // Out-of-range values go to the nearest type: -1 becomes 0 and 7 becomes 2. Type 0 stands for
    // the window colour, 1 for the button face and 2 for the custom colour.
    const uint8_t v = uint8_t(std::clamp(Value, 0, 2));
    if (v == FColorBckGndType)
        return;
    FColorBckGndType = v;
    SetBackgroundColor(v == 0 ? clWindow : v == 1 ? clBtnFace : FColorBackGroundCustom);
}

void TKCTreeView::SetColorBackGroundCustom(TColor Value)
{
    if (Value == FColorBackGroundCustom)
        return;
    FColorBackGroundCustom = Value;
    // Under the other types the custom colour is only remembered, and takes effect when type 2 is
    // chosen.
    if (FColorBckGndType == 2)
        SetBackgroundColor(Value);
}

void TKCTreeView::SetBackgroundColor(TColor Value)
{
    if (Value == FBackgroundColor)
        return;
    FBackgroundColor = Value;
    RepaintView();
}

void TKCTreeView::SetSolidBackground(bool Value)
{
    if (Value == FSolidBackground)
        return;
    FSolidBackground = Value;
    RepaintView();
}

void TKCTreeView::SetShowConnectingLines(bool Value)
{
    if (Value == FShowConnectingLines)
        return;
    FShowConnectingLines = Value;
    RepaintView();
}

// ---- connection ----

void TKCTreeView::ConnectAppControl(IKPaintPanelHost& Host)
{
    TScrollingPaintPanel::ConnectAppControl(Host);
    SmallImages = Host.GetItemImages();
    QuickbarImages = Host.GetCommandImages();
    FHost = &Host;
    SetUsePopupMenu(true);
    FExportFormClass = Host.GetExportFormClass();
    FImportFormClass = Host.GetImportFormClass();
    // The view's own export and import are the default only where the host supplies no form class.
    UseDefaultExport = FExportFormClass == nullptr;
    UseDefaultImport = FImportFormClass == nullptr;
    FConnected = true;
    // Connecting switches these three on whatever they were before, so an owner that wants one off
    // must set it after connecting.
    SetShowQuickbar(true);
    SetShowConnectingLines(true);
    SetSelectAddedChild(true);
}

void TKCTreeView::DisconnectAppControl()
{
    // The roots are not remembered: after a new connection the owner has to register them again.
    ClearRoots(false);
    // The host may go before the view.
    TScrollingPaintPanel::DisconnectAppControl();
    FHost = nullptr;
}
