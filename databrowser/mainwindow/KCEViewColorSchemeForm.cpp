/*
 * Lets the user edit a colour scheme in a small modal dialog and hands the result back to the
 * caller. RunViewColorSchemeForm drives it: LoadScheme fills the controls, exec waits for a
 * button, and GetScheme reads the controls back when the answer is mrOk. The colours live on the
 * swatch frames themselves, so between loading and reading there is no second copy of the scheme
 * to keep in step. A press on a swatch arrives through the event filter and opens a colour dialog,
 * which belongs to the application control or, failing that, to the form.
 */
#include "databrowser/mainwindow/KCEViewColorSchemeForm.h"

#include "appframework/control/KAppControl.h"
#include "appframework/control/KCAppControl.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/core/ModalResult.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace {

QColor ToQColor(TColor C)
{
    // A TColor may name a system colour instead of holding red, green and blue bytes, so it is
    // resolved before the channels are taken apart.
    const TColor rgb = ColorToRGB(C);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// The dynamic property keeps the exact TColor. The palette holds the resolved colour, from which a
// system colour could not be read back.
constexpr const char* ColourProperty = "swatchColour";

} // namespace

TKCEViewColorSchemeForm::TKCEViewColorSchemeForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Choose Color Scheme"));
    setFixedSize(233, 210);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    OptionsGB = new QGroupBox(QStringLiteral("Options"), this);
    OptionsGB->setGeometry(6, 4, 221, 100);
    OptionsCB = new QComboBox(OptionsGB);
    OptionsCB->addItems({QStringLiteral("Apply Color 1"),
                         QStringLiteral("Apply Color 1/Color 2 Gradient")});
    OptionsCB->setGeometry(8, 18, 205, 21);
    ApplyToColorOnlyCB = new QCheckBox(QStringLiteral("Apply to Target Color Only"), OptionsGB);
    ApplyToColorOnlyCB->setGeometry(8, 42, 205, 17);
    ApplyToColorOnlyCB->setChecked(true);
    ApplyToVisibleOnlyCB = new QCheckBox(QStringLiteral("Apply to Visible Fields Only"), OptionsGB);
    ApplyToVisibleOnlyCB->setGeometry(8, 60, 205, 17);
    ApplyDivColorCB = new QCheckBox(QStringLiteral("Apply Division Line Color"), OptionsGB);
    ApplyDivColorCB->setGeometry(8, 78, 205, 17);

    ColorsGB = new QGroupBox(QStringLiteral("Colors"), this);
    ColorsGB->setGeometry(6, 108, 221, 62);
    const char* labels[] = {"1", "2", "Target", "Line"};
    // Holds the addresses of the members, so that the loop can assign them. The three arrays run
    // in parallel: index 2 gives the label "Target", MaskColorShape and clSilver, placed at x = 4
    // + 54 * 2 = 112.
    QFrame** swatches[] = {&Color1Shape, &Color2Shape, &MaskColorShape, &LineColorShape};
    const TColor colours[] = {clSilver, clGray, clSilver, clWhite};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromLatin1(labels[i]), ColorsGB);
        label->setGeometry(4 + 54 * i, 16, 50, 14);
        auto* swatch = new QFrame(ColorsGB);
        swatch->setFrameShape(QFrame::Box);
        swatch->setAutoFillBackground(true);
        swatch->setGeometry(4 + 54 * i, 32, 50, 21);
        // A QFrame has no clicked signal, so presses are caught by the form's event filter.
        swatch->installEventFilter(this);
        *swatches[i] = swatch;
        SetSwatchColor(swatch, colours[i]);
    }

    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setGeometry(150, 178, 75, 25);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setGeometry(70, 178, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TKCEViewColorSchemeForm::~TKCEViewColorSchemeForm() = default;

TColor TKCEViewColorSchemeForm::GetSwatchColor(QFrame* Swatch) const
{
    // A frame whose colour was never set reads as 0, because an absent property converts to 0.
    return TColor(Swatch->property(ColourProperty).toUInt());
}

void TKCEViewColorSchemeForm::SetSwatchColor(QFrame* Swatch, TColor Colour)
{
    Swatch->setProperty(ColourProperty, uint(Colour));
    QPalette palette = Swatch->palette();
    // The Window role shows because the constructor turned on autoFillBackground for the swatches.
    palette.setColor(QPalette::Window, ToQColor(Colour));
    Swatch->setPalette(palette);
}

TColorDialog& TKCEViewColorSchemeForm::Dialog()
{
    // The cast gives null both without an instance and for another kind of application control.
    // The form then creates its own dialog on first use and keeps it until the form is destroyed.
    if (auto* app = dynamic_cast<TKCAppControl*>(TKAppControl::AccessInstance(0)))
        return *app->GetColorDialog();
    if (!OwnDialog)
        OwnDialog = std::make_unique<TColorDialog>();
    return *OwnDialog;
}

void TKCEViewColorSchemeForm::ChooseSwatchColor(QFrame* Swatch)
{
    TColorDialog& dialog = Dialog();
    // Set before every run, since the dialog is reused and may still hold the colour of another
    // swatch.
    dialog.Color = GetSwatchColor(Swatch);
    if (dialog.Execute(this))
        SetSwatchColor(Swatch, dialog.Color);
}

bool TKCEViewColorSchemeForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::MouseButtonPress)
        for (QFrame* swatch : {Color1Shape, Color2Shape, MaskColorShape, LineColorShape})
            if (Watched == swatch) {
                ChooseSwatchColor(swatch);
                // Reports the press as handled, so the frame does not see it; other events take
                // the normal path.
                return true;
            }
    return QDialog::eventFilter(Watched, Event);
}

