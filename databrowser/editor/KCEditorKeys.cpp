// The keys of the in-place editor, handled on key-up.

#include "databrowser/editor/KCEditor.h"

#include "itemframework/items/KC.h"
#include "itemframework/items/KCItem.h"
#include "platform/core/KeyCodes.h"
#include "platform/core/StringList.h"

#include <QLineEdit>

// Key is a reference: the Enter branch sets it to 0 so that the caller sees the key as used up,
// while the other keys leave it as it was.
void TKCEditor::EditKeyUp(uint16_t& Key, TShiftState Shift)
{
    // The handler runs before the item test, so it hears keys even when no item is loaded. A Key
    // of 0 after it ends the handling here.
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
    if (!GetFirstItem() || Key == 0)
        return;
    TKCEDisplayLine* line = CurrentLine();
    const bool ctrl = Shift & ssCtrl;
    switch (Key) {
    case VK_RETURN:
        if (ctrl) {
            // A line that takes neither typing nor a button is left alone, by the same test as in
            // ApplyDefaultValues.
            if (line && !(line->NoTyping && line->NoButton))
                CopyFactoryDefault({line});
        } else if (Shift & ssAlt) {
            OpenEditDialog();
        } else {
            switch (OnEnterMode) {
            case 1:
            case 5:
                // Rows count from 1, so on row 7 of 7 Enter moves to the next item and scrolls
                // back by the current row, which is read after the request. On row 3 of 7 it just
                // steps down one.
                if (GetCurrentRow() == DisplayInfo->GetLineCount()) {
                    RequestNextItem();
                    ScrollRows(-GetCurrentRow(), true, OnEnterMode == 5);
                } else
                    ScrollRows(1, true, OnEnterMode == 5);
                break;
            case 2:
            case 6:
                ScrollRows(-1, true, OnEnterMode == 6);
                break;
            case 3:
                RequestNextItem();
                break;
            case 4:
                RequestPrevItem();
                break;
            default:
                if (!CommitEdit(true))
                    OpenEditDialog();
                break;
            }
        }
        Key = 0;
        break;
    case VK_ESCAPE:
        LoadInPlaceEditor(true);
        break;
    case VK_UP:
        if (ctrl)
            RequestPrevItem();
        else
            ScrollRows(-1, true, false);
        break;
    case VK_DOWN:
        if (ctrl)
            RequestNextItem();
        else
            ScrollRows(1, true, false);
        break;
    case VK_RIGHT:
        // Following a link needs exactly one item, because several items could link to different
        // targets.
        if (ctrl && line && Items.size() == 1 && line->PropType == ptLink)
            if (TKCItem* target = GetFirstItem()->GetObject(line->PropIndex))
                SetItems(target, ActiveTreeView, true);
        break;
    case VK_DELETE:
        if (!ctrl || !line)
            break;
        if (line->PropType == ptLink || line->PropType == ptLinkType) {
            CommitValue(line->PropIndex, "", 0, nullptr, nullptr, false);
        } else if (line->PropType == ptText) {
            // A text property is emptied through a string list, as CommitCompanionMemo does, while
            // links are cleared by the empty string alone.
            const TStringList empty;
            CommitValue(line->PropIndex, "", 0, &empty, nullptr, false);
        } else if (line->PropType == ptBinary && Items.size() == 1) {
            int32_t size = 0;
            GetFirstItem()->SetBlob(line->PropIndex, size, nullptr);
        }
        break;
    default:
        break;
    }
}

// The defaults are the child of DefaultsRoot that matches the first item's class, and each line's
// property is copied from it to the edited items. Without such a child nothing changes.
void TKCEditor::CopyFactoryDefault(const std::vector<TKCEDisplayLine*>& Lines)
{
    TKCItem* first = GetFirstItem();
    if (!DefaultsRoot || !first)
        return;
    TKCItem* defaults = DefaultsRoot->FindChildOfClass(&first->ClassType(), false, false);
    if (!defaults)
        return;
    TKC* owner = first->GetOwner();
    if (owner)
        owner->BeginUpdate();
    try {
        for (TKCEDisplayLine* line : Lines)
            for (TKCItem* item : Items)
                item->CopyProperty(defaults, line->PropIndex, &first->ClassType());
    } catch (...) {
        // BeginUpdate must be paired even when a copy throws, or the owner would stay in its
        // update state.
        if (owner)
            owner->EndUpdate();
        throw;
    }
    if (owner)
        owner->EndUpdate();
}
