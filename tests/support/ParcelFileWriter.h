#pragma once

// The three appellation files ("<base>.dax", ".dai", ".dab") built from parcels given as values,
// byte by byte from their layout and independent of the reader, with switches for damage.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TParcelFixture {
    int32_t Id = 0;
    uint8_t Kind = 1;
    uint16_t AppellationType = 0;
    uint16_t FirstPart = 0;
    uint8_t SecondPart = 0;
    uint8_t WordOrder = 0;
    std::array<std::string, 7> Strings;
    // Overrides of what the writer would store.
    std::optional<int32_t> StringOffset;
    std::optional<int32_t> RecordNumber;
    std::optional<std::array<uint16_t, 7>> Lengths;
};

struct TParcelFileOptions {
    bool SortById = true;       // else the index keeps the given order
    int TrailingIndexBytes = 0; // a partial index record at the end
    int DropDaiBytes = 0;       // the ".dai" file cut short by this many bytes
    int DropDabBytes = 0;       // the ".dab" file cut short by this many bytes
};

void WriteParcelFiles(const std::string& BaseName, const std::vector<TParcelFixture>& Parcels,
                      const TParcelFileOptions& Options = {});
