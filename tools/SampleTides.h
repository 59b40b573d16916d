// The tide ports of the sample data: the extract "tides.txt" of the official tide tables (its
// format is described in data/sources/README.md) and its compilation into the tides file
// "Padrel.pd", an object file of a ports root with one standard port, and its yearly tables, for
// every port of the extract.
//
//     std::vector<TSampleTidePort> ports;
//     std::string err = ReadSampleTides(dir + "/tides.txt", ports);   // "…/tides.txt, line 9: …"
//     std::vector<uint8_t> file;
//     if (err.empty()) err = CompileTidePorts(ports, file);
//
// Times are New Zealand standard time (UTC+12) all year, as the tables keep them; heights are
// metres above chart datum in the tables' decimetres. A day holds at most two low and two high
// waters: a day with more stops the compiler, naming the port and the day, for the tables have
// no room for a third.
#pragma once

#include "tools/SampleSources.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TTideDate {
    int32_t Year = 0;
    int32_t Month = 0;
    int32_t Day = 0;

    friend auto operator<=>(const TTideDate&, const TTideDate&) = default;
};

// Days since 1 January 1970 and back; weekday 0 is Sunday.
int64_t TideDayNumber(TTideDate D);
TTideDate TideDateOfDay(int64_t Day);
int32_t TideWeekday(TTideDate D);
bool IsValidTideDate(TTideDate D);
std::string FormatTideDate(TTideDate D); // "2026-12-15"

struct TSampleTideEvent {
    bool High = false;
    int32_t Minute = 0;     // after midnight, 0..1439
    int32_t Decimetres = 0; // height above chart datum

    friend bool operator==(const TSampleTideEvent&, const TSampleTideEvent&) = default;
};

struct TSampleTideDay {
    TTideDate Date;
    std::vector<TSampleTideEvent> Events; // in time order

    friend bool operator==(const TSampleTideDay&, const TSampleTideDay&) = default;
};

struct TSampleTidePort {
    std::string Number; // the official port number, "071"
    std::string Name;   // UTF-8
    TGeoPoint Pos;
    std::vector<TSampleTideDay> Days; // in date order, each date once

    friend bool operator==(const TSampleTidePort&, const TSampleTidePort&) = default;
};

// The tables' steps: six minutes a time code (240 is 23:59), a decimetre a height code.
constexpr int32_t TideMaxDecimetres = 127;
uint8_t TideTimeCode(int32_t Minute);
uint8_t TideHeightCode(int32_t Decimetres);

// Empty when the day fits a day of the tables (at most two of each kind, times rising); else
// what is wrong, naming the port and the day.
std::string CheckTideDay(const TSampleTidePort& Port, const TSampleTideDay& Day);

// The extract's lines: a port line, and a day line ("2026-12-15 L0301 0.6 H0921 1.7 …").
std::string FormatTidePortLine(const TSampleTidePort& Port);
std::string FormatTideDayLine(const TSampleTideDay& Day);

std::string ParseSampleTides(std::string_view Text, std::vector<TSampleTidePort>& Ports);
std::string ReadSampleTides(const std::string& FileName, std::vector<TSampleTidePort>& Ports);

// The tides file of the ports, in extract order, each inside the map grid's region.
std::string CompileTidePorts(const std::vector<TSampleTidePort>& Ports,
                             std::vector<uint8_t>& FileBytes);
constexpr const char* SampleTidesSource = "tides.txt";
