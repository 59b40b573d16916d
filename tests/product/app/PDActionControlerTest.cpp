/*
 * Runs the real program on a temporary program folder and checks its commands from the outside:
 * their properties, the keys that reach them, the map popup and the route functions. Each test
 * gets its own started main window, and goes from there through the application control to the
 * command set and the data roots. Actions are driven by key presses on the main map or by
 * triggering them directly, then judged by signals, dialog titles, message texts and route counts.
 * Dialog callbacks and signal spies are set up before the action that sets them off, because the
 * results are read as soon as it returns.
 */
#include "product/app/PDActionControler.h"

#include "appframework/control/KActionControler.h"
#include "platform/core/StringList.h"
#include "platform/widgets/ActionList.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDManager.h"
#include "routing/PDRouteClasses.h"
#include "routing/PDRouteSettingsFm.h"
#include "tests/product/ProgramFolder.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// The member order matters: Folder comes before Form, so the registry already names the temporary
// folder when StartPadrel creates the window.
class PDActionControlerTest : public ::testing::Test {
protected:
    PDActionControlerTest() : Form(StartPadrel<TPDMainForm>()) {}
    // Runs before the members are destroyed, so the window closes while its folder and registry
    // still exist. CloseAndFree also deletes the process-wide GPS controller, which would
    // otherwise carry over into the next test.
    ~PDActionControlerTest() override { CloseAndFree(Form); }

    TPDAppControl& Control() { return *Form->Control(); }
    TPDActionControler& Commands() { return *Control().Commands; }
    TPDRoutes* Routes() { return Control().GetDataManager()->GetRoutes(); }

    ProgramFolder Folder;
    std::unique_ptr<TPDMainForm> Form;
};

// Lists one level only: a submenu appears as its caption, and a separator as "-". Hidden entries
// are listed too, as actions() does not look at visibility. Menu must not be null.
std::vector<std::string> Captions(QMenu* Menu)
{
    std::vector<std::string> out;
    for (QAction* a : Menu->actions())
        out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
}

// Searches the direct entries of Menu for an exact caption that also has a menu, so a plain
// command with the same text is passed over. Answers null when there is none.
QMenu* Submenu(QMenu* Menu, const char* Caption)
{
    for (QAction* a : Menu->actions())
        if (a->menu() && a->text() == Caption)
            return a->menu();
    return nullptr;
}

} // namespace

