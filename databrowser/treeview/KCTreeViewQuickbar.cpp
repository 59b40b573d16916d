// The quickbar: a strip of command cells along the left edge that follows the selection.
// Entry = image + command x 256 + index x 32768; command 31 is an empty separator cell.

#include "databrowser/treeview/KCTreeView.h"

#include "appframework/control/KCConfigManager.h"
#include "appframework/plugins/KCPluginManager.h"
#include "databrowser/treeview/KCTreeViewTexts.h"
#include "itemframework/items/KC.h"
#include "itemframework/records/KCCopyManager.h"
#include "platform/graphics/ImageList.h"
#include "platform/widgets/MenuItems.h"
#include "platform/widgets/MessageDialogs.h"

#include <algorithm>

namespace {

// Outside the numbers of the real commands, so RunQuickbarCommand lets it fall to its default
// branch and does nothing.
constexpr int32_t cmdSeparator = 31;
constexpr int32_t NoImage = 255;

std::string T(TKCTreeViewText Id)
{
    return LoadTreeViewText(Id);
}

} // namespace

// Appends one cell to two lists that run in step: the packed entry and, at the same position, its
// hint. A change to one list must be made to the other.
void TKCTreeView::AddQuickbarEntry(int32_t Image, int32_t Command, int32_t Index,
                                   const std::string& Hint)
{
    // A larger image would spill into the command bits, and -1 cast to unsigned would set every
    // bit of its term.
    if (Image < 0 || Image > 254)
        Image = NoImage;
    // Image 13, command 13 and index 2 give 13 + 3328 + 65536 = 68877. The mask holds the command
    // to bits 8 to 12, and the index starts at bit 15, so bits 13 and 14 stay zero.
    QuickbarEntries.push_back(uint32_t(Image) + uint32_t(Command & 0x1F) * 256 +
                              uint32_t(Index) * 32768);
    QuickbarHints.push_back(ShownCaption(Hint));
}

