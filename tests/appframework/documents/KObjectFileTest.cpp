/*
 * Checks how one item is packed into an object file, a 40-byte header followed by the item's
 * record, and how it is read back. Items come from the fixture's helpers; ObjectFileBytes and
 * LeafRecord build bytes by hand, so the reader and the writer are each tested against something
 * other than one another. Failures come back as text, with an empty string for success, so the
 * tests compare messages and then look at whether the target item changed. The dialogs and the
 * class-kind names are process-wide settings, which the tests that set them clear again at their
 * end.
 */
#include "appframework/documents/KObjectFile.h"
#include "appframework/dialogs/KFileDialogs.h"

#include "DocTestFixture.h"
#include "DocTestItems.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCItem.h"
#include "platform/core/DateTime.h"
#include "tests/support/ObjectFileWriter.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Files meant to load carry this code. The tests for a foreign application use 99, so the two must
// stay different.
constexpr int32_t AppCode = 123123123;

class ObjectFileTest : public DocTest {
protected:
    // Gives a root with code 7 and two children: a folder holding one leaf, then a leaf. The
    // nesting makes a round trip recurse, and -5 checks that the sign survives. Other tests rely
    // on the child count of 2.
    std::unique_ptr<TDocRoot> MakeRoot()
    {
        auto Root = NewItem<TDocRoot>(nullptr, 7, "Root");
        TKC* Folder = Root->CreateChild(DocFolderCode, -1, true)->AsContainer();
        Folder->SetName("Folder");
        AddLeaf(Folder, "Inner", 42);
        AddLeaf(Root.get(), "Outer", -5);
        return Root;
    }
    // A leaf's record made by hand: code, name and value.
    static TBytes LeafRecord(int32_t Code, const std::string& Name, int32_t Value)
    {
        // Field order matters here: HeaderIsWrittenByteForByte compares these bytes with the ones
        // PackItem produces.
        return TRecordWriter(DocLeafCode, false)
            .Int32("U", Code)
            .String("D", Name)
            .Int32("V", Value)
            .Bytes();
    }
    // Walks both trees in step, children compared by position. A fatal assertion returns only from
    // the current call, so the callers above it go on with the next sibling.
    static void ExpectSameTree(TKCItem* A, TKCItem* B)
    {
        ASSERT_EQ(A->ClassCode(), B->ClassCode());
        EXPECT_EQ(A->GetName(), B->GetName());
        EXPECT_EQ(A->GetUniqueCode(), B->GetUniqueCode());
        if (auto* LA = dynamic_cast<TDocLeaf*>(A)) {
            // The static_cast relies on the fatal class code check above; with differing classes
            // this line is never reached.
            EXPECT_EQ(LA->Value, static_cast<TDocLeaf*>(B)->Value);
        }
        TKC* CA = A->AsContainer();
        TKC* CB = B->AsContainer();
        // Once both are known to be containers or both not, testing CA alone is enough to protect
        // the use of CB.
        ASSERT_EQ(CA != nullptr, CB != nullptr);
        if (!CA)
            return;
        // Fatal because the loop takes its bound from CA and would otherwise index past the end of
        // a shorter CB.
        ASSERT_EQ(CA->GetCount(), CB->GetCount());
        for (int32_t i = 0; i < CA->GetCount(); ++i)
            ExpectSameTree(CA->GetItem(i), CB->GetItem(i));
    }
};

TEST_F(ObjectFileTest, HeaderIsWrittenByteForByte)
{
    auto Leaf = NewItem<TDocLeaf>(nullptr, 31, "Leaf");
    Leaf->Value = 9;
    // The four bytes of 0x01020304 all differ, so a swapped byte order would show in the
    // comparison.
    const std::vector<uint8_t> Packed = PackItem(Leaf.get(), true, 0x01020304, 77, 0, true);
    const TBytes Record = LeafRecord(31, "Leaf", 9);
    // The header keeps the date as a whole number of days, so any fraction is dropped before
    // comparing.
    const int32_t Today = int32_t(std::floor(Date()));
    const TBytes Expected = ObjectFileBytes({.AppFileCode = 0x01020304,
                                             .VersionCode = 77,
                                             .ClassCode = DocLeafCode,
                                             .CreationDate = Today},
                                            Record);
    // Sizes are matched first, then header and record are compared apart, so a failure tells which
    // half differs.
    ASSERT_EQ(Packed.size(), Expected.size());
    EXPECT_EQ(TBytes(Packed.begin(), Packed.begin() + 40),
              TBytes(Expected.begin(), Expected.begin() + 40));
    EXPECT_EQ(TBytes(Packed.begin() + 40, Packed.end()), Record);
}

