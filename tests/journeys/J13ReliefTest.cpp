// The shaded relief stays drawn whenever the map draws its frame again without a change of view:
// after the first start's preferences close, after the preferences open and close again, after a
// popup menu. Each picture is compared with the same view drawn by a start of its own.
#include "tests/journeys/Journey.h"

#include <gtest/gtest.h>

namespace {

QImage StillMap(Journey& J, const JWindow& Main)
{
    J.MoveMouse(Main, {-20, -20}); // no hint, no lit button
    Journey::WaitUntil([&] { return J.Popups().empty(); }, 5000);
    J.WaitForStill(Main);
    return J.Grab(Main);
}

} // namespace

TEST(J13Relief, TheReliefStaysDrawnAfterDialogsAndPopups)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J13Relief");
    // The first start: the preferences open over the map and are closed.
    JWindow main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    const QImage first = StillMap(j, main);
    j.Shot("first-start-preferences-closed");

    ASSERT_TRUE(j.Activate(main));
    j.Key("F10");
    ASSERT_TRUE(j.WaitForActive("Preferences")) << WindowList(j);
    j.Key("Escape");
    ASSERT_TRUE(j.WaitForNoWindow("Preferences"));
    const QImage afterPreferences = StillMap(j, main);
    j.Shot("preferences-opened-and-closed");

    ASSERT_TRUE(j.Activate(main));
    j.Click(main, {main.Rect.width() / 5, main.Rect.height() / 2}, 3); // the map's popup
    ASSERT_TRUE(j.WaitForPopup()) << "no popup";
    j.Key("Escape");
    const QImage afterPopup = StillMap(j, main);
    j.Shot("popup-opened-and-closed");
    ASSERT_EQ(j.Close(), 0) << j.Output().toStdString();

    // The same view drawn once by itself, at the next start.
    main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    const QImage reference = StillMap(j, main);
    j.Shot("the-view-by-itself");
    EXPECT_GT(DistinctColours(reference), 200) << "the relief's shades";
    EXPECT_LT(DifferingShare(first, reference), 0.01) << "after the first start's preferences";
    EXPECT_LT(DifferingShare(afterPreferences, reference), 0.01) << "after F10 and Escape";
    EXPECT_LT(DifferingShare(afterPopup, reference), 0.01) << "after a popup";
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}

// A start on a view the user kept (the lower North Island): the sheets are drawn whole over it,
// shaded everywhere on land, at this start and the next; no part of the land is left flat.
TEST(J13Relief, ARestoredViewIsShadedWhole)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J13RestoredView");
    JWindow main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    ASSERT_EQ(j.Close(), 0) << j.Output().toStdString();
    // As the preferences' "restore the map at startup" keeps it (map units of a tenth of a metre).
    QByteArray settings = Journey::ReadFile(j.RegistryFile());
    const QByteArray key = "Korvel%20Software\\Padrel\\1.00\\Defaults\\";
    ASSERT_NE(settings.indexOf(key + "Restore%20Map%20Startup=dword:0"), -1);
    settings.replace(key + "Restore%20Map%20Startup=dword:0",
                     key + "Restore%20Map%20Startup=dword:1\n" + key +
                         "Map%20Startup%20TopLeft=sz:26000000,61500000\n" + key +
                         "Map%20Startup%20BottomRight=sz:28500000,59300000");
    ASSERT_TRUE(Journey::WriteFile(j.RegistryFile(), settings));
    constexpr QRgb Sea = 0xC8DCEB;
    for (const char* start : {"restored-view", "restored-view-again"}) {
        SCOPED_TRACE(start);
        main = j.StartToMap();
        ASSERT_TRUE(main) << WindowList(j);
        const QImage shot = StillMap(j, main);
        j.Shot(start);
        // The map below the toolbar in blocks of 60 pixels: each that is mostly land is shaded.
        int landBlocks = 0;
        for (int y = 80; y + 60 <= shot.height() - 30; y += 60)
            for (int x = 0; x + 60 <= shot.width(); x += 60) {
                const QImage block = shot.copy(x, y, 60, 60);
                int sea = 0;
                for (int by = 0; by < 60; ++by)
                    for (int bx = 0; bx < 60; ++bx)
                        sea += (block.pixel(bx, by) & 0xFFFFFF) == Sea;
                if (sea > 60 * 60 / 4)
                    continue;
                ++landBlocks;
                EXPECT_GT(DistinctColours(block), 40) << "flat land at " << x << "," << y;
            }
        EXPECT_GT(landBlocks, 20);
        EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
    }
}
