// The General Tools window over real roots, a real map view and selection, the image-backed
// printer and the shipped tides file, driven by real mouse events on the offscreen platform.

#include "product/forms/PDGenToolsForm.h"

#include "appframework/control/KActionControler.h"
#include "appframework/paint/KPanelHost.h"
#include "appframework/paint/PaintPanel.h"
#include "appframework/settingspanel/KCSettingsPanel.h"
#include "databrowser/editor/KCEditor.h"
#include "databrowser/treeview/KCTreeView.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/objects/KDrawContext.h"
#include "mapengine/print/KMapPrintPrevManager.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/core/QtText.h"
#include "platform/system/UserNotices.h"
#include "platform/widgets/MenuItems.h"
#include "platform/widgets/MessageDialogs.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDPositions.h"
#include "product/data/PDDiary.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDUserInfo.h"
#include "product/data/PDUserMapObjs.h"
#include "product/forms/PDFolderPropertiesDialog.h"
#include "routing/PDRouteClasses.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/mapengine/PrintFixture.h"
#include "tests/mapengine/ScriptedFileDialogs.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/ImagePrinter.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/TempDir.h"
#include "tides/KCAbsPort.h"
#include "tides/KCMoonTidePanel.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// An A4 sheet at 300 dots per inch: 210 mm / 25.4 * 300 is about 2480 across. Offsets of 50 on
// both sides leave a printable 2480 - 100 = 2380 by 3508 - 100 = 3408.
const TPrinterGeometry A4Sheet{2480, 3508, 50, 50, 2380, 3408, 300, 300};
const char* const RouteNames[] = {"ROUTECONFIG", "ROUTETOCLIPBOARD", "ROUTECLEAR", "ROUTEADD"};

// Converts degrees to grid metres and then to map units of a tenth of a metre, rounding to the
// nearest. A position that cannot be converted is recorded as a failure, but the caller still gets
// a point back.
TKMapPoint GridPoint(double Latitude, double Longitude)
{
    double e = 0, n = 0;
    EXPECT_TRUE(LatLongToNZMG(e, n, Latitude, Longitude));
    return {int32_t(std::lround(e * 10)), int32_t(std::lround(n * 10))};
}

// Waits for Condition, with a bound generous enough for a busy machine.
template <class F> bool Becomes(F Condition)
{
    // qWaitFor keeps events flowing and returns as soon as the condition holds, so the 20 seconds
    // are spent only when a test is about to fail.
    return QTest::qWaitFor(Condition, 20000);
}

// Supplies the data roots, map view, selection and printer that the tools window is linked to, but
// leaves the window itself unbuilt. A test can thus change Links first, for example to point
// DataFolder at a temporary folder, and then call Make or ShowPage. Once the window exists,
// changes go through Form->GetLinks().
class GenToolsTest : public MapObjectTest {
public:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        Sheet = std::make_unique<TImagePrinter>(A4Sheet);
        Ports = NewItem<TKCPortsRoot>(nullptr, 0, "Port Data");
        Info = NewItem<TPDUserInfo>(nullptr, 2, "User Info");
        Objs = NewItem<TPDUserMapObjs>(nullptr, 1, "Shapes & Text");
        Routes = NewItem<TPDRoutes>(nullptr, 3, "Route Planner");
        // A route page built with some of these names missing fails, so the fixture registers the
        // full set.
        for (const char* name : RouteNames)
            Actions.AddNewAction(QKeySequence(), name, "", "", name, -1, akPlain, true, name,
                                 nullptr, nullptr);

        Top.resize(420, 320);
        View = new TKMOMapper(&Top);
        View->SetBounds(0, 0, 400, 300);
        View->ConnectAppControl(Host);
        View->SetColorMapBckGnd(clWhite);
        View->SetBuffered(true);
        // Registering the user objects as a layer makes the view, and so the printed map, draw the
        // lines that tests add.
        View->RegisterLayer(Objs.get(), "User", 1, false, false, nullptr, true, 2);
        Top.move(20, 20);
        Top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Top));
        View->SetViewRect(HomeView, true, false);
        Sel.SetMapper(View);

        Links.MainMap = View;
        Links.Selection = &Sel;
        Links.Host = &Host;
        Links.DataFolder = PADREL_PROGRAM_DIR;
        Links.PortsRoot = Ports.get();
        Links.IconPoints = Info->GetIconPoints();
        Links.UserMapObjs = Objs.get();
        Links.Diary = Info->GetDiary();
        Links.Routes = Routes.get();
        Links.Actions = &Actions;
        // The callbacks stand in for the main program. Centring really moves the view, while
        // comment edits and file launches are just recorded. They capture the fixture, so
        // ResultAction and OpenError are read at the time of the call and a test may change them
        // between clicks.
        Links.CentreOnPosition = [this](const std::string& Text, int32_t Zoom) {
            CentreOnPosition(View, Text, 0, Zoom, false);
        };
        Links.SearchResultAction = [this] { return ResultAction; };
        Links.EditComments = [this](TKMO* O) { Commented.push_back(O); };
        Links.OpenFile = [this](const std::string& F, std::string& Error) {
            Opened.push_back(F);
            Error = OpenError;
        };
    }
    void TearDown() override
    {
        // The order follows who points at whom. The form goes first, since its links reach
        // everything else, then the selection lets go of its objects. The view is deleted by hand
        // rather than left to Top, because Top outlives this method and the view would otherwise
        // still hold the user objects layer after Objs is gone.
        Form.reset();
        Sel.Clear();
        delete View;
        Routes.reset();
        Objs.reset();
        Info.reset();
        Ports.reset();
        Sheet.reset();
        MapObjectTest::TearDown();
    }

    TPDGenToolsForm& Make()
    {
        // The new form is constructed before the assignment destroys an earlier one, so for a
        // moment both exist. Tests that loop over forms reset Form at the end of each round to
        // avoid that.
        Form = std::make_unique<TPDGenToolsForm>(Links, &Top);
        return *Form;
    }
    // Builds Page, shows it and waits for the window.
    void ShowPage(int32_t Page)
    {
        // An existing form is reused, so changes made to Links after it was built are not picked
        // up here. A failed ASSERT leaves just this helper, and the calling test carries on.
        if (!Form)
            Make();
        ASSERT_TRUE(Form->InitPage(Page)) << Form->GetPageError();
        Form->SelectPage(Page);
        Form->move(460, 20);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    QWidget* Page(int32_t Index) const { return Form->Notebook->widget(Index); }
    // By the C++ class: most of the program's widgets carry no meta-object of their own.
    template <class T> int32_t Count(int32_t Index) const
    {
        // findChildren walks all descendants, not just direct children, and the page itself is not
        // counted. A result of 0 for QWidget therefore means a wholly empty page.
        int32_t n = 0;
        for (QObject* child : Page(Index)->findChildren<QObject*>())
            n += dynamic_cast<T*>(child) != nullptr;
        return n;
    }

    // The point of Item's row in Tree, found as the tree finds rows.
    static QPoint RowPoint(TKCTreeView* Tree, TKCItem* Item)
    {
        // Cached rows are dropped first so that items added or expanded since the last paint are
        // found. The scan then probes every second pixel down and every fourth across, starting
        // right of the quickbar and skipping hits on a row's box, since a click there would not be
        // one on the item. The 8 pixels added at the end move the point inwards from the row's
        // left edge.
        Tree->InvalidateRows();
        for (int32_t y = 0; y < Tree->height(); y += 2)
            for (int32_t x = Tree->QuickbarWidth() + 4; x < Tree->width(); x += 4) {
                bool box = false;
                if (Tree->ItemAt(x, y, box) == Item && !box)
                    return {x + 8, y};
            }
        ADD_FAILURE() << "no row for " << Item->GetName();
        return {};
    }
    // This member hides the global Click used for settings panel items, which is why tests of this
    // fixture call that one as ::Click.
    static void Click(TKCTreeView* Tree, TKCItem* Item,
                      Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        QTest::mouseClick(Tree, Qt::LeftButton, Mods, RowPoint(Tree, Item));
    }

    // Comments is the number of a comments file, where -1 means none and 0 is a valid number.
    // Without Placed the line gets no points and so has no place on the map to centre on. A placed
    // line spans 4000 by 2000 map units, 400 by 200 metres.
    TPDPolyMapObj* AddLine(TKC* Owner, const std::string& Name, bool Placed, int32_t Comments)
    {
        auto* line = dynamic_cast<TPDPolyMapObj*>(
            Owner->AddChild(TPDPolyMapObj::ClassInfo.ClassCode()));
        EXPECT_NE(line, nullptr) << "a folder holds lines";
        line->SetName(Name);
        if (Placed) {
            line->AddPoint({25100000, 60000000});
            line->AddPoint({25104000, 60002000});
        }
        line->SetCommentsID(Comments);
        return line;
    }

    // The sides are left, top, right and bottom, with north at the top, so top is the larger
    // value. 200000 by 150000 units has the same 4:3 shape as the 400 by 300 view, so the view can
    // take the rectangle unaltered and tests may compare with it exactly.
    const TKMapRect HomeView{25000000, 60100000, 25200000, 59950000};
    std::unique_ptr<TImagePrinter> Sheet;
    std::unique_ptr<TKCPortsRoot> Ports;
    std::unique_ptr<TPDUserInfo> Info;
    std::unique_ptr<TPDUserMapObjs> Objs;
    std::unique_ptr<TPDRoutes> Routes;
    TKActionControler Actions;
    TKPanelHost Host;
    QWidget Top;
    TKMOMapper* View = nullptr;
    TMOSelObjContainers Sel;
    TPDGenToolsLinks Links;
    std::unique_ptr<TPDGenToolsForm> Form;
    // Answer to the form's question of how to zoom on a result: 0 keeps the width, 1 and 2 select
    // the two fixed widths, and -1 makes a row click do nothing.
    int32_t ResultAction = 0;
    std::vector<TKMO*> Commented;
    std::vector<std::string> Opened;
    // Handed to the form as the outcome of a launch; empty stands for success.
    std::string OpenError;
};

