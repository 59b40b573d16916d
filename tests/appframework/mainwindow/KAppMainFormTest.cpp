#include "appframework/mainwindow/KAppMainForm.h"

#include "BasicAppControl.h"

#include "appframework/control/KActionControler.h"
#include "appframework/control/KProcessGate.h"
#include "appframework/mainwindow/KStatusBar.h"
#include "appframework/mainwindow/KTemplateMainForm.h"
#include "platform/system/Registry.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CoolBar.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/TempRegistry.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using THookLog = std::vector<std::string>;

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
    void Idle() override
    {
        ++IdleCount;
        if (!IdleFailure.empty())
            throw std::runtime_error(IdleFailure);
    }
    int IdleCount = 0;
    std::string IdleFailure;
    bool Shutdown() override
    {
        Log->push_back("Shutdown");
        if (!ShutdownFailure.empty())
            throw std::runtime_error(ShutdownFailure);
        TKBasicAppControl::Shutdown();
        return !RefuseShutdown;
    }
    bool RefuseShutdown = false;
    std::string ShutdownFailure;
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
        return [this] { return std::make_unique<TRecordingControl>(Log); };
    }
    TKAppMainOptions GetFormOptions() override { return Options; }
    TKSplashFactory GetSplashFormClass() override
    {
        if (!WithSplash)
            return {};
        return [this] { return Splash = new TSplash; };
    }
    double GetSplashTime() override { return 0.05; }
    void OpenRecentFile(const std::string& FileName) override { Opened.push_back(FileName); }
    void WriteDefaults(TRegistry& Registry) override
    {
        if (!DefaultsFailure.empty())
            throw std::runtime_error(DefaultsFailure);
        TKTemplateMainForm::WriteDefaults(Registry);
    }

    THookLog* Log;
    std::string DefaultsFailure;
    TKAppMainOptions Options;
    bool WithSplash = false;
    TSplash* Splash = nullptr;
    std::vector<std::string> Opened;
};

// How long a window manager on a busy machine may take to answer.
constexpr int WindowManagerBound = 20000;

// Whether a window manager has answered a move of Form to At: window managers differ in
// whether they put the frame or the client area there.
bool MovedTo(const QWidget* Form, QPoint At)
{
    return FrameOf(Form).topLeft() == At || Form->geometry().topLeft() == At;
}

