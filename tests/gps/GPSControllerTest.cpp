/*
 * Checks the GPS controller, a single instance per process, over a fake receiver that records the
 * calls made to it. SetUp makes the instance and gives it a factory that wraps the fake in a
 * filter; the factory runs when the source is first asked for. Status messages sent through the
 * process gate are gathered by number, so tests can compare whole sequences. Timer handlers and
 * unit events are called directly, so no test waits for real time. TearDown frees the units, then
 * the controller, then the message hook, since the instance and the gate outlive a single test.
 */
#include "gps/GPSController.h"

#include "appframework/control/KProcessGate.h"
#include "gps/GPSUnits.h"
#include "itemframework/text/KCTexts.h"
#include "platform/system/Timer.h"
#include "tests/support/FakeGPSMapView.h"
#include "tests/support/FakeNMEAGPS.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The controller of the process, made fresh for each test over a fake receiver.
class GPSControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Request 0 looks the instance up without making one; finding one here would mean an
        // earlier test left its controller behind.
        ASSERT_EQ(TKCGPSController::AccessInstance(0), nullptr);
        C = TKCGPSController::Instance();
        C->SetSourceClass([this] {
            ++Made;
            auto filter = std::make_unique<TNMEAGPSFilter>();
            filter->SetSource(&Gps);
            return filter;
        });
        // The gate belongs to the process and the handler holds this fixture's address, so
        // TearDown has to take the handler off again.
        TKProcessGate::Instance()->SetOnMessage(
            [this](void*, int32_t Id, int32_t, int32_t) { Messages.push_back(Id); });
    }
    void TearDown() override
    {
        // Units go before the controller because a freed unit takes itself out of the filter,
        // which must still exist then. Asking for the instance, instead of using C, deletes
        // whichever one the class holds now; null is harmless.
        Root.reset();
        delete TKCGPSController::AccessInstance(0);
        TKProcessGate::Instance()->SetOnMessage(nullptr);
    }
    TPDGPSPoint* AddUnit()
    {
        if (!Root)
            Root = NewItem<TPDGPSPoints>(nullptr, 1, "GPS Units");
        // The root owns the unit; the pointer returned is good only until the root is cleared or
        // freed.
        return dynamic_cast<TPDGPSPoint*>(Root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
    }

    FakeNMEAGPS Gps;
    TKCGPSController* C = nullptr;
    int Made = 0;
    std::vector<int32_t> Messages;
    std::unique_ptr<TPDGPSPoints> Root;
};

