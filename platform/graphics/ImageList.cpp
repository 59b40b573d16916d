/*
 * Keeps equally sized ARGB images and draws them by index. Bitmaps are cut into cells and their
 * mask colour turned into zero alpha on the way in, while images from another list are scaled to
 * fit. Drawing therefore needs no mask, and a greyed version is computed anew at each disabled
 * draw. Indexes are positions in the vector, so deleting an image shifts the later ones down.
 */
#include "platform/graphics/ImageList.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>

namespace {

// The greyed look of a disabled image: its dark pixels embossed, a highlight one pixel to the
// lower right under a shadow.
QImage Disabled(const QImage& image)
{
    QImage shape(image.size(), QImage::Format_ARGB32);
    shape.fill(0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Transparent pixels and light ones (grey value 192 and up) are left out of the shape,
            // so pale areas disappear from the greyed image.
            if (qAlpha(p) && qGray(p) < 192)
                shape.setPixel(x, y, 0xFF000000);
        }
    const TColor hi = ColorToRGB(clBtnHighlight), lo = ColorToRGB(clBtnShadow);
    // One pixel larger each way, to hold the shifted highlight.
    QImage out(image.width() + 1, image.height() + 1, QImage::Format_ARGB32);
    out.fill(0);
    // The highlight goes first so that the shadow covers it where they overlap: a dark pixel at
    // (3, 3) lights (4, 4), then shades (3, 3).
    for (int pass = 0; pass < 2; ++pass) {
        const TColor c = pass == 0 ? hi : lo;
        const QRgb rgb = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        const int d = pass == 0 ? 1 : 0;
        for (int y = 0; y < shape.height(); ++y)
            for (int x = 0; x < shape.width(); ++x)
                if (qAlpha(shape.pixel(x, y)))
                    out.setPixel(x + d, y + d, rgb);
    }
    return out;
}

} // namespace

// A cell is at least one pixel each way; with a width of 0 the loop in AddMasked() would never
// advance.
TImageList::TImageList(int32_t Width, int32_t Height)
    : FWidth(std::max(1, Width)), FHeight(std::max(1, Height))
{
}

void TImageList::SetSize(int32_t Width, int32_t Height)
{
    Width = std::max(1, Width);
    Height = std::max(1, Height);
    // Setting the size already in force keeps the images.
    if (Width == FWidth && Height == FHeight)
        return;
    FWidth = Width;
    FHeight = Height;
    FImages.clear();
}

int32_t TImageList::AddImages(const TImageList& Source)
{
    if (Source.FImages.empty())
        return -1;
    const int32_t First = Count();
    // Copied first: Source may be this list.
    const std::vector<QImage> Images = Source.FImages;
    for (const QImage& Image : Images)
        FImages.push_back(
            Image.size() == QSize(FWidth, FHeight)
                ? Image
                : Image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return First;
}

int32_t TImageList::AddMasked(const TBitmap& Image, TColor MaskColor)
{
    if (Image.Empty() || Image.Width() < FWidth || Image.Height() < FHeight)
        return -1;
    const QImage& source = Image.Image();
    const bool masked = MaskColor != clNone;
    const TColor key = ColorToRGB(MaskColor);
    // The alpha byte is cleared here and in the comparison below, so pixels match by colour alone.
    const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0x00FFFFFF;
    const int32_t first = Count();
    // A bitmap 50 wide with cells of 16 gives cells at 0, 16 and 32; the last 2 columns, like rows
    // below the cell height, are ignored.
    for (int32_t left = 0; left + FWidth <= source.width(); left += FWidth) {
        QImage cell = source.copy(left, 0, FWidth, FHeight).convertToFormat(QImage::Format_ARGB32);
        if (masked)
            for (int y = 0; y < cell.height(); ++y) {
                QRgb* row = reinterpret_cast<QRgb*>(cell.scanLine(y));
                for (int x = 0; x < cell.width(); ++x)
                    if ((row[x] & 0x00FFFFFF) == keyRgb)
                        row[x] = 0;
            }
        FImages.push_back(std::move(cell));
    }
    return first;
}

void TImageList::Delete(int32_t Index)
{
    if (Index >= 0 && Index < Count())
        FImages.erase(FImages.begin() + Index);
}

const QImage& TImageList::Image(int32_t Index) const
{
    // Static, so the reference returned for a bad index stays valid. A reference to a real image
    // lasts only until the list changes.
    static const QImage none;
    return Index >= 0 && Index < Count() ? FImages[size_t(Index)] : none;
}

void TImageList::Draw(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Index, bool Enabled) const
{
    if (Index < 0 || Index >= Count())
        return;
    Canvas.DrawImage(X, Y, Enabled ? FImages[size_t(Index)] : Disabled(FImages[size_t(Index)]));
}

bool TImageList::GetBitmap(int32_t Index, TBitmap& Bitmap, TColor BackColor) const
{
    if (Index < 0 || Index >= Count())
        return false;
    Bitmap.SetSize(FWidth, FHeight);
    TCanvas& c = Bitmap.Canvas();
    c.Brush.Color = BackColor;
    c.Brush.Style = bsSolid;
    // The background must be filled first, as it shows through the image's transparent pixels.
    c.FillRect(TRect(0, 0, FWidth, FHeight));
    Draw(c, 0, 0, Index);
    return true;
}
