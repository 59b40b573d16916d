/*
 * Puts one geo-referenced image onto a canvas and answers how much of the screen it covered.
 * DrawImage loads the directory, opens the file and either hands one overview stream to DrawTile
 * or lets DrawTiles walk the directory. That walk goes from tile record to level, from level to
 * visible grid cells, and from each cell to a stream that DrawTile decodes and scales. The free
 * functions do the directory parsing and the arithmetic without touching file or canvas. DrawTile
 * shares one stream buffer, one JPEG decoder and one cache of decoded pictures between calls, so
 * DrawImage must set the decoder's grey and speed options before any tile is drawn. Stream errors
 * travel as exceptions up to DrawImage, which ends that image only.
 */
#include "mapengine/images/KGeoImageRenderer.h"

#include "appframework/control/KProcessGate.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/text/KCGeometry.h"
#include "platform/graphics/Canvas.h"

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace {

constexpr int32_t MessageLoadingImages = 501;
// An image at most this wide on screen is drawn from an overview.
constexpr int32_t OverviewMaxWidth = 400;
// Only the starting value: DrawTile replaces it with the header's colour for each overview.
constexpr TColor WorkTransparentColor = clFuchsia;

// Reads 16 bytes without a length check; the caller must have made sure they are there.
TKMapRect LoadMapRect(const uint8_t* P)
{
    return {MapUnit(LoadLE32(P)), MapUnit(LoadLE32(P + 4)), MapUnit(LoadLE32(P + 8)),
            MapUnit(LoadLE32(P + 12))};
}

// Widens before multiplying: 100000 x 100000 pixels is 10^10, which 32 bits cannot hold.
int64_t PixelArea(const TRect& R)
{
    return R.IsEmpty() ? 0 : int64_t(R.Width()) * R.Height();
}

// Trunc of a real, saturated into 32 bits so that absurd bounds cannot overflow.
int32_t TruncSaturated(double V)
{
    // Only NaN differs from itself. It would pass through the clamp unchanged, and converting it
    // to an integer is undefined.
    if (!(V == V))
        return 0;
    // The clamp must come before the conversion, which is undefined for values out of range. The
    // conversion drops the fraction towards zero, so -3.7 becomes -3.
    return int32_t(std::clamp(V, -2147483648.0, 2147483647.0));
}

int32_t AddSaturated(int64_t A, int64_t B)
{
    return int32_t(std::clamp<int64_t>(A + B, INT32_MIN, INT32_MAX));
}

// A picture of 200 x 100 on a screen of 800 x 600 gives 20000 / 480000, about 0.042. An empty
// screen gives 0 instead of a division by zero.
double CoveredFraction(int64_t Area, const TRect& ScreenRect)
{
    const int64_t Screen = PixelArea(ScreenRect);
    return Screen > 0 ? double(Area) / double(Screen) : 0.0;
}

// Without a process gate the message is dropped and drawing goes on.
void GateMessage(void* Sender, int32_t Id)
{
    if (TKProcessGate* Gate = TKProcessGate::AccessInstance(0))
        Gate->NotifyMessage(Sender, Id, 0, -0.01);
}

void GateProgress(void* Sender, double Fraction)
{
    if (TKProcessGate* Gate = TKProcessGate::AccessInstance(0))
        Gate->NotifyProgress(Sender, Fraction);
}

} // namespace

