// The small choice dialogs: check list, combo box and date.
#include "appframework/dialogs/KCheckListDlg.h"
#include "appframework/dialogs/KComboboxDlg.h"
#include "appframework/dialogs/KDateDlg.h"

#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/TempRegistry.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const std::string KeyBase = "Software\\Korvel Software\\Test\\1.00\\";
} // namespace

// The handler given to WhenShown is set up before Execute, because Execute does not return until
// the dialog is closed, and here only the handler's click on OK closes it.
TEST(CheckListDlg, TicksFollowTheUser)
{
    TempRegistry registry;
    TKCheckListDlg dialog("Columns", mbOKCancel, false, KeyBase);
    EXPECT_EQ(dialog.GetDialogName(), "Checklist Dialog");
    dialog.AddOption("Name", true);
    dialog.AddOption("Size", false);
    dialog.AddOption("Date", false);
    WhenShown<QDialog>([&](QDialog*) {
        // Space ticks or clears the current entry.
        dialog.CheckList->setCurrentRow(0);
        // Row 0 was added ticked, so this Space clears it. Two Downs then pass row 1 without
        // touching it and the second Space ticks row 2, which gives the false, false, true checked
        // below.
        QTest::keyClick(dialog.CheckList, Qt::Key_Space);
        QTest::keyClick(dialog.CheckList, Qt::Key_Down);
        QTest::keyClick(dialog.CheckList, Qt::Key_Down);
        QTest::keyClick(dialog.CheckList, Qt::Key_Space);
        QTest::mouseClick(dialog.FindButton(mrOk), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Execute(true), mrOk);
    EXPECT_FALSE(dialog.GetChecked(0));
    EXPECT_FALSE(dialog.GetChecked(1));
    EXPECT_TRUE(dialog.GetChecked(2));
    EXPECT_FALSE(dialog.GetChecked(3)); // outside the list
    dialog.SetChecked(7, true);         // nothing happens
    // Three options were added, and ticking index 7 must not have grown the list to make room for
    // it.
    EXPECT_EQ(dialog.GetCount(), 3);
}

TEST(ComboboxDlg, AnswersTheTextTypedOrChosen)
{
    TempRegistry registry;
    // The two names set below are the whole list, while the text may be anything, so the list and
    // the answer are checked apart.
    TKComboboxDlg dialog("Scheme", mbOKCancel, false, KeyBase);
    TStringList names;
    names.Add("Default");
    names.Add("Night");
    dialog.SetItems(names);
    dialog.SetText("Default");
    WhenShown<QDialog>([&](QDialog*) {
        // Ctrl+A selects the preset "Default", so the typed word replaces it. Without it the
        // letters would be added to the text already there.
        QTest::keyClick(dialog.Combo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog.Combo, "Summer");
        QTest::mouseClick(dialog.FindButton(mrOk), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Execute(true), mrOk);
    EXPECT_EQ(dialog.GetText(), "Summer");
    // Typing does not add entries.
    EXPECT_EQ(dialog.Combo->count(), 2);

    WhenShown<QDialog>([&](QDialog* d) {
        // Only the text is emptied. The current entry stays at index 0, so Down moves on to index
        // 1, "Night", rather than starting afresh at the top.
        dialog.Combo->lineEdit()->clear();
        QTest::keyClick(dialog.Combo, Qt::Key_Down);
        d->done(mrOk);
    });
    dialog.Execute(false);
    // Down steps from the current entry, the first, to the next.
    EXPECT_EQ(dialog.GetText(), "Night");
}

TEST(DateDlg, GeometryOfTheJumpBarAndCalendar)
{
    TempRegistry registry;
    TKDateDlg dialog("Date", mbOKCancel, false, KeyBase);
    EXPECT_FALSE(dialog.IsSizeable());
    // The panel height is the 24 that comes back in the form's height further down.
    EXPECT_EQ(dialog.JumpPanel->height(), 24);
    EXPECT_EQ(dialog.JumpCount->value(), 6);
    EXPECT_EQ(dialog.JumpCount->geometry(), QRect(40, 2, 50, 20));
    EXPECT_EQ(dialog.JumpUnit->geometry().topLeft(), QPoint(100, 1));
    EXPECT_EQ(dialog.JumpUnit->width(), 80);
    ASSERT_EQ(dialog.JumpUnit->count(), 3);
    EXPECT_EQ(dialog.JumpUnit->itemText(2), "Months");
    const QRect calendar = dialog.Calendar->geometry();
    EXPECT_EQ(calendar.topLeft(), QPoint(5, 29));
    // The width is the calendar's plus 5 on each side. In height, 24 + 31 = 55 units are not
    // calendar: 29 lie above it, the panel of 24 and a gap of 5, and 26 remain below.
    EXPECT_EQ(dialog.Form()->size(), QSize(calendar.width() + 10, 24 + calendar.height() + 31));
    // Equal minimum and maximum sizes are what keep the user from resizing the form, in line with
    // IsSizeable answering false.
    EXPECT_EQ(dialog.Form()->minimumSize(), dialog.Form()->maximumSize());
}

TEST(DateDlg, JumpsByDaysWeeksAndMonths)
{
    // Unit is the index in JumpUnit: 0 counts days, 1 weeks and 2 months. Two weeks from 31
    // January is 14 days, so 14 February. A month keeps the day where it can and otherwise takes
    // the month's last, so 31 March less one month is 29 February in 2024. A negative Count goes
    // back, across a year's end if need be.
    struct {
        int Y, M, D, Count, Unit;
        int EY, EM, ED;
    } const rows[] = {
        {2024, 1, 31, 6, 0, 2024, 2, 6},   {2024, 1, 31, -31, 0, 2023, 12, 31},
        {2024, 1, 31, 2, 1, 2024, 2, 14},  {2024, 1, 31, 1, 2, 2024, 2, 29}, // day cut to the month
        {2023, 1, 31, 1, 2, 2023, 2, 28},  {2024, 3, 31, -1, 2, 2024, 2, 29},
        {2024, 5, 15, 12, 2, 2025, 5, 15},
    };
    TempRegistry registry;
    TKDateDlg dialog("Date", mbOKCancel, false, KeyBase);
    for (const auto& r : rows) {
        // Jump moves on from the date the dialog holds, so every row sets its own start. Without
        // this, each row would build on the result of the one before.
        dialog.SetDate(EncodeDate(r.Y, r.M, r.D));
        // Jump is handed only the unit and takes the count from this box, so the value has to be
        // in place first.
        dialog.JumpCount->setValue(r.Count);
        dialog.Jump(r.Unit);
        EXPECT_EQ(dialog.GetDate(), EncodeDate(r.EY, r.EM, r.ED))
            << r.Y << "-" << r.M << "-" << r.D << " by " << r.Count << " unit " << r.Unit;
    }
}

TEST(DateDlg, ChoosingAUnitMovesTheDate)
{
    TempRegistry registry;
    TKDateDlg dialog("Date", mbOKCancel, false, KeyBase);
    dialog.SetDate(EncodeDate(2024, 1, 31));
    WhenShown<QDialog>([&](QDialog*) {
        // Weeks: six of them.
        dialog.JumpUnit->setFocus();
        // The unit starts at days, so one Down chooses weeks, and that choice alone makes the
        // jump. The count is still the 6 the dialog starts with, which makes 42 days.
        QTest::keyClick(dialog.JumpUnit, Qt::Key_Down);
        // One month.
        dialog.JumpCount->setFocus();
        // The 6 is selected so that "1" replaces it. Changing the count must not move the date by
        // itself: a jump of one more week here would give 20 March and spoil the final date.
        QTest::keyClick(dialog.JumpCount, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog.JumpCount, "1");
        dialog.JumpUnit->setFocus();
        QTest::keyClick(dialog.JumpUnit, Qt::Key_Down);
        QTest::mouseClick(dialog.FindButton(mrOk), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Execute(true), mrOk);
    // 31 January + 42 days = 13 March, + 1 month = 13 April.
    EXPECT_EQ(dialog.GetDate(), EncodeDate(2024, 4, 13));
}

// Keys typed over the calendar write the answer as text, which the caller reads, and leave the
// calendar's day alone; the OK button takes the text as Enter does. A day chosen afterwards
// is the answer instead, and the next showing starts with nothing typed.
TEST(DateDlg, KeysTypedOverTheCalendarAreTheAnswerUntilADayIsChosen)
{
    TempRegistry registry;
    TKDateDlg dialog("Date", mbOKCancel, false, KeyBase);
    // With a null widget QTest sends each key to whatever has the focus at that moment, as real
    // typing does, so the keys still arrive if the focus moves between them. The cast picks the
    // QWidget overload, since a bare nullptr would fit the QWindow one as well.
    const auto typeOver = [](const char* Text) {
        QTest::keyClicks(static_cast<QWidget*>(nullptr), QString::fromLatin1(Text));
    };
    dialog.SetDate(EncodeDate(2027, 3, 29));
    WhenShown<QDialog>([&](QDialog*) {
        typeOver("28/03/2027");
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Execute(false), mrOk);
    EXPECT_EQ(dialog.GetTypedText(), "28/03/2027");
    EXPECT_EQ(dialog.GetDate(), EncodeDate(2027, 3, 29));

    WhenShown<QDialog>([&](QDialog*) {
        // The text from the first showing must be gone, or "abc" would be added to it.
        EXPECT_TRUE(dialog.TypedDate->isHidden());
        // The text is no date at all, and OK still accepts it and hands it on unchanged, so making
        // sense of it is left to the caller.
        typeOver("abc");
        QTest::mouseClick(dialog.FindButton(mrOk), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Execute(false), mrOk);
    EXPECT_EQ(dialog.GetTypedText(), "abc");

    WhenShown<QDialog>([&](QDialog*) {
        typeOver("5");
        // The 20th of the month shown, clicked.
        auto* days = dialog.Calendar->findChild<QTableView*>();
        QAbstractItemModel* model = days->model();
        // Row 0 and column 0 of the calendar's model hold the day names and week numbers, so the
        // search starts at 1. Only one cell can match: the days shown from the neighbouring months
        // are the last few of one and the first few of the other, never a 20th.
        for (int row = 1; row < model->rowCount(); ++row)
            for (int column = 1; column < model->columnCount(); ++column) {
                const QModelIndex cell = model->index(row, column);
                if (model->data(cell).toString() == "20")
                    QTest::mouseClick(days->viewport(), Qt::LeftButton, {},
                                      days->visualRect(cell).center());
            }
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Execute(false), mrOk);
    // The "5" typed before the click is dropped, so the caller sees an empty text and takes the
    // date instead.
    EXPECT_EQ(dialog.GetTypedText(), "");
    EXPECT_EQ(dialog.GetDate(), EncodeDate(2027, 3, 20));
}
