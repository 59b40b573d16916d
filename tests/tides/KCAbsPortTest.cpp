/*
 * Checks the tide ports from the smallest unit up: single table bytes, a standard port holding a
 * whole table, a secondary port deriving its tides from the standard port above it, nearest-port
 * search, loading from a file, and the class registry. Tables are built in memory by a writer and
 * reach a port as one block of bytes, so expected values can be worked out by hand from the events
 * written. Times are in days and heights in metres. A tide that does not exist is marked by -1.0
 * in both time and height, though -1.0 m is also a real height, and many cases turn on that.
 */
#include "tides/KCAbsPort.h"

#include "mapengine/geometry/KMapMath.h"
#include "tests/support/ObjectFileWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/TideFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double Minute = 1.0 / 1440; // days
constexpr double Hour = 1.0 / 24;
// The loader must be given the same code that the file was written with; the failure test writes
// AppCode + 1 to break that match.
constexpr int32_t AppCode = 9001;

// The sum of day fractions is not exact in floating point, so results are compared within 1e-9
// day, about 0.09 ms.
TDateTime At(int Y, int M, int D, int H, int N)
{
    return EncodeDate(Y, M, D) + H * Hour + N * Minute;
}

// A standard port that keeps the flags it notifies.
class TWatchedPort : public TKCStandardPort {
public:
    using TKCStandardPort::TKCStandardPort;
    // Records the flags and then passes them on, so the port still behaves as its base class does.
    // Repeats are kept, which lets Sent.size() count notifications.
    void Notify(TKObservedItem* Sender, int32_t Flags) override
    {
        Sent.push_back(Flags);
        TKCStandardPort::Notify(Sender, Flags);
    }
    std::vector<int32_t> Sent;
};

// Several tests pass a temporary table and query the port afterwards, so they depend on the port
// keeping its own copy of the bytes.
void SetTable(TKCStandardPort& Port, const TBytes& Table)
{
    Port.SetTideData(int32_t(Table.size()), Table.data());
}

// Slot i goes to property piMHW + i, so the order of TPortValues must follow the property numbers.
// On a secondary port slots 0 and 3 do not hold heights: they are the high and low water time
// differences, in days.
void SetValues(TKCAbsPort& Port, const TPortValues& V)
{
    for (size_t i = 0; i < V.size(); ++i)
        Port.SetNumber(TKCAbsPort::piMHW + int32_t(i), V[i]);
}

// Standard port: MHWS 2.0, MLWS 0.0, MSL 1.0. Secondary: spring range 3.0 (ratio 1.5), MSL 1.2.
constexpr TPortValues StandardValues{1.8, 1.6, 2.0, 0.2, 0.4, 0.0, 1.0, -41.28, 174.78, 0, 0};

// A root with one standard port and one secondary port below it. Standard and Secondary point into
// the tree, so they must not be used after Root is gone. HighDt and LowDt are in days and may be
// negative.
struct TPortTree {
    std::unique_ptr<TKCPortsRoot> Root = NewItem<TKCPortsRoot>(nullptr, 1, "Port Data");
    TKCStandardPort* Standard = nullptr;
    TKCSecondaryPort* Secondary = nullptr;
    TPortTree(const TBytes& Table, double HighDt, double LowDt)
    {
        // The cast is unchecked and relies on code 112 creating a standard port, as 114 does a
        // secondary one; ClassesAndProperties pins both codes.
        Standard = static_cast<TKCStandardPort*>(Root->AddChild(112));
        SetValues(*Standard, StandardValues);
        SetTable(*Standard, Table);
        Secondary = static_cast<TKCSecondaryPort*>(Standard->AddChild(114));
        SetValues(*Secondary, {HighDt, 0, 3.5, LowDt, 0, 0.5, 1.2, -41.1, 174.9, 0, 0});
    }
};

double Secondary(double H)
{
    return (H - 1.0) * 1.5 + 1.2;
}

} // namespace

