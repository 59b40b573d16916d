#include "gps/GPS.h"

#include "appframework/control/KManagerClasses.h"
#include "platform/core/DateTime.h"
#include "tests/support/NMEAWriter.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempRegistry.h"

#include <QTest>
#include <cctype>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

const std::string GGA =
    NMEASentence("GPGGA,123519,4117.350,S,17446.100,E,1,08,0.9,545.4,M,46.9,M,,");

// The receiver with its decoder entry replaced by a record of what reached it.
class RecordingGPS : public TGPS {
public:
    std::vector<std::string> Decoded;
    bool ThrowOnDecode = false;
    // Runs inside each decoded sentence's event, as a handler that opens a window would.
    std::function<void()> WhileDecoding;

protected:
    bool HandlesID(const std::string& ID) const override { return ID != "XYZ"; }
    bool DecodeSentence(const std::string& Talker, const std::string& ID) override
    {
        std::string s = Talker + ID;
        for (std::string_view f : Fields())
            s += "," + std::string(f);
        Decoded.push_back(s);
        if (WhileDecoding)
            WhileDecoding();
        if (ThrowOnDecode)
            throw std::runtime_error("handler failed");
        return true;
    }
};

std::string Lower(std::string S)
{
    for (char& c : S)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return S;
}

std::string Join(const std::vector<std::string>& Items)
{
    std::string s;
    for (const std::string& i : Items)
        s += (s.empty() ? "" : " | ") + i;
    return s;
}

} // namespace

