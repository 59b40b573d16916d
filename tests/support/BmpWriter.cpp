/*
 * Turns a TBmpFixture into the bytes of a BMP file in memory, with multi-byte values
 * little-endian. WriteBmpFixture has PixelData encode the rows first, because the headers hold the
 * resulting size, then appends headers, masks, palette and pixels in file order. Pixels must hold
 * at least Width times Height entries, as rows are read through a plain pointer.
 */
#include "tests/support/BmpWriter.h"

#include <cstddef>

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// A negative height arrives converted to unsigned, so -2 is written as FE FF FF FF.
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b.push_back(uint8_t(v >> (8 * k)));
}

// Counts the zero bits below the lowest set bit: 0x7C00 gives 10. The loop also tests for a zero
// mask, which has no set bit to stop at.
int Shift(uint32_t mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Fits an 8-bit channel to the mask's width by dropping low bits or adding zero bits, without
// rounding. Red FF under 0x7C00 has s = 10 and bits = 5: FF >> 3 = 31, and 31 << 10 = 0x7C00.
uint32_t Pack(uint32_t rgb, uint32_t mask, int channelShift)
{
    if (!mask)
        return 0;
    const int s = Shift(mask);
    int bits = 0;
    for (uint32_t m = mask >> s; m & 1; m >>= 1)
        ++bits;
    const uint32_t c = (rgb >> channelShift) & 0xFF;
    return ((bits >= 8 ? c << (bits - 8) : c >> (8 - bits)) << s) & mask;
}

std::vector<uint8_t> PixelData(const TBmpFixture& F)
{
    std::vector<uint8_t> d;
    auto row = [&](int32_t y) { return F.Pixels.data() + std::size_t(y) * std::size_t(F.Width); };
    for (int32_t i = 0; i < F.Height; ++i) {
        // Bottom-up files begin with the last image row: with Height 3, i = 0 reads y = 2.
        const int32_t y = F.TopDown ? i : F.Height - 1 - i;
        const uint32_t* p = row(y);
        if (F.Rle) {
            // Plain runs of single pixels (or pixel pairs for 4 bits), then end of line.
            if (F.Bits == 8) {
                for (int32_t x = 0; x < F.Width; ++x) {
                    d.push_back(1);
                    d.push_back(uint8_t(p[x]));
                }
            } else {
                for (int32_t x = 0; x < F.Width; x += 2) {
                    // An odd width ends in a run of one: indexes 5, 6, 7 become 02 56 01 70.
                    const int n = x + 1 < F.Width ? 2 : 1;
                    const uint8_t hi = uint8_t(p[x] & 0x0F);
                    const uint8_t lo = n == 2 ? uint8_t(p[x + 1] & 0x0F) : 0;
                    d.push_back(uint8_t(n));
                    d.push_back(uint8_t((hi << 4) | lo));
                }
            }
            // 00 00 ends a row and 00 01 the whole bitmap. Run-length rows take no padding, hence
            // the continue.
            d.push_back(0);
            d.push_back(i + 1 == F.Height ? 1 : 0);
            continue;
        }
        const std::size_t start = d.size();
        uint32_t acc = 0;
        int accBits = 0;
        for (int32_t x = 0; x < F.Width; ++x) {
            switch (F.Bits) {
            case 1:
            case 4:
            case 8:
                // The leftmost pixel lands in the highest bits. Depths 1, 4 and 8 divide 8, so
                // accBits meets 8 exactly.
                acc = (acc << F.Bits) | (p[x] & ((1u << F.Bits) - 1));
                accBits += F.Bits;
                if (accBits == 8) {
                    d.push_back(uint8_t(acc));
                    acc = 0;
                    accBits = 0;
                }
                break;
            case 16: {
                const uint32_t r = F.BitFields ? F.RedMask : 0x7C00;
                const uint32_t g = F.BitFields ? F.GreenMask : 0x03E0;
                const uint32_t b = F.BitFields ? F.BlueMask : 0x001F;
                Put16(d, Pack(p[x], r, 16) | Pack(p[x], g, 8) | Pack(p[x], b, 0));
                break;
            }
            case 24:
                d.push_back(uint8_t(p[x]));
                d.push_back(uint8_t(p[x] >> 8));
                d.push_back(uint8_t(p[x] >> 16));
                break;
            case 32:
                if (F.BitFields)
                    Put32(d, Pack(p[x], F.RedMask, 16) | Pack(p[x], F.GreenMask, 8) |
                                 Pack(p[x], F.BlueMask, 0));
                else
                    Put32(d, p[x] & 0x00FFFFFF);
                break;
            }
        }
        // Left-aligns a part-filled byte: 1-bit pixels 1, 0, 1 give acc = 5, written as 5 << 5 =
        // 0xA0.
        if (accBits)
            d.push_back(uint8_t(acc << (8 - accBits)));
        // Rows are padded to four bytes: three 24-bit pixels take 9 bytes and grow to 12.
        while ((d.size() - start) % 4)
            d.push_back(0);
    }
    return d;
}

} // namespace

std::vector<uint8_t> WriteBmpFixture(const TBmpFixture& F)
{
    const std::vector<uint8_t> pixels = PixelData(F);
    const uint32_t headerSize = F.CoreHeader ? 12 : 40;
    const uint32_t masks = F.BitFields ? 12 : 0;
    const uint32_t paletteSize = uint32_t(F.Palette.size()) * (F.CoreHeader ? 3 : 4);
    // With the 40-byte header, 256 palette entries and no masks this is 14 + 40 + 1024 = 1078.
    const uint32_t offset = 14 + headerSize + masks + paletteSize;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + uint32_t(pixels.size()));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, headerSize);
    if (F.CoreHeader) {
        Put16(b, uint32_t(F.Width));
        Put16(b, uint32_t(F.Height));
        Put16(b, 1);
        Put16(b, F.Bits);
    } else {
        Put32(b, uint32_t(F.Width));
        // A negative height is how the format marks top-down rows, so it must agree with the order
        // PixelData used.
        Put32(b, uint32_t(F.TopDown ? -F.Height : F.Height));
        Put16(b, 1);
        Put16(b, F.Bits);
        // Compression: 1 is RLE8, 2 is RLE4, 3 is bit fields and 0 is plain.
        Put32(b, F.Rle ? (F.Bits == 8 ? 1 : 2) : (F.BitFields ? 3 : 0));
        Put32(b, uint32_t(pixels.size()));
        Put32(b, 2835);
        Put32(b, 2835);
        Put32(b, uint32_t(F.Palette.size()));
        Put32(b, 0);
    }
    if (F.BitFields) {
        Put32(b, F.RedMask);
        Put32(b, F.GreenMask);
        Put32(b, F.BlueMask);
    }
    // Entries are stored blue, green, red; only the 40-byte header's palette has a fourth,
    // reserved byte.
    for (uint32_t c : F.Palette) {
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
        if (!F.CoreHeader)
            b.push_back(0);
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}
