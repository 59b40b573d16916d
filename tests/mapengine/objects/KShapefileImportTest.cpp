/*
 * Imports shapefile sets (".shp", ".shx" and ".dbf") into a folder of map objects and checks the
 * objects, their names and the errors. The helpers write a good set into a temporary folder; a
 * test then imports it as it is, or patches known bytes first. Shapes supply the map data and
 * table rows the names, paired by position. Expected records come from a separate writer, in map
 * units of decimetres. ImportShapefiles reports through a string, while the tool path shows a
 * message and needs scripted dialogs and a catcher set up before it runs.
 */
#include "mapengine/objects/KShapefileImport.h"

#include "itemframework/records/BufCodec.h"
#include "mapengine/objects/KAdjustableMO.h"
#include "platform/core/StringList.h"
#include "tests/appframework/MessageCatcher.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/mapengine/ScriptedFileDialogs.h"
#include "tests/support/ObjectFileWriter.h"
#include "tests/support/ShapeRecordWriter.h"
#include "tests/support/ShapefileWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

using ShapefileTest = MapObjectTest;

TBytes ReadFile(const std::string& Name)
{
    std::ifstream in(Name, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& Name, const TBytes& Bytes)
{
    std::ofstream out(Name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

// Copies the value in the machine's own byte order, so the result is little-endian on a
// little-endian machine. The four bytes must already exist in B.
void PutLE32(TBytes& B, size_t At, int32_t V)
{
    std::memcpy(B.data() + At, &V, 4);
}

// Shifts the bytes out by hand, so the result doesn't depend on the machine. The cast to unsigned
// keeps the bit pattern of negative values: -4 becomes FF FF FF FC.
void PutBE32(TBytes& B, size_t At, int32_t V)
{
    const uint32_t u = uint32_t(V);
    B[At] = uint8_t(u >> 24);
    B[At + 1] = uint8_t(u >> 16);
    B[At + 2] = uint8_t(u >> 8);
    B[At + 3] = uint8_t(u);
}

void PutDouble(TBytes& B, size_t At, double V)
{
    std::memcpy(B.data() + At, &V, 8);
}

// Where record Index starts in the ".shp", from the ".shx".
size_t RecordAt(const TBytes& Shx, int Index)
{
    // Index entries are 8 bytes each after a 100-byte header and count in 16-bit words, hence the
    // doubling: an offset of 50 words means byte 100. The result is the start of the 8-byte record
    // header, so the shape's content begins 8 bytes later.
    return 2 * size_t(ReadBigEndianInt32(Shx.data() + 100 + 8 * Index));
}

TBytes MapData(const TKMO& MO)
{
    uint32_t used = 0;
    const uint8_t* rec = MO.GetMapData(used);
    return rec ? TBytes(rec, rec + used) : TBytes{};
}

// Metres of map point P (map units are decimetres).
std::pair<double, double> Metres(const TKMapPoint& P)
{
    // Dividing by 10.0 keeps the decimetre as a fraction that may not be exact in binary, so the
    // importer must round to get the same map unit back.
    return {P.x / 10.0, P.y / 10.0};
}

// Goes up 20 units a point while x runs through three columns, so neighbours differ. Four points
// from (0, 0) are (0, 0), (10, 20), (20, 40) and (0, 60); the first point isn't repeated at the
// end.
std::vector<TKMapPoint> Square(MapUnit X, MapUnit Y, int Points)
{
    std::vector<TKMapPoint> pts;
    for (int i = 0; i < Points; ++i)
        pts.push_back({X + 10 * (i % 3), Y + 20 * i});
    return pts;
}

// A fileset Base.shp/.shx/.dbf in Dir of polylines, with one name per line in the table.
struct TFileset {
    std::string Shp, Shx, Dbf;
};

// Shapes and Rows are separate so that a test can make the table longer or shorter than the
// shapes. Type 3 is the shapefile code for polylines.
TFileset WriteLines(const TempDir& Dir, const std::string& Base, int Shapes, int Rows,
                    int32_t Type = 3)
{
    std::vector<TShapefileShape> shapes;
    for (int i = 0; i < Shapes; ++i) {
        TShapefileShape s{{0}, {}};
        // Each shape lies 100 map units east of the one before, and its single part starts at
        // point 0.
        for (const TKMapPoint& p : Square(25100000 + 100 * i, 59900000, 3))
            s.Points.push_back(Metres(p));
        shapes.push_back(s);
    }
    WriteShapefile(Dir.File(Base), Type, shapes);
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < Rows; ++i)
        rows.push_back({"Road " + std::to_string(i)});
    WriteDbf(Dir.File(Base + ".dbf"), {{"NAME", 'C', 20}}, rows);
    return {Dir.File(Base + ".shp"), Dir.File(Base + ".shx"), Dir.File(Base + ".dbf")};
}

std::unique_ptr<TKAdjustableMOList> NewList()
{
    return NewItem<TKAdjustableMOList>(nullptr, 1, "list");
}

TKAdjustableMO* Object(TKAdjustableMOList& List, int I)
{
    // The cast gives null for an item of another class, so callers rely on the import having made
    // objects of this one.
    return dynamic_cast<TKAdjustableMO*>(List.GetItem(I));
}

} // namespace

TEST_F(ShapefileTest, PolygonRingsFollowThePartStarts)
{
    TempDir dir;
    const std::vector<std::vector<TKMapPoint>> rings = {Square(25100000, 59900000, 5),
                                                        Square(25200000, 59900000, 7),
                                                        Square(25300000, 59800000, 8)};
    // Part starts are running sums of the ring sizes: 0, 5 and 5 + 7 = 12. The last ring has no
    // start after it and runs to the end of the 20 points.
    TShapefileShape shape{{0, 5, 12}, {}};
    for (const auto& ring : rings)
        for (const TKMapPoint& p : ring)
            shape.Points.push_back(Metres(p));
    WriteShapefile(dir.File("areas"), 5, {shape});
    WriteDbf(dir.File("areas.dbf"), {{"NAME", 'C', 10}}, {{"Lake"}});

    auto list = NewList();
    std::string error;
    list->ImportShapefiles(dir.File("areas.shp"), dir.File("areas.shx"), error,
                           dir.File("areas.dbf"));
    EXPECT_EQ(error, "");
    ASSERT_EQ(list->GetCount(), 1);
    TKAdjustableMO* mo = Object(*list, 0);
    // The name is the row's attribute line, so it keeps the quotes around the field.
    EXPECT_EQ(mo->GetName(), "\"Lake\"");
    EXPECT_EQ(mo->GetMOType(), skMultipartPolygon);
    EXPECT_EQ(MapData(*mo), TShapeRecordWriter().Multipart(rings).Bytes());
    EXPECT_EQ(ShapePartFullAttribute(ShapePartHeader(mo->GetMapData(), 1)), 3);
}

TEST_F(ShapefileTest, ATwoPartPolylineBecomesOne)
{
    TempDir dir;
    const auto first = Square(25100000, 59900000, 4);
    const auto second = Square(25100500, 59900300, 3);
    // The two parts are joined in file order into one line of 4 + 3 = 7 points. The break between
    // them is not kept, so the line runs straight from the fourth point to the fifth.
    TShapefileShape shape{{0, 4}, {}};
    std::vector<TKMapPoint> all = first;
    all.insert(all.end(), second.begin(), second.end());
    for (const TKMapPoint& p : all)
        shape.Points.push_back(Metres(p));
    WriteShapefile(dir.File("roads"), 3, {shape});
    WriteDbf(dir.File("roads.dbf"), {{"NAME", 'C', 10}}, {{"SH1"}});

    auto list = NewList();
    std::string error;
    list->ImportShapefiles(dir.File("roads.shp"), dir.File("roads.shx"), error,
                           dir.File("roads.dbf"));
    EXPECT_EQ(error, "");
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(Object(*list, 0)->GetMOType(), skPolyline);
    EXPECT_EQ(MapData(*Object(*list, 0)), TShapeRecordWriter().Line(skPolyline, all).Bytes());
}

TEST_F(ShapefileTest, MetresAreRoundedToDecimetres)
{
    // Metres times ten go to the nearest whole number, with halves going to the even neighbour:
    // 25100000.5 gives 25100000, but 25100001.5 gives 25100002. Negative values follow the same
    // rule, -123.4 giving -123.
    struct {
        double Metres;
        MapUnit Map;
    } cases[] = {
        {2510000.04, 25100000}, {2510000.06, 25100001}, {2510000.05, 25100000},
        {2510000.15, 25100002}, {-12.34, -123},         {0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Metres);
        // A shapefile point is two doubles, x in bytes 0 to 7 and y in bytes 8 to 15.
        TBytes p(16);
        PutDouble(p, 0, c.Metres);
        PutDouble(p, 8, 5990000.0);
        const TKMapPoint m = ShapefilePointToMap(p.data());
        EXPECT_EQ(m.x, c.Map);
        EXPECT_EQ(m.y, 59900000);
    }
    // And through a whole import.
    TempDir dir;
    WriteShapefile(dir.File("p"), 3, {{{0}, {{2510000.04, 5990000.0}, {2510000.06, 5990000.0}}}});
    WriteDbf(dir.File("p.dbf"), {{"N", 'C', 4}}, {{"x"}});
    auto list = NewList();
    std::string error;
    list->ImportShapefiles(dir.File("p.shp"), dir.File("p.shx"), error, dir.File("p.dbf"));
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(MapData(*Object(*list, 0)),
              TShapeRecordWriter()
                  .Line(skPolyline, {{25100000, 59900000}, {25100001, 59900000}})
                  .Bytes());
}

TEST_F(ShapefileTest, ObjectsAreLimitedByLinesAndByShapes)
{
    TempDir dir;
    {
        // With plenty of both shapes and rows the import stops at 5000 objects and reports no
        // error, so the rest is left out silently.
        const TFileset f = WriteLines(dir, "many", 7000, 7000);
        auto list = NewList();
        std::string error;
        list->ImportShapefiles(f.Shp, f.Shx, error, f.Dbf);
        EXPECT_EQ(error, "");
        ASSERT_EQ(list->GetCount(), 5000);
        EXPECT_EQ(Object(*list, 0)->GetName(), "\"Road 0\"");
        EXPECT_EQ(Object(*list, 4999)->GetName(), "\"Road 4999\"");
    }
    {
        // Here the shapes run out first: seven of the ten rows have no shape and make no object.
        const TFileset f = WriteLines(dir, "few", 3, 10);
        auto list = NewList();
        std::string error;
        list->ImportShapefiles(f.Shp, f.Shx, error, f.Dbf);
        EXPECT_EQ(error, "");
        ASSERT_EQ(list->GetCount(), 3);
        EXPECT_EQ(Object(*list, 2)->GetName(), "\"Road 2\"");
    }
}

// A folder keeps at most 65,535 objects: an import that would pass that is refused whole and
// names the folder; one that fits exactly is taken.
TEST_F(ShapefileTest, AnImportThatWouldPassAFullFolderIsRefused)
{
    TempDir dir;
    const TFileset f = WriteLines(dir, "three", 3, 3);
    auto list = NewList();
    list->BeginUpdate();
    // Fills the folder to 65533. Three more would make 65536, one too many, and the count must
    // stay as it was because nothing may be added before the check.
    while (size_t(list->GetCount()) < MaxBufCount - 2)
        list->AddChild(TKAdjustableMO::ClassInfo.ClassCode());
    list->EndUpdate();
    std::string error;
    list->ImportShapefiles(f.Shp, f.Shx, error, f.Dbf);
    EXPECT_EQ(error, "The folder \"list\" holds 65533 objects: the 3 of \"" + f.Shp +
                         "\" would pass the 65535 a folder can keep. Import them into another "
                         "folder.");
    EXPECT_EQ(size_t(list->GetCount()), MaxBufCount - 2);
    // Deleting an item also takes it out of the list, leaving 65532. The same three objects now
    // fill the folder exactly to 65535.
    delete list->GetItem(0);
    list->ImportShapefiles(f.Shp, f.Shx, error, f.Dbf);
    EXPECT_EQ(error, "");
    EXPECT_EQ(size_t(list->GetCount()), MaxBufCount);
}

TEST_F(ShapefileTest, AttributeLines)
{
    TempDir dir;
    const std::string file = dir.File("t.dbf");
    WriteDbf(file, {{"NAME", 'C', 10}, {"NUM", 'N', 8}},
             {{"abc", "12"}, {"Ōtaki", "-3"}, {"", "0"}, {"d", "4"}});
    TStringList lines;
    // The last two arguments are the first record, counted from 0, and the most records to read.
    // Asking for ten of four is no error.
    ASSERT_TRUE(ReadDbfRecords(file, lines, 0, 10));
    ASSERT_EQ(lines.Count(), 4);
    EXPECT_EQ(lines[0], "\"abc\",\"12\"");
    EXPECT_EQ(lines[1], "\"Ōtaki\",\"-3\"");
    EXPECT_EQ(lines[2], "\"\",\"0\"");
    // The lines of the earlier call are replaced, not added to: two records starting at the second
    // give a count of 2.
    ASSERT_TRUE(ReadDbfRecords(file, lines, 1, 2));
    EXPECT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], "\"Ōtaki\",\"-3\"");
    // The extension given does not matter.
    ASSERT_TRUE(ReadDbfRecords(dir.File("t.shp"), lines, 3, 10));
    EXPECT_EQ(lines.Count(), 1);
    // A start past the last record gives false, as do a missing file, a table without rows and a
    // file too short for a header. The caller can't tell these apart from the result.
    EXPECT_FALSE(ReadDbfRecords(file, lines, 4, 10));
    EXPECT_FALSE(ReadDbfRecords(dir.File("none.dbf"), lines, 0, 10));
    WriteDbf(dir.File("empty.dbf"), {{"NAME", 'C', 10}}, {});
    EXPECT_FALSE(ReadDbfRecords(dir.File("empty.dbf"), lines, 0, 10));
    WriteFile(dir.File("junk.dbf"), TBytes(3, 'x'));
    EXPECT_FALSE(ReadDbfRecords(dir.File("junk.dbf"), lines, 0, 10));

    // A copy broken off in its third record gives the two whole ones, not blanks after them.
    TBytes whole = ReadFileBytes(file);
    // A record takes 19 bytes: one flag byte, then 10 and 8 for the fields. Dropping two records
    // and giving 5 bytes back leaves a stub of the third, while the header still counts four rows.
    whole.resize(whole.size() - 2 * 19 + 5);
    WriteFile(dir.File("cut.dbf"), whole);
    ASSERT_TRUE(ReadDbfRecords(dir.File("cut.dbf"), lines, 0, 10));
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[1], "\"Ōtaki\",\"-3\"");
    // The stub doesn't count as a record, so starting at it finds nothing.
    EXPECT_FALSE(ReadDbfRecords(dir.File("cut.dbf"), lines, 2, 10));
}

