/*
 * Tests dates held as a number of days from 30 December 1899 with the time of day as the fraction,
 * along with their text forms and the conversions between numbers and text. Many cases go in a
 * circle: a date is encoded or typed, printed, read back and compared, with a small tolerance
 * where a time of day is involved. FormatSettings() is state shared by the whole program, so the
 * tests that depend on text formats reset it first.
 */
#include "platform/core/DateTime.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(DateTime, EncodesDaysSince1899)
{
    struct Case {
        int y, m, d;
        // Days before the base are negative. 1 March 1900 is 61: day 2 for 1 January, plus 31 and
        // 28, as 1900 was no leap year.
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
    // 2001 has no 29 February and 2000 has. The Try form answers false where EncodeDate throws.
    EXPECT_FALSE(TryEncodeDate(2001, 2, 29, r));
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, r));
    EXPECT_THROW(EncodeDate(2000, 13, 1), std::invalid_argument);
}

TEST(DateTime, TimeOfDayAndWeekday)
{
    // Adding the time is right only from the base date on; for a negative day the fraction has to
    // be subtracted.
    const TDateTime t = EncodeDate(2026, 12, 15) + EncodeTime(13, 45, 30, 250);
    const TTimeParts p = DecodeTime(t);
    EXPECT_EQ(p.Hour, 13);
    EXPECT_EQ(p.Minute, 45);
    EXPECT_EQ(p.Second, 30);
    EXPECT_EQ(p.MSec, 250);
    // Sunday is 1, which makes Tuesday 3 and Saturday 7.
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
    // After an hour, mm means minutes, here 05; in the date patterns above it is the month.
    EXPECT_EQ(FormatDateTime("h:mm AMPM", t), "4:05 PM");
    // Quoted text is copied as it stands, so the quoted h is not replaced by the hour.
    EXPECT_EQ(FormatDateTime("\"at\" hh'h'", t), "at 16h");
    EXPECT_EQ(DateToStr(t), "3/02/2001");

    TDateTime r;
    ASSERT_TRUE(TryStrToDate("3/02/2001", r));
    EXPECT_DOUBLE_EQ(r, EncodeDate(2001, 2, 3));
    ASSERT_TRUE(TryStrToDate("3/2/01 4:05 pm", r));
    // The typed text has no seconds, so the 9 seconds of t are taken off. The tolerance of 1e-9
    // days is about 0.09 ms.
    EXPECT_NEAR(r, t - EncodeTime(0, 0, 9, 0), 1e-9);
    EXPECT_FALSE(TryStrToDate("31/02/2001", r));
    EXPECT_FALSE(TryStrToDate("tomorrow", r));
}

// A year typed with three or four digits is the year written; one or two digits count from
// 1950. What the program writes of a year below 100 reads back as that year.
TEST(DateTime, AYearIsReadAsItsDigitsSayIt)
{
    FormatSettings() = TFormatSettings();
    // The count of digits decides, not the value: 050 is the year 50, while 50 is 1950 and 49 is
    // 2049.
    const struct {
        const char* Typed;
        int Year, Month, Day;
    } cases[] = {
        {"15/06/0050", 50, 6, 15}, {"1/01/0001", 1, 1, 1},      {"1/01/001", 1, 1, 1},
        {"15/06/050", 50, 6, 15},  {"31/12/0999", 999, 12, 31}, {"15/06/2001", 2001, 6, 15},
        {"15/06/50", 1950, 6, 15}, {"15/06/49", 2049, 6, 15},   {"15/06/00", 2000, 6, 15},
        {"1/1/5", 2005, 1, 1},     {"29/02/0004", 4, 2, 29},
    };
    for (const auto& c : cases) {
        TDateTime read = 0;
        ASSERT_TRUE(TryStrToDate(c.Typed, read)) << c.Typed;
        EXPECT_EQ(read, EncodeDate(c.Year, c.Month, c.Day))
            << c.Typed << " read as " << DateToStr(read);
    }
    for (const int year : {1, 9, 50, 99, 100, 999}) {
        const TDateTime day = EncodeDate(year, 6, 15);
        // These years lie before the base, so day - 0.25 is 6:00 on the same day, not 18:00 on the
        // day before.
        for (const TDateTime shown : {day, day - 0.25}) {
            const std::string text = DateTimeToStr(shown);
            TDateTime read = 0;
            ASSERT_TRUE(TryStrToDate(text, read)) << text;
            EXPECT_NEAR(read, shown, 1e-8) << text << " read as " << DateTimeToStr(read);
        }
    }
    TDateTime read;
    // There is no year 0, and the year 1 is not a leap year.
    EXPECT_FALSE(TryStrToDate("1/01/0000", read));
    EXPECT_FALSE(TryStrToDate("29/02/0001", read));
}

