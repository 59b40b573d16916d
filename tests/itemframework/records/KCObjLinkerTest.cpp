/*
 * Exercises the queues that a record read fills with references to other items, and the resolve
 * step that works them off. A test either reads bytes made by Write, so that the reader fills the
 * queues, or adds links by hand, and then calls Resolve with a function that finds items by code.
 * References held as codes are moved to the codes of the copies, while link properties receive
 * item pointers. The linker is a shared instance, released around each test so that no queue
 * carries over.
 */
#include "itemframework/records/KCObjLinker.h"

#include "ItemTestFixture.h"
#include "RecordTestItems.h"
#include "itemframework/records/KCRecord.h"
#include "tests/support/RecordWriter.h"

#include <gtest/gtest.h>

namespace {

class KCObjLinker : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        TKCObjLinker::ReleaseInstance();
    }
    void TearDown() override
    {
        TKCObjLinker::ReleaseInstance();
        ItemTest::TearDown();
    }
    TKCObjLinker* Linker() { return TKCObjLinker::Instance(); }

    static TKCFindFunc FindIn(TKCItem* Root)
    {
        // Holds a bare pointer, so the root must outlive the function.
        return [Root](int32_t Code, bool Recursive) { return Root->FindByCode(Code, Recursive); };
    }

    void Read(TKCItem& Into, const TBytes& Bytes, bool KeepCode)
    {
        TKReadCursor c(Bytes.data(), Bytes.size());
        bool skipped = false;
        uint8_t kind = 0;
        Into.ReadRecord(c, true, true, true, skipped, kind, Linker(), KeepCode);
    }
};

TBytes Write(TKCItem& Item)
{
    uint16_t count = 0;
    // Sizing comes first because the cursor needs a buffer of the right length. The two calls take
    // their last flags in different order: filter and forced children are swapped.
    TBytes bytes(Item.GetRecordSize(true, true, false, 0, count));
    TKWriteCursor c(bytes.data(), bytes.size());
    Item.WriteRecord(c, true, true, 0, false);
    return bytes;
}

} // namespace

TEST_F(KCObjLinker, CopiesFollowReferencesHeldAsCodesAndInBlobs)
{
    auto box = NewItem<TRefBox>(nullptr, 1, "box");
    auto* r1 = static_cast<TRefItem*>(box->CreateChild(804, -1, false));
    auto* r2 = static_cast<TRefItem*>(box->CreateChild(804, -1, false));
    r1->SetNumber(0, 10);
    r2->SetNumber(0, 11);
    r1->CodeLink = 11;
    r1->SetRefs({11, 10, 999});
    r2->CodeLink = 500; // not in the copied subtree

    auto copy = NewItem<TRefBox>(nullptr, 100, "copy");
    Read(*copy, Write(*box), false);
    // The counts match the CodeLink of each child and the one list of references that is not
    // empty.
    ASSERT_EQ(Linker()->GetRelinks().size(), 2u);
    ASSERT_EQ(Linker()->GetBlobRefs().size(), 1u);
    Linker()->Resolve(copy.get(), FindIn(copy.get()));

    auto* c1 = static_cast<TRefItem*>(copy->GetItem(0));
    auto* c2 = static_cast<TRefItem*>(copy->GetItem(1));
    EXPECT_NE(c1->GetUniqueCode(), 10);
    EXPECT_EQ(c1->GetStoredCode(), 10);
    EXPECT_EQ(c1->CodeLink, c2->GetUniqueCode());
    // Of {11, 10, 999} the first two become the new codes of c2 and c1; 999 names nothing that was
    // copied and stays.
    EXPECT_EQ(c1->GetRefs(), (std::vector<int32_t>{c2->GetUniqueCode(), c1->GetUniqueCode(), 999}));
    EXPECT_EQ(c2->CodeLink, 500);
    EXPECT_TRUE(Linker()->GetRelinks().empty());
    EXPECT_TRUE(Linker()->GetBlobRefs().empty());

    // With the codes kept nothing needs moving: no relink is queued.
    auto kept = NewItem<TRefBox>(nullptr, 200, "kept");
    Read(*kept, Write(*box), true);
    EXPECT_TRUE(Linker()->GetRelinks().empty());
}

