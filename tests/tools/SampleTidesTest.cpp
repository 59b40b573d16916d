// The tide extract: official tables read and moved to standard time, the extract read back with
// its errors, and the tables' codes.
#include "tools/LinzTides.h"
#include "tools/SampleTides.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// An official table of a port and year: the header lines, then the day lines as given.
std::string LinzText(const std::string& Days, int Number = 71, const char* Name = "Wellington")
{
    // A name too long for this buffer would be cut together with the line end, which would shift
    // the lines after it.
    char head[128];
    // The text opens with a UTF-8 byte order mark, which the parser has to skip. The literals are
    // split after \xB0 because a hex escape would otherwise take in the digits that follow.
    std::snprintf(head, sizeof head, "\xEF\xBB\xBF%03d,%s,41\xC2\xB0" "17'S,174\xC2\xB0" "47'E   \n",
                  Number, Name);
    return head + std::string("Based on constituent set with reference date:,01-Jul-2015\n"
                              "Local Std or Daylight Time,Tidal heights in metres.\n") +
           Days;
}

TLinzTideTable Linz(const std::string& Days)
{
    // EXPECT is used because ASSERT returns without a value and would not compile here. After a
    // failed parse the test is marked as failed but goes on with whatever the table holds.
    TLinzTideTable t;
    EXPECT_EQ(ParseLinzTideTable(LinzText(Days), t), "");
    return t;
}

// Comparing the days as text shows date, high or low, time and height together when a test fails.
std::vector<std::string> DayLines(const TSampleTidePort& P)
{
    std::vector<std::string> out;
    for (const TSampleTideDay& d : P.Days)
        out.push_back(FormatTideDayLine(d));
    return out;
}

TEST(LinzTides, ReadsThePortAndItsDays)
{
    TLinzTideTable t;
    // A day line gives day, weekday, month and year, then pairs of time and height. The second day
    // has three tides and leaves its last pair empty, which makes 4 + 3 = 7 events.
    ASSERT_EQ(ParseLinzTideTable(LinzText("1,Th,1,2026,02:59,1.8,09:14,0.6,15:30,1.7,21:36,0.6\n"
                                          "4,Su,1,2026,05:55,1.9,12:21,0.6,18:31,1.7,,\n"),
                                 t),
              "");
    // The port number stays text, so its leading zero survives.
    EXPECT_EQ(t.Number, "071");
    EXPECT_EQ(t.Name, "Wellington");
    // South is negative: 41 degrees 17 minutes become -(41 + 17 / 60), about -41.2833.
    EXPECT_NEAR(t.Pos.Lat, -(41 + 17 / 60.0), 1e-9);
    EXPECT_NEAR(t.Pos.Lon, 174 + 47 / 60.0, 1e-9);
    ASSERT_EQ(t.Events.size(), 7u);
    // The day stands before the month in the table, so "4,Su,1" is 4 January.
    EXPECT_EQ(t.Events[6].Date, (TTideDate{2026, 1, 4}));
    EXPECT_EQ(t.Events[6].Minute, 18 * 60 + 31);
    // Heights are kept as whole tenths of a metre, so 1.7 becomes 17.
    EXPECT_EQ(t.Events[6].Decimetres, 17);
    // Minutes with a decimal, a missing minute mark, a western longitude.
    ASSERT_EQ(ParseLinzTideTable("468,New Brighton Pier,43\xC2\xB0" "30.4'S,172\xC2\xB0" "44.1E\n"
                                 "x\nx\n",
                                 t),
              "");
    EXPECT_NEAR(t.Pos.Lon, 172 + 44.1 / 60, 1e-9);
    ASSERT_EQ(ParseLinzTideTable("198,Raoul,29\xC2\xB0" "15'S,177\xC2\xB0" "55'W\nx\nx\n", t), "");
    // 177 degrees 55 minutes west come out as about -177.92 and are not wrapped to a value above
    // 180.
    EXPECT_LT(t.Pos.Lon, -177);
}

TEST(LinzTides, DamagedLinesAreNamed)
{
    // The rows are a position without degree signs, an hour of one digit, 31 February, a time
    // without its height and a second year in one table.
    const struct {
        std::string Text;
        const char* Line;
    } cases[] = {
        {"071,Wellington,41 17 S,174\xC2\xB0" "47'E\nx\nx\n", "line 1:"},
        {LinzText("1,Th,1,2026,02:59,1.8\n2,Fr,1,2026,2:59,1.8\n"), "line 5:"},
        {LinzText("1,Th,1,2026,02:59,1.8\n31,Fr,2,2026,02:59,1.8\n"), "line 5:"},
        {LinzText("1,Th,1,2026,02:59\n"), "line 4:"},
        {LinzText("1,Th,1,2026,02:59,1.8\n1,Th,1,2027,02:59,1.8\n"), "line 5:"},
    };
    for (const auto& c : cases) {
        TLinzTideTable t;
        const std::string err = ParseLinzTideTable(c.Text, t);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the line.
        EXPECT_EQ(err.rfind(c.Line, 0), 0u) << c.Text << "\n" << err;
    }
}

