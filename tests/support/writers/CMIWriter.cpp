/*
 * Builds a compiled image in memory from a fixture and can put it in a file. WriteCMIFixture
 * encodes the pictures first, into one data area, because the directory that stands before them is
 * sized and filled from their offsets. Header, tile records and one block per tile are then
 * written into a zeroed buffer and the data is appended. The pictures are sampled from colour
 * functions of map position, so every size and level shows the same map unless the fixture colours
 * its levels apart.
 */
#include "tests/support/writers/CMIWriter.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/text/KCGeometry.h"
#include "platform/graphics/BmpCodec.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>

namespace {

void Put16(std::vector<uint8_t>& B, size_t At, uint16_t V)
{
    // B must already reach past the field: the store does not grow it.
    StoreLE16(B.data() + At, V);
}

void Put32(std::vector<uint8_t>& B, size_t At, uint32_t V)
{
    StoreLE32(B.data() + At, V);
}

void PutRect(std::vector<uint8_t>& B, size_t At, const TKMapRect& R)
{
    Put32(B, At, uint32_t(R.Left));
    Put32(B, At + 4, uint32_t(R.Top));
    Put32(B, At + 8, uint32_t(R.Right));
    Put32(B, At + 12, uint32_t(R.Bottom));
}

// The picture of a map rectangle at Width x Height pixels, sampled at the pixel centres.
std::vector<uint32_t> Sample(const TCMIFixture& F, const TKMapRect& R, int32_t Width,
                             int32_t Height, int Level)
{
    // Overviews pass level -1 and so take Colour, as do sub-tiles when no LevelColour is set.
    const auto& colour = Level >= 0 && F.LevelColour
                             ? F.LevelColour
                             : std::function<uint32_t(int, double, double)>(
                                   [&F](int, double E, double N) { return F.Colour(E, N); });
    std::vector<uint32_t> Pixels(size_t(Width) * size_t(Height));
    const double PW = double(R.Right - R.Left) / Width;
    const double PH = double(R.Top - R.Bottom) / Height;
    // Rows run down from Top, since northings grow upwards. With 100 units over 50 pixels, PW is 2
    // and the first column is sampled at Left + 1.
    for (int32_t Y = 0; Y < Height; ++Y)
        for (int32_t X = 0; X < Width; ++X)
            Pixels[size_t(Y) * size_t(Width) + size_t(X)] =
                colour(Level, R.Left + (X + 0.5) * PW, R.Top - (Y + 0.5) * PH) & 0xFFFFFF;
    return Pixels;
}

} // namespace

int32_t CMIPixelHeight(int32_t Width, const TKMapRect& R)
{
    // Keeps pixels square on the map: 200 pixels across 1000 by 500 units give 100 rows. A
    // rectangle without width would divide by zero, and a very flat one still gets one row.
    const double W = R.Right - R.Left;
    if (W <= 0)
        return 1;
    return std::max(1, RoundHalfEven(Width * double(R.Top - R.Bottom) / W));
}

int32_t CMIColumnWidth(const TCMILevelSpec& Level, int Column)
{
    // The last column takes the remainder, so the widths add up to the level's: 100 pixels in 3
    // columns are 33, 33 and 34.
    const int32_t Each = Level.Width / std::max<int32_t>(1, Level.Columns);
    return Column + 1 == Level.Columns ? Level.Width - (Level.Columns - 1) * Each : Each;
}

TKMapRect CMISubTileRect(const TKMapRect& Tile, const TCMILevelSpec& Level, int Column, int Row)
{
    const double W = double(Tile.Right - Tile.Left) / Level.Columns;
    const double H = double(Tile.Top - Tile.Bottom) / Level.Rows;
    // The last column and row end exactly on the tile's own edge instead of a rounded sum: a tile
    // from 0 to 100 in three columns has left edges 0, 33 and 67, and the last one ends at 100.
    TKMapRect R;
    R.Left = RoundHalfEven(Tile.Left + Column * W);
    R.Top = RoundHalfEven(Tile.Top - Row * H);
    R.Right = Column + 1 == Level.Columns ? Tile.Right : RoundHalfEven(R.Left + W);
    R.Bottom = Row + 1 == Level.Rows ? Tile.Bottom : RoundHalfEven(R.Top - H);
    return R;
}

