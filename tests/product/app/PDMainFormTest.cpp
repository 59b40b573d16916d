/*
 * Runs the product's main window from start to close on a program folder and checks what the user
 * would see and which files are left behind. Subclasses of the control, the splash and the window
 * write to file-level logs around the base calls, and the window's factories put them in place of
 * the product's own. A test sets up its folder and registry first, then starts the window, lets
 * events run until a condition holds, and closes it. Where a test starts more than once on one
 * folder, the later start works from what the earlier close left.
 */
#include "product/app/PDMainForm.h"

#include "appframework/control/KManagerClasses.h"
#include "appframework/documents/KCFileIOManager.h"
#include "gps/GPSController.h"
#include "gps/GPSUnits.h"
#include "itemframework/items/KCException.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/system/Registry.h"
#include "platform/system/UserNotices.h"
#include "platform/widgets/Application.h"
#include "product/app/PDActionControler.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDManager.h"
#include "product/app/PDSplashForm.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDUserMapObjs.h"
#include "product/forms/PDOptionsForm.h"
#include "routing/PDRouteClasses.h"
#include "tests/product/ProgramFolder.h"
#include "tests/product/SampleProgram.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/ObjectFileWriter.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// One log for both the control and the window, so the order of calls across the two objects can be
// checked as a single sequence.
std::vector<std::string> Hooks;
// What the splash's labels read, in order. A status text equal to the entry before it is not added
// again.
std::vector<std::string> SplashTexts;
std::vector<std::string> Captions;
std::vector<int> GaugeValues;

// Each override logs before it calls its base, so a call made from inside another stands after it
// in the log.
class LoggedControl : public TPDAppControl {
public:
    void BeforeStart() override
    {
        Hooks.push_back("BeforeStart");
        TPDAppControl::BeforeStart();
    }
    void Start() override
    {
        Hooks.push_back("Start");
        TPDAppControl::Start();
    }
    void DelayedStart() override
    {
        Hooks.push_back("DelayedStart");
        TPDAppControl::DelayedStart();
        // Logged only once the base has returned without raising. "OpenData" found between the two
        // entries therefore ran before the delayed start was over.
        Hooks.push_back("DelayedStart done");
    }
    void OpenData(bool LoadAll) override
    {
        Hooks.push_back("OpenData");
        TPDAppControl::OpenData(LoadAll);
    }
    bool Shutdown() override
    {
        Hooks.push_back("Shutdown");
        return TPDAppControl::Shutdown();
    }
};

// Idle work that fails once, with the text set.
class FailingIdleControl : public TPDAppControl {
public:
    void Idle() override
    {
        // Counted before the throw, so a pass that fails counts as well.
        ++IdlePasses;
        // The exchange empties the text while the exception is built, so the next pass goes on to
        // the base. Left in place, the text would make each later pass raise too. The failing pass
        // skips the base's idle work.
        if (!IdleFailure.empty())
            throw TKCException(std::exchange(IdleFailure, std::string()));
        TPDAppControl::Idle();
    }
    // Empty means that the pass does not fail.
    std::string IdleFailure;
    int IdlePasses = 0;
};

class FailingIdleForm : public TPDMainForm {
public:
    TKAppControlFactory GetAppControlClass() override
    {
        return [] {
            return std::unique_ptr<TKAppControlHooks>(
                TKAppControl::AccessInstanceOf<FailingIdleControl>(1));
        };
    }
};

// The overrides call the base first and then read the label, so the log holds what is shown and
// not the arguments passed in.
class LoggedSplash : public TPDSplashForm {
public:
    void SetBuild(int32_t Number) override
    {
        TPDSplashForm::SetBuild(Number);
        SplashTexts.push_back(BuildLbl->text().toStdString());
    }
    void SetVersion(const std::string& Text) override
    {
        TPDSplashForm::SetVersion(Text);
        SplashTexts.push_back(VersionLbl->text().toStdString());
    }
    void ShowStatus(void* Sender, const std::string& Title, const std::string& Message,
                    int32_t Percent) override
    {
        TPDSplashForm::ShowStatus(Sender, Title, Message, Percent);
        const std::string shown = SplashLbl->text().toStdString();
        // An empty label and a text already at the end of the log are left out. The checks that
        // count entries from the end rely on this, as a repeated status would shift them.
        if (!shown.empty() && (SplashTexts.empty() || SplashTexts.back() != shown))
            SplashTexts.push_back(shown);
    }
};

