// Route: "Start Route Here" on Wellington and "Find Best Route to Here" on Palmerston North, from
// the popup of a clicked town; the route finder's two pages; the route drawn on the map in the
// route colour; its directions copied from the route planner, with a total distance that is the
// sum of the legs and at least the straight distance between the towns.

#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

using namespace journeys;

namespace {

// The towns in metres of the NZ Map Grid, as the place names place them.
const char* const Wellington = "2658724,5989805";
const char* const PalmerstonNorth = "2731770,6091314";
// The straight distance between them.
constexpr double TownsApartKm = 125.1;

// Routes are drawn in yellow by default.
int RoutePixels(const QImage& Map)
{
    int n = 0;
    for (int y = 0; y < Map.height(); ++y)
        for (int x = 0; x < Map.width(); ++x) {
            const QRgb p = Map.pixel(x, y);
            n += qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) < 40;
        }
    return n;
}

// The pictures of a tool bar's buttons along a row of a window: runs of columns that differ
// from the bar's face, as wide as a picture (dividers are thin).
std::vector<int> ButtonCentres(const QImage& Client, int Top, int Bottom)
{
    const QRgb face = Client.pixel(1, Top);
    std::vector<int> centres;
    int start = -1;
    for (int x = 0; x <= Client.width(); ++x) {
        bool drawn = false;
        for (int y = Top; x < Client.width() && y < Bottom && !drawn; ++y)
            drawn = Differs(Client.pixel(x, y), face, 40);
        if (drawn && start < 0)
            start = x;
        if (!drawn && start >= 0) {
            if (x - start >= 8)
                centres.push_back((start + x - 1) / 2);
            start = -1;
        }
    }
    return centres;
}

// Left-clicks the map at its centre (the town Go To went to) and picks an entry of the route
// submenu, the last entry of the town's popup: First "Start Route Here", else the one below.
void PickRouteEntry(Journey& J, const JWindow& Main, const QRect& Map, bool First,
                    const std::string& Step)
{
    const QPoint at = MapCentre(Map);
    const QImage before = J.GrabScreen();
    J.Click(Main, at);
    ASSERT_TRUE(WaitForPopupAt(J, Main.Rect.topLeft() + at, before))
        << "no popup on the town at the map's centre";
    J.Shot(Step + "-popup");
    J.Key("Up");
    J.Key("Right");
    if (!First)
        J.Key("Down");
    J.Shot(Step + "-entry");
    J.Key("Return");
}

} // namespace

TEST(J05Route, WellingtonToPalmerstonNorth)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J05Route");
    JWindow main = StartPastPreferences(j);
    ASSERT_TRUE(main) << j.Output().toStdString();
    const QRect mapRect = MainMapRect(j.Grab(main));
    ASSERT_FALSE(mapRect.isEmpty());
    const int routeBefore = RoutePixels(j.Grab(main).copy(mapRect));

    // Close enough in that a pixel is some 50 m: Wellington's suburbs are road ends of their own.
    ASSERT_TRUE(ZoomIn(j, main, 6));
    ASSERT_TRUE(GoTo(j, main, Wellington));
    PickRouteEntry(j, main, mapRect, true, "wellington");
    ASSERT_TRUE(j.WaitForStill(main));
    j.Shot("route-start");

    ASSERT_TRUE(GoTo(j, main, PalmerstonNorth));
    PickRouteEntry(j, main, mapRect, false, "palmerston-north");
    // The route finder: Next searches, Finish takes the route.
    JWindow wizard = j.WaitForWindow("Route Finding");
    ASSERT_TRUE(wizard) << "the route finder did not open";
    j.Activate(wizard);
    j.Shot("route-finding");
    j.Key("Alt+n");
    ASSERT_TRUE(j.WaitForStill(wizard));
    j.Shot("route-found");
    // Finish stays disabled until the search has turned the page; its key then closes it.
    const bool finished = Journey::WaitUntil(
        [&] {
            j.Key("Alt+f");
            return j.WaitForNoWindow("Route Finding", 500);
        },
        15000);
    ASSERT_TRUE(finished) << "the route finder stayed open (no route?)";

    // The route planner shows the legs; the map draws the route.
    JWindow planner = j.WaitForWindow("Route Planner", 10000, true);
    ASSERT_TRUE(planner);
    ASSERT_TRUE(j.WaitForStill(planner));
    // The map draws the route once the program is idle again, late on a busy machine.
    Journey::WaitUntil(
        [&] { return RoutePixels(j.Grab(main).copy(mapRect)) > routeBefore + 20; }, 10000);
    ASSERT_TRUE(j.WaitForStill(main));
    j.Shot("route-drawn");
    EXPECT_GT(RoutePixels(j.Grab(main).copy(mapRect)), routeBefore + 20)
        << "no route drawn on the map";

    // The planner's second button copies the directions.
    const QImage bar = j.Grab(planner);
    const std::vector<int> buttons = ButtonCentres(bar, 4, 30);
    ASSERT_GE(buttons.size(), 4u) << "the route planner's tool bar";
    j.Activate(planner);
    j.Click(planner, {buttons[1], 17});
    JWindow told = j.WaitForWindow("Padrel", 10000, true);
    ASSERT_TRUE(told) << "no message after copying";
    j.Shot("directions-copied");
    j.Activate(told);
    j.Key("Return");
    ASSERT_TRUE(j.WaitForNoWindow("Padrel", 10000, true));

    QString text;
    Journey::WaitUntil([&] { return !(text = j.Clipboard().trimmed()).isEmpty(); }, 5000);
    const QStringList lines = text.split(QRegularExpression("\r?\n"));
    ASSERT_GE(lines.size(), 5) << text.toStdString();
    EXPECT_EQ(lines[0], "PADREL Trip Directions:");
    // One line a leg, each with its distance; the totals last.
    // The first leg leaves Wellington, the last arrives at Palmerston North.
    EXPECT_TRUE(lines[2].contains("Wellington")) << text.toStdString();
    EXPECT_TRUE(lines[lines.size() - 3].contains("Palmerston North"))
        << lines[lines.size() - 3].toStdString();
    double legs = 0;
    const QRegularExpression legDistance(R"(\[Distance (\d+\.\d\d)km, Travel time \d+:\d\d\])");
    for (int i = 2; i < lines.size() - 2; ++i) {
        const auto m = legDistance.match(lines[i]);
        EXPECT_TRUE(m.hasMatch()) << lines[i].toStdString();
        legs += m.captured(1).toDouble();
    }
    const auto total = QRegularExpression(R"(^Total distance: (\d+\.\d) km, Total time: (\d+\.\d\d) hours\.$)")
                           .match(lines.back());
    ASSERT_TRUE(total.hasMatch()) << lines.back().toStdString();
    const double km = total.captured(1).toDouble();
    // Each leg's distance is rounded to 10 m, the total to 100 m.
    EXPECT_NEAR(km, legs, 0.05 + 0.005 * lines.size());
    EXPECT_GE(km, TownsApartKm - 5);
    EXPECT_LE(km, TownsApartKm * 3);
    EXPECT_GT(total.captured(2).toDouble(), 0.0);

    EXPECT_EQ(j.Close(), 0);
}
