#pragma once

// Dates and times as a double of days since 30 December 1899 (the fraction is the time of day),
// with the conversions and the locale-dependent text forms the program uses.

#include <cstdint>
#include <string>

using TDateTime = double;

struct TDateParts {
    uint16_t Year = 0, Month = 0, Day = 0;
};
struct TTimeParts {
    uint16_t Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

// The first and the last day the conversions take and give: 1 January of the year 1 and
// 31 December 9999. A number before the one or after the other, a NaN or an infinity names
// no date.
constexpr TDateTime FirstDate = -693593;
constexpr TDateTime LastDate = 2958465;
bool IsInDateRange(TDateTime D);

bool IsLeapYear(int Year);
// D moved by Months calendar months (negative: back), the day clipped to the last day of a
// shorter month; the time of day is kept.
TDateTime IncMonth(TDateTime D, int Months);
// Days in the month (1 to 12) of the year; 0 for a month outside that range.
int DaysInAMonth(int Year, int Month);

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Result);
// Raises std::invalid_argument for a date that does not exist.
TDateTime EncodeDate(int Year, int Month, int Day);
bool TryEncodeTime(int Hour, int Minute, int Second, int MSec, TDateTime& Result);
TDateTime EncodeTime(int Hour, int Minute, int Second, int MSec);

TDateParts DecodeDate(TDateTime D);
TTimeParts DecodeTime(TDateTime D);
// 1 is Sunday, 7 Saturday.
int DayOfWeek(TDateTime D);

// The local date and time now, today at midnight, and the time of day alone.
TDateTime Now();
// Replaces the clock behind Now (null: the system clock again), so tests can fix "today".
using TKClockFunc = TDateTime (*)();
void SetClock(TKClockFunc Clock);
TDateTime Date();
TDateTime Time();

// Days since 1899-12-30 from a Unix time in seconds (UTC) and back.
TDateTime UnixToDateTime(int64_t Seconds);
int64_t DateTimeToUnix(TDateTime D);

// The formats and names the text conversions use; the program's current locale.
struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "d/MM/yyyy";
    std::string LongDateFormat = "dddd, d MMMM yyyy";
    std::string ShortTimeFormat = "h:mm AMPM";
    std::string LongTimeFormat = "h:mm:ss AMPM";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::string ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string LongMonthNames[12] = {"January", "February", "March",     "April",
                                      "May",     "June",     "July",      "August",
                                      "September", "October", "November", "December"};
    std::string ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::string LongDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                   "Thursday", "Friday", "Saturday"};
};

TFormatSettings& FormatSettings();

// Format patterns: d dd ddd dddd, m mm mmm mmmm (M as m), yy yyyy, h hh, n nn, s ss, z zzz,
// am/pm a/p ampm, c (short date and long time), ddddd (short date), dddddd (long date),
// t tt (short and long time), / and : (the separators), "quoted" and 'quoted' text.
// An m right after h or hh means minutes. A number that names no date gives an empty text, as
// an empty date shows.
std::string FormatDateTime(const std::string& Format, TDateTime D);
std::string DateToStr(TDateTime D);
std::string TimeToStr(TDateTime D);
std::string DateTimeToStr(TDateTime D);

// Reads a date in the order of the short date format (day, month, year for d/MM/yyyy) with the
// date separator; a year typed with one or two digits counts from 1950, one of three or four
// is read as written. An optional time may follow, read as the date shows it.
bool TryStrToDate(const std::string& S, TDateTime& Result);
bool TryStrToTime(const std::string& S, TDateTime& Result);
bool TryStrToDateTime(const std::string& S, TDateTime& Result);

// Numbers as text with the locale's decimal separator. FloatToStr uses the general format with
// 15 significant digits: fixed point unless the number needs more than 15 integer digits or is
// below 0.0001, then scientific ("1.5E-6").
std::string FloatToStr(long double Value);
std::string FloatToStrF(long double Value, int Precision);
// Fixed point with Digits decimals.
std::string FloatToStrFixed(long double Value, int Digits);
bool TryStrToFloat(const std::string& S, long double& Result);
bool TryStrToFloat(const std::string& S, double& Result);
bool TryStrToInt(const std::string& S, int32_t& Result);
bool TryStrToInt64(const std::string& S, int64_t& Result);
std::string IntToStr(int64_t Value);
