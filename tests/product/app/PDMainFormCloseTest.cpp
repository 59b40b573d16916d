// A close asked for while the start loads the user's documents: the load lets events run, so
// the window manager's close, the Exit command or a quit reach the main window in the middle of
// it. The close waits for the start, and then saves and ends as a close at any other time.

#include "product/app/PDMainForm.h"

#include "appframework/documents/KCFileDatabaseManager.h"
#include "appframework/documents/KCFileIOManager.h"
#include "appframework/documents/RegistryHelpers.h"
#include "appframework/paint/BitMapImageList.h"
#include "gps/GPSController.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCTraveler.h"
#include "mapengine/geometry/KMapTypes.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Registry.h"
#include "platform/widgets/Application.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDFormControlerSettings.h"
#include "product/app/PDManager.h"
#include "product/data/PDIconPoint.h"
#include "product/forms/PDOptionsForm.h"
#include "tests/product/ProgramFolder.h"
#include "tests/product/RaisingLoad.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/ObjectFileWriter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> Steps;
constexpr TKMapPoint IconPlace{27800000, 61850000};

class TStepControl : public TPDAppControl {
public:
    void DelayedStart() override
    {
        TPDAppControl::DelayedStart();
        Steps.push_back("started");
    }
    bool Shutdown() override
    {
        Steps.push_back("shut down");
        return TPDAppControl::Shutdown();
    }
};

// The product's window, with a close asked for when the first document is being read.
class TCloseWhileLoadingForm : public TPDMainForm {
public:
    TKAppControlFactory GetAppControlClass() override
    {
        return [] {
            return std::unique_ptr<TKAppControlHooks>(
                TKAppControl::AccessInstanceOf<TStepControl>(1));
        };
    }
    void ShowProcessStatus(void* Sender, const std::string& Title, const std::string& Message,
                           int32_t Percent) override
    {
        TPDMainForm::ShowProcessStatus(Sender, Title, Message, Percent);
        // The progress call that said this runs the queued events next.
        if (Message.rfind("Retrieving ", 0) == 0 && AskClose)
            std::exchange(AskClose, {})(*this);
        // The documents are in: the icon added now is the user's data to save at the close.
        if (Message == "Initializing map layers..." && Control())
            Control()->GetDataManager()->AddIcon(IconPlace, 1000, 3);
    }
    std::function<void(TCloseWhileLoadingForm&)> AskClose;
};

// Closed as the window manager closes a window (the close button, Alt+F4).
void QueueWindowManagerClose(QWidget& Form)
{
    QCoreApplication::postEvent(Form.windowHandle(), new QCloseEvent);
}

void WriteCounter(const std::string& FileName, int32_t Value)
{
    TBytes bytes(4);
    std::memcpy(bytes.data(), &Value, 4);
    WriteFileBytes(FileName, bytes);
}

int32_t ReadCounter(const std::string& FileName)
{
    const TBytes bytes = ReadFileBytes(FileName);
    int32_t value = 0;
    if (bytes.size() == 4)
        std::memcpy(&value, bytes.data(), 4);
    return value;
}

} // namespace

