/*
 * Asks for a print scale and for the way to reach it, and turns down entries that cannot be met.
 * The caller sets the current scale, the limits and the current percentage before running the
 * dialog; the OK handler then reads the edit and the radio buttons and either shows an error and
 * stays open, or ends the dialog with mrOk or mrCancel. No accepted value is stored: the getters
 * read the widgets again, so the form has to outlive the questions asked after it closes.
 */
#include "mapengine/print/KMapPrintPrevManagerScaleForm.h"
#include "platform/widgets/Screen.h"

#include "itemframework/text/KCGeometry.h"
#include "platform/core/DateTime.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"

#include <QBoxLayout>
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
    // A fixed dialog border: a title and a close box, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    NewScaleLabel = new QLabel(QStringLiteral("New Scale 1:"), this);
    NewScaleEdit = new QLineEdit(QStringLiteral("10000"), this);
    NewScaleEdit->setMinimumWidth(110);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(NewScaleLabel);
    scaleRow->addWidget(NewScaleEdit, 1);

    AchieveGroup = new QGroupBox(QStringLiteral("Achieve New Scale By"), this);
    AdjustMapDimensionsRB =
        new QRadioButton(QStringLiteral("Adjusting Map Dimensions"), AchieveGroup);
    AdjustMapDimensionsRB->setChecked(true);
    AdjustPrintDimensionsRB =
        new QRadioButton(QStringLiteral("Adjusting Print Dimensions"), AchieveGroup);
    auto* choices = new QVBoxLayout(AchieveGroup);
    choices->addWidget(AdjustMapDimensionsRB);
    choices->addWidget(AdjustPrintDimensionsRB);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* form = new QVBoxLayout(this);
    form->addLayout(scaleRow);
    form->addWidget(AchieveGroup);
    form->addLayout(buttons);
    // The layout holds the dialog at its own size hint, so a longer label or font widens the form
    // without a size set by hand.
    form->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void TKMapPrintPrevManagerScaleForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Centred on the screen, not over the window that asked.
    CentreOnScreen(*this);
}

void TKMapPrintPrevManagerScaleForm::SetScale(int32_t Scale)
{
    NewScaleEdit->setText(QString::number(Scale));
    CurrentScale = Scale;
}

// Zero also stands for an entry that does not parse. After an mrOk it cannot come back while
// MinScale is positive, because OK lets through only values from MinScale to MaxScale.
int32_t TKMapPrintPrevManagerScaleForm::GetNewScale() const
{
    int32_t scale = 0;
    return TryStrToInt(FromQString(NewScaleEdit->text()), scale) ? scale : 0;
}

void TKMapPrintPrevManagerScaleForm::SetMinPercent(double P)
{
    // The inner max keeps the upper bound at 1 or more, as std::clamp is undefined when its bounds
    // cross. The two setters limit each other: with MaxPercent at 50 a minimum of 60 becomes 50,
    // so a range moved upwards needs its maximum set first.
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
    // Tested ahead of the range, so a current scale outside the limits can still be confirmed
    // unchanged, which counts as a cancel.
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
    // A CurrentPercent left at -1 skips this check, and so does the choice of map dimensions,
    // which leaves the printed size alone.
    if (CurrentPercent > 0 && ByPrintDimensions()) {
        // Scale times percentage stays constant for one view. From 1:25000 at 95 % the product is
        // 2375000: 1:50000 needs 47.5 % and passes, 1:20000 needs 118.75 % and is refused. With
        // limits of 10 and 100 the message names 23750-237500.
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
