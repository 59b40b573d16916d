/*
 * Turns the bytes of a Windows bitmap into top-down 0xAARRGGBB pixels and back. DecodeBmp checks
 * header, size, depth, masks and palette in that order, stores them in a TReader, allocates the
 * picture and lets ReadPlain or ReadRle fill it through At, which turns bottom-up rows over. The
 * later steps rely on the ranges the earlier ones have checked, so the order must stay. The
 * picture grows in a local object and reaches Out only on success, so a failed call leaves Out as
 * it was. EncodeBmp writes a single plain layout that DecodeBmp can read.
 */
#include "platform/graphics/BmpCodec.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

// Larger pictures than this are taken as damaged headers rather than allocated.
constexpr int64_t MaxPixels = int64_t(1) << 26;
// Two permitted sides can multiply to more than an int32_t holds, so DecodeBmp forms the product
// in 64 bits. 8192 x 8192 is exactly MaxPixels and is still accepted.
constexpr int32_t MaxSide = 65535;

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
// Little-endian and built from bytes, so p needs no alignment. Each byte is widened first because
// shifting a promoted int by 24 could reach its sign bit.
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// One channel of a bit-field pixel, scaled to 8 bits.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    TChannel() = default;
    // The mask 0x03E0 gives Shift 5 and Bits 5. A zero mask keeps Shift at 0, since countr_zero
    // would answer 32, too far to shift a 32-bit value.
    explicit TChannel(uint32_t mask) : Mask(mask)
    {
        if (mask) {
            Shift = std::countr_zero(mask);
            Bits = std::popcount(mask >> Shift);
        }
    }
    uint32_t Get(uint32_t v) const
    {
        if (!Mask)
            return 0;
        const uint32_t c = (v & Mask) >> Shift;
        if (Bits >= 8)
            return (c >> (Bits - 8)) & 0xFF;
        // Scaled so that full scale stays full scale (5 bits of 31 give 255).
        const uint32_t max = (1u << Bits) - 1;
        // Adding max / 2 rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. A mask with
        // gaps can yield a value above max, hence the cap.
        return std::min<uint32_t>((c * 255 + max / 2) / max, 255);
    }
};

// Borrows Data and Out, which must outlive it. Before ReadPlain or ReadRle runs, the fields must
// be filled in and Out.Pixels must hold Width * Height entries.
struct TReader {
    TReader(const uint8_t* data, size_t size, TBmpPixels& out) : Data(data), Size(size), Out(out) {}

    const uint8_t* Data;
    size_t Size;
    TBmpPixels& Out;
    int32_t Width = 0;
    int32_t Height = 0;
    bool TopDown = false;
    uint16_t Bits = 0;
    uint32_t Compression = BI_RGB;
    std::vector<uint32_t> Palette;
    TChannel R, G, B, A;

