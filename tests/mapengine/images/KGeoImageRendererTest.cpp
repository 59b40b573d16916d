/*
 * Checks how geo-referenced images become pixels, from single choice functions up to whole
 * drawings. The first tests feed tables of numbers to the functions that pick an overview, a
 * level, a decoding scale and the visible sub-tiles. The directory tests then read tiles and
 * stream ranges from bytes made by the fixture writer, whole and damaged. The drawing tests write
 * such bytes to a temporary file, put an image on it into a tree and draw the tree into a bitmap,
 * whose pixels and covered fraction are compared. Decoded pictures outlive a draw, so several
 * tests paint more than once on purpose.
 */
#include "mapengine/images/KGeoImageRenderer.h"

#include "appframework/control/KProcessGate.h"
#include "itemframework/records/BufCodec.h"
#include "tests/mapengine/GeoImageFixture.h"

#include <QImage>

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

using namespace geoimagetest;

namespace {

TEST(GeoImageChoices, OverviewByOnScreenWidth)
{
    // The smallest overview strictly wider than the image on the screen wins: at 119 pixels the
    // one of 120 serves, at 120 the one of 300 is taken. From 300 to 400 pixels the widest is
    // still used though it is no longer wider, and from 401 on the answer is -1.
    TKGeoImageHeader H;
    H.OverviewCount = 3;
    H.Overviews[0].Width = 300;
    H.Overviews[1].Width = 120;
    H.Overviews[2].Width = 40;
    struct Row {
        int32_t W, Want;
    };
    for (const Row& R : {Row{401, -1}, Row{400, 0}, Row{300, 0}, Row{200, 0}, Row{120, 0},
                         Row{119, 1}, Row{40, 1}, Row{39, 2}, Row{1, 2}})
        EXPECT_EQ(ChooseGeoOverview(H, R.W), R.Want) << R.W;
    // The widths set above are still in the header, but with a count of 0 they must not be looked
    // at; 10 pixels would otherwise get index 2.
    H.OverviewCount = 0;
    EXPECT_EQ(ChooseGeoOverview(H, 10), -1);
}

TEST(GeoImageChoices, LevelByOnScreenWidth)
{
    // Levels follow the same strict rule as overviews but have no upper limit: 199 pixels take the
    // level of 200, 200 take the one of 400, and 1000 still take level 0, the widest there is.
    TKGeoTile T;
    for (uint16_t W : {400, 200, 50})
        T.Levels.push_back({W, 1, 1, 0, true});
    struct Row {
        int32_t W, Want;
    };
    for (const Row& R : {Row{1000, 0}, Row{400, 0}, Row{201, 0}, Row{200, 0}, Row{199, 1},
                         Row{50, 1}, Row{49, 2}, Row{1, 2}})
        EXPECT_EQ(ChooseGeoLevel(T, R.W), R.Want) << R.W;
    // Unusable levels are passed over; a tile with none is not drawn.
    T.Levels[1].Usable = false;
    // Level 1 would serve 100 pixels. With it out, the choice goes to the wider level 0 and not to
    // level 2, whose 50 pixels would have to be stretched.
    EXPECT_EQ(ChooseGeoLevel(T, 100), 0);
    EXPECT_EQ(ChooseGeoLevel(T, 30), 2);
    // With only the 50-pixel level left it is taken even for 1000 pixels: a coarse picture is
    // better than none.
    T.Levels[0].Usable = false;
    EXPECT_EQ(ChooseGeoLevel(T, 1000), 2);
    T.Levels[2].Usable = false;
    EXPECT_EQ(ChooseGeoLevel(T, 100), -1);
}

TEST(GeoImageChoices, DecodingScale)
{
    struct Row {
        int32_t M;
        TJPEGScale Want;
    };
    // The steps come at 13, 25 and 50. A value that reaches a step already gets the larger scale,
    // so 24 decodes at a quarter and 25 at a half.
    for (const Row& R :
         {Row{0, jsEighth}, Row{12, jsEighth}, Row{13, jsQuarter}, Row{24, jsQuarter},
          Row{25, jsHalf}, Row{49, jsHalf}, Row{50, jsFullSize}, Row{400, jsFullSize}})
        EXPECT_EQ(ChooseGeoDecodingScale(R.M), R.Want) << R.M;
}

TEST(GeoImageChoices, SubTileGeometry)
{
    // 1003 x 700 map units in 3 columns and 2 rows; the last column takes the remainder.
    const TKMapRect Tile{100, 800, 1103, 100};
    // Columns and rows count from 1, and row 1 is the upper one, where the map value is larger:
    // 800 down to 450. Of 1003 units each column gets 1003 / 3 = 334, so the first two span 100 to
    // 434 and 434 to 768, while the last ends on the tile's own right edge at 1103.
    struct Row {
        int32_t I, J;
        TKMapRect Want;
    };
    for (const Row& R : {Row{1, 1, {100, 800, 434, 450}}, Row{2, 1, {434, 800, 768, 450}},
                         Row{3, 1, {769, 800, 1103, 450}}, Row{1, 2, {100, 450, 434, 100}},
                         Row{3, 2, {769, 450, 1103, 100}}})
        EXPECT_EQ(GeoSubTileRect(Tile, 3, 2, R.I, R.J), R.Want) << R.I << "," << R.J;
    // 100 / 3 is 33, so the first two columns get 33 pixels and the last 100 - 2 * 33 = 34. The
    // widths have to add up to the whole, or pixels at the right would be lost.
    EXPECT_EQ(GeoColumnPixelWidth(100, 3, 1), 33);
    EXPECT_EQ(GeoColumnPixelWidth(100, 3, 2), 33);
    EXPECT_EQ(GeoColumnPixelWidth(100, 3, 3), 34);
    EXPECT_EQ(GeoColumnPixelWidth(7, 1, 1), 7);
}

TEST(GeoImageChoices, VisibleRanges)
{
    struct Row {
        int32_t Start, Length, Count, Lo, Hi, First, Last;
    };
    // The two screen edges are treated differently. A part that ends exactly on Lo counts, as in
    // the third row, where part 2 spans -100 to 0. A part that begins exactly on Hi does not: in
    // the fourth row part 2 begins at 400 and is left out.
    for (const Row& R : {
             Row{0, 400, 4, 0, 400, 1, 4},      // all on screen
             Row{-250, 400, 4, 0, 400, 3, 4},   // the first two left of the screen
             Row{-200, 400, 4, 0, 400, 2, 4},   // an edge on the screen's edge counts
             Row{300, 400, 4, 0, 400, 1, 1},    // only the first reaches the screen
             Row{-100, 1000, 10, 0, 300, 1, 4}, // wider than the screen on both sides
             Row{-5000, 400, 4, 0, 400, 4, 4},  // far off: the last, at most Count
             Row{50, 30, 1, 0, 10, 1, 1},       // one part is always that one
         }) {
        // Parts count from 1, so a 0 left in F or L would show that the output was not filled in.
        int32_t F = 0, L = 0;
        GeoVisibleRange(R.Start, R.Length, R.Count, R.Lo, R.Hi, F, L);
        EXPECT_EQ(F, R.First) << R.Start << " " << R.Length;
        EXPECT_EQ(L, R.Last) << R.Start << " " << R.Length;
    }
}

TEST(GeoImageChoices, ScreenRectangles)
{
    const TRect SR(10, 20, 410, 220);
    // Map values grow upwards and pixels downwards, so heights are measured down from the view's
    // top. In the first check 800 units right of the view's left give 800 * 0.25 = 200 pixels,
    // which the screen's own left of 10 moves to 210.
    const TKMapRect View{1000, 5000, 2600, 4200};
    EXPECT_EQ(GeoScreenRect({1000, 5000, 1800, 4200}, SR, View, 0.25), TRect(10, 20, 210, 220));
    // Left and top truncate toward zero; sides round up from half.
    EXPECT_EQ(GeoScreenRect({997, 5003, 1003, 4999}, SR, View, 0.5), TRect(9, 19, 13, 21));
    // Absurd bounds saturate instead of overflowing.
    const TRect Far = GeoScreenRect({INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN}, SR, View, 1e6);
    // Only the order of the sides is checked, because a value that wrapped around could put the
    // right side before the left.
    EXPECT_LE(Far.Left, Far.Right);
}

// Reads a directory written by the writer and checks every offset of it.
TEST(GeoImageDirectory, TilesAndStreamsOfAWrittenFile)
{
    TCMIFixture F = StandardFixture();
    F.NegativeTableOffsets = true;
    TCMILayout L;
    const std::vector<uint8_t> B = WriteCMIFixture(F, &L);
    // The directory follows a header of 96 bytes, and the offsets in it count from its own start.
    // The positions in the layout count from the start of the file, so 96 is added or taken off
    // wherever the two meet.
    const std::vector<uint8_t> Dir(B.begin() + 96, B.begin() + 96 + long(L.DirectorySize));
    const uint64_t DataSize = B.size() - L.DataStart;
    for (int32_t T = 0; T < 2; ++T) {
        TKGeoTile Tile;
        ASSERT_TRUE(ReadGeoTile(Dir, 2, T, Tile));
        EXPECT_EQ(Tile.Bounds, F.Tiles[size_t(T)].Bounds);
        ASSERT_EQ(Tile.Levels.size(), 3u);
        for (size_t V = 0; V < 3; ++V) {
            const TKGeoLevel& Lv = Tile.Levels[V];
            EXPECT_TRUE(Lv.Usable);
            EXPECT_EQ(Lv.Width, F.Tiles[0].Levels[V].Width);
            EXPECT_EQ(96 + Lv.Table, L.OffsetTables[size_t(T)][V]);
            // Tiles count from 0, but the columns and rows of sub-tiles count from 1. The offset
            // answered for a stream counts from the data area, hence DataStart is added before the
            // bytes are looked at.
            for (int32_t I = 1; I <= Lv.Columns; ++I)
                for (int32_t J = 1; J <= Lv.Rows; ++J) {
                    int32_t Off, Size;
                    ASSERT_TRUE(GeoSubTileStream(Dir, Lv, I, J, DataSize, Off, Size));
                    // Each stream is a whole JPEG: start and end markers.
                    const uint8_t* S = B.data() + L.DataStart + Off;
                    EXPECT_EQ(S[0], 0xFF);
                    EXPECT_EQ(S[1], 0xD8);
                    EXPECT_EQ(S[Size - 2], 0xFF);
                    EXPECT_EQ(S[Size - 1], 0xD9);
                }
        }
    }
    TKGeoTile Tile;
    // With a tile count of 2 the index 2 is the first one past the end.
    EXPECT_FALSE(ReadGeoTile(Dir, 2, 2, Tile));
}

TEST(GeoImageDirectory, DamagedEntriesAreUnusable)
{
    TCMILayout L;
    const std::vector<uint8_t> B = WriteCMIFixture(StandardFixture(), &L);
    // Hands out a fresh copy each time, so that the damage of one case cannot cause or hide a
    // failure in the next.
    auto Dir = [&] {
        return std::vector<uint8_t>(B.begin() + 96, B.begin() + 96 + long(L.DirectorySize));
    };
    auto At = [&](size_t FileOffset) { return FileOffset - 96; };
    TKGeoTile Tile;
    {
        std::vector<uint8_t> D = Dir();
        // The offset of a tile's block stands 16 bytes into its record. An offset equal to the
        // directory's size must fail just like a negative one, since no byte of a block could be
        // read there.
        StoreLE32(D.data() + At(L.TileRecords[0]) + 16, uint32_t(-4));
        EXPECT_FALSE(ReadGeoTile(D, 2, 0, Tile)) << "negative block offset";
        StoreLE32(D.data() + At(L.TileRecords[0]) + 16, uint32_t(D.size()));
        EXPECT_FALSE(ReadGeoTile(D, 2, 0, Tile)) << "block past the directory";
        EXPECT_TRUE(ReadGeoTile(D, 2, 1, Tile)) << "the other tile is unharmed";
    }
    {
        std::vector<uint8_t> D = Dir();
        // The block opens with a 16-bit level count. The entries of 60000 levels would run past
        // the directory, and then the whole tile is refused, not just a level.
        StoreLE16(D.data() + At(L.TileBlocks[0]), 60000);
        EXPECT_FALSE(ReadGeoTile(D, 2, 0, Tile)) << "level count past the directory";
    }
    struct Case {
        const char* What;
        size_t Field; // within the level entry
        uint32_t Value;
        bool Word;
    };
    // Damage inside one level entry costs only that level: the tile still reads and its next level
    // stays usable, so drawing can fall back on it. 500 columns are refused because a column would
    // be less than one pixel wide.
    for (const Case& C : {Case{"no rows", 4, 0, true}, Case{"no columns", 6, 0, true},
                          Case{"columns of no pixels", 6, 500, true},
                          Case{"table past the directory", 8, 0x7FFFFFF0, false}}) {
        std::vector<uint8_t> D = Dir();
        uint8_t* E = D.data() + At(L.LevelEntries[1][0]);
        if (C.Word)
            StoreLE16(E + C.Field, uint16_t(C.Value));
        else
            StoreLE32(E + C.Field, C.Value);
        ASSERT_TRUE(ReadGeoTile(D, 2, 1, Tile)) << C.What;
        EXPECT_FALSE(Tile.Levels[0].Usable) << C.What;
        EXPECT_TRUE(Tile.Levels[1].Usable) << C.What;
    }
    // Stream ranges: negative, backwards, past the data area.
    std::vector<uint8_t> D = Dir();
    ASSERT_TRUE(ReadGeoTile(D, 2, 0, Tile));
    const TKGeoLevel Lv = Tile.Levels[2];
    const uint64_t DataSize = B.size() - L.DataStart;
    int32_t Off, Size;
    ASSERT_TRUE(GeoSubTileStream(D, Lv, 1, 1, DataSize, Off, Size));
    // The first two 32-bit values of the table are the start and the end of sub-tile 1,1. A start
    // of 100 with an end of 50 would give a size of -50, and DataSize + 1 is only one byte too
    // far.
    for (auto [Start, End] :
         {std::pair{-1, 10}, std::pair{100, 50}, std::pair{0, int32_t(DataSize) + 1}}) {
        StoreLE32(D.data() + Lv.Table, uint32_t(Start));
        StoreLE32(D.data() + Lv.Table + 4, uint32_t(End));
        EXPECT_FALSE(GeoSubTileStream(D, Lv, 1, 1, DataSize, Off, Size)) << Start << " " << End;
    }
    EXPECT_FALSE(GeoSubTileStream(D, Lv, 2, 1, DataSize, Off, Size)) << "column out of range";
}

// Drawing a real file.
class GeoImageDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gate = TKProcessGate::Instance();
        // The handler holds the address of this fixture, so TearDown releases the gate while
        // Messages still exists.
        Gate->SetOnMessage([this](void*, int32_t Id, int32_t, int32_t) { Messages.push_back(Id); });
    }
    void TearDown() override { TKProcessGate::ReleaseInstance(); }

    // Writes the file and puts a shown image on it into the tree. After release() the image
    // belongs to the tree, so the pointer answered is good only while the image stays there. A new
    // image is hidden, hence SetShow, and the end scale of 100 keeps the scale limits out of the
    // way.
    TKGeoImage* AddImage(const TCMIFixture& F, const std::string& Name = "image.cmi")
    {
        EXPECT_EQ(WriteCMIFile(Dir.File(Name), F), "");
        auto* I =
            static_cast<TKGeoImage*>(TKGeoImage::ClassInfo.Create(Root.get(), -1, Name).release());
        Root->InsertChild(I, -1, true);
        I->SetSourceFile(Dir.File(Name));
        I->SetShow(true);
        I->SetEndShowScale(100);
        return I;
    }
    // Expects the draw to succeed, so tests of a failing draw call Root->Draw themselves. Covered
    // starts at -1, which cannot be a real fraction, to show an output left unset.
    double Draw(TBitmap& B, const TKMapRect& View, double Scale, TKGeoImage* Only = nullptr)
    {
        ClearScreen(B);
        double Covered = -1;
        EXPECT_TRUE(Root->Draw(0, B.Canvas(), TRect(0, 0, B.Width(), B.Height()), View, Scale,
                               Covered, nullptr, Only));
        return Covered;
    }

    // Members are destroyed in reverse order, so Root and its images go before the directory that
    // holds their files.
    TempDir Dir;
    std::unique_ptr<TKGeoImages> Root = NewItem<TKGeoImages>(nullptr, -1, "Images");
    TKProcessGate* Gate = nullptr;
    std::vector<int32_t> Messages;
};

