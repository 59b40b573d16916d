/*
 * Checks the routines that read user input into property values and the neighbours that name,
 * search and outline items. TValueItem carries a property of each kind, stores it in a public
 * field and raises errors on purpose at two places; SetPropertyFromVariant writes through its
 * virtual setters and the test then reads the field. The parsers for booleans, list entries,
 * dates, times and colours are tested directly with tables of input and result. Registered classes
 * and format settings are global, so the fixture resets both around each test.
 */
#include "ItemTestFixture.h"
#include "TestItems.h"

#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCPropValues.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"
#include "platform/core/Types.h"
#include "platform/core/Variant.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

// One property of each kind the setter and the text match deal with.
class TValueItem : public TKCItem {
    KC_ITEM_CLASS(TValueItem)
    enum : int32_t {
        // Numbering continues after the base item's properties. The enumerators must keep the
        // order of the rows in ValueProps, because a row's position is what gives a property its
        // index and so its type.
        piText = TKCItem::PropEnd,
        piCount,
        piReal,
        piColor,
        piDate,
        piYesNo,
        piTrueFalse,
        piLevel,
        piClass,
        piNotes,
        piSecret,
        piLink,
        piBlob,
        piFaulty,
        piPointData,
        piHiddenNote,
        PropEnd
    };
    using TKCItem::TKCItem;

    // Answers piPointData with an empty blob, so that its placeholder text can be formed and the
    // search test can show that a hidden property is not looked at.
    const uint8_t* GetBlob(int32_t Index, int32_t& Size) override
    {
        if (Index != piPointData)
            return TKCItem::GetBlob(Index, Size);
        Size = 0;
        return nullptr;
    }

    long double GetNumber(int32_t Index) override
    {
        switch (Index) {
        case piCount:
            return Count;
        case piReal:
            return Real;
        case piColor:
            return Color;
        case piDate:
            return DateValue;
        case piLevel:
            return Level;
        default:
            return TKCItem::GetNumber(Index);
        }
    }
    // The values arrive already converted to a number by the caller; this only narrows them to the
    // field's type.
    void SetNumber(int32_t Index, long double Value) override
    {
        switch (Index) {
        case piCount:
            // Throws a standard exception, not a TKCException, and does so before the assignment,
            // so the caller's handling of foreign errors can be tested and Count keeps its old
            // value.
            if (Value < 0)
                throw std::out_of_range("no negative counts");
            Count = int32_t(Value);
            break;
        case piReal:
            Real = double(Value);
            break;
        case piColor:
            Color = int32_t(Value);
            break;
        case piDate:
            DateValue = double(Value);
            break;
        case piLevel:
            Level = int32_t(Value);
            break;
        default:
            TKCItem::SetNumber(Index, Value);
        }
    }
    // Numbers, booleans and the other kinds fall through to the base class, which formats them
    // from the getters above and below.
    std::string GetText(int32_t Index) override
    {
        if (Index == piText)
            return Text;
        if (Index == piSecret)
            return Secret;
        // A property that can never be read, there to show that a search over all properties
        // survives one that throws.
        if (Index == piFaulty)
            throw std::runtime_error("unreadable");
        if (Index == piHiddenNote)
            return HiddenNote;
        return TKCItem::GetText(Index);
    }
    // Only piText is stored here. The display name goes on to the base class, which is how
    // "Renamed" reaches GetName.
    void SetText(int32_t Index, const std::string& S) override
    {
        if (Index == piText)
            Text = S;
        else
            TKCItem::SetText(Index, S);
    }
    bool GetBool(int32_t Index) override
    {
        return Index == piYesNo       ? YesNo
               : Index == piTrueFalse ? TrueFalse
                                      : TKCItem::GetBool(Index);
    }
    void SetBool(int32_t Index, bool Value) override
    {
        if (Index == piYesNo)
            YesNo = Value;
        else if (Index == piTrueFalse)
            TrueFalse = Value;
        else
            TKCItem::SetBool(Index, Value);
    }
    TKCItemClass GetClassRef(int32_t Index) override
    {
        return Index == piClass ? Cls : TKCItem::GetClassRef(Index);
    }
    void SetClassRef(int32_t Index, TKCItemClass Value) override
    {
        if (Index == piClass)
            Cls = Value;
        else
            TKCItem::SetClassRef(Index, Value);
    }
    // Hands out the item's own list, not a copy, so what a caller adds goes straight into Notes.
    TStringList* GetStrings(int32_t Index) override
    {
        return Index == piNotes ? &Notes : TKCItem::GetStrings(Index);
    }
    void GetChoices(int32_t Index, TStringList& Strings) override
    {
        if (Index != piLevel)
            TKCItem::GetChoices(Index, Strings);
        // Cleared first, so that the positions 0, 1 and 2 are the values of Level whatever the
        // caller's list held before.
        Strings.Clear();
        Strings.Add("Low");
        Strings.Add("High");
        // The letter is spelled out as its two UTF-8 bytes. The hex escape ends at the t, which is
        // not a hex digit; a following letter from a to f would be swallowed by it.
        Strings.Add("\xC5\x8Ctaki"); // Ōtaki
    }