TEST(GPSFramingTest, SentencesReachTheDecoderOnceAndChecked)
{
    const std::string gga = "GPGGA,123519,4117.350,S,17446.100,E,1,08,0.9,545.4,M,46.9,M,,";
    struct Case {
        const char* Name;
        std::vector<std::string> Reads;
        std::vector<std::string> Decoded;
    } const Cases[] = {
        {"one sentence", {GGA}, {gga}},
        {"not again with the next bytes", {GGA, "$GPG", "GA,1"}, {gga}},
        {"split across reads", {GGA.substr(0, 20), GGA.substr(20, 30), GGA.substr(50)}, {gga}},
        {"CR and LF in separate reads", {GGA.substr(0, GGA.size() - 1), "\n"}, {gga}},
        {"several in one read",
         {NMEASentence("GPABC,1") + NMEASentence("GNDEF,2,") + GGA},
         {"GPABC,1", "GNDEF,2,", gga}},
        {"lower-case checksum fails",
         {"$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n",
          "$GPRMC,8*" + Lower(NMEAChecksum("GPRMC,8")) + "\r\n",
          "$GPRMC,1*" + NMEAChecksum("GPRMC,1") + "\r\n"},
         {"GPGLL,4916.45,N,12311.12,W,225444,A", "GPRMC,1"}},
        {"wrong checksum fails", {"$GPGLL,4916.45,N,12311.12,W,225444,A*30\r\n"}, {}},
        {"one checksum digit fails",
         {"$GPRMC,1*" + NMEAChecksum("GPRMC,1").substr(0, 1) + "\r\n"},
         {}},
        {"no checksum passes unchecked", {"$GPXYZ,1,2\r\n$GPABC,1\r\n"}, {"GPABC,1"}},
        {"six-character address ignored", {"$GPGGAX,1,2\r\n", "$GPGG,1,2,3\r\n"}, {}},
        {"six characters or fewer ignored", {"$GPGGA\r\n$GPGGA,\r\n"}, {}},
        {"star inside the address ignored", {"$GP*GA,1\r\n"}, {}},
        {"carriage return without line feed", {"$GPAAA,1\r$GPBBB,2\r\n"}, {"GPBBB,2"}},
        {"line feed without carriage return", {"$GPAAA,1\n$GPBBB,2\r\n"}, {"GPBBB,2"}},
        {"a later $ restarts the sentence", {"$GPAAA,1$GPBBB,2\r\n"}, {"GPBBB,2"}},
        {"CR LF without a new $ yields nothing", {"$GPAAA,1\r\n,2\r\n\r\n"}, {"GPAAA,1"}},
        {"text before a $ is dropped", {"garbage\r\n", "more$GPAAA,1\r\n"}, {"GPAAA,1"}},
        {"empty fields kept", {"$GPAAA,,,\r\n"}, {"GPAAA,,,"}},
        {"63 fields kept",
         {"$GPAAA" + std::string(63, ',') + "\r\n"},
         {"GPAAA" + std::string(63, ',')}},
        {"64 fields dropped", {"$GPAAA" + std::string(64, ',') + "\r\n"}, {}},
        {"any talker", {"$XXAAA,1\r\n$12AAA,2\r\n"}, {"XXAAA,1", "12AAA,2"}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        RecordingGPS gps;
        for (const std::string& r : c.Reads)
            gps.ReceiveBytes(r);
        EXPECT_EQ(Join(gps.Decoded), Join(c.Decoded));
    }
}

TEST(GPSFramingTest, ALongStreamInReadsOfEverySizeKeepsEverySentence)
{
    // Many times the buffer's room, so that the text used up is moved out while a sentence
    // is still open, at every offset the read sizes give.
    std::string stream;
    std::vector<std::string> sent;
    for (int i = 0; i < 300; ++i) {
        sent.push_back("GPABC," + std::to_string(i * 7919) + ",x" + std::string(i % 40, 'y'));
        stream += "junk" + NMEASentence(sent.back());
    }
    for (size_t readSize : {1, 7, 64, 500}) {
        SCOPED_TRACE(readSize);
        RecordingGPS gps;
        for (size_t at = 0; at < stream.size(); at += readSize)
            gps.ReceiveBytes(std::string_view(stream).substr(at, readSize));
        EXPECT_EQ(Join(gps.Decoded), Join(sent));
        EXPECT_TRUE(gps.Framer().Buffer().empty());
    }
}

TEST(GPSFramingTest, TheBufferNeverHoldsMoreThan1024Characters)
{
    RecordingGPS gps;
    // Text with no complete sentence fills the buffer, then the read that would overflow it
    // empties it, itself included.
    gps.ReceiveBytes("$GPAAA,");
    for (int i = 0; i < 16; ++i)
        gps.ReceiveBytes(std::string(63, 'x'));
    EXPECT_EQ(gps.Framer().Buffer().size(), 7u + 16 * 63);
    gps.ReceiveBytes(std::string(64, 'y') + "\r\n");
    EXPECT_TRUE(gps.Framer().Buffer().empty());
    gps.ReceiveBytes(",1\r\n");
    EXPECT_TRUE(gps.Decoded.empty());
    // A read with a whole sentence after the emptying is framed normally.
    gps.ReceiveBytes(GGA);
    EXPECT_EQ(gps.Decoded.size(), 1u);
    // Without any "$" the text stays until the limit.
    gps.ReceiveBytes(std::string(1000, 'z'));
    EXPECT_EQ(gps.Framer().Buffer().size(), 1000u);
    gps.ReceiveBytes(std::string(25, 'z'));
    EXPECT_TRUE(gps.Framer().Buffer().empty());
}

namespace {

// A receiver on pseudo-terminals mapped to COM1..COM4, with a clock the test moves.
class GPSReceiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int32_t i = 0; i < 4; ++i) {
            Ptys[i] = std::make_unique<PseudoTerminal>();
            ASSERT_TRUE(Ptys[i]->Valid());
            SetSerialDevicePath(i, Ptys[i]->SlavePath());
        }
        Gps.SetClock([this] { return Clock; });
        Gps.SetOnStatus([this](void* Sender, TNMEAStatus Status) {
            EXPECT_EQ(Sender, &Gps);
            Statuses.push_back(Status);
        });
    }
    void Advance(double Seconds) { Clock += Seconds / 86400.0; }
    // Polls until Done holds; the bytes written into a pseudo-terminal arrive a moment later.
    template <class TDone> bool PollUntil(TDone Done)
    {
        for (int i = 0; i < 2000; ++i) {
            Gps.Poll();
            if (Done())
                return true;
            usleep(500);
        }
        return false;
    }

    TempRegistry Registry;
    std::unique_ptr<PseudoTerminal> Ptys[4];
    TDateTime Clock = 46000.5;
    RecordingGPS Gps;
    std::vector<int> Statuses;
};

} // namespace