TEST_F(GeoImageDrawTest, EachLevelPutsTheColoursWhereTheBoundsSay)
{
    // Overviews would get in the way here: at 0.2 and below the image is at most 320 pixels wide,
    // and ChooseGeoOverview would prefer one to any level.
    AddImage(StandardFixture(false));
    struct Row {
        double Scale;
        const char* What;
        int MinPixels;
    };
    // Each of the two tiles spans 800 map units, so over the rows it is 400, 160, 40 and 16 pixels
    // wide on the screen. That moves the choice from level to level and at last to a reduced
    // decoding.
    for (const Row& R : {Row{0.5, "level 1, full size", 6}, Row{0.2, "level 2", 6},
                         Row{0.05, "level 3", 6}, Row{0.02, "level 3 at 1/2", 3}}) {
        // The bitmap is 20 pixels wider and 10 higher than the image. The margin gives room for
        // the background probes and keeps the covered fraction below 1: in the first row 800 * 400
        // / (820 * 410), about 0.95.
        const int W = int(1600 * R.Scale), H = int(800 * R.Scale);
        TBitmap B(W + 20, H + 10);
        const double Covered = Draw(B, ImageBounds, R.Scale);
        ExpectCellsWhereBoundsSay(B, TRect(0, 0, W + 20, H + 10), ImageBounds, R.Scale, false,
                                  R.What, R.MinPixels);
        // Right of and below the image the screen is untouched.
        EXPECT_EQ(B.Canvas().Pixels(W + 15, 1), Background) << R.What;
        EXPECT_EQ(B.Canvas().Pixels(1, H + 6), Background) << R.What;
        EXPECT_NEAR(Covered, double(W) * H / ((W + 20) * (H + 10)), 0.02) << R.What;
    }
}

