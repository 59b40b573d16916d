#pragma once

// Builds Windows bitmap files byte by byte from values given in a test, in the layouts other
// programs write: palettes of 1, 4 and 8 bits, run-length data, 16-bit bit fields, 24 and 32
// bits, bottom-up or top-down, and the old 12-byte header.

#include <cstdint>
#include <vector>

struct TBmpFixture {
    int32_t Width = 0;
    int32_t Height = 0;
    // Row by row from the top, 0x00RRGGBB; for palette depths the palette indexes.
    std::vector<uint32_t> Pixels;
    std::vector<uint32_t> Palette; // 0x00RRGGBB
    uint16_t Bits = 24;
    bool TopDown = false;
    bool CoreHeader = false; // the 12-byte header of the first bitmap files
    bool Rle = false;        // run-length encoding of 8 or 4-bit pixels
    bool BitFields = false;  // 16 or 32 bits with masks
    uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0;
};

std::vector<uint8_t> WriteBmpFixture(const TBmpFixture& F);