TEST_F(GPSReceiverTest, StatusRunsFromClosedToDecoded)
{
    SetSerialDevicePath(1, "/nonexistent/ttyACM0");
    Gps.SetPort(cnCOM2);
    Gps.SetActive(true);
    EXPECT_FALSE(Gps.IsOpen());
    EXPECT_EQ(Statuses, std::vector<int>{0});
    Gps.Poll(); // closed and not searching: no poll at all
    EXPECT_EQ(Statuses, std::vector<int>{0});

    Gps.SetPort(cnCOM1);
    Gps.SetActive(true);
    ASSERT_TRUE(Gps.IsOpen());
    Gps.Poll();
    EXPECT_EQ(Statuses, (std::vector<int>{0, 1}));
    Gps.Poll(); // nothing new to say
    EXPECT_EQ(Statuses.size(), 2u);

    ASSERT_TRUE(Ptys[0]->Write("$GPGG"));
    ASSERT_TRUE(PollUntil([this] { return Statuses.size() == 3; }));
    // In one read only the first sentence's status is reported.
    ASSERT_TRUE(Ptys[0]->Write(NMEASentence("GPXYZ,1") + GGA));
    ASSERT_TRUE(PollUntil([this] { return Statuses.size() == 4; }));
    ASSERT_TRUE(Ptys[0]->Write(GGA));
    ASSERT_TRUE(PollUntil([this] { return Statuses.size() == 5; }));
    // Bytes keep arriving after a sentence was reported: no report of 2 in between.
    ASSERT_TRUE(Ptys[0]->Write("$GPGG"));
    ASSERT_TRUE(PollUntil([this] { return Gps.GetStatus() == 2; }));
    Gps.SetActive(false);
    EXPECT_EQ(Statuses, (std::vector<int>{0, 1, 2, 3, 4, 0}));
    EXPECT_FALSE(Gps.IsOpen());
}

