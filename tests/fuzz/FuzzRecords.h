#pragma once

// Item records for fuzz targets that read whole item trees: a reference tree's bytes (the
// input of the empty run, and the corpus seed written where PADREL_FUZZ_SEED_DIR says), and the
// reading of any bytes into an item as a data file is read.

#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/records/KCObjLinker.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline std::vector<uint8_t> FuzzRecordBytes(TKCItem& Item)
{
    uint16_t Count = 0;
    std::vector<uint8_t> Bytes(Item.GetRecordSize(false, true, true, 0, Count));
    TKWriteCursor W(Bytes.data(), Bytes.size());
    Item.WriteRecord(W, false, true, 0, true);
    if (const char* Dir = std::getenv("PADREL_FUZZ_SEED_DIR")) {
        if (FILE* F = std::fopen((std::string(Dir) + "/reference").c_str(), "wb")) {
            std::fwrite(Bytes.data(), 1, Bytes.size(), F);
            std::fclose(F);
        }
    }
    return Bytes;
}

// False when the bytes are no record Item takes (the reader's TKCException).
inline bool ReadFuzzRecord(TKCItem& Item, const uint8_t* Data, size_t Size)
{
    try {
        TKCObjLinker* Linker = TKCObjLinker::Instance();
        Linker->ClearQueues();
        TKReadCursor C(Data, Size);
        bool Skipped = false;
        uint8_t Kind = 0;
        Item.ReadRecord(C, false, true, true, Skipped, Kind, Linker, true);
        Item.AfterLoad(false);
        return true;
    } catch (const TKCException&) {
        return false;
    }
}
