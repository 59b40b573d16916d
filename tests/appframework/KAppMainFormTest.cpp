/*
 * Runs a real main window through start, use and close, and checks the hooks it calls, the menus
 * and bars it builds and the settings it leaves in the registry. A recording control writes the
 * names of its hooks to a log owned by the test. Start-up has two phases: showing the window calls
 * BeforeStart and Start, and a posted message later brings DelayedStart, so tests must let the
 * event loop run before they go on. Several tests then start a second window on the same registry
 * to see the stored settings take effect.
 */
#include "appframework/KAppMainForm.h"

#include "BasicAppControl.h"

#include "appframework/KActionControler.h"
#include "appframework/KProcessGate.h"
#include "appframework/KStatusBar.h"
#include "appframework/KTemplateMainForm.h"
#include "platform/CoolBar.h"
#include "platform/Registry.h"
#include "tests/support/TempRegistry.h"

#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using THookLog = std::vector<std::string>;

// Logs through a pointer to the test's own log, which must outlive the control because Shutdown
// still writes to it. Start and Shutdown go on to the base class; the other hooks are only
// recorded.
class TRecordingControl : public TKBasicAppControl {
public:
    explicit TRecordingControl(THookLog* ALog) : TKBasicAppControl("Test App", "2.5.1"), Log(ALog)
    {
        Log->push_back("Create");
    }
    void BeforeStart() override { Log->push_back("BeforeStart"); }
    void Start() override
    {
        Log->push_back("Start");
        TKBasicAppControl::Start();
    }
    void DelayedStart() override { Log->push_back("DelayedStart"); }
    // Counted instead of logged: idle passes come at unforeseen times, and an entry after
    // "DelayedStart" would break the waits that look at the last log line.
    void Idle() override { ++IdleCount; }
    int IdleCount = 0;
    void Shutdown() override
    {
        Log->push_back("Shutdown");
        TKBasicAppControl::Shutdown();
    }
    THookLog* Log;
};

class TSplash : public TKAbsSplashForm {
public:
    void SetEdition(const std::string&) override {}
    void SetBuild(int32_t Number) override { Build = Number; }
    void SetVersion(const std::string& Text) override { Version = Text; }
    void ShowStatus(void*, const std::string& Title, const std::string&, int32_t) override
    {
        if (Title != "#")
            Titles.push_back(Title);
    }
    int32_t Build = 0;
    std::string Version;
    std::vector<std::string> Titles;
};

// The template application with a control that records the hooks it is called with.
class TTestForm : public TKTemplateMainForm {
public:
    explicit TTestForm(THookLog* ALog, TKAppMainOptions AOptions = 0x60C)
        : TKTemplateMainForm("Test App", "2.5.1"), Log(ALog), Options(AOptions)
    {
    }
    TKAppControlFactory GetAppControlClass() override
    {
        // The factory captures the form and must not be called after the form is gone.
        return [this] { return std::make_unique<TRecordingControl>(Log); };
    }
    TKAppMainOptions GetFormOptions() override { return Options; }
    TKSplashFactory GetSplashFormClass() override
    {
        if (!WithSplash)
            return {};
        // Keeps a raw copy of the pointer for the test while the caller receives the splash. The
        // copy is not cleared later, so use it only while SplashForm() is not null.
        return [this] { return Splash = new TSplash; };
    }
    double GetSplashTime() override { return 0.05; }
    void OpenRecentFile(const std::string& FileName) override { Opened.push_back(FileName); }

    THookLog* Log;
    TKAppMainOptions Options;
    bool WithSplash = false;
    TSplash* Splash = nullptr;
    std::vector<std::string> Opened;
};

// Brings a form up to the end of its second phase. The log may still hold an earlier run: the new
// control adds "Create" behind the old entries, so the wait for a last line "DelayedStart" cannot
// be met by the old one. The checks are EXPECT because ASSERT would need a function that returns
// void.
std::unique_ptr<TTestForm> StartForm(THookLog& Log, TKAppMainOptions Options = 0x60C,
                                     bool WithSplash = false)
{
    std::unique_ptr<TTestForm> form(new TTestForm(&Log, Options));
    // Has to be set before the form asks for its splash class, so it comes ahead of
    // AfterConstruction() and show().
    form->WithSplash = WithSplash;
    // A step of its own because virtual calls made from a base constructor would not reach the
    // overrides of TTestForm.
    form->AfterConstruction();
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The second phase runs from the posted start message.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Log.empty() && Log.back() == "DelayedStart"; }));
    return form;
}

// Lists what a user would see: hidden actions are left out and a separator becomes "-". A File
// menu with recent files gives "&Recent", "-", "E&xit".
std::vector<std::string> Titles(const QWidget* Menu)
{
    std::vector<std::string> titles;
    for (QAction* a : Menu->actions())
        if (a->isVisible())
            titles.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return titles;
}

const char* const DefaultsKey = "\\Software\\Korvel Software\\Test App\\2.00\\Defaults\\";

} // namespace