TEST_F(GPSReceiverTest, SilenceReportsStatusOneAndMayClearTheData)
{
    struct Case {
        bool Clear;
        std::vector<std::string> Events;
    } const Cases[] = {
        {false, {}},
        {true,
         {"position 0 0 0 0 0 0 0 0", "satellites 0", "bearing 0 0 '' '' 0",
          "navigation 1 0 0 '' '' 0 0 0 0 0", "min 1 0 0 0 0 0 0", "geo 0 0 0 0", "dop 1 0 0 0 0",
          "bearing distance 0 '' 0 0 0 0 0"}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Clear);
        RecordingGPS gps;
        gps.SetClock([this] { return Clock; });
        std::vector<int> statuses;
        std::vector<std::string> events;
        auto num = [](double V) {
            std::string s = std::to_string(V);
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.')
                s.pop_back();
            return s;
        };
        gps.SetOnStatus([&](void*, TNMEAStatus S) { statuses.push_back(S); });
        gps.SetOnPosition([&](void*, TDateTime T, double La, double Lo, TGPSQuality Q, int32_t N,
                              double H, double A, double G) {
            events.push_back("position " + num(T) + " " + num(La) + " " + num(Lo) + " " + num(Q) +
                             " " + num(N) + " " + num(H) + " " + num(A) + " " + num(G));
        });
        gps.SetOnSatteliteData([&](void*, int32_t N, const TSatteliteData&) {
            events.push_back("satellites " + num(N));
        });
        gps.SetOnBearing(
            [&](void*, double T, double M, const std::string& O, const std::string& D, bool V) {
                events.push_back("bearing " + num(T) + " " + num(M) + " '" + O + "' '" + D + "' " +
                                 num(V));
            });
        gps.SetOnNavigationInfo([&](void*, bool W, bool Ar, double Cte, const std::string& O,
                                    const std::string& D, double La, double Lo, double R, double B,
                                    double V) {
            events.push_back("navigation " + num(W) + " " + num(Ar) + " " + num(Cte) + " '" + O +
                             "' '" + D + "' " + num(La) + " " + num(Lo) + " " + num(R) + " " +
                             num(B) + " " + num(V));
        });
        gps.SetOnMinGPSData(
            [&](void*, bool W, TDateTime T, double La, double Lo, double S, double Co, double Mv) {
                events.push_back("min " + num(W) + " " + num(T) + " " + num(La) + " " + num(Lo) +
                                 " " + num(S) + " " + num(Co) + " " + num(Mv));
            });
        gps.SetOnGeoPosition([&](void*, bool V, TDateTime T, double La, double Lo) {
            events.push_back("geo " + num(V) + " " + num(T) + " " + num(La) + " " + num(Lo));
        });
        gps.SetOnDOP([&](void*, bool A, bool F, double P, double H, double V) {
            events.push_back("dop " + num(A) + " " + num(F) + " " + num(P) + " " + num(H) + " " +
                             num(V));
        });
        gps.SetOnBearingDistance([&](void*, TDateTime T, const std::string& W, double La, double Lo,
                                     double Bt, double Bm, double D) {
            events.push_back("bearing distance " + num(T) + " '" + W + "' " + num(La) + " " +
                             num(Lo) + " " + num(Bt) + " " + num(Bm) + " " + num(D));
        });
        // Never raised for silence.
        gps.SetOnActiveRoute(
            [&](void*, const std::string&, IWaypointList*) { events.push_back("route"); });
        gps.SetOnUnhandled([&](void*, const std::string&, const std::string&, const TNMEAFields&) {
            events.push_back("unhandled");
        });
        gps.SetOnWaypointUpdate(
            [&](void*, int32_t, const std::string&) { events.push_back("waypoint"); });
        gps.SetClearDataOnNoComm(c.Clear);

        gps.SetActive(true);
        ASSERT_TRUE(gps.IsOpen());
        gps.Poll();
        EXPECT_EQ(statuses, std::vector<int>{1});
        Clock += 5.0 / 86400; // not more than the time-out yet
        gps.Poll();
        EXPECT_EQ(statuses, std::vector<int>{1});
        EXPECT_TRUE(events.empty());
        Clock += 0.5 / 86400;
        gps.Poll();
        EXPECT_EQ(statuses, (std::vector<int>{1, 1}));
        EXPECT_EQ(Join(events), Join(c.Events));
        gps.SetActive(false);
    }
}

TEST_F(GPSReceiverTest, PollingKeepsUpWithA9600BaudLine)
{
    // A second of a receiver at 9600 baud, repeated: 960 bytes a second, 96 per 100 ms tick.
    std::string log;
    int sentences = 0;
    while (log.size() < 30000) {
        log += NMEASentence("GPGGA,1235" + std::to_string(10 + sentences % 50) +
                            ",4117.350,S,17446.100,E,1,08,0.9,545.4,M,46.9,M,,");
        log += NMEASentence("GPGSV,3," + std::to_string(1 + sentences % 3) +
                            ",11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00");
        log += NMEASentence("GPRMC,123519,A,4117.350,S,17446.100,E,000.0,360.0,130998,011.3,E");
        sentences += 3;
    }
    Gps.SetActive(true);
    ASSERT_TRUE(Gps.IsOpen());
    for (size_t at = 0; at < log.size(); at += 96) {
        ASSERT_TRUE(Ptys[0]->Write(log.substr(at, 96)));
        Gps.Poll();
        Advance(0.1);
        usleep(200);
    }
    ASSERT_TRUE(PollUntil([&] { return Gps.Decoded.size() >= size_t(sentences); }));
    for (int i = 0; i < 20; ++i)
        Gps.Poll();
    ASSERT_EQ(Gps.Decoded.size(), size_t(sentences));
    for (int i = 0; i < sentences; i += 3) {
        EXPECT_EQ(Gps.Decoded[size_t(i)].substr(0, 12), "GPGGA,1235" + std::to_string(10 + i % 50));
        EXPECT_EQ(Gps.Decoded[size_t(i) + 1].substr(0, 9), "GPGSV,3," + std::to_string(1 + i % 3));
        EXPECT_EQ(Gps.Decoded[size_t(i) + 2].substr(0, 5), "GPRMC");
    }
}