TEST_F(PDActionControlerTest, TheCommandsAsBuilt)
{
    // What one command must look like. An empty Keys means no shortcut, Image -1 means no image,
    // and an empty Name marks a command that is not looked up in the framework's registry.
    struct TRow {
        const char* Caption;
        const char* Keys;
        int32_t Image;
        const char* Hint;
        int32_t Tag;
        const char* Name;
        bool Enabled;
    };
    // Rows are matched to the commands by position, so a new command needs its row at the same
    // place as in GetCommands().
    const TRow expected[] = {
        {"Configure Route Properties...", "Shift+Ctrl+R", 19, "Configure Route Properties...", 0, "ROUTECONFIG", true},
        {"Copy Route Directions to Clipboard...", "", 20, "Copy Route Directions to Clipboard...", 0, "ROUTETOCLIPBOARD", true},
        {"Clear Routes", "", 21, "Clear Routes", 0, "ROUTECLEAR", true},
        {"Add New Route", "Ctrl+Alt+R", 22, "Add New Route", 0, "ROUTEADD", true},
        {"Toggle Split Screen Map", "F7", -1, "", 0, "", true},
        // Hidden, and so not enabled, without a split map.
        {"Align Split/Main Map", "F8", -1, "", 0, "", false},
        {"Options", "F10", 7, "PADREL settings & preferences...", 0, "", true},
        {"Show/Hide Map Tools", "F2", -1, "", -1, "", true},
        {"Show/Hide General Tools", "F4", -1, "", -1, "", true},
        {"View", "F6", 0, "Show/Hide Tool Windows", 0, "", true},
        {"Show/Hide Toolbar", "Ctrl+T", -1, "", 0, "", true},
        {"Large Buttons", "", -1, "", 0, "", true},
        {"Toolbar Captions", "", -1, "", 0, "", true},
        {"Schemes", "Ctrl+M", 1, "Load Map Color Schemes...", 0, "", true},
        {"Save Current Scheme...", "Shift+Ctrl+M", -1, "", 0, "", true},
        {"Quick Layer Management...", "Ctrl+Q", -1, "", 0, "", true},
        {"Find", "F3", 2, "Find Places/Roads etc...", 0, "", true},
        {"Go To", "Ctrl+G", 3, "Center Map on Specified Coordinates/Position...", 0, "", true},
        {"Save Current Position...", "Shift+Ctrl+G", -1, "", 0, "", true},
        {"View 3D", "Ctrl+D", 8, "Display a 3D map of the current view", 0, "", true},
        {"Images", "Ctrl+1", 12, "Show Orthophotos/GeoReferenced Images", 0, "", true},
        {"GPS", "Ctrl+W", 11, "Look for connected GPS Unit", 0, "", true},
        {"Overview", "Ctrl+O", 5, "Show Map Overview window", 0, "", true},
        {"Map Legend", "Ctrl+L", -1, "", 1, "", true},
        {"Map Images Legend", "Ctrl+E", -1, "", 3, "", true},
        {"Map Browse Buttons", "Ctrl+B", -1, "", 2, "", true},
        {"Tides", "Ctrl+I", 9, "Show Tides/Times window", 0, "", true},
        {"Print", "Ctrl+P", 6, "Show Print Preview window", 2, "", true},
        {"User Defined Shapes\\Text\\Icons", "Ctrl+U", -1, "", 3, "", true},
        {"Diary", "Ctrl+Y", -1, "", 4, "", true},
        {"Route Planner", "Ctrl+N", -1, "", 6, "", true},
        {"Icons Image/File View", "Ctrl+F", -1, "", 5, "", true},
        {"Save Changes", "Ctrl+S", 13, "Save User Defined Data", 0, "", true},
        {"Add", "Ctrl+A", 10, "Add new lines/shapes/icons/text...", 0, "", true},
        {"Add New Line", "Ctrl+Alt+L", -1, "", 0, "", true},
        {"Extend Current Line", "Shift+Ctrl+L", -1, "", 0, "", true},
        {"Add New Shape", "Ctrl+Alt+S", -1, "", 0, "", true},
        {"Add New Text", "Ctrl+Alt+T", -1, "", 0, "", true},
        {"Add New Icon", "Ctrl+Alt+I", -1, "", 0, "", true},
        {"Search Results", "Ctrl+R", -1, "", 1, "", true},
        {"Copy Map To Clipboard", "", -1, "", 0, "", true},
        {"Create Composite Map", "", -1, "", 0, "", true},
        {"Help", "F1", 4, "Show Online Help", 0, "", true},
    };
    const auto& built = Commands().GetCommands();
    // Stops the test on a different count, since the loop below uses one index for both lists.
    ASSERT_EQ(built.size(), std::size(expected));
    TKActionControler* registry = Control().GetActionControler();
    for (size_t i = 0; i < built.size(); ++i) {
        const TRow& e = expected[i];
        TAction* a = built[i];
        SCOPED_TRACE(e.Caption);
        EXPECT_EQ(a->Caption(), e.Caption);
        // Both sides are compared as key sequences and not as text, so the order in which a row
        // writes its modifiers does not matter.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(e.Keys)));
        EXPECT_EQ(Commands().CommandImage(a), e.Image);
        EXPECT_EQ(a->Hint(), e.Hint);
        EXPECT_EQ(a->Tag, e.Tag);
        EXPECT_EQ(a->isEnabled(), e.Enabled);
        // Named commands, here the four route ones, must be found under that name in the
        // framework's action controller and belong to its list; the others belong to the list of
        // the product's own commands.
        if (*e.Name) {
            EXPECT_EQ(registry->FindAction(e.Name), a);
            EXPECT_EQ(a->ActionList(), registry->GetActionList());
        } else {
            EXPECT_EQ(a->ActionList(), Commands().ActionList);
        }
        // A command with an image shows it in menus.
        EXPECT_EQ(!a->icon().isNull(), e.Image >= 0);
    }

    // No shortcut twice among every command of the window, the framework's included.
    std::map<QKeySequence, std::string> seen;
    for (QAction* a : Form->actions()) {
        // Commands without a shortcut would all collide on the empty key sequence.
        if (a->shortcut().isEmpty())
            continue;
        // On a duplicate, emplace keeps the first entry and answers false, so the message can name
        // both the earlier command and this one.
        const auto [at, fresh] = seen.emplace(a->shortcut(), a->text().toStdString());
        EXPECT_TRUE(fresh) << a->shortcut().toString().toStdString() << ": " << at->second
                           << " and " << a->text().toStdString();
    }
}