// The records lie first, 20 bytes each, and block offsets count from their end: with two records,
// block offset 0 is directory byte 40. A block is a 16-bit level count, 12 bytes per level, then
// the offset tables, whose own offsets count from the end of the level entries.
bool ReadGeoTile(const std::vector<uint8_t>& Directory, int32_t TileCount, int32_t Index,
                 TKGeoTile& Tile)
{
    // Callers reuse one tile for the whole walk, so levels of the previous tile must go first.
    // After a false answer Bounds may already be filled in and should not be used.
    Tile = {};
    if (Index < 0 || Index >= TileCount)
        return false;
    const uint64_t DirSize = Directory.size();
    const uint64_t Records = uint64_t(TileCount) * GeoImageTileRecordSize;
    if (Records > DirSize)
        return false;
    const uint8_t* Rec = Directory.data() + size_t(Index) * GeoImageTileRecordSize;
    Tile.Bounds = LoadMapRect(Rec);
    const int32_t BlockOffset = int32_t(LoadLE32(Rec + 16));
    // The sum is made in 64 bits, where it cannot wrap. The 2 covers the level count read just
    // below.
    if (BlockOffset < 0 || Records + uint64_t(BlockOffset) + 2 > DirSize)
        return false;
    const uint64_t Block = Records + uint64_t(BlockOffset);
    const uint16_t N = LoadLE16(Directory.data() + Block);
    const uint64_t TablesStart = Block + 2 + uint64_t(N) * GeoImageLevelEntrySize;
    if (TablesStart > DirSize)
        return false;
    Tile.Levels.resize(N);
    for (uint16_t V = 0; V < N; ++V) {
        const uint8_t* E = Directory.data() + Block + 2 + size_t(V) * GeoImageLevelEntrySize;
        TKGeoLevel& L = Tile.Levels[V];
        L.Width = LoadLE16(E);
        L.Rows = LoadLE16(E + 4);
        L.Columns = LoadLE16(E + 6);
        // Only the magnitude of the stored offset counts. Widening to 64 bits first lets even the
        // lowest 32-bit value be negated.
        const int64_t TableOffset = std::llabs(int64_t(int32_t(LoadLE32(E + 8))));
        L.Table = size_t(TablesStart + uint64_t(TableOffset));
        // One entry more than there are sub-tiles, because each stream ends where the next entry
        // says the following one starts.
        const uint64_t Entries = uint64_t(L.Rows) * L.Columns + 1;
        // An unusable level stays in the list with its flag off, and ChooseGeoLevel passes over
        // it. The division is a whole-number one: 3 pixels in 4 columns give 0 and rule the level
        // out, which keeps column widths above 0 later.
        L.Usable = L.Rows > 0 && L.Columns > 0 && L.Width / L.Columns > 0 &&
                   TablesStart + uint64_t(TableOffset) + 4 * Entries <= DirSize;
    }
    return true;
}

bool GeoSubTileStream(const std::vector<uint8_t>& Directory, const TKGeoLevel& Level,
                      int32_t Column, int32_t Row, uint64_t DataSize, int32_t& Offset,
                      int32_t& Size)
{
    Offset = 0;
    Size = 0;
    if (!Level.Usable || Column < 1 || Column > Level.Columns || Row < 1 || Row > Level.Rows)
        return false;
    // The table runs down each column before moving to the next. With 3 rows, column 2, row 1 is
    // entry 3.
    const size_t K = size_t(Column - 1) * Level.Rows + size_t(Row - 1);
    const uint8_t* E = Directory.data() + Level.Table + 4 * K;
    const int32_t Start = int32_t(LoadLE32(E));
    // For the last sub-tile this reads the extra closing entry, which ReadGeoTile counted when it
    // checked the table.
    const int32_t End = int32_t(LoadLE32(E + 4));
    // Equal start and end pass, giving a stream of size 0. The negative test on Start must precede
    // the unsigned comparison; End is then not negative either.
    if (Start < 0 || End < Start || uint64_t(End) > DataSize)
        return false;
    Offset = Start;
    Size = End - Start;
    return true;
}

