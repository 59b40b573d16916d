#pragma once

// Small routines for actions, cool-bar layouts, list views, list boxes and window placement.

#include "platform/widgets/ActionList.h"

#include <QKeySequence>
#include <cstdint>
#include <string>

class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TCoolBar;

// A new action owned by and placed in ActionList. The name is set only when not empty, the
// shortcut only when not empty.
TAction* CreateAction(TActionList* ActionList, const QKeySequence& ShortCut,
                      const std::string& Caption, const TActionEvent& OnExecute,
                      const TActionEvent& OnUpdate, int32_t ImageIndex, const std::string& Hint,
                      const std::string& Name);

// Per band: "1"/"0" for its line break, "1"/"0" for its visibility, its width, then "#"; two
// bands give for instance "11120#01200#".
void CoolBarLayoutToText(const TCoolBar* CoolBar, std::string& Text);
// Reads that text back band by band. An entry of two characters or fewer leaves its band as it
// is, a width that is not a number leaves the width; the bands after the last "#" stay as they
// are.
void CoolBarLayoutFromText(TCoolBar* CoolBar, const std::string& Text);

// The roles in which a list-view row keeps its image index and its data.
constexpr int ListItemDataRole = Qt::UserRole;
constexpr int ListItemImageIndexRole = Qt::UserRole + 1;

// A new row of a report-style list view at Index, or at the end when Index lies outside
// 0..count - 1; SubItems is comma text giving the following columns.
QTreeWidgetItem* InsertListItem(QTreeWidget* Items, int32_t Index, const std::string& Caption,
                                const std::string& SubItems, int32_t ImageIndex, void* Data);
// The data a row was inserted with.
void* ListItemData(const QTreeWidgetItem* Item);

// The index of the first selected entry (in list order), -1 when none.
int32_t GetFirstSelectedIndex(const QListWidget* ListBox);

// Moves the window left and up so that it ends at the screen's right and bottom edges when it
// reaches beyond them, then keeps its left and top edges on the screen.
void KeepControlOnScreen(QWidget* Control);