    // Checks no bounds; callers keep x and fileRow inside the picture. With Height 3, file row 0
    // of a bottom-up file lands in picture row 2.
    uint32_t& At(int64_t x, int64_t fileRow)
    {
        const int64_t y = TopDown ? fileRow : Height - 1 - fileRow;
        return Out.Pixels[size_t(y) * size_t(Width) + size_t(x)];
    }
    uint32_t PaletteColor(uint32_t index) const
    {
        return index < Palette.size() ? Palette[index] : 0xFF000000;
    }

    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, so the stride is 16 bytes,
    // of which the last row needs only 15.
    std::string ReadPlain(size_t offset)
    {
        const size_t stride = ((size_t(Width) * Bits + 31) / 32) * 4;
        const size_t needed = stride * size_t(Height);
        // The offset is compared first because Size - offset is unsigned and would wrap round.
        if (offset > Size || Size - offset < needed) {
            // The last row may lack its padding in files written by careless programs.
            const size_t lastRow = (size_t(Width) * Bits + 7) / 8;
            if (offset > Size || Size - offset < needed - stride + lastRow)
                return "the bitmap's pixel data is cut short";
        }
        for (int32_t row = 0; row < Height; ++row) {
            const uint8_t* p = Data + offset + size_t(row) * stride;
            for (int32_t x = 0; x < Width; ++x) {
                uint32_t px = 0;
                switch (Bits) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
                    px = PaletteColor((p[x >> 3] >> (7 - (x & 7))) & 1);
                    break;
                case 4:
                    px = PaletteColor((p[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
                    break;
                case 8:
                    px = PaletteColor(p[x]);
                    break;
                case 16:
                    px = Masked(U16(p + 2 * x));
                    break;
                case 24:
                    px = 0xFF000000 | (uint32_t(p[3 * x + 2]) << 16) |
                         (uint32_t(p[3 * x + 1]) << 8) | p[3 * x];
                    break;
                case 32:
                    px = Masked(U32(p + 4 * x));
                    break;
                }
                At(x, row) = px;
            }
        }
        return {};
    }

    // Without an alpha mask the pixel is opaque. An absent colour channel gives 0.
    uint32_t Masked(uint32_t v) const
    {
        const uint32_t a = A.Mask ? A.Get(v) : 0xFF;
        return (a << 24) | (R.Get(v) << 16) | (G.Get(v) << 8) | B.Get(v);
    }

    // Run-length data: pixels it skips keep the first palette colour.
    std::string ReadRle(size_t offset)
    {
        const bool four = Compression == BI_RLE4;
        std::fill(Out.Pixels.begin(), Out.Pixels.end(), PaletteColor(0));
        size_t i = offset;
        int64_t x = 0, row = 0; // 64 bits: deltas of a long file cannot overflow
        // Pixels outside the picture are dropped but x still advances, so a run that is too long
        // ends at the right edge instead of wrapping into the next row.
        auto put = [&](uint32_t index) {
            if (x < Width && row < Height)
                At(x, row) = PaletteColor(index);
            ++x;
        };
        while (row < Height) {
            if (i + 2 > Size)
                return "the bitmap's compressed data is cut short";
            const uint8_t count = Data[i], value = Data[i + 1];
            i += 2;
            if (count > 0) {
                // In 4-bit data the two halves of the value alternate: count 5 with value 0x3A
                // paints 3, A, 3, A, 3.
                for (int k = 0; k < count; ++k)
                    put(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
                continue;
            }
            if (value == 0) { // end of line
                x = 0;
                ++row;
            } else if (value == 1) { // end of bitmap
                break;
            } else if (value == 2) { // delta
                if (i + 2 > Size)
                    return "the bitmap's compressed data is cut short";
                // Both distances are unsigned bytes, so a delta moves only right and onward
                // through the file's rows.
                x += Data[i];
                row += Data[i + 1];
                i += 2;
            } else { // absolute run of `value` pixels, padded to a word
                // Five 4-bit pixels take 3 bytes and i then moves on by 4, because the next code
                // starts at an even distance from this run.
                const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
                if (i + bytes > Size)
                    return "the bitmap's compressed data is cut short";
                for (int k = 0; k < value; ++k)
                    put(four ? ((k & 1) ? (Data[i + k / 2] & 0x0F) : (Data[i + k / 2] >> 4))
                             : Data[i + k]);
                i += (bytes + 1) & ~size_t(1);
            }
        }
        return {};
    }
};

void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b.push_back(uint8_t(v >> (8 * k)));
}

} // namespace

std::string DecodeBmp(const uint8_t* Data, size_t Size, TBmpPixels& Out)
{
    // 26 bytes are the file header and the smallest info header. This check also keeps the
    // subtraction of 14 below from wrapping.
    if (!Data || Size < 14 + 12 || Data[0] != 'B' || Data[1] != 'M')
        return "not a Windows bitmap file";
    const uint32_t pixelOffset = U32(Data + 10);
    const uint32_t headerSize = U32(Data + 14);
    if (headerSize < 12 || headerSize > Size - 14)
        return "the bitmap's header is damaged";

    TBmpPixels result;
    TReader r(Data, Size, result);
    const uint8_t* h = Data + 14;
    size_t paletteEntries = 0;
    size_t paletteEntrySize = 4;
    if (headerSize == 12) { // the old core header
        r.Width = U16(h + 4);
        r.Height = U16(h + 6);
        r.Bits = U16(h + 10);
        paletteEntrySize = 3;
        paletteEntries = r.Bits <= 8 ? (size_t(1) << r.Bits) : 0;
    } else {
        if (headerSize < 40)
            return "the bitmap's header is damaged";
        r.Width = int32_t(U32(h + 4));
        int32_t height = int32_t(U32(h + 8));
        r.Bits = U16(h + 14);
        r.Compression = U32(h + 16);
        const uint32_t used = U32(h + 32);
        if (height < 0) {
            // INT32_MIN has no positive counterpart, so negating it would overflow.
            if (height == INT32_MIN)
                return "the bitmap's size is not valid";
            r.TopDown = true;
            height = -height;
        }
        r.Height = height;
        // A count of 0 means a full palette, and a larger count is capped: 8 bits with 0 gives 256
        // entries, with 16 gives 16.
        if (r.Bits <= 8)
            paletteEntries =
                used ? std::min<size_t>(used, size_t(1) << r.Bits) : (size_t(1) << r.Bits);
    }
    if (r.Width <= 0 || r.Height <= 0 || r.Width > MaxSide || r.Height > MaxSide ||
        int64_t(r.Width) * r.Height > MaxPixels)
        return "the bitmap's size is not valid";
    if (r.Bits != 1 && r.Bits != 4 && r.Bits != 8 && r.Bits != 16 && r.Bits != 24 && r.Bits != 32)
        return "the bitmap has an unsupported colour depth of " + std::to_string(r.Bits) + " bits";

    // Masks: in the header from version 4 on, else in three words after a 40-byte header.
    size_t afterHeader = 14 + size_t(headerSize);
    uint32_t rm = 0, gm = 0, bm = 0, am = 0;
    if (r.Compression == BI_BITFIELDS || r.Compression == BI_ALPHABITFIELDS) {
        if (r.Bits != 16 && r.Bits != 32)
            return "the bitmap's bit-field masks do not fit its colour depth";
        const size_t words = r.Compression == BI_ALPHABITFIELDS ? 4 : 3;
        const uint8_t* m = h + 40;
        // Three masks need a header of 52 bytes and four need 56. In a shorter header they follow
        // it, and whatever comes next starts after them.
        if (headerSize < 40 + 4 * words) {
            if (afterHeader + 4 * words > Size)
                return "the bitmap's header is damaged";
            m = Data + afterHeader;
            afterHeader += 4 * words;
        }
        rm = U32(m);
        gm = U32(m + 4);
        bm = U32(m + 8);
        if (words == 4 || headerSize >= 56)
            am = U32(m + 12);
    } else if (r.Compression == BI_RGB) {
        if (r.Bits == 16) {
            rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
        } else if (r.Bits == 32) {
            rm = 0xFF0000, gm = 0xFF00, bm = 0xFF;
        }
    } else if (r.Compression == BI_RLE8) {
        if (r.Bits != 8 || r.TopDown)
            return "the bitmap's compression does not fit its colour depth";
    } else if (r.Compression == BI_RLE4) {
        if (r.Bits != 4 || r.TopDown)
            return "the bitmap's compression does not fit its colour depth";
    } else {
        return "the bitmap uses an unsupported compression";
    }
    r.R = TChannel(rm);
    r.G = TChannel(gm);
    r.B = TChannel(bm);
    r.A = TChannel(am);

    if (paletteEntries) {
        if (afterHeader > Size || (Size - afterHeader) / paletteEntrySize < paletteEntries) {
            // A short palette is read as far as it goes; missing entries are black.
            paletteEntries = afterHeader > Size ? 0 : (Size - afterHeader) / paletteEntrySize;
            if (!paletteEntries)
                return "the bitmap's palette is cut short";
        }
        r.Palette.resize(paletteEntries);
        for (size_t k = 0; k < paletteEntries; ++k) {
            const uint8_t* p = Data + afterHeader + k * paletteEntrySize;
            r.Palette[k] = 0xFF000000 | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
    }
    const size_t paletteEnd = afterHeader + paletteEntries * paletteEntrySize;
    // Some writers leave the offset 0; the pixels then follow the palette.
    const size_t offset = pixelOffset >= 14 + 12 ? pixelOffset : paletteEnd;
    // From here on Size - offset cannot wrap.
    if (offset >= Size)
        return "the bitmap's pixel data is missing";

    const bool rle = r.Compression == BI_RLE8 || r.Compression == BI_RLE4;
    if (!rle) {
        // Checked before the picture is allocated, so a damaged size costs nothing.
        const size_t stride = ((size_t(r.Width) * r.Bits + 31) / 32) * 4;
        const size_t lastRow = (size_t(r.Width) * r.Bits + 7) / 8;
        // The same length rule as in ReadPlain; change both together.
        if (Size - offset < stride * (size_t(r.Height) - 1) + lastRow)
            return "the bitmap's pixel data is cut short";
    }
    result.Width = r.Width;
    result.Height = r.Height;
    // Both readers write into this array by index, so it must have its full size first. MaxPixels
    // bounds it to 256 MiB.
    result.Pixels.assign(size_t(r.Width) * size_t(r.Height), 0xFF000000);
    std::string error = rle ? r.ReadRle(offset) : r.ReadPlain(offset);
    if (!error.empty())
        return error;
    // 32-bit files without masks store no alpha: a fourth byte of zero everywhere means opaque.
    if (r.Bits == 32 && am) {
        const bool anyAlpha = std::any_of(result.Pixels.begin(), result.Pixels.end(),
                                          [](uint32_t p) { return (p >> 24) != 0; });
        if (!anyAlpha)
            for (uint32_t& p : result.Pixels)
                p |= 0xFF000000;
    }
    Out = std::move(result);
    return {};
}

// Depths other than 32 are written as 24 bits. Image.Pixels must hold Width * Height entries. The
// header is 14 + 40 = 54 bytes, which is also the pixel offset. The fourth byte of 32-bit files
// carries alpha, but without a mask DecodeBmp reads such a file as opaque.
std::vector<uint8_t> EncodeBmp(const TBmpPixels& Image, int BitsPerPixel)
{
    const int bits = BitsPerPixel == 32 ? 32 : 24;
    const size_t stride = ((size_t(Image.Width) * bits + 31) / 32) * 4;
    const size_t dataSize = stride * size_t(Image.Height);
    std::vector<uint8_t> b;
    b.reserve(54 + dataSize);
    b.push_back('B');
    b.push_back('M');
    Put32(b, uint32_t(54 + dataSize));
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, uint32_t(Image.Width));
    // A positive height marks the rows as bottom-up, which the loop below must match.
    Put32(b, uint32_t(Image.Height));
    Put16(b, 1);
    Put16(b, uint16_t(bits));
    Put32(b, BI_RGB);
    Put32(b, uint32_t(dataSize));
    Put32(b, 3780); // 96 dots per inch
    Put32(b, 3780);
    Put32(b, 0);
    Put32(b, 0);
    for (int32_t y = Image.Height - 1; y >= 0; --y) {
        const uint32_t* row = Image.Pixels.data() + size_t(y) * size_t(Image.Width);
        const size_t start = b.size();
        for (int32_t x = 0; x < Image.Width; ++x) {
            const uint32_t p = row[x];
            b.push_back(uint8_t(p));
            b.push_back(uint8_t(p >> 8));
            b.push_back(uint8_t(p >> 16));
            if (bits == 32)
                b.push_back(uint8_t(p >> 24));
        }
        // Fills the row up to the stride with zeros: 3 pixels of 24 bits are 9 bytes and grow to
        // 12.
        b.resize(start + stride, 0);
    }
    return b;
}