// Map y grows upwards and screen y downwards, hence the swapped subtraction for Top. With
// ViewRect.Left 900, Scale 0.5 and ScreenRect.Left 10, a map Left of 1000 lands on pixel 60.
TRect GeoScreenRect(const TKMapRect& R, const TRect& ScreenRect, const TKMapRect& ViewRect,
                    double Scale)
{
    TRect S;
    S.Left =
        AddSaturated(TruncSaturated((double(R.Left) - ViewRect.Left) * Scale), ScreenRect.Left);
    S.Top = AddSaturated(TruncSaturated((double(ViewRect.Top) - R.Top) * Scale), ScreenRect.Top);
    // Adding 0.5 before rounding takes any fraction up: a width of 150.2 becomes 151. Together
    // with the truncated left edge this keeps rectangles that share a map edge from leaving a gap
    // on screen.
    S.Right = AddSaturated(RoundHalfEven((double(R.Right) - R.Left) * Scale + 0.5), S.Left);
    S.Bottom = AddSaturated(RoundHalfEven((double(R.Top) - R.Bottom) * Scale + 0.5), S.Top);
    return S;
}

// Relies on overviews stored from wide to narrow. With widths 400, 200 and 100, an image 150
// pixels wide passes 200 and stops before 100, so it gets overview 1.
int32_t ChooseGeoOverview(const TKGeoImageHeader& Header, int32_t OnScreenWidth)
{
    // The count is limited to the size of the Overviews array, whatever the header says.
    const int32_t G = std::min<int32_t>(Header.OverviewCount, GeoImageMaxOverviews);
    if (G <= 0 || OnScreenWidth > OverviewMaxWidth)
        return -1;
    int32_t K = 0;
    while (K + 1 < G && OnScreenWidth < Header.Overviews[size_t(K + 1)].Width)
        ++K;
    return K;
}

// Relies on levels stored from wide to narrow. With widths 2000, 1000 and 500, a tile 700 pixels
// wide on screen takes the 1000 level, because 700 already reaches 500. At 2500 pixels the first
// level is kept and enlarged.
int32_t ChooseGeoLevel(const TKGeoTile& Tile, int32_t OnScreenWidth)
{
    int32_t K = -1;
    for (size_t V = 0; V < Tile.Levels.size(); ++V) {
        if (!Tile.Levels[V].Usable)
            continue;
        if (K >= 0 && OnScreenWidth >= Tile.Levels[V].Width)
            break;
        K = int32_t(V);
    }
    return K;
}

// Each limit is the percentage that the smaller decoding still delivers: an eighth is 12.5, a
// quarter 25, a half 50. At M = 30 a quarter would have to be enlarged, so the half is decoded and
// shrunk.
TJPEGScale ChooseGeoDecodingScale(int32_t M)
{
    if (M < 13)
        return jsEighth;
    if (M < 25)
        return jsQuarter;
    if (M < 50)
        return jsHalf;
    return jsFullSize;
}

// The last column takes the remainder: 1000 pixels in 3 columns are 333, 333 and 334.
int32_t GeoColumnPixelWidth(int32_t LevelWidth, int32_t Columns, int32_t Column)
{
    if (Columns <= 0)
        return 0;
    const int32_t Each = LevelWidth / Columns;
    return Column == Columns ? LevelWidth - (Columns - 1) * Each : Each;
}

// Columns and Rows must be above 0, which a usable level guarantees. The last column and row end
// on the tile's own edge, so rounding cannot shorten the tile.
TKMapRect GeoSubTileRect(const TKMapRect& Tile, int32_t Columns, int32_t Rows, int32_t Column,
                         int32_t Row)
{
    const double W = (double(Tile.Right) - Tile.Left) / Columns;
    const double H = (double(Tile.Top) - Tile.Bottom) / Rows;
    TKMapRect R;
    R.Left = RoundHalfEven(Tile.Left + (Column - 1) * W);
    R.Top = RoundHalfEven(Tile.Top - (Row - 1) * H);
    R.Right = Column == Columns ? Tile.Right : RoundHalfEven(R.Left + W);
    R.Bottom = Row == Rows ? Tile.Bottom : RoundHalfEven(R.Top - H);
    return R;
}

