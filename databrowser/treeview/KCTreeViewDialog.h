#pragma once

// A run-time dialog that shows one or more item trees and answers the item the user chose.
// Its user connects the tree view (GetTreeView()->ConnectAppControl) when it wants the item
// images, the popup menu and the quickbar; unconnected it shows plain rows.
//
//     TKCTreeViewDialog D("Pick", "Software\\Korvel Software\\App\\1.00\\", true);
//     D.SetRoot(nullptr, false);                   // clear
//     D.SetRoot(Data, true);                       // each root to offer
//     D.GetTreeView()->SelectItem(Current, true, false);
//     if (D.Execute(false) == mrOk) Value = D.GetChosenItem();

#include "appframework/dialogs/KBaseDialog.h"

class TKC;
class TKCItem;
class TKCTreeView;

class TKCTreeViewDialog : public TKBaseDialog {
public:
    TKCTreeViewDialog(const std::string& Caption, const std::string& RegistryKey,
                      bool RestorePosition);
    ~TKCTreeViewDialog() override;

    std::string GetDialogName() const override { return "Tree Dialog"; }
    bool IsSizeable() const override { return true; }
    // Null clears the roots; a container is added as a further root; anything else is ignored.
    void SetRoot(TKCItem* Root, bool TrackFiles);
    // The first selected item, or none.
    TKCItem* GetChosenItem();
    TKCTreeView* GetTreeView() const { return TreeView; }

private:
    TKCTreeView* TreeView = nullptr;
};
