#pragma once

// The calculator form as the data browser uses it: preset with a field's text, shown modally,
// and on OK read back. The application framework's calculator implements it.

#include <QDialog>
#include <string>

class TKCECalculator : public QDialog {
public:
    using QDialog::QDialog;

    virtual std::string GetExpression() = 0;
    virtual void SetExpression(const std::string& Text) = 0;
};