// Four parts of 100 pixels from 0, seen through 150 to 250, give parts 2 to 3. The answer holds at
// least one part even when none is visible; DrawTile then finds nothing to draw and answers 0.
void GeoVisibleRange(int32_t Start, int32_t Length, int32_t Count, int32_t Lo, int32_t Hi,
                     int32_t& First, int32_t& Last)
{
    First = 1;
    Last = 1;
    if (Count <= 1)
        return;
    const double U = double(Length) / Count;
    while (First < Count && Start + First * U < Lo)
        ++First;
    Last = First;
    while (Last < Count && Start + Last * U < Hi)
        ++Last;
}

// TKGeoImageFile

std::string TKGeoImageFile::Open(const std::string& FileName, int32_t DirectorySize)
{
    if (!FReader.Open(FileName))
        return "cannot open " + FileName;
    FDataStart = uint64_t(GeoImageDirectoryStart) + uint64_t(std::max(0, DirectorySize));
    std::error_code E;
    const auto Changed = std::filesystem::last_write_time(FileName, E);
    // Size and change time are part of the identity so that a file replaced under the same name
    // does not get pictures decoded from its predecessor. If the time cannot be read, 0 stands in
    // and only name and size tell files apart.
    FIdentity = FileName + '\n' + std::to_string(FReader.Size()) + '\n' +
                std::to_string(E ? 0 : Changed.time_since_epoch().count());
    return {};
}

uint64_t TKGeoImageFile::DataSize() const
{
    // The comparison guards the unsigned subtraction, which would wrap for a file that ends inside
    // its directory.
    return FReader.Size() > FDataStart ? FReader.Size() - FDataStart : 0;
}

std::string TKGeoImageFile::ReadData(int32_t Offset, int32_t Size, std::vector<uint8_t>& Buffer)
{
    // Negative values are refused before the casts, which would turn them into huge ones.
    if (Offset < 0 || Size < 0 || uint64_t(Offset) + uint64_t(Size) > DataSize())
        return "a stream of " + std::to_string(Size) + " bytes at " + std::to_string(Offset) +
               " lies outside the data area";
    Buffer.resize(size_t(Size));
    if (!FReader.ReadExact(FDataStart + uint64_t(Offset), Buffer.data(), Buffer.size()))
        return "cannot read " + std::to_string(Size) + " bytes at " + std::to_string(Offset);
    return {};
}

// TKGeoTileCache

size_t TKGeoTileCache::THash::operator()(const TKey& K) const
{
    size_t H = std::hash<std::string>()(K.File);
    for (const int32_t V : {K.Offset, K.Size, K.Decoding})
        H = H * 1000003u ^ std::hash<int32_t>()(V);
    return H;
}

// A hit counts as a use and moves the entry to the back of the dropping order. The pointer holds
// until that entry is dropped, replaced or cleared.
const QImage* TKGeoTileCache::Find(const TKey& Key)
{
    const auto It = FEntries.find(Key);
    if (It == FEntries.end())
        return nullptr;
    It->second.LastUse = ++FUses;
    return &It->second.Image;
}

namespace {

size_t BytesOf(const QImage& Image)
{
    return size_t(std::max<qsizetype>(0, Image.sizeInBytes()));
}

} // namespace

size_t TKGeoTileCache::TEntry::Bytes() const
{
    return BytesOf(Image) + BytesOf(Scaled);
}

// Looks through all entries for the lowest LastUse on each round. When nothing but Spared is left
// it gives up, so a single picture larger than the budget is still kept and the total may exceed
// the budget.
void TKGeoTileCache::MakeRoom(size_t Incoming, const TEntry* Spared)
{
    while (FBytes + Incoming > FBudget) {
        auto Oldest = FEntries.end();
        for (auto It = FEntries.begin(); It != FEntries.end(); ++It)
            if (&It->second != Spared &&
                (Oldest == FEntries.end() || It->second.LastUse < Oldest->second.LastUse))
                Oldest = It;
        if (Oldest == FEntries.end())
            return;
        FBytes -= Oldest->second.Bytes();
        FEntries.erase(Oldest);
    }
}

