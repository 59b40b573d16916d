// fuzz-links: mapengine
// A shapefile's attribute table comes with the shapefile from anywhere: any bytes as a ".dbf"
// open as a table or are refused, every field of every record reads as text, and the import's
// lines hold one quoted value per field.
#include "mapengine/objects/KShapefileImport.h"
#include "platform/core/StringList.h"
#include "platform/system/DbfTable.h"
#include "tests/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string file = std::string(FuzzFolder()) + "/fuzz.dbf";
    WriteFuzzFile(file, Data, Size);
    TDbfTable table;
    if (table.Open(file)) {
        const int32_t records = std::min(table.RecordCount(), 300);
        const int32_t fields = table.FieldCount();
        for (int32_t r = -1; r <= records; ++r)
            for (int32_t f = -1; f <= fields && f < 300; ++f)
                (void)table.FieldText(r, f);
        table.Close();
    }
    TStringList lines;
    for (int32_t start : {0, 1, 50})
        if (ReadDbfRecords(file, lines, start, 100))
            for (int i = 0; i < lines.Count(); ++i)
                if (lines[i].empty() || lines[i].front() != '"' || lines[i].back() != '"')
                    __builtin_trap();
    return 0;
}
