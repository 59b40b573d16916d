// The customize-toolbar dialog and the tree-view dialog.

#include "TreeViewTestItems.h"

#include "appframework/control/KActionControler.h"
#include "appframework/mainwindow/KCToolbars.h"
#include "appframework/dialogs/KCheckListDlg.h"
#include "databrowser/mainwindow/KCCustomizeToolbarDialog.h"
#include "databrowser/treeview/KCTreeViewDialog.h"
#include "itemframework/items/KC.h"
#include "platform/widgets/ActionList.h"
#include "tests/appframework/DialogTestUtils.h"
#include "tests/appframework/MessageCatcher.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/TempRegistry.h"

#include <QAction>
#include <QDialog>
#include <QInputDialog>
#include <QListWidget>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <set>

namespace {

// Drives two dialogs through the actions and tree selection a user would work with, then checks
// the item tree, the widgets and the drawn pixels that result. The fixture builds a tool bar root
// and a controller with four actions and hands both to the customize dialog, so its tests start
// with an open item tree and a filled action list. Modal boxes are answered by a callback
// registered with WhenShown before the call that opens them. The last test works without the
// fixture, so it creates and releases the shared managers itself.
class CustomizeToolbar : public BrowserTest {
protected:
    // The order matters: the controller is attached to the root and filled before the dialog
    // receives the root, because the tests read the action list without asking for a refresh.
    void SetUp() override
    {
        BrowserTest::SetUp();
        Containers->SetActionControler(&Controler);
        Controler.AddNewAction(QKeySequence("Ctrl+O"), "APPOPEN", "", "", "Open a file", 0,
                               akPlain, true, "&Open", {}, {});
        Controler.AddNewAction(QKeySequence(), "GRID", "", "", "Grid", -1, akCheck, true, "Grid",
                               {}, {});
        Controler.AddNewAction(QKeySequence(), "ZOOM", "ZoomMenu", "", "Zoom", -1, akDropDown,
                               true, "Zoom", {}, {});
        // The one action registered with false in the eighth argument; the list test expects three
        // rows out of four, so this one has to stay out.
        Controler.AddNewAction(QKeySequence(), "HIDDEN", "", "", "Hidden", -1, akPlain, false,
                               "Hidden", {}, {});
        Dialog = std::make_unique<TKCCustomizeToolbarDialog>(nullptr, &Host);
        Dialog->SetContainers(Containers.get());
    }
    // The dialog was given a raw pointer to the root, so it goes first, and both are gone before
    // the base class cleans up.
    void TearDown() override
    {
        Dialog.reset();
        Containers.reset();
        BrowserTest::TearDown();
    }
    void Select(TKCItem* Item) { Dialog->ItemKCTV->SelectItem(Item, false, false); }