// A date with a time of day reads back as it was typed, before 30/12/1899 (where the day counts
// back and its time forward) as after, and the number it gives shows that text again.
TEST(DateTime, ATimeOfDayReadsBackAsTyped)
{
    FormatSettings() = TFormatSettings();
    // 29/12/1899 is day -1, so 18:00 on it is -1.75, while 6:00 on 30/12/1899 is 0.25. A time of
    // midnight is left out of the shown text.
    const struct {
        const char* Typed;
        const char* Shown;
    } cases[] = {
        {"1/01/1800 12:00", "1/01/1800 12:00:00 PM"},
        {"29/12/1899 18:00", "29/12/1899 6:00:00 PM"},
        {"29/12/1899 0:00", "29/12/1899"},
        {"29/12/1899 0:00:01", "29/12/1899 12:00:01 AM"},
        {"29/12/1899 23:59:59", "29/12/1899 11:59:59 PM"},
        {"29/12/1899 11:59 pm", "29/12/1899 11:59:00 PM"},
        {"30/12/1899 6:00", "30/12/1899 6:00:00 AM"},
        {"30/12/1899 23:59:59", "30/12/1899 11:59:59 PM"},
        {"31/12/1899 0:00:01", "31/12/1899 12:00:01 AM"},
        {"1/01/0001 12:00", "1/01/0001 12:00:00 PM"},
        {"15/06/0050 9:30", "15/06/0050 9:30:00 AM"},
        {"3/02/2001 16:05:09", "3/02/2001 4:05:09 PM"},
        {"31/12/9999 23:59:59", "31/12/9999 11:59:59 PM"},
    };
    for (const auto& c : cases) {
        TDateTime read = 0;
        ASSERT_TRUE(TryStrToDate(c.Typed, read)) << c.Typed;
        const std::string shown = DateTimeToStr(read);
        EXPECT_EQ(shown, c.Shown) << c.Typed << " read as " << read;
        TDateTime again = 0;
        ASSERT_TRUE(TryStrToDate(shown, again)) << shown;
        EXPECT_NEAR(again, read, 1e-8) << shown;
        // Two numbers within the tolerance can still fall on either side of midnight, so the day
        // is compared as well.
        EXPECT_EQ(DecodeDate(read).Day, DecodeDate(again).Day) << shown;
    }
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
        // FirstDate is negative, so 18:00 on it is FirstDate - 0.75, a smaller number that is
        // still in range; FirstDate - 1 is the day before and is not. At the other end LastDate +
        // 0.75 is in and LastDate + 1 is out.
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
    // The quoted word goes too: the result is empty, not a lone "on".
    EXPECT_EQ(FormatDateTime("\"on\" d/mm/yyyy", std::nan("")), "");
}

TEST(DateTime, NumbersAsText)
{
    FormatSettings() = TFormatSettings();
    struct Case {
        // At most 15 significant digits are shown. 123456789012345 has just 15 and prints in full,
        // 1e15 needs 16 and takes an exponent; on the small side 0.0001 is plain and 0.00001 is
        // not.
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
    // Spaces around the number are allowed, but the rest must be a number as a whole. "inf" is
    // refused, though the C library's strtod would take it.
    EXPECT_TRUE(TryStrToFloat(" 2.5 ", v));
    EXPECT_EQ(v, 2.5L);
    EXPECT_FALSE(TryStrToFloat("2.5x", v));
    EXPECT_FALSE(TryStrToFloat("inf", v));
    EXPECT_FALSE(TryStrToFloat("", v));

    FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(1.25L), "1,25");
    EXPECT_TRUE(TryStrToFloat("1,25", v));
    EXPECT_EQ(v, 1.25L);
    // Put the defaults back, as the settings outlive this test.
    FormatSettings() = TFormatSettings();

    int32_t i;
    EXPECT_TRUE(TryStrToInt("$FF", i));
    EXPECT_EQ(i, 255);
    // One more than the largest int32_t is refused, not wrapped round.
    EXPECT_FALSE(TryStrToInt("2147483648", i));
    int64_t i64;
    EXPECT_TRUE(TryStrToInt64("-9223372036854775808", i64));
    EXPECT_EQ(i64, INT64_MIN);
}
