#pragma once

// An image list kept in one bitmap file that holds all images side by side in a grid of equal
// cells on a transparent colour (the product's user icons: 32 x 32 cells in "Padrel.imi").

#include "platform/graphics/ImageList.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <string>

class TBitMapImageList {
public:
    TBitMapImageList();

    // Handed to the controls that show the images.
    TImageList& GetImages() { return FImages; }
    const TImageList& GetImages() const { return FImages; }
    int32_t GetWidth() const { return FImages.Width(); }
    void SetWidth(int32_t Value) { FImages.SetWidth(Value); }
    int32_t GetHeight() const { return FImages.Height(); }
    void SetHeight(int32_t Value) { FImages.SetHeight(Value); }
    int32_t GetCount() const { return FImages.Count(); }

    // Grid: the file is cut into round(width / cell width) x round(height / cell height)
    // cells, row by row, each stretched to the cell size; otherwise the whole picture becomes
    // one image. MaskColor is each image's transparent colour. Append keeps the images there
    // are. False when the file is missing or cannot be read, or would give more than MaxImages
    // cells; images added so far stay.
    bool LoadFromFile(const std::string& FileName, TColor MaskColor, bool Grid, bool Append);
    // All images on TransparentColor, in as few rows as keep a row to 30 images where the
    // count allows it. False with no images or when the file cannot be written.
    bool SaveToFile(const std::string& FileName) const;

    // Set by a successful load; the owner clears it and saves only when it is set.
    bool Modified = false;
    // The background of saved files.
    TColor TransparentColor = clFuchsia;

    // An icon's number is 16 bits.
    static constexpr int64_t MaxImages = 65536;

    // The rows a file of Count images is laid out in.
    static int32_t RowsForCount(int32_t Count);

private:
    TImageList FImages;
};
