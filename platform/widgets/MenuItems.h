#pragma once

// Menu items as the program builds them at run time, on Qt's menus. A menu item is a QAction
// owned by the menu it sits in; it carries a caption ("-" makes it a separator), an integer tag
// (its data()), an optional click event and optionally an action it is bound to. A menu parent
// is a pop-up menu (QMenu), a main menu (QMenuBar) or a menu item, whose items are those of its
// submenu: the submenu is made when the item gets its first item and freed with the item.
//
// An item bound to an action shows the action's caption (unless it was given its own),
// picture, shortcut, hint, enabled, visible and check state, follows the action's changes, and
// clicking it runs the action; ActionComponent then tells the action's handler which item ran
// it (a handler that serves several items reads that item's tag).
//
// An action's hint is the text SetActionHint gave it; "Short|Long" gives the tool tip the
// short part and the status tip the long part.
//
// A caption marks its access key with "&" and shows "&&" as one "&". Whatever is not a caption
// (an item's or a class's name, a file name, a user's text) enters one through NameInCaption,
// so its "&" stays a character and takes no key:
//
//     SetMenuItemCaption(Item, "E&xport " + NameInCaption(Folder->GetName()) + "...");

#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QObject;
class TImageList;

using TMenuClickEvent = std::function<void(QAction* Item)>;

// QMenu, QMenuBar or QAction.
bool IsMenuParent(const QObject* Parent);
// The parent's items; 0 for a menu item without a submenu or for another kind of object.
int32_t MenuItemCount(const QObject* Parent);
// Null outside 0 .. count - 1.
QAction* MenuItemAt(const QObject* Parent, int32_t Index);
// The index of Item among the parent's items, -1 when it is not one of them.
int32_t MenuItemIndex(const QObject* Parent, const QAction* Item);
// The submenu that holds a menu item's items; with Create it is made when missing.
QMenu* MenuItemSubmenu(QAction* Item, bool Create);

// A new item owned by Parent with that caption, inserted at Index when 0 <= Index < count,
// else appended. Null when Parent is no menu parent.
QAction* InsertMenuItem(QObject* Parent, int32_t Index, const std::string& Caption);
// Takes item Index out of the parent's items; frees it (with its submenu) when the parent's menu
// owns it, so a shared action only leaves this menu.
void RemoveMenuItemAt(QObject* Parent, int32_t Index);
// Takes Item out of every menu and frees it with its submenu and all items below.
void DeleteMenuItem(QAction* Item);

std::string MenuItemCaption(const QAction* Item);
void SetMenuItemCaption(QAction* Item, const std::string& Caption);
int32_t MenuItemTag(const QAction* Item);
void SetMenuItemTag(QAction* Item, int32_t Tag);
// Shows a check mark (the item becomes checkable).
void SetMenuItemChecked(QAction* Item, bool Checked);
// Replaces the item's click event; an empty function removes it.
void SetMenuItemClick(QAction* Item, TMenuClickEvent OnClick);
bool HasMenuItemClick(const QAction* Item);
// The picture of image Index of Images; none for no list or an index outside it.
void SetMenuItemImage(QAction* Item, const TImageList* Images, int32_t Index);
// The image index last given, -1 for none.
int32_t MenuItemImageIndex(const QAction* Item);

// Binds Item to Action (null unbinds); KeepCaption leaves the item's own caption in place.
void BindMenuItemToAction(QAction* Item, QAction* Action, bool KeepCaption);
QAction* MenuItemAction(const QAction* Item);
// The menu item or control that last ran the action; null when none did or it is gone.
QObject* ActionComponent(const QAction* Action);
void SetActionComponent(QAction* Action, QObject* Component);

void SetActionHint(QAction* Action, const std::string& Hint);
std::string ActionHint(const QAction* Action);

// Text with each "&" doubled: put into a caption it shows as it is.
std::string NameInCaption(const std::string& Text);
// A caption as it is shown: "&&" gives one "&", a single "&" (the access-key mark) goes.
std::string ShownCaption(const std::string& Caption);
