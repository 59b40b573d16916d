#pragma once

// A month calendar in a fixed-size dialog, with a jump bar that moves the date by a number of
// days, weeks or months. Keys typed over the calendar write a date as text, which the caller
// reads as it reads any typed date; the calendar itself holds only days the program can show.

#include "appframework/dialogs/KBaseDialog.h"
#include "platform/core/DateTime.h"

class QCalendarWidget;
class QComboBox;
class QFrame;
class QLineEdit;
class QSpinBox;

class TKDateDlg : public TKBaseDialog {
public:
    TKDateDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
              const std::string& RegistryKeyBase);

    std::string GetDialogName() const override { return "Date Dialog"; }
    bool IsSizeable() const override { return false; }
    // Each showing starts on the calendar, nothing typed.
    void FocusMainControl() override;

    // The calendar's date (midnight), from FirstDate to LastDate.
    TDateTime GetDate() const;
    // A number that names no date opens the calendar on today.
    void SetDate(TDateTime Date);
    // The text typed over the calendar that the dialog was answered with, trimmed; empty when
    // the answer is the calendar's day (nothing typed, or a day chosen after the typing).
    std::string GetTypedText() const;
    // Moves the date by the jump bar's count in the unit of entry Unit (0 days, 1 weeks,
    // 2 months; a month keeps the day, cut to the length of the new month).
    void Jump(int32_t Unit);

    QFrame* JumpPanel = nullptr;
    QSpinBox* JumpCount = nullptr;
    QComboBox* JumpUnit = nullptr;
    QCalendarWidget* Calendar = nullptr;
    // Along the calendar's foot, shown from the first key typed over the calendar.
    QLineEdit* TypedDate = nullptr;
};
