#pragma once

// The property editor of the data browser as the application framework sees it: something that
// shows the properties of an ordered list of items (the first item's class gives its rows) and
// takes a new list through SetItems. The data browser's grid (databrowser/KCEditor.h)
// implements it; the framework finds it among a dialog's widgets by a cross-cast, so the
// framework never links the data browser.

#include "itemframework/items/KCTypes.h"

#include <cstdint>

class QWidget;

class IKCEditor {
public:
    virtual ~IKCEditor() = default;

    virtual int32_t GetItemCount() const = 0;
    // Raises TKCException for an Index outside 0 .. GetItemCount() - 1.
    virtual TKCItem* GetItem(int32_t Index) const = 0;
    virtual TKCItem* GetFirstItem() const = 0;

    // Takes the items to edit (none for an empty list). With CommitFirst the field being edited
    // is committed first; TreeView is the tree view the items were chosen in, or nullptr.
    // Answers 0.
    virtual int32_t SetItems(const TKCItemList& Items, QWidget* TreeView, bool CommitFirst) = 0;
    int32_t SetItems(TKCItem* Item, QWidget* TreeView, bool CommitFirst)
    {
        return SetItems(Item ? TKCItemList{Item} : TKCItemList{}, TreeView, CommitFirst);
    }
};
