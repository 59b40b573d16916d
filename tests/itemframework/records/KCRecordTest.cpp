/*
 * Pins down the byte format of item records and the rules for reading and writing them. The helper
 * Write sizes an item, fills a buffer and demands that it is used to the last byte; Read reports
 * what was skipped and how far the cursor went. Expected bytes are built separately with
 * TRecordWriter, in two flavours: file mode leaves out empty values, copy mode keeps them. Further
 * tests cover entries of other types than the class expects, records of foreign classes, damaged
 * bytes, limits on depth, counts and text length, and text in both UTF-8 and Windows-1252.
 */
#include "itemframework/records/KCRecord.h"

#include "ItemTestFixture.h"
#include "RecordTestItems.h"
#include "TestItems.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCException.h"
#include "itemframework/records/KCObjLinker.h"
#include "tests/support/RecordWriter.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <limits>

namespace {

// All selects copy mode, which also keeps empty values. Sizing comes first, and the check on the
// cursor shows that the size given and the bytes written agree exactly. The buffer starts as 0xCC,
// so a byte the writer jumped over turns up in a comparison instead of passing for a zero.
TBytes Write(TKCItem& Item, bool All, bool WithChildren = true, int32_t Filter = 0,
             bool ForceChildren = false)
{
    uint16_t count = 0;
    uint32_t size = Item.GetRecordSize(All, WithChildren, ForceChildren, Filter, count);
    TBytes bytes(size, 0xCC);
    TKWriteCursor c(bytes.data(), bytes.size());
    Item.WriteRecord(c, All, WithChildren, Filter, ForceChildren);
    EXPECT_EQ(c.Left(), 0u);
    return bytes;
}

// What a read reports. Kind starts at 0xFF, which is neither 0 for a leaf nor 1 for a container,
// so a value the reader did not set stands out.
struct TRead {
    bool Skipped = false;
    uint8_t Kind = 0xFF;
    size_t Consumed = 0;
};

// Consumed is the distance the cursor moved. It lets a test tell whether the reader stopped
// exactly at the end of the record, which matters when another record follows.
TRead Read(TKCItem& Item, const TBytes& Bytes, bool Force = false, bool ForceChildren = false,
           bool ReadChildren = true, TKCObjLinker* Linker = nullptr, bool KeepCode = false)
{
    TRead r;
    TKReadCursor c(Bytes.data(), Bytes.size());
    Item.ReadRecord(c, Force, ForceChildren, ReadChildren, r.Skipped, r.Kind, Linker, KeepCode);
    r.Consumed = size_t(c.P - Bytes.data());
    return r;
}

TBytes Extended(long double V)
{
    uint8_t b[10];
    PackExtended(V, b);
    return TBytes(b, b + 10);
}

// Class registry and linker are shared instances; releasing them at both ends keeps registered
// classes and queued links from reaching another test.
class KCRecord : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        TKCClassManager::ReleaseInstance();
        TKCObjLinker::ReleaseInstance();
    }
    void TearDown() override
    {
        TKCClassManager::ReleaseInstance();
        TKCObjLinker::ReleaseInstance();
        ItemTest::TearDown();
    }

    // A test item with a value in every property that files store.
    std::unique_ptr<TTestItem> Kiwi()
    {
        auto item = NewItem<TTestItem>(nullptr, 105, "Kiwi");
        item->Number = 7;
        item->Real = 2.5;
        item->Big = -3;
        item->YesNo = true;
        item->Color = 0x123456;
        // The fraction shows rounding at work: 44000.75 is stored as 44001, where cutting it off
        // would give 44000.
        item->DateValue = 44000.75;
        item->Flags = 2;
        item->Extended = 1.5L;
        return item;
    }
};

} // namespace

TEST_F(KCRecord, PlainLeafSizes)
{
    auto leaf = NewItem<TPlainLeaf>(nullptr, 9, "abc");
    TBytes bytes = Write(*leaf, false);
    EXPECT_EQ(bytes, TRecordWriter(800, false).Int32("U", 9).String("D", "abc").Bytes());
    // The 32 fixed bytes are a 12-byte header, 11 for the code entry (7 of tag and type, 4 of
    // value) and 9 for the name entry (7 and a 2-byte length). The text "abc" adds 3.
    EXPECT_EQ(bytes.size(), 32u + 3);

    // An empty name drops its entry in file mode: 12 + 11 = 23 bytes and one entry. Copy mode
    // keeps it, with the 9 bytes it takes without text.
    leaf->SetName("");
    uint16_t count = 0;
    EXPECT_EQ(leaf->GetRecordSize(false, true, false, 0, count), 23u);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(leaf->GetRecordSize(true, true, false, 0, count), 23u + 9);
    EXPECT_EQ(count, 2);

    // A container without children has its child count 0 on top.
    auto box = NewItem<TPlainBox>(nullptr, 9, "abc");
    EXPECT_EQ(Write(*box, false),
              TRecordWriter(801, true).Int32("U", 9).String("D", "abc").Bytes());
    EXPECT_EQ(box->GetRecordSize(false, true, false, 0, count), 32u + 3 + 2);
}

