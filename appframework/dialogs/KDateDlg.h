#pragma once

// A month calendar in a fixed-size dialog, with a jump bar that moves the date by a number of
// days, weeks or months.

#include "appframework/dialogs/KBaseDialog.h"
#include "platform/core/DateTime.h"

class QCalendarWidget;
class QComboBox;
class QFrame;
class QSpinBox;

class TKDateDlg : public TKBaseDialog {
public:
    TKDateDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
              const std::string& RegistryKeyBase);

    std::string GetDialogName() const override { return "Date Dialog"; }
    bool IsSizeable() const override { return false; }

    // The calendar's date (midnight).
    TDateTime GetDate() const;
    void SetDate(TDateTime Date);
    // Moves the date by the jump bar's count in the unit of entry Unit (0 days, 1 weeks,
    // 2 months; a month keeps the day, cut to the length of the new month).
    void Jump(int32_t Unit);

    QFrame* JumpPanel = nullptr;
    QSpinBox* JumpCount = nullptr;
    QComboBox* JumpUnit = nullptr;
    QCalendarWidget* Calendar = nullptr;
};