TEST_F(ShapefileTest, TheThreeFilesAreChosenTogether)
{
    // Base names must agree apart from case, and each of the three endings must be present. Other
    // files such as "x.prj" are ignored. In the last case "A.SHX" replaces "B.SHX", and the set
    // fits together again.
    struct {
        std::vector<std::string> Chosen;
        bool Accepted;
    } cases[] = {
        {{"/d/A.SHP", "/d/a.shx", "/d/A.DBF"}, true},
        {{"/d/A.SHP", "/d/B.SHX", "/d/A.DBF"}, false},
        {{"/d/A.SHP", "/d/A.SHX"}, false},
        {{"/d/x.shp", "/d/x.dbf", "/d/x.shx", "/d/x.prj"}, true},
        {{"/d/B.SHX", "/d/A.SHP", "/d/A.DBF", "/d/A.SHX"}, true}, // a later file wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Chosen[1]);
        TScriptedFileDialogs dialogs;
        dialogs.Answers = c.Chosen;
        MessageCatcher messages;
        std::string shp, shx, dbf;
        EXPECT_EQ(SelectShapefiles(shp, shx, dbf, "/d", true), c.Accepted);
        ASSERT_EQ(dialogs.Asked.size(), 1u);
        EXPECT_EQ(dialogs.Asked[0].Title, "Select ESRI shapefiles");
        EXPECT_EQ(dialogs.Asked[0].InitialDir, "/d");
        EXPECT_TRUE(dialogs.Asked[0].Options & ofAllowMultiSelect);
        if (c.Accepted)
            EXPECT_EQ(messages.Count(), 0u);
        else
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"The import requires the following three ESRI "
                                               "Shapefiles: *.shp, *.shx and *.dbf."});
    }
    // A dialog without answers counts as cancelled and must give false, just like an incomplete
    // choice.
    TScriptedFileDialogs cancelled;
    std::string shp, shx, dbf;
    EXPECT_FALSE(SelectShapefiles(shp, shx, dbf, "", true));
}

