/*
 * Checks the import of package files built in memory from header values, a list of path lines and
 * a list of records; the last test reads only the header. Each path line belongs to the record at
 * the same position: it starts with a root's class code and a second token, then leads down by
 * pairs of class code and name to the item the record is for. The fixture holds two roots and the
 * folder "Trips" with a leaf "Lake" of value 1, and its Import helper writes the bytes to a file
 * and runs the import over those roots. Imports within one test build on each other, and an empty
 * answer means no error, even when records were passed over.
 */
#include "appframework/documents/KPackageFile.h"

#include "DocTestFixture.h"
#include "DocTestItems.h"
#include "appframework/documents/KObjectFile.h"
#include "platform/core/StringList.h"
#include "tests/support/ObjectFileWriter.h"

#include <filesystem>
#include <memory>

namespace {

// The import asks for this code; a package that carries another one is refused unless the reading
// is lenient.
constexpr int32_t AppCode = 123123123;

// Builds the bytes of one leaf record. The value is what later tells an imported leaf from one of
// the same name that was there before.
TBytes LeafRecord(int32_t Code, const std::string& Name, int32_t Value)
{
    // The second argument is false for the leaf records in these tests and true for the folder and
    // root records, which can have children.
    return TRecordWriter(DocLeafCode, false)
        .Int32("U", Code)
        .String("D", Name)
        .Int32("V", Value)
        .Bytes();
}

class PackageFileTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        Root = NewItem<TDocRoot>(nullptr, -1, "Data");
        Other = NewItem<TOtherRoot>(nullptr, -1, "Other");
        // With Other in front, a path that starts with 952 reaches Root only if the import picks
        // the root by its code and not by its position.
        Roots = {Other.get(), Root.get()};
        Folder = Root->CreateChild(DocFolderCode, -1, true)->AsContainer();
        Folder->SetName("Trips");
        AddLeaf(Folder, "Lake", 1);
    }
    // The trees must go before the base fixture is torn down; left to the members' own destruction
    // they would outlive it.
    void TearDown() override
    {
        Root.reset();
        Other.reset();
        DocTest::TearDown();
    }
    // Each call uses the same file name, so the expected refusal texts, which contain the full
    // path, can be put together before the import runs.
    std::string Import(const TBytes& Bytes, bool Lenient = false)
    {
        const std::string File = Dir.File("import.pkg");
        WriteFileBytes(File, Bytes);
        return ImportPackageFile(&Roots, AppCode, 0, false, Lenient, "", "", "", File, "");
    }
    // Lists the direct children only, in their order in the container; what lies deeper needs a
    // call of its own.
    static std::vector<std::string> Names(TKC* C)
    {
        std::vector<std::string> N;
        for (int32_t i = 0; i < C->GetCount(); ++i)
            N.push_back(C->GetItem(i)->GetName());
        return N;
    }

    std::unique_ptr<TDocRoot> Root;
    std::unique_ptr<TOtherRoot> Other;
    // Plain pointers that own nothing: a test that adds a root of its own has to take it out again
    // before that root dies.
    std::vector<TKCItem*> Roots;
    // Points into the tree under Root, so it is valid only as long as Root is.
    TKC* Folder = nullptr;
};

TEST_F(PackageFileTest, ImportRenamesTheOldItemAndNeverOverwrites)
{
    const TBytes Package = PackageFileBytes({.AppFileCode = AppCode}, {"952,x,951,Trips,950,Lake"},
                                            {LeafRecord(500, "Lake", 99)});
    ASSERT_EQ(Import(Package), "");
    // The old leaf keeps its place and its value 1 and only takes the suffix; the imported one,
    // with 99, is added behind it.
    EXPECT_EQ(Names(Folder), (std::vector<std::string>{"Lake[old]", "Lake"}));
    EXPECT_EQ(static_cast<TDocLeaf*>(Folder->GetItem(0))->Value, 1);
    EXPECT_EQ(static_cast<TDocLeaf*>(Folder->GetItem(1))->Value, 99);
    // Records imported never keep their codes, so nothing clashes with the data.
    EXPECT_NE(Folder->GetItem(1)->GetUniqueCode(), 500);

    // The second import treats the "Lake" of the first just the same. No number is added to the
    // suffix, so two items end up with the same name "Lake[old]".
    ASSERT_EQ(Import(Package), "");
    EXPECT_EQ(Names(Folder), (std::vector<std::string>{"Lake[old]", "Lake[old]", "Lake"}));
}

