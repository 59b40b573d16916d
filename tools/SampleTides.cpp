/*
 * Reads tide extracts into ports with their days and high and low waters, and compiles the ports
 * into the bytes of an object file. ParseSampleTides builds the ports line by line;
 * CompileTidePorts gives each one a port item with levels estimated by SetPortLevels and the
 * packed table of TideTable. Heights stay whole decimetres and times minutes of the day until
 * those two convert them. TideTable has fixed room for two highs and two lows a day, so
 * CheckTideDay must pass before it runs. The date functions go through a plain day number, which
 * also serves to check dates and to find the weekday.
 */
#include "tools/SampleTides.h"

#include "appframework/documents/KObjectFile.h"
#include "itemframework/items/KCItem.h"
#include "product/app/PDAppFileCode.h"
#include "tides/KCAbsPort.h"
#include "tides/TideTable.h"
#include "tools/SampleGeometry.h"
#include "tools/SampleMapCompiler.h"
#include "tools/SampleText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

const char* const Ordinals[] = {"no", "one", "two", "three", "four", "five", "six", "seven"};

// Words for 0 to 7, the entries of the table above, digits from 8 on: Count(3, "high") gives
// "three high".
std::string Count(size_t N, const char* What)
{
    return std::string(N < 8 ? Ordinals[N] : std::to_string(N).c_str()) + " " + What;
}

std::string PortAndDay(const TSampleTidePort& Port, TTideDate Day)
{
    return "port " + Port.Number + " " + Port.Name + ", " + FormatTideDate(Day);
}

