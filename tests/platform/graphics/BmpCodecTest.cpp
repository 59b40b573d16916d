/*
 * Checks DecodeBmp on files that WriteBmpFixture builds in memory, and EncodeBmp by decoding its
 * output again. An empty string from DecodeBmp means success. The tests of good files compare
 * decoded colours with the pixels that went in, mostly through Decoded(), which fails the test on
 * an error text and drops the alpha byte. The later tests cut, patch or randomly damage such files
 * and expect an error text or a picture that keeps to its own size.
 */
#include "platform/graphics/BmpCodec.h"

#include <gtest/gtest.h>

#include "tests/support/BmpWriter.h"

namespace {

// A 5 x 3 picture of distinct colours (odd width: rows need padding at every depth).
std::vector<uint32_t> Colours()
{
    // Pixels run row by row from the top. Each channel stays below 256, so none spills into the
    // next: the last pixel, x = 4 and y = 2, is 0xC8C88C.
    std::vector<uint32_t> px;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            px.push_back(uint32_t((x * 50) << 16 | (y * 100) << 8 | (x * 20 + y * 30)));
    return px;
}

std::vector<uint32_t> Decoded(const std::vector<uint8_t>& file)
{
    TBmpPixels out;
    const std::string error = DecodeBmp(file.data(), file.size(), out);
    EXPECT_EQ(error, "");
    std::vector<uint32_t> rgb;
    for (uint32_t p : out.Pixels)
        rgb.push_back(p & 0x00FFFFFF);
    return rgb;
}

TEST(BmpCodecTest, ReadsEveryDepthAndLayout)
{
    struct Case {
        const char* Name;
        uint16_t Bits;
        bool TopDown, Core, Rle, BitFields;
    };
    const Case cases[] = {
        {"1 bit", 1, false, false, false, false},
        {"4 bits", 4, false, false, false, false},
        {"8 bits", 8, false, false, false, false},
        {"8 bits core", 8, false, true, false, false},
        {"8 bits rle", 8, false, false, true, false},
        {"4 bits rle", 4, false, false, true, false},
        {"24 bits", 24, false, false, false, false},
        {"24 top-down", 24, true, false, false, false},
        {"32 bits", 32, false, false, false, false},
        {"32 bit fields", 32, false, false, false, true},
    };
    const std::vector<uint32_t> colours = Colours();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBmpFixture f;
        f.Width = 5;
        f.Height = 3;
        f.Bits = c.Bits;
        f.TopDown = c.TopDown;
        f.CoreHeader = c.Core;
        f.Rle = c.Rle;
        f.BitFields = c.BitFields;
        std::vector<uint32_t> expected = colours;
        if (c.Bits <= 8) {
            // Palette pictures: index i of the palette holds colour i.
            const size_t n = size_t(1) << c.Bits;
            // One bit leaves room for 2 palette entries, so the pixels alternate between colours 0
            // and 1; at 4 and 8 bits there are 15 entries and each pixel keeps its own colour.
            for (size_t i = 0; i < std::min<size_t>(n, 15); ++i)
                f.Palette.push_back(colours[i]);
            for (size_t i = 0; i < 15; ++i) {
                f.Pixels.push_back(uint32_t(i % f.Palette.size()));
                expected[i] = f.Palette[i % f.Palette.size()];
            }
        } else {
            f.Pixels = colours;
            f.RedMask = 0xFF0000;
            f.GreenMask = 0xFF00;
            f.BlueMask = 0xFF;
        }
        EXPECT_EQ(Decoded(WriteBmpFixture(f)), expected);
    }
}

TEST(BmpCodecTest, SixteenBitFieldsScaleToFullBytes)
{
    TBmpFixture f;
    f.Width = 2;
    f.Height = 1;
    f.Bits = 16;
    // Without masks a 16-bit pixel has 5 bits a channel. White is stored as 31 in each and must
    // come back as 255, not as 31 * 8 = 248.
    f.Pixels = {0xFFFFFF, 0x000000};
    EXPECT_EQ(Decoded(WriteBmpFixture(f)), (std::vector<uint32_t>{0xFFFFFF, 0}));
    f.BitFields = true; // 5-6-5
    f.RedMask = 0xF800;
    f.GreenMask = 0x07E0;
    f.BlueMask = 0x001F;
    f.Pixels = {0xFF0000, 0x00FF00};
    EXPECT_EQ(Decoded(WriteBmpFixture(f)), (std::vector<uint32_t>{0xFF0000, 0x00FF00}));
}

TEST(BmpCodecTest, EncodeRoundTrips)
{
    TBmpPixels in;
    in.Width = 5;
    in.Height = 3;
    for (uint32_t c : Colours())
        in.Pixels.push_back(0xFF000000 | c);
    for (int bits : {24, 32}) {
        const std::vector<uint8_t> file = EncodeBmp(in, bits);
        // 54 is the 14-byte file header plus the 40-byte info header. A 24-bit row of 5 pixels
        // takes 15 bytes and is padded to 16; a 32-bit row takes 20 and needs no padding.
        EXPECT_EQ(file.size(), 54 + 3 * (bits == 24 ? 16u : 20u));
        TBmpPixels out;
        ASSERT_EQ(DecodeBmp(file.data(), file.size(), out), "");
        EXPECT_EQ(out.Width, 5);
        EXPECT_EQ(out.Pixels, in.Pixels) << bits;
    }
}

