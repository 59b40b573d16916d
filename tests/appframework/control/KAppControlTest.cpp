/*
 * Drives an application control through its life: construction, start, shutdown, release, and the
 * services it offers in between. TTestControl takes its description, features and faults from
 * NextInfo, NextFeatures and NextRaise and writes its hooks into TestLog, so a test sets those
 * variables, makes the control, calls it and compares the log. The control is a singleton, so one
 * has to be released before another can be made with a new description. Settings go through a
 * temporary registry, whose file some tests compare byte by byte. The last tests cover the memory
 * flush with blocks that run out on purpose.
 */
#include "appframework/control/KAppControl.h"

#include "AppControlTestClasses.h"
#include "appframework/control/KActionControler.h"
#include "appframework/control/KManagerClasses.h"
#include "appframework/control/KMemoryFlush.h"
#include "appframework/dialogs/MessageOnceDialog.h"
#include "appframework/documents/RegistryHelpers.h"
#include "appframework/mainwindow/KAppMainForm.h"
#include "appframework/paint/KHiddenCanvas.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "platform/core/QtText.h"
#include "platform/graphics/ImageList.h"
#include "platform/system/Registry.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Screen.h"
#include "tests/support/ObjectFileWriter.h"
#include "tests/support/TempRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// What the next test control describes itself as.
TKAppInfo NextInfo;
// Asked anew when needed: setting it on a living control changes how its next shutdown closes the
// data.
TKAppFeatures NextFeatures = 0;
// Where the next test control's start raises, as a fault in it would.
enum class TRaise { Nowhere, BeforeStart, InLoadSettings, AfterStart };
// Read as the hooks run, so it has to be set before DoStart or the window's show, not necessarily
// before the control is made.
TRaise NextRaise = TRaise::Nowhere;

// Logs the hooks and carries one setting, Sample, in and out. Loaded tells what the read did: -2
// means LoadSettings has not run, -1 that it found no value, anything else is the value found.
class TTestControl : public TKAppControl {
public:
    void GetAppInfo(TKAppInfo& Info) override { Info = NextInfo; }
    TKAppFeatures GetFeatures() override { return NextFeatures; }
    TKConfigManagerClass GetConfigManagerClass() override
    {
        // The log entry shows when the control asks, which is while it is being made; the function
        // returned then supplies a TLogConfig in place of the plain manager.
        TestLog().push_back("ask configuration manager class");
        return &KAccessInstance<TKConfigManager, TLogConfig>;
    }
    void LoadSettings(TRegistry& Registry) override
    {
        TestLog().push_back("load settings at " + Registry.CurrentPath());
        Loaded = Registry.ValueExists("Sample") ? Registry.ReadInteger("Sample") : -1;
        // Raised after Sample was taken, so the read stops part way: Loaded is set, yet the
        // settings must not count as read.
        if (NextRaise == TRaise::InLoadSettings)
            throw std::runtime_error("The map files could not be listed.");
    }
    void BeforeStart() override
    {
        // Raised ahead of the inherited step, at a point where the settings have not been read.
        if (NextRaise == TRaise::BeforeStart)
            throw std::runtime_error("The tool windows could not be placed.");
        TKAppControl::BeforeStart();
    }
    void Start() override
    {
        // The inherited start runs first, so the fault strikes a control that has its settings and
        // may save them.
        TKAppControl::Start();
        if (NextRaise == TRaise::AfterStart)
            throw std::runtime_error("The map cursors could not be loaded.");
    }
    void SaveSettings(TRegistry& Registry) override
    {
        TestLog().push_back("save settings at " + Registry.CurrentPath());
        // A value unlike the one the tests store: finding 77 proves that a save ran, finding 5
        // that none did.
        Registry.WriteInteger("Sample", 77);
    }
    void OpenData(bool LoadAll) override
    {
        TestLog().push_back(std::string("open data ") + (LoadAll ? "all" : "as asked"));
    }
    bool CloseData(bool Ask, bool Force) override
    {
        TestLog().push_back(std::string("close data") + (Ask ? " asking" : "") +
                            (Force ? " forced" : ""));
        return true;
    }
    void ConfigChanged(void* Sender) override { TestLog().push_back("hook ConfigChanged"); }