TEST_F(GeoImageDrawTest, SmallImageIsDrawnFromAnOverviewWithItsTransparentColour)
{
    AddImage(StandardFixture(true));
    // 1600 map units at 0.25 are exactly 400 pixels, the widest image still drawn from an
    // overview.
    TBitmap B(400, 200);
    const double Covered = Draw(B, ImageBounds, 0.25);
    ExpectCellsWhereBoundsSay(B, TRect(0, 0, 400, 200), ImageBounds, 0.25, true, "overview");
    // Pixels left out for the transparent colour do not lower the fraction, which goes by the area
    // of the image.
    EXPECT_DOUBLE_EQ(Covered, 1.0);
    // Partly off screen: cut, and the cut part keeps the transparent colour out.
    const TKMapRect Shifted{400, 800, 2000, 0};
    Draw(B, Shifted, 0.25);
    ExpectCellsWhereBoundsSay(B, TRect(0, 0, 400, 200), Shifted, 0.25, true, "cut overview");
    // The view begins 400 units further right, which moves the image 100 pixels to the left. Its
    // right edge falls at x 300, so x 350 lies beyond it.
    EXPECT_EQ(B.Canvas().Pixels(350, 100), Background);
    // The same image wider than 400 pixels is drawn from its tiles: magenta shows.
    TBitmap Big(402, 201);
    // 1600 * 0.2515 is 402.4 pixels, just past the limit of 400 for overviews.
    Draw(Big, ImageBounds, 0.2515);
    ExpectCellsWhereBoundsSay(Big, TRect(0, 0, 402, 201), ImageBounds, 0.2515, false, "tiles");
}

