/*
 * Takes a live GPS map point through connecting, fixes and loss of reception, and checks its
 * state, its events, the place of its shape and the colours of its marker. Short scripts run by
 * RunOps drive the state and marker tests, while the others call the setters directly. The state
 * decides the marker's colours, and the fix counter decides which pair of wedges has which colour.
 */
#include "gps/GPSMapPoints.h"

#include "mapengine/geometry/KShapeRecord.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/support/DrawingFixture.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using GPSMapPointTest = MapObjectTest;

std::unique_ptr<TKMOLiveGPSPoint> NewPoint()
{
    return NewItem<TKMOLiveGPSPoint>(nullptr, 1, "GPS");
}

// "on", "off", "fix", "rx" (receiving) and "lost" (not receiving), run in turn.
void RunOps(TKMOLiveGPSPoint& P, const std::string& Ops)
{
    std::istringstream in(Ops);
    for (std::string op; in >> op;) {
        // A word other than "on", "off" or "fix" ends up in SetReceiving, and only "rx" gives
        // true, so a misspelt one acts as "lost". Each "fix" repeats the same place and time and
        // still counts.
        if (op == "on" || op == "off")
            P.SetActive(op == "on");
        else if (op == "fix")
            P.SetPosition(5990000, 2659000, 46000, 0);
        else
            P.SetReceiving(op == "rx");
    }
}

std::string State(const TKMOLiveGPSPoint& P)
{
    std::string s = P.IsActive() ? "active" : P.IsWaiting() ? "waiting" : "idle";
    if (P.GetReceiving())
        s += " receiving";
    return s + " " + std::to_string(P.GetFixCounter());
}

} // namespace

// Only changes of state raise the event: in "on fix rx lost" the fix, rx and lost raise one each,
// so 3, while further fixes just count. Losing reception sets the counter back to 0. Switching off
// does so only if the point was receiving, hence "idle 0" after "on fix rx off" but "idle 1" after
// "on fix off".
TEST_F(GPSMapPointTest, ConnectionStates)
{
    struct Case {
        const char* Ops;
        const char* State;
        int StateEvents;
    } cases[] = {
        {"on", "waiting 0", 0},
        {"on fix", "active 1", 1},
        {"on fix fix fix", "active 3", 1},
        {"on on", "active 0", 0},
        {"on off", "idle 0", 0},
        // Disconnecting a point that was never connected leaves it idle.
        {"off", "idle 0", 0},
        {"on fix rx", "active receiving 1", 2},
        // The receiver falls silent: the point waits for it again.
        {"on fix rx lost", "waiting 0", 3},
        {"on fix rx lost fix", "active 1", 4},
        // Disconnecting is final, receiving or not, and is told, so that the marker goes.
        {"on fix rx off", "idle 0", 3},
        {"on fix off", "idle 1", 2},
        {"on rx", "active receiving 0", 1},
    };
    for (const Case& c : cases) {
        auto p = NewPoint();
        int events = 0;
        p->OnStateChanged = [&](TKMOLiveGPSPoint* Sender) {
            EXPECT_EQ(Sender, p.get());
            ++events;
        };
        RunOps(*p, c.Ops);
        EXPECT_EQ(State(*p), c.State) << c.Ops;
        EXPECT_EQ(events, c.StateEvents) << c.Ops;
        // Waiting points are wanted as well as active ones; otherwise the filter would close the
        // port before the first fix could reach them.
        EXPECT_EQ(p->IsWanted(), std::string(c.State).rfind("idle", 0) != 0) << c.Ops;
    }
}

