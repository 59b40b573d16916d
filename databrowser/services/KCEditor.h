#pragma once

// The property editor of the data browser as the application framework sees it: a control
// that shows the properties of an ordered list of items (the first item's class gives its rows)
// and takes a new list through SetItems. The data browser's editor derives from it.

#include "itemframework/KCException.h"
#include "itemframework/KCTypes.h"

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class TKCEditor : public QWidget {
public:
    using QWidget::QWidget;

    int32_t GetItemCount() const { return int32_t(FItems.size()); }
    // Index must lie within 0 to GetItemCount() - 1.
    TKCItem* GetItem(int32_t Index) const
    {
        if (Index < 0 || Index >= GetItemCount())
            throw TKCException("List index out of bounds (" + std::to_string(Index) + ")");
        return FItems[size_t(Index)];
    }
    TKCItem* GetFirstItem() const { return FItems.empty() ? nullptr : FItems.front(); }

    // Takes the items to edit (none for an empty list). With CommitFirst the field being edited
    // is committed and closed first; TreeView is the tree view the items were chosen in, or
    // nullptr. Answers 0.
    virtual int32_t SetItems(const TKCItemList& Items, QWidget* TreeView, bool CommitFirst) = 0;
    int32_t SetItems(TKCItem* Item, QWidget* TreeView, bool CommitFirst)
    {
        return SetItems(Item ? TKCItemList{Item} : TKCItemList{}, TreeView, CommitFirst);
    }

protected:
    // The items edited, in order.
    TKCItemList FItems;
};
