/*
 * Checks the window that shows the event log as two lists, one for events and one for processes.
 * Fill splits each text line into fields and makes a row of the time and the description. One test
 * feeds it lines made by hand, the other takes them from the shared log manager and then shows the
 * window.
 */
#include "appframework/dialogs/KEventLogFm.h"

#include "appframework/control/KManagerClasses.h"
#include "platform/core/ModalResult.h"
#include "tests/support/DialogTestUtils.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// An index past the end gives an empty list, so a missing row fails the comparison instead of
// being read through a null pointer.
QStringList Row(QTreeWidget* List, int Index)
{
    const QTreeWidgetItem* row = List->topLevelItem(Index);
    return row ? QStringList{row->text(0), row->text(1)} : QStringList();
}

} // namespace

TEST(EventLogForm, ListsTheLogsLines)
{
    TStringList events;
    events.Add(EventLogLine(0, "3/04/2024 10:15:00 AM", "Plug-in loaded"));
    events.Add("1,\"3/04/2024\""); // two fields only: left out
    // The quotes inside the description must come through the line format and back unchanged.
    events.Add(EventLogLine(2, "4/04/2024", "Disk \"D\" full"));
    TStringList processes;
    processes.Add(EventLogLine(0, "5/04/2024 9:00:00 AM", "Import"));

    TKEventLogForm form;
    EXPECT_EQ(form.windowTitle(), "Event Log");
    EXPECT_EQ(form.size(), QSize(450, 350));
    EXPECT_EQ(form.EventLV->headerItem()->text(0), "Time");
    EXPECT_EQ(form.EventLV->headerItem()->text(1), "Description");
    EXPECT_EQ(form.EventLV->columnWidth(0), 100);
    EXPECT_EQ(form.EventLV->columnWidth(1), 320);
    EXPECT_EQ(form.PageControl->tabText(0), "Event");
    EXPECT_EQ(form.PageControl->tabText(1), "Processes");

    form.Fill(events, processes);
    // Three lines went in and two rows come out, so the short line leaves no blank row in its
    // place.
    ASSERT_EQ(form.EventLV->topLevelItemCount(), 2);
    EXPECT_EQ(Row(form.EventLV, 0), QStringList({"3/04/2024 10:15:00 AM", "Plug-in loaded"}));
    EXPECT_EQ(Row(form.EventLV, 1), QStringList({"4/04/2024", "Disk \"D\" full"}));
    ASSERT_EQ(form.ProcessesLV->topLevelItemCount(), 1);
    EXPECT_EQ(Row(form.ProcessesLV, 0), QStringList({"5/04/2024 9:00:00 AM", "Import"}));

    // Filling again replaces the rows.
    form.Fill(processes, TStringList());
    EXPECT_EQ(form.EventLV->topLevelItemCount(), 1);
    EXPECT_EQ(form.ProcessesLV->topLevelItemCount(), 0);
}

TEST(EventLogForm, ShowsTheManagersLogOnTheEventPage)
{
    TKEventlogManager* log = TKEventlogManager::Instance();
    log->LogInfo("first");
    log->LogWarning("second");
    TKEventLogForm form;
    form.Fill(log->GetEvents(), log->GetProcesses());
    // The second page is chosen beforehand, so that seeing page 0 in the handler proves that
    // showing the form goes back to the events. The -1 below would remain if the handler never
    // ran.
    form.PageControl->setCurrentIndex(1);
    int pageShown = -1;
    WhenShown<QDialog>([&](QDialog*) {
        pageShown = form.PageControl->currentIndex();
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(form.exec(), mrOk);
    EXPECT_EQ(pageShown, 0);
    // The manager is shared and may already hold lines from elsewhere, so only the last two rows
    // are compared.
    const int n = form.EventLV->topLevelItemCount();
    ASSERT_GE(n, 2);
    EXPECT_EQ(form.EventLV->topLevelItem(n - 2)->text(1), "first");
    EXPECT_EQ(form.EventLV->topLevelItem(n - 1)->text(1), "second");
    // Drops the shared manager so that these two lines do not stay for whatever runs next.
    TKEventlogManager::ReleaseInstance();
}