TEST_F(GeoImageDrawTest, SubTileHalfOutsideTheScreenCoversOnlyItsVisiblePart)
{
    AddImage(StandardFixture(false));
    // Sub-tiles are 200 pixels; the view starts 100 pixels into the first column.
    const TKMapRect View{200, 800, 1800, 0};
    // At 0.5 the view would be 800 pixels wide, but the screen has only 700 and so ends at map
    // value 1600, the image's right edge.
    TBitmap B(700, 400);
    // Decoded, then drawn again from the kept pictures, then from their scaled copies: the
    // very same pixels each time.
    QImage First;
    for (const char* Paint : {"first paint", "repaint", "third paint"}) {
        SCOPED_TRACE(Paint);
        const double Covered = Draw(B, View, 0.5);
        ExpectCellsWhereBoundsSay(B, TRect(0, 0, 700, 400), View, 0.5, false, "cut sub-tiles");
        // Column 1's second cell fills x 0..99 alone; with the whole sub-tile squeezed into the
        // visible part its first cell would show at x 25.
        EXPECT_TRUE(Near(B.Canvas().Pixels(25, 50), AsTColor(CellColour(1, 0))));
        // Cells are 100 pixels wide here and 100 pixels are cut off at the left, so x 25 and x 75
        // lie 125 and 175 pixels into the image, both in cell 1.
        EXPECT_TRUE(Near(B.Canvas().Pixels(75, 50), AsTColor(CellColour(1, 0))));
        EXPECT_DOUBLE_EQ(Covered, 1.0);
        // The image's right edge is the screen's.
        EXPECT_TRUE(Near(B.Canvas().Pixels(695, 50), AsTColor(CellColour(7, 0))));
        // First has to be a deep copy, because B is cleared and painted again in the next round.
        if (First.isNull())
            First = B.Image().copy();
        else
            EXPECT_TRUE(B.Image() == First);
    }
}

