#include "appframework/documents/KCFileIOManager.h"

#include "DocTestFixture.h"
#include "DocTestItems.h"
#include "appframework/documents/KCFileDatabaseManager.h"
#include "appframework/documents/KObjectFile.h"
#include "itemframework/records/SafeFile.h"
#include "tests/support/ObjectFileWriter.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr int32_t Tag = 123123123;

// Three documents bound to "a.dat", "b.dat" and "c.dat" in the test folder, with the counter
// file "Test.cnt", as the application control binds its roots. A test that saves reads the
// folder first, as a start does: a document never read is never written.
class FileIOManagerTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        Bind();
    }
    void TearDown() override
    {
        Unbind();
        DocTest::TearDown();
    }
    void Bind()
    {
        Db = TKCFileDatabaseManager::Instance();
        Db->SetWorkingDir(Dir.Path().string());
        Db->SetCounterFileName("Test.cnt");
        IO = TKCFileIOManager::Instance();
        IO->SetFileTag(Tag);
        IO->SetFileVersion(3);
        const char* Names[] = {"a.dat", "b.dat", "c.dat"};
        for (int i = 0; i < 3; ++i) {
            Roots[i] = NewItem<TDocRoot>(nullptr, -1, std::string("Root ") + char('A' + i));
            Db->RegisterFile(Roots[i].get(), Names[i]);
            Bindings[i] = IO->Register(
                Roots[i].get(), false,
                [this](TKCItem* C, std::string& F) { Db->GetDocumentFileName(C, F); }, nullptr,
                false, false);
        }
    }
    void Unbind()
    {
        TKCFileIOManager::ReleaseInstance();
        TKCFileDatabaseManager::ReleaseInstance();
        for (auto& R : Roots)
            R.reset();
    }
    // A new run: fresh managers and roots over the same folder.
    void Restart()
    {
        Unbind();
        TKUniqueIDManager::ReleaseInstance();
        TKEventlogManager::ReleaseInstance();
        Bind();
    }
    static fs::file_time_type Stamp(const std::string& F) { return fs::last_write_time(F); }

    TKCFileDatabaseManager* Db = nullptr;
    TKCFileIOManager* IO = nullptr;
    std::unique_ptr<TDocRoot> Roots[3];
    TKCFileIOManItem* Bindings[3] = {};
};

TEST_F(FileIOManagerTest, WorkingDirTakesOnlyExistingFolders)
{
    const std::string Sub = (Dir.Path() / "sub").string();
    fs::create_directory(Sub);
    Db->SetWorkingDir(Sub);
    EXPECT_EQ(Db->GetWorkingDir(), Sub + "/");
    Db->SetWorkingDir(Sub + "/missing");
    EXPECT_EQ(Db->GetWorkingDir(), Sub + "/");
    std::string Name;
    Db->GetDocumentFileName(Roots[1].get(), Name);
    EXPECT_EQ(Name, Sub + "/b.dat");
    auto Unbound = NewItem<TDocRoot>(nullptr, 1, "Unbound");
    Db->GetDocumentFileName(Unbound.get(), Name);
    EXPECT_EQ(Name, "");
}

TEST_F(FileIOManagerTest, OnlyChangesThatMatterMakeADocumentModified)
{
    IO->LoadAll();
    TDocLeaf* Leaf = AddLeaf(Roots[0].get(), "Leaf", 1);
    EXPECT_TRUE(Bindings[0]->GetModified());
    for (auto* B : Bindings)
        B->SetModified(false);

    Leaf->SetSelected(true, true);
    Roots[0]->SetExpanded(true, true, true);
    EXPECT_FALSE(IO->AnyModified(false));
    IO->SaveAll(false, false, false);
    EXPECT_FALSE(fs::exists(Dir.File("a.dat")));

    Leaf->SetName("Renamed"); // a change below the container counts
    EXPECT_TRUE(Bindings[0]->GetModified());
    EXPECT_FALSE(Bindings[1]->GetModified());
    EXPECT_TRUE(IO->SaveAll(false, false, false));
    EXPECT_TRUE(fs::exists(Dir.File("a.dat")));
    EXPECT_FALSE(fs::exists(Dir.File("b.dat")));
    EXPECT_TRUE(fs::exists(Dir.File("Test.cnt")));
    EXPECT_FALSE(IO->AnyModified(false));
}

