/*
 * Feeds NMEA sentences to the GPS decoder and compares the events it raises, written as text
 * lines, with the lines expected. Most tests are tables: a row gives sentence bodies, units and
 * events, and Run plays it through a decoder of its own, so state carries over between the
 * sentences of a row but not between rows. The remaining tests look at what tables cannot show:
 * bad checksums, events without a handler, local time, and the status reported on an open port.
 * Expected numbers are worked out from the sentence text, so a change to units, signs or rounding
 * shows up here.
 */
#include "gps/GPS.h"

#include "platform/system/TimeZone.h"
#include "tests/support/GPSEventRecorder.h"
#include "tests/support/NMEAWriter.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempRegistry.h"
#include "tests/support/ZoneSetting.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Makes one string of a list, so that a mismatch prints all the events in order. A list without
// events gives an empty string.
std::string Join(const std::vector<std::string>& Items)
{
    std::string s;
    for (const std::string& i : Items)
        s += (s.empty() ? "" : "\n") + i;
    return s;
}

struct DecodeCase {
    const char* Name;
    std::vector<std::string> Bodies; // sentences without "$", checksum and CR LF
    // One line for each event, in the order raised; an empty list means that the sentences must
    // raise nothing.
    std::vector<std::string> Events;
    TSpeedUnit Speed = suKm;
    TDistanceUnit Distance = duKm;
};

// Universal time, so that event times are the times sent.
class GPSDecodeTest : public ::testing::Test {
protected:
    void Run(const DecodeCase& C)
    {
        SCOPED_TRACE(C.Name);
        TGPS gps;
        GPSEventRecorder events;
        events.Attach(gps);
        // Units are set before any bytes go in, because the values are already converted when the
        // event is raised.
        gps.SetSpeedUnit(C.Speed);
        gps.SetDistanceUnit(C.Distance);
        for (const std::string& body : C.Bodies)
            gps.ReceiveBytes(NMEASentence(body));
        EXPECT_EQ(Join(events.Lines), Join(C.Events));
    }

    // Held for the whole test, because the decoder turns the universal time of a sentence into
    // local time.
    ZoneSetting Zone{"UTC"};
};

const char* const GGA = "GPGGA,123519,4117.350,S,17446.100,E,1,08,0.9,545.4,M,46.9,M,,";
// Degrees and minutes run together in the sentence: 4117.350 is 41 + 17.350 / 60 = 41.289167, and
// 17446.100 is 174 + 46.1 / 60 = 174.768333. South is negative and so is east, which makes west
// longitudes positive throughout these tables.
const char* const GGAFix = "position 12:35:19.000 -41.289167 -174.768333 1 8 0.9 545.4 46.9";
// The speed is 10 knots, and the date is day, month, year: 13 September 1998. The variation
// follows the sign of longitudes, so 11.3 east is reported as -11.3.
const char* const RMC = "GPRMC,081836,A,3751.65,S,14507.36,E,010.0,360.0,130998,011.3,E";

// Changes the first match only and works on a copy. Text that is not found makes
// std::string::replace throw, so a mistyped pattern fails the test instead of quietly sending the
// sentence unchanged.
std::string Replace(std::string S, const std::string& From, const std::string& To)
{
    S.replace(S.find(From), From.size(), To);
    return S;
}

} // namespace