    std::string Text;
    int32_t Count = 0;
    double Real = 0;
    int32_t Color = 0;
    double DateValue = 0;
    bool YesNo = false;
    bool TrueFalse = false;
    int32_t Level = 0;
    // Null stands for no class, which is also what an unregistered class name sets.
    TKCItemClass Cls = nullptr;
    TStringList Notes;
    std::string Secret;
    std::string HiddenNote;
};

// Row n describes index TKCItem::PropEnd + n, so a new row needs its enumerator at the same place.
// The flags matter to the text search: pfNotSearched and pfHidden each keep a property out of it.
constexpr TKCPropInfo ValueProps[] = {
    {"TX", "Text", ptString, psPlainText, 0},
    {"CN", "Count", ptNumber, psInt32, 0},
    {"RL", "Real", ptNumber, psDouble, 0},
    {"CO", "Colour", ptNumber, psColor, 0},
    {"DT", "Date", ptNumber, psDate, 0},
    {"YN", "Yes No", ptBoolean, psYesNo, 0},
    {"TF", "True False", ptBoolean, psTrueFalse, 0},
    {"LV", "Level", ptListIndex, psNone, 0},
    {"CL", "Class", ptLinkType, psClass, 0},
    {"NT", "Notes", ptText, psMemo, 0},
    {"SC", "Secret", ptString, psPlainText, pfNotSearched},
    {"LK", "Link", ptLink, psNone, 0},
    {"BL", "Blob", ptBinary, psNone, 0},
    {"FT", "Faulty", ptString, psPlainText, 0},
    {"PD", "Point Data", ptBinary, psNone, pfHidden},
    {"HN", "Hidden Note", ptString, psPlainText, pfHidden},
};

} // namespace

KC_DEFINE_ITEM_CLASS(TValueItem, TKCItem,
                     {.ClassCode = 900, .DisplayName = "Value Item", .Props = ValueProps});

namespace {

// Starts each test with a fresh class manager and default format settings, and leaves none of its
// own behind for the next one.
class PropValuesTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        // Drops the shared manager, so the registration made in one test cannot make a class name
        // known in another.
        TKClassManager::ReleaseInstance();
        FormatSettings() = TFormatSettings();
    }
    void TearDown() override
    {
        TKClassManager::ReleaseInstance();
        FormatSettings() = TFormatSettings();
        ItemTest::TearDown();
    }
    // Built together with the fixture object, before SetUp runs. The framework makes a new fixture
    // for every test, so values set in one test do not reach the next.
    std::unique_ptr<TValueItem> Item = NewItem<TValueItem>(nullptr, 1, "Item");
};