std::vector<uint8_t> EncodeJPEGPicture(int32_t Width, int32_t Height,
                                       const std::vector<uint32_t>& Pixels, int Quality, bool Grey,
                                       bool Progressive)
{
    jpeg_compress_struct Info;
    jpeg_error_mgr Err;
    // Set before the compressor is created, which already reports errors through it. The standard
    // handler ends the process on a fatal error, so there is no failure to return.
    Info.err = jpeg_std_error(&Err);
    jpeg_create_compress(&Info);
    // A null buffer of size 0 makes jpeg_mem_dest allocate its own, which is freed below.
    unsigned char* Out = nullptr;
    unsigned long OutSize = 0;
    jpeg_mem_dest(&Info, &Out, &OutSize);
    Info.image_width = JDIMENSION(Width);
    Info.image_height = JDIMENSION(Height);
    Info.input_components = Grey ? 1 : 3;
    Info.in_color_space = Grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, Quality, TRUE);
    // Must follow jpeg_set_defaults, which sets the sampling factors itself. Factors of 1 keep the
    // colour components at full resolution, so neighbouring pixels do not share a colour.
    for (int C = 0; C < Info.num_components; ++C) {
        Info.comp_info[C].h_samp_factor = 1;
        Info.comp_info[C].v_samp_factor = 1;
    }
    if (Progressive)
        jpeg_simple_progression(&Info);
    jpeg_start_compress(&Info, TRUE);
    std::vector<uint8_t> Row(size_t(Width) * 3);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (Info.next_scanline < Info.image_height) {
        const uint32_t* Src = Pixels.data() + size_t(Info.next_scanline) * size_t(Width);
        for (int32_t X = 0; X < Width; ++X) {
            const uint32_t P = Src[X];
            if (Grey) {
                // The plain mean of the three components, rounded down: 0xFF8000 gives 383 / 3 =
                // 127.
                Row[size_t(X)] = uint8_t(((P >> 16 & 0xFF) + (P >> 8 & 0xFF) + (P & 0xFF)) / 3);
            } else {
                Row[size_t(X) * 3] = uint8_t(P >> 16);
                Row[size_t(X) * 3 + 1] = uint8_t(P >> 8);
                Row[size_t(X) * 3 + 2] = uint8_t(P);
            }
        }
        JSAMPROW R = Row.data();
        jpeg_write_scanlines(&Info, &R, 1);
    }
    // Out and OutSize are final only after this call, so the copy comes after it.
    jpeg_finish_compress(&Info);
    std::vector<uint8_t> Bytes(Out, Out + OutSize);
    jpeg_destroy_compress(&Info);
    // Destroying the compressor does not free the output buffer; that is left to the caller.
    std::free(Out);
    return Bytes;
}