// Rebuilds the strip from scratch. The option bits and the first selected item decide most of it;
// paste, move and delete also look at the rest of the selection. With the quickbar hidden or
// nothing selected, both lists are left empty.
void TKCTreeView::BuildQuickbar()
{
    QuickbarEntries.clear();
    QuickbarHints.clear();
    if (!FShowQuickbar)
        return;
    const TKCItemList Sel = GetSelection();
    if (Sel.empty())
        return;
    TKCItem* U = Sel.front();
    // K is null for an item that is no container, and O may be null too, so both are tested before
    // each use below.
    TKC* K = U->AsContainer();
    TKC* O = U->GetOwner();
    TKCConfigManager* C = TKCConfigManager::Instance();
    const uint32_t opt = FQuickbarOptions;
    // This bit hides copy, paste, selection, find, sort and move together; add, tools, plugins and
    // delete keep to their own bits.
    const bool all = opt & 0x40000;
    // Skipped while the strip is empty, so it can't begin with an empty cell.
    auto separator = [this] {
        if (!QuickbarEntries.empty())
            AddQuickbarEntry(NoImage, cmdSeparator, 0, "");
    };

    if (!(opt & 0x1) && K && !K->HasOption(ioNoAdd) && K->AddableClassCount() > 0)
        for (int32_t i = 0; i < K->AddableClassCount(); ++i) {
            // The entry keeps the class's position in the container's own list, which a click
            // hands to AddChildren or AddMultiple. A refused class leaves a gap: with the second
            // of three refused, the entries carry 0 and 2.
            TKCItemClass Cls = K->GetAddableClass(i);
            if (C->CanAdd(Cls))
                AddQuickbarEntry(Cls->ClassImageIndex(), 0, i,
                                 T(tvAdd) + " " + NameInCaption(Cls->GetClassDisplayName()) + " " +
                                     T(tvCtrlToAddMultiple));
        }
    if (!(opt & 0x4) && U->ToolCount() > 0) {
        separator();
        for (int32_t i = 0; i < U->ToolCount(); ++i)
            AddQuickbarEntry(U->GetToolImageIndex(i), 2, i, U->GetToolCaption(i));
    }
    if (!(opt & 0x8))
        if (TkcPluginManager* P = TkcPluginManager::AccessInstance(0))
            for (int32_t i = 0; i < P->GetToolCount(); ++i) {
                TkcRegisteredTool* Tool = P->GetTool(i);
                if (Tool->GetItemClass() &&
                    Tool->GetItemClass()->InheritsFrom(&U->ClassType()))
                    AddQuickbarEntry(13, 13, i, Tool->GetHint());
            }
    if (!(opt & 0x80) && !all && !U->HasOption(ioNoCopy)) {
        separator();
        AddQuickbarEntry(NoImage, 14, 0, T(tvCopy));
        TKCCopyManager* M = TKCCopyManager::Instance();
        if (!(opt & 0x100) &&
            (M->CanPaste(Sel, TKCCopyManager::pmInto) ||
             M->CanPaste(Sel, TKCCopyManager::pmAsChildren)))
            AddQuickbarEntry(NoImage, 15, 0, T(tvPaste));
    }
    if (!all && !((opt & 0x200) && (opt & 0x400)))
        separator();
    if (!(opt & 0x400) && !all) {
        const bool siblings = O && O->CountOfClass(&U->ClassType()) > 1;
        if (siblings)
            AddQuickbarEntry(NoImage, 3, 0, T(tvSelectSameLevel));
        if (K && K->GetCount() > 0)
            AddQuickbarEntry(NoImage, 4, 0, T(tvSelectFirstSubitem));
        if (siblings)
            AddQuickbarEntry(NoImage, 5, 0, T(tvInvertSelection));
    }
    if (!(opt & 0x2000) && !all) {
        separator();
        AddQuickbarEntry(NoImage, 23, 0, T(tvFind) + T(tvEllipsis));
        if (!LastFindText.empty())
            AddQuickbarEntry(NoImage, 24, 0, T(tvFindNext));
    }
    if (!(opt & 0x200) && !all) {
        if (K && K->GetCount() > 1 && C->CanSort(&U->ClassType()) && !U->HasOption(ioNoReorder)) {
            separator();
            AddQuickbarEntry(NoImage, 10, 0, T(tvSortPlain) + " " + T(tvByName));
            if (K->AddableClassCount() > 1)
                AddQuickbarEntry(NoImage, 11, 0, T(tvSortPlain) + " " + T(tvByType));
            AddQuickbarEntry(NoImage, 12, 0, T(tvSortPlain) + " " + T(tvByProperty));
        }
        // With every child selected nothing is left to move past: 3 selected of 3 gives no move
        // commands.
        if (O && !O->HasOption(ioNoReorder) && C->CanSort(&U->ClassType()) &&
            int32_t(Sel.size()) < O->GetCount()) {
            separator();
            // Only the ends of the selection count. With five children and those at 0 to 2
            // selected, the first can't rise, so both upward commands are left out; the last is at
            // 2, below 4, so both downward ones appear.
            if (U->GetIndex() > 0) {
                AddQuickbarEntry(NoImage, 8, 0, T(tvMoveToTop));
                AddQuickbarEntry(NoImage, 6, 0, T(tvMoveUp));
            }
            if (Sel.back()->GetIndex() < O->GetCount() - 1) {
                AddQuickbarEntry(NoImage, 7, 0, T(tvMoveDown));
                AddQuickbarEntry(NoImage, 9, 0, T(tvMoveToBottom));
            }
        }
    }
    if (!(opt & 0x1000)) {
        const bool may = C->CanDeleteItem(U) &&
                         std::all_of(Sel.begin(), Sel.end(),
                                     [C](TKCItem* I) { return C->CanDeleteItem(I); });
        if (may) {
            separator();
            const std::string what = Sel.size() == 1
                                         ? NameInCaption(U->GetName())
                                         : std::to_string(Sel.size()) + " " + T(tvItems);
            AddQuickbarEntry(U->GetImageIndex(), 1, 0, T(tvDelete) + " " + what);
        }
    }
}