TEST(PropertyKindNameTest, NamesEveryKind)
{
    struct Case {
        TKCPropType Type;
        TKCPropSubType Sub;
        const char* Name;
    };
    // The subtype counts only for some types: a list index is a "List Index" even with psFlags.
    // Numeric subtypes share names, so currency is a real number and flags are an integer. A type
    // that is not known gives "Unknown", not an error.
    const Case Cases[] = {
        {ptString, psFileName, "File"},
        {ptString, psDirectory, "Directory"},
        {ptString, psFontName, "Font"},
        {ptString, psPlainText, "String"},
        {ptNumber, psSingle, "Real Number"},
        {ptNumber, psCurrency, "Real Number"},
        {ptNumber, psColor, "Color"},
        {ptNumber, psDate, "Date"},
        {ptNumber, psInt16, "Integer Number"},
        {ptNumber, psFlags, "Integer Number"},
        {ptBoolean, psYesNo, "Yes/No"},
        {ptBoolean, psTrueFalse, "True/False"},
        {ptBoolean, psNone, "Boolean"},
        {ptLink, psNone, "Link"},
        {ptLinkType, psClass, "Link Type"},
        {ptText, psMemo, "Text"},
        {ptListIndex, psFlags, "List Index"},
        {ptList, psNone, "List"},
        {ptBinary, psShapeRecord, "Binary Data"},
        {ptNone, psNone, "Unknown"},
        {42, psNone, "Unknown"},
        // The top bit of the type byte is not part of the type.
        {ptNumber | 0x80, psDate, "Date"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(PropertyKindName(C.Type, C.Sub), C.Name) << int(C.Type) << "/" << int(C.Sub);
}

TEST_F(PropValuesTest, SetsStringsAndNumbers)
{
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piText, "hello"));
    EXPECT_EQ(Item->Text, "hello");
    // The value is converted to the property's type: a number becomes text here, text becomes a
    // number for piCount, and true becomes 1 for piReal.
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piText, 2.5));
    EXPECT_EQ(Item->Text, "2.5");
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piCount, "42"));
    EXPECT_EQ(Item->Count, 42);
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piReal, true));
    EXPECT_EQ(Item->Real, 1.0);
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piName, "Renamed"));
    EXPECT_EQ(Item->GetName(), "Renamed");
}

TEST_F(PropValuesTest, FailuresLeaveTheValue)
{
    // A start value other than the default, so that a failed call that reset the field to 0 would
    // be noticed.
    Item->Count = 7;
    EXPECT_FALSE(SetPropertyFromVariant(Item.get(), TValueItem::piCount, "seven"));
    // The setter's own refusal is caught as well.
    EXPECT_FALSE(SetPropertyFromVariant(Item.get(), TValueItem::piCount, -1));
    EXPECT_EQ(Item->Count, 7);
    // The indexes just outside the valid range on both sides, and then a null item, are answered
    // with false and no exception.
    EXPECT_FALSE(SetPropertyFromVariant(Item.get(), -1, 1));
    EXPECT_FALSE(SetPropertyFromVariant(Item.get(), TValueItem::PropEnd, 1));
    EXPECT_FALSE(SetPropertyFromVariant(nullptr, 0, 1));
    // Lines, links and blobs have no conversion from a simple value, so they are refused whatever
    // the text is.
    for (int32_t Index : {TValueItem::piNotes, TValueItem::piLink, TValueItem::piBlob})
        EXPECT_FALSE(SetPropertyFromVariant(Item.get(), Index, "x")) << Index;
}

