/*
 * Encodes, decodes, formats and parses date-times, and converts numbers to and from text. A
 * date-time is a count of days from 1899-12-30 with the time of day as its fraction; before that
 * day the fraction still counts forward, so code that takes a value apart or puts it together goes
 * through one pair of split and join helpers. Formatting and parsing read a single shared settings
 * object for separators, names and formats, so a change there affects both. The Try functions
 * report bad input by returning false, while the plain encoders throw.
 */
#include "platform/core/DateTime.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <stdexcept>

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day at the end of the year. January and
    // February therefore belong to the year before.
    y -= m <= 2;
    // Division in C++ rounds towards zero; subtracting 399 makes negative years round down to
    // their 400-year era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 moves the zero to 1970-01-01. That date gives era 4 and
    // day 135080 of the era: 584388 + 135080 - 719468 = 0.
    return era * 146097 + int64_t(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year and 400-year eras; the two must
// keep the same constants.
void CivilFromDays(int64_t z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The corrections take out the leap days, so that dividing by 365 gives the year of the era, 0
    // to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February go back to the following calendar year.
    y = int(yy + (m <= 2));
}

// 1899-12-30 counted from 1970-01-01.
constexpr int64_t kEpochOffset = -25569;

// The whole day and the time fraction of a date-time: negative values count days backwards but
// keep a positive time of day.
void SplitDateTime(TDateTime D, int64_t& day, double& frac)
{
    double ip;
    // -1.25 splits into day -1 and fraction 0.25, that is 06:00 on 1899-12-29.
    frac = std::fabs(std::modf(D, &ip));
    day = int64_t(ip);
}

// The day Day (a whole number) at the time of day Frac, as SplitDateTime reads it back.
TDateTime JoinDateTime(TDateTime Day, double Frac)
{
    // Adding the fraction to a negative day would move it into another day: day -1 at 06:00 is
    // -1.25, not -0.75.
    return Day < 0 ? Day - Frac : Day + Frac;
}

} // namespace

// A NaN fails both comparisons and so counts as out of range.
bool IsInDateRange(TDateTime D)
{
    // A fraction belongs to the day its whole part names, before 1899 as after.
    return D > FirstDate - 1 && D < LastDate + 1;
}

bool IsLeapYear(int Year)
{
    return (Year % 4 == 0) && (Year % 100 != 0 || Year % 400 == 0);
}

int DaysInAMonth(int Year, int Month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Month 0 or 13 gives 0 days instead of reading outside the table.
    if (Month < 1 || Month > 12)
        return 0;
    return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Result)
{
    // The month is tested before DaysInAMonth is asked about it. Result stays untouched on
    // failure.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
        Day > DaysInAMonth(Year, Month))
        return false;
    // Subtracting the negative offset moves the zero from 1970 to 1899-12-30, so 1970-01-01
    // becomes 25569.
    Result = double(DaysFromCivil(Year, unsigned(Month), unsigned(Day)) - kEpochOffset);
    return true;
}

TDateTime EncodeDate(int Year, int Month, int Day)
{
    TDateTime result;
    if (!TryEncodeDate(Year, Month, Day, result))
        throw std::invalid_argument("Invalid argument to date encode");
    return result;
}

bool TryEncodeTime(int Hour, int Minute, int Second, int MSec, TDateTime& Result)
{
    if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 ||
        MSec < 0 || MSec > 999)
        return false;
    // The time is counted in milliseconds and divided by those of a day: 06:00 is 21600000 /
    // 86400000 = 0.25.
    Result = (((Hour * 60.0 + Minute) * 60.0 + Second) * 1000.0 + MSec) / 86400000.0;
    return true;
}

TDateTime EncodeTime(int Hour, int Minute, int Second, int MSec)
{
    TDateTime result;
    if (!TryEncodeTime(Hour, Minute, Second, MSec, result))
        throw std::invalid_argument("Invalid argument to time encode");
    return result;
}

