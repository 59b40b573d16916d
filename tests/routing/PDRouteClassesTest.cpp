/*
 * Checks the route planner and its legs: defaults, captions, change notifications, stored records,
 * turns and totals. The fixture owns one planner, and AddLeg creates legs as its children and
 * gives them their points. For a leg from the route finder CompleteLeg then measures it, sets the
 * turn and refreshes the captions; for a leg drawn by hand AddPoint does this and also asks the
 * static RoadNameAt hook for a name. A turn is stored in the leg before it, so adding a leg
 * changes its predecessor.
 */
#include "routing/PDRouteClasses.h"

#include "platform/core/StringList.h"
#include "tests/mapengine/MapObjectFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class RouteLegTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        Routes = NewItem<TPDRoutes>(nullptr, 1, "Route Planner");
    }
    void TearDown() override
    {
        // The hook is static and outlives a test, while the lambdas set here may capture a test's
        // locals. Clearing it keeps a later test from calling into variables that are gone.
        TPDRoute::RoadNameAt = nullptr;
        // The planner and its legs go before the base fixture is torn down, the reverse of SetUp.
        Routes.reset();
        MapObjectTest::TearDown();
    }
    TPDRoute* AddLeg(const std::vector<TKMapPoint>& Points)
    {
        // The planner owns the leg. The pointer returned is good until Routes is cleared or
        // released.
        auto* leg = dynamic_cast<TPDRoute*>(Routes->AddChild(TPDRoute::ClassInfo.ClassCode()));
        // An ASSERT cannot be used in a function that returns a value, hence the null test that
        // follows.
        EXPECT_NE(leg, nullptr);
        if (leg && !Points.empty())
            leg->AppendPoints(Points.data(), int32_t(Points.size()), false);
        return leg;
    }

    std::unique_ptr<TPDRoutes> Routes;
};

// Counts the notifications that carry the value flag; others the log may have gathered are left
// out.
int CountValueNotes(const TNotifyLog& Log)
{
    return int(
        std::count_if(Log.Flags.begin(), Log.Flags.end(), [](int32_t F) { return F & cfValue; }));
}

} // namespace

TEST_F(RouteLegTest, ClassesAndDefaults)
{
    EXPECT_EQ(TPDRoute::ClassInfo.ClassCode(), 9111);
    EXPECT_EQ(TPDRoute::ClassInfo.GetClassDisplayName(), "Route");
    EXPECT_EQ(TPDRoutes::ClassInfo.ClassCode(), 9110);
    EXPECT_EQ(TPDRoutes::ClassInfo.GetClassDisplayName(), "Route Planner");
    ASSERT_EQ(TPDRoutes::ClassInfo.ChildClassCount(), 1);
    EXPECT_EQ(TPDRoutes::ClassInfo.GetChildClass(0), &TPDRoute::ClassInfo);
    struct Row {
        const TKCClassInfo* cls;
        int32_t index;
        const char* tag;
        const char* name;
        TKCPropType type;
        TKCPropSubType sub;
    } rows[] = {
        {&TPDRoute::ClassInfo, TPDRoute::piTotalDistance, "RTD", "Total Distance", ptNumber,
         psInt32},
        {&TPDRoute::ClassInfo, TPDRoute::piRouteName, "RTN", "Route Name", ptString, psPlainText},
        {&TPDRoute::ClassInfo, TPDRoute::piAverageSpeed, "RTAS", "Average Travel Speed", ptNumber,
         psSingle},
        {&TPDRoute::ClassInfo, TPDRoute::piNextAction, "RNRA", "Next Action", ptListIndex, psByte},
        {&TPDRoutes::ClassInfo, TPDRoutes::piAverageTravelSpeed, "ATS", "Average Travel Speed",
         ptNumber, psInt32},
    };
    for (const Row& r : rows) {
        // GetPropType hands the subtype back through this argument. It starts from 0 for each row,
        // so a value left by the row before cannot pass for an answer.
        TKCPropSubType sub = 0;
        EXPECT_EQ(r.cls->GetPropTag(r.index), r.tag);
        EXPECT_EQ(r.cls->GetPropName(r.index), r.name);
        EXPECT_EQ(r.cls->GetPropType(r.index, sub), r.type) << r.tag;
        EXPECT_EQ(sub, r.sub) << r.tag;
    }
    EXPECT_EQ(TPDRoutes::piAverageTravelSpeed, 17);

    EXPECT_EQ(Routes->GetLineWidth(), 10);
    EXPECT_EQ(Routes->GetLineColor(), 0x00FFFFu);
    EXPECT_EQ(Routes->GetAverageTravelSpeed(), 75);

    // Under the planner a leg takes its look and speed; elsewhere its own.
    Routes->SetLineWidth(4);
    Routes->SetLineColor(0x123456);
    Routes->SetAverageTravelSpeed(90);
    // The planner's settings are changed before this leg is created, because a leg copies them at
    // that moment and does not follow later changes by itself.
    TPDRoute* leg = AddLeg({});
    EXPECT_EQ(leg->GetLineWidth(), 4);
    EXPECT_EQ(leg->GetLineColor(), 0x123456u);
    EXPECT_EQ(leg->GetAverageSpeed(), 90.0f);
    EXPECT_EQ(leg->GetName(), "New Route");
    // Without a parent there is no planner to copy from, so the leg's own defaults show: another
    // colour, and a speed of 60 instead of 75.
    auto loose = NewItem<TPDRoute>(nullptr, 9, "Loose");
    EXPECT_EQ(loose->GetLineWidth(), 10);
    EXPECT_EQ(loose->GetLineColor(), 0x00FF00u);
    EXPECT_EQ(loose->GetAverageSpeed(), 60.0f);
    for (TPDRoute* r : {leg, loose.get()}) {
        EXPECT_EQ(r->GetMOType(), skPolyline);
        EXPECT_EQ(r->MapDataCapacity(), ShapeRecordSize(1, 200));
        EXPECT_EQ(r->GetTotalDistance(), 0);
        EXPECT_EQ(r->GetRouteName(), "New Route");
        EXPECT_EQ(r->GetNextAction(), nraNone);
    }
}

