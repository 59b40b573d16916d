#pragma once

// The hand-over of items to the property editor held by a properties dialog.

#include "itemframework/items/KCTypes.h"

class QWidget;

// Gives Items to the first property editor inside Dialog, committing the field being edited
// first; no tree view is named. False when Dialog holds no editor.
bool SetEditorDialogItems(QWidget* Dialog, const TKCItemList& Items);
bool SetEditorDialogItems(QWidget* Dialog, TKCItem* Item);
