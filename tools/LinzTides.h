// The official tide tables of Land Information New Zealand (LINZ) as published, one CSV file a
// port and year, and their conversion into the sample data's tide extract ("tides.txt", see
// SampleTides.h): local clock times become New Zealand standard time, and each event is told a
// high or a low water.
//
//     std::vector<TLinzTideTable> years;           // the files of one port
//     ... ReadLinzTideTable(file, years.emplace_back()) ...
//     TSampleTidePort port;
//     std::vector<TSampleTideDay> leftOut;
//     std::string err = ConvertLinzTables(years, port, leftOut);
//
// The files give times on the local clock: standard time (UTC+12), or daylight time (UTC+13)
// from 02:00 standard time on the last Sunday of September to 03:00 daylight time on the first
// Sunday of April. A clock time that does not exist (in the hour skipped in September) is an
// error naming the port and the day; a time in the hour that comes twice (in April) is placed by
// the same kind of tide half a day before and after it, and is an error when they cannot tell.
// The files do not say which event is a high water: they alternate, and the heights tell which
// comes first; a height that contradicts the alternation is an error naming port and day.
#pragma once

#include "tools/SampleTides.h"

#include <string>
#include <string_view>
#include <vector>

struct TLinzTideEvent {
    TTideDate Date;         // on the local clock
    int32_t Minute = 0;     // local clock, after midnight
    int32_t Decimetres = 0; // height
};

struct TLinzTideTable {
    std::string Number; // "071"
    std::string Name;   // UTF-8, as the file writes it
    TGeoPoint Pos;
    int32_t Year = 0;
    std::vector<TLinzTideEvent> Events; // in file order
};

// An error text naming the line.
std::string ParseLinzTideTable(std::string_view Text, TLinzTideTable& Table);
std::string ReadLinzTideTable(const std::string& FileName, TLinzTideTable& Table);

// Whether daylight saving is in force at a local clock time; 0 no, 1 yes, 2 the time comes twice
// (April), -1 it does not exist (September).
int DaylightSavingAt(TTideDate Date, int32_t Minute);

// One port's tables (of several years, in any order, the same port number) into one port of the
// extract, named as the latest year's table names it. Days that hold more of one kind than the
// tables can (a double high water) are not in Port but in LeftOut, whole, for the caller to
// report. An error text names the port and the day.
std::string ConvertLinzTables(const std::vector<TLinzTideTable>& Years, TSampleTidePort& Port,
                              std::vector<TSampleTideDay>& LeftOut);