std::unique_ptr<TTestForm> StartForm(THookLog& Log, TKAppMainOptions Options = 0x60C,
                                     bool WithSplash = false)
{
    std::unique_ptr<TTestForm> form(new TTestForm(&Log, Options));
    form->WithSplash = WithSplash;
    form->AfterConstruction();
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get(), WindowManagerBound));
    // The second phase runs from the posted start message.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Log.empty() && Log.back() == "DelayedStart"; },
                                WindowManagerBound));
    return form;
}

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
    TempRegistry registry;
    THookLog log;
    // Where the window manager put the window the user moved.
    QRect placed;
    {
        std::unique_ptr<TTestForm> form(new TTestForm(&log));
        form->AfterConstruction();
        EXPECT_EQ(log, THookLog({"Create"}));
        EXPECT_TRUE(TKProcessGate::Instance()->GetBusy());
        form->show();
        EXPECT_TRUE(form->FirstShown());
        // The data waits for the posted start message.
        EXPECT_EQ(log, THookLog({"Create", "BeforeStart", "Start"}));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), WindowManagerBound));
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 4; }, WindowManagerBound));
        EXPECT_EQ(log.back(), "DelayedStart");
        EXPECT_EQ(form->windowTitle(), "Test App 2.5.1");
        EXPECT_FALSE(form->isMaximized());

        // Menus: the empty Edit and Tools menus are hidden, Help has no about box to offer.
        ASSERT_NE(form->MainMenu(), nullptr);
        EXPECT_EQ(form->menuBar(), form->MainMenu());
        EXPECT_EQ(Titles(form->MainMenu()), std::vector<std::string>({"&File", "&View"}));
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
        EXPECT_EQ(form->StatusBar()->PanelWidth(0), std::lround(form->StatusBar()->width() * 0.25));

        // The user changes things, once a window manager has framed and placed the window (a
        // user never moves a window that has no title bar yet).
        ASSERT_TRUE(WaitForSettledFrame(form.get())) << FrameText(form.get());
        form->move(123, 77);
        form->resize(640, 480);
        // A window manager applies the move in its own time.
        ASSERT_TRUE(WaitForSettledFrame(form.get(), [&] {
            return MovedTo(form.get(), QPoint(123, 77)) && form->size() == QSize(640, 480);
        })) << FrameText(form.get());
        placed = form->geometry();
        form->ViewMenuClick();
        EXPECT_TRUE(form->ToolbarItem()->isChecked());
        form->ToolbarItem()->trigger();
        EXPECT_FALSE(form->ToolBar()->isVisible());
        static_cast<TKBasicAppControl*>(form->AppControl())->AddRecentFile(" C:\\maps\\one.kmd ");
        static_cast<TKBasicAppControl*>(form->AppControl())->AddRecentFile("two, three.kmd");

        EXPECT_TRUE(form->close());
        EXPECT_EQ(log.back(), "Shutdown");
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(TKProcessGate::Instance()->GetBusy(), false);
    }
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(DefaultsKey, false));
        EXPECT_EQ(reg.ReadInteger("Main Width"), 640);
        EXPECT_FALSE(reg.ReadBool("Show Toolbar"));
        EXPECT_EQ(reg.ReadString("Recent Files"), "\"two, three.kmd\",\"C:\\maps\\one.kmd\"");
    }
    log.clear();
    // The window comes back where it was left, to the pixel.
    std::unique_ptr<TTestForm> form = StartForm(log);
    EXPECT_TRUE(WaitForSettledFrame(form.get(), [&] { return form->geometry() == placed; }))
        << FrameText(form.get()) << " where the client was at (" << placed.x() << ", "
        << placed.y() << ")";
    EXPECT_EQ(form->geometry(), placed);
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
        std::unique_ptr<TTestForm> form = StartForm(log, 0x60D);
        ASSERT_NE(form->CoolBar(), nullptr);
        ASSERT_EQ(form->CoolBar()->BandCount(), 2);
        EXPECT_EQ(form->CoolBar()->Band(0)->Control(), form->MenuBarTool());
        EXPECT_EQ(form->CoolBar()->Band(1)->Control(), form->ToolBar());
        EXPECT_EQ(form->MainMenu()->parentWidget(), form->MenuBarTool());
        auto* control = static_cast<TRecordingControl*>(form->AppControl());
        // Idle passes come when the event loop is about to wait.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_GT(control->IdleCount, 0);
        form->close();
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(DefaultsKey, false));
    EXPECT_FALSE(reg.ReadString("CoolbarCfg").empty());
}

TEST(KAppMainForm, MaximisedCloseKeepsTheLastNormalPlacement)
{
    TempRegistry registry;
    THookLog log;
    // The client area is kept, inside whatever frame the platform draws.
    QRect normal;
    {
        std::unique_ptr<TTestForm> form = StartForm(log);
        ASSERT_TRUE(WaitForSettledFrame(form.get())) << FrameText(form.get());
        form->move(50, 60);
        form->resize(500, 400);
        ASSERT_TRUE(WaitForSettledFrame(form.get(), [&] {
            return MovedTo(form.get(), QPoint(50, 60)) && form->size() == QSize(500, 400);
        })) << FrameText(form.get());
        normal = form->geometry();
        form->close();
    }
    {
        std::unique_ptr<TTestForm> form = StartForm(log);
        form->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMaximized(); }, WindowManagerBound));
        form->close();
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(DefaultsKey, false));
    EXPECT_TRUE(reg.ReadBool("Main Maximised"));
    EXPECT_EQ(reg.ReadInteger("Main Width"), 500);
    EXPECT_EQ(reg.ReadInteger("Main Left"), normal.x());
    EXPECT_EQ(reg.ReadInteger("Main Top"), normal.y());
    std::unique_ptr<TTestForm> form = StartForm(log);
    EXPECT_TRUE(form->StartMaximised());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isMaximized(); }, WindowManagerBound));
    form->close();
}

TEST(KAppMainForm, WithoutKeptSizeTheWindowStartsMaximised)
{
    TempRegistry registry;
    THookLog log;
    std::unique_ptr<TTestForm> form = StartForm(log, 0x208);
    EXPECT_TRUE(form->StartMaximised());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isMaximized(); }, WindowManagerBound));
    form->close();
}

TEST(KAppMainForm, RefusedCloseSkipsSettingsAndShutdown)
{
    TempRegistry registry;
    THookLog log;
    std::unique_ptr<TTestForm> form = StartForm(log);
    form->OnClose = [](bool& Free) { Free = false; };
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(log.back(), "Shutdown");
    EXPECT_EQ(TKProcessGate::Instance()->GetBusy(), false);
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKeyReadOnly(DefaultsKey) && reg.ValueExists("Main Width"));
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->SplashForm() == nullptr; }, 2000));
    // Reports now reach the status bar.
    TKProcessGate* gate = TKProcessGate::Instance();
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
    form->TrayMenu()->actions().at(0)->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(log.back(), "Shutdown");
}

