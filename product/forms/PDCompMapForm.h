#pragma once

// "Map Composite Settings": the size of the composite picture, the inset and its zoom, and
// what each part shows. The form keeps its values between uses; after OK the owner copies them
// into the composite:
//
//     if (Form.exec() == mrOk) {
//         CopyCompMapSettings(Form, Composite);
//         Composite.Render(Centre, Width, Form.ShowSettingsOnMap->isChecked(), OnReady, nullptr);
//     }

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class TPDMapComposite;

class TPDCompMapForm : public QDialog {
public:
    explicit TPDCompMapForm(QWidget* Parent = nullptr);

    // The label texts follow their track bars.
    void MainSizeChange();
    void OverlayPercChange();
    void OverlayZoomChange();
    // Escape and the close box answer Cancel.
    void reject() override;

    QGroupBox* MainGroup;
    QSlider* MainWidthTB;
    QSlider* MainHeightTB;
    QLabel* Label1;
    QLabel* MainSizeLbl;
    QCheckBox* MainTextCB;
    QCheckBox* MainGridCB;
    QCheckBox* MainScaleCB;

    QGroupBox* OverlayGroup;
    QCheckBox* OverlayShowCB;
    QSlider* OverlayPercTB;
    QLabel* OverlayPercLbl;
    QSlider* OverlayZoomTB;
    QLabel* OverlayZoomLbl;
    QCheckBox* OverlayTextCB;
    QCheckBox* OverlayGridCB;
    QCheckBox* OverlayScaleCB;

    QGroupBox* GeneralGroup;
    QCheckBox* ShowSettingsOnMap;
    QCheckBox* ShowGeoImagesCB;
    QCheckBox* ShowNZOverlayCB;

    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* Event) override;
};

// The dialog's choices into the composite (all but "Show Settings on Image", which is an
// argument of Render).
void CopyCompMapSettings(const TPDCompMapForm& Form, TPDMapComposite& Composite);
