// The application control's commands on the started program: adding objects, route legs,
// comments, the split map, the clipboard, saving, the GPS, and the files they name.
#include "product/app/PDAppControl.h"

#include "appframework/control/KManagerClasses.h"
#include "appframework/dialogs/KMemoDlg.h"
#include "databrowser/treeview/KCTreeView.h"
#include "gps/GPSController.h"
#include "gps/GPSPlottedLine.h"
#include "gps/GPSUnits.h"
#include "gps/PDGPSPropertiesForm.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/records/SafeFile.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/system/SerialPort.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ColorDialog.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDMainForm.h"
#include "product/app/PDManager.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDUserInfo.h"
#include "product/data/PDUserMapObjs.h"
#include "product/forms/PDGenToolsForm.h"
#include "product/forms/PDOptionsForm.h"
#include "product/maps/PDGeoImages.h"
#include "routing/PDRouteClasses.h"
#include "tests/product/MapObjectPoints.h"
#include "tests/product/ProgramFolder.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sys/stat.h>

namespace {

// Runs Step on the modal memo dialog once it shows.
void OnTheMemo(std::function<void(TKMemoDlg&)> Step, std::unique_ptr<TKMemoDlg>& Dialog)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, Step, &Dialog] {
        if (Dialog && Dialog->Form()->isVisible()) {
            poll->stop();
            poll->deleteLater();
            Step(*Dialog);
        }
    });
    poll->start();
}

class CommandsStarted : public ::testing::Test {
protected:
    void SetUp() override
    {
        Form = StartPadrel<TPDMainForm>();
        Control = Form->Control();
        Map = Form->MainMap;
        Manager = Control->GetDataManager();
    }
    void TearDown() override
    {
        if (Form)
            CloseAndFree(Form);
    }
    TKMO* Selected() const
    {
        return Control->Selection->GetCount() == 1
                   ? Control->Selection->GetContainer(0)->GetMapObject()
                   : nullptr;
    }
    // Names a new icon "Saved anyway", puts a folder where the settings file belongs and
    // closes; answers the settings file's path.
    std::string CloseWithTheSettingsUnwritable()
    {
        Control->AddIcon();
        Selected()->SetName("Saved anyway");
        const std::string settings = Folder.Registry.UserFile();
        std::filesystem::remove(settings);
        std::filesystem::create_directory(settings);
        CloseAndFree(Form);
        return settings;
    }
    // Edits the comments of Line: the memo gets Text and OK (or Cancel).
    void EditCommentsTo(TKMO* Line, const std::string& Text, bool Ok = true)
    {
        OnTheMemo(
            [Text, Ok](TKMemoDlg& D) {
                if (Ok)
                    D.Memo->setPlainText(QString::fromStdString(Text));
                D.FindButton(Ok ? mrOk : mrCancel)->click();
            },
            Control->CommentsDialog);
        // The dialog is made on first use: the timer finds it once it shows.
        Control->EditComments(Line);
    }

    ProgramFolder Folder;
    std::unique_ptr<TPDMainForm> Form;
    TPDAppControl* Control = nullptr;
    TKMOIconMapper* Map = nullptr;
    TPDManager* Manager = nullptr;
};

} // namespace

TEST_F(CommandsStarted, AddCommandsMakeTheirObjectTheSelectionAndSetTheirMode)
{
    const TKMapPoint centre = MapRectCenter(Map->GetViewRect());
    struct Row {
        const char* Command;
        void (*Execute)(TPDAppControl&);
        const char* Folder;
        uint8_t Kind;
        uint8_t Mode;
    };
    const Row rows[] = {
        {"Add New Line", [](TPDAppControl& C) { C.AddLine(); }, NewLinesFolderName, 2, 1},
        {"Add New Shape", [](TPDAppControl& C) { C.AddShape(); }, NewLinesFolderName, 1, 1},
        {"Add New Text", [](TPDAppControl& C) { C.AddText(); }, NewTextFolderName, 6, 5},
        {"Add New Icon", [](TPDAppControl& C) { C.AddIcon(); }, NewIconsFolderName, 0, 5},
        {"Add New Route", [](TPDAppControl& C) { C.AddRouteLeg(); }, "Route Planner", 2, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Command);
        Control->SetInteractorMode(0);
        r.Execute(*Control);
        TKMO* made = Selected();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetOwner()->GetName(), r.Folder);
        EXPECT_EQ(Control->InteractorMode, r.Mode);
        if (r.Kind) {
            EXPECT_EQ(GetShapePartKind(made->GetMapData(), 1), r.Kind);
        }
    }
    // The text and the icon sit in the middle of the view.
    auto* icons = Manager->GetIconPoints()->GetItem(0)->AsContainer();
    auto* icon = dynamic_cast<TKMO*>(icons->GetItem(icons->GetCount() - 1));
    EXPECT_EQ(MapRectCenter(icon->GetExtent(false)), centre);
    EXPECT_EQ(MapRectWidth(icon->GetExtent(false)), 1000);
    // The routes root was empty: the new route has no point yet.
    EXPECT_TRUE(FirstPartPoints(Selected()).empty());
}

