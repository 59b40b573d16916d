/*
 * Checks the search for a parcel by id and the text lines built from what it finds, by writing
 * small index, record and string files into a temporary directory and reading them back. An index
 * entry gives a record number and a string offset, the record gives the codes and string lengths,
 * and the lengths cut the string block into seven pieces. The tests cover the cost of the index
 * search, the wording, failures at each of the three files, and the largest string block accepted.
 * Parcels are written in ascending id order, which the search relies on.
 */
#include "product/search/ParcelInfo.h"

#include "itemframework/records/FileReader.h"
#include "platform/core/StringList.h"
#include "tests/support/ParcelFileWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Copies into a vector so that a whole list can be compared in one EXPECT_EQ, which prints both
// sides on a mismatch.
std::vector<std::string> LinesOf(const TStringList& L)
{
    std::vector<std::string> out;
    for (int i = 0; i < L.Count(); ++i)
        out.push_back(L[i]);
    return out;
}

// An empty first string is replaced by the decimal id, so Parcel(5) carries "5". A test can pass
// different text there, as the id used for lookup and the id printed are separate values.
TParcelFixture Parcel(int32_t Id, std::array<std::string, 7> Strings = {})
{
    TParcelFixture p;
    p.Id = Id;
    if (Strings[0].empty())
        Strings[0] = std::to_string(Id);
    p.Strings = Strings;
    return p;
}

// Reads the real index file and counts the records it was asked for.
class TCountingReader : public IParcelIndexReader {
public:
    // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    explicit TCountingReader(const std::string& FileName) { EXPECT_TRUE(FFile.Open(FileName)); }
    // Integer division ignores a partial record at the end: 100 records plus 5 stray bytes is 1205
    // bytes, still 100.
    int64_t RecordCount() const override { return int64_t(FFile.Size() / 12); }
    bool ReadIndexRecord(int64_t Number, TParcelIndexRecord& Record) override
    {
        // Counted before the read, so a failed attempt counts too. Nothing resets the counter,
        // hence a new reader for each search.
        ++Reads;
        uint8_t b[12];
        // Record numbers start at 1, so record 1 is at byte 0 and record 3 at byte 24. Number 0
        // would wrap to a huge unsigned offset.
        if (!FFile.ReadExact(uint64_t(Number - 1) * 12, b, 12))
            return false;
        Record = DecodeParcelIndexRecord(b);
        return true;
    }
    int Reads = 0;

private:
    TKFileReader FFile;
};

} // namespace

TEST(ParcelIndex, FindsEveryIdWithFewReadsAndRefusesAbsentOnes)
{
    // Ids run from negative to positive, so the search must compare them signed.
    for (int count : {1, 2, 3, 4, 7, 100}) {
        SCOPED_TRACE("records: " + std::to_string(count));
        TempDir dir;
        std::vector<TParcelFixture> parcels;
        for (int i = 0; i < count; ++i)
            parcels.push_back(Parcel(-150 + 3 * i));
        WriteParcelFiles(dir.File("DcdbApp"), parcels, {.TrailingIndexBytes = 5});
        // Upper bound on halving steps: 0 for 1 record, 2 for 3, 3 for 7 and 7 for 100. With the
        // two end records read first, 100 records allow at most 9 reads.
        const int halvings = int(std::ceil(std::log2(double(count))));

        for (int i = 0; i < count; ++i) {
            TCountingReader reader(dir.File("DcdbApp.dax"));
            TParcelIndexRecord rec;
            rec.ParcelId = parcels[size_t(i)].Id;
            ASSERT_TRUE(SearchParcelIndex(reader, rec)) << rec.ParcelId;
            EXPECT_EQ(rec.RecordNumber, i + 1);
            // The first record is read first and the last one second, so a match at either end
            // costs exactly 1 or 2 reads. With a single record this branch wins, as it is both
            // ends.
            if (i == 0)
                EXPECT_EQ(reader.Reads, 1);
            else if (i == count - 1)
                EXPECT_EQ(reader.Reads, 2);
            else
                EXPECT_LE(reader.Reads, 2 + halvings);
        }
        // Below the first, above the last, and in every gap between.
        std::vector<int32_t> absent = {-151, -150 + 3 * count, 2000000000, -2000000000};
        // Ids are 3 apart, so adding 1 lands in a gap: -149 lies between -150 and -147.
        for (int i = 0; i + 1 < count; ++i)
            absent.push_back(-150 + 3 * i + 1);
        for (int32_t id : absent) {
            TCountingReader reader(dir.File("DcdbApp.dax"));
            TParcelIndexRecord rec;
            rec.ParcelId = id;
            EXPECT_FALSE(SearchParcelIndex(reader, rec)) << id;
            EXPECT_LE(reader.Reads, 2 + halvings) << id;
            // An id below the first record is refused after that one read.
            if (id < -150) {
                EXPECT_EQ(reader.Reads, 1);
            }
        }
        // The file-based search agrees.
        TParcelIndexRecord last;
        last.ParcelId = parcels.back().Id;
        EXPECT_TRUE(FindParcelIndex(dir.File("DcdbApp.dax"), last));
        EXPECT_EQ(last.RecordNumber, count);
    }
}

