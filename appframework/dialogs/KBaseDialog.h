#pragma once

// Small modal dialogs built entirely in code: a form with its caption, a strip of standard
// buttons at the bottom, a minimum size for the sizeable kinds, and a placement that is either
// centred or restored from the registry and saved again when the dialog goes.

#include "platform/core/ModalResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class TStringList;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Bit n stands for button code n (the message-dialog button set).
using TKDialogButtons = uint16_t;

enum TMsgDlgBtn : uint8_t {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};

constexpr TKDialogButtons DialogButton(TMsgDlgBtn Code)
{
    return TKDialogButtons(1u << Code);
}
constexpr TKDialogButtons mbOKCancel = DialogButton(mbOK) | DialogButton(mbCancel); // 12
constexpr TKDialogButtons mbOKOnly = DialogButton(mbOK);                            // 4

// The caption and the modal result of a button code; only the low 7 bits count. Codes beyond
// the table have no caption and no result.
std::string GetDialogButtonCaption(uint8_t Code);
TModalResult GetDialogButtonResult(uint8_t Code);
// The members among the codes 0 to 10; the higher bits are ignored.
int32_t CountDialogButtons(TKDialogButtons Buttons);

// The pitch and size of the buttons in the strip, and the strip's height.
constexpr int32_t DialogButtonPitch = 63;
constexpr int32_t DialogButtonWidth = 60;
constexpr int32_t DialogButtonHeight = 25;
constexpr int32_t DialogButtonStripHeight = 31;

class TKBaseDialog {
public:
    TKBaseDialog(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
                 const std::string& RegistryKeyBase);
    virtual ~TKBaseDialog();
    TKBaseDialog(const TKBaseDialog&) = delete;
    TKBaseDialog& operator=(const TKBaseDialog&) = delete;

    // Placement below RegistryKeyBase + "Dialogs\", values named after GetDialogName, the size
    // only for sizeable dialogs.
    virtual void LoadPosition();
    virtual void SavePosition();
    // Runs each time the form is shown.
    virtual void FocusMainControl();
    virtual std::string GetDialogName() const;
    virtual bool IsSizeable() const;
    // Nothing in the base.
    virtual void SetStrings(const TStringList& Strings);
    // Centres first when Center; then shows the form modally.
    virtual TModalResult Execute(bool Center);

    void SetCaption(const std::string& Text);
    // A sizeable dialog refuses a size below its minimum.
    void SetWidth(int32_t Pixels);
    void SetHeight(int32_t Pixels);
    // Sizeable dialogs only: the form never gets smaller than these, and grows when it is.
    void SetMinWidth(int32_t Pixels);
    void SetMinHeight(int32_t Pixels);
    void CenterOnScreen();
    // The first button of the strip with that modal result; nullptr when none.
    QPushButton* FindButton(TModalResult ModalResult) const;
    // For a main control that takes Enter itself (a calendar's activation, a memo's Ctrl+Enter).
    void PressDefaultButton();
    // What Enter and Esc press; nullptr when none.
    QPushButton* DefaultButton() const { return FDefaultButton; }
    QPushButton* CancelButton() const { return FCancelButton; }
    // Turns that button into one that keeps the dialog open and runs OnClick; a Caption replaces
    // its caption. False when there is no such button.
    bool ReassignButton(TModalResult ModalResult, const std::optional<std::string>& Caption,
                        std::function<void()> OnClick);

    QDialog* Form() const { return FForm.get(); }
    // The right-aligned panel of the buttons; nullptr for an empty button set.
    QWidget* ButtonPanel() const { return FButtonPanel; }
    QWidget* MainControl() const { return FMainControl; }
    int32_t MinWidth() const { return FMinWidth; }
    int32_t MinHeight() const { return FMinHeight; }
    bool RememberPosition() const { return FRememberPosition; }
    const std::string& RegistryKeyBase() const { return FRegistryKeyBase; }
    // The key the placement is kept under.
    std::string PlacementKey() const;

protected:
    // Subclasses build through Create from their own constructor, so that it sees their dialog
    // name and whether they are sizeable, then add their control and call PlaceForm.
    TKBaseDialog();
    void Create(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
                const std::string& RegistryKeyBase);
    // LoadPosition when the position is remembered, else CenterOnScreen.
    void PlaceForm();

    // The form's area above the button strip: top-aligned controls in the order added, then
    // the one control that fills the rest, then bottom-aligned controls.
    void AlignTop(QWidget* Control);
    void AlignClient(QWidget* Control);
    void AlignBottom(QWidget* Control);
    // Sets the size of the form's client area (fixed dialogs keep it).
    void SetClientSize(int32_t Width, int32_t Height);

    // Enter presses the default button, Esc the cancel button; without one they do nothing.
    // Create chooses them from the button set: OK, Yes or the strip's one button for Enter,
    // Cancel, No or the one button that closes the dialog for Esc.
    void SetDefaultButton(QPushButton* Button);
    void SetCancelButton(QPushButton* Button);


    QWidget* FMainControl = nullptr;

private:
    void ButtonClicked(QPushButton* Button);
    void ChooseDefaultButtons();
    void SaveAtDestruction();

    struct TStripButton {
        QPushButton* Button;
        TModalResult ModalResult;
        std::function<void()> OnClick;
    };

    std::unique_ptr<QDialog> FForm;
    QWidget* FButtonPanel = nullptr;
    QVBoxLayout* FLayout = nullptr;
    int FTopCount = 0;
    std::vector<TStripButton> FButtons;
    QPushButton* FDefaultButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    int32_t FMinWidth = 0;
    int32_t FMinHeight = 0;
    bool FRememberPosition = false;
    std::string FRegistryKeyBase;
    // A destructor cannot reach the overrides, so the name and the size switch that the
    // placement is saved with are taken when the form is built.
    std::string FPlacementName;
    bool FPlacementSized = true;
};
