// The first start of a new user: the splash, the main window on the whole country and the
// preferences once; the settings chosen there hold at the next start, which asks nothing.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

using namespace journeys;

namespace {

// Places in the preferences dialog (840 x 573), as the user finds them.
const QPoint MapSettingsRow{68, 116};
const QPoint ShowMapScaleBox{221, 215};
const QPoint OkButton{616, 550};

} // namespace

TEST(J01FirstStart, SplashMainWindowPreferencesOnceSettingsKept)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J01FirstStart");
    ASSERT_TRUE(j.Start());

    // The splash: 350 x 189, centred on the screen, drawn (not one flat colour).
    JWindow splash;
    QImage splashPixels;
    ASSERT_TRUE(Journey::WaitUntil(
        [&] {
            splash = j.FindWindow("Padrel", true);
            splashPixels = splash ? j.Grab(splash) : QImage();
            return !splashPixels.isNull() && DistinctColours(splashPixels) > 20;
        },
        20000))
        << "no splash drawn; windows: " << WindowList(j);
    j.Shot("splash");
    EXPECT_EQ(splash.Rect.size(), QSize(350, 189));
    const QRect screen = j.GrabScreen().rect();
    EXPECT_LE((splash.Rect.center() - screen.center()).manhattanLength(), 2)
        << "splash at " << splash.Rect.x() << "," << splash.Rect.y();

    // The main window, then the preferences of the first start above it.
    JWindow main = j.WaitForMainWindow();
    ASSERT_TRUE(main) << WindowList(j);
    EXPECT_EQ(main.Title, "Padrel 1.4");
    EXPECT_FALSE(j.FindWindow("Padrel", true)) << "the splash is gone";
    JWindow preferences = j.WaitForWindow("Preferences");
    ASSERT_TRUE(preferences) << WindowList(j);
    ASSERT_TRUE(j.WaitForStill(preferences));
    j.Shot("first-start-preferences");

    // Map Settings: "Show Map Scale" off, OK.
    ASSERT_TRUE(ClickShowing(j, preferences, MapSettingsRow, 6)) << "Map Settings was not chosen";
    ASSERT_TRUE(j.WaitForStill(preferences));
    const QImage before = j.Grab(preferences);
    j.Click(preferences, ShowMapScaleBox);
    ASSERT_TRUE(Journey::WaitUntil([&] { return j.Grab(preferences) != before; }))
        << "the box did not change";
    j.Shot("show-map-scale-off");
    j.Click(preferences, OkButton);
    ASSERT_TRUE(j.WaitForNoWindow("Preferences"));

    // The whole country: fitting the country to the window (Home) changes nothing.
    j.MoveMouse(main, {-20, -20}); // no button lit under the mouse
    ASSERT_TRUE(j.WaitForStill(main));
    j.Shot("main-window-whole-country");
    const QImage firstView = j.Grab(main);
    EXPECT_GT(DistinctColours(firstView), 50) << "a map is drawn";
    // One sea: beyond the map's cells as on them, never the saturated blue of no scheme.
    int saturated = 0;
    for (int y = 0; y < firstView.height(); ++y)
        for (int x = 0; x < firstView.width(); ++x)
            saturated += (firstView.pixel(x, y) & 0xFFFFFF) == 0x0000FF;
    EXPECT_EQ(saturated, 0) << "pixels of #0000FF beside the map";
    ASSERT_TRUE(j.Activate(main));
    j.Key("Home");
    ASSERT_TRUE(j.WaitForStill(main));
    EXPECT_LT(DifferingShare(firstView, j.Grab(main)), 0.005) << "the first view is the country";
    const QRect firstPlace = j.Refresh(main).Rect;
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
    EXPECT_NE(Journey::ReadFile(j.RegistryFile()).indexOf("Show%20Map%20Scale=dword:0"), -1);

    // The second start: no dialog, the same place and the same map without its scale.
    ASSERT_TRUE(j.Start());
    main = j.WaitForMainWindow();
    ASSERT_TRUE(main) << WindowList(j);
    j.MoveMouse(main, {-20, -20});
    ASSERT_TRUE(j.WaitForStill(main));
    j.Shot("second-start");
    EXPECT_FALSE(j.FindWindow("Preferences")) << WindowList(j);
    // The program puts the window back inside its frame once the window manager has shown it.
    Journey::WaitUntil([&] { return j.Refresh(main).Rect == firstPlace; }, 5000);
    main = j.Refresh(main);
    EXPECT_EQ(main.Rect, firstPlace);
    EXPECT_LT(DifferingShare(firstView, j.Grab(main)), 0.005) << "the same view and settings";

    // Maximised (a double click on the title bar): beyond the country the same pale sea.
    j.DoubleClick(main, {main.Rect.width() / 2, -8});
    ASSERT_TRUE(Journey::WaitUntil([&] {
        return j.Refresh(main).Rect.width() > firstPlace.width();
    })) << "not maximised";
    main = j.Refresh(main);
    j.MoveMouse(main, {-20, -20});
    // The map fills the larger window once it has drawn again.
    Journey::WaitUntil([&] { return MainMapRect(j.Grab(main)).width() > firstPlace.width(); });
    ASSERT_TRUE(j.WaitForStill(main));
    j.Shot("maximised");
    const QImage maximised = j.Grab(main);
    int blue = 0;
    for (int y = 0; y < maximised.height(); ++y)
        for (int x = 0; x < maximised.width(); ++x)
            blue += (maximised.pixel(x, y) & 0xFFFFFF) == 0x0000FF;
    EXPECT_EQ(blue, 0) << "pixels of #0000FF in the maximised window";
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}