TEST_F(PackageFileTest, MissingContainersAreCreatedAndUnresolvedRecordsSkipped)
{
    // Six paths stand against six records. The first and the last are carried out and give "Deep"
    // with 7 and "Loose" with 8; the four between are passed over, and the import still answers no
    // error. The second token "x" matches no root's name, so the code alone selects the root.
    const TBytes Package =
        PackageFileBytes({.AppFileCode = AppCode},
                         {"952,x,951,\"New Trips\",951,Inner,950,Deep", // two levels created
                          "952,x,951",                                  // odd token count
                          "999,x,950,Nowhere",                          // no such root
                          "952,x,953,Wrong",                            // class not allowed there
                          "abc,x,950,Bad",                              // not a number
                          "953,x,950,Loose"},
                         {LeafRecord(1, "Deep", 7), LeafRecord(2, "A", 0), LeafRecord(3, "B", 0),
                          TRecordWriter(OtherRootCode, true).String("D", "Wrong").Bytes(),
                          LeafRecord(5, "D", 0), LeafRecord(6, "Loose", 8)});
    ASSERT_EQ(Import(Package), "");
    TKCItem* NewTrips = Root->FindByName("New Trips", true, false, 0);
    ASSERT_NE(NewTrips, nullptr);
    ASSERT_EQ(NewTrips->AsContainer()->GetCount(), 1);
    TKC* Inner = NewTrips->AsContainer()->GetItem(0)->AsContainer();
    ASSERT_NE(Inner, nullptr);
    EXPECT_EQ(Inner->GetName(), "Inner");
    EXPECT_EQ(Names(Inner), (std::vector<std::string>{"Deep"}));
    EXPECT_EQ(static_cast<TDocLeaf*>(Inner->GetItem(0))->Value, 7);
    EXPECT_EQ(Names(Other.get()), (std::vector<std::string>{"Loose"}));
    EXPECT_EQ(static_cast<TDocLeaf*>(Other->GetItem(0))->Value, 8);
    // The "Trips" of the set-up and "New Trips": no skipped record left anything behind in Root.
    EXPECT_EQ(Root->GetCount(), 2);
}

TEST_F(PackageFileTest, AChildNamedLikeItsParentIsAChildNotTheParent)
{
    // Each pair goes down one level. The first "Trips" finds Folder; the second is looked up among
    // Folder's children, is not there and is created. The record lands in that inner folder, so
    // the outer "Lake" meets no namesake and keeps its name.
    const TBytes Package =
        PackageFileBytes({.AppFileCode = AppCode}, {"952,x,951,Trips,951,Trips,950,Lake"},
                         {LeafRecord(1, "Lake", 5)});
    ASSERT_EQ(Import(Package), "");
    EXPECT_EQ(Folder->GetName(), "Trips");
    EXPECT_EQ(Names(Folder), (std::vector<std::string>{"Lake", "Trips"}));
    TKC* Nested = Folder->GetItem(1)->AsContainer();
    EXPECT_EQ(Names(Nested), (std::vector<std::string>{"Lake"}));
}