TEST_F(GeoImageDrawTest, GrayscaleImagesDecodeGrey)
{
    TKGeoImage* I = AddImage(StandardFixture(false));
    I->SetGrayScale(true);
    TBitmap B(800, 400);
    Draw(B, ImageBounds, 0.5);
    const TColor Red = B.Canvas().Pixels(50, 50); // cell 0,0 is red
    EXPECT_EQ(GetRValue(Red), GetGValue(Red));
    EXPECT_EQ(GetRValue(Red), GetBValue(Red));
    // Pure red has a brightness of about 0.299 * 255 = 76, so a value above 40 tells a real grey
    // from plain black.
    EXPECT_GT(GetRValue(Red), 40);
    // The first draw kept its grey pictures. Red can come back only if pictures decoded in another
    // way are not taken for these.
    I->SetGrayScale(false);
    I->SetOptimizeForSpeed(false);
    Draw(B, ImageBounds, 0.5);
    EXPECT_TRUE(Near(B.Canvas().Pixels(50, 50), clRed));
}

TEST_F(GeoImageDrawTest, OverlappingImagesCoverMoreThanTheScreen)
{
    AddImage(StandardFixture(false), "a.cmi");
    AddImage(StandardFixture(false), "b.cmi");
    TBitmap B(800, 400);
    // The fractions of the images are added up whether or not they overlap, so two full ones give
    // 2.0.
    EXPECT_DOUBLE_EQ(Draw(B, ImageBounds, 0.5), 2.0);
    // Message 501 while drawing, cleared after the walk.
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.front(), 501);
    EXPECT_EQ(Messages.back(), -1);
}

