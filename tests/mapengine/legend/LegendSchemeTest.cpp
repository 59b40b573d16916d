/*
 * Writes and reads the legend's categories as a scheme file and compares them with bytes put
 * together independently by the test helpers. The file is a 40-byte header followed by nested
 * records: the root 1234, its groups 1235 and their categories 1236. The fixture binds one layer,
 * "Roads", and counts change notices. Loading must update category, layer and button together, or
 * leave everything alone when the file is bad.
 */
#include "tests/mapengine/LegendFixture.h"

#include "tests/support/ObjectFileWriter.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr int32_t AppCode = 4711;

// The cast keeps the bit pattern, so -1 is written as the byte 255.
TBytes Int8(int8_t V) { return {uint8_t(V)}; }
// Copying the bits avoids reading a float through an integer pointer, which C++ does not allow.
// The value 1.0 gives 0x3F800000, written with the low byte first.
TBytes Single(float V)
{
    uint32_t bits;
    std::memcpy(&bits, &V, 4);
    return LE32(bits);
}

// The record of a category as the legend stores it, from values.
TRecordWriter CategoryRecord(int32_t Code, const std::string& Name, int32_t LayerID,
                             int32_t LineColor, int8_t LineWidth, bool Visible)
{
    // The second argument is true for the records that take children and false for this one, which
    // is a leaf. The entries must stay in this order, since the save test compares byte by byte.
    TRecordWriter r(1236, false);
    r.Int32("U", Code).String("D", Name).Int32("LID", LayerID).Bool("VIS", Visible);
    r.Int32("LIC", LineColor, 2, 13).Int32("FIC", 16777215, 2, 13);
    r.Entry("FIS", 2, 1, Int8(0)).Entry("LIW", 2, 1, Int8(LineWidth)).Entry("LIS", 2, 1, Int8(0));
    r.String("FON", "Arial").Entry("FOS", 2, 1, Int8(10)).Int32("FOC", 0, 2, 13);
    r.Entry("SHS", 2, 8, Single(0)).Entry("SHH", 2, 8, Single(999999));
    r.Bool("QCD", false).Entry("TSS", 2, 8, Single(0)).Bool("FOB", false).Bool("FOI", false);
    // The 4 in "SYMS" is the symbol size that the load test finds again on the category.
    r.Entry("SYMT", 2, 1, Int8(1)).Entry("SYMS", 2, 1, Int8(4)).Bool("SOGI", false);
    return r;
}

class LegendScheme : public LegendTest {
protected:
    void SetUp() override
    {
        // Comes first because Root and Legend, used right below, belong to the base fixture.
        LegendTest::SetUp();
        Roads = Layer(Root.get(), {"Roads", "Transport", 10, lfLines, "roads"});
        Roads->SetLineColor(255);
        // Stored as 2 in the record, as the category's width is 5 below the layer's.
        Roads->SetLineWidth(7);
        // Must agree with the size 10 fixed in CategoryRecord, or the saved bytes differ.
        Roads->SetTextSize(10);
        Bind();
        // Connected after Bind, so Changes counts only what a test sets off itself.
        Legend->OnLegendChanged = [this](QObject*) { ++Changes; };
    }
    TKDMOLegendCategory* RoadsCategory() { return Category("Transport", "Roads"); }

    TKDMOLayer* Roads = nullptr;
    int Changes = 0;
};

TEST_F(LegendScheme, SaveWritesTheCategoriesAsAnObjectFile)
{
    const std::string file = Dir.File("Padrel.SCH");
    // Filled beforehand to prove that a successful save clears the text.
    std::string error = "untouched";
    Legend->SaveToFile(file, AppCode, error);
    EXPECT_EQ(error, "");
    const TBytes written = ReadFileBytes(file);
    // Guards the copy from offset 20 below, which would read past the end of a shorter file.
    ASSERT_GE(written.size(), 40u);

    TKDMOLegendCategories& root = Legend->GetCategories();
    TKDMOLegendGroup* group = root.GetGroup(0);
    TKDMOLegendCategory* c = RoadsCategory();
    // The unique codes are taken from the live objects because they are given out at run time. The
    // other values are written out, so a wrong conversion in the legend cannot hide.
    const TBytes record =
        TRecordWriter(1234, true)
            .Int32("U", root.GetUniqueCode())
            .String("D", "Categories")
            .Child(TRecordWriter(1235, true)
                       .Int32("U", group->GetUniqueCode())
                       .String("D", "Transport")
                       .Child(CategoryRecord(c->GetUniqueCode(), "Roads", 10, 255, 2, true)))
            .Bytes();
    TObjectFileFields header;
    header.AppFileCode = AppCode;
    header.ClassCode = 1234;
    // Taken over from the file, since it changes with the day; the date itself is therefore not
    // checked.
    std::memcpy(&header.CreationDate, written.data() + 20, 4); // today
    const TBytes expected = ObjectFileBytes(header, record);
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(int(written[i]), int(expected[i])) << "byte " << i;
}

