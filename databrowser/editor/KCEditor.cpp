// The property grid: taking items, building rows, value texts, caption, row movement, the
// splitter and the mouse.

#include "databrowser/editor/KCEditor.h"

#include "appframework/control/KAppControl.h"
#include "appframework/control/KCAppControl.h"
#include "appframework/control/KCConfigManager.h"
#include "appframework/control/KCExtAppControl.h"
#include "appframework/dialogs/KCheckListDlg.h"
#include "appframework/dialogs/KDateDlg.h"
#include "appframework/dialogs/KDirDlg.h"
#include "appframework/dialogs/KListDlg.h"
#include "appframework/dialogs/KMemoDlg.h"
#include "appframework/paint/KScrollbar.h"
#include "browserservices/KCEConfig.h"
#include "browserservices/KCEConfigs.h"
#include "browserservices/KCSearchResult.h"
#include "databrowser/mainwindow/KCEViewColorSchemeForm.h"
#include "databrowser/treeview/KCTreeView.h"
#include "databrowser/treeview/KCTreeViewDialog.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/records/ViewBlob.h"
#include "itemframework/text/KCStrings.h"
#include "platform/core/DateTime.h"
#include "platform/widgets/ColorDialog.h"

#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

// The code that tells this editor's observer registrations apart; a callback without a
// function matches nothing, so removal passes one too.
const char ObserverCode = 0;
TKObserverCallback RemovalCallback()
{
    return TKObserverCallback(&ObserverCode, [](TKObservedItem*, TKObservedItem*, int32_t) {});
}

// The least width of the name column, and of the value column where the editor is wide enough for
// both.
constexpr int32_t MinSplit = 30;

// A stored short string: a length byte of at most Limit and the characters.
std::string ShortString(const uint8_t* At, size_t Limit)
{
    // A length byte above Limit is cut to it, so a wrong count does not read past the field.
    const size_t length = std::min<size_t>(At[0], Limit);
    return std::string(reinterpret_cast<const char*>(At + 1), length);
}

double LoadDouble(const uint8_t* At)
{
    // Copied byte by byte because the number may lie unaligned in the blob.
    double value = 0;
    std::memcpy(&value, At, sizeof value); // little-endian, as the blob is
    return value;
}

} // namespace

TKCEditor::TKCEditor(QWidget* Owner)
    : TScrollingPaintPanel(Owner), DisplayInfo(std::make_unique<TKCEDisplayInfo>())
{
    SetScrollStyle(ssVertical);
    SmallChange = 15;
    LargeChange = 75;
    SetAllowFocus(true);
    setFocusPolicy(Qt::ClickFocus);
    // Half the width once the editor is first given a size (a new widget has none yet).
    Split = -1;
    InstallViewColorSchemeDialog();
}

TKCEditor::~TKCEditor()
{
    // The registered callbacks hold a pointer to this editor. The manager may be gone already, so
    // it is only looked up here, not made.
    if (TKObserverManager* manager = TKObserverManager::AccessInstance(0))
        for (TKCItem* item : Items)
            manager->DeregisterObserver(this, item, RemovalCallback());
}

TKCItem* TKCEditor::GetItem(int32_t Index) const
{
    if (Index < 0 || Index >= GetItemCount())
        throw TKCException("List index out of bounds (" + std::to_string(Index) + ")");
    return Items[size_t(Index)];
}

