#pragma once

// A menu made from an item tree: one menu item per child, tagged with the child's unique code,
// containers with children as submenus.

#include "itemframework/items/KCTypes.h"
#include "platform/widgets/MenuItems.h"

class QObject;
class TKCItem;

// Builds Root's children into Parent (a menu parent, see platform/MenuItems.h); with ClearFirst
// Parent's items go first. A child is left out when Filter is given and the child does not
// apply to it. A container child with children becomes a submenu without a click event, unless
// it is of StopClass; a submenu left without items is removed. Every other item runs OnClick.
void BuildItemMenu(QObject* Parent, TKCItem* Root, TMenuClickEvent OnClick, TKCItem* Filter,
                   TKCItemClass StopClass, bool ClearFirst);
