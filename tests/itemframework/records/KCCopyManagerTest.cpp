/*
 * Checks that copied items are held as records and read back from them, either into existing items
 * or as new children of containers. A test builds a small item tree, hands items to Copy, asks
 * CanPaste, calls Paste and inspects the targets. The copy manager, the object linker and the
 * class registry are shared instances, so the fixture releases all three around each test. Later
 * tests follow references between pasted items, send copies through a transfer block, and watch
 * the record source that observers see during a paste.
 */
#include "itemframework/records/KCCopyManager.h"

#include "ItemTestFixture.h"
#include "RecordTestItems.h"
#include "TestItems.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/records/KCObjLinker.h"

#include <gtest/gtest.h>

namespace {

// The base set-up runs first and the base tear-down last. Releasing the singletons at both ends
// keeps copies, queued links and registered classes of one test out of the next.
class KCCopyManager : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        TKCCopyManager::ReleaseInstance();
        TKCObjLinker::ReleaseInstance();
        TKCClassManager::ReleaseInstance();
    }
    void TearDown() override
    {
        TKCCopyManager::ReleaseInstance();
        TKCObjLinker::ReleaseInstance();
        TKCClassManager::ReleaseInstance();
        ItemTest::TearDown();
    }
    TKCCopyManager* Copies() { return TKCCopyManager::Instance(); }
};

} // namespace

TEST_F(KCCopyManager, CopiesOnlyItemsOfTheFirstClass)
{
    auto root = NewRoot();
    TTestItem* a = AddTestItem(root.get(), "a", 10);
    TTestFolder* f = AddFolder(root.get(), "f", 11);
    TTestItem* c = AddTestItem(root.get(), "c", 12);
    // The first entry fixes the class. Folder f has another class and the null entry has none, so
    // both are passed over and a and c remain: two records, with c as the last name.
    Copies()->Copy({a, f, nullptr, c}, TKCCopyManager::cmPlain);
    EXPECT_EQ(Copies()->Count(), 2);
    EXPECT_EQ(Copies()->GetCopiedClass(), &TTestItem::ClassInfo);
    EXPECT_EQ(Copies()->GetLastName(), "c");

    Copies()->Discard();
    EXPECT_EQ(Copies()->Count(), 0);
    EXPECT_EQ(Copies()->GetCopiedClass(), nullptr);
}

TEST_F(KCCopyManager, PastesIntoTargets)
{
    auto root = NewRoot();
    TTestItem* source = AddTestItem(root.get(), "source", 10);
    source->Number = 33;
    source->Lines.Add("line");
    TTestItem* t1 = AddTestItem(root.get(), "t1", 21);
    TTestItem* t2 = AddTestItem(root.get(), "t2", 22);
    TTestItem* t3 = AddTestItem(root.get(), "t3", 23);
    Copies()->Copy({source}, TKCCopyManager::cmPlain);
    ASSERT_TRUE(Copies()->CanPaste({t1, t2, t3}, TKCCopyManager::pmInto));
    Copies()->Paste({t1, t2, t3}, TKCCopyManager::pmInto);
    // The targets keep their own codes 21, 22 and 23, since two items with code 10 in one tree
    // could not be told apart. The record's code 10 is kept beside them as the stored code.
    int code = 21;
    for (TTestItem* t : {t1, t2, t3}) {
        EXPECT_EQ(t->GetName(), "source");
        EXPECT_EQ(t->Number, 33);
        EXPECT_EQ(t->Lines, source->Lines);
        EXPECT_EQ(t->GetUniqueCode(), code++);
        EXPECT_EQ(t->GetStoredCode(), 10);
    }

    // One record per target.
    TTestItem* s2 = AddTestItem(root.get(), "second", 11);
    Copies()->Copy({source, s2}, TKCCopyManager::cmPlain);
    EXPECT_FALSE(Copies()->CanPaste({t1, t2, t3}, TKCCopyManager::pmInto));
    Copies()->Paste({t1, t2}, TKCCopyManager::pmInto);
    EXPECT_EQ(t1->GetName(), "source");
    EXPECT_EQ(t2->GetName(), "second");
}