TEST(PDMainFormClose, ACloseAskedForWhileTheStartLoadsWaitsForItThenSaves)
{
    struct Case {
        const char* Name;
        std::function<void(TCloseWhileLoadingForm&)> Ask;
    };
    const Case cases[] = {
        {"the window manager's close",
         [](TCloseWhileLoadingForm& F) { QueueWindowManagerClose(F); }},
        {"the window closed by a command",
         [](TCloseWhileLoadingForm& F) {
             QMetaObject::invokeMethod(&F, [&F] { F.close(); }, Qt::QueuedConnection);
         }},
        {"every window closed, as a quit does",
         [](TCloseWhileLoadingForm&) {
             QMetaObject::invokeMethod(qApp, &QApplication::closeAllWindows, Qt::QueuedConnection);
         }},
        {"a second close while the first waits",
         [](TCloseWhileLoadingForm& F) {
             QueueWindowManagerClose(F);
             QueueWindowManagerClose(F);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ProgramFolder folder;
        const std::string counter = folder.File("Padrel.cnt");
        WriteCounter(counter, 5000);
        const TBytes tree = ReadFileBytes(folder.File("Padrel.ml"));
        Steps.clear();
        MessageCatcher boxes;

        std::unique_ptr<TCloseWhileLoadingForm> form(KCreateMainForm<TCloseWhileLoadingForm>());
        form->AskClose = c.Ask;
        form->show();
        const auto started = [] {
            return std::find(Steps.begin(), Steps.end(), "started") != Steps.end();
        };
        ASSERT_TRUE(RunUntil([&] { return started() && !form->isVisible(); }));
        EXPECT_FALSE(form->AskClose) << "asked for inside the load";
        // One close, after the start (what is still queued runs first); the window is gone,
        // and nothing went wrong on the way.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(Steps, (std::vector<std::string>{"started", "shut down"}));
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : std::string());
        form.reset();

        // The counter read before it was written; the layer tree as it was; the icon saved.
        EXPECT_GT(ReadCounter(counter), 5000);
        EXPECT_EQ(ReadFileBytes(folder.File("Padrel.ml")), tree);
        auto next = StartPadrel<TPDMainForm>();
        TKC* icons = next->Control()->GetDataManager()->GetIconPoints();
        std::vector<TKMapPoint> places;
        for (TKCTraveler walk(icons); !walk.IsDone(); walk.Next())
            if (auto* icon = dynamic_cast<TPDIconPoint*>(walk.GetCurrent());
                icon && icon->GetMapData())
                places.push_back(MapRectCenter(icon->GetExtent(false)));
        EXPECT_EQ(places, (std::vector<TKMapPoint>{IconPlace}));
        CloseAndFree(next);
    }
}

namespace {

// Where the start below raises: in the control's BeforeStart, before its base reads the form
// controller's settings or after, before the control's own settings are read (Start); in the
// first phase once the settings are read (Start); or in the second before the documents are read
// (DelayedStart, before it opens the data).
enum class TRaiseAt { BeforeStartBeforeBase, BeforeStartAfterBase, FirstPhase, SecondPhase };
TRaiseAt RaiseAt = TRaiseAt::FirstPhase;
bool CloseDuringStart = false;

class TFailingStartControl : public TPDAppControl {
public:
    void BeforeStart() override
    {
        if (CloseDuringStart)
            QueueWindowManagerClose(*TKAppControl::MainForm);
        if (RaiseAt == TRaiseAt::BeforeStartBeforeBase)
            throw std::runtime_error("The tool windows could not be placed.");
        TPDAppControl::BeforeStart();
        if (RaiseAt == TRaiseAt::BeforeStartAfterBase)
            throw std::runtime_error("The toolbar could not be made.");
    }
    void Start() override
    {
        TPDAppControl::Start();
        if (RaiseAt == TRaiseAt::FirstPhase)
            throw std::runtime_error("The map cursors could not be loaded.");
    }
    void DelayedStart() override
    {
        if (RaiseAt == TRaiseAt::SecondPhase)
            throw std::runtime_error("The program folder could not be read.");
        TPDAppControl::DelayedStart();
    }
};

class TFailingStartForm : public TPDMainForm {
public:
    TKAppControlFactory GetAppControlClass() override
    {
        return [] {
            return std::unique_ptr<TKAppControlHooks>(
                TKAppControl::AccessInstanceOf<TFailingStartControl>(1));
        };
    }
};

// Every file below the folder with its bytes.
std::map<std::string, TBytes> FolderFiles(const ProgramFolder& Folder)
{
    std::map<std::string, TBytes> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder.Path()))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(Folder.Path()).string()] =
                ReadFileBytes(entry.path().string());
    return files;
}

// The places of the user's icons, as the started program holds them.
std::vector<TKMapPoint> IconPlaces(TPDMainForm& Form)
{
    std::vector<TKMapPoint> places;
    TKC* icons = Form.Control()->GetDataManager()->GetIconPoints();
    for (TKCTraveler walk(icons); !walk.IsDone(); walk.Next())
        if (auto* icon = dynamic_cast<TPDIconPoint*>(walk.GetCurrent()); icon && icon->GetMapData())
            places.push_back(MapRectCenter(icon->GetExtent(false)));
    return places;
}

// The first start's window, its splash up until the window is freed: a close asked for during
// the start, or after it while the splash shows, always comes before the preferences.
class TLongSplashForm : public TCloseWhileLoadingForm {
public:
    double GetSplashTime() override { return 3600; }
};

// The settings file's bytes, shown as its text where they differ.
std::string SettingsFile(const ProgramFolder& Folder)
{
    const TBytes bytes = ReadFileBytes(Folder.Registry.UserFile());
    return std::string(bytes.begin(), bytes.end());
}