TDateParts DecodeDate(TDateTime D)
{
    int64_t day;
    double frac;
    SplitDateTime(D, day, frac);
    int y;
    unsigned m, d;
    CivilFromDays(day + kEpochOffset, y, m, d);
    // The year has to fit the 16-bit field; beyond it the caller gets default parts instead of a
    // wrapped year.
    if (y < 0 || y > 65535)
        return {};
    return {uint16_t(y), uint16_t(m), uint16_t(d)};
}

TTimeParts DecodeTime(TDateTime D)
{
    int64_t day;
    double frac;
    SplitDateTime(D, day, frac);
    // Rounding to the nearest millisecond absorbs the binary error of the fraction. A time that
    // rounds up to midnight is held at 23:59:59.999, because the hour would otherwise be 24 and
    // the date is decoded separately.
    int64_t ms = int64_t(std::llround(frac * 86400000.0));
    if (ms >= 86400000)
        ms = 86399999;
    TTimeParts t;
    t.MSec = uint16_t(ms % 1000);
    ms /= 1000;
    t.Second = uint16_t(ms % 60);
    ms /= 60;
    t.Minute = uint16_t(ms % 60);
    t.Hour = uint16_t(ms / 60);
    return t;
}

// Answers 1 for Sunday to 7 for Saturday. Day 0 gives (0 + 6) % 7 = 6, hence 7.
int DayOfWeek(TDateTime D)
{
    int64_t day;
    double frac;
    SplitDateTime(D, day, frac);
    // 1899-12-30 was a Saturday.
    int64_t w = (day + 6) % 7;
    // The remainder takes the sign of the dividend, so days before 1899-12-30 can come out
    // negative.
    if (w < 0)
        w += 7;
    return int(w) + 1;
}

namespace {
TKClockFunc ClockOverride = nullptr;
}

// Replaces the clock behind Now(), and so behind Date() and Time() too; a null pointer brings back
// the system clock.
void SetClock(TKClockFunc Clock) { ClockOverride = Clock; }

TDateTime IncMonth(TDateTime D, int Months)
{
    const TDateParts p = DecodeDate(D);
    int64_t day;
    double timeOfDay;
    SplitDateTime(D, day, timeOfDay);
    // Months are counted from year 0 so that a step can cross years: November 2023 plus 3 is 24286
    // + 3 = 24289, which is year 2024 and month 2.
    int64_t month = int64_t(p.Year) * 12 + (p.Month - 1) + Months;
    // Rounds down for negative totals, which keeps the month between 1 and 12.
    int year = int(month >= 0 ? month / 12 : (month - 11) / 12);
    int mon = int(month - int64_t(year) * 12) + 1;
    TDateTime result;
    // The day is cut to the length of the target month, so January 31 plus one month is the last
    // day of February. Outside the years 1 to 9999 D comes back unchanged.
    if (!TryEncodeDate(year, mon, std::min<int>(p.Day, DaysInAMonth(year, mon)), result))
        return D;
    return JoinDateTime(result, timeOfDay);
}

TDateTime Now()
{
    if (ClockOverride)
        return ClockOverride();
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // The parts are taken in local time; the milliseconds come from the clock itself, as std::tm
    // has no field for them.
    std::tm local{};
    localtime_r(&t, &local);
    const int ms = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, ms);
}

TDateTime Date() { return std::floor(Now()); }

TDateTime Time()
{
    const TDateTime n = Now();
    return n - std::floor(n);
}

// Moves the zero and the unit but applies no time zone, whereas Now() is local time. 0 seconds
// gives 25569.
TDateTime UnixToDateTime(int64_t Seconds)
{
    return double(Seconds) / 86400.0 - double(kEpochOffset);
}

int64_t DateTimeToUnix(TDateTime D)
{
    // Rounding matters: many seconds have no exact binary day fraction, and truncating could lose
    // one.
    return int64_t(std::llround((D + double(kEpochOffset)) * 86400.0));
}