TEST_F(GPSReceiverTest, SearchTriesEveryPortAndBaudInTurn)
{
    SetSerialDevicePath(1, "/nonexistent/ttyUSB1");
    SetSerialDevicePath(3, "/nonexistent/ttyS3");
    std::vector<std::string> tried;
    auto record = [&] {
        tried.push_back("COM" + std::to_string(Gps.GetPort() + 1) + " " +
                        std::to_string(Gps.GetPortBaud()) + (Gps.IsOpen() ? "" : " failed"));
    };
    Gps.StartSearch();
    EXPECT_TRUE(Gps.GetAutoSearch());
    record();
    for (int step = 0; step < 18; ++step) {
        // Nothing happens before three seconds have passed.
        Advance(2.9);
        Gps.Poll();
        Advance(0.2);
        Gps.Poll();
        if (!Gps.IsOpen()) {
            // A failed open has already moved on to the next port at 600 baud.
            tried.push_back("COM" + std::to_string((Gps.GetPort() + 3) % 4 + 1) + " failed");
            continue;
        }
        record();
    }
    const std::vector<std::string> expected = {
        "COM1 4800", "COM1 9600", "COM2 failed", "COM3 600",    "COM3 1200",
        "COM3 2400", "COM3 4800", "COM3 9600",   "COM4 failed", "COM1 600",
        "COM1 1200", "COM1 2400", "COM1 4800",   "COM1 9600",   "COM2 failed",
        "COM3 600",  "COM3 1200", "COM3 2400",   "COM3 4800"};
    EXPECT_EQ(Join(tried), Join(expected));
    // Silent or missing ports: only closed (0) and open (1) were reported.
    for (int s : Statuses)
        EXPECT_LE(s, 1);

    // The receiver on COM3 at 4800 speaks: the search stops there and stays.
    Gps.Poll(); // reports the open
    ASSERT_TRUE(Ptys[2]->Write(GGA));
    ASSERT_TRUE(PollUntil([this] { return !Statuses.empty() && Statuses.back() == 4; }));
    EXPECT_FALSE(Gps.GetAutoSearch());
    for (int i = 0; i < 5; ++i) {
        Advance(3.5);
        Gps.Poll();
    }
    EXPECT_TRUE(Gps.IsOpen());
    EXPECT_EQ(Gps.GetPort(), cnCOM3);
    EXPECT_EQ(Gps.GetPortBaud(), 4800);
}

TEST_F(GPSReceiverTest, SetActiveFalseEndsASearch)
{
    Gps.StartSearch();
    ASSERT_TRUE(Gps.IsOpen());
    Gps.SetActive(false);
    EXPECT_FALSE(Gps.GetAutoSearch());
    for (int i = 0; i < 3; ++i) {
        Advance(3.5);
        Gps.Poll();
    }
    EXPECT_FALSE(Gps.IsOpen());
    EXPECT_EQ(Gps.GetPort(), cnCOM1);
    EXPECT_EQ(Gps.GetPortBaud(), 4800);
    EXPECT_EQ(Statuses.back(), 0);
}