    TempRegistry Registry;
    TTreeHost Host;
    TKActionControler Controler;
    // Built with the fixture object, so it already exists when SetUp runs. It stands after
    // Controler because members are destroyed in reverse order and the root is handed that
    // controller's address.
    std::unique_ptr<TKCTContainers> Containers =
        NewItem<TKCTContainers>(nullptr, -1, "Custom Toolbars");
    std::unique_ptr<TKCCustomizeToolbarDialog> Dialog;
};

TEST_F(CustomizeToolbar, ListsTheCustomisableActionsSorted)
{
    QTreeWidget* LV = Dialog->ActionsLV;
    // Stops the test on a wrong count, since topLevelItem returns null past the end and the checks
    // below dereference it. Registered as Open, Grid, Zoom, the rows must come out as Grid, Open,
    // Zoom.
    ASSERT_EQ(LV->topLevelItemCount(), 3);
    EXPECT_EQ(LV->topLevelItem(0)->text(0), "Grid");
    EXPECT_EQ(LV->topLevelItem(0)->text(2), "Check Button");
    EXPECT_EQ(LV->topLevelItem(1)->text(0), "Open"); // without the "&"
    EXPECT_EQ(LV->topLevelItem(1)->text(1), "Ctrl+O");
    EXPECT_EQ(LV->topLevelItem(1)->text(2), "Button");
    EXPECT_EQ(LV->topLevelItem(2)->text(2), "Drop Down Button");
    EXPECT_EQ(Dialog->windowTitle(), "Customize Toolbars");
    EXPECT_FALSE(Dialog->ItemKCTV->GetShowQuickbar());
    EXPECT_TRUE(Dialog->ItemKCTV->AllowDragAndDrop);
}

TEST_F(CustomizeToolbar, ActionsFollowTheSelection)
{
    // Nothing selected: only nothing.
    EXPECT_FALSE(Dialog->AddToolbarAction->isEnabled());
    Select(Containers.get());
    // The root can be given tool bars, but neither deleted nor given properties.
    EXPECT_TRUE(Dialog->AddToolbarAction->isEnabled());
    EXPECT_FALSE(Dialog->DeleteItemAction->isEnabled());
    EXPECT_FALSE(Dialog->ChangeToolbarPropertiesAction->isEnabled());
    for (int i = 0; i < 5; ++i) {
        // The root is selected again on each pass, so every add applies to it whatever the
        // previous add left selected.
        Select(Containers.get());
        Dialog->AddToolbarAction->trigger();
    }
    EXPECT_EQ(Containers->GetCount(), 5);
    Select(Containers.get());
    EXPECT_FALSE(Dialog->AddToolbarAction->isEnabled()); // five is the most
    // A tool bar takes separators, and buttons once an action row is chosen.
    auto* Bar = static_cast<TKCTContainer*>(Containers->GetItem(0));
    Select(Bar);
    EXPECT_TRUE(Dialog->AddSeperatorAction->isEnabled());
    EXPECT_FALSE(Dialog->AddButtonAction->isEnabled());
    Dialog->AddSeperatorAction->trigger();
    // Row 1 is "Open" in the sorted list, so the new button must carry APPOPEN. The separator went
    // in first and takes index 0, which puts the button at index 1.
    Dialog->ActionsLV->setCurrentItem(Dialog->ActionsLV->topLevelItem(1));
    EXPECT_TRUE(Dialog->AddButtonAction->isEnabled());
    Dialog->AddButtonAction->trigger();
    ASSERT_EQ(Bar->GetCount(), 2);
    auto* Button = dynamic_cast<TKCTButton*>(Bar->GetItem(1));
    ASSERT_NE(Button, nullptr);
    EXPECT_EQ(Button->GetActionStdName(), "APPOPEN");

    // Renaming a button to an empty caption stores it.
    Select(Button);
    // The box opens inside trigger() and the checks follow directly after it, so the answer has to
    // be registered beforehand.
    WhenShown<QInputDialog>([](QInputDialog* D) {
        D->setTextValue("");
        D->accept();
    });
    Dialog->ChangeToolbarPropertiesAction->trigger();
    EXPECT_EQ(Button->GetButtonCaption(), "");
    EXPECT_EQ(Button->GetName(), "");
    // A caption no data file could keep is refused, and the old one stays.
    std::string Huge;
    // 22000 characters of three UTF-8 bytes each make 66000 bytes.
    for (int i = 0; i < 22000; ++i)
        Huge += "\xE4\xB8\xAD";
    WhenShown<QInputDialog>([Huge](QInputDialog* D) {
        D->setTextValue(QString::fromStdString(Huge));
        D->accept();
    });
    {
        MessageCatcher Catcher;
        Dialog->ChangeToolbarPropertiesAction->trigger();
        ASSERT_EQ(Catcher.Texts().size(), 1u);
        // rfind with start position 0 can match only at the beginning, so this tests the prefix
        // and leaves the rest of the message free.
        EXPECT_EQ(Catcher.Texts()[0].rfind("The text of \"Caption\" is too long to be saved", 0), 0u);
    }
    EXPECT_EQ(Button->GetButtonCaption(), "");

    // Tool bar options through the check list, written back on OK.
    Select(Bar);
    WhenShown<QDialog>([](QDialog* D) {
        auto* L = D->findChild<QListWidget*>();
        // The options are found by row, so a change in their order in the check list breaks this
        // test.
        L->item(0)->setCheckState(Qt::Unchecked); // flat buttons off
        L->item(1)->setCheckState(Qt::Checked);   // captions on
        D->done(1);
    });
    Dialog->ChangeToolbarPropertiesAction->trigger();
    EXPECT_FALSE(Bar->GetFlatButtons());
    EXPECT_TRUE(Bar->GetShowCaptions());

    // Delete frees the tool bar with its buttons.
    Select(Bar);
    Dialog->DeleteItemAction->trigger();
    // One of five tool bars is gone. Bar and Button dangle from here on, so only the root is
    // asked.
    EXPECT_EQ(Containers->GetCount(), 4);
}

TEST_F(CustomizeToolbar, ToolBarButtonsShowTheirPictures)
{
    ASSERT_EQ(Dialog->ToolbarImages.Count(), 5);
    Dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get(), 20000));
    const QImage bar = Dialog->ToolBar1->grab().toImage();
    // The reference colour comes from the right edge at half height, which works as long as no
    // button reaches that far.
    const QRgb background = bar.pixel(bar.width() - 1, bar.height() / 2);
    struct {
        QAction* Action;
        int32_t Image;
    } const buttons[] = {{Dialog->AddToolbarAction, 0},
                         {Dialog->AddSeperatorAction, 1},
                         {Dialog->AddButtonAction, 2},
                         {Dialog->DeleteItemAction, 3},
                         {Dialog->ChangeToolbarPropertiesAction, 4}};
    std::set<QRgb> pictures;
    for (const auto& b : buttons) {
        auto* button = qobject_cast<QToolButton*>(Dialog->ToolBar1->widgetForAction(b.Action));
        ASSERT_NE(button, nullptr) << b.Image;
        // The button shows the picture of its index, and it is drawn: pixels of colours the
        // bar itself does not have (disabled buttons show theirs greyed).
        const QImage picture = Dialog->ToolbarImages.Image(b.Image);
        // Converted first because QImage equality also compares the pixel format.
        EXPECT_EQ(b.Action->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                  picture)
            << b.Image;
        // The geometry is relative to the tool bar, so it indexes the grabbed image directly at a
        // device pixel ratio of 1. QRect's bottom and right are inclusive, hence the <= in the
        // loops.
        const QRect at = button->geometry();
        int inked = 0;
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x)
                inked += bar.pixel(x, y) != background;
        EXPECT_GT(inked, 20) << b.Image;
        // One sample pixel per picture; the check after the loop needs just two different values
        // among the five.
        pictures.insert(picture.pixel(12, 12));
    }
    EXPECT_GT(pictures.size(), 1u); // five pictures, not one
    bar.save("/tmp/padrel-customize-toolbar.png");
}