TEST(KAppMainForm, AShutdownTheControlRefusesKeepsTheWindowOpen)
{
    TempRegistry registry;
    THookLog log;
    std::unique_ptr<TTestForm> form = StartForm(log);
    auto* control = dynamic_cast<TRecordingControl*>(form->AppControl());
    ASSERT_NE(control, nullptr);
    // The data could not be saved and the user cancelled the close.
    control->RefuseShutdown = true;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(log.back(), "Shutdown");
    EXPECT_EQ(TKProcessGate::Instance()->GetBusy(), false);
    control->RefuseShutdown = false;
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
}

// Records what the event guard says in place of its box, for the life of the test.
class TSaidErrors {
public:
    TSaidErrors()
        : Saved(SetExceptionHandler([this](const std::string& Text) {
              Said.push_back(Text);
              if (WhileSaid)
                  WhileSaid();
          }))
    {
    }
    ~TSaidErrors() { SetExceptionHandler(Saved); }
    std::vector<std::string> Said;
    std::function<void()> WhileSaid;

private:
    TExceptionSink Saved;
};

// Runs the event loop until Done, with the idle passes (a wait of the test tool has none): each
// time the loop is about to wait, Done is asked, and else the loop is woken for another pass.
bool RunIdleUntil(const std::function<bool()>& Done)
{
    QEventLoop loop;
    QTimer::singleShot(WindowManagerBound, &loop, &QEventLoop::quit);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         if (Done())
                             loop.quit();
                         else
                             QTimer::singleShot(0, &loop, [] {});
                     });
    if (!Done())
        loop.exec();
    return Done();
}

// The dispatcher calls the idle work between events, where no event guard is: an error in it is
// said once, the box's own loop runs no idle pass, and the passes go on after it.
TEST(KAppMainForm, AnIdleErrorIsSaidAndTheIdlePassesGoOn)
{
    TempRegistry registry;
    THookLog log;
    std::unique_ptr<TTestForm> form = StartForm(log);
    auto* control = static_cast<TRecordingControl*>(form->AppControl());
    TSaidErrors errors;
    int passesInTheBox = -1;
    errors.WhileSaid = [&] {
        // The box is up: its loop waits for the user twice.
        control->IdleFailure.clear();
        const int before = control->IdleCount;
        int waits = 0;
        RunIdleUntil([&] { return ++waits > 2; });
        passesInTheBox = control->IdleCount - before;
    };
    control->IdleFailure = "The ortho images could not be drawn.";
    ASSERT_TRUE(RunIdleUntil([&] { return !errors.Said.empty(); }));
    EXPECT_EQ(errors.Said, std::vector<std::string>{"The ortho images could not be drawn."});
    EXPECT_EQ(passesInTheBox, 0);
    const int after = control->IdleCount;
    EXPECT_TRUE(RunIdleUntil([&] { return control->IdleCount > after; }));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(errors.Said.size(), 1u);
    form->close();
}

// A close step that fails: the window stays open with the data in it and the error is said, and
// a later close goes through. The window's own settings are no such step: a failure in them is
// said and the close goes on to the control's.
TEST(KAppMainForm, ACloseStepThatFailsKeepsTheWindowOpenAndSaysWhy)
{
    TempRegistry registry;
    THookLog log;
    std::unique_ptr<TTestForm> form = StartForm(log);
    auto* control = static_cast<TRecordingControl*>(form->AppControl());
    TSaidErrors errors;
    control->ShutdownFailure = "The selection could not be cleared.";
    log.clear();
    ASSERT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(log, THookLog{"Shutdown"});
    EXPECT_EQ(errors.Said, std::vector<std::string>{"The selection could not be cleared."});
    EXPECT_FALSE(TKProcessGate::Instance()->GetBusy());

    form->OnClose = [](bool&) { throw std::runtime_error("The map would not let go."); };
    log.clear();
    ASSERT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(log, THookLog{});
    EXPECT_EQ(errors.Said.back(), "The map would not let go.");

    form->OnClose = nullptr;
    control->ShutdownFailure.clear();
    form->DefaultsFailure = "The cool bar's layout could not be read.";
    log.clear();
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(log, THookLog{"Shutdown"});
    EXPECT_EQ(errors.Said, (std::vector<std::string>{"The selection could not be cleared.",
                                                     "The map would not let go.",
                                                     "The cool bar's layout could not be read."}));
}

