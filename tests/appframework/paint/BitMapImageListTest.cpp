#include "appframework/paint/BitMapImageList.h"

#include "platform/graphics/Bitmap.h"

#include <fstream>
#include <gtest/gtest.h>

#include "tests/support/BmpWriter.h"
#include "tests/support/TempDir.h"

namespace {

constexpr uint32_t Magenta = 0xFF00FF; // as the file stores it, 0x00RRGGBB

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 24-bit file of Width x Height on magenta, each pixel set by Paint(x, y) (0x00RRGGBB).
template <class F> std::vector<uint8_t> Picture(int32_t Width, int32_t Height, F Paint)
{
    TBmpFixture f;
    f.Width = Width;
    f.Height = Height;
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            f.Pixels.push_back(Paint(x, y));
    return WriteBmpFixture(f);
}

TColor CellPixel(const TBitMapImageList& list, int index, int x, int y)
{
    TBitmap b;
    list.GetImages().GetBitmap(index, b, clFuchsia);
    return b.Canvas().Pixels(x, y);
}

TEST(BitMapImageListTest, RowsFollowTheGridRule)
{
    const std::pair<int, int> cases[] = {{1, 1},   {30, 1}, {31, 1}, {40, 2},
                                         {62, 31}, {60, 2}, {97, 1}, {194, 97}};
    for (auto [count, rows] : cases)
        EXPECT_EQ(TBitMapImageList::RowsForCount(count), rows) << count;
}

TEST(BitMapImageListTest, LoadCutsTheFileIntoRoundedCells)
{
    TempDir dir;
    const std::string two = dir.File("two.bmp"), wide = dir.File("wide.bmp");
    // 64 x 32: the left cell blue, the right one green, one magenta pixel each.
    WriteFile(two, Picture(64, 32, [](int x, int y) {
                  return (x % 32 == 5 && y == 5) ? Magenta : x < 32 ? 0x0000FF : 0x00FF00;
              }));
    // 70 x 32: still two columns, each cut from a slice 35 pixels wide.
    WriteFile(wide, Picture(70, 32, [](int x, int) { return x < 35 ? 0x0000FF : 0xFF0000; }));

    TBitMapImageList list;
    list.SetWidth(32);
    list.SetHeight(32);
    EXPECT_FALSE(list.Modified);
    ASSERT_TRUE(list.LoadFromFile(two, clFuchsia, true, false));
    EXPECT_TRUE(list.Modified);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(CellPixel(list, 0, 0, 0), clBlue);
    EXPECT_EQ(CellPixel(list, 1, 31, 31), clLime);
    EXPECT_EQ(CellPixel(list, 1, 5, 5), clFuchsia); // the mask colour is transparent

    ASSERT_TRUE(list.LoadFromFile(wide, clFuchsia, true, true));
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(CellPixel(list, 2, 31, 10), clBlue); // the whole first slice is blue
    EXPECT_EQ(CellPixel(list, 3, 0, 10), clRed);

    // Not a grid: the whole picture shrunk into one cell.
    ASSERT_TRUE(list.LoadFromFile(wide, clFuchsia, false, false));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(CellPixel(list, 0, 2, 2), clBlue);
    EXPECT_EQ(CellPixel(list, 0, 30, 2), clRed);
}

TEST(BitMapImageListTest, FailedLoadsKeepWhatIsThere)
{
    TempDir dir;
    TBitMapImageList list;
    list.SetWidth(4);
    list.SetHeight(4);
    const std::string good = dir.File("good.bmp");
    WriteFile(good, Picture(8, 4, [](int, int) { return 0x123456u; }));
    ASSERT_TRUE(list.LoadFromFile(good, clFuchsia, true, false));
    list.Modified = false;

    EXPECT_FALSE(list.LoadFromFile(dir.File("missing.bmp"), clFuchsia, true, false));
    std::vector<uint8_t> damaged = Picture(8, 4, [](int, int) { return 0u; });
    damaged.resize(damaged.size() / 2);
    WriteFile(dir.File("damaged.bmp"), damaged);
    EXPECT_FALSE(list.LoadFromFile(dir.File("damaged.bmp"), clFuchsia, true, false));
    EXPECT_FALSE(list.LoadFromFile(dir.Path().string(), clFuchsia, true, false)); // a folder
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list.Modified);
}

TEST(BitMapImageListTest, SaveAndLoadRoundTrip)
{
    TempDir dir;
    TBitMapImageList list;
    list.SetWidth(4);
    list.SetHeight(4);
    // 62 images: image i has colour i + 1 everywhere except a magenta corner.
    for (int i = 0; i < 62; ++i) {
        TBitmap cell(4, 4);
        cell.Canvas().Brush.Color = TColor(i + 1);
        cell.Canvas().FillRect(TRect(0, 0, 4, 4));
        cell.Canvas().SetPixel(0, 0, clFuchsia);
        list.GetImages().AddMasked(cell, clFuchsia);
    }
    const std::string name = dir.File("Icons.imi");
    ASSERT_TRUE(list.SaveToFile(name));
    TBitmap sheet;
    ASSERT_EQ(sheet.LoadFromFile(name), "");
    EXPECT_EQ(sheet.Width(), 2 * 4); // 31 rows of 2
    EXPECT_EQ(sheet.Height(), 31 * 4);
    EXPECT_EQ(sheet.Canvas().Pixels(4, 4), clFuchsia);    // image 3's transparent corner
    EXPECT_EQ(sheet.Canvas().Pixels(5, 5), TColor(4));    // image 3, row 2, column 2
    EXPECT_EQ(sheet.Canvas().Pixels(1, 121), TColor(61)); // image 60 on the last row

    TBitMapImageList back;
    back.SetWidth(4);
    back.SetHeight(4);
    ASSERT_TRUE(back.LoadFromFile(name, clFuchsia, true, true));
    ASSERT_EQ(back.GetCount(), 62);
    for (int i = 0; i < 62; ++i) {
        EXPECT_EQ(CellPixel(back, i, 2, 3), TColor(i + 1)) << i;
        EXPECT_EQ(CellPixel(back, i, 0, 0), clFuchsia) << i;
    }

    TBitMapImageList empty;
    EXPECT_FALSE(empty.SaveToFile(dir.File("none.imi")));
    EXPECT_FALSE(list.SaveToFile(dir.File("no/such/folder.imi")));
}

} // namespace
