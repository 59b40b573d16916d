/*
 * Tests a variant that holds nothing, a number, a boolean, text or a date: which kind each
 * constructor gives, how each kind reads as text, number or boolean, and when two are equal.
 * Conversions to and from text follow the shared FormatSettings(), so a changed decimal separator
 * changes their results.
 */
#include "platform/core/Variant.h"
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

namespace {

// Resets the format settings on both sides of each test, so a comma set in one reaches neither the
// next test nor other suites.
class VariantTest : public ::testing::Test {
protected:
    void SetUp() override { FormatSettings() = TFormatSettings(); }
    void TearDown() override { FormatSettings() = TFormatSettings(); }
};

TEST_F(VariantTest, KindsFromTheConstructors)
{
    EXPECT_EQ(TVariant().Type(), varEmpty);
    EXPECT_EQ(TVariant(1.5).Type(), varNumber);
    EXPECT_EQ(TVariant(3).Type(), varNumber);
    // 2 to the power 40 does not fit in 32 bits, so this shows that the wide integer is not cut.
    EXPECT_EQ(TVariant(int64_t(1) << 40).AsDouble(), 1099511627776.0);
    EXPECT_EQ(TVariant(true).Type(), varBoolean);
    // A literal is text, never a boolean.
    EXPECT_EQ(TVariant("x").Type(), varText);
    EXPECT_EQ(TVariant(std::string("x")).Type(), varText);
    EXPECT_EQ(TVariant::FromDate(36526.0).Type(), varDate);
}

TEST_F(VariantTest, TextForms)
{
    EXPECT_EQ(TVariant().AsText(), "");
    EXPECT_EQ(TVariant(2.5).AsText(), "2.5");
    EXPECT_EQ(TVariant(-7).AsText(), "-7");
    EXPECT_EQ(TVariant(true).AsText(), "True");
    EXPECT_EQ(TVariant(false).AsText(), "False");
    EXPECT_EQ(TVariant::FromDate(EncodeDate(2001, 3, 4)).AsText(), "4/03/2001");
    FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(TVariant(2.5).AsText(), "2,5");
}

TEST_F(VariantTest, NumbersFromEveryKind)
{
    EXPECT_EQ(TVariant().AsDouble(), 0);
    EXPECT_EQ(TVariant(true).AsDouble(), 1);
    EXPECT_EQ(TVariant(false).AsDouble(), 0);
    EXPECT_EQ(TVariant::FromDate(40000.25).AsDouble(), 40000.25);
    EXPECT_EQ(TVariant(" 12.5 ").AsDouble(), 12.5);
    EXPECT_THROW(TVariant("12 apples").AsDouble(), EVariantError);
    // Empty text is an error, unlike the empty variant, which reads as 0.
    EXPECT_THROW(TVariant("").AsDouble(), EVariantError);
    EXPECT_THROW(TVariant("inf").AsDouble(), EVariantError);
    double D = 9;
    EXPECT_FALSE(TVariant("x").TryAsDouble(D));
    // A failed try leaves the caller's value alone.
    EXPECT_EQ(D, 9);
    FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(TVariant("1,25").AsDouble(), 1.25);
    // With a comma as separator, the point is no longer accepted.
    EXPECT_THROW(TVariant("1.25").AsDouble(), EVariantError);
}

TEST_F(VariantTest, BooleansFromEveryKind)
{
    EXPECT_FALSE(TVariant().AsBoolean());
    EXPECT_TRUE(TVariant(-2).AsBoolean());
    EXPECT_FALSE(TVariant(0.0).AsBoolean());
    EXPECT_TRUE(TVariant(" true ").AsBoolean());
    EXPECT_FALSE(TVariant("FALSE").AsBoolean());
    // Text that is a number counts as true unless it is zero.
    EXPECT_TRUE(TVariant("3").AsBoolean());
    EXPECT_FALSE(TVariant("0").AsBoolean());
    EXPECT_THROW(TVariant("yes").AsBoolean(), EVariantError);
    EXPECT_THROW(TVariant("").AsBoolean(), EVariantError);
}

TEST_F(VariantTest, EqualityComparesKindAndValue)
{
    EXPECT_EQ(TVariant(), TVariant());
    EXPECT_EQ(TVariant("a"), TVariant("a"));
    EXPECT_NE(TVariant("a"), TVariant("A"));
    // Both read as 1 through AsDouble, but their kinds differ, so they are not equal.
    EXPECT_NE(TVariant(1), TVariant(true));
    EXPECT_NE(TVariant(1.0), TVariant::FromDate(1.0));
    // Integers and doubles share the number kind, so only the value counts.
    EXPECT_EQ(TVariant(1), TVariant(1.0));
}

} // namespace