class LoggedForm : public TPDMainForm {
public:
    LoggedForm()
    {
        // Connected after the base constructor has run, so a title set in there is not logged.
        // Titles equal to the last one logged are dropped.
        connect(this, &QWidget::windowTitleChanged, this, [](const QString& T) {
            if (Captions.empty() || Captions.back() != T.toStdString())
                Captions.push_back(T.toStdString());
        });
        // The gauge's signal comes only when its value changes, so setting the same value twice
        // gives one entry.
        connect(MainGauge, &QProgressBar::valueChanged, this,
                [](int V) { GaugeValues.push_back(V); });
    }
    TKAppControlFactory GetAppControlClass() override
    {
        return [] {
            return std::unique_ptr<TKAppControlHooks>(
                TKAppControl::AccessInstanceOf<LoggedControl>(1));
        };
    }
    TKSplashFactory GetSplashFormClass() override
    {
        return [] {
            auto* splash = new LoggedSplash;
            // The log starts over with each splash, so the texts of an earlier start cannot
            // satisfy a check on this one.
            SplashTexts.clear();
            return splash;
        };
    }
    void BeforeFirstShow() override
    {
        Hooks.push_back("BeforeFirstShow");
        TPDMainForm::BeforeFirstShow();
    }
    void RegisterStandardActions() override
    {
        Hooks.push_back("RegisterStandardActions");
        TPDMainForm::RegisterStandardActions();
    }
    void FinishUserInterface() override
    {
        Hooks.push_back("FinishUserInterface");
        TPDMainForm::FinishUserInterface();
    }
    void InitUserInterface() override
    {
        Hooks.push_back("InitUserInterface");
        // Started ahead of the base call, so the time measured also covers whatever the base does
        // to arm the splash.
        SplashArmed.start();
        TPDMainForm::InitUserInterface();
    }
    // Not valid until InitUserInterface has run; read the elapsed time only after that.
    QElapsedTimer SplashArmed;
};

// The logs outlive a window and a test. Clear them before the window is made, because its start
// fills them.
void ClearLogs()
{
    Hooks.clear();
    SplashTexts.clear();
    Captions.clear();
    GaugeValues.clear();
}

// Whether Items holds Wanted in its order (others may come between).
bool InOrder(const std::vector<std::string>& Items, const std::vector<std::string>& Wanted)
{
    auto at = Items.begin();
    for (const std::string& w : Wanted) {
        // The search goes on from the last match and never back, so an item that stands too early
        // does not count.
        at = std::find(at, Items.end(), w);
        if (at == Items.end())
            return false;
        // Steps past the match, so a text wanted twice needs two entries. For the wanted captions
        // title, loading, title, the list title, loading fails: no second title follows.
        ++at;
    }
    return true;
}

// The first layer of the first map, or null when there is no map or that item is of another type.
// Only the root's count is checked, so the caller relies on the first map being a container that
// holds something.
TKDMOLayer* CoastLayer(TPDAppControl& Control)
{
    TKDMORoot* root = Control.GetDataManager()->GetMapData();
    return root->GetCount() ? dynamic_cast<TKDMOLayer*>(root->GetItem(0)->AsContainer()->GetItem(0))
                            : nullptr;
}

// Pixels of the map drawn in the colours of neither background inside the screen box of R.
int MapPixels(TKMOMapper& Map, const TKMapRect& R)
{
    const QImage shot = Map.grab().toImage();
    TPoint a, b;
    // In map coordinates Top is the larger number and on the screen the smaller, so the left top
    // corner gives the low ends of both loops and the right bottom corner the high ends.
    Map.MapToScreen({R.Left, R.Top}, a);
    Map.MapToScreen({R.Right, R.Bottom}, b);
    const QColor blue(0, 0, 255);
    int drawn = 0;
    // The box is cut to the picture: in one 780 pixels wide, a right edge at 900 stops at 779. A
    // box wholly outside leaves the loops empty and the count at 0.
    for (int y = std::max(0, a.Y); y <= std::min(shot.height() - 1, b.Y); ++y)
        for (int x = std::max(0, a.X); x <= std::min(shot.width() - 1, b.X); ++x)
            drawn += shot.pixelColor(x, y) != blue;
    return drawn;
}

