/*
 * Builds a fixed-size dialog of sliders and check boxes for a composite map picture and carries
 * its answers into a composite object. The widgets themselves are the only store of the settings:
 * moving a slider rewrites the label that belongs to it, and nothing reaches the composite until
 * the caller runs the copy function after the dialog has closed. Since the widgets live as long as
 * the form, a second showing starts from whatever they last held.
 */
#include "product/forms/PDCompMapForm.h"
#include "platform/widgets/Screen.h"

#include "platform/core/ModalResult.h"
#include "product/maps/PDMapComposite.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

namespace {

// A fresh QSlider runs from 0 to 99 and cuts any value to its range, so the range has to be set
// before the position: 600 given first would become 99.
QSlider* TrackBar(QWidget* Parent, int Min, int Max, int Line, int Page, int Ticks, int Position)
{
    auto* T = new QSlider(Qt::Horizontal, Parent);
    T->setRange(Min, Max);
    T->setSingleStep(Line);
    T->setPageStep(Page);
    T->setTickInterval(Ticks);
    T->setTickPosition(QSlider::TicksBelow);
    T->setValue(Position);
    T->setMinimumWidth(260);
    return T;
}

QCheckBox* CheckBox(QWidget* Parent, const char* Caption, bool Checked)
{
    auto* B = new QCheckBox(QString::fromUtf8(Caption), Parent);
    B->setChecked(Checked);
    return B;
}

// The layout is made without a parent; the caller's addLayout takes it over. The widgets already
// belong to their group box, and the closing stretch keeps them together at the left.
QHBoxLayout* Row(std::initializer_list<QWidget*> Widgets)
{
    auto* L = new QHBoxLayout;
    for (QWidget* W : Widgets)
        L->addWidget(W);
    L->addStretch(1);
    return L;
}

} // namespace

TPDCompMapForm::TPDCompMapForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Map Composite Settings"));
    // CustomizeWindowHint switches off the default title bar buttons, so just the title and the
    // close box named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    MainGroup = new QGroupBox(QStringLiteral("Main Map Image"), this);
    MainWidthTB = TrackBar(MainGroup, 200, 4500, 10, 100, 100, 600);
    MainHeightTB = TrackBar(MainGroup, 200, 4500, 10, 100, 100, 400);
    Label1 = new QLabel(QStringLiteral("Size"), MainGroup);
    MainSizeLbl = new QLabel(MainGroup);
    MainTextCB = CheckBox(MainGroup, "Text", true);
    MainGridCB = CheckBox(MainGroup, "Grid", false);
    MainScaleCB = CheckBox(MainGroup, "Scale", true);
    auto* MainLayout = new QVBoxLayout(MainGroup);
    MainLayout->addWidget(MainWidthTB);
    MainLayout->addWidget(MainHeightTB);
    MainLayout->addLayout(Row({Label1, MainSizeLbl}));
    MainLayout->addLayout(Row({MainTextCB, MainGridCB, MainScaleCB}));

    OverlayGroup = new QGroupBox(QStringLiteral("Map Overlay Image"), this);
    OverlayShowCB = CheckBox(OverlayGroup, "Show", true);
    OverlayPercTB = TrackBar(OverlayGroup, 10, 50, 1, 5, 5, 45);
    OverlayPercLbl = new QLabel(OverlayGroup);
    OverlayZoomTB = TrackBar(OverlayGroup, 2, 50, 1, 10, 2, 20);
    OverlayZoomLbl = new QLabel(OverlayGroup);
    OverlayTextCB = CheckBox(OverlayGroup, "Text", false);
    OverlayGridCB = CheckBox(OverlayGroup, "Grid", false);
    OverlayScaleCB = CheckBox(OverlayGroup, "Scale", false);
    // Room for the longest text, so that a slider keeps its length when its label grows, say from
    // "x9" to "x10".
    for (QLabel* L : {OverlayPercLbl, OverlayZoomLbl})
        L->setMinimumWidth(40);
    auto* OverlayLayout = new QVBoxLayout(OverlayGroup);
    OverlayLayout->addWidget(OverlayShowCB);
    auto* Perc = new QHBoxLayout;
    Perc->addWidget(OverlayPercTB, 1);
    Perc->addWidget(OverlayPercLbl);
    OverlayLayout->addLayout(Perc);
    auto* Zoom = new QHBoxLayout;
    Zoom->addWidget(OverlayZoomTB, 1);
    Zoom->addWidget(OverlayZoomLbl);
    OverlayLayout->addLayout(Zoom);
    OverlayLayout->addLayout(Row({OverlayTextCB, OverlayGridCB, OverlayScaleCB}));

    GeneralGroup = new QGroupBox(QStringLiteral("General"), this);
    ShowSettingsOnMap = CheckBox(GeneralGroup, "Show Settings on Image", true);
    ShowGeoImagesCB = CheckBox(GeneralGroup, "Show Georeferenced Images", false);
    ShowNZOverlayCB = CheckBox(GeneralGroup, "Show New Zealand Overlay", true);
    auto* GeneralLayout = new QVBoxLayout(GeneralGroup);
    GeneralLayout->addWidget(ShowSettingsOnMap);
    GeneralLayout->addWidget(ShowGeoImagesCB);
    GeneralLayout->addWidget(ShowNZOverlayCB);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    connect(MainWidthTB, &QSlider::valueChanged, this, [this] { MainSizeChange(); });
    connect(MainHeightTB, &QSlider::valueChanged, this, [this] { MainSizeChange(); });
    connect(OverlayPercTB, &QSlider::valueChanged, this, [this] { OverlayPercChange(); });
    connect(OverlayZoomTB, &QSlider::valueChanged, this, [this] { OverlayZoomChange(); });
    // The sliders got their positions before the signals were connected, so no signal has filled
    // the labels yet. These calls write the first texts: "600x400 pixels", "45%" and "x20".
    MainSizeChange();
    OverlayPercChange();
    OverlayZoomChange();

    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(OKBtn);
    Buttons->addWidget(CancelBtn);
    auto* Form = new QVBoxLayout(this);
    Form->addWidget(MainGroup);
    Form->addWidget(OverlayGroup);
    Form->addWidget(GeneralGroup);
    Form->addLayout(Buttons);
    // Holds the dialog at the size its layout asks for, so it cannot be dragged larger or smaller.
    Form->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void TPDCompMapForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    CentreOnScreen(*this);
}