void TKCEViewColorSchemeForm::LoadScheme(const TKCEViewColorScheme& Scheme)
{
    // Index 1 is the gradient entry added second in the constructor. GetScheme relies on the same
    // order.
    OptionsCB->setCurrentIndex(Scheme.Gradient ? 1 : 0);
    ApplyToColorOnlyCB->setChecked(Scheme.TargetOnly);
    ApplyToVisibleOnlyCB->setChecked(Scheme.VisibleOnly);
    ApplyDivColorCB->setChecked(Scheme.SetLineColor);
    SetSwatchColor(Color1Shape, Scheme.Color1);
    SetSwatchColor(Color2Shape, Scheme.Color2);
    SetSwatchColor(MaskColorShape, Scheme.TargetColor);
    SetSwatchColor(LineColorShape, Scheme.LineColor);
}

TKCEViewColorScheme TKCEViewColorSchemeForm::GetScheme() const
{
    TKCEViewColorScheme scheme;
    scheme.Gradient = OptionsCB->currentIndex() == 1;
    scheme.TargetOnly = ApplyToColorOnlyCB->isChecked();
    scheme.VisibleOnly = ApplyToVisibleOnlyCB->isChecked();
    scheme.SetLineColor = ApplyDivColorCB->isChecked();
    scheme.Color1 = GetSwatchColor(Color1Shape);
    scheme.Color2 = GetSwatchColor(Color2Shape);
    scheme.TargetColor = GetSwatchColor(MaskColorShape);
    scheme.LineColor = GetSwatchColor(LineColorShape);
    return scheme;
}

bool RunViewColorSchemeForm(TKCEViewColorScheme& Scheme)
{
    TKCEViewColorSchemeForm form;
    form.LoadScheme(Scheme);
    if (form.exec() != mrOk)
        return false;
    // Reached after OK alone, so any other way of closing leaves the caller's scheme untouched.
    Scheme = form.GetScheme();
    return true;
}

void InstallViewColorSchemeDialog()
{
    ViewColorSchemeChooser = &RunViewColorSchemeForm;
}
