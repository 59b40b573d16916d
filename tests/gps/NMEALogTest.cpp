#include "gps/GPS.h"

#include "tests/support/GPSEventRecorder.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempRegistry.h"
#include "tests/support/ZoneSetting.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <chrono>
#include <iterator>
#include <map>
#include <numeric>
#include <unistd.h>

namespace {

std::string ReadLog(const std::string& Name)
{
    const std::filesystem::path path = std::filesystem::path(PADREL_TEST_DATA) / "gps" / Name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts the checked sentences that reach the decoder, by identifier.
class CountingGPS : public TGPS {
public:
    std::map<std::string, int> Checked;

protected:
    bool DecodeSentence(const std::string& Talker, const std::string& ID) override
    {
        ++Checked[Talker + ID];
        return TGPS::DecodeSentence(Talker, ID);
    }
    void DoUnhandled(const std::string& Talker, const std::string& ID) override
    {
        ++Checked[Talker + ID];
        TGPS::DoUnhandled(Talker, ID);
    }
};

struct LogCase {
    const char* File;
    std::map<std::string, int> Checked;
    std::map<std::string, int> Events;
};

} // namespace

// Logs of a receiver written into the line as fast as it takes them while the receiver polls:
// each intact sentence is decoded once, the damaged ones (a wrong or lower-case checksum, a
// sentence cut short, CR or LF alone, noise) not at all.
TEST(NMEALogTest, LogsDecodeThroughAPseudoTerminal)
{
    const LogCase Cases[] = {
        {"drive.nmea",
         // Starts without a fix, gains one (GN/GP/GL talkers), loses it; six lines damaged.
         {{"GPGGA", 20},
          {"GNGGA", 25},
          {"GPGSA", 20},
          {"GNGSA", 30},
          {"GPGSV", 110},
          {"GLGSV", 60},
          {"GPRMC", 20},
          {"GNRMC", 30},
          {"GPGLL", 30}},
         {{"position", 45}, {"dop", 50}, {"min", 50}, {"satellites", 70}, {"geo", 30}}},
        {"route.nmea",
         // Navigating an active route sent as RTE and WPL; one RTE with a bad checksum.
         {{"GPGGA", 20},
          {"GPRMC", 20},
          {"GPRMB", 20},
          {"GPBOD", 20},
          {"GPBWC", 20},
          {"GPXTE", 20},
          {"GPRTE", 7},
          {"GNWPL", 12}},
         {{"position", 20},
          {"min", 20},
          {"navigation", 20},
          {"bearing", 2},
          {"distance", 20},
          {"unhandled", 20},
          {"route", 3},
          {"waypoint", 3}}},
    };
    ZoneSetting zone("UTC");
    for (const LogCase& c : Cases) {
        SCOPED_TRACE(c.File);
        TempRegistry registry;
        PseudoTerminal pty;
        ASSERT_TRUE(pty.Valid());
        SetSerialDevicePath(0, pty.SlavePath());
        CountingGPS gps;
        GPSEventRecorder events;
        events.Attach(gps);
        gps.SetActive(true);
        ASSERT_TRUE(gps.IsOpen());

        const std::string log = ReadLog(c.File);
        ASSERT_FALSE(log.empty());
        std::string_view rest = log;
        for (int i = 0; i < 100000 && !rest.empty(); ++i) {
            rest.remove_prefix(pty.WriteSome(rest));
            gps.Poll();
        }
        ASSERT_TRUE(rest.empty());
        // What is still on its way through the line: a busy machine may hold it back for a
        // while, so wait for every sentence the log holds before waiting for quiet.
        const auto total = [](const std::map<std::string, int>& Counts) {
            return std::accumulate(Counts.begin(), Counts.end(), 0,
                                   [](int Sum, const auto& Entry) { return Sum + Entry.second; });
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (total(gps.Checked) < total(c.Checked) && std::chrono::steady_clock::now() < deadline) {
            gps.Poll();
            usleep(200);
        }
        int quiet = 0;
        for (int i = 0; i < 5000 && quiet < 50; ++i) {
            const size_t before = events.Lines.size() + gps.Framer().Buffer().size();
            gps.Poll();
            quiet = events.Lines.size() + gps.Framer().Buffer().size() == before ? quiet + 1 : 0;
            usleep(200);
        }
        EXPECT_EQ(gps.Checked, c.Checked);
        std::map<std::string, int> kinds;
        for (const std::string& k : events.Kinds())
            ++kinds[k];
        EXPECT_EQ(kinds, c.Events);
        EXPECT_EQ(events.Statuses.back(), 4);
    }
}
