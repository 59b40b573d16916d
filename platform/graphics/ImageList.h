#pragma once

// A list of small images of one size, each with its own mask, drawn by index.

#include "platform/core/Types.h"

#include <QImage>
#include <cstdint>
#include <vector>

class TBitmap;
class TCanvas;

class TImageList {
public:
    explicit TImageList(int32_t Width = 16, int32_t Height = 16);

    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    // A new cell size empties the list.
    void SetWidth(int32_t Width) { SetSize(Width, FHeight); }
    void SetHeight(int32_t Height) { SetSize(FWidth, Height); }
    void SetSize(int32_t Width, int32_t Height);
    int32_t Count() const { return int32_t(FImages.size()); }

    // Cuts Image into cells from the left (Image.Width div the cell width of them, at least
    // one when it is as wide as a cell) and appends them; pixels of MaskColor become
    // transparent (clNone keeps every pixel). Answers the index of the first one added, -1
    // when the image is smaller than a cell.
    int32_t AddMasked(const TBitmap& Image, TColor MaskColor);
    int32_t Add(const TBitmap& Image) { return AddMasked(Image, clNone); }
    // Appends copies of every image of Source, scaled to this list's cell size when theirs
    // differs. Answers the index of the first one added, -1 when Source is empty.
    int32_t AddImages(const TImageList& Source);
    void Delete(int32_t Index);
    void Clear() { FImages.clear(); }

    // Draws image Index with its top-left corner at (X, Y); disabled images are drawn greyed
    // out. Nothing for an index outside the list.
    void Draw(TCanvas& Canvas, int32_t X, int32_t Y, int32_t Index, bool Enabled = true) const;
    // Image Index on BackColor in a bitmap of the cell size.
    bool GetBitmap(int32_t Index, TBitmap& Bitmap, TColor BackColor = clWhite) const;
    // The cell with its transparency (ARGB), or a null image.
    const QImage& Image(int32_t Index) const;

private:
    int32_t FWidth;
    int32_t FHeight;
    std::vector<QImage> FImages;
};