// Replaces the edited items in a fixed order: commit into the old ones, drop their registrations,
// resolve and register the new ones, then build the rows and load the boxes. Search results are
// replaced by their targets. Only items of the first accepted item's class are kept, each once.
int32_t TKCEditor::SetItems(const TKCItemList& NewItems, QWidget* TreeView, bool CommitFirst)
{
    // Noted now because rebuilding the rows hides the edit panel, which takes the focus away; it
    // is given back at the end.
    const bool boxFocused = EditBox && EditBox->hasFocus();
    if (CommitFirst) {
        // Must run while Items still holds the items the typed text belongs to.
        CommitEdit(false);
        CommitCompanionMemo();
    }
    // The view remembers its row only while it is still the class's selected one (a view
    // freed since could not be told apart otherwise).
    if (CurrentView && ViewSet && GetFirstItem() &&
        ViewSet->GetSelectedConfig(&GetFirstItem()->ClassType()) == CurrentView)
        CurrentView->LastRow = GetCurrentRow();
    // The old tree view is told before the new one, and only when the view really changes.
    if (ActiveTreeView && ActiveTreeView != TreeView && OnSetTVInactive)
        OnSetTVInactive(ActiveTreeView);
    if (ActiveTreeView != TreeView) {
        ActiveTreeView = TreeView;
        if (TreeView && OnSetTVActive)
            OnSetTVActive(TreeView);
    }

    TKObserverManager* manager = TKObserverManager::Instance();
    // Items is the only record of what was registered, so this comes before it is cleared.
    for (TKCItem* item : Items)
        manager->DeregisterObserver(this, item, RemovalCallback());
    Items.clear();
    Items.reserve(NewItems.size());
    // Duplicates are found through an open table of twice the list's length, so a long list
    // costs no more than its length and no allocation per item.
    std::vector<const TKCItem*> taken(std::bit_ceil(NewItems.size() * 2 + 2), nullptr);
    // The size is a power of two, so the mask can replace a division. Three items ask for 8 slots
    // and give mask 7. At least half the slots stay empty, so a probe always ends.
    const size_t mask = taken.size() - 1;
    // True the first time Item is offered.
    const auto take = [&](const TKCItem* Item) {
        // The low address bits hardly differ between aligned objects and are dropped; the
        // multiplication spreads the rest. A taken slot leads on to the next one, wrapping at the
        // end.
        size_t at = (reinterpret_cast<uintptr_t>(Item) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
        for (; taken[at]; at = (at + 1) & mask)
            if (taken[at] == Item)
                return false;
        taken[at] = Item;
        return true;
    };
    // A result whose target was freed is found again in its root; only the first such root
    // is searched, so one edit never spans trees.
    TKC* searchedRoot = nullptr;
    // A list holds runs of one class: whether an element is a result is asked once a run.
    const std::type_info* lastType = nullptr;
    bool lastIsResult = false;
    for (TKCItem* element : NewItems) {
        if (!element)
            continue;
        TKCItem* item = element;
        // Comparing addresses is enough: should one type have two type_info objects, the cast is
        // merely done once more.
        if (const std::type_info& type = typeid(*element); &type != lastType) {
            lastType = &type;
            lastIsResult = dynamic_cast<TKCSearchResult*>(element) != nullptr;
        }
        if (lastIsResult) {
            auto* result = static_cast<TKCSearchResult*>(element);
            // The target stands in for the result, so the rows show and change the found item
            // itself.
            item = result->GetTarget();
            TKC* root = result->GetTargetRoot();
            if (!item && root && (!searchedRoot || root == searchedRoot)) {
                searchedRoot = root;
                item = result->FindInRoot();
            }
        }
        // The first accepted item sets the class. With items of classes A, B, A, the list keeps
        // the first and the third.
        if (!item || (!Items.empty() && &item->ClassType() != &Items.front()->ClassType()))
            continue;
        if (!take(item))
            continue;
        Items.push_back(item);
    }
    // Registered once the list is complete and free of duplicates, so each item has one
    // registration to take back later.
    for (TKCItem* item : Items)
        manager->RegisterObserver(
            this, item,
            TKObserverCallback(&ObserverCode,
                               [this](TKObservedItem* Subject, TKObservedItem* Sender,
                                      int32_t Flags) { ItemChanged(Subject, Sender, Flags); }),
            cfAll, false);

    // Must come before BuildRows, because SelectRow does nothing without an edit panel.
    if (GetFirstItem()) {
        CreateInPlaceEditor();
        CreateEditDialogs();
    }
    BuildRows();
    LoadInPlaceEditor(true);

    // The companion memo shows the first ptText property of a single item; -1 stands for none.
    MemoPropIndex = -1;
    if (Items.size() == 1 && CompanionMemo) {
        TKCItem* first = GetFirstItem();
        for (int32_t i = 0; i < first->PropCount(); ++i) {
            TKCPropSubType sub = 0;
            if ((first->GetPropType(i, sub) & ptTypeMask) == ptText) {
                MemoPropIndex = i;
                break;
            }
        }
    }
    LoadCompanionMemo();
    if (boxFocused && EditPanel && EditPanel->isVisible())
        EditBox->setFocus();
    Invalidate();
    return 0;
}

void TKCEditor::ItemChanged(TKObservedItem*, TKObservedItem*, int32_t Flags)
{
    // Losing one edited item empties the whole list, as the rows read from every item in it.
    // Nothing is committed, since that would write to an item being destroyed.
    if (Flags & cfDestroying) {
        SetItems(TKCItemList{}, nullptr, false);
        return;
    }
    if (Flags & 0x45F) {
        // The row texts are only marked as stale here; RefreshValues reads them anew.
        ValuesFresh = false;
        LoadInPlaceEditor(true);
        Invalidate();
    }
}

bool TKCEditor::IsAdministrator() const
{
    // Nobody logged on counts as an administrator, and so does an application without a
    // configuration manager of the item framework.
    TKCConfigManager* manager = dynamic_cast<TKCConfigManager*>(TKConfigManager::AccessInstance(0));
    return !manager || manager->IsAdministrator();
}

// Builds the lines from up to three blobs selected for the class: the view picks and orders the
// rows, the ranges give limits and the names give captions. Without a usable view, an
// administrator gets the properties in class order and other users get no rows.
void TKCEditor::BuildRows()
{
    ValuesFresh = false;
    DisplayInfo->SetLineColor(clBtnShadow);
    DisplayInfo->Clear();
    CurrentView = nullptr;
    TKCItem* first = GetFirstItem();
    if (!first) {
        SelectRow(false, false, 0);
        return;
    }
    TKCItemClass cls = &first->ClassType();
    int32_t candidates = IsAdministrator() ? first->PropCount() : 0;

    // A missing set, no selected config and empty data all give null with size 0, so one pointer
    // test covers them.
    auto blobOf = [cls](TAbsKCEConfigSet* Set, TAbsKCEConfig*& Config, size_t& Size) {
        Config = Set ? Set->GetSelectedConfig(cls) : nullptr;
        int32_t size = 0;
        uint8_t* data = Config ? Config->GetData(size) : nullptr;
        Size = data && size > 0 ? size_t(size) : 0;
        return Size ? data : nullptr;
    };
    TAbsKCEConfig* view = nullptr;
    TAbsKCEConfig* ranges = nullptr;
    TAbsKCEConfig* names = nullptr;
    size_t viewSize = 0, rangesSize = 0, namesSize = 0;
    uint8_t* viewBlob = blobOf(ViewSet, view, viewSize);
    const uint8_t* rangesBlob = blobOf(RangeSet, ranges, rangesSize);
    const uint8_t* namesBlob = blobOf(AltNameSet, names, namesSize);
    CurrentView = dynamic_cast<TKCEView*>(view);
    // Too short to hold a header: treated as if there were no view blob, though CurrentView still
    // remembers the row.
    if (viewBlob && viewSize < ViewHeaderSize)
        viewBlob = nullptr;
    if (viewBlob) {
        // Done before the entries are counted and looked up, so that both work on the same order.
        NormalizeViewOrder(viewBlob, viewSize);
        candidates = int32_t(VisibleViewEntryCount(viewBlob, viewSize));
        DisplayInfo->SetLineColor(GetViewLineColor(viewBlob));
    }
    for (int32_t r = 1; r <= candidates; ++r) {
        // View entries are numbered from 1, properties from 0: entry 5 is property 4, and entry 0
        // becomes -1 and is skipped below. Without a view, row 1 is property 0.
        const int32_t p =
            viewBlob ? int32_t(ViewEntryByVisibleOrder(viewBlob, viewSize, size_t(r))) - 1 : r - 1;
        // A stored view may name a property that the item does not have.
        if (p < 0 || p >= first->PropCount())
            continue;
        AddLineFor(p, viewBlob, viewSize, rangesBlob, rangesSize, namesBlob, namesSize);
    }
    GetVertScrollBar().ChangePosition(true, 0);
    // Returns to the row noted when the view was last left; SelectRow limits it to the rows there
    // are now.
    SelectRow(false, false, CurrentView ? CurrentView->LastRow : 0);
}

// Adds the line for property p, or none if it is hidden. All three blobs are indexed by p, not by
// row, so reordering a view does not disturb limits or names.
void TKCEditor::AddLineFor(int32_t p, const uint8_t* View, size_t ViewSize, const uint8_t* Ranges,
                           size_t RangesSize, const uint8_t* AltNames, size_t AltNamesSize)
{
    TKCItem* first = GetFirstItem();
    const std::string tag = first->GetPropTag(p);
    const TKCPropFlags flags = first->GetPropFlags(p);
    // Left out before a line is added, so hidden properties take no row number. The "D" row goes
    // only for items that cannot be deleted.
    if ((HideUniqueIDRow && tag == "U") || (HideItemCountRow && tag == "I") ||
        (HideFixedNameRow && tag == "D" && first->HasOption(ioNoDelete)) || (flags & pfHidden))
        return;
    TKCPropSubType sub = 0;
    const TKCPropType type = first->GetPropType(p, sub) & ptTypeMask;
    // Entries past the blob's end belong to properties the view does not know yet.
    const bool inView = View && size_t(p) < ViewEntryCount(ViewSize);

    TKCEDisplayLine* line = DisplayInfo->AddLine();
    line->PropIndex = p;
    line->Tag = CutToBytes(tag, 15);
    line->PropType = type;
    line->PropSubType = sub;
    // A view can make a property read-only but cannot lift the item's own read-only flag. A ptNone
    // property counts as read-only unless it is a font or a table.
    const bool readOnly = (flags & pfReadOnly) ||
                          (inView && ViewEntry(View, size_t(p))[ViewEntryReadOnlyOffset] != 0) ||
                          (type == ptNone && sub != psFont && sub != psTableEditor);
    bool served = false;
    // An editor serves the property if it accepts this item and tag, or if its class, tag, type
    // and subtype all fit.
    for (const auto& reg : FieldEditors)
        if (reg.Editor &&
            (reg.Editor->Accepts(first, tag) ||
             (reg.Editor->AcceptsClass(&first->ClassType()) && reg.Editor->AcceptsTag(tag) &&
              reg.Editor->EditedType() == type && reg.Editor->EditedSubType() == sub)))
            served = true;
    const bool stringWithButton = sub == psFileName || sub == psDirectory || sub == psFontName ||
                                  sub == psMemo || sub == psPickList || sub == psPropTag;
    // Only strings need a reason for a button: a plain string without a field editor has none, a
    // file name has one, and other types keep theirs unless read-only.
    line->NoButton = readOnly || (!served && type == ptString && !stringWithButton);
    // Apart from read-only rows, these are changed through their button alone. A link can be typed
    // into only with subtype psLinkText.
    line->NoTyping = readOnly || (flags & pfEditButton) || type == ptNone || type == ptLinkType ||
                     type == ptText || type == ptList || type == ptBinary ||
                     (type == ptLink && sub != psLinkText) ||
                     (type == ptListIndex && sub == psFlags) ||
                     (type == ptString && sub == psPropTag);
    // Properties the view does not cover take the panel's own colour.
    line->RowColor = inView ? GetViewEntryColor(ViewEntry(View, size_t(p))) : Color;

    // Starts from the editor's font, which the item may alter; only name and colour are taken
    // over.
    TFont font = Font;
    first->GetPropFont(p, &font);
    line->FontName = font.Name;
    line->FontColor = font.Color;

    // The whole entry must lie inside the blob behind its 4 leading bytes; otherwise the four
    // limits stay disabled.
    if (Ranges && 4 + RangeEntrySize * size_t(p + 1) <= RangesSize) {
        const uint8_t* entry = Ranges + 4 + RangeEntrySize * size_t(p);
        // Flags are at bytes 16 to 19, limits from byte 24 on, in the order of the rl constants:
        // rlMaxProbable (2) has its flag at byte 18 and its limit at bytes 40 to 47.
        for (size_t k = 0; k < 4; ++k) {
            line->RangeEnabled[k] = entry[16 + k] != 0;
            line->RangeLimits[k] = LoadDouble(entry + 24 + 8 * k);
        }
    }
    // The units count towards the 45 bytes: after a name of 43 plain letters, only two letters of
    // the units remain.
    if (AltNames && 4 + AltNameEntrySize * size_t(p + 1) <= AltNamesSize)
        line->DisplayName =
            CutToBytes(ShortString(AltNames + 4 + AltNameEntrySize * size_t(p) + 16, 45) +
                           first->GetPropUnits(p),
                       45);
    else
        line->DisplayName = CutToBytes(GetPropDisplayName(&first->ClassType(), p), 45);
}

// Answers the text shared by all items; empty when they differ, when the value is null or when p
// is out of range. The items are of one class, so the first one's type and null value serve for
// all.
std::string TKCEditor::GetCommonText(int32_t p)
{
    TKCItem* first = GetFirstItem();
    if (!first || p < 0 || p >= first->PropCount())
        return {};
    TKCPropSubType sub = 0;
    const TKCPropType type = first->GetPropType(p, sub) & ptTypeMask;
    // Null is a reserved number, so only number properties can have it.
    const bool nullable = type == ptNumber && first->NullSupported();
    auto isNull = [&](TKCItem* Item) {
        return nullable && Item->GetNumber(p) == first->NullValue();
    };
    const std::string text = isNull(first) ? std::string() : first->GetText(p);
    // A null counts as an empty text here, so a null and a number never pass as equal.
    for (size_t i = 1; i < Items.size(); ++i)
        if ((isNull(Items[i]) ? std::string() : Items[i]->GetText(p)) != text)
            return {};
    if (isNull(first))
        return {};
    const TKCEDisplayLine* current = CurrentLine();
    if (current && current->PropIndex == p && type == ptNumber && sub != psColor && sub != psDate) {
        // The row being edited shows the plain number, so that it can be typed over; the
        // items are compared by the texts they show, before that.
        const char sep = FormatSettings().DecimalSeparator;
        const std::string digits = FilterNumericText(text, false, sep);
        // A text without a digit cannot be read back as a number, so the stored value is used
        // instead.
        if (digits.find_first_of("0123456789") != std::string::npos)
            return FloatToStr(ExtractNumber(text, false, sep));
        return FloatToStr(first->GetNumber(p));
    }
    return text;
}

// Answers clWindow when there is no common colour and for properties that are no colours; a shared
// clWindow looks the same to the caller.
TColor TKCEditor::GetCommonColor(int32_t p)
{
    TKCItem* first = GetFirstItem();
    if (!first || p < 0 || p >= first->PropCount())
        return clWindow;
    TKCPropSubType sub = 0;
    if ((first->GetPropType(p, sub) & ptTypeMask) != ptNumber || sub != psColor)
        return clWindow;
    // Rounded before comparing, so fractions from the floating-point property make no difference.
    const auto colour = TColor(std::lround(double(first->GetNumber(p))));
    for (size_t i = 1; i < Items.size(); ++i)
        if (TColor(std::lround(double(Items[i]->GetNumber(p)))) != colour)
            return clWindow;
    return colour;
}

std::string TKCEditor::GetCaptionText() const
{
    if (Items.empty())
        return "No Item Selected";
    if (Items.size() == 1)
        return Items.front()->GetName();
    return std::to_string(Items.size()) + " items (" + Items.front()->GetClassDisplayName() + ")";
}

void TKCEditor::RefreshValues()
{
    // Rows are numbered from 1. The texts depend on which row is current, so a move makes them
    // stale.
    for (int32_t row = 1; row <= DisplayInfo->GetLineCount(); ++row) {
        TKCEDisplayLine* line = DisplayInfo->GetLine(row);
        line->ValueText = GetCommonText(line->PropIndex);
    }
    ValuesFresh = true;
}

// Moves the in-place editor to Row. The panel is hidden while the old row is committed and the new
// one loaded, and shown again only if a row is current.
void TKCEditor::SelectRow(bool CommitFirst, bool Focus, int32_t Row)
{
    if (!EditPanel)
        return;
    // With 8 rows, 0 becomes 1 and 12 becomes 8. With items but no rows, this gives 1 and the next
    // step brings it down to 0, no row.
    if (GetFirstItem())
        Row = std::clamp(Row, 1, std::max(1, DisplayInfo->GetLineCount()));
    Row = std::min(Row, DisplayInfo->GetLineCount());
    EditPanel->hide();
    // Committed while the row being left is still the current one.
    if (CommitFirst)
        CommitEdit(false);
    // Selecting the current row again skips the reload, so the box is not filled anew.
    if (Row != GetCurrentRow()) {
        DisplayInfo->SetCurrentRow(Row);
        if (Row >= 1) {
            // The value texts follow the current row (a number row shows its plain number).
            ValuesFresh = false;
            LoadInPlaceEditor(true);
            LayoutInPlaceEditor();
            PositionInPlaceEditor();
        }
    }
    if (GetCurrentRow() >= 1) {
        EditPanel->show();
        if (Focus)
            EditBox->setFocus();
    }
    Invalidate();
}

// Moves the current row by Delta, held between the first and the last row, scrolls just far enough
// to show it and selects it with a commit. SkipNoTyping moves on to a row that can be typed into.
void TKCEditor::ScrollRows(int32_t Delta, bool Focus, bool SkipNoTyping)
{
    if (Delta == 0)
        return;
    const int32_t count = DisplayInfo->GetLineCount();
    int32_t current = GetCurrentRow();
    bool atTop = false;
    // With 10 rows, going 5 down from row 8 becomes 2, and going 5 up from row 3 becomes -2, which
    // ends on row 1.
    if (current + Delta > count)
        Delta = count - current;
    else if (Delta < 0 && -Delta >= current) {
        Delta = 1 - current;
        atTop = true;
    }
    if (SkipNoTyping) {
        // At the top the search turns downwards, as there is nothing above the first row.
        const int32_t step = (Delta > 0 || atTop) ? 1 : -1;
        int32_t target = current + Delta;
        bool ranOff = false;
        while (true) {
            TKCEDisplayLine* line = DisplayInfo->GetLine(target);
            if (!line) {
                ranOff = true;
                break;
            }
            if (!line->NoTyping)
                break;
            target += step;
            // Kept in step with target, because the final row is worked out again from current +
            // Delta.
            Delta += step;
        }
        if (ranOff && step > 0) {
            // The next item starts over at its first row. Its rows are its own: the row left
            // on the item before (or one a data view brought back) says nothing about them.
            RequestNextItem();
            // Read again because the request may have changed items and rows; the new Delta leads
            // to row 1.
            current = GetCurrentRow();
            Delta = 1 - current;
        }
    }
    // An upward search that found nothing leaves 0 here; row 1 is shown, and SelectRow limits its
    // row likewise.
    const int32_t target = std::max(1, current + Delta);
    TKScrollbar& bar = GetVertScrollBar();
    // The top of the row in unscrolled pixels: with rows 20 high and a caption, row 3 starts at
    // 60.
    const int32_t y = (target - 1) * RowHeight + (DoPaintCaption ? RowHeight : 0);
    if (Delta < 0) {
        if (y < bar.GetPosition())
            bar.ChangePosition(true, y);
    } else {
        // Scrolls only if the row ends below the visible part. With a height of 100, position 0, a
        // caption and rows of 20, row 6 ends at 138, so the bar moves to 38.
        const int32_t bottom = y + RowHeight - (DoPaintCaption ? 2 : 1);
        if (bar.GetPosition() + Height() < bottom)
            bar.ChangePosition(true, bottom - Height());
    }
    SelectRow(true, Focus, current + Delta);
}

// Places the divider between names and values. At width 200, X 190 becomes 170 and X 10 becomes
// 30. At width 50, X 40 first becomes 25 and is then raised to 30.
void TKCEditor::SetSplit(bool Force, int32_t X)
{
    const int32_t width = GetClientRect().Right - GetClientRect().Left;
    if (X > width - MinSplit)
        X = X < 2 * MinSplit ? width / 2 : width - MinSplit;
    X = std::max(X, MinSplit);
    // Force lays out again at an unchanged split, which Resize needs because the value column has
    // a new width.
    if (X != Split || Force) {
        Split = X;
        LayoutInPlaceEditor();
        Invalidate();
    }
}

void TKCEditor::SetIsReadOnly(bool Value)
{
    IsReadOnly = Value;
    LoadInPlaceEditor(false);
    Invalidate();
}

bool TKCEditor::HasVertScrollBar() const
{
    return TScrollingPaintPanel::HasVertScrollBar() && !Items.empty();
}

void TKCEditor::VertScrollChange(TKScrollbar* Sender)
{
    // The in-place editor is a widget and not painted with the rows, so it has to be moved
    // whenever they scroll.
    PositionInPlaceEditor();
    TScrollingPaintPanel::VertScrollChange(Sender);
}

void TKCEditor::Resize()
{
    TScrollingPaintPanel::Resize();
    // A negative Split means no size was given yet: width 215 with a bar of 15 puts the divider at
    // 100. Later sizes keep the divider where it still fits.
    SetSplit(true, Split < 0 ? (Width() - GetVertScrollBar().GetWidth()) / 2 : Split);
}

void TKCEditor::DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                            int32_t Y)
{
    // The base class goes first, so that a press taken by the scroll bar is known before rows are
    // considered.
    TScrollingPaintPanel::DoMouseDown(Sender, Button, Shift, X, Y);
    if (GetBarCaptured() || !GetFirstItem() || Button != mbLeft)
        return;
    // A press within one pixel of the divider starts a drag and selects no row.
    if (std::abs(X - Split) <= 1) {
        SplitDragging = true;
        return;
    }
    // Position 40 and Y 25 give 65; with rows of 20 and a caption that is row 3. A press on the
    // caption selects nothing, and one below the rows selects the last.
    const int32_t y = Y + GetVertScrollBar().GetPosition();
    const int32_t captionRows = DoPaintCaption ? 1 : 0;
    if (y >= captionRows * RowHeight)
        SelectRow(true, true, y / RowHeight - captionRows + 1);
}