TEST_F(KCRecord, LeafInFileAndCopyMode)
{
    auto kiwi = Kiwi();
    auto expected = [](bool All) {
        TRecordWriter r(500, false);
        r.Int32("U", 105)
            .String("D", "Kiwi")
            .Int32("NUM", 7)
            .Double("R", 2.5)
            .Entry("BIG", 2, 4, LE64(uint64_t(-3)))
            .Bool("YN", true)
            .Int32("COL", 0x123456, 2, 13)
            .Int32("DT", 44001, 2, 14); // a date in the default width is a rounded integer
        // Empty values only go into copies: a link of -1, no lines, a blob of length 0, an empty
        // list and 0xFFFF for no class.
        if (All)
            r.Entry("LNK", 4, 0, LE32(uint32_t(-1)))
                .Entry("TXT", 6, 23, LE16(0))
                .Entry("BLB", 9, 28, LE32(0))
                .Entry("LST", 8, 0, LE16(0))
                .Entry("CLS", 5, 34, LE16(0xFFFF));
        // The false booleans TF and PB appear in both modes: false is a value, unlike an empty
        // text or list.
        r.Int32("FLG", 2, 7, 48)
            .Int32("Name Only", 2, 7, 35)
            .Bool("TF", false, 16)
            .Entry("EXT", 2, 10, Extended(1.5L))
            .Bool("PB", false, 0);
        return r.Bytes();
    };
    EXPECT_EQ(Write(*kiwi, false), expected(false));
    EXPECT_EQ(Write(*kiwi, true), expected(true));
}

TEST_F(KCRecord, ContainerInFileAndCopyMode)
{
    auto box = NewItem<TPlainBox>(nullptr, 200, "Box");
    box->CreateChild(800, -1, false)->SetName("a");
    box->GetItem(0)->SetNumber(0, 201);
    auto* inner = static_cast<TKC*>(box->CreateChild(801, -1, false));
    inner->SetName("inner");
    inner->SetNumber(0, 202);
    TKCItem* b = inner->CreateChild(800, -1, false);
    b->SetNumber(0, 203);
    b->SetName("");

    auto expected = [](bool All, bool WithChildren) {
        TRecordWriter b(800, false);
        b.Int32("U", 203);
        // The innermost leaf has an empty name, so its record shows that the mode reaches down
        // into nested records.
        if (All)
            b.String("D", "");
        TRecordWriter innerRecord(801, true);
        innerRecord.Int32("U", 202).String("D", "inner").Child(b);
        TRecordWriter root(801, true);
        root.Int32("U", 200).String("D", "Box");
        // Without children the record is still a container's and ends in a child count of 0.
        if (WithChildren)
            root.Child(TRecordWriter(800, false).Int32("U", 201).String("D", "a"))
                .Child(innerRecord);
        return root.Bytes();
    };
    EXPECT_EQ(Write(*box, false), expected(false, true));
    EXPECT_EQ(Write(*box, true), expected(true, true));
    EXPECT_EQ(Write(*box, true, false), expected(true, false));

    // A container that keeps its children out of its record writes them only when forced.
    auto loose = NewItem<TLooseBox>(nullptr, 300, "L");
    TKCItem* looseChild = loose->CreateChild(800, -1, false);
    looseChild->SetNumber(0, 301);
    looseChild->SetName("");
    TRecordWriter bare(802, true);
    bare.Int32("U", 300).String("D", "L");
    EXPECT_EQ(Write(*loose, false), bare.Bytes());
    TRecordWriter forced(802, true);
    forced.Int32("U", 300).String("D", "L").Child(TRecordWriter(800, false).Int32("U", 301));
    EXPECT_EQ(Write(*loose, false, true, 0, true), forced.Bytes());
}

TEST_F(KCRecord, NullValuesStayOutOfFilesOnly)
{
    auto item = NewItem<TNullItem>(nullptr, 4, "n");
    TRecordWriter file(803, false);
    file.Int32("U", 4).String("D", "n");
    EXPECT_EQ(Write(*item, false), file.Bytes());
    TRecordWriter copy(803, false);
    // -1 is the null value of N here: it is dropped from the file like an empty name, and kept in
    // the copy.
    copy.Int32("U", 4).String("D", "n").Int32("N", -1);
    EXPECT_EQ(Write(*item, true), copy.Bytes());
}

TEST_F(KCRecord, FiltersLeavePropertiesOut)
{
    auto item = NewItem<TRefItem>(nullptr, 4, "r");
    item->TextLink = "there";
    TRecordWriter all(804, false);
    all.Int32("U", 4).String("D", "r").Entry("LC", 4, 36, LE32(uint32_t(-1)));
    // Taken before LT is added, so filtered lacks just that entry.
    TRecordWriter filtered = all;
    all.Entry("LT", 4, 37, BufString("there"));
    // Links held as codes and texts are written even when empty.
    EXPECT_EQ(Write(*item, false), all.Bytes());
    // Filter 7 drops the text link but not the link held as a code.
    EXPECT_EQ(Write(*item, false, true, 7), filtered.Bytes());
}