bool Exists(const ProgramFolder& F, const char* Name)
{
    return std::filesystem::exists(F.File(Name));
}

} // namespace

TEST(PDMainForm, StartsOnTheProgramFolderThroughItsHooksSplashAndCaptions)
{
    ProgramFolder folder;
    ClearLogs();
    MessageCatcher boxes;
    auto form = StartPadrel<LoggedForm>();
    // The cast holds because LoggedForm's factory makes this type of control.
    auto* control = static_cast<LoggedControl*>(form->Control());
    ASSERT_NE(control, nullptr);

    EXPECT_TRUE(InOrder(Hooks, {"BeforeFirstShow", "RegisterStandardActions", "BeforeStart",
                                "FinishUserInterface", "Start", "InitUserInterface",
                                "DelayedStart", "OpenData", "DelayedStart done"}))
        << testing::PrintToString(Hooks);
    EXPECT_EQ(control->Commands->CreateCount(), 1);
    EXPECT_EQ(control->MainMap, form->MainMap);
    // The map's defaults, then the view set at the delayed start.
    EXPECT_TRUE(form->MainMap->GetShowScale());
    EXPECT_EQ(form->MainMap->MinViewWidth, 200);
    EXPECT_EQ(form->MainMap->MaxViewWidth, 200000000);

    // The splash: its labels, the start's steps in order, gone a second after it was armed.
    EXPECT_TRUE(InOrder(SplashTexts,
                        {"Build 5912", "Version 1.4", "Preparing User Interface...",
                         "Restoring Defaults...", "Initializing User Interface...",
                         "Loading Dynamic Map Root", "Loading User Info", "Loading Shapes & Text",
                         "Loading Geo-referenced Images", "Loading GPS Units",
                         "Loading Route Planner"}))
        << testing::PrintToString(SplashTexts);
    // The product's steps carry the start's percentage, which stays when the last message is
    // cleared.
    ASSERT_GE(SplashTexts.size(), 4u);
    // Counts from the end, 1 being the last text: with 12 texts, step(4) is index 8. The size
    // check above keeps the subtraction from going below zero.
    const auto step = [&](size_t FromEnd) { return SplashTexts[SplashTexts.size() - FromEnd]; };
    // A search limited to position 0 is a test of the beginning only, so the percentage after the
    // message may be anything.
    EXPECT_EQ(step(4).rfind("Loading default scheme...", 0), 0u) << step(4);
    EXPECT_EQ(step(3).rfind("Starting Interface Engine...", 0), 0u) << step(3);
    const std::string mapLayers = "Initializing map layers...";
    EXPECT_EQ(step(2).rfind(mapLayers, 0), 0u) << step(2);
    // The message has 26 characters. Dropping them from the last but one text leaves just its
    // ending, which must be all that the splash shows last.
    EXPECT_EQ(step(1), step(2).substr(mapLayers.size())) << step(1);
    EXPECT_EQ(step(1).rfind("...", 0), 0u) << step(1);
    EXPECT_EQ(form->SplashForm(), nullptr);
    // A lower bound only, as the clock is read after the start is over. The 50 ms below a full
    // second leave room for a timer that fires slightly early.
    EXPECT_GE(form->SplashArmed.elapsed(), 950);

    // Captions: the title, the load, and back once the idle pass drew the geo images.
    EXPECT_TRUE(RunUntil([&] { return form->windowTitle() == "Padrel 1.4"; }, 3000));
    EXPECT_TRUE(InOrder(Captions, {"Padrel 1.4", "Padrel 1.4 - Loading Map Data...",
                                   "Padrel 1.4"}))
        << testing::PrintToString(Captions);

    // Six layers in drawing order, the first view the whole country, the cells loaded.
    TPDManager* m = control->GetDataManager();
    // The casts bring the different root types to the one pointer type of the pairs. The last
    // layer has no root; it draws through a callback, which is checked after the loop.
    const std::vector<std::pair<std::string, TKC*>> layers = {
        {"DMD", m->GetMapData()},
        {"User Defined", static_cast<TKC*>(m->GetUserMapObjs())},
        {"Icons", m->GetIconPoints()},
        {"GPS", static_cast<TKC*>(m->GetGPSUnits())},
        {"Current Route", static_cast<TKC*>(m->GetRoutes())},
        {"Route Start/End", nullptr}};
    // Stops the test on a wrong count, since the loop takes six entries from the map and from the
    // list by index.
    ASSERT_EQ(form->MainMap->GetRegisteredCount(), 6);
    for (int32_t i = 0; i < 6; ++i) {
        const TKMOMRegisteredKMO* r = form->MainMap->GetRegistered(i);
        EXPECT_EQ(r->GetName(), layers[size_t(i)].first);
        EXPECT_EQ(r->GetRoot(), layers[size_t(i)].second) << r->GetName();
        EXPECT_TRUE(r->GetEnabled());
        // Layers 1, 3 and 4 (User Defined, GPS and Current Route) carry the id 1, the other three
        // 0.
        EXPECT_EQ(r->GetId(), (i == 1 || i == 3 || i == 4) ? 1 : 0) << r->GetName();
    }
    EXPECT_TRUE(form->MainMap->GetRegistered(5)->HasDrawCallback());
    const TKMapRect view = form->MainMap->GetViewRect();
    EXPECT_EQ(MapRectCenter(view), MapRectCenter(CountryExtent));
    // The view may be larger than the country, as long as it has the same centre and contains it.
    // Top is compared with >= because map coordinates grow upwards.
    EXPECT_TRUE(view.Left <= CountryExtent.Left && view.Right >= CountryExtent.Right &&
                view.Top >= CountryExtent.Top && view.Bottom <= CountryExtent.Bottom);
    TKDMOLayer* coast = CoastLayer(*control);
    ASSERT_NE(coast, nullptr);
    ASSERT_GT(coast->GetCount(), 0);
    EXPECT_GT(coast->GetItem(0)->AsContainer()->GetCount(), 0) << "cells of the view";
    EXPECT_GT(MapPixels(*form->MainMap, CoastBounds), 0);
    EXPECT_TRUE(control->MissingMapData.empty()) << control->MissingMapData;
    EXPECT_EQ(boxes.Count(), 0u);

    // A later load shows its progress in the gauge.
    GaugeValues.clear();
    form->MainMap->SetViewRect(CoastBounds, true, true);
    // The view change is carried out while events run, so the gauge can be judged only once
    // nothing is pending.
    EXPECT_TRUE(RunUntil([&] { return !form->MainMap->IsViewChangePending(); }, 3000));
    // Looks for a value above 0, because a gauge set back to 0 is logged as well and proves no
    // progress.
    EXPECT_NE(std::find_if(GaugeValues.begin(), GaugeValues.end(), [](int V) { return V > 0; }),
              GaugeValues.end())
        << testing::PrintToString(GaugeValues);
    CloseAndFree(form);
}

