/*
 * Pins down how item codes are issued, raised and kept across runs, and how a list manager owns
 * its string lists. The tests share state through the singleton returned by
 * TKUniqueIDManager::Instance(), and several expect its counters to start at 0, so they depend on
 * no earlier test leaving a used instance behind. Items created through NewRoot and CreateChild
 * draw on the same persistent counter, which is why codes asked for directly and codes on items
 * form one sequence. Two tests release the instance on purpose, to load a counter file into a
 * fresh one as a new run would.
 */
#include "ItemTestFixture.h"
#include "TestItems.h"
#include "tests/support/TempDir.h"

#include "itemframework/items/KCException.h"
#include "itemframework/items/KUniqueIDManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace {

using UniqueIDTest = ItemTest;

TEST_F(UniqueIDTest, CountersAreIndependent)
{
    TKUniqueIDManager* M = TKUniqueIDManager::Instance();
    EXPECT_EQ(M->NextTransientCode(), 0);
    EXPECT_EQ(M->NextPersistentCode(), 0);
    EXPECT_EQ(M->NextTransientCode(), 1);
    EXPECT_EQ(M->NextTransientCode(), 2);
    EXPECT_EQ(M->NextPersistentCode(), 1);
    EXPECT_EQ(M->NextPersistentCode(), 2);
}

TEST_F(UniqueIDTest, RaisingOnlyMovesUp)
{
    TKUniqueIDManager* M = TKUniqueIDManager::Instance();
    M->RaisePersistent(100);
    M->RaisePersistent(50);
    // The counter holds the next code to issue: raising past 100 puts it at 101, and the later
    // raise to 50 must not pull it back.
    EXPECT_EQ(M->NextPersistentCode(), 101);
    M->RaiseTransient(-7);
    EXPECT_EQ(M->NextTransientCode(), 0);
}

TEST_F(UniqueIDTest, KeptCodeAtTheCounterIsNotIssuedAgain)
{
    auto Root = NewRoot("R", 0);
    TKUniqueIDManager::Instance()->RaisePersistent(9); // the counter stands at 10
    TKCItem* Read = Root->CreateChild(500, -1, false);
    // The kept code equals the counter, the edge case: if only codes above the counter moved it,
    // 10 would be issued a second time. Keeping 10 moves the counter to 11, which the next child
    // takes.
    Read->SetNumber(0, 10); // a record's code, kept
    TKCItem* Fresh = Root->CreateChild(500, -1, true);
    EXPECT_EQ(Fresh->GetUniqueCode(), 11);
    // Transient codes leave the persistent counter alone.
    Root->CreateChild(502, -1, true);
    EXPECT_EQ(TKUniqueIDManager::Instance()->NextPersistentCode(), 12);
}

TEST_F(UniqueIDTest, ExhaustedCounterRaisesInsteadOfWrapping)
{
    TKUniqueIDManager* M = TKUniqueIDManager::Instance();
    // This leaves exactly one code to issue, the maximum itself; the call after that has nothing
    // left to return.
    M->RaisePersistent(std::numeric_limits<int32_t>::max() - 1);
    EXPECT_EQ(M->NextPersistentCode(), std::numeric_limits<int32_t>::max());
    try {
        M->NextPersistentCode();
        FAIL() << "no error";
    } catch (const TKCException& E) {
        EXPECT_NE(std::string(E.what()).find("exhausted"), std::string::npos);
    }
    EXPECT_THROW(M->NextPersistentCode(), TKCException); // stays exhausted
    M->RaiseTransient(std::numeric_limits<int32_t>::max());
    EXPECT_THROW(M->NextTransientCode(), TKCException);

    auto Root = NewRoot("R", 0);
    EXPECT_THROW(Root->CreateChild(500, -1, true), TKCException);
    // The failed creation must not leave a child without a code in the parent's list.
    EXPECT_EQ(Root->GetCount(), 0);
}

