#pragma once

// A dBASE attribute table (".dbf"), read record by record on shapelib's DBF calls. Field values
// come back as text, blanks trimmed, bytes that are not UTF-8 taken as Windows-1252.
//
//     TDbfTable table;
//     if (table.Open("/maps/roads.dbf"))
//         for (int32_t r = 0; r < table.RecordCount(); ++r)
//             name = table.FieldText(r, 0);

#include <cstdint>
#include <string>

class TDbfTable {
public:
    TDbfTable() = default;
    ~TDbfTable();
    TDbfTable(const TDbfTable&) = delete;
    TDbfTable& operator=(const TDbfTable&) = delete;

    // False when the file is missing or is no dBASE table. A table cut short has the records
    // it holds whole.
    bool Open(const std::string& FileName);
    void Close();
    bool IsOpen() const { return FHandle != nullptr; }

    int32_t RecordCount() const;
    int32_t FieldCount() const;
    // Empty for a record or field out of range.
    std::string FieldText(int32_t Record, int32_t Field) const;

private:
    void* FHandle = nullptr; // DBFHandle
    int32_t FRecords = 0;
};