TEST(TideTable, ByteRules)
{
    // A time byte counts steps of six minutes: 125 is 750 minutes, 12:30, and 239 is 23:54. 240
    // would be midnight of the next day and is read as 23:59 instead, to stay within the day.
    const std::pair<uint8_t, double> times[] = {
        {0, 0.0},         {1, 6 * Minute},         {239, 23 * Hour + 54 * Minute},
        {240, 23 * Hour + 59 * Minute}, {241, -1.0}, {255, -1.0}, {125, 12 * Hour + 30 * Minute},
    };
    for (const auto& [b, t] : times)
        EXPECT_NEAR(DecodeTideTime(b), t, 1e-12) << int(b);
    // A height byte is tenths of a metre above 127: 142 gives 1.5 and 117 gives -1.0. The none
    // byte 255 also gives -1.0, so a decoded height alone cannot tell a missing tide from a real
    // one.
    const std::pair<uint8_t, double> heights[] = {
        {127, 0.0}, {117, -1.0}, {107, -2.0}, {0, -12.7}, {254, 12.7}, {255, -1.0}, {142, 1.5},
    };
    for (const auto& [b, h] : heights)
        EXPECT_NEAR(DecodeTideHeight(b), h, 1e-12) << int(b);

    // A real -1.0 m tide at 00:00 is an event; a none byte in either half makes the event none.
    TKTideDayRecord rec;
    // An arbitrary value, to show that decoding fills the events and leaves Date alone.
    rec.Date = 123;
    // Four pairs of time byte and height byte, in the order LW1, LW2, HW1, HW2. LW2 has a bad time
    // and HW1 a bad height; each must lose both halves, although the other byte is valid.
    const TTideEntry entry = TideEntry({0, 117}, {241, 142}, {125, 255}, {240, 147});
    DecodeTideDay(entry.data(), rec);
    EXPECT_EQ(rec.Date, 123);
    EXPECT_EQ(rec.LW1Time, 0.0);
    EXPECT_NEAR(rec.LW1Height, -1.0, 1e-12);
    EXPECT_EQ(rec.LW2Time, -1.0);
    EXPECT_EQ(rec.LW2Height, -1.0);
    EXPECT_EQ(rec.HW1Time, -1.0);
    EXPECT_EQ(rec.HW1Height, -1.0);
    EXPECT_NEAR(rec.HW2Time, 23 * Hour + 59 * Minute, 1e-12);
    EXPECT_NEAR(rec.HW2Height, 2.0, 1e-12);
}

TEST(TideTable, SizesThatDoNotMatchTheCount)
{
    TTideTableWriter one;
    one.Year(2025);
    const TBytes good = one.Bytes();
    EXPECT_EQ(TideYearCount(good.data(), good.size()), 1);

    TBytes longer = good;
    longer.push_back(0);
    TBytes shorter(good.begin(), good.end() - 1);
    TTideTableWriter claimsTwo;
    claimsTwo.Year(2025).CountOverride = 2;
    TTideTableWriter claimsNone;
    claimsNone.Year(2025).CountOverride = 0;
    const TBytes headerOnly(good.begin(), good.begin() + 6);
    // The size must agree exactly with the year count: one byte too many or too few, or a count
    // that does not fit the data, makes the whole table unusable rather than partly read.
    const TBytes bad[] = {longer, shorter, claimsTwo.Bytes(), claimsNone.Bytes(), headerOnly};
    for (const TBytes& b : bad) {
        EXPECT_EQ(TideYearCount(b.data(), b.size()), 0) << b.size();
        auto port = NewItem<TKCStandardPort>(nullptr, 2, "Port");
        SetTable(*port, b);
        // The port given such a block answers like one without a table: no years, no day and no
        // range.
        EXPECT_EQ(port->YearCount(), 0);
        TKTideDayRecord rec;
        rec.Date = EncodeDate(2025, 1, 1);
        EXPECT_FALSE(port->GetDayTides(rec));
        double lo, hi;
        EXPECT_FALSE(port->GetHeightRange(lo, hi));
    }
    // The arguments after the size are year index from 1, month and day. Month 13, a second year
    // in a table of one, and day 32 have no entry. The limit is 31 for February too, since
    // HeightRangeOfEveryYear stores a tide on 30 February.
    EXPECT_EQ(TideDayEntry(good.data(), good.size(), 1, 13, 1), nullptr);
    EXPECT_EQ(TideDayEntry(good.data(), good.size(), 2, 1, 1), nullptr);
    EXPECT_EQ(TideDayEntry(good.data(), good.size(), 1, 2, 32), nullptr);
}

