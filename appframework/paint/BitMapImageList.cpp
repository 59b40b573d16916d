/*
 * Moves an image list to and from a single picture file, going through in-memory bitmaps and their
 * canvases. Loading cuts the picture by the current image size, so that size must be set before a
 * load. Saving lays the images out in the grid that RowsForCount picks, and both directions walk
 * the grid row by row, which keeps the images in order.
 */
#include "appframework/paint/BitMapImageList.h"

#include "itemframework/text/KCGeometry.h"
#include "platform/graphics/Bitmap.h"

#include <filesystem>

TBitMapImageList::TBitMapImageList() : FImages(16, 16) {}

bool TBitMapImageList::LoadFromFile(const std::string& FileName, TColor MaskColor, bool Grid,
                                    bool Append)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(FileName), ec) ||
        GetWidth() <= 0 || GetHeight() <= 0)
        return false;
    TBitmap source;
    if (!source.LoadFromFile(FileName).empty())
        return false;
    const int32_t w = GetWidth(), h = GetHeight();
    TBitmap cell(w, h);
    TCanvas& c = cell.Canvas();
    c.CopyMode = cmSrcCopy;
    const TRect cellRect(0, 0, w, h);
    // Clearing waits until the picture has been read, so a missing or unreadable file leaves the
    // old images in place.
    if (!Append)
        FImages.Clear();
    if (Grid) {
        // A picture 100 pixels wide with 32-pixel cells gives 3.125 and so 3 columns, each
        // squeezed slightly to fit.
        const int32_t columns = RoundHalfEven(double(source.Width()) / w);
        const int32_t rows = RoundHalfEven(double(source.Height()) / h);
        // Icons are numbered in 16 bits: a picture of more cells is no icon strip.
        if (int64_t(columns) * rows > MaxImages)
            return false;
        const TRect whole(0, 0, source.Width(), source.Height());
        for (int32_t row = 1; row <= rows; ++row)
            for (int32_t col = 1; col <= columns; ++col) {
                c.CopyRect(cellRect, source.Canvas(), GridCellRect(whole, columns, rows, col, row));
                if (FImages.AddMasked(cell, MaskColor) < 0)
                    return false;
            }
    } else {
        c.StretchDraw(cellRect, source);
        if (FImages.AddMasked(cell, MaskColor) < 0)
            return false;
    }
    Modified = true;
    return true;
}

int32_t TBitMapImageList::RowsForCount(int32_t Count)
{
    // Only proper divisors count: a prime number of images stays on one row.
    int32_t rows = 1;
    // The search stops at the first divisor that brings a row down to 30 images. 100 images pass 2
    // rows of 50 and end at 4 rows of 25, while 62 images go from 2 rows of 31 to 31 rows of 2.
    for (int32_t d = 2; double(Count) / rows > 30 && d < 100; ++d)
        if (d < Count && Count % d == 0)
            rows = d;
    return rows;
}

bool TBitMapImageList::SaveToFile(const std::string& FileName) const
{
    const int32_t count = GetCount();
    if (count == 0)
        return false;
    const int32_t rows = RowsForCount(count);
    // The division leaves no remainder, because rows is either 1 or a divisor of count.
    const int32_t columns = count / rows;
    const int32_t w = GetWidth(), h = GetHeight();
    TBitmap sheet(columns * w, rows * h);
    if (sheet.Empty())
        return false;
    TCanvas& c = sheet.Canvas();
    c.Brush.Color = TransparentColor;
    c.Brush.Style = bsSolid;
    c.FillRect(TRect(0, 0, sheet.Width(), sheet.Height()));
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t col = 0; col < columns; ++col)
            FImages.Draw(c, col * w, (r - 1) * h, (r - 1) * columns + col, true);
    return sheet.SaveToFile(FileName).empty();
}
