/*
 * Checks a lookup table made of column items, and a container whose children are fixed by its
 * class. A table takes a key, finds a row through its first column and answers with that row's
 * line in another column, either by exact match or by range. Columns hold their lines as text, and
 * the row count is kept apart from them. Both kinds of container are also run through the binary
 * record format, written by the table itself or put together by hand, to check what reading
 * restores, ignores or leaves as it was.
 */
#include "itemframework/items/KCTable.h"

#include "ItemTestFixture.h"
#include "RecordTestItems.h"
#include "TestItems.h"
#include "itemframework/items/KCPersistentChildren.h"
#include "itemframework/records/KCRecord.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "platform/core/DateTime.h"
#include "tests/support/RecordWriter.h"

#include <gtest/gtest.h>

namespace {

TStringList Lines(std::initializer_list<const char*> Texts)
{
    TStringList list;
    for (const char* t : Texts)
        list.Add(t);
    return list;
}

// Asks the item for its record size first, then lets it write into a buffer of just that size. All
// must be the same in both calls, or size and content could disagree. The count that GetRecordSize
// fills in is not used here.
TBytes Write(TKCItem& Item, bool All)
{
    uint16_t count = 0;
    TBytes bytes(Item.GetRecordSize(All, true, false, 0, count));
    TKWriteCursor c(bytes.data(), bytes.size());
    Item.WriteRecord(c, All, true, 0, false);
    return bytes;
}

// Reads a record into an item that exists already, so the caller picks the class and creates the
// item first. The skipped flag and the kind are outputs that the tests drop.
void Read(TKCItem& Item, const TBytes& Bytes)
{
    TKReadCursor c(Bytes.data(), Bytes.size());
    bool skipped = false;
    uint8_t kind = 0;
    Item.ReadRecord(c, false, false, true, skipped, kind, nullptr, false);
}

class KCTable : public ItemTest {
protected:
    // Key column "key" with the lines 0, 10, 20 and value column "value" with a, b, c.
    std::unique_ptr<TKCTable> Table(uint16_t Rows = 3)
    {
        auto table = NewItem<TKCTable>(nullptr, 1, "Prices");
        auto* keys = static_cast<TKCTableColumn*>(table->CreateChild(120, -1, true));
        keys->SetName("key");
        keys->SetValues(Lines({"0", "10", "20"}));
        auto* values = static_cast<TKCTableColumn*>(table->CreateChild(120, -1, true));
        values->SetName("value");
        values->SetValues(Lines({"a", "b", "c"}));
        table->SetRowCount(Rows);
        return table;
    }
};

} // namespace

TEST_F(KCTable, RangedAndExactLookups)
{
    auto table = Table();
    struct Case {
        const char* Key;
        bool Ranged;
        const char* Result;
        bool Inexact;
    };
    // A ranged lookup takes the last row whose bound is not above the key: 15 lies between 10 and
    // 20, so it gives row 1, "b", marked inexact. A key below the first bound still gets row 0. An
    // exact lookup that misses gives an empty result and leaves inexact false.
    const Case cases[] = {
        {"15", true, "b", true},  {"10", true, "b", false}, {"25", true, "c", true},
        {"-5", true, "a", true},  {"0", true, "a", false},  {"10", false, "b", false},
        {"15", false, "", false}, {"x", true, "a", true}, // no number: below every bound
    };
    for (const Case& k : cases) {
        // Both outputs start with wrong values, so a Lookup that forgets to write one of them
        // fails the case.
        std::string result = "stale";
        bool inexact = !k.Inexact;
        // The column is named "value"; asking for "VALUE" shows that column names match whatever
        // their case.
        table->Lookup(k.Key, "VALUE", result, inexact, k.Ranged);
        EXPECT_EQ(result, k.Result) << k.Key << (k.Ranged ? " ranged" : " exact");
        EXPECT_EQ(inexact, k.Inexact) << k.Key << (k.Ranged ? " ranged" : " exact");
    }

    std::string result;
    bool inexact = false;
    // Columns and rows count from 0, so column 1 is "value". The LookupRow calls skip the key
    // search and take the row directly; row 3 is one past the end and gives an empty result.
    table->LookupInColumn("20", 1, result, inexact, false);
    EXPECT_EQ(result, "c");
    table->LookupRow(1, "value", result, inexact, false);
    EXPECT_EQ(result, "b");
    table->LookupRowInColumn(2, 1, result, inexact, false);
    EXPECT_EQ(result, "c");
    table->LookupRow(3, "value", result, inexact, false);
    EXPECT_EQ(result, "");
    table->Lookup("10", "no such column", result, inexact, false);
    EXPECT_EQ(result, "");
    // The table's own name is not one of its columns.
    table->Lookup("10", "Prices", result, inexact, false);
    EXPECT_EQ(result, "");
}

