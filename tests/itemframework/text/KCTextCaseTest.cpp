#include "itemframework/text/KCTextCase.h"

#include "itemframework/text/KCStrings.h"

#include <gtest/gtest.h>

namespace {

// UTF-8 spellings of the names the cases use.
const std::string OtakiUpper = "\xC5\x8CTAKI";      // ŌTAKI
const std::string Otaki = "\xC5\x8Ctaki";           // Ōtaki
const std::string otakiLower = "\xC5\x8Dtaki";      // ōtaki
const std::string TaupoUpper = "TAUP\xC5\x8C";      // TAUPŌ
const std::string Taupo = "Taup\xC5\x8D";           // Taupō
const std::string Whangarei = "Whang\xC4\x81rei";   // Whangārei
const std::string WhangareiUpper = "WHANG\xC4\x80REI";
const std::string Tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC"; // 東京, no case

} // namespace

TEST(KCTextCase, ComparesWholeCharactersWithoutCase)
{
    struct {
        std::string A, B;
        int Order; // sign of CompareText
    } const Cases[] = {
        {OtakiUpper, Otaki, 0},
        {otakiLower, OtakiUpper, 0},
        {Taupo, TaupoUpper, 0},
        {Whangarei, WhangareiUpper, 0},
        {"\xC4\x93" "\xC4\xAB" "\xC5\xAB", "\xC4\x92" "\xC4\xAA" "\xC5\xAA", 0}, // ēīū, ĒĪŪ
        {"caf\xC3\xA9", "CAF\xC3\x89", 0},                                       // café
        {"\xCE\xB1\xCE\xB2", "\xCE\x91\xCE\x92", 0},                             // Greek
        {"\xD0\xB6", "\xD0\x96", 0},                                             // Cyrillic
        {Tokyo, Tokyo, 0},
        {"Taupo", Taupo, -1},  // o sorts before ō: a macron is not dropped
        {Otaki, "Otaki", 1},
        {"abc", "ABCD", -1},
        {"", "", 0},
        {"Caf\xE9", "CAF\xC3\x89", 0}, // a stray Windows-1252 byte counts as its character
    };
    for (const auto& c : Cases) {
        const int32_t r = CompareText(c.A, c.B);
        EXPECT_EQ((r > 0) - (r < 0), c.Order) << c.A << " / " << c.B;
        EXPECT_EQ(SameText(c.A, c.B), c.Order == 0) << c.A << " / " << c.B;
        const int32_t back = CompareText(c.B, c.A);
        EXPECT_EQ((back > 0) - (back < 0), -c.Order) << c.B << " / " << c.A;
    }
}

TEST(KCTextCase, UpperCasesWholeCharacters)
{
    EXPECT_EQ(UpCaseText(Whangarei), WhangareiUpper);
    EXPECT_EQ(UpCaseText(otakiLower), OtakiUpper);
    EXPECT_EQ(UpCaseText(Tokyo + " r\xC5\xABma"), Tokyo + " R\xC5\xAAMA");
    EXPECT_EQ(UpCaseChar(U'\u0101'), U'\u0100');
    EXPECT_EQ(UpCaseChar(U'\u00FF'), U'\u0178'); // ÿ leaves Latin-1
    EXPECT_EQ(UpCaseChar(U'\u00F7'), U'\u00F7'); // division sign has no case
    EXPECT_EQ(UpCaseChar(U'\u0100'), U'\u0100');
    EXPECT_EQ(UpCaseChar(U'\u1E01'), U'\u1E00'); // Latin Extended Additional
    EXPECT_EQ(UpCaseChar(U'\uFF41'), U'\uFF21'); // full-width a
}

TEST(KCTextCase, FindsTextWithoutCase)
{
    const std::string text = "Lake " + Taupo + ", " + Otaki + " Beach";
    EXPECT_EQ(FindTextNoCase(text, "TAUP\xC5\x8C"), 5u);
    EXPECT_EQ(FindTextNoCase(text, otakiLower + " b"), 13u);
    EXPECT_EQ(FindTextNoCase(text, "taupo"), std::string::npos);
    EXPECT_EQ(FindTextNoCase(text, ""), std::string::npos);
    EXPECT_EQ(FindTextNoCase(text, "lake", 1), std::string::npos);
    size_t length = 0;
    EXPECT_TRUE(MatchTextAt(text, 5, "taup\xC5\x8C", length));
    EXPECT_EQ(length, 6u);
    EXPECT_FALSE(MatchTextAt(text, text.size() - 2, "BEACH", length));
    EXPECT_EQ(length, 0u);

    // The string helpers built on it: positions are bytes, from 1.
    EXPECT_EQ(FindTextFrom(text, OtakiUpper, int32_t(text.size()), int32_t(OtakiUpper.size()), 1,
                           false),
              14);
    EXPECT_TRUE(TextMatches(otakiLower, "Near " + OtakiUpper, true, false));
    EXPECT_FALSE(TextMatches(otakiLower, "Near " + OtakiUpper, true, true));
}

// Searches take a Māori vowel with a macron for the plain one; names, tags and files do not.
TEST(KCTextCase, SearchesAreBlindToMacrons)
{
    const std::string text = "Lake " + Taupo + ", " + Otaki + " Beach";
    EXPECT_EQ(FindSearchText(text, "taupo"), 5u);
    EXPECT_EQ(FindSearchText(text, "TAUPO"), 5u);
    EXPECT_EQ(FindSearchText(text, "taup\xC5\x8D"), 5u);
    EXPECT_EQ(FindSearchText(text, "otaki beach"), 13u);
    EXPECT_EQ(FindSearchText(text, "taupu"), std::string::npos);
    EXPECT_EQ(FindSearchText(text, ""), std::string::npos);
    size_t length = 0;
    EXPECT_TRUE(MatchSearchTextAt(text, 5, "taupo", length));
    EXPECT_EQ(length, 6u) << "the macron's two bytes";
    const struct {
        char32_t In, Key;
    } keys[] = {{0x0101, 'A'}, {0x0100, 'A'}, {0x0113, 'E'}, {0x012B, 'I'}, {0x014D, 'O'},
                {0x016B, 'U'}, {0x016A, 'U'}, {U'e', 'E'},   {0x00E9, 0x00C9}};
    for (const auto& k : keys)
        EXPECT_EQ(SearchKeyChar(k.In), k.Key) << uint32_t(k.In);
    EXPECT_FALSE(SameText("Taupo", Taupo));
}
