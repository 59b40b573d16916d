/*
 * Runs the program's main window and drives its form controller as a user would, with shortcut
 * keys on the map, toolbar clicks, menu actions and answers to dialogs, then looks at the
 * resulting windows, files and registry values. The fixture starts the program for each of its
 * tests, and a restart closes it and starts it again in the same program folder, which is how
 * persistence is checked. Two plain tests do without the fixture: one covers the controller's
 * single instance, the other the arithmetic that keeps tool windows on a screen. Handlers for
 * dialogs have to be set before the step that opens them.
 */
#include "product/app/PDFormControler.h"

#include "mapengine/legend/DMOLegend.h"
#include "mapengine/legend/KDMOLegendCategory.h"
#include "mapengine/legend/KLayerManForm.h"
#include "platform/core/StringList.h"
#include "platform/system/Registry.h"
#include "platform/widgets/ActionList.h"
#include "product/app/PDActionControler.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDAppFileCode.h"
#include "product/app/PDManager.h"
#include "product/data/PDSettings.h"
#include "product/forms/PDDMOPropForm.h"
#include "product/forms/PDMapToolsForm.h"
#include "product/forms/PDUserObjPropForm.h"
#include "gps/PDGPSPropertiesForm.h"
#include "tests/product/ProgramFolder.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Gives the menu's entries in order, with "-" standing for a separator. The text is the raw action
// text, so an ampersand that the menu shows literally appears doubled, as in "Rock && Roll".
std::vector<std::string> Captions(QMenu* Menu)
{
    std::vector<std::string> out;
    for (QAction* a : Menu->actions())
        out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
}

// Types Text into the next input box and presses OK.
void AnswerInput(const std::string& Text)
{
    // Text is taken by copy because this handler runs later, when the dialog opens, and by then
    // AnswerInput has returned and a caller's temporary string is gone.
    WhenShown<QInputDialog>([Text](QInputDialog* D) {
        D->setTextValue(QString::fromStdString(Text));
        D->accept();
    });
}

// Holds one running copy of the program per test. The accessors go through Form on each call, so
// they reach the current main window's objects; a reference or pointer kept from before a restart
// belongs to a window already freed and has to be fetched again.
class PDFormControlerTest : public ::testing::Test {
protected:
    PDFormControlerTest() : Form(StartPadrel<TPDMainForm>()) {}
    ~PDFormControlerTest() override
    {
        if (Form)
            CloseAndFree(Form);
    }

    TPDAppControl& Control() { return *Form->Control(); }
    TPDFormControler& Forms() { return *Control().FormControler; }
    TPDActionControler& Commands() { return *Control().Commands; }
    std::string SchemesFolder()
    {
        std::string path;
        Control().GetSchemesFolder(path);
        return path;
    }
    // Closing first lets the old window store its settings before the new one reads them; the
    // assignment then takes over the new window.
    void Restart()
    {
        CloseAndFree(Form);
        Form = StartPadrel<TPDMainForm>();
    }
    // Shortcuts work only in the active window, so the key is sent once the main window has become
    // active. If that fails, the ASSERT ends just this helper, and the calling test goes on
    // without the key press.
    void PressOnMap(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        QTest::keyClick(Form->MainMap, Key, Modifiers);
    }

    // Declared before Form: members are built in this order and destroyed in reverse, so the
    // folder is there before the program starts and outlasts it.
    ProgramFolder Folder;
    std::unique_ptr<TPDMainForm> Form;
};

} // namespace