const QImage& TKGeoTileCache::Keep(const TKey& Key, const QImage& Image)
{
    // Room is made before the entry exists, so the new picture cannot be chosen for dropping.
    MakeRoom(BytesOf(Image), nullptr);
    TEntry& E = FEntries[Key];
    // Takes off what an earlier picture under this key was counted for; a new entry counts 0.
    FBytes -= E.Bytes();
    E = TEntry{Image, QImage(), QRect(), ++FUses};
    FBytes += E.Bytes();
    return E.Image;
}

// Each entry holds one scaled copy, so asking for another part or size replaces it.
const QImage* TKGeoTileCache::Scaled(const TKey& Key, const QRect& Part, const QSize& Size)
{
    const auto It = FEntries.find(Key);
    if (It == FEntries.end())
        return nullptr;
    TEntry& E = It->second;
    E.LastUse = ++FUses;
    if (E.ScaledPart != Part || E.Scaled.size() != Size) {
        // The old copy is released and uncounted before room is made; otherwise other entries
        // could be dropped for bytes about to be freed.
        FBytes -= BytesOf(E.Scaled);
        E.Scaled = QImage();
        // Four bytes per pixel, as Format_RGB32 needs: 256 x 256 takes 262144. E is spared because
        // it is still in use here, and dropping it would leave the reference dangling.
        MakeRoom(size_t(Size.width()) * size_t(Size.height()) * 4, &E);
        // Drawn as the screen would draw it, so the copy puts the very same pixels.
        E.Scaled = QImage(Size, QImage::Format_RGB32);
        QPainter P(&E.Scaled);
        // Overwrites instead of blending, since the new image starts with undefined pixels.
        P.setCompositionMode(QPainter::CompositionMode_Source);
        P.drawImage(QRect(QPoint(0, 0), Size), E.Image, Part);
        P.end();
        E.ScaledPart = Part;
        FBytes += BytesOf(E.Scaled);
    }
    return &E.Scaled;
}

void TKGeoTileCache::Clear()
{
    FEntries.clear();
    FBytes = 0;
}

// TKGeoImageRenderer

TKGeoImageRenderer::TKGeoImageRenderer()
{
    FJpeg.Grayscale = false;
    FJpeg.Performance = jpBestSpeed;
    FJpeg.ProgressiveDisplay = false;
    FTransparent.Transparent = true;
    FTransparent.TransparentColor = WorkTransparentColor;
}

double TKGeoImageRenderer::DrawImage(TKGeoImage* Image, bool Force, TCanvas& Canvas,
                                     const TRect& ScreenRect, const TKMapRect& ViewRect,
                                     double Scale, double Covered,
                                     const TKMissingFileCallback& Callback)
{
    // Must come first: the header and directory used below are only filled once the image is
    // loaded.
    if (!Image || !Image->EnsureLoaded(Force, Callback))
        return Covered;
    const TKGeoImageHeader& H = Image->GetHeader();
    if (!MapRectsOverlap(H.Bounds, ViewRect))
        return Covered;
    GateMessage(this, MessageLoadingImages);
    // Both settings go into the cache key in DrawTile, so switching either one decodes afresh
    // instead of reusing a picture made the other way.
    FJpeg.Performance = Image->GetOptimizeForSpeed() ? jpBestSpeed : jpBestQuality;
    FJpeg.Grayscale = Image->GetGrayScale();
    TKGeoImageFile File;
    if (!File.Open(Image->GetSourceFile(), H.DirectorySize).empty())
        return Covered;
    const TKGeoDrawTarget Target{&Canvas, ScreenRect, ViewRect, Scale};
    try {
        // The width of the whole image, not of its visible part, decides: 10000 map units at Scale
        // 0.03 are 300 pixels and use an overview, at 0.05 they are 500 and use the tiles.
        const int32_t W = RoundHalfEven(double(MapRectWidth(H.Bounds)) * Scale);
        const int32_t G = ChooseGeoOverview(H, W);
        if (G >= 0) {
            const TKGeoOverview& O = H.Overviews[size_t(G)];
            Covered += DrawTile(Target, File, O.Offset, O.Size, H.Bounds, O.Width, true,
                                H.TransparentColor);
        } else {
            // Covered goes in by reference so that what was added before an exception survives it.
            DrawTiles(*Image, Target, File, Covered);
        }
    } catch (const std::exception&) {
        // A damaged stream ends this image; what was drawn of it stays.
    }
    return Covered;
}

