#pragma once

// Windows bitmap files (".bmp"): decoded from and encoded to plain pixel arrays, so that the
// file format needs no display.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TBmpPixels {
    int32_t Width = 0;
    int32_t Height = 0;
    // Row by row from the top, 0xAARRGGBB; alpha is 0xFF unless the file holds an alpha mask.
    std::vector<uint32_t> Pixels;
};

// Reads a whole bitmap file (file header included): 1, 4 and 8 bits with a palette (also
// run-length encoded), 16, 24 and 32 bits (also with bit-field masks), bottom-up or top-down.
// Answers an error text naming what is wrong, empty on success; never reads past Size.
std::string DecodeBmp(const uint8_t* Data, size_t Size, TBmpPixels& Out);

// A file of 24 (or 32) bits per pixel, bottom-up, without compression.
std::vector<uint8_t> EncodeBmp(const TBmpPixels& Image, int BitsPerPixel = 24);
