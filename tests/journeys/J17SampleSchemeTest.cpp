// The colours the program starts with stay within reach: after the land is given a colour of
// the user's and the colours are saved as a scheme of their own, "Schemes" still offers the
// sample's colours ("Sample Map"), and loading them gives the land its shipped colour again.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The land of the sample map as compiled, and the colour the journey gives it.
constexpr QRgb ShippedLand = qRgb(238, 232, 205);
constexpr QRgb Cyan = qRgb(0, 255, 255);

// Places in the Map Legend window's client area: the group "Land" is the first of the folded
// groups; unfolded, its second row is the land's category, with its colour box.
constexpr QPoint LandGroupArrow(8, 11);
constexpr QPoint LandColourBox(34, 52);

// The share of the main map's pixels (below the tool bar, not under the legend) in a colour.
double OnTheMap(Journey& J, JWindow& Main, QRgb Rgb)
{
    Main = J.Refresh(Main);
    const QImage shot = J.Grab(Main);
    std::vector<QRect> skip;
    if (JWindow legend = J.FindWindow("Map Legend", true))
        skip.push_back(InWindow(legend.Rect, Main.Rect.topLeft()));
    const QRect map(0, 60, shot.width(), shot.height() - 90);
    return double(CountPixels(shot, Near(Rgb, 3), map, skip)) / (map.width() * map.height());
}

} // namespace

TEST(J17SampleScheme, TheShippedColoursLoadBackAfterAColourOfTheUsersIsSavedAsAScheme)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J17SampleScheme");
    JWindow main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    // Inland Canterbury, some 3 km across: land wherever one looks.
    ASSERT_TRUE(journeys::ZoomIn(j, main, 3));
    ASSERT_TRUE(journeys::GoTo(j, main, "2330000,5750000"));
    ASSERT_TRUE(journeys::ZoomIn(j, main, 6));
    ASSERT_GT(OnTheMap(j, main, ShippedLand), 0.5)
        << "the map does not show the land to begin with";
    j.Shot("shipped-land");

    // The land's colour box in the legend, and a colour of the user's from the colour dialog.
    j.Key("Ctrl+l");
    const JWindow legend = j.WaitForWindow("Map Legend", 10000, true);
    ASSERT_TRUE(legend && j.Activate(legend)) << WindowList(j);
    // The group unfolds once the program has taken the click; the colour box shows then.
    const QImage folded = j.Grab(legend);
    j.Click(legend, LandGroupArrow);
    Journey::WaitUntil([&] { return j.Grab(legend) != folded; }, 5000);
    ASSERT_TRUE(j.WaitForStill(legend));
    j.Shot("legend-land");
    j.Click(legend, LandColourBox);
    ASSERT_TRUE(ChooseColour(j, "#00ffff", "colour")) << WindowList(j);
    ASSERT_TRUE(Journey::WaitUntil([&] { return OnTheMap(j, main, Cyan) > 0.5; }, 15000))
        << "the land did not take the new colour";
    j.Shot("cyan-land");

    // "Save Current Scheme..." under a name of the user's.
    ASSERT_TRUE(j.Activate(main));
    j.Key("Ctrl+Shift+m");
    ASSERT_TRUE(j.WaitForActive("Save Scheme", 10000, true));
    j.Key("Ctrl+a");
    j.Type("Cyan Land");
    j.Key("Return");
    const QString saved = QString::fromStdString(j.File("Schemes/Cyan Land.SCH"));
    ASSERT_TRUE(Journey::WaitUntil([&] { return QFileInfo(saved).size() > 0; })) << WindowList(j);

    // "Schemes" offers the user's scheme and, after it, the sample's; the second is taken.
    ASSERT_TRUE(j.Activate(main));
    j.Key("Ctrl+m");
    const JWindow schemes = j.WaitForActive("Load Existing Scheme");
    ASSERT_TRUE(schemes) << WindowList(j);
    const QImage first = j.Grab(schemes);
    j.Key("Down");
    Journey::WaitUntil([&] { return j.Grab(schemes) != first; }, 5000);
    ASSERT_TRUE(j.WaitForStill(schemes));
    j.Shot("schemes");
    j.Key("Return");
    ASSERT_TRUE(j.WaitForNoWindow("Load Existing Scheme", 10000, true));
    EXPECT_TRUE(Journey::WaitUntil(
        [&] { return OnTheMap(j, main, ShippedLand) > 0.5 && OnTheMap(j, main, Cyan) < 0.001; },
        15000))
        << "the sample's scheme did not give the land its shipped colour back";
    j.Shot("shipped-land-again");
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}
