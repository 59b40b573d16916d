#pragma once

// A modal copy of one file with progress and a Cancel button. The data go to a temporary file
// beside the target that only a complete copy renames to the target, so a failed or cancelled
// copy never leaves a partial target behind.

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// Results of TFileCopyForm::CopyFile, the form's modal result.
constexpr int32_t fcrCopied = 1;
constexpr int32_t fcrCancelled = 2;
// Also the result of any failure while copying and of a copy that ended short.
constexpr int32_t fcrError = 3;
// The source does not exist, or the target already does.
constexpr int32_t fcrSkipped = 5;
// Not enough free space, no target folder, or the final rename failed.
constexpr int32_t fcrNoRoom = 7;

class TFileCopyForm : public QDialog {
public:
    explicit TFileCopyForm(QWidget* Parent = nullptr);
    ~TFileCopyForm() override;

    // Shows the form modally and copies; answers one of the results above. BufferSize is at
    // least 1024.
    int32_t CopyFile(const std::string& Source, const std::string& Target, uint16_t BufferSize);

    QLabel* CopyFromPanel;
    QLabel* CopyToPanel;
    QProgressBar* ProgressBar;
    QPushButton* CancelBtn;
    QTimer* StartCopyTimer;

    std::string Source;
    std::string Target;
    uint16_t BufferSize = 1024;
    bool Cancelled = false;

    // Escape and the window's close box work as Cancel while a copy runs, else do nothing.
    void reject() override;

private:
    void CancelBtnClick();
    void StartCopyTimerTimer();
    int32_t RunCopy();
};