TEST_F(GPSDecodeTest, PositionSentences)
{
    // Faults differ in how far they reach. A malformed time, such as hour 24, minute 60 or a bare
    // trailing point, becomes 0 while the position stands. A missing hemisphere zeroes both
    // coordinates but keeps the rest. An HDOP or satellite count that is no number zeroes the
    // whole event. Fields are counted after the sentence name, and a trailing comma adds an empty
    // one: that is all that separates the skipped GGA of 12 fields from the decoded one of 13.
    const DecodeCase Cases[] = {
        {"GGA", {GGA}, {GGAFix}},
        {"GGA of other talkers",
         {Replace(GGA, "GP", "GN"), Replace(GGA, "GP", "GL")},
         {GGAFix, GGAFix}},
        {"time with two fractional digits", {Replace(GGA, "123519", "123519.00")}, {GGAFix}},
        {"time with one fractional digit",
         {Replace(GGA, "123519", "123519.5")},
         {"position 12:35:19.500 -41.289167 -174.768333 1 8 0.9 545.4 46.9"}},
        {"time kept to the millisecond",
         {Replace(GGA, "123519", "123519.1239")},
         {"position 12:35:19.123 -41.289167 -174.768333 1 8 0.9 545.4 46.9"}},
        {"malformed times give 0",
         {Replace(GGA, "123519", "243519"), Replace(GGA, "123519", "12a519"),
          Replace(GGA, "123519", "123519."), Replace(GGA, "123519", "1235"),
          Replace(GGA, "123519", "126019")},
         std::vector<std::string>(
             5, "position 00:00:00.000 -41.289167 -174.768333 1 8 0.9 545.4 46.9")},
        {"empty HDOP reports all zeros",
         {Replace(GGA, "0.9", "")},
         {"position 00:00:00.000 0 0 0 0 0 0 0"}},
        {"satellite count not a number",
         {Replace(GGA, ",08,", ",8x,")},
         {"position 00:00:00.000 0 0 0 0 0 0 0"}},
        {"empty geoid height reads 0",
         {Replace(GGA, "46.9", "")},
         {"position 12:35:19.000 -41.289167 -174.768333 1 8 0.9 545.4 0"}},
        {"quality",
         {Replace(GGA, "E,1,", "E,2,"), Replace(GGA, "E,1,", "E,6,")},
         {"position 12:35:19.000 -41.289167 -174.768333 2 8 0.9 545.4 46.9",
          "position 12:35:19.000 -41.289167 -174.768333 0 8 0.9 545.4 46.9"}},
        {"no position without both hemispheres",
         {Replace(GGA, ",S,", ",,")},
         {"position 12:35:19.000 0 0 1 8 0.9 545.4 46.9"}},
        {"GGA of 12 fields skipped, 13 decoded",
         {"GPGGA,123519,4117.350,S,17446.100,E,1,08,0.9,545.4,M,46.9,M",
          "GPGGA,123519,4117.350,S,17446.100,E,1,08,0.9,545.4,M,46.9,M,"},
         {GGAFix}},
        {"GLL",
         {"GPGLL,4916.45,N,12311.12,W,225444,A", "GNGLL,4916.45,N,12311.12,W,225444.5,V"},
         {"geo 1 22:54:44.000 49.274167 123.185333", "geo 0 22:54:44.500 49.274167 123.185333"}},
        {"GLL of 5 fields skipped", {"GPGLL,4916.45,N,12311.12,W,225444"}, {}},
    };
    for (const DecodeCase& c : Cases)
        Run(c);
}

