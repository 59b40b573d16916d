#include "gps/NMEAFields.h"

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
        {"", false, 0},
        {"1.0", false, 0},
        {"x1", false, 0},
        {"-", false, 0},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Text);
        int32_t v = 12345;
        EXPECT_EQ(NMEATryInt(c.Text, v), c.Ok);
        EXPECT_EQ(v, c.Ok ? c.Value : 12345);
    }
}
