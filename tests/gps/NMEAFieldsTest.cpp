/*
 * Table-driven checks of how the text of NMEA fields turns into doubles, 32-bit integers and
 * signed degrees. Each row pairs a text with the expected verdict and value, and one loop per
 * table runs the rows under a trace that names the text. The Try functions report rejection
 * through their result, while the plain ones hand back a number whatever the input was, so a
 * rejected field shows up there as zero.
 */
#include "gps/NMEAFields.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

TEST(NMEAFieldsTest, NumbersAreReadWhole)
{
    struct Case {
        const char* Text;
        bool Ok;
        double Value;
    } const Cases[] = {
        {"545.4", true, 545.4},
        {"+5", true, 5},
        {"-0.66", true, -0.66},
        {"5.", true, 5},
        {".5", true, 0.5},
        {"0000000000000000000012.5", true, 12.5},
        {"12345678901234567890.5", true, 12345678901234567890.5}, // beyond 15 digits
        {"0.00000000000000000000000123", true, 1.23e-24},
        // Fifteen digits, then sixteen: where the exact reading gives way to the general one.
        {"12345678901234.5", true, 12345678901234.5},
        {"9007199254740993", true, 9007199254740993.0},
        {"-0.00000000000001", true, -0.00000000000001},
        {"", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"1e5", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"1.2.3", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"5,0", false, 0},
        {"+-5", false, 0},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Text);
        double v = -1;
        EXPECT_EQ(NMEATryFloat(c.Text, v), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(v, std::strtod(c.Text, nullptr)); // correctly rounded, as strtod
        }
        // The plain form has no way to report failure: "1e5" and "nan" both give 0.0 here, just as
        // a real zero would. The comparison is exact, so accepted text must give the same double
        // as the literal in the table.
        EXPECT_EQ(NMEAFloat(c.Text), c.Ok ? c.Value : 0.0);
    }
}

TEST(NMEAFieldsTest, WholeNumbersFitIn32Bits)
{
    struct Case {
        const char* Text;
        bool Ok;
        int32_t Value;
    } const Cases[] = {
        {"08", true, 8},
        {"+7", true, 7},
        {"-1", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"999999999", true, 999999999},
        {"0000000000012", true, 12},
        {"", false, 0},
        {"1.0", false, 0},
        {"12a", false, 0},
        {"x1", false, 0},
        {"-", false, 0},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Text);
        // The starting value shows whether a rejected text touches the output. After "2147483648",
        // one above the largest int32_t, v must still be 12345.
        int32_t v = 12345;
        EXPECT_EQ(NMEATryInt(c.Text, v), c.Ok);
        EXPECT_EQ(v, c.Ok ? c.Value : 12345);
    }
}

TEST(NMEAFieldsTest, DegreesAndMinutes)
{
    struct Case {
        const char* Value;
        const char* Hemisphere;
        bool IsLongitude;
        long double Degrees;
    } const Cases[] = {
        {"4117.350", "S", false, -(41 + 17.35L / 60)},
        {"17446.1", "E", true, -(174 + 46.1L / 60)},
        {"4916.45", "N", false, 49 + 16.45L / 60},
        {"12311.12", "W", true, 123 + 11.12L / 60},
        {"0000.0000", "N", false, 0},
        {"4117", "", false, 41 + 17.0L / 60},
        {"4175.0", "N", false, 42.25L}, // minutes past 60 carry on
        {"-4117.35", "N", false, -(41 + 17.35L / 60)},
        {"4117.35000000000000001", "S", false, -(41 + 17.35L / 60)}, // more decimals than kept
        {"123456789012.5", "N", false, 1234567890 + 12.5L / 60},
        {"abc", "S", false, 0},
        {"", "N", false, 0},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Value);
        // The two digits before the point are minutes and those ahead of them degrees: "17446.1"
        // is 174 + 46.1 / 60, about 174.768333. South and east make the result negative, so
        // longitudes grow to the west. A minus sign in the text negates too, as "-4117.35" with
        // "N" shows.
        const double d = NMEADegrees(c.Value, c.Hemisphere, c.IsLongitude);
        // The tolerance is relative above one degree and absolute below it. Near 123 degrees it
        // allows about 1.2e-10, while at zero it stays 1e-12 instead of shrinking to nothing.
        EXPECT_NEAR(d, double(c.Degrees), 1e-12 * std::max(1.0, std::abs(d)));
    }
}