TEST_F(KCCopyManager, OtherClassesOnlyWithAnyClassCopies)
{
    auto root = NewRoot();
    TTestItem* source = AddTestItem(root.get(), "source", 10);
    source->Number = 5;
    auto* sub = static_cast<TTestSub*>(root->CreateChild(501, -1, true));
    sub->Extra = 9;

    Copies()->Copy({source}, TKCCopyManager::cmPlain);
    EXPECT_FALSE(Copies()->CanPaste({sub}, TKCCopyManager::pmInto));
    // Paste is called although CanPaste said no: it has to refuse by itself, and Number stays 0
    // instead of becoming 5.
    Copies()->Paste({sub}, TKCCopyManager::pmInto);
    EXPECT_EQ(sub->Number, 0);

    Copies()->Copy({source}, TKCCopyManager::cmAnyClass);
    ASSERT_TRUE(Copies()->CanPaste({sub}, TKCCopyManager::pmInto));
    Copies()->Paste({sub}, TKCCopyManager::pmInto);
    // The properties both classes share are taken over, while Extra keeps its 9 because the record
    // says nothing about it.
    EXPECT_EQ(sub->Number, 5);
    EXPECT_EQ(sub->GetName(), "source");
    EXPECT_EQ(sub->Extra, 9);

    // Targets of mixed classes, an empty list, or nothing held: refused.
    EXPECT_FALSE(Copies()->CanPaste({sub, source}, TKCCopyManager::pmInto));
    EXPECT_FALSE(Copies()->CanPaste({}, TKCCopyManager::pmInto));
    EXPECT_FALSE(Copies()->CanPaste({sub}, 7));
    Copies()->Discard();
    EXPECT_FALSE(Copies()->CanPaste({sub}, TKCCopyManager::pmInto));
}

TEST_F(KCCopyManager, PastesAsChildren)
{
    auto root = NewRoot();
    TTestItem* a = AddTestItem(root.get(), "a", 10);
    TTestItem* b = AddTestItem(root.get(), "b", 11);
    TTestFolder* f1 = AddFolder(root.get(), "f1", 20);
    TTestFolder* f2 = AddFolder(root.get(), "f2", 21);
    Copies()->Copy({a, b}, TKCCopyManager::cmPlain);

    // Two records into two containers: one each.
    ASSERT_TRUE(Copies()->CanPaste({f1, f2}, TKCCopyManager::pmAsChildren));
    Copies()->Paste({f1, f2}, TKCCopyManager::pmAsChildren);
    EXPECT_EQ(ChildNames(f1), (std::vector<std::string>{"a"}));
    EXPECT_EQ(ChildNames(f2), (std::vector<std::string>{"b"}));
    // The original a still has code 10 in the same tree, so the new child needs a fresh one; only
    // its stored code tells where it came from.
    EXPECT_NE(f1->GetItem(0)->GetUniqueCode(), 10);
    EXPECT_EQ(f1->GetItem(0)->GetStoredCode(), 10);
    EXPECT_EQ(Copies()->GetPasted().size(), 2u);
    EXPECT_EQ(f1->GetState() & isReading, 0u);

    // Both records into one container.
    Copies()->Paste({f1}, TKCCopyManager::pmAsChildren);
    EXPECT_EQ(ChildNames(f1), (std::vector<std::string>{"a", "a", "b"}));

    // Three containers for two records, or a leaf as target: refused.
    TTestFolder* f3 = AddFolder(root.get(), "f3", 22);
    EXPECT_FALSE(Copies()->CanPaste({f1, f2, f3}, TKCCopyManager::pmAsChildren));
    EXPECT_FALSE(Copies()->CanPaste({a}, TKCCopyManager::pmAsChildren));
}