TEST_F(CommandsStarted, ExtendingStartsAtTheLastPointOfTheOneSelectedLine)
{
    Control->AddLine();
    TKMO* line = Selected();
    line->SetLineColor(0x123456);
    line->SetLineWidth(9);
    line->SetShow(false);
    for (TKMapPoint p : {TKMapPoint{27400000, 61900000}, TKMapPoint{27500000, 61950000}})
        static_cast<TKAdjustableMO*>(line)->AddPoint(p);
    Control->ExtendLine();
    TKMO* extension = Selected();
    ASSERT_NE(extension, line);
    EXPECT_EQ(FirstPartPoints(extension), (std::vector<TKMapPoint>{{27500000, 61950000}}));
    EXPECT_EQ(extension->GetLineColor(), TColor(0x123456));
    EXPECT_EQ(extension->GetLineWidth(), 9);
    EXPECT_TRUE(extension->GetShow());
    EXPECT_EQ(Control->InteractorMode, 1);

    // Two lines selected: a plain new line.
    Control->Selection->Select(line, false);
    Control->Selection->Select(extension, true);
    Control->ExtendLine();
    EXPECT_TRUE(FirstPartPoints(Selected()).empty());
    EXPECT_NE(Selected()->GetLineColor(), TColor(0x123456));
}

TEST_F(CommandsStarted, ANewRouteStartsWhereTheLastRouteEnds)
{
    Control->AddRouteLeg();
    auto* first = dynamic_cast<TPDRoute*>(Selected());
    ASSERT_NE(first, nullptr);
    first->AddPoint({27400000, 61900000});
    first->AddPoint({27450000, 61800000});
    Control->AddRouteLeg();
    EXPECT_EQ(FirstPartPoints(Selected()), (std::vector<TKMapPoint>{{27450000, 61800000}}));
    EXPECT_EQ(Selected()->GetOwner(), Manager->GetRoutes());
}

TEST_F(CommandsStarted, AnAddThatFailsIsToldAndLeavesTheBracketClosed)
{
    MessageCatcher answers;
    TKC* lines = Manager->GetNewLinesFolder();
    static const int code = 0;
    TKObserverManager::Instance()->RegisterObserver(
        this, lines,
        TKObserverCallback(&code,
                           [](TKObservedItem*, TKObservedItem*, int32_t) {
                               throw TKCException("The folder refused the new line.");
                           }),
        cfChildAdded, true);
    Control->SetInteractorMode(0);
    Control->AddLine();
    EXPECT_EQ(Manager->GetUserMapObjs()->GetUpdateCount(), 0);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Texts()[0], "The folder refused the new line.");
    EXPECT_EQ(Control->InteractorMode, 0);
    TKObserverManager::Instance()->DeregisterObserver(this, lines, TKObserverCallback(&code, {}));
}