TEST_F(GPSDecodeTest, MinimumDataWithUnitsAndDates)
{
    // 10 knots are 10 * 1.852 = 18.52 km/h. Two-digit years from 80 to 99 fall in the 1900s and
    // those from 00 to 79 in the 2000s, so 79 gives 2079 and 80 gives 1980. Day 32 or an empty
    // date leaves only the time in the event. A variation with no number, or with no direction
    // letter, reads 0.
    const DecodeCase Cases[] = {
        {"RMC in km/h",
         {RMC},
         {"min 0 1998-09-13 08:18:36.000 -37.860833 -145.122667 18.52 360 -11.3"}},
        {"RMC in knots",
         {RMC},
         {"min 0 1998-09-13 08:18:36.000 -37.860833 -145.122667 10 360 -11.3"},
         suKnots},
        {"RMC in miles per hour",
         {RMC},
         {"min 0 1998-09-13 08:18:36.000 -37.860833 -145.122667 11.507794 360 -11.3"},
         suMiles},
        {"RMC dates either side of 2000",
         {Replace(RMC, "130998", "311299"), Replace(RMC, "130998", "010100"),
          Replace(RMC, "130998", "150126"), Replace(RMC, "130998", "311279"),
          Replace(RMC, "130998", "010180")},
         {"min 0 1999-12-31 08:18:36.000 -37.860833 -145.122667 18.52 360 -11.3",
          "min 0 2000-01-01 08:18:36.000 -37.860833 -145.122667 18.52 360 -11.3",
          "min 0 2026-01-15 08:18:36.000 -37.860833 -145.122667 18.52 360 -11.3",
          "min 0 2079-12-31 08:18:36.000 -37.860833 -145.122667 18.52 360 -11.3",
          "min 0 1980-01-01 08:18:36.000 -37.860833 -145.122667 18.52 360 -11.3"}},
        {"RMC without a valid date",
         {Replace(RMC, "130998", "320198"), Replace(RMC, "130998", "")},
         {"min 0 08:18:36.000 -37.860833 -145.122667 18.52 360 -11.3",
          "min 0 08:18:36.000 -37.860833 -145.122667 18.52 360 -11.3"}},
        {"RMC warning and west variation",
         {Replace(Replace(RMC, ",A,", ",V,"), "011.3,E", "011.3,W"), Replace(RMC, "011.3,E", ",E")},
         {"min 1 1998-09-13 08:18:36.000 -37.860833 -145.122667 18.52 360 11.3",
          "min 0 1998-09-13 08:18:36.000 -37.860833 -145.122667 18.52 360 0"}},
        {"RMC of 10 fields reads the missing one empty, of 9 is skipped",
         {"GPRMC,081836,A,3751.65,S,14507.36,E,010.0,360.0,130998,011.3",
          "GPRMC,081836,A,3751.65,S,14507.36,E,010.0,360.0,130998"},
         {"min 0 1998-09-13 08:18:36.000 -37.860833 -145.122667 18.52 360 0"}},
    };
    for (const DecodeCase& c : Cases)
        Run(c);
}

TEST_F(GPSDecodeTest, NavigationAndBearings)
{
    // A track error to the left is negative: 0.66 nautical miles are -1.22232 km, and the range of
    // 1.3 becomes 2.4076. The closing speed, 0.5 knots, follows the speed unit instead of the
    // distance unit and gives 0.926 km/h.
    const std::string RMB = "GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V";
    // The sentence names POINTB first, the event lists POINTA first. The decoder remembers the
    // last bearing and reports only changes, so a repeat is silent. A bearing that is no number is
    // reported once, as 1000 with the names known before; a second bad one adds nothing, even with
    // other names.
    const std::string BOD = "GPBOD,097.0,T,103.2,M,POINTB,POINTA";
    // The distance here stays in nautical miles whatever unit is set: the row asks for miles and
    // still expects 1.3.
    const std::string BWC = "GPBWC,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004";
    // An unhandled sentence is reported as its first two letters, the remaining letters and the
    // number of fields. The split is purely by position, so PGRME comes out as PG and RME.
    const DecodeCase Cases[] = {
        {"RMB left of track in km",
         {RMB},
         {"navigation 0 0 -1.22232 '003' '004' 49.287333 123.1595 2.4076 52.5 0.926"}},
        {"RMB right, arrived, nautical",
         {Replace(Replace(RMB, ",L,", ",R,"), ",V", ",A")},
         {"navigation 0 1 0.66 '003' '004' 49.287333 123.1595 1.3 52.5 0.5"},
         suKnots,
         duNm},
        {"RMB in miles",
         {Replace(Replace(RMB, "A,", "V,"), ",L,", ",R,")},
         {"navigation 1 0 0.759514 '003' '004' 49.287333 123.1595 1.496013 52.5 0.57539"},
         suMiles,
         duMiles},
        {"BOD twice raises once", {BOD, BOD}, {"bearing 97 103.2 'POINTA' 'POINTB' 1"}},
        {"BOD not a number is not valid",
         {BOD, "GPBOD,,T,103.2,M,POINTB,POINTA", "GPBOD,x,T,1,M,B,A"},
         {"bearing 97 103.2 'POINTA' 'POINTB' 1", "bearing 1000 1000 'POINTA' 'POINTB' 0"}},
        {"BWC and BWR keep nautical miles",
         {BWC, Replace(BWC, "BWC", "BWR")},
         {"distance 22:54:44.000 '004' 49.287333 123.1595 51.9 31.6 1.3",
          "distance 22:54:44.000 '004' 49.287333 123.1595 51.9 31.6 1.3"},
         suMiles,
         duMiles},
        {"BWC of 11 fields skipped",
         {"GPBWC,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N"},
         {}},
        {"unhandled sentences",
         {"GPXTE,A,A,0.67,L,N", "PGRME,15.0,M,45.0,M,25.0,M"},
         {"unhandled GP XTE 5", "unhandled PG RME 6"}},
    };
    for (const DecodeCase& c : Cases)
        Run(c);
}