TEST(TideTable, TheTaggedBlobRule)
{
    auto port = NewItem<TWatchedPort>(nullptr, 2, "Port");
    TTideTableWriter w;
    w.Year(2024).Year(2025);
    const TBytes table = w.Bytes();
    SetTable(*port, table);
    EXPECT_EQ(port->YearCount(), 2);
    // Exactly one notification for one accepted table.
    EXPECT_EQ(port->Sent, std::vector<int32_t>{0x042});
    int32_t size = 0;
    // This compares addresses, not contents: the general property access and the typed getter must
    // hand out the same block.
    EXPECT_EQ(port->GetBlob(TKCStandardPort::piTideData, size), port->GetTideData(size));
    EXPECT_EQ(size, int32_t(table.size()));

    // Another tag changes nothing; the same bytes change nothing.
    TTideTableWriter other;
    // A well-formed table apart from its tag, so the tag alone is the reason it is ignored.
    other.Year(2030).Tag = 25;
    SetTable(*port, other.Bytes());
    SetTable(*port, table);
    EXPECT_EQ(port->YearCount(), 2);
    EXPECT_EQ(port->Sent.size(), 1u);
    // A block of four bytes or none clears it.
    const uint8_t four[] = {41, 0, 0, 0};
    int32_t four_size = 4;
    // The four bytes carry the right tag but nothing after it, which counts as an empty value and
    // not as a damaged table.
    port->SetBlob(TKCStandardPort::piTideData, four_size, four);
    EXPECT_EQ(port->GetTideData(size), nullptr);
    EXPECT_EQ(size, 0);
    SetTable(*port, table);
    port->SetTideData(0, nullptr);
    EXPECT_EQ(port->YearCount(), 0);
    // Set, clear, set and clear make four; the two ignored calls above added none.
    EXPECT_EQ(port->Sent.size(), 4u);
}

TEST(TideTable, StandardPortDays)
{
    TTideTableWriter w;
    w.Day(2024, 12, 31, TideEntry(TideEvent(1, 0, 0.1), TideNoEvent, TideEvent(7, 0, 1.9),
                                  TideNoEvent));
    w.Day(2025, 6, 21, TideEntry(TideEvent(3, 6, 0.4), TideEvent(15, 30, 0.2),
                                 TideEvent(9, 12, 1.8), TideEvent(21, 48, 2.1)));
    auto port = NewItem<TKCStandardPort>(nullptr, 2, "Port");
    SetTable(*port, w.Bytes());
    int32_t index = 0;
    EXPECT_TRUE(port->FindYear(2025, index));
    // The index counts from 1 in table order, and 2024 was written first.
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(port->FindYear(2026, index));

    TKTideDayRecord rec;
    rec.Date = EncodeDate(2025, 6, 21) + 0.7; // the time of day does not matter
    ASSERT_TRUE(port->GetDayTides(rec));
    // The port returns full date-times, the day plus the table's time, where DecodeTideDay gives
    // only the fraction of a day.
    EXPECT_NEAR(rec.LW1Time, At(2025, 6, 21, 3, 6), 1e-9);
    EXPECT_NEAR(rec.LW1Height, 0.4, 1e-12);
    EXPECT_NEAR(rec.LW2Time, At(2025, 6, 21, 15, 30), 1e-9);
    EXPECT_NEAR(rec.HW1Time, At(2025, 6, 21, 9, 12), 1e-9);
    EXPECT_NEAR(rec.HW2Time, At(2025, 6, 21, 21, 48), 1e-9);
    EXPECT_NEAR(rec.HW2Height, 2.1, 1e-12);

    // A day the table leaves empty has four none events.
    rec.Date = EncodeDate(2025, 6, 22);
    // True means that the year is in the table, not that the day has a tide. The none times stay
    // at -1.0, without the date added, so callers have to test each event.
    ASSERT_TRUE(port->GetDayTides(rec));
    EXPECT_EQ(rec.HW1Time, -1.0);
    EXPECT_EQ(rec.LW2Height, -1.0);

    // A missing year: false, the record as the caller left it.
    TKTideDayRecord missing;
    missing.Date = EncodeDate(2026, 1, 1);
    missing.HW1Time = 7;
    EXPECT_FALSE(port->GetDayTides(missing));
    EXPECT_EQ(missing.HW1Time, 7);
}