TEST_F(ShapefileTest, TheToolImportsFilesNamedInAnyCase)
{
    TempDir dir;
    const TFileset f = WriteLines(dir, "a", 2, 2);
    // Two of the three names become upper case and the ".shx" stays lower case, so the set is
    // mixed on disk as well as in the dialog's answers.
    std::filesystem::rename(f.Shp, dir.File("A.SHP"));
    std::filesystem::rename(f.Dbf, dir.File("A.DBF"));
    auto list = NewList();
    TScriptedFileDialogs dialogs;
    dialogs.Answers = {dir.File("A.SHP"), f.Shx, dir.File("A.DBF")};
    MessageCatcher messages;
    list->GetToolHandler(1)(nullptr, TKCItemList{list.get()});
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(list->GetCount(), 2);
}

TEST_F(ShapefileTest, NullShapesMakeObjectsWithoutMapData)
{
    TempDir dir;
    TShapefileShape null;
    // A null shape still uses up its table row. Were it skipped, the shapes after it would take
    // the wrong names, so it becomes an object with a name and no map data.
    null.Null = true;
    WriteShapefile(dir.File("n"), 3, {{{0}, {{1.0, 2.0}, {3.0, 4.0}}}, null});
    WriteDbf(dir.File("n.dbf"), {{"N", 'C', 4}}, {{"a"}, {"b"}});
    auto list = NewList();
    std::string error;
    list->ImportShapefiles(dir.File("n.shp"), dir.File("n.shx"), error, dir.File("n.dbf"));
    EXPECT_EQ(error, "");
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_NE(Object(*list, 0)->GetMapData(), nullptr);
    EXPECT_EQ(Object(*list, 1)->GetMapData(), nullptr);
    EXPECT_EQ(Object(*list, 1)->GetName(), "\"b\"");
}

