#pragma once

// Menus and tool bars built at run time: menu items found or made by a caption path, added one
// at a time, from a list or with a check mark, deleted from a position on; tool buttons made,
// cleared and set up. A menu parent is a pop-up menu (QMenu), a main menu (QMenuBar) or a
// menu item (QAction); see platform/MenuItems.h for what a menu item carries. The signatures
// name Qt's classes, so this header forward-declares them and includes none.

#include "platform/widgets/MenuItems.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QObject;
class QToolBar;
class TToolButton;
enum TToolButtonStyle : int;

// Path is captions joined by ";" ("File;Recent"); an empty Path answers Parent. Each caption
// is looked up among the items of the level above (exactly, "&" included) and made when
// missing. Null when Parent is no menu parent.
QObject* GetMenuPathItem(QObject* Parent, const std::string& Path);
QObject* GetMenuPathItemAt(QObject* Parent, const std::vector<std::string>& Parts, size_t Depth);

// Inserted at Index when 0 <= Index < the item count, else appended; null when Parent is no menu
// parent. With an Action the item is bound to it (a non-empty Caption replaces the action's);
// without one it gets Caption and OnClick.
QAction* AddMenuItem(QObject* Parent, int32_t Index, QAction* Action, const std::string& Caption,
                     TMenuClickEvent OnClick);
// One item per string, in order: captioned with it, bound to Action or given OnClick, tagged
// with the string's object (as an integer) when TagFromObjects, else with its index. Appended
// for Index <= 0 or beyond the items, else inserted from Index on.
void AddMenuItems(QObject* Parent, int32_t Index, QAction* Action, const TStringList& Items,
                  TMenuClickEvent OnClick, bool TagFromObjects);
QAction* AddCheckedMenuItem(QObject* Parent, int32_t Index, QAction* Action,
                            const std::string& Caption, TMenuClickEvent OnClick, int32_t Tag,
                            bool Checked);
// Removes the items from FirstIndex on, last first (freeing those the menu owns).
void DeleteMenuItemsFrom(QObject* Parent, int32_t FirstIndex);

// A new tool button at the end of the tool bar, with hints shown.
TToolButton* CreateToolButton(QToolBar* ToolBar);
// Frees every tool button of the tool bar, last first.
void ClearToolBar(QToolBar* ToolBar);
void AddToolButtons(QToolBar* ToolBar, int32_t Count);
// Tool button Index set up with that style, action and grouping; its hint shows only when the
// action has a hint that is not blank. Null (and nothing changed) for an index outside the
// buttons.
TToolButton* SetupToolButton(QToolBar* ToolBar, int32_t Index, TToolButtonStyle Style,
                             QAction* Action, bool Grouped, bool AllowAllUp);
