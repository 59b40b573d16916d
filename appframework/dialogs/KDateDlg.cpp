#include "appframework/dialogs/KDateDlg.h"

#include "platform/core/QtText.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>
#include <functional>

namespace {

// Day 0 of the date numbers.
const QDate DateZero(1899, 12, 30);

QDate DayOf(TDateTime Date)
{
    return DateZero.addDays(qint64(std::floor(Date)));
}

// Hands the key presses of one widget to a function, which answers whether it took them.
class TKeyPressFilter : public QObject {
public:
    TKeyPressFilter(QObject* Parent, std::function<bool(QKeyEvent*)> OnKey)
        : QObject(Parent), FOnKey(std::move(OnKey))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        return Event->type() == QEvent::KeyPress && FOnKey(static_cast<QKeyEvent*>(Event));
    }

private:
    std::function<bool(QKeyEvent*)> FOnKey;
};

// A key that writes a character, as the start of a typed date: not a space (which the calendar
// keeps), nor a key held with Ctrl or Alt.
bool WritesACharacter(const QKeyEvent& Key)
{
    const QString text = Key.text();
    return !text.isEmpty() && text[0].isPrint() && !text[0].isSpace() &&
           !(Key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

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
    // The days the program can write and read back, so the dialog answers no other.
    Calendar->setDateRange(DayOf(FirstDate), DayOf(LastDate));
    // The calendar's own typed-date entry follows the system's order of day, month and year and
    // answers the calendar's least day for what it cannot take; the program's entry replaces it.
    Calendar->setDateEditEnabled(false);
    const QSize calendarSize = Calendar->sizeHint();
    Calendar->setGeometry(5, JumpPanel->height() + 5, calendarSize.width(), calendarSize.height());
    // Above the button strip, which it reaches into by its top margin.
    Calendar->raise();
    // The calendar keeps Enter for itself (and sends it on as an activation, as it does a
    // double click on a day): either answers the default button.
    QObject::connect(Calendar, &QCalendarWidget::activated, Form(),
                     [this](QDate) { PressDefaultButton(); });

    // Typing over the calendar writes into an entry along its foot, where Enter answers the
    // default button as anywhere in the dialog; a day chosen afterwards is the answer instead.
    TypedDate = new QLineEdit(Calendar);
    const int entryHeight = TypedDate->sizeHint().height();
    TypedDate->setGeometry(0, calendarSize.height() - entryHeight, calendarSize.width(),
                           entryHeight);
    TypedDate->hide();
    const auto dayChosen = [this] {
        if (TypedDate->isHidden())
            return;
        const bool typing = TypedDate->hasFocus();
        TypedDate->hide();
        TypedDate->clear();
        if (typing)
            Calendar->setFocus(Qt::OtherFocusReason);
    };
    QObject::connect(Calendar, &QCalendarWidget::selectionChanged, Form(), dayChosen);
    QObject::connect(Calendar, &QCalendarWidget::clicked, Form(), dayChosen);
    if (QWidget* days = Calendar->focusProxy())
        days->installEventFilter(new TKeyPressFilter(Form(), [this](QKeyEvent* Key) {
            if (!WritesACharacter(*Key))
                return false;
            TypedDate->setText(Key->text());
            TypedDate->show();
            TypedDate->setFocus(Qt::OtherFocusReason);
            return true;
        }));
    SetClientSize(calendarSize.width() + 10,
                  JumpPanel->height() + calendarSize.height() + DialogButtonStripHeight);
    FMainControl = Calendar;
    PlaceForm();
}

void TKDateDlg::FocusMainControl()
{
    TypedDate->hide();
    TypedDate->clear();
    TKBaseDialog::FocusMainControl();
}

TDateTime TKDateDlg::GetDate() const
{
    return TDateTime(DateZero.daysTo(Calendar->selectedDate()));
}

void TKDateDlg::SetDate(TDateTime Date)
{
    Calendar->setSelectedDate(DayOf(IsInDateRange(Date) ? Date : ::Date()));
}

std::string TKDateDlg::GetTypedText() const
{
    return TypedDate->isHidden() ? std::string() : FromQString(TypedDate->text().trimmed());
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
