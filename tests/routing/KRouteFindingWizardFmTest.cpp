/*
 * Drives the route finding wizard with simulated clicks and key presses and checks its pages,
 * captions, message boxes, solver options and results. Most tests build a WizardRig, which writes
 * a small road network to a temporary directory, names it to the wizard and sets two points on it.
 * A test then changes a setting or a point, calls Next(), which runs the whole search before it
 * returns, and reads the page index and the result lists. A search that succeeds turns to page 1;
 * one that fails shows a message, stays on page 0 and leaves the lists empty.
 */
#include "routing/KRouteFindingWizardFm.h"

#include "platform/core/ModalResult.h"
#include "platform/core/QtText.h"
#include "platform/widgets/Screen.h"
#include "routing/KRouteFinding.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/TempDir.h"
#include "tests/support/writers/RoadNetworkWriter.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Packs a road's attributes into one number: the type in bits 0 and 1, the lane class in bits 2
// and 3, the highway from bit 4 up. Attr(1, 1, 2) is 1 | 4 | 32 = 37. Type and Lanes have to stay
// within 0 to 3, or they run into the field above.
constexpr int32_t Attr(int32_t Type, int32_t Lanes, int32_t Highway)
{
    return Type | Lanes << 2 | Highway << 4;
}

// Both inside the North Island; the South Island one near Christchurch.
constexpr MapUnit NorthX = 27000000, NorthY = 64000000;
const TKMapPoint SouthPoint{24800000, 57400000};

// Four nodes 500 m apart along one line: a sealed road, a gravel road and a highway.
TRoadNetworkFixture LineNetwork()
{
    TRoadNetworkFixture F;
    int32_t n[4];
    // One map unit is a tenth of a metre, so 5000 units make the 500 m that AddRoad is given as
    // the length.
    for (int i = 0; i < 4; ++i)
        n[i] = AddRoadNode(F, {NorthX + 5000 * i, NorthY});
    // The extra point in the middle gives this road three points where the other two have two, so
    // the tests can tell that a road's shape is carried along and not just its nodes.
    AddRoad(F, n[0], n[1], Attr(1, 1, 0), 500, "Main Road", {{NorthX + 2500, NorthY + 10}});
    // This is the one road of type 3, and it is the middle link: switching unmetalled roads off
    // cuts the line in two.
    AddRoad(F, n[1], n[2], Attr(3, 0, 0), 500, "Gravel Road");
    // The highway field is set on this road alone, so disallowing highways cuts off the last node
    // and nothing else.
    AddRoad(F, n[2], n[3], Attr(1, 1, 2), 500, "State Highway 1");
    return F;
}

// A wizard set up as the product sets it: a North Island network, two points on it.
struct WizardRig {
    WizardRig()
    {
        North = Dir.File("NIAllRoads.rdn");
        // The writer takes the path without its extension, while the wizard is given the full .rdn
        // name.
        EXPECT_TRUE(WriteRoadNetwork(Dir.File("NIAllRoads"), LineNetwork()));
        Wizard.SetSolver(&Solver);
        // Nothing is written under the South Island name. The case with two South Island points
        // relies on that file being absent.
        Wizard.SetNetworkFileNames(North, Dir.File("SIAllRoads.rdn"));
        // Both points lie a few metres away from the end nodes, so a route comes out only if the
        // wizard matches a point to the node nearest to it.
        Wizard.SetStartPoint({NorthX - 100, NorthY + 100});
        Wizard.SetEndPoint({NorthX + 15000, NorthY - 50});
        Wizard.Reset();
        Wizard.show();
        // Connected after Reset and show, so Captions starts with the first search. The handler
        // captures this, so a rig must stay where it was built.
        QObject::connect(&Wizard, &QWidget::windowTitleChanged, [this](const QString& T) {
            Captions.push_back(FromQString(T));
            const bool any = Wizard.NextBtn->isEnabled() || Wizard.CancelBtn->isEnabled() ||
                             Wizard.FinishBtn->isEnabled();
            // The colon sets the captions of a running search apart from the idle title "Route
            // Finding", which must not be sampled: the buttons are meant to be on by then.
            if (T.startsWith(QStringLiteral("Route Finding:"))) {
                ButtonsDuringSearch = ButtonsDuringSearch || any;
                HourglassDuringSearch = HourglassDuringSearch && GetScreenCursor() == crHourGlass;
            }
        });
    }
    // Clicks Next and answers the message boxes it shows; their texts.
    std::vector<std::string> Next()
    {
        // The catcher has to exist before the click, because the search and its message boxes run
        // inside the click. An empty result means that no box was shown, which is also what a
        // click on a disabled button gives.
        MessageCatcher boxes;
        QTest::mouseClick(Wizard.NextBtn, Qt::LeftButton);
        return boxes.Texts();
    }
    void ExpectNoResults() const
    {
        EXPECT_TRUE(Wizard.GetRoadNames().empty());
        EXPECT_TRUE(Wizard.GetPointCounts().empty());
        EXPECT_TRUE(Wizard.GetPointArrays().empty());
        EXPECT_TRUE(Wizard.GetNodes().empty());
    }

