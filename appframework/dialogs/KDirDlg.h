#pragma once

// The choice of a folder: a folder list driven by a drive box, the open folder shown above it,
// and a "&New" button (where "&Ignore" would stand) that makes a folder without closing.

#include "appframework/dialogs/KBaseDialog.h"

class QLabel;
class TDirectoryListBox;
class TDriveComboBox;

class TKDirDlg : public TKBaseDialog {
public:
    TKDirDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
             const std::string& RegistryKeyBase);

    std::string GetDialogName() const override { return "Dir Dialog"; }
    bool IsSizeable() const override { return true; }

    // The folder selected in the list.
    std::string GetDirectory() const;
    // Nothing changes when Path is no existing folder.
    void SetDirectory(const std::string& Path);
    // Asks for a name and makes that folder; a name without a path is made in the open folder.
    void NewDirectory();

    QLabel* DirLabel = nullptr;
    TDriveComboBox* DriveBox = nullptr;
    TDirectoryListBox* DirList = nullptr;
};