// Request 0 returns the current instance without making one, 1 makes it if needed, and 2 forgets
// it and returns null. Forgetting does not delete, so made stays valid until it is deleted at the
// end.
TEST(PDFormControlerInstance, AccessInstanceRequests)
{
    ASSERT_EQ(TPDFormControler::AccessInstance(0), nullptr);
    TPDFormControler* made = TPDFormControler::AccessInstance(1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(TPDFormControler::AccessInstance(1), made);
    EXPECT_EQ(TPDFormControler::AccessInstance(0), made);
    EXPECT_EQ(TPDFormControler::AccessInstance(2), nullptr);
    EXPECT_EQ(TPDFormControler::AccessInstance(0), nullptr);
    try {
        TPDFormControler::AccessInstance(3);
        ADD_FAILURE() << "request 3 was taken";
    } catch (const std::exception& E) {
        EXPECT_STREQ(E.what(), "Illegal request 3 in AccessInstance");
    }
    // A freed controller is never handed out again.
    TPDFormControler* again = TPDFormControler::Instance();
    EXPECT_NE(again, nullptr);
    TPDFormControler::ReleaseInstance();
    EXPECT_EQ(TPDFormControler::AccessInstance(0), nullptr);
    delete made;
}

TEST(PDFormControlerPlacement, ToolWindowsStayOnAScreen)
{
    const std::vector<TRect> screens{{0, 0, 1280, 800}, {1280, 0, 2560, 1024}};
    const TRect main{1280, 0, 2560, 1024};
    struct TRow {
        const char* Name;
        TRect Stored;
        TRect Expected;
    };
    // A rectangle goes to a screen it overlaps, or to the main window's if it overlaps none, and
    // is then shifted without resizing. Left 1200 with width 160 passes the edge at 1280 and
    // becomes 1280 - 160 = 1120, although half of it lies on the second screen; top 950 with
    // height 230 becomes 1024 - 230 = 794.
    const TRow rows[] = {
        {"inside the first screen", {100, 100, 260, 330}, {100, 100, 260, 330}},
        {"inside the second screen", {2000, 500, 2160, 730}, {2000, 500, 2160, 730}},
        {"past the first screen's right edge", {1200, 100, 1360, 330}, {1120, 100, 1280, 330}},
        {"past the second screen's bottom", {2000, 950, 2160, 1180}, {2000, 794, 2160, 1024}},
        {"above and left of every screen", {-500, -500, -340, -270}, {1280, 0, 1440, 230}},
        {"far to the right of every screen", {9000, 300, 9160, 530}, {2400, 300, 2560, 530}},
        {"larger than its screen", {-50, -50, 1400, 900}, {0, 0, 1450, 950}},
    };
    // The size has to stay that of the stored rectangle even when no screen can hold it: the 1450
    // x 950 one is put at 0, 0 and reaches past the right and bottom edges, so its top left corner
    // stays in reach.
    for (const TRow& r : rows) {
        const TRect got = PlaceOnScreens(r.Stored, screens, main);
        EXPECT_EQ(got.Left, r.Expected.Left) << r.Name;
        EXPECT_EQ(got.Top, r.Expected.Top) << r.Name;
        EXPECT_EQ(got.Right - got.Left, r.Stored.Right - r.Stored.Left) << r.Name;
        EXPECT_EQ(got.Bottom - got.Top, r.Stored.Bottom - r.Stored.Top) << r.Name;
    }
    EXPECT_EQ(MapToolsPageName(3), "Map Images Legend");
    EXPECT_EQ(MapToolsPageName(4), "Unknown");
    EXPECT_EQ(GenToolsPageName(6), "Route Planner");
    EXPECT_EQ(GenToolsPageName(-1), "Unknown");
}

TEST_F(PDFormControlerTest, TheMainToolbar)
{
    TPDFormControler& f = Forms();
    QToolBar* bar = f.ToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(f.ToolbarItems.size(), 17u);
    struct TRow {
        const char* Caption; // nullptr: a separator
        QMenu* DropDown;
    };
    const TRow rows[] = {
        {"Overview", nullptr}, {"Find", nullptr},   {"Go To", f.GotoDropDown.get()},
        {"Print", nullptr},    {"Tides", nullptr},  {"View", f.ViewDropDown.get()},
        {nullptr, nullptr},    {"Options", f.OptionsDropDown.get()},
        {"Schemes", f.SchemesDropDown.get()},       {"Add", f.AddDropDown.get()},
        {nullptr, nullptr},    {"Images", nullptr}, {"View 3D", nullptr},
        {nullptr, nullptr},    {"GPS", nullptr},    {nullptr, nullptr},
        {"Help", nullptr},
    };
    std::map<std::string, TAction*> byCaption;
    for (TAction* a : Commands().GetCommands())
        byCaption[a->Caption()] = a;
    for (size_t i = 0; i < std::size(rows); ++i) {
        QWidget* item = f.ToolbarItems[i];
        EXPECT_EQ(item->parentWidget(), bar);
        if (!rows[i].Caption) {
            auto* separator = qobject_cast<QFrame*>(item);
            ASSERT_NE(separator, nullptr) << i;
            EXPECT_EQ(separator->width(), 10) << i;
            continue;
        }
        auto* button = qobject_cast<QToolButton*>(item);
        ASSERT_NE(button, nullptr) << i;
        EXPECT_EQ(button->text().toStdString(), rows[i].Caption);
        EXPECT_EQ(button->menu(), rows[i].DropDown) << rows[i].Caption;
        EXPECT_EQ(button->popupMode(), rows[i].DropDown ? QToolButton::MenuButtonPopup
                                                        : QToolButton::DelayedPopup);
        TAction* command = byCaption[rows[i].Caption];
        // The operator[] above adds a null entry for an unknown caption, so a missing command is
        // caught here before it is used.
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(button->toolTip(), command->toolTip()) << rows[i].Caption;
        // Drop-downs stay enabled for their menus ("Options" is off until its dialog exists).
        EXPECT_EQ(button->isEnabled(), rows[i].DropDown || command->isEnabled())
            << rows[i].Caption;
        EXPECT_FALSE(button->icon().isNull()) << rows[i].Caption;
    }

    // The menus.
    EXPECT_EQ(Captions(f.ToolbarPopup.get()),
              (std::vector<std::string>{"Toolbar Captions", "Large Buttons", "-",
                                        "Show/Hide Toolbar"}));
    EXPECT_EQ(Captions(f.ViewDropDown.get()),
              (std::vector<std::string>{"Overview", "Map Legend", "Map Images Legend",
                                        "Map Browse Buttons", "-", "Tides", "Search Results",
                                        "Print", "User Defined Shapes\\Text\\Icons", "Diary",
                                        "Route Planner", "Icons Image/File View", "-",
                                        "Toggle Split Screen Map"}));
    EXPECT_EQ(Captions(f.OptionsDropDown.get()),
              (std::vector<std::string>{"Copy Map To Clipboard", "Create Composite Map",
                                        "Align Split/Main Map", "-",
                                        "Quick Layer Management..."}));
    EXPECT_EQ(Captions(f.AddDropDown.get()),
              (std::vector<std::string>{"Add New Icon", "Add New Line", "Add New Shape",
                                        "Add New Text"}));

    // Styles: large or small, captions or not.
    struct TStyle {
        bool Large, Captions;
        int IconSide, ButtonHeight;
        Qt::ToolButtonStyle Style;
        int BarHeight; // 0: as the captions need
    };
    // The button is the icon plus 6 and the bar one more: 32 gives 38 and 39, 18 gives 24 and 25.
    // With captions the height depends on the font, so only a lower limit is checked.
    const TStyle styles[] = {
        {true, false, 32, 38, Qt::ToolButtonIconOnly, 39},
        {false, false, 18, 24, Qt::ToolButtonIconOnly, 25},
        {true, true, 32, 38, Qt::ToolButtonTextUnderIcon, 0},
        {false, true, 18, 24, Qt::ToolButtonTextUnderIcon, 0},
    };
    auto* help = qobject_cast<QToolButton*>(f.ToolbarItems[16]);
    for (const TStyle& s : styles) {
        SCOPED_TRACE(std::string(s.Large ? "large" : "small") + (s.Captions ? ", captions" : ""));
        f.SetToolbarStyle(true, s.Captions, s.Large);
        // Lets the pending layout work run, as the sizes are read straight afterwards.
        QCoreApplication::processEvents();
        EXPECT_EQ(f.LargeToolbar, s.Large);
        EXPECT_EQ(f.ToolbarCaptions, s.Captions);
        EXPECT_EQ(help->iconSize(), QSize(s.IconSide, s.IconSide));
        EXPECT_EQ(help->toolButtonStyle(), s.Style);
        EXPECT_GE(help->height(), s.ButtonHeight);
        EXPECT_GE(help->width(), s.ButtonHeight + 2);
        if (s.BarHeight)
            EXPECT_EQ(bar->height(), s.BarHeight);
        else
            EXPECT_GT(bar->height(), s.ButtonHeight);
        // Check marks of the two style commands follow.
        QMetaObject::invokeMethod(f.ToolbarPopup.get(), "aboutToShow");
        // Emitting aboutToShow by hand runs the menu's update without opening it; the check marks
        // are read after that.
        EXPECT_EQ(Commands().LargeButtonsAction->isChecked(), s.Large);
        EXPECT_EQ(Commands().ToolbarCaptionsAction->isChecked(), s.Captions);
    }
    // The style commands flip one value each.
    f.SetToolbarStyle(true, true, true);
    Commands().LargeButtonsAction->trigger();
    EXPECT_FALSE(f.LargeToolbar);
    Commands().ToolbarCaptionsAction->trigger();
    EXPECT_FALSE(f.ToolbarCaptions);
    EXPECT_TRUE(f.IsToolbarVisible());

    // A click on a button runs its command.
    auto* find = qobject_cast<QToolButton*>(f.ToolbarItems[1]);
    QString title;
    WhenShown<QDialog>([&](QDialog* D) {
        title = D->windowTitle();
        D->reject();
    });
    QTest::mouseClick(find, Qt::LeftButton);
    EXPECT_EQ(title, "Search");
}

TEST_F(PDFormControlerTest, SettingsAndToolWindowPlacesSurviveARestart)
{
    TPDFormControler* f = &Forms();
    f->SetToolbarStyle(true, false, true);
    f->SetTransparent(true);
    f->SetTransparency(300);
    EXPECT_EQ(f->ToolFormTransparency, 255);
    f->SetTransparency(-5);
    EXPECT_EQ(f->ToolFormTransparency, 0);
    f->SetTransparency(200);
    f->ShowMapTools(Commands().MapLegendAction);
    ASSERT_TRUE(f->MapToolsForm && f->MapToolsForm->isVisible());
    // 200 of 255 is about 0.784; the tolerance allows for the opacity being kept in coarser steps
    // than a double.
    EXPECT_NEAR(f->MapToolsForm->windowOpacity(), 200 / 255.0, 0.01);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed(screen.left() + 40, screen.top() + 50, 170, 240);
    f->MapToolsForm->setGeometry(placed);
    Restart();

    f = &Forms();
    EXPECT_TRUE(f->LargeToolbar);
    EXPECT_FALSE(f->ToolbarCaptions);
    EXPECT_TRUE(f->TransparentToolForms);
    EXPECT_EQ(f->ToolFormTransparency, 200);
    EXPECT_EQ(f->ToolBar()->height(), 39);
    f->ShowMapTools(nullptr);
    ASSERT_TRUE(f->MapToolsForm);
    EXPECT_EQ(f->MapToolsForm->geometry().topLeft(), placed.topLeft());
    EXPECT_EQ(f->MapToolsForm->width(), placed.width());
    // The page shown last is not kept: the window opens on the overview.
    EXPECT_EQ(f->MapToolsForm->GetPage(), mtpOverview);

    // A place off every screen comes back on the main window's screen.
    f->MapToolsForm->setGeometry(-5000, -5000, 170, 240);
    Restart();
    f = &Forms();
    f->ShowMapTools(nullptr);
    const QRect back = f->MapToolsForm->geometry();
    // Only the corner is tested: it has to lie on the main window's screen, while the exact
    // position depends on the screen's size.
    EXPECT_TRUE(Form->screen()->availableGeometry().contains(back.topLeft()))
        << back.x() << "," << back.y();
}

TEST_F(PDFormControlerTest, AToolbarHiddenWithCtrlTStaysHiddenOverARestart)
{
    PressOnMap(Qt::Key_T, Qt::ControlModifier);
    ASSERT_FALSE(Forms().IsToolbarVisible());
    Restart();
    EXPECT_FALSE(Forms().IsToolbarVisible());
    EXPECT_TRUE(Forms().ToolBar()->isHidden());
    // Copied while the program still runs, since Control() needs Form.
    const std::string key = Control().GetDefaultsKey();
    // The program is closed here so that the stored value can be looked at before the next start
    // reads or rewrites it.
    CloseAndFree(Form);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\" + key, false));
        EXPECT_FALSE(reg.ReadBool("Show Toolbar"));
    }
    Form = StartPadrel<TPDMainForm>();
    // Shown again, it stays shown.
    PressOnMap(Qt::Key_T, Qt::ControlModifier);
    Restart();
    EXPECT_TRUE(Forms().IsToolbarVisible());
}

