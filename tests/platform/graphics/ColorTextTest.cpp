/*
 * Checks the conversion between colours and their text: a cl name, a hex number after $ or a
 * decimal number. The first test reads a table of accepted and refused texts; the second writes
 * colours and reads them back.
 */
#include "platform/graphics/ColorText.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ColorTextTest, ReadsIdentifiersHexAndDecimal)
{
    struct Case {
        const char* Text;
        bool Ok;
        TColor Color;
    };
    const Case Cases[] = {
        {"clRed", true, clRed},
        {"CLRED", true, clRed},
        {" clBtnFace ", true, clBtnFace},
        {"clInfoBk", true, clInfoBk},
        {"clNone", true, clNone},
        {"$0000FF", true, 0x0000FF},
        {"$ff8000", true, 0xFF8000},
        {"$80000005", true, clWindow},
        {"$FFFFFFFF", true, 0xFFFFFFFF},
        {"$123456789", false, 0},
        {"$", false, 0},
        {"$12G", false, 0},
        {"255", true, 255},
        {"-2147483648", true, 0x80000000},
        {"2147483648", false, 0},
        {"Red", false, 0},
        {"cl123", false, 0},
        {"", false, 0},
    };
    for (const Case& C : Cases) {
        // The start value shows that a refused text leaves the target alone. Hex takes up to 8
        // digits, and decimals must fit a signed 32-bit number: 2147483648 fails, while
        // -2147483648 gives 0x80000000.
        TColor Got = 0xABCDEF;
        EXPECT_EQ(TryStringToColor(C.Text, Got), C.Ok) << C.Text;
        EXPECT_EQ(Got, C.Ok ? C.Color : 0xABCDEF) << C.Text;
    }
    EXPECT_THROW(StringToColor("clPink"), std::invalid_argument);
    EXPECT_EQ(StringToColor("clLime"), clLime);
}

TEST(ColorTextTest, WritesIdentifierOrHex)
{
    EXPECT_EQ(ColorToString(clNavy), "clNavy");
    EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
    EXPECT_EQ(ColorToString(0x123456), "$00123456");
    // Covers a plain, a system and an unnamed colour.
    for (TColor C : {clAqua, clGrayText, TColor(0x010203)})
        EXPECT_EQ(StringToColor(ColorToString(C)), C);
    std::string Ident;
    EXPECT_FALSE(ColorToIdent(0x010203, Ident));
    TColor C = 0;
    EXPECT_TRUE(IdentToColor("clteal", C));
    EXPECT_EQ(C, clTeal);
}

} // namespace