TEST(TideTable, HeightRangeOfEveryYear)
{
    TTideTableWriter w;
    // A real tide at 00:00 counts; a real -1.2 m counts; a none event does not; 30 February is
    // read too; so is the second year, whichever comes first in the table.
    w.Day(2025, 1, 1, TideEntry(TideEvent(0, 0, -1.2), TideNoEvent, TideEvent(6, 0, 1.5),
                                {TideTimeByte(18, 0), 255}));
    w.Day(2025, 2, 30, TideEntry(TideNoEvent, TideNoEvent, TideEvent(6, 0, 2.4), TideNoEvent));
    // Both extremes lie in 2026, so a range taken from the first year alone would fail the check
    // below.
    w.Day(2026, 1, 1, TideEntry(TideEvent(1, 0, -5), TideNoEvent, TideEvent(6, 0, 9), TideNoEvent));
    auto port = NewItem<TKCStandardPort>(nullptr, 2, "Port");
    SetTable(*port, w.Bytes());
    double lo = 0, hi = 0;
    ASSERT_TRUE(port->GetHeightRange(lo, hi));
    EXPECT_NEAR(lo, -5, 1e-12);
    EXPECT_NEAR(hi, 9, 1e-12);
    TTideTableWriter first;
    first.Day(2025, 1, 1, TideEntry(TideEvent(0, 0, -1.2), TideNoEvent, TideEvent(6, 0, 1.5),
                                    TideNoEvent));
    first.Day(2025, 2, 30, TideEntry(TideNoEvent, TideNoEvent, TideEvent(6, 0, 2.4), TideNoEvent));
    // The new table replaces the old one on the same port, so the range has to follow it. Its
    // maximum, 2.4, stands on 30 February; without that entry it would be 1.5.
    SetTable(*port, first.Bytes());
    ASSERT_TRUE(port->GetHeightRange(lo, hi));
    EXPECT_NEAR(lo, -1.2, 1e-12);
    EXPECT_NEAR(hi, 2.4, 1e-12);

    // One height only: Max is not above Min.
    TTideTableWriter flat;
    // Lowest and highest are both 0.5 here, which gives no usable range.
    flat.Day(2025, 1, 1, TideEntry(TideEvent(1, 0, 0.5), TideNoEvent, TideNoEvent, TideNoEvent));
    SetTable(*port, flat.Bytes());
    EXPECT_FALSE(port->GetHeightRange(lo, hi));
}

TEST(TideTable, SecondaryPortCorrections)
{
    // High water +1 hour, low water -30 minutes.
    TTideTableWriter w;
    // Three days are needed because the time differences carry tides over midnight: the day asked
    // for can gain one from either neighbour and lose its own.
    w.Day(2025, 6, 20, TideEntry(TideEvent(4, 0, 0.3), TideEvent(16, 12, 0.2),
                                 TideEvent(10, 0, 1.8), TideEvent(23, 30, 1.9)));
    w.Day(2025, 6, 21, TideEntry(TideEvent(0, 12, -1.5), TideEvent(12, 0, -1.0),
                                 TideEvent(11, 0, 1.7), TideEvent(23, 30, 2.0)));
    w.Day(2025, 6, 22, TideEntry(TideEvent(0, 18, 0.1), TideEvent(12, 30, 0.3),
                                 TideEvent(11, 30, 1.6), TideNoEvent));
    TPortTree tree(w.Bytes(), 1 * Hour, -30 * Minute);

    TKTideDayRecord rec;
    rec.Date = EncodeDate(2025, 6, 21);
    ASSERT_TRUE(tree.Secondary->GetDayTides(rec));
    // The day before's 23:30 high water, +1 hour, is this day's first; the day's own 11:00
    // moves to the second slot and its 23:30 leaves the day.
    EXPECT_NEAR(rec.HW1Time, At(2025, 6, 21, 0, 30), 1e-9);
    // 1.9 m becomes 2.55 m. The height comes from the day before along with the time.
    EXPECT_NEAR(rec.HW1Height, Secondary(1.9), 1e-12);
    EXPECT_NEAR(rec.HW2Time, At(2025, 6, 21, 12, 0), 1e-9);
    EXPECT_NEAR(rec.HW2Height, Secondary(1.7), 1e-12);
    // The 00:12 low water at -1.5 m shifts out of the day (-30 minutes): none. The next day's
    // 00:18 comes in as the second, and the day's own 12:00 at a real -1.0 m moves to the first.
    EXPECT_NEAR(rec.LW1Time, At(2025, 6, 21, 11, 30), 1e-9);
    // -1.0 m becomes -2.0 * 1.5 + 1.2 = -1.8 m. A correction that took every -1.0 for a missing
    // tide would drop this event.
    EXPECT_NEAR(rec.LW1Height, Secondary(-1.0), 1e-12);
    EXPECT_NEAR(rec.LW2Time, At(2025, 6, 21, 23, 48), 1e-9);
    EXPECT_NEAR(rec.LW2Height, Secondary(0.1), 1e-12);

    // A tide below -1 m that stays in the day keeps its corrected height.
    rec = {};
    rec.Date = EncodeDate(2025, 6, 21);
    // The low water difference is now +30 minutes, so 00:12 becomes 00:42 and no longer falls into
    // the day before.
    tree.Secondary->SetNumber(TKCAbsPort::piMLW, 30 * Minute);
    ASSERT_TRUE(tree.Secondary->GetDayTides(rec));
    EXPECT_NEAR(rec.LW1Time, At(2025, 6, 21, 0, 42), 1e-9);
    EXPECT_NEAR(rec.LW1Height, Secondary(-1.5), 1e-12);

    // The height range through the standard port's.
    double lo, hi;
    // The standard port's extremes over the whole table, -1.5 and 2.0, go through the same height
    // correction and become -2.55 and 2.7. Time differences play no part.
    ASSERT_TRUE(tree.Secondary->GetHeightRange(lo, hi));
    EXPECT_NEAR(lo, Secondary(-1.5), 1e-12);
    EXPECT_NEAR(hi, Secondary(2.0), 1e-12);
}

