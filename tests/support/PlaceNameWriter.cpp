/*
 * Writes little-endian test files: categories as 76-byte records, and names as an index of 24-byte
 * records beside a file with a 12-byte header and the zero-terminated names in the same order. The
 * index holds no offsets, so a name's place follows from the lengths before it. A file that cannot
 * be opened raises an exception.
 */
#include "tests/support/PlaceNameWriter.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace {

void Put32(std::string& Out, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        Out += char(uint8_t(V >> (8 * i)));
}

void Put16(std::string& Out, uint16_t V)
{
    Out += char(uint8_t(V));
    Out += char(uint8_t(V >> 8));
}

void Save(const std::string& FileName, const std::string& Bytes)
{
    std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
    out.write(Bytes.data(), std::streamsize(Bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + FileName);
}

} // namespace

void WritePlaceCategories(const std::string& FileName,
                          const std::vector<PlaceCategoryRecord>& Categories)
{
    std::string bytes;
    for (const auto& c : Categories) {
        Put32(bytes, uint32_t(c.Id));
        // Longer names are cut by bytes, and the length byte states what was kept.
        const size_t len = std::min<size_t>(c.Name.size(), 71);
        bytes += char(uint8_t(len));
        std::string name = c.Name.substr(0, len);
        name.resize(71, 'x'); // the unused bytes hold something, not zeros
        bytes += name;
    }
    Save(FileName, bytes);
}

void WritePlaceNames(const std::string& IndexFile, const std::string& NamesFile,
                     const std::vector<PlaceNameRecord>& Names, int32_t CountDelta)
{
    std::string index, names;
    Put32(names, 0xDEADBEEF);
    // Three names with a CountDelta of 2 are announced as five.
    Put32(names, uint32_t(int32_t(Names.size()) + CountDelta));
    Put32(names, 0x12345678);
    for (size_t i = 0; i < Names.size(); ++i) {
        const auto& n = Names[i];
        Put32(index, uint32_t(i * 7 + 1));
        // The length includes the terminating zero: "Bluff" is stored as 6.
        Put16(index, uint16_t(n.Name.size() + 1));
        Put16(index, 0xFFFF);
        Put32(index, uint32_t(n.Northing));
        Put32(index, uint32_t(n.Easting));
        Put32(index, uint32_t(n.Category));
        Put32(index, 0xCAFEF00D);
        names += n.Name;
        names += '\0';
    }
    Save(IndexFile, index);
    Save(NamesFile, names);
}
