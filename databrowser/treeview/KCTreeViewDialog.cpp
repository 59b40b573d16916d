/*
 * Wraps one tree view in an OK/Cancel dialog: the constructor builds it, SetRoot fills or clears
 * the tree, and GetChosenItem reads the selection.
 */
#include "databrowser/treeview/KCTreeViewDialog.h"

#include "databrowser/treeview/KCTreeView.h"
#include "itemframework/items/KC.h"

#include <QDialog>

TKCTreeViewDialog::TKCTreeViewDialog(const std::string& Caption, const std::string& RegistryKey,
                                     bool RestorePosition)
{
    // Has to come first, as Form() supplies the parent for the tree view.
    Create(Caption, mbOKCancel, RestorePosition, RegistryKey);
    TreeView = new TKCTreeView(Form());
    AlignClient(TreeView);
    FMainControl = TreeView;
    SetWidth(300);
    SetHeight(350);
    PlaceForm();
}

TKCTreeViewDialog::~TKCTreeViewDialog()
{
    TreeView->ClearRoots(false);
}

void TKCTreeViewDialog::SetRoot(TKCItem* Root, bool TrackFiles)
{
    // Repeated calls add roots; null starts afresh.
    if (!Root)
        TreeView->ClearRoots(false);
    else if (TKC* K = Root->AsContainer())
        TreeView->RegisterRoot(K, true, false, TrackFiles);
}

TKCItem* TKCTreeViewDialog::GetChosenItem()
{
    return TreeView->GetFirstSelected();
}