TEST(PDMainForm, ProgressMessagesShowInTheCaption)
{
    ProgramFolder folder;
    auto form = StartPadrel<TPDMainForm>();
    struct Case {
        int32_t Id;
        const char* Caption;
    };
    // The cases run in order on one window, so each begins with the caption left by the one
    // before. The ids 0 and -1 each take a shown message away. 1010 comes when the caption is
    // already clear, and shows only that this id puts no text there.
    const Case cases[] = {{1001, "Padrel 1.4 - Initializing Map Tools..."},
                          {0, "Padrel 1.4"},
                          {1005, "Padrel 1.4 - Searching..."},
                          {-1, "Padrel 1.4"},
                          {1010, "Padrel 1.4"}};
    for (const Case& c : cases) {
        // The 7 and the 50 appear in none of the expected captions.
        form->ShowProcessMessage(nullptr, c.Id, 7, 50);
        EXPECT_EQ(form->windowTitle().toStdString(), c.Caption) << c.Id;
    }
    // A search for the GPS receiver outlasts the messages of other work: what clears theirs
    // shows it again, until the GPS controller clears it.
    TKCGPSController* gps = TKCGPSController::Instance();
    const Case searching[] = {{601, "Padrel 1.4 - Searching for GPS......"},
                              {501, "Padrel 1.4 - Loading GeoReferenced Images......"},
                              {-1, "Padrel 1.4 - Searching for GPS......"},
                              {0, "Padrel 1.4 - Searching for GPS......"}};
    // Has to come before the loop: it makes the search the standing message, so that -1 and 0
    // bring its text back. In the cases above the same two ids gave the bare title.
    gps->StatusMessage(TKCGPSController::msgSearching);
    for (const Case& c : searching) {
        form->ShowProcessMessage(nullptr, c.Id, 0, 0);
        EXPECT_EQ(form->windowTitle().toStdString(), c.Caption) << c.Id;
    }
    gps->StatusMessage(TKCGPSController::msgCleared);
    EXPECT_EQ(form->windowTitle().toStdString(), "Padrel 1.4");
    // Found, it stands no longer than other messages.
    gps->StatusMessage(TKCGPSController::msgFound);
    EXPECT_EQ(form->windowTitle().toStdString(),
              "Padrel 1.4 - Found GPS. Looking for Active Route......");
    // The same -1 that could not remove the search text removes this one at once.
    form->ShowProcessMessage(nullptr, -1, 0, 0);
    EXPECT_EQ(form->windowTitle().toStdString(), "Padrel 1.4");
    form->ShowProcessProgress(nullptr, 40);
    EXPECT_EQ(form->MainGauge->value(), 40);
    EXPECT_EQ(form->MainGauge->height(), 2);
    EXPECT_EQ(form->minimumSize(), QSize(400, 400));
    CloseAndFree(form);
}