TEST_F(RouteLegTest, Captions)
{
    // The time is the distance over the speed, in whole minutes: 1234 m at 50 km/h is 1.48 minutes
    // and shows as 0:01, and 500 m at 60 km/h is exactly half a minute and shows as 0:00. With a
    // speed of 0 there is no time to work out, and that part is left out.
    struct Case {
        int32_t metres;
        float speed;
        uint8_t action;
        const char* caption;
    } cases[] = {
        {15000, 60, nraNone, "SH 1 [Distance 15.00km, Travel time 0:15]."},
        {15000, 60, nraContinueOn, "SH 1 [Distance 15.00km, Travel time 0:15]. Continue on to"},
        {1234, 50, nraTurnRight, "SH 1 [Distance 1.23km, Travel time 0:01]. Turn right on to"},
        {250000, 100, nraTurnLeft, "SH 1 [Distance 250.00km, Travel time 2:30]. Turn left on to"},
        {30000, 60, nraUTurn, "SH 1 [Distance 30.00km, Travel time 0:30]. Make U-turn on to"},
        {500, 60, nraStop, "SH 1 [Distance 0.50km, Travel time 0:00]. Stop."},
        // 1 h 59.7 min: the minutes carry into the hour.
        {119700, 60, nraNone, "SH 1 [Distance 119.70km, Travel time 2:00]."},
        {15000, 0, nraNone, "SH 1 [Distance 15.00km]."},
    };
    auto leg = NewItem<TPDRoute>(nullptr, 2, "");
    leg->SetRouteName("SH 1");
    for (const Case& c : cases) {
        leg->SetTotalDistance(c.metres);
        leg->SetAverageSpeed(c.speed);
        leg->SetNextAction(c.action);
        leg->UpdateCaption();
        EXPECT_EQ(leg->GetName(), c.caption);
    }
    // An action beyond the list is ignored.
    leg->SetNextAction(6);
    // The last case left nraNone behind, and the refused value must not replace it.
    EXPECT_EQ(leg->GetNextAction(), nraNone);
    TStringList choices;
    leg->GetChoices(TPDRoute::piNextAction, choices);
    // Six choices take the values 0 to 5, which makes 6 the first one refused.
    ASSERT_EQ(choices.Count(), 6);
    EXPECT_EQ(choices[4], "nraUTurn");
}

TEST_F(RouteLegTest, SettersNotifyOnlyOnChange)
{
    // The log outlives what it watches.
    TNotifyLog log;
    auto leg = NewItem<TPDRoute>(nullptr, 2, "");
    log.Watch(leg.get());
    leg->SetTotalDistance(1500);
    leg->SetTotalDistance(1500);
    leg->SetRouteName("Main Road");
    leg->SetRouteName("Main Road");
    leg->SetAverageSpeed(50);
    leg->SetAverageSpeed(50);
    leg->SetNextAction(nraStop);
    leg->SetNextAction(nraStop);
    leg->SetNextAction(9);
    // Four setters changed something once. The repeated values and the action 9, which is out of
    // range, add nothing.
    EXPECT_EQ(CountValueNotes(log), 4);
    // The setters rebuild the caption themselves, with no call to UpdateCaption: 1.5 km at 50 km/h
    // is 1.8 minutes, shown as 0:02.
    EXPECT_EQ(leg->GetName(), "Main Road [Distance 1.50km, Travel time 0:02]. Stop.");

    log.Flags.clear();
    Routes->SetAverageTravelSpeed(75);
    log.Watch(Routes.get());
    Routes->SetAverageTravelSpeed(75);
    Routes->SetAverageTravelSpeed(80);
    EXPECT_EQ(CountValueNotes(log), 1);
    // The log is a local and would be gone before TearDown releases the planner it watches, so the
    // planner is released here.
    Routes.reset();
}