// A run whose start failed before the documents were read holds none of their files: whichever
// way a save is asked for, the documents and the counter stay as they were, and the event log
// says why; a save of all lists the changed ones, for the user to be told their changes are not
// kept. The same run once it has read them saves as ever.
TEST_F(FileIOManagerTest, DocumentsNeverReadAndTheCounterAreNeverWritten)
{
    IO->LoadAll();
    AddLeaf(Roots[0].get(), "Lake", 1);
    AddLeaf(Roots[1].get(), "Hut", 2);
    TKUniqueIDManager::Instance()->RaisePersistent(5000);
    ASSERT_TRUE(IO->SaveAll(true, false, false));
    const char* Names[] = {"a.dat", "b.dat", "c.dat", "Test.cnt"};
    std::vector<TBytes> Before;
    for (const char* F : Names)
        Before.push_back(ReadFileBytes(Dir.File(F)));
    ASSERT_EQ(Before[3], LE32(5001));

    const auto AllButC = [this] {
        return std::vector<TKCFileIOManItem*>{Bindings[0], Bindings[1]};
    };
    struct Case {
        const char* Name;
        std::function<void()> Save;
        // The changed documents not kept, as the save lists them.
        std::function<std::vector<TKCFileIOManItem*>()> NotKept;
    };
    const Case Cases[] = {
        {"save all", [this] { EXPECT_TRUE(IO->SaveAll(false, false, false)); }, AllButC},
        {"save all forced", [this] { EXPECT_TRUE(IO->SaveAll(true, false, true)); }, AllButC},
        {"one document and the counter",
         [this] {
             EXPECT_FALSE(Bindings[0]->Save(true, true));
             EXPECT_EQ(Bindings[0]->GetLastError(),
                       "The data file " + Dir.File("a.dat") +
                           " was not read when the program started; it is not saved over.");
         },
         {}},
        {"unbound saving first", [this] { IO->Unregister(Roots[1].get(), true); }, {}},
        {"cleared saving first", [this] { IO->Clear(true); }, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Restart();
        // The third is not changed: it has no changes to lose.
        for (int i = 0; i < 2; ++i)
            AddLeaf(Roots[i].get(), "Changed", 9);
        ASSERT_TRUE(IO->AnyModified(false));
        C.Save();
        EXPECT_TRUE(IO->GetFailed().empty());
        EXPECT_EQ(IO->GetNotKept(), C.NotKept ? C.NotKept() : std::vector<TKCFileIOManItem*>{});
        for (size_t I = 0; I < Before.size(); ++I)
            EXPECT_EQ(ReadFileBytes(Dir.File(Names[I])), Before[I]) << Names[I];
        EXPECT_TRUE(LogHas({Dir.File("a.dat"), "not read", "not saved over"}) ||
                    LogHas({Dir.File("b.dat"), "not read", "not saved over"}));
    }

    Restart();
    IO->LoadAll();
    AddLeaf(Roots[0].get(), "Read", 3);
    ASSERT_TRUE(IO->SaveAll(false, false, false));
    EXPECT_NE(ReadFileBytes(Dir.File("a.dat")), Before[0]);
    EXPECT_EQ(ReadFileBytes(Dir.File("b.dat")), Before[1]);
    EXPECT_EQ(ReadFileBytes(Dir.File("Test.cnt")),
              LE32(uint32_t(TKUniqueIDManager::Instance()->GetPersistentCounter())));
    EXPECT_GT(TKUniqueIDManager::Instance()->GetPersistentCounter(), 5001);
}

// A folder with no files: every document is read as new and written, with the counter. A load
// that raised part way leaves its document unread, and its file as it was.
TEST_F(FileIOManagerTest, NewDocumentsAreWrittenAndOneWhoseLoadRaisedIsNot)
{
    IO->LoadAll();
    for (auto& R : Roots)
        AddLeaf(R.get(), "First", 1);
    ASSERT_TRUE(IO->SaveAll(false, false, false));
    for (const char* F : {"a.dat", "b.dat", "c.dat", "Test.cnt"})
        EXPECT_TRUE(fs::exists(Dir.File(F))) << F;

    const TBytes B = ReadFileBytes(Dir.File("b.dat"));
    Restart();
    bool Raise = true;
    IO->Unregister(Roots[1].get(), false);
    IO->Register(
        Roots[1].get(), false,
        [this, &Raise](TKCItem* C, std::string& F) {
            if (std::exchange(Raise, false))
                throw std::runtime_error("The folder went away.");
            Db->GetDocumentFileName(C, F);
        },
        nullptr, false, false);
    IO->LoadAll();
    ASSERT_FALSE(Raise);
    ASSERT_EQ(IO->GetFailed().size(), 1u);
    TKCFileIOManItem* Raised = IO->FindItem(Roots[1].get());
    EXPECT_EQ(Raised->GetReadError(), "The folder went away.");
    for (auto& R : Roots)
        AddLeaf(R.get(), "Second", 2);
    EXPECT_TRUE(IO->SaveAll(false, false, false));
    EXPECT_EQ(ReadFileBytes(Dir.File("b.dat")), B);
    EXPECT_TRUE(LogHas({Dir.File("b.dat"), "not saved over"}));
    // Its changes are not kept, and why is said.
    EXPECT_EQ(IO->GetNotKept(), std::vector<TKCFileIOManItem*>{Raised});
    EXPECT_EQ(Raised->GetLastError(), "The data file " + Dir.File("b.dat") +
                                          " could not be read (The folder went away.); it is "
                                          "not saved over.");
}

// A document is written at a save only when its content changed since it was read: a
// notification that changed nothing stored, or a change undone, leaves the file as it is (not
// even rewritten with the same bytes); a change, or a forced save, writes it.
TEST_F(FileIOManagerTest, ADocumentWhoseContentDidNotChangeIsNotWrittenAgain)
{
    IO->LoadAll();
    for (auto& R : Roots)
        AddLeaf(R.get(), "Kept", 1);
    ASSERT_TRUE(IO->SaveAll(false, false, false));
    const struct {
        const char* Name;
        std::function<void(TDocRoot*)> Act;
        bool Force;
        bool Written;
    } Rows[] = {
        {"a notification of nothing stored",
         [](TDocRoot* R) { R->Notify(R, cfChildRemoved | cfGraphics); }, false, false},
        {"a change undone",
         [](TDocRoot* R) {
             delete AddLeaf(R, "Undone", 2);
             R->SetName(R->GetName());
         },
         false, false},
        {"a change", [](TDocRoot* R) { AddLeaf(R, "Added", 3); }, false, true},
        {"a forced save", [](TDocRoot*) {}, true, true},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        Restart();
        IO->LoadAll();
        // Stamped long ago: a write of the file shows in its stamp, whatever it writes.
        const auto Old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
        fs::last_write_time(Dir.File("a.dat"), Old);
        const TBytes Before = ReadFileBytes(Dir.File("a.dat"));
        Row.Act(Roots[0].get());
        EXPECT_TRUE(Row.Force || Bindings[0]->GetModified());
        ASSERT_TRUE(IO->SaveAll(Row.Force, false, false));
        EXPECT_EQ(Stamp(Dir.File("a.dat")) != Old, Row.Written);
        EXPECT_EQ(ReadFileBytes(Dir.File("a.dat")) != Before, Row.Written && !Row.Force);
        EXPECT_FALSE(Bindings[0]->GetModified());
    }
}

// A changed document that cannot be saved (read-only, guarding a file it could not keep aside,
// never read) is listed by the save with why, for the user to be told its changes are not kept;
// one that was only notified of a change of nothing stored has nothing to lose and is not.
TEST_F(FileIOManagerTest, TheChangedDocumentsThatCannotBeSavedAreListedWithWhy)
{
    const TBytes Unreadable = {1, 2, 3};
    const struct {
        const char* Name;
        std::function<void()> Prepare;
        std::string Why;
    } Kinds[] = {
        {"read-only",
         [this] {
             IO->LoadAll();
             Bindings[0]->SetReadOnly(true);
         },
         " is read-only; it is not saved over."},
        {"guarding an unreadable file",
         [this, &Unreadable] {
             WriteFileBytes(Dir.File("a.dat"), Unreadable);
             // Every ".bad" name is taken by a folder: the file cannot be kept aside.
             fs::create_directory(Dir.File("a.dat.bad"));
             for (int N = 2; N < 1000; ++N)
                 fs::create_directory(Dir.File("a.dat.bad" + std::to_string(N)));
             IO->LoadAll();
         },
         " could not be read and not be kept aside; it is not saved over."},
        {"never read", [] {}, " was not read when the program started; it is not saved over."},
    };
    for (const auto& Kind : Kinds)
        for (const bool Changed : {true, false}) {
            SCOPED_TRACE(std::string(Kind.Name) + (Changed ? ", changed" : ", notified"));
            Restart();
            for (const auto& E : fs::directory_iterator(Dir.Path()))
                fs::remove_all(E.path());
            Kind.Prepare();
            const bool Exists = fs::exists(Dir.File("a.dat"));
            const TBytes Before = Exists ? ReadFileBytes(Dir.File("a.dat")) : TBytes();
            if (Changed)
                AddLeaf(Roots[0].get(), "Lost", 4);
            else
                Roots[0]->Notify(Roots[0].get(), cfChildRemoved);
            ASSERT_TRUE(Bindings[0]->GetModified());
            EXPECT_TRUE(IO->SaveAll(false, false, false));
            EXPECT_TRUE(IO->GetFailed().empty());
            EXPECT_EQ(IO->GetNotKept(), Changed ? std::vector<TKCFileIOManItem*>{Bindings[0]}
                                                : std::vector<TKCFileIOManItem*>{});
            if (Changed) {
                EXPECT_EQ(Bindings[0]->GetLastError(),
                          "The data file " + Dir.File("a.dat") + Kind.Why);
            }
            EXPECT_EQ(fs::exists(Dir.File("a.dat")), Exists);
            EXPECT_EQ(Exists ? ReadFileBytes(Dir.File("a.dat")) : TBytes(), Before);
        }
}

TEST_F(FileIOManagerTest, ExcludedDocumentsAreLeftOutUnlessIncluded)
{
    IO->LoadAll();
    Bindings[2]->SetExcludeFromSaveAll(true);
    AddLeaf(Roots[2].get(), "Leaf", 1);
    EXPECT_FALSE(IO->AnyModified(false));
    EXPECT_TRUE(IO->AnyModified(true));
    IO->SaveAll(false, false, false);
    EXPECT_FALSE(fs::exists(Dir.File("c.dat")));
    IO->SaveAll(false, false, true);
    EXPECT_TRUE(fs::exists(Dir.File("c.dat")));
}

TEST_F(FileIOManagerTest, DocumentsAndCounterRoundTrip)
{
    IO->LoadAll();
    TKC* Folder = Roots[0]->CreateChild(DocFolderCode, -1, true)->AsContainer();
    Folder->SetName("Trips");
    const int32_t Code = AddLeaf(Folder, "Lake", 17)->GetUniqueCode();
    AddLeaf(Roots[1].get(), "Hut", 3);
    const int64_t Counter = TKUniqueIDManager::Instance()->GetPersistentCounter();
    ASSERT_TRUE(IO->SaveAll(true, false, false)); // every document, modified or not
    for (const char* F : {"a.dat", "b.dat", "c.dat"})
        EXPECT_TRUE(fs::exists(Dir.File(F))) << F;
    EXPECT_EQ(ReadFileBytes(Dir.File("Test.cnt")), LE32(uint32_t(Counter)));
    // The file is an object file of this application and version.
    const TBytes A = ReadFileBytes(Dir.File("a.dat"));
    EXPECT_EQ(TBytes(A.begin() + 4, A.begin() + 20),
              Concat({LE32(123123123), LE32(Tag), LE32(3), LE32(DocRootCode)}));

    Restart();
    EXPECT_EQ(TKUniqueIDManager::Instance()->GetPersistentCounter(), 0);
    IO->LoadAll();
    EXPECT_TRUE(IO->GetFailed().empty());
    EXPECT_TRUE(IO->GetLoadProblems().empty());
    EXPECT_FALSE(IO->AnyModified(true));
    TKCItem* Lake = Roots[0]->FindByCode(Code);
    ASSERT_NE(Lake, nullptr);
    EXPECT_EQ(Lake->GetName(), "Lake");
    EXPECT_EQ(static_cast<TDocLeaf*>(Lake)->Value, 17);
    EXPECT_EQ(Lake->GetOwner()->GetName(), "Trips");
    // The defaults the empty folder gave it, then the hut.
    ASSERT_EQ(Roots[1]->GetCount(), 2);
    EXPECT_EQ(Roots[1]->GetItem(1)->GetName(), "Hut");
    EXPECT_EQ(Roots[2]->DefaultsAdded, 0);
    EXPECT_GE(TKUniqueIDManager::Instance()->GetPersistentCounter(), Counter);
}

TEST_F(FileIOManagerTest, MissingAndDamagedFilesDoNotStopTheOthersAndNothingIsLost)
{
    IO->LoadAll();
    AddLeaf(Roots[0].get(), "Kept", 1);
    AddLeaf(Roots[1].get(), "Precious", 2);
    ASSERT_TRUE(IO->SaveAll(true, false, false));
    fs::remove(Dir.File("c.dat"));
    TBytes B = ReadFileBytes(Dir.File("b.dat"));
    B[B.size() - 3] ^= 0xFF; // damage the record
    B.resize(B.size() - 1);  // and cut it, so the size word no longer fits
    WriteFileBytes(Dir.File("b.dat"), B);

    Restart();
    std::string Shown;
    IO->OnLoadProblems = [&Shown](const std::string& Message) { Shown = Message; };
    IO->LoadAll();
    ASSERT_EQ(IO->GetFailed().size(), 2u);
    EXPECT_EQ(IO->GetFailed()[0], Bindings[1]);
    EXPECT_EQ(IO->GetFailed()[1], Bindings[2]);
    EXPECT_EQ(Roots[0]->GetItem(Roots[0]->GetCount() - 1)->GetName(), "Kept");
    EXPECT_EQ(Roots[1]->DefaultsAdded, 1);
    EXPECT_EQ(Roots[2]->DefaultsAdded, 1);
    EXPECT_FALSE(IO->AnyModified(true));

    // Only the damaged file is a problem; it is kept aside whole and reported.
    ASSERT_EQ(IO->GetLoadProblems().size(), 1u);
    const TKCFileLoadProblem& P = IO->GetLoadProblems()[0];
    EXPECT_EQ(P.FileName, Dir.File("b.dat"));
    EXPECT_EQ(P.Reason, "Unknown file format.");
    EXPECT_EQ(P.KeptAs, Dir.File("b.dat.bad"));
    EXPECT_EQ(ReadFileBytes(Dir.File("b.dat.bad")), B);
    EXPECT_NE(Shown.find(Dir.File("b.dat")), std::string::npos);
    EXPECT_NE(Shown.find("b.dat.bad"), std::string::npos);
    EXPECT_TRUE(LogHas({Dir.File("b.dat"), "Unknown file format.", "b.dat.bad"}));

    // Saving the fresh document over it later keeps the copy.
    AddLeaf(Roots[1].get(), "New", 5);
    ASSERT_TRUE(IO->SaveAll(false, false, false));
    EXPECT_EQ(ReadFileBytes(Dir.File("b.dat.bad")), B);
    EXPECT_NE(ReadFileBytes(Dir.File("b.dat")), B);
}

TEST_F(FileIOManagerTest, UnreadableFilesOfEveryKindAreKeptAside)
{
    struct Case {
        const char* Name;
        TBytes Bytes;
        std::string Reason;
    };
    auto Leaf = NewItem<TDocLeaf>(nullptr, 1, "L");
    const TBytes LeafRecord = TRecordWriter(DocLeafCode, false).Int32("U", 1).Bytes();
    const Case Cases[] = {
        {"another application", ObjectFileBytes({.AppFileCode = 5, .ClassCode = DocRootCode}, {}),
         "Unknown file format."},
        {"another class",
         ObjectFileBytes({.AppFileCode = Tag, .ClassCode = DocLeafCode}, LeafRecord),
         "Incorrect file format for Root A"},
        {"empty", {}, "No data to unpack"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        fs::remove(Dir.File("a.dat.bad"));
        WriteFileBytes(Dir.File("a.dat"), C.Bytes);
        EXPECT_FALSE(Bindings[0]->Load(false));
        ASSERT_NE(Bindings[0]->GetLoadProblem(), nullptr);
        EXPECT_EQ(Bindings[0]->GetLoadProblem()->Reason, C.Reason);
        EXPECT_EQ(ReadFileBytes(Dir.File("a.dat.bad")), C.Bytes);
        EXPECT_TRUE(fs::exists(Dir.File("a.dat.bad")));
    }
    // A second copy with other content gets a name of its own.
    WriteFileBytes(Dir.File("a.dat"), {1, 2, 3});
    EXPECT_FALSE(Bindings[0]->Load(false));
    EXPECT_EQ(Bindings[0]->GetLoadProblem()->KeptAs, Dir.File("a.dat.bad2"));
}

TEST_F(FileIOManagerTest, TooLargeDocumentsGetTheSharedMessage)
{
    WriteFileBytes(Dir.File("a.dat"), {});
    fs::resize_file(Dir.File("a.dat"), MaxDocumentFileSize);
    EXPECT_FALSE(Bindings[0]->Load(false));
    ASSERT_NE(Bindings[0]->GetLoadProblem(), nullptr);
    EXPECT_EQ(Bindings[0]->GetLoadProblem()->Reason,
              FileTooLargeText(Dir.File("a.dat"), MaxDocumentFileSize));
}

TEST_F(FileIOManagerTest, CounterFileRaisesTheCounterOnly)
{
    TKUniqueIDManager* Codes = TKUniqueIDManager::Instance();
    Codes->RaisePersistent(119); // counter 120
    WriteFileBytes(Dir.File("Test.cnt"), LE32(50));
    EXPECT_EQ(Db->LoadCounter(), "");
    EXPECT_EQ(Codes->GetPersistentCounter(), 120);
    WriteFileBytes(Dir.File("Test.cnt"), LE32(5000));
    EXPECT_EQ(Db->LoadCounter(), "");
    EXPECT_EQ(Codes->GetPersistentCounter(), 5001);
    EXPECT_EQ(Db->SaveCounter(), "");
    EXPECT_EQ(ReadFileBytes(Dir.File("Test.cnt")), LE32(5001));
    EXPECT_FALSE(fs::exists(Dir.File("Test.cnt.$$$")));
}

TEST_F(FileIOManagerTest, ShortCounterFileIsLoggedAndCodesGoOnAboveTheData)
{
    WriteFileBytes(Dir.File("a.dat"),
                   ObjectFileBytes({.AppFileCode = Tag, .ClassCode = DocRootCode},
                                   TRecordWriter(DocRootCode, true)
                                       .Int32("U", 10)
                                       .Child(TRecordWriter(DocLeafCode, false).Int32("U", 777))
                                       .Bytes()));
    WriteFileBytes(Dir.File("Test.cnt"), {1, 2});
    IO->LoadAll();
    ASSERT_NE(Roots[0]->FindByCode(777), nullptr);
    // The other two documents got their defaults, with codes after the loaded ones.
    int32_t Highest = 0;
    for (auto& R : Roots)
        Highest = std::max(Highest, HighestUniqueCode(R.get()));
    EXPECT_GE(Highest, 777);
    EXPECT_EQ(TKUniqueIDManager::Instance()->GetPersistentCounter(), Highest + 1);
    EXPECT_FALSE(IO->GetCounterError().empty());
    EXPECT_TRUE(LogHas({Dir.File("Test.cnt"), "damaged", std::to_string(Highest)}));
    EXPECT_EQ(ReadFileBytes(Dir.File("Test.cnt.bad")), (TBytes{1, 2}));
}

// An older file holds a name of 40000 accented letters in Windows-1252: read as UTF-8 it takes
// 80000 bytes, more than a string of the format holds. The file still saves after a change,
// and the next run reads every letter back.
TEST_F(FileIOManagerTest, AnOldLongTextStillSavesAndReadsBackWhole)
{
    const std::string Old(40000, '\xE9');
    WriteFileBytes(Dir.File("a.dat"),
                   ObjectFileBytes({.AppFileCode = Tag, .VersionCode = 3, .ClassCode = DocRootCode},
                                   TRecordWriter(DocRootCode, true)
                                       .Int32("U", 10)
                                       .Child(TRecordWriter(DocLeafCode, false)
                                                  .Int32("U", 777)
                                                  .String("D", Old)
                                                  .Int32("V", 1))
                                       .Bytes()));
    IO->LoadAll();
    ASSERT_TRUE(IO->GetLoadProblems().empty());
    auto* Leaf = static_cast<TDocLeaf*>(Roots[0]->FindByCode(777));
    ASSERT_NE(Leaf, nullptr);
    std::string Name;
    for (int i = 0; i < 40000; ++i)
        Name += "\xC3\xA9";
    ASSERT_EQ(Leaf->GetName(), Name);

    Leaf->SetNumber(TDocLeaf::piValue, 2);
    Leaf->SetName(Name + "!");
    ASSERT_TRUE(Bindings[0]->GetModified());
    EXPECT_TRUE(IO->SaveAll(false, false, false));
    EXPECT_TRUE(IO->GetFailed().empty());
    EXPECT_FALSE(Bindings[0]->GetModified());

    Restart();
    IO->LoadAll();
    EXPECT_TRUE(IO->GetLoadProblems().empty());
    Leaf = static_cast<TDocLeaf*>(Roots[0]->FindByCode(777));
    ASSERT_NE(Leaf, nullptr);
    EXPECT_EQ(Leaf->GetName(), Name + "!");
    EXPECT_EQ(Leaf->Value, 2);
}

TEST_F(FileIOManagerTest, BindingsFollowTheirContainers)
{
    IO->LoadAll();
    EXPECT_EQ(IO->Register(Roots[0].get(), true, nullptr, nullptr, false, true), Bindings[0]);
    EXPECT_FALSE(Bindings[0]->GetExcludeFromSaveAll());
    EXPECT_EQ(IO->FindItem(Roots[1].get()), Bindings[1]);

    AddLeaf(Roots[2].get(), "Unsaved", 1);
    IO->Unregister(Roots[2].get(), true);
    EXPECT_TRUE(fs::exists(Dir.File("c.dat")));
    EXPECT_EQ(IO->FindItem(Roots[2].get()), nullptr);

    Roots[1].reset();
    EXPECT_EQ(Bindings[1]->GetContainer(), nullptr);
    EXPECT_FALSE(Bindings[1]->Save(true, false));
    EXPECT_FALSE(fs::exists(Dir.File("b.dat")));

    Bindings[0]->SetReadOnly(true);
    EXPECT_FALSE(Bindings[0]->Save(true, false));
    EXPECT_FALSE(fs::exists(Dir.File("a.dat")));
}

TEST_F(FileIOManagerTest, AFailedSaveKeepsTheDocumentModified)
{
    IO->LoadAll();
    AddLeaf(Roots[0].get(), "Leaf", 1);
    fs::create_directory(Dir.File("a.dat")); // a folder where the file should go
    EXPECT_FALSE(IO->SaveAll(false, false, false));
    ASSERT_EQ(IO->GetFailed().size(), 1u);
    EXPECT_EQ(IO->GetFailed()[0], Bindings[0]);
    EXPECT_TRUE(Bindings[0]->GetModified());
    EXPECT_TRUE(LogHas({Dir.File("a.dat"), "could not be saved"}));
}

TEST_F(FileIOManagerTest, AGuardedFileIsReleasedOnceItReadsAgain)
{
    // An unreadable file that cannot be kept aside (every ".bad" name is taken by a folder).
    WriteFileBytes(Dir.File("a.dat"), {1, 2, 3});
    fs::create_directory(Dir.File("a.dat.bad"));
    for (int N = 2; N < 1000; ++N)
        fs::create_directory(Dir.File("a.dat.bad" + std::to_string(N)));
    EXPECT_FALSE(Bindings[0]->Load(false));
    ASSERT_NE(Bindings[0]->GetLoadProblem(), nullptr);
    EXPECT_TRUE(Bindings[0]->GetLoadProblem()->KeptAs.empty());
    AddLeaf(Roots[0].get(), "Fresh", 1);
    EXPECT_FALSE(Bindings[0]->Save(true, false));
    EXPECT_EQ(ReadFileBytes(Dir.File("a.dat")), (TBytes{1, 2, 3}));

    // The file is mended (here: a good document written by another run) and loads: the
    // document now holds what the file holds, so saving over it is no loss any more.
    WriteFileBytes(Dir.File("a.dat"),
                   ObjectFileBytes({.AppFileCode = Tag, .ClassCode = DocRootCode},
                                   TRecordWriter(DocRootCode, true)
                                       .Int32("U", 10)
                                       .Child(TRecordWriter(DocLeafCode, false).Int32("U", 777))
                                       .Bytes()));
    ASSERT_TRUE(Bindings[0]->Load(false));
    EXPECT_EQ(Bindings[0]->GetLoadProblem(), nullptr);
    AddLeaf(Roots[0].get(), "Later", 2);
    EXPECT_TRUE(Bindings[0]->Save(false, false)) << Bindings[0]->GetLastError();
    EXPECT_NE(ReadFileBytes(Dir.File("a.dat")), (TBytes{1, 2, 3}));
}

TEST_F(FileIOManagerTest, ACrashWhileKeepingAFileAsideLeavesNoPartialCopy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TBytes Damaged(20000);
    for (size_t I = 0; I < Damaged.size(); ++I)
        Damaged[I] = uint8_t(I * 7);
    WriteFileBytes(Dir.File("a.dat"), Damaged);
    // The program dies after the first chunk of the copy has reached the disk.
    EXPECT_EXIT(
        {
            int Calls = 0;
            SetFileWriteFunc([&Calls](int Fd, const void* Data, size_t Count) -> long {
                if (Calls++ > 0)
                    ::_exit(7);
                return long(::write(Fd, Data, Count));
            });
            std::string KeptAs;
            KeepFileAside(Dir.File("a.dat"), KeptAs);
            ::_exit(7);
        },
        testing::ExitedWithCode(7), "");
    EXPECT_FALSE(fs::exists(Dir.File("a.dat.bad")));
    // The next start keeps it aside whole.
    std::string KeptAs;
    EXPECT_EQ(KeepFileAside(Dir.File("a.dat"), KeptAs), "");
    EXPECT_EQ(KeptAs, Dir.File("a.dat.bad"));
    EXPECT_EQ(ReadFileBytes(Dir.File("a.dat.bad")), Damaged);
}

} // namespace