// The user's own settings, as the settings file holds them: the program's, the form
// controller's and the window's, each away from its default, and a second map file in a folder
// of its own.
void PlantUsersSettings(const ProgramFolder& Folder)
{
    const std::string extra = Folder.Path() + "Extra/";
    std::filesystem::create_directory(extra);
    std::filesystem::copy_file(Folder.File("Padrel.cme"), extra + "Extra.cme");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(PadrelDefaultsKey, true));
    registry.WriteString(AvailableCMEsValue, "\"Extra.cme\"");
    registry.WriteString(CMESearchDirsValue, "\"" + extra + "\"");
    registry.WriteInteger("KB Pan Speed", 9);
    registry.WriteInteger("Hover Interval", 700);
    registry.WriteInteger("Map Grid Type", 2);
    registry.WriteBool("Large Toolbar", true);
    registry.WriteInteger("Browse Button Pan Speed", 8);
    registry.WriteBool("Main Maximised", true);
}

} // namespace

// A start that raised before the user's documents were read goes on with empty documents: an
// icon added there, every document changed, "Save Changes" and the close (asked for after the
// error, or during the start) write nothing over the user's files: the close says which changes
// are not kept, and the next start finds the files as they were. Nor is a setting written that
// the start did not read: the settings file stays byte for byte, whichever phase raised.
TEST(PDMainFormClose, AStartThatRaisedBeforeTheLoadWritesNoneOfTheUsersFiles)
{
    struct Case {
        const char* Name;
        TRaiseAt At;
        bool CloseDuringStart;
    };
    const Case cases[] = {
        {"BeforeStart raised before its base, closed after", TRaiseAt::BeforeStartBeforeBase,
         false},
        {"BeforeStart raised before its base, a close asked for in it",
         TRaiseAt::BeforeStartBeforeBase, true},
        {"BeforeStart raised after its base, closed after", TRaiseAt::BeforeStartAfterBase, false},
        {"the first phase raised, closed after", TRaiseAt::FirstPhase, false},
        {"the first phase raised, a close asked for in it", TRaiseAt::FirstPhase, true},
        {"the second phase raised before the load, closed after", TRaiseAt::SecondPhase, false},
        {"the second phase raised, the close asked for during the start", TRaiseAt::SecondPhase,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ProgramFolder folder;
        PlantUsersSettings(folder);
        WriteCounter(folder.File("Padrel.cnt"), 5000);
        {
            TBitMapImageList images;
            images.SetWidth(32);
            images.SetHeight(32);
            TBitmap cell(32, 32);
            cell.Canvas().Brush.Color = clRed;
            cell.Canvas().FillRect(TRect(0, 0, 32, 32));
            ASSERT_GE(images.GetImages().AddMasked(cell, clFuchsia), 0);
            ASSERT_TRUE(images.SaveToFile(folder.File("Padrel.imi")));
        }
        {
            // The user's data: an icon, every document and the colour scheme written.
            auto form = StartPadrel<TPDMainForm>();
            form->Control()->GetDataManager()->AddIcon(IconPlace, 1000, 3);
            for (const auto& binding : form->Control()->GetFileIOManager()->GetItems())
                binding->SetModified(true);
            CloseAndFree(form);
        }
        const std::map<std::string, TBytes> before = FolderFiles(folder);
        for (const char* name :
             {"Padrel.dat", "Padrel.ml", "Padrel.fad", "Padrel.umd", "Padrel.gid", "Padrel.gps",
              "Padrel.rou", "Padrel.cnt", "Padrel.SCH", "Padrel.imi"})
            ASSERT_TRUE(before.count(name)) << name;
        const int32_t counter = ReadCounter(folder.File("Padrel.cnt"));
        ASSERT_GT(counter, 5000);
        // The whole start read the user's settings and wrote them back as they were.
        const std::string settings = SettingsFile(folder);
        {
            TRegistry registry;
            ASSERT_TRUE(registry.OpenKeyReadOnly(PadrelDefaultsKey));
            ASSERT_EQ(registry.ReadString(AvailableCMEsValue), "\"Extra.cme\",\"Padrel.cme\"");
            ASSERT_EQ(registry.ReadInteger("KB Pan Speed"), 9);
            ASSERT_TRUE(registry.ReadBool("Large Toolbar"));
            ASSERT_TRUE(registry.ReadBool("Main Maximised"));
        }

        RaiseAt = c.At;
        CloseDuringStart = c.CloseDuringStart;
        // The close's box of the changes not kept is answered as the user closes without them.
        MessageCatcher boxes(QMessageBox::Discard);
        std::vector<std::string> said;
        std::unique_ptr<TFailingStartForm> form;
        // The user goes on in the window after the error: a new icon and a change to every
        // document.
        struct TSaid {
            TExceptionSink Saved;
            ~TSaid() { SetExceptionHandler(Saved); }
        } restore{SetExceptionHandler([&](const std::string& Text) {
            said.push_back(Text);
            TPDAppControl* control = form->Control();
            control->GetDataManager()->AddIcon({27900000, 61900000}, 1000, 4);
            for (int32_t i = 0; i < control->GetDocumentCount(); ++i)
                control->GetDocument(i)->SetName(control->GetDocument(i)->GetName() + " 2");
        })};
        form.reset(KCreateMainForm<TFailingStartForm>());
        // Every document the user changed, with why it is not kept.
        std::string notKept = "Your changes to these files are not kept:\n";
        for (const auto& binding : form->Control()->GetFileIOManager()->GetItems())
            notKept += "\n" + binding->GetFileName() + ": The data file " + binding->GetFileName() +
                       " was not read when the program started; it is not saved over.";
        notKept += "\n\nEach file is left as it was. Discard closes without these changes; "
                   "Cancel keeps the data open.";
        form->show();
        EXPECT_TRUE(RunUntil([&] { return !said.empty(); }));
        if (c.CloseDuringStart) {
            EXPECT_TRUE(RunUntil([&] { return !form->isVisible(); }));
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{notKept});
        } else {
            form->Control()->SaveUserData();
            const std::string notSaved =
                "Your objects could not be saved to \"" + folder.File("Padrel.umd") +
                "\": The data file " + folder.File("Padrel.umd") +
                " was not read when the program started; it is not saved over.";
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{notSaved});
            EXPECT_TRUE(form->close());
            EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{notSaved, notKept}));
        }
        EXPECT_EQ(said.size(), 1u);
        EXPECT_FALSE(form->isVisible());
        form.reset();
        EXPECT_EQ(SettingsFile(folder), settings);

        const std::map<std::string, TBytes> after = FolderFiles(folder);
        for (const auto& [name, bytes] : before)
            EXPECT_TRUE(after.count(name) && after.at(name) == bytes)
                << name << ": " << before.at(name).size() << " bytes, now "
                << (after.count(name) ? after.at(name).size() : 0);
        for (const auto& [name, bytes] : after)
            EXPECT_TRUE(before.count(name)) << name << " was written";

        EXPECT_EQ(ReadCounter(folder.File("Padrel.cnt")), counter);
        // The next start finds the user's icon, and nothing else.
        boxes.Clear();
        auto next = StartPadrel<TPDMainForm>();
        EXPECT_EQ(IconPlaces(*next), (std::vector<TKMapPoint>{IconPlace}));
        CloseAndFree(next);
        EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : std::string());
    }
}

