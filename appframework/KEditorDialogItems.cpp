/*
 * Hands items to the editor inside a dialog, as a list or as a single item. Without a dialog or an
 * editor in it, the answer is false and nothing is changed.
 */
#include "appframework/KEditorDialogItems.h"

#include "databrowser/services/KCEditor.h"

#include <QWidget>

namespace {

// findChildren descends through all levels, so the editor may be nested; the first one found is
// used.
TKCEditor* FindEditor(QWidget* Dialog)
{
    if (!Dialog)
        return nullptr;
    // The editor class carries no meta-object, so the children are tested one by one.
    for (QWidget* child : Dialog->findChildren<QWidget*>())
        if (auto* editor = dynamic_cast<TKCEditor*>(child))
            return editor;
    return nullptr;
}

} // namespace

bool SetEditorDialogItems(QWidget* Dialog, const TKCItemList& Items)
{
    TKCEditor* editor = FindEditor(Dialog);
    if (!editor)
        return false;
    editor->SetItems(Items, nullptr, true);
    return true;
}

bool SetEditorDialogItems(QWidget* Dialog, TKCItem* Item)
{
    TKCEditor* editor = FindEditor(Dialog);
    if (!editor)
        return false;
    editor->SetItems(Item, nullptr, true);
    return true;
}