// Building pages.

TEST_F(GenToolsTest, EveryPageIsBuiltOnceAndNamesTheWindow)
{
    Make();
    EXPECT_EQ(Form->windowTitle(), "General Tools");
    EXPECT_EQ(Form->size(), QSize(402, 200));
    EXPECT_EQ(Form->minimumSize(), QSize(300, 180));
    EXPECT_TRUE(Form->windowFlags() & Qt::WindowStaysOnTopHint);
    // The titles stand in page order, because the loop uses the page number as the index.
    const char* const names[] = {"Tides & Moonphases",       "Search Results",
                                 "Print Preview",            "User Defined Map Objects",
                                 "Fishing & Hunting Diary",  "Icon Image Viewer",
                                 "Route Planner"};
    std::vector<int32_t> widgets;
    for (int32_t page = 0; page < GenToolsPageCount; ++page) {
        SCOPED_TRACE(page);
        // The search and image pages are left out since they may count as ready without being
        // built on demand. The other five must not be ready before InitPage.
        EXPECT_FALSE(page != gtpSearchResults && page != gtpImageViewer &&
                     Form->IsPageReady(page));
        ASSERT_TRUE(Form->InitPage(page)) << Form->GetPageError();
        widgets.push_back(Count<QWidget>(page));
        Form->SelectPage(page);
        EXPECT_EQ(Form->GetPage(), page);
        EXPECT_EQ(Form->windowTitle().toStdString(), names[page]);
    }
    for (int32_t page = 0; page < GenToolsPageCount; ++page) {
        // A second InitPage must succeed without adding anything. The widget counts taken after
        // the first build would grow if a page were filled twice.
        EXPECT_TRUE(Form->InitPage(page));
        EXPECT_EQ(Count<QWidget>(page), widgets[size_t(page)]) << page;
    }
    EXPECT_NE(Form->MoonTidePanel, nullptr);
    EXPECT_NE(Form->GetPrintManager(), nullptr);
    EXPECT_EQ(Count<TKCTreeView>(gtpUserObjects), 2);
    EXPECT_EQ(Count<TKCEditor>(gtpDiary), 1);
    EXPECT_EQ(Count<TKCTreeView>(gtpRoutePlanner), 1);
    // Pages run from 0 to 6, so 7 and -1 are the nearest numbers outside on either side, and both
    // are refused.
    EXPECT_FALSE(Form->InitPage(7));
    EXPECT_FALSE(Form->InitPage(-1));
}

TEST_F(GenToolsTest, WithoutAPrinterThePrintPageIsNotReadyEveryTimeAndLeavesNothing)
{
    Make();
    Sheet->SetInstalled(false);
    // The second round shows that a failed build is neither remembered as done nor leaves widgets
    // that pile up. The same form must then succeed as soon as a printer is there.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Form->InitPage(gtpPrint));
        EXPECT_FALSE(Form->IsPageReady(gtpPrint));
        EXPECT_EQ(Count<QWidget>(gtpPrint), 0);
        EXPECT_EQ(Form->GetPrintManager(), nullptr);
    }
    Sheet->SetInstalled(true);
    EXPECT_TRUE(Form->InitPage(gtpPrint)) << Form->GetPageError();
    EXPECT_EQ(Count<TKCSettingsPanel>(gtpPrint), 1);
}

// A builder that raises part way leaves the page empty; once it can, it builds exactly once.
TEST_F(GenToolsTest, AFailedBuildLeavesNothingAndTheRetryBuildsOnce)
{
    // Break(links, true) removes what the page needs and Break(links, false) puts it back. Made
    // counts a widget the finished page holds once, so 1 means one build. The user objects page
    // has two trees, so its count is halved.
    struct Case {
        int32_t Page;
        std::function<void(TPDGenToolsLinks&, bool Broken)> Break;
        std::function<int32_t(GenToolsTest&)> Made;
    };
    // Has one of the four route actions, so the route page can start to build but cannot finish.
    TKActionControler partial;
    partial.AddNewAction(QKeySequence(), "ROUTECONFIG", "", "", "c", -1, akPlain, true, "c",
                         nullptr, nullptr);
    const Case cases[] = {
        {gtpPrint,
         [this](TPDGenToolsLinks& L, bool B) { L.MainMap = B ? nullptr : View; },
         [](GenToolsTest& T) { return T.Count<TKCSettingsPanel>(gtpPrint); }},
        {gtpDiary,
         [this](TPDGenToolsLinks& L, bool B) { L.Diary = B ? nullptr : Info->GetDiary(); },
         [](GenToolsTest& T) { return T.Count<TKCTreeView>(gtpDiary); }},
        {gtpRoutePlanner,
         [this, &partial](TPDGenToolsLinks& L, bool B) { L.Actions = B ? &partial : &Actions; },
         [](GenToolsTest& T) { return T.Count<QToolBar>(gtpRoutePlanner); }},
        {gtpUserObjects,
         [this](TPDGenToolsLinks& L, bool B) { L.UserMapObjs = B ? nullptr : Objs.get(); },
         [](GenToolsTest& T) { return T.Count<TKCTreeView>(gtpUserObjects) / 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page);
        Make();
        // The links are broken in the form itself, after its construction, which shows that
        // InitPage reads them when called. That is also what lets the repaired links work on the
        // same form.
        c.Break(Form->GetLinks(), true);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(Form->InitPage(c.Page));
            EXPECT_FALSE(Form->GetPageError().empty());
            EXPECT_EQ(Count<QWidget>(c.Page), 0);
        }
        c.Break(Form->GetLinks(), false);
        EXPECT_TRUE(Form->InitPage(c.Page)) << Form->GetPageError();
        EXPECT_TRUE(Form->InitPage(c.Page));
        EXPECT_EQ(c.Made(*this), 1);
        Form.reset();
    }
}

// Tides.