TEST(PDAppControlRoutes, LegsJoinTheSegmentsOfOneRoadButTheLast)
{
    auto routes = NewItem<TPDRoutes>(nullptr, -1, "Route Planner");
    const auto seg = [](int32_t X) {
        return std::vector<TKMapPoint>{{X, 60000000}, {X + 10000, 60000000}};
    };
    struct Row {
        const char* Case;
        std::vector<std::string> Names;
        std::vector<std::string> Legs;
        std::vector<size_t> Points;
    };
    const Row rows[] = {
        {"three on one road", {"SH1", "SH1", "SH1"}, {"SH1", "SH1"}, {4, 2}},
        {"unnamed pieces stay apart",
         {"", "", "SH5"},
         {"Name unknown", "Name unknown", "SH5"},
         {2, 2, 2}},
        {"roads change", {"SH1", "SH1", "SH5", "SH5", "SH5"}, {"SH1", "SH5", "SH5"}, {4, 4, 2}},
        {"one piece", {"Main Street"}, {"Main Street"}, {2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Case);
        routes->Clear();
        std::vector<std::vector<TKMapPoint>> segments;
        for (size_t i = 0; i < r.Names.size(); ++i)
            segments.push_back(seg(27000000 + int32_t(i) * 10000));
        AddRouteLegs(routes.get(), r.Names, segments);
        ASSERT_EQ(routes->GetCount(), int32_t(r.Legs.size()));
        for (size_t i = 0; i < r.Legs.size(); ++i) {
            auto* leg = dynamic_cast<TPDRoute*>(routes->GetItem(int32_t(i)));
            EXPECT_EQ(leg->GetRouteName(), r.Legs[i]);
            EXPECT_EQ(leg->GetPoints().size(), r.Points[i]);
            EXPECT_EQ(leg->GetName().substr(0, r.Legs[i].size() + 11), r.Legs[i] + " [Distance ");
            EXPECT_EQ(leg->GetUpdateCount(), 0);
        }
    }
}

TEST_F(CommandsStarted, CommentsAreWrittenWholeAndNumberedOnlyOnceWritten)
{
    MessageCatcher answers;
    Control->AddLine();
    auto* line = dynamic_cast<TPDPolyMapObj*>(Selected());
    line->SetName("Fence");
    std::string folder;
    Control->GetCommentsFolder(folder);

    // A first OK makes file 0 and numbers the line.
    EditCommentsTo(line, "Gate at the top.\nKeep shut.");
    EXPECT_EQ(Control->CommentsDialog->Form()->windowTitle().toStdString(),
              "Attached Comments: Fence");
    ASSERT_EQ(line->GetCommentsID(), 0);
    EXPECT_EQ(FileBytes(folder + "PDUMOComments0.txt"), "Gate at the top.\r\nKeep shut.\r\n");

    // A long file comes in whole and goes back whole.
    std::string many;
    for (int i = 0; i < 6000; ++i)
        many += "Line " + std::to_string(i) + "\r\n";
    ASSERT_EQ(SaveBufferToFile(folder + "PDUMOComments0.txt", many.data(), many.size()), "");
    int32_t lines = 0;
    OnTheMemo(
        [&lines](TKMemoDlg& D) {
            lines = D.Memo->blockCount();
            D.FindButton(mrOk)->click();
        },
        Control->CommentsDialog);
    Control->EditComments(line);
    EXPECT_GE(lines, 6000);
    EXPECT_EQ(FileBytes(folder + "PDUMOComments0.txt"), many);

    // Beyond the size the memo edits, the file is refused and left as it is.
    std::string huge(MaxCommentsFileSize + 1, 'x');
    ASSERT_EQ(SaveBufferToFile(folder + "PDUMOComments0.txt", huge.data(), huge.size()), "");
    answers.Clear();
    Control->EditComments(line);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_NE(answers.Texts()[0].find("too large"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(folder + "PDUMOComments0.txt"), huge.size());

    // A second line whose file cannot be written keeps no number and leaves no file.
    Control->AddLine();
    auto* second = dynamic_cast<TPDPolyMapObj*>(Selected());
    SetFileWriteFunc([](int, const void*, size_t) -> long {
        errno = ENOSPC;
        return -1;
    });
    answers.Clear();
    EditCommentsTo(second, "Lost?");
    SetFileWriteFunc(nullptr);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_NE(answers.Texts()[0].find("could not be written"), std::string::npos);
    EXPECT_EQ(second->GetCommentsID(), -1);
    EXPECT_FALSE(std::filesystem::exists(folder + "PDUMOComments1.txt"));
    // Cancel changes nothing either.
    EditCommentsTo(second, "Not kept", false);
    EXPECT_EQ(second->GetCommentsID(), -1);
    // Once it can be written the next free number is taken.
    EditCommentsTo(second, "Kept");
    EXPECT_EQ(second->GetCommentsID(), 1);
    EXPECT_EQ(FileBytes(folder + "PDUMOComments1.txt"), "Kept\r\n");

    // The user-object page's button follows after a Cancel and after a failed write too.
    Control->FormControler->ShowGeneralToolsPage(gtpUserObjects);
    TPDGenToolsForm* tools = Control->FormControler->GenToolsForm.get();
    ASSERT_TRUE(tools && tools->UMOTree);
    tools->UMOTree->SelectItem(second, true, false);
    ASSERT_EQ(tools->UMOCommentsBtn->text(), "Edit Comments...");
    second->SetCommentsID(-1);
    EditCommentsTo(second, "Not kept", false);
    EXPECT_EQ(tools->UMOCommentsBtn->text(), "Attach Comments...");
    second->SetCommentsID(1);
    SetFileWriteFunc([](int, const void*, size_t) -> long {
        errno = ENOSPC;
        return -1;
    });
    EditCommentsTo(second, "Lost again");
    SetFileWriteFunc(nullptr);
    EXPECT_EQ(tools->UMOCommentsBtn->text(), "Edit Comments...");
}

TEST_F(CommandsStarted, ANewCommentsFileNeverTakesTheNumberOfALineWhoseFileIsLost)
{
    std::string folder;
    Control->GetCommentsFolder(folder);
    Control->AddLine();
    auto* lost = dynamic_cast<TPDPolyMapObj*>(Selected());
    // Its file went missing (removed by hand, or never carried across).
    lost->SetCommentsID(0);
    Control->AddLine();
    auto* line = dynamic_cast<TPDPolyMapObj*>(Selected());

    EditCommentsTo(line, "Mine alone.");
    ASSERT_EQ(line->GetCommentsID(), 1);
    EXPECT_EQ(FileBytes(folder + "PDUMOComments1.txt"), "Mine alone.\r\n");
    // The first line still shows nothing of the second's.
    EXPECT_FALSE(std::filesystem::exists(folder + "PDUMOComments0.txt"));
}

TEST_F(CommandsStarted, CommentAndSchemeFilesAreNamedInTheirFolders)
{
    std::string name;
    Control->GetCommentsFileName(12, name);
    EXPECT_EQ(name, Folder.Path() + "UMOComments/PDUMOComments12.txt");
    int32_t number = -1;
    Control->NewCommentsFile(number, name);
    EXPECT_EQ(number, 0);
    std::ofstream(name) << "x";
    std::ofstream(Folder.Path() + "UMOComments/PDUMOComments2.txt") << "x";
    Control->NewCommentsFile(number, name);
    EXPECT_EQ(number, 1);

    std::filesystem::create_directories(Folder.Path() + "Schemes/Old.SCH");
    for (const char* f : {"Winter.SCH", "autumn.sch", "Notes.txt"})
        std::ofstream(Folder.Path() + "Schemes/" + f) << "x";
    TStringList schemes;
    Control->ListSchemes(schemes);
    ASSERT_EQ(schemes.Count(), 2);
    EXPECT_EQ(schemes[0], "autumn");
    EXPECT_EQ(schemes[1], "Winter");
}

TEST_F(CommandsStarted, TheSplitMapToggledTwiceLeavesTheWindowAsBefore)
{
    Form->resize(900, 600);
    ASSERT_TRUE(RunUntil([&] { return Map->width() > 800; }));
    const QRect window = Form->geometry(), map = Map->geometry();
    QWidget* holder = Map->parentWidget();
    Control->ToggleSplitMap();
    ASSERT_TRUE(Control->HasSplitMap());
    ASSERT_TRUE(RunUntil(
        [&] { return Control->SplitMap->isVisible() && Control->SplitMap->width() > 300; }));
    EXPECT_NEAR(Control->SplitMap->width(), 450, 10);
    // The same place: the split map fits the view to its own shape.
    const auto sameCentre = [&] {
        const TKMapPoint a = MapRectCenter(Control->SplitMap->GetViewRect());
        const TKMapPoint b = MapRectCenter(Map->GetViewRect());
        return std::abs(a.x - b.x) <= 2 && std::abs(a.y - b.y) <= 2;
    };
    EXPECT_TRUE(sameCentre());
    EXPECT_EQ(Control->SplitMap->GetRegisteredCount(), 6);
    EXPECT_TRUE(RunUntil([&] { return !Control->SplitMap->IsViewChangePending(); }));
    // Aligning after the main map moved.
    Map->SetViewRect(CoastBounds, true, true);
    EXPECT_FALSE(sameCentre());
    Control->AlignSplitMap();
    EXPECT_TRUE(sameCentre());
    // A narrow window keeps room for the main map.
    Form->resize(480, 600);
    ASSERT_TRUE(RunUntil([&] { return Form->width() < 600; }));
    EXPECT_GE(Map->width(), 150);

    Form->resize(window.size());
    Control->ToggleSplitMap();
    EXPECT_FALSE(Control->HasSplitMap());
    EXPECT_EQ(Form->findChild<QSplitter*>("SplitSplitter"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Map->geometry() == map; }));
    EXPECT_EQ(Form->geometry(), window);
    EXPECT_EQ(Map->parentWidget(), holder);
    EXPECT_TRUE(Map->isVisible());
}

TEST_F(CommandsStarted, TheCopiedMapHasTheMapsPixels)
{
    MessageCatcher answers;
    Map->SetViewRect(CoastBounds, true, true);
    ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
    const QImage shown = Map->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Control->CopyMapExecute();
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Texts()[0], "Map successfully copied to the clipboard.");
    const QImage copied =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), Map->size());
    EXPECT_TRUE(Control->ClipboardHoldsOwnBitmap());
    // The map's own picture: the line across the data, the sea around it.
    int differing = 0;
    for (int y = 0; y < copied.height(); ++y)
        for (int x = 0; x < copied.width(); ++x)
            differing += copied.pixel(x, y) != shown.pixel(x, y);
    EXPECT_EQ(differing, 0);
    QGuiApplication::clipboard()->clear();
}