TEST(PDMainForm, TheFirstStartShowsOneSeaBeyondTheMapAndOnIt)
{
    // The sample map's sea (its relief sheets' and its sea polygons') is pale blue; the view
    // beyond the map's cells shows the "Sea" category, which the shipped scheme sets to it.
    SampleProgram folder;
    auto form = StartPadrel<TPDMainForm>();
    // Reads only the map's background colour: red 200, green 220, blue 235.
    EXPECT_EQ(form->MainMap->GetColorMapBckGnd(), RGB(0xC8, 0xDC, 0xEB));
    CloseAndFree(form);
}

TEST(PDMainForm, CloseSavesWhatChangedAndTheNextStartShowsIt)
{
    ProgramFolder folder;
    {
        // Written before any start. The last start below is expected to open on the view left by
        // the second close; in the first test, which does not write this value, the map opens on
        // the whole country.
        TRegistry user;
        user.OpenKey("\\Software\\Korvel Software\\Padrel\\1.00\\Defaults", true);
        user.WriteBool("Restore Map Startup", true);
    }
    // Read before the first start, so both later comparisons are with the tree as it was laid out.
    const TBytes tree = ReadFileBytes(folder.File("Padrel.ml"));
    auto form = StartPadrel<TPDMainForm>();
    CloseAndFree(form);
    // Nothing changed: no document written, the tree as it was; the scheme always.
    for (const char* file : {"Padrel.dat", "Padrel.fad", "Padrel.umd", "Padrel.gid",
                             "Padrel.gps", "Padrel.rou", "Padrel.imi"})
        EXPECT_FALSE(Exists(folder, file)) << file;
    EXPECT_EQ(ReadFileBytes(folder.File("Padrel.ml")), tree);
    EXPECT_TRUE(Exists(folder, "Padrel.SCH"));

    // An icon and a view of Taupo: only the user info is written.
    const TKMapRect taupo{27600000, 62000000, 28000000, 61700000};
    form = StartPadrel<TPDMainForm>();
    // The middle of the Taupo view: 27800000 lies halfway between 27600000 and 28000000, and
    // 61850000 halfway between 61700000 and 62000000.
    form->Control()->GetDataManager()->AddIcon({27800000, 61850000}, 1000, 3);
    form->MainMap->SetViewRect(taupo, true, true);
    // Read back from the map instead of using taupo, since the map may widen the rectangle to suit
    // the window's shape. The next start is compared with what was really shown.
    const TKMapRect shown = form->MainMap->GetViewRect();
    CloseAndFree(form);
    EXPECT_TRUE(Exists(folder, "Padrel.fad"));
    EXPECT_FALSE(Exists(folder, "Padrel.umd"));
    EXPECT_EQ(ReadFileBytes(folder.File("Padrel.ml")), tree);

    form = StartPadrel<TPDMainForm>();
    EXPECT_EQ(form->MainMap->GetViewRect(), shown);
    TKC* icons = form->Control()->GetDataManager()->GetIconPoints();
    // The icon is not directly below the root: the root holds one new folder, and the folder holds
    // the icon. The assertion guards the GetItem(0) calls that follow.
    ASSERT_EQ(icons->GetCount(), 1);
    EXPECT_EQ(icons->GetItem(0)->GetName(), NewIconsFolderName);
    EXPECT_EQ(icons->GetItem(0)->AsContainer()->GetCount(), 1);
    CloseAndFree(form);
}