namespace {

// A second phase that lets events run in the middle, as the load of the documents does.
class TLoadingControl : public TRecordingControl {
public:
    using TRecordingControl::TRecordingControl;
    void Start() override
    {
        TRecordingControl::Start();
        if (AtFirstShow)
            AtFirstShow();
    }
    void DelayedStart() override
    {
        Log->push_back("DelayedStart");
        if (WhileLoading)
            WhileLoading();
        TKProcessGate::Instance()->Progress(-1, "Retrieving Documents", true, 0.5);
        Log->push_back("Loaded");
    }
    std::function<void()> AtFirstShow;
    std::function<void()> WhileLoading;
};

class TLoadingForm : public TTestForm {
public:
    using TTestForm::TTestForm;
    TKAppControlFactory GetAppControlClass() override
    {
        return [this] { return std::make_unique<TLoadingControl>(Log); };
    }
};

// As the window manager closes a window (the close button, Alt+F4).
void QueueWindowManagerClose(QWidget* Form)
{
    QCoreApplication::postEvent(Form->windowHandle(), new QCloseEvent);
}

} // namespace

// A close that reaches the window while it starts waits for the start's end: no shutdown runs
// under the load, and then the window closes as it would at any other time, once.
TEST(KAppMainForm, ACloseAskedForWhileTheWindowStartsWaitsForTheStart)
{
    struct Case {
        const char* Name;
        bool AtFirstShow;
        std::function<void(QWidget*)> Ask;
    };
    const Case cases[] = {
        {"the window manager's close inside the load", false, QueueWindowManagerClose},
        {"a close from a command inside the load", false,
         [](QWidget* F) {
             QMetaObject::invokeMethod(F, [F] { F->close(); }, Qt::QueuedConnection);
         }},
        {"every window closed inside the load, as a quit does", false,
         [](QWidget*) {
             QMetaObject::invokeMethod(qApp, &QApplication::closeAllWindows, Qt::QueuedConnection);
         }},
        {"two closes inside the load", false,
         [](QWidget* F) {
             QueueWindowManagerClose(F);
             QueueWindowManagerClose(F);
         }},
        {"a close before the second phase begins", true, QueueWindowManagerClose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempRegistry registry;
        THookLog log;
        std::unique_ptr<TLoadingForm> form(new TLoadingForm(&log));
        form->AfterConstruction();
        auto* control = dynamic_cast<TLoadingControl*>(form->AppControl());
        ASSERT_NE(control, nullptr);
        QWidget* window = form.get();
        (c.AtFirstShow ? control->AtFirstShow : control->WhileLoading) = [&] { c.Ask(window); };
        form->show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::find(log.begin(), log.end(), "Loaded") != log.end() &&
                       !form->isVisible();
            },
            WindowManagerBound));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(log, (THookLog{"Create", "BeforeStart", "Start", "DelayedStart", "Loaded",
                                 "Shutdown"}));
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(TKProcessGate::Instance()->GetBusy());
        // Closed as usual: the window's settings were written.
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKeyReadOnly(DefaultsKey) && reg.ValueExists("Main Maximised"));
    }
}

// The window placement as stored under the Defaults key.
static void StorePlacement(int32_t Left, int32_t Top, int32_t Width, int32_t Height)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(DefaultsKey, true));
    reg.WriteInteger("Main Left", Left);
    reg.WriteInteger("Main Top", Top);
    reg.WriteInteger("Main Width", Width);
    reg.WriteInteger("Main Height", Height);
    reg.WriteBool("Main Maximised", false);
}

namespace {

// The control of a start whose first phase raised once the settings were read.
class TStoppedStartControl : public TRecordingControl {
public:
    using TRecordingControl::TRecordingControl;
    void Start() override
    {
        TRecordingControl::Start();
        throw std::runtime_error("The map cursors could not be loaded.");
    }
};

class TStoppedStartForm : public TTestForm {
public:
    using TTestForm::TTestForm;
    TKAppControlFactory GetAppControlClass() override
    {
        return [this] { return std::make_unique<TStoppedStartControl>(Log); };
    }
};

// The start's error said, as the program says it, and otherwise left alone.
struct TErrorsSaid {
    std::vector<std::string> Texts;
    TExceptionSink Saved =
        SetExceptionHandler([this](const std::string& Text) { Texts.push_back(Text); });
    ~TErrorsSaid() { SetExceptionHandler(Saved); }
};

} // namespace

