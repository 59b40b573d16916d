/*
 * Turns the published tide files of a port into days of high and low waters in standard time.
 * ParseLinzTideTable checks one file line by line and keeps its local clock times;
 * ConvertLinzTables then joins the years into a single run of events. There the order of steps
 * matters: times are made standard, the doubtful April hour is settled from neighbouring events,
 * the time order is proved, and only then are high and low told apart and the events grouped by
 * day. Failures come back as a text, and an empty text means success.
 */
#include "tools/LinzTides.h"

#include "tools/SampleText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

constexpr int32_t MinutesADay = 1440;
// A time in the hour that comes twice is placed only when the two readings differ by this many
// minutes in how well they fit the tides around it.
constexpr int64_t AmbiguityMargin = 20;

std::string PortDay(const TLinzTideTable& T, TTideDate D)
{
    return "port " + T.Number + " " + T.Name + ", " + FormatTideDate(D);
}

// "41°17'S", "41°54.5'S", "172°44.1E": degrees, minutes, a hemisphere.
bool ParseDegreesMinutes(std::string_view S, char Negative, char Positive, double& V)
{
    S = TrimBlanks(S);
    // The degree sign is two bytes in UTF-8, so the minutes start at deg + 2, and the 3 taken off
    // the length covers the sign and the hemisphere letter. For "41°17'S" deg is 2 and the size 8,
    // which leaves the three bytes "17'".
    const size_t deg = S.find("\xC2\xB0"); // °
    if (deg == std::string_view::npos || S.size() < deg + 3)
        return false;
    const char hemisphere = S.back();
    std::string_view minutes = S.substr(deg + 2, S.size() - deg - 3);
    if (!minutes.empty() && minutes.back() == '\'')
        minutes.remove_suffix(1);
    int32_t d = 0;
    double m = 0;
    if ((hemisphere != Negative && hemisphere != Positive) || !ParseInt(S.substr(0, deg), d, 0, 180) ||
        !ParseDouble(minutes, m) || m < 0 || m >= 60)
        return false;
    // The sign goes on the whole sum, so 41°17'S becomes -(41 + 17 / 60), about -41.283.
    V = (d + m / 60) * (hemisphere == Negative ? -1 : 1);
    return true;
}

TTideDate FirstSunday(int32_t Year, int32_t Month)
{
    TTideDate d{Year, Month, 1};
    // Sunday is weekday 0. A month that begins on weekday 3 gets 4 days added and gives the 5th;
    // the outer remainder keeps a Sunday the 1st where it is.
    d.Day += (7 - TideWeekday(d)) % 7;
    return d;
}

TTideDate LastSunday(int32_t Year, int32_t Month)
{
    // The last day of the month is the day before the next month's first. Month + 1 has to stay
    // within the year, as it does for the September asked for here.
    TTideDate d = TideDateOfDay(TideDayNumber({Year, Month + 1, 1}) - 1);
    d.Day -= TideWeekday(d);
    return d;
}

// One event on its way to standard time. Time may still be moved by an hour, while Local keeps the
// date printed in the file, so that errors name a day the reader can find there.
struct TTimedEvent {
    int64_t Time; // minutes of standard time since 1 January 1970
    int32_t Decimetres;
    TTideDate Local;
    bool Twice; // in the hour that comes twice, read as daylight time so far
    bool High = false;
};

} // namespace