// The rule tested: a page's shortcut shows the window on that page, hides it if that page is
// already showing, and switches without hiding if another page is. Ctrl+L is pressed three times
// so that the window is open on the legend when Ctrl+O comes.
TEST_F(PDFormControlerTest, MapToolsCommandsToggleAndSwitchPages)
{
    TPDFormControler& f = Forms();
    PressOnMap(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(f.MapToolsForm);
    EXPECT_TRUE(f.MapToolsForm->isVisible());
    EXPECT_EQ(f.MapToolsForm->GetPage(), mtpLegend);
    EXPECT_EQ(f.MapToolsForm->windowTitle(), "Map Legend");
    EXPECT_EQ(Form->MainMap->PositionControl, f.MapToolsForm->MapMousePosPanel);
    PressOnMap(Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(f.MapToolsForm->isVisible());
    PressOnMap(Qt::Key_L, Qt::ControlModifier);
    PressOnMap(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(f.MapToolsForm->isVisible());
    EXPECT_EQ(f.MapToolsForm->GetPage(), mtpOverview);
    // F2 shows the page shown last, and hides it again.
    f.MapToolsForm->hide();
    PressOnMap(Qt::Key_F2);
    EXPECT_TRUE(f.MapToolsForm->isVisible());
    EXPECT_EQ(f.MapToolsForm->GetPage(), mtpOverview);
    PressOnMap(Qt::Key_F2);
    EXPECT_FALSE(f.MapToolsForm->isVisible());
    // F6 shows the tool windows, then hides them.
    PressOnMap(Qt::Key_F6);
    EXPECT_TRUE(f.MapToolsForm->isVisible());
    PressOnMap(Qt::Key_F6);
    EXPECT_FALSE(f.MapToolsForm->isVisible());
    // After a map load the overview follows without error.
    f.RefreshToolWindows();
}

TEST_F(PDFormControlerTest, ColourSchemesInTheSchemesFolder)
{
    // Collects message boxes for the whole test and is not reset, so the counts below add up: 0
    // while all goes well, then 1, 2 and 3 after the three provoked errors.
    MessageCatcher boxes;
    TPDFormControler& f = Forms();
    TDMOLegend& legend = *Control().Legend;
    TKDMOLegendCategory* sea = legend.GetCategories().FindByLayerID(2000);
    ASSERT_NE(sea, nullptr);
    // Kept as the colour both schemes are saved with, so it is what loading one has to bring back.
    const int32_t blue = sea->FillColor;

    // A name with a colon and a question mark is saved without them; "&" stays.
    AnswerInput("Coast: Blue?");
    Commands().SaveSchemeAction->trigger();
    AnswerInput("Rock & Roll");
    Commands().SaveSchemeAction->trigger();
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : "");
    EXPECT_TRUE(std::filesystem::exists(SchemesFolder() + "Coast Blue.SCH"));
    EXPECT_TRUE(std::filesystem::exists(SchemesFolder() + "Rock & Roll.SCH"));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // menu reads the folder.
    std::ofstream(SchemesFolder() + "Broken.SCH") << "not a scheme";
    std::ofstream(SchemesFolder() + "notes.txt") << "not listed";

    QMetaObject::invokeMethod(f.SchemesDropDown.get(), "aboutToShow");
    EXPECT_EQ(Captions(f.SchemesDropDown.get()),
              (std::vector<std::string>{"Broken", "Coast Blue", "Rock && Roll", "-",
                                        "Save Current Scheme..."}));

    // Loading the one with "&" reads its own file and redraws the map.
    sea->FillColor = 255;
    // Puts the changed colour on the map as well; the ASSERT after it makes sure that there is a
    // difference for the load to undo.
    Control().ApplyBackgroundCategory(sea);
    ASSERT_EQ(Form->MainMap->GetColorMapBckGnd(), TColor(255));
    // Entry 2 reads "Rock && Roll" in the menu but its file has a single "&", so the action has to
    // load by the file's name and not by its own text.
    f.SchemesDropDown->actions().value(2)->trigger();
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : "");
    EXPECT_EQ(sea->FillColor, blue);
    EXPECT_EQ(Form->MainMap->GetColorMapBckGnd(), TColor(blue));
    EXPECT_TRUE(RunUntil([&] { return !Form->MainMap->IsViewChangePending(); }));

    // A damaged scheme shows the legend's error.
    f.SchemesDropDown->actions().value(0)->trigger();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(boxes.Texts()[0].empty());

    // A name of removed characters only.
    AnswerInput(":?*");
    // With the three characters removed nothing is left of the name, so it is refused with a
    // message.
    Commands().SaveSchemeAction->trigger();
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Texts()[1], "Please provide a name that contains alphanumeric characters.");

    // Ctrl+M offers the names, the first selected.
    std::vector<std::string> offered;
    WhenShown<QDialog>([&](QDialog* D) {
        for (QComboBox* c : D->findChildren<QComboBox*>()) {
            for (int i = 0; i < c->count(); ++i)
                offered.push_back(c->itemText(i).toStdString());
            EXPECT_EQ(c->currentIndex(), 0);
        }
        D->reject();
    });
    PressOnMap(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(offered, (std::vector<std::string>{"Broken", "Coast Blue", "Rock & Roll"}));

    // The folder cannot be made: a file stands in its place.
    std::filesystem::remove_all(SchemesFolder());
    // The folder path ends in a separator, which is cut off to name a file; with a file of that
    // name there, the directory cannot be created.
    std::ofstream(SchemesFolder().substr(0, SchemesFolder().size() - 1)) << "in the way";
    AnswerInput("Later");
    Commands().SaveSchemeAction->trigger();
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_NE(boxes.Texts()[2].find("Unable to create the schemes folder"), std::string::npos);
}

// On a file system that tells upper from lower case, Coast.sch is not found under a path rebuilt
// as name plus ".SCH". Both ways to load a scheme therefore have to use the name found in the
// folder.
TEST_F(PDFormControlerTest, ASchemeWithALowerCaseExtensionLoadsByItsOwnName)
{
    MessageCatcher boxes;
    TPDFormControler& f = Forms();
    TKDMOLegendCategory* sea = Control().Legend->GetCategories().FindByLayerID(2000);
    ASSERT_NE(sea, nullptr);
    const int32_t blue = sea->FillColor;
    AnswerInput("Coast");
    Commands().SaveSchemeAction->trigger();
    std::filesystem::rename(SchemesFolder() + "Coast.SCH", SchemesFolder() + "Coast.sch");

    // Starts both halves from the same changed colour. The ASSERT returns just from the lambda,
    // which is why the lambda has to return nothing.
    const auto paintTheSeaRed = [&] {
        sea->FillColor = 255;
        Control().ApplyBackgroundCategory(sea);
        ASSERT_EQ(Form->MainMap->GetColorMapBckGnd(), TColor(255));
    };
    // From the Schemes menu.
    paintTheSeaRed();
    QMetaObject::invokeMethod(f.SchemesDropDown.get(), "aboutToShow");
    ASSERT_EQ(Captions(f.SchemesDropDown.get()),
              (std::vector<std::string>{"Coast", "-", "Save Current Scheme..."}));
    f.SchemesDropDown->actions().value(0)->trigger();
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : "");
    EXPECT_EQ(sea->FillColor, blue);
    EXPECT_EQ(Form->MainMap->GetColorMapBckGnd(), TColor(blue));

    // From Ctrl+M.
    paintTheSeaRed();
    // The dialog opens with the first name selected, and Coast is the only one, so pressing OK is
    // enough. The button text includes the mnemonic's "&".
    WhenShown<QDialog>([](QDialog* D) {
        for (QPushButton* b : D->findChildren<QPushButton*>())
            if (b->text() == "&OK")
                b->click();
    });
    PressOnMap(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : "");
    EXPECT_EQ(sea->FillColor, blue);
    EXPECT_TRUE(std::filesystem::exists(SchemesFolder() + "Coast.sch"));
}

