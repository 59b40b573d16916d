#pragma once

// The calculator form as the data browser uses it: preset with a field's text, shown modally,
// and on OK read back. The application framework's calculator implements it.

#include <QDialog>
#include <string>

class TKCECalculator : public QDialog {
public:
    using QDialog::QDialog;

    // The text of the value field.
    virtual void GetValueText(std::string& Text) = 0;
    virtual void SetValueText(const std::string& Text) = 0;
};
