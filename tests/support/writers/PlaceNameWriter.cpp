/*
 * Encodes place categories and names as little-endian records, in memory or straight to files. The
 * names go to two files that are built in step: fixed-size index records, and a text file with a
 * header and the zero-terminated names in the same order. Fields marked as unread are filled with
 * zeros or with a conspicuous pattern, and the functions that write files use the pattern.
 */
#include "tests/support/writers/PlaceNameWriter.h"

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
    // A failed open also leaves the stream in a failed state, so this one check covers opening and
    // writing.
    if (!out)
        throw std::runtime_error("cannot write " + FileName);
}

} // namespace

std::string PlaceCategoryBytes(const std::vector<PlaceCategoryRecord>& Categories,
                               TUnreadBytes Unread)
{
    std::string bytes;
    for (const auto& c : Categories) {
        Put32(bytes, uint32_t(c.Id));
        // Each record takes 4 + 1 + 71 = 76 bytes; a longer name is cut, a shorter one filled up
        // after its stated length.
        const size_t len = std::min<size_t>(c.Name.size(), 71);
        bytes += char(uint8_t(len));
        std::string name = c.Name.substr(0, len);
        name.resize(71, Unread == TUnreadBytes::Pattern ? 'x' : '\0');
        bytes += name;
    }
    return bytes;
}

TPlaceNameFiles PlaceNameBytes(const std::vector<PlaceNameRecord>& Names, TUnreadBytes Unread,
                               int32_t CountDelta)
{
    const bool pattern = Unread == TUnreadBytes::Pattern;
    TPlaceNameFiles f;
    Put32(f.Names, pattern ? 0xDEADBEEF : 0);
    Put32(f.Names, uint32_t(int32_t(Names.size()) + CountDelta));
    Put32(f.Names, pattern ? 0x12345678 : 0);
    for (size_t i = 0; i < Names.size(); ++i) {
        const auto& n = Names[i];
        Put32(f.Index, pattern ? uint32_t(i * 7 + 1) : 0);
        // The length includes the terminating zero: "Wellington" gives 11. No field holds a text
        // position, so a name's start follows from the 12-byte header and the lengths before it.
        Put16(f.Index, uint16_t(n.Name.size() + 1));
        Put16(f.Index, pattern ? 0xFFFF : 0);
        Put32(f.Index, uint32_t(n.Northing));
        Put32(f.Index, uint32_t(n.Easting));
        Put32(f.Index, uint32_t(n.Category));
        Put32(f.Index, pattern ? 0xCAFEF00D : 0);
        f.Names += n.Name;
        f.Names += '\0';
    }
    return f;
}

void WritePlaceCategories(const std::string& FileName,
                          const std::vector<PlaceCategoryRecord>& Categories)
{
    Save(FileName, PlaceCategoryBytes(Categories, TUnreadBytes::Pattern));
}

void WritePlaceNames(const std::string& IndexFile, const std::string& NamesFile,
                     const std::vector<PlaceNameRecord>& Names, int32_t CountDelta)
{
    const TPlaceNameFiles f = PlaceNameBytes(Names, TUnreadBytes::Pattern, CountDelta);
    // The index is saved first and stays on disk if saving the names then throws.
    Save(IndexFile, f.Index);
    Save(NamesFile, f.Names);
}
