#include "appframework/dialogs/KEditorDialogItems.h"

#include "browserservices/KCEditor.h"

#include <QWidget>

namespace {

IKCEditor* FindEditor(QWidget* Dialog)
{
    if (!Dialog)
        return nullptr;
    // The editor is an interface beside QWidget, so the children are cross-cast one by one.
    for (QWidget* child : Dialog->findChildren<QWidget*>())
        if (auto* editor = dynamic_cast<IKCEditor*>(child))
            return editor;
    return nullptr;
}

} // namespace

bool SetEditorDialogItems(QWidget* Dialog, const TKCItemList& Items)
{
    IKCEditor* editor = FindEditor(Dialog);
    if (!editor)
        return false;
    editor->SetItems(Items, nullptr, true);
    return true;
}

bool SetEditorDialogItems(QWidget* Dialog, TKCItem* Item)
{
    IKCEditor* editor = FindEditor(Dialog);
    if (!editor)
        return false;
    editor->SetItems(Item, nullptr, true);
    return true;
}
