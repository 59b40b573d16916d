/*
 * Reads a DBF table through shapelib and limits its records to those the file really holds. Open
 * works out that limit once, and RecordCount and FieldText rely on it; without an open table the
 * counts are 0 and texts are empty.
 */
#include "platform/system/DbfTable.h"

#include "platform/core/CodePage.h"

#include <shapefil.h>

#include <filesystem>

TDbfTable::~TDbfTable()
{
    Close();
}

bool TDbfTable::Open(const std::string& FileName)
{
    Close();
    auto* handle = DBFOpen(FileName.c_str(), "rb");
    if (!handle)
        return false;
    FHandle = handle;
    // A table cut short (a copy broken off) keeps the records it holds whole; reading past
    // them would give blanks for values that were never there.
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(FileName, ec);
    FRecords = handle->nRecords;
    if (!ec && handle->nRecordLength > 0 && uint64_t(handle->nHeaderLength) <= size) {
        // With a header of 97 bytes, records of 20 and a file of 150, (150 - 97) / 20 gives 2
        // whole records, whatever count the header declares.
        const uint64_t whole = (size - uint64_t(handle->nHeaderLength)) /
                               uint64_t(handle->nRecordLength);
        if (whole < uint64_t(FRecords))
            FRecords = int32_t(whole);
    } else if (!ec)
        FRecords = 0;
    return true;
}

void TDbfTable::Close()
{
    if (FHandle)
        DBFClose(static_cast<DBFHandle>(FHandle));
    FHandle = nullptr;
}

int32_t TDbfTable::RecordCount() const
{
    return FHandle ? FRecords : 0;
}

int32_t TDbfTable::FieldCount() const
{
    return FHandle ? DBFGetFieldCount(static_cast<DBFHandle>(FHandle)) : 0;
}

std::string TDbfTable::FieldText(int32_t Record, int32_t Field) const
{
    if (!FHandle || Record < 0 || Record >= RecordCount() || Field < 0 || Field >= FieldCount())
        return {};
    const char* value = DBFReadStringAttribute(static_cast<DBFHandle>(FHandle), Record, Field);
    // Copied at once, because shapelib reuses its buffer for the next value read.
    std::string text = value ? value : "";
    MakeUtf8(text);
    return text;
}
