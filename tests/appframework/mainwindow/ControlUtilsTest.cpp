/*
 * Checks the free functions that set up and read controls: creating actions, turning a cool bar's
 * layout into text and back, adding rows to a tree, finding the first selected entry and holding a
 * form on the screen. The tests call them on real widgets and read the outcome from the widgets.
 * In the layout text each band has one entry, closed by "#": a digit for the break, a digit for
 * the visibility, then the width.
 */
#include "appframework/mainwindow/ControlUtils.h"

#include "platform/widgets/CoolBar.h"
#include "platform/widgets/Screen.h"

#include <QListWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

TEST(ControlUtils, CreateActionSetsOnlyWhatIsGiven)
{
    TActionList list;
    int executed = 0, updated = 0;
    // The hint is split at the bar: "Open" becomes the tool tip and "Opens a file" the status tip.
    TAction* open = CreateAction(
        &list, QKeySequence(Qt::CTRL | Qt::Key_O), "&Open...", [&](QObject*) { ++executed; },
        [&](QObject*) { ++updated; }, 3, "Open|Opens a file", "APPOPEN");
    ASSERT_EQ(list.ActionCount(), 1);
    EXPECT_EQ(list.Actions()[0], open);
    EXPECT_EQ(open->parent(), &list);
    EXPECT_EQ(open->Caption(), "&Open...");
    EXPECT_EQ(open->Name(), "APPOPEN");
    EXPECT_EQ(open->ImageIndex(), 3);
    EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(open->toolTip(), "Open");
    EXPECT_EQ(open->statusTip(), "Opens a file");
    open->trigger();
    list.UpdateActions();
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(updated, 1);

    // Without handlers there is nothing to run, so Update and Execute both answer false; an empty
    // name or shortcut stays unset.
    TAction* bare = CreateAction(&list, QKeySequence(), "Bare", nullptr, nullptr, -1, "", "");
    EXPECT_TRUE(bare->objectName().isEmpty());
    EXPECT_TRUE(bare->shortcut().isEmpty());
    EXPECT_FALSE(bare->Update());
    EXPECT_FALSE(bare->Execute());
    // Deleting an action also takes it out of its list, as the count below shows.
    delete bare;
    EXPECT_EQ(list.ActionCount(), 1);
}

// Gives each test a bar 600 wide with two visible bands. First keeps the break it has by default;
// Second is told to stay in the same row.
class CoolBarTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bar.resize(600, 60);
        First = Bar.AddBand(new QToolBar);
        Second = Bar.AddBand(new QToolBar);
        First->SetWidth(120);
        Second->SetBreak(false);
        Second->SetWidth(200);
    }
    TCoolBar Bar;
    TCoolBand* First = nullptr;
    TCoolBand* Second = nullptr;
};

TEST_F(CoolBarTextTest, WritesEveryBand)
{
    std::string text;
    CoolBarLayoutToText(&Bar, text);
    // "11120#" reads as break 1, visible 1, width 120, and "01200#" as no break, visible, width
    // 200.
    EXPECT_EQ(text, "11120#01200#");
    Second->SetVisible(false);
    First->SetBreak(false);
    CoolBarLayoutToText(&Bar, text);
    EXPECT_EQ(text, "01120#00200#");
}