TEST_F(GPSDecodeTest, SatelliteTable)
{
    // Ten satellites spread over three messages of four, four and two; the event comes once, after
    // the last message.
    const std::vector<std::string> Sky = {
        "GPGSV,3,1,10,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45",
        "GPGSV,3,2,10,15,50,100,40,18,10,050,30,21,60,200,42,22,05,010,20",
        "GPGSV,3,3,10,24,30,300,35,25,70,120,48"};
    // Each entry is number, elevation, azimuth and signal, with leading zeros gone: 01,40,083,46
    // becomes 1/40/83/46. A star marks a satellite that an earlier GSA listed as used; rows
    // without a GSA strip the three stars, one with each Replace.
    const std::string SkyEvent =
        "satellites 10 1/40/83/46* 2/17/308/41 12/7/344/39* 14/22/228/45 15/50/100/40 "
        "18/10/50/30 21/60/200/42 22/5/10/20 24/30/300/35* 25/70/120/48";
    std::vector<std::string> nine;
    std::string nineEvent = "satellites 32";
    // Nine messages of four satellites make 36, but the table holds 32. The ninth message is not
    // stored, yet as the last one it still raises the event.
    for (int m = 1; m <= 9; ++m) {
        std::string body = "GLGSV,9," + std::to_string(m) + ",36";
        for (int q = 0; q < 4; ++q) {
            // Numbers run on across the messages: message 3, second group, is (3 - 1) * 4 + 1 + 1
            // = 10.
            const int prn = (m - 1) * 4 + q + 1;
            body += "," + std::to_string(prn) + ",10,20,30";
            // Satellites 33 to 36, from the ninth message, stay out of the expected text.
            if (m < 9)
                nineEvent += " " + std::to_string(prn) + "/10/20/30";
        }
        nine.push_back(body);
    }
    std::vector<std::string> usedSky = {"GPGSA,A,3,01,12,,,24,,,,,,,33,2.5,1.3,2.1",
                                        "GPGSA,M,2,32,-1,,,,,,,,,,,3.5,,"};
    // Places the sky messages between the two GSA sentences. The first GSA has to come before them
    // for its marks to be in the table when the event is raised; the second, coming after, gives
    // only its own dop line.
    usedSky.insert(usedSky.begin() + 1, Sky.begin(), Sky.end());
    // Messages count only in sequence: 2 and 3 without 1 give nothing, and a new first message
    // drops what was gathered, so 1, 2, 1, 2, 3 still gives ten satellites. A group lacking a
    // value ends its message there: the second of three groups has no signal, so one satellite is
    // reported and the complete third group is lost too.
    const DecodeCase Cases[] = {
        {"GSV 1..3 of 3", Sky, {Replace(Replace(Replace(SkyEvent, "*", ""), "*", ""), "*", "")}},
        {"GSA used flags mark the table",
         usedSky,
         {"dop 1 1 2.5 1.3 2.1", SkyEvent, "dop 0 0 3.5 0 0"}},
        {"out of order messages are not stored", {Sky[1], Sky[2]}, {}},
        {"a repeated first message restarts",
         {Sky[0], Sky[1], Sky[0], Sky[1], Sky[2]},
         {Replace(Replace(Replace(SkyEvent, "*", ""), "*", ""), "*", "")}},
        {"a group with a missing value ends the message",
         {"GNGSV,1,1,03,01,40,083,46,02,17,308,,03,07,344,39"},
         {"satellites 1 1/40/83/46"}},
        {"a ninth message is not stored", nine, {nineEvent}},
        {"GSV of 6 fields skipped", {"GPGSV,1,1,01,01,40"}, {}},
    };
    for (const DecodeCase& c : Cases)
        Run(c);
}