void TKGeoImageRenderer::DrawTiles(TKGeoImage& Image, const TKGeoDrawTarget& Target,
                                   TKGeoImageFile& File, double& Covered)
{
    const TKGeoImageHeader& H = Image.GetHeader();
    const std::vector<uint8_t>& Dir = Image.GetDirectory();
    const TRect& SR = Target.ScreenRect;
    TKGeoTile Tile;
    for (int32_t T = 0; T < H.TileCount; ++T) {
        // A tile whose record cannot be read is passed over and the walk goes on, unlike a bad
        // stream range below, which ends the image.
        if (!ReadGeoTile(Dir, H.TileCount, T, Tile) ||
            !MapRectsOverlap(Tile.Bounds, Target.ViewRect))
            continue;
        const TRect S = GeoScreenRect(Tile.Bounds, SR, Target.ViewRect, Target.Scale);
        const int32_t V = ChooseGeoLevel(Tile, S.Width());
        if (V < 0)
            continue;
        const TKGeoLevel& L = Tile.Levels[size_t(V)];
        int32_t C0, C1, R0, R1;
        GeoVisibleRange(S.Left, S.Width(), L.Columns, SR.Left, SR.Right, C0, C1);
        GeoVisibleRange(S.Top, S.Height(), L.Rows, SR.Top, SR.Bottom, R0, R1);
        for (int32_t I = C0; I <= C1; ++I)
            for (int32_t J = R0; J <= R1; ++J) {
                int32_t Offset, Size;
                if (!GeoSubTileStream(Dir, L, I, J, File.DataSize(), Offset, Size))
                    throw std::runtime_error("sub-tile stream outside the data area");
                const TKMapRect Sub = GeoSubTileRect(Tile.Bounds, L.Columns, L.Rows, I, J);
                Covered += DrawTile(Target, File, Offset, Size, Sub,
                                    GeoColumnPixelWidth(L.Width, L.Columns, I), false, 0);
                GateProgress(this, Covered);
            }
    }
}