TEST_F(CommandsStarted, SavingTheUserObjectsWritesTheirFileNow)
{
    const std::string file = Folder.File("Padrel.umd");
    const std::string before = FileBytes(file);
    Control->AddLine();
    Selected()->SetName("Saved now");
    Control->SaveUserData();
    const std::string after = FileBytes(file);
    EXPECT_NE(after, before);
    EXPECT_NE(after.find("Saved now"), std::string::npos);
}

TEST_F(CommandsStarted, ASaveThatFailsSaysSoAtOnceNamingTheFile)
{
    const std::string file = Folder.File("Padrel.umd");
    const std::string before = FileBytes(file);
    Control->AddLine();
    MessageCatcher answers;
    SetFileWriteFunc([](int, const void*, size_t) -> long {
        errno = EACCES;
        return -1;
    });
    Control->SaveUserData();
    SetFileWriteFunc(nullptr);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Texts()[0].rfind("Your objects could not be saved to \"" + file + "\": ", 0),
              0u)
        << answers.Texts()[0];
    EXPECT_EQ(FileBytes(file), before);
    // Once the file can be written the same command saves in silence.
    answers.Clear();
    Control->SaveUserData();
    EXPECT_EQ(answers.Count(), 0u);
    EXPECT_NE(FileBytes(file), before);
}

