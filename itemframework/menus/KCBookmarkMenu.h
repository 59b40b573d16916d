#pragma once

// The bookmark tree as menu entries: "Go to" entries that jump to a bookmark's target, or, in
// add mode, the groups a selected item can be filed into. Every entry's tag is the unique code
// of its bookmark or group, by which the click handler finds it.

#include "platform/widgets/MenuItems.h"

class QObject;
class TImageList;
class TKCItem;

// Menu is a menu parent (see platform/MenuItems.h); with ClearFirst its items go first. Images,
// when given, supplies the entries' pictures by the items' image indexes.
void BuildBookmarkMenu(TKCItem* Root, QObject* Menu, bool ClearFirst, TMenuClickEvent OnClick,
                       bool AddMode, const TImageList* Images);