    // The order of these members matters: they are destroyed from the bottom up, so the wizard
    // goes before the solver it points to, and the directory with the network goes last.
    TempDir Dir;
    std::string North;
    TKRouteSolver Solver;
    TKRouteFindingWizardForm Wizard;
    std::vector<std::string> Captions; // every caption shown, in order
    // The two flags start at opposite values because one gathers with "or" and the other with
    // "and": a single bad caption flips its flag for good. Without any search caption both still
    // look right, so a test has to check Captions as well.
    bool ButtonsDuringSearch = false;
    bool HourglassDuringSearch = true;
};

} // namespace

// The answers are 1 for the North Island, 2 for the South Island and 0 for neither. The points sit
// on the corners of the boxes and one unit outside them, because that is where a wrong comparison
// shows: x 26743286 is still in the South Island, 26743287 is not.
TEST(KRouteFindingWizardFm, IslandOfPoint)
{
    struct Case {
        TKMapPoint point;
        int32_t island;
    } cases[] = {
        {{NorthX, NorthY}, 1},     {{23427047, 61000168}, 1}, // corner of the northern box, edges
                                                              // included
        {{30935864, 68432365}, 1}, {{26376939, 59008032}, 1}, // corner of the southern part of the
                                                              // North Island
        {{26376939, 60000000}, 1}, // also a South Island edge: the North Island wins
        {{26376938, 59500000}, 2}, {{18750402, 52453015}, 2}, {{26743286, 58705328}, 2},
        {SouthPoint, 2},           {{26743287, 58000000}, 0}, // east of the South Island
        {{23427046, 62000000}, 0}, // west of the North Island, north of the South
        {{30935865, 65000000}, 0}, {{25000000, 52453014}, 0}, {NoRoutePoint, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IslandOfPoint(c.point), c.island) << c.point.x << "," << c.point.y;
}

TEST(KRouteFindingWizardFm, ControlsAsCreated)
{
    // The form is checked as constructed, before any setter, Reset or show, so these are the
    // defaults that the other tests start from when they toggle a box with click().
    TKRouteFindingWizardForm w;
    EXPECT_EQ(w.windowTitle(), "Route Finding");
    EXPECT_EQ(w.GetPageIndex(), 0);
    EXPECT_EQ(w.NextBtn->text(), "&Next");
    EXPECT_EQ(w.CancelBtn->text(), "&Cancel");
    EXPECT_EQ(w.FinishBtn->text(), "&Finish");
    EXPECT_FALSE(w.NextBtn->isEnabled());
    EXPECT_FALSE(w.FinishBtn->isEnabled());
    EXPECT_TRUE(w.CancelBtn->isEnabled());
    for (QCheckBox* box :
         {w.UseHighwaysCB, w.UseSealedRoadsCB, w.UseMetalledRoadsCB, w.UseUnmetalledRoadsCB,
          w.Use4LaneRoadsCB, w.Use2LaneRoadsCB, w.Use1LaneRoadsCB, w.SetNewStartToRouteEndCB})
        EXPECT_TRUE(box->isChecked()) << FromQString(box->text());
    // Qt takes a single ampersand in a button's text as the mark of a shortcut key, so the doubled
    // one is what shows as "4 & 3 Lane roads".
    EXPECT_EQ(w.Use4LaneRoadsCB->text(), "4 && 3 Lane roads");
    EXPECT_TRUE(w.QuickSearchRB->isChecked());
    EXPECT_FALSE(w.ExtensiveSearchRB->isChecked());
    EXPECT_TRUE(w.ClearBeforeAppendRB->isChecked());
    EXPECT_TRUE(w.GetClearBeforeAppend());
    EXPECT_TRUE(w.GetSetNewStartToRouteEnd());
    EXPECT_EQ(w.GetStartPoint(), NoRoutePoint);
    EXPECT_EQ(w.GetEndPoint(), NoRoutePoint);
    EXPECT_EQ(w.GetSolver(), nullptr);
}

TEST(KRouteFindingWizardFm, NextNeedsSolverAndBothPoints)
{
    TKRouteSolver solver;
    struct Case {
        bool solver, start, end, next;
    } cases[] = {
        {true, true, true, true},   {false, true, true, false},   {true, false, true, false},
        {true, true, false, false}, {false, false, false, false},
    };
    for (const Case& c : cases) {
        TKRouteFindingWizardForm w;
        w.SetSolver(c.solver ? &solver : nullptr);
        w.SetStartPoint(c.start ? TKMapPoint{NorthX, NorthY} : NoRoutePoint);
        w.SetEndPoint(c.end ? TKMapPoint{NorthX + 10, NorthY} : NoRoutePoint);
        // Reset comes after the setters, as in the rig, and the button states are read after it.
        w.Reset();
        EXPECT_EQ(w.NextBtn->isEnabled(), c.next) << c.solver << c.start << c.end;
        // On the first page Finish is the opposite of Next: it is enabled when something needed
        // for a search is missing.
        EXPECT_EQ(w.FinishBtn->isEnabled(), !c.next) << c.solver << c.start << c.end;
        // No network is named: an enabled Next says so, a disabled one does nothing.
        w.show();
        MessageCatcher boxes;
        QTest::mouseClick(w.NextBtn, Qt::LeftButton);
        EXPECT_EQ(boxes.Texts(), c.next ? std::vector<std::string>{"Unable to locate the route "
                                                                   "data file ()."}
                                        : std::vector<std::string>{});
        EXPECT_EQ(w.GetPageIndex(), 0);
    }
}

TEST(KRouteFindingWizardFm, FindsTheRouteAndTurnsToTheLastPage)
{
    WizardRig R;
    auto& Wizard = R.Wizard;
    auto& Captions = R.Captions;
    EXPECT_TRUE(R.Next().empty());
    ASSERT_EQ(Wizard.GetPageIndex(), 1);
    const std::vector<std::string> names{"Main Road", "Gravel Road", "State Highway 1"};
    EXPECT_EQ(Wizard.GetRoadNames(), names);
    ASSERT_EQ(Wizard.GetPointArrays().size(), 3u);
    // Neighbouring roads repeat the node they share, so the counts add up to 7 points for 5
    // different places.
    EXPECT_EQ(Wizard.GetPointCounts(), (std::vector<int32_t>{3, 2, 2}));
    EXPECT_EQ(Wizard.GetPointArrays()[0][1], (TKMapPoint{NorthX + 2500, NorthY + 10}));
    // The nodes are numbered from 1 in the order travelled, and there is one more of them than
    // there are roads.
    EXPECT_EQ(Wizard.GetNodes(), (std::vector<int32_t>{1, 2, 3, 4}));
    // The network is unloaded again, and only Finish and Cancel are left.
    EXPECT_FALSE(R.Solver.Loaded());
    EXPECT_FALSE(Wizard.NextBtn->isEnabled());
    EXPECT_TRUE(Wizard.FinishBtn->isEnabled());
    EXPECT_TRUE(Wizard.CancelBtn->isEnabled());

    // The captions the user saw, with every button off until the end.
    ASSERT_GE(Captions.size(), 4u);
    EXPECT_EQ(Captions.front(), "Route Finding: Loading route data...");
    EXPECT_EQ(Captions[1], "Route Finding: Solving best route...");
    EXPECT_EQ(Captions[Captions.size() - 2], "Route Finding: Finalizing route...");
    EXPECT_EQ(Captions.back(), "Route Finding");
    bool percent = false;
    // Looks at the captions between the first two and the last two. With five captions that is
    // index 2 alone. Adding 2 to i, rather than taking 2 from the size, keeps the unsigned
    // arithmetic from wrapping.
    for (size_t i = 2; i + 2 < Captions.size(); ++i) {
        const std::string& c = Captions[i];
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(c.rfind("Route Finding: Solving best route...", 0), 0u) << c;
        EXPECT_EQ(c.back(), '%') << c;
        percent = true;
    }
    EXPECT_TRUE(percent);
    EXPECT_FALSE(R.ButtonsDuringSearch);
    EXPECT_TRUE(R.HourglassDuringSearch);
    EXPECT_EQ(GetScreenCursor(), crDefault);

    // Enter presses Finish, the last page's default: it closes with OK and keeps the route.
    EXPECT_TRUE(Wizard.FinishBtn->isDefault());
    EXPECT_FALSE(Wizard.NextBtn->isDefault());
    // The key goes to the form and not to the button, so it is the dialog's default button that
    // has to answer it.
    QTest::keyClick(&Wizard, Qt::Key_Return);
    EXPECT_FALSE(Wizard.isVisible());
    EXPECT_EQ(Wizard.result(), mrOk);
    EXPECT_EQ(Wizard.GetRoadNames(), names);
}

// Every failure must leave the wizard ready for another try: one message, the first page, empty
// results, an unloaded solver, Next enabled. The searched field separates the checks made before
// the search starts (islands, a file that is not there) from failures met during it, which have
// already changed the caption.
TEST(KRouteFindingWizardFm, FailuresStayOnTheFirstPage)
{
    const std::string noRoute = "Unable to find a route between supplied points. Try using "
                                "different search settings to extend the search.";
    const std::string islands = "Start/End points should be on the same island. You can easily "
                                "define routes across islands by doing two seperate routes.";
    struct Case {
        const char* what;
        // Changes the rig; the message expected.
        std::function<std::string(WizardRig&)> arrange;
        bool searched; // the captions of a search were shown
    } cases[] = {
        {"start in the North Island, end in the South",
         [&](WizardRig& R) {
             // The rig has already called Reset, so this also shows that a point set later counts
             // for the next search.
             R.Wizard.SetEndPoint(SouthPoint);
             return islands;
         },
         false},
        {"start at sea",
         [&](WizardRig& R) {
             // East of the northern box, whose edge is x 30935864, so the point is on no island;
             // the wizard reports it with the same message as points on two islands.
             R.Wizard.SetStartPoint({32000000, 64000000});
             return islands;
         },
         false},
        {"no North Island network",
         [](WizardRig& R) {
             const std::string missing = R.Dir.File("missing/NIAllRoads.rdn");
             // The good network is passed as the South Island one, to show that the wizard does
             // not fall back on it for points in the North Island.
             R.Wizard.SetNetworkFileNames(missing, R.North);
             return "Unable to locate the route data file (" + missing + ").";
         },
         false},
        {"no South Island network for two South Island points",
         [](WizardRig& R) {
             R.Wizard.SetStartPoint(SouthPoint);
             R.Wizard.SetEndPoint({SouthPoint.x + 5000, SouthPoint.y});
             return "Unable to locate the route data file (" + R.Dir.File("SIAllRoads.rdn") + ").";
         },
         false},
        {"a damaged network",
         [](WizardRig& R) {
             TRoadNetworkDamage damage;
             damage.Magic = 0x12345678;
             // Overwrites the good file of the rig. The wizard already has its name, so the damage
             // comes to light when Next loads it.
             EXPECT_TRUE(WriteRoadNetwork(R.Dir.File("NIAllRoads"), LineNetwork(), damage));
             return "The road network \"" + R.North +
                    "\" cannot be used: it does not begin as a road network.";
         },
         true},
        {"gravel roads switched off",
         [&](WizardRig& R) {
             R.Wizard.UseUnmetalledRoadsCB->click();
             return noRoute;
         },
         true},
        {"highways switched off",
         [&](WizardRig& R) {
             R.Wizard.UseHighwaysCB->click();
             return noRoute;
         },
         true},
        {"both points at one node",
         [&](WizardRig& R) {
             // One metre from the first node, while the next node is 500 m off, so both points
             // match the same node. That counts as no route rather than as an empty one.
             R.Wizard.SetEndPoint({NorthX + 10, NorthY});
             return noRoute;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WizardRig R;
        // The case returns its message instead of storing it, because some messages hold paths in
        // the rig's temporary directory, known only once the rig exists.
        const std::string message = c.arrange(R);
        const std::vector<std::string> texts = R.Next();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], message);
        EXPECT_EQ(R.Wizard.GetPageIndex(), 0);
        R.ExpectNoResults();
        EXPECT_FALSE(R.Solver.Loaded());
        EXPECT_EQ(R.Wizard.windowTitle(), "Route Finding");
        EXPECT_EQ(!R.Captions.empty(), c.searched);
        EXPECT_TRUE(R.Wizard.NextBtn->isEnabled());
        EXPECT_TRUE(R.Wizard.CancelBtn->isEnabled());
        EXPECT_FALSE(R.Wizard.FinishBtn->isEnabled());
    }
}

TEST(KRouteFindingWizardFm, CheckBoxesSetTheSolverOptions)
{
    struct Case {
        const char* what;
        std::function<void(TKRouteFindingWizardForm&)> change;
        // The indexes are the type and lane values that Attr packs. Sealed, metalled and
        // unmetalled are types 1, 2 and 3; type 0 has no check box here and stays on. Lane class 0
        // is one lane, 1 is two lanes, and one box governs both 2 and 3.
        bool types[4], lanes[4], highways;
        double detour;
    } cases[] = {
        {"all on, quick", [](auto&) {}, {1, 1, 1, 1}, {1, 1, 1, 1}, true, 1.5},
        {"extensive",
         [](auto& W) { W.ExtensiveSearchRB->click(); },
         {1, 1, 1, 1},
         {1, 1, 1, 1},
         true,
         5.0},
        {"no highways",
         [](auto& W) { W.UseHighwaysCB->click(); },
         {1, 1, 1, 1},
         {1, 1, 1, 1},
         false,
         1.5},
        {"no sealed roads",
         [](auto& W) { W.UseSealedRoadsCB->click(); },
         {1, 0, 1, 1},
         {1, 1, 1, 1},
         true,
         1.5},
        {"no metalled roads",
         [](auto& W) { W.UseMetalledRoadsCB->click(); },
         {1, 1, 0, 1},
         {1, 1, 1, 1},
         true,
         1.5},
        {"no unmetalled roads",
         [](auto& W) { W.UseUnmetalledRoadsCB->click(); },
         {1, 1, 1, 0},
         {1, 1, 1, 1},
         true,
         1.5},
        {"no four and three lanes",
         [](auto& W) { W.Use4LaneRoadsCB->click(); },
         {1, 1, 1, 1},
         {1, 1, 0, 0},
         true,
         1.5},
        {"no two lanes",
         [](auto& W) { W.Use2LaneRoadsCB->click(); },
         {1, 1, 1, 1},
         {1, 0, 1, 1},
         true,
         1.5},
        {"no one lane",
         [](auto& W) { W.Use1LaneRoadsCB->click(); },
         {1, 1, 1, 1},
         {0, 1, 1, 1},
         true,
         1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WizardRig R;
        c.change(R.Wizard);
        // Some of these settings cut the route, for example no sealed roads. Next() answers the
        // message box and its text is dropped, since the options must be set whether or not a
        // route is found.
        R.Next();
        const TKRouteOptions& o = R.Solver.Options();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(o.RoadTypeEnabled[i], c.types[i]) << "road type " << i;
            EXPECT_EQ(o.LaneClassEnabled[i], c.lanes[i]) << "lane class " << i;
        }
        EXPECT_EQ(o.HighwaysAllowed, c.highways);
        EXPECT_DOUBLE_EQ(o.DetourFactor, c.detour);
    }
}

TEST(KRouteFindingWizardFm, CancelLeavesNoRoute)
{
    struct Case {
        const char* how;
        std::function<void(TKRouteFindingWizardForm&)> cancel;
    } cases[] = {
        {"Cancel", [](auto& W) { QTest::mouseClick(W.CancelBtn, Qt::LeftButton); }},
        {"Esc", [](auto& W) { QTest::keyClick(&W, Qt::Key_Escape); }},
        {"close box", [](auto& W) { W.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        WizardRig R;
        R.Next();
        ASSERT_EQ(R.Wizard.GetPageIndex(), 1);
        c.cancel(R.Wizard);
        EXPECT_FALSE(R.Wizard.isVisible());
        // Cancelling gives mrOk just as Finish does. A caller tells the two apart by the empty
        // result lists, not by the modal result.
        EXPECT_EQ(R.Wizard.result(), mrOk);
        R.ExpectNoResults();
    }
}

TEST(KRouteFindingWizardFm, ModalRunFinishesWithTheRoute)
{
    WizardRig R;
    auto& Wizard = R.Wizard;
    // The rig has already shown the wizard. It is hidden so that exec() shows it again and sets
    // off the callback, which has to be registered first because exec() does not return until the
    // form closes.
    Wizard.hide();
    WhenVisible(&Wizard, [&Wizard] {
        MessageCatcher boxes;
        auto* W = &Wizard;
        QTest::mouseClick(W->NextBtn, Qt::LeftButton);
        W->AppendToRouteRB->click();
        W->SetNewStartToRouteEndCB->click();
        QTest::mouseClick(W->FinishBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Wizard.exec(), mrOk);
    EXPECT_EQ(Wizard.GetRoadNames().size(), 3u);
    EXPECT_FALSE(Wizard.GetClearBeforeAppend());
    EXPECT_FALSE(Wizard.GetSetNewStartToRouteEnd());
}

TEST(KRouteFindingWizardFm, PagesTurnBackAndResetEmpties)
{
    WizardRig R;
    auto& Wizard = R.Wizard;
    R.Next();
    ASSERT_EQ(Wizard.GetPageIndex(), 1);
    Wizard.PreviousPage();
    EXPECT_EQ(Wizard.GetPageIndex(), 0);
    EXPECT_TRUE(Wizard.NextBtn->isEnabled());
    EXPECT_FALSE(Wizard.FinishBtn->isEnabled());
    // The route found stays until the next search or Reset.
    EXPECT_EQ(Wizard.GetRoadNames().size(), 3u);
    // Turning back from the first page does nothing.
    Wizard.PreviousPage();
    EXPECT_EQ(Wizard.GetPageIndex(), 0);

    R.Next();
    ASSERT_EQ(Wizard.GetPageIndex(), 1);
    // Reset empties the results but keeps the solver, the points and the network names, so Next is
    // enabled at once and the searches below need no new setup.
    Wizard.Reset();
    EXPECT_EQ(Wizard.GetPageIndex(), 0);
    R.ExpectNoResults();
    EXPECT_TRUE(Wizard.NextBtn->isEnabled());

    // A second search after a failed one finds the route again.
    Wizard.UseUnmetalledRoadsCB->click();
    EXPECT_EQ(R.Next().size(), 1u);
    R.ExpectNoResults();
    Wizard.UseUnmetalledRoadsCB->click();
    EXPECT_TRUE(R.Next().empty());
    EXPECT_EQ(Wizard.GetPageIndex(), 1);
    EXPECT_EQ(Wizard.GetRoadNames().size(), 3u);
}
