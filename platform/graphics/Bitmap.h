#pragma once

// A picture in memory with its own canvas, read from and written to Windows bitmap files.
// The pixels are 32-bit RGB whatever PixelFormat says; PixelFormat only chooses the depth of
// saved files (24 bits unless pf32bit).

#include "platform/graphics/Canvas.h"
#include "platform/core/Types.h"

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

class TBitmap {
public:
    TBitmap();
    TBitmap(int32_t Width, int32_t Height);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    // No pixels: a side is 0.
    bool Empty() const { return FImage.isNull(); }
    // Keeps the pixels that stay inside; new pixels are white.
    void SetSize(int32_t Width, int32_t Height);
    void SetWidth(int32_t Width) { SetSize(Width, Height()); }
    void SetHeight(int32_t Height) { SetSize(Width(), Height); }

    TCanvas& Canvas();
    // Lets go of the canvas's painter until the next drawing (nothing else changes).
    void Dormant() { FCanvas.Release(); }

    // When Transparent, drawing the bitmap leaves out the pixels of the transparent colour:
    // TransparentColor, or with clDefault the colour of the bottom-left pixel.
    bool Transparent = false;
    TColor TransparentColor = clDefault;
    TColor EffectiveTransparentColor() const;
    TPixelFormat PixelFormat = pf24bit;

    // The pixels, finished (the canvas's painter is ended first).
    const QImage& Image() const;
    // Replaces the pixels (converted to 32-bit RGB).
    void Assign(const QImage& Image);
    void Assign(const TBitmap& Source);
    // The image with the transparent colour made fully transparent when Transparent.
    QImage DrawingImage() const;
    // Changes with every access that may alter the pixels.
    uint64_t Generation() const { return FGeneration; }

    // Each answers an error text, empty on success; on failure the bitmap is unchanged.
    std::string LoadFromFile(const std::string& FileName);
    std::string LoadFromBytes(const uint8_t* Data, size_t Size);
    // Written to a temporary file that then replaces FileName, so a failed write keeps the
    // old file.
    std::string SaveToFile(const std::string& FileName) const;
    std::vector<uint8_t> SaveToBytes() const;

private:
    QImage FImage;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    mutable TCanvas FCanvas;
    uint64_t FGeneration = 1;
};
