// fuzz-links: product
// One input is cut into the three appellation files and a parcel id:
// 4 bytes id, 2 bytes index size, 2 bytes record-file size, then the index, the records and
// the rest as the strings file.
#include "product/search/ParcelInfo.h"

#include "platform/core/StringList.h"
#include "tests/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 8)
        return 0;
    int32_t id = int32_t(uint32_t(Data[0]) | uint32_t(Data[1]) << 8 | uint32_t(Data[2]) << 16 |
                         uint32_t(Data[3]) << 24);
    size_t rest = Size - 8;
    size_t daxSize = std::min<size_t>(size_t(Data[4] | Data[5] << 8), rest);
    size_t daiSize = std::min<size_t>(size_t(Data[6] | Data[7] << 8), rest - daxSize);
    const uint8_t* p = Data + 8;
    const std::string base = std::string(FuzzFolder()) + "/DcdbApp";
    WriteFuzzFile(base + ".dax", p, daxSize);
    WriteFuzzFile(base + ".dai", p + daxSize, daiSize);
    WriteFuzzFile(base + ".dab", p + daxSize + daiSize, rest - daxSize - daiSize);
    TStringList lines;
    GetParcelInfo(base, id, lines);
    return 0;
}
