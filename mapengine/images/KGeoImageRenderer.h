#pragma once

// Draws compiled images (see KGeoImage.h): per tile the smallest stored level still wider than
// the tile on screen, of it only the sub-tiles that meet the screen, each decoded by libjpeg at
// the smallest scale (1/8 to 1/1) that still fills its place; when the whole image is at most
// 400 pixels wide on screen, one overview bitmap instead. Sub-tiles cut by the screen's edge
// are scaled only over their visible part.
//
// Every range read from the directory is checked against the directory and the file before it
// is used, so a damaged file ends the drawing of its image and nothing else.

#include "itemframework/records/FileReader.h"
#include "mapengine/images/KGeoImage.h"
#include "platform/core/Types.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JPEGImage.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class TCanvas;

// One level of a tile as its entry gives it, with the place of its offset table.
struct TKGeoLevel {
    uint16_t Width = 0;
    uint16_t Rows = 0;
    uint16_t Columns = 0;
    // Directory offset of the first of its Columns x Rows + 1 entries; valid when Usable.
    size_t Table = 0;
    // The table lies inside the directory and the grid can be divided: rows, columns and the
    // pixel width of every column above 0.
    bool Usable = false;
};

struct TKGeoTile {
    TKMapRect Bounds;
    std::vector<TKGeoLevel> Levels;
};

// Tile Index of a directory of TileCount records. Levels that do not fit the directory are
// left out; false when the tile record or its block does not.
bool ReadGeoTile(const std::vector<uint8_t>& Directory, int32_t TileCount, int32_t Index,
                 TKGeoTile& Tile);
// Offset (in the data area) and size of the stream of sub-tile (Column, Row), both from 1;
// false unless 0 <= start <= end <= DataSize.
bool GeoSubTileStream(const std::vector<uint8_t>& Directory, const TKGeoLevel& Level,
                      int32_t Column, int32_t Row, uint64_t DataSize, int32_t& Offset,
                      int32_t& Size);

// The pixel rectangle of a map rectangle: left and top truncated, sides rounded up from half.
TRect GeoScreenRect(const TKMapRect& R, const TRect& ScreenRect, const TKMapRect& ViewRect,
                    double Scale);
// The overview to draw for an image OnScreenWidth pixels wide (the smallest still wider, the
// first when none is); -1 when there is none or the image is wider than 400 pixels.
int32_t ChooseGeoOverview(const TKGeoImageHeader& Header, int32_t OnScreenWidth);
// The usable level for a tile OnScreenWidth pixels wide (the smallest still wider, the first
// usable when none is); -1 when no level is usable.
int32_t ChooseGeoLevel(const TKGeoTile& Tile, int32_t OnScreenWidth);
// The decoding scale for m = on-screen width / pixel width x 100.
TJPEGScale ChooseGeoDecodingScale(int32_t M);
// The pixel width of column Column (from 1) of a level.
int32_t GeoColumnPixelWidth(int32_t LevelWidth, int32_t Columns, int32_t Column);
// The map rectangle of sub-tile (Column, Row), both from 1, rows from the top.
TKMapRect GeoSubTileRect(const TKMapRect& Tile, int32_t Columns, int32_t Rows, int32_t Column,
                         int32_t Row);
// The first and last of Count equal parts of [Start, Start + Length) that meet [Lo, Hi).
void GeoVisibleRange(int32_t Start, int32_t Length, int32_t Count, int32_t Lo, int32_t Hi,
                     int32_t& First, int32_t& Last);

// A compiled image file open for reading while one image is drawn.
class TKGeoImageFile {
public:
    // Answers an error text, empty on success.
    std::string Open(const std::string& FileName, int32_t DirectorySize);
    uint64_t Size() const { return FReader.Size(); }
    // Bytes behind the directory.
    uint64_t DataSize() const;
    // The file's name, size and time of its last change: what decoded streams are kept under.
    const std::string& Identity() const { return FIdentity; }
    // Size bytes from Offset of the data area into Buffer; an error text when they are not
    // all there.
    std::string ReadData(int32_t Offset, int32_t Size, std::vector<uint8_t>& Buffer);

private:
    TKFileReader FReader;
    uint64_t FDataStart = 0;
    std::string FIdentity;
};

