#pragma once

// "Go To": centres the main map on a position typed in the map's own position system (its
// grid type and latitude/longitude format, as the Preferences set them on the map), or shows
// one of the saved views of the settings root.
//
// The form controller makes it once, owned by the main window, and shows it modally:
//
//     GotoForm = new TPDGotoForm(MainForm, MainMap, Settings); // first use
//     GotoForm->exec();                                        // each Ctrl+G
//
// MainMap and Settings are not owned and may be nil (no map: the edit is empty and nothing
// moves; no settings root: no saved views). The map is watched, so a map freed before the form
// counts as none. Both "Go!" buttons close the dialog with OK, also when the text did not
// convert (the error box has been shown by then).

#include <QDialog>
#include <QPointer>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TKMOMapper;
class TPDSettings;

class TPDGotoForm : public QDialog {
    Q_OBJECT

public:
    TPDGotoForm(QWidget* Owner, TKMOMapper* MainMap, TPDSettings* Settings);

    // Fills the saved views and shows the map's centre in its position system (run at every
    // show).
    void FormShow();
    void GotoPosBtnClick();
    void GotoSavedPosBtnClick();

    // The saved view last chosen with its "Go!" (-1 for none).
    int32_t Tag = 0;

    QLabel* PosTypeLbl;
    QLineEdit* EastNorthEdit;
    QPushButton* GotoPosBtn;
    QLabel* Label2;
    QComboBox* GotoCB;
    QPushButton* GotoSavedPosBtn;
    QPushButton* Button3;

    void setVisible(bool Visible) override;
    // Escape and the close box answer Cancel.
    void reject() override;

private:
    // The map's grid type, any value beyond the three systems read as NZ Map Grid.
    uint8_t MapGridType() const;

    QPointer<TKMOMapper> FMainMap;
    TPDSettings* FSettings;
};