    int32_t Loaded = -2;
};

TTestControl* MakeControl()
{
    // 1 asks for an instance to be made, where 0 just looks one up. The cast is unchecked, so a
    // living instance of another class must be released first.
    return static_cast<TTestControl*>(TKAppControl::AccessInstanceOf<TTestControl>(1));
}

class AppControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Released before the log is cleared, as freeing a control can add entries of its own.
        TKAppControl::ReleaseInstance();
        TestLog().clear();
        NextInfo = {1000, "", "Korvel Application", "1.00"};
        NextFeatures = 0;
        NextRaise = TRaise::Nowhere;
    }
    void TearDown() override
    {
        TKAppControl::ReleaseInstance();
        // Tests here raise this manager's counter; once released, it cannot carry over into the
        // next test.
        TKUniqueIDManager::ReleaseInstance();
        TestLog().clear();
    }
    // Answers the next message-once dialog, checking its box when asked to.
    void AnswerDialog(bool Check)
    {
        // Has to be queued before ShowMessageOnce, which blocks in the dialog: the zero timer
        // waits in the queue and fires inside the dialog's own event loop, where the dialog is the
        // active modal window.
        QTimer::singleShot(0, [this, Check] {
            auto* D = dynamic_cast<TKMessageOnceDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(D, nullptr);
            DialogWidth = D->width();
            DialogCaption = FromQString(D->windowTitle());
            DialogText = FromQString(D->TextLabel->text());
            EXPECT_FALSE(D->DoNotShowBox->isChecked());
            EXPECT_EQ(D->OKButton->width(), 75);
            // QRect::right() is the last pixel inside, hence the + 1. In a dialog 200 wide the 75
            // wide button covers 120 to 194, and 194 + 1 equals 200 - 5.
            EXPECT_EQ(D->OKButton->geometry().right() + 1, D->width() - 5);
            EXPECT_EQ(D->OKButton->geometry().bottom() + 1, D->height() - 5);
            D->DoNotShowBox->setChecked(Check);
            D->OKButton->click();
        });
    }

    TempRegistry Registry;
    int DialogWidth = 0;
    std::string DialogCaption, DialogText;
};

TEST_F(AppControl, BaseDescription)
{
    TKAppControl* C = TKAppControl::Instance();
    EXPECT_EQ(TKAppControl::Instance(), C);
    EXPECT_EQ(C->GetBuildNumber(), 1000);
    EXPECT_EQ(C->GetAppName(), "Korvel Application");
    EXPECT_EQ(C->GetVersionText(), "1.00");
    EXPECT_EQ(C->GetEdition(), "");
    EXPECT_EQ(C->GetTitle(), "Korvel Application 1.00");
    EXPECT_EQ(C->GetFileTag(), 0);
    EXPECT_EQ(C->GetFeatures(), 0);
    EXPECT_EQ(C->GetFileCommands(), 0);
    EXPECT_EQ(C->GetAboutBox(), nullptr);
    C->ShowAbout(); // nothing without an about box
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Korvel Application");
    // Only a display name set apart from the name is appended to window captions.
    EXPECT_EQ(QCoreApplication::applicationName(), "Korvel Application");
    ASSERT_NE(C->GetConfigManager(), nullptr);
    EXPECT_EQ(C->GetConfigManager(), TKConfigManager::AccessInstance(0));
    EXPECT_NE(C->GetActionControler(), nullptr);
    EXPECT_NE(C->GetHiddenCanvas(), nullptr);
    EXPECT_THROW(TKAppControl::AccessInstance(3), std::runtime_error);
    TKAppControl::ReleaseInstance();
    EXPECT_EQ(TKAppControl::AccessInstance(0), nullptr);
    EXPECT_EQ(TKConfigManager::AccessInstance(0), nullptr);
}