TEST_F(GenToolsTest, AMapClickOnTheTidesPageShowsTheNearestShippedPort)
{
    ShowPage(gtpTides);
    ASSERT_GT(Ports->GetCount(), 10) << "the shipped tides file";
    ASSERT_NE(Form->MoonTidePanel, nullptr);
    EXPECT_EQ(Form->MoonTidePanel->GetPort(), nullptr);
    // Until a click arrives the chart has no port. This click must pick the nearest of the ports
    // loaded from the file.
    Form->MapClicked(GridPoint(-41.28, 173.29)); // Nelson's waterfront
    ASSERT_NE(Form->MoonTidePanel->GetPort(), nullptr);
    EXPECT_EQ(Form->MoonTidePanel->GetPort()->GetName(), "Nelson");
    // Today is in the chart.
    const double today = std::trunc(Now());
    EXPECT_LE(Form->MoonTidePanel->GetViewStart(), today);
    EXPECT_GE(Form->MoonTidePanel->GetViewStart() + Form->MoonTidePanel->GetSpan(), today);

    ASSERT_TRUE(Form->InitPage(gtpSearchResults));
    Form->SelectPage(gtpSearchResults);
    // A click counts only if the window is visible and the tides page is the one showing. Each
    // condition is broken in turn and the port stays Nelson; the same click then gives Picton once
    // both hold.
    Form->MapClicked(GridPoint(-41.28, 174.0)); // Picton, while another page shows
    EXPECT_EQ(Form->MoonTidePanel->GetPort()->GetName(), "Nelson");
    Form->SelectPage(gtpTides);
    Form->hide();
    Form->MapClicked(GridPoint(-41.28, 174.0)); // hidden
    EXPECT_EQ(Form->MoonTidePanel->GetPort()->GetName(), "Nelson");
    Form->show();
    Form->MapClicked(GridPoint(-41.28, 174.0));
    EXPECT_EQ(Form->MoonTidePanel->GetPort()->GetName(), "Picton");
}

// The running program shows a damaged file's notice in a box (its sink); a missing file is the
// sample set without tides and says nothing.
TEST_F(GenToolsTest, ADamagedOrMissingTidesFileGivesAnEmptyChartAndADamagedOneABox)
{
    TempDir dir;
    const std::string shipped = std::string(PADREL_PROGRAM_DIR) + "/Padrel.pd";
    std::ifstream in(shipped, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 200u);
    ShowUserNoticesFromNowOn();
    // Puts the notice sink back when the test ends, including when an ASSERT returns early, so
    // later tests do not pop up boxes.
    struct Unsink {
        ~Unsink() { SetUserNoticeSink({}); }
    } unsink;
    for (const char* kind : {"missing", "truncated", "garbage"}) {
        SCOPED_TRACE(kind);
        const std::string file = dir.File("Padrel.pd");
        // The file of the previous round is removed first, so the missing case really has none.
        // Truncated keeps the first half of the shipped bytes, and garbage is 300 letters that
        // were never a tides file.
        std::remove(file.c_str());
        if (std::string(kind) != "missing") {
            std::ofstream out(file, std::ios::binary);
            out << (std::string(kind) == "truncated" ? bytes.substr(0, bytes.size() / 2)
                                                     : std::string(300, 'x'));
        }
        Links.DataFolder = dir.Path();
        // The catcher has to exist before the page is built, because reading the file, and so the
        // notice, happens during that build.
        MessageCatcher boxes;
        ShowPage(gtpTides);
        Form->MapClicked(GridPoint(-41.28, 173.29));
        EXPECT_EQ(Ports->GetCount(), 0);
        EXPECT_EQ(Form->MoonTidePanel->GetPort(), nullptr);
        // The box opens from the page's making, so it has come and gone by now.
        if (std::string(kind) == "missing") {
            EXPECT_TRUE(boxes.Texts().empty());
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            const std::string& text = boxes.Texts()[0];
            // The text is checked at both ends and the reason in the brackets is left open, as it
            // differs between a truncated file and garbage.
            EXPECT_EQ(text.rfind("The tide ports \"" + file + "\" cannot be read (", 0), 0u)
                << text;
            EXPECT_TRUE(text.ends_with("): the chart has no ports to show.")) << text;
        }
        // The next round needs a form built from scratch, since a page that is ready would not
        // read the file again.
        Form.reset();
    }
}

// Search results.

TEST_F(GenToolsTest, ResultsSortByAColumnAndARowClickCentresByTheChosenZoom)
{
    ShowPage(gtpSearchResults);
    QTreeWidget* list = Form->SearchResultsLV;
    ASSERT_EQ(list->columnCount(), 4);
    EXPECT_EQ(list->headerItem()->text(2), "Closest Town");
    const char* const rows[][4] = {{"Hut", "Building", "Taupo", "2510000,6010000"},
                                   {"Bay", "Bay", "auckland", "2520000,6020000"},
                                   {"Peak", "Peak", "Nelson", "2530000,6030000"},
                                   {"Falls", "Waterfall", "Auckland", "2540000,6040000"}};
    for (const auto& r : rows)
        list->addTopLevelItem(new QTreeWidgetItem({r[0], r[1], r[2], r[3]}));
    QHeaderView* header = list->header();
    const QPoint town(header->sectionViewportPosition(2) + 10, header->height() / 2);
    // The second click on the same header must give the same ascending order, not the reverse.
    // Towns are compared by locale rules, the way "auckland" and "Auckland" belong together
    // despite their case.
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, town);
        std::vector<QString> towns;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            towns.push_back(list->topLevelItem(i)->text(2));
        for (size_t i = 1; i < towns.size(); ++i)
            EXPECT_LE(QString::localeAwareCompare(towns[i - 1], towns[i]), 0) << click;
    }

    struct {
        int32_t Action;
        int32_t Width; // map units; 0 keeps the width
    } const zooms[] = {{0, 0}, {1, ZoomInViewWidth}, {2, ZoomCloseViewWidth}};
    for (const auto& z : zooms) {
        SCOPED_TRACE(z.Action);
        // Each round starts from the same view, so a width kept for action 0 is the home width and
        // not one left by the zoom before.
        View->SetViewRect(HomeView, true, false);
        const int32_t before = MapRectWidth(View->GetViewRect());
        ResultAction = z.Action;
        QTreeWidgetItem* row = list->topLevelItem(1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(row).center());
        // The row holds grid metres and the view works in tenths, so "2520000,6020000" must centre
        // on 25200000, 60200000. The position is read from the row because sorting has changed
        // which result is in second place.
        const TKMapPoint want{std::stoi(row->text(3).split(',')[0].toStdString()) * 10,
                              std::stoi(row->text(3).split(',')[1].toStdString()) * 10};
        const TKMapPoint got = MapRectCenter(View->GetViewRect());
        EXPECT_NEAR(got.x, want.x, 2);
        EXPECT_NEAR(got.y, want.y, 2);
        EXPECT_NEAR(MapRectWidth(View->GetViewRect()), z.Width ? z.Width : before, 2);
    }
    // No search yet: the click does nothing.
    ResultAction = -1;
    View->SetViewRect(HomeView, true, false);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->topLevelItem(0)).center());
    // Exact equality is meant here: not even a redraw to a rounded rectangle is accepted when
    // nothing was searched.
    EXPECT_EQ(View->GetViewRect(), HomeView);
}

// Print.

TEST_F(GenToolsTest, PrintSendsTheMapOrTheMuralPageAsItsJobTitle)
{
    ShowPage(gtpPrint);
    TKMapPrintPrevManager* manager = Form->GetPrintManager();
    ASSERT_NE(manager, nullptr);
    // The page prints user object info from the start: each print offers the descriptions.
    MessageCatcher catcher(QMessageBox::No);
    QTest::mouseClick(Form->PrintBtn, Qt::LeftButton);
    manager->PrintMural = true;
    // On a mural 2 pages wide, column 1 of row 2 is page (2 - 1) * 2 + 1 = 3, counting along the
    // rows. That number ends the second job's title.
    manager->MuralSize = 2;
    manager->SelectedMuralColumn = 1;
    manager->SelectedMuralRow = 2;
    QTest::mouseClick(Form->PrintBtn, Qt::LeftButton);
    EXPECT_EQ(Sheet->Started, (std::vector<std::string>{"Padrel Map", "Padrel Mural 3"}));
    EXPECT_EQ(Sheet->Pages.size(), 2u);
    EXPECT_EQ(catcher.Count(), 2u);
}

