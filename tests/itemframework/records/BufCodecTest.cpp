/*
 * Checks the binary encoding of numbers, strings, string lists and bits, down to the single byte.
 * Readers and writers work on a cursor that moves on by what each call uses, and the values carry
 * no type marks, so a block must be read in the order it was written. The size functions have to
 * agree with the writers, since Written makes a block of the given size and expects it to be
 * filled exactly. Input that is cut short and values the format cannot hold raise TKCException.
 * The later tests compare the ten-byte extended conversion and the rounding with the native
 * floating-point results.
 */
#include "itemframework/records/BufCodec.h"

#include "itemframework/items/KCException.h"
#include "platform/core/StringList.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Bytes = std::vector<uint8_t>;

// Presets the block with 0xEE, so a byte the writer skipped shows up when the result is compared.
// Left() catches a writer that uses less than Size; one that needs more raises an exception in the
// cursor.
Bytes Written(size_t Size, const std::function<void(TKWriteCursor&)>& Write)
{
    Bytes out(Size, 0xEE);
    TKWriteCursor c(out.data(), out.size());
    Write(c);
    EXPECT_EQ(c.Left(), 0u) << "the writer did not fill its exact size";
    return out;
}

} // namespace

TEST(BufCodec, WritesLittleEndianValues)
{
    struct Case {
        const char* Name;
        std::function<void(TKWriteCursor&)> Write;
        Bytes Expected;
    };
    // Some of the values worked out: currency is a 64-bit count of ten-thousandths, so 1.2345
    // becomes 12345, or 0x3039, and starts with 39 30. Extended is an eight-byte mantissa followed
    // by two bytes of sign and exponent: 1 has the exponent word 0x3FFF, and minus three has
    // 0x4000 with the sign bit added, 0xC000. A string is a two-byte length and its bytes, with no
    // terminator.
    const Case cases[] = {
        {"byte", [](auto& c) { WriteBufByte(c, 0xAB); }, {0xAB}},
        {"boolean true", [](auto& c) { WriteBufBoolean(c, true); }, {1}},
        {"boolean false", [](auto& c) { WriteBufBoolean(c, false); }, {0}},
        {"word", [](auto& c) { WriteBufWord(c, 0x1234); }, {0x34, 0x12}},
        {"small integer", [](auto& c) { WriteBufSmallInt(c, -2); }, {0xFE, 0xFF}},
        {"short integer", [](auto& c) { WriteBufShortInt(c, -128); }, {0x80}},
        {"integer", [](auto& c) { WriteBufInteger(c, -2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"long word", [](auto& c) { WriteBufLongWord(c, 0xA1B2C3D4); }, {0xD4, 0xC3, 0xB2, 0xA1}},
        {"64-bit integer",
         [](auto& c) { WriteBufInt64(c, 0x0102030405060708); },
         {8, 7, 6, 5, 4, 3, 2, 1}},
        {"comp", [](auto& c) { WriteBufComp(c, -1); }, Bytes(8, 0xFF)},
        {"single", [](auto& c) { WriteBufSingle(c, 1.0f); }, {0, 0, 0x80, 0x3F}},
        {"double", [](auto& c) { WriteBufDouble(c, -2.0); }, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
        {"extended one",
         [](auto& c) { WriteBufExtended(c, 1.0L); },
         {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {"extended minus three",
         [](auto& c) { WriteBufExtended(c, -3.0L); },
         {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0xC0}},
        {"currency", [](auto& c) { WriteBufCurrency(c, 1.2345L); }, {0x39, 0x30, 0, 0, 0, 0, 0, 0}},
        {"string", [](auto& c) { WriteBufString(c, "ab\xE9"); }, {3, 0, 'a', 'b', 0xE9}},
        {"empty string", [](auto& c) { WriteBufString(c, ""); }, {0, 0}},
        {"strings",
         [](auto& c) {
             // A list begins with its count as a word, and each string then has its own length.
             // The empty string still takes two bytes.
             WriteBufStrings(c, {"x", ""});
         },
         {2, 0, 1, 0, 'x', 0, 0}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Written(k.Expected.size(), k.Write), k.Expected) << k.Name;
}

TEST(BufCodec, ReadsBackWhatWasWritten)
{
    // The block is larger than needed. What the writers really used is worked out afterwards from
    // Left().
    Bytes block(200);
    TKWriteCursor w(block.data(), block.size());
    WriteBufByte(w, 200);
    WriteBufBoolean(w, true);
    WriteBufWord(w, 65535);
    WriteBufSmallInt(w, -32768);
    WriteBufShortInt(w, -5);
    WriteBufInteger(w, std::numeric_limits<int32_t>::min());
    WriteBufLongWord(w, 4000000000u);
    WriteBufInt64(w, std::numeric_limits<int64_t>::min() + 3);
    WriteBufSingle(w, 0.1f);
    WriteBufDouble(w, 0.1);
    WriteBufExtended(w, 1.0L / 3);
    WriteBufComp(w, 123456789012345);
    WriteBufCurrency(w, -12345678.9012L);
    WriteBufString(w, "Kia ora");
    WriteBufStrings(w, std::vector<std::string>{"one", "", "three"});
    size_t used = block.size() - w.Left();

    // The reader is given only the used bytes, so AtEnd() further down proves that the readers
    // took exactly as many bytes as the writers made.
    TKReadCursor r(block.data(), used);
    EXPECT_EQ(ReadBufByte(r), 200);
    EXPECT_TRUE(ReadBufBoolean(r));
    EXPECT_EQ(ReadBufWord(r), 65535);
    EXPECT_EQ(ReadBufSmallInt(r), -32768);
    EXPECT_EQ(ReadBufShortInt(r), -5);
    EXPECT_EQ(ReadBufInteger(r), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(ReadBufLongWord(r), 4000000000u);
    EXPECT_EQ(ReadBufInt64(r), std::numeric_limits<int64_t>::min() + 3);
    EXPECT_EQ(ReadBufSingle(r), 0.1f);
    EXPECT_EQ(ReadBufDouble(r), 0.1);
    EXPECT_EQ(ReadBufExtended(r), 1.0L / 3);
    EXPECT_EQ(ReadBufComp(r), 123456789012345);
    // The fraction .9012 has no exact binary form, so the value is scaled and rounded before it is
    // compared: -12345678.9012 times 10000 is -123456789012.
    EXPECT_EQ(RoundToInt64(ReadBufCurrency(r) * 10000), -123456789012LL);
    EXPECT_EQ(ReadBufString(r), "Kia ora");
    TStringList list;
    list.Add("stale");
    int changes = 0;
    // The handler is set after "stale" was added, so only changes made by the read are counted.
    list.OnChange = [&] { ++changes; };
    ReadBufStringList(r, &list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], "one");
    EXPECT_EQ(list[1], "");
    EXPECT_EQ(list[2], "three");
    EXPECT_EQ(changes, 1); // one update bracket around the clearing and every string
    EXPECT_TRUE(r.AtEnd());

    // The same list into a plain collection of strings.
    TKReadCursor again(block.data() + used - SizeOfBufStrings(list), SizeOfBufStrings(list));
    std::vector<std::string> strings{"stale"};
    // The list was written last, so its encoding starts its own size back from the end of the used
    // bytes. The old content of the target is replaced, not added to.
    ReadBufStrings(again, &strings);
    EXPECT_EQ(strings, (std::vector<std::string>{"one", "", "three"}));
}

TEST(BufCodec, CurrencyAndBooleanEdges)
{
    Bytes block = Written(8, [](auto& c) { WriteBufCurrency(c, 1.2345L); });
    TKReadCursor r(block.data(), block.size());
    // The stored integer is divided by 10000 in long double, and the expected value is formed by
    // the same division, so the two can be compared exactly.
    EXPECT_EQ(ReadBufCurrency(r), 12345.0L / 10000);

    // Only the byte 1 reads as true.
    const uint8_t two = 2;
    TKReadCursor b(&two, 1);
    EXPECT_FALSE(ReadBufBoolean(b));
}

TEST(BufCodec, StringsThatAreNotUtf8AreReadAsWindows1252)
{
    // The form is chosen by looking at the bytes. A lone E9 at the end is not valid UTF-8, so the
    // first string is taken as Windows-1252; C5 8C is a valid pair, so the second is kept as it
    // is.
    const Bytes block = {4, 0, 'c', 'a', 'f', 0xE9,             // café in Windows-1252
                         6, 0, 0xC5, 0x8C, 't', 'a', 'k', 'i', // Ōtaki in UTF-8
                         2, 0, 1, 0, 0x80, 3, 0, 0xE6, 0x97, 0xA5}; // €, 日
    TKReadCursor r(block.data(), block.size());
    EXPECT_EQ(ReadBufString(r), "caf\xC3\xA9");
    EXPECT_EQ(ReadBufString(r), "\xC5\x8Ctaki");
    std::vector<std::string> list;
    ReadBufStrings(r, &list);
    // The choice is made for each string and not for the list as a whole: 0x80 on its own is
    // widened to the euro sign, while the next string is already UTF-8.
    EXPECT_EQ(list, (std::vector<std::string>{"\xE2\x82\xAC", "\xE6\x97\xA5"}));
    // The cursor moves by the stored length, not by the length of the result: "café" takes four
    // bytes in the block but five once read.
    EXPECT_EQ(r.P, block.data() + block.size());
}

TEST(BufCodec, StringListWithoutTargetStillMovesTheCursor)
{
    const std::vector<std::string> strings{"abc", "de"};
    // The marker byte 7 directly after the list can only be read back if the null target still
    // made the reader pass over every string.
    Bytes block = Written(SizeOfBufStrings(strings) + 1, [&](auto& c) {
        WriteBufStrings(c, strings);
        WriteBufByte(c, 7);
    });
    TKReadCursor r(block.data(), block.size());
    ReadBufStringList(r, nullptr);
    EXPECT_EQ(ReadBufByte(r), 7);
}

TEST(BufCodec, SizesMatchTheEncodings)
{
    EXPECT_EQ(SizeOfBufBoolean(), 1u);
    EXPECT_EQ(SizeOfBufString(""), 2u);
    EXPECT_EQ(SizeOfBufString("abcd"), 6u);
    EXPECT_EQ(SizeOfBufStrings(std::vector<std::string>{}), 2u);
    // The count takes 2 bytes, "a" takes 2 + 1 and "bc" takes 2 + 2, which makes 9.
    EXPECT_EQ(SizeOfBufStrings(std::vector<std::string>{"a", "bc"}), 2u + 3 + 4);
    TStringList list;
    list.Add("abc");
    EXPECT_EQ(SizeOfBufStrings(list), 2u + 5);
}

TEST(BufCodec, TruncatedInputRaisesAndStaysInside)
{
    // Each reader gets one byte less than it needs.
    struct Case {
        // Name has to occur in the exception text, so rewording a reader's message means changing
        // this table too.
        const char* Name;
        size_t Need;
        std::function<void(TKReadCursor&)> Read;
    };
    const Case cases[] = {
        {"a byte", 1, [](auto& c) { ReadBufByte(c); }},
        {"a word", 2, [](auto& c) { ReadBufWord(c); }},
        {"an integer", 4, [](auto& c) { ReadBufInteger(c); }},
        {"a 64-bit integer", 8, [](auto& c) { ReadBufInt64(c); }},
        {"a double", 8, [](auto& c) { ReadBufDouble(c); }},
        {"an extended", 10, [](auto& c) { ReadBufExtended(c); }},
        {"a currency", 8, [](auto& c) { ReadBufCurrency(c); }},
    };
    Bytes zeros(16, 0);
    for (const Case& k : cases) {
        // The cursor ends one byte short, but the array behind it is longer. A reader that ignores
        // the limit would therefore meet zeros, not a crash, and is caught by the missing
        // exception.
        TKReadCursor r(zeros.data(), k.Need - 1);
        try {
            k.Read(r);
            ADD_FAILURE() << k.Name << " read past the end";
        } catch (const TKCException& e) {
            EXPECT_NE(std::string(e.what()).find(k.Name), std::string::npos) << e.what();
        }
        // A failed read must leave the cursor where it was.
        EXPECT_EQ(r.P, zeros.data()) << k.Name;
    }

    // A string whose length word promises more than is there.
    const uint8_t longString[] = {10, 0, 'a', 'b'};
    TKReadCursor s(longString, sizeof longString);
    EXPECT_THROW(ReadBufString(s), TKCException);
    // The length word itself could be read. When the text then turns out to be too short, the
    // cursor still has to point at the start of the string, not behind its length.
    EXPECT_EQ(s.P, longString);

    // A string list whose count promises more strings than are there.
    const uint8_t shortList[] = {0xFF, 0xFF, 1, 0, 'x'};
    // The count asks for 65535 strings, but only "x" is there, so the reader fails partway through
    // the list.
    TKReadCursor l(shortList, sizeof shortList);
    TStringList list;
    EXPECT_THROW(ReadBufStringList(l, &list), TKCException);
    // The update bracket must be closed even when an exception leaves the reader. Otherwise the
    // list would stay in its updating state.
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(BufCodec, WritersRefuseWhatTheFormatCannotHold)
{
    Bytes block(70000);
    TKWriteCursor w(block.data(), block.size());
    // The length is a 16-bit word, so 65535 bytes is the most a string can have. One more is
    // refused before even the length is written.
    EXPECT_THROW(WriteBufString(w, std::string(65536, 'x')), TKCException);
    EXPECT_EQ(w.P, block.data());
    WriteBufString(w, std::string(65535, 'x'));
    // 65535 bytes of text plus the two-byte length.
    EXPECT_EQ(block.size() - w.Left(), 65537u);

    TKWriteCursor w2(block.data(), block.size());
    EXPECT_THROW(WriteBufStrings(w2, std::vector<std::string>(65536)), TKCException);

    // Writing past the end of the block is a sizing fault, not a memory overrun.
    uint8_t small[3];
    TKWriteCursor w3(small, sizeof small);
    // An integer needs four bytes where there are three. The string after it needs five: its
    // length word alone would fit, but not the text.
    EXPECT_THROW(WriteBufInteger(w3, 1), TKCException);
    EXPECT_THROW(WriteBufString(w3, "abc"), TKCException);
}

// S repeated N times.
std::string Times(const std::string& S, size_t N)
{
    std::string out;
    // Reserving the final size first avoids repeated reallocation while the tens of thousands of
    // copies are added.
    out.reserve(S.size() * N);
    for (size_t i = 0; i < N; ++i)
        out += S;
    return out;
}

TEST(BufCodec, LongTextIsStoredInWindows1252WhenThatHoldsIt)
{
    // 40000 "é" are 80000 bytes of UTF-8, as a line of an older file reads once widened;
    // written back in the code page it came in, it reads as the same text.
    const std::string text = Times("\xC3\xA9", 40000) + "\xE2\x80\x9C!";
    // 40000 times two bytes, three for the quotation mark and one for the exclamation mark. In
    // Windows-1252 each character takes one byte, which gives 40002 and fits the length word.
    ASSERT_EQ(text.size(), 80004u);
    EXPECT_TRUE(FitsBufString(text));
    EXPECT_EQ(SizeOfBufString(text), 2u + 40002);
    const Bytes block = Written(SizeOfBufString(text), [&](auto& c) { WriteBufString(c, text); });
    EXPECT_EQ(LoadLE16(block.data()), 40002);
    // The text starts after the length word, so the é bytes fill places 2 to 40001 and the
    // quotation mark lands at 40002.
    EXPECT_EQ(block[2], 0xE9);
    EXPECT_EQ(block[40002], 0x93); // the opening quote
    TKReadCursor r(block.data(), block.size());
    // This works because the run of E9 bytes is not valid UTF-8, so the reader takes it as
    // Windows-1252 and widens it to the same text.
    EXPECT_EQ(ReadBufString(r), text);

    const std::vector<std::string> lines{"short", text};
    // The form is chosen per string: 2 for the count, 2 + 5 for "short" and 2 + 40002 for the long
    // text.
    EXPECT_EQ(SizeOfBufStrings(lines), 2u + 7 + 40004);
    const Bytes list = Written(SizeOfBufStrings(lines), [&](auto& c) { WriteBufStrings(c, lines); });
    TKReadCursor l(list.data(), list.size());
    std::vector<std::string> back;
    ReadBufStrings(l, &back);
    EXPECT_EQ(back, lines);

    // Texts that no form holds are refused whole, before anything is written.
    struct Case {
        const char* Name;
        std::string Text;
    } const cases[] = {
        {"macrons, which Windows-1252 lacks", Times("\xC4\x81", 40000)},
        {"more characters than a length holds", Times("\xC3\xA9", 65536)},
        // In the code page "Ã©" is C3 A9, which would read back as "é".
        {"a form that passes for UTF-8", Times("\xC3\x83\xC2\xA9", 30000)},
    };
    // Larger than any of the texts in UTF-8, the longest being 131072 bytes, so a refusal comes
    // from the format and not from a lack of room.
    Bytes big(200000);
    for (const Case& k : cases) {
        EXPECT_FALSE(FitsBufString(k.Text)) << k.Name;
        TKWriteCursor w(big.data(), big.size());
        EXPECT_THROW(WriteBufString(w, k.Text), TKCException) << k.Name;
        // An unmoved cursor shows that nothing was half written, so the caller can go on using the
        // block.
        EXPECT_EQ(w.P, big.data()) << k.Name;
    }
}

TEST(BufCodec, HandConvertedExtendedMatchesTheX87Layout)
{
    // The comparison below copies the memory of a long double, which is only the expected layout
    // if the type has a 64-bit mantissa. Elsewhere the test is skipped.
    if (LDBL_MANT_DIG != 64)
        GTEST_SKIP() << "long double is not the x87 format here";
    const long double values[] = {0.0L,
                                  -0.0L,
                                  1.0L,
                                  -1.5L,
                                  3.14159265358979323846264338327950288L,
                                  1.0L / 3,
                                  1e4000L,
                                  -1e-4000L,
                                  LDBL_MAX,
                                  LDBL_MIN,
                                  LDBL_MIN / 3,  // denormal
                                  LDBL_TRUE_MIN, // smallest denormal
                                  std::numeric_limits<long double>::infinity(),
                                  -std::numeric_limits<long double>::infinity(),
                                  18446744073709551615.0L}; // all 64 mantissa bits set
    for (long double v : values) {
        uint8_t hand[10];
        uint8_t native[10];
        PackExtended(v, hand);
        // Only the first ten bytes hold the value; the rest of a long double's storage is padding
        // with no fixed content.
        std::memcpy(native, &v, 10);
        EXPECT_EQ(0, std::memcmp(hand, native, 10)) << double(v);
        long double back = UnpackExtended(native);
        // The sign is compared separately because -0.0 == 0.0 is true.
        EXPECT_TRUE(back == v && std::signbit(back) == std::signbit(v)) << double(v);
    }
    uint8_t nan[10];
    // NaN is not equal to itself, so it cannot go through the loop. Its bytes are checked instead:
    // all exponent bits set, with the sign masked off, and the top two mantissa bits set, which
    // marks a quiet NaN.
    PackExtended(std::numeric_limits<long double>::quiet_NaN(), nan);
    EXPECT_EQ(nan[9] & 0x7F, 0x7F);
    EXPECT_EQ(nan[8], 0xFF);
    EXPECT_EQ(nan[7], 0xC0);
    EXPECT_TRUE(std::isnan(UnpackExtended(nan)));
}

TEST(BufCodec, ExtendedIsRightWhereLongDoubleIsADouble)
{
    // The conversion a platform with a 64-bit long double uses: every double is stored exactly,
    // and an 80-bit value reads back rounded to the nearest double.
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -2.5,
                              0.1,
                              DBL_MAX,
                              DBL_MIN,
                              DBL_TRUE_MIN,
                              1e300,
                              -1e-310,
                              std::numeric_limits<double>::infinity()};
    for (double d : doubles) {
        uint8_t viaDouble[10];
        uint8_t viaLong[10];
        PackExtendedFromDouble(d, viaDouble);
        PackExtended(static_cast<long double>(d), viaLong);
        // Both routes must give the same ten bytes, so that a block does not depend on which
        // conversion the platform uses.
        EXPECT_EQ(0, std::memcmp(viaDouble, viaLong, 10)) << d;
        double back = UnpackExtendedToDouble(viaDouble);
        EXPECT_TRUE(back == d && std::signbit(back) == std::signbit(d)) << d;
    }
    // These do not fit a double exactly: two have too many mantissa bits, 1e-320 falls in the
    // denormal range, 1e4000 becomes infinity and -1e-4000 becomes zero. The compiler's own
    // conversion serves as the reference.
    const long double wide[] = {1.0L / 3, 3.14159265358979323846264338327950288L, 1e-320L, 1e4000L,
                                -1e-4000L};
    for (long double v : wide) {
        uint8_t bytes[10];
        PackExtended(v, bytes);
        EXPECT_EQ(UnpackExtendedToDouble(bytes), static_cast<double>(v)) << double(v);
    }
}

TEST(BufCodec, RoundsHalvesToEvenAndCutsToWidth)
{
    struct Case {
        long double In;
        int64_t Out;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Whole values too large for
    // 64 bits keep their low 64 bits: 18446744073709551622 is 2^64 + 6 and gives 6, and 2^63 wraps
    // to the smallest int64_t. NaN and infinity give 0.
    const Case cases[] = {{2.5L, 2},
                          {3.5L, 4},
                          {-2.5L, -2},
                          {-0.4L, 0},
                          {1e10L, 10000000000},
                          {9223372036854775808.0L, std::numeric_limits<int64_t>::min()},
                          {18446744073709551622.0L, 6},
                          {-18446744073709551618.0L, -2},
                          {std::numeric_limits<long double>::quiet_NaN(), 0},
                          {std::numeric_limits<long double>::infinity(), 0}};
    for (const Case& k : cases)
        EXPECT_EQ(RoundToInt64(k.In), k.Out) << double(k.In);

    // The quick rounding agrees with nearbyint in the default mode, also on values a double
    // cannot hold and beyond 2^52, where every double is whole.
    const long double reals[] = {0.5L,  1.5L,  2.5L,  -0.5L, -1.5L, 0.49999999999999994L,
                                 -0.4L, 7.0L,  -7.0L, 4503599627370495.5L,
                                 4503599627370497.0L, 9007199254740993.0L, 1e300L, 2.5000000001L,
                                 3.5L + 1e-18L, 1e30L + 0.5L, -0.0L};
    for (long double v : reals) {
        const long double expected = std::nearbyint(v);
        const long double got = RoundHalfEven(v);
        EXPECT_EQ(got, expected) << double(v);
        // -0.4 and -0.5 round to minus zero, which the equality check cannot tell from plus zero.
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << double(v);
    }
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<long double>::quiet_NaN())));
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<long double>::infinity()),
              std::numeric_limits<long double>::infinity());
}

TEST(BufCodec, BitsOfBytesAndArrays)
{
    // Within a single byte, bits count from 1 at the lowest: bit 1 is 0x01, bit 3 is 0x04 and bit
    // 8 is 0x80. Anything above 8 is refused.
    EXPECT_TRUE(IsBitSet(0x01, 1));
    EXPECT_TRUE(IsBitSet(0x80, 8));
    EXPECT_FALSE(IsBitSet(0x7F, 8));
    EXPECT_EQ(ChangeBit(0x00, 3, true), 0x04);
    EXPECT_EQ(ChangeBit(0xFF, 8, false), 0x7F);
    EXPECT_THROW(IsBitSet(0, 9), TKCException);

    // In an array the count runs the other way, from the highest bit of each byte: bit 1 is 0x80
    // of the first byte, bit 9 is 0x80 of the second and bit 24 is 0x01 of the third. The two
    // numberings must not be mixed.
    uint8_t bits[3] = {0x80, 0x80, 0x01};
    EXPECT_TRUE(GetBitArrayBit(bits, 1));
    EXPECT_FALSE(GetBitArrayBit(bits, 2));
    EXPECT_TRUE(GetBitArrayBit(bits, 9));
    EXPECT_TRUE(GetBitArrayBit(bits, 24));
    SetBitArrayBit(bits, 1, false);
    // Bit 16 is the lowest bit of the second byte, which turns 0x80 into 0x81 and leaves its other
    // bits alone.
    SetBitArrayBit(bits, 16, true);
    EXPECT_EQ(bits[0], 0x00);
    EXPECT_EQ(bits[1], 0x81);
    EXPECT_THROW(GetBitArrayBit(bits, 0), TKCException);
    // The valid numbers are 1 to MaxBitArrayBit. The array here has only three bytes, so a number
    // beyond the limit has to be refused before any byte is touched.
    EXPECT_THROW(SetBitArrayBit(bits, MaxBitArrayBit + 1, true), TKCException);
}

TEST(BufCodec, PointerHelpers)
{
    int a = 1;
    int b = 2;
    int* pa = &a;
    int* pb = &b;
    // Only the two pointers change places; a and b keep their values.
    SwapPointers(pa, pb);
    EXPECT_EQ(pa, &b);
    EXPECT_EQ(pb, &a);
    int row[4] = {};
    // The offset counts bytes, not elements: with a four-byte int, 8 bytes lead to row[2].
    EXPECT_EQ(OffsetPointer(row, 8), &row[2]);
    const void* v = row;
    EXPECT_EQ(OffsetPointer(v, 4), static_cast<const void*>(&row[1]));
}