TEST_F(AppControl, TitleAndRegistryKeys)
{
    // Title joins name, edition and version, dropping empty parts. Folder is the text before the
    // version's first dot plus .00: 2.5.1 gives 2.00, while 7 and an empty version have no dot and
    // give .00.
    struct {
        const char *Name, *Edition, *Version, *Title, *Folder;
    } const Cases[] = {
        {"Korvel Application", "", "1.00", "Korvel Application 1.00", "1.00"},
        {"Korvel Application", "", "", "Korvel Application", ".00"},
        {"Padrel", "Pro", "2.5.1", "Padrel Pro 2.5.1", "2.00"},
        {"Padrel", "Lite", "", "Padrel Lite", ".00"},
        {"Padrel", "", "7", "Padrel 7", ".00"},
    };
    for (const auto& Case : Cases) {
        // Edition comes before name in the description. It is read when the control is made, hence
        // the release at the end of each round.
        NextInfo = {1, Case.Edition, Case.Name, Case.Version};
        TKAppControl* C = MakeControl();
        const std::string Key =
            std::string("Software\\Korvel Software\\") + Case.Name + "\\" + Case.Folder + "\\";
        EXPECT_EQ(C->GetTitle(), Case.Title);
        EXPECT_EQ(C->GetAppKey(), Key);
        EXPECT_EQ(C->GetDefaultsKey(), Key + "Defaults\\");
        EXPECT_EQ(C->GetDialogsKey(), Key + "Dialogs\\");
        TKAppControl::ReleaseInstance();
    }
    // The description's texts are kept to their lengths.
    NextInfo = {1, std::string(60, 'E'), std::string(120, 'N'), std::string(30, '9')};
    TKAppControl* C = MakeControl();
    EXPECT_EQ(C->GetEdition().size(), 50u);
    EXPECT_EQ(C->GetAppName().size(), 100u);
    EXPECT_EQ(C->GetVersionText().size(), 23u);
}

TEST_F(AppControl, ProgramFolder)
{
    TKAppControl* C = MakeControl();
    const std::string Own = FromQString(QCoreApplication::applicationDirPath()) + "/";
    EXPECT_EQ(C->GetProgramFolder(), Own);
    {
        TRegistry Machine(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(Machine.OpenKey(
            "\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Korvel Application\\",
            true));
        Machine.WriteString("Path", "/opt/korvel");
    }
    // The same control now answers differently, so the folder is looked up at the call and not
    // kept from construction. The closing slash is added to the stored path.
    EXPECT_EQ(C->GetProgramFolder(), "/opt/korvel/");
    EXPECT_EQ(C->GetAppPathsFolder(), "/opt/korvel/");
    EXPECT_EQ(C->GetDataFolder(), "/opt/korvel/");
}

TEST_F(AppControl, RecentFiles)
{
    TKAppControl* C = TKAppControl::Instance();
    C->AddRecentFile("/data/a.dat");
    // Surrounding blanks are cut, which makes this and the next call one entry, and the blank name
    // after them is ignored: four calls, two names.
    C->AddRecentFile("  /data/b.dat  ");
    C->AddRecentFile("/data/b.dat");
    C->AddRecentFile("   ");
    ASSERT_EQ(C->GetRecentFiles().Count(), 2);
    EXPECT_EQ(C->GetRecentFiles()[0], "/data/b.dat");
    // A name already listed moves to the top, whatever its case.
    C->AddRecentFile("/DATA/A.DAT");
    EXPECT_EQ(C->GetRecentFiles()[0], "/DATA/A.DAT");
    EXPECT_EQ(C->GetRecentFiles().Count(), 2);
    // Two names plus seven make nine against a limit of eight: b.dat, the last in the list, falls
    // out and A.DAT ends at index 7.
    for (int I = 1; I <= 7; ++I)
        C->AddRecentFile("/data/n" + std::to_string(I));
    // The ninth name dropped the oldest.
    ASSERT_EQ(C->GetRecentFiles().Count(), 8);
    EXPECT_EQ(C->GetRecentFiles()[0], "/data/n7");
    EXPECT_EQ(C->GetRecentFiles()[7], "/DATA/A.DAT");
    C->AddRecentFile("/data/n3");
    EXPECT_EQ(C->GetRecentFiles()[0], "/data/n3");
    EXPECT_EQ(C->GetRecentFiles()[7], "/DATA/A.DAT");
    EXPECT_EQ(C->GetRecentFiles().Count(), 8);
}

TEST_F(AppControl, MessagesShownOnce)
{
    TKAppControl* C = TKAppControl::Instance();
    const std::string Defaults = C->GetDefaultsKey();
    AnswerDialog(false);
    // The 120 asked for is raised to a least width of 200; the 320 further down is taken as it is.
    EXPECT_TRUE(C->ShowMessageOnce("Note", "Maps are cached.", "Cache Note", 120));
    EXPECT_EQ(DialogWidth, 200);
    EXPECT_EQ(DialogCaption, "Note");
    EXPECT_EQ(DialogText, "Maps are cached.");
    // With the box left clear nothing is stored, so the read falls back to its default, -5.
    EXPECT_EQ(RegReadKeyInteger(HKEY_CURRENT_USER, Defaults, "Cache Note", -5), -5);
    AnswerDialog(true);
    EXPECT_TRUE(C->ShowMessageOnce("Note", "Maps are cached.", "Cache Note", 320));
    EXPECT_EQ(DialogWidth, 320);
    // Silenced: no window at all.
    DialogWidth = 0;
    // No answer is queued here: a dialog would wait for a click that does not come, so the call
    // has to return by itself.
    EXPECT_FALSE(C->ShowMessageOnce("Note", "Maps are cached.", "Cache Note", 320));
    QCoreApplication::processEvents();
    EXPECT_EQ(DialogWidth, 0);
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(Defaults, false));
    EXPECT_EQ(Reg.ReadInteger("Cache Note"), 1);
}

