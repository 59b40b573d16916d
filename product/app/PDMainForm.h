#pragma once

// Padrel's main window: a thin progress gauge over the main map, on the data main window of the
// item framework. It answers the template's hooks: the application control is TPDAppControl,
// the splash TPDSplashForm, the map is attached to the control before the first show, the
// commands, the toolbar and the map's defaults are made while the window is built, and the
// preferences open once after the very first start.
//
//     auto* form = KCreateMainForm<TPDMainForm>();
//     form->show();                                 // splash, documents, layers, first view
//
// Progress shows in the caption ("Padrel 1.4 - Searching...") and in the gauge.

#include "databrowser/mainwindow/KCAppMainForm.h"

class QProgressBar;
class TKMOIconMapper;
class TPDAppControl;

class TPDMainForm : public TKCAppMainForm {
public:
    explicit TPDMainForm(QWidget* Owner = nullptr);
    ~TPDMainForm() override;

    // The template's hooks, in slot order.
    TKAppMainComponents GetFormComponents() override { return 2; }
    TKAppControlFactory GetAppControlClass() override;
    TKSplashFactory GetSplashFormClass() override;
    void BeforeFirstShow() override;
    void RegisterStandardActions() override;
    void FinishUserInterface() override;
    void InitUserInterface() override;
    void BeforeFormDestroy() override;
    double GetSplashTime() override { return 1.0; }
    // The caption: the title alone, or " - ", the message's text and "..." after it.
    void ShowProcessMessage(void* Sender, int32_t MessageId, int32_t Param,
                            int32_t Percent) override;
    void ShowProcessProgress(void* Sender, int32_t Percent) override;

    void MainMapMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                        int32_t Y);
    void FormResize();

    TPDAppControl* Control() const;

    QProgressBar* MainGauge = nullptr;
    TKMOIconMapper* MainMap = nullptr;

protected:
    // Leaving the window hides the map's information hint.
    void changeEvent(QEvent* Event) override;
    // The window's key handlers see each key typed in the window first, whichever of its
    // controls has the focus (the map, the split map, a toolbar button), as the application's
    // key-down and key-up handling; a key that handling takes goes no further. Text fields and
    // the program's other windows keep their keys.
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
};