TEST_F(GPSDecodeTest, BadSentencesRaiseNothing)
{
    TGPS gps;
    GPSEventRecorder events;
    events.Attach(gps);
    const std::string good = NMEASentence(GGA);
    std::string bad = good;
    // A sentence ends in two checksum digits, CR and LF, so the third character from the end is
    // the last digit. Swapping it for 0, or for 1 if it was 0, always gives a wrong checksum.
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    gps.ReceiveBytes(bad);
    gps.ReceiveBytes("$GPGGA,123519,4117.350,S*00\r\n");
    EXPECT_TRUE(events.Lines.empty());
    // The same decoder must still take a correct sentence after the bad ones, and raise exactly
    // one event for it.
    gps.ReceiveBytes(good);
    EXPECT_EQ(events.Lines.size(), 1u);
}

TEST_F(GPSDecodeTest, UnassignedEventsAreSkipped)
{
    // The order matters twice: the expected kinds below follow it, and the route has to come
    // before the waypoint, whose position is decoded only while a route is followed.
    const std::vector<std::string> All = {
        GGA,
        RMC,
        "GPGLL,4916.45,N,12311.12,W,225444,A",
        "GPBOD,097.0,T,103.2,M,POINTB,POINTA",
        "GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V",
        "GPBWC,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004",
        "GPBWR,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004",
        "GPGSA,A,3,01,12,,,24,,,,,,,33,2.5,1.3,2.1",
        "GPGSV,1,1,01,01,40,083,46",
        "GPRTE,1,1,c,0,A,B",
        "GPWPL,4917.16,N,12310.64,W,A",
        "GPXTE,A,A,0.67,L,N"};
    // Each event alone: only its own sentences raise anything.
    GPSEventRecorder all;
    {
        // This first pass has every handler attached. It shows that each sentence raises one event
        // and supplies the kind names for the loop below.
        TGPS gps;
        all.Attach(gps);
        for (const std::string& b : All)
            gps.ReceiveBytes(NMEASentence(b));
    }
    const std::vector<std::string> kinds = all.Kinds();
    // The test stops here on a mismatch, since the loop picks handlers by these names. BWC and BWR
    // raise the same kind, so distance appears twice and is tried twice.
    ASSERT_EQ(Join(kinds),
              Join({"position", "min", "geo", "bearing", "navigation", "distance", "distance",
                    "dop", "satellites", "route", "waypoint", "unhandled"}));
    for (size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(kinds[k]);
        // This decoder never receives bytes; it only lends the recorder's handlers. The sentences
        // go to bare, and the copied handler still writes into recorder.
        TGPS gps;
        GPSEventRecorder recorder;
        recorder.Attach(gps);
        TGPS bare;
        // Copy over just the one event kind, leaving every other one unassigned.
        if (kinds[k] == "position")
            bare.SetOnPosition(gps.GetOnPosition());
        if (kinds[k] == "min")
            bare.SetOnMinGPSData(gps.GetOnMinGPSData());
        if (kinds[k] == "geo")
            bare.SetOnGeoPosition(gps.GetOnGeoPosition());
        if (kinds[k] == "bearing")
            bare.SetOnBearing(gps.GetOnBearing());
        if (kinds[k] == "navigation")
            bare.SetOnNavigationInfo(gps.GetOnNavigationInfo());
        if (kinds[k] == "distance")
            bare.SetOnBearingDistance(gps.GetOnBearingDistance());
        if (kinds[k] == "dop")
            bare.SetOnDOP(gps.GetOnDOP());
        if (kinds[k] == "satellites")
            bare.SetOnSatteliteData(gps.GetOnSatteliteData());
        if (kinds[k] == "route")
            bare.SetOnActiveRoute(gps.GetOnActiveRoute());
        if (kinds[k] == "waypoint") {
            // Waypoint positions are decoded only for a route being followed.
            bare.SetOnActiveRoute([](void*, const std::string&, IWaypointList*) {});
            // The route handler set above records nothing, so only waypoint lines can reach the
            // recorder.
            bare.SetOnWaypointUpdate(gps.GetOnWaypointUpdate());
        }
        if (kinds[k] == "unhandled")
            bare.SetOnUnhandled(gps.GetOnUnhandled());
        for (const std::string& b : All)
            bare.ReceiveBytes(NMEASentence(b));
        for (const std::string& kind : recorder.Kinds())
            EXPECT_EQ(kind, kinds[k]);
        // The loop above also passes when nothing was recorded, so this makes sure the one
        // assigned event did arrive.
        EXPECT_FALSE(recorder.Lines.empty());
    }
}

