#pragma once

// The yearly tide tables of a standard port (the "YTI" blob, tag 41), little-endian:
//
//     0  u16 tag 41 | 2 unread | 4 u16 N | 6 N year records of 2984 bytes, in any order
//     year record: 0 u16 year | 2 six unread bytes | 8 372 day entries of 8 bytes, month m and
//                  day d at 8 + ((m - 1) x 31 + (d - 1)) x 8 (30 February and the like unused)
//     day entry:   time and height bytes of LW1, LW2, HW1, HW2
//     time byte:   0..239 tenths of an hour (six-minute steps), 240 23:59, 241..255 none
//     height byte: (b - 127) / 10 metres, 255 none
//
// A table is valid only when its size is above 6 and exactly 6 + 2984 x N.

#include "platform/core/DateTime.h"

#include <cstddef>
#include <cstdint>

constexpr uint16_t TideTableTag = 41;
constexpr size_t TideTableHeaderSize = 6;
constexpr size_t TideYearRecordSize = 2984;
constexpr size_t TideDayEntrySize = 8;
constexpr uint8_t TideTimeNone = 241;
constexpr uint8_t TideHeightNone = 255;

// One day of tides. An event that does not exist has the time -1.0 (0.0 once a secondary port
// has corrected it away) and the height -1.0; an event exists by its time, so a real tide of
// -1.0 m stays one.
struct TKTideDayRecord {
    TDateTime Date = 0;
    TDateTime HW1Time = -1;
    double HW1Height = -1;
    TDateTime LW1Time = -1;
    double LW1Height = -1;
    TDateTime HW2Time = -1;
    double HW2Height = -1;
    TDateTime LW2Time = -1;
    double LW2Height = -1;
};

// The time of day of a time byte, -1.0 for none.
double DecodeTideTime(uint8_t B);
// Metres of a height byte, -1.0 for none.
double DecodeTideHeight(uint8_t B);

// The entry's four events as times of day and heights; an event whose time or height byte is
// none is none whole (time and height -1.0). Rec.Date is left alone.
void DecodeTideDay(const uint8_t* Entry, TKTideDayRecord& Rec);

// N of a valid table, else 0.
int32_t TideYearCount(const uint8_t* Table, size_t Size);
// The year of record Index (from 1) of a valid table.
uint16_t TideRecordYear(const uint8_t* Table, size_t Size, int32_t Index);
// The 8-byte entry of Month and Day (1..12, 1..31) in record Index (from 1); null when either
// is out of range.
const uint8_t* TideDayEntry(const uint8_t* Table, size_t Size, int32_t Index, int32_t Month,
                            int32_t Day);
