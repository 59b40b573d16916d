/*
 * Takes map data of a TKMO out to a file and back in, and checks that good records come back byte
 * for byte while refused ones leave the object's own record in place. Expected bytes are built by
 * the helpers and compared with the raw file or with the object, so export and import are judged
 * separately. Tests of the dialog path set up scripted answers and a message catcher before the
 * call; the others call LoadMapDataFile directly and read its error from a string.
 */
#include "mapengine/objects/KMapDataFile.h"

#include "mapengine/objects/KMO.h"
#include "tests/appframework/MessageCatcher.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/mapengine/ScriptedFileDialogs.h"
#include "tests/support/ShapeRecordWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using MapDataFileTest = MapObjectTest;

void WriteFile(const std::string& Name, const TBytes& Bytes)
{
    std::ofstream out(Name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

// A file that can't be opened gives an empty vector, not an error, so a missing export shows up as
// a failed comparison with the record.
TBytes ReadFile(const std::string& Name)
{
    std::ifstream in(Name, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies just the used bytes that GetMapData reports. An object without a record gives an empty
// vector, so callers can compare without a null check.
TBytes MapData(const TKMO& MO)
{
    uint32_t used = 0;
    const uint8_t* rec = MO.GetMapData(used);
    return rec ? TBytes(rec, rec + used) : TBytes{};
}

TBytes Line(int32_t Points)
{
    std::vector<TKMapPoint> pts;
    // Neighbouring points differ in both coordinates, so a lost or swapped point changes the
    // bytes. For i = 2 the point is {25100020, 59899986}.
    for (int32_t i = 0; i < Points; ++i)
        pts.push_back({25100000 + 10 * i, 59900000 - 7 * i});
    return TShapeRecordWriter().Line(skPolyline, pts).Bytes();
}

} // namespace

TEST_F(MapDataFileTest, ExportWritesTheUsedBytesAndImportGivesThemBack)
{
    TempDir dir;
    const std::string file = dir.File("lake.KMD");
    // The three sizes share one file name, so the second and third exports have to replace an
    // existing, shorter file.
    for (int32_t n : {1, 5, 300}) {
        SCOPED_TRACE(n);
        auto source = NewItem<TKMO>(nullptr, 1, "source");
        const TBytes rec = Line(n);
        // A one-part line takes 64 bytes before its points and 8 for each point: 72, 104 and 2464
        // bytes for 1, 5 and 300 points.
        ASSERT_EQ(rec.size(), size_t(64 + 8 * n));
        ASSERT_TRUE(source->SetMapData(rec.size(), rec.data()));
        {
            // The export and the import get their own scope and dialogs, so each count of asked
            // dialogs starts from zero.
            TScriptedFileDialogs dialogs;
            dialogs.Answers = {file};
            source->ExportMapData();
            ASSERT_EQ(dialogs.Asked.size(), 1u);
            EXPECT_TRUE(dialogs.Saving);
            EXPECT_EQ(dialogs.Asked[0].Title, "Specify Map Object Data Files");
            EXPECT_EQ(dialogs.Asked[0].Filter, "Map Object Data Files|*.KMD");
            EXPECT_EQ(dialogs.Asked[0].DefaultExt, "KMD");
            EXPECT_TRUE(dialogs.Asked[0].Options & ofOverwritePrompt);
        }
        EXPECT_EQ(ReadFile(file), rec);
        // No file with the added ".$$$" ending may be left beside the result.
        EXPECT_FALSE(std::filesystem::exists(file + ".$$$"));

        TNotifyLog log;
        auto target = NewItem<TKMO>(nullptr, 2, "target");
        // Watching starts after the target is made and before the import, so the log holds what
        // the import itself sends: exactly one change.
        log.Watch(target.get());
        {
            TScriptedFileDialogs dialogs;
            dialogs.Answers = {file};
            MessageCatcher messages;
            target->ImportMapData();
            ASSERT_EQ(dialogs.Asked.size(), 1u);
            EXPECT_EQ(dialogs.Asked[0].Title, "Select Map Object Data Files");
            EXPECT_TRUE(dialogs.Asked[0].Options & ofFileMustExist);
            EXPECT_EQ(messages.Count(), 0u);
        }
        EXPECT_EQ(MapData(*target), rec);
        EXPECT_EQ(log.Flags, std::vector<int32_t>{cfMapObjectChanged});
    }
}

TEST_F(MapDataFileTest, ExportWithoutMapDataSaysSoAndAsksNoName)
{
    auto mo = NewItem<TKMO>(nullptr, 1, "empty");
    TScriptedFileDialogs dialogs;
    // An answer is ready although none should be needed. The empty Asked list then proves that the
    // missing record is noticed before the dialog opens.
    dialogs.Answers = {"/nowhere/x.KMD"};
    MessageCatcher messages;
    mo->ExportMapData();
    EXPECT_TRUE(dialogs.Asked.empty());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"No map data to export."});
}

TEST_F(MapDataFileTest, ExportIntoAMissingFolderReportsTheError)
{
    auto mo = NewItem<TKMO>(nullptr, 1, "a");
    const TBytes rec = Line(2);
    mo->SetMapData(rec.size(), rec.data());
    TScriptedFileDialogs dialogs;
    dialogs.Answers = {"/nonexistent-folder-for-padrel/x.KMD"};
    MessageCatcher messages;
    mo->ExportMapData();
    ASSERT_EQ(messages.Count(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest of the text is printed on failure but not compared.
    EXPECT_EQ(messages.Texts()[0].rfind("Export error: ", 0), 0u) << messages.Texts()[0];
}

TEST_F(MapDataFileTest, CancelledDialogsChangeNothing)
{
    auto mo = NewItem<TKMO>(nullptr, 1, "a");
    const TBytes rec = Line(2);
    mo->SetMapData(rec.size(), rec.data());
    // With no answers given, both dialogs behave as cancelled. The object needs its record here,
    // since without one the export would stop with a message before asking for a name.
    TScriptedFileDialogs dialogs;
    MessageCatcher messages;
    mo->ImportMapData();
    mo->ExportMapData();
    EXPECT_EQ(dialogs.Asked.size(), 2u);
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(MapData(*mo), rec);
}

TEST_F(MapDataFileTest, BadFilesAreRefusedWithATextAndTheObjectStays)
{
    TBytes damaged = Line(4);
    damaged[4] = 0xFF; // used length far beyond the file
    TBytes badPart = Line(4);
    badPart[ShapeHeaderBytes + 20] = 0x7F; // part data length beyond the record
    TBytes foreign = Line(4);
    // Just the first byte is changed, so the tag alone has to be enough for the refusal.
    foreign[0] = 29;
    // Two texts are told apart: input that is too short or has another tag is an illegal format,
    // while a full header with lengths that don't fit is damaged data.
    struct {
        const char* Name;
        TBytes Bytes;
        const char* Says;
    } cases[] = {
        {"empty", {}, "Illegal file format("},
        {"three bytes", {28, 0, 0}, "Illegal file format("},
        {"five bytes of tag 28", {28, 0, 5, 0, 0}, "Illegal file format("},
        {"another tag", foreign, "Illegal file format("},
        {"used length past the end", damaged, "Damaged map object data"},
        {"part past the end", badPart, "Damaged map object data"},
    };
    TempDir dir;
    const TBytes kept = Line(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir.File("bad.KMD");
        WriteFile(file, c.Bytes);
        auto mo = NewItem<TKMO>(nullptr, 1, "a");
        // The object starts with a good three-point record that differs from the four-point ones
        // in the files. A load that cleared or partly replaced it before refusing would be seen.
        mo->SetMapData(kept.size(), kept.data());
        std::string error;
        mo->LoadMapDataFile(file, true, error);
        EXPECT_NE(error.find(c.Says), std::string::npos) << error;
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_EQ(MapData(*mo), kept);

        TScriptedFileDialogs dialogs;
        dialogs.Answers = {file};
        MessageCatcher messages;
        mo->ImportMapData();
        ASSERT_EQ(messages.Count(), 1u);
        // The dialog path must show the same text as the direct load, with only the prefix added,
        // so the direct call above has to run first.
        EXPECT_EQ(messages.Texts()[0], "Import error: " + error);
        EXPECT_EQ(MapData(*mo), kept);
    }
}

TEST_F(MapDataFileTest, AFileOfTheLimitOrMoreIsNotRead)
{
    TempDir dir;
    const std::string file = dir.File("huge.KMD");
    TBytes rec = Line(2);
    WriteFile(file, rec);
    std::filesystem::resize_file(file, MapDataFileLimit); // sparse: the record, then zeros
    auto mo = NewItem<TKMO>(nullptr, 1, "a");
    std::string error;
    mo->LoadMapDataFile(file, true, error);
    EXPECT_NE(error.find("25,000,000"), std::string::npos) << error;
    EXPECT_EQ(mo->GetMapData(), nullptr);

    // One byte below the limit is accepted. The record's own used length, 64 + 2 * 8 = 80 bytes,
    // decides what is kept, so the zeros after it are dropped.
    std::filesystem::resize_file(file, MapDataFileLimit - 1);
    mo->LoadMapDataFile(file, true, error);
    // The string still held the refusal from the first load, so a successful load has to clear it.
    EXPECT_EQ(error, "");
    EXPECT_EQ(MapData(*mo), rec);
}

TEST_F(MapDataFileTest, AMissingFileGivesTheReadError)
{
    TempDir dir;
    auto mo = NewItem<TKMO>(nullptr, 1, "a");
    std::string error;
    mo->LoadMapDataFile(dir.File("none.KMD"), true, error);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(mo->GetMapData(), nullptr);
}

TEST_F(MapDataFileTest, ARangeOfALargerFileAndQuietLoads)
{
    TempDir dir;
    const std::string file = dir.File("pack.bin");
    const TBytes rec = Line(6);
    // The record of 64 + 6 * 8 = 112 bytes lies between 37 bytes of one filler and 11 of another,
    // 160 in all. A wrong offset or length would pick up filler.
    TBytes bytes(37, 0xAB);
    bytes.insert(bytes.end(), rec.begin(), rec.end());
    bytes.insert(bytes.end(), 11, 0xCD);
    WriteFile(file, bytes);

    TNotifyLog log;
    auto mo = NewItem<TKMO>(nullptr, 1, "a");
    log.Watch(mo.get());
    std::string error;
    // The false argument asks for a quiet load: the data arrives but the watcher gets no
    // notification.
    mo->LoadMapDataFile(file, false, error, 37, rec.size());
    EXPECT_EQ(error, "");
    EXPECT_EQ(MapData(*mo), rec);
    EXPECT_TRUE(log.Flags.empty());

    // A range past the end of the file is refused.
    auto other = NewItem<TKMO>(nullptr, 2, "b");
    // The range would end at 37 + 160 = 197 in a file of 160 bytes, so it is refused although a
    // whole record starts at its offset.
    other->LoadMapDataFile(file, true, error, 37, bytes.size());
    EXPECT_NE(error.find("Illegal file format("), std::string::npos) << error;
    EXPECT_EQ(other->GetMapData(), nullptr);
}

TEST_F(MapDataFileTest, ToolsOfMapObjects)
{
    auto mo = NewItem<TKMO>(nullptr, 1, "a");
    ASSERT_EQ(TKMO::ClassInfo.ToolCount(), 2);
    EXPECT_EQ(mo->GetToolCaption(0), "Import Map Data");
    TempDir dir;
    const std::string file = dir.File("a.KMD");
    const TBytes rec = Line(2);
    WriteFile(file, rec);
    TScriptedFileDialogs dialogs;
    dialogs.Answers = {file};
    // Tool 0 imports and tool 1 exports, so the order of the tools matters here. Both act on the
    // items in the list passed to them.
    mo->GetToolHandler(0)(nullptr, TKCItemList{mo.get()});
    EXPECT_EQ(MapData(*mo), rec);
    const std::string out = dir.File("b.KMD");
    dialogs.Answers = {out};
    mo->GetToolHandler(1)(nullptr, TKCItemList{mo.get()});
    EXPECT_EQ(ReadFile(out), rec);
}