TEST(PDMainForm, DamagedUserFilesAreNamedAndKeptByteForByte)
{
    ProgramFolder folder;
    // The zero and the bytes above 127 would give away a copy made through text, which could cut
    // or change them.
    const TBytes shapes = {'P', 'a', 'd', 'r', 0, 1, 2, 3, 0xFF, 0xFE, 'n', 'o', 't'};
    const TBytes info(100, 0x5A);
    WriteFileBytes(folder.File("Padrel.umd"), shapes);
    WriteFileBytes(folder.File("Padrel.fad"), info);
    MessageCatcher boxes;
    auto form = StartPadrel<TPDMainForm>();
    // The box may open after the start has returned, so events run until it is there. A failed
    // wait ends the test here, before Texts()[0] is read from an empty list.
    ASSERT_TRUE(RunUntil([&] { return boxes.Count() > 0; }, 3000));
    const std::string text = boxes.Texts()[0];
    EXPECT_NE(text.find("Padrel.umd"), std::string::npos) << text;
    EXPECT_NE(text.find("Padrel.fad"), std::string::npos) << text;
    // The program runs on with both roots empty; the damaged bytes are kept aside, so a new
    // icon and line are saved at close into fresh files, with nothing to ask.
    TPDManager* m = form->Control()->GetDataManager();
    EXPECT_EQ(m->GetUserMapObjs()->GetCount(), 0);
    m->AddIcon({27800000, 61850000}, 1000, 3);
    m->AddLine(2);
    // Drops the box of the start, so the count after the close covers the close alone.
    boxes.Clear();
    CloseAndFree(form);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : std::string());
    // The ending is added to the whole file name, so the damaged file and the fresh one stand side
    // by side.
    EXPECT_EQ(ReadFileBytes(folder.File("Padrel.umd.bad")), shapes);
    EXPECT_EQ(ReadFileBytes(folder.File("Padrel.fad.bad")), info);
    EXPECT_NE(ReadFileBytes(folder.File("Padrel.fad")), info) << "saved afresh";
    EXPECT_NE(ReadFileBytes(folder.File("Padrel.umd")), shapes) << "saved afresh";
}

TEST(PDMainForm, AFolderWithoutTheMapSaysWhatIsMissing)
{
    ProgramFolder folder;
    // Removed after the folder is laid out and before the start, so the start itself meets the
    // gap. The single box is expected to name both files.
    std::filesystem::remove(folder.File("Padrel.ml"));
    std::filesystem::remove(folder.File("Padrel.cme"));
    MessageCatcher boxes;
    auto form = StartPadrel<TPDMainForm>();
    ASSERT_TRUE(RunUntil([&] { return boxes.Count() > 0; }, 3000));
    const std::string text = boxes.Texts()[0];
    EXPECT_NE(text.find("Padrel.ml"), std::string::npos) << text;
    EXPECT_NE(text.find("Padrel.cme"), std::string::npos) << text;
    // The window stands, on the sea of the whole country.
    EXPECT_EQ(MapRectCenter(form->MainMap->GetViewRect()), MapRectCenter(CountryExtent));
    CloseAndFree(form);
}