TEST_F(KCRecord, ReadingRestoresEveryProperty)
{
    TKCClassManager::Instance()->RegisterClass(&TTestSub::ClassInfo, 0);
    auto root = NewRoot("Root", 1);
    TTestItem* a = AddTestItem(root.get(), "A", 10);
    TTestItem* b = AddTestItem(root.get(), "B", 11);
    a->Number = -42;
    // Neither 0.1 nor 1/3 has an exact binary form, so comparing for equality shows that all bits
    // survive. Big needs more than 32 bits, and Color has its top bit set, which would betray a
    // value cut short or widened with the wrong sign.
    a->Real = 0.1;
    a->Big = 1234567890123;
    a->YesNo = true;
    a->TrueFalse = true;
    a->PlainBool = true;
    a->Color = 0x80000010;
    a->Extended = 1.0L / 3;
    a->Flags = 5;
    a->Link = b;
    a->Lines.Add("first");
    a->Lines.Add("");
    a->Blob = {1, 2, 3, 0, 255};
    a->List = {b, nullptr, a};
    a->Cls = &TTestSub::ClassInfo;

    for (bool keepCode : {false, true}) {
        SCOPED_TRACE(keepCode ? "codes kept" : "fresh codes");
        TBytes bytes = Write(*root, true);
        auto copy = NewRoot("Copy", 50);
        TKCObjLinker* linker = TKCObjLinker::Instance();
        // Both passes share the one linker, so entries left from the pass before would be resolved
        // against this copy.
        linker->ClearQueues();
        TRead r = Read(*copy, bytes, false, false, true, linker, keepCode);
        EXPECT_FALSE(r.Skipped);
        EXPECT_EQ(r.Consumed, bytes.size());
        // Links wait until the whole tree is read, because a links to b, which comes after it in
        // the record.
        linker->Resolve(copy.get(), [&](int32_t Code, bool Recursive) {
            return copy->FindByCode(Code, Recursive);
        });

        EXPECT_EQ(copy->GetName(), "Root");
        EXPECT_EQ(copy->GetStoredCode(), 1);
        // The stored code is the one in the record in either case; only with kept codes does it
        // become the item's own code too, replacing 50.
        EXPECT_EQ(copy->GetUniqueCode(), keepCode ? 1 : 50);
        ASSERT_EQ(copy->GetCount(), 2);
        auto* a2 = static_cast<TTestItem*>(copy->GetItem(0));
        auto* b2 = static_cast<TTestItem*>(copy->GetItem(1));
        EXPECT_EQ(a2->GetStoredCode(), 10);
        if (keepCode) {
            EXPECT_EQ(a2->GetUniqueCode(), 10);
            EXPECT_EQ(a2->Link, b2);
            EXPECT_EQ(a2->List, (TKCItemList{b2, nullptr, a2}));
        } else {
            EXPECT_NE(a2->GetUniqueCode(), 10);
            // Fresh codes: the links stored as the old codes find nothing in the copy.
            EXPECT_EQ(a2->Link, nullptr);
        }
        EXPECT_EQ(a2->GetName(), "A");
        EXPECT_EQ(a2->Number, -42);
        EXPECT_EQ(a2->Real, 0.1);
        EXPECT_EQ(a2->Big, 1234567890123);
        EXPECT_TRUE(a2->YesNo);
        EXPECT_TRUE(a2->TrueFalse);
        EXPECT_TRUE(a2->PlainBool);
        EXPECT_EQ(uint32_t(a2->Color), 0x80000010u);
        EXPECT_EQ(a2->Extended, 1.0L / 3);
        EXPECT_EQ(a2->Flags, 5);
        EXPECT_EQ(a2->Lines, a->Lines);
        EXPECT_EQ(a2->Blob, a->Blob);
        EXPECT_EQ(a2->Cls, &TTestSub::ClassInfo);
    }
}

TEST_F(KCRecord, KeptCodesRaiseTheCounter)
{
    TKUniqueIDManager::Instance()->RaisePersistent(40); // the counter stands at 41
    auto leaf = NewItem<TPlainLeaf>(nullptr, 41, "x");
    TBytes bytes = Write(*leaf, false);
    auto into = NewItem<TPlainLeaf>(nullptr, 7, "");
    // Code 41 is just what the counter would hand out next. Keeping it must push the counter to
    // 42, or the next new item would get the same code.
    Read(*into, bytes, false, false, true, nullptr, true);
    EXPECT_EQ(into->GetUniqueCode(), 41);
    EXPECT_EQ(TKUniqueIDManager::Instance()->NextPersistentCode(), 42);

    auto other = NewItem<TPlainLeaf>(nullptr, 7, "");
    Read(*other, bytes);
    EXPECT_EQ(other->GetUniqueCode(), 7);
    EXPECT_EQ(other->GetStoredCode(), 41);
}

