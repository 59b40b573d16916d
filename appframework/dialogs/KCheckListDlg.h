#pragma once

// A check list filling the form: the caller fills it and reads back which entries are ticked.

#include "appframework/dialogs/KBaseDialog.h"

class QListWidget;

class TKCheckListDlg : public TKBaseDialog {
public:
    TKCheckListDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
                   const std::string& RegistryKeyBase);

    std::string GetDialogName() const override { return "Checklist Dialog"; }
    bool IsSizeable() const override { return true; }

    void AddOption(const std::string& Text, bool Checked);
    int32_t GetCount() const;
    // False for an Index outside the list.
    bool GetChecked(int32_t Index) const;
    // Nothing for an Index outside the list.
    void SetChecked(int32_t Index, bool Checked);
    // A greyed entry is shown disabled and cannot be ticked; nothing for an Index outside the
    // list, false there.
    void SetGreyed(int32_t Index, bool Greyed);
    bool GetGreyed(int32_t Index) const;
    void Clear();

    QListWidget* CheckList = nullptr;
};
