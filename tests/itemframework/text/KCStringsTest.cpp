/*
 * Checks number formatting, text replacement and search, parsing of points and rectangles, list
 * handling and font name collection. Tables of inputs and expected results drive larger tests, and
 * output variables often start with stale content to prove that it is replaced or, on failure,
 * kept. Strings are UTF-8 bytes, so lengths and positions count bytes, not characters. The decimal
 * separator is shared state: the formatting test changes it through a scope object that restores
 * it, so later tests see the old value.
 */
#include "itemframework/text/KCStrings.h"

#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// Switches the locale's decimal separator for one test.
class DecimalSeparatorScope {
public:
    // Old is initialised before the body runs, so it holds the earlier separator when the shared
    // setting is overwritten.
    explicit DecimalSeparatorScope(char Sep) : Old(FormatSettings().DecimalSeparator)
    {
        FormatSettings().DecimalSeparator = Sep;
    }
    // Also runs when an assertion or exception leaves the test early, so the change cannot leak
    // into the next test.
    ~DecimalSeparatorScope() { FormatSettings().DecimalSeparator = Old; }

private:
    char Old;
};

} // namespace

TEST(KCStrings, FloatToStrDigits)
{
    // Precision counts significant digits and digits counts decimals: 1.23456789 at precision 3
    // becomes 1.23, then is padded to 1.23000. In the exponent and general formats, digits is
    // instead the least number of exponent digits, so 2 gives E-06 and 0 gives E-6.
    struct Case {
        int32_t digits;
        TFloatFormat format;
        int32_t precision;
        long double value;
        const char* text;
    } cases[] = {
        {2, ffFixed, 15, 3.14159L, "3.14"},
        {0, ffFixed, 15, 1234.6L, "1235"},
        {3, ffFixed, 15, -0.0004L, "0.000"}, // no "-0.000"
        {5, ffFixed, 3, 1.23456789L, "1.23000"},
        {8, ffFixed, 3, 0.000123456L, "0.00012300"},
        {2, ffFixed, 3, 12345.0L, "1.23E4"}, // more integer digits than the precision
        {2, ffNumber, 15, 1234567.891L, "1,234,567.89"},
        {1, ffNumber, 15, -1234.5L, "-1,234.5"},
        {0, ffNumber, 15, 999.0L, "999"},
        {2, ffCurrency, 15, -1234.5L, "-$1,234.50"},
        {2, ffExponent, 4, 1234.56L, "1.235E+03"},
        {0, ffExponent, 3, -0.000123L, "-1.23E-4"},
        {2, ffExponent, 3, 0.0L, "0.00E+00"},
        {2, ffGeneral, 15, 0.0000015L, "1.5E-06"},
        {0, ffGeneral, 15, 0.0000015L, "1.5E-6"},
        {0, ffGeneral, 15, 123.456L, "123.456"},
        {2, ffFixed, 15, NAN, "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrDigits(c.digits, c.format, c.precision, c.value), c.text)
            << "format " << c.format << " value " << double(c.value);

    // Created after the loop because the table expects dots; it stays in force until the test
    // ends.
    DecimalSeparatorScope comma(',');
    EXPECT_EQ(FloatToStrDigits(2, ffFixed, 15, 1.5L), "1,50");
}

TEST(KCStrings, SmallTextRoutines)
{
    // The width is a minimum: shorter text is filled up, longer text is never cut.
    EXPECT_EQ(PadLeft("7", 3, '0'), "007");
    EXPECT_EQ(PadLeft("1234", 3, '0'), "1234");
    EXPECT_EQ(PadLeft("", 2, ' '), "  ");
    EXPECT_EQ(RepeatStr("ab", 3), "ababab");
    EXPECT_EQ(RepeatStr("ab", 0), "");
    EXPECT_EQ(RepeatStr("ab", -2), "");
    EXPECT_EQ(RemoveChar("a-b-c-", '-'), "abc");

    // The first two results split at the end of the leading digits, while fromDigit starts at the
    // first digit wherever it stands. "ab12c" therefore has no leading digits but yields "12c".
    struct Split {
        const char* s;
        const char* digits;
        const char* rest;
        const char* fromDigit;
    } splits[] = {
        {"123abc45", "123", "abc45", "123abc45"},
        {"abc", "", "abc", ""},
        {"42", "42", "", "42"},
        {"ab12c", "", "ab12c", "12c"},
        {"", "", "", ""},
    };
    for (const auto& c : splits) {
        // The "x" must vanish even when a part is empty, so both outputs have to be assigned for
        // every input.
        std::string digits = "x", rest = "x";
        SplitLeadingDigits(c.s, digits, rest);
        EXPECT_EQ(digits, c.digits) << c.s;
        EXPECT_EQ(rest, c.rest) << c.s;
        EXPECT_EQ(CopyFromFirstDigit(c.s), c.fromDigit) << c.s;
    }

    // Control characters go along with the listed punctuation, but the double quote stays. Dots
    // and spaces are stripped at the front, which empties "." and "..", while the dot inside
    // "Tōtara. v2" survives.
    const std::pair<const char*, const char*> fileNames[] = {
        {"a*b/c:d<e>f?g\\h|i\"j", "abcdefghi\"j"},
        {"Winter\nnight\t\x7f", "Winternight"},
        {".", ""},
        {"..", ""},
        {". .hidden", "hidden"},
        {"Tōtara. v2", "Tōtara. v2"},
    };
    for (const auto& [s, kept] : fileNames)
        EXPECT_EQ(StripFileNameChars(s), kept) << s;
    // Both quotes must be present as separate characters, so a lone quote is left as it is.
    const std::pair<const char*, const char*> unquoted[] = {
        {"\"x\"", "x"}, {"\"", "\""}, {"\"\"", ""}, {"\"x", "\"x"}, {"x", "x"}, {"", ""},
    };
    for (const auto& [s, u] : unquoted)
        EXPECT_EQ(UnquoteText(s), u) << s;
}

TEST(KCStrings, ReplaceAllText)
{
    // The search resumes after the inserted text. Otherwise replacing "a" with "aa" would find its
    // own output and never end. An empty search text changes nothing, and case matters here.
    struct Case {
        const char *s, *oldText, *newText, *result;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"abcabc", "bc", "X", "aXaX"}, {"abc", "", "X", "abc"},
        {"abc", "b", "b", "abc"},     {"ABC", "b", "x", "ABC"},      {"abab", "ab", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAllText(c.s, c.oldText, c.newText), c.result)
            << c.s << " " << c.oldText << " " << c.newText;
}

TEST(KCStrings, ReplaceWildcardText)
{
    // A star in the pattern stands for the text between its two fixed parts, and a star in the new
    // text puts that text back: "<b>x</b>" with "[*]" gives "[x]". Matching ignores case, and
    // inserted text is not searched again. The literals are split before "b" because b is a hex
    // digit and would otherwise join the escape.
    struct Case {
        const char *s, *pattern, *newText, *result;
    } cases[] = {
        {"line one\r\nline two", "\r\n", " ", "line one line two"},
        {"Hello hello HELLO", "HELLO", "bye", "bye bye bye"},
        {"aXa", "a", "A", "AXA"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"a<b>x</b>c<b>y</b>", "<b>*</b>", "#", "a#c#"},
        {"a<b>x</b>c<b>y</b>", "<b>*</b>", "[*]", "a[x]c[y]"},
        {"a<b>x</b>c<B>y", "<b>*</b>", "#", "a#c<B>y"}, // the second Pre has no Post
        {"<b>x</b> <B>y</B>", "<b>*</b>", "<B>*</B>", "<B>x</B> <B>y</B>"},
        {"(a) (b)", "(*)", "*", "a b"},
        // Patterns that could match empty text replace nothing and end.
        {"abc", "", "x", "abc"},
        {"abc", "*", "x", "abc"},
        {"abc", "a*", "x", "abc"},
        {"abc", "*c", "x", "abc"},
        {"", "a", "b", ""},
        // Without case a match may take more bytes than the pattern ("ı" for "I"), and never
        // starts inside a character ("±" is the last byte of "ı" read alone).
        {"a\xC4\xB1" "b", "I", "x", "axb"},
        {"<\xC4\xB1>x</\xC4\xB1> I", "<I>*</I>", "[*]", "[x] I"},
        {"a\xC4\xB1" "b", "\xC2\xB1", "x", "a\xC4\xB1" "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceWildcardText(c.s, c.pattern, c.newText), c.result)
            << c.s << " | " << c.pattern << " | " << c.newText;
}

TEST(KCStrings, PointAndRectTexts)
{
    EXPECT_EQ(PointToStr({12, -3}, 1, 0.5), "6.0,-1.5");
    EXPECT_EQ(PointToStr({7, 8}, 0, 1), "7,8");
    // Rectangles are written as Top, Left, Bottom, Right, so {1, 2, 3, 4} becomes 2,1,4,3.
    // StrToRect reads the same order.
    EXPECT_EQ(RectToStr({1, 2, 3, 4}, 0, 1), "2,1,4,3");
    EXPECT_EQ(RectToStr({10, 20, 30, 40}, 1, 0.1), "2.0,1.0,4.0,3.0");

    // The text is multiplied by the scale before rounding: 2.25 times 10 is 22.5. Without a comma
    // neither coordinate is touched.
    struct PointCase {
        const char* s;
        double scale;
        bool ok;
        TPoint p;
    } points[] = {
        {" 1.5 , 2.25 ", 10, true, {15, 22}}, // 22.5 rounds to even
        {"2.5,3.5", 1, true, {2, 4}},         {"-7,0", 1, true, {-7, 0}},
        {"12", 1, false, {-9, -9}},           {"1,x", 1, false, {1, -9}}, // X is set before Y fails
        {"x,1", 1, false, {-9, -9}},
    };
    for (const auto& c : points) {
        TPoint p(-9, -9);
        EXPECT_EQ(StrToPoint(c.s, p, c.scale), c.ok) << c.s;
        EXPECT_EQ(p, c.p) << c.s;
    }

    const TRect unset(-9, -9, -9, -9);
    // Unlike a point, a rectangle is written whole or not at all: "1,2,x,4" leaves it unset
    // although two numbers are valid. Exactly four numbers are required.
    struct RectCase {
        const char* s;
        double scale;
        bool ok;
        TRect r;
    } rects[] = {
        {"1,2,3,4", 10, true, {20, 10, 40, 30}},
        {" 1 , 2 ,3,4 ", 1, true, {2, 1, 4, 3}},
        {"1,2,3", 10, false, unset},
        {"1,2,3,4,5", 1, false, unset},
        {"1,2,x,4", 1, false, unset},
        {"", 1, false, unset},
    };
    for (const auto& c : rects) {
        TRect r = unset;
        EXPECT_EQ(StrToRect(c.s, r, c.scale), c.ok) << c.s;
        EXPECT_EQ(r, c.r) << c.s;
    }

    // The two scales must be inverse and the decimals sufficient: 45 becomes 4.50 and returns as
    // 45, whereas no decimals would lose the half.
    const TRect r(-120, 45, 3000, 6789);
    TRect back;
    ASSERT_TRUE(StrToRect(RectToStr(r, 2, 0.1), back, 10));
    EXPECT_EQ(back, r);
}

TEST(KCStrings, SplitAndJoinLists)
{
    using List = std::vector<std::string>;
    // Leading and doubled separators produce empty items, but one at the end does not, so
    // "a,\"b\",,c," gives four items. Empty text gives no items, and an empty separator keeps the
    // text in one piece.
    struct Case {
        const char* s;
        const char* sep;
        List list;
    } cases[] = {
        {"a,\"b\",,c,", ",", {"a", "b", "", "c"}},
        {",a", ",", {"", "a"}},
        {"", ",", {}},
        {"a::b", "::", {"a", "b"}},
        {"a,b", "", {"a,b"}},
    };
    for (const auto& c : cases) {
        // The old item must be gone afterwards: splitting replaces the list instead of adding to
        // it.
        List list{"stale"};
        SplitText(c.s, list, c.sep);
        EXPECT_EQ(list, c.list) << c.s;
    }
    List tabs;
    SplitTabText("x\t\"y\"\t", tabs);
    EXPECT_EQ(tabs, (List{"x", "y"}));

    EXPECT_EQ(QuotedCommaText({"a", "b"}), "\"a\",\"b\"");
    EXPECT_EQ(QuotedCommaText({}), "");

    List dest{"a"}, src{"b", "c"};
    AppendStrings(&dest, &src);
    EXPECT_EQ(dest, (List{"a", "b", "c"}));
    AppendStrings(&dest, nullptr);
    AppendStrings(nullptr, &src);
    EXPECT_EQ(dest.size(), 3u);
    // Source and destination are the same list here. Growing it can invalidate iterators into it,
    // and a loop up to its current size would never finish.
    AppendStrings(&src, &src);
    EXPECT_EQ(src, (List{"b", "c", "b", "c"}));

    int one = 1, two = 2, three = 3;
    const std::vector<std::pair<std::string, int*>> entries{{"x", &one}, {"y", &two}, {"z", &two}};
    // Objects are compared by address and the first match wins, so &two gives 1, not 2.
    EXPECT_EQ(StringsIndexOfObject(entries, &two), 1);
    EXPECT_EQ(StringsIndexOfObject(entries, &three), -1);
}

TEST(KCStrings, NumberFilters)
{
    // A minus counts only ahead of the digits and with no letter before it. Integer mode drops the
    // separator but keeps the digits after it, so 12.5 reads as 125. The number is not always the
    // filtered text parsed: "1.5kg3" filters to 1.53 but reads as 1.5.
    struct Case {
        const char* s;
        bool integerOnly;
        char sep;
        const char* filtered;
        double number;
    } cases[] = {
        {"  -12.5kg ", false, '.', "-12.5", -12.5},
        {"12.5kg", true, '.', "125", 125},
        {"ab-3", false, '.', "3", 3},
        {"1-2", false, '.', "12", 12},
        {"1.5kg3", false, '.', "1.53", 1.5},
        {"1.2.3", false, '.', "1.2.3", 1.2},
        {"12,5", false, ',', "12,5", 12.5},
        {"x", false, '.', "", 0},
        {"-", false, '.', "-", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FilterNumericText(c.s, c.integerOnly, c.sep), c.filtered) << c.s;
        EXPECT_DOUBLE_EQ(ExtractNumber(c.s, c.integerOnly, c.sep), c.number) << c.s;
    }
}

TEST(KCStrings, TextMatches)
{
    // An empty needle matches an empty haystack and nothing else, even in partial mode.
    struct Case {
        const char *needle, *haystack;
        bool partial, caseSensitive, matches;
    } cases[] = {
        {"", "", false, false, true},       {"", "abc", true, false, false},
        {"abc", "ABC", false, false, true}, {"abc", "ABC", false, true, false},
        {"b", "ABC", true, false, true},    {"b", "ABC", true, true, false},
        {"b", "ABC", false, false, false},  {"\xE9t\xE9", "\xC9T\xC9", false, false, true},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", false, false, true},
        {"\xC5\x8Dtaki", "Near \xC5\x8CTAKI", true, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextMatches(c.needle, c.haystack, c.partial, c.caseSensitive), c.matches)
            << c.needle << " in " << c.haystack;
}

TEST(KCStrings, FindTextFrom)
{
    const std::string text = "Hello World";
    // Positions start at 1 and 0 means not found; they count from the start of the text, not from
    // the search start. The INT32_MIN row needs the start limited before 1 is subtracted, since
    // that subtraction would overflow.
    struct Case {
        const char* sub;
        int32_t textLen, subLen, start;
        bool caseSensitive;
        int32_t pos;
    } cases[] = {
        {"o", 11, 1, 1, true, 5},
        {"o", 11, 1, 6, true, 8},
        {"o", 11, 1, 9, true, 0},
        {"WORLD", 11, 5, 1, false, 7},
        {"WORLD", 11, 5, 1, true, 0},
        {"d", 11, 1, 11, true, 11},
        {"o", 11, 0, 1, true, 0},   // nothing to look for
        {"o", 11, 1, 100, true, 0}, // start beyond the end
        {"o", 11, 1, 0, true, 5},   // a start below 1 searches from the start
        {"o", 11, 1, -5, true, 5},
        {"H", 11, 1, INT32_MIN, true, 1},
        {"d", 50, 1, 1, true, 11}, // lengths beyond the strings are cut to them
        {"World", 11, 99, 1, true, 7},
        {"Wor", 11, 2, 1, true, 7},  // only the first SubLen characters count
        {"World", 5, 5, 1, true, 0}, // only the first TextLen characters are searched
        {"o", -3, 1, 1, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindTextFrom(text, c.sub, c.textLen, c.subLen, c.start, c.caseSensitive), c.pos)
            << c.sub << " len " << c.textLen << "/" << c.subLen << " from " << c.start;
}

TEST(KCStrings, FontNames)
{
    // Names are cut to 32 bytes, sorted, and merged without regard to case, keeping the first
    // spelling, "Arial". The flag marks TrueType families; asking for those alone drops "Courier".
    const std::vector<TFontFamily> reported = {
        {"Zeta Sans", true}, {"Arial", true},
        {"Courier", false},  {"arial", true}, // the same family for another character set
        {"ARIAL", true},     {"An Extremely Long Font Family Name Indeed", true},
    };
    std::vector<std::string> names{"stale"};
    CollectFontNames(reported, false, names);
    EXPECT_EQ(names, (std::vector<std::string>{"An Extremely Long Font Family Na", "Arial",
                                               "Courier", "Zeta Sans"}));
    // A long name is cut at a whole character.
    std::vector<std::string> macron;
    // The two-byte character fills bytes 32 and 33, so the limit falls in its middle and the whole
    // character is dropped, leaving 31.
    CollectFontNames({{std::string(31, 'M') + "\xC4\x81" "x", true}}, false, macron);
    EXPECT_EQ(macron, (std::vector<std::string>{std::string(31, 'M')}));
    CollectFontNames(reported, true, names);
    EXPECT_EQ(names,
              (std::vector<std::string>{"An Extremely Long Font Family Na", "Arial", "Zeta Sans"}));

    // The screen's own families: each once and sorted without case.
    names = {"stale"};
    GetFontNames(names, false);
    std::vector<std::string> expected;
    CollectFontNames(ScreenFontFamilies(), false, expected);
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(names.empty());
    // The list is sorted, so duplicates would be neighbours and comparing adjacent names is
    // enough.
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_FALSE(TextMatches(names[i - 1], names[i], false, false)) << names[i];
    std::vector<std::string> trueType;
    GetFontNames(trueType, true);
    EXPECT_LE(trueType.size(), names.size());
    // Installed fonts differ between machines, so the test checks that the TrueType list is a
    // subset instead of expecting fixed names.
    for (const std::string& n : trueType)
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}