TEST_F(PropValuesTest, ColoursFromIdentifiersHexAndNumbers)
{
    struct Case {
        TVariant Value;
        bool Ok;
        int32_t Color;
    };
    // Text is read as a colour identifier without its "cl" and without regard to case, or as hex
    // after "$". The nine digits of "$12345678A" need more than 32 bits and are refused, while an
    // empty variant counts as 0.
    const Case Cases[] = {
        {"Red", true, 0x0000FF},
        {"red", true, 0x0000FF},
        {"BtnFace", true, int32_t(clBtnFace)},
        {"$00FF00", true, 0x00FF00},
        {"$ff", true, 0xFF},
        {"123", false, 0},        // "cl123" is no identifier
        {"Dark Gray", false, 0},  // a colour name, but no identifier
        {"$12345678A", false, 0}, // more than a colour word
        {TVariant(0x123456), true, 0x123456},
        {TVariant(), true, 0},
    };
    for (const Case& C : Cases) {
        // No row yields -5, so finding it afterwards proves that a refused value left the field
        // alone.
        Item->Color = -5;
        EXPECT_EQ(SetPropertyFromVariant(Item.get(), TValueItem::piColor, C.Value), C.Ok)
            << C.Value.AsText();
        EXPECT_EQ(Item->Color, C.Ok ? C.Color : -5) << C.Value.AsText();
    }
}

TEST_F(PropValuesTest, DatesFromNumbersDatesAndLocaleText)
{
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piDate, 40000.0));
    EXPECT_EQ(Item->DateValue, 40000.0);
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piDate,
                                       TVariant::FromDate(EncodeDate(2001, 3, 4))));
    EXPECT_EQ(Item->DateValue, EncodeDate(2001, 3, 4));
    // With the default settings the day comes first: 25 can only be the day.
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piDate, "25/12/2005"));
    EXPECT_EQ(Item->DateValue, EncodeDate(2005, 12, 25));
    EXPECT_FALSE(SetPropertyFromVariant(Item.get(), TValueItem::piDate, "next week"));
    // Nothing to take a date from: the value stays and the answer is still yes.
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piDate, true));
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piDate, TVariant()));
    // Still the date from the text: the refused text, the boolean and the empty variant all left
    // it in place.
    EXPECT_EQ(Item->DateValue, EncodeDate(2005, 12, 25));

    // The month now comes first, and the setter follows the changed format at once.
    FormatSettings().ShortDateFormat = "M/d/yyyy";
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piDate, "12/25/2006"));
    EXPECT_EQ(Item->DateValue, EncodeDate(2006, 12, 25));
}

TEST_F(PropValuesTest, BooleansFromAnyStretchOfYesOrTrue)
{
    struct Case {
        TVariant Value;
        bool Result;
    };
    // Text is true when it occurs anywhere in "yes" or "true", ignoring case: "e" is in both and
    // "ru" is inside "true". Both properties accept both words, which is looser than
    // ParseBooleanText, where the subtype picks the word. Empty text is false.
    const Case Cases[] = {
        {"ye", true},         {"Y", true},
        {"yes", true},        {"T", true},
        {"TRUE", true},       {"e", true},
        {"ru", true},         {"no", false},
        {"", false},          {"false", false},
        {"N", false},         {TVariant(1), true},
        {TVariant(0), false}, {TVariant(true), true},
    };
    for (const Case& C : Cases) {
        // Both fields start as the opposite of the expected result, so a setter that did nothing
        // would fail.
        Item->YesNo = !C.Result;
        Item->TrueFalse = !C.Result;
        EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piYesNo, C.Value));
        EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piTrueFalse, C.Value));
        EXPECT_EQ(Item->YesNo, C.Result) << C.Value.AsText();
        EXPECT_EQ(Item->TrueFalse, C.Result) << C.Value.AsText();
    }
}

TEST_F(PropValuesTest, ListIndexByNumberOrChoice)
{
    // Text is looked up among the choices without regard to case, and the position found is
    // stored. Digits are taken as the position itself, so "0" selects the first choice.
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piLevel, "high"));
    EXPECT_EQ(Item->Level, 1);
    EXPECT_FALSE(SetPropertyFromVariant(Item.get(), TValueItem::piLevel, "medium"));
    EXPECT_EQ(Item->Level, 1);
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piLevel, "0"));
    EXPECT_EQ(Item->Level, 0);
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piLevel, 1));
    EXPECT_EQ(Item->Level, 1);
    // Choices compare on whole characters: ō and Ō are one letter.
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piLevel, "\xC5\x8DTAKI"));
    EXPECT_EQ(Item->Level, 2);
}