// The start said the shapes file could not be read and will not be saved over: a save the
// user asks for says the same instead of passing in silence.
TEST_F(CommandsStarted, ASaveOfAFileThatIsNotSavedOverSaysWhy)
{
    const std::string file = Folder.File("Padrel.umd");
    CloseAndFree(Form);
    // A folder where the file is can be neither read nor kept aside.
    std::filesystem::remove(file);
    ASSERT_TRUE(std::filesystem::create_directory(file));
    {
        MessageCatcher startup;
        Form = StartPadrel<TPDMainForm>();
        ASSERT_TRUE(RunUntil([&] { return startup.Count() >= 1; }));
    }
    Control = Form->Control();
    Control->AddLine();
    MessageCatcher answers;
    Control->SaveUserData();
    // Expected, not asserted: the close below must still be answered.
    EXPECT_EQ(answers.Texts(),
              std::vector<std::string>{"Your objects could not be saved to \"" + file +
                                       "\": The data file " + file +
                                       " could not be read and not be kept aside; it is not "
                                       "saved over."});
    EXPECT_TRUE(std::filesystem::is_directory(file));
    MessageCatcher atTheClose(QMessageBox::Discard);
    CloseAndFree(Form);
}

TEST_F(CommandsStarted, AnIconAddedIsThereAfterTheProgramStartsAgain)
{
    Control->AddIcon();
    TKMO* icon = Selected();
    ASSERT_NE(icon, nullptr);
    icon->SetName("Camp");
    const TKMapRect where = icon->GetExtent(false);
    CloseAndFree(Form);

    Form = StartPadrel<TPDMainForm>();
    TKC* icons = Form->Control()->GetDataManager()->GetIconPoints();
    TKMO* found = nullptr;
    for (int32_t i = 0; i < icons->GetCount(); ++i)
        if (TKC* folder = icons->GetItem(i)->AsContainer())
            for (int32_t k = 0; k < folder->GetCount(); ++k)
                if (folder->GetItem(k)->GetName() == "Camp")
                    found = dynamic_cast<TKMO*>(folder->GetItem(k));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetExtent(false), where);
}

// A folder's record holds at most 65,535 children: the add that would pass it goes into a
// second folder of the same name, so the save and the next start keep every icon.
TEST_F(CommandsStarted, AFullIconFolderGivesWayToANewOneAndEveryIconIsKept)
{
    TKC* icons = Manager->GetIconPoints();
    // One update bracket, as a long import would hold it.
    icons->BeginUpdate();
    for (size_t i = 0; i < MaxBufCount; ++i)
        Manager->AddIcon({26000000 + int32_t(i % 1000) * 100, 60000000 + int32_t(i / 1000) * 100},
                         1000, 3);
    icons->EndUpdate();
    ASSERT_EQ(Manager->GetNewIconsFolder()->GetName(), "New User Defined Icons (2)");
    Control->AddIcon();
    TKMO* last = Selected();
    ASSERT_NE(last, nullptr);
    last->SetName("Past the limit");
    EXPECT_EQ(last->GetOwner()->GetName(), "New User Defined Icons (2)");
    MessageCatcher answers;
    Control->SaveUserData();
    EXPECT_EQ(answers.Count(), 0u) << (answers.Count() ? answers.Texts()[0] : "");
    CloseAndFree(Form);

    Form = StartPadrel<TPDMainForm>();
    icons = Form->Control()->GetDataManager()->GetIconPoints();
    std::map<std::string, int32_t> counts;
    for (int32_t i = 0; i < icons->GetCount(); ++i)
        if (TKC* folder = icons->GetItem(i)->AsContainer())
            counts[folder->GetName()] = folder->GetCount();
    EXPECT_EQ(counts["New User Defined Icons"], int32_t(MaxBufCount));
    EXPECT_EQ(counts["New User Defined Icons (2)"], 1);
    EXPECT_NE(icons->FindByName("Past the limit", true, true), nullptr);
}

