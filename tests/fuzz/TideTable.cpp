// fuzz-links: tides
// A standard port's "YTI" table comes from the tides file: over any bytes the year lookup, the
// day decoding and the height range stay inside the table, and what they answer is in range.
#include "tides/KCAbsPort.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void Check(bool Condition)
{
    if (!Condition)
        __builtin_trap();
}

bool IsTime(TDateTime T, double Day)
{
    return T == -1.0 || (T >= Day && T < Day + 1);
}

bool IsHeight(double H)
{
    return H >= -12.7 && H <= 12.8;
}

void Run(const std::vector<uint8_t>& Bytes)
{
    auto port = NewItem<TKCStandardPort>(nullptr, 1, "Port");
    port->SetTideData(int32_t(Bytes.size()), Bytes.data());
    const int32_t years = port->YearCount();
    int32_t size = 0;
    const uint8_t* table = port->GetTideData(size);
    for (int32_t i = 1; i <= years && i <= 4; ++i) {
        const uint16_t year = TideRecordYear(table, size_t(size), i);
        int32_t index = 0;
        Check(port->FindYear(year, index) && index >= 1 && index <= i);
        if (year < 1900 || year > 2200)
            continue;
        for (int month = 1; month <= 12; month += 5)
            for (int day = 1; day <= 28; day += 9) {
                TKTideDayRecord rec;
                rec.Date = EncodeDate(year, month, day);
                Check(port->GetDayTides(rec));
                for (auto [t, h] : {std::pair{rec.HW1Time, rec.HW1Height},
                                    std::pair{rec.LW1Time, rec.LW1Height},
                                    std::pair{rec.HW2Time, rec.HW2Height},
                                    std::pair{rec.LW2Time, rec.LW2Height}})
                    Check(IsTime(t, rec.Date) && IsHeight(h) && (t >= 0 || h == -1.0));
            }
    }
    double lo = 0, hi = 0;
    if (port->GetHeightRange(lo, hi))
        Check(years > 0 && IsHeight(lo) && IsHeight(hi) && lo < hi);
    for (int32_t i = -1; i <= 2; ++i)
        TideDayEntry(table, size_t(size), years + i, 1 + i * 5, 31);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    Run(bytes);
    // The same bytes behind a valid header, so that the damage reaches the year records.
    if (!bytes.empty()) {
        const size_t years = (bytes.size() + TideYearRecordSize - 1) / TideYearRecordSize;
        std::vector<uint8_t> table(TideTableHeaderSize + TideYearRecordSize * years, 0);
        table[0] = 41;
        table[4] = uint8_t(years);
        for (size_t i = 0; i + TideTableHeaderSize < table.size(); ++i)
            table[TideTableHeaderSize + i] = bytes[i % bytes.size()];
        // Years the chart can show, at each record's start.
        for (size_t y = 0; y < years; ++y) {
            const size_t at = TideTableHeaderSize + TideYearRecordSize * y;
            const uint16_t year = uint16_t(1990 + table[at] % 60);
            table[at] = uint8_t(year);
            table[at + 1] = uint8_t(year >> 8);
        }
        Run(table);
    }
    return 0;
}