// Decoded sub-tiles kept between paints, so that a repaint of the same view, or a small pan,
// decodes only what is new. The least recently drawn go first past the budget of bytes.
class TKGeoTileCache {
public:
    static constexpr size_t DefaultBudget = size_t(96) << 20;
    explicit TKGeoTileCache(size_t Budget = DefaultBudget) : FBudget(Budget) {}

    struct TKey {
        std::string File; // TKGeoImageFile::Identity
        int32_t Offset = 0;
        int32_t Size = 0;
        // How it was decoded: TJPEGScale, grey and speed.
        int32_t Decoding = 0;
        bool operator==(const TKey&) const = default;
    };

    // Null when Key has not been kept.
    const QImage* Find(const TKey& Key);
    // Keeps a shared copy of Image under Key and answers it.
    const QImage& Keep(const TKey& Key, const QImage& Image);
    // Part of the picture kept under Key scaled to Size, kept as last asked for, so that a
    // repaint of the same view only copies it; null when Key has not been kept.
    const QImage* Scaled(const TKey& Key, const QRect& Part, const QSize& Size);
    void Clear();
    size_t Bytes() const { return FBytes; }

private:
    struct THash {
        size_t operator()(const TKey& K) const;
    };
    struct TEntry {
        QImage Image;
        QImage Scaled;
        QRect ScaledPart;
        uint64_t LastUse = 0;
        size_t Bytes() const;
    };
    // Drops the least recently drawn entries but Spared until Incoming more bytes fit.
    void MakeRoom(size_t Incoming, const TEntry* Spared);
    std::unordered_map<TKey, TEntry, THash> FEntries;
    size_t FBudget;
    size_t FBytes = 0;
    uint64_t FUses = 0;
};

// What one image is drawn into.
struct TKGeoDrawTarget {
    TCanvas* Canvas = nullptr;
    TRect ScreenRect;
    TKMapRect ViewRect;
    double Scale = 0;
};

class TKGeoImageRenderer {
public:
    TKGeoImageRenderer();
    TKGeoImageRenderer(const TKGeoImageRenderer&) = delete;
    TKGeoImageRenderer& operator=(const TKGeoImageRenderer&) = delete;

    // Covered plus the fraction of ScreenRect the image covered; Covered unchanged when the
    // image cannot be loaded or lies outside ViewRect. An error while drawing ends the image
    // with what was drawn so far.
    double DrawImage(TKGeoImage* Image, bool Force, TCanvas& Canvas, const TRect& ScreenRect,
                     const TKMapRect& ViewRect, double Scale, double Covered,
                     const TKMissingFileCallback& Callback);
    // Draws one stream (a JPEG sub-tile, or an overview bitmap) read from Offset of the data
    // area, over the map rectangle Rect, and answers the fraction of the screen it covered.
    // Raises std::runtime_error for a stream that cannot be read or decoded.
    double DrawTile(const TKGeoDrawTarget& Target, TKGeoImageFile& File, int32_t Offset,
                    int32_t Size, const TKMapRect& Rect, int32_t PixelWidth, bool IsOverview,
                    TColor TransparentColor);

    // Forgets every decoded sub-tile, so the next draw decodes again.
    void ForgetDecoded() { FDecoded.Clear(); }
    const TKGeoTileCache& Decoded() const { return FDecoded; }

private:
    // Adds to Covered as it goes, so a stream that fails keeps what was drawn before it.
    void DrawTiles(TKGeoImage& Image, const TKGeoDrawTarget& Target, TKGeoImageFile& File,
                   double& Covered);

    TJPEGImage FJpeg;
    TKGeoTileCache FDecoded;
    TBitmap FTransparent;
    std::vector<uint8_t> FStream;
};
