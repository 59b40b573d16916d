/*
 * Tests the code page helpers that tell UTF-8 from Windows-1252 bytes, rewrite or repair the
 * latter, walk and append code points, cut text by byte length and pass it to and from QString.
 * The tests share no state, so their order does not matter. Most text is spelled in hex escapes,
 * which pins the exact bytes whatever the encoding of the source.
 */
#include "platform/core/CodePage.h"
#include "platform/core/QtText.h"

#include <gtest/gtest.h>

TEST(CodePage, TellsUtf8FromOtherBytes)
{
    // The invalid forms include E0 80 AF, a slash spread over three bytes, ED A0 80, which would
    // be U+D800, and F4 90 80 80, which would be U+110000.
    struct {
        const char* Name;
        std::string Text;
        bool Valid;
    } const Cases[] = {
        {"empty", "", true},
        {"ascii past the eight-byte stride", "Wellington Harbour 1234", true},
        {"macron", "Taup\xC5\x8D", true},
        {"macron after a long ascii run", "abcdefghijklmnop\xC5\x8D", true},
        {"cjk", "\xE6\x9D\xB1\xE4\xBA\xAC", true},
        {"four bytes", "\xF0\x9F\x97\xBA", true},
        {"windows-1252 e acute", "caf\xE9", false},
        {"lone lead byte at the end", "a\xC3", false},
        {"truncated three-byte form", "\xE2\x82", false},
        {"lead byte before ascii", "\xC3(x", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"stray continuation", "ab\x80", false},
    };
    for (const auto& c : Cases)
        EXPECT_EQ(IsValidUtf8(c.Text), c.Valid) << c.Name;
}

TEST(CodePage, ReadsWhatIsNotUtf8AsWindows1252)
{
    std::string old = "caf\xE9 \x80 \x93q\x94";
    MakeUtf8(old);
    EXPECT_EQ(old, "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D");
    // Valid UTF-8 must pass unchanged, or C5 8C would turn into two characters.
    std::string utf8 = "\xC5\x8Ctaki";
    MakeUtf8(utf8);
    EXPECT_EQ(utf8, "\xC5\x8Ctaki");
    // No byte is lost: every one of the 255 comes back as its own character.
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += char(c);
    MakeUtf8(all);
    EXPECT_TRUE(IsValidUtf8(all));
    size_t pos = 0, count = 0;
    while (pos < all.size()) {
        // Raised before use, count equals the byte the character came from: 1 first, 255 last.
        ++count;
        EXPECT_EQ(NextCodePoint(all, pos), Cp1252ToUnicode(static_cast<unsigned char>(count)));
    }
    EXPECT_EQ(count, 255u);
}

TEST(CodePage, StepsThroughCodePoints)
{
    // The literal is split before the a because a hex escape takes in every hex digit that follows
    // it.
    const std::string text = "\xC5\x8D\xE6\x9D\xB1" "a\xE9";
    size_t pos = 0;
    EXPECT_EQ(NextCodePoint(text, pos), U'\u014D');
    EXPECT_EQ(pos, 2u);
    EXPECT_EQ(NextCodePoint(text, pos), U'\u6771');
    EXPECT_EQ(NextCodePoint(text, pos), U'a');
    // A stray byte is one character of its own and never runs past the end.
    EXPECT_EQ(NextCodePoint(text, pos), U'\u00E9');
    EXPECT_EQ(pos, text.size());
    std::string out;
    for (char32_t cp : {U'\u0101', U'\u6771', U'\U0001F5FA', U'x'})
        AppendUtf8(out, cp);
    EXPECT_EQ(out, "\xC4\x81\xE6\x9D\xB1\xF0\x9F\x97\xBA" "x");
}

TEST(CodePage, MeetsQtAsUtf8)
{
    const std::string names = "Whang\xC4\x81rei, Taup\xC5\x8D, \xC5\x8Ctaki, \xE6\x9D\xB1\xE4\xBA\xAC";
    const QString q = ToQString(names);
    EXPECT_EQ(q, QStringLiteral(u"Whangārei, Taupō, Ōtaki, 東京"));
    EXPECT_EQ(FromQString(q), names);
    // Bytes that slipped past the readers show as their Windows-1252 characters.
    EXPECT_EQ(ToQString("caf\xE9 \x80"), QStringLiteral(u"café €"));
}

TEST(CodePage, RepairsAndCutsOnlyWholeCharacters)
{
    // A name cut inside its last character keeps the rest as it was.
    const std::string cut = "Taup\xC5\x8D \xC5";
    // Only the lone C5 is rewritten, as C3 85; the whole C5 8D before it stays.
    EXPECT_EQ(RepairUtf8(cut), "Taup\xC5\x8D \xC3\x85");
    EXPECT_EQ(ToQString(cut), QStringLiteral(u"Taupō Å"));
    EXPECT_EQ(RepairUtf8("ok"), "ok");

    const std::string name = "Whang\xC4\x81rei";
    EXPECT_EQ(Utf8Prefix(name, 100), name);
    // The limit counts bytes: five for Whang and two for the macron letter make 7.
    EXPECT_EQ(Utf8Prefix(name, 7), "Whang\xC4\x81");
    EXPECT_EQ(Utf8Prefix(name, 6), "Whang"); // not half of the ā
    EXPECT_EQ(Utf8Prefix("\xE6\x9D\xB1", 2), "");
    EXPECT_EQ(Utf8Prefix("", 0), "");
}
