/*
 * Feeds a GPS filter with sentences from a fake receiver, or with ready fixes through AddFix, and
 * checks what a registered PointLog is given. A sentence must pass the choice of source and the
 * projection to the grid before it becomes a fix, and a wanted point takes that fix only if it
 * lies far enough from the last one taken. SetSource hooks the filter to the receiver, so it has
 * to run before the first sentence, and the filter unhooks itself when destroyed.
 */
#include "gps/GPSFilter.h"

#include "gps/WaypointList.h"
#include "mapengine/geometry/KMapMath.h"
#include "tests/support/FakeNMEAGPS.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A registered point that writes down what it is given.
struct PointLog : ILiveGPSPoint {
    void SetPosition(double Northing, double Easting, TDateTime, double Altitude) override
    {
        Positions.push_back({Northing, Easting, Altitude});
        if (OnPosition)
            OnPosition();
    }
    void MarkStop(TDateTime) override {}
    bool IsWanted() override { return Wanted; }
    double GetSensitivity() const override { return Sensitivity; }
    void SetProjector(TGPSProjector P) override { Projector = std::move(P); }
    void ActiveRouteReceived(const std::string& RouteNo, IWaypointList* W) override
    {
        // Noting the flag as it stands during the call shows whether the filter clears it before
        // or after telling the points.
        Routes.push_back(RouteNo + (W && W->GetChanged() ? " changed" : ""));
    }
    void SetReceiving(bool Value) override { Receiving.push_back(Value); }

    struct Pos {
        double N, E, Alt;
    };
    bool Wanted = true;
    double Sensitivity = 0;
    TGPSProjector Projector;
    std::vector<Pos> Positions;
    std::vector<std::string> Routes;
    std::vector<bool> Receiving;
    std::function<void()> OnPosition;
};

// Wellington harbour, as a receiver sends it: south and east negative.
constexpr double Lat = -41.29;
constexpr double Lon = -174.80;

} // namespace

// Sources rank GLL, RMC, GGA from low to high. A usable sentence raises the best source to its own
// rank, and lower ones are dropped from then on: in the last case RMC and GGA1 give a position
// each and the final RMC none, so 2. gbsGLL is also the starting value, which is why it stands
// where nothing was accepted.
TEST(GPSFilterTest, TheBestPositionSentenceWinsForTheLifeOfTheFilter)
{
    struct Case {
        const char* Name;
        std::vector<std::string> Sentences;
        size_t Positions;
        TGPSBestSource Best;
    } cases[] = {
        {"GGA with a fix shuts out RMC and GLL", {"GGA1", "RMC", "GLL", "GGA1"}, 2, gbsGGA},
        {"a differential GGA alone gives nothing", {"GGA2", "GGA2"}, 0, gbsGLL},
        {"RMC shuts out GLL", {"RMC", "GLL", "RMC"}, 2, gbsRMC},
        {"RMC with a warning leaves GLL in", {"RMCw", "GLL"}, 1, gbsGLL},
        {"an invalid GLL is dropped", {"GLLx", "GLL"}, 1, gbsGLL},
        {"RMC after a differential GGA", {"GGA2", "RMC"}, 1, gbsRMC},
        {"GGA still rises above RMC", {"RMC", "GGA1", "RMC"}, 2, gbsGGA},
    };
    for (const Case& c : cases) {
        FakeNMEAGPS gps;
        TNMEAGPSFilter filter;
        filter.SetSource(&gps);
        PointLog point;
        filter.Register(&point);
        double step = 0;
        for (const std::string& s : c.Sentences) {
            step += 0.001; // every fix elsewhere
            // The third argument means a warning for RMC but a valid fix for GLL, so the two
            // comparisons run opposite ways; for GGA it is the quality.
            if (s == "GGA1" || s == "GGA2")
                gps.GGA(Lat - step, Lon, s == "GGA1" ? 1 : 2);
            else if (s == "RMC" || s == "RMCw")
                gps.RMC(Lat - step, Lon, s == "RMCw");
            else
                gps.GLL(Lat - step, Lon, s == "GLL");
        }
        EXPECT_EQ(point.Positions.size(), c.Positions) << c.Name;
        EXPECT_EQ(filter.GetBestSource(), c.Best) << c.Name;
    }
}