TEST_F(PDFormControlerTest, SavedViewsInTheGoToMenu)
{
    TPDFormControler& f = Forms();
    QMenu* menu = f.GotoDropDown.get();
    // The menu is filled on aboutToShow; with no view saved it holds the save command alone,
    // without a separator.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    EXPECT_EQ(Captions(menu), (std::vector<std::string>{"Save Current Position..."}));

    const TKMapRect first = Form->MainMap->GetViewRect();
    // A comma and quotes in the name would show up a storage format that treats them as
    // delimiters.
    AnswerInput("Home, \"the bach\"");
    Commands().SavePositionAction->trigger();
    TPDSettings* settings = Control().GetDataManager()->GetSettings();
    TStringList names;
    settings->ListGotoNames(names);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names[0], "Home, \"the bach\"");

    Form->MainMap->SetViewRect({27500000, 62000000, 27600000, 61900000}, true, true);
    AnswerInput("Taupo");
    Commands().SavePositionAction->trigger();
    QMetaObject::invokeMethod(menu, "aboutToShow");
    EXPECT_EQ(Captions(menu), (std::vector<std::string>{"Home, \"the bach\"", "Taupo", "-",
                                                        "Save Current Position..."}));
    // The tag carries the entry's index in the list of saved views, counted from 0.
    EXPECT_EQ(menu->actions().value(1)->property("tag").toInt(), 1);
    // Choosing the first brings its view back.
    menu->actions().value(0)->trigger();
    const TKMapRect back = Form->MainMap->GetViewRect();
    // Just the centre is compared, within 2 map units, so small rounding in storing or setting the
    // view does not fail the test.
    EXPECT_NEAR(MapRectCenter(back).x, MapRectCenter(first).x, 2);
    EXPECT_NEAR(MapRectCenter(back).y, MapRectCenter(first).y, 2);
}

