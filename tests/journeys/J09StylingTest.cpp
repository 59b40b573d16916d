// Styling: the legend opens the display properties of a layer of the map data, a new line
// colour redraws the map with it; the colours are saved as a scheme, changed again, kept over a
// restart, and "Schemes" loads the saved ones back.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The highways of the sample map as compiled, and the colours the journey gives them.
constexpr QRgb HighwayRed = qRgb(210, 30, 30);
constexpr QRgb Magenta = qRgb(255, 0, 255);
constexpr QRgb Cyan = qRgb(0, 255, 255);

// Places in the Map Legend window's client area, as openbox lays out its 160 x 230 pixels:
// the group "Roads, Tracks and Railways" is the third of the four folded groups, and once it
// unfolds its first row is the highways' category, with its colour box.
constexpr QPoint RoadsGroupArrow(8, 51);
constexpr QPoint HighwaysName(75, 73);
constexpr QPoint HighwaysColourBox(33, 73);
// The "Line Color" button of the layer properties form.
constexpr QPoint LineColourButton(40, 52);

class Styling {
public:
    explicit Styling(Journey& J) : j(J) {}

    // The main map's pixels of a colour, not counting what the legend's window covers.
    int OnTheMap(QRgb Rgb)
    {
        main = j.Refresh(main);
        const QImage shot = j.Grab(main);
        std::vector<QRect> skip;
        if (JWindow legend = j.FindWindow("Map Legend", true))
            skip.push_back(InWindow(legend.Rect, main.Rect.topLeft()));
        // The toolbar is above the map.
        return CountPixels(shot, Near(Rgb, 2), QRect(0, 60, shot.width(), shot.height() - 60),
                           skip);
    }

    // Waits until the map shows the highways in Rgb and no longer in Old.
    bool MapShows(QRgb Rgb, QRgb Old, int Ms = 15000)
    {
        return Journey::WaitUntil([&] { return OnTheMap(Rgb) >= 20 && OnTheMap(Old) < 5; }, Ms);
    }

    // The legend on the screen, the highways' row shown.
    bool OpenLegendAtHighways()
    {
        if (!j.Activate(main))
            return false;
        j.Key("Ctrl+l");
        legend = j.WaitForWindow("Map Legend", 10000, true);
        if (!legend || !j.Activate(legend))
            return false;
        j.Shot("legend");
        j.Click(legend, RoadsGroupArrow);
        // The unfolded group shows the category's colour box (in the highways' colour).
        const bool shown = Journey::WaitUntil(
            [&] {
                const QRgb box = j.Grab(legend).pixel(HighwaysColourBox);
                return !Near(qRgb(212, 208, 200), 40)(box) && qRed(box) > 150;
            },
            5000);
        j.Shot("legend-roads-unfolded");
        return shown;
    }

    // The highways' properties from the legend, their line colour set through the colour
    // dialog's HTML field, and the form's OK.
    bool ChangeHighways(const char* Html, const std::string& Step)
    {
        if (!j.Activate(legend))
            return false;
        j.Click(legend, HighwaysName);
        JWindow form = j.WaitForWindow("Highways (synthetic)", 10000, true);
        if (!form)
            return false;
        j.Shot(Step + "-properties");
        j.Click(form, LineColourButton);
        if (!ChooseColour(j, Html, Step + "-colour"))
            return false;
        // The form has the keys again once the colour dialog has given them back.
        if (!j.WaitForActive("Highways (synthetic)", 10000, true))
            return false;
        j.Key("Return");
        return j.WaitForNoWindow("Highways (synthetic)", 10000, true);
    }

    Journey& j;
    JWindow main, legend;
};

} // namespace

TEST(J09Styling, ALayerColourRedrawsTheMapAndItsSchemeLoadsBackAfterARestart)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J09Styling");
    Styling s(j);
    ASSERT_TRUE(j.Start());
    s.main = j.WaitForMainWindow();
    ASSERT_TRUE(s.main) << j.Output().toStdString();
    ASSERT_TRUE(PastFirstStart(j));
    // The map shows again where the preferences were.
    ASSERT_TRUE(Journey::WaitUntil([&] { return s.OnTheMap(HighwayRed) >= 20; }))
        << "the highways are not on the map to begin with";
    ASSERT_EQ(s.OnTheMap(Magenta), 0);

    ASSERT_TRUE(s.OpenLegendAtHighways()) << "the legend did not show the roads it unfolded";
    ASSERT_TRUE(s.ChangeHighways("#ff00ff", "magenta"));
    EXPECT_TRUE(s.MapShows(Magenta, HighwayRed)) << "the map was not redrawn in the new colour";
    j.Shot("map-magenta");

    // "Save Current Scheme..." under a name of the user's.
    ASSERT_TRUE(j.Activate(s.main));
    j.Key("Ctrl+Shift+m");
    ASSERT_TRUE(j.WaitForActive("Save Scheme", 10000, true));
    j.Key("Ctrl+a");
    j.Type("Magenta Highways");
    j.Key("Return");
    const std::string scheme = j.File("Schemes/Magenta Highways.SCH");
    EXPECT_TRUE(Journey::WaitUntil([&] { return QFileInfo(QString::fromStdString(scheme)).size() > 0; }))
        << scheme;

    // Another colour after the save; the program keeps it over the restart.
    ASSERT_TRUE(s.ChangeHighways("#00ffff", "cyan"));
    EXPECT_TRUE(s.MapShows(Cyan, Magenta));
    j.Shot("map-cyan");
    ASSERT_EQ(j.Close(), 0) << j.Output().toStdString();

    ASSERT_TRUE(j.Start());
    s.main = j.WaitForMainWindow();
    ASSERT_TRUE(s.main) << j.Output().toStdString();
    EXPECT_FALSE(j.FindWindow("Preferences", true)) << "the second start asked again";
    EXPECT_TRUE(s.MapShows(Cyan, Magenta)) << "the colours at the close were not kept";
    j.Shot("restarted-cyan");

    // "Schemes" offers the saved scheme first; loading it brings the magenta back.
    ASSERT_TRUE(j.Activate(s.main));
    j.Key("Ctrl+m");
    ASSERT_TRUE(j.WaitForActive("Load Existing Scheme", 10000, true));
    j.Shot("schemes");
    j.Key("Return");
    EXPECT_TRUE(s.MapShows(Magenta, Cyan)) << "the scheme did not bring its colours back";
    j.Shot("scheme-loaded");
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}