// A receiver unplugged is not "nothing yet": its port is let go at once, status 0 is reported,
// and the port as it was set (no search) is opened again every second and a half until the
// receiver is back behind the same link.
TEST_F(GPSReceiverTest, AReceiverUnpluggedIsOpenedAgainUntilItIsBack)
{
    TempDir dir;
    DeviceLink link(dir.File("gps0"));
    ASSERT_TRUE(link.PlugIn(*Ptys[0]));
    SetSerialDevicePath(0, link.Path());
    Gps.SetPortBaud(4800);
    Gps.SetActive(true);
    ASSERT_TRUE(Gps.IsOpen());
    Gps.Poll();
    ASSERT_TRUE(Ptys[0]->Write(GGA));
    ASSERT_TRUE(PollUntil([this] { return Statuses.size() == 2; }));
    ASSERT_EQ(Statuses, (std::vector<int>{1, 4}));
    const std::string device = Ptys[0]->SlavePath();
    ASSERT_GE(OpenDescriptorOf(device), 0);

    Ptys[0]->CloseMaster();
    link.Unplug();
    Gps.Poll();
    EXPECT_FALSE(Gps.IsOpen());
    EXPECT_TRUE(Gps.IsReopening());
    EXPECT_EQ(OpenDescriptorOf(device), -1) << "the dead device is still held";
    EXPECT_EQ(Statuses, (std::vector<int>{1, 4, 0}));
    // Away for a while: tried every 1.5 s, nothing to say meanwhile.
    for (int i = 0; i < 40; ++i) {
        Advance(0.5);
        Gps.Poll();
    }
    EXPECT_TRUE(Gps.IsReopening());
    EXPECT_FALSE(Gps.GetAutoSearch());
    EXPECT_EQ(Statuses, (std::vector<int>{1, 4, 0}));

    // Plugged back in: the next try, within two seconds, opens it on the port and at the speed
    // it had.
    PseudoTerminal back;
    ASSERT_TRUE(back.Valid());
    ASSERT_TRUE(link.PlugIn(back));
    for (int i = 0; i < 4 && !Gps.IsOpen(); ++i) {
        Advance(0.5);
        Gps.Poll();
    }
    ASSERT_TRUE(Gps.IsOpen());
    EXPECT_FALSE(Gps.IsReopening());
    EXPECT_EQ(Gps.GetPort(), cnCOM1);
    EXPECT_EQ(Gps.GetPortBaud(), 4800);
    EXPECT_EQ(Statuses, (std::vector<int>{1, 4, 0, 1}));
    ASSERT_TRUE(back.Write(GGA));
    ASSERT_TRUE(PollUntil([this] { return Gps.Decoded.size() == 2; }));
    EXPECT_EQ(Statuses.back(), 4);
}

// SetActive(false) while the receiver is away ends the wait; what was closed at the hang-up is
// not closed again, whoever holds that descriptor now.
TEST_F(GPSReceiverTest, SetActiveFalseEndsTheWaitForAReceiverUnplugged)
{
    TempDir dir;
    DeviceLink link(dir.File("gps0"));
    ASSERT_TRUE(link.PlugIn(*Ptys[0]));
    SetSerialDevicePath(0, link.Path());
    Gps.SetActive(true);
    ASSERT_TRUE(Gps.IsOpen());
    const int held = OpenDescriptorOf(Ptys[0]->SlavePath());
    ASSERT_GE(held, 0);
    Ptys[0]->CloseMaster();
    link.Unplug();
    Gps.Poll();
    ASSERT_TRUE(Gps.IsReopening());
    // The descriptor's number goes to another file of the process.
    const int other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::dup2(other, held), held);
    ::close(other);

    Gps.SetActive(false);
    EXPECT_NE(::fcntl(held, F_GETFD), -1) << "a descriptor closed twice";
    ::close(held);
    EXPECT_FALSE(Gps.IsReopening());
    EXPECT_EQ(Statuses.back(), 0);
    // Back behind the link, it is left alone.
    PseudoTerminal back;
    ASSERT_TRUE(link.PlugIn(back));
    for (int i = 0; i < 10; ++i) {
        Advance(1);
        Gps.Poll();
    }
    EXPECT_FALSE(Gps.IsOpen());
    EXPECT_EQ(OpenDescriptorOf(back.SlavePath()), -1);
}

