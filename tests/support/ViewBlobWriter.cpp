/*
 * Lays out an 8-byte header and 24 bytes per entry, and reads the order bytes back from the same
 * layout.
 */
#include "tests/support/ViewBlobWriter.h"

#include <algorithm>
#include <cstring>

namespace {

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

std::vector<uint8_t> MakeViewBlob(const std::vector<TViewEntryValues>& Entries, TColor LineColour,
                                  uint16_t Tag)
{
    // Zero filling supplies the padding after short names and the bytes not set below.
    std::vector<uint8_t> blob(8 + 24 * Entries.size(), 0);
    blob[0] = uint8_t(Tag);
    blob[1] = uint8_t(Tag >> 8);
    Put32(&blob[4], LineColour);
    for (size_t k = 0; k < Entries.size(); ++k) {
        uint8_t* e = &blob[8 + 24 * k];
        const TViewEntryValues& entry = Entries[k];
        // The length byte and at most 15 characters fill bytes 0 to 15, so a longer name is cut
        // before it reaches the colour at 16.
        size_t n = std::min<size_t>(entry.Name.size(), 15);
        e[0] = uint8_t(n);
        std::memcpy(e + 1, entry.Name.data(), n);
        Put32(e + 16, entry.Colour);
        e[20] = entry.Order < 0 ? uint8_t(k + 1) : uint8_t(entry.Order);
        e[21] = entry.Visible ? 1 : 0;
        e[22] = entry.ReadOnly ? 1 : 0;
    }
    return blob;
}

std::vector<int> ViewOrders(const std::vector<uint8_t>& Blob)
{
    std::vector<int> orders;
    // Reads whole entries only; a blob under 32 bytes gives an empty list.
    for (size_t off = 8; off + 24 <= Blob.size(); off += 24)
        orders.push_back(Blob[off + 20]);
    return orders;
}
