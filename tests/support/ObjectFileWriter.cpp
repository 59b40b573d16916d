/*
 * Builds object and package files in memory and moves byte vectors to and from disk. Both builders
 * start with a zero word, append the rest of the header and the payload, and patch that first word
 * last, once the length is known. A TotalSize of zero or more is stored as given, so a header can
 * disagree with its file.
 */
#include "tests/support/ObjectFileWriter.h"

#include <fstream>
#include <iterator>

namespace {

void Patch32(TBytes& B, size_t At, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        B[At + i] = uint8_t(V >> (8 * i));
}

} // namespace

TBytes ObjectFileBytes(const TObjectFileFields& F, const TBytes& Record)
{
    TBytes B = Concat({LE32(0), LE32(F.Magic), LE32(uint32_t(F.AppFileCode)),
                       LE32(uint32_t(F.VersionCode)), LE32(uint32_t(F.ClassCode)),
                       LE32(uint32_t(F.CreationDate)), LE32(0xFFFFFFFF), LE32(0xFFFFFFFF),
                       LE32(0xFFFFFFFF), LE32(0xFFFFFFFF), Record});
    // Any negative TotalSize means the real length: a 10-byte Record gives 40 + 10 = 50, stored as
    // 32 00 00 00.
    Patch32(B, 0, uint32_t(F.TotalSize < 0 ? int64_t(B.size()) : F.TotalSize));
    return B;
}

TBytes PackageFileBytes(const TPackageFields& F, const std::vector<std::string>& Paths,
                        const std::vector<TBytes>& Records)
{
    TBytes B = Concat({LE32(0), LE32(F.Magic), LE32(uint32_t(F.AppFileCode)),
                       LE32(uint32_t(F.VersionCode)), LE32(uint32_t(F.CreationDate))});
    // Five zero words after the five above complete the 40-byte header.
    for (int i = 0; i < 5; ++i)
        B = Concat({B, LE32(0)});
    B = Concat({B, LE16(uint16_t(Paths.size()))});
    for (const std::string& P : Paths)
        B = Concat({B, BufString(P)});
    for (const TBytes& R : Records)
        B = Concat({B, R});
    Patch32(B, 0, uint32_t(F.TotalSize < 0 ? int64_t(B.size()) : F.TotalSize));
    return B;
}

void WriteFileBytes(const std::string& FileName, const TBytes& Bytes)
{
    std::ofstream F(FileName, std::ios::binary | std::ios::trunc);
    F.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

TBytes ReadFileBytes(const std::string& FileName)
{
    std::ifstream F(FileName, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
}