TEST_F(PDFormControlerTest, BuiltWindowsFromTheirCommands)
{
    TPDFormControler& f = Forms();
    // Ctrl+Q: the legend's layer manager, modal.
    bool manager = false;
    WhenShown<QDialog>([&](QDialog* D) {
        manager = qobject_cast<TKLayerManForm*>(D) != nullptr;
        D->reject();
    });
    PressOnMap(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(manager);

    // Ctrl+G: the Go To dialog, made once.
    QString title;
    WhenShown<QDialog>([&](QDialog* D) {
        title = D->windowTitle();
        D->reject();
    });
    PressOnMap(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(title, "Go To");
    ASSERT_TRUE(f.GotoForm);

    // Ctrl+A: the choice of what to add; the last choice stays for the next time.
    WhenShown<QDialog>([&](QDialog* D) {
        title = D->windowTitle();
        D->findChild<QComboBox*>()->setCurrentIndex(2);
        D->accept();
    });
    PressOnMap(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(title, "Add New Map Object");
    // Starts at -1, which the check below does not accept, so a dialog that did not open would be
    // noticed.
    int kept = -1;
    WhenShown<QDialog>([&](QDialog* D) {
        kept = D->findChild<QComboBox*>()->currentIndex();
        D->reject();
    });
    PressOnMap(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(kept, 2);

    // The getters make their windows once, bound to the main map.
    TPDGPSPropertiesForm* gps = f.GetGPSPropertiesForm();
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(f.GetGPSPropertiesForm(), gps);
    TPDDMOPropForm* layer = f.GetDMOPropForm();
    EXPECT_EQ(layer->GetMapView(), Form->MainMap);
    EXPECT_TRUE(layer->SettingsBuilt());
    EXPECT_NE(f.GetGIPropForm(), nullptr);

    // The properties window: stored off every screen, it comes back on the main window's.
    {
        // Written before the first call of GetUserObjPropForm, because the placement is read when
        // the window is made.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Control().GetDialogsKey(), true));
        reg.WriteInteger("MapObjEdit Form Left", -9000);
        reg.WriteInteger("MapObjEdit Form Top", 9000);
    }
    TPDUserObjPropForm* props = f.GetUserObjPropForm();
    EXPECT_EQ(props->Binding().MainMap, Form->MainMap);
    EXPECT_TRUE(Form->screen()->availableGeometry().intersects(props->geometry()));
    int refreshed = 0;
    f.OnRefreshPreferencesGPS = [&] { ++refreshed; };
    // Calls the window's event directly; the controller has to pass it on to
    // OnRefreshPreferencesGPS exactly once.
    props->OnObjectsDeleted(props);
    EXPECT_EQ(refreshed, 1);
}
