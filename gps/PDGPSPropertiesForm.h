#pragma once

// TPDGPSPropertiesForm: "GPS Properties", which edits one GPS unit and connects or disconnects
// it. Two pages without tabs, picked by the caller: "GPSBehaviour" (recording, movement and
// stop sensitivity, name, keeping the map on the unit) and "GPSProperties" (name and port
// settings). Every control writes to the unit at once; closing only hides the form.
//
//     TPDGPSPropertiesForm* form = ...;          // made once, kept by its owner
//     form->ShowGPSPoint(unit, 1, false);        // the behaviour page, not modal
//     form->ShowGPSPoint(unit, 2, true);         // the port page, modal
//     form->ShowGPSPoint(nullptr, 0, false);     // hides it
//
// The form watches the unit it holds: a unit freed while bound leaves the form with none, and
// the title follows a rename of the unit, wherever it is renamed.

#include <QDialog>
#include <cstdint>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QWidget;
class TKObservedItem;
class TPDGPSPoint;

class TPDGPSPropertiesForm : public QDialog {
    Q_OBJECT

public:
    // Page flags of ShowGPSPoint.
    enum : int32_t { pfBehaviour = 1, pfProperties = 2 };

    explicit TPDGPSPropertiesForm(QWidget* Parent = nullptr);
    ~TPDGPSPropertiesForm() override;

    // Pages 0 hides a showing form. Otherwise binds Unit and shows the form on the port page
    // (flag 2) or the behaviour page (flag 1, which wins), modally when asked.
    void ShowGPSPoint(TPDGPSPoint* Unit, int32_t Pages, bool Modal);
    TPDGPSPoint* GetUnit() const { return FUnit; }
    // "GPSBehaviour" or "GPSProperties".
    std::string ActivePage() const;

    // Connects a unit that is neither active nor waiting, else disconnects it.
    void ConnectBtnClick();

    QStackedWidget* Notebook = nullptr;
    QWidget* GPSBehaviour = nullptr;
    QWidget* GPSProperties = nullptr;

    QToolButton* SBRecording = nullptr;
    QSlider* TBMovement = nullptr;
    QSlider* TBTime = nullptr;
    QLineEdit* EBGPSName = nullptr;
    QCheckBox* CBStayOnScreen = nullptr;

    QLineEdit* GPSNameEdit = nullptr;
    QCheckBox* CBPropertiesAutoDetect = nullptr;
    QListWidget* LBPropertiesBaudRate = nullptr;
    QListWidget* LBPropertiesCOMPort = nullptr;
    QListWidget* LBPropertiesParity = nullptr;
    QButtonGroup* RGPropertiesDatabits = nullptr;
    QButtonGroup* RGPropertiesStopbits = nullptr;

    QPushButton* ConnectBtn = nullptr;
    QPushButton* Button1 = nullptr;

private:
    QWidget* BuildBehaviourPage();
    QWidget* BuildPropertiesPage();
    void Bind(TPDGPSPoint* Unit);
    void LoadControls();
    void UpdateConnectCaption();
    void UnitChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags);
    // Runs Write on the bound unit unless the controls are being loaded.
    template <class F> void Store(F Write);

    TPDGPSPoint* FUnit = nullptr;
    bool FLoading = false;
};