TEST_F(KCCopyManager, ChildrenTravelOnlyWithTheirMode)
{
    auto root = NewRoot();
    TTestFolder* folder = AddFolder(root.get(), "folder", 10);
    AddTestItem(folder, "inside", 11);
    TTestFolder* target = AddFolder(root.get(), "target", 20);

    Copies()->Copy({folder}, TKCCopyManager::cmPlain);
    Copies()->Paste({target}, TKCCopyManager::pmAsChildren);
    ASSERT_EQ(target->GetCount(), 1);
    EXPECT_EQ(static_cast<TKC*>(target->GetItem(0))->GetCount(), 0);

    // A new Copy replaces the record held before; were both kept, this paste would bring the
    // target to three children, not two.
    Copies()->Copy({folder}, TKCCopyManager::cmWithChildren);
    Copies()->Paste({target}, TKCCopyManager::pmAsChildren);
    ASSERT_EQ(target->GetCount(), 2);
    auto* copy = static_cast<TKC*>(target->GetItem(1));
    EXPECT_EQ(ChildNames(copy), (std::vector<std::string>{"inside"}));
    EXPECT_NE(copy->GetItem(0)->GetUniqueCode(), 11);
}

TEST_F(KCCopyManager, ReferencesAmongPastedItemsFollowTheCopies)
{
    auto box = NewItem<TRefBox>(nullptr, 1, "box");
    auto* inner = static_cast<TRefItem*>(box->CreateChild(804, -1, false));
    auto* other = static_cast<TRefItem*>(box->CreateChild(804, -1, false));
    // Property 0 is the unique code. Setting it by hand gives the two children the known codes 10
    // and 11 that CodeLink and the reference list name.
    inner->SetNumber(0, 10);
    other->SetNumber(0, 11);
    inner->CodeLink = 11;
    inner->SetRefs({10, 11});

    // A copy of the box brings both along, and the references between them follow.
    auto parent = NewItem<TRefBox>(nullptr, 3, "parent");
    Copies()->Copy({box.get()}, TKCCopyManager::cmWithChildren);
    Copies()->Paste({parent.get()}, TKCCopyManager::pmAsChildren);
    ASSERT_EQ(parent->GetCount(), 1);
    auto* boxCopy = static_cast<TKC*>(parent->GetItem(0));
    ASSERT_EQ(boxCopy->GetCount(), 2);
    auto* c1 = static_cast<TRefItem*>(boxCopy->GetItem(0));
    auto* c2 = static_cast<TRefItem*>(boxCopy->GetItem(1));
    // The old number 11 would still name the original, so both kinds of reference have to be
    // rewritten: CodeLink 11 becomes the new code of c2, and the list {10, 11} becomes the new
    // codes of c1 and c2 in that order.
    EXPECT_NE(c2->GetUniqueCode(), 11);
    EXPECT_EQ(c1->CodeLink, c2->GetUniqueCode());
    EXPECT_EQ(c1->GetRefs(), (std::vector<int32_t>{c1->GetUniqueCode(), c2->GetUniqueCode()}));

    // Items copied one by one are leaves resolved on their own: only links through the find
    // function are set; references held as codes stay as they were.
    Copies()->Copy({inner, other}, TKCCopyManager::cmPlain);
    Copies()->Paste({parent.get()}, TKCCopyManager::pmAsChildren);
    ASSERT_EQ(parent->GetCount(), 3);
    auto* single = static_cast<TRefItem*>(parent->GetItem(1));
    EXPECT_EQ(single->CodeLink, 11);
    EXPECT_EQ(single->GetRefs(), (std::vector<int32_t>{10, 11}));
}