// Coverage is that of the destination rectangle, clipped to the screen. A sub-tile is looked up in
// the cache first; an overview is read and decoded on each call.
double TKGeoImageRenderer::DrawTile(const TKGeoDrawTarget& Target, TKGeoImageFile& File,
                                    int32_t Offset, int32_t Size, const TKMapRect& Rect,
                                    int32_t PixelWidth, bool IsOverview, TColor TransparentColor)
{
    const TRect& SR = Target.ScreenRect;
    const TRect R = GeoScreenRect(Rect, SR, Target.ViewRect, Target.Scale);
    int32_t W, H;
    const QImage* Picture = nullptr;
    TKGeoTileCache::TKey Key;
    bool Fresh = false;
    if (IsOverview) {
        if (std::string E = File.ReadData(Offset, Size, FStream); !E.empty())
            throw std::runtime_error(E);
        if (std::string E = FTransparent.LoadFromBytes(FStream.data(), FStream.size()); !E.empty())
            throw std::runtime_error(E);
        FTransparent.TransparentColor = TransparentColor;
        FTransparent.Transparent = true;
        W = FTransparent.Width();
        H = FTransparent.Height();
    } else {
        if (PixelWidth <= 0)
            throw std::runtime_error("sub-tile of no pixels");
        // A sub-tile 400 pixels wide shown on 100 gives M = 25, which selects the half scale: 200
        // pixels are decoded and then shrunk to 100.
        const int32_t M = RoundHalfEven(double(R.Width()) / PixelWidth * 100);
        const TJPEGScale JpegScale = ChooseGeoDecodingScale(M);
        // The scale takes the low four bits, grey bit 4 and speed the bits from 5 up, so
        // differently decoded pictures of one stream have separate entries.
        Key = {File.Identity(), Offset, Size,
               int32_t(JpegScale) | int32_t(FJpeg.Grayscale) << 4 |
                   int32_t(FJpeg.Performance) << 5};
        Picture = FDecoded.Find(Key);
        if (!Picture) {
            if (std::string E = File.ReadData(Offset, Size, FStream); !E.empty())
                throw std::runtime_error(E);
            FJpeg.Scale = JpegScale;
            if (std::string E = FJpeg.LoadFromBytes(FStream.data(), FStream.size()); !E.empty())
                throw std::runtime_error(E);
            // Points into the cache, not at the decoder, so clearing the decoder leaves the
            // picture intact.
            Picture = &FDecoded.Keep(Key, FJpeg.Image());
            // The kept picture's only owner, so the next decoding writes a picture of its own.
            FJpeg.Clear();
            Fresh = true;
        }
        // The size as decoded, which may be a fraction of the stored one. The clipping below works
        // in proportions, so it fits either.
        W = Picture->width();
        H = Picture->height();
    }
    // Also protects the divisions by the width and height of R further down.
    if (R.IsEmpty() || W <= 0 || H <= 0)
        return 0;
    TCanvas& Canvas = *Target.Canvas;
    // A picture just decoded is scaled onto the screen; one drawn before keeps its scaled copy,
    // which a repaint at the same place only copies.
    const auto Put = [&](const TRect& Dest, const TRect& Part) {
        // The scaled copy is thus first made on the second drawing, sparing its memory for
        // pictures shown only once.
        if (Fresh)
            Canvas.StretchDrawImage(Dest, *Picture, Part);
        else
            Canvas.DrawImage(
                Dest.Left, Dest.Top,
                *FDecoded.Scaled(Key, QRect(Part.Left, Part.Top, Part.Width(), Part.Height()),
                                 QSize(Dest.Width(), Dest.Height())));
    };
    if (R.Left >= SR.Left && R.Top >= SR.Top && R.Right <= SR.Right && R.Bottom <= SR.Bottom) {
        if (IsOverview)
            Canvas.StretchDraw(R, FTransparent);
        else
            Put(R, TRect(0, 0, W, H));
        return CoveredFraction(PixelArea(R), SR);
    }
    // Only the visible part Q is drawn, scaled from the matching part of the picture.
    const TRect Q(std::clamp(R.Left, SR.Left, SR.Right), std::clamp(R.Top, SR.Top, SR.Bottom),
                  std::clamp(R.Right, SR.Left, SR.Right), std::clamp(R.Bottom, SR.Top, SR.Bottom));
    if (Q.IsEmpty())
        return 0;
    // With R from -50 to 150 and the screen starting at 0, Q is 150 of 200 pixels: FX is 0.75 and
    // OX 0.25. A picture 100 pixels wide then gives X = 25 and a part from 25 to 100.
    const double FX = double(Q.Width()) / R.Width();
    const double FY = double(Q.Height()) / R.Height();
    const double OX = double(Q.Left - R.Left) / R.Width();
    const double OY = double(Q.Top - R.Top) / R.Height();
    // The matching part of the picture, kept inside it: rounding both its corner and its size
    // up may otherwise reach one pixel past the picture's edge.
    const int32_t X = std::min(RoundHalfEven(W * OX), W - 1);
    const int32_t Y = std::min(RoundHalfEven(H * OY), H - 1);
    // At least one pixel is taken in each direction, since a narrow strip of a strongly enlarged
    // picture may round to none.
    const TRect Part(X, Y, std::min(W, X + std::max(1, RoundHalfEven(W * FX))),
                     std::min(H, Y + std::max(1, RoundHalfEven(H * FY))));
    if (IsOverview)
        Canvas.StretchDrawImage(Q, FTransparent.DrawingImage(), Part);
    else
        Put(Q, Part);
    return CoveredFraction(PixelArea(Q), SR);
}
