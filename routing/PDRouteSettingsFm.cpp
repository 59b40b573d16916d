/*
 * Edits a route planner's display settings in a small dialog and copies them to its legs. Each
 * showing loads the planner into the controls; a change in a control passes through MarkChanged,
 * which enables Apply and Cancel, and ApplySettings writes the controls back. FLoading is the
 * shared guard: while it is set, changes made by the code itself do not count as the user's.
 * SetRoutes has to come before the form is shown, or the controls keep what they hold.
 */
#include "routing/PDRouteSettingsFm.h"

#include "appframework/control/KAppControl.h"
#include "appframework/control/KCAppControl.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/core/ModalResult.h"
#include "routing/PDRouteClasses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <vector>

namespace {

// The width box shows the stored width less this, so every stored byte has an entry.
constexpr int WidthOffset = 5;
constexpr int SpeedEntries = 10; // 10 km/h to 100 km/h

QString SpeedText(int32_t Speed)
{
    return QStringLiteral("%1 km/h").arg(Speed);
}

QLabel* Caption(const char* Text, QWidget* Parent, int Top)
{
    auto* label = new QLabel(QString::fromUtf8(Text), Parent);
    label->setGeometry(12, Top, 110, 21);
    return label;
}

} // namespace

TPDRouteSettingsForm::TPDRouteSettingsForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Route Properties"));
    setFixedSize(268, 170);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    RouteVisibleCB = new QCheckBox(QStringLiteral("Route Visible"), this);
    RouteVisibleCB->setGeometry(12, 10, 200, 19);

    Caption("Route Line Width", this, 38);
    RouteLineWidthSE = new QSpinBox(this);
    // With the offset of 5, a stored 0 shows as -5, 10 as 5 and 255 as 250.
    RouteLineWidthSE->setRange(0 - WidthOffset, 255 - WidthOffset);
    RouteLineWidthSE->setGeometry(128, 38, 60, 22);

    Caption("Route Line Color", this, 68);
    RouteLineColorShape = new QFrame(this);
    RouteLineColorShape->setFrameShape(QFrame::Box);
    RouteLineColorShape->setAutoFillBackground(true);
    RouteLineColorShape->setGeometry(128, 68, 60, 21);
    RouteLineColorShape->setCursor(Qt::PointingHandCursor);
    // A QFrame has no click signal, so eventFilter watches for the mouse release.
    RouteLineColorShape->installEventFilter(this);

    Caption("Route Avg Speed", this, 98);
    AvgSpeedCB = new QComboBox(this);
    FillSpeeds(10);
    AvgSpeedCB->setGeometry(128, 98, 128, 22);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setGeometry(22, 136, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setGeometry(102, 136, 75, 25);
    ApplyBtn = new QPushButton(QStringLiteral("&Apply"), this);
    ApplyBtn->setGeometry(182, 136, 75, 25);

    connect(OKBtn, &QPushButton::clicked, this, [this] {
        ApplySettings();
        done(mrOk);
    });
    // Cancel drops only what has not been applied; the result of an earlier Apply stays in the
    // planner.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplySettings(); });
    connect(RouteVisibleCB, &QCheckBox::toggled, this, [this] { MarkChanged(); });
    connect(RouteLineWidthSE, &QSpinBox::valueChanged, this, [this] { MarkChanged(); });
    connect(AvgSpeedCB, &QComboBox::currentIndexChanged, this, [this] { MarkChanged(); });

    // SetSwatchColor ends in MarkChanged, which without the guard would mark the new form as
    // changed.
    FLoading = true;
    SetSwatchColor(0);
    FLoading = false;
    UpdateButtons();
}

TPDRouteSettingsForm::~TPDRouteSettingsForm() = default;

void TPDRouteSettingsForm::SetRoutes(TPDRoutes* Routes)
{
    FRoutes = Routes;
}

void TPDRouteSettingsForm::LoadSettings()
{
    FLoading = true;
    if (FRoutes) {
        RouteVisibleCB->setChecked(FRoutes->GetShowSubitems());
        RouteLineWidthSE->setValue(int(FRoutes->GetLineWidth()) - WidthOffset);
        SetSwatchColor(FRoutes->GetLineColor());
        FillSpeeds(FRoutes->GetAverageTravelSpeed());
    }
    FLoading = false;
    FChanged = false;
    UpdateButtons();
}