TEST_F(UniqueIDTest, CounterFileRoundTrip)
{
    TempDir Dir;
    const std::string File = Dir.File("Padrel.cnt");
    TKUniqueIDManager* M = TKUniqueIDManager::Instance();
    EXPECT_EQ(M->LoadCounterFile(File), ""); // missing: no error, no change
    EXPECT_EQ(M->GetPersistentCounter(), 0);

    M->RaisePersistent(0x01020303);
    EXPECT_EQ(M->SaveCounterFile(File), "");
    // The file holds the counter, one above the raised value: 0x01020304, lowest byte first.
    EXPECT_EQ(FileBytes(File), std::string("\x04\x03\x02\x01", 4));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("Padrel.$$$")));

    TKUniqueIDManager::ReleaseInstance();
    M = TKUniqueIDManager::Instance();
    M->RaisePersistent(119);
    // The length is given because the bytes contain zeros, where a string built from the bare
    // literal would end.
    PutFileBytes(File, std::string("\x88\x13\x00\x00", 4)); // 5000
    EXPECT_EQ(M->LoadCounterFile(File), "");
    // Loading treats the stored number as already used, so 5000 moves the counter from 120 to
    // 5001. The later file with 50 is below that and changes nothing.
    EXPECT_EQ(M->GetPersistentCounter(), 5001);
    PutFileBytes(File, std::string("\x32\x00\x00\x00", 4)); // 50
    M->LoadCounterFile(File);
    EXPECT_EQ(M->GetPersistentCounter(), 5001);
}

TEST_F(UniqueIDTest, CounterFileErrorsAreReported)
{
    TempDir Dir;
    const std::string Short = Dir.File("short.cnt");
    PutFileBytes(Short, "ab");
    TKUniqueIDManager* M = TKUniqueIDManager::Instance();
    EXPECT_NE(M->LoadCounterFile(Short), "");
    EXPECT_EQ(M->GetPersistentCounter(), 0);
    EXPECT_NE(M->SaveCounterFile(Dir.File("no/such/folder/x.cnt")), "");
    // A folder where the counter belongs: said at every close, and nothing left beside it.
    const std::string Blocked = Dir.File("Padrel.cnt");
    // The inner folder keeps the blocking folder from being empty, so it cannot simply be replaced
    // by a file.
    std::filesystem::create_directories(Blocked + "/inside");
    for (int Close = 0; Close < 2; ++Close) {
        EXPECT_NE(M->SaveCounterFile(Blocked), "");
        EXPECT_FALSE(std::filesystem::exists(Blocked + ".$$$"));
    }

    // The largest code reads back as an exhausted counter, never as a negative one.
    const std::string Full = Dir.File("full.cnt");
    M->RaisePersistent(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(M->SaveCounterFile(Full), "");
    EXPECT_EQ(FileBytes(Full), std::string("\xFF\xFF\xFF\x7F", 4));
    TKUniqueIDManager::ReleaseInstance();
    EXPECT_EQ(TKUniqueIDManager::Instance()->LoadCounterFile(Full), "");
    EXPECT_THROW(TKUniqueIDManager::Instance()->NextPersistentCode(), TKCException);
}

TEST_F(UniqueIDTest, StringListManagerOwnsAndFrees)
{
    TKStrListManager::ReleaseInstance(); // never built: nothing happens
    // Add takes ownership and hands back a plain pointer, so L must not be used after Clear.
    TStringList* L = TKStrListManager::Instance()->Add(std::make_unique<TStringList>());
    L->Add("x");
    EXPECT_EQ(TKStrListManager::Instance()->Count(), 1);
    TKStrListManager::Instance()->Clear();
    EXPECT_EQ(TKStrListManager::Instance()->Count(), 0);
    TKStrListManager::ReleaseInstance();
    EXPECT_EQ(TKStrListManager::AccessInstance(0), nullptr);
}

} // namespace
