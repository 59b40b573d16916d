#include "platform/system/DbfTable.h"

#include "platform/core/CodePage.h"

#include <shapefil.h>

TDbfTable::~TDbfTable()
{
    Close();
}

bool TDbfTable::Open(const std::string& FileName)
{
    Close();
    FHandle = DBFOpen(FileName.c_str(), "rb");
    return FHandle != nullptr;
}

void TDbfTable::Close()
{
    if (FHandle)
        DBFClose(static_cast<DBFHandle>(FHandle));
    FHandle = nullptr;
}

int32_t TDbfTable::RecordCount() const
{
    return FHandle ? DBFGetRecordCount(static_cast<DBFHandle>(FHandle)) : 0;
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
    std::string text = value ? value : "";
    MakeUtf8(text);
    return text;
}