namespace {

// The computer's wall clock, set back by WallClockBack days, as when daylight saving ends.
double WallClockBack = 0;
TDateTime WallClock()
{
    using namespace std::chrono;
    const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
    return UnixToDateTime(0) + seconds / 86400.0 - WallClockBack;
}

} // namespace

// The wall clock going back an hour while the receiver is away or silent changes no interval:
// the port is tried again within its 1.5 s, silence is told after its time-out.
TEST_F(GPSReceiverTest, IntervalsKeepTheirLengthWhenTheWallClockGoesBack)
{
    struct TWall {
        TWall() { SetClock(WallClock); }
        ~TWall()
        {
            SetClock(nullptr);
            WallClockBack = 0;
        }
    } wall;
    for (bool unplugged : {true, false}) {
        SCOPED_TRACE(unplugged ? "reopened after an unplug" : "silence told");
        WallClockBack = 0;
        PseudoTerminal line;
        ASSERT_TRUE(line.Valid());
        TempDir dir;
        DeviceLink link(dir.File("gps0"));
        ASSERT_TRUE(link.PlugIn(line));
        SetSerialDevicePath(0, link.Path());
        RecordingGPS gps; // on the clock it has of its own
        std::vector<int> statuses;
        gps.SetOnStatus([&](void*, TNMEAStatus S) { statuses.push_back(S); });
        gps.SetTimeout(1);
        gps.SetActive(true);
        ASSERT_TRUE(gps.IsOpen());
        ASSERT_TRUE(line.Write(GGA));
        ASSERT_TRUE(QTest::qWaitFor([&] { return gps.Decoded.size() == 1; }, 10000));
        PseudoTerminal back;
        if (unplugged) {
            line.CloseMaster();
            link.Unplug();
            ASSERT_TRUE(QTest::qWaitFor([&] { return gps.IsReopening(); }, 10000));
            ASSERT_TRUE(link.PlugIn(back));
        }
        statuses.clear();
        WallClockBack = 1.0 / 24;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !statuses.empty(); }, 10000))
            << "nothing for an hour of the wall clock";
        EXPECT_EQ(statuses.empty() ? -1 : statuses.front(), 1);
        EXPECT_TRUE(gps.IsOpen());
        gps.SetActive(false);
    }
}

TEST_F(GPSReceiverTest, AFailingHandlerGoesToTheEventLogAndPollingGoesOn)
{
    TKEventlogManager* log = TKEventlogManager::Instance();
    const int before = log->GetEvents().Count();
    Gps.ThrowOnDecode = true;
    Gps.SetActive(true);
    ASSERT_TRUE(Ptys[0]->Write(GGA + GGA));
    ASSERT_TRUE(PollUntil([this] { return Gps.Decoded.size() == 2; }));
    EXPECT_EQ(log->GetEvents().Count(), before + 2);
    EXPECT_NE(log->GetEvents()[before].find("handler failed"), std::string::npos);
    Gps.ThrowOnDecode = false;
    ASSERT_TRUE(Ptys[0]->Write(GGA));
    ASSERT_TRUE(PollUntil([this] { return Gps.Decoded.size() == 3; }));
    TKEventlogManager::ReleaseInstance();
}

