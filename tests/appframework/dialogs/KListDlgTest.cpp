/*
 * Drives the list dialog and its font variant through their real widgets. The fixture fills Items
 * and calls UpdateList to carry them into the tree, and the tests read the result back through the
 * dialog's accessors. Tests that need the dialog open hand WhenShown a callback before calling
 * Execute, because Execute comes back only once the callback's click or key has closed the dialog.
 * The objects tied to entries are addresses of the fixture's integers, compared as pointers, so
 * the integers' values play no part.
 */
#include "appframework/dialogs/KListDlg.h"

#include "itemframework/text/KCStrings.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/TempRegistry.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

const std::string KeyBase = "Software\\Korvel Software\\Test\\1.00\\";

class ListDlgTest : public ::testing::Test {
protected:
    ListDlgTest() : Dialog("Pick", mbOKCancel, false, KeyBase)
    {
        // The mixed case matters for the sorting test: by plain character codes "Cherry" and
        // "Pear" would come before "apple".
        Dialog.Items.AddObject("Pear", &Pear);
        Dialog.Items.AddObject("apple", &Apple);
        Dialog.Items.AddObject("Cherry", &Cherry);
        Dialog.UpdateList();
    }

    // A point inside entry Index of the list, in viewport coordinates.
    QPoint EntryPoint(int Index)
    {
        return Dialog.ListView->visualItemRect(Dialog.ListView->topLevelItem(Index)).center();
    }

    // Members are built in this order and destroyed in reverse, so the temporary registry exists
    // for the dialog's whole life.
    TempRegistry Registry;
    int Pear = 1, Apple = 2, Cherry = 3;
    TKListDlg Dialog;
};

} // namespace

TEST_F(ListDlgTest, BuildsAReportListOfTheItems)
{
    EXPECT_EQ(Dialog.GetDialogName(), "List Dialog");
    EXPECT_EQ(Dialog.ListView->headerItem()->text(0), "Available Options");
    ASSERT_EQ(Dialog.GetCount(), 3);
    EXPECT_EQ(Dialog.GetEntryText(1), "apple");
    EXPECT_EQ(Dialog.GetSelectedText(), "");
    EXPECT_EQ(Dialog.GetSelectedObject(), nullptr);
    EXPECT_EQ(Dialog.FindButton(mrOk)->isDefault(), true);
}

TEST_F(ListDlgTest, SelectionByIndexTextAndData)
{
    Dialog.SetSelectedIndex(2);
    EXPECT_EQ(Dialog.GetSelectedText(), "Cherry");
    EXPECT_EQ(Dialog.GetSelectedObject(), &Cherry);
    for (int outside : {-1, 3}) {
        // Selecting entry 0 first proves that an outside index clears the selection; 3 is one past
        // the last valid index, 2.
        Dialog.SetSelectedIndex(0);
        Dialog.SetSelectedIndex(outside);
        EXPECT_EQ(Dialog.GetSelectedIndex(), -1) << outside;
        EXPECT_EQ(Dialog.GetSelectedText(), "") << outside;
    }
    // Letter case does not matter.
    QTreeWidgetItem* found = Dialog.LocateText("APPLE");
    // LocateText also selects what it finds, as the GetSelectedObject check below shows.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(0), "apple");
    EXPECT_EQ(Dialog.GetSelectedObject(), &Apple);
    EXPECT_EQ(Dialog.LocateText("Plum"), nullptr);
    EXPECT_EQ(Dialog.GetSelectedText(), "apple"); // a failed search leaves the selection
    Dialog.SelectData(&Pear);
    EXPECT_EQ(Dialog.GetSelectedText(), "Pear");
    Dialog.SelectObject(&Cherry);
    EXPECT_EQ(Dialog.GetSelectedIndex(), 2);
}

TEST_F(ListDlgTest, SortedByCaptionIgnoringCase)
{
    Dialog.SetSorted(true);
    EXPECT_EQ(Dialog.GetEntryText(0), "apple");
    EXPECT_EQ(Dialog.GetEntryText(1), "Cherry");
    EXPECT_EQ(Dialog.GetEntryText(2), "Pear");
    // New entries are kept in order too, with their data.
    Dialog.Items.AddObject("banana", nullptr);
    Dialog.UpdateList();
    // The order is now apple, banana, Cherry, Pear.
    EXPECT_EQ(Dialog.GetEntryText(1), "banana");
    Dialog.SelectText("pear");
    EXPECT_EQ(Dialog.GetSelectedObject(), &Pear);
}

TEST_F(ListDlgTest, DoubleClickAccepts)
{
    WhenShown<QDialog>([this](QDialog*) {
        // A tree widget receives mouse input on its viewport child, and EntryPoint gives that
        // child's coordinates.
        QWidget* viewport = Dialog.ListView->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, EntryPoint(2));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, EntryPoint(2));
    });
    EXPECT_EQ(Dialog.Execute(true), mrOk);
    EXPECT_EQ(Dialog.GetSelectedText(), "Cherry");
}

TEST_F(ListDlgTest, EnterChoosesOkAndEscapeCancels)
{
    Dialog.SetSelectedIndex(1);
    bool selectedShown = false;
    WhenShown<QDialog>([&](QDialog*) {
        // The selected entry has the focus mark when the dialog opens.
        selectedShown = Dialog.ListView->currentItem() == Dialog.ListView->topLevelItem(1) &&
                        QApplication::focusWidget() == Dialog.ListView;
        QTest::keyClick(Dialog.ListView, Qt::Key_Down);
        QTest::keyClick(Dialog.ListView, Qt::Key_Return);
    });
    EXPECT_EQ(Dialog.Execute(false), mrOk);
    EXPECT_TRUE(selectedShown);
    EXPECT_EQ(Dialog.GetSelectedText(), "Cherry");

    WhenShown<QDialog>([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(Dialog.Execute(false), mrCancel);
}

TEST(FontListDlg, ListsTheScreenFontsAndPreviewsTheSelection)
{
    TempRegistry registry;
    TKFontListDlg dialog("Font", mbOKCancel, false, KeyBase);
    std::vector<std::string> names;
    GetFontNames(names, false);
    ASSERT_EQ(dialog.GetCount(), int32_t(names.size()));
    // An ASSERT, because names[0] is read below.
    ASSERT_GE(names.size(), 2u) << "the test needs two font families";
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(dialog.GetEntryText(int32_t(i)), names[i]);
    EXPECT_EQ(dialog.Preview->text().toStdString(), FontPreviewText);
    EXPECT_EQ(dialog.Preview->font().family().toStdString(), names[0]);
    EXPECT_EQ(dialog.Preview->font().pointSize(), 14);

    WhenShown<QDialog>([&](QDialog*) {
        // The test does not presume which font two Downs reach; it only requires that the preview
        // shows the font chosen.
        QTest::keyClick(dialog.ListView, Qt::Key_Down);
        QTest::keyClick(dialog.ListView, Qt::Key_Down);
        QTest::keyClick(dialog.ListView, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Execute(true), mrOk);
    const std::string chosen = dialog.GetSelectedText();
    EXPECT_FALSE(chosen.empty());
    EXPECT_EQ(dialog.Preview->font().family().toStdString(), chosen);
}
