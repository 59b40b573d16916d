// The shipped icon strip as the program reads it: cut into 32 x 32 cells on its magenta mask,
// one picture a symbol, each with a shape of its own and no pink fringe.
#include "tools/SampleIcons.h"
#include "appframework/paint/BitMapImageList.h"
#include "itemframework/records/SafeFile.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool NearMagenta(QRgb P)
{
    return qRed(P) > 200 && qBlue(P) > 200 && qGreen(P) < 90;
}

TEST(SampleIcons, TheProgramCutsTheStripIntoOnePictureASymbolOnItsMask)
{
    TempDir dir;
    const std::vector<uint8_t> bytes = DrawSampleIconStrip();
    ASSERT_EQ(DrawSampleIconStrip(), bytes) << "two drawings differ";
    const std::string file = dir.File(SampleIconsName);
    ASSERT_EQ(SaveBufferToFile(file, bytes.data(), bytes.size()), "");

    // As the program loads "Padrel.imi" at its start.
    TBitMapImageList icons;
    icons.SetWidth(32);
    icons.SetHeight(32);
    ASSERT_TRUE(icons.LoadFromFile(file, clFuchsia, true, true));
    ASSERT_EQ(icons.GetCount(), SampleIconCount);

    std::vector<QImage> seen;
    for (int32_t i = 0; i < icons.GetCount(); ++i) {
        const QImage& image = icons.GetImages().Image(i);
        const std::string name = SampleIconNames[i];
        ASSERT_EQ(image.size(), QSize(32, 32)) << name;
        int opaque = 0, fringe = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) == 0)
                    continue;
                ++opaque;
                fringe += NearMagenta(p);
            }
        // A symbol on a clear ground: neither a speck nor a filled square.
        EXPECT_GT(opaque, 32 * 32 * 15 / 100) << name;
        EXPECT_LT(opaque, 32 * 32 * 90 / 100) << name;
        EXPECT_EQ(fringe, 0) << name << " has pixels of the mask's hue that are not left out";
        // The corners are the map's.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << name;
        for (size_t k = 0; k < seen.size(); ++k)
            EXPECT_NE(image, seen[k]) << name << " is drawn as " << SampleIconNames[k];
        seen.push_back(image);
    }
}

} // namespace