TEST_F(GPSReceiverTest, TheTimerPollsWhileThePortIsOpen)
{
    Gps.SetClock(nullptr);
    Gps.SetActive(true);
    ASSERT_TRUE(Gps.IsOpen());
    EXPECT_TRUE(QTest::qWaitFor([this] { return Statuses == std::vector<int>{1}; }, 5000));
    ASSERT_TRUE(Ptys[0]->Write(GGA));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Gps.Decoded.size() == 1; }, 5000));
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return !Statuses.empty() && Statuses.back() == 4; }, 5000));
    Gps.SetActive(false);
    ASSERT_TRUE(Ptys[0]->Write(GGA));
    QTest::qWait(300);
    EXPECT_EQ(Gps.Decoded.size(), 1u);
}

// A window opened from an event runs the event loop, and polls may come from it while the
// sentence is still decoded: what they read waits for that sentence and follows it in order,
// none of it lost, none of it decoded underneath it, nothing logged.
TEST_F(GPSReceiverTest, BytesReadInsideAnEventFollowItsSentence)
{
    TKEventlogManager::ReleaseInstance();
    const std::string sent[] = {NMEASentence("GPAAA,1"), NMEASentence("GPBBB,2,two"),
                                NMEASentence("GPCCC,3,three," + std::string(60, 'c')),
                                NMEASentence("GPDDD,4")};
    size_t decodedInside = 0;
    Gps.WhileDecoding = [&] {
        if (Gps.Decoded.size() != 1)
            return;
        // Longer than the first read: a read into its buffer would move what is framed.
        ASSERT_TRUE(Ptys[0]->Write(sent[1].substr(5) + sent[2] + sent[3]));
        for (int i = 0; i < 100; ++i) {
            Gps.Poll();
            usleep(1000);
        }
        // Fed directly, as a test or a replay would.
        Gps.ReceiveBytes("junk");
        decodedInside = Gps.Decoded.size();
    };
    Gps.SetActive(true);
    // The first read ends inside the second sentence, so that framing goes on after the event.
    ASSERT_TRUE(Ptys[0]->Write(sent[0] + sent[1].substr(0, 5)));
    ASSERT_TRUE(PollUntil([this] { return Gps.Decoded.size() >= 4; }));
    EXPECT_EQ(decodedInside, 1u);
    std::vector<std::string> bodies;
    for (const std::string& s : sent)
        bodies.push_back(s.substr(1, s.find('*') - 1));
    EXPECT_EQ(Join(Gps.Decoded), Join(bodies));
    EXPECT_EQ(TKEventlogManager::Instance()->GetEvents().Count(), 0);
    // The port reads on as before.
    Gps.WhileDecoding = nullptr;
    ASSERT_TRUE(Ptys[0]->Write(GGA));
    ASSERT_TRUE(PollUntil([this] { return Gps.Decoded.size() == 5; }));
    TKEventlogManager::ReleaseInstance();
}

TEST_F(GPSReceiverTest, WhatAWindowLeftUpTooLongHoldsUpIsCutAndLogged)
{
    TKEventlogManager::ReleaseInstance();
    Gps.WhileDecoding = [this] {
        if (Gps.Decoded.size() != 1)
            return;
        const std::string kept = NMEASentence("GPBBB,2");
        Gps.ReceiveBytes(kept);
        Gps.ReceiveBytes(std::string(TGPS::MaxWaiting - kept.size(), 'x'));
        Gps.ReceiveBytes(NMEASentence("GPCCC,3"));
        Gps.ReceiveBytes(NMEASentence("GPCCC,4"));
    };
    Gps.ReceiveBytes(NMEASentence("GPAAA,1"));
    EXPECT_EQ(Join(Gps.Decoded), "GPAAA,1 | GPBBB,2");
    TKEventlogManager* log = TKEventlogManager::Instance();
    ASSERT_EQ(log->GetEvents().Count(), 1);
    EXPECT_NE(log->GetEvents()[0].find("bytes dropped"), std::string::npos);
    Gps.WhileDecoding = nullptr;
    Gps.ReceiveBytes(NMEASentence("GPDDD,4"));
    EXPECT_EQ(Gps.Decoded.back(), "GPDDD,4");
    TKEventlogManager::ReleaseInstance();
}
