/*
 * Walks the bookmark tree and makes menu entries of the same shape. Level goes through a node's
 * children, Group makes the entry of one group and calls Level for its contents, and Entry makes
 * and tags a single menu item. Outside add mode bookmarks act and filled groups are submenus; in
 * add mode bookmarks are left out and groups offer themselves as places to file into.
 */
#include "itemframework/menus/KCBookmarkMenu.h"

#include "itemframework/menus/KCBookmark.h"
#include "itemframework/menus/KCMenus.h"
#include "itemframework/text/KCResStrings.h"

#include <QAction>

namespace {

constexpr uint16_t idGoTo = 65241;
constexpr uint16_t idAddTo = 65272;

struct TBookmarkMenuBuilder {
    // Refers to BuildBookmarkMenu's parameter, so a builder must not outlive that call.
    const TMenuClickEvent& OnClick;
    bool AddMode;
    const TImageList* Images;

    QAction* Entry(QObject* Parent, const std::string& Caption, TKCItem* Item, bool Acts) const
    {
        // Without Acts the entry has no click event; Group sets one later if the entry turns out
        // to need it.
        QAction* E = AddMenuItem(Parent, -1, nullptr, Caption, Acts ? OnClick : nullptr);
        if (E)
            SetMenuItemTag(E, Item->GetUniqueCode());
        return E;
    }

    void Picture(QAction* E, TKCItem* Item) const
    {
        if (Images)
            SetMenuItemImage(E, Images, Item->GetImageIndex());
    }

    void Group(QObject* Parent, TKCBookmarkGroup* G) const
    {
        const std::string Name = NameInCaption(G->GetName());
        QAction* E = Entry(Parent, Name, G, false);
        if (!E)
            return;
        if (AddMode) {
            const std::string AddTo = LoadResString(idAddTo) + " " + Name;
            // A filled group becomes a submenu whose first entry files into the group itself, with
            // a separator only when subgroups follow. A group of two bookmarks and no subgroup
            // gets just that one entry. An empty group needs no submenu, so its own entry acts.
            if (G->GetCount() > 0) {
                Entry(E, AddTo, G, true);
                if (TKCBookmarkGroup::GroupCount(G) > 0)
                    AddMenuItem(E, -1, nullptr, "-", nullptr);
            } else {
                SetMenuItemCaption(E, AddTo);
                SetMenuItemClick(E, OnClick);
            }
        }
        Level(E, G);
        // Counts the entries made rather than the group's children, since Level skips children of
        // other classes.
        if (!AddMode && MenuItemCount(E) == 0) {
            // An empty group acts on itself.
            SetMenuItemCaption(E, LoadResString(idGoTo) + " [" + Name + "]");
            SetMenuItemClick(E, OnClick);
            Picture(E, G);
        }
    }

    void Level(QObject* Parent, TKCItem* Node) const
    {
        const TKC* C = Node->AsContainer();
        for (int32_t I = 0; C && I < C->GetCount(); ++I) {
            TKCItem* Child = C->GetItem(I);
            // Groups first: a group is a bookmark too.
            if (Child->IsInstanceOf(&TKCBookmarkGroup::ClassInfo)) {
                Group(Parent, static_cast<TKCBookmarkGroup*>(Child));
            } else if (!AddMode && Child->IsInstanceOf(&TKCBookmark::ClassInfo)) {
                if (QAction* E =
                        Entry(Parent, LoadResString(idGoTo) + " " + NameInCaption(Child->GetName()),
                              Child, true))
                    Picture(E, Child);
            }
        }
    }
};

} // namespace

void BuildBookmarkMenu(TKCItem* Root, QObject* Menu, bool ClearFirst, TMenuClickEvent OnClick,
                       bool AddMode, const TImageList* Images)
{
    if (!Menu)
        return;
    if (ClearFirst)
        DeleteMenuItemsFrom(Menu, 0);
    if (Root)
        TBookmarkMenuBuilder{OnClick, AddMode, Images}.Level(Menu, Root);
}