TEST_F(RouteLegTest, RecordRoundTrips)
{
    // A 3-4-5 triangle: 50000 units in a straight line, which is the 5000 m expected below.
    TPDRoute* leg = AddLeg({{0, 0}, {30000, 40000}});
    leg->SetRouteName("Ōtaki Gorge Road");
    leg->SetAverageSpeed(42.5f);
    leg->SetNextAction(nraTurnLeft);
    CompleteLeg(leg);
    const std::string caption = leg->GetName();
    // Set once the leg is finished, so the record holds two different speeds and the leg must come
    // back with 42.5 and not 88.
    Routes->SetAverageTravelSpeed(88);

    auto copy = NewItem<TPDRoutes>(nullptr, 5, "");
    ReadInto(*copy, RecordOf(*Routes));
    EXPECT_EQ(copy->GetAverageTravelSpeed(), 88);
    ASSERT_EQ(copy->GetCount(), 1);
    auto* back = dynamic_cast<TPDRoute*>(copy->GetItem(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTotalDistance(), 5000);
    EXPECT_EQ(back->GetRouteName(), "Ōtaki Gorge Road");
    EXPECT_EQ(back->GetAverageSpeed(), 42.5f);
    EXPECT_EQ(back->GetNextAction(), nraTurnLeft);
    EXPECT_EQ(back->GetName(), caption);
    EXPECT_EQ(back->GetPoints(), (std::vector<TKMapPoint>{{0, 0}, {30000, 40000}}));
}

TEST_F(RouteLegTest, TurnsFromTheChangeOfHeading)
{
    // Headings in degrees from east, north up.
    struct Case {
        const char* what;
        double before, after;
        TPDRouteNextRouteAction action;
    } cases[] = {
        {"north then east", 90, 0, nraTurnRight},
        {"south then east", 270, 0, nraTurnLeft},
        {"north then south", 90, 270, nraUTurn},
        {"24 degrees left", 0, 24, nraContinueOn},
        {"24 degrees right", 0, -24, nraContinueOn},
        {"25 degrees left", 0, 25, nraTurnLeft},
        {"25 degrees right", 0, -25, nraTurnRight},
        {"170 degrees", 0, 170, nraTurnLeft},
        {"171 degrees", 0, 171, nraUTurn},
        {"171 degrees the other way", 0, -171, nraUTurn},
        {"straight on across east", 350, 10, nraContinueOn},
        {"left across east", 300, 30, nraTurnLeft},
    };
    // Gives the point at a heading and distance from the origin, in whole units. At a length of
    // 100000 the rounding shifts the heading by less than a thousandth of a degree, so the cases
    // on either side of a limit stay apart.
    auto at = [](double Degrees, double Length) {
        const double r = Degrees * 3.14159265358979323846 / 180;
        return TKMapPoint{int32_t(std::lround(Length * std::cos(r))),
                          int32_t(std::lround(Length * std::sin(r)))};
    };
    for (const Case& c : cases) {
        Routes->Clear();
        // The first leg ends at the origin, so its last segment starts on the side opposite to its
        // heading. Its extra first segment runs due east: if that were measured instead of the
        // last one, cases such as "north then east" would fail.
        const TKMapPoint a = at(c.before + 180, 100000);
        TPDRoute* first = AddLeg({{a.x - 50000, a.y}, a, {0, 0}});
        TPDRoute* second = AddLeg({{0, 0}, at(c.after, 100000)});
        DetectTurn(second, false);
        EXPECT_EQ(first->GetNextAction(), c.action) << c.what;
        // The action belongs to the leg that leads into the turn; the leg after it is left as it
        // was.
        EXPECT_EQ(second->GetNextAction(), nraNone) << c.what;
    }
    EXPECT_DOUBLE_EQ(RouteHeading(0, 5), 90);
    // A dx this small counts as zero. A plain arctangent would be off by about 1e-7 degrees, more
    // than this comparison allows.
    EXPECT_DOUBLE_EQ(RouteHeading(1e-8, -5), 270);
    EXPECT_DOUBLE_EQ(RouteHeading(-3, 0), 180);
}

TEST_F(RouteLegTest, NoTurnWithoutTwoLegsOfTwoPoints)
{
    TPDRoute* first = AddLeg({{0, 0}, {0, 1000}});
    DetectTurn(first, false); // nothing before it
    EXPECT_EQ(first->GetNextAction(), nraNone);
    TPDRoute* second = AddLeg({{0, 1000}});
    DetectTurn(second, false); // one point
    EXPECT_EQ(first->GetNextAction(), nraNone);
    TPDRoute* single = AddLeg({{0, 0}});
    TPDRoute* third = AddLeg({{0, 0}, {1000, 0}});
    DetectTurn(third, false); // the leg before it has one point
    EXPECT_EQ(single->GetNextAction(), nraNone);
    auto loose = NewItem<TPDRoute>(nullptr, 3, "");
    // A leg without a planner and a null leg have nothing before them; both calls must simply
    // return.
    DetectTurn(loose.get(), false);
    DetectTurn(nullptr, false);
}

TEST_F(RouteLegTest, CompleteLegAndShapeEdits)
{
    TPDRoute* first = AddLeg({{0, 0}, {0, 20000}});
    CompleteLeg(first);
    EXPECT_EQ(first->GetTotalDistance(), 2000);
    EXPECT_EQ(first->GetName(), "New Route [Distance 2.00km, Travel time 0:02].");

    // The route finder's leg is not named after the road: the finder named it.
    std::vector<TKMapPoint> asked;
    // Records each point that is looked up, so the test can tell when a name is asked for, and
    // where.
    TPDRoute::RoadNameAt = [&](const TKMapPoint& P, std::string& Name) {
        asked.push_back(P);
        Name = "Beach Road";
        return true;
    };
    TPDRoute* second = AddLeg({{0, 20000}, {10000, 20000}, {10000, 30000}});
    second->SetRouteName("Found Road");
    CompleteLeg(second);
    EXPECT_EQ(first->GetNextAction(), nraTurnRight);
    EXPECT_EQ(first->GetName(), "New Route [Distance 2.00km, Travel time 0:02]. Turn right on to");
    EXPECT_EQ(second->GetTotalDistance(), 2000);
    EXPECT_TRUE(asked.empty());

    // A leg drawn by hand: its second point sets the turn and names it after the road.
    TPDRoute* third = AddLeg({});
    third->AddPoint({10000, 30000});
    EXPECT_EQ(third->GetTotalDistance(), 0);
    EXPECT_TRUE(asked.empty());
    third->AddPoint({10000, 35000});
    EXPECT_EQ(third->GetTotalDistance(), 500);
    EXPECT_EQ(second->GetNextAction(), nraContinueOn);
    // The name is looked up at the second point, not at the first, which the leg shares with the
    // one before.
    EXPECT_EQ(asked, (std::vector<TKMapPoint>{{10000, 35000}}));
    EXPECT_EQ(third->GetRouteName(), "Beach Road");
    // A third point only measures again.
    second->SetNextAction(nraStop);
    // The nraStop just set is a marker: detecting the turn again would overwrite it with
    // nraContinueOn.
    third->AddPoint({0, 35000});
    EXPECT_EQ(third->GetTotalDistance(), 1500);
    EXPECT_EQ(second->GetNextAction(), nraStop);
    EXPECT_EQ(asked.size(), 1u);
    // No road found: the name stays.
    TPDRoute::RoadNameAt = [](const TKMapPoint&, std::string&) { return false; };
    TPDRoute* fourth = AddLeg({});
    fourth->AddPoint({0, 35000});
    fourth->AddPoint({0, 30000});
    EXPECT_EQ(fourth->GetRouteName(), "New Route");
    // The third leg ends heading west and the fourth runs south, from 180 to 270 degrees, so it is
    // a left turn.
    EXPECT_EQ(third->GetNextAction(), nraTurnLeft);
}

TEST_F(RouteLegTest, Totals)
{
    TPDRoute* a = AddLeg({});
    a->SetTotalDistance(15000);
    a->SetAverageSpeed(60);
    TPDRoute* b = AddLeg({});
    b->SetTotalDistance(2600);
    b->SetAverageSpeed(0); // counts for the distance only
    TPDRoute* c = AddLeg({});
    c->SetTotalDistance(45000);
    c->SetAverageSpeed(100);
    // The distances add up to 62.6 km. The time is 15 / 60 + 45 / 100 = 0.25 + 0.45 hours, and the
    // leg without a speed is skipped there.
    EXPECT_EQ(Routes->GetTotalsText(), "Total distance: 62.6 km, Total time: 0.70 hours.");
    Routes->Clear();
    EXPECT_EQ(Routes->GetTotalsText(), "Total distance: 0.0 km, Total time: 0.00 hours.");
}