TEST_F(KCRecord, StateBitsDuringCodecWork)
{
    auto probe = NewItem<TStateProbe>(nullptr, 1, "p");
    TBytes bytes = Write(*probe, true);
    // The probe notes its own state bits while it is being written or read; the codec has to set
    // the bit for that time and then restore what was there.
    EXPECT_EQ(probe->SeenWriting, isWriting);
    EXPECT_EQ(probe->GetState() & isWriting, 0u);
    Read(*probe, bytes);
    EXPECT_EQ(probe->SeenReading, isReading);
    EXPECT_EQ(probe->GetState() & isReading, 0u);
    // A bit that was set before stays set.
    probe->IncludeState(isReading);
    // Otherwise a read nested in another one would end the outer one's reading state.
    Read(*probe, bytes);
    EXPECT_NE(probe->GetState() & isReading, 0u);
}

TEST_F(KCRecord, WritingChecksTheSizeItWasGiven)
{
    auto probe = NewItem<TStateProbe>(nullptr, 1, "p");
    uint16_t count = 0;
    // Changed after the caller sized it: the record follows the item as it is now.
    probe->GetRecordSize(false, true, false, 0, count);
    probe->Probe = "longer";
    TBytes bytes(200, 0);
    TKWriteCursor c(bytes.data(), bytes.size());
    probe->WriteRecord(c, false, true, 0, false);
    bytes.resize(size_t(c.P - bytes.data()));
    auto copy = NewItem<TStateProbe>(nullptr, 2, "");
    EXPECT_EQ(Read(*copy, bytes).Consumed, bytes.size());
    EXPECT_EQ(copy->Probe, "longer");

    // Changing while it is written, sized first or not, is refused.
    probe->Grows = true;
    // Grows makes the value change during the writing itself, so a size taken a moment before
    // cannot hold and the bytes would be wrong.
    for (bool sizedFirst : {true, false}) {
        if (sizedFirst)
            probe->GetRecordSize(false, true, false, 0, count);
        TBytes big(200, 0);
        TKWriteCursor w(big.data(), big.size());
        try {
            probe->WriteRecord(w, false, true, 0, false);
            ADD_FAILURE() << "no error, sized first: " << sizedFirst;
        } catch (const TKCException& e) {
            EXPECT_NE(std::string(e.what()).find("changed while its record was written"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST_F(KCRecord, ToleratesOtherVersionsOfAClass)
{
    // Unknown tags, types beyond 9, other numeric widths, a number for a text, a text for a
    // number, a link of another subtype and a byte 2 for a boolean.
    TBytes bytes = TRecordWriter(500, false)
                       .String("ZZ", "from a newer version")
                       .Entry("NEW", 12, 0)
                       .Double("NUM", 6.5)
                       .Entry("BIG", 2, 1, {0xFE})
                       .Entry("R", 2, 10, Extended(0.25L))
                       .Double("D", 12.5)
                       .String("COL", "not a number")
                       .Entry("LNK", 4, 36, LE32(11))
                       .Entry("YN", 3, 15, {2})
                       .Int32("FLG", 3, 2) // a number where a list index is kept
                       .Bool("TF", true, 16)
                       .Bytes();
    // Set beforehand, so that an entry that was ignored can be told from one that reset the
    // property.
    auto item = NewItem<TTestItem>(nullptr, 5, "old");
    item->YesNo = true;
    item->Color = 99;
    item->Flags = 8;
    TKCObjLinker* linker = TKCObjLinker::Instance();
    TRead r = Read(*item, bytes, false, false, true, linker);
    EXPECT_EQ(r.Consumed, bytes.size());
    // 6.5 goes into an integer as 6, the single byte 0xFE is read with its sign as -2, and the
    // number 12.5 becomes a name with two decimals.
    EXPECT_EQ(item->Number, 6);
    EXPECT_EQ(item->Big, -2);
    EXPECT_EQ(item->Real, 0.25);
    EXPECT_EQ(item->GetName(), "12.50");
    EXPECT_EQ(item->Color, 99);
    EXPECT_TRUE(linker->GetLinks().empty());
    // A boolean byte of 2 counts as false; being nonzero is not enough to make it true.
    EXPECT_FALSE(item->YesNo);
    EXPECT_EQ(item->Flags, 8);
    // TF is the last entry; that it arrives shows the reader kept in step through everything
    // before it.
    EXPECT_TRUE(item->TrueFalse);
}

TEST_F(KCRecord, TypesAboveNineCarryNoValue)
{
    // The low byte of the type word is the type: $0082 is type $82, with no value behind it,
    // and $0102 is a number.
    TBytes bytes = TRecordWriter(807, false)
                       .Int32("U", 4)
                       .Entry("HI", 0x0082, 3)
                       .Entry("OLD", 0x00FF, 3)
                       .Entry("N", 0x0102, 3, LE32(7))
                       .Bytes();
    auto item = NewItem<THighTypeItem>(nullptr, 1, "");
    TRead r = Read(*item, bytes);
    // Had the reader taken value bytes for HI or OLD, it would have run into the entry of N and
    // lost the 7.
    EXPECT_EQ(r.Consumed, bytes.size());
    EXPECT_EQ(item->Value, 7);
    EXPECT_EQ(item->HighReads, 0);

    // Files leave such a property out; copies keep its entry, still without a value.
    item->Value = 5;
    EXPECT_EQ(Write(*item, false), TRecordWriter(807, false).Int32("U", 1).Int32("N", 5).Bytes());
    EXPECT_EQ(Write(*item, true), TRecordWriter(807, false)
                                      .Int32("U", 1)
                                      .String("D", "")
                                      .Entry("HI", 0x82, 3)
                                      .Int32("N", 5)
                                      .Bytes());
    EXPECT_EQ(item->HighReads, 0);
    auto copy = NewItem<THighTypeItem>(nullptr, 2, "");
    r = Read(*copy, Write(*item, true), true);
    EXPECT_EQ(copy->Value, 5);
}

TEST_F(KCRecord, RecordsOfOtherClassesAreSkippedBySize)
{
    TBytes leafRecord = TRecordWriter(800, false).Int32("U", 3).String("D", "leaf").Bytes();
    TBytes boxRecord = TRecordWriter(801, true)
                           .Int32("U", 4)
                           .Child(TRecordWriter(800, false).Int32("U", 5))
                           .Bytes();
    for (const TBytes& record : {leafRecord, boxRecord}) {
        // The extra 0xAB stands for whatever follows in a stream: a skipped record must leave the
        // cursor right on it.
        TBytes stream = Concat({record, {0xAB}});
        auto item = NewItem<TTestItem>(nullptr, 1, "mine");
        TRead r = Read(*item, stream);
        EXPECT_TRUE(r.Skipped);
        // The kind byte is reported even for a skipped record, so the caller can tell a leaf from
        // a container.
        EXPECT_EQ(r.Kind, record[0]);
        EXPECT_EQ(r.Consumed, record.size());
        EXPECT_EQ(item->GetName(), "mine");
    }

    // Forced, a leaf takes the entries of a container's record and passes over its children.
    auto leaf = NewItem<TPlainLeaf>(nullptr, 1, "");
    TRead r = Read(*leaf, boxRecord, true);
    EXPECT_FALSE(r.Skipped);
    EXPECT_EQ(r.Consumed, boxRecord.size());
    EXPECT_EQ(leaf->GetStoredCode(), 4);
}

TEST_F(KCRecord, ChildrenOfClassesNotAllowedAreSkipped)
{
    TBytes bytes = TRecordWriter(801, true)
                       .String("D", "box")
                       .Child(TRecordWriter(800, false).String("D", "one"))
                       .Child(TRecordWriter(510, true).String("D", "foreign folder"))
                       .Child(TRecordWriter(999, false).String("D", "unknown"))
                       .Child(TRecordWriter(801, true)
                                  .String("D", "inner")
                                  .Child(TRecordWriter(500, false).String("D", "two")))
                       .Bytes();
    auto box = NewItem<TPlainBox>(nullptr, 1, "");
    TRead r = Read(*box, bytes);
    EXPECT_EQ(r.Consumed, bytes.size());
    EXPECT_EQ(ChildNames(box.get()), (std::vector<std::string>{"one", "inner"}));
    EXPECT_EQ(ChildNames(static_cast<TKC*>(box->GetItem(1))), (std::vector<std::string>{"two"}));
    // Shared out-values hold those of the last child read.
    EXPECT_FALSE(r.Skipped);
    // The outer record is a container of kind 1; the 0 comes from the leaf "two", nested in the
    // last child.
    EXPECT_EQ(r.Kind, 0);

    // Without reading children the cursor stops on the child count.
    auto other = NewItem<TPlainBox>(nullptr, 1, "");
    TRead entriesOnly = Read(*other, bytes, false, true, false);
    EXPECT_EQ(other->GetCount(), 0);
    // 12 bytes of header and 12 of the name entry, whose last 5 are the length and "box": the
    // cursor stops at 24. The count found there is 4, since it includes the two children a full
    // read would skip.
    EXPECT_EQ(entriesOnly.Consumed, 12u + 2 + 1 + 4 + 5);
    EXPECT_EQ(bytes[entriesOnly.Consumed], 4); // the child count

    // Children are appended to those there are.
    Read(*box, bytes);
    EXPECT_EQ(box->GetCount(), 4);
}

// A file leaves an empty name out. A child read from it has no name then, not the one a child
// the user adds gets; the records are those every earlier file holds.
TEST_F(KCRecord, ChildrenWhoseRecordsHoldNoNameReadWithNone)
{
    // A leaf and a box without names (the box holding another), and a leaf with one.
    const TBytes file =
        TRecordWriter(801, true)
            .Int32("U", 1)
            .String("D", "Box")
            .Child(TRecordWriter(800, false).Int32("U", 2))
            .Child(TRecordWriter(800, false).Int32("U", 3).String("D", "named"))
            .Child(TRecordWriter(801, true)
                       .Int32("U", 4)
                       .Child(TRecordWriter(800, false).Int32("U", 5)))
            .Bytes();
    for (bool keepCode : {false, true}) {
        SCOPED_TRACE(keepCode ? "codes kept" : "fresh codes");
        auto box = NewItem<TPlainBox>(nullptr, 1, "");
        TRead r = Read(*box, file, false, false, true, nullptr, keepCode);
        EXPECT_EQ(r.Consumed, file.size());
        EXPECT_EQ(box->GetName(), "Box");
        EXPECT_EQ(ChildNames(box.get()), (std::vector<std::string>{"", "named", ""}));
        ASSERT_EQ(box->GetCount(), 3);
        EXPECT_EQ(ChildNames(box->GetItem(2)->AsContainer()), (std::vector<std::string>{""}));
        // Saved again, the tree gives the same bytes.
        if (keepCode) {
            // Only kept codes can reproduce the file, since fresh ones would change the U entries.
            EXPECT_EQ(Write(*box, false), file);
        }
        // A child added after the read is named for its class, as ever.
        EXPECT_EQ(box->AddChild(800)->GetName(), "New Plain Leaf");
        EXPECT_EQ(box->GetItem(2)->AsContainer()->AddChild(801)->GetName(), "New Plain Box");
    }
}

TEST_F(KCRecord, ReservedHeaderBytesAreIgnored)
{
    TBytes bytes = TRecordWriter(800, false).String("D", "r").Bytes();
    // Byte 0 is the kind, 2 and 3 the class code, 4 to 7 the size, 8 and 9 the entry count. Bytes
    // 1, 10 and 11 carry nothing, and a reader that gave them meaning would trip over these
    // values.
    bytes[1] = 0x77;
    bytes[10] = 0x55;
    bytes[11] = 0x66;
    auto leaf = NewItem<TPlainLeaf>(nullptr, 1, "");
    Read(*leaf, bytes);
    EXPECT_EQ(leaf->GetName(), "r");
}

TEST_F(KCRecord, DamagedRecordsRaiseAndChangeNothing)
{
    // Has a code, a name, a leaf child and a child with lines, so that cuts fall into headers,
    // entries, counts and nested texts alike.
    TRecordWriter good(801, true);
    good.Int32("U", 3)
        .String("D", "box")
        .Child(TRecordWriter(800, false).String("D", "leaf"))
        .Child(TRecordWriter(500, false).Entry("TXT", 6, 23, Concat({LE16(1), BufString("x")})));
    const TBytes bytes = good.Bytes();

    auto expectDamaged = [](const TBytes& Bytes, const std::string& Why) {
        // Starts with a name and no children, so a partial read would show. The name entry comes
        // early in the record, yet a cut in the last child must still leave "untouched" in place:
        // nothing of a damaged record may remain applied.
        auto box = NewItem<TPlainBox>(nullptr, 1, "untouched");
        try {
            Read(*box, Bytes);
            ADD_FAILURE() << Why << ": no error";
        } catch (const TKCException& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Damaged item record", 0), 0u)
                << Why << ": " << e.what();
        }
        EXPECT_EQ(box->GetName(), "untouched") << Why;
        EXPECT_EQ(box->GetCount(), 0) << Why;
    };

    // Every truncation of the record, with its size field as written.
    for (size_t n = 0; n < bytes.size(); ++n)
        expectDamaged(TBytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)),
                      "cut to " + std::to_string(n) + " bytes");

    // Every truncation with the size field telling the truth about the bytes there.
    for (size_t n = 12; n < bytes.size(); ++n) {
        // A size that matches the bytes gets past the check of the total length, so the damage has
        // to be found in the entries and children themselves. Below 12 bytes there is no complete
        // header to patch.
        TBytes cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        TBytes size = LE32(uint32_t(n));
        std::copy(size.begin(), size.end(), cut.begin() + 4);
        expectDamaged(cut, "shortened to " + std::to_string(n) + " bytes");
    }

    struct Case {
        const char* Why;
        TBytes Bytes;
    };
    TRecordWriter tiny(800, false);
    tiny.SizeOverride = 11;
    TRecordWriter tooManyEntries(800, false);
    tooManyEntries.String("D", "x").PropCountOverride = 3;
    TRecordWriter tooManyChildren(801, true);
    tooManyChildren.Child(TRecordWriter(800, false)).ChildCountOverride = 2;
    TRecordWriter badCode(800, false);
    badCode.Double("U", 1e20);
    TRecordWriter nanCode(800, false);
    // Comparisons with NaN are false, so a range check that only asks for too small or too large
    // would let it through to the integer conversion.
    nanCode.Double("U", std::numeric_limits<double>::quiet_NaN());
    // A length this close to 2^32 would wrap around when added to a 32-bit position and then seem
    // to fit.
    TBytes hugeBlob =
        TRecordWriter(500, false).Entry("BLB", 9, 28, Concat({LE32(0xFFFFFFF0u), {1, 2}})).Bytes();
    TBytes longList =
        TRecordWriter(500, false).Entry("LST", 8, 0, Concat({LE16(3), LE32(1)})).Bytes();
    TBytes longString =
        TRecordWriter(800, false).Entry("D", 1, 18, Concat({LE16(50), {'a'}})).Bytes();
    // Of these records only the one with too many children has the box's class 801. The others
    // would be skipped if they were intact, so the errors show that skipping does not spare a
    // record the check.
    const Case cases[] = {
        {"a size below the header", tiny.Bytes()},
        {"more entries than there are", tooManyEntries.Bytes()},
        {"more children than there are", tooManyChildren.Bytes()},
        {"a unique code beyond 32 bits", badCode.Bytes()},
        {"a unique code that is no number", nanCode.Bytes()},
        {"a blob longer than the record", hugeBlob},
        {"an item list longer than the record", longList},
        {"a string longer than the record", longString},
    };
    for (const Case& k : cases)
        expectDamaged(k.Bytes, k.Why);

    // A child whose size runs past its parent's record.
    TBytes overrun = bytes;
    // 12 header + 11 code + 12 name + 2 child count lead to the first child, and 4 more to its
    // size. The size goes from 25 to 255, far past the end of the 88-byte parent.
    overrun[12 + 11 + 12 + 2 + 4] = 0xFF;
    expectDamaged(overrun, "a child size beyond its parent");
}

TEST_F(KCRecord, NestingIsBounded)
{
    // One level too deep to read: refused before it can exhaust the stack.
    TBytes deep = TRecordWriter(800, false).Bytes();
    // Each pass wraps the record in a container of 14 bytes, header and child count, with no
    // entries and one child. With the leaf inside that makes MaxRecordDepth + 1 levels.
    for (int i = 0; i < MaxRecordDepth; ++i)
        deep = Concat(
            {{1, 0}, LE16(801), LE32(uint32_t(14 + deep.size())), LE16(0), LE16(0), LE16(1), deep});
    auto box = NewItem<TPlainBox>(nullptr, 1, "");
    EXPECT_THROW(Read(*box, deep), TKCException);
    EXPECT_EQ(box->GetCount(), 0);

    // The deepest tree that may be stored writes and reads back.
    auto root = NewItem<TPlainBox>(nullptr, 1, "");
    TKC* level = root.get();
    // The root is the first level, so the loop adds MaxRecordDepth - 1 boxes and CountDescendants
    // finds as many.
    for (int i = 1; i < MaxRecordDepth; ++i)
        level = static_cast<TKC*>(level->CreateChild(801, -1, true));
    TBytes bytes = Write(*root, false);
    auto copy = NewItem<TPlainBox>(nullptr, 1, "");
    Read(*copy, bytes);
    EXPECT_EQ(copy->CountDescendants(nullptr), MaxRecordDepth - 1);
    // One more level is refused on writing, so no file is made that could not be read.
    level->CreateChild(800, -1, true);
    uint16_t count = 0;
    EXPECT_THROW(root->GetRecordSize(false, true, false, 0, count), TKCException);
}

TEST_F(KCRecord, CountsBeyondSixteenBitsAreRefused)
{
    auto item = NewItem<TTestItem>(nullptr, 1, "many lines");
    // 65536 is one more than a 16-bit count can hold; cut to 16 bits it would read as 0. After one
    // deletion 65535 still fits.
    for (int i = 0; i < 65536; ++i)
        item->Lines.Add("");
    uint16_t count = 0;
    EXPECT_THROW(item->GetRecordSize(false, true, false, 0, count), TKCException);
    item->Lines.Delete(0);
    EXPECT_NO_THROW(item->GetRecordSize(false, true, false, 0, count));

    auto box = NewItem<TPlainBox>(nullptr, 1, "many children");
    for (int i = 0; i < 65536; ++i)
        box->CreateChild(800, -1, false);
    EXPECT_THROW(box->GetRecordSize(false, true, false, 0, count), TKCException);
    // Without its children the record is fine.
    EXPECT_NO_THROW(box->GetRecordSize(false, false, false, 0, count));
}

TEST_F(KCRecord, TextKeepsEveryCharacter)
{
    // Ōtaki, Whangārei, Taupō and Tokyo in UTF-8; the record lengths are byte counts.
    const std::string name = "\xC5\x8Ctaki";
    auto item = NewItem<TTestItem>(nullptr, 105, name);
    item->Lines.Add("Whang\xC4\x81rei");
    item->Lines.Add("\xE6\x9D\xB1\xE4\xBA\xAC");
    item->Lines.Add("Taup\xC5\x8D");
    const TBytes bytes = Write(*item, false);
    const TBytes stored = BufString(name);
    EXPECT_EQ(stored[0], 6); // six bytes for five characters
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end()), bytes.end());

    auto copy = NewItem<TTestItem>(nullptr, 106, "");
    EXPECT_EQ(Read(*copy, bytes).Consumed, bytes.size());
    EXPECT_EQ(copy->GetName(), name);
    EXPECT_EQ(copy->Lines, item->Lines);
}

TEST_F(KCRecord, OldWindows1252TextReadsAsItsCharacters)
{
    // An older file: "Café “Ngā”" as Windows-1252 could not hold the macron, so "Nga".
    TBytes lines = LE16(2);
    for (const std::string& s : {std::string("M\xE2ori \x96 1995"), std::string("plain")}) {
        const TBytes b = BufString(s);
        lines.insert(lines.end(), b.begin(), b.end());
    }
    // 0xE9 followed by a space is not valid UTF-8, and neither are 0x93 and 0x94 on their own, so
    // the name has to be read as Windows-1252.
    const TBytes bytes = TRecordWriter(500, false)
                             .String("D", "Caf\xE9 \x93Nga\x94")
                             .Entry("TXT", 6, 23, lines)
                             .Bytes();
    auto item = NewItem<TTestItem>(nullptr, 5, "");
    EXPECT_EQ(Read(*item, bytes).Consumed, bytes.size());
    EXPECT_EQ(item->GetName(), "Caf\xC3\xA9 \xE2\x80\x9CNga\xE2\x80\x9D");
    ASSERT_EQ(item->Lines.Count(), 2);
    // 0xE2 could open a three-byte UTF-8 sequence, but an o follows; it becomes â, and 0x96 an en
    // dash.
    EXPECT_EQ(item->Lines[0], "M\xC3\xA2ori \xE2\x80\x93 1995");
    EXPECT_EQ(item->Lines[1], "plain");
}

namespace {

std::string Repeat(const std::string& S, size_t N)
{
    std::string out;
    for (size_t i = 0; i < N; ++i)
        out += S;
    return out;
}

// An older file's line of 40000 accented characters is 80000 bytes once read as UTF-8, more
// than a length word holds: the file must still save, and read back whole.
TEST_F(KCRecord, LongOldTextReadChangedAndWrittenReadsBackWhole)
{
    const std::string name1252 = Repeat("\xE9", 40000);
    TBytes lines = LE16(2);
    for (const std::string& s : {Repeat("\x93Ng\xE2\x94 ", 9000), std::string("plain")}) {
        const TBytes b = BufString(s);
        lines.insert(lines.end(), b.begin(), b.end());
    }
    const TBytes old = TRecordWriter(500, false)
                           .String("D", name1252)
                           .Entry("TXT", 6, 23, lines)
                           .Int32("NUM", 3)
                           .Bytes();
    auto item = NewItem<TTestItem>(nullptr, 5, "");
    Read(*item, old);
    const std::string name = Repeat("\xC3\xA9", 40000);
    ASSERT_EQ(item->GetName(), name);
    ASSERT_EQ(item->Lines.Count(), 2);
    // The six stored bytes become eleven: three for each quote, two for â and one each for N, g
    // and the space.
    ASSERT_EQ(item->Lines[0].size(), 9000u * 11);

    // Changed as a user would: another property, a character more on the long line.
    item->Number = 4;
    const std::string line = item->Lines[0] + "x";
    item->Lines.SetString(0, line);
    // The line now has 99001 bytes in UTF-8, too many for a length word, but 54001 in
    // Windows-1252, one for each character. It can be saved because every character in it has such
    // a one-byte form.
    const TBytes bytes = Write(*item, false);
    auto copy = NewItem<TTestItem>(nullptr, 6, "");
    EXPECT_EQ(Read(*copy, bytes).Consumed, bytes.size());
    EXPECT_EQ(copy->GetName(), name);
    ASSERT_EQ(copy->Lines.Count(), 2);
    EXPECT_EQ(copy->Lines[0], line);
    EXPECT_EQ(copy->Lines[1], "plain");
    EXPECT_EQ(copy->Number, 4);
    // Copies keep it too.
    const TBytes all = Write(*item, true);
    auto second = NewItem<TTestItem>(nullptr, 7, "");
    Read(*second, all);
    EXPECT_EQ(second->GetName(), name);
}

TEST_F(KCRecord, TextNoRecordCanHoldIsRefusedByName)
{
    // Macrons are not in Windows-1252: 40000 of them cannot be stored in any form.
    auto item = NewItem<TTestItem>(nullptr, 5, "Whanganui");
    item->Lines.Add(Repeat("\xC4\x81", 40000));
    uint16_t count = 0;
    try {
        item->GetRecordSize(false, true, false, 0, count);
        ADD_FAILURE() << "sized a record that cannot be written";
    } catch (const TKCException& e) {
        // The message has to name the property, so that the text at fault can be found among many.
        EXPECT_NE(std::string(e.what()).find("\"Lines\""), std::string::npos) << e.what();
    }
}

} // namespace
