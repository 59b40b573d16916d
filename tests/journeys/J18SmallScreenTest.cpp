// On a small screen every window opens whole: at 1280 x 720 with the interface scaled by 1.5
// (a 853 x 480 screen to the program) the preferences and the tool windows lie inside the part
// of the screen the window manager leaves to windows, title bar and frame included, and the
// preferences' buttons can be clicked.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

std::string Text(const QRect& R)
{
    return "(" + std::to_string(R.x()) + ", " + std::to_string(R.y()) + ", " +
           std::to_string(R.width()) + " x " + std::to_string(R.height()) + ")";
}

// The program runs scaled; the driver's own Qt started before and keeps its scale.
class ScaledProgram {
public:
    explicit ScaledProgram(const char* Factor)
        : FHad(qEnvironmentVariableIsSet("QT_SCALE_FACTOR")), FOld(qgetenv("QT_SCALE_FACTOR"))
    {
        qputenv("QT_SCALE_FACTOR", Factor);
    }
    ~ScaledProgram()
    {
        if (FHad)
            qputenv("QT_SCALE_FACTOR", FOld);
        else
            qunsetenv("QT_SCALE_FACTOR");
    }

private:
    bool FHad;
    QByteArray FOld;
};

// Waits until the window's frame lies inside Area (the window manager frames and places a
// window in its own time); false with the window as it last was.
bool WhollyOn(Journey& J, JWindow& W, const QRect& Area)
{
    Journey::WaitUntil(
        [&] {
            W = J.Refresh(W);
            return W && W.Frame != W.Rect && Area.contains(W.Frame);
        },
        10000);
    return W && Area.contains(W.Frame);
}

// The window the key opens over the main window: the first one shown that was not there before,
// once its place holds.
JWindow OpenedBy(Journey& J, const JWindow& Main, const std::string& Keys)
{
    std::set<unsigned long> before;
    for (const JWindow& w : J.Windows())
        before.insert(w.Id);
    if (!J.Activate(Main))
        return {};
    J.Key(Keys);
    JWindow opened;
    Journey::WaitUntil(
        [&] {
            for (const JWindow& w : J.Windows())
                if (!before.count(w.Id)) {
                    opened = w;
                    return true;
                }
            return false;
        },
        10000);
    return opened ? J.WaitForWindow(opened.Title) : opened;
}

} // namespace

TEST(J18SmallScreen, ThePreferencesAndToolWindowsOpenWhollyOnTheScreen)
{
    JOURNEY_NEEDS_SCREEN();
    ScaledProgram scaled("1.5");
    Journey j("J18SmallScreen");
    ASSERT_TRUE(j.Start());
    JWindow main = j.WaitForMainWindow();
    ASSERT_TRUE(main) << WindowList(j);
    const QRect area = j.WorkArea();
    ASSERT_LE(area.height(), 720) << "registered for a 1280 x 720 screen";

    JWindow preferences = j.WaitForWindow("Preferences", 15000, true);
    ASSERT_TRUE(preferences) << WindowList(j);
    j.Shot("first-preferences");
    EXPECT_TRUE(WhollyOn(j, preferences, area))
        << "frame " << Text(preferences.Frame) << " on " << Text(area);
    j.Key("Escape");
    ASSERT_TRUE(j.WaitForNoWindow("Preferences", 10000, true));

    main = j.Refresh(main);
    EXPECT_TRUE(WhollyOn(j, main, area)) << "main frame " << Text(main.Frame) << " on " << Text(area);
    // Map Tools, General Tools, Search, and the properties of a new text.
    for (const char* keys : {"F2", "F4", "F3", "Ctrl+Alt+t"}) {
        JWindow tool = OpenedBy(j, main, keys);
        ASSERT_TRUE(tool) << keys << ": " << WindowList(j);
        j.Shot(std::string("opened-by-") + keys);
        EXPECT_TRUE(WhollyOn(j, tool, area))
            << tool.Title << " frame " << Text(tool.Frame) << " on " << Text(area);
    }
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}