TEST_F(AppControl, StartUpAndShutdownHooks)
{
    TTestControl* C = MakeControl();
    C->DoStart();
    EXPECT_EQ(C->Loaded, -1);
    TKUniqueIDManager::Instance()->RaisePersistent(4); // the counter stands at 5
    C->DoDelayedStart();
    EXPECT_EQ(TKUniqueIDManager::Instance()->GetPersistentCounter(), 101);
    C->DoShutdown();
    NextFeatures = afAskSaveChanges;
    C->DoShutdown();
    C->DoStart();
    EXPECT_EQ(C->Loaded, 77);
    // Without a closing backslash, as CurrentPath gives it; GetDefaultsKey ends in one.
    const std::string Defaults = "Software\\Korvel Software\\Korvel Application\\1.00\\Defaults";
    // Open data stands once, because it belongs to DoDelayedStart and the second DoStart merely
    // loads. The second close asks, since afAskSaveChanges was set by then.
    EXPECT_EQ(TestLog(), (std::vector<std::string>{
                             "ask configuration manager class",
                             "make configuration manager",
                             "load settings at " + Defaults,
                             "open data as asked",
                             "close data",
                             "save settings at " + Defaults,
                             "close data asking",
                             "save settings at " + Defaults,
                             "load settings at " + Defaults,
                         }));

    // A counter above 100 is kept.
    TKUniqueIDManager::Instance()->RaisePersistent(4999);
    C->DoDelayedStart();
    EXPECT_EQ(TKUniqueIDManager::Instance()->GetPersistentCounter(), 5000);
}

