/*
 * Checks the GPS object's default port settings, then the path from serial bytes to a registered
 * point. A pseudo terminal stands in for the port: sentences written to it are read by polling the
 * receiver, and the decoded fixes arrive in a PointLog. The second test goes on to close, reopen
 * and detach the source to see which settings survive.
 */
#include "gps/KCTarnelGPS.h"

#include "platform/system/SerialPort.h"
#include "tests/support/NMEAWriter.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempRegistry.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

// Records the fixes and receiving changes it is given. N and E grow together, so the same index in
// both belongs to one fix.
struct PointLog : ILiveGPSPoint {
    void SetPosition(double Northing, double Easting, TDateTime, double) override
    {
        N.push_back(Northing);
        E.push_back(Easting);
    }
    void MarkStop(TDateTime) override {}
    bool IsWanted() override { return true; }
    double GetSensitivity() const override { return 0; }
    void SetProjector(TGPSProjector) override {}
    void ActiveRouteReceived(const std::string&, IWaypointList*) override {}
    void SetReceiving(bool Value) override { Receiving.push_back(Value); }
    std::vector<double> N, E;
    std::vector<bool> Receiving;
};

} // namespace

TEST(KCTarnelGPSTest, StartsOnCOM1At4800With8N1AndSearching)
{
    TKCTarnelGPS gps;
    EXPECT_EQ(gps.GetGPS(), static_cast<INMEAGPS*>(&gps));
    EXPECT_EQ(gps.GetSource(), static_cast<INMEAGPS*>(&gps.Receiver()));
    EXPECT_EQ(gps.GetPort(), cnCOM1);
    EXPECT_EQ(gps.GetPortBaud(), 4800);
    EXPECT_EQ(gps.GetPortDatabits(), 8);
    EXPECT_EQ(gps.GetPortStopBits(), 1);
    EXPECT_EQ(gps.GetPortParity(), cpNone);
    EXPECT_TRUE(gps.GetAutoSearch());
    EXPECT_FALSE(gps.IsOpen());
}

TEST(KCTarnelGPSTest, FixesFromTheSerialLineReachTheRegisteredPoint)
{
    TempRegistry registry;
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    // Index 1 is COM2, as the paths count from zero. It is set before the port is opened by
    // SetActive.
    SetSerialDevicePath(1, pty.SlavePath());

    TKCTarnelGPS gps;
    PointLog point;
    gps.Register(&point);
    gps.SetAutoSearch(false);
    gps.SetPort(cnCOM2);
    gps.SetActive(true);
    ASSERT_TRUE(gps.IsOpen());
    EXPECT_FALSE(gps.Receiver().GetAutoSearch());

    // Degrees and minutes run together in NMEA: 4117.400,S is 41 + 17.4/60 = 41.29 degrees south,
    // and 17448.000,E is 174.8 degrees east.
    const std::string gga =
        NMEASentence("GPGGA,123519,4117.400,S,17448.000,E,1,08,0.9,5.4,M,46.9,M,,");
    // A poll tells one status, at its end: the first sentence's poll still reports the open
    // port, the second sentence reports itself.
    for (size_t sent = 1; sent <= 2; ++sent) {
        ASSERT_TRUE(pty.Write(gga));
        // Stops as soon as the expected fix arrives; otherwise 2000 polls with 500 microsecond
        // sleeps give up after about a second.
        for (int i = 0; i < 2000 && point.N.size() < sent; ++i) {
            gps.Receiver().Poll();
            usleep(500);
        }
    }
    ASSERT_EQ(point.N.size(), 2u);
    // Wellington: about 2 659 km east and 5 990 km north on the map grid.
    EXPECT_NEAR(point.E[0], 2659000, 3000);
    EXPECT_NEAR(point.N[0], 5990000, 5000);
    EXPECT_EQ(gps.GetStatus(), nsDecoded);
    // Calling back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(point.Receiving.empty());
    EXPECT_TRUE(point.Receiving.back());

    gps.SetActive(false);
    EXPECT_FALSE(gps.IsOpen());
    EXPECT_FALSE(point.Receiving.back());
    // The flag stays for the next connection although the receiver drops its own.
    gps.SetAutoSearch(true);
    gps.SetActive(true);
    EXPECT_TRUE(gps.Receiver().GetAutoSearch());
    // Removing the source closes the port without a SetActive(false) call.
    gps.SetSource(nullptr);
    EXPECT_FALSE(gps.IsOpen());
    EXPECT_FALSE(gps.Receiver().GetAutoSearch());
}
