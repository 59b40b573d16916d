/*
 * Keeps a picture as 32-bit RGB pixels that a canvas can draw on, and loads and saves it as BMP.
 * The canvas works directly on FImage, so methods that replace the image, and Image() before
 * handing it out, release the canvas first. FGeneration goes up whenever the picture may have
 * changed. Loading and saving report failure as a message, with an empty string for success.
 */
#include "platform/graphics/Bitmap.h"

#include "platform/graphics/BmpCodec.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

std::filesystem::path LocalPath(const std::string& FileName)
{
    // File names are UTF-8, as the file system takes them.
    return std::filesystem::path(FileName);
}

} // namespace

TBitmap::TBitmap()
{
    // The canvas keeps the address of FImage, so new pictures are assigned into that member.
    FCanvas.SetImage(&FImage);
}

TBitmap::TBitmap(int32_t Width, int32_t Height) : TBitmap()
{
    SetSize(Width, Height);
}

TBitmap::~TBitmap()
{
    FCanvas.Release();
}

void TBitmap::SetSize(int32_t Width, int32_t Height)
{
    Width = std::max(0, Width);
    Height = std::max(0, Height);
    // Setting the same size again keeps the picture and the generation.
    if (Width == FWidth && Height == FHeight)
        return;
    FCanvas.Release();
    ++FGeneration;
    // With a zero side there are no pixels, yet both numbers are remembered: SetSize(0, 40) still
    // leaves a height of 40.
    if (Width == 0 || Height == 0) {
        FImage = QImage();
        FWidth = Width;
        FHeight = Height;
        return;
    }
    QImage sized(Width, Height, QImage::Format_RGB32);
    if (sized.isNull()) // out of memory: keep the old picture rather than none
        return;
    // The size changes only once the new image exists, so the numbers and the pixels agree.
    FWidth = Width;
    FHeight = Height;
    sized.fill(0xFFFFFFFF);
    if (!FImage.isNull()) {
        // The overlap keeps its place at the top left. Going from 100 x 50 to 80 x 70 copies 80 x
        // 50 pixels and leaves the 20 new rows below white.
        const int w = std::min(Width, FImage.width()), h = std::min(Height, FImage.height());
        for (int y = 0; y < h; ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(FImage.constScanLine(y)), w,
                        reinterpret_cast<QRgb*>(sized.scanLine(y)));
    }
    FImage = std::move(sized);
}

TCanvas& TBitmap::Canvas()
{
    // Drawing through the reference is not seen here, so asking for the canvas already counts as a
    // change.
    ++FGeneration;
    return FCanvas;
}

const QImage& TBitmap::Image() const
{
    FCanvas.Release();
    return FImage;
}

void TBitmap::Assign(const QImage& Image)
{
    FCanvas.Release();
    ++FGeneration;
    FImage = Image.isNull() ? QImage() : Image.convertToFormat(QImage::Format_RGB32);
    // Read back from the result, so a null image gives 0 x 0.
    FWidth = FImage.width();
    FHeight = FImage.height();
}

void TBitmap::Assign(const TBitmap& Source)
{
    if (&Source == this)
        return;
    Assign(Source.Image());
    Transparent = Source.Transparent;
    TransparentColor = Source.TransparentColor;
    PixelFormat = Source.PixelFormat;
}

TColor TBitmap::EffectiveTransparentColor() const
{
    if (TransparentColor != clDefault)
        return ColorToRGB(TransparentColor);
    // With clDefault the bottom left pixel decides the colour; an empty picture has none, so white
    // is used.
    if (FImage.isNull())
        return clWhite;
    const QRgb p = FImage.pixel(0, FImage.height() - 1);
    return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

QImage TBitmap::DrawingImage() const
{
    const QImage& image = Image();
    if (!Transparent || image.isNull())
        return image;
    const TColor key = EffectiveTransparentColor();
    // The top byte is masked off on both sides, so only red, green and blue are compared. The
    // match is exact: a shade one step away stays opaque.
    const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0x00FFFFFF;
    // RGB32 has no alpha, so the copy needs a format in which the zero written below means fully
    // transparent.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0x00FFFFFF) == keyRgb)
                row[x] = 0;
    }
    return out;
}

std::string TBitmap::LoadFromBytes(const uint8_t* Data, size_t Size)
{
    TBmpPixels pixels;
    std::string error = DecodeBmp(Data, Size, pixels);
    if (!error.empty())
        return error;
    QImage image(pixels.Width, pixels.Height, QImage::Format_RGB32);
    // Up to here only local variables have changed, so a failed load leaves the old picture in
    // place.
    if (image.isNull())
        return "not enough memory for a bitmap of " + std::to_string(pixels.Width) + " x " +
               std::to_string(pixels.Height) + " pixels";
    // Copied row by row, since the decoded pixels are packed while the image is addressed by scan
    // line.
    for (int y = 0; y < pixels.Height; ++y)
        std::copy_n(pixels.Pixels.data() + size_t(y) * size_t(pixels.Width), pixels.Width,
                    reinterpret_cast<uint32_t*>(image.scanLine(y)));
    FCanvas.Release();
    ++FGeneration;
    FImage = std::move(image);
    FWidth = FImage.width();
    FHeight = FImage.height();
    return {};
}

std::string TBitmap::LoadFromFile(const std::string& FileName)
{
    std::ifstream in(LocalPath(FileName), std::ios::binary);
    if (!in)
        return "cannot open \"" + FileName + "\"";
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad())
        return "cannot read \"" + FileName + "\"";
    std::string error = LoadFromBytes(bytes.data(), bytes.size());
    return error.empty() ? error : "\"" + FileName + "\": " + error;
}

std::vector<uint8_t> TBitmap::SaveToBytes() const
{
    const QImage& image = Image();
    TBmpPixels pixels;
    pixels.Width = image.width();
    pixels.Height = image.height();
    pixels.Pixels.resize(size_t(pixels.Width) * size_t(pixels.Height));
    for (int y = 0; y < pixels.Height; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(image.constScanLine(y)), pixels.Width,
                    pixels.Pixels.data() + size_t(y) * size_t(pixels.Width));
    // Every format other than pf32bit is written with 24 bits.
    return EncodeBmp(pixels, PixelFormat == pf32bit ? 32 : 24);
}

std::string TBitmap::SaveToFile(const std::string& FileName) const
{
    if (Empty())
        return "an empty bitmap cannot be saved";
    const std::vector<uint8_t> bytes = SaveToBytes();
    const std::filesystem::path target = LocalPath(FileName);
    std::filesystem::path temp = target;
    // "map.bmp" is first written as "map.$$$" in the same folder, so the rename stays on one file
    // system and a failed write leaves the old file whole.
    temp.replace_extension(".$$$");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return "cannot write \"" + FileName + "\"";
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Buffered data may reach the disk only on closing, so the stream is tested after this.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return "cannot write \"" + FileName + "\"";
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return "cannot replace \"" + FileName + "\"";
    }
    return {};
}
