/*
 * Checks how property values turn into display text and how two items are ordered by one property.
 * The tests write the fields of an item directly and then read through GetText,
 * FormatPropertyValue or CompareItemsByProperty, so storing and showing are kept apart. Two small
 * item classes supply what the shared test items lack: a text property at index 2 and a
 * whole-number property that can hold any real. Since formatting depends on the global
 * FormatSettings(), the fixture fixes the separator and date format before each test and restores
 * them afterwards.
 */
#include "ItemTestFixture.h"
#include "TestItems.h"

#include "itemframework/items/KCPropText.h"
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>
#include <limits>
#include <utility>

namespace {

// Property 2 is text here, a number in the test item.
class TTextAtTwo : public TKCItem {
    KC_ITEM_CLASS(TTextAtTwo)
    using TKCItem::TKCItem;
    // Index 2 is the first index after the two of the base item, and therefore the one row of
    // TextAtTwoProps. Other indexes must go on to the base class, or the code and name would lose
    // their text.
    std::string GetText(int32_t Index) override
    {
        return Index == 2 ? "t" : TKCItem::GetText(Index);
    }
};
constexpr TKCPropInfo TextAtTwoProps[] = {{"T", "Text", ptString, psPlainText, 0}};

// A whole-number property whose value can be any real.
class TWholeOfReal : public TKCItem {
    KC_ITEM_CLASS(TWholeOfReal)
    using TKCItem::TKCItem;
    // GetText is not overridden, so the base class formats the number and reaches Value through
    // this virtual call.
    long double GetNumber(int32_t Index) override
    {
        return Index == TKCItem::PropEnd ? Value : TKCItem::GetNumber(Index);
    }
    // Public so that a test can put in halves, huge values and NaN without a setter that might
    // round them first.
    long double Value = 0;
};
// Declared as psInt32 although Value is a long double: the declared subtype makes the text come
// out whole, and the rounding is left to the formatting code.
constexpr TKCPropInfo WholeOfRealProps[] = {{"W", "Whole", ptNumber, psInt32, 0}};

} // namespace

// The definitions stand outside the unnamed namespace but can still name the classes and tables
// inside it, as both are in the same source file. The tables have to come first.
KC_DEFINE_ITEM_CLASS(TTextAtTwo, TKCItem, {.ClassCode = 700, .Props = TextAtTwoProps});
KC_DEFINE_ITEM_CLASS(TWholeOfReal, TKCItem, {.ClassCode = 701, .Props = WholeOfRealProps});

namespace {

// Guards the format settings, which are global: a test that changes the separator would otherwise
// alter the texts expected by tests that run later.
class PropTextTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        // The copy must be taken before the two assignments below, or TearDown would restore the
        // test's own values.
        Saved = FormatSettings();
        FormatSettings().DecimalSeparator = '.';
        FormatSettings().ShortDateFormat = "d/MM/yyyy";
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, with the base fixture last.
        FormatSettings() = Saved;
        ItemTest::TearDown();
    }
    TFormatSettings Saved;
};