TEST_F(KCTable, EmptyTablesAndTextKeys)
{
    // The columns still hold three lines each, but the row count is 0. The search goes by the row
    // count, so even a key that stands in the column finds nothing.
    auto empty = Table(0);
    std::string result = "stale";
    bool inexact = false;
    empty->Lookup("10", "value", result, inexact, true);
    EXPECT_EQ(result, "");
    EXPECT_TRUE(inexact);

    // Ranged lookups over lines that are no numbers compare the lines as text.
    auto table = NewItem<TKCTable>(nullptr, 1, "t");
    auto* keys = static_cast<TKCTableColumn*>(table->CreateChild(120, -1, true));
    keys->SetValues(Lines({"def", "abc"}));
    auto* values = static_cast<TKCTableColumn*>(table->CreateChild(120, -1, true));
    values->SetName("v");
    values->SetValues(Lines({"first", "second"}));
    table->SetRowCount(2);
    // The key equals the second line but for its case, so row 1 answers although the lines are not
    // in ascending order.
    table->Lookup("ABC", "v", result, inexact, true);
    EXPECT_EQ(result, "second");
}

TEST_F(KCTable, DateKeys)
{
    auto table = NewItem<TKCTable>(nullptr, 1, "seasons");
    auto* keys = static_cast<TKCTableColumn*>(table->CreateChild(120, -1, true));
    keys->SetContainsDates(true);
    // The temporaries behind c_str() live until the whole statement ends, so the pointers stay
    // valid while Lines reads them. DateToStr makes both the lines and the keys, which keeps the
    // test free of any one date format.
    keys->SetValues(Lines(
        {DateToStr(EncodeDate(2024, 1, 1)).c_str(), DateToStr(EncodeDate(2024, 6, 1)).c_str()}));
    auto* values = static_cast<TKCTableColumn*>(table->CreateChild(120, -1, true));
    values->SetName("season");
    values->SetValues(Lines({"summer", "winter"}));
    table->SetRowCount(2);
    std::string result;
    bool inexact = false;
    // 15 March lies between the bounds 1 January and 1 June, so row 0 answers and the match is
    // inexact.
    table->Lookup(DateToStr(EncodeDate(2024, 3, 15)), "season", result, inexact, true);
    EXPECT_EQ(result, "summer");
    EXPECT_TRUE(inexact);
    table->Lookup(DateToStr(EncodeDate(2024, 6, 1)), "season", result, inexact, true);
    EXPECT_EQ(result, "winter");
    EXPECT_FALSE(inexact);
}

TEST_F(KCTable, ColumnValues)
{
    auto table = Table();
    auto* column = table->GetColumn(1);
    TNotifyLog log;
    log.Watch(column);

    // A pasted header line is dropped.
    column->SetName("price");
    // The first line is compared with the column's present name, ignoring case, so the name has to
    // be set before the values.
    column->SetValues(Lines({"Price", "1", "2"}));
    EXPECT_EQ(column->GetValues(), Lines({"1", "2"}));
    // Renaming the column may have been logged as well, so just the last entry is checked.
    EXPECT_EQ(log.Flags().back(), cfValue);

    log.Clear();
    column->SetValue(5, "x"); // beyond the row count
    column->SetValue(0, "1"); // unchanged
    EXPECT_TRUE(log.Flags().empty());
    // Row 2 is within the row count of 3 but has no line yet, so the list grows from two lines to
    // three.
    column->SetValue(2, "three");
    EXPECT_EQ(column->GetValues(), Lines({"1", "2", "three"}));
    EXPECT_EQ(log.Flags(), (std::vector<int32_t>{cfValue}));

    column->SetRanged(true);
    // In a ranged column GetValue answers with the line of the next row: row 0 gives "2", and row
    // 2, the last, has no successor and gives an empty text. GetLine still returns the row's own
    // line.
    EXPECT_EQ(column->GetValue(0), "2");
    EXPECT_EQ(column->GetValue(2), "");
    EXPECT_EQ(column->GetLine(2), "three");
    EXPECT_EQ(column->GetText(TKCTableColumn::piValues), "[Edit Column Values]");
    EXPECT_EQ(table->GetText(TKCTable::piTableValues), "[Edit Table Values]");
    EXPECT_TRUE(column->GetBool(TKCTableColumn::piRanged));

    // Lines beyond a lowered row count stay; only SetValue keeps to it.
    table->SetNumber(TKCTable::piRowCount, 1.4);
    EXPECT_EQ(table->RowCount(), 1);
    EXPECT_EQ(column->GetValues().Count(), 3);
    // The number is clamped to the largest unsigned 16-bit value instead of wrapping round.
    table->SetNumber(TKCTable::piRowCount, 1e9);
    EXPECT_EQ(table->RowCount(), 65535);
}