TEST_F(PackageFileTest, FixedChildrenReceiveTheirRecords)
{
    auto Settings = NewItem<TDocSettings>(nullptr, -1, "Settings");
    // Settings has this child from the moment it is made. The import has to fill it and must not
    // add a second folder beside it.
    ASSERT_EQ(Settings->GetCount(), 1);
    TKC* Fixed = Settings->GetItem(0)->AsContainer();
    Roots.push_back(Settings.get());
    // The first path calls the folder "Anything", which is not its name, and still reaches the
    // fixed child. The second record is for that child itself: it renames it to "Prefs" and adds
    // its own child "Hut" behind the "Lake" just imported.
    const TBytes Package = PackageFileBytes(
        {.AppFileCode = AppCode}, {"954,x,951,Anything,950,Lake", "954,x,951,Prefs"},
        {LeafRecord(1, "Lake", 4), TRecordWriter(DocFolderCode, true)
                                       .String("D", "Prefs")
                                       .Child(TRecordWriter(DocLeafCode, false).String("D", "Hut"))
                                       .Bytes()});
    ASSERT_EQ(Import(Package), "");
    ASSERT_EQ(Settings->GetCount(), 1);
    // The same object as before, so pointers to a fixed child stay good across an import.
    EXPECT_EQ(Settings->GetItem(0), Fixed);
    EXPECT_EQ(Fixed->GetName(), "Prefs");
    EXPECT_EQ(Names(Fixed), (std::vector<std::string>{"Lake", "Hut"}));
    // Settings is local to this test, so its pointer leaves the list before the object is
    // destroyed.
    Roots.pop_back();
}