std::vector<uint8_t> WriteCMIFixture(const TCMIFixture& F, TCMILayout* Layout)
{
    // The header has four 12-byte slots from byte 44; a fifth would run over the directory size at
    // 92.
    if (F.OverviewWidths.size() > 4)
        throw std::invalid_argument("a compiled image holds at most four overviews");
    TCMILayout L;
    std::vector<uint8_t> Data; // the data area

    // Overviews first, then the sub-tiles tile by tile, level by level, column by column.
    struct TOverview {
        uint16_t Width;
        int32_t Size, Offset;
    };
    std::vector<TOverview> Overviews;
    for (uint16_t W : F.OverviewWidths) {
        TBmpPixels P;
        P.Width = W;
        P.Height = CMIPixelHeight(W, F.Bounds);
        P.Pixels = Sample(F, F.Bounds, P.Width, P.Height, -1);
        // Sample clears the top byte; here each pixel is made opaque.
        for (uint32_t& Px : P.Pixels)
            Px |= 0xFF000000;
        const std::vector<uint8_t> Bmp = EncodeBmp(P);
        // The offset is taken before the picture is appended, and counts from the start of the
        // data area, not of the file.
        Overviews.push_back({W, int32_t(Bmp.size()), int32_t(Data.size())});
        Data.insert(Data.end(), Bmp.begin(), Bmp.end());
    }
    std::vector<std::vector<std::vector<int32_t>>> Tables(F.Tiles.size());
    for (size_t T = 0; T < F.Tiles.size(); ++T) {
        const TCMITileSpec& Tile = F.Tiles[T];
        for (size_t V = 0; V < Tile.Levels.size(); ++V) {
            const TCMILevelSpec& Level = Tile.Levels[V];
            std::vector<int32_t> Table;
            // Column by column: with 2 columns of 3 rows, the sub-tile at column 1, row 0 is entry
            // 3.
            for (int C = 0; C < Level.Columns; ++C)
                for (int R = 0; R < Level.Rows; ++R) {
                    Table.push_back(int32_t(Data.size()));
                    const TKMapRect Sub = CMISubTileRect(Tile.Bounds, Level, C, R);
                    const int32_t W = std::max(1, CMIColumnWidth(Level, C));
                    const int32_t H = CMIPixelHeight(W, Sub);
                    std::vector<uint8_t> Jpeg =
                        EncodeJPEGPicture(W, H, Sample(F, Sub, W, H, int(V)), F.Quality);
                    // Patched before it is appended, so a changed length carries through to the
                    // offsets that follow.
                    if (F.PatchStream)
                        F.PatchStream(int(T), int(V), C, R, Jpeg);
                    Data.insert(Data.end(), Jpeg.begin(), Jpeg.end());
                }
            // One entry more than there are sub-tiles: the end of the last stream, so each length
            // is the next offset minus its own. Six sub-tiles give seven entries.
            Table.push_back(int32_t(Data.size()));
            Tables[T].push_back(std::move(Table));
        }
    }

    // The directory: tile records, then one block per tile.
    const size_t NT = F.Tiles.size();
    // 20 bytes per tile record, then per tile 2 for the level count, 12 per level and 4 per
    // offset. One tile with one level of 2 by 3 sub-tiles takes 20 + 2 + 12 + 28 = 62 bytes, so
    // its data starts at 158.
    size_t DirSize = 20 * NT;
    std::vector<size_t> BlockAt(NT);
    for (size_t T = 0; T < NT; ++T) {
        BlockAt[T] = DirSize;
        const size_t N = F.Tiles[T].Levels.size();
        DirSize += 2 + 12 * N;
        for (size_t V = 0; V < N; ++V)
            DirSize += 4 * Tables[T][V].size();
    }
    L.DirectorySize = DirSize;
    L.DataStart = 96 + DirSize;
    std::vector<uint8_t> B(L.DataStart, 0);

    // The fixture's overrides change only the number written; everything is still placed by the
    // true counts and sizes.
    Put32(B, 0, F.Signature.value_or(CMISignature));
    Put32(B, 4, uint32_t(F.SecondWord.value_or(0)));
    PutRect(B, 16, F.Bounds);
    Put32(B, 32, uint32_t(F.TileCount.value_or(int32_t(NT))));
    Put16(B, 36, F.OverviewCount.value_or(uint16_t(Overviews.size())));
    Put32(B, 40, F.TransparentColour);
    for (size_t G = 0; G < 4; ++G) {
        const size_t At = 44 + 12 * G;
        L.OverviewEntries.push_back(At);
        if (G < Overviews.size()) {
            Put16(B, At, Overviews[G].Width);
            Put32(B, At + 4, uint32_t(Overviews[G].Size));
            Put32(B, At + 8, uint32_t(Overviews[G].Offset));
        }
    }
    // Unused slots stay zero in the header and are dropped from the layout.
    L.OverviewEntries.resize(Overviews.size());
    Put32(B, 92, uint32_t(F.DirectorySize.value_or(int32_t(DirSize))));

    const size_t Dir = L.DirectoryStart;
    L.LevelEntries.resize(NT);
    L.OffsetTables.resize(NT);
    for (size_t T = 0; T < NT; ++T) {
        const TCMITileSpec& Tile = F.Tiles[T];
        L.TileRecords.push_back(Dir + 20 * T);
        PutRect(B, Dir + 20 * T, Tile.Bounds);
        // Block offsets count from the end of the tile records, so the first tile's is 0.
        Put32(B, Dir + 20 * T + 16, uint32_t(BlockAt[T] - 20 * NT));
        const size_t Block = Dir + BlockAt[T];
        L.TileBlocks.push_back(Block);
        const size_t N = Tile.Levels.size();
        Put16(B, Block, uint16_t(N));
        size_t TableAt = 0; // relative to the end of the level entries
        for (size_t V = 0; V < N; ++V) {
            const TCMILevelSpec& Level = Tile.Levels[V];
            const size_t Entry = Block + 2 + 12 * V;
            L.LevelEntries[T].push_back(Entry);
            Put16(B, Entry, Level.Width);
            Put16(B, Entry + 4, Level.Rows);
            Put16(B, Entry + 6, Level.Columns);
            // Counts from the end of the level entries: after a first level of six sub-tiles, the
            // second table is at 28. The negated form changes the stored number, not where the
            // table lies.
            const int32_t Off = int32_t(TableAt);
            Put32(B, Entry + 8, uint32_t(F.NegativeTableOffsets ? -Off : Off));
            const size_t Table = Block + 2 + 12 * N + TableAt;
            L.OffsetTables[T].push_back(Table);
            for (size_t K = 0; K < Tables[T][V].size(); ++K)
                Put32(B, Table + 4 * K, uint32_t(Tables[T][V][K]));
            TableAt += 4 * Tables[T][V].size();
        }
    }
    B.insert(B.end(), Data.begin(), Data.end());
    // Only ever shortens; the layout still describes the whole image, so its positions may lie
    // past the end.
    if (F.TruncateTo && *F.TruncateTo < B.size())
        B.resize(*F.TruncateTo);
    if (Layout)
        *Layout = L;
    return B;
}

std::string WriteCMIFile(const std::string& FileName, const TCMIFixture& F, TCMILayout* Layout)
{
    // Too many overviews raise an exception here; only file errors come back as text, with an
    // empty string for success.
    const std::vector<uint8_t> Bytes = WriteCMIFixture(F, Layout);
    std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
    if (!Out)
        return "cannot create " + FileName;
    Out.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
    return Out ? std::string() : "cannot write " + FileName;
}
