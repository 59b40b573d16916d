#pragma once

// Tide tables ("YTI" blobs) and tides files ("Padrel.pd": an object file of a ports root with
// standard and secondary ports) built byte by byte from values, on the record and object-file
// writers.
//
//     TTideTableWriter table;
//     table.Day(2025, 6, 21, TideEntry(TideEvent(3, 6, 0.4), ...));
//     TBytes port = StandardPortRecord("Wellington", PortValues{...}, table.Bytes()).Bytes();

#include "tests/support/RecordWriter.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A time byte of hours and minutes (six-minute steps), and a height byte in metres.
uint8_t TideTimeByte(int Hour, int Minute);
uint8_t TideHeightByte(double Metres);

// Time and height bytes of one event; TideNoEvent is none in both.
struct TTideEvent {
    uint8_t Time = 241;
    uint8_t Height = 255;
};
constexpr TTideEvent TideNoEvent{241, 255};
TTideEvent TideEvent(int Hour, int Minute, double Metres);

// The 8 bytes of a day in file order: LW1, LW2, HW1, HW2.
using TTideEntry = std::array<uint8_t, 8>;
TTideEntry TideEntry(TTideEvent LW1, TTideEvent LW2, TTideEvent HW1, TTideEvent HW2);

class TTideTableWriter {
public:
    // A year record, every entry none, in the order years are first named.
    TTideTableWriter& Year(uint16_t Year);
    TTideTableWriter& Day(uint16_t Year, int Month, int Day, const TTideEntry& Entry);
    // The count written in the header, when it should not match the records.
    int CountOverride = -1;
    uint16_t Tag = 41;
    TBytes Bytes() const;

private:
    std::vector<uint16_t> FOrder;
    std::map<uint16_t, TBytes> FYears;
};

// The eleven number properties 3..13 in order: MHW, MHWN, MHWS, MLW, MLWN, MLWS, MSL, "LON"
// (latitude), "LAT" (longitude), "NOR" (easting), "EAS" (northing).
using TPortValues = std::array<double, 11>;

TRecordWriter PortsRootRecord(const std::string& Name);
TRecordWriter StandardPortRecord(const std::string& Name, const TPortValues& Values,
                                 const TBytes& Table);
TRecordWriter SecondaryPortRecord(const std::string& Name, const TPortValues& Values);
// The object file of a ports root (class 110).
TBytes TidesFileBytes(int32_t AppFileCode, const TRecordWriter& Root);