// A close asked for during the first start's load, or while its splash still shows, ends the
// program before the first start's preferences open: the next start opens them, once.
TEST(PDMainFormClose, AFirstStartClosedEarlyShowsItsPreferencesAtTheNextStart)
{
    struct Case {
        const char* Name;
        bool DuringTheLoad;
    };
    const Case cases[] = {{"a close during the load", true},
                          {"a close while the splash shows", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ProgramFolder folder;
        RegWriteKeyInteger(HKEY_CURRENT_USER, PadrelDefaultsKey, "First Start 1.1", 0);
        ASSERT_TRUE(IsFirstStart(PadrelDefaultsKey));
        PreferencesCloser preferences;
        Steps.clear();
        const auto started = [] {
            return std::find(Steps.begin(), Steps.end(), "started") != Steps.end();
        };

        std::unique_ptr<TLongSplashForm> form(KCreateMainForm<TLongSplashForm>());
        if (c.DuringTheLoad)
            form->AskClose = [](TCloseWhileLoadingForm& F) { QueueWindowManagerClose(F); };
        form->show();
        if (!c.DuringTheLoad) {
            ASSERT_TRUE(RunUntil(started));
            ASSERT_NE(form->SplashForm(), nullptr);
            form->close();
        }
        ASSERT_TRUE(RunUntil([&] { return started() && !form->isVisible(); }));
        EXPECT_FALSE(form->AskClose);
        form.reset();
        EXPECT_EQ(preferences.Shown, 0);
        EXPECT_TRUE(IsFirstStart(PadrelDefaultsKey));

        auto next = StartPadrel<TPDMainForm>();
        EXPECT_EQ(preferences.Shown, 1) << "the next start opens the first start's preferences";
        EXPECT_FALSE(IsFirstStart(PadrelDefaultsKey));
        CloseAndFree(next);
        next = StartPadrel<TPDMainForm>();
        EXPECT_EQ(preferences.Shown, 1) << "and only once";
        CloseAndFree(next);
    }
}


// The document of the user's icons could not be read at the start (its load raised): the icon
// the user adds in that session is not saved over the file, and the close says so, naming the
// file and why. The other documents are saved as ever, and the next start finds the icons as
// they were.
TEST(PDMainFormClose, AChangedDocumentWhoseLoadRaisedIsNotSavedOverAndTheCloseSaysSo)
{
    ProgramFolder folder;
    {
        auto form = StartPadrel<TPDMainForm>();
        form->Control()->GetDataManager()->AddIcon(IconPlace, 1000, 3);
        CloseAndFree(form);
    }
    const std::string iconsFile = folder.File("Padrel.fad");
    const TBytes icons = ReadFileBytes(iconsFile);
    ASSERT_FALSE(icons.empty());

    MessageCatcher boxes(QMessageBox::Discard);
    auto form = StartPadrel<TRaisingLoadForm<riUserInfo>>();
    EXPECT_FALSE(static_cast<TRaisingLoadControl<riUserInfo>*>(form->Control())->Raise);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : std::string());
    TPDManager* data = form->Control()->GetDataManager();
    data->AddIcon({27900000, 61900000}, 1000, 4);
    // A change to another document, read as ever: saved.
    TKCItem* routes = data->GetRoot(riRoutes);
    routes->SetName(routes->GetName() + " 2");
    const TBytes routesFile = ReadFileBytes(folder.File("Padrel.rou"));
    CloseAndFree(form);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{
                  "Your changes to these files are not kept:\n\n" + iconsFile + ": The data file " +
                  iconsFile +
                  " could not be read (The disk went away.); it is not saved over.\n\n"
                  "Each file is left as it was. Discard closes without these changes; Cancel "
                  "keeps the data open."});
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Icons()[0], QMessageBox::Warning);
    EXPECT_EQ(ReadFileBytes(iconsFile), icons);
    EXPECT_NE(ReadFileBytes(folder.File("Padrel.rou")), routesFile);

    boxes.Clear();
    auto next = StartPadrel<TPDMainForm>();
    EXPECT_EQ(IconPlaces(*next), (std::vector<TKMapPoint>{IconPlace}));
    CloseAndFree(next);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : std::string());
}

