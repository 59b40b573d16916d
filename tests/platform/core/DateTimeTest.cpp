#include "platform/core/DateTime.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(DateTime, EncodesDaysSince1899)
{
    struct Case {
        int y, m, d;
        double days;
    } cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {1900, 3, 1, 61},
        {2000, 1, 1, 36526}, {2026, 12, 15, 46371}, {1800, 1, 1, -36522},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
        const TDateParts p = DecodeDate(c.days);
        EXPECT_EQ(p.Year, c.y);
        EXPECT_EQ(p.Month, c.m);
        EXPECT_EQ(p.Day, c.d);
    }
    TDateTime r;
    EXPECT_FALSE(TryEncodeDate(2001, 2, 29, r));
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, r));
    EXPECT_THROW(EncodeDate(2000, 13, 1), std::invalid_argument);
}

TEST(DateTime, TimeOfDayAndWeekday)
{
    const TDateTime t = EncodeDate(2026, 12, 15) + EncodeTime(13, 45, 30, 250);
    const TTimeParts p = DecodeTime(t);
    EXPECT_EQ(p.Hour, 13);
    EXPECT_EQ(p.Minute, 45);
    EXPECT_EQ(p.Second, 30);
    EXPECT_EQ(p.MSec, 250);
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 15)), 3); // a Tuesday
    EXPECT_EQ(DayOfWeek(0), 7);                        // 1899-12-30, a Saturday
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(1700000000)), 1700000000);
}

TEST(DateTime, FormatsAndReadsText)
{
    FormatSettings() = TFormatSettings();
    const TDateTime t = EncodeDate(2001, 2, 3) + EncodeTime(16, 5, 9, 0);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", t), "03/02/2001 16:05:09");
    EXPECT_EQ(FormatDateTime("d mmm yy", t), "3 Feb 01");
    EXPECT_EQ(FormatDateTime("dddd d mmmm", t), "Saturday 3 February");
    EXPECT_EQ(FormatDateTime("h:mm AMPM", t), "4:05 PM");
    EXPECT_EQ(FormatDateTime("\"at\" hh'h'", t), "at 16h");
    EXPECT_EQ(DateToStr(t), "3/02/2001");

    TDateTime r;
    ASSERT_TRUE(TryStrToDate("3/02/2001", r));
    EXPECT_DOUBLE_EQ(r, EncodeDate(2001, 2, 3));
    ASSERT_TRUE(TryStrToDate("3/2/01 4:05 pm", r));
    EXPECT_NEAR(r, t - EncodeTime(0, 0, 9, 0), 1e-9);
    EXPECT_FALSE(TryStrToDate("31/02/2001", r));
    EXPECT_FALSE(TryStrToDate("tomorrow", r));
}

// The days from 1 January of the year 1 to 31 December 9999 print as dates, the first and the
// last with their time of day; any other number prints as an empty date does, so no digits out
// of range pass for one.
TEST(DateTime, ANumberThatNamesNoDatePrintsEmpty)
{
    FormatSettings() = TFormatSettings();
    EXPECT_EQ(FirstDate, EncodeDate(1, 1, 1));
    EXPECT_EQ(LastDate, EncodeDate(9999, 12, 31));
    const struct {
        double Number;
        std::string Shown;
    } cases[] = {
        {FirstDate, "1/01/0001"},
        {FirstDate - 0.75, "1/01/0001 6:00:00 PM"},
        {LastDate + 0.75, "31/12/9999 6:00:00 PM"},
        {FirstDate - 1, ""},
        {LastDate + 1, ""},
        {-2415020, ""},
        {3e6, ""},
        {std::nan(""), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {-std::numeric_limits<double>::infinity(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeToStr(c.Number), c.Shown) << c.Number;
        EXPECT_EQ(IsInDateRange(c.Number), !c.Shown.empty()) << c.Number;
    }
    EXPECT_EQ(TimeToStr(std::nan("")), "");
    EXPECT_EQ(FormatDateTime("\"on\" d/mm/yyyy", std::nan("")), "");
}

TEST(DateTime, NumbersAsText)
{
    FormatSettings() = TFormatSettings();
    struct Case {
        long double v;
        const char* text;
    } cases[] = {
        {0, "0"}, {1.5L, "1.5"}, {-2, "-2"}, {0.1L, "0.1"}, {1e15L, "1E15"},
        {123456789012345.0L, "123456789012345"}, {0.00001L, "1E-5"}, {0.0001L, "0.0001"},
        {1.5e-6L, "1.5E-6"}, {1.0L / 3, "0.333333333333333"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.v), c.text);

    long double v;
    EXPECT_TRUE(TryStrToFloat(" 2.5 ", v));
    EXPECT_EQ(v, 2.5L);
    EXPECT_FALSE(TryStrToFloat("2.5x", v));
    EXPECT_FALSE(TryStrToFloat("inf", v));
    EXPECT_FALSE(TryStrToFloat("", v));

    FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(1.25L), "1,25");
    EXPECT_TRUE(TryStrToFloat("1,25", v));
    EXPECT_EQ(v, 1.25L);
    FormatSettings() = TFormatSettings();

    int32_t i;
    EXPECT_TRUE(TryStrToInt("$FF", i));
    EXPECT_EQ(i, 255);
    EXPECT_FALSE(TryStrToInt("2147483648", i));
    int64_t i64;
    EXPECT_TRUE(TryStrToInt64("-9223372036854775808", i64));
    EXPECT_EQ(i64, INT64_MIN);
}