// T is cleared first and filled as the lines are read, so after an error it may hold part of the
// file.
std::string ParseLinzTideTable(std::string_view Text, TLinzTideTable& T)
{
    T = {};
    // A byte order mark would otherwise stick to the port number and make it unreadable as a
    // number.
    if (Text.substr(0, 3) == "\xEF\xBB\xBF")
        Text.remove_prefix(3);
    TTextLines lines(Text, false);
    std::string_view line;
    if (!lines.Next(line))
        return LineError(1, "the file is empty");
    auto head = Fields(line, ',');
    int32_t number = 0;
    if (head.size() != 4 || !ParseInt(head[0], number, 0, 9999) || TrimBlanks(head[1]).empty() ||
        !ParseDegreesMinutes(head[2], 'S', 'N', T.Pos.Lat) ||
        !ParseDegreesMinutes(head[3], 'W', 'E', T.Pos.Lon))
        return LineError(lines.Number(), "not a port line (number, name, latitude, longitude)");
    // Kept as text so that leading zeros, as in "071", survive.
    T.Number = head[0];
    T.Name = TrimBlanks(head[1]);
    // The two lines after the port line are passed over unread.
    for (int k = 0; k < 2; ++k)
        if (!lines.Next(line))
            return LineError(lines.Number(), "the file ends before its tides");
    while (lines.Next(line)) {
        const auto f = Fields(TrimBlanks(line), ',');
        TTideDate date;
        // Four fields for the date and then pairs, hence the even count. The weekday in f[1] is
        // not checked against the date.
        if (f.size() < 4 || f.size() % 2 != 0 || !ParseInt(f[0], date.Day, 1, 31) ||
            !ParseInt(f[2], date.Month, 1, 12) || !ParseInt(f[3], date.Year, 1900, 9999) ||
            !IsValidTideDate(date))
            return LineError(lines.Number(), "not a day of tides (day, weekday, month, year, "
                                             "then times and heights)");
        // The first day sets the year; 0 can mean "none yet" because years below 1900 are refused
        // above.
        if (T.Year == 0)
            T.Year = date.Year;
        if (date.Year != T.Year)
            return LineError(lines.Number(), "a day of another year");
        for (size_t i = 4; i + 1 < f.size(); i += 2) {
            // A day with fewer tides than columns leaves whole pairs empty. A pair that lacks only
            // its time goes on to the length test and is refused.
            if (f[i].empty() && f[i + 1].empty())
                continue;
            int32_t h = 0, m = 0;
            double metres = 0;
            if (f[i].size() != 5 || f[i][2] != ':' || !ParseInt(f[i].substr(0, 2), h, 0, 23) ||
                !ParseInt(f[i].substr(3, 2), m, 0, 59) || !ParseDouble(f[i + 1], metres) ||
                std::abs(metres) > TideMaxDecimetres / 10.0)
                return LineError(lines.Number(), "\"" + std::string(f[i]) + "," +
                                                     std::string(f[i + 1]) +
                                                     "\" is no time and height");
            // Rounded, as a product that falls just short of a whole number would lose a decimetre
            // in a plain cast. "04:35" and "1.7" become minute 275 and 17.
            T.Events.push_back({date, h * 60 + m, int32_t(std::lround(metres * 10))});
        }
    }
    return "";
}

std::string ReadLinzTideTable(const std::string& FileName, TLinzTideTable& Table)
{
    std::string text;
    std::string err = ReadTextFile(FileName, text);
    if (err.empty()) {
        err = ParseLinzTideTable(text, Table);
        if (!err.empty())
            err = FileName + ", " + err;
    }
    return err;
}

int DaylightSavingAt(TTideDate Date, int32_t Minute)
{
    // In the south daylight time spans the new year, so within one calendar year it covers two
    // stretches, before April's change and after September's. The two special hours are tested
    // first and the later comparisons can ignore them.
    const TTideDate ends = FirstSunday(Date.Year, 4), starts = LastSunday(Date.Year, 9);
    if (Date == ends && Minute >= 120 && Minute < 180)
        return 2;
    if (Date == starts && Minute >= 120 && Minute < 180)
        return -1;
    if (Date < ends || (Date == ends && Minute < 120))
        return 1;
    if (Date > starts || (Date == starts && Minute >= 180))
        return 1;
    return 0;
}