TEST(TideTable, SecondaryPortWithoutAUsableStandardPort)
{
    TTideTableWriter w;
    w.Day(2025, 6, 21, TideEntry(TideEvent(3, 0, 0.4), TideNoEvent, TideEvent(9, 0, 1.8),
                                 TideNoEvent));
    TPortTree tree(w.Bytes(), 0, 0);
    TKTideDayRecord rec;
    rec.Date = EncodeDate(2025, 6, 21);
    EXPECT_TRUE(tree.Secondary->GetDayTides(rec));

    // No spring range at the standard port: no ratio.
    tree.Standard->SetNumber(TKCAbsPort::piMLWS, 2.0);
    rec.Date = EncodeDate(2025, 6, 21);
    EXPECT_FALSE(tree.Secondary->GetDayTides(rec));
    double lo, hi;
    EXPECT_FALSE(tree.Secondary->GetHeightRange(lo, hi));

    // Not below a standard port at all.
    auto alone = NewItem<TKCSecondaryPort>(nullptr, 5, "Alone");
    EXPECT_FALSE(alone->GetDayTides(rec));
    EXPECT_FALSE(alone->GetHeightRange(lo, hi));
    // The root accepts the same calls but has no tides of its own, so it answers false even with a
    // usable port below it.
    EXPECT_FALSE(tree.Root->GetDayTides(rec));
    EXPECT_FALSE(tree.Root->GetHeightRange(lo, hi));
}

TEST(TidePorts, FindNearestPort)
{
    auto root = NewItem<TKCPortsRoot>(nullptr, 1, "Port Data");
    // With no ports the result is null; the root itself is not a candidate.
    EXPECT_EQ(FindNearestPort(root.get(), {25000000, 60000000}), nullptr);
    // Ports store metres while the search point is in tenths of a metre, so easting 2500100
    // corresponds to 25001000.
    auto add = [](TKC* Owner, int16_t Code, double E, double N) {
        auto* p = static_cast<TKCAbsPort*>(Owner->AddChild(Code));
        p->SetNumber(TKCAbsPort::piEasting, E);
        p->SetNumber(TKCAbsPort::piNorthing, N);
        return p;
    };
    TKCAbsPort* a = add(root.get(), 112, 2500000, 6000000);
    TKCAbsPort* a2 = add(a, 114, 2500100, 6000000);
    TKCAbsPort* b = add(root.get(), 112, 2500200, 6000000);
    // 100 m from a2 and from b: a2 comes first in pre-order.
    EXPECT_EQ(FindNearestPort(root.get(), {25001500, 60000000}), a2);
    // One unit further east makes it 501 against 499, and b wins.
    EXPECT_EQ(FindNearestPort(root.get(), {25001501, 60000000}), b);
    EXPECT_EQ(FindNearestPort(root.get(), {24000000, 59000000}), a);
}