// The window kept maximised, closed as soon as its start is over: the window manager may not yet
// have carried out the maximise (it reports the window normal meanwhile), and the close writes
// the state and the normal place that were read.
TEST(KAppMainForm, MaximisedCloseDuringTheStartWritesWhatWasRead)
{
    TempRegistry registry;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    StorePlacement(screen.left() + 40, screen.top() + 30, 500, 400);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(DefaultsKey, true));
        reg.WriteBool("Main Maximised", true);
    }
    THookLog log;
    std::unique_ptr<TLoadingForm> form(new TLoadingForm(&log));
    form->AfterConstruction();
    auto* control = dynamic_cast<TLoadingControl*>(form->AppControl());
    ASSERT_NE(control, nullptr);
    QWidget* window = form.get();
    control->WhileLoading = [window] { QueueWindowManagerClose(window); };
    form->show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !log.empty() && log.back() == "Shutdown" && !form->isVisible(); },
        WindowManagerBound));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(DefaultsKey));
    EXPECT_TRUE(reg.ReadBool("Main Maximised"));
    EXPECT_EQ(reg.ReadInteger("Main Left"), screen.left() + 40);
    EXPECT_EQ(reg.ReadInteger("Main Top"), screen.top() + 30);
    EXPECT_EQ(reg.ReadInteger("Main Width"), 500);
    EXPECT_EQ(reg.ReadInteger("Main Height"), 400);
}

// The window kept maximised, but its start stopped before it showed the window so: it shows
// normal where its normal place was read to be, and the user moves it. The close keeps it
// maximised, with the normal place the user moved it to.
TEST(KAppMainForm, MaximisedCloseAfterAStartThatStoppedKeepsThePlaceTheUserMovedItTo)
{
    TempRegistry registry;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    StorePlacement(screen.left() + 40, screen.top() + 30, 500, 400);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(DefaultsKey, true));
        reg.WriteBool("Main Maximised", true);
    }
    QRect moved;
    {
        TErrorsSaid said;
        THookLog log;
        std::unique_ptr<TStoppedStartForm> form(new TStoppedStartForm(&log));
        form->AfterConstruction();
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !said.Texts.empty(); }, WindowManagerBound));
        EXPECT_FALSE(form->isMaximized());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PlacementSettled(); }, WindowManagerBound));
        form->move(screen.left() + 123, screen.top() + 77);
        ASSERT_TRUE(WaitForSettledFrame(form.get(), [&] {
            return MovedTo(form.get(), QPoint(screen.left() + 123, screen.top() + 77));
        })) << FrameText(form.get());
        moved = form->geometry();
        EXPECT_TRUE(form->close());
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(DefaultsKey));
    EXPECT_TRUE(reg.ReadBool("Main Maximised"));
    EXPECT_EQ(reg.ReadInteger("Main Left"), moved.x());
    EXPECT_EQ(reg.ReadInteger("Main Top"), moved.y());
    EXPECT_EQ(reg.ReadInteger("Main Width"), 500);
    EXPECT_EQ(reg.ReadInteger("Main Height"), 400);
}

TEST(KAppMainForm, PlacementIsRestoredExactlyAndKeptOnTheScreen)
{
    TempRegistry registry;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // What was saved comes back as it was, start after start.
        StorePlacement(screen.left() + 31, screen.top() + 42, 500, 300);
        for (int run = 0; run < 3; ++run) {
            THookLog log;
            std::unique_ptr<TTestForm> form = StartForm(log);
            const QRect stored(screen.left() + 31, screen.top() + 42, 500, 300);
            EXPECT_TRUE(
                WaitForSettledFrame(form.get(), [&] { return form->geometry() == stored; }))
                << "run " << run << ": " << FrameText(form.get());
            form->close();
        }
    }
    {
        // A stored height of -5 does not open a strip: the default height instead.
        StorePlacement(screen.left(), screen.top(), 400, -5);
        THookLog log;
        std::unique_ptr<TTestForm> form = StartForm(log);
        EXPECT_EQ(form->width(), 400);
        EXPECT_GE(form->height(), std::min(600, screen.height()) - 1);
        EXPECT_GE(form->height(), form->minimumSizeHint().height());
        form->close();
    }
    {
        // Far off the screen, and larger than it: moved and cut onto it.
        StorePlacement(screen.right() + 5000, screen.top() - 3000, screen.width() + 900,
                       screen.height() + 700);
        THookLog log;
        std::unique_ptr<TTestForm> form = StartForm(log);
        // Under a window manager the frame is known only some time after the window shows.
        EXPECT_TRUE(WaitForSettledFrame(form.get(),
                                        [&] { return screen.contains(FrameOf(form.get())); }))
            << FrameText(form.get());
        EXPECT_GE(form->width(), form->minimumSizeHint().width());
        form->close();
    }
}