TEST_F(ShapefileTest, DamagedFilesEndTheImportAndKeepWhatWasMade)
{
    TempDir dir;
    const TFileset good = WriteLines(dir, "good", 3, 3);
    const TBytes shp = ReadFile(good.Shp);
    const TBytes shx = ReadFile(good.Shx);
    // Record 1 is the one patched, so that record 0 is imported before the damage is met. From its
    // start the type is at 8, the part count at 44, the point count at 48, the single part start
    // at 52 and the points from 56 on.
    const size_t r1 = RecordAt(shx, 1);
    struct TCase {
        const char* Name;
        void (*Patch)(TBytes& Shp, TBytes& Shx, size_t R1);
        int Objects; // made before the damage
        bool InShx;  // the text names the ".shx"
    };
    // Damage to a file's length or header is found before any object is made, hence 0; damage to
    // record 1 or its index entry leaves the object of record 0, hence 1. In the ".shx" that entry
    // has its offset at byte 108 and its content length at 112.
    const TCase cases[] = {
        {"shp cut short", [](TBytes& s, TBytes&, size_t) { s.resize(s.size() - 4); }, 0, false},
        {"shx cut short", [](TBytes&, TBytes& x, size_t) { x.resize(x.size() - 8); }, 0, true},
        {"only the header",
         [](TBytes& s, TBytes&, size_t) {
             s.resize(100);
             // The length field counts 16-bit words, so 50 matches the 100 bytes left. The file
             // agrees with its own header and has to be refused for holding no record.
             PutBE32(s, 24, 50);
         },
         0, false},
        {"wrong file code", [](TBytes& s, TBytes&, size_t) { PutBE32(s, 0, 9995); }, 0, false},
        {"point file", [](TBytes& s, TBytes&, size_t) { PutLE32(s, 32, 1); }, 0, false},
        {"entry past the end",
         [](TBytes& s, TBytes& x, size_t) { PutBE32(x, 108, int32_t(s.size() / 2)); }, 1, false},
        {"entry content past the end",
         [](TBytes&, TBytes& x, size_t) { PutBE32(x, 112, 0x7FFFFFFF); }, 1, false},
        {"negative offset", [](TBytes&, TBytes& x, size_t) { PutBE32(x, 108, -4); }, 1, false},
        {"record of another type", [](TBytes& s, TBytes&, size_t r) { PutLE32(s, r + 8, 5); }, 1,
         false},
        {"parts past the content",
         [](TBytes& s, TBytes&, size_t r) { PutLE32(s, r + 44, 0x40000000); }, 1, false},
        {"points past the content",
         [](TBytes& s, TBytes&, size_t r) { PutLE32(s, r + 48, 0x10000000); }, 1, false},
        {"negative points", [](TBytes& s, TBytes&, size_t r) { PutLE32(s, r + 48, -1); }, 1, false},
        {"negative parts", [](TBytes& s, TBytes&, size_t r) { PutLE32(s, r + 44, -1); }, 1, false},
        {"first start not 0", [](TBytes& s, TBytes&, size_t r) { PutLE32(s, r + 52, 1); }, 1,
         false},
        {"parts without points", [](TBytes& s, TBytes&, size_t r) { PutLE32(s, r + 48, 0); }, 1,
         false},
        {"coordinate not a number",
         [](TBytes& s, TBytes&, size_t r) {
             // A NaN compares false with both ends of a range, so a plain test for too small or
             // too large would let it through.
             PutDouble(s, r + 56, std::numeric_limits<double>::quiet_NaN());
         },
         1, false},
        {"coordinate beyond 32 bits",
         [](TBytes& s, TBytes&, size_t r) { PutDouble(s, r + 64 + 8, 3.0e8); }, 1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Patches work on fresh copies of the good bytes, and both files are rewritten for every
        // case, so no damage carries over to the next one.
        TBytes s = shp, x = shx;
        c.Patch(s, x, r1);
        WriteFile(good.Shp, s);
        WriteFile(good.Shx, x);
        auto list = NewList();
        std::string error;
        list->ImportShapefiles(good.Shp, good.Shx, error, good.Dbf);
        EXPECT_EQ(error, "Illegal file format(" + (c.InShx ? good.Shx : good.Shp) + ")");
        EXPECT_EQ(list->GetCount(), c.Objects);
    }
}

TEST_F(ShapefileTest, PartStartsMustRise)
{
    TempDir dir;
    // The second ring would run from point 3 to point 3 and be empty. Equal starts are refused
    // just like falling ones, and as this is the first shape, no object is left.
    TShapefileShape shape{{0, 3, 3}, {}};
    for (int i = 0; i < 6; ++i)
        shape.Points.push_back({2510000.0 + i, 5990000.0});
    WriteShapefile(dir.File("r"), 5, {shape});
    WriteDbf(dir.File("r.dbf"), {{"N", 'C', 4}}, {{"a"}});
    auto list = NewList();
    std::string error;
    list->ImportShapefiles(dir.File("r.shp"), dir.File("r.shx"), error, dir.File("r.dbf"));
    EXPECT_EQ(error, "Illegal file format(" + dir.File("r.shp") + ")");
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(ShapefileTest, MissingFiles)
{
    TempDir dir;
    const TFileset f = WriteLines(dir, "m", 1, 1);
    auto list = NewList();
    std::string error;
    // A table that can't be read is reported as an illegal format even when it is missing, because
    // its reader returns no more than false. A missing ".shp" gives a read error instead, as the
    // next call shows.
    list->ImportShapefiles(f.Shp, f.Shx, error, dir.File("none.dbf"));
    EXPECT_EQ(error, "Illegal file format(" + dir.File("none.dbf") + ")");
    list->ImportShapefiles(dir.File("none.shp"), f.Shx, error, f.Dbf);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("Illegal"), std::string::npos) << error;
    EXPECT_EQ(list->GetCount(), 0);

    // The tool shows what went wrong.
    std::filesystem::remove(f.Shp);
    // Run directly first to get the error text, which the tool must then show behind its prefix.
    // The ".shp" has to be gone before both runs for the texts to match.
    list->ImportShapefiles(f.Shp, f.Shx, error, f.Dbf);
    TScriptedFileDialogs dialogs;
    dialogs.Answers = {f.Shp, f.Shx, f.Dbf};
    MessageCatcher messages;
    list->ImportESRIShapefile();
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Import error: " + error);
}

TEST_F(ShapefileTest, HeaderRules)
{
    TempDir dir;
    const TFileset f = WriteLines(dir, "h", 2, 2);
    TBytes shp = ReadFile(f.Shp);
    EXPECT_TRUE(IsShapefileHeader(shp.data(), shp.size()));
    EXPECT_FALSE(IsShapefileHeader(nullptr, 0));
    // The size passed in must match the length stored in the header. Two bytes less is one word
    // short, and the bare 100-byte header fails for the same reason.
    EXPECT_FALSE(IsShapefileHeader(shp.data(), shp.size() - 2));
    EXPECT_FALSE(IsShapefileHeader(shp.data(), 100));
    EXPECT_EQ(ShapefileKindToPartKind(shp.data()), skPolyline);
    // The shape type sits at byte 32. Polylines (3) and polygons (5) have a matching part kind; 8,
    // the code for multipoints, has none and gives skUnknown.
    PutLE32(shp, 32, 5);
    EXPECT_EQ(ShapefileKindToPartKind(shp.data()), skMultipartPolygon);
    PutLE32(shp, 32, 8);
    EXPECT_EQ(ShapefileKindToPartKind(shp.data()), skUnknown);
    // The top bit is set, so the value must come out as a negative number with its bits unchanged.
    const uint8_t be[] = {0x80, 0x00, 0x27, 0x0A};
    EXPECT_EQ(ReadBigEndianInt32(be), int32_t(0x8000270A));
}