// Dir must stay declared before File, because members are initialised in that order and File's
// path is built from Dir.
class TidesFileTest : public ::testing::Test {
protected:
    TempDir Dir;
    std::string File = Dir.File("Padrel.pd");
    std::unique_ptr<TKCPortsRoot> Root = NewItem<TKCPortsRoot>(nullptr, 1, "Port Data");
};

TEST_F(TidesFileTest, LoadsPortsAndProjectsThoseWithoutGridCoordinates)
{
    TTideTableWriter w;
    w.Day(2025, 6, 21, TideEntry(TideEvent(3, 0, 0.4), TideNoEvent, TideEvent(9, 0, 1.8),
                                 TideNoEvent));
    TPortValues wellington = StandardValues;
    // Slots 7 and 8 are latitude and longitude in degrees. Slots 9 and 10 stay 0 from
    // StandardValues, which is what makes the loader compute the grid position.
    wellington[7] = -41.2847784672; // NZGD2000
    wellington[8] = 174.7763798153;
    TPortValues kept = StandardValues;
    kept[9] = 0;
    kept[10] = 5990000; // only one of the two is 0: kept as stored
    TPortValues secondary = StandardValues;
    // Both grid values are given, so they must come through unchanged, even below a port whose own
    // position is computed.
    secondary[9] = 2600000;
    secondary[10] = 6000000;
    WriteFileBytes(File, TidesFileBytes(AppCode,
                                        PortsRootRecord("Port Data")
                                            .Child(StandardPortRecord("Wellington", wellington,
                                                                      w.Bytes())
                                                       .Child(SecondaryPortRecord("Petone",
                                                                                  secondary)))
                                            .Child(StandardPortRecord("Kept", kept, {}))));
    // A fatal check, since the lines below index into the loaded children.
    ASSERT_EQ(LoadTidePorts(Root.get(), File, AppCode), "");
    ASSERT_EQ(Root->GetCount(), 2);
    auto* port = dynamic_cast<TKCStandardPort*>(Root->GetItem(0));
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->GetName(), "Wellington");
    EXPECT_EQ(port->YearCount(), 1);
    // NZGD2000 back to NZGD49 (-41.2865, 174.7762), then the grid (PROJ: 2658777.23661,
    // 5989819.78016).
    EXPECT_NEAR(port->Value(TKCAbsPort::piEasting), 2658777.23661, 0.01);
    EXPECT_NEAR(port->Value(TKCAbsPort::piNorthing), 5989819.78016, 0.01);
    ASSERT_EQ(port->GetCount(), 1);
    auto* petone = dynamic_cast<TKCSecondaryPort*>(port->GetItem(0));
    ASSERT_NE(petone, nullptr);
    EXPECT_EQ(petone->Value(TKCAbsPort::piEasting), 2600000);
    auto* keptPort = dynamic_cast<TKCAbsPort*>(Root->GetItem(1));
    EXPECT_EQ(keptPort->Value(TKCAbsPort::piEasting), 0);
    EXPECT_EQ(keptPort->Value(TKCAbsPort::piNorthing), 5990000);

    TKTideDayRecord rec;
    rec.Date = EncodeDate(2025, 6, 21);
    ASSERT_TRUE(port->GetDayTides(rec));
    EXPECT_NEAR(rec.HW1Time, At(2025, 6, 21, 9, 0), 1e-9);
    // The point is Petone's stored position in tenths of a metre, so the search must use the
    // loaded grid values and look below the standard ports.
    EXPECT_EQ(FindNearestPort(Root.get(), {26000000, 60000000}), petone);
}