TEST(GPSLocalTimeTest, EventTimesAreLocalTime)
{
    // Auckland is 12 hours ahead of universal time, or 13 in summer time; the range lets the test
    // pass at any time of year.
    struct Case {
        const char* Zone;
        int MinHours, MaxHours;
    } const Cases[] = {{"UTC", 0, 0}, {"Pacific/Auckland", 12, 13}};
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Zone);
        // The zone is set before the decoder is made, so the decoder and the expected offset both
        // work from it.
        ZoneSetting zone(c.Zone);
        TGPS gps;
        TDateTime fix = -1;
        gps.SetOnPosition([&fix](void*, TDateTime T, double, double, TGPSQuality, int32_t, double,
                                 double, double) { fix = T; });
        gps.ReceiveBytes(NMEASentence(GGA));
        // Times are fractions of a day, so seconds are divided by 86400: 12 hours are 0.5.
        const double offset = UtcOffsetSecondsNow() / 86400.0;
        EXPECT_NEAR(gps.GetLocalOffset(), offset, 1e-9);
        EXPECT_GE(gps.GetLocalOffset() * 24, c.MinHours - 1e-9);
        EXPECT_LE(gps.GetLocalOffset() * 24, c.MaxHours + 1e-9);
        // 12:35:19 is 45319 seconds, about 0.5245 of a day. With 12 hours added the result is
        // about 1.0245: a local time past midnight runs on into the next day and is not wrapped
        // back below 1.
        EXPECT_NEAR(fix, (12 * 3600 + 35 * 60 + 19) / 86400.0 + offset, 1e-9);
    }
}

TEST(GPSDecodeStatusTest, SkippedBODAndFaultyGGAMakeNoReport)
{
    TempRegistry registry;
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    SetSerialDevicePath(0, pty.SlavePath());
    TGPS gps;
    std::vector<int> statuses;
    gps.SetOnStatus([&statuses](void*, TNMEAStatus S) { statuses.push_back(S); });
    // Statuses are watched on an open port, here the default one, mapped to the terminal above.
    // The first poll reports 1, which is checked now so that it cannot mix with the reports of the
    // rows.
    gps.SetActive(true);
    ASSERT_TRUE(gps.IsOpen());
    gps.Poll();
    ASSERT_EQ(statuses, std::vector<int>{1});
    // A known kind reports 4 even when it raises no event, as for GGA without a handler or with
    // too few fields. Two cases stay silent: BOD with no bearing handler, and a GGA whose HDOP
    // fails to convert. An unhandled kind reports 3.
    struct Case {
        std::string Body;
        bool Positions; // OnPosition assigned
        std::vector<int> Reported;
    } const Cases[] = {
        {"GPBOD,097.0,T,103.2,M,POINTB,POINTA", true, {}}, // no OnBearing
        {Replace(GGA, "0.9", ""), true, {}},               // conversion error
        {GGA, true, {4}},
        {GGA, false, {4}},                    // skipped, but decoded kind
        {"GPGGA,123519,4117.350", true, {4}}, // too few fields
        {"GPXTE,A,A,0.67,L,N", true, {3}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Body);
        statuses.clear();
        // An empty TPositionEvent takes the handler off again, which is needed because one decoder
        // serves all the rows.
        gps.SetOnPosition(c.Positions
                              ? TPositionEvent([](void*, TDateTime, double, double, TGPSQuality,
                                                  int32_t, double, double, double) {})
                              : TPositionEvent());
        // The bytes go straight to the decoder and nothing is written to the terminal, so the poll
        // that follows finds no input of its own.
        gps.ReceiveBytes(NMEASentence(c.Body));
        gps.Poll();
        EXPECT_EQ(statuses, c.Reported);
    }
}