// A settings file that cannot be written at close is reported once, naming it and why; the
// close goes on and the user's data is saved.
TEST_F(CommandsStarted, ASettingsFileThatCannotBeWrittenIsReportedAndTheCloseGoesOn)
{
    MessageCatcher answers;
    const std::string settings = CloseWithTheSettingsUnwritable();
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Texts()[0], "Your settings could not be saved to \"" + settings +
                                      "\" (a folder stands where the file belongs): the "
                                      "changes of this session are not kept.");
    EXPECT_NE(FileBytes(Folder.File("Padrel.fad")).find("Saved anyway"), std::string::npos);
    std::filesystem::remove(settings);
}

// The same with a colour chosen in the Preferences this session, so the colour dialog's custom
// colours are written at close too: still one report, the close goes on, the data is saved.
TEST_F(CommandsStarted, ASettingsFileThatCannotBeWrittenAfterAColourWasChosenStillCloses)
{
    WhenShown<QDialog>([](QDialog* Shown) {
        auto* Options = dynamic_cast<TPDOptionsForm*>(Shown);
        ASSERT_NE(Options, nullptr);
        WhenShown<QColorDialog>([](QColorDialog* Dialog) {
            Dialog->setCurrentColor(QColor(200, 30, 40));
            Dialog->accept();
        });
        Options->ChangeMapGridColor();
        QTest::mouseClick(Options->OKBtn, Qt::LeftButton);
    });
    Control->FormControler->ShowOptions();
    ASSERT_EQ(Control->GetColorDialog()->CustomColors.Count(), 16);
    EXPECT_EQ(Control->MainMap->GetColorGrid(), RGB(200, 30, 40));

    MessageCatcher answers;
    const std::string settings = CloseWithTheSettingsUnwritable();
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(
        answers.Texts()[0].rfind("Your settings could not be saved to \"" + settings + "\"", 0), 0u)
        << answers.Texts()[0];
    EXPECT_NE(FileBytes(Folder.File("Padrel.fad")).find("Saved anyway"), std::string::npos);
    std::filesystem::remove(settings);
}

// A command that fails with an error nobody handled, clicked on the toolbar: the user is told
// what went wrong, the event log keeps it, and the program goes on taking commands.
TEST_F(CommandsStarted, ACommandThatFailsIsShownAndTheProgramGoesOn)
{
    const TExceptionSink Saved = SetExceptionHandler({});
    QToolBar* bar = Form->findChild<QToolBar*>("ToolBar");
    ASSERT_NE(bar, nullptr);
    bar->show();
    int runs = 0;
    QAction* failing = bar->addAction("Fail", [&runs] {
        ++runs;
        throw TKCException("The folder refused the new line.");
    });
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(failing));
    ASSERT_NE(button, nullptr);
    MessageCatcher answers;
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return answers.Count() == 1; }));
    EXPECT_EQ(answers.Texts()[0], "The folder refused the new line.");
    const TStringList& events = TKEventlogManager::Instance()->GetEvents();
    ASSERT_GT(events.Count(), 0);
    EXPECT_NE(events[events.Count() - 1].find("The folder refused the new line."),
              std::string::npos);

    // Still running: the same button again, and another command after it.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return answers.Count() == 2; }));
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(Form->isVisible());
    Control->AddIcon();
    ASSERT_NE(Selected(), nullptr);
    SetExceptionHandler(Saved);
}

