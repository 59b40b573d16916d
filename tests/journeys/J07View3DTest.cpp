// 3D: Ctrl+D opens the 3D view over the current map, which draws the map's terrain under the
// sky; the window closes and the program ends cleanly.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The sky dome's white band above the horizon.
bool SkyWhite(QRgb P)
{
    return qRed(P) > 235 && qGreen(P) > 235 && qBlue(P) > 235;
}

// Any colour of the sky dome: white, white fading into its blue (red equal to green), or into
// the greens below the horizon (red equal to blue). The terrain's map texture, its sea and its
// land, is none of these.
bool Sky(QRgb P)
{
    const int r = qRed(P), g = qGreen(P), b = qBlue(P);
    return SkyWhite(P) || (std::abs(r - g) <= 3 && b >= r) || (std::abs(r - b) <= 3 && g >= r);
}

} // namespace

TEST(J07View3D, CtrlDOpensTheTerrainOfTheCurrentMap)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J07View3D");
    ASSERT_TRUE(j.Start());
    JWindow main = j.WaitForMainWindow();
    ASSERT_TRUE(main) << j.Output().toStdString();
    ASSERT_TRUE(PastFirstStart(j));
    j.Shot("main-window");

    ASSERT_TRUE(j.Activate(main));
    j.Key("Ctrl+d");
    JWindow view = j.WaitForWindow("PADREL 3D", 30000, true);
    ASSERT_TRUE(view) << "Ctrl+D showed no 3D window";
    // Over the main window, not beside it.
    main = j.Refresh(main);
    EXPECT_TRUE(main.Rect.intersects(view.Rect));

    // The scene fills the upper part of the window, above its controls. The terrain is built
    // and textured with the map after the window shows: wait for it under the sky.
    const auto sceneOf = [&] {
        const QImage shot = j.Grab(view);
        return shot.copy(0, 0, shot.width(), shot.height() * 55 / 100);
    };
    // Until it draws, the window shows what was behind it: the map, without any sky.
    int terrain = 0, sky = 0;
    const bool drawn = Journey::WaitUntil(
        [&] {
            const QImage scene = sceneOf();
            const int area = scene.width() * scene.height();
            terrain = CountPixels(scene, [](QRgb P) { return !Sky(P); });
            sky = CountPixels(scene, SkyWhite);
            return sky > area / 10 && terrain > area / 5;
        },
        30000);
    j.Shot("view-3d");
    EXPECT_TRUE(drawn) << sky << " pixels of sky, " << terrain << " of terrain";

    // Its own close (the window manager's), then the program's.
    ASSERT_TRUE(j.Activate(view));
    j.Key("Alt+F4");
    EXPECT_TRUE(j.WaitForNoWindow("PADREL 3D", 10000, true));
    j.Shot("view-3d-closed");
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}
