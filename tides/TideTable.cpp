/*
 * Reads the yearly tide tables in place, out of a byte block that the caller keeps alive, and
 * allocates nothing. Lookups by record number pass through YearRecord, which lets TideYearCount
 * judge the whole block first, so a malformed table yields 0 or null instead of a partial read.
 * The entry pointer from TideDayEntry then goes to DecodeTideDay.
 */
#include "tides/TideTable.h"

#include "itemframework/records/BufCodec.h"

namespace {

// The record's first byte, through a cursor over the whole table so that no offset can leave it.
const uint8_t* YearRecord(const uint8_t* Table, size_t Size, int32_t Index)
{
    const int32_t n = TideYearCount(Table, Size);
    if (Index < 1 || Index > n)
        return nullptr;
    TKReadCursor c(Table, Size);
    c.Skip(TideTableHeaderSize + TideYearRecordSize * size_t(Index - 1), "the tide years");
    return c.Take(TideYearRecordSize, "a tide year");
}

} // namespace

double DecodeTideTime(uint8_t B)
{
    // Handled apart because 240 / 10 would give hour 24, the next day's midnight.
    if (B == 240)
        return (23 * 60 + 59) / 1440.0;
    if (B > 240)
        return -1.0;
    // For example, 125 gives 12 hours and 5 x 6 minutes, 12:30.
    return (B / 10) / 24.0 + (B % 10) * 6 / 1440.0;
}

double DecodeTideHeight(uint8_t B)
{
    return B == TideHeightNone ? -1.0 : (int32_t(B) - 127) / 10.0;
}

void DecodeTideDay(const uint8_t* Entry, TKTideDayRecord& Rec)
{
    auto event = [Entry](int32_t At, TDateTime& Time, double& Height) {
        // The raw bytes are tested, as the height byte 117 also decodes to -1.0.
        const uint8_t t = Entry[At], h = Entry[At + 1];
        if (t >= TideTimeNone || h == TideHeightNone) {
            Time = -1.0;
            Height = -1.0;
        } else {
            Time = DecodeTideTime(t);
            Height = DecodeTideHeight(h);
        }
    };
    event(0, Rec.LW1Time, Rec.LW1Height);
    event(2, Rec.LW2Time, Rec.LW2Height);
    event(4, Rec.HW1Time, Rec.HW1Height);
    event(6, Rec.HW2Time, Rec.HW2Height);
}

int32_t TideYearCount(const uint8_t* Table, size_t Size)
{
    if (!Table || Size <= TideTableHeaderSize)
        return 0;
    TKReadCursor c(Table, Size);
    c.Skip(4, "the tide table's tag");
    const uint16_t n = ReadBufWord(c);
    return Size == TideTableHeaderSize + TideYearRecordSize * n ? n : 0;
}

uint16_t TideRecordYear(const uint8_t* Table, size_t Size, int32_t Index)
{
    const uint8_t* r = YearRecord(Table, Size, Index);
    return r ? LoadLE16(r) : 0;
}

const uint8_t* TideDayEntry(const uint8_t* Table, size_t Size, int32_t Index, int32_t Month,
                            int32_t Day)
{
    const uint8_t* r = YearRecord(Table, Size, Index);
    if (!r || Month < 1 || Month > 12 || Day < 1 || Day > 31)
        return nullptr;
    // 31 December starts at 8 + 371 x 8 = 2976, the record's last eight bytes.
    return r + 8 + (size_t(Month - 1) * 31 + size_t(Day - 1)) * TideDayEntrySize;
}