TEST_F(GenToolsTest, MapRedrawnRefreshesThePreviewOnlyWhileThePrintPageShows)
{
    ShowPage(gtpPrint);
    TKMapPrintPrevManager* manager = Form->GetPrintManager();
    // The preview gets its real size from a layout pass that runs with the events, so the test
    // waits for a usable width before it asks for pictures.
    ASSERT_TRUE(Becomes([&] { return Form->PrintPreviewPanel->width() > 1; }));
    struct {
        const char* What;
        std::function<void()> Arrange;
        bool Refreshed;
    } const cases[] = {
        {"print page shown", [] {}, true},
        {"another page", [this] { Form->SelectPage(gtpTides); }, false},
        {"hidden", [this] { Form->hide(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Both calls bring back the shown state before each case, so that Arrange alone decides
        // whether the page can be seen.
        Form->SelectPage(gtpPrint);
        Form->show();
        c.Arrange();
        // Clearing the flag marks the picture as out of date. It becomes true again only if
        // MapRedrawn really took a new one.
        manager->PictureValid = false;
        Form->MapRedrawn();
        EXPECT_EQ(manager->PictureValid, c.Refreshed);
    }
}

TEST_F(GenToolsTest, ThePrintPageShowsTheMapAsItIsWhenItComesBack)
{
    ShowPage(gtpPrint);
    TKMapPrintPrevManager* manager = Form->GetPrintManager();
    ASSERT_TRUE(Becomes([&] { return manager->PictureValid; }));
    // The picture's middle: the map's background, white at first.
    const auto middle = [&] {
        const QImage& p = manager->Picture->Image();
        return p.pixel(p.width() / 2, p.height() / 2);
    };
    EXPECT_EQ(middle(), qRgb(255, 255, 255));
    struct {
        const char* What;
        std::function<void()> Away;
        std::function<void()> Back;
        TColor Background;
        QRgb Shown;
    } const cases[] = {
        {"window hidden and shown", [this] { Form->hide(); }, [this] { Form->show(); }, clRed,
         qRgb(255, 0, 0)},
        {"another page and back", [this] { Form->SelectPage(gtpTides); },
         [this] { Form->SelectPage(gtpPrint); }, clLime, qRgb(0, 255, 0)},
    };
    ASSERT_TRUE(Form->InitPage(gtpTides)) << Form->GetPageError();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The two rounds use different backgrounds, red and then lime, so a picture kept from an
        // earlier state shows the wrong colour. MapRedrawn is not called, which leaves the return
        // to the page as the one occasion to refresh, and the pixel is read straight afterwards,
        // without waiting.
        c.Away();
        // The map changes while the preview is away, without a view change to report.
        View->SetColorMapBckGnd(c.Background);
        View->repaint();
        c.Back();
        EXPECT_EQ(middle(), c.Shown);
    }
}

TEST_F(GenToolsTest, PrintInformationIsTheCommentsOfPlacedLinesAndShapes)
{
    TempDir dir;
    // An output stream does not create folders, so the comments folder has to be made before a
    // file in it can be written.
    QDir().mkpath(QString::fromStdString(dir.File("UMOComments")));
    {
        std::ofstream out(dir.File(UMOCommentsFileName(4)));
        for (int i = 0; i < 5003; ++i)
            out << "line " << i << "\r\n";
    }
    Links.DataFolder = dir.Path();
    Make();
    auto* icon = dynamic_cast<TPDIconPoint*>(
        Info->GetIconPoints()->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
    SetIconGeometry(icon, {25100000, 60000000}, 1000, 1);
    TKC* folder = Objs->AddChild(TPDUserMapObjsFolder::ClassInfo.ClassCode())->AsContainer();
    auto* text = dynamic_cast<TPDPolyMapText*>(
        folder->AddChild(TPDPolyMapText::ClassInfo.ClassCode()));
    // Having print information depends on the comments number, not on the file: the line with
    // number 0 reports some although its file was not written, and then yields no lines. Icons,
    // texts, containers and null report none.
    struct {
        const char* What;
        TKCItem* Item;
        bool Has;
    } const cases[] = {
        {"placed, comments 4", AddLine(folder, "a", true, 4), true},
        {"placed, comments 0", AddLine(folder, "b", true, 0), true},
        {"placed, no comments", AddLine(folder, "c", true, -1), false},
        {"icon", icon, false},
        {"text", text, false},
        {"folder", Objs.get(), false},
        {"none", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Form->HasPrintInfo(c.Item), c.Has);
        TStringList lines;
        // The leftover entry shows that GetPrintInfo empties the list itself, including for items
        // that have nothing to give.
        lines.Add("old");
        Form->GetPrintInfo(c.Item, lines);
        if (std::string(c.What) == "placed, comments 4") {
            ASSERT_EQ(lines.Count(), 5000);
            EXPECT_EQ(lines[0], "line 0");
            EXPECT_EQ(lines[4999], "line 4999");
        } else {
            EXPECT_EQ(lines.Count(), 0);
        }
    }
}

TEST_F(GenToolsTest, ThePrintedPageNumbersIconsAndCommentedLinesInViewAndTheFileDescribesThem)
{
    TempDir dir;
    QDir().mkpath(QString::fromStdString(dir.File("UMOComments")));
    const auto comment = [&](int32_t Number, const std::vector<std::string>& Lines) {
        // Binary mode keeps the carriage returns as written on every platform, so the saved
        // descriptions can be compared byte for byte.
        std::ofstream out(dir.File(UMOCommentsFileName(Number)), std::ios::binary);
        for (const std::string& line : Lines)
            out << line << "\r\n";
    };
    comment(0, {"Far away"});
    comment(3, {"Steep after the saddle", "Water at the hut"});
    // The trailing slash is deliberate variety: other tests pass the folder without one, and both
    // forms must lead to the comments files.
    Links.DataFolder = dir.Path().string() + "/";
    // Three lines in a folder, as the user's lines are kept: one with comments in the view, one
    // without comments in the view, and one with comments far outside it.
    TKC* folder = Objs->AddChild(TPDUserMapObjsFolder::ClassInfo.ClassCode())->AsContainer();
    TPDPolyMapObj* ridge = AddLine(folder, "Ridge Track", true, 3);
    AddLine(folder, "Plain", true, -1);
    TPDPolyMapObj* far = AddLine(folder, "Far Track", false, 0);
    // The view ends at 25200000 east, so this line lies well outside it and must get no number
    // even though it has comments.
    far->AddPoint({26100000, 61000000});
    far->AddPoint({26104000, 61002000});
    // An icon with a description, numbered before the lines once icon info is ticked.
    auto* hut = dynamic_cast<TPDIconPoint*>(
        Info->GetIconPoints()->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
    hut->SetName("Hut");
    SetIconGeometry(hut, {25150000, 60050000}, 4000, 1);
    TStringList about;
    about.Add("Six bunks");
    hut->SetDescription(about);
    ShowPage(gtpPrint);
    TKMapPrintPrevManager* manager = Form->GetPrintManager();
    ASSERT_TRUE(manager->PrintUserObjectInfo) << "the page starts with user object info on";
    ::Click(manager->Items.IconInfo);
    ASSERT_TRUE(manager->PrintIconInfo);

    // Yes leads on to the save dialog, whose scripted answer is the path read back below. Both
    // must be ready before the click on Print.
    MessageCatcher catcher(QMessageBox::Yes);
    TScriptedFileDialogs dialogs;
    const std::string file = dir.File("Padrel Descriptions.txt");
    dialogs.Answers = {file};
    QTest::mouseClick(Form->PrintBtn, Qt::LeftButton);
    EXPECT_EQ(catcher.Texts(),
              (std::vector<std::string>{"Do you want to save the description/comments associated "
                                        "with the icons/user objects?"}));
    ASSERT_EQ(Sheet->Pages.size(), 1u);

    // Builds the expected position from the centre of the object's extent with the view's own grid
    // and angle format, so the check does not depend on which format is set.
    const auto at = [&](TKMO* Object) {
        std::string text;
        FormatMapPosition(MapRectCenter(Object->GetExtent(false)), uint8_t(View->GetGridType()),
                          View->PositionAngleFormat, true, text);
        return text;
    };
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Icons are numbered before lines. "Plain" has no comments and "Far Track" is out of view, so
    // neither takes a number and Ridge Track is 002. A blank line closes each entry.
    EXPECT_EQ(text, "001) Hut [" + at(hut) + "]\r\nSix bunks\r\n\r\n" + "002) Ridge Track [" +
                        at(ridge) + "]\r\nSteep after the saddle\r\nWater at the hut\r\n\r\n");

    // The line's marker sits in its black-framed box just above and left of the line.
    const QImage& page = Sheet->Pages.back();
    const TRect mapArea = manager->MapAreaInPage(manager->PrintArea());
    const TKMapRect view = View->GetViewRect();
    // Page pixels per map unit. With it the line's extent is carried from the map to the printed
    // sheet, so r is where the line was drawn.
    const double s = double(RectWidth(mapArea)) / MapRectWidth(view);
    const TRect r = MapRectToScreenRect(mapArea, view, ridge->GetExtent(false), s);
    // Looks along the pixel row just above the line's top left corner, 20 pixels to the left of
    // it. If all 20 are dark they form the unbroken lower edge of the marker's box; a gap or a
    // shifted box gives a smaller count.
    int frame = 0;
    for (int x = r.Left - 20; x < r.Left; ++x)
        frame += qGray(page.pixel(x, r.Top - 1)) < 64;
    EXPECT_EQ(frame, 20) << "no marker box above the line's corner at " << r.Left << "," << r.Top;
}

// User objects.

class GenToolsObjectsTest : public GenToolsTest {
protected:
    // Adds an icon in a folder, three lines in another folder and one route, then opens the user
    // objects page. The lines differ in what the buttons look at: one has comments, one has none
    // and one has no points.
    void SetUp() override
    {
        GenToolsTest::SetUp();
        IconRoot = Info->GetIconPoints();
        IconFolder = dynamic_cast<TPDIconPoint*>(
            IconRoot->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
        IconFolder->SetName("Huts");
        Icon = dynamic_cast<TPDIconPoint*>(IconFolder->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
        Icon->SetName("Hut");
        SetIconGeometry(Icon, {25150000, 60050000}, 1000, 1);
        Folder = dynamic_cast<TPDUserMapObjsFolder*>(
            Objs->AddChild(TPDUserMapObjsFolder::ClassInfo.ClassCode()));
        Folder->SetName("Tracks");
        Commented1 = AddLine(Folder, "With comments", true, 2);
        Plain = AddLine(Folder, "Plain", true, -1);
        Unplaced = AddLine(Folder, "Unplaced", false, -1);
        Route = dynamic_cast<TPDRoute*>(Routes->AddChild(TPDRoute::ClassInfo.ClassCode()));
        Route->AddPoint({25020000, 59960000});
        Route->AddPoint({25030000, 59970000});
        // RowPoint can find only rows that are displayed, so every container above the test items
        // is expanded.
        for (TKC* K : {static_cast<TKC*>(IconRoot), static_cast<TKC*>(IconFolder),
                       static_cast<TKC*>(Objs.get()), static_cast<TKC*>(Folder),
                       static_cast<TKC*>(Routes.get())})
            K->SetExpanded(true, false, false);
        ShowPage(gtpUserObjects);
        Form->resize(700, 400);
        // A resize reaches the trees through the event loop. Clicking before they have their
        // height would miss the lower rows.
        ASSERT_TRUE(Becomes([this] { return Form->IconTree->height() > 150; }));
    }
    TKC* IconRoot = nullptr;
    TPDIconPoint* IconFolder = nullptr;
    TPDIconPoint* Icon = nullptr;
    TPDUserMapObjsFolder* Folder = nullptr;
    TPDPolyMapObj* Commented1 = nullptr;
    TPDPolyMapObj* Plain = nullptr;
    TPDPolyMapObj* Unplaced = nullptr;
    TPDRoute* Route = nullptr;
};

TEST_F(GenToolsObjectsTest, ButtonsFollowTheTreesSelections)
{
    // The cases build on each other, and the two trees keep separate selections. IconProps stays
    // true from "objects root" on because the icon folder is still selected in the other tree. The
    // last case adds a second line with Ctrl, and comments are offered for a single line only.
    struct {
        const char* What;
        std::function<void()> Clicks;
        bool IconProps, ObjectProps, Comments;
        const char* CommentsCaption;
    } const cases[] = {
        {"nothing", [] {}, false, false, false, "Comments"},
        {"icon root", [this] { Click(Form->IconTree, IconRoot); }, false, false, false, "Comments"},
        {"icon folder", [this] { Click(Form->IconTree, IconFolder); }, true, false, false,
         "Comments"},
        {"objects root", [this] { Click(Form->UMOTree, Objs.get()); }, true, false, false,
         "Comments"},
        {"folder", [this] { Click(Form->UMOTree, Folder); }, true, true, false, "Comments"},
        {"line with comments", [this] { Click(Form->UMOTree, Commented1); }, true, true, true,
         "Edit Comments..."},
        {"line without", [this] { Click(Form->UMOTree, Plain); }, true, true, true,
         "Attach Comments..."},
        {"two lines",
         [this] { Click(Form->UMOTree, Commented1, Qt::ControlModifier); }, true, true, false,
         "Comments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Clicks();
        EXPECT_EQ(Form->IconPropsBtn->isEnabled(), c.IconProps);
        EXPECT_EQ(Form->UMOPropsBtn->isEnabled(), c.ObjectProps);
        EXPECT_EQ(Form->UMOCommentsBtn->isEnabled(), c.Comments);
        EXPECT_EQ(Form->UMOCommentsBtn->text().toStdString(), c.CommentsCaption);
    }
    // Comments edited elsewhere: the caption follows when asked to.
    Click(Form->UMOTree, Plain);
    QTest::mouseClick(Form->UMOCommentsBtn, Qt::LeftButton);
    EXPECT_EQ(Commented, (std::vector<TKMO*>{Plain}));
    // Changing the number behind the form's back is not noticed by itself, so the caption is
    // checked after RefreshCommentsButton.
    Plain->SetCommentsID(7);
    Form->RefreshCommentsButton();
    EXPECT_EQ(Form->UMOCommentsBtn->text(), "Edit Comments...");
}

// The objects root "Shapes & Text" and its one kind "Shapes & Text Folder" show as they are in
// the popup a right click opens on the tree.
TEST_F(GenToolsObjectsTest, TheObjectsPopupShowsNamesWithTheirAmpersands)
{
    TKCTreeView* tree = Form->UMOTree;
    Click(tree, Objs.get());
    QMenu* popup = tree->GetPopupMenu();
    ASSERT_NE(popup, nullptr);
    // Qt's own reading of each caption: "&&" as "&", the access-key marks and "..." gone.
    std::vector<std::string> shown;
    // Descends into submenus, since a caption may sit on any level, and skips hidden actions
    // because the user would not see them.
    std::function<void(QMenu*)> collect = [&](QMenu* Menu) {
        for (QAction* a : Menu->actions())
            if (a->isVisible() && !a->isSeparator()) {
                shown.push_back(a->iconText().toStdString());
                if (a->menu())
                    collect(a->menu());
            }
    };
    WhenVisible(popup, [&] {
        collect(popup);
        popup->close();
    });
    const QPoint at = RowPoint(tree, Objs.get());
    // A simulated right click does not produce a context menu event, so one is sent directly, at
    // the root's row in both widget and screen coordinates. The hook above is armed first and
    // closes the popup, which would otherwise stay open.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->mapToGlobal(at));
    QApplication::sendEvent(tree, &event);
    for (const char* expected : {"Add Shapes & Text Folder", "Export Shapes & Text",
                                 "Import Shapes & Text", "Delete Shapes & Text"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end()) << expected;
}

TEST_F(GenToolsObjectsTest, PropertiesOpensTheFolderDialogOrSelectsOnTheMap)
{
    Click(Form->UMOTree, Folder);
    // For a folder the button opens a dialog, and OK must store both the name and the subitems
    // switch. For an icon or a line, further down, it opens none and selects the object on the
    // map.
    WhenShown<QDialog>([](QDialog* Shown) {
        auto* D = static_cast<TPDFolderPropertiesDialog*>(Shown);
        EXPECT_EQ(D->windowTitle(), "Tracks");
        EXPECT_EQ(D->NameEdit->text(), "Tracks");
        D->NameEdit->setText("Walks");
        D->ShowSubItemsCB->setChecked(false);
        QTest::mouseClick(D->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(Form->UMOPropsBtn, Qt::LeftButton);
    EXPECT_EQ(Folder->GetName(), "Walks");
    EXPECT_FALSE(Folder->GetShowSubitems());

    // The Cancel path: the edited text must be thrown away.
    Click(Form->IconTree, IconFolder);
    WhenShown<QDialog>([](QDialog* Shown) {
        auto* D = static_cast<TPDFolderPropertiesDialog*>(Shown);
        D->NameEdit->setText("Ignored");
        QTest::mouseClick(D->CancelBtn, Qt::LeftButton);
    });
    QTest::mouseClick(Form->IconPropsBtn, Qt::LeftButton);
    EXPECT_EQ(IconFolder->GetName(), "Huts");
    EXPECT_TRUE(IconFolder->GetShowSubitems());
    // A name no data file could keep: refused, and the switch stays too.
    WhenShown<QDialog>([](QDialog* Shown) {
        auto* D = static_cast<TPDFolderPropertiesDialog*>(Shown);
        // This character takes three bytes in UTF-8, so the name comes to 66000 bytes. The refusal
        // covers the dialog as a whole: the unticked box must not be applied while the name is
        // rejected.
        D->NameEdit->setText(QString(22000, QChar(0x4E2D)));
        D->ShowSubItemsCB->setChecked(false);
        QTest::mouseClick(D->OKBtn, Qt::LeftButton);
    });
    {
        MessageCatcher Catcher;
        QTest::mouseClick(Form->IconPropsBtn, Qt::LeftButton);
        ASSERT_EQ(Catcher.Count(), 1u);
        EXPECT_EQ(Catcher.Texts()[0].rfind("The text of \"Name\" is too long to be saved", 0), 0u);
    }
    EXPECT_EQ(IconFolder->GetName(), "Huts");
    EXPECT_TRUE(IconFolder->GetShowSubitems());

    Click(Form->IconTree, Icon);
    QTest::mouseClick(Form->IconPropsBtn, Qt::LeftButton);
    ASSERT_EQ(Sel.GetCount(), 1);
    EXPECT_EQ(Sel.GetContainer(0)->GetMapObject(), Icon);
    Click(Form->UMOTree, Plain);
    // Ctrl adds to the tree's selection, so both lines reach the map. A count of 2, not 3, shows
    // that they replace the icon selected just before.
    Click(Form->UMOTree, Commented1, Qt::ControlModifier);
    QTest::mouseClick(Form->UMOPropsBtn, Qt::LeftButton);
    EXPECT_EQ(Sel.GetCount(), 2);
}

TEST_F(GenToolsObjectsTest, DoubleClicksCentreAndSelectByTheirTreesRules)
{
    ASSERT_TRUE(Form->InitPage(gtpRoutePlanner));
    // In the user object trees a double click centres the map, but selects the object only if
    // something was selected already. The routes tree selects in either case. An object without
    // points is still selected, while the view stays where it was.
    struct {
        const char* What;
        int32_t Page;
        TKMO* Object;
        TKMO* SelectedBefore; // null: empty selection
        bool Centred;
        bool SelectedAfter; // else the selection is as it was
    } const cases[] = {
        {"icon, nothing selected", gtpUserObjects, Icon, nullptr, true, false},
        {"icon, another selected", gtpUserObjects, Icon, Plain, true, true},
        {"icon, itself selected", gtpUserObjects, Icon, Icon, true, true},
        {"line, nothing selected", gtpUserObjects, Plain, nullptr, true, false},
        {"line, another selected", gtpUserObjects, Plain, Icon, true, true},
        {"unplaced line, another selected", gtpUserObjects, Unplaced, Icon, false, true},
        {"route, nothing selected", gtpRoutePlanner, Route, nullptr, true, true},
        {"route, another selected", gtpRoutePlanner, Route, Icon, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Form->SelectPage(c.Page);
        View->SetViewRect(HomeView, true, false);
        const TKMapRect before = View->GetViewRect();
        // A null object empties the selection, which gives the cases with nothing selected their
        // start.
        Sel.Select(c.SelectedBefore, false);
        TKCTreeView* tree = c.Page == gtpRoutePlanner ? Form->RoutesTree
                            : dynamic_cast<TKMOIconPoint*>(c.Object) ? Form->IconTree
                                                                    : Form->UMOTree;
        ASSERT_TRUE(Becomes([&] { return tree->isVisible() && tree->height() > 100; }));
        // The first click of a double click selects the row.
        const QPoint row = RowPoint(tree, c.Object);
        QTest::mouseClick(tree, Qt::LeftButton, Qt::NoModifier, row);
        QTest::mouseDClick(tree, Qt::LeftButton, Qt::NoModifier, row);
        const TKMapPoint centre = MapRectCenter(View->GetViewRect());
        if (c.Centred) {
            const TKMapPoint want = MapRectCenter(c.Object->GetExtent(false));
            EXPECT_NEAR(centre.x, want.x, 2);
            EXPECT_NEAR(centre.y, want.y, 2);
        } else {
            EXPECT_EQ(View->GetViewRect(), before);
        }
        if (c.SelectedAfter) {
            ASSERT_EQ(Sel.GetCount(), 1);
            EXPECT_EQ(Sel.GetContainer(0)->GetMapObject(), c.Object);
        } else {
            // Where no selection is expected, whatever was there before must be unchanged, which
            // for these cases means still empty.
            ASSERT_EQ(Sel.GetCount(), c.SelectedBefore ? 1 : 0);
            if (c.SelectedBefore) {
                EXPECT_EQ(Sel.GetContainer(0)->GetMapObject(), c.SelectedBefore);
            }
        }
    }
}

TEST_F(GenToolsObjectsTest, FollowSelectionSelectsTheObjectInItsTree)
{
    Form->FollowSelection(Icon);
    EXPECT_EQ(Form->IconTree->GetFirstSelected(), Icon);
    EXPECT_EQ(Form->UMOTree->GetFirstSelected(), nullptr);
    // Following an object into one tree leaves the other tree's selection alone, so the icon
    // remains selected while the line is found. A route or null changes neither.
    Form->FollowSelection(Plain);
    EXPECT_EQ(Form->UMOTree->GetFirstSelected(), Plain);
    EXPECT_EQ(Form->IconTree->GetFirstSelected(), Icon);
    // A route is editable too, but not the user's: neither tree changes.
    Form->FollowSelection(Route);
    EXPECT_EQ(Form->UMOTree->GetFirstSelected(), Plain);
    Form->FollowSelection(nullptr);
    EXPECT_EQ(Form->IconTree->GetFirstSelected(), Icon);
}

// Diary.

TEST_F(GenToolsTest, ADiaryClickCommitsThePendingEditThenHandsTheItemsOver)
{
    TKC* diary = Info->GetDiary();
    diary->SetExpanded(true, false, false);
    auto* first = diary->AddChild(TPDFishingDiaryEntry::ClassInfo.ClassCode());
    auto* second = diary->AddChild(TPDFishingDiaryEntry::ClassInfo.ClassCode());
    ASSERT_TRUE(first && second);
    first->SetName("Snapper trip");
    second->SetName("Kahawai trip");
    ShowPage(gtpDiary);
    Form->resize(600, 400);
    ASSERT_TRUE(Becomes([this] { return Form->DiaryTree->height() > 100; }));
    Click(Form->DiaryTree, first);
    ASSERT_EQ(Form->DiaryEditor->GetFirstItem(), first);
    ASSERT_TRUE(Form->DiaryMemo->isEnabled());
    // The text is typed but not confirmed. Clicking the second entry must write it to the first
    // before the editor moves on; otherwise it would be lost or end up in the second. The empty
    // memo at the end shows that it did not travel along.
    Form->DiaryMemo->setFocus();
    QTest::keyClicks(Form->DiaryMemo, "Three fish");
    Click(Form->DiaryTree, second);
    TStringList* comments = first->GetStrings(TPDFishingDiaryEntry::piComments);
    ASSERT_TRUE(comments && comments->Count() == 1);
    EXPECT_EQ((*comments)[0], "Three fish");
    EXPECT_EQ(Form->DiaryEditor->GetFirstItem(), second);
    EXPECT_EQ(Form->DiaryMemo->toPlainText(), "");
}

// The date dialog, opened by a double-click on a diary entry's "Date" as the user opens it.
class DiaryDateTest : public GenToolsTest {
public:
    // Opens the diary page with one fishing entry already selected, so the helpers below can rely
    // on the editor showing that entry's rows.
    void SetUp() override
    {
        GenToolsTest::SetUp();
        TKC* diary = Info->GetDiary();
        diary->SetExpanded(true, false, false);
        Entry = diary->AddChild(TPDFishingDiaryEntry::ClassInfo.ClassCode());
        ASSERT_TRUE(Entry);
        Entry->SetName("Snapper trip");
        ShowPage(gtpDiary);
        Form->resize(600, 400);
        ASSERT_TRUE(Becomes([this] { return Form->DiaryTree->height() > 100; }));
        Click(Form->DiaryTree, Entry);
        ASSERT_EQ(Form->DiaryEditor->GetFirstItem(), Entry);
    }
    void TearDown() override
    {
        // A test may have fixed the clock. Resetting it here works even after a failed ASSERT,
        // because TearDown still runs then.
        SetClock(nullptr);
        GenToolsTest::TearDown();
    }

    double StoredDate() const { return double(Entry->GetNumber(TPDFishingDiaryEntry::piDate)); }
    // What the "Date" row shows once the editor is on another row.
    std::string ShownDate() const
    {
        TKCEditor* editor = Form->DiaryEditor;
        // Leaving the date row first makes the text come from the stored value and not from an
        // edit box still open on it.
        editor->SelectRow(true, false, DateRow() + 1);
        return editor->GetCommonText(TPDFishingDiaryEntry::piDate);
    }
    int32_t DateRow() const
    {
        TKCEDisplayInfo& info = Form->DiaryEditor->GetDisplayInfo();
        // Rows are counted from 1. The 0 returned when the property is not listed is thus no valid
        // row, and the failure is recorded as well.
        for (int32_t row = 1; row <= info.GetLineCount(); ++row)
            if (info.GetLine(row)->PropIndex == TPDFishingDiaryEntry::piDate)
                return row;
        ADD_FAILURE() << "no Date row";
        return 0;
    }
    // Clicks the "Date" row's name, double-clicks its value and, once the dialog is up, runs
    // Keys in it; answers whether the dialog was shown.
    bool InTheDateDialog(std::function<void(QDialog*)> Keys)
    {
        TKCEditor* editor = Form->DiaryEditor;
        // Middle of the row in pixels: a caption, if painted, shifts all rows down by one. Row 3
        // under a caption gives (3 - 1 + 1) = 3 full row heights plus half of one. Half the split
        // is a point inside the name column.
        const int32_t y =
            (DateRow() - 1 + (editor->GetDoPaintCaption() ? 1 : 0)) * editor->RowHeight +
            editor->RowHeight / 2;
        QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(editor->GetSplit() / 2, y));
        // If the click did not make the date row current, the edit box belongs to another row and
        // a double click would test the wrong thing.
        if (editor->GetCurrentRow() != DateRow())
            return false;
        bool shown = false;
        WhenShown<QDialog>([&](QDialog* Dialog) {
            shown = true;
            Keys(Dialog);
            // Keys that did not close it must not hang the test.
            if (Dialog->isVisible())
                Dialog->done(-1);
        });
        // The call returns after the dialog has closed, so the hook runs while this function is
        // still active. That is what makes it valid for the hook to hold shown and Keys by
        // reference.
        QTest::mouseDClick(editor->EditBox, Qt::LeftButton);
        return shown;
    }
    // Sends each key of Text to the widget with the focus, as the keyboard does.
    static void Type(const std::string& Text)
    {
        QTest::keyClicks(static_cast<QWidget*>(nullptr), QString::fromStdString(Text));
    }
    static void Press(Qt::Key Key) { QTest::keyClick(static_cast<QWidget*>(nullptr), Key); }

    TKCItem* Entry = nullptr;
};

// A date typed over the calendar is read as a date typed in the row is (day, month, year, or a
// month and a year); one that cannot be read is refused with the row's message and the entry
// keeps its date. Paging the calendar stops at the first and the last day the program shows.
TEST_F(DiaryDateTest, ATypedDateIsReadAsTheRowReadsItAndNoDayOutsideTheRangeIsStored)
{
    const double March29 = EncodeDate(2027, 3, 29);
    // Typed goes in first, then Key. Stored is the date expected afterwards, which equals Start
    // wherever the input is refused. An empty Message means that no box may appear, and Title
    // matters only when there is one.
    const struct {
        const char* Name;
        double Start;
        std::string Typed;
        Qt::Key Key;
        double Stored;
        std::string Message;
        const char* Title = "Error";
    } cases[] = {
        {"a day typed", March29, "28/03/2027", Qt::Key_Return, EncodeDate(2027, 3, 28), ""},
        {"a month and a year typed", March29, "3/2027", Qt::Key_Return, EncodeDate(2027, 3, 1), ""},
        {"a day that does not exist", March29, "31/02/2027", Qt::Key_Return, March29,
         "\"Date\" cannot be 31/02/2027: there is no such day. Nothing was changed."},
        {"a day with a time of day typed", March29, "6/03/2027 06:15", Qt::Key_Return,
         EncodeDate(2027, 3, 6),
         "\"Date\" keeps the day 6/03/2027; the time of day 06:15 is not kept.", "Warning"},
        {"no date at all", March29, "abc", Qt::Key_Return, March29,
         "\"Date\" cannot be abc: there is no such day. Nothing was changed."},
        {"a year beyond the last", March29, "1/01/10000", Qt::Key_Return, March29,
         "\"Date\" cannot be 1/01/10000: there is no such day. Nothing was changed."},
        {"a year below 100 typed", March29, "15/06/0050", Qt::Key_Return, EncodeDate(50, 6, 15),
         ""},
        {"the first day typed", March29, "1/01/0001", Qt::Key_Return, EncodeDate(1, 1, 1), ""},
        {"a day of the year 50 kept", EncodeDate(50, 6, 15), "", Qt::Key_Return,
         EncodeDate(50, 6, 15), ""},
        {"a month before the first day", EncodeDate(1, 1, 15), "", Qt::Key_PageUp,
         EncodeDate(1, 1, 1), ""},
        {"a month after the last day", EncodeDate(9999, 12, 15), "", Qt::Key_PageDown,
         EncodeDate(9999, 12, 31), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Entry->SetNumber(TPDFishingDiaryEntry::piDate, c.Start);
        MessageCatcher boxes;
        ASSERT_TRUE(InTheDateDialog([&](QDialog*) {
            Type(c.Typed);
            Press(c.Key);
            // Page keys merely move the calendar, so Return must follow to accept. Paging up from
            // 15 January of year 1 stops at the 1st, and paging down from 15 December 9999 stops
            // at the 31st.
            if (c.Key != Qt::Key_Return)
                Press(Qt::Key_Return);
        }));
        EXPECT_EQ(StoredDate(), c.Stored) << DateToStr(StoredDate());
        EXPECT_EQ(ShownDate(), DateToStr(c.Stored));
        const std::vector<std::string> told =
            c.Message.empty() ? std::vector<std::string>() : std::vector<std::string>{c.Message};
        EXPECT_EQ(boxes.Texts(), told);
        // The list of titles is as long as the list of expected messages, so it is empty when no
        // box is expected.
        EXPECT_EQ(boxes.Titles(), std::vector<std::string>(told.size(), c.Title));
    }
}

// A hunting trip's "Start date" typed key by key with a time of day: the day is stored and
// shown, the time is not, and the editor says so.
TEST_F(GenToolsTest, ATimeOfDayTypedIntoAHuntingTripsStartDateIsNotKeptAndTheEditorSaysSo)
{
    TKC* diary = Info->GetDiary();
    diary->SetExpanded(true, false, false);
    TKCItem* trip = diary->AddChild(TPDHuntingDiaryEntry::ClassInfo.ClassCode());
    ASSERT_TRUE(trip);
    trip->SetName("Ruahine trip");
    ShowPage(gtpDiary);
    Form->resize(600, 400);
    ASSERT_TRUE(Becomes([this] { return Form->DiaryTree->height() > 100; }));
    Click(Form->DiaryTree, trip);
    TKCEditor* editor = Form->DiaryEditor;
    ASSERT_EQ(editor->GetFirstItem(), trip);
    TKCEDisplayInfo& info = editor->GetDisplayInfo();
    int32_t row = 0;
    // The row is looked up by property, because its place depends on how the editor lays out its
    // lines. A result of 0 means it was not found.
    for (int32_t r = 1; r <= info.GetLineCount(); ++r)
        if (info.GetLine(r)->PropIndex == TPDHuntingDiaryEntry::piStartDate)
            row = r;
    ASSERT_GT(row, 0);
    editor->SelectRow(true, true, row);
    editor->EditBox->setFocus();
    QTest::keyClicks(editor->EditBox, "6/03/2027 06:15");
    // Typing raises no message; the check happens on Return, so the catcher is set up just before
    // that key.
    MessageCatcher boxes;
    QTest::keyClick(editor->EditBox, Qt::Key_Return);
    EXPECT_EQ(double(trip->GetNumber(TPDHuntingDiaryEntry::piStartDate)), EncodeDate(2027, 3, 6));
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{
                  "\"Start date\" keeps the day 6/03/2027; the time of day 06:15 is not kept."});
    EXPECT_EQ(boxes.Titles(), std::vector<std::string>{"Warning"});
    // Selecting the row again loads the edit box from the entry, so the comparison sees the stored
    // day and not the text as typed.
    editor->SelectRow(true, true, row);
    EXPECT_EQ(editor->EditBox->text().toStdString(), "6/03/2027");
}

// An empty date, and a number that is no date (as a faulty entry stored, or a NaN), show as no
// date and open the dialog on today; Esc leaves the number as it was.
TEST_F(DiaryDateTest, NoDateShowsEmptyAndTheDialogOpensOnToday)
{
    // A fixed clock makes "today" predictable. Its time of 09:30 also shows that the dialog opens
    // on the day alone.
    SetClock([] { return EncodeDate(2026, 2, 14) + EncodeTime(9, 30, 0, 0); });
    const struct {
        const char* Name;
        double Stored;
    } cases[] = {
        {"empty", -1},
        {"a day before the first", -2415020},
        {"a day after the last", 3e6},
        {"NaN", std::nan("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Entry->SetNumber(TPDFishingDiaryEntry::piDate, c.Stored);
        EXPECT_EQ(ShownDate(), "");
        QDate opened;
        ASSERT_TRUE(InTheDateDialog([&](QDialog* Dialog) {
            // The calendar's date is read before Escape, while the dialog still exists.
            opened = Dialog->findChild<QCalendarWidget*>()->selectedDate();
            Press(Qt::Key_Escape);
        }));
        EXPECT_EQ(opened, QDate(2026, 2, 14));
        const double stored = StoredDate();
        // NaN is not equal to itself, so that case needs isnan; the others must come back exactly
        // as stored.
        EXPECT_TRUE(std::isnan(c.Stored) ? std::isnan(stored) : stored == c.Stored) << stored;
    }
}

// Image viewer.

TEST_F(GenToolsTest, ThePictureGrowsAndShrinksByClicksWithinItsLimits)
{
    TempDir dir;
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.File("hut.png"))));
    ShowPage(gtpImageViewer);
    TStringList files;
    files.Add(dir.File("hut.png"));
    Form->SetMediaFiles(&files);
    ASSERT_TRUE(Form->MediaImage->isVisible());
    EXPECT_FALSE(Form->MediaLaunchBtn->isVisible());
    EXPECT_EQ(Form->MediaLB->item(0)->text(), "hut.png");
    // The steps run on from one another, doubling on a left click and halving on a right one. From
    // 320 by 240 one step up reaches the upper limit, where a second left click changes nothing.
    // Four halvings lead to 40 by 30, where a fifth has no effect, and a last left click shows
    // that growing works again from there.
    struct {
        Qt::MouseButton Button;
        QSize After;
    } const steps[] = {
        {Qt::LeftButton, {640, 480}},  {Qt::LeftButton, {640, 480}},
        {Qt::RightButton, {320, 240}}, {Qt::RightButton, {160, 120}},
        {Qt::RightButton, {80, 60}},   {Qt::RightButton, {40, 30}},
        {Qt::RightButton, {40, 30}},   {Qt::LeftButton, {80, 60}},
    };
    EXPECT_EQ(Form->MediaImage->size(), QSize(320, 240));
    for (const auto& s : steps) {
        // The point 5, 5 lies inside the picture even at its smallest size, 40 by 30.
        QTest::mouseClick(Form->MediaImage, s.Button, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(Form->MediaImage->size(), s.After);
    }
}

TEST_F(GenToolsTest, FilesThatAreNoPictureOfferTheLaunchButtonAndItsError)
{
    TempDir dir;
    {
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // the viewer looks at it.
        std::ofstream(dir.File("notes.txt")) << "not a picture";
    }
    ShowPage(gtpImageViewer);
    TStringList files;
    files.Add(dir.File("notes.txt"));
    files.Add(dir.File("gone.jpg"));
    // The first file is shown without a click on the list, so the button refers to the text file
    // here.
    Form->SetMediaFiles(&files);
    EXPECT_FALSE(Form->MediaImage->isVisible());
    ASSERT_TRUE(Form->MediaLaunchBtn->isVisible());
    EXPECT_EQ(Form->MediaLaunchBtn->text().toStdString(), "View/Play: " + dir.File("notes.txt"));
    QTest::mouseClick(Form->MediaLaunchBtn, Qt::LeftButton);
    EXPECT_EQ(Opened, (std::vector<std::string>{dir.File("notes.txt")}));

    // The opener's failure is shown, not dropped.
    OpenError = "No application is associated with this file.";
    MessageCatcher boxes;
    QTest::mouseClick(Form->MediaLaunchBtn, Qt::LeftButton);
    ASSERT_TRUE(Becomes([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Texts()[0], OpenError);

    QListWidget* list = Form->MediaLB;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(Form->MediaLaunchBtn->text().toStdString(), "Unable to find: " + dir.File("gone.jpg"));
    QTest::mouseClick(Form->MediaLaunchBtn, Qt::LeftButton);
    EXPECT_EQ(Opened.size(), 2u) << "a missing file is not launched";

    // Null is accepted and clears the list, the button and the picture.
    Form->SetMediaFiles(nullptr);
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(Form->MediaLaunchBtn->isVisible());
    EXPECT_FALSE(Form->MediaImage->isVisible());
}

// A file's name shows on the launch button as it is, "&" and all, found or not.
TEST_F(GenToolsTest, TheLaunchButtonShowsAFileNameWithItsAmpersand)
{
    TempDir dir;
    {
        std::ofstream(dir.File("Fish & Chips.txt")) << "not a picture";
    }
    ShowPage(gtpImageViewer);
    TStringList files;
    files.Add(dir.File("Fish & Chips.txt"));
    files.Add(dir.File("Gone & Lost.jpg"));
    Form->SetMediaFiles(&files);
    QPushButton* button = Form->MediaLaunchBtn;
    ASSERT_TRUE(button->isVisible());
    // In a button caption a single "&" marks an access key and is not drawn, so the name must be
    // stored with the sign doubled. ShownCaption gives the text as the user sees it, and the empty
    // mnemonic confirms that no letter became a shortcut.
    EXPECT_EQ(ShownCaption(FromQString(button->text())),
              "View/Play: " + dir.File("Fish & Chips.txt"));
    EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty());
    QListWidget* list = Form->MediaLB;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(ShownCaption(FromQString(button->text())),
              "Unable to find: " + dir.File("Gone & Lost.jpg"));
    EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty());
}

} // namespace