TEST_F(PackageFileTest, BadPackagesAreRefused)
{
    const TBytes Record = LeafRecord(1, "Lake", 5);
    const std::vector<std::string> Path = {"952,x,951,Trips,950,Lake"};
    // The package is cut to 50 bytes and its first byte set to match, so that the stated size
    // agrees and the refusal comes from the path list.
    TBytes CutPaths = PackageFileBytes({.AppFileCode = AppCode}, {"952,x,951,Trips,950,Lake"}, {});
    CutPaths.resize(50);
    CutPaths[0] = 50;
    // Where Lenient is true, the case shows that lenient reading does not lift the refusal.
    struct Case {
        const char* Name;
        TBytes Bytes;
        bool Lenient;
        std::string Error;
    };
    // Sound packages padded to the size limit.
    const auto Padded = [&](uint32_t Size) {
        // The header has to state the final size from the start, because the resize after it only
        // adds bytes at the end.
        TBytes Bytes = PackageFileBytes({.TotalSize = Size, .AppFileCode = AppCode}, Path, {Record});
        Bytes.resize(Size);
        return Bytes;
    };
    const std::string Refused = "Incorrect file format for " + Dir.File("import.pkg");
    const Case Cases[] = {
        {"size word wrong",
         PackageFileBytes({.TotalSize = 1, .AppFileCode = AppCode}, Path, {Record}), true,
         "Unknown file format."},
        {"wrong magic", PackageFileBytes({.Magic = 7, .AppFileCode = AppCode}, Path, {Record}),
         true, "Unknown file format."},
        {"another application", PackageFileBytes({.AppFileCode = 1}, Path, {Record}), false,
         "Unknown file format."},
        {"path list cut off", CutPaths, true, "Unknown file format."},
        {"record missing", PackageFileBytes({.AppFileCode = AppCode}, Path, {}), false,
         "No data to unpack"},
        // A sound first record does not reach the tree when a later one is damaged or missing.
        {"second record damaged",
         PackageFileBytes({.AppFileCode = AppCode}, {Path[0], Path[0]},
                          {Record, TBytes(Record.begin(), Record.end() - 2)}),
         false, "Incorrect file format for " + Dir.File("import.pkg")},
        {"second record missing",
         PackageFileBytes({.AppFileCode = AppCode}, {Path[0], "952,x,951,Fresh,950,Lake"},
                          {Record}),
         false, "Incorrect file format for " + Dir.File("import.pkg")},
        {"second record's child cut",
         PackageFileBytes({.AppFileCode = AppCode}, {Path[0], "952,x,951,Fresh"},
                          {Record, [] {
                               TBytes Folder = TRecordWriter(DocFolderCode, true)
                                                   .String("D", "Fresh")
                                                   .Child(TRecordWriter(DocLeafCode, false)
                                                              .String("D", "Hut"))
                                                   .Bytes();
                               // The folder's own size fits; its child runs past it.
                               Folder.resize(Folder.size() - 2);
                               // Byte 4 is brought into line with the shortened record. One byte
                               // is enough only while the record is smaller than 256 bytes.
                               Folder[4] = uint8_t(Folder.size());
                               return Folder;
                           }()}),
         false, "Incorrect file format for " + Dir.File("import.pkg")},
        // The user's "Lake" would be renamed for a record that is then passed over.
        {"a record of another class than its path",
         PackageFileBytes({.AppFileCode = AppCode}, Path,
                          {TRecordWriter(DocFolderCode, true).String("D", "Lake").Bytes()}),
         false, Refused},
        {"a later record of another class",
         PackageFileBytes({.AppFileCode = AppCode}, {"952,x,951,Fresh", Path[0]},
                          {TRecordWriter(DocFolderCode, true).String("D", "Fresh").Bytes(),
                           TRecordWriter(DocFolderCode, true).String("D", "Lake").Bytes()}),
         false, Refused},
        // Damaged paths resolve to nothing, so their records are passed over.
        {"a code token with letters behind the number",
         PackageFileBytes({.AppFileCode = AppCode}, {"952abc,x,951,Trips,950,Lake"}, {Record}),
         false, ""},
        {"a last code token with letters behind the number",
         PackageFileBytes({.AppFileCode = AppCode}, {"952,x,951,Trips,950x,Lake"}, {Record}),
         false, ""},
        {"at the size limit", Padded(10000000), false, "Unknown file format."},
    };
    // The whole tree as its records hold it: names, values, codes and order.
    const auto Tree = [this] {
        std::vector<uint8_t> Bytes;
        for (TKCItem* R : Roots) {
            // The leading header of each packed root is dropped, so the comparison covers the
            // records alone.
            const std::vector<uint8_t> One = PackItem(R, true, AppCode, 0, 0, true);
            Bytes.insert(Bytes.end(), One.begin() + ObjectFileHeaderSize, One.end());
        }
        return Bytes;
    };
    // Taken once, before the loop: each case is held against the untouched tree, so a change left
    // by one case would also show in those after it.
    const std::vector<uint8_t> Before = Tree();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Import(C.Bytes, C.Lenient), C.Error);
        EXPECT_EQ(Names(Folder), std::vector<std::string>{"Lake"});
        EXPECT_TRUE(Tree() == Before) << "the tree changed";
    }
    // Lenient reading forgives another application's code.
    EXPECT_EQ(Import(PackageFileBytes({.AppFileCode = 1}, Path, {Record}), true), "");
    // With no list of roots there is nothing to import into, and the answer is no error.
    EXPECT_EQ(ImportPackageFile(nullptr, AppCode, 0, false, false, "", "", "", "x", ""), "");
    // One byte below the refused 10000000 is accepted. Of the calls after the loop, the lenient
    // import and this one each add a "Lake" and rename the one before, which gives two old ones
    // and a new one.
    EXPECT_EQ(Import(Padded(9999999)), "");
    EXPECT_EQ(Names(Folder), (std::vector<std::string>{"Lake[old]", "Lake[old]", "Lake"}));
}

TEST_F(PackageFileTest, HeaderGivesDateVersionAndPaths)
{
    const TBytes Package = PackageFileBytes(
        {.AppFileCode = AppCode, .VersionCode = 6, .CreationDate = 45123}, {"a", "b,c"}, {});
    TStringList Paths;
    // An entry from before, so that the count of two below shows that the read empties the list
    // first.
    Paths.Add("old");
    std::string Error;
    double Date = 0;
    int32_t Version = 0;
    const uint8_t* Pos = ReadPackageHeader(Package.data(), uint32_t(Package.size()), AppCode, false,
                                           Paths, Error, Date, Version);
    // The answer points just behind the header and the paths, where the records would begin; this
    // package has none, so that is its end.
    EXPECT_EQ(Pos, Package.data() + Package.size());
    EXPECT_EQ(Error, "");
    EXPECT_EQ(Date, 45123.0);
    EXPECT_EQ(Version, 6);
    ASSERT_EQ(Paths.Count(), 2);
    // A path line comes back whole; its commas are not split at this stage.
    EXPECT_EQ(Paths[1], "b,c");
}

} // namespace
