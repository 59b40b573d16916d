#pragma once

// The dialog of a message the user may silence: the text, the check box "Do not show this
// message again" and an OK button, laid out in code at a given width.

#include <QDialog>
#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

class TKMessageOnceDialog : public QDialog {
public:
    // At least 200 pixels wide; centred on Parent when there is one.
    TKMessageOnceDialog(QWidget* Parent, const std::string& Caption, const std::string& Text,
                        int32_t Width);

    bool DoNotShowAgain() const;

    QLabel* TextLabel = nullptr;
    QCheckBox* DoNotShowBox = nullptr;
    QPushButton* OKButton = nullptr;
};