TEST(PDMainForm, LeavingTheWindowHidesTheMapsHint)
{
    ProgramFolder folder;
    auto form = StartPadrel<TPDMainForm>();
    form->activateWindow();
    // The window has to be active first; otherwise showing the other one would take nothing away
    // from it, and there would be no leaving to react to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    THintWindow* hint = form->MainMap->GetHintWindow();
    ASSERT_NE(hint, nullptr);
    // Shown directly and not by hovering, so the test needs neither the mouse nor an object on the
    // map.
    hint->ActivateHint(TRect(10, 10, 120, 40), "Ruapehu");
    ASSERT_TRUE(hint->isVisible());
    // Without a parent it is a window of its own, so activating it deactivates the main window.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(RunUntil([&] { return !hint->isVisible(); }, 2000));
    CloseAndFree(form);
}

TEST(PDMainForm, TheFirstStartOpensThePreferencesOnce)
{
    ProgramFolder folder;
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(PadrelDefaultsKey, true));
        // With 0 stored here, IsFirstStart answers true for this key.
        reg.WriteInteger("First Start 1.1", 0);
    }
    // Made before the start, because the preferences open while StartPadrel is still running. Its
    // count runs on over both starts, so it must stay at 1 after the second.
    PreferencesCloser preferences;
    auto form = StartPadrel<TPDMainForm>();
    EXPECT_EQ(preferences.Shown, 1);
    // The first start itself has to change the stored mark, or the second would open the dialog
    // again.
    EXPECT_FALSE(IsFirstStart(PadrelDefaultsKey));
    CloseAndFree(form);

    form = StartPadrel<TPDMainForm>();
    EXPECT_EQ(preferences.Shown, 1) << "a second start opens no dialog";
    CloseAndFree(form);

    // With the window gone a notice waits in the queue again: no box opens over no window.
    PostUserNotice("Found after the close.");
    // Comparing the whole list also shows that no notice from earlier in the test was still
    // waiting.
    EXPECT_EQ(TakeUserNotices(), std::vector<std::string>{"Found after the close."});
}

// The idle work (ortho images, hover, cell release) runs between events: an error in it is shown
// in a box and kept in the event log, and the program goes on.
TEST(PDMainForm, AnErrorInTheIdleWorkIsShownLoggedAndTheProgramGoesOn)
{
    ProgramFolder folder;
    auto form = StartPadrel<FailingIdleForm>();
    auto* control = dynamic_cast<FailingIdleControl*>(form->Control());
    ASSERT_NE(control, nullptr);
    struct TBoxes {
        // The initialiser puts in an empty handler and keeps the one it replaces. With none set,
        // the error ends up in a message box, which is what this test counts. The destructor puts
        // the old handler back even when an assertion leaves the test early.
        TExceptionSink Saved = SetExceptionHandler({});
        ~TBoxes() { SetExceptionHandler(Saved); }
    } boxes;
    MessageCatcher answers;
    const std::string text = "The ortho image of Taupo could not be drawn.";
    // Set only once the start is over, so the failure strikes an idle pass of a running program
    // and not the start.
    control->IdleFailure = text;
    ASSERT_TRUE(RunUntil([&] { return answers.Count() == 1; }));
    EXPECT_EQ(answers.Texts()[0], text);
    const TStringList& events = TKEventlogManager::Instance()->GetEvents();
    // Guards the index Count() - 1 below. The error is looked for in the newest entry only.
    ASSERT_GT(events.Count(), 0);
    EXPECT_NE(events[events.Count() - 1].find(text), std::string::npos) << events[events.Count() - 1];
    // Still running: the idle passes go on, and so does the map.
    const int passes = control->IdlePasses;
    // The count was taken after the failing pass, so a higher one proves that a further pass has
    // begun.
    EXPECT_TRUE(RunUntil([&] { return control->IdlePasses > passes; }));
    const TKMapRect taupo{27600000, 62000000, 28000000, 61700000};
    form->MainMap->SetViewRect(taupo, true, true);
    EXPECT_TRUE(RunUntil([&] { return !form->MainMap->IsViewChangePending(); }));
    EXPECT_TRUE(form->isVisible());
    // Still the one box: the text was emptied as it was thrown, and the later passes and the view
    // change raised nothing new.
    EXPECT_EQ(answers.Count(), 1u);
    CloseAndFree(form);
}
