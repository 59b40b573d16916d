#pragma once

// One combo box in a fixed-size dialog: the caller fills it and reads the text chosen or typed.

#include "appframework/dialogs/KBaseDialog.h"

class QComboBox;

class TKComboboxDlg : public TKBaseDialog {
public:
    TKComboboxDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
                  const std::string& RegistryKeyBase);

    std::string GetDialogName() const override { return "Combobox Dialog"; }
    bool IsSizeable() const override { return false; }
    // Replaces the entries; the edit text stays.
    void SetItems(const TStringList& Strings);
    std::string GetText() const;
    void SetText(const std::string& Text);

    QComboBox* Combo = nullptr;
};