// A step of the close before the save fails (letting go of the selection): the user is told,
// the event log keeps it, and the new icon is still saved as the program ends.
TEST_F(CommandsStarted, ACloseStepThatFailsIsSaidAndTheDocumentsAreStillSaved)
{
    struct TBoxes {
        TExceptionSink Saved = SetExceptionHandler({});
        ~TBoxes() { SetExceptionHandler(Saved); }
    } boxes;
    Control->AddIcon();
    Selected()->SetName("Saved anyway");
    Control->Selection->SetOnChange([](TMOSelObjContainers*) {
        throw TKCException("The icon's properties could not be let go.");
    });
    MessageCatcher answers;
    EXPECT_TRUE(Form->close());
    EXPECT_FALSE(Form->isVisible());
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Texts()[0], "The icon's properties could not be let go.");
    const TStringList& events = TKEventlogManager::Instance()->GetEvents();
    ASSERT_GT(events.Count(), 0);
    EXPECT_NE(events[events.Count() - 1].find("The icon's properties could not be let go."),
              std::string::npos);
    Form.reset();
    EXPECT_NE(FileBytes(Folder.File("Padrel.fad")).find("Saved anyway"), std::string::npos);
}

TEST_F(CommandsStarted, ImagesWithoutGeoImagesTellWhereToGetThem)
{
    MessageCatcher answers;
    ASSERT_EQ(Manager->GetGeoImages()->GetCount(), 0);
    Control->ImagesExecute();
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Texts()[0], "You do not have OrthoImages installed. Please see the "
                                  "Preferences (F10) section to install OrthoImages.");
}

TEST_F(CommandsStarted, GPSMakesOneUnitAndOnlyShowsItOnceActive)
{
    MessageCatcher answers(QMessageBox::Yes);
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    SetSerialDevicePath(0, pty.SlavePath());
    Control->GPSExecute();
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Texts()[0], "Do you want to try and automatically connect to a GPS unit?");
    TPDGPSPoints* units = Manager->GetGPSUnits();
    ASSERT_EQ(units->GetCount(), 1);
    auto* unit = dynamic_cast<TPDGPSPoint*>(units->GetItem(0));
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(unit->GetStayOnScreen());
    EXPECT_TRUE(unit->IsActive() || unit->IsWaiting());
    TPDGPSPropertiesForm* form = Control->FormControler->GPSPropertiesForm.get();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->GetUnit(), unit);
    EXPECT_EQ(form->ActivePage(), "GPSBehaviour");

    // Again, with the unit already on: no question, no second unit.
    form->hide();
    answers.Clear();
    Control->GPSExecute();
    EXPECT_EQ(answers.Count(), 0u);
    EXPECT_EQ(units->GetCount(), 1);
    EXPECT_TRUE(form->isVisible());
    unit->SetActive(false);
}

// A port set to what is not a serial device is named with why, and the unit offers to connect
// again instead of a "Disconnect" that waits for nothing.
TEST_F(CommandsStarted, APortThatIsNoSerialDeviceIsNamedAndTheUnitStaysOff)
{
    TempDir dir;
    const std::string plain = dir.File("plain.txt");
    std::ofstream(plain) << "not a receiver";
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string Device;
        const char* Why;
    } rows[] = {
        {plain, " is not a serial device"},
        {"/dev/zero", " is not a serial device"},
        {fifo, " is not a serial device"},
        {dir.Path().string(), " is not a serial device"},
        {dir.File("missing"), ": No such file or directory"},
    };
    TKCGPSController* controller = TKCGPSController::Instance();
    std::vector<std::string> told;
    controller->OnOpenProblem = [&told](const std::string& Text) { told.push_back(Text); };
    auto* unit = dynamic_cast<TPDGPSPoint*>(
        Manager->GetGPSUnits()->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
    ASSERT_NE(unit, nullptr);
    unit->SetAutoDetect(false);
    unit->SetPort(cnCOM1);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Device);
        SetSerialDevicePath(0, r.Device);
        told.clear();
        unit->SetActive(true);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind("The GPS receiver could not be connected:\nCOM1: ", 0), 0u)
            << told[0];
        EXPECT_NE(told[0].find(r.Device), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(r.Why), std::string::npos) << told[0];
        EXPECT_FALSE(unit->IsActive() || unit->IsWaiting());
    }
    controller->OnOpenProblem = nullptr;
}

namespace {

// The pixels of the live position's marker (pure red and yellow) that the screen shows within
// 20 pixels of the map point At.
int MarkerPixelsShown(QWidget& Window, TKMOMapper& Map, const TKMapPoint& At)
{
    TPoint p{0, 0};
    Map.MapToScreen(At, p);
    const QPoint corner = Map.mapTo(&Window, QPoint(p.X - 20, p.Y - 20));
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(Window.winId(), corner.x(), corner.y(), 41, 41)
                             .toImage();
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y) & 0xFFFFFF;
            n += c == 0xFF0000 || c == 0xFFFF00;
        }
    return n;
}

} // namespace

