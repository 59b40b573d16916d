/*
 * Packs tide events into bytes, collects them in fixed-size year records and wraps the finished
 * table in port records and an object file. TTideTableWriter keeps the records by year and the
 * order of first naming separately, so Bytes() writes years as the test named them, not sorted.
 */
#include "tests/support/TideFileWriter.h"

#include "tests/support/ObjectFileWriter.h"

#include <cmath>

namespace {

// 8 bytes of year header, then 12 months of 31 days of 8 bytes: 8 + 2976.
constexpr size_t YearSize = 2984;
// Tag i names Values[i] of a TPortValues, so the two orders must change together.
const char* const PortTags[11] = {"MHW", "MHWN", "MHWS", "MLW", "MLWN", "MLWS",
                                  "MSL", "LON",  "LAT",  "NOR", "EAS"};

TRecordWriter PortRecord(int16_t ClassCode, const std::string& Name, const TPortValues& Values)
{
    TRecordWriter r(ClassCode, true);
    r.Int32("U", 0).String("D", Name);
    for (size_t i = 0; i < Values.size(); ++i)
        r.Double(PortTags[i], Values[i]);
    return r;
}

} // namespace

uint8_t TideTimeByte(int Hour, int Minute)
{
    // 3:06 gives 31 and 23:54 gives 239, below the 241 that means no event.
    return uint8_t(Hour * 10 + Minute / 6);
}

uint8_t TideHeightByte(double Metres)
{
    // Tenths of a metre, offset by 127: 0.4 gives 131 and -12.7 gives 0. 12.7 gives 254, the
    // highest before the 255 of no event.
    return uint8_t(std::lround(Metres * 10) + 127);
}

TTideEvent TideEvent(int Hour, int Minute, double Metres)
{
    return {TideTimeByte(Hour, Minute), TideHeightByte(Metres)};
}

TTideEntry TideEntry(TTideEvent LW1, TTideEvent LW2, TTideEvent HW1, TTideEvent HW2)
{
    return {LW1.Time, LW1.Height, LW2.Time, LW2.Height, HW1.Time, HW1.Height, HW2.Time, HW2.Height};
}

TTideTableWriter& TTideTableWriter::Year(uint16_t Year)
{
    // Naming a year again keeps the days already set.
    if (!FYears.count(Year)) {
        TBytes rec(YearSize, 0);
        rec[0] = uint8_t(Year);
        rec[1] = uint8_t(Year >> 8);
        for (size_t i = 8; i < YearSize; i += 2) {
            rec[i] = 241;
            rec[i + 1] = 255;
        }
        FYears[Year] = rec;
        FOrder.push_back(Year);
    }
    return *this;
}

TTideTableWriter& TTideTableWriter::Day(uint16_t Year, int Month, int Day, const TTideEntry& Entry)
{
    this->Year(Year);
    TBytes& rec = FYears[Year];
    // Month and Day count from 1, and every month has 31 slots whatever its length: 21 June lies
    // at 8 + (5 * 31 + 20) * 8 = 1408.
    const size_t at = 8 + (size_t(Month - 1) * 31 + size_t(Day - 1)) * 8;
    for (size_t i = 0; i < 8; ++i)
        rec[at + i] = Entry[i];
    return *this;
}

TBytes TTideTableWriter::Bytes() const
{
    TBytes out = Concat({LE16(Tag), LE16(0),
                         LE16(uint16_t(CountOverride >= 0 ? CountOverride : int(FOrder.size())))});
    for (uint16_t y : FOrder) {
        const TBytes& rec = FYears.at(y);
        out.insert(out.end(), rec.begin(), rec.end());
    }
    return out;
}

TRecordWriter PortsRootRecord(const std::string& Name)
{
    return TRecordWriter(110, true).Int32("U", 0).String("D", Name);
}

TRecordWriter StandardPortRecord(const std::string& Name, const TPortValues& Values,
                                 const TBytes& Table)
{
    TRecordWriter r = PortRecord(112, Name, Values);
    r.Entry("YTI", 9, 41, Concat({LE32(uint32_t(Table.size())), Table}));
    return r;
}

TRecordWriter SecondaryPortRecord(const std::string& Name, const TPortValues& Values)
{
    return PortRecord(114, Name, Values);
}

TBytes TidesFileBytes(int32_t AppFileCode, const TRecordWriter& Root)
{
    TObjectFileFields f;
    f.AppFileCode = AppFileCode;
    f.ClassCode = 110;
    return ObjectFileBytes(f, Root.Bytes());
}