TEST_F(TidesFileTest, AWrongOrDamagedFileLeavesTheRoot)
{
    // Loads one port first, so that each failed load below has something to preserve.
    WriteFileBytes(File, TidesFileBytes(AppCode, PortsRootRecord("Port Data")
                                                     .Child(StandardPortRecord(
                                                         "Only", StandardValues, {}))));
    ASSERT_EQ(LoadTidePorts(Root.get(), File, AppCode), "");
    ASSERT_EQ(Root->GetCount(), 1);

    TObjectFileFields other;
    other.AppFileCode = AppCode;
    // The file's top object is a standard port instead of the ports root.
    other.ClassCode = 112;
    const TBytes wrongClass = ObjectFileBytes(other, StandardPortRecord("X", StandardValues, {}).Bytes());
    TBytes truncated = TidesFileBytes(AppCode, PortsRootRecord("Port Data")
                                                   .Child(StandardPortRecord("A", StandardValues, {})));
    // The cut is at the end, so the damage shows only after much of the file has been read;
    // nothing may reach the root before the whole load has succeeded.
    truncated.resize(truncated.size() - 9);
    const TBytes otherApp = TidesFileBytes(AppCode + 1, PortsRootRecord("Port Data"));
    for (const TBytes& bytes : {wrongClass, truncated, otherApp}) {
        WriteFileBytes(File, bytes);
        EXPECT_NE(LoadTidePorts(Root.get(), File, AppCode), "");
        // A count of 1 shows that the failed load neither emptied the root nor added to it.
        EXPECT_EQ(Root->GetCount(), 1);
    }
    EXPECT_NE(LoadTidePorts(Root.get(), Dir.File("missing.pd"), AppCode), "");
    EXPECT_EQ(Root->GetCount(), 1);
}

TEST(TidePorts, ClassesAndProperties)
{
    EXPECT_EQ(TKCPortsRoot::ClassInfo.ClassCode(), 110);
    EXPECT_EQ(TKCStandardPort::ClassInfo.ClassCode(), 112);
    EXPECT_EQ(TKCSecondaryPort::ClassInfo.ClassCode(), 114);
    EXPECT_EQ(TKCPortsRoot::ClassInfo.GetClassDisplayName(), "Port Data");
    EXPECT_EQ(TKCStandardPort::ClassInfo.GetClassDisplayName(), "Standard Port");
    EXPECT_EQ(TKCSecondaryPort::ClassInfo.GetClassDisplayName(), "Secondary Port");
    EXPECT_EQ(TKCSecondaryPort::ClassInfo.ChildClassCount(), 0);
    // The allowed nesting is root, standard port, secondary port, and a secondary port takes no
    // children.
    EXPECT_EQ(TKCPortsRoot::ClassInfo.GetChildClass(0), &TKCStandardPort::ClassInfo);
    EXPECT_EQ(TKCStandardPort::ClassInfo.GetChildClass(0), &TKCSecondaryPort::ClassInfo);
    EXPECT_FALSE(TKCStandardPort::ClassInfo.HasPersistentCode());
    // Masked, so that only these two options are required and others may be set as well.
    EXPECT_EQ(TKCPortsRoot::ClassInfo.DefaultOptions() & (ioNoDelete | ioNoDrag),
              ioNoDelete | ioNoDrag);

    const char* tags[] = {"MHW", "MHWN", "MHWS", "MLW", "MLWN", "MLWS",
                          "MSL", "LON",  "LAT",  "NOR", "EAS",  "YTI"};
    const char* names[] = {"Mean High Water",       "Mean High Water Neap", "Mean High Water Spring",
                           "Mean Low Water",        "Mean Low Water Neap",  "Mean Low Water Spring",
                           "Mean Spring Level",     "Latitude",             "Longitude",
                           "Northing",              "Easting",              "Years Tide Data"};
    // Entry i of both arrays belongs to property 3 + i, so the twelve entries cover properties 3
    // to 14 and their order matters.
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(TKCStandardPort::ClassInfo.GetPropTag(3 + i), tags[i]);
        EXPECT_EQ(TKCStandardPort::ClassInfo.GetPropName(3 + i), names[i]);
    }
    TKCPropSubType sub;
    // Property 14 is the last of the twelve, the tide table. Its subtype 41 is the same number
    // that starts the four-byte block in TheTaggedBlobRule.
    EXPECT_EQ(TKCStandardPort::ClassInfo.GetPropType(14, sub), ptBinary);
    EXPECT_EQ(sub, 41);
    EXPECT_EQ(TKCSecondaryPort::ClassInfo.PropCount(), 14);
}
