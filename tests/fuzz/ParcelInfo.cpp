// fuzz-links: product
// One input is cut into the three appellation files and a parcel id:
// 4 bytes id, 2 bytes index size, 2 bytes record-file size, then the index, the records and
// the rest as the strings file.
#include "product/ParcelInfo.h"

#include "platform/StringList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

char FolderName[] = "/tmp/padrel-fuzz-parcel-XXXXXX";

void RemoveFiles()
{
    for (const char* ext : {".dax", ".dai", ".dab"})
        std::remove((std::string(FolderName) + "/DcdbApp" + ext).c_str());
    std::remove(FolderName);
}

const char* Folder()
{
    static const bool made = [] {
        if (!mkdtemp(FolderName))
            std::abort();
        std::atexit(RemoveFiles);
        return true;
    }();
    (void)made;
    return FolderName;
}

void Write(const std::string& Name, const uint8_t* Data, size_t Size)
{
    if (FILE* f = std::fopen(Name.c_str(), "wb")) {
        if (Size)
            std::fwrite(Data, 1, Size, f);
        std::fclose(f);
    }
}

} // namespace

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
    const std::string base = std::string(Folder()) + "/DcdbApp";
    Write(base + ".dax", p, daxSize);
    Write(base + ".dai", p + daxSize, daiSize);
    Write(base + ".dab", p + daxSize + daiSize, rest - daxSize - daiSize);
    TStringList lines;
    GetParcelInfo(base, id, lines);
    return 0;
}