namespace {

// The longest run of exactly one colour along row Y of Image, from column From to To.
int RunOf(const QImage& Image, int Y, int From, int To, QRgb Colour)
{
    return LongestRun(Image, Y, From, To, Near(Colour, 0));
}

} // namespace

// From the smallest window the program allows to nearly the whole screen, the scale bar's box
// stands whole above the map's bottom edge (its grey top edge and white bottom edge inside the
// map), and no label is cut by the map's sides or top.
TEST(J01FirstStart, TheScaleBarAndTheLabelsStayInsideTheMapAtEverySize)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J01WindowSizes");
    JWindow main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    for (const QSize asked : {QSize(300, 300), QSize(560, 430), QSize(900, 640), QSize(1260, 740)}) {
        const std::string size = std::to_string(asked.width()) + "x" + std::to_string(asked.height());
        SCOPED_TRACE(size);
        main = j.Resize(main, asked);
        j.MoveMouse(main, {-20, -20});
        ASSERT_TRUE(j.WaitForStill(main));
        j.Shot(size);
        const QImage client = j.Grab(main);
        const QRect map = MainMapRect(client);
        ASSERT_FALSE(map.isEmpty()) << size;
        // The box: a grey top edge, and below it a white bottom edge as wide, above the map's
        // own white edge, which spans the map.
        int top = -1, bottom = -1, edge = -1, width = 0;
        for (int y = map.bottom() - 40; y < client.height(); ++y) {
            const int white = RunOf(client, y, map.left(), map.right(), 0xFFFFFF);
            if (top < 0 && (width = RunOf(client, y, map.left(), map.right(), 0x808080)) > 80)
                top = y;
            else if (top >= 0 && bottom < 0 && std::abs(white - width) <= 4)
                bottom = y;
            else if (top >= 0 && white > map.width() * 9 / 10) {
                edge = y;
                break;
            }
        }
        EXPECT_GE(top, 0) << "no scale bar";
        EXPECT_GT(bottom, top) << "the scale bar's box is cut at the bottom";
        EXPECT_GT(edge, bottom) << "the scale bar's box is not above the map's edge";
        // Labels are black: none in the columns and the row just inside the map's edges.
        int cut = 0;
        for (int y = map.top() + 3; y < map.bottom() - 3; ++y)
            for (int x : {map.left() + 3, map.right() - 3})
                cut += (client.pixel(x, y) & 0xFFFFFF) == 0;
        for (int x = map.left() + 3; x < map.right() - 3; ++x)
            cut += (client.pixel(x, map.top() + 3) & 0xFFFFFF) == 0;
        EXPECT_EQ(cut, 0) << "label pixels on the map's edge";
    }
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}
