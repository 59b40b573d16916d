#include "appframework/dialogs/KDateDlg.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QSpinBox>
#include <cmath>

namespace {

// Day 0 of the date numbers.
const QDate DateZero(1899, 12, 30);

} // namespace

TKDateDlg::TKDateDlg(const std::string& Caption, TKDialogButtons Buttons, bool RememberPosition,
                     const std::string& RegistryKeyBase)
{
    Create(Caption, Buttons, RememberPosition, RegistryKeyBase);

    JumpPanel = new QFrame(Form());
    JumpPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    JumpPanel->setFixedHeight(24);
    auto* label = new QLabel(QStringLiteral("Jump:"), JumpPanel);
    label->move(2, 4);
    JumpCount = new QSpinBox(JumpPanel);
    JumpCount->setRange(-9999, 9999);
    JumpCount->setValue(6);
    JumpCount->setGeometry(40, 2, 50, 20);
    JumpUnit = new QComboBox(JumpPanel);
    JumpUnit->addItems({QStringLiteral("Days"), QStringLiteral("Weeks"), QStringLiteral("Months")});
    JumpUnit->setGeometry(100, 1, 80, 22);
    QObject::connect(JumpUnit, &QComboBox::activated, Form(), [this](int Index) { Jump(Index); });
    AlignTop(JumpPanel);

    Calendar = new QCalendarWidget(Form());
    const QSize calendarSize = Calendar->sizeHint();
    Calendar->setGeometry(5, JumpPanel->height() + 5, calendarSize.width(), calendarSize.height());
    // Above the button strip, which it reaches into by its top margin.
    Calendar->raise();
    // The calendar keeps Enter for itself (and sends it on as an activation, as it does a
    // double click on a day): either answers the default button.
    QObject::connect(Calendar, &QCalendarWidget::activated, Form(),
                     [this](QDate) { PressDefaultButton(); });
    SetClientSize(calendarSize.width() + 10,
                  JumpPanel->height() + calendarSize.height() + DialogButtonStripHeight);
    FMainControl = Calendar;
    PlaceForm();
}

TDateTime TKDateDlg::GetDate() const
{
    return TDateTime(DateZero.daysTo(Calendar->selectedDate()));
}

void TKDateDlg::SetDate(TDateTime Date)
{
    Calendar->setSelectedDate(DateZero.addDays(qint64(std::floor(Date))));
}

void TKDateDlg::Jump(int32_t Unit)
{
    const QDate date = Calendar->selectedDate();
    const int count = JumpCount->value();
    switch (Unit) {
    case 0:
        Calendar->setSelectedDate(date.addDays(count));
        break;
    case 1:
        Calendar->setSelectedDate(date.addDays(qint64(count) * 7));
        break;
    case 2:
        Calendar->setSelectedDate(date.addMonths(count));
        break;
    default:
        break;
    }
}