// The answer is 1 for daylight time, 0 for standard time, 2 for the hour the clock shows twice and
// -1 for the hour it skips.
TEST(LinzTides, DaylightSavingFollowsTheNewZealandRules)
{
    // Minutes are those on the clock. Daylight time ends on the first Sunday of April, where 120
    // to 179 come twice, and starts on the last Sunday of September, where 120 to 179 do not
    // exist. The rows at 119, 120, 179 and 180 pin both edges of each hour, and the two Saturdays
    // of 2027 show that the day before is not affected.
    const struct {
        TTideDate Date;
        int32_t Minute;
        int Expected;
    } cases[] = {
        {{2026, 1, 1}, 0, 1},       {{2026, 4, 5}, 119, 1},   {{2026, 4, 5}, 120, 2},
        {{2026, 4, 5}, 179, 2},     {{2026, 4, 5}, 180, 0},   {{2026, 7, 1}, 600, 0},
        {{2026, 9, 27}, 119, 0},    {{2026, 9, 27}, 120, -1}, {{2026, 9, 27}, 179, -1},
        {{2026, 9, 27}, 180, 1},    {{2027, 4, 4}, 150, 2},   {{2027, 9, 26}, 150, -1},
        {{2027, 12, 31}, 1439, 1},  {{2027, 4, 3}, 150, 1},   {{2027, 9, 25}, 150, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaylightSavingAt(c.Date, c.Minute), c.Expected)
            << FormatTideDate(c.Date) << " " << c.Minute;
}

TEST(LinzTides, TimesMoveToStandardTimeAndNoEventIsLost)
{
    // Daylight time in January: the first event leaves for the last day of the year before.
    // The day daylight saving ends holds five events on the clock (a day of 25 hours); in
    // standard time its first one belongs to the day before.
    const std::vector<TLinzTideTable> years = {
        Linz("1,Th,1,2026,00:30,1.8,06:40,0.6,12:55,1.7\n"
             "4,Sa,4,2026,04:55,0.6,11:05,2.9,17:20,0.6\n"
             "5,Su,4,2026,00:09,3.0,05:18,0.6,11:21,2.9,17:36,0.6,23:41,2.9\n"
             "6,Mo,4,2026,05:55,0.5,12:05,2.8,18:15,0.6\n"
             "1,We,7,2026,03:00,1.6,09:10,0.4\n")};
    TSampleTidePort port;
    std::vector<TSampleTideDay> leftOut;
    ASSERT_EQ(ConvertLinzTables(years, port, leftOut), "");
    EXPECT_TRUE(leftOut.empty());
    EXPECT_EQ(port.Number, "071");
    // In daylight time an hour is taken off: 00:30 on 1 January becomes 23:30 on 31 December. On 5
    // April 00:09 moves to 23:09 on the 4th, while 05:18 lies after the change and stays. The
    // tables do not say which tides are high, so the H and L have to be worked out from the
    // heights.
    EXPECT_EQ(DayLines(port), (std::vector<std::string>{
                                  "2025-12-31 H2330 1.8",
                                  "2026-01-01 L0540 0.6 H1155 1.7",
                                  "2026-04-04 L0355 0.6 H1005 2.9 L1620 0.6 H2309 3.0",
                                  "2026-04-05 L0518 0.6 H1121 2.9 L1736 0.6 H2341 2.9",
                                  "2026-04-06 L0555 0.5 H1205 2.8 L1815 0.6",
                                  "2026-07-01 H0300 1.6 L0910 0.4",
                              }));
}

TEST(LinzTides, TheHourThatComesTwiceIsPlacedByTheTidesAroundIt)
{
    // Wellington, 4 to 6 April 2026, as published: the low water at 02:21 on the 5th is
    // daylight time, for the low waters half a day before and after it put it near 01:12
    // standard time.
    TSampleTidePort port;
    std::vector<TSampleTideDay> leftOut;
    ASSERT_EQ(ConvertLinzTables({Linz("4,Sa,4,2026,01:27,0.7,07:30,1.5,13:47,0.8,19:57,1.6\n"
                                      "5,Su,4,2026,02:21,0.7,07:22,1.5,13:37,0.8,19:46,1.6\n"
                                      "6,Mo,4,2026,02:13,0.7,08:11,1.5,14:23,0.8,20:34,1.6\n")},
                                port, leftOut),
              "");
    // The low waters around 02:21 stand at 12:47 on the 4th and 13:37 on the 5th in standard time,
    // 24 hours 50 minutes apart, so their middle is 01:12. Read as daylight time the tide is at
    // 01:21, 9 minutes off; read as standard time it would be 69 minutes off.
    EXPECT_EQ(DayLines(port), (std::vector<std::string>{
                                  "2026-04-04 L0027 0.7 H0630 1.5 L1247 0.8 H1857 1.6",
                                  "2026-04-05 L0121 0.7 H0722 1.5 L1337 0.8 H1946 1.6",
                                  "2026-04-06 L0213 0.7 H0811 1.5 L1423 0.8 H2034 1.6",
                              }));
    // Tides around it that fit both readings alike leave it undecided: an error, no guess.
    const std::string err = ConvertLinzTables(
        {Linz("5,Su,4,2026,00:05,1.6,01:00,0.7,02:30,1.6,04:00,0.7,04:55,1.6\n")}, port, leftOut);
    // In standard time the lows are at 00:00 and 04:00 and the outer highs at 23:05 and 04:55, so
    // both pairs have their middle at 02:00. The tide at 02:30 is then either 01:30 or 02:30, each
    // 30 minutes away.
    EXPECT_NE(err.find("port 071 Wellington, 2026-04-05"), std::string::npos) << err;
    // The port still held the three days of the first conversion, so a failed one must clear it.
    EXPECT_TRUE(port.Days.empty());
}

TEST(LinzTides, ATimeTheClockSkipsStopsTheConversion)
{
    TSampleTidePort port;
    std::vector<TSampleTideDay> leftOut;
    // On this day the clock jumps from 2:00 to 3:00, so 02:30 has no standard time to move to.
    const std::string err = ConvertLinzTables(
        {Linz("27,Su,9,2026,02:30,1.6,08:40,0.7\n")}, port, leftOut);
    // The message writes the hour without the leading zero that the table has.
    EXPECT_NE(err.find("port 071 Wellington, 2026-09-27: the time 2:30 does not exist"),
              std::string::npos)
        << err;
}

TEST(LinzTides, ADoubleHighWaterIsLeftOutWholeAndToldNotDropped)
{
    // Mana Marina, 27 February 2026, as published: three high waters, one more than a day of the
    // tables holds.
    TSampleTidePort port;
    std::vector<TSampleTideDay> leftOut;
    // A day with too many tides does not fail the conversion: the message stays empty and the day
    // goes to leftOut instead of the port.
    ASSERT_EQ(ConvertLinzTables(
                  {Linz("26,Th,2,2026,02:40,1.2,13:10,0.9\n"
                        "27,Fr,2,2026,03:31,1.2,04:59,1.2,07:31,1.2,14:00,0.9,19:41,1.2\n"
                        "28,Sa,2,2026,02:10,0.9,08:20,1.3\n")},
                  port, leftOut),
              "");
    ASSERT_EQ(leftOut.size(), 1u);
    // The first three heights are all 1.2, so the middle one counts as low only because high and
    // low have to alternate. The times are an hour earlier than in the table, as February has
    // daylight time.
    EXPECT_EQ(FormatTideDayLine(leftOut[0]), "2026-02-27 H0231 1.2 L0359 1.2 H0631 1.2 L1300 0.9 H1841 1.2");
    // The port is passed along only for the number and name in the message.
    EXPECT_EQ(CheckTideDay(port, leftOut[0]),
              "port 071 Wellington, 2026-02-27: three high and two low waters, but a day of the "
              "tables holds two of each");
    // The 27th is missing as a whole, not cut down to four tides, and its neighbours are kept.
    EXPECT_EQ(DayLines(port), (std::vector<std::string>{
                                  "2026-02-26 H0140 1.2 L1210 0.9",
                                  "2026-02-28 L0110 0.9 H0720 1.3",
                              }));
    // Heights that contradict the alternation of high and low waters are an error.
    const std::string err = ConvertLinzTables(
        {Linz("3,Tu,3,2026,01:00,1.8,07:00,0.5,13:00,1.7,19:00,1.9,23:00,0.4\n")}, port, leftOut);
    // Alternation would make 19:00 a low water, but its 1.9 is above the 1.7 of the high water
    // before it. Equal heights pass, as the double high water shows; these do not.
    EXPECT_NE(err.find("port 071 Wellington, 2026-03-03"), std::string::npos) << err;
}

TEST(SampleTides, CodesRoundToTheNearestStep)
{
    // A step is six minutes and a half step rounds up: 2 gives 0, 3 gives 1, and 63, which is 10.5
    // steps, gives 11.
    const struct {
        int32_t Minute;
        uint8_t Code;
    } times[] = {{0, 0}, {2, 0}, {3, 1}, {6, 1}, {59, 10}, {61, 10}, {63, 11},
                 {23 * 60 + 54, 239}, {23 * 60 + 56, 239}, {23 * 60 + 57, 240}, {1439, 240}};
    for (const auto& t : times) {
        EXPECT_EQ(TideTimeCode(t.Minute), t.Code) << t.Minute;
        // Code 240 would be 24:00, which is no minute of the day, so it stands for 23:59.
        const int step = t.Code == 240 ? 1439 : t.Code * 6;
        // Rounding to the nearest step can miss by half a step at most, which is 3 minutes.
        EXPECT_LE(std::abs(step - t.Minute), 3) << t.Minute;
    }
    // The code is the height plus 127, which maps -127 to 127 onto 0 to 254.
    EXPECT_EQ(TideHeightCode(0), 127);
    EXPECT_EQ(TideHeightCode(-127), 0);
    EXPECT_EQ(TideHeightCode(127), 254); // 255 would be none
}

TEST(SampleTides, TheExtractReadsBackAndDamagedLinesAreNamed)
{
    const std::string good = "# tides\n"
                             "port\t071\tWellington\t174.78333333\t-41.28333333\n"
                             "2026-12-15 L0301 0.6 H0921 1.7\n"
                             "2026-12-16 L0359 -0.1 H1008 1.8 L1600 0.5\n";
    std::vector<TSampleTidePort> ports;
    ASSERT_EQ(ParseSampleTides(good, ports), "");
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].Name, "Wellington");
    ASSERT_EQ(ports[0].Days.size(), 2u);
    // The fields are whether the water is high, the minute of the day and the height in tenths of
    // a metre: L0359 -0.1 gives false, 239 and -1.
    EXPECT_EQ(ports[0].Days[1].Events[0], (TSampleTideEvent{false, 3 * 60 + 59, -1}));
    // Writing the parsed port and day gives back the same text, so the formatting and the parser
    // must change together.
    EXPECT_EQ(FormatTidePortLine(ports[0]) + "\n" + FormatTideDayLine(ports[0].Days[1]),
              "port\t071\tWellington\t174.78333333\t-41.28333333\n"
              "2026-12-16 L0359 -0.1 H1008 1.8 L1600 0.5");

    // A day must come after the one before it, its times must rise and its highs and lows must be
    // balanced, so these rows fail although each tide in them is well formed. The date 30 February
    // makes the line no day line at all.
    const struct {
        std::string Text;
        const char* Error;
    } cases[] = {
        {good + "2026-12-17 L0359 0.6 H2508 1.8\n", "line 5: \"H2508 1.8\" is no tide"},
        {good + "2026-12-17 L0359 0.65\n", "line 5: \"L0359 0.65\" is no tide"},
        {good + "2026-12-17 L0359 13.0\n", "line 5: \"L0359 13.0\" is no tide"},
        {good + "2026-02-30 L0359 0.6\n", "line 5: not a port line nor a day line"},
        {good + "2026-12-16 L0359 0.6\n", "line 5: port 071 Wellington, 2026-12-16 is not after"},
        {good + "2026-12-17 L0359 0.6 L0200 0.5\n",
         "line 5: port 071 Wellington, 2026-12-17: the times do not rise"},
        {good + "2026-12-17 H0100 1.6 H0600 1.6 H1200 1.6\n",
         "line 5: port 071 Wellington, 2026-12-17: three high and no low waters"},
        {"2026-12-17 L0359 0.6\n", "line 1: a day before the first port line"},
        {"port\t094\tWaitangi\t-176.56667\t-43.95000\n", "line 1: port Waitangi lies outside"},
        {"port\t071\tWellington\t174.78\n", "line 1: a port line is"},
        {good + "port\t071\tWellington\t174.78333333\t-41.28333333\n", "line 5: port 071 comes twice"},
    };
    for (const auto& c : cases) {
        const std::string err = ParseSampleTides(c.Text, ports);
        EXPECT_EQ(err.rfind(c.Error, 0), 0u) << err;
        // On the first pass the ports still hold Wellington from the good text, so this also
        // proves that an error clears them.
        EXPECT_TRUE(ports.empty());
    }
    // Read from a file, the error names it.
    TempDir dir;
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before it is read.
    std::ofstream(dir.File("tides.txt")) << cases[0].Text;
    const std::string err = ReadSampleTides(dir.File("tides.txt"), ports);
    // The path is followed by a comma and the parser's own message.
    EXPECT_EQ(err.rfind(dir.File("tides.txt") + ", line 5:", 0), 0u) << err;
}

} // namespace