TEST_F(PropTextTest, ValueTextsByTypeAndSubtype)
{
    // Link and List hold plain pointers to this item, so it has to stay alive while the texts are
    // read.
    auto Target = NewItem<TTestItem>(nullptr, 3, "Target");
    auto I = NewItem<TTestItem>(nullptr, 105, "Item");
    I->Number = -42;
    I->Real = 2.5;
    I->Big = 1234567890123456789LL;
    I->YesNo = true;
    I->Color = 0x0000FF;
    // The fraction 0.75 is 18:00; the expected text "9/03/2024" shows that a date property drops
    // the time of day.
    I->DateValue = EncodeDate(2024, 3, 9) + 0.75;
    I->Lines.SetText("a\nb\nc");
    I->Blob.assign(10, 0);
    I->List = {Target.get(), Target.get()};
    I->Cls = &TKC::ClassInfo;
    I->Flags = 6;
    I->Extended = 1234.567L;

    // Values with no short text of their own appear as a placeholder in square brackets, often
    // with a count: three lines, ten bytes, two items. An index at PropEnd or below 0 gives a text
    // too, not an exception.
    struct Case {
        int32_t Index;
        std::string Text;
    } Cases[] = {
        {0, "105"},
        {1, "Item"},
        {TTestItem::piNumber, "-42"},
        {TTestItem::piReal, "2.50"},
        {TTestItem::piInt64, "1234567890123456789"},
        {TTestItem::piYesNo, "Yes"},
        {TTestItem::piTrueFalse, "False"},
        {TTestItem::piPlainBool, "[Boolean]"},
        {TTestItem::piColor, "Red"},
        {TTestItem::piDate, "9/03/2024"},
        {TTestItem::piLink, "-"},
        {TTestItem::piLines, "[3 Lines]"},
        {TTestItem::piBlob, "[Binary Data (10)]"},
        {TTestItem::piList, "[2 Items]"},
        {TTestItem::piClass, "Collection"},
        {TTestItem::piFlags, "[Flags 6]"},
        {TTestItem::piNameOnly, "[List entry 6]"},
        {TTestItem::piExtended, "1234.57"},
        {TTestItem::piFont, "[Font]"},
        {TTestItem::PropEnd, "[Index Error]"},
        {-1, "[Index Error]"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(I->GetText(C.Index), C.Text) << "property " << C.Index;

    // The lowest byte is red, so 0x102030 reads as 0x30, 0x20, 0x10, that is 48:32:16. A colour
    // that has a name, such as 0x808080, shows the name instead.
    I->Color = 0x102030;
    EXPECT_EQ(FormatPropertyValue(I.get(), TTestItem::piColor), "48:32:16");
    I->Color = 0x808080;
    EXPECT_EQ(FormatPropertyValue(I.get(), TTestItem::piColor), "Dark Gray");
    I->Link = Target.get();
    EXPECT_EQ(FormatPropertyValue(I.get(), TTestItem::piLink), "Target");
    I->Cls = nullptr;
    EXPECT_EQ(FormatPropertyValue(I.get(), TTestItem::piClass), "-");
    // Called directly, the formatter gives only a placeholder for a text property; the "Item" in
    // the table above came from the item's own GetText.
    EXPECT_EQ(FormatPropertyValue(I.get(), 1), "[String]");

    // The separator is looked up at each call, so the change shows at once, without a new item.
    FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(FormatPropertyValue(I.get(), TTestItem::piReal), "2,50");
    auto K = NewRoot();
    EXPECT_EQ(K->GetText(TKC::piItems), "0");
}

// Whole numbers show rounded half to even, and held at the ends of 64 bits.
TEST_F(PropTextTest, WholeNumbersRoundHalfToEven)
{
    auto I = NewItem<TWholeOfReal>(nullptr, 1, "W");
    // The rows at 1e19 lie beyond 2^63 - 1 and stop at the nearest end of the range instead of
    // wrapping round. NaN has no nearest whole number and shows as 0.
    const std::pair<long double, const char*> Cases[] = {
        {7, "7"},
        {2.5L, "2"},
        {3.5L, "4"},
        {-2.5L, "-2"},
        {-3.5L, "-4"},
        {0.4999L, "0"},
        {-0.6L, "-1"},
        {4.5e18L, "4500000000000000000"},
        {1e19L, "9223372036854775807"},
        {-1e19L, "-9223372036854775808"},
        {std::numeric_limits<long double>::quiet_NaN(), "0"},
    };
    for (const auto& [Value, Text] : Cases) {
        I->Value = Value;
        EXPECT_EQ(I->GetText(TKCItem::PropEnd), Text) << double(Value);
    }
}

TEST_F(PropTextTest, ComparisonByType)
{
    auto A = NewItem<TTestItem>(nullptr, 1, "apple");
    auto B = NewItem<TTestItem>(nullptr, 2, "Banana");
    A->Number = 10;
    B->Number = 4;
    // Numbers compare by difference, here 10 - 4, so the result carries a size as well as a sign,
    // and swapping the items must flip it.
    EXPECT_EQ(CompareItemsByProperty(A.get(), B.get(), TTestItem::piNumber), 6);
    EXPECT_EQ(CompareItemsByProperty(B.get(), A.get(), TTestItem::piNumber), -6);
    EXPECT_GT(CompareItemsByProperty(A.get(), B.get(), 1), 0); // ordinal: 'a' after 'B'
    EXPECT_EQ(CompareItemsByProperty(A.get(), A.get(), 1), 0);

    // A boolean counts as 1 or 0, which puts true after false.
    A->YesNo = true;
    EXPECT_EQ(CompareItemsByProperty(A.get(), B.get(), TTestItem::piYesNo), 1);
    EXPECT_EQ(CompareItemsByProperty(B.get(), A.get(), TTestItem::piYesNo), -1);
    B->YesNo = true;
    EXPECT_EQ(CompareItemsByProperty(A.get(), B.get(), TTestItem::piYesNo), 0);

    // Blobs compare by size, 10 - 4 = 6, whatever bytes they hold. Lines and lists compare by
    // their counts in the same way: 2 - 0 and 0 - 1.
    A->Blob.assign(10, 1);
    B->Blob.assign(4, 1);
    EXPECT_EQ(CompareItemsByProperty(A.get(), B.get(), TTestItem::piBlob), 6);
    EXPECT_EQ(CompareItemsByProperty(B.get(), A.get(), TTestItem::piBlob), -6);
    A->Lines.SetText("1\n2");
    EXPECT_EQ(CompareItemsByProperty(A.get(), B.get(), TTestItem::piLines), 2);
    B->List = {A.get()};
    EXPECT_EQ(CompareItemsByProperty(A.get(), B.get(), TTestItem::piList), -1);
    EXPECT_EQ(CompareItemsByProperty(A.get(), B.get(), TTestItem::piClass), 0);
    // Each item links to itself so that the two links differ. The order between links is not
    // fixed, so the test asks only for a result other than 0 that changes sign when the items are
    // swapped.
    A->Link = A.get();
    B->Link = B.get();
    double L = CompareItemsByProperty(A.get(), B.get(), TTestItem::piLink);
    EXPECT_NE(L, 0);
    EXPECT_EQ(CompareItemsByProperty(B.get(), A.get(), TTestItem::piLink), -L);
}

TEST_F(PropTextTest, ComparisonAcrossClasses)
{
    auto I = NewItem<TTestItem>(nullptr, 1, "i");
    auto Sub = NewItem<TTestSub>(nullptr, 2, "s");
    auto K = NewRoot("k", 3);
    I->Number = 3;
    Sub->Number = 1;
    // Same type at that index: compared.
    EXPECT_EQ(CompareItemsByProperty(I.get(), Sub.get(), TTestItem::piNumber), 2);
    // Property 2 is a number for both, the count of children for the container.
    EXPECT_EQ(CompareItemsByProperty(K.get(), I.get(), TTestItem::piNumber), -3);
    // A text property against a number: different types give 0.
    auto T = NewItem<TTextAtTwo>(nullptr, 4, "t");
    EXPECT_EQ(CompareItemsByProperty(I.get(), T.get(), TTestItem::piNumber), 0);
    EXPECT_EQ(CompareItemsByProperty(T.get(), I.get(), TTestItem::piNumber), 0);
    // The plain test item has no piExtra; a property that one side lacks counts as equal.
    EXPECT_EQ(CompareItemsByProperty(Sub.get(), I.get(), TTestSub::piExtra), 0);
    EXPECT_EQ(CompareItemsByProperty(I.get(), K.get(), TTestItem::piYesNo), 0);
}

} // namespace