TEST(GPSFilterTest, RMCAndGLLFixesCarryNoSatelliteData)
{
    FakeNMEAGPS gps;
    TNMEAGPSFilter filter;
    filter.SetSource(&gps);
    PointLog point;
    filter.Register(&point);
    gps.RMC(Lat, Lon, false);
    ASSERT_EQ(filter.Fixes().size(), 1u);
    // -1 tells a count the sentence did not carry from a true 0; altitude and HDOP just read 0.
    EXPECT_EQ(filter.Fixes()[0].SatCount, -1);
    EXPECT_EQ(filter.Fixes()[0].Altitude, 0);
    EXPECT_EQ(filter.Fixes()[0].HDOP, 0);
    gps.GGA(Lat, Lon, 1, 120.5);
    EXPECT_EQ(filter.Fixes().back().SatCount, 7);
    EXPECT_EQ(filter.Fixes().back().Altitude, 120.5);
}

// Datum 1 projects the received position as it is, while 0 and 2 take it through NZGD2000ToNZGD49
// first. The expected values come from magnitudes, without the receiver's signs. Were the two
// results close together, a filter that ignored the datum would pass too, hence the check on their
// distance.
TEST(GPSFilterTest, TheDatumDecidesWhetherTheLatitudeIsShiftedFirst)
{
    double e49 = 0, n49 = 0;
    ASSERT_TRUE(LatLongToNZMG(e49, n49, 41.29, 174.80));
    double la = 0, lo = 0, h = 0, e2000 = 0, n2000 = 0;
    ASSERT_TRUE(NZGD2000ToNZGD49(la, lo, h, 41.29, 174.80, 0));
    ASSERT_TRUE(LatLongToNZMG(e2000, n2000, std::fabs(la), std::fabs(lo)));
    // The two differ by the datum shift, some 200 m here.
    ASSERT_GT(std::hypot(e49 - e2000, n49 - n2000), 100);

    struct Case {
        int32_t Datum;
        double E, N;
    } cases[] = {{1, e49, n49}, {0, e2000, n2000}, {2, e2000, n2000}};
    for (const Case& c : cases) {
        FakeNMEAGPS gps;
        TNMEAGPSFilter filter;
        filter.SetSource(&gps);
        filter.SetDatum(c.Datum);
        PointLog point;
        filter.Register(&point);
        gps.GGA(Lat, Lon, 1);
        ASSERT_EQ(point.Positions.size(), 1u) << c.Datum;
        EXPECT_NEAR(point.Positions[0].E, c.E, 1e-6) << c.Datum; // metres
        EXPECT_NEAR(point.Positions[0].N, c.N, 1e-6) << c.Datum;
        // The point's own projector answers the same.
        double e = 0, n = 0;
        ASSERT_TRUE(point.Projector);
        // The projector takes the receiver's signed values and gives easting before northing, the
        // reverse of SetPosition.
        ASSERT_TRUE(point.Projector(Lat, Lon, e, n));
        EXPECT_NEAR(e, c.E, 1e-6) << c.Datum;
    }
}

TEST(GPSFilterTest, AFixOffTheGridIsDropped)
{
    FakeNMEAGPS gps;
    TNMEAGPSFilter filter;
    filter.SetSource(&gps);
    PointLog point;
    filter.Register(&point);
    // 10 north, 10 east is far outside New Zealand, which the grid covers. The fix is dropped
    // before it reaches the list.
    gps.GGA(10, -10, 1);
    EXPECT_TRUE(point.Positions.empty());
    EXPECT_TRUE(filter.Fixes().empty());
    EXPECT_TRUE(gps.Calls.empty());
}

TEST(GPSFilterTest, WithoutAWantedPointTheFirstFixClosesThePort)
{
    for (bool wanted : {false, true}) {
        FakeNMEAGPS gps;
        gps.Open = true;
        TNMEAGPSFilter filter;
        filter.SetSource(&gps);
        PointLog point;
        point.Wanted = wanted;
        filter.Register(&point);
        gps.GGA(Lat, Lon, 1);
        EXPECT_EQ(gps.Open, wanted) << wanted;
        EXPECT_EQ(point.Positions.size(), wanted ? 1u : 0u) << wanted;
        // No status is sent here, so with a wanted point the filter keeps its initial nsClosed.
        // Closing the port through the filter leaves nsOpen, as SetActive(false) does in the
        // status test.
        EXPECT_EQ(filter.GetStatus(), wanted ? nsClosed : nsOpen) << wanted;
    }
}