// The settings are written at the close only once they were read: a control that never started,
// or whose read raised part way, leaves the settings file byte for byte and the event log says
// why; one that read them writes them, also when its start raised after the read.
TEST_F(AppControl, SettingsNeverReadAreNeverWritten)
{
    const std::string Defaults = "Software\\Korvel Software\\Korvel Application\\1.00\\Defaults\\";
    {
        TRegistry R;
        ASSERT_TRUE(R.OpenKey(Defaults, true));
        R.WriteInteger("Sample", 5);
    }
    const TBytes Before = ReadFileBytes(Registry.UserFile());
    ASSERT_FALSE(Before.empty());
    const struct {
        const char* Name;
        TRaise Raise;
        bool Starts;
    } Cases[] = {
        {"never started", TRaise::Nowhere, false},
        {"the read raised part way", TRaise::InLoadSettings, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        NextRaise = Case.Raise;
        TTestControl* C = MakeControl();
        if (Case.Starts) {
            EXPECT_THROW(C->DoStart(), std::runtime_error);
        }
        EXPECT_FALSE(C->AreSettingsRead());
        EXPECT_TRUE(C->Shutdown());
        EXPECT_EQ(ReadFileBytes(Registry.UserFile()), Before);
        const TStringList& Events = TKEventlogManager::Instance()->GetEvents();
        ASSERT_GT(Events.Count(), 0);
        // Looks at the last event, so nothing may be logged after the notice during the shutdown.
        EXPECT_NE(Events[Events.Count() - 1].find(
                      "The settings were not read when the program started; they are not saved "
                      "over."),
                  std::string::npos)
            << Events[Events.Count() - 1];
        TKAppControl::ReleaseInstance();
    }

    // The counterpart: the read was complete before the fault, so the shutdown replaces the stored
    // 5 with 77.
    NextRaise = TRaise::AfterStart;
    TTestControl* C = MakeControl();
    EXPECT_THROW(C->DoStart(), std::runtime_error);
    EXPECT_EQ(C->Loaded, 5);
    EXPECT_TRUE(C->Shutdown());
    TRegistry R;
    ASSERT_TRUE(R.OpenKeyReadOnly(Defaults));
    EXPECT_EQ(R.ReadInteger("Sample"), 77);
}

// A window whose start raised in its first phase, closed by the user: the window's settings are
// written once it read them, the control's once it did, and a window read as maximised keeps that
// though the start stopped before it showed it so. What was not read is not written.
TEST_F(AppControl, AWindowWhoseStartRaisedWritesOnlyTheSettingsItRead)
{
    // Hosts a TTestControl and can fail in BeforeFirstShow, ahead of the control's own start
    // steps.
    class TForm : public TKAppMainForm {
    public:
        TKAppControlFactory GetAppControlClass() override
        {
            return [] {
                // The unique_ptr hands the singleton to the window, which then frees it, so no
                // ReleaseInstance follows Form.reset().
                return std::unique_ptr<TKAppControlHooks>(
                    TKAppControl::AccessInstanceOf<TTestControl>(1));
            };
        }
        void BeforeFirstShow() override
        {
            if (RaiseFirst)
                throw std::runtime_error("The commands could not be made.");
        }
        bool RaiseFirst = false;
    };
    const std::string Defaults = "Software\\Korvel Software\\Korvel Application\\1.00\\Defaults\\";
    // The cases follow the order of the start; the control's settings are read between the second
    // fault and the third, so only the third case may write them.
    const struct {
        const char* Name;
        bool RaiseFirst;
        TRaise Raise;
        bool ControlWrites;
    } Cases[] = {
        {"the window's first step raised", true, TRaise::Nowhere, false},
        {"the control's BeforeStart raised", false, TRaise::BeforeStart, false},
        {"the control's Start raised after the read", false, TRaise::AfterStart, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        {
            TRegistry R;
            R.DeleteKey("\\" + Defaults);
            ASSERT_TRUE(R.OpenKey(Defaults, true));
            R.WriteInteger("Sample", 5);
            R.WriteBool("Main Maximised", true);
            R.WriteInteger("Main Width", 500);
            R.WriteInteger("Main Height", 400);
            R.WriteInteger("Main Top", 60);
            R.WriteInteger("Main Left", 50);
            R.WriteBool("Show Toolbar", false);
            R.WriteBool("Show Statusbar", true);
        }
        const TBytes Before = ReadFileBytes(Registry.UserFile());
        NextRaise = Case.Raise;
        std::vector<std::string> Said;
        // show() does not pass the start's exception on; it reaches this handler, which collects
        // the text so that exactly one report can be checked.
        TExceptionSink Saved =
            SetExceptionHandler([&Said](const std::string& Text) { Said.push_back(Text); });
        auto Form = std::make_unique<TForm>();
        Form->RaiseFirst = Case.RaiseFirst;
        Form->AfterConstruction();
        Form->show();
        EXPECT_EQ(Said.size(), 1u);
        EXPECT_TRUE(Form->close());
        // The handler refers to Said, which ends with this round, so the saved one goes back
        // first.
        SetExceptionHandler(Saved);
        Form.reset();
        if (!Case.ControlWrites) {
            EXPECT_EQ(ReadFileBytes(Registry.UserFile()), Before);
            continue;
        }
        TRegistry R;
        ASSERT_TRUE(R.OpenKeyReadOnly(Defaults));
        EXPECT_EQ(R.ReadInteger("Sample"), 77);
        EXPECT_TRUE(R.ReadBool("Main Maximised"));
        // The window's own values come back as stored, 500 wide and without a toolbar, so the
        // half-started window did not save other values over them.
        EXPECT_EQ(R.ReadInteger("Main Width"), 500);
        EXPECT_FALSE(R.ReadBool("Show Toolbar"));
    }
}

TEST_F(AppControl, ConfigurationChangesReachTheHookFirst)
{
    TTestControl* C = MakeControl();
    void* Seen = nullptr;
    C->OnConfigChanged = [&Seen](void* Sender) {
        Seen = Sender;
        TestLog().push_back("event OnConfigChanged");
    };
    TestLog().clear();
    C->GetConfigManager()->SetCurrent(5, 9);
    // The pair is unchanged, so this call notifies nobody and the log holds one hook and one
    // event.
    C->GetConfigManager()->SetCurrent(5, 9);
    EXPECT_EQ(TestLog(), (std::vector<std::string>{"hook ConfigChanged", "event OnConfigChanged"}));
    EXPECT_EQ(Seen, C->GetConfigManager());
}

TEST_F(AppControl, ShutdownReleasesTheManagersInOrder)
{
    InstallLoggingManagers();
    TKAppControl* C = MakeControl();
    C->AddOwnedObject(std::make_unique<TLogOnFree>("owned 1"));
    C->AddOwnedObject(std::make_unique<TLogOnFree>("owned 2"));
    TestLog().clear();
    TKAppControl::ReleaseInstance();
    // Owned objects go first, in the order they were added, then the managers; the process gate is
    // last.
    EXPECT_EQ(TestLog(),
              (std::vector<std::string>{"free owned 1", "free owned 2", "free event log",
                                        "free cursor manager", "free observer manager",
                                        "free configuration manager", "free process gate"}));
    EXPECT_EQ(TKProcessGate::AccessInstance(0), nullptr);
    EXPECT_EQ(TKObserverManager::AccessInstance(0), nullptr);
}

TEST_F(AppControl, OwnedObjectsAndActions)
{
    TKAppControl* C = TKAppControl::Instance();
    C->AddOwnedObject(std::make_unique<TLogOnFree>("a"));
    C->AddOwnedObject(std::make_unique<TLogOnFree>("b"));
    EXPECT_EQ(C->OwnedObjectCount(), 2);
    C->FreeOwnedObjects();
    EXPECT_EQ(TestLog(), (std::vector<std::string>{"free a", "free b"}));
    EXPECT_EQ(C->OwnedObjectCount(), 0);

    TActionList List;
    TAction Save(&List);
    // Disabled first, so that the enabled state below can come only from SaveFileUpdate.
    Save.setEnabled(false);
    C->SaveFileUpdate(&Save);
    EXPECT_TRUE(Save.isEnabled());

    TImageList Images;
    C->SetActionImages(&Images);
    EXPECT_EQ(C->GetActionImages(), &Images);
    EXPECT_EQ(C->GetActionControler()->GetImages(), &Images);
    // Images is local and ends before the fixture releases the control, so it is detached.
    C->SetActionImages(nullptr);
}

TEST_F(AppControl, TheMainWindowHostsTheControl)
{
    class TForm : public TKAppMainForm {
    public:
        TKAppControlFactory GetAppControlClass() override
        {
            return [] {
                return std::unique_ptr<TKAppControlHooks>(
                    TKAppControl::AccessInstanceOf<TTestControl>(1));
            };
        }
    };
    NextInfo = {7, "Field", "Padrel", "2.01"};
    auto Form = std::make_unique<TForm>();
    // A base constructor cannot reach TForm's override of GetAppControlClass, so the control is
    // made in this separate call after construction.
    Form->AfterConstruction();
    ASSERT_NE(TKAppControl::AccessInstance(0), nullptr);
    EXPECT_EQ(Form->AppControl(), TKAppControl::AccessInstance(0));
    EXPECT_EQ(TKAppControl::AccessInstance(0)->MainForm, Form.get());
    EXPECT_EQ(Form->AppControl()->GetDefaultsKey(),
              "Software\\Korvel Software\\Padrel\\2.00\\Defaults\\");
    // The window frees the control, and the control the process gate the window started.
    Form.reset();
    EXPECT_EQ(TKAppControl::AccessInstance(0), nullptr);
    EXPECT_EQ(TKProcessGate::AccessInstance(0), nullptr);
}

TEST_F(AppControl, AFailedConstructionLeavesNoInstance)
{
    class TBroken : public TKAppControl {
    public:
        TKConfigManagerClass GetConfigManagerClass() override
        {
            throw std::runtime_error("no configuration");
        }
    };
    // The configuration manager is asked for during construction, so the exception passes out of
    // AccessInstanceOf and no half-made instance may stay behind.
    EXPECT_THROW(TKAppControl::AccessInstanceOf<TBroken>(1), std::runtime_error);
    EXPECT_EQ(TKAppControl::AccessInstance(0), nullptr);
}

// Memory for the flush that runs out after Available blocks (nothing, or an exception, then):
// what the flush commits and releases is checked block by block, with the screen cursor and
// the busy state at each commit.
class TFewBlocks : public TKMemoryBlocks {
public:
    TFewBlocks(int32_t Available, bool Raise) : Available(Available), Raise(Raise) {}
    void* Commit(size_t Size) override
    {
        // Counted before the limit is tested, so the refused request is in the number too.
        ++Asked;
        CursorsSeen.push_back(GetScreenCursor());
        // Set before the nested call, so the flush is re-entered once, at the first commit, even
        // if the nested flush came here again.
        if (Control && !ReEntered) {
            ReEntered = true;
            BusySeen = Control->IsBusy();
            Control->FlushMemory();
        }
        if (int32_t(Live.size()) >= Available) {
            if (Raise)
                throw std::bad_alloc();
            return nullptr;
        }
        Live.push_back(std::make_unique<unsigned char[]>(Size));
        // make_unique hands out zeroed bytes, so without this fill the check in Release would pass
        // even if the flush cleared nothing.
        std::fill_n(Live.back().get(), Size, 0xAA);
        return Live.back().get();
    }
    void Release(void* Block, size_t Size) override
    {
        auto* Bytes = static_cast<unsigned char*>(Block);
        // Checked before the erase below frees the memory; one block with a byte left over keeps
        // the result false from then on.
        AllZeroed = AllZeroed && std::all_of(Bytes, Bytes + Size, [](unsigned char B) { return B == 0; });
        auto It = std::find_if(Live.begin(), Live.end(),
                               [Block](const auto& B) { return B.get() == Block; });
        ASSERT_NE(It, Live.end()) << "a block released that was never committed";
        Live.erase(It);
        ++Released;
    }
    void Trim() override { ++Trims; }

    int32_t Available;
    bool Raise;
    TKAppControl* Control = nullptr;
    bool ReEntered = false;
    bool BusySeen = false;
    int32_t Asked = 0, Released = 0, Trims = 0;
    bool AllZeroed = true;
    std::vector<TCursor> CursorsSeen;
    std::vector<std::unique_ptr<unsigned char[]>> Live;
};

// A flush that cannot have all its blocks, or whose memory raises: every block it had is
// zeroed and given back, the hourglass shows throughout and the cursor that was there returns.
TEST_F(AppControl, AFlushThatRunsOutOfMemoryGivesEverythingBack)
{
    TKAppControl* C = MakeControl();
    for (bool Raise : {false, true}) {
        SCOPED_TRACE(Raise ? "raising" : "answering none");
        TFewBlocks Blocks(3, Raise);
        C->SetMemoryBlocks(&Blocks);
        // A cursor other than the default, so that putting the old one back differs from resetting
        // it.
        SetScreenCursor(crHandPoint);
        if (Raise)
            EXPECT_THROW(C->FlushMemory(), std::bad_alloc);
        else
            EXPECT_NO_THROW(C->FlushMemory());
        // Three blocks granted and one refused: the flush stops asking at the first refusal.
        EXPECT_EQ(Blocks.Asked, 4);
        EXPECT_EQ(Blocks.Released, 3);
        EXPECT_TRUE(Blocks.Live.empty());
        EXPECT_TRUE(Blocks.AllZeroed);
        EXPECT_EQ(Blocks.CursorsSeen, std::vector<TCursor>(4, crHourGlass));
        EXPECT_EQ(GetScreenCursor(), crHandPoint);
        EXPECT_FALSE(C->IsBusy());
        // A refusal still ends in one Trim; the exception skips it, though the blocks were given
        // back.
        EXPECT_EQ(Blocks.Trims, Raise ? 0 : 1);
    }
    SetScreenCursor(crDefault);
    C->SetMemoryBlocks(nullptr);
}

// A flush asked for while one runs (from a nested message loop) does nothing.
TEST_F(AppControl, AFlushWhileOneRunsReturnsAtOnce)
{
    TKAppControl* C = MakeControl();
    TFewBlocks Blocks(2, false);
    Blocks.Control = C;
    C->SetMemoryBlocks(&Blocks);
    C->FlushMemory();
    EXPECT_TRUE(Blocks.BusySeen);
    // Two granted and one refused. A nested flush that went ahead would have raised this count.
    EXPECT_EQ(Blocks.Asked, 3);
    EXPECT_EQ(Blocks.Released, 2);
    EXPECT_EQ(GetScreenCursor(), crDefault);
    EXPECT_FALSE(C->IsBusy());
    C->SetMemoryBlocks(nullptr);
}

TEST(MemoryFlush, BlocksFollowThePhysicalMemoryWithinWhatIsFree)
{
    // 64 bits wide, because 16384 * MB is 2 to the power of 34 and would overflow a 32-bit int.
    constexpr int64_t MB = 1 << 20;
    // The rows fit the least of total megabytes, half the free ones and 1024, but no less than 1:
    // 512 total and 400 free give 200, 300 total and 3000 free give 300, and 1 free halves to 0 in
    // whole megabytes and gives 1. A status whose first field is false gives 1 as well.
    const struct {
        TMemoryStatus Memory;
        int32_t Blocks;
    } Rows[] = {
        {{true, 16384 * MB, 12000 * MB, 0, 0}, 1024},
        {{true, 512 * MB, 400 * MB, 0, 0}, 200},
        {{true, 8192 * MB, 1024 * MB, 0, 0}, 512},
        {{true, 300 * MB, 3000 * MB, 0, 0}, 300},
        {{true, 700 * MB, 1 * MB, 0, 0}, 1},
        {{false, 0, 0, 0, 0}, 1},
    };
    for (const auto& R : Rows)
        EXPECT_EQ(FlushBlockCount(R.Memory), R.Blocks) << R.Memory.TotalPhys / MB << " MB";
}

} // namespace
