/*
 * Turns an item tree into nested menus by recursion. Every entry starts out clickable; one that
 * proves to be a submenu then loses its click event and is filled from the child's own children.
 */
#include "itemframework/menus/KCItemMenu.h"

#include "itemframework/items/KC.h"
#include "itemframework/menus/KCMenus.h"

#include <QAction>

namespace {

struct TItemMenuBuilder {
    const TMenuClickEvent& OnClick;
    TKCItem* Filter;
    TKCItemClass StopClass;

    void BuildLevel(QObject* Parent, TKCItem* Node) const
    {
        const TKC* Container = Node->AsContainer();
        if (!Container)
            return;
        for (int32_t I = 0; I < Container->GetCount(); ++I) {
            TKCItem* Child = Container->GetItem(I);
            // A container that fails the filter takes its whole subtree with it, even children
            // that would pass.
            if (Filter && !Child->AppliesTo(Filter))
                continue;
            QAction* Item =
                AddMenuItem(Parent, -1, nullptr, NameInCaption(Child->GetName()), OnClick);
            if (!Item)
                return;
            SetMenuItemTag(Item, Child->GetUniqueCode());
            const TKC* Sub = Child->AsContainer();
            // Such a child stays a plain entry with its click event; a null StopClass stops
            // nothing.
            if (!Sub || Sub->GetCount() == 0 || (StopClass && Child->IsInstanceOf(StopClass)))
                continue;
            SetMenuItemClick(Item, nullptr);
            BuildLevel(Item, Child);
            // Checked after the recursion, so when the filter empties an inner submenu, an outer
            // one left with nothing goes too.
            if (MenuItemCount(Item) == 0)
                DeleteMenuItem(Item);
        }
    }
};

} // namespace

void BuildItemMenu(QObject* Parent, TKCItem* Root, TMenuClickEvent OnClick, TKCItem* Filter,
                   TKCItemClass StopClass, bool ClearFirst)
{
    if (!Parent)
        return;
    if (ClearFirst)
        DeleteMenuItemsFrom(Parent, 0);
    if (Root)
        TItemMenuBuilder{OnClick, Filter, StopClass}.BuildLevel(Parent, Root);
}
