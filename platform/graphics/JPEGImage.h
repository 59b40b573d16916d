#pragma once

// A JPEG picture decoded from memory by libjpeg, at full size or scaled down by 2, 4 or 8
// while decoding, in colour or grey, and drawn into a canvas like a bitmap.
//
//     TJPEGImage Jpeg;
//     Jpeg.Performance = jpBestSpeed;    // fast integer DCT, no fancy upsampling
//     Jpeg.Scale = jsQuarter;            // settings apply to the next load
//     if (std::string e = Jpeg.LoadFromBytes(Data, Size); !e.empty()) ...
//     Jpeg.StretchDraw(Canvas, Dest);
//
// A damaged stream never ends the program: libjpeg's fatal errors come back as an error text
// of LoadFromBytes, and the picture is then empty. Streams that declare a picture larger than
// MaxJPEGPixels are refused before any pixel is decoded.

#include "platform/core/Types.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

class TCanvas;

enum TJPEGPerformance { jpBestQuality, jpBestSpeed };
enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };

// The largest picture a stream may declare: 64 megapixels, with neither side above 32768.
constexpr uint64_t MaxJPEGPixels = uint64_t(1) << 26;
constexpr uint32_t MaxJPEGSide = 32768;

// The divisor of a scale: 1, 2, 4 or 8.
int32_t JPEGScaleDenominator(TJPEGScale Scale);

class TJPEGImage {
public:
    TJPEGImage() = default;
    TJPEGImage(const TJPEGImage&) = delete;
    TJPEGImage& operator=(const TJPEGImage&) = delete;

    // The decoding settings, read by the next LoadFromBytes.
    bool Grayscale = false;
    TJPEGPerformance Performance = jpBestQuality;
    // Kept for callers that set it; the picture is always decoded whole before it is drawn.
    bool ProgressiveDisplay = false;
    TJPEGScale Scale = jsFullSize;

    // Decodes a whole stream. Answers an error text naming what was wrong, empty on success;
    // on failure the picture is empty. Never reads past Size.
    std::string LoadFromBytes(const uint8_t* Data, size_t Size);

    bool Empty() const { return FImage.isNull(); }
    // The decoded size: libjpeg rounds scaled sides up (a 100-pixel side at 1/8 gives 13).
    int32_t Width() const { return FImage.width(); }
    int32_t Height() const { return FImage.height(); }
    // RGB32, or Grayscale8 when decoded as grey.
    const QImage& Image() const { return FImage; }
    void Clear() { FImage = QImage(); }

    // The picture scaled into Dest.
    void StretchDraw(TCanvas& Canvas, const TRect& Dest) const;
    // The picture at its own size with its top-left corner at (X, Y).
    void Draw(TCanvas& Canvas, int32_t X, int32_t Y) const;

private:
    QImage FImage;
};
