// fuzz-links: platform
// Any bytes given to the JPEG decoder give a picture or an error text and never end the
// program. The first byte picks the settings of two decodes in a row (the second reuses the
// first one's pixels when it can), the next eight a destination on a small canvas; the rest is
// the stream. A scaled decode is the full picture's size divided and rounded up, and the
// picture draws anywhere, clipped to the canvas.
#include "platform/graphics/Canvas.h"
#include "platform/graphics/JPEGImage.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void Check(bool Condition)
{
    if (!Condition)
        __builtin_trap();
}

void Apply(TJPEGImage& Jpeg, uint8_t Bits)
{
    Jpeg.Scale = TJPEGScale(Bits & 3);
    Jpeg.Grayscale = (Bits & 4) != 0;
    Jpeg.Performance = (Bits & 8) ? jpBestSpeed : jpBestQuality;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 9)
        return 0;
    const uint8_t settings = Data[0];
    int16_t dest[4];
    std::memcpy(dest, Data + 1, sizeof dest);
    const uint8_t* stream = Data + 9;
    const size_t length = Size - 9;

    TJPEGImage jpeg;
    Apply(jpeg, settings);
    const bool first = jpeg.LoadFromBytes(stream, length).empty();
    Check(first != jpeg.Empty());
    const int32_t w = jpeg.Width(), h = jpeg.Height();
    const int32_t d = JPEGScaleDenominator(jpeg.Scale);
    if (first)
        Check(uint64_t(w) * uint64_t(h) <= MaxJPEGPixels);

    Apply(jpeg, settings >> 4);
    const bool second = jpeg.LoadFromBytes(stream, length).empty();
    Check(second != jpeg.Empty());
    if (first && second) {
        // Both sizes come from one full size, each divided and rounded up.
        const int32_t d2 = JPEGScaleDenominator(jpeg.Scale);
        if (d2 >= d) {
            Check(jpeg.Width() == (w + d2 / d - 1) / (d2 / d));
            Check(jpeg.Height() == (h + d2 / d - 1) / (d2 / d));
        }
        Check(jpeg.Image().format() ==
              ((settings >> 4) & 4 ? QImage::Format_Grayscale8 : QImage::Format_RGB32));
    }
    if (!jpeg.Empty()) {
        QImage target(64, 64, QImage::Format_RGB32);
        TCanvas canvas(&target);
        jpeg.StretchDraw(canvas, TRect(dest[0], dest[1], dest[2], dest[3]));
        jpeg.Draw(canvas, dest[0], dest[1]);
    }
    return 0;
}
