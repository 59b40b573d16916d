#pragma once

// Object and package files built byte by byte from their layout, independent of the readers:
// a 40-byte header of little-endian words, then for a package the path list, then records.

#include "tests/support/RecordWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct TObjectFileFields {
    int64_t TotalSize = -1; // -1: the real size
    uint32_t Magic = 123123123;
    int32_t AppFileCode = 0;
    int32_t VersionCode = 0;
    int32_t ClassCode = 0;
    int32_t CreationDate = 0;
};

TBytes ObjectFileBytes(const TObjectFileFields& Fields, const TBytes& Record);

struct TPackageFields {
    int64_t TotalSize = -1;
    uint32_t Magic = 123123123;
    int32_t AppFileCode = 0;
    int32_t VersionCode = 0;
    int32_t CreationDate = 0;
};

TBytes PackageFileBytes(const TPackageFields& Fields, const std::vector<std::string>& Paths,
                        const std::vector<TBytes>& Records);

void WriteFileBytes(const std::string& FileName, const TBytes& Bytes);
TBytes ReadFileBytes(const std::string& FileName);