void TKCEditor::DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y)
{
    if (!GetBarCaptured()) {
        if (SplitDragging)
            SetSplit(false, X);
        else if (GetFirstItem() && std::abs(X - Split) <= 1)
            setCursor(Qt::SplitHCursor);
        else
            unsetCursor();
    }
    TScrollingPaintPanel::DoMouseMove(Sender, Shift, X, Y);
}

void TKCEditor::DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                          int32_t Y)
{
    // Releasing any button ends the drag.
    SplitDragging = false;
    TScrollingPaintPanel::DoMouseUp(Sender, Button, Shift, X, Y);
}

// Takes over the application's config sets, images, dialogs and roots. A cast that does not fit
// gives null, and BuildRows treats a null set as one without a selected config.
void TKCEditor::ConnectAppControl(IKPaintPanelHost& Host)
{
    TScrollingPaintPanel::ConnectAppControl(Host);
    Connected = true;
    PanelHost = &Host;
    if (TreeDialog)
        TreeDialog->GetTreeView()->ConnectAppControl(Host);
    auto* app = dynamic_cast<TKCAppControl*>(TKAppControl::AccessInstance(0));
    if (app) {
        DialogRegistryKey = app->GetDialogsKey();
        SmallImages = app->GetItemImages();
        ViewSet = dynamic_cast<TAbsKCEConfigSet*>(app->ViewConfigs);
        RangeSet = dynamic_cast<TAbsKCEConfigSet*>(app->ConfigRoot2);
        AltNameSet = dynamic_cast<TAbsKCEConfigSet*>(app->ConfigRoot3);
        DefaultsRoot = app->ConfigRoot4 ? app->ConfigRoot4->AsContainer() : nullptr;
        ColorDialog = app->GetColorDialog();
        Calculator = app->GetCalculatorForm();
        if (auto* ext = dynamic_cast<TKCExtAppControl*>(app)) {
            CalculatorsRoot = ext->CalculatorsRoot;
            EquationsRoot = ext->EquationsRoot;
        }
    }
    SetUsePopupMenu(true);
}

void TKCEditor::DisconnectAppControl()
{
    // Comes first, while ViewSet is still set: SetItems commits the open edit and notes the
    // current row in the view.
    SetItems(TKCItemList{}, nullptr, true);
    ViewSet = nullptr;
    // Only registrations marked Owned are removed; the others remain after the disconnect.
    FieldEditors.erase(std::remove_if(FieldEditors.begin(), FieldEditors.end(),
                                      [](const TKCEFieldEditorRegistration& R) { return R.Owned; }),
                       FieldEditors.end());
    Connected = false;
    // The host may go before the editor.
    if (TreeDialog)
        TreeDialog->GetTreeView()->DisconnectAppControl();
    PanelHost = nullptr;
    TScrollingPaintPanel::DisconnectAppControl();
}