TEST_F(KCTable, RecordsKeepEveryLine)
{
    // A first value equal to the column's name is data once stored, not a header.
    auto table = Table();
    auto* column = table->GetColumn(1);
    column->SetName("a");
    // The list starts with "x" because SetValues would drop a leading "a" as a header. SetValue
    // then puts the "a" in place without that check.
    column->SetValues(Lines({"x", "a", "b"}));
    column->SetValue(0, "a");
    table->SetIndexed(true);
    TBytes bytes = Write(*table, false);

    // The copy starts without columns; reading the record has to create both of them.
    auto copy = NewItem<TKCTable>(nullptr, 2, "");
    Read(*copy, bytes);
    EXPECT_TRUE(copy->IsIndexed());
    EXPECT_EQ(copy->RowCount(), 3);
    ASSERT_EQ(copy->GetCount(), 2);
    EXPECT_EQ(copy->GetColumn(1)->GetValues(), Lines({"a", "a", "b"}));
    EXPECT_EQ(copy->GetColumn(0)->GetValues(), Lines({"0", "10", "20"}));
}

namespace {

// A container that makes one child for each class in its list when it is created, and keeps that
// set.
class TTestSettings : public TKCPersistentChildren {
    KC_ITEM_CLASS(TTestSettings)
    using TKCPersistentChildren::TKCPersistentChildren;
};

// The order here is the order of the children: the plain box gets index 0, the test item index 1.
constexpr const TKCClassInfo* SettingsChildren[] = {&TPlainBox::ClassInfo, &TTestItem::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TTestSettings, TKCPersistentChildren,
                     {.ClassCode = 820,
                      .DisplayName = "Test Settings",
                      .ChildClasses = SettingsChildren});

using KCPersistentChildren = ItemTest;

TEST_F(KCPersistentChildren, HoldsOneChildPerClass)
{
    // Raises the highest persistent code to 99, so that the two children get 100 and 101 whatever
    // ran before.
    TKUniqueIDManager::Instance()->RaisePersistent(99);
    auto settings = TTestSettings::ClassInfo.Create(nullptr, 1, "settings");
    auto* s = static_cast<TTestSettings*>(settings.get());
    ASSERT_EQ(s->GetCount(), 2);
    EXPECT_EQ(ChildNames(s), (std::vector<std::string>{"Plain Box", "Test Item"}));
    EXPECT_EQ(s->GetItem(0)->GetUniqueCode(), 100);
    EXPECT_EQ(s->GetItem(1)->GetUniqueCode(), 101);
    EXPECT_EQ(s->GetItem(0)->GetOwner(), s);
    EXPECT_TRUE(s->HasOption(ioNoExport));
    EXPECT_FALSE(s->GetState() & isConstructing);

    // Asking for a class that is present returns the existing child. Class 510 is not in the list,
    // so it gives null, and neither call changes the count.
    EXPECT_EQ(s->CreateChild(500, -1, true), s->GetItem(1));
    EXPECT_EQ(s->CreateChild(510, -1, true), nullptr);
    EXPECT_EQ(s->GetCount(), 2);
}

TEST_F(KCPersistentChildren, RecordsFillTheFixedChildren)
{
    auto settings = TTestSettings::ClassInfo.Create(nullptr, 1, "settings");
    auto* s = static_cast<TTestSettings*>(settings.get());
    auto* item = static_cast<TTestItem*>(s->GetItem(1));
    // Kept to show that the 777 in the record does not replace the code the child already has.
    const int32_t code = item->GetUniqueCode();
    // The test item's record comes before the box's, the reverse of the children's order, so
    // records must be matched by class and not by position. The folder record between them fits no
    // child and must be passed over without upsetting the one after it.
    TBytes bytes =
        TRecordWriter(820, true)
            .Child(TRecordWriter(500, false).Int32("U", 777).String("D", "Mine").Int32("NUM", 5))
            .Child(TRecordWriter(510, true).String("D", "a folder it does not take"))
            .Child(TRecordWriter(801, true).Child(TRecordWriter(800, false).String("D", "leaf")))
            .Bytes();
    Read(*s, bytes);
    ASSERT_EQ(s->GetCount(), 2);
    // The same object is filled in place, so pointers to a fixed child stay valid across a read.
    EXPECT_EQ(s->GetItem(1), item);
    EXPECT_EQ(item->GetUniqueCode(), code);
    EXPECT_EQ(item->GetName(), "Mine");
    EXPECT_EQ(item->Number, 5);
    auto* box = static_cast<TKC*>(s->GetItem(0));
    EXPECT_EQ(ChildNames(box), (std::vector<std::string>{"leaf"}));
    // A fixed child whose record holds no name keeps its own.
    EXPECT_EQ(box->GetName(), "Plain Box");

    // Clearing the content empties the child containers and keeps the children.
    s->ClearContent();
    EXPECT_EQ(s->GetCount(), 2);
    EXPECT_EQ(box->GetCount(), 0);
}