// QDialog's own reject would end exec with QDialog::Rejected; callers compare with the mr
// constants, so the result is set to mrCancel here.
void TPDCompMapForm::reject()
{
    done(mrCancel);
}

void TPDCompMapForm::MainSizeChange()
{
    MainSizeLbl->setText(QStringLiteral("%1x%2 pixels")
                             .arg(MainWidthTB->value())
                             .arg(MainHeightTB->value()));
}

void TPDCompMapForm::OverlayPercChange()
{
    // Only "%1" is a place marker; the percent sign after it stays as text, so 45 gives "45%".
    OverlayPercLbl->setText(QStringLiteral("%1%").arg(OverlayPercTB->value()));
}

void TPDCompMapForm::OverlayZoomChange()
{
    OverlayZoomLbl->setText(QStringLiteral("x%1").arg(OverlayZoomTB->value()));
}

// Reads the widgets as they stand, whichever button closed the form, so the caller has to test for
// mrOk first. The form itself is not changed.
void CopyCompMapSettings(const TPDCompMapForm& Form, TPDMapComposite& Composite)
{
    Composite.ImageHeight = Form.MainHeightTB->value();
    Composite.ImageWidth = Form.MainWidthTB->value();
    Composite.ShowOverlay = Form.OverlayShowCB->isChecked();
    Composite.ShowCountryOverlay = Form.ShowNZOverlayCB->isChecked();
    // These two go through setters while the other choices are plain assignments. The sliders
    // limit what arrives to 10 to 50 percent and a zoom of 2 to 50.
    Composite.SetOverlayPercent(Form.OverlayPercTB->value());
    Composite.SetOverlayZoom(Form.OverlayZoomTB->value());
    Composite.ShowGeoImages = Form.ShowGeoImagesCB->isChecked();
    Composite.MainText = Form.MainTextCB->isChecked();
    Composite.MainGrid = Form.MainGridCB->isChecked();
    Composite.MainScale = Form.MainScaleCB->isChecked();
    Composite.OverlayText = Form.OverlayTextCB->isChecked();
    Composite.OverlayGrid = Form.OverlayGridCB->isChecked();
    Composite.OverlayScale = Form.OverlayScaleCB->isChecked();
}