TEST(ParcelInfo, Wording)
{
    struct Case {
        const char* Name;
        TParcelFixture Parcel;
        std::vector<std::string> Lines;
    };
    // Takes the parcel by value, so a change made for one case cannot leak into another.
    auto with = [](TParcelFixture P, auto Change) {
        Change(P);
        return P;
    };
    // In order: id text, suffix in brackets, appellation text, first and second part texts, block,
    // free text. The middle three show only when their code is set, so a case that sets no codes
    // prints none of them.
    const std::array<std::string, 7> full = {"123", "Q", "4567", "2", "3B", "IV", "Free text"};
    std::vector<Case> cases = {
        {"all codes 0, empty strings",
         Parcel(5, {"5-A", "", "x", "y", "z", "", ""}),
         {"LINZ Parcel ID 5-A: General"}},
        {"kinds", with(Parcel(5), [](auto& P) { P.Kind = 2; }), {"LINZ Parcel ID 5: Maori"}},
        {"kind 3", with(Parcel(5), [](auto& P) { P.Kind = 3; }), {"LINZ Parcel ID 5: Other"}},
        {"kind 4", with(Parcel(5), [](auto& P) { P.Kind = 4; }), {"LINZ Parcel ID 5: Unknown"}},
        {"kind 0", with(Parcel(5), [](auto& P) { P.Kind = 0; }), {"LINZ Parcel ID 5: Unknown"}},
        {"qualifier straight after the kind",
         with(Parcel(5, full), [](auto&) {}),
         {"LINZ Parcel ID 123: General(Q)", "Block IV", "Free text"}},
        {"every line",
         with(Parcel(5, full),
              [](auto& P) {
                  P.AppellationType = 13;
                  P.FirstPart = 202;
                  P.SecondPart = 11;
              }),
         {"LINZ Parcel ID 123: General(Q)", "Deposited Plan 4567", "Lot 2", "Allotment 3B",
          "Block IV", "Free text"}},
        {"word order 2",
         with(Parcel(5, full),
              [](auto& P) {
                  // Word order 2 puts the text before the type name. The part codes stay unset, so
                  // "2" and "3B" give no lines.
                  P.AppellationType = 13;
                  P.WordOrder = 2;
              }),
         {"LINZ Parcel ID 123: General(Q)", "4567 Deposited Plan", "Block IV", "Free text"}},
        {"type 79",
         with(Parcel(5, full), [](auto& P) { P.AppellationType = 79; }),
         {"LINZ Parcel ID 123: General(Q)", "Unknown 4567", "Block IV", "Free text"}},
        {"type 79 word order 2",
         with(Parcel(5, full),
              [](auto& P) {
                  // An unlisted type still prints, as "Unknown", and still follows the word order;
                  // only a zero code drops the line.
                  P.AppellationType = 79;
                  P.WordOrder = 2;
              }),
         {"LINZ Parcel ID 123: General(Q)", "4567 Unknown", "Block IV", "Free text"}},
        {"table ends",
         with(Parcel(5, full),
              [](auto& P) {
                  // 78 and 415 are the last codes with names; 79 and 416 in the neighbouring cases
                  // give "Unknown".
                  P.AppellationType = 78;
                  P.FirstPart = 415;
                  P.SecondPart = 1;
              }),
         {"LINZ Parcel ID 123: General(Q)", "Village Settlement 4567", "Yard 2",
          "Ancillary Building 3B", "Block IV", "Free text"}},
        {"past table B",
         with(Parcel(5, full),
              [](auto& P) {
                  P.AppellationType = 1;
                  P.FirstPart = 416;
              }),
         {"LINZ Parcel ID 123: General(Q)", "Application Plan 4567", "Unknown 2", "Block IV",
          "Free text"}},
        {"text with macrons",
         Parcel(5, {"9", "", "", "", "", "Ōtaki", "Taupō Whangārei"}),
         {"LINZ Parcel ID 9: General", "Block Ōtaki", "Taupō Whangārei"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        // The neighbours keep ids ascending and make the target record 2, so reading the first or
        // last record by mistake would show.
        WriteParcelFiles(dir.File("DcdbApp"), {Parcel(1), c.Parcel, Parcel(900)});
        TStringList lines;
        ASSERT_TRUE(GetParcelInfo(dir.File("DcdbApp"), c.Parcel.Id, lines));
        EXPECT_EQ(LinesOf(lines), c.Lines);
    }
    // The lookups name code 0 "Unknown", so leaving out the line for a zero code is decided by the
    // caller, not by them.
    EXPECT_EQ(AppellationTypeName(0), "Unknown");
    EXPECT_EQ(ParcelPartName(0), "Unknown");
    EXPECT_EQ(ParcelPartName(-1), "Unknown");
}

TEST(ParcelInfo, DamagedOrMissingFilesAnswerFalseAndLeaveTheLines)
{
    struct Case {
        const char* Name;
        std::vector<TParcelFixture> Parcels;
        TParcelFileOptions Options;
        const char* Remove = nullptr;
    };
    // The target, id 7, is the second and last parcel. That makes 3 the first record number past
    // the file, and bytes dropped from a file's end fall on the target's data.
    auto p = [](auto Change) {
        TParcelFixture f = Parcel(7, {"7", "q", "x", "", "", "B", "line"});
        Change(f);
        return std::vector<TParcelFixture>{Parcel(1), f};
    };
    auto none = [](auto&) {};
    std::vector<Case> cases = {
        {"no index", p(none), {}, ".dax"},
        {"no records", p(none), {}, ".dai"},
        {"no strings", p(none), {}, ".dab"},
        {"id not in the index", p([](auto& f) { f.Id = 8; }), {}},
        {"record number 0", p([](auto& f) { f.RecordNumber = 0; }), {}},
        {"record number negative", p([](auto& f) { f.RecordNumber = -3; }), {}},
        {"record number past the file", p([](auto& f) { f.RecordNumber = 3; }), {}},
        {"huge record number", p([](auto& f) { f.RecordNumber = 0x7FFFFFFF; }), {}},
        {"short record file", p(none), {.DropDaiBytes = 1}},
        {"strings past the file", p(none), {.DropDabBytes = 1}},
        {"negative string offset", p([](auto& f) { f.StringOffset = -1; }), {}},
        {"string offset past the file", p([](auto& f) { f.StringOffset = 0x7FFFFFF0; }), {}},
        {"lengths over the buffer",
         p([](auto& f) {
             // Declares 6 x 255 + 3000 = 4530 bytes, over the 4096 limit, whatever the real
             // strings hold.
             f.Lengths = std::array<uint16_t, 7>{255, 255, 255, 255, 255, 255, 3000};
         }),
         {}},
        {"index shorter than a record", {}, {.TrailingIndexBytes = 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        WriteParcelFiles(dir.File("DcdbApp"), c.Parcels, c.Options);
        if (c.Remove)
            std::filesystem::remove(dir.File(std::string("DcdbApp") + c.Remove));
        TStringList lines;
        // A line already present shows that a failed call neither clears the list nor leaves
        // partial output in it.
        lines.Add("kept");
        EXPECT_FALSE(GetParcelInfo(dir.File("DcdbApp"), 7, lines));
        EXPECT_EQ(LinesOf(lines), std::vector<std::string>{"kept"});
    }
}

TEST(ParcelInfo, LengthsUpToTheBufferAreRead)
{
    // 6 x 255 + 2566 = 4096 bytes: the largest record that fits.
    std::array<std::string, 7> s;
    // A different letter for each string exposes a wrong boundary, which equal fill would hide.
    for (size_t i = 0; i < 6; ++i)
        s[i] = std::string(255, char('a' + i));
    s[6] = std::string(2566, 'z');
    TempDir dir;
    WriteParcelFiles(dir.File("DcdbApp"), {Parcel(3, s)});
    TParcelIndexRecord idx;
    idx.ParcelId = 3;
    ASSERT_TRUE(FindParcelIndex(dir.File("DcdbApp.dax"), idx));
    TParcelRecord rec;
    ASSERT_TRUE(ReadParcelRecord(dir.File("DcdbApp.dai"), idx.RecordNumber, rec));
    EXPECT_EQ(ParcelStringsLength(rec), 4096);
    TParcelStrings got;
    ASSERT_TRUE(ReadParcelStrings(dir.File("DcdbApp.dab"), idx.StringOffset, rec, got));
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(got[i], s[i]) << i;
}