// The sign is written apart, as -5 / 10 is 0 and would lose it: -5 gives "-0.5".
std::string FormatHeight(int32_t Decimetres)
{
    const int32_t a = std::abs(Decimetres);
    return (Decimetres < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

// "H0347" with "1.8" becomes a high water at minute 3 * 60 + 47 = 227 with 18 decimetres. E may be
// filled in even when the answer is false.
bool ParseTideEvent(std::string_view Time, std::string_view Height, TSampleTideEvent& E)
{
    if (Time.size() != 5 || (Time[0] != 'H' && Time[0] != 'L'))
        return false;
    int32_t h = 0, m = 0;
    double metres = 0;
    if (!ParseInt(Time.substr(1, 2), h, 0, 23) || !ParseInt(Time.substr(3, 2), m, 0, 59) ||
        !ParseDouble(Height, metres))
        return false;
    // A decimal such as 1.8 has no exact binary form, so the product is compared with the nearest
    // whole number within a small tolerance. 1.85 gives 18.5, half a step off, and is refused.
    const double dm = metres * 10;
    E = {Time[0] == 'H', h * 60 + m, int32_t(std::lround(dm))};
    // One decimal, inside what a height code holds.
    return std::abs(dm - E.Decimetres) < 1e-6 && std::abs(E.Decimetres) <= TideMaxDecimetres;
}

// The length is tested first so that the fixed positions exist. Days up to 31 pass the number
// check; IsValidTideDate then refuses 30 February.
bool ParseDate(std::string_view S, TTideDate& D)
{
    return S.size() == 10 && S[4] == '-' && S[7] == '-' && ParseInt(S.substr(0, 4), D.Year, 1, 9999) &&
           ParseInt(S.substr(5, 2), D.Month, 1, 12) && ParseInt(S.substr(8, 2), D.Day, 1, 31) &&
           IsValidTideDate(D);
}

// Takes centimetres and answers metres, rounded to the centimetre: 180, 190 and 195 have the mean
// 188.33, so 1.88. An empty list gives 0.
double Mean(const std::vector<int32_t>& V)
{
    double s = 0;
    for (int32_t x : V)
        s += x;
    return V.empty() ? 0 : std::round(s / double(V.size())) / 100.0;
}

// Mean high and low waters, and those of the quarter of days with the largest (springs) and the
// smallest (neaps) range, in metres rounded to centimetres: the tables carry no datums of their
// own, so these are estimated from them.
void SetPortLevels(TKCStandardPort& P, const TSampleTidePort& S)
{
    std::vector<int32_t> highs, lows;
    std::vector<std::pair<int32_t, size_t>> ranges; // range, day index
    for (size_t i = 0; i < S.Days.size(); ++i) {
        // Start values that mean no high or no low yet. A day lacking either has no range and
        // stays out of the springs and neaps, but its events still count in the plain means.
        int32_t hi = -1000, lo = 1000;
        for (const TSampleTideEvent& e : S.Days[i].Events) {
            (e.High ? highs : lows).push_back(e.Decimetres * 10);
            if (e.High)
                hi = std::max(hi, e.Decimetres);
            else
                lo = std::min(lo, e.Decimetres);
        }
        if (hi > -1000 && lo < 1000)
            ranges.push_back({hi - lo, i});
    }
    // From the smallest range to the largest; days of equal range keep their date order, so the
    // quarters come out the same in every build.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    // Rounded down: 365 days give 91. With fewer than four days that have a range it is 0, and the
    // spring and neap levels become 0 through Mean.
    const size_t quarter = ranges.size() / 4;
    // The mean of all highs, or all lows, of the days ranked From up to but not including To.
    auto Levels = [&](size_t From, size_t To, bool High) {
        std::vector<int32_t> v;
        for (size_t k = From; k < To; ++k)
            for (const TSampleTideEvent& e : S.Days[ranges[k].second].Events)
                if (e.High == High)
                    v.push_back(e.Decimetres * 10);
        return Mean(v);
    };
    const double mhws = Levels(ranges.size() - quarter, ranges.size(), true);
    const double mlws = Levels(ranges.size() - quarter, ranges.size(), false);
    P.SetNumber(TKCAbsPort::piMHW, Mean(highs));
    P.SetNumber(TKCAbsPort::piMHWN, Levels(0, quarter, true));
    P.SetNumber(TKCAbsPort::piMHWS, mhws);
    P.SetNumber(TKCAbsPort::piMLW, Mean(lows));
    P.SetNumber(TKCAbsPort::piMLWN, Levels(0, quarter, false));
    P.SetNumber(TKCAbsPort::piMLWS, mlws);
    // Halfway between the springs levels, rounded to centimetres: 1.96 and 0.30 give 2.26 * 50 =
    // 113, so 1.13.
    P.SetNumber(TKCAbsPort::piMSL, std::round((mhws + mlws) * 50) / 100);
}

// Six bytes of header with the number of years in the last two, low byte first, then one record of
// fixed size a year. A record has the year in its first two bytes and from byte 8 on eight bytes a
// day, a time and a height code for each of four waters.
std::vector<uint8_t> TideTable(const TSampleTidePort& S)
{
    std::map<int32_t, std::vector<const TSampleTideDay*>> years;
    for (const TSampleTideDay& d : S.Days)
        years[d.Date.Year].push_back(&d);
    // The chart scales by the height range of the first record: a whole year comes first, and
    // a year of a few days (the end of 2025, where an event of 1 January falls in standard time)
    // last.
    std::vector<std::pair<int32_t, const std::vector<const TSampleTideDay*>*>> order;
    for (const auto& [year, days] : years)
        order.push_back({year, &days});
    // Years with equally many days stay in rising order, as the map gave them. Size alone decides,
    // so a leap year with all its 366 days comes before full years of 365.
    std::stable_sort(order.begin(), order.end(), [](const auto& A, const auto& B) {
        return A.second->size() > B.second->size();
    });
    std::vector<uint8_t> t = {uint8_t(TideTableTag), 0, 0, 0, uint8_t(years.size()),
                              uint8_t(years.size() >> 8)};
    for (const auto& [year, daysOfYear] : order) {
        const auto& days = *daysOfYear;
        // Kept as an index, since resize may move the bytes; pointers into t are taken only after
        // it.
        const size_t at = t.size();
        t.resize(at + TideYearRecordSize, 0);
        t[at] = uint8_t(year);
        t[at + 1] = uint8_t(year >> 8);
        // Every place starts as no tide, and stays so for days without data and for dates that do
        // not exist, such as 30 February.
        for (size_t i = 8; i < TideYearRecordSize; i += 2) {
            t[at + i] = TideTimeNone;
            t[at + i + 1] = TideHeightNone;
        }
        for (const TSampleTideDay* d : days) {
            // Each month takes 31 places whatever its length, so the place follows from month and
            // day alone: 1 March is at 8 + (2 * 31 + 0) * 8 = 504 in the record.
            uint8_t* entry =
                &t[at + 8 + (size_t(d->Date.Month - 1) * 31 + size_t(d->Date.Day - 1)) * 8];
            // The second high goes to bytes 6 and 7 of the entry. A third would land in the next
            // day's entry, and a third low on the first high, hence the need for CheckTideDay.
            int lows = 0, highs = 0;
            for (const TSampleTideEvent& e : d->Events) {
                // Entry order: LW1, LW2, HW1, HW2.
                uint8_t* slot = entry + (e.High ? 4 + 2 * highs++ : 2 * lows++);
                slot[0] = TideTimeCode(e.Minute);
                slot[1] = TideHeightCode(e.Decimetres);
            }
        }
    }
    return t;
}

} // namespace

// Counts from 1 January 1970, which is day 0. Years are taken to start in March, so the leap day
// comes last and does not shift the months. The day is not checked: 30 February 2025 gives the
// number of 2 March, which IsValidTideDate makes use of.
int64_t TideDayNumber(TTideDate D)
{
    // Days from civil, proleptic Gregorian.
    const int64_t y = D.Year - (D.Month <= 2 ? 1 : 0);
    // Division cuts towards zero, so negative years are shifted first to round down; yoe then
    // stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before a month: 31 for
    // April, 61 for May.
    const int64_t doy = (153 * (D.Month + (D.Month > 2 ? -3 : 9)) + 2) / 5 + D.Day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of TideDayNumber, with the same years from March. Day 0 comes to day 306 of the year
// that began in March 1969, so month 10 counted from March, which is 1 January 1970.
TTideDate TideDateOfDay(int64_t Z)
{
    Z += 719468;
    const int64_t era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const int64_t doe = Z - era * 146097;
    // The corrections take out the leap days, so that the last day of a leap year is not counted
    // into the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int32_t d = int32_t(doy - (153 * mp + 2) / 5 + 1);
    const int32_t m = int32_t(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March year before, so the calendar year is one more.
    return {int32_t(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

// Sunday is 0: day 0 was a Thursday and gives 4. Days before -4 take the second form, as the
// remainder of a negative number is negative: -5 gives 0 + 6, a Saturday.
int32_t TideWeekday(TTideDate D)
{
    const int64_t n = TideDayNumber(D);
    return int32_t(n >= -4 ? (n + 4) % 7 : (n + 5) % 7 + 6);
}

// A date that does not exist comes back from the day number as another one, so the round trip
// finds it. The month is checked first because the formula for the days before it holds for 1 to
// 12 only.
bool IsValidTideDate(TTideDate D)
{
    return D.Month >= 1 && D.Month <= 12 && D.Day >= 1 && TideDateOfDay(TideDayNumber(D)) == D;
}

std::string FormatTideDate(TTideDate D)
{
    char s[16];
    std::snprintf(s, sizeof s, "%04d-%02d-%02d", int(D.Year), int(D.Month), int(D.Day));
    return s;
}

// Steps of six minutes, halves rounded up: 03:47 is minute 227, and (227 + 3) / 6 = 38 stands for
// 03:48.
uint8_t TideTimeCode(int32_t Minute)
{
    // The nearest step; from 23:57 on the nearest is 23:59 (240), not the next day's midnight.
    return uint8_t(std::min(240, (Minute + 3) / 6));
}

// The offset makes room for heights below zero: -5 gives 122, 18 gives 145. Only -127 to 128 fit
// the byte; ParseTideEvent holds heights to TideMaxDecimetres.
uint8_t TideHeightCode(int32_t Decimetres)
{
    return uint8_t(127 + Decimetres);
}

// Two events at the same minute are refused as well. Fewer than two highs or lows are fine, as the
// table marks the free places.
std::string CheckTideDay(const TSampleTidePort& Port, const TSampleTideDay& Day)
{
    size_t highs = 0, lows = 0;
    for (size_t i = 0; i < Day.Events.size(); ++i) {
        (Day.Events[i].High ? highs : lows)++;
        if (i > 0 && Day.Events[i].Minute <= Day.Events[i - 1].Minute)
            return PortAndDay(Port, Day.Date) + ": the times do not rise";
    }
    if (highs > 2 || lows > 2)
        return PortAndDay(Port, Day.Date) + ": " + Count(highs, "high") + " and " +
               Count(lows, "low waters") + ", but a day of the tables holds two of each";
    return "";
}

// The fields in the order ParseSampleTides expects. A tab inside the number or name would add a
// field, and the line would not be read back.
std::string FormatTidePortLine(const TSampleTidePort& Port)
{
    char pos[64];
    std::snprintf(pos, sizeof pos, "%.8f\t%.8f", Port.Pos.Lon, Port.Pos.Lat);
    return "port\t" + Port.Number + "\t" + Port.Name + "\t" + pos;
}

// Writes lines such as "2026-01-05 H0347 1.8 L1002 0.4", which ParseSampleTides reads back.
std::string FormatTideDayLine(const TSampleTideDay& Day)
{
    std::string s = FormatTideDate(Day.Date);
    for (const TSampleTideEvent& e : Day.Events) {
        char t[16];
        std::snprintf(t, sizeof t, "%c%02d%02d", e.High ? 'H' : 'L', int(e.Minute / 60),
                      int(e.Minute % 60));
        s += std::string(" ") + t + " " + FormatHeight(e.Decimetres);
    }
    return s;
}

// A port line opens a port, and the day lines after it belong to that port until the next one.
// Errors end the loop, and what was read so far is then dropped as a whole, so a faulty item may
// still be stored on the way.
std::string ParseSampleTides(std::string_view Text, std::vector<TSampleTidePort>& Ports)
{
    Ports.clear();
    TTextLines lines(Text);
    std::string_view line;
    std::string err;
    while (err.empty() && lines.Next(line)) {
        if (line.substr(0, 5) == "port\t") {
            const auto f = Fields(line, '\t');
            TSampleTidePort p;
            int32_t n = 0;
            // The number is parsed only to check it; the port keeps the text, so leading zeros
            // survive and the search for doubles below compares texts.
            if (f.size() != 5 || !ParseInt(f[1], n, 0, 9999) || f[2].empty() ||
                !ParseDouble(f[3], p.Pos.Lon) || !ParseDouble(f[4], p.Pos.Lat)) {
                err = LineError(lines.Number(),
                                "a port line is \"port\", number, name, longitude and latitude, "
                                "split by tabs");
                break;
            }
            // The grid position is not kept, CompileTidePorts works it out again; testing it here
            // lets the error name the line.
            TKMapPoint at;
            if (!GeoToMapGrid(p.Pos, at)) {
                err = LineError(lines.Number(), "port " + std::string(f[2]) +
                                                    " lies outside the map grid's region");
                break;
            }
            p.Number = f[1];
            p.Name = f[2];
            for (const TSampleTidePort& q : Ports)
                if (q.Number == p.Number)
                    err = LineError(lines.Number(), "port " + p.Number + " comes twice");
            Ports.push_back(std::move(p));
            continue;
        }
        const auto f = Fields(line, ' ');
        TSampleTideDay day;
        // A date and pairs of time and height make an odd number of fields. A date alone passes,
        // as a day without tides.
        if (f.empty() || !ParseDate(f[0], day.Date) || f.size() % 2 != 1) {
            err = LineError(lines.Number(), "not a port line nor a day line (a date, then times "
                                            "and heights): " + std::string(line.substr(0, 40)));
            break;
        }
        if (Ports.empty()) {
            err = LineError(lines.Number(), "a day before the first port line");
            break;
        }
        TSampleTidePort& port = Ports.back();
        for (size_t i = 1; i + 1 < f.size() && err.empty(); i += 2) {
            TSampleTideEvent e;
            if (!ParseTideEvent(f[i], f[i + 1], e))
                err = LineError(lines.Number(), "\"" + std::string(f[i]) + " " +
                                                    std::string(f[i + 1]) +
                                                    "\" is no tide (H or L, hhmm, metres with "
                                                    "one decimal)");
            day.Events.push_back(e);
        }
        // Days may be left out but must rise, so no date comes twice and no two days share an
        // entry in TideTable.
        if (err.empty() && !port.Days.empty() && day.Date <= port.Days.back().Date)
            err = LineError(lines.Number(), PortAndDay(port, day.Date) + " is not after the day "
                                                                         "before it");
        if (err.empty()) {
            err = CheckTideDay(port, day);
            if (!err.empty())
                err = LineError(lines.Number(), err);
        }
        port.Days.push_back(std::move(day));
    }
    if (!err.empty())
        Ports.clear();
    return err;
}

std::string ReadSampleTides(const std::string& FileName, std::vector<TSampleTidePort>& Ports)
{
    std::string text;
    std::string err = ReadTextFile(FileName, text);
    if (err.empty()) {
        err = ParseSampleTides(text, Ports);
        if (!err.empty())
            err = FileName + ", " + err;
    }
    return err;
}

// Each error path leaves FileBytes empty, as it is cleared at the start and filled only once all
// ports are done.
std::string CompileTidePorts(const std::vector<TSampleTidePort>& Ports,
                             std::vector<uint8_t>& FileBytes)
{
    FileBytes.clear();
    try {
        auto root = NewItem<TKCPortsRoot>(nullptr, -1, TKCPortsRoot::ClassInfo.GetClassDisplayName());
        for (const TSampleTidePort& s : Ports) {
            // Checked again even though ParseSampleTides does so, because this takes ports from
            // any caller and TideTable relies on it.
            for (const TSampleTideDay& d : s.Days)
                if (std::string err = CheckTideDay(s, d); !err.empty())
                    return err;
            TKMapPoint at;
            if (!GeoToMapGrid(s.Pos, at))
                return "port " + s.Number + " " + s.Name + " lies outside the map grid's region";
            auto* p = dynamic_cast<TKCStandardPort*>(
                root->CreateChild(TKCStandardPort::ClassInfo.ClassCode(), -1, false));
            // Also catches a child of another type, for which the cast gives null. The throw ends
            // in the handler below and comes out as an error text.
            if (!p)
                throw std::logic_error("cannot add a standard port");
            p->SetName(s.Name);
            SetPortLevels(*p, s);
            p->SetNumber(TKCAbsPort::piLatitude, s.Pos.Lat);
            p->SetNumber(TKCAbsPort::piLongitude, s.Pos.Lon);
            // The map point counts in tenths of the port's unit; dividing by 10.0 and not 10 keeps
            // the fraction.
            p->SetNumber(TKCAbsPort::piEasting, at.x / 10.0);
            p->SetNumber(TKCAbsPort::piNorthing, at.y / 10.0);
            const std::vector<uint8_t> table = TideTable(s);
            p->SetTideData(int32_t(table.size()), table.data());
        }
        // Packed only when the tree is complete. The date is written over the finished bytes, so
        // it has to come after this.
        FileBytes = PackItem(root.get(), true, PDAppFileCode, 0, 0, true);
        // The header's creation date (word 5) is a fixed one, so every build writes the same.
        for (int i = 0; i < 4; ++i)
            FileBytes[20 + i] = uint8_t(uint32_t(SampleTreeDate) >> (8 * i));
    } catch (const std::exception& E) {
        FileBytes.clear();
        return std::string("cannot compile the tide ports: ") + E.what();
    }
    return "";
}