TEST_F(PDActionControlerTest, KeyPressesOnTheMainWindowReachTheirCommands)
{
    Form->activateWindow();
    Form->MainMap->setFocus();
    // Qt delivers window shortcuts only in the active window, so the key presses must wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QToolBar* bar = Control().FormControler->ToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());

    QTest::keyClick(Form->MainMap, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(bar->isVisible());
    QTest::keyClick(Form->MainMap, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(bar->isVisible());

    // F7's handler belongs to the application control: the key reaches the command.
    QSignalSpy split(Commands().SplitMapAction, &QAction::triggered);
    QTest::keyClick(Form->MainMap, Qt::Key_F7);
    EXPECT_EQ(split.count(), 1);

    // F10 opens the preferences; a disabled command's key does nothing.
    QString title;
    // Must be in place before F10 is pressed: the title is compared right after the key press
    // returns, so the dialog has to be seen and rejected by then.
    WhenShown<QDialog>([&](QDialog* D) {
        title = D->windowTitle();
        D->reject();
    });
    QSignalSpy shown(Commands().OptionsAction, &QAction::triggered);
    QTest::keyClick(Form->MainMap, Qt::Key_F10);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(title, "Preferences");
    Commands().OptionsAction->setEnabled(false);
    // A new spy starts from zero, so the earlier press of F10 does not count here.
    QSignalSpy options(Commands().OptionsAction, &QAction::triggered);
    QTest::keyClick(Form->MainMap, Qt::Key_F10);
    EXPECT_EQ(options.count(), 0);
    Commands().OptionsAction->setEnabled(true);
    // The window manager gives the main window back its focus after a dialog.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));

    // Ctrl+M with no scheme saved says so instead of an empty choice.
    MessageCatcher boxes;
    QTest::keyClick(Form->MainMap, Qt::Key_M, Qt::ControlModifier);
    // Lets the event loop run until the box has been caught. A failure ends the test here, before
    // Texts()[0] is read from an empty list.
    ASSERT_TRUE(RunUntil([&] { return boxes.Count() == 1; }));
    EXPECT_NE(boxes.Texts()[0].find("no saved colour schemes"), std::string::npos);
}

TEST_F(PDActionControlerTest, TheMapPopupWithItsSubmenus)
{
    QMenu* popup = Commands().MapPopup.get();
    ASSERT_NE(popup, nullptr);
    // These are the popup's own captions, which can differ from the command's: "Find..." here
    // stands for the command captioned "Find".
    EXPECT_EQ(Captions(popup),
              (std::vector<std::string>{"View", "Map Tools", "General Tools", "Functions", "-",
                                        "Find...", "Goto", "Color Schemes", "-", "About PADREL",
                                        "Help"}));
    EXPECT_EQ(Captions(Submenu(popup, "View")),
              (std::vector<std::string>{"View 3D", "Images", "Toggle Split Screen Map", "-",
                                        "Options", "Show/Hide Toolbar", "-",
                                        "Show/Hide Map Tools", "Show/Hide General Tools"}));
    EXPECT_EQ(Captions(Submenu(popup, "Map Tools")),
              (std::vector<std::string>{"Overview", "Map Legend", "Map Images Legend",
                                        "Map Browse Buttons"}));
    EXPECT_EQ(Captions(Submenu(popup, "General Tools")),
              (std::vector<std::string>{"Search Results", "Print Preview", "Tides",
                                        "User Defined Shapes\\Text\\Icons", "Diary",
                                        "Route Planner", "Icons Image/File View"}));
    EXPECT_EQ(Captions(Submenu(popup, "Goto")),
              (std::vector<std::string>{"Position...", "Save Current Position..."}));
    EXPECT_EQ(Captions(Submenu(popup, "Color Schemes")),
              (std::vector<std::string>{"Load...", "Save"}));

    // "Align Split/Main Map" shows only while there is a split map.
    QMenu* functions = Submenu(popup, "Functions");
    ASSERT_NE(functions, nullptr);
    // The index counts hidden entries too. value() answers null when the menu is shorter, which
    // the next check catches.
    QAction* align = functions->actions().value(2);
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(align->text(), "Align Split/Main Map");
    // Emits the signal without opening the menu; the entries take over the state of their commands
    // in response to it. Each change of state below therefore needs another emission before it can
    // be checked.
    QMetaObject::invokeMethod(functions, "aboutToShow");
    EXPECT_FALSE(align->isVisible());
    // Any map will do, as the entry depends on there being a split map. It is set back to null
    // below so that the rest of the test and the closing of the window find none.
    Control().SplitMap = Form->MainMap;
    QMetaObject::invokeMethod(functions, "aboutToShow");
    EXPECT_TRUE(align->isVisible());
    Control().SplitMap = nullptr;

    // An entry under its own caption follows its command: "Print Preview" is disabled with it.
    QMenu* genTools = Submenu(popup, "General Tools");
    Commands().PrintAction->setEnabled(false);
    QMetaObject::invokeMethod(genTools, "aboutToShow");
    // Entry 1 is "Print Preview", after "Search Results".
    EXPECT_FALSE(genTools->actions().value(1)->isEnabled());
    Commands().PrintAction->setEnabled(true);
    QMetaObject::invokeMethod(genTools, "aboutToShow");
    EXPECT_TRUE(genTools->actions().value(1)->isEnabled());
    // "Position..." runs Go To: the Go To dialog opens.
    QString title;
    WhenShown<QDialog>([&](QDialog* D) {
        title = D->windowTitle();
        D->reject();
    });
    Submenu(popup, "Goto")->actions().value(0)->trigger();
    EXPECT_EQ(title, "Go To");
}

TEST_F(PDActionControlerTest, RouteCommands)
{
    // Answers Yes to each box until told otherwise, and keeps counting across the whole test, so
    // the expected counts below add up.
    MessageCatcher boxes(QMessageBox::Yes);
    TPDRoutes* routes = Routes();
    ASSERT_NE(routes, nullptr);
    ASSERT_EQ(routes->GetCount(), 0);

    // No legs: the heading, two empty lines and the totals.
    TStringList lines;
    GetRouteDirections(routes, lines);
    // The text takes four lines plus one for each leg: 4 here, and 6 with the two legs added
    // below.
    ASSERT_EQ(lines.Count(), 4);
    EXPECT_EQ(lines[0], "PADREL Trip Directions:");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], routes->GetTotalsText());

    // Clearing nothing asks nothing.
    Commands().RouteClearAction->trigger();
    // A question asked here would also shift the later counts and the index into Texts().
    EXPECT_EQ(boxes.Count(), 0u);

    for (const char* name : {"Turn left onto State Highway 1", "Arrive at Taupo"})
        routes->AddChild(TPDRoute::ClassInfo.ClassCode())->SetName(name);
    Commands().RouteToClipboardAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "PADREL Trip Directions:\n\nTurn left onto State Highway 1\nArrive at Taupo\n\n" +
                  routes->GetTotalsText());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Route directions copied to clipboard.");

    boxes.SetAnswer(QMessageBox::No);
    Commands().RouteClearAction->trigger();
    // The answer No must leave both legs in place; this question is the second box.
    EXPECT_EQ(routes->GetCount(), 2);
    boxes.SetAnswer(QMessageBox::Yes);
    Commands().RouteClearAction->trigger();
    // One box from the copy and two from the questions, so the question answered with Yes is at
    // index 2.
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Texts()[2], "Are you sure you want to clear all the route items?");
    EXPECT_EQ(routes->GetCount(), 0);

    // Shift+Ctrl+R: "Route Properties" on the routes root.
    bool shown = false;
    WhenShown<QDialog>([&](QDialog* D) {
        // The class is checked instead of the title. The dialog is rejected whatever it is, so
        // that an unexpected one does not stay open and hold up the test.
        shown = dynamic_cast<TPDRouteSettingsForm*>(D) != nullptr;
        D->reject();
    });
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    // The routes have just been cleared, so this also shows that the properties open without any
    // legs.
    QTest::keyClick(Form->MainMap, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(shown);
}
