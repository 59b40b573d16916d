/*
 * Moves the main map either to a typed position or to a saved view. Going from hidden to shown
 * runs FormShow, so each opening starts from the map's present centre and the present list of
 * views. The position is formatted and later read with the grid type from MapGridType and the
 * map's angle format, so the text offered is in the form the reader expects. The buttons pass on
 * to CentreOnPosition or GoToSavedView, and the dialog ends through done with a modal result.
 */
#include "product/forms/PDGotoForm.h"

#include "mapengine/geometry/KMapMath.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"
#include "platform/widgets/Screen.h"
#include "product/app/PDPositions.h"
#include "product/data/PDSettings.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

// Builds only the controls. Texts and lists that depend on the map or settings wait for FormShow,
// because both can change between two openings.
TPDGotoForm::TPDGotoForm(QWidget* Owner, TKMOMapper* MainMap, TPDSettings* Settings)
    : QDialog(Owner), FMainMap(MainMap), FSettings(Settings)
{
    setWindowTitle(QStringLiteral("Go To"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    PosTypeLbl = new QLabel(this);
    EastNorthEdit = new QLineEdit(this);
    // Room for a degrees-minutes-seconds pair ("41 17 00.00,174 46 00.00").
    EastNorthEdit->setMinimumWidth(EastNorthEdit->fontMetrics().horizontalAdvance(
                                       QStringLiteral("000 00 00.00,000 00 00.00")) +
                                   16);
    GotoPosBtn = new QPushButton(QStringLiteral("Go!"), this);
    Label2 = new QLabel(QStringLiteral("Previously Saved Position"), this);
    GotoCB = new QComboBox(this);
    GotoCB->setEditable(false);
    GotoSavedPosBtn = new QPushButton(QStringLiteral("Go!"), this);
    Button3 = new QPushButton(QStringLiteral("Cancel"), this);
    // Enter in the edit goes to the typed position.
    GotoPosBtn->setDefault(true);
    PosTypeLbl->setBuddy(EastNorthEdit);
    Label2->setBuddy(GotoCB);

    auto* grid = new QGridLayout(this);
    grid->addWidget(PosTypeLbl, 0, 0, 1, 2);
    grid->addWidget(EastNorthEdit, 1, 0);
    grid->addWidget(GotoPosBtn, 1, 1);
    grid->addWidget(Label2, 2, 0, 1, 2);
    grid->addWidget(GotoCB, 3, 0);
    grid->addWidget(GotoSavedPosBtn, 3, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button3);
    grid->addLayout(bottom, 4, 0, 1, 2);
    grid->setRowMinimumHeight(2, 28);
    grid->setColumnStretch(0, 1);
    // Ties the dialog to its layout's size hint, so it follows the label and edit texts and the
    // user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(GotoPosBtn, &QPushButton::clicked, this, [this] { GotoPosBtnClick(); });
    connect(GotoSavedPosBtn, &QPushButton::clicked, this, [this] { GotoSavedPosBtnClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Naming, formatting and reading all take the type from here, so they agree with each other and
// get a value within the known range even if the map holds another or is gone.
uint8_t TPDGotoForm::MapGridType() const
{
    const uint8_t type = FMainMap ? uint8_t(FMainMap->GetGridType()) : uint8_t(mptNE);
    return type <= mptNZGD2000 ? type : uint8_t(mptNE);
}

void TPDGotoForm::FormShow()
{
    TStringList names;
    if (FSettings)
        FSettings->ListGotoNames(names);
    // The dialog is reused, so without clearing, each opening would add the names again.
    GotoCB->clear();
    for (int i = 0; i < names.Count(); ++i)
        GotoCB->addItem(ToQString(names[i]));
    // With no names the index is -1, which GotoSavedPosBtnClick treats as nothing chosen.
    GotoCB->setCurrentIndex(names.Count() > 0 ? 0 : -1);
    GotoSavedPosBtn->setEnabled(names.Count() > 0);

    // Without a map there is nothing to format; the label keeps its text, and the saved views are
    // already listed.
    if (!FMainMap) {
        EastNorthEdit->clear();
        return;
    }
    const uint8_t type = MapGridType();
    std::string text;
    CoordSystemName(type, text);
    PosTypeLbl->setText(ToQString(text));
    FormatMapPosition(MapRectCenter(FMainMap->GetViewRect()), type,
                      FMainMap->PositionAngleFormat, true, text);
    EastNorthEdit->setText(ToQString(text));
    // The keyboard starts in the position: typing replaces it, Enter goes, Escape cancels.
    EastNorthEdit->selectAll();
    EastNorthEdit->setFocus();
}

// Only a position that CentreOnPosition refuses keeps the dialog open. With no map the test stops
// at its first part, and the dialog closes with OK without moving anything.
void TPDGotoForm::GotoPosBtnClick()
{
    // A refused text stays, so the user can mend it.
    if (FMainMap && !CentreOnPosition(FMainMap, FromQString(EastNorthEdit->text()),
                                      MapGridType(), czKeepWidth,
                                      FMainMap->PositionAngleFormat != 0)) {
        EastNorthEdit->setFocus();
        return;
    }
    done(mrOk);
}

void TPDGotoForm::GotoSavedPosBtnClick()
{
    // The row number is used directly as the index of the saved view, so the order in which
    // FormShow fills the box must match the stored list.
    Tag = GotoCB->currentIndex();
    if (Tag >= 0 && FSettings)
        GoToSavedView(FMainMap, *FSettings->GetStrings(TPDSettings::piUserGotos), Tag);
    done(mrOk);
}

// Showing and hiding both pass through here. The isVisible test keeps a repeated show of the open
// dialog from overwriting what the user has typed.
void TPDGotoForm::setVisible(bool Visible)
{
    // Before the dialog is placed, so it is centred at the size its texts give it.
    if (Visible && !isVisible()) {
        FormShow();
        CentreOnOwner(*this);
    }
    QDialog::setVisible(Visible);
    // Shown over the main window, it takes the keyboard at once, as a dialog the user opened.
    if (Visible) {
        raise();
        activateWindow();
    }
}

void TPDGotoForm::reject()
{
    // Ends with the same result as the Cancel button, so the caller has one value to test for.
    done(mrCancel);
}