bool TKCTreeView::SelectedContainerWithChildren(const TKCItemList& Sel) const
{
    return std::any_of(Sel.begin(), Sel.end(), [](TKCItem* I) {
        TKC* K = I->AsContainer();
        return K && K->GetCount() > 0;
    });
}

// Carries out a cell's command. The numbers are those packed by BuildQuickbar, so the two must
// change together. Index matters only to commands 0, 2 and 13.
void TKCTreeView::RunQuickbarCommand(int32_t Command, const std::string& Hint, TShiftState Shift,
                                     int32_t Index)
{
    switch (Command) {
    case 0:
        if (Shift & ssCtrl)
            AddMultiple(Index);
        else
            AddChildren(Index, 1);
        break;
    case 1:
        DeleteSelected();
        break;
    case 2:
        RunClassTool(Index);
        break;
    case 3:
        SelectGroup(0);
        break;
    case 4:
        SelectGroup(2);
        break;
    case 5:
        SelectGroup(1);
        break;
    case 6:
        MoveUp();
        break;
    case 7:
        MoveDown();
        break;
    case 8:
        MoveToTop();
        break;
    case 9:
        MoveToBottom();
        break;
    case 10:
    case 11:
    case 12:
        SortChildren(Command - 10);
        break;
    case 13:
        RunPluginTool(Index);
        break;
    case 14: {
        const TKCItemList Sel = GetSelection();
        // The question is put only when there are subitems to include. Cancel matches neither
        // answer below, so nothing is copied.
        if (SelectedContainerWithChildren(Sel)) {
            const TModalResult r = ConfirmYesNoCancel(T(tvCopyIncludeSubitems));
            if (r == mrYes)
                CopySelection(TKCCopyManager::cmWithChildren);
            else if (r == mrNo)
                CopySelection(TKCCopyManager::cmAnyClass);
        } else {
            CopySelection(TKCCopyManager::cmAnyClass);
        }
        break;
    }
    case 15: {
        const TKCItemList Sel = GetSelection();
        TKCCopyManager* M = TKCCopyManager::Instance();
        // Tested again at the click, because the entry only says that at least one mode was
        // possible. If both are, the user chooses; if neither is any more, nothing is pasted.
        const bool into = M->CanPaste(Sel, TKCCopyManager::pmInto);
        const bool as = M->CanPaste(Sel, TKCCopyManager::pmAsChildren);
        if (into && as) {
            const TModalResult r = ConfirmYesNoCancel(T(tvPasteAsSubitems));
            if (r == mrYes)
                PasteIntoSelection(TKCCopyManager::pmAsChildren);
            else if (r == mrNo)
                PasteIntoSelection(TKCCopyManager::pmInto);
        } else if (into) {
            PasteIntoSelection(TKCCopyManager::pmInto);
        } else if (as) {
            PasteIntoSelection(TKCCopyManager::pmAsChildren);
        }
        break;
    }
    case 23:
        FindClick();
        break;
    case 24:
        FindNextClick();
        break;
    default:
        break;
    }
}

void TKCTreeView::SetShowQuickbar(bool Value)
{
    // The cell size comes from the image list, so without one even the flag stays as it was.
    if (!SmallImages)
        return;
    // Set before BuildQuickbar, which leaves the lists empty while the flag is false.
    FShowQuickbar = Value;
    if (Value) {
        // Images of 16 x 16 give cells of 20 x 20 and an indent of 24.
        CellHeight = SmallImages->Height() + 4;
        CellWidth = SmallImages->Width() + 4;
        BuildQuickbar();
        SetLeftIndent(CellWidth + 4);
    } else {
        SetLeftIndent(0);
    }
    RepaintView();
}

void TKCTreeView::SetQuickbarOptions(uint32_t Value)
{
    if (Value == FQuickbarOptions)
        return;
    FQuickbarOptions = Value;
    BuildQuickbar();
    RepaintView();
}
