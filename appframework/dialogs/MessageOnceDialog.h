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

// Shows Text once: unless the integer ValueName under Key (of the current user) is set, the
// dialog shows it modally over Parent, and a ticked box sets the value to 1 (a key that cannot
// be written lets the message show again next time). False when the value was set.
bool ShowMessageOnceUnder(QWidget* Parent, const std::string& Key, const std::string& Caption,
                          const std::string& Text, const std::string& ValueName, int32_t Width);