TEST_F(ObjectFileTest, ReadHeaderGivesItsFields)
{
    // The class code fills the upper 16 bits too: 0x7FFF0000 | 951 is 0x7FFF03B7, whose low half
    // 0x03B7 is 951 again. The empty record shows that the header can be read with nothing behind
    // it.
    const TBytes File = ObjectFileBytes({.AppFileCode = AppCode,
                                         .VersionCode = 5,
                                         .ClassCode = 0x7FFF0000 | 951,
                                         .CreationDate = 45000},
                                        {});
    // Starts non-empty, so the check below proves that a successful read clears it.
    std::string Error = "x";
    double Date = 0;
    int16_t ClassCode = 0;
    int32_t Version = 0;
    const uint8_t* Pos = ReadObjectFileHeader(File.data(), uint32_t(File.size()), AppCode, false,
                                              Error, Date, ClassCode, Version);
    // The result points into the caller's own buffer, just past the header, where the record would
    // begin.
    EXPECT_EQ(Pos, File.data() + 40);
    EXPECT_EQ(Error, "");
    EXPECT_EQ(Date, 45000.0);
    EXPECT_EQ(ClassCode, 951); // read back as 16 bits
    EXPECT_EQ(Version, 5);
}

// Sends each bad file through the header reader, the in-memory unpacker and the file loader. All
// three must give the same message, and the item must keep its name.
TEST_F(ObjectFileTest, BadHeadersAreRefused)
{
    const TBytes Good =
        ObjectFileBytes({.AppFileCode = AppCode, .ClassCode = DocLeafCode}, LeafRecord(1, "L", 1));
    TBytes Short(Good.begin(), Good.begin() + 39);
    // Makes the size word agree with the 39 bytes left, so the file is refused for its length and
    // not for a size mismatch.
    Short[0] = 39;
    struct Case {
        const char* Name;
        TBytes Bytes;
        // True where the fault must be refused even when a foreign application code is forgiven.
        // The last case needs false, since that code is its only fault.
        bool Lenient;
    };
    // The size word is wrong in both directions: 4000 claims more bytes than exist, while 40
    // covers the header but not the record after it.
    const Case Cases[] = {
        {"shorter than a header", Short, true},
        {"size word too large",
         ObjectFileBytes({.TotalSize = 4000, .AppFileCode = AppCode, .ClassCode = DocLeafCode},
                         LeafRecord(1, "L", 1)),
         true},
        {"size word too small",
         ObjectFileBytes({.TotalSize = 40, .AppFileCode = AppCode, .ClassCode = DocLeafCode},
                         LeafRecord(1, "L", 1)),
         true},
        {"wrong magic",
         ObjectFileBytes({.Magic = 123123124, .AppFileCode = AppCode, .ClassCode = DocLeafCode},
                         LeafRecord(1, "L", 1)),
         true},
        {"another application",
         ObjectFileBytes({.AppFileCode = 99, .ClassCode = DocLeafCode}, LeafRecord(1, "L", 1)),
         false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::string Error;
        double Date;
        int16_t Code;
        int32_t Version;
        EXPECT_EQ(ReadObjectFileHeader(C.Bytes.data(), uint32_t(C.Bytes.size()), AppCode, C.Lenient,
                                       Error, Date, Code, Version),
                  nullptr);
        EXPECT_EQ(Error, "Unknown file format.");

        auto Leaf = NewItem<TDocLeaf>(nullptr, 5, "Kept");
        Leaf->Value = 3;
        // UnpackItem takes this flag in the opposite sense to LoadItemFromFileName: true here
        // demands a matching application code, hence the negation.
        EXPECT_EQ(UnpackItem(Leaf.get(), C.Bytes.data(), int64_t(C.Bytes.size()), AppCode, 0, true,
                             true, !C.Lenient, true),
                  "Unknown file format.");
        EXPECT_EQ(Leaf->GetName(), "Kept");
        EXPECT_EQ(Leaf->Value, 3);

        const std::string File = Dir.File("bad.obj");
        WriteFileBytes(File, C.Bytes);
        EXPECT_EQ(
            LoadItemFromFileName(Leaf.get(), AppCode, 0, DocLeafCode, true, C.Lenient, File, true),
            "Unknown file format.");
        EXPECT_EQ(Leaf->GetName(), "Kept");
    }
}

TEST_F(ObjectFileTest, LenientLoadingForgivesOnlyTheApplicationCode)
{
    const std::string File = Dir.File("other.obj");
    WriteFileBytes(File, ObjectFileBytes({.AppFileCode = 99, .ClassCode = DocLeafCode},
                                         LeafRecord(12, "Foreign", 8)));
    auto Leaf = NewItem<TDocLeaf>(nullptr, 5, "Mine");
    EXPECT_EQ(LoadItemFromFileName(Leaf.get(), AppCode, 0, DocLeafCode, true, true, File, true),
              "");
    EXPECT_EQ(Leaf->GetName(), "Foreign");
    EXPECT_EQ(Leaf->Value, 8);
    // The item takes over the unique code from the file, so 5 becomes 12.
    EXPECT_EQ(Leaf->GetUniqueCode(), 12);
    // The class test still applies.
    TKCClassManager::Instance()->RegisterClass(&TDocLeaf::ClassInfo, 0);
    EXPECT_EQ(LoadItemFromFileName(Leaf.get(), AppCode, 0, DocFolderCode, true, true, File, true),
              "Incorrect file format for Foreign. The file holds an item of the kind \"Doc "
              "Leaf\": import it into an item of that kind.");
}

// "Import Icon Points..." of an exported folder of icons: the message goes on to say what the
// file holds and where it can go, in the words the program gives its classes.
TEST_F(ObjectFileTest, AFileOfAnotherClassSaysWhatItHoldsAndWhereItCanGo)
{
    TKCClassManager::Instance()->RegisterClass(&TDocFolder::ClassInfo, 0);
    // The first string completes "The file holds ...", the second "import it into ...". An empty
    // kind means the program has no words for that class.
    const auto Named = [](int16_t Code) {
        return Code == DocFolderCode ? TKObjectFileKind{"leaves", "a folder of leaves"}
                                     : TKObjectFileKind{};
    };
    // The rows step down through the wordings: the program's own words, then the registered class
    // name, then the bare class code.
    const struct {
        const char* What;
        int32_t FileClass;
        std::function<TKObjectFileKind(int16_t)> Names;
        const char* Error;
    } Cases[] = {
        {"a class the program names", DocFolderCode, Named,
         "Incorrect file format for Mine. The file holds leaves (Doc Folder): import it into a "
         "folder of leaves."},
        {"a class it leaves unnamed", DocFolderCode, nullptr,
         "Incorrect file format for Mine. The file holds an item of the kind \"Doc Folder\": "
         "import it into an item of that kind."},
        {"a class it does not know", 777, Named,
         "Incorrect file format for Mine. The file holds items this program does not know "
         "(class code 777)."},
    };
    const std::string File = Dir.File("folder.dat");
    for (const auto& C : Cases) {
        // The record is a leaf's in every row, so the class named in the message can come only
        // from the header.
        WriteFileBytes(File, ObjectFileBytes({.AppFileCode = AppCode, .ClassCode = C.FileClass},
                                             LeafRecord(12, "Foreign", 8)));
        SetObjectFileKindNames(C.Names);
        auto Leaf = NewItem<TDocLeaf>(nullptr, 5, "Mine");
        EXPECT_EQ(
            LoadItemFromFileName(Leaf.get(), AppCode, 0, DocLeafCode, false, false, File, false),
            C.Error)
            << C.What;
        EXPECT_EQ(Leaf->GetName(), "Mine") << C.What;
    }
    // The names outlive the test; left in place, they would change the messages other tests
    // expect.
    SetObjectFileKindNames(nullptr);
}

TEST_F(ObjectFileTest, AnotherClassIsAnErrorAndChangesNothingButStillNotifiesLoaded)
{
    auto Root = MakeRoot();
    const std::vector<uint8_t> Packed = PackItem(Root.get(), true, AppCode, 0, 0, true);
    auto Other = NewItem<TOtherRoot>(nullptr, 3, "Other");
    AddLeaf(Other.get(), "Stays", 1);
    int32_t Seen = 0;
    // Flags are gathered with OR, so cfLoaded is found even if other notifications arrive before
    // or after it.
    TKObserverManager::Instance()->RegisterObserver(
        this, Other.get(),
        TKObserverCallback(&Seen,
                           [&Seen](TKObservedItem*, TKObservedItem*, int32_t F) { Seen |= F; }),
        cfAll, true);
    // Unpacking from memory gives just the short message; the sentence about the file's contents
    // is seen when loading by file name.
    EXPECT_EQ(UnpackItem(Other.get(), Packed.data(), int64_t(Packed.size()), AppCode, 0, true, true,
                         true, true),
              "Incorrect file format for Other");
    EXPECT_EQ(Other->GetCount(), 1);
    EXPECT_EQ(Other->GetItem(0)->GetName(), "Stays");
    EXPECT_TRUE(Seen & cfLoaded);
}

TEST_F(ObjectFileTest, DamagedOrMissingRecordLeavesTheItemAsItWas)
{
    auto Root = MakeRoot();
    std::vector<uint8_t> Packed = PackItem(Root.get(), true, AppCode, 0, 0, true);
    auto Target = MakeRoot();
    Target->SetName("Target");
    // A header alone: a valid header with no record behind it.
    TBytes HeaderOnly = ObjectFileBytes({.AppFileCode = AppCode, .ClassCode = DocRootCode}, {});
    // rfind with position 0 can match only at the start, so 0 means the message begins with this
    // text and may go on after it.
    EXPECT_EQ(UnpackItem(Target.get(), HeaderOnly.data(), 40, AppCode, 0, true, true, true, true)
                  .rfind("Incorrect file format for Target", 0),
              0u);
    // A record whose size runs past the file.
    Packed[44] = 0xFF;
    Packed[45] = 0xFF;
    EXPECT_EQ(UnpackItem(Target.get(), Packed.data(), int64_t(Packed.size()), AppCode, 0, true,
                         true, true, true)
                  .rfind("Incorrect file format for Target", 0),
              0u);
    EXPECT_EQ(Target->GetName(), "Target");
    EXPECT_EQ(Target->GetCount(), 2);
    EXPECT_EQ(UnpackItem(Target.get(), nullptr, 0, AppCode, 0, true, true, true, true),
              "No data to unpack");
}

TEST_F(ObjectFileTest, RoundTripThroughAFileGivesAnEqualTree)
{
    auto Root = MakeRoot();
    const std::string File = Dir.File("root.obj");
    EXPECT_EQ(SaveItemToFileName(Root.get(), true, AppCode, 4, File), "");
    EXPECT_FALSE(std::filesystem::exists(File + ".$$$"));
    auto Loaded = NewItem<TDocRoot>(nullptr, 1, "Empty");
    // A child that must vanish: if loading added to the old children, the count would be 3 instead
    // of 2.
    AddLeaf(Loaded.get(), "Cleared", 0);
    EXPECT_EQ(LoadItemFromFileName(Loaded.get(), AppCode, 4, DocRootCode, true, false, File, true),
              "");
    ExpectSameTree(Root.get(), Loaded.get());
}

TEST_F(ObjectFileTest, NilItemsMissingAndTooLargeFiles)
{
    EXPECT_EQ(SaveItemToFileName(nullptr, true, AppCode, 0, Dir.File("x")),
              "Unable to save uninitialized item.");
    // The file "x" was never created, yet the message is about the item, so the null item is
    // tested before the file's existence.
    EXPECT_EQ(LoadItemFromFileName(nullptr, AppCode, 0, 1, true, false, Dir.File("x"), true),
              "Unable to load uninitialized item.");
    auto Leaf = NewItem<TDocLeaf>(nullptr, 1, "L");
    EXPECT_EQ(LoadItemFromFileName(Leaf.get(), AppCode, 0, DocLeafCode, true, false,
                                   Dir.File("missing.obj"), true),
              "File (" + Dir.File("missing.obj") + ") does not exist.");
    // Sound files padded to a size: one byte below the limit is read, the limit is not.
    for (const uint64_t Size : {9999999u, 10000000u}) {
        SCOPED_TRACE(Size);
        const std::string Big = Dir.File("big.obj");
        // The size word states the padded length, so the header agrees with the file and the limit
        // alone decides the outcome.
        WriteFileBytes(Big, ObjectFileBytes({.TotalSize = int64_t(Size),
                                             .AppFileCode = AppCode,
                                             .ClassCode = DocLeafCode},
                                            LeafRecord(12, "Big", 8)));
        // Growing the file appends zeros after the record; the smaller size still loads, so
        // trailing bytes do no harm.
        std::filesystem::resize_file(Big, Size); // sparse
        // Undoes the first pass, which leaves the name "Big" and would hide a wrong result in the
        // second.
        Leaf->SetName("L");
        const bool Readable = Size < 10000000;
        EXPECT_EQ(LoadItemFromFileName(Leaf.get(), AppCode, 0, DocLeafCode, true, false, Big, true),
                  Readable ? "" : "Unknown file format.");
        EXPECT_EQ(Leaf->GetName(), Readable ? "Big" : "L");
    }
}

// Keeps the last request for inspection and replies with a preset name. An empty Answer acts as
// the user cancelling.
class FakeDialogs : public IKFileDialogs {
public:
    bool SaveFileName(const TKFileDialogParams& R, std::string& FileName) override
    {
        Last = R;
        FileName = Answer;
        return !Answer.empty();
    }
    bool OpenFileName(const TKFileDialogParams& R, std::string& FileName) override
    {
        return SaveFileName(R, FileName);
    }
    TKFileDialogParams Last;
    std::string Answer;
};

TEST_F(ObjectFileTest, DialogsChooseTheFileAndCancelDoesNothing)
{
    FakeDialogs Dialogs;
    SetFileDialogs(&Dialogs);
    auto Root = MakeRoot();
    // Answer is still empty, so this is a cancel. It returns the same empty string as success,
    // which is why the directory and the root's name are checked as well.
    EXPECT_EQ(SaveItemToFile(Root.get(), true, AppCode, 0, true, "Export", "Data|*.obj", "obj",
                             "root.obj", Dir.Path().string() + "/", true),
              "");
    EXPECT_TRUE(std::filesystem::is_empty(Dir.Path()));
    EXPECT_EQ(Dialogs.Last.Title, "Export");
    EXPECT_EQ(Root->GetName(), "Root");

    Dialogs.Answer = Dir.File("Chosen.obj");
    EXPECT_EQ(SaveItemToFile(Root.get(), true, AppCode, 0, true, "Export", "Data|*.obj", "obj",
                             "root.obj", "", true),
              "");
    // A completed save renames the item after the chosen file without its extension: "Chosen.obj"
    // gives "Chosen".
    EXPECT_EQ(Root->GetName(), "Chosen");
    auto Loaded = NewItem<TDocRoot>(nullptr, 1, "Empty");
    // The open dialog returns the same Answer, so this reads back the file just saved.
    EXPECT_EQ(LoadItemFromFile(Loaded.get(), AppCode, 0, DocRootCode, true, true, false, "Import",
                               "", "", "", "", false, true),
              "");
    ExpectSameTree(Root.get(), Loaded.get());
    // Dialogs is a local object, so the global pointer to it must be cleared before the test
    // returns.
    SetFileDialogs(nullptr);
}

} // namespace