TEST_F(LegendScheme, LoadMatchesByLayerIDOnly)
{
    TKDMOLegendCategory* c = RoadsCategory();
    // The first category shares only the ID 10 with ours, the other two only the name. A match by
    // name would leave the colour 123 or 321 behind instead of 16711680.
    const TBytes record =
        TRecordWriter(1234, true)
            .Int32("U", 1)
            .String("D", "Someone else's")
            .Child(TRecordWriter(1235, true)
                       .Int32("U", 2)
                       .String("D", "Elsewhere")
                       .Child(CategoryRecord(3, "Highways", 10, 16711680, 4, false))
                       .Child(CategoryRecord(4, "Roads", -1, 123, 9, true))
                       .Child(CategoryRecord(5, "Roads", 999, 321, 9, true)))
            .Bytes();
    TObjectFileFields header;
    header.AppFileCode = AppCode + 1; // another application's scheme is read leniently
    header.ClassCode = 1234;
    const std::string file = Dir.File("scheme.SCH");
    WriteFileBytes(file, ObjectFileBytes(header, record));

    std::string error;
    Legend->LoadFromFile(file, AppCode, error);
    EXPECT_EQ(error, "");
    // Name and group stay as the layer tree gave them; the file's texts are not taken over.
    EXPECT_EQ(c->GetName(), "Roads");
    EXPECT_EQ(c->GetOwner()->GetName(), "Transport");
    EXPECT_EQ(c->LayerID, 10);
    EXPECT_EQ(c->LineColor, 16711680);
    EXPECT_EQ(c->LineWidth, 4);
    EXPECT_FALSE(c->Visible);
    EXPECT_EQ(c->SymbolMSize, 4);
    // Refreshed: the buttons and the layers show the scheme.
    EXPECT_EQ(Roads->GetLineColor(), TColor(16711680));
    // Back on the layer, the width is 4 + 5 = 9, and the point size is ten times the symbol size:
    // 4 gives 40.
    EXPECT_EQ(Roads->GetLineWidth(), 9);
    EXPECT_EQ(Roads->GetPointsSize(), 40);
    EXPECT_FALSE(Roads->GetShow());
    EXPECT_FALSE(dynamic_cast<TKCSPDICheckedBtn*>(c->Button)->GetChecked());
    // One notice for the whole load, however many values it changed.
    EXPECT_EQ(Changes, 1);
}

TEST_F(LegendScheme, BadFilesChangeNothing)
{
    TKDMOLegendCategory* c = RoadsCategory();
    // Valid and aimed at layer 10 with another colour, so any part applied from a damaged copy
    // shows up as a colour other than 255.
    const TBytes good =
        TRecordWriter(1234, true)
            .Int32("U", 1)
            .String("D", "Categories")
            .Child(TRecordWriter(1235, true)
                       .Int32("U", 2)
                       .String("D", "G")
                       .Child(CategoryRecord(3, "Roads", 10, 16711680, 4, false)))
            .Bytes();
    TObjectFileFields header;
    header.AppFileCode = AppCode;
    header.ClassCode = 1234;
    TBytes cut = ObjectFileBytes(header, good);
    // Takes bytes from the end only; the header stays whole, yet the file is refused before any
    // category changes.
    cut.resize(cut.size() - 7);
    TObjectFileFields wrongClass = header;
    // Only the header's class differs here; the record behind it is still a root record.
    wrongClass.ClassCode = 1235;
    TBytes damagedRecord = ObjectFileBytes(header, good);
    // Offset 40 is where the record starts, right after the header. XOR with a value other than 0
    // is certain to change the byte.
    damagedRecord[40 + 4] ^= 0x7F; // the record's own size word

    const struct {
        const char* Name;
        TBytes Bytes;
        const char* Error;
    } cases[] = {
        {"cut short", cut, "Unknown file format."},
        {"not a file at all", {'h', 'i'}, "Unknown file format."},
        {"another class", ObjectFileBytes(wrongClass, good), "Incorrect file format for Categories"},
        {"damaged record", damagedRecord, "Incorrect file format for Categories"},
    };
    for (const auto& x : cases) {
        const std::string file = Dir.File("bad.SCH");
        WriteFileBytes(file, x.Bytes);
        std::string error;
        Legend->LoadFromFile(file, AppCode, error);
        // A damaged record says what is wrong with it after the text.
        EXPECT_EQ(error.substr(0, std::string(x.Error).size()), x.Error) << x.Name << ": " << error;
        EXPECT_EQ(c->LineColor, 255) << x.Name;
    }
    std::string error;
    // A missing file is no error: the text stays empty and the legend keeps its values.
    Legend->LoadFromFile(Dir.File("missing.SCH"), AppCode, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(c->LineColor, 255);
    EXPECT_EQ(Changes, 0);

    // Saving, unlike loading, must report a path it cannot use.
    Legend->SaveToFile(Dir.File("no such folder/Padrel.SCH"), AppCode, error);
    EXPECT_NE(error, "");
}

} // namespace
