#pragma once

// Builds compiled image files (".cmi") from a picture given as colours over the map grid:
// each tile level is cut into its sub-tiles, each sub-tile sampled at its pixel size and
// encoded as JPEG by libjpeg (4:4:4, so flat blocks keep their colours up to their edges),
// each overview sampled over the whole image and stored as a bitmap. Overrides write damaged
// files; Layout tells where every part landed, so a test can damage exactly one of them.
//
//     TCMIFixture F;
//     F.Bounds = {0, 1000, 1000, 0};
//     F.Colour = [](double E, double N) { return E < 500 ? 0xFF0000u : 0x0000FFu; };
//     F.Tiles = {{F.Bounds, {{400, 2, 2}, {100, 1, 1}}}};
//     F.OverviewWidths = {64, 16};
//     TCMILayout L;
//     std::vector<uint8_t> Bytes = WriteCMIFixture(F, &L);

#include "mapengine/geometry/KMapTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

constexpr uint32_t CMISignature = 0x2743715A;

struct TCMILevelSpec {
    uint16_t Width = 0; // pixels across the whole tile
    uint16_t Rows = 1;
    uint16_t Columns = 1;
};

struct TCMITileSpec {
    TKMapRect Bounds;
    std::vector<TCMILevelSpec> Levels; // the largest first
};

struct TCMIFixture {
    TKMapRect Bounds;
    // 0x00RRGGBB at a map position (easting, northing).
    std::function<uint32_t(double E, double N)> Colour;
    // When set, the tiles' levels (from 0, the largest) take their colours from it instead.
    std::function<uint32_t(int Level, double E, double N)> LevelColour;
    std::vector<TCMITileSpec> Tiles;
    std::vector<uint16_t> OverviewWidths;    // at most four, the largest first
    uint32_t TransparentColour = 0x00FF00FF; // a colour value, 0x00BBGGRR
    int Quality = 95;

    // Overrides for damaged files.
    std::optional<uint32_t> Signature;
    std::optional<int32_t> SecondWord;
    std::optional<int32_t> TileCount;
    std::optional<uint16_t> OverviewCount;
    std::optional<int32_t> DirectorySize;
    bool NegativeTableOffsets = false; // the reader takes their absolute value
    // Changes the JPEG stream of one sub-tile (tile, level, column, row, all from 0) before
    // it is stored.
    std::function<void(int Tile, int Level, int Column, int Row, std::vector<uint8_t>& Jpeg)>
        PatchStream;
    // Cuts the file to this many bytes.
    std::optional<size_t> TruncateTo;
};

// Where the parts of a written file lie, as file offsets.
struct TCMILayout {
    size_t DirectoryStart = 96;
    size_t DirectorySize = 0;
    size_t DataStart = 0;
    std::vector<size_t> TileRecords;               // each 20 bytes
    std::vector<size_t> TileBlocks;                // the level count word of each tile
    std::vector<std::vector<size_t>> LevelEntries; // per tile, per level: its 12-byte entry
    std::vector<std::vector<size_t>> OffsetTables; // per tile, per level: the first entry
    std::vector<size_t> OverviewEntries;           // each 12 bytes
};

// The pixel height of a picture of Width pixels over a map rectangle (at least 1).
int32_t CMIPixelHeight(int32_t Width, const TKMapRect& R);
// The pixel width of sub-tile column Column (from 0) of a level.
int32_t CMIColumnWidth(const TCMILevelSpec& Level, int Column);
// The map rectangle of sub-tile (Column, Row), both from 0, of a tile.
TKMapRect CMISubTileRect(const TKMapRect& Tile, const TCMILevelSpec& Level, int Column, int Row);

// A JPEG stream of a picture (0x00RRGGBB, row by row from the top).
std::vector<uint8_t> EncodeJPEGPicture(int32_t Width, int32_t Height,
                                       const std::vector<uint32_t>& Pixels, int Quality,
                                       bool Grey = false, bool Progressive = false);

std::vector<uint8_t> WriteCMIFixture(const TCMIFixture& F, TCMILayout* Layout = nullptr);
// Answers an error text, empty on success.
std::string WriteCMIFile(const std::string& FileName, const TCMIFixture& F,
                         TCMILayout* Layout = nullptr);