TEST_F(GeoImageDrawTest, DamagedTileEndsOnlyItsImage)
{
    TCMIFixture Bad = StandardFixture(false);
    // These indices count from 0, so the patch hits the first sub-tile of the second tile, at the
    // level used for scale 0.5. The stream keeps its length, so the offsets in the directory stay
    // right and the damage shows only in decoding.
    Bad.PatchStream = [](int T, int V, int C, int R, std::vector<uint8_t>& J) {
        if (T == 1 && V == 0 && C == 0 && R == 0)
            J.assign(J.size(), 0x33);
    };
    AddImage(Bad, "bad.cmi");
    TBitmap B(800, 400);
    // The helper expects the draw to answer true: a damaged image does not fail the draw while
    // something could be drawn.
    const double Covered = Draw(B, ImageBounds, 0.5);
    // Tile 1 drew (half the screen), tile 2 stopped at its first sub-tile.
    EXPECT_DOUBLE_EQ(Covered, 0.5);
    EXPECT_TRUE(Near(B.Canvas().Pixels(50, 50), AsTColor(CellColour(0, 0))));
    EXPECT_EQ(B.Canvas().Pixels(450, 50), Background);
    // A good image after it still draws.
    AddImage(StandardFixture(false), "good.cmi");
    // The damaged image gives 0.5 again and the good one 1.0. Being later in the tree, the good
    // one also fills the half left empty.
    EXPECT_DOUBLE_EQ(Draw(B, ImageBounds, 0.5), 1.5);
    EXPECT_TRUE(Near(B.Canvas().Pixels(450, 50), AsTColor(CellColour(4, 0))));
}