TEST_F(KCObjLinker, SetsLinksThroughTheFindFunction)
{
    auto root = NewRoot("root", 1);
    TTestItem* a = AddTestItem(root.get(), "a", 10);
    TTestItem* b = AddTestItem(root.get(), "b", 11);
    TKCItemState seen = 0;
    TKCFindFunc find = [&](int32_t Code, bool Recursive) {
        // The function runs in the middle of Resolve and so catches the reading bit that is gone
        // again afterwards.
        seen |= a->GetState();
        return root->FindByCode(Code, Recursive);
    };
    Linker()->AddLink(a, TTestItem::piLink, {}, 11);
    // Code 77 is unknown and leaves a null in its place, so b and a keep their positions in the
    // list.
    Linker()->AddLink(a, TTestItem::piList, {11, 77, 10}, -1);
    Linker()->Resolve(root.get(), find);
    EXPECT_EQ(a->Link, b);
    EXPECT_EQ(a->List, (TKCItemList{b, nullptr, a}));
    EXPECT_NE(seen & isReading, 0u);
    EXPECT_EQ(a->GetState() & isReading, 0u);

    // An unknown code leaves the link as it was; a code on a property that is no link is
    // not set.
    Linker()->AddLink(a, TTestItem::piLink, {}, 77);
    // Code 10 does exist here, so Number stays 0 because of the kind of property and not for lack
    // of an item.
    Linker()->AddLink(a, TTestItem::piNumber, {}, 10);
    Linker()->Resolve(root.get(), find);
    EXPECT_EQ(a->Link, b);
    EXPECT_EQ(a->Number, 0);
}

TEST_F(KCObjLinker, QueuesAndKeep)
{
    auto root = NewRoot("root", 1);
    TTestItem* a = AddTestItem(root.get(), "a", 10);
    TTestItem* b = AddTestItem(root.get(), "b", 11);

    // Without a find function the queues are only emptied.
    Linker()->AddLink(a, TTestItem::piLink, {}, 11);
    Linker()->Resolve(root.get(), nullptr);
    EXPECT_EQ(a->Link, nullptr);
    EXPECT_TRUE(Linker()->GetLinks().empty());

    // Kept queues are processed again by the next resolve.
    Linker()->SetKeep(true);
    Linker()->AddLink(a, TTestItem::piLink, {}, 11);
    Linker()->Resolve(root.get(), FindIn(root.get()));
    EXPECT_EQ(a->Link, b);
    // Cleared by hand, so that only replaying the first, kept entry can set it again.
    a->Link = nullptr;
    Linker()->AddLink(b, TTestItem::piLink, {}, 10);
    Linker()->Resolve(root.get(), FindIn(root.get()));
    EXPECT_EQ(a->Link, b);
    EXPECT_EQ(b->Link, a);
    EXPECT_EQ(Linker()->GetLinks().size(), 2u);
    Linker()->SetKeep(false);
    EXPECT_TRUE(Linker()->GetLinks().empty());
}

TEST_F(KCObjLinker, ReaderQueuesOnlyRealTargets)
{
    // A link of -1 and a list of length 0 are how unset properties are written; neither has an
    // item to look for.
    TBytes bytes = TRecordWriter(500, false)
                       .Entry("LNK", 4, 0, LE32(uint32_t(-1)))
                       .Entry("LST", 8, 0, LE16(0))
                       .Bytes();
    auto item = NewItem<TTestItem>(nullptr, 1, "");
    Read(*item, bytes, false);
    EXPECT_TRUE(Linker()->GetLinks().empty());
}
