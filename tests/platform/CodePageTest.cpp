#include "platform/CodePage.h"
#include "platform/QtText.h"

#include <gtest/gtest.h>

TEST(CodePage, RoundTripsEveryByte)
{
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += char(c);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(FromQString(ToQString(all)), all);
}

TEST(CodePage, MapsTheHighRange)
{
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(Cp1252ToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(Utf8ToCp1252("\xE2\x80\x9C" "a" "\xE2\x80\x9D"), "\x93" "a" "\x94");
}

TEST(CodePage, KeepsWhatIsNotUtf8)
{
    // A lone lead byte and a truncated sequence stay as the bytes they were.
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a\xC3");
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82"), "\xE2\x82");
    EXPECT_EQ(Utf8ToCp1252("\xC3(x"), "\xC3(x");
    // Characters outside the code page become a question mark.
    EXPECT_EQ(Utf8ToCp1252("\xE6\x97\xA5"), "?");
}
