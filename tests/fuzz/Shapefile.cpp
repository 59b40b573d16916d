// fuzz-links: mapengine
// Shapefiles come from anywhere. The input is one ".shp" and one ".shx": its first 4 bytes
// (little-endian) give the size of the ".shp" that follows, the rest is the ".shx". Every
// record the reader accepts must make a sound shape record; nothing may read past either file.
#include "mapengine/objects/KShapefileImport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 4)
        return 0;
    uint32_t shpSize;
    std::memcpy(&shpSize, Data, 4);
    const size_t rest = Size - 4;
    if (shpSize > rest)
        shpSize = uint32_t(rest);
    // Copies of exactly their sizes, so that a read past either shows under the sanitizers.
    std::vector<uint8_t> shp(Data + 4, Data + 4 + shpSize);
    std::vector<uint8_t> shx(Data + 4 + shpSize, Data + Size);
    (void)IsShapefileHeader(shp.data(), shp.size());
    (void)IsShapefileHeader(shx.data(), shx.size());
    // The import asks only for the header rules; past them the reader trusts nothing more.
    if (shp.size() < 100)
        return 0;
    const TKShapefile file{shp.data(), shp.size(), shx.data(), shx.size()};
    const int32_t entries = ShapefileEntryCount(file);
    for (uint8_t kind :
         {uint8_t(skPolyline), uint8_t(skMultipartPolygon), ShapefileKindToPartKind(shp.data())}) {
        for (int32_t i = -1; i <= entries && i < 200; ++i) {
            std::vector<uint8_t> record;
            const TKShapefileRecordState state = BuildShapefileRecord(file, i, kind, record);
            if (state == TKShapefileRecordState::Shape &&
                !ValidateShapeRecord(record.data(), record.size()).empty())
                __builtin_trap();
            if (state != TKShapefileRecordState::Shape && !record.empty())
                __builtin_trap();
        }
    }
    return 0;
}