void TPDRouteSettingsForm::ApplySettings()
{
    if (!FRoutes)
        return;
    const uint8_t width = uint8_t(std::clamp(RouteLineWidthSE->value() + WidthOffset, 0, 255));
    const int32_t speed = AvgSpeedCB->currentData().toInt();
    // The bracket must close on a throw as well, or the planner would stay in its update state;
    // the catch does that and passes the exception on, with FChanged left as it was.
    FRoutes->BeginUpdate();
    try {
        FRoutes->SetShowSubitems(RouteVisibleCB->isChecked());
        FRoutes->SetLineWidth(width);
        FRoutes->SetLineColor(FSwatchColor);
        FRoutes->SetAverageTravelSpeed(speed);
        // The planner's own values serve legs built later; existing legs hold copies and are
        // written one by one. Children that are not legs are skipped.
        for (int32_t i = 0; i < FRoutes->GetCount(); ++i)
            if (auto* leg = dynamic_cast<TPDRoute*>(FRoutes->GetItem(i))) {
                leg->SetLineWidth(width);
                leg->SetLineColor(FSwatchColor);
                leg->SetAverageSpeed(float(speed));
            }
    } catch (...) {
        FRoutes->EndUpdate();
        throw;
    }
    FRoutes->EndUpdate();
    FChanged = false;
    UpdateButtons();
}

void TPDRouteSettingsForm::FillSpeeds(int32_t Current)
{
    // LoadSettings calls this with the guard already set, so the former state is put back at the
    // end; a plain false would lift the guard too early.
    const bool loading = FLoading;
    FLoading = true;
    // A speed between the list's steps (the planner's own 75) is the one the legs are timed
    // at: it gets an entry of its own in its place, so the form shows it and keeps it.
    std::vector<int32_t> speeds;
    for (int i = 1; i <= SpeedEntries; ++i)
        speeds.push_back(i * 10);
    // lower_bound finds the first entry not below Current: 75 goes before 80 as the eighth of
    // eleven entries, 120 goes to the end, and 60 is already there and is not added twice.
    if (const auto at = std::lower_bound(speeds.begin(), speeds.end(), Current);
        at == speeds.end() || *at != Current)
        speeds.insert(at, Current);
    AvgSpeedCB->clear();
    for (int32_t speed : speeds)
        AvgSpeedCB->addItem(SpeedText(speed), speed);
    AvgSpeedCB->setCurrentIndex(AvgSpeedCB->findData(Current));
    FLoading = loading;
}

void TPDRouteSettingsForm::SetSwatchColor(TColor Colour)
{
    // The colour is kept as given for writing back; only the swatch needs it resolved to its RGB
    // parts.
    FSwatchColor = Colour;
    const TColor rgb = ColorToRGB(Colour);
    QPalette palette = RouteLineColorShape->palette();
    palette.setColor(QPalette::Window, QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
    RouteLineColorShape->setPalette(palette);
    MarkChanged();
}

void TPDRouteSettingsForm::ChooseSwatchColor()
{
    TColorDialog& dialog = Dialog();
    dialog.Color = FSwatchColor;
    if (dialog.Execute(this))
        SetSwatchColor(dialog.Color);
}

// Prefers the application's shared dialog; the form's own is made at first need and kept for later
// calls.
TColorDialog& TPDRouteSettingsForm::Dialog()
{
    auto* app = dynamic_cast<TKCAppControl*>(TKAppControl::AccessInstance(0));
    if (TColorDialog* shared = app ? app->GetColorDialog() : nullptr)
        return *shared;
    if (!FOwnDialog)
        FOwnDialog = std::make_unique<TColorDialog>();
    return *FOwnDialog;
}

void TPDRouteSettingsForm::MarkChanged()
{
    if (FLoading)
        return;
    FChanged = true;
    UpdateButtons();
}

void TPDRouteSettingsForm::UpdateButtons()
{
    ApplyBtn->setEnabled(FChanged);
    CancelBtn->setEnabled(FChanged);
}

// Edits left unapplied at an earlier showing are overwritten here by the planner's values.
void TPDRouteSettingsForm::showEvent(QShowEvent* Event)
{
    LoadSettings();
    QDialog::showEvent(Event);
}

// Only a left release on the swatch is consumed; everything else goes to QDialog.
bool TPDRouteSettingsForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == RouteLineColorShape && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        ChooseSwatchColor();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}