TEST_F(CoolBarTextTest, ReadsBandsUpToTheLastHash)
{
    // Break 1, visible 0, width 250 for the first band; the text ends there, so the second band is
    // left alone.
    CoolBarLayoutFromText(&Bar, "10250#");
    EXPECT_TRUE(First->Break());
    EXPECT_FALSE(First->Visible());
    EXPECT_EQ(First->Width(), 250);
    EXPECT_FALSE(Second->Break()); // the second band has no entry
    EXPECT_TRUE(Second->Visible());
    EXPECT_EQ(Second->Width(), 200);

    // A short entry or a width that is no number leaves that much as it was.
    CoolBarLayoutFromText(&Bar, " 11 #01x#");
    // First is still hidden from the call before: the entry " 11 " did not switch it on. In "01x"
    // the two digits are good and only the width is left at 200.
    EXPECT_FALSE(First->Visible());
    EXPECT_TRUE(Second->Visible());
    EXPECT_EQ(Second->Width(), 200);

    std::string text;
    CoolBarLayoutFromText(&Bar, "11120#01300#");
    CoolBarLayoutToText(&Bar, text);
    EXPECT_EQ(text, "11120#01300#");
    // The bands lie side by side in one row, the last taking the rest of it.
    EXPECT_EQ(Bar.BandRect(0).left(), 0);
    EXPECT_EQ(Bar.BandRect(1).left(), 120);
    // Second runs from 120 to the bar's last pixel, 480 wide, while the text above still gives its
    // own width of 300.
    EXPECT_EQ(Bar.BandRect(1).right(), 599);
    EXPECT_EQ(Bar.BandRect(1).top(), 0);
}

TEST(ControlUtils, InsertListItem)
{
    QTreeWidget view;
    view.setColumnCount(3);
    int data = 0;
    InsertListItem(&view, 0, "first", "", 0, nullptr);
    // Index 7 lies beyond the single row there is, so the row goes to the end; -1 further down
    // does the same.
    InsertListItem(&view, 7, "last", "", 0, nullptr);
    QTreeWidgetItem* item = InsertListItem(&view, 1, "middle", "12 kB,\"Map data, NZ\"", 4, &data);
    ASSERT_EQ(view.topLevelItemCount(), 3);
    EXPECT_EQ(view.topLevelItem(1), item);
    EXPECT_EQ(view.topLevelItem(2)->text(0), "last");
    // Comma text splits at blanks too unless quoted.
    EXPECT_EQ(item->text(1), "12");
    EXPECT_EQ(item->text(2), "kB");
    // Column 0 is the caption, so the third part of the comma text lands in column 3. The view
    // shows three columns, but the item keeps the text all the same.
    EXPECT_EQ(item->text(3), "Map data, NZ");
    EXPECT_EQ(item->data(0, ListItemImageIndexRole).toInt(), 4);
    EXPECT_EQ(ListItemData(item), &data);
    InsertListItem(&view, -1, "appended", "", 0, nullptr);
    EXPECT_EQ(view.topLevelItem(3)->text(0), "appended");
}

TEST(ControlUtils, FirstSelectedIndexInListOrder)
{
    QListWidget box;
    // Several entries can be selected only in such a mode; in single selection the second call
    // would undo the first.
    box.setSelectionMode(QAbstractItemView::MultiSelection);
    box.addItems({"a", "b", "c", "d"});
    EXPECT_EQ(GetFirstSelectedIndex(&box), -1);
    box.item(3)->setSelected(true);
    box.item(1)->setSelected(true);
    // Entry 3 was selected first, but the lowest index counts, not the order of selecting.
    EXPECT_EQ(GetFirstSelectedIndex(&box), 1);
}

TEST(ControlUtils, KeepControlOnScreen)
{
    QWidget form;
    form.resize(200, 100);
    // Position before and position expected. In the second case the form, 200 by 100, reaches 150
    // past the right edge and 90 past the bottom and is pushed back by just that; in the third,
    // negative values become 0.
    struct Case {
        int X, Y, EX, EY;
    } cases[] = {
        {10, 20, 10, 20},
        {ScreenWidth() - 50, ScreenHeight() - 10, ScreenWidth() - 200, ScreenHeight() - 100},
        {-30, -40, 0, 0},
    };
    for (const Case& c : cases) {
        form.move(c.X, c.Y);
        KeepControlOnScreen(&form);
        EXPECT_EQ(form.x(), c.EX);
        EXPECT_EQ(form.y(), c.EY);
    }
    // Wider than the screen: the left edge wins.
    form.resize(ScreenWidth() + 100, 50);
    form.move(5, 5);
    KeepControlOnScreen(&form);
    // Fitting the right edge would give -100; the left limit is what holds in the end.
    EXPECT_EQ(form.x(), 0);
}