TEST_F(GPSMapPointTest, TheFirstFixShowsAHiddenPointAndEveryFixMovesIt)
{
    TNotifyLog log; // outlives the point, which tells it of its end
    auto p = NewPoint();
    // A 40 x 20 map-unit rectangle: its centre follows the fixes.
    std::vector<uint8_t> buf(size_t(ShapeRecordSize(1, 32)));
    TKShapeRecord* rec = InitShapeRecord(buf.data(), uint32_t(buf.size()), EmptyMapRect, 1);
    InitShapePart(ShapePartHeader(rec, 1), skPolygon, EmptyMapRect, 32, 0, 0);
    // Four corners of 8 packed bytes each fill the 32 bytes of the part. They must be stored
    // before UpdateShapeBounds, which works from them.
    const TKMapPoint corners[] = {{0, 0}, {0, 20}, {40, 20}, {40, 0}};
    for (int i = 0; i < 4; ++i)
        StorePackedPoint(GetShapePartData(rec, 1) + 8 * i, corners[i]);
    UpdateShapeBounds(rec);
    // The buffer passes to the point here, and rec points into it, so rec is not used again.
    ASSERT_TRUE(p->AttachMapData(std::move(buf), false));
    p->SetShow(false);

    int moves = 0;
    p->OnPositionChanged = [&](TKMOLiveGPSPoint*) { ++moves; };
    log.Watch(p.get());
    p->SetActive(true);
    // 2 659 000.04 m east rounds to 26 590 000 map units.
    p->SetPosition(5990000.06, 2659000.04, 46000, 0);
    EXPECT_TRUE(p->IsActive());
    EXPECT_TRUE(p->GetShow());
    // There are 10 map units to the metre: 5990000.06 m north gives 59900000.6, rounded to
    // 59900001. The extent reaches 20 units to each side and 10 up and down, with the top the
    // larger number as north is up.
    EXPECT_EQ(MapRectCenter(p->GetExtent(false)), (TKMapPoint{26590000, 59900001}));
    EXPECT_EQ(p->GetExtent(false), (TKMapRect{26589980, 59900011, 26590020, 59899991}));
    p->SetPosition(5990001, 2659000, 46000, 0);
    EXPECT_EQ(MapRectCenter(p->GetExtent(false)), (TKMapPoint{26590000, 59900010}));
    EXPECT_EQ(moves, 2);
    EXPECT_NE(std::find(log.Flags.begin(), log.Flags.end(), cfMapObjectChanged), log.Flags.end());
}

// The cases without a notification show the starting values: sensitivity 10, stop time 30 and stay
// on screen set.
TEST_F(GPSMapPointTest, SettersNotifyOnlyOnChange)
{
    struct Case {
        const char* Name;
        std::function<void(TKMOLiveGPSPoint&)> Set;
        size_t Notifications;
    } cases[] = {
        {"the same sensitivity", [](auto& p) { p.SetSensitivity(10.0); }, 0},
        {"a new sensitivity", [](auto& p) { p.SetSensitivity(12.5); }, 1},
        {"the same stop time", [](auto& p) { p.SetStopTime(30.0); }, 0},
        {"a new stop time", [](auto& p) { p.SetStopTime(5); }, 1},
        {"stay on screen again", [](auto& p) { p.SetStayOnScreen(true); }, 0},
        {"stay on screen off", [](auto& p) { p.SetStayOnScreen(false); }, 1},
        {"recording on twice", [](auto& p) { p.SetRecording(true), p.SetRecording(true); }, 1},
    };
    for (const Case& c : cases) {
        TNotifyLog log;
        auto p = NewPoint();
        log.Watch(p.get());
        c.Set(*p);
        EXPECT_EQ(log.Flags.size(), c.Notifications) << c.Name;
        for (int32_t f : log.Flags)
            EXPECT_EQ(f, cfValue) << c.Name;
    }
}

namespace {

class GPSMarkerTest : public DrawingTest {
protected:
    GPSMarkerTest() : DrawingTest(80, 80) { Back = clWhite, Fill(Back); }
    // Upper, lower, left and right wedge.
    std::vector<TColor> Wedges() { return {At(40, 30), At(40, 50), At(30, 40), At(50, 40)}; }
};

} // namespace

// Before any fix all wedges share one colour: gray when idle, aqua when waiting, yellow when
// receiving. After that an odd count paints the upper and lower pair red and the others yellow,
// and an even count swaps them.
TEST_F(GPSMarkerTest, ColoursFollowTheStateAndSwapWithEachFix)
{
    struct Case {
        const char* Ops;
        std::vector<TColor> Wedges;
    } cases[] = {
        {"", {clGray, clGray, clGray, clGray}},
        {"on", {clAqua, clAqua, clAqua, clAqua}},
        {"on rx", {clYellow, clYellow, clYellow, clYellow}},
        {"on fix", {clRed, clRed, clYellow, clYellow}},
        {"on fix fix", {clYellow, clYellow, clRed, clRed}},
        {"on fix fix fix", {clRed, clRed, clYellow, clYellow}},
        {"on fix fix fix fix", {clYellow, clYellow, clRed, clRed}},
        // The fifth fix starts the round again.
        {"on fix fix fix fix fix", {clRed, clRed, clYellow, clYellow}},
    };
    for (const Case& c : cases) {
        auto p = NewPoint();
        RunOps(*p, c.Ops);
        // The cases share one canvas, so the marker of the case before has to be wiped first.
        Fill(Back);
        p->DrawMarker(C(), 40, 40);
        EXPECT_EQ(Wedges(), c.Wedges) << c.Ops;
        // Four wedges of radius 16, each 2 pixels out: from 18 left and up to 17 right and down.
        EXPECT_EQ(Ink(), TRect(22, 22, 58, 58)) << c.Ops;
    }
    auto p = NewPoint();
    RunOps(*p, "on fix fix fix fix fix");
    p->DrawMarker(C(), 40, 40);
    EXPECT_EQ(p->GetFixCounter(), 1);
}