// The user changes nothing, after an ordinary start or one that stopped before the load, while
// idle passes free the map cells no view needs: the close shows no box (Enter would keep the
// window open) and writes none of the user's documents, not even with the same bytes.
TEST(PDMainFormClose, ACloseWithNothingChangedShowsNoBoxAndRewritesNoDocument)
{
    const struct {
        const char* Name;
        bool StopsBeforeTheLoad;
    } cases[] = {{"an ordinary start", false}, {"a start that stopped before the load", true}};
    const char* const documents[] = {"Padrel.dat", "Padrel.ml",  "Padrel.fad", "Padrel.umd",
                                     "Padrel.gid", "Padrel.gps", "Padrel.rou"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ProgramFolder folder;
        {
            // Every document written.
            auto form = StartPadrel<TPDMainForm>();
            for (const auto& binding : form->Control()->GetFileIOManager()->GetItems())
                binding->SetModified(true);
            CloseAndFree(form);
        }
        // Stamped long ago: a write of a file shows in its stamp, whatever it writes.
        const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(9600);
        for (const char* name : documents) {
            ASSERT_TRUE(std::filesystem::exists(folder.File(name))) << name;
            std::filesystem::last_write_time(folder.File(name), old);
        }

        MessageCatcher boxes(QMessageBox::Cancel);
        std::vector<std::string> said;
        struct TSaid {
            TExceptionSink Saved;
            ~TSaid() { SetExceptionHandler(Saved); }
        } restore{SetExceptionHandler([&](const std::string& Text) { said.push_back(Text); })};
        std::unique_ptr<TPDMainForm> form;
        if (c.StopsBeforeTheLoad) {
            RaiseAt = TRaiseAt::SecondPhase;
            CloseDuringStart = false;
            form.reset(KCreateMainForm<TFailingStartForm>());
            form->show();
            ASSERT_TRUE(RunUntil([&] { return !said.empty(); }));
        } else {
            form = StartPadrel<TPDMainForm>();
        }
        // Idle passes eleven seconds apart, as the cells are freed.
        double now = 1e6;
        TPDAppControl* control = form->Control();
        control->Clock = [&now] { return now; };
        for (int pass = 0; pass < 3; ++pass, now += 11)
            control->Idle();
        EXPECT_TRUE(form->close());
        EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : std::string());
        EXPECT_EQ(said.size(), c.StopsBeforeTheLoad ? 1u : 0u);
        form.reset();
        delete TKCGPSController::AccessInstance(0);
        for (const char* name : documents)
            EXPECT_TRUE(std::filesystem::last_write_time(folder.File(name)) == old)
                << name << " was written";
    }
}