TEST(BmpCodecTest, DamagedFilesGiveAnErrorAndNoPicture)
{
    TBmpFixture f;
    f.Width = 5;
    f.Height = 3;
    f.Pixels = Colours();
    const std::vector<uint8_t> good = WriteBmpFixture(f);
    // Every cut of the file is refused (the last row's padding alone may be missing).
    for (size_t n = 0; n + 1 < good.size(); ++n) {
        TBmpPixels out;
        EXPECT_NE(DecodeBmp(good.data(), n, out), "") << n;
        EXPECT_TRUE(out.Pixels.empty());
    }
    // Each patch starts from a new copy of the good file, so damage does not add up. Values go in
    // low byte first, as BMP fields are stored.
    auto patched = [&](size_t at, uint32_t value, int bytes) {
        std::vector<uint8_t> b = good;
        for (int k = 0; k < bytes; ++k)
            b[at + k] = uint8_t(value >> (8 * k));
        TBmpPixels out;
        return DecodeBmp(b.data(), b.size(), out);
    };
    EXPECT_EQ(patched(0, 'X', 1), "not a Windows bitmap file");
    // Offsets 18 and 22 hold the width and height, 28 the depth, 30 the compression and 10 the
    // start of the pixel data. A negative height means top-down rows, but 0x80000000 has no
    // positive counterpart in 32 bits and cannot become a row count.
    EXPECT_EQ(patched(18, 0x7FFFFFFF, 4), "the bitmap's size is not valid");
    EXPECT_EQ(patched(22, 0x80000000, 4), "the bitmap's size is not valid");
    EXPECT_EQ(patched(28, 7, 2), "the bitmap has an unsupported colour depth of 7 bits");
    EXPECT_EQ(patched(30, 9, 4), "the bitmap uses an unsupported compression");
    EXPECT_EQ(patched(30, 1, 4), "the bitmap's compression does not fit its colour depth");
    EXPECT_EQ(patched(10, 100000, 4), "the bitmap's pixel data is missing");
}

TEST(BmpCodecTest, RunLengthDataNeverWritesOutsideThePicture)
{
    TBmpFixture f;
    f.Width = 3;
    f.Height = 2;
    f.Bits = 8;
    f.Rle = true;
    f.Palette = {0x000000, 0xFF0000};
    f.Pixels = {1, 1, 1, 1, 1, 1};
    std::vector<uint8_t> file = WriteBmpFixture(f);
    // A run far past the row's end and a delta beyond the picture.
    const size_t data = file.size() - 16;
    // The stream below takes the place of the last 16 bytes, so that number depends on how the
    // writer encodes this picture. 255, 1 is a run of 255 pixels in a row of 3; 0, 2, 200, 200
    // moves 200 right and 200 up; 0, 1 ends the picture.
    file.resize(data);
    for (uint8_t b : {255, 1, 0, 2, 200, 200, 0, 1})
        file.push_back(b);
    TBmpPixels out;
    EXPECT_EQ(DecodeBmp(file.data(), file.size(), out), "");
    // Run data begins with the bottom row while Pixels begins with the top one, so at a width of 3
    // the run's first pixel lands at index 3.
    EXPECT_EQ(out.Pixels[3] & 0xFFFFFF, 0xFF0000u); // the bottom row, first pixel
}

} // namespace

namespace {

// Random damage to real files of every layout: a picture or an error, never more.
TEST(BmpCodecTest, RandomDamageNeverBreaksTheReader)
{
    std::vector<std::vector<uint8_t>> files;
    for (uint16_t bits : {1, 4, 8, 24, 32})
        for (bool rle : {false, true}) {
            if (rle && bits != 4 && bits != 8)
                continue;
            TBmpFixture f;
            f.Width = 7;
            f.Height = 5;
            f.Bits = bits;
            f.Rle = rle;
            if (bits <= 8)
                f.Palette.assign(size_t(1) << std::min<int>(bits, 4), 0x336699);
            f.Pixels.assign(35, 1);
            files.push_back(WriteBmpFixture(f));
        }
    // The fixed seed gives the same damaged files on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> b = files[next() % files.size()];
        for (int k = 0, n = 1 + int(next() % 4); k < n; ++k)
            b[next() % b.size()] = uint8_t(next() >> 24);
        TBmpPixels out;
        if (DecodeBmp(b.data(), b.size(), out).empty()) {
            // Damage may change the dimensions and still decode, so the count is held against the
            // decoded size, not against 7 x 5.
            EXPECT_EQ(out.Pixels.size(), size_t(out.Width) * size_t(out.Height));
        }
    }
}

} // namespace