std::string ConvertLinzTables(const std::vector<TLinzTideTable>& Years, TSampleTidePort& Port,
                              std::vector<TSampleTideDay>& LeftOut)
{
    Port = {};
    LeftOut.clear();
    if (Years.empty())
        return "no tables";
    std::vector<const TLinzTideTable*> order;
    // Sorted through pointers, so the caller's tables are neither copied nor reordered.
    for (const TLinzTideTable& t : Years)
        order.push_back(&t);
    std::sort(order.begin(), order.end(),
              [](const auto* A, const auto* B) { return A->Year < B->Year; });
    const TLinzTideTable& latest = *order.back();

    std::vector<TTimedEvent> ev;
    for (const TLinzTideTable* t : order) {
        if (t->Number != latest.Number)
            return "tables of ports " + t->Number + " and " + latest.Number + " mixed";
        for (const TLinzTideEvent& e : t->Events) {
            const int dst = DaylightSavingAt(e.Date, e.Minute);
            if (dst < 0)
                return PortDay(*t, e.Date) + ": the time " + std::to_string(e.Minute / 60) + ":" +
                       (e.Minute % 60 < 10 ? "0" : "") + std::to_string(e.Minute % 60) +
                       " does not exist on the local clock (daylight saving begins)";
            const int64_t local = TideDayNumber(e.Date) * MinutesADay + e.Minute;
            // The doubtful hour is read as daylight time for now. An event at 00:30 daylight time
            // moves to 23:30 of the day before, which is why days are worked out afresh further
            // down.
            ev.push_back({local - (dst != 0 ? 60 : 0), e.Decimetres, e.Date, dst == 2});
        }
    }
    // Each time of the hour that comes twice: the reading that lies nearer to the middle of the
    // same kind of tide before and after it (two events away) is taken.
    for (size_t i = 0; i < ev.size(); ++i) {
        if (!ev[i].Twice)
            continue;
        // Two events are needed on either side to measure against.
        if (i < 2 || i + 2 >= ev.size())
            return PortDay(latest, ev[i].Local) +
                   ": a time that comes twice on the local clock, at the end of the tables";
        // With the neighbours at -595 and 895 the middle is 150. An event at 100 as daylight time
        // or 160 as standard time is then 50 or 10 minutes off, so the standard reading wins.
        const int64_t middle = (ev[i - 2].Time + ev[i + 2].Time) / 2;
        const int64_t asDaylight = std::llabs(ev[i].Time - middle),
                      asStandard = std::llabs(ev[i].Time + 60 - middle);
        if (std::llabs(asDaylight - asStandard) < AmbiguityMargin)
            return PortDay(latest, ev[i].Local) +
                   ": a time that comes twice on the local clock, and the tides around it do not "
                   "tell which";
        if (asStandard < asDaylight)
            ev[i].Time += 60;
    }
    // The steps below rely on strictly rising times. This also catches a year given twice, whose
    // second copy would step back in time.
    for (size_t i = 1; i < ev.size(); ++i)
        if (ev[i].Time <= ev[i - 1].Time)
            return PortDay(latest, ev[i].Local) + ": the tides are not in time order";

    // High and low waters alternate; the heights of most neighbours say which comes first.
    size_t votes[2] = {0, 0}; // for the first event being a high water, a low water
    // A fall after an even index or a rise after an odd one votes for a high water first: 17, 3,
    // 18, 4 gives three such votes. Equal heights do not vote.
    for (size_t i = 0; i + 1 < ev.size(); ++i)
        if (ev[i].Decimetres != ev[i + 1].Decimetres)
            votes[(ev[i].Decimetres > ev[i + 1].Decimetres) == (i % 2 == 0) ? 0 : 1]++;
    // A tie, or no vote at all, makes the first event a high water.
    const bool firstHigh = votes[0] >= votes[1];
    for (size_t i = 0; i < ev.size(); ++i)
        ev[i].High = (i % 2 == 0) == firstHigh;
    for (size_t i = 0; i + 1 < ev.size(); ++i)
        if (ev[i].High ? ev[i].Decimetres < ev[i + 1].Decimetres
                       : ev[i].Decimetres > ev[i + 1].Decimetres)
            return PortDay(latest, ev[i].Local) +
                   ": a high water lower than the low water beside it";

    Port.Number = latest.Number;
    Port.Name = latest.Name;
    Port.Pos = latest.Pos;
    for (const TTimedEvent& e : ev) {
        const TTideDate day = TideDateOfDay(e.Time / MinutesADay);
        // Events are in time order, so comparing with the last day is enough to keep each date in
        // one entry.
        if (Port.Days.empty() || Port.Days.back().Date != day)
            Port.Days.push_back({day, {}});
        Port.Days.back().Events.push_back(
            {e.High, int32_t(e.Time % MinutesADay), e.Decimetres});
    }
    std::vector<TSampleTideDay> kept;
    for (TSampleTideDay& d : Port.Days)
        (CheckTideDay(Port, d).empty() ? kept : LeftOut).push_back(std::move(d));
    Port.Days = std::move(kept);
    return "";
}