TEST(KAppMainForm, StartsClosesAndRestoresItsPlacementAndSettings)
{
    // Declared ahead of the forms and so destroyed after them; closing a form writes settings,
    // which must still land in the temporary registry.
    TempRegistry registry;
    THookLog log;
    {
        std::unique_ptr<TTestForm> form(new TTestForm(&log));
        form->AfterConstruction();
        // AfterConstruction() only creates the control; its start hooks wait until the window is
        // shown.
        EXPECT_EQ(log, THookLog({"Create"}));
        EXPECT_TRUE(TKProcessGate::Instance()->GetBusy());
        form->show();
        EXPECT_TRUE(form->FirstShown());
        // The data waits for the posted start message.
        EXPECT_EQ(log, THookLog({"Create", "BeforeStart", "Start"}));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 4; }));
        EXPECT_EQ(log.back(), "DelayedStart");
        EXPECT_EQ(form->windowTitle(), "Test App 2.5.1");
        EXPECT_FALSE(form->isMaximized());

        // Menus: the empty Edit and Tools menus are hidden, Help has no about box to offer.
        ASSERT_NE(form->MainMenu(), nullptr);
        EXPECT_EQ(form->menuBar(), form->MainMenu());
        EXPECT_EQ(Titles(form->MainMenu()), std::vector<std::string>({"&File", "&View"}));
        // The click handler brings the menu up to date before it opens, so it is called before the
        // titles are read. With no recent files yet, only the exit item shows.
        form->FileMenuClick();
        EXPECT_EQ(Titles(form->FileMenu()), std::vector<std::string>({"E&xit"}));
        EXPECT_EQ(Titles(form->ViewMenu()), std::vector<std::string>({"&Toolbar", "&Status bar"}));

        // Tool bar built from its definition, status bar with its three panels.
        ASSERT_NE(form->ToolBar(), nullptr);
        EXPECT_TRUE(form->ToolBar()->isVisible());
        auto* exitButton = qobject_cast<QToolButton*>(
            form->ToolBar()->widgetForAction(form->ToolBar()->actions().at(0)));
        ASSERT_NE(exitButton, nullptr);
        EXPECT_EQ(exitButton->text(), "Exit");
        ASSERT_NE(form->StatusBar(), nullptr);
        EXPECT_TRUE(form->StatusBar()->isVisible());
        // The first panel takes a quarter of the width, rounded: 640 gives 160, and 642 gives
        // 160.5 and so 161.
        EXPECT_EQ(form->StatusBar()->PanelWidth(0), std::lround(form->StatusBar()->width() * 0.25));

        // The user changes things.
        form->move(123, 77);
        form->resize(640, 480);
        form->ViewMenuClick();
        EXPECT_TRUE(form->ToolbarItem()->isChecked());
        form->ToolbarItem()->trigger();
        EXPECT_FALSE(form->ToolBar()->isVisible());
        // The blanks around this name must be gone in the stored list, while the comma in the next
        // name must not split it in two.
        static_cast<TKBasicAppControl*>(form->AppControl())->AddRecentFile(" C:\\maps\\one.kmd ");
        static_cast<TKBasicAppControl*>(form->AppControl())->AddRecentFile("two, three.kmd");

        EXPECT_TRUE(form->close());
        EXPECT_EQ(log.back(), "Shutdown");
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(TKProcessGate::Instance()->GetBusy(), false);
    }
    {
        // The inner block closes this registry object before the second form starts.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(DefaultsKey, false));
        EXPECT_EQ(reg.ReadInteger("Main Width"), 640);
        EXPECT_FALSE(reg.ReadBool("Show Toolbar"));
        // The newest file comes first, and the quotes keep the comma inside its name.
        EXPECT_EQ(reg.ReadString("Recent Files"), "\"two, three.kmd\",\"C:\\maps\\one.kmd\"");
    }
    log.clear();
    std::unique_ptr<TTestForm> form = StartForm(log);
    EXPECT_EQ(form->pos(), QPoint(123, 77));
    EXPECT_EQ(form->size(), QSize(640, 480));
    EXPECT_FALSE(form->isMaximized());
    EXPECT_FALSE(form->ToolBar()->isVisible());
    EXPECT_TRUE(form->StatusBar()->isVisible());
    form->ViewMenuClick();
    EXPECT_FALSE(form->ToolbarItem()->isChecked());
    form->FileMenuClick();
    EXPECT_EQ(Titles(form->FileMenu()), std::vector<std::string>({"&Recent", "-", "E&xit"}));
    EXPECT_EQ(Titles(form->RecentMenu()),
              std::vector<std::string>({"two, three.kmd", "C:\\maps\\one.kmd"}));
    // Index 1 is the older of the two files. The click at index 5 that follows lies past the end
    // and must open nothing, so Opened holds one name.
    form->RecentMenu()->actions().at(1)->trigger();
    form->RecentFileClick(5); // the list shrank under the menu
    EXPECT_EQ(form->Opened, std::vector<std::string>({"C:\\maps\\one.kmd"}));
    form->close();
}