TEST(KAppMainForm, BarsHaveCaptionsAndTheCaptionIsTheProgramsOwn)
{
    TempRegistry registry;
    THookLog log;
    std::unique_ptr<TTestForm> form = StartForm(log);
    // The window's bar menu names each bar.
    std::unique_ptr<QMenu> bars(form->createPopupMenu());
    ASSERT_NE(bars, nullptr);
    std::vector<std::string> names;
    for (QAction* a : bars->actions())
        if (!a->isSeparator())
            names.push_back(a->text().toStdString());
    EXPECT_EQ(names, std::vector<std::string>({"Toolbar"}));
    EXPECT_EQ(form->ToolBar()->windowTitle(), "Toolbar");
    // No display name of its own that the platform would append to the caption.
    EXPECT_EQ(form->windowTitle(), "Test App 2.5.1");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    form->close();
}

// A recent file's name shows as it is, "&" and all, and opens that file.
TEST(KAppMainForm, RecentFilesShowTheirNamesWithTheirAmpersands)
{
    TempRegistry registry;
    THookLog log;
    std::unique_ptr<TTestForm> form = StartForm(log);
    static_cast<TKBasicAppControl*>(form->AppControl())->AddRecentFile("Fish & Chips.kmd");
    form->FileMenuClick();
    ASSERT_EQ(form->RecentMenu()->actions().size(), 1);
    QAction* entry = form->RecentMenu()->actions().at(0);
    EXPECT_EQ(entry->iconText(), "Fish & Chips.kmd");
    EXPECT_TRUE(QKeySequence::mnemonic(entry->text()).isEmpty());
    entry->trigger();
    EXPECT_EQ(form->Opened, std::vector<std::string>({"Fish & Chips.kmd"}));
    form->close();
}

// The product's window shows the gate's reports its own way.
class TReportingForm : public TTestForm {
public:
    using TTestForm::TTestForm;
    void ShowProcessStatus(void*, const std::string& Title, const std::string& Message,
                           int32_t Percent) override
    {
        Reports.push_back("status " + Title + "/" + Message + " " + std::to_string(Percent));
    }
    void ShowProcessMessage(void*, int32_t MessageId, int32_t Param, int32_t Percent) override
    {
        Reports.push_back("message " + std::to_string(MessageId) + " " + std::to_string(Param) +
                          " " + std::to_string(Percent));
    }
    void ShowProcessProgress(void*, int32_t Percent) override
    {
        Reports.push_back("progress " + std::to_string(Percent));
    }
    std::vector<std::string> Reports;
};

TEST(KAppMainForm, TheGatesReportsReachTheWindowsHooks)
{
    TempRegistry registry;
    THookLog log;
    {
        TTestForm plain(&log);
        EXPECT_EQ(plain.GetActionList(), nullptr);
        EXPECT_EQ(plain.ReservedQuery(), 0);
    }
    log.clear();
    TReportingForm form(&log);
    form.AfterConstruction();
    TKProcessGate* gate = TKProcessGate::Instance();
    form.Reports.clear();
    gate->Start("Working", false, false, 0);
    gate->Progress(-1, "Step", false, 0.25);
    gate->NotifyMessage(&form, 12, 34, 0.5);
    bool status = false, message = false;
    for (const std::string& r : form.Reports) {
        status = status || (r.rfind("status ", 0) == 0 && r.find("Step") != std::string::npos);
        message = message || r == "message 12 34 50";
    }
    EXPECT_TRUE(status) << ::testing::PrintToString(form.Reports);
    EXPECT_TRUE(message);
    gate->Finish(-1, true);

    // The base routes a message to the status bar's percentage.
    log.clear();
    std::unique_ptr<TTestForm> shown = StartForm(log);
    gate->Start("Counting", false, false, 0);
    gate->Progress(-1, "Step", false, 0.25);
    gate->NotifyMessage(shown.get(), 1, 2, 0.42);
    EXPECT_EQ(shown->StatusBar()->PanelText(1), "Step");
    gate->Finish(-1, true);
    shown->close();
}