// "Disconnect" takes the live position's marker off the map at once, not at whatever redraws
// the map next.
TEST_F(CommandsStarted, TheMarkerLeavesTheMapAtOnceOnDisconnect)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    SetSerialDevicePath(0, pty.SlavePath());
    Map->SetViewRect({26500000, 60050000, 26700000, 59900000}, true, true);
    ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
    auto* unit = dynamic_cast<TPDGPSPoint*>(
        Manager->GetGPSUnits()->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
    ASSERT_NE(unit, nullptr);
    unit->SetAutoDetect(false);
    TPDGPSPropertiesForm* form = Control->FormControler->GetGPSPropertiesForm();
    form->ShowGPSPoint(unit, TPDGPSPropertiesForm::pfBehaviour, false);
    QTest::mouseClick(form->ConnectBtn, Qt::LeftButton);
    ASSERT_TRUE(unit->IsWaiting());
    ASSERT_TRUE(
        pty.Write("$GNGGA,120010.00,4117.1900,S,17446.5720,E,1,09,0.92,15.0,M,19.6,M,,*6E\r\n"));
    ASSERT_TRUE(RunUntil([&] { return unit->IsActive() && !Map->IsViewChangePending(); }));
    const TKMapPoint at = MapRectCenter(unit->GetExtent(false));
    // The GPS window moved off the marker, as a user would, where a window manager placed it
    // over the map's middle.
    TPoint p{0, 0};
    Map->MapToScreen(at, p);
    const QRect spot(Map->mapToGlobal(QPoint(p.X - 20, p.Y - 20)), QSize(41, 41));
    if (form->frameGeometry().intersects(spot)) {
        const int left = spot.left() - form->frameGeometry().width() - 10;
        form->move(left >= 0 ? left : spot.right() + 10, form->frameGeometry().top());
    }
    ASSERT_TRUE(RunUntil([&] { return !form->frameGeometry().intersects(spot); }));
    int marked = 0;
    ASSERT_TRUE(RunUntil([&] { return (marked = MarkerPixelsShown(*Form, *Map, at)) > 100; }))
        << "no marker shown";

    // Whatever paint was still due has come: the marker stays until something draws the map.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_GT(MarkerPixelsShown(*Form, *Map, at), 100);

    QTest::mouseClick(form->ConnectBtn, Qt::LeftButton);
    ASSERT_FALSE(unit->IsActive() || unit->IsWaiting());
    QCoreApplication::processEvents();
    const int shown = MarkerPixelsShown(*Form, *Map, at);
    // The map there as it is drawn afresh.
    Map->repaint();
    const int map = MarkerPixelsShown(*Form, *Map, at);
    EXPECT_LT(map, marked - 100);
    EXPECT_EQ(shown, map) << "the marker stayed";
    form->ShowGPSPoint(nullptr, 0, false);
}

TEST_F(CommandsStarted, AReceiverLogMovesTheLivePositionAndGrowsTheTrack)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    SetSerialDevicePath(0, pty.SlavePath());
    // Wellington, where the log drives.
    Map->SetViewRect({26500000, 60050000, 26700000, 59900000}, true, true);
    ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
    auto* unit = dynamic_cast<TPDGPSPoint*>(
        Manager->GetGPSUnits()->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
    ASSERT_NE(unit, nullptr);
    unit->SetAutoDetect(false);
    unit->SetPort(cnCOM1);
    unit->SetPortBaud(4800);
    unit->SetSensitivity(0.5);
    unit->SetRecording(true);
    MessageCatcher answers(QMessageBox::Yes);
    Control->GPSExecute();
    ASSERT_TRUE(unit->IsActive() || unit->IsWaiting());

    std::ifstream in(std::filesystem::path(PADREL_TEST_DATA) / "gps" / "drive.nmea",
                     std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(log.empty());
    std::vector<TKMapPoint> seen;
    std::string_view rest = log;
    while (!rest.empty()) {
        const size_t cut = std::min<size_t>(rest.find('\n') + 1, rest.size());
        // A fix: wait for the unit to take it.
        const std::string_view line = rest.substr(0, cut);
        ASSERT_TRUE(pty.Write(line));
        rest.remove_prefix(cut);
        const TKMapPoint last = unit->LastPosition();
        if (line.find("GGA,") != std::string_view::npos &&
            line.find(",S,") != std::string_view::npos)
            RunUntil([&] { return unit->LastPosition() != last; }, 1000);
        if (seen.empty() || seen.back() != unit->LastPosition())
            seen.push_back(unit->LastPosition());
    }
    ASSERT_GE(seen.size(), 5u);
    // Every fix lies in the view, on the main map.
    EXPECT_TRUE(PointInMapRect(Map->GetViewRect(), seen.back(), true));
    ASSERT_NE(unit->CurrentTrack(), nullptr);
    EXPECT_GE(unit->CurrentTrack()->VertexCount(), 3);
    unit->SetActive(false);
}