TEST_F(CustomizeToolbar, OpensInTheMiddleOfTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    Dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get(), 20000));
    ASSERT_TRUE(WaitForSettledFrame(Dialog.get())) << FrameText(Dialog.get());
    const QRect frame = FrameOf(Dialog.get());
    // Centred to within the frame a window manager adds.
    const int slack = std::max(frame.height() - Dialog->height(), 2);
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), slack) << FrameText(Dialog.get());
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), slack) << FrameText(Dialog.get());
    EXPECT_EQ(Dialog->size(), QSize(550, 370));
    if (FramedPlatform())
        Dialog->grab().save("/tmp/padrel-customize-dialog.png");
}

TEST(TreeViewDialog, ChoosesAnItemFromTheRootsGiven)
{
    TempRegistry Registry;
    TKUniqueIDManager::Instance()->RaisePersistent(100);
    auto Root = NewItem<TTVFolder>(nullptr, 1, "Root");
    TKCItem* L = Root->AddChildOfClass(&TTVLeaf::ClassInfo);
    L->SetName("pick me");
    {
        // The inner scope destroys the dialog, which points at the items, before the root and the
        // managers go.
        TKCTreeViewDialog D("Pick", "Software\\Test\\", false);
        EXPECT_EQ(D.GetDialogName(), "Tree Dialog");
        // A non-container leaves the tree empty.
        D.SetRoot(L, false);
        EXPECT_EQ(D.GetTreeView()->RootCount(), 0);
        EXPECT_EQ(D.GetChosenItem(), nullptr);
        D.SetRoot(Root.get(), false);
        // Setting the same root twice must replace it, not add a second one, so the count stays 1.
        D.SetRoot(Root.get(), false);
        EXPECT_EQ(D.GetTreeView()->RootCount(), 1);
        D.GetTreeView()->SelectItem(L, true, false);
        WhenShown<QDialog>([](QDialog* F) { F->done(1); });
        // Returns the 1 that the callback passes to done().
        EXPECT_EQ(D.Execute(false), 1);
        EXPECT_EQ(D.GetChosenItem(), L);
        D.SetRoot(nullptr, false);
        EXPECT_EQ(D.GetTreeView()->RootCount(), 0);
    }
    // Items go before the managers; L belongs to Root and dies with it.
    Root.reset();
    TKObserverManager::ReleaseInstance();
    TKUniqueIDManager::ReleaseInstance();
}

} // namespace