TEST_F(KCCopyManager, TransferBlocksRoundTripAndRejectDamage)
{
    // A block names classes by code, and loading needs the registry to turn code 500 back into
    // TTestItem.
    TKCClassManager::Instance()->RegisterClass(&TTestItem::ClassInfo, 0);
    auto root = NewRoot();
    TTestItem* a = AddTestItem(root.get(), "a", 10);
    a->Number = 4;
    Copies()->Copy({a, AddTestItem(root.get(), "b", 11)}, TKCCopyManager::cmAnyClass);
    std::vector<uint8_t> block = Copies()->SaveTransfer();

    TKCCopyManager other;
    EXPECT_EQ(other.LoadTransfer(block.data(), block.size()), "");
    EXPECT_EQ(other.Count(), 2);
    EXPECT_EQ(other.GetCopiedClass(), &TTestItem::ClassInfo);
    EXPECT_EQ(other.GetMode(), TKCCopyManager::cmAnyClass);
    EXPECT_EQ(other.GetLastName(), "b");
    EXPECT_EQ(other.GetRecord(0), Copies()->GetRecord(0));

    // Every truncation and a flipped byte in each record's size change nothing.
    for (size_t n = 0; n < block.size(); ++n) {
        // A fresh manager for each cut makes the count of 0 telling: when the cut falls in the
        // second record, the first, already complete, must not be kept either.
        TKCCopyManager damaged;
        EXPECT_NE(damaged.LoadTransfer(block.data(), n), "") << n;
        EXPECT_EQ(damaged.Count(), 0) << n;
    }
    std::vector<uint8_t> bad = block;
    // The terms add up to offset 22; the last 4 steps over the record's kind, reserved byte and
    // class code. Flipping bit 0x40 moves the stated size by 64, so it no longer fits the bytes
    // present.
    bad[4 + 2 + 2 + 1 + 3 + 2 + 4 + 4] ^= 0x40; // the first record's own size field
    EXPECT_NE(other.LoadTransfer(bad.data(), bad.size()), "");
    // The failed load leaves the two records of the earlier one in place.
    EXPECT_EQ(other.Count(), 2);

    // A class the program does not know.
    TKCClassManager::ReleaseInstance();
    TKCCopyManager unknown;
    EXPECT_NE(unknown.LoadTransfer(block.data(), block.size()).find("class code 500"),
              std::string::npos);
    EXPECT_EQ(unknown.Count(), 0);
}

// What a paste reads is a copy, unless the copies came from another program: an item that names
// a file outside its record asks, so that neither comes to name another item's file.
TEST_F(KCCopyManager, PastesReadCopiesAsCopiesAndAnotherProgramsAsImports)
{
    TKCClassManager::Instance()->RegisterClass(&TTestItem::ClassInfo, 0);
    const struct {
        const char* What;
        bool FromAnotherProgram;
        TKCRecordSource Source;
    } rows[] = {
        {"copied here", false, TKCRecordSource::rsCopy},
        {"taken from the clipboard of another program", true, TKCRecordSource::rsImport},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        auto root = NewRoot();
        TTestItem* source = AddTestItem(root.get(), "source", 10);
        source->Number = 7;
        TTestItem* target = AddTestItem(root.get(), "target", 11);
        Copies()->Copy({source}, TKCCopyManager::cmPlain);
        if (r.FromAnotherProgram) {
            // Going through a transfer block is what marks the copies as coming from another
            // program, even when the same manager loads them back.
            const std::vector<uint8_t> block = Copies()->SaveTransfer();
            ASSERT_EQ(Copies()->LoadTransfer(block.data(), block.size()), "");
        }
        std::vector<TKCRecordSource> seen;
        // The source can only be sampled while the paste runs, since afterwards it is back at
        // rsOwnData. The observer therefore notes it at each value change of the target.
        TKObserverManager::Instance()->RegisterObserver(
            this, target,
            TKObserverCallback(&seen, [&seen](TKObservedItem*, TKObservedItem*,
                                              int32_t) { seen.push_back(CurrentRecordSource()); }),
            cfValue, true);
        int done = 0;
        SetRecordSourceDone([&done] { ++done; });
        Copies()->Paste({target}, TKCCopyManager::pmInto);
        // The hook captures done by reference, which ends with this pass of the loop, so it is
        // taken off at once.
        SetRecordSourceDone(nullptr);
        EXPECT_EQ(target->Number, 7);
        // An empty list would equal the expected list of length 0 built below and pass without
        // proving anything.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen, std::vector<TKCRecordSource>(seen.size(), r.Source));
        EXPECT_EQ(done, 1);
        EXPECT_EQ(CurrentRecordSource(), TKCRecordSource::rsOwnData);
    }
}