TEST_F(GeoImageDrawTest, ARepaintDrawsThePicturesKeptAndAChangedFileAnew)
{
    AddImage(StandardFixture(false));
    const std::filesystem::path File = Dir.File("image.cmi");
    TBitmap B(800, 400);
    EXPECT_DOUBLE_EQ(Draw(B, ImageBounds, 0.5), 1.0);
    const TColor First = AsTColor(CellColour(0, 0));
    EXPECT_TRUE(Near(B.Canvas().Pixels(50, 50), First));

    // Every stream damaged in place, the file's size and time unchanged.
    TCMIFixture Bad = StandardFixture(false);
    // Streams of unchanged length keep the file size the same. Copying sets a new file time, so
    // the old one is put back afterwards; without both steps the kept pictures would not be put to
    // the test.
    Bad.PatchStream = [](int, int, int, int, std::vector<uint8_t>& J) { J.assign(J.size(), 0x33); };
    ASSERT_EQ(WriteCMIFile(Dir.File("bad.cmi"), Bad), "");
    ASSERT_EQ(std::filesystem::file_size(Dir.File("bad.cmi")), std::filesystem::file_size(File));
    const auto Time = std::filesystem::last_write_time(File);
    std::filesystem::copy_file(Dir.File("bad.cmi"), File,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::last_write_time(File, Time);
    EXPECT_DOUBLE_EQ(Draw(B, ImageBounds, 0.5), 1.0) << "drawn from the kept pictures";
    EXPECT_TRUE(Near(B.Canvas().Pixels(50, 50), First));
    // Dropping the kept pictures forces a decoding of the damaged streams. Covered must be set to
    // 0 here although the draw answers false.
    Root->GetRenderer()->ForgetDecoded();
    double Covered = -1;
    EXPECT_FALSE(Root->Draw(0, B.Canvas(), TRect(0, 0, 800, 400), ImageBounds, 0.5, Covered,
                            nullptr, nullptr));
    EXPECT_EQ(Covered, 0.0) << "decoded again: the damage shows";

    // Written anew with other colours (and read anew): the new pictures, not the kept ones.
    ASSERT_EQ(WriteCMIFile(File.string(), StandardFixture(false)), "");
    // File times are set by hand, 5 and later 10 seconds on, so the result does not depend on how
    // finely the file system keeps time.
    std::filesystem::last_write_time(File, Time + std::chrono::seconds(5));
    EXPECT_DOUBLE_EQ(Draw(B, ImageBounds, 0.5), 1.0);
    delete Root->GetItem(0);
    TCMIFixture Other = StandardFixture(false);
    // Taking the colour from one cell further along moves the pattern one cell to the left. Cell 0
    // now shows the colour of cell 1, while a kept picture would still show its own.
    Other.Colour = [](double E, double N) { return ColourAt(E + CellSize, N); };
    AddImage(Other);
    // AddImage has written the file but nothing has been drawn from it yet, so the next draw meets
    // this time and not the one of the writing.
    std::filesystem::last_write_time(File, Time + std::chrono::seconds(10));
    EXPECT_DOUBLE_EQ(Draw(B, ImageBounds, 0.5), 1.0);
    EXPECT_TRUE(Near(B.Canvas().Pixels(50, 50), AsTColor(CellColour(1, 0))));
}

TEST(GeoTileCache, TheLeastRecentlyDrawnGoFirstPastTheBudget)
{
    const QImage Picture(100, 100, QImage::Format_RGB32); // 40,000 bytes
    // Two pictures make 80,000 bytes and a third would make 120,000, so one has to go. Find counts
    // as a use: it puts picture 1 ahead and leaves picture 2 as the oldest.
    TKGeoTileCache Cache(100000);
    const auto Key = [](int32_t Offset) { return TKGeoTileCache::TKey{"f", Offset, 10, 0}; };
    Cache.Keep(Key(1), Picture);
    Cache.Keep(Key(2), Picture);
    ASSERT_NE(Cache.Find(Key(1)), nullptr); // 1 is now the more recent
    Cache.Keep(Key(3), Picture);
    EXPECT_NE(Cache.Find(Key(1)), nullptr);
    EXPECT_EQ(Cache.Find(Key(2)), nullptr);
    EXPECT_NE(Cache.Find(Key(3)), nullptr);
    EXPECT_EQ(Cache.Bytes(), 80000u);
    EXPECT_EQ(Cache.Find(TKGeoTileCache::TKey{"f", 1, 10, 1}), nullptr) << "decoded otherwise";
    // A picture larger than the budget is still kept for its own draw.
    const QImage Big(200, 200, QImage::Format_RGB32);
    // 200 * 200 * 4 bytes are 160,000, over the budget even alone. All the others are dropped, but
    // the new picture must be spared, because the caller still has to draw it.
    EXPECT_EQ(Cache.Keep(Key(4), Big).width(), 200);
    EXPECT_EQ(Cache.Bytes(), 160000u);

    // A scaled copy counts too, and makes room the same way.
    TKGeoTileCache Scaling(100000);
    Scaling.Keep(Key(1), Picture);
    Scaling.Keep(Key(2), Picture);
    const QImage* Half = Scaling.Scaled(Key(2), QRect(0, 0, 100, 100), QSize(50, 50));
    ASSERT_NE(Half, nullptr);
    EXPECT_EQ(Half->size(), QSize(50, 50));
    // Two pictures of 40,000 bytes and a copy of 50 * 50 * 4 = 10,000.
    EXPECT_EQ(Scaling.Bytes(), 90000u);
    // The full-size copy takes the place of the half-size one. With both pictures that would be
    // 120,000 bytes, so picture 1 goes, and picture 2 and its copy remain with 80,000.
    Scaling.Scaled(Key(2), QRect(0, 0, 100, 100), QSize(100, 100));
    EXPECT_EQ(Scaling.Find(Key(1)), nullptr) << "dropped for the larger copy";
    EXPECT_EQ(Scaling.Bytes(), 80000u);
}

TEST_F(GeoImageDrawTest, EmptyScreenCoversNothing)
{
    AddImage(StandardFixture(false));
    TBitmap B(10, 10);
    double Covered = -1;
    // Left equals right and top equals bottom, so there is no area to take a fraction of. Covered
    // must still be set to 0 along with the answer false.
    EXPECT_FALSE(
        Root->Draw(0, B.Canvas(), TRect(5, 5, 5, 5), ImageBounds, 0.5, Covered, nullptr, nullptr));
    EXPECT_EQ(Covered, 0.0);
}

} // namespace