// Distance runs from the last fix taken, and one equal to the sensitivity is enough. With 10, the
// fix at 12 is taken, 16 is only 4 further, and 22 is exactly 10 further, so taken. Moves of 6 and
// 8 in height give 10, but 6 and 7.9 give about 9.92 and fall short.
TEST(GPSFilterTest, APointTakesAPositionOnlyOnceItMovedItsSensitivity)
{
    struct Step {
        double N, Alt;
    };
    struct Case {
        const char* Name;
        double Sensitivity;
        std::vector<Step> Fixes;
        std::vector<double> TakenN;
    } cases[] = {
        {"moves add up from the last position taken",
         10,
         {{0, 0}, {4, 0}, {8, 0}, {12, 0}, {16, 0}, {22, 0}},
         {0, 12, 22}},
        {"altitude counts in the distance", 10, {{0, 0}, {6, 8}}, {0, 6}},
        {"just short of the sensitivity", 10, {{0, 0}, {6, 7.9}}, {0}},
        {"no sensitivity takes every fix", 0, {{0, 0}, {0, 0}, {1, 0}}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        TNMEAGPSFilter filter;
        PointLog point;
        point.Sensitivity = c.Sensitivity;
        filter.Register(&point);
        for (const Step& s : c.Fixes) {
            TKGPSFix fix;
            fix.Northing = 5980000 + s.N;
            fix.Easting = 2660000;
            fix.Altitude = s.Alt;
            filter.AddFix(fix);
            // The list never grows beyond the reference and the new fix.
            EXPECT_LE(filter.Fixes().size(), 2u) << c.Name;
        }
        std::vector<double> taken;
        for (const auto& p : point.Positions)
            taken.push_back(p.N - 5980000);
        EXPECT_EQ(taken, c.TakenN) << c.Name;
    }
}

TEST(GPSFilterTest, StatusReachesOnlyWantedPointsAsReceivingOrNot)
{
    FakeNMEAGPS gps;
    TNMEAGPSFilter filter;
    filter.SetSource(&gps);
    PointLog wanted, idle;
    idle.Wanted = false;
    filter.Register(&wanted);
    filter.Register(&idle);
    filter.Register(&wanted); // listed once
    for (TNMEAStatus s : {nsClosed, nsOpen, nsReceiving, nsUnhandled, nsDecoded})
        gps.Status(s);
    // nsReceiving still counts as not receiving; the points hear true from nsUnhandled on. Five
    // entries, not ten, show that the second Register added nothing.
    EXPECT_EQ(wanted.Receiving, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_TRUE(idle.Receiving.empty());
    EXPECT_EQ(filter.GetStatus(), nsDecoded);
    filter.SetActive(false);
    EXPECT_EQ(gps.Calls.back(), "active 0");
    EXPECT_EQ(filter.GetStatus(), nsOpen);
}

TEST(GPSFilterTest, TheActiveRouteGoesToEveryPointAndIsMarkedTaken)
{
    FakeNMEAGPS gps;
    TNMEAGPSFilter filter;
    filter.SetSource(&gps);
    PointLog wanted, idle;
    idle.Wanted = false;
    filter.Register(&wanted);
    filter.Register(&idle);
    TWaypointList route;
    ASSERT_TRUE(route.GetChanged());
    ASSERT_TRUE(gps.OnActiveRoute);
    // Unlike positions and status, a route reaches idle points too. Both must see the flag still
    // set, so it is cleared after the last of them.
    gps.OnActiveRoute(&gps, "3", &route);
    EXPECT_EQ(wanted.Routes, std::vector<std::string>{"3 changed"});
    EXPECT_EQ(idle.Routes, std::vector<std::string>{"3 changed"});
    EXPECT_FALSE(route.GetChanged());
}

TEST(GPSFilterTest, PointsMayLeaveWhileAPositionIsHandedOut)
{
    TNMEAGPSFilter filter;
    PointLog first, second;
    // Points are served in the order they registered, so second is still due when first removes
    // it, and the running hand-out must skip it.
    first.OnPosition = [&] { filter.Unregister(&second); };
    filter.Register(&first);
    filter.Register(&second);
    filter.AddFix(TKGPSFix{});
    EXPECT_EQ(first.Positions.size(), 1u);
    EXPECT_TRUE(second.Positions.empty());
    EXPECT_FALSE(filter.IsRegistered(&second));
}

TEST(GPSFilterTest, AFreedFilterIsNoLongerCalledByItsSource)
{
    // Declared outside the block, the receiver outlives the filter, so its handlers can be
    // inspected afterwards. One left set would call into a destroyed filter.
    FakeNMEAGPS gps;
    {
        TNMEAGPSFilter filter;
        filter.SetSource(&gps);
        filter.SetSource(&gps); // the same source again changes nothing
        ASSERT_TRUE(gps.OnPosition && gps.OnStatus && gps.OnGeoPosition);
    }
    EXPECT_FALSE(gps.OnPosition);
    EXPECT_FALSE(gps.OnMinGPSData);
    EXPECT_FALSE(gps.OnGeoPosition);
    EXPECT_FALSE(gps.OnStatus);
    EXPECT_FALSE(gps.OnActiveRoute);
    gps.GGA(Lat, Lon, 1); // nothing to call
}
