/*
 * Asks for a new map scale and for the way to reach it, by changing the map's or the print's
 * dimensions. The caller sets the current scale and the percentage limits first; OKBtnClick then
 * checks the typed text and either closes the dialog or shows an error and leaves it open for
 * correction. After mrOk the caller reads the answer with GetNewScale and ByPrintDimensions. A
 * CurrentScale of -1 turns off the checks that need a scale to compare with.
 */
#include "mapengine/KMapPrintPrevManagerScaleForm.h"

#include "itemframework/KCGeometry.h"
#include "platform/DateTime.h"
#include "platform/MessageDialogs.h"
#include "platform/ModalResult.h"
#include "platform/QtText.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <string>

TKMapPrintPrevManagerScaleForm::TKMapPrintPrevManagerScaleForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Select Map Scale"));
    // A fixed dialog border: no resizing, no maximising.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    NewScaleLabel = new QLabel(QStringLiteral("New Scale 1:"), this);
    NewScaleLabel->setGeometry(12, 14, 70, 20);
    NewScaleEdit = new QLineEdit(QStringLiteral("10000"), this);
    NewScaleEdit->setGeometry(86, 12, 110, 22);

    AchieveGroup = new QGroupBox(QStringLiteral("Achieve New Scale By"), this);
    AchieveGroup->setGeometry(10, 44, 226, 76);
    AdjustMapDimensionsRB =
        new QRadioButton(QStringLiteral("Adjusting Map Dimensions"), AchieveGroup);
    AdjustMapDimensionsRB->setGeometry(10, 22, 206, 20);
    AdjustMapDimensionsRB->setChecked(true);
    AdjustPrintDimensionsRB =
        new QRadioButton(QStringLiteral("Adjusting Print Dimensions"), AchieveGroup);
    AdjustPrintDimensionsRB->setGeometry(10, 46, 206, 20);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setGeometry(76, 130, 75, 25);
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setGeometry(160, 130, 75, 25);
    // An auto-default button would take over the Enter key on getting the focus; without it, Enter
    // stays with OK.
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    setFixedSize(246, 166);
    // Must come after setFixedSize, as centring uses the dialog's own rectangle. Without a primary
    // screen the position is left to the system.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void TKMapPrintPrevManagerScaleForm::SetScale(int32_t Scale)
{
    NewScaleEdit->setText(QString::number(Scale));
    // Kept beside the shown text so that OKBtnClick can tell whether the user changed it.
    CurrentScale = Scale;
}

int32_t TKMapPrintPrevManagerScaleForm::GetNewScale() const
{
    int32_t scale = 0;
    // Text that is no number gives 0. The range is not checked here, so the value is meant to be
    // read after mrOk.
    return TryStrToInt(FromQString(NewScaleEdit->text()), scale) ? scale : 0;
}

void TKMapPrintPrevManagerScaleForm::SetMinPercent(double P)
{
    // Each limit is held by the other's present value: with a maximum of 40, asking for 50 gives
    // 40. To raise both, set the maximum first; to lower both, the minimum. The inner max keeps
    // clamp's bounds in order, which it requires.
    MinPercent = std::clamp(P, 1.0, std::max(1.0, MaxPercent));
}

void TKMapPrintPrevManagerScaleForm::SetMaxPercent(double P)
{
    MaxPercent = std::clamp(P, std::min(MinPercent, 100.0), 100.0);
}

bool TKMapPrintPrevManagerScaleForm::ByPrintDimensions() const
{
    return AdjustPrintDimensionsRB->isChecked();
}

void TKMapPrintPrevManagerScaleForm::OKBtnClick()
{
    int32_t scale = 0;
    if (!TryStrToInt(FromQString(NewScaleEdit->text()), scale)) {
        ShowError("Illegal new scale numeric value. Please correct the scale value and try again.");
        return;
    }
    // An unchanged scale counts as a cancel. This comes before the range test, so a current scale
    // outside the range can be left as it is without an error.
    if (CurrentScale != -1 && scale == CurrentScale) {
        done(mrCancel);
        return;
    }
    if (scale < MinScale || scale > MaxScale) {
        ShowError("New scale value out of range (" + std::to_string(MinScale) + "-" +
                  std::to_string(MaxScale) + "). Please correct the scale value " +
                  "and try again.");
        return;
    }
    if (CurrentScale == -1) {
        done(mrOk);
        return;
    }
    if (CurrentPercent > 0 && ByPrintDimensions()) {
        // Scale times percentage stays constant: 10000 at 50 percent gives 500000, so a new scale
        // of 20000 needs 25 percent. A larger scale number thus means a smaller print, and
        // MaxPercent yields the lower end of the allowed range.
        const double product = double(CurrentScale) * CurrentPercent;
        const double d = product / scale;
        if (d < MinPercent || d > MaxPercent) {
            ShowError("Unable to adjust current print dimensions to create selected scale "
                      "(Allowed range " +
                      std::to_string(RoundHalfEven(product / MaxPercent)) + "-" +
                      std::to_string(int64_t(std::trunc(product / MinPercent))) +
                      "). Try adjusting map dimensions (or use mural printing).");
            return;
        }
    }
    done(mrOk);
}