TFormatSettings& FormatSettings()
{
    // Created on first use and shared by reference, so a caller that changes it changes later
    // formatting and parsing throughout the program.
    static TFormatSettings settings;
    return settings;
}

namespace {

std::string Pad(int v, int width)
{
    char buf[16];
    // The width is a minimum: 7 at width 2 gives "07", and a longer number is not cut.
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// Counts how often the letter repeats from position i in either case; lower must be given in lower
// case.
int CountRun(const std::string& f, size_t i, char lower)
{
    int n = 0;
    while (i + size_t(n) < f.size() && std::tolower(static_cast<unsigned char>(f[i + size_t(n)])) == lower)
        ++n;
    return n;
}

// Only f is lowered for the comparison, so what must be written in lower case.
bool StartsWithNoCase(const std::string& f, size_t i, const char* what)
{
    for (size_t k = 0; what[k]; ++k) {
        if (i + k >= f.size() ||
            std::tolower(static_cast<unsigned char>(f[i + k])) != what[k])
            return false;
    }
    return true;
}

// Walks the format once, replacing runs of a letter by parts of D and copying what it does not
// recognise. The length of a run picks the form. Formats that stand for other formats are handled
// by calling itself; depth stops this after two levels, so a short date format that contains
// "ddddd" cannot recurse without end.
void AppendFormatted(std::string& out, const std::string& f, TDateTime D, int depth)
{
    const TFormatSettings& fs = FormatSettings();
    const TDateParts dp = DecodeDate(D);
    const TTimeParts tp = DecodeTime(D);
    // The marker usually comes after the hour, as in "h:nn am/pm", so it is looked for before the
    // hour is written.
    bool ampm = false;
    for (size_t j = 0; j < f.size(); ++j) {
        if (StartsWithNoCase(f, j, "am/pm") || StartsWithNoCase(f, j, "a/p") ||
            StartsWithNoCase(f, j, "ampm")) {
            ampm = true;
            break;
        }
    }
    bool lastWasHour = false;
    size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        const char lc = char(std::tolower(static_cast<unsigned char>(c)));
        // Quoted text is copied as it stands. Without a closing quote, it runs to the end of the
        // format.
        if (c == '"' || c == '\'') {
            size_t end = f.find(c, i + 1);
            if (end == std::string::npos)
                end = f.size();
            out.append(f, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == '/') {
            out += fs.DateSeparator;
            ++i;
            continue;
        }
        if (c == ':') {
            out += fs.TimeSeparator;
            ++i;
            continue;
        }
        // Handled as a whole, so the slash in "am/pm" is not replaced by the date separator.
        if (lc == 'a') {
            if (StartsWithNoCase(f, i, "am/pm")) {
                out += tp.Hour < 12 ? "am" : "pm";
                i += 5;
            } else if (StartsWithNoCase(f, i, "a/p")) {
                out += tp.Hour < 12 ? "a" : "p";
                i += 3;
            } else if (StartsWithNoCase(f, i, "ampm")) {
                out += tp.Hour < 12 ? fs.TimeAMString : fs.TimePMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        if (lc == 'y') {
            const int n = CountRun(f, i, 'y');
            // One or two letters give two digits, more give four: 2005 is "05" or "2005".
            out += n <= 2 ? Pad(dp.Year % 100, 2) : Pad(dp.Year, 4);
            i += size_t(n);
            continue;
        }
        if (lc == 'd') {
            const int n = CountRun(f, i, 'd');
            // Back to a zero-based index into the day names, where 0 is Sunday.
            const int dow = DayOfWeek(D) - 1;
            switch (n) {
            case 1: out += std::to_string(dp.Day); break;
            case 2: out += Pad(dp.Day, 2); break;
            case 3: out += fs.ShortDayNames[dow]; break;
            case 4: out += fs.LongDayNames[dow]; break;
            case 5:
                if (depth < 2)
                    AppendFormatted(out, fs.ShortDateFormat, D, depth + 1);
                break;
            default:
                if (depth < 2)
                    AppendFormatted(out, fs.LongDateFormat, D, depth + 1);
                break;
            }
            i += size_t(n);
            lastWasHour = false;
            continue;
        }
        if (lc == 'm') {
            const int n = CountRun(f, i, 'm');
            // After an hour, "m" or "mm" means minutes, so "hh:mm" shows minutes and "dd/mm" the
            // month. Separators leave the flag alone, while a day, month, minute or second clears
            // it. Three or more letters remain a month name.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? std::to_string(tp.Minute) : Pad(tp.Minute, 2);
            } else {
                switch (n) {
                case 1: out += std::to_string(dp.Month); break;
                case 2: out += Pad(dp.Month, 2); break;
                // Month 0 comes from a date that could not be decoded, and has no name to index.
                case 3: out += dp.Month ? fs.ShortMonthNames[dp.Month - 1] : ""; break;
                default: out += dp.Month ? fs.LongMonthNames[dp.Month - 1] : ""; break;
                }
            }
            i += size_t(n);
            lastWasHour = false;
            continue;
        }
        if (lc == 'h') {
            const int n = CountRun(f, i, 'h');
            int h = tp.Hour;
            if (ampm) {
                // On the twelve-hour clock 0 becomes 12 and 13 becomes 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? std::to_string(h) : Pad(h, 2);
            i += size_t(n);
            lastWasHour = true;
            continue;
        }
        if (lc == 'n') {
            const int n = CountRun(f, i, 'n');
            out += n == 1 ? std::to_string(tp.Minute) : Pad(tp.Minute, 2);
            i += size_t(n);
            lastWasHour = false;
            continue;
        }
        if (lc == 's') {
            const int n = CountRun(f, i, 's');
            out += n == 1 ? std::to_string(tp.Second) : Pad(tp.Second, 2);
            i += size_t(n);
            lastWasHour = false;
            continue;
        }
        if (lc == 'z') {
            const int n = CountRun(f, i, 'z');
            // With 7 milliseconds, "z" gives "7" and "zzz" gives "007".
            out += n < 3 ? std::to_string(tp.MSec) : Pad(tp.MSec, 3);
            i += size_t(n);
            continue;
        }
        if (lc == 't') {
            const int n = CountRun(f, i, 't');
            if (depth < 2)
                AppendFormatted(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, D, depth + 1);
            i += size_t(n);
            continue;
        }
        // At the depth limit "c" is copied as an ordinary letter.
        if (lc == 'c' && depth < 2) {
            AppendFormatted(out, fs.ShortDateFormat, D, depth + 1);
            // The time is left out when D is a whole day, so exact midnight shows as a date alone.
            if (D - std::floor(D) != 0.0) {
                out += ' ';
                AppendFormatted(out, fs.LongTimeFormat, D, depth + 1);
            }
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
}

// Reads unsigned numbers separated by sep; answers how many it found. digitCounts, when given,
// gets the number of digits typed for each.
int ReadNumbers(const std::string& s, size_t& pos, int* values, int max, char sep,
                int* digitCounts = nullptr)
{
    int count = 0;
    while (pos < s.size() && count < max) {
        while (pos < s.size() && s[pos] == ' ')
            ++pos;
        if (pos >= s.size() || !std::isdigit(static_cast<unsigned char>(s[pos])))
            break;
        long v = 0;
        int digits = 0;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
            // Digits after the ninth are counted but not added, which keeps the value within an
            // int.
            if (digits < 9)
                v = v * 10 + (s[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digitCounts)
            digitCounts[count] = digits;
        values[count++] = int(v);
        // A single separator is consumed after a number. Another character ends the reading, and
        // pos stays on it for the caller to go on from.
        if (pos < s.size() && s[pos] == sep)
            ++pos;
        else
            break;
    }
    return count;
}

} // namespace

std::string FormatDateTime(const std::string& Format, TDateTime D)
{
    std::string out;
    // Digits out of range would pass for a date (a NaN gives "0/00/0000 5:65524:65481 PM").
    if (!IsInDateRange(D))
        return out;
    // An empty format means "c", the short date with the time if there is one.
    AppendFormatted(out, Format.empty() ? "c" : Format, D, 0);
    return out;
}

std::string DateToStr(TDateTime D) { return FormatDateTime(FormatSettings().ShortDateFormat, D); }
std::string TimeToStr(TDateTime D) { return FormatDateTime(FormatSettings().LongTimeFormat, D); }
std::string DateTimeToStr(TDateTime D) { return FormatDateTime("c", D); }

// Accepts two or three numbers and an optional time after them. Result is written only once the
// whole text has been accepted.
bool TryStrToDate(const std::string& S, TDateTime& Result)
{
    const TFormatSettings& fs = FormatSettings();
    size_t pos = 0;
    int v[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    const int n = ReadNumbers(S, pos, v, 3, fs.DateSeparator, digits);
    if (n < 2)
        return false;
    // The order of day, month and year follows the short date format.
    int order[3] = {0, 1, 2}; // indexes of day, month, year in v
    {
        const std::string& f = fs.ShortDateFormat;
        int seen = 0;
        int kinds[3] = {-1, -1, -1};
        // Takes the first appearance of d, m and y in the format, ignoring repeats and other
        // characters.
        for (size_t i = 0; i < f.size() && seen < 3; ++i) {
            const char lc = char(std::tolower(static_cast<unsigned char>(f[i])));
            int kind = lc == 'd' ? 0 : lc == 'm' ? 1 : lc == 'y' ? 2 : -1;
            if (kind < 0)
                continue;
            bool dup = false;
            for (int k = 0; k < seen; ++k)
                dup |= kinds[k] == kind;
            if (!dup)
                kinds[seen++] = kind;
        }
        // kinds lists the parts in the order they appear and is inverted here. "m/d/yyyy" gives
        // kinds 1, 0, 2, so "3/14/2024" takes the day from v[1] and the month from v[0]. If the
        // format lacks one of the three, day, month, year stands.
        if (seen == 3)
            for (int k = 0; k < 3; ++k)
                order[kinds[k]] = k;
    }
    int day, month, year;
    if (n == 2) {
        // Without a year: the current year, day and month in their relative order.
        const bool dayFirst = order[0] < order[1];
        day = dayFirst ? v[0] : v[1];
        month = dayFirst ? v[1] : v[0];
        year = DecodeDate(Now()).Year;
    } else {
        // Two-digit years split at 50: "49" is 2049 and "50" is 1950.
        day = v[order[0]];
        month = v[order[1]];
        year = v[order[2]];
        // A year of one or two digits counts from 1950; "0050", as the program writes the
        // year 50, is that year.
        if (digits[order[2]] <= 2)
            year += year < 50 ? 2000 : 1900;
    }
    TDateTime date;
    // Rejects dates that do not exist, such as February 30.
    if (!TryEncodeDate(year, month, day, date))
        return false;
    while (pos < S.size() && S[pos] == ' ')
        ++pos;
    // What is left must be a complete time, or the whole text is refused.
    if (pos < S.size()) {
        TDateTime time;
        if (!TryStrToTime(S.substr(pos), time))
            return false;
        // Before 30/12/1899 the day counts back while its time of day still counts forward,
        // as the date is shown.
        date = JoinDateTime(date, time);
    }
    Result = date;
    return true;
}

bool TryStrToTime(const std::string& S, TDateTime& Result)
{
    const TFormatSettings& fs = FormatSettings();
    size_t pos = 0;
    int v[3] = {0, 0, 0};
    const int n = ReadNumbers(S, pos, v, 3, fs.TimeSeparator);
    if (n < 1)
        return false;
    int msec = 0;
    // A fraction is read only after hours, minutes and seconds. The scale falls from 100 to 0, so
    // ".5" is 500 ms and ".1239" is 123 ms.
    if (pos < S.size() && S[pos] == fs.DecimalSeparator && n == 3) {
        ++pos;
        int scale = 100;
        while (pos < S.size() && std::isdigit(static_cast<unsigned char>(S[pos]))) {
            msec += (S[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
    }
    while (pos < S.size() && S[pos] == ' ')
        ++pos;
    int hour = v[0];
    if (pos < S.size()) {
        const std::string rest = S.substr(pos);
        // Compares the whole rest without regard to case. An empty marker in the settings matches
        // nothing.
        auto is = [&](const std::string& word) {
            if (word.empty() || rest.size() != word.size())
                return false;
            for (size_t i = 0; i < word.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(rest[i])) !=
                    std::tolower(static_cast<unsigned char>(word[i])))
                    return false;
            return true;
        };
        const bool pm = is(fs.TimePMString) || is("pm") || is("p");
        const bool am = is(fs.TimeAMString) || is("am") || is("a");
        if (!pm && !am)
            return false;
        // With a marker the hour must be 1 to 12. The remainder turns 12 into 0 first, so 12 AM is
        // 0 and 12 PM is 12.
        if (hour < 1 || hour > 12)
            return false;
        hour %= 12;
        if (pm)
            hour += 12;
    } else if (n == 1) {
        // A lone number is not taken for a time: "5" fails where "5 pm" passes.
        return false;
    }
    return TryEncodeTime(hour, v[1], v[2], msec, Result);
}

bool TryStrToDateTime(const std::string& S, TDateTime& Result)
{
    // The date goes first. With "/" as the date separator, "10:30" yields one number there, fails,
    // and is then read as a time on day 0.
    if (TryStrToDate(S, Result))
        return true;
    return TryStrToTime(S, Result);
}

namespace {

// Expects the point that printf writes in the C locale and puts the separator of the settings in
// its place.
std::string LocaliseDecimal(std::string s)
{
    const char sep = FormatSettings().DecimalSeparator;
    if (sep != '.')
        for (char& c : s)
            if (c == '.')
                c = sep;
    return s;
}

// Trailing zeros of a fixed or scientific mantissa go; so does a bare decimal point.
std::string TrimZeros(std::string s)
{
    // The exponent is set aside so that its own zeros survive.
    const size_t e = s.find_first_of("eE");
    std::string exp = e == std::string::npos ? "" : s.substr(e);
    std::string man = e == std::string::npos ? s : s.substr(0, e);
    // Without a decimal point nothing is trimmed, so "100" keeps its zeros.
    if (man.find('.') != std::string::npos) {
        while (!man.empty() && man.back() == '0')
            man.pop_back();
        if (!man.empty() && man.back() == '.')
            man.pop_back();
    }
    return man + exp;
}

} // namespace

// Writes Value with up to Precision significant digits, in fixed form or, for very large and very
// small numbers, with an exponent.
std::string FloatToStrF(long double Value, int Precision)
{
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value > 0 ? "INF" : "-INF";
    if (Precision < 1)
        Precision = 1;
    if (Precision > 18)
        Precision = 18;
    // Negative zero compares equal to zero, so it loses its sign here.
    if (Value == 0)
        return "0";
    // Round to the precision first: the exponent of the rounded value decides the form.
    char buf[64];
    // 99.6 at precision 2 prints as 1.0e+02; the exponent is then 2, not 1, and the result is
    // "1E2".
    std::snprintf(buf, sizeof buf, "%.*Le", Precision - 1, Value);
    const char* ep = std::strchr(buf, 'e');
    const int exponent = ep ? std::atoi(ep + 1) : 0;
    // At precision 15, 1e15 becomes "1E15" and 0.00001 becomes "1E-5", while 0.0001 stays in fixed
    // form.
    if (exponent >= Precision || exponent < -4) {
        std::string s = TrimZeros(std::string(buf, size_t(ep - buf)));
        s += 'E';
        if (exponent < 0)
            s += '-';
        s += std::to_string(std::abs(exponent));
        return LocaliseDecimal(s);
    }
    // Digits before the point use up part of the precision: 1234.5 at 15 has exponent 3, so 11
    // decimals are printed and the zeros trimmed.
    const int decimals = std::max(0, Precision - 1 - exponent);
    std::snprintf(buf, sizeof buf, "%.*Lf", decimals, Value);
    std::string s = TrimZeros(buf);
    if (s == "-0")
        s = "0";
    return LocaliseDecimal(s);
}

// Fifteen significant digits hide the binary noise of a double, so the double sum 0.1 + 0.2 shows
// as 0.3.
std::string FloatToStr(long double Value) { return FloatToStrF(Value, 15); }

// Keeps its trailing zeros, unlike FloatToStrF: 1.5 with 2 digits is "1.50".
std::string FloatToStrFixed(long double Value, int Digits)
{
    if (Digits < 0)
        Digits = 0;
    if (Digits > 18)
        Digits = 18;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*Lf", Digits, Value);
    return LocaliseDecimal(buf);
}

bool TryStrToFloat(const std::string& S, long double& Result)
{
    // Accept the locale's separator; strtold reads the C locale, which the program never changes.
    std::string s;
    size_t b = 0, e = S.size();
    while (b < e && std::isspace(static_cast<unsigned char>(S[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(S[e - 1])))
        --e;
    s = S.substr(b, e - b);
    if (s.empty())
        return false;
    // When the separator is a comma, a point is refused rather than taken for a decimal point.
    const char sep = FormatSettings().DecimalSeparator;
    for (char& c : s) {
        if (c == sep)
            c = '.';
        else if (c == '.' && sep != '.')
            return false;
    }
    // Hex floats, "inf" and "nan" are no numbers to a user.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
              c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    errno = 0;
    const long double v = std::strtold(s.c_str(), &end);
    // Text such as "1e" or "1-2" passes the character test but stops strtold early, so the whole
    // string must have been read. A value outside the range of long double is refused too.
    if (end != s.c_str() + s.size() || errno == ERANGE)
        return false;
    Result = v;
    return true;
}

bool TryStrToFloat(const std::string& S, double& Result)
{
    long double v;
    if (!TryStrToFloat(S, v))
        return false;
    Result = double(v);
    return true;
}

// Reads a decimal number, or a hexadecimal one after "$" or "0x", with an optional sign before the
// prefix and spaces around it.
bool TryStrToInt64(const std::string& S, int64_t& Result)
{
    size_t b = 0, e = S.size();
    while (b < e && std::isspace(static_cast<unsigned char>(S[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(S[e - 1])))
        --e;
    if (b == e)
        return false;
    std::string s = S.substr(b, e - b);
    int base = 10;
    bool neg = false;
    size_t i = 0;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
    }
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or a prefix with no digits after it is not a number.
    if (i >= s.size())
        return false;
    unsigned long long v = 0;
    // The negative side reaches one further than the positive.
    const unsigned long long limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // Tests before multiplying, so v cannot overflow. With v at 922337203685477580 and the
        // positive limit, a final 7 still fits and an 8 is refused.
        if (v > (limit - unsigned(d)) / unsigned(base))
            return false;
        v = v * unsigned(base) + unsigned(d);
    }
    // Negating while still unsigned lets the lowest value through, whose magnitude does not fit an
    // int64_t.
    Result = neg ? int64_t(0 - v) : int64_t(v);
    return true;
}

bool TryStrToInt(const std::string& S, int32_t& Result)
{
    int64_t v;
    // "$FFFFFFFF" is 4294967295 and is refused here, not read as -1.
    if (!TryStrToInt64(S, v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    Result = int32_t(v);
    return true;
}

std::string IntToStr(int64_t Value) { return std::to_string(Value); }