TEST_F(PropValuesTest, LinkTypeFromTheRegisteredClass)
{
    // Class names are looked up among the registered classes only, so this has to come before the
    // calls below.
    TKCClassManager::Instance()->RegisterClass(&TTestFolder::ClassInfo, 0);
    // The display name works in any case, and so does the class name in the next call.
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piClass, "test folder"));
    EXPECT_EQ(Item->Cls, &TTestFolder::ClassInfo);
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piClass, "TTestFolder"));
    EXPECT_EQ(Item->Cls, &TTestFolder::ClassInfo);
    // Known to the program but not registered: no class.
    EXPECT_TRUE(SetPropertyFromVariant(Item.get(), TValueItem::piClass, "Test Item"));
    EXPECT_EQ(Item->Cls, nullptr);
}

TEST(ParseBooleanTextTest, IntegersAndPrefixes)
{
    struct Case {
        const char* Text;
        TKCPropSubType Sub;
        bool Result;
    };
    // Blanks around the text are ignored. A whole number is true unless it is 0, whatever the
    // subtype. Otherwise the text must be a beginning of the one word that belongs to the subtype,
    // so "yess" is too long, "t" is no yes, and psNone accepts numbers alone.
    const Case Cases[] = {
        {"y", psYesNo, true},        {" Yes ", psYesNo, true},   {"yES", psYesNo, true},
        {"yess", psYesNo, false},    {"no", psYesNo, false},     {"t", psYesNo, false},
        {"t", psTrueFalse, true},    {"TRU", psTrueFalse, true}, {"y", psTrueFalse, false},
        {"1", psYesNo, true},        {"-3", psTrueFalse, true},  {"0", psYesNo, false},
        {"7", psNone, true},         {"yes", psNone, false},     {"", psYesNo, false},
        {"   ", psTrueFalse, false},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(ParseBooleanText(C.Text, C.Sub), C.Result) << '"' << C.Text << '"';
}

TEST(FindListEntryTest, ExactTrimmedThenPrefix)
{
    TStringList L;
    // The blanks before Cherry are part of the entry and matter to the rows below.
    for (const char* S : {"Apple", "apricot", "Banana", "  Cherry", "berry"})
        L.Add(S);
    struct Case {
        const char* Text;
        int32_t Index;
    };
    // A full match ignoring case is tried first, then one with the text trimmed, then the first
    // entry that begins with it. "b" therefore finds Banana before berry. Entries are not trimmed,
    // so "cherry" does not find "  Cherry".
    const Case Cases[] = {
        {"banana", 2}, {" Banana ", 2}, {"  Cherry", 3}, {"ap", 0},    {"APR", 1},
        {"b", 2},      {"be", 4},       {"cherry", -1},  {"kiwi", -1}, {"", -1},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(FindListEntry(C.Text, L), C.Index) << '"' << C.Text << '"';
    TStringList WithEmpty;
    WithEmpty.Add("x");
    WithEmpty.Add("");
    // Empty text matches an entry that is itself empty; it does not count as the beginning of "x".
    EXPECT_EQ(FindListEntry("", WithEmpty), 1);
    EXPECT_EQ(FindListEntry("a", TStringList()), -1);
}

TEST(ParseMonthYearTest, MonthAndYearOrADate)
{
    // No fixture stands behind this test, so it sets the default date format itself.
    FormatSettings() = TFormatSettings();
    // A month without a year means the current year, so the expected date is worked out from
    // today.
    const int32_t ThisYear = DecodeDate(Date()).Year;
    struct Case {
        const char* Text;
        double Result;
    };
    // Two groups of digits are month and year, whatever stands between them, and are held to 1..12
    // and 1..3000: month 13 becomes December, month 0 January and year 9999 becomes 3000. A
    // two-digit year is taken literally, so 05 is the year 5. A complete date is read as such, and
    // -1 means that nothing could be read.
    const Case Cases[] = {
        {"13 2001", EncodeDate(2001, 12, 1)},
        {"3 2001", EncodeDate(2001, 3, 1)},
        {"11/1999", EncodeDate(1999, 11, 1)},
        {"0-1850", EncodeDate(1850, 1, 1)},
        {" 7 of 05", EncodeDate(5, 7, 1)},
        {"4", EncodeDate(ThisYear, 4, 1)},
        {"6 9999", EncodeDate(3000, 6, 1)},
        {"2 0", EncodeDate(1, 2, 1)},
        {"99999999999999999999 99999999999999999999", EncodeDate(3000, 12, 1)},
        {"25/12/2005", EncodeDate(2005, 12, 25)},
        {"x", -1.0},
        {"", -1.0},
        {"Mar 2001", -1.0},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(ParseMonthYear(C.Text), C.Result) << '"' << C.Text << '"';
}

// Typed into a date field, a text that names no day is refused where the lenient reading would
// store another one (31/02/2026 as December of the year 2) or none at all.
TEST(TryParseMonthYearTest, RefusesWhatNamesNoDay)
{
    FormatSettings() = TFormatSettings();
    const int32_t ThisYear = DecodeDate(Date()).Year;
    struct Case {
        const char* Text;
        double Result; // -1: refused
    };
    // Months and years out of range are refused here, not moved to the nearest limit. In a full
    // date the year 26 means 2026, yet "7 of 05" is a month and year and stays in the year 5. A
    // time may follow the date: 14:30 adds 14.5 / 24 of a day.
    const Case Cases[] = {
        {"25/12/2005", EncodeDate(2005, 12, 25)},
        {"29/02/2024", EncodeDate(2024, 2, 29)},
        {"1/3/26", EncodeDate(2026, 3, 1)},
        {"5/03/2026 14:30", EncodeDate(2026, 3, 5) + 14.5 / 24},
        {"25/12", EncodeDate(ThisYear, 12, 25)},
        {"3 2001", EncodeDate(2001, 3, 1)},
        {"11/1999", EncodeDate(1999, 11, 1)},
        {" 7 of 05", EncodeDate(5, 7, 1)},
        {"4", EncodeDate(ThisYear, 4, 1)},
        {"31/02/2026", -1},
        {"29/02/2025", -1},
        {"31/04/2026", -1},
        {"5/03/2026 25:99", -1},
        {"31/02", -1},
        {"13 2001", -1},
        {"0-1850", -1},
        {"6 9999", -1},
        {"2 0", -1},
        {"99999999999999999999 2001", -1},
        {"Mar 2001", -1},
        {"-1", -1},
        {"x", -1},
        {"", -1},
    };
    for (const Case& C : Cases) {
        // Starts at the value that marks a refusal in the table, so it never holds an undefined
        // number.
        double Got = -1;
        const bool Ok = TryParseMonthYear(C.Text, Got);
        EXPECT_EQ(Ok, C.Result != -1) << '"' << C.Text << '"';
        // The date is compared only when the call succeeded and was meant to; a wrong answer has
        // already been reported by the check above.
        if (Ok && C.Result != -1) {
            // 14.5 / 24 has no exact binary form, so a small tolerance is allowed: 1e-9 of a day
            // is less than a tenth of a millisecond.
            EXPECT_NEAR(Got, C.Result, 1e-9) << '"' << C.Text << '"';
        }
    }
}

TEST(FirstImpossibleTimeTest, ClockTimesThatNameNoTimeOfDay)
{
    FormatSettings() = TFormatSettings();
    struct Case {
        const char* Text;
        const char* Impossible;
    };
    // The result is the piece of text that cannot be a time, or empty when there is none. Hours
    // run to 23 and minutes and seconds to 59; with AM or PM the hour must be 1 to 12, so 13:15 PM
    // and 0:15 am both fail. Text without a colon, such as 6.30, is not taken for a clock time. In
    // a range the valid first time is skipped and 7:75 is returned.
    const Case Cases[] = {
        {"6:45", ""},
        {"06:45:30", ""},
        {"0:00", ""},
        {"23:59:59", ""},
        {"12:15 PM", ""},
        {"6:30am", ""},
        {"6:30 - 7:15", ""},
        {"dawn", ""},
        {"", ""},
        {"about 6.30", ""},
        {"25:99", "25:99"},
        {"24:00", "24:00"},
        {"12:60", "12:60"},
        {"6:30:60", "6:30:60"},
        {"13:15 PM", "13:15 PM"},
        {"0:15 am", "0:15 am"},
        {"6:30 - 7:75", "7:75"},
        {"at 100:1", "100:1"},
        {"99999999999:5", "99999999999:5"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(FirstImpossibleTime(C.Text), C.Impossible) << '"' << C.Text << '"';
}

TEST(NumberLimitsOfTest, WidthsAndWholeness)
{
    struct Case {
        TKCPropSubType SubType;
        long double Min, Max;
        bool Whole;
    };
    // Whole tells an editor's check whether fractions are allowed. For the real types the lower
    // limit is minus the largest value, because numeric_limits min() is the smallest positive one.
    const Case Cases[] = {
        {psInt8, -128, 127, true},
        {psInt16, -32768, 32767, true},
        {psInt32, -2147483648.0L, 2147483647, true},
        {psByte, 0, 255, true},
        {psWord, 0, 65535, true},
        {psLongWord, 0, 4294967295.0L, true},
        {psSingle, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), false},
        {psDouble, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), false},
    };
    for (const Case& C : Cases) {
        TKCNumberLimits L;
        // Stops the test on failure, since the fields of L would have no meaning for the checks
        // below.
        ASSERT_TRUE(NumberLimitsOf(C.SubType, L)) << int(C.SubType);
        EXPECT_EQ(L.Min, C.Min) << int(C.SubType);
        EXPECT_EQ(L.Max, C.Max) << int(C.SubType);
        EXPECT_EQ(L.Whole, C.Whole) << int(C.SubType);
    }
    TKCNumberLimits L;
    // Colours and dates are stored as numbers too, but they have no width to check against, so no
    // limits are given.
    for (TKCPropSubType Sub : {psNone, psColor, psDate, psPlainText})
        EXPECT_FALSE(NumberLimitsOf(Sub, L)) << int(Sub);
}

TEST(ParseColorTest, NamesPrefixesAndDigitGroups)
{
    struct Case {
        const char* Text;
        int32_t Color;
    };
    // Digits win over names: up to three groups are red, green and blue, each taken modulo 256,
    // with red in the lowest byte. So 300 gives 44, "0 128 255" gives 0xFF8000, and a fourth group
    // is ignored. Without digits the first colour name that begins with the text is used, which
    // makes "b" black and "blu" blue. Anything else gives -1.
    const Case Cases[] = {
        {"255,0,0", 0x0000FF},
        {"0 128 255", 0xFF8000},
        {"300", 44},
        {"1;2", 0x000201},
        {"1,2,3,4", 0x030201},
        {"256,257,258", 0x020100},
        {"b", 0x000000},
        {"BL", 0x000000},
        {"blu", 0xFF0000},
        {"l", 0x00FF00},
        {"d", 0x808080},
        {"light gray", 0xC0C0C0},
        {" Red ", 0x0000FF},
        {"Yellow", 0x00FFFF},
        {"xyz", -1},
        {"", -1},
        {"  ", -1},
        {"r=9", 9},
        {"99999999999999999999999", 0xFF}, // 10^23 - 1 taken modulo 256
    };
    for (const Case& C : Cases)
        EXPECT_EQ(ParseColor(C.Text), C.Color) << '"' << C.Text << '"';
}

TEST_F(PropValuesTest, ContainsTextInSearchableProperties)
{
    // The texts are all different, so each row of the table can be traced to the property that
    // holds it.
    Item->Text = "Kauri Forest";
    Item->Notes.Add("first line");
    Item->Notes.Add("Second Line");
    Item->Secret = "hidden treasure";
    Item->HiddenNote = "buried gold";
    struct Case {
        const char* Text;
        bool CaseSensitive;
        bool Found;
    };
    // Notes are searched as one text joined by CR LF, so a match may run across two lines. The
    // property that throws is passed over, and the words of its exception do not count as content.
    // Empty text is found in any item.
    const Case Cases[] = {
        {"", true, true},
        {"kauri", false, true},
        {"kauri", true, false},
        {"Kauri Forest", true, true},
        {"line\r\nSecond", false, true},
        {"Second", true, true},
        {"treasure", false, false},
        {"Item", true, true},
        {"1", false, true},
        {"unreadable", false, false},
        // Hidden properties are not the user's to find: neither their text nor the
        // placeholder a hidden binary shows.
        {"gold", false, false},
        {"binary data (0)", false, false},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(ItemContainsText(Item.get(), C.Text, C.CaseSensitive), C.Found) << C.Text;
    EXPECT_FALSE(ItemContainsText(nullptr, "x", false));
}

TEST_F(PropValuesTest, TreeOutlineIndentsByLevel)
{
    auto Root = NewRoot("Root");
    TTestFolder* A = AddFolder(Root.get(), "A");
    AddTestItem(A, "a1");
    TTestFolder* B = AddFolder(A, "B");
    AddTestItem(B, "b1");
    AddTestItem(Root.get(), "c");
    TStringList Lines;
    // A line left from before, to show that the list is emptied before it is filled.
    Lines.Add("old");
    ItemTreeToStrings(Lines, Root.get());
    // Parents come before their children and siblings keep their order, with one tab for each
    // level below the starting item.
    const std::vector<std::string> Expected = {"Root", "\tA", "\t\ta1", "\t\tB", "\t\t\tb1", "\tc"};
    // Must stop the test on a mismatch, as the loop below would otherwise read past the end of
    // Lines.
    ASSERT_EQ(Lines.Count(), int(Expected.size()));
    for (size_t I = 0; I < Expected.size(); ++I)
        EXPECT_EQ(Lines[int(I)], Expected[I]);

    // Below a subtree the levels count from its root.
    ItemTreeToStrings(Lines, B);
    ASSERT_EQ(Lines.Count(), 2);
    EXPECT_EQ(Lines[1], "\tb1");
    // An item that holds nothing gives its name alone.
    ItemTreeToStrings(Lines, Item.get());
    ASSERT_EQ(Lines.Count(), 1);
    EXPECT_EQ(Lines[0], "Item");
    // A null item leaves the list empty; the line from the call before must not remain.
    ItemTreeToStrings(Lines, nullptr);
    EXPECT_EQ(Lines.Count(), 0);
}

TEST_F(PropValuesTest, TreeOutlineOfRootChildGrandchild)
{
    auto Root = NewRoot("R");
    // AddFolder returns the new folder, which becomes the owner of "G" in the same statement,
    // giving one item on each of three levels.
    AddTestItem(AddFolder(Root.get(), "C"), "G");
    TStringList Lines;
    ItemTreeToStrings(Lines, Root.get());
    ASSERT_EQ(Lines.Count(), 3);
    EXPECT_EQ(Lines[0], "R");
    EXPECT_EQ(Lines[1], "\tC");
    EXPECT_EQ(Lines[2], "\t\tG");
}

} // namespace
