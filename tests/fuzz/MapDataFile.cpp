// fuzz-links: mapengine
// Map-object data files come from anywhere: any bytes are refused with a text or taken whole
// by a map object, which then exports exactly the record's used bytes.
#include "mapengine/objects/KMO.h"
#include "mapengine/objects/KMapDataFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // A copy of exactly Size bytes, so that a read past the input shows under the sanitizers.
    std::vector<uint8_t> own(Data, Data + Size);
    const std::string error = MapDataFileError(own.data(), own.size(), "fuzz.KMD");
    if (!error.empty())
        return 0;
    auto mo = NewItem<TKMO>(nullptr, 1, "fuzz");
    if (!mo->SetMapData(own.size(), own.data()))
        __builtin_trap(); // an accepted file must be taken
    uint32_t used = 0;
    const uint8_t* rec = mo->GetMapData(used);
    if (!rec || used > Size || std::memcmp(rec, own.data(), used) != 0)
        __builtin_trap();
    (void)TKMO::GetExtentOf(mo.get(), EmptyMapRect, false, true);
    return 0;
}