TEST(KAppMainForm, CoolBarCarriesTheMenuAndTheToolBarAndIdleRuns)
{
    TempRegistry registry;
    THookLog log;
    {
        // Differs from the default 0x60C only in the lowest bit; the menu and the tool bar then
        // become two bands of a cool bar.
        std::unique_ptr<TTestForm> form = StartForm(log, 0x60D);
        ASSERT_NE(form->CoolBar(), nullptr);
        ASSERT_EQ(form->CoolBar()->BandCount(), 2);
        EXPECT_EQ(form->CoolBar()->Band(0)->Control(), form->MenuBarTool());
        EXPECT_EQ(form->CoolBar()->Band(1)->Control(), form->ToolBar());
        EXPECT_EQ(form->MainMenu()->parentWidget(), form->MenuBarTool());
        auto* control = static_cast<TRecordingControl*>(form->AppControl());
        // Idle passes come when the event loop is about to wait.
        QEventLoop loop;
        // Lets the event loop run for 50 ms, with pauses in which it waits and the idle hook gets
        // its turn.
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_GT(control->IdleCount, 0);
        form->close();
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(DefaultsKey, false));
    // The layout of the bands is stored when the form closes; the test asks only that something
    // was written.
    EXPECT_FALSE(reg.ReadString("CoolbarCfg").empty());
}

TEST(KAppMainForm, MaximisedCloseKeepsTheLastNormalPlacement)
{
    TempRegistry registry;
    THookLog log;
    {
        std::unique_ptr<TTestForm> form = StartForm(log);
        form->move(50, 60);
        form->resize(500, 400);
        form->close();
    }
    {
        std::unique_ptr<TTestForm> form = StartForm(log);
        // Closing in this state must store the flag but not the size of the maximised window, so
        // 500 by 400 at 50, 60 from the first run has to survive.
        form->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMaximized(); }));
        form->close();
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(DefaultsKey, false));
    EXPECT_TRUE(reg.ReadBool("Main Maximised"));
    EXPECT_EQ(reg.ReadInteger("Main Width"), 500);
    EXPECT_EQ(reg.ReadInteger("Main Left"), 50);
    // A third start shows that the stored flag is also read back.
    std::unique_ptr<TTestForm> form = StartForm(log);
    EXPECT_TRUE(form->StartMaximised());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isMaximized(); }));
    form->close();
}

TEST(KAppMainForm, WithoutKeptSizeTheWindowStartsMaximised)
{
    TempRegistry registry;
    THookLog log;
    // Lacks the bits 0x400 and 0x4 of the default options; with nothing stored before, the window
    // comes up maximised.
    std::unique_ptr<TTestForm> form = StartForm(log, 0x208);
    EXPECT_TRUE(form->StartMaximised());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isMaximized(); }));
    form->close();
}

TEST(KAppMainForm, RefusedCloseSkipsSettingsAndShutdown)
{
    TempRegistry registry;
    THookLog log;
    std::unique_ptr<TTestForm> form = StartForm(log);
    // Setting Free to false refuses the close, as a program would when the user cancels.
    form->OnClose = [](bool& Free) { Free = false; };
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(log.back(), "Shutdown");
    EXPECT_EQ(TKProcessGate::Instance()->GetBusy(), false);
    TRegistry reg;
    // The key may not exist at all after a refused close, so the value is looked up only when
    // opening succeeded.
    EXPECT_FALSE(reg.OpenKeyReadOnly(DefaultsKey) && reg.ValueExists("Main Width"));
    // Without the handler the same form closes normally, which shows that the refusal left it in
    // working order.
    form->OnClose = nullptr;
    EXPECT_TRUE(form->close());
    EXPECT_EQ(log.back(), "Shutdown");
}

TEST(KAppMainForm, SplashShowsStartUpAndGoesOnItsTimer)
{
    TempRegistry registry;
    THookLog log;
    std::unique_ptr<TTestForm> form = StartForm(log, 0x60C, true);
    ASSERT_NE(form->SplashForm(), nullptr);
    TSplash* splash = form->Splash;
    EXPECT_EQ(splash->Build, 1000);
    EXPECT_EQ(splash->Version, "2.5.1");
    EXPECT_FALSE(splash->Titles.empty());
    // From here on the splash pointer taken above must not be used, as the form has let go of it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->SplashForm() == nullptr; }, 2000));
    // Reports now reach the status bar.
    TKProcessGate* gate = TKProcessGate::Instance();
    // With the splash gone, the title of the task goes to panel 0 and that of the step to panel 1.
    gate->Start("Working", false, false, 0);
    gate->Progress(-1, "Step", false, 0.5);
    EXPECT_EQ(form->StatusBar()->PanelText(0), "Working");
    EXPECT_EQ(form->StatusBar()->PanelText(1), "Step");
    gate->Finish(-1, true);
    form->close();
}

TEST(KAppMainForm, TrayExitClosesTheProgram)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "no notification area on this desktop";
    TempRegistry registry;
    THookLog log;
    std::unique_ptr<TTestForm> form = StartForm(log);
    ASSERT_NE(form->TrayMenu(), nullptr);
    // The first tray item is the exit command. The test never calls close() itself, so Shutdown in
    // the log proves that the command closed the form.
    form->TrayMenu()->actions().at(0)->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(log.back(), "Shutdown");
}
