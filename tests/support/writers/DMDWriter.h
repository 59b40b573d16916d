#pragma once

// Builds compiled map-data files (".cme") from layers and cells given as values: each entry is
// the record of a layer's top dynamic map object followed by the records of its cells at every
// level, with the cell index in either encoding ("CHIN" offsets, or "CHED" exist bits with a
// "CODO" table of record positions). Overrides write damaged files; the layout tells where
// every record landed, so a test can damage exactly one of them.
//
//     TDMDObject top;
//     top.DrawBounds = {0, 1000, 1000, 0};           // Left, Top, Right, Bottom
//     top.Columns = top.Rows = 2;
//     top.NLAW = top.NLAH = 800;
//     top.Cells.push_back({1, TDMDObject{.DrawBounds = {0, 500, 500, 0}}});
//     TDMDFixture F;
//     F.Entries.push_back({"roads", top});
//     std::vector<uint8_t> Bytes = WriteDMDFixture(F, nullptr);

#include "mapengine/geometry/KMapTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class TDMDIndexEncoding { ChildInfo, ExistBits };

struct TDMDObject;

struct TDMDCell {
    int32_t Number = 0; // column + (row - 1) x columns, from 1
    std::vector<TDMDObject> Object; // exactly one: the cell's record
};

struct TDMDObject {
    TKMapRect DrawBounds = EmptyMapRect;
    int32_t NLAW = -1;
    int32_t NLAH = -1;
    uint16_t Columns = 0;
    uint16_t Rows = 0;
    std::vector<uint8_t> MapData; // a shape record, or nothing
    uint8_t PointEncoding = 0;
    TDMDIndexEncoding Index = TDMDIndexEncoding::ChildInfo;
    std::vector<TDMDCell> Cells;
    // Child records held inside this object's own record.
    std::vector<TDMDObject> Embedded;

    // Overrides for damaged records.
    int16_t ClassCode = 105;
    std::optional<uint32_t> RecordSize;
    std::optional<int32_t> CODO;
    // Cell offsets or table positions to write in place of the real ones (cell number, value).
    std::vector<std::pair<int32_t, int32_t>> CellPositions;
    // Marks cells as holding data that have no record (they point at offset 0, the top).
    std::vector<int32_t> PhantomCells;
    std::optional<uint32_t> ChildInfoBytes; // the "CHIN" / "CHED" blob cut to this size
};

struct TDMDEntry {
    TDMDEntry() = default;
    TDMDEntry(std::string EntryName, TDMDObject TopObject)
        : Name(std::move(EntryName)), Top(std::move(TopObject))
    {
    }
    std::string Name;
    TDMDObject Top;
    std::optional<int32_t> DataOffset;
    std::optional<uint8_t> NameLength;
};

struct TDMDFixture {
    std::vector<TDMDEntry> Entries;
    std::optional<int32_t> EntryCount;
    std::optional<size_t> TruncateTo;
};

struct TDMDLayout {
    int64_t DataBase = 0;
    std::vector<int64_t> EntryStarts; // absolute
    // Per entry, every record written (pre-order over cells) at its position from the entry
    // start, with its size.
    std::vector<std::vector<std::pair<int64_t, uint32_t>>> Records;
};

// The item record of one dynamic map object, with its cells' positions as given.
std::vector<uint8_t> DMDObjectRecord(const TDMDObject& Object);
std::vector<uint8_t> WriteDMDEntry(const TDMDObject& Top, std::vector<std::pair<int64_t, uint32_t>>* Records);
std::vector<uint8_t> WriteDMDFixture(const TDMDFixture& Fixture, TDMDLayout* Layout);
// Writes the bytes to FileName; false when the file cannot be written.
bool SaveDMDFile(const std::string& FileName, const std::vector<uint8_t>& Bytes);