// Gives the text of a standard exception, or an empty string when nothing is thrown, so a missing
// exception fails the comparison.
std::string ErrorOf(const std::function<void()>& F)
{
    try {
        F();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST_F(GPSControllerTest, IsReachedThroughInstanceOnly)
{
    EXPECT_EQ(TKCGPSController::AccessInstance(0), C);
    EXPECT_EQ(TKCGPSController::Instance(), C);
    EXPECT_EQ(ErrorOf([] { TKCGPSController::AccessInstance(3); }),
              "Illegal request 3 in AccessInstance");
    EXPECT_EQ(ErrorOf([] { TKCGPSController::AccessInstance(-1); }),
              "Illegal request -1 in AccessInstance");
    EXPECT_EQ(ErrorOf([] { TKCGPSController c; }),
              "Access class TKCGPSController through Instance only");
    // Request 2 makes the class forget its instance without freeing it: request 0 finds nothing
    // afterwards, yet C is still alive and has to be deleted by hand before a new one is made.
    EXPECT_EQ(TKCGPSController::AccessInstance(2), nullptr);
    EXPECT_EQ(TKCGPSController::AccessInstance(0), nullptr);
    delete C;
    C = TKCGPSController::Instance();
    EXPECT_NE(C, nullptr);
}

TEST_F(GPSControllerTest, TheSourceIsMadeOnceOnFirstUse)
{
    // Asking for the receiver does not make the source; it stays null until GetSource has run.
    EXPECT_EQ(C->GetGPS(), nullptr);
    TNMEAGPSFilter* source = C->GetSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(C->GetSource(), source);
    EXPECT_EQ(Made, 1);
    EXPECT_EQ(C->GetGPS(), &Gps);

    // The receiver's waypoint progress becomes status message 609.
    ASSERT_TRUE(Gps.OnWaypointUpdate);
    Gps.OnWaypointUpdate(&Gps, 4, "WP1");
    EXPECT_EQ(Messages, std::vector<int32_t>{609});
    EXPECT_EQ(ProcessStatusText(609), "Receiving Waypoint \"WP1\" [4 Expected]");

    C->SetSourceClass(nullptr);
    delete C;
    C = TKCGPSController::Instance();
    EXPECT_EQ(C->GetSource(), nullptr); // no class: no source
}

TEST_F(GPSControllerTest, ConnectSetsUpAClosedPortAndOpensIt)
{
    // Each setting shows up in the recorded calls: COM3 as port 2, since ports count from 0, and
    // even parity as 2.
    TGPSPortSettings s;
    s.Port = cnCOM3;
    s.Baud = 9600;
    s.DataBits = 7;
    s.Parity = cpEven;
    s.StopBits = 2;
    s.AutoSearch = false;
    struct Case {
        const char* Name;
        bool Open, Apply;
        int32_t GridType;
        std::vector<std::string> Calls;
    } cases[] = {
        {"applied in order",
         false,
         true,
         1,
         {"autosearch 0", "port 2", "baud 9600", "parity 2", "databits 7", "stopbits 2",
          "active 1"}},
        {"not applied", false, false, 2, {"active 1"}},
        {"an open port is left alone", true, true, 0, {}},
    };
    FakeGPSMapView view;
    C->SetMapper(&view);
    // All rows share one controller and source. The last row makes no receiver calls, yet the
    // datum still follows the view, from 2 to 0.
    for (const Case& c : cases) {
        Gps.Calls.clear();
        Gps.Open = c.Open;
        view.GridType = c.GridType;
        C->Connect(s, c.Apply);
        EXPECT_EQ(Gps.Calls, c.Calls) << c.Name;
        EXPECT_EQ(C->GetSource()->GetDatum(), c.GridType) << c.Name;
    }
    C->SetMapper(nullptr);
    C->Connect(s, false);
    EXPECT_EQ(C->GetSource()->GetDatum(), 0); // no map view: the map grid
}

TEST_F(GPSControllerTest, ASearchGivesUpAfterTwentySeconds)
{
    // The port is marked open and the source made first, so that the time-out has a receiver to
    // close.
    Gps.Open = true;
    C->GetSource();
    C->StartSearchStatus(true);
    EXPECT_EQ(Messages, std::vector<int32_t>{601});
    EXPECT_TRUE(C->SearchTimer().GetEnabled());
    EXPECT_EQ(C->SearchTimer().GetInterval(), 20000);
    ASSERT_TRUE(C->SearchTimer().OnTimer);
    C->SearchTimer().OnTimer(); // the time-out
    EXPECT_FALSE(C->SearchTimer().GetEnabled());
    EXPECT_EQ(Messages, (std::vector<int32_t>{601, 0}));
    EXPECT_FALSE(Gps.Open);

    // A receiver found in time stops the clock.
    C->StartSearchStatus(true);
    C->StartSearchStatus(false);
    EXPECT_FALSE(C->SearchTimer().GetEnabled());
    EXPECT_EQ(Messages.back(), 605);

    // The time-out above closed the fake, so it is opened again for Disconnect to close.
    // Disconnect must also stop the search clock.
    Gps.Open = true;
    C->StartSearchStatus(true);
    C->Disconnect();
    EXPECT_FALSE(Gps.Open);
    EXPECT_FALSE(C->SearchTimer().GetEnabled());
    EXPECT_EQ(Messages.back(), 0);
}

TEST_F(GPSControllerTest, RegisteredPointsGetTheControllersHandlers)
{
    TPDGPSPoint* unit = AddUnit();
    C->RegisterLivePoint(unit);
    EXPECT_TRUE(C->GetSource()->IsRegistered(unit));
    EXPECT_FALSE(C->RedrawTimer().GetEnabled());
    ASSERT_TRUE(unit->OnStateChanged && unit->OnRouteFinished && unit->OnRouteReceived);
    // Registering alone starts no redraw; the first state change starts the timer, at 2000 ms. It
    // sends no message, as the list after the next call holds only the 0 from the finished route.
    unit->OnStateChanged(unit);
    EXPECT_TRUE(C->RedrawTimer().GetEnabled());
    EXPECT_EQ(C->RedrawTimer().GetInterval(), 2000);
    unit->OnRouteFinished(unit);
    EXPECT_EQ(Messages, std::vector<int32_t>{0});

    C->UnregisterLivePoint(unit);
    EXPECT_FALSE(C->GetSource()->IsRegistered(unit));
    // A freed unit leaves the filter by itself.
    C->RegisterLivePoint(unit);
    // Clearing frees the unit, so from here its pointer is only an address to look up and must not
    // be followed.
    Root->Clear();
    EXPECT_FALSE(C->GetSource()->IsRegistered(unit));
}

TEST_F(GPSControllerTest, RedrawDrawsTheMarkersOfActivePointsInTheView)
{
    FakeGPSMapView view;
    C->SetMapper(&view);
    // Metres of the map grid at pixel (60, 80), and one 5 km away.
    const TKMapPoint inside = view.At(60, 80);
    TPDGPSPoint* shown = AddUnit();
    TPDGPSPoint* away = AddUnit();
    TPDGPSPoint* idle = AddUnit();
    // None of these units is registered with the filter; the redraw finds them through the root.
    C->SetRoot(Root.get());
    for (TPDGPSPoint* u : {shown, away})
        u->SetActive(true);
    // The unit's square has its lower-left corner at the fix: its centre is 25 units up and
    // to the right, so the fix goes 25 units down and to the left.
    shown->SetPosition((inside.y - 25) / 10.0, (inside.x - 25) / 10.0, 46000, 0);
    away->SetStayOnScreen(false);
    // Positions are given in metres, vertical coordinate first, while map points count tenths of a
    // metre. Hence the division by 10, and the 5000 for 5 km.
    away->SetPosition((inside.y - 25) / 10.0 + 5000, (inside.x - 25) / 10.0, 46000, 0);
    // The idle unit lies well inside the view, so only its being inactive can keep it undrawn.
    idle->SetPositionPoint(view.At(140, 80));
    ASSERT_TRUE(shown->IsActive() && away->IsActive() && !idle->IsActive());

    // With a buffer the marker goes there and no refresh is asked for; without one it goes to the
    // screen, with one refresh. The other canvas must stay white.
    for (bool buffered : {true, false}) {
        view.Clear();
        view.Buffered = buffered;
        view.Refreshes = 0;
        C->RedrawLiveGPSPoints();
        TCanvas& drawn = buffered ? view.Buffer.Canvas() : view.Screen.Canvas();
        TCanvas& other = buffered ? view.Screen.Canvas() : view.Buffer.Canvas();
        // The first fix: red above and below, yellow left and right.
        EXPECT_EQ(drawn.Pixels(60, 70), clRed) << buffered;
        EXPECT_EQ(drawn.Pixels(60, 90), clRed) << buffered;
        EXPECT_EQ(drawn.Pixels(50, 80), clYellow) << buffered;
        EXPECT_EQ(drawn.Pixels(70, 80), clYellow) << buffered;
        EXPECT_EQ(other.Pixels(60, 70), clWhite) << buffered;
        // Nothing where the idle unit is.
        EXPECT_EQ(drawn.Pixels(140, 70), clWhite) << buffered;
        EXPECT_EQ(view.Refreshes, buffered ? 0 : 1) << buffered;
    }
    // Without a root or a view nothing is drawn.
    view.Clear();
    // The last pass left the view unbuffered, so a marker would show on the screen at (60, 70),
    // the spot that was red before.
    C->SetRoot(nullptr);
    C->RedrawLiveGPSPoints();
    EXPECT_EQ(view.Screen.Canvas().Pixels(60, 70), clWhite);
}
