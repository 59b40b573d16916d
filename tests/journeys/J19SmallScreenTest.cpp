// On a small screen every window opens whole: at 1280 x 720 with the interface scaled by 1.5
// (853 x 480 to the program) the preferences, the tool windows and Search lie inside the part
// of the screen the window manager leaves to windows, title bar and frame included, and their
// buttons can be clicked; tool windows kept on a larger screen come back whole on this one.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <QByteArray>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// The buttons in the row at the foot of a window's client area, left to right, as the screen
// shows them: the band of rows nearest the foot that begins and ends with a long border line,
// cut where a border runs down the whole band.
std::vector<QRect> FootButtons(const QImage& Client)
{
    using journeys::Differs;
    using journeys::LongestRun;
    const int w = Client.width(), h = Client.height();
    if (w < 60 || h < 40)
        return {};
    const QRgb face = Client.pixel(w - 2, h - 2);
    const auto differs = [&](QRgb P) { return Differs(P, face); };
    const auto line = [&](int Y) { return LongestRun(Client, Y, 0, w - 1, differs) >= 40; };
    int y = h - 1;
    const int highest = std::max(0, h - 200);
    while (y >= highest && !line(y))
        --y;
    const int bottom = y;
    while (y >= highest && line(y))
        --y;
    const int inside = y;
    while (y >= highest && !line(y))
        --y;
    const int top = y;
    if (top < highest || inside - top < 10)
        return {};
    std::vector<int> edges;
    for (int x = 0; x < w; ++x) {
        bool down = true;
        for (int r = top + 3; r <= bottom - 3 && down; ++r)
            down = differs(Client.pixel(x, r));
        if (down && (edges.empty() || edges.back() != x - 1))
            edges.push_back(x);
        else if (down)
            edges.back() = x;
    }
    std::vector<QRect> buttons;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const int left = edges[i], right = edges[i + 1], middle = (left + right) / 2;
        // A button's top border runs over the middle; a gap between two buttons has none.
        bool edged = false;
        for (int r = std::max(0, top - 2); r <= top + 2; ++r)
            edged = edged || differs(Client.pixel(middle, r));
        if (right - left > 30 && edged)
            buttons.push_back(QRect(QPoint(left, top), QPoint(right, bottom)));
    }
    return buttons;
}

std::string Texts(const std::vector<QRect>& Rects)
{
    std::string all;
    for (const QRect& r : Rects)
        all += Text(r) + " ";
    return all;
}

// Clicks the Index-th button (from the left) of the window's foot and waits for the window to
// close; false with what was seen when there is no such button or the window stays.
bool ClickFootButton(Journey& J, const JWindow& W, size_t Index, size_t Count, std::string& Seen)
{
    if (!J.WaitForStill(W))
        return false;
    const std::vector<QRect> buttons = FootButtons(J.Grab(W));
    Seen = Texts(buttons);
    if (buttons.size() != Count)
        return false;
    J.Click(W, buttons[Index].center());
    return J.WaitUntil([&] { return !J.Refresh(W); }, 10000);
}

} // namespace

TEST(J19SmallScreen, ThePreferencesAndToolWindowsOpenWhollyOnTheScreen)
{
    JOURNEY_NEEDS_SCREEN();
    ScaledProgram scaled("1.5");
    Journey j("J19SmallScreen");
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
    // OK, Apply, Cancel: OK takes the settings and closes.
    std::string seen;
    EXPECT_TRUE(ClickFootButton(j, preferences, 0, 3, seen)) << "buttons " << seen;
    j.Shot("preferences-closed-by-ok");
    if (j.FindWindow("Preferences", true)) {
        j.Key("Escape");
        ASSERT_TRUE(j.WaitForNoWindow("Preferences", 10000, true));
    }

    main = j.Refresh(main);
    EXPECT_TRUE(WhollyOn(j, main, area))
        << "main frame " << Text(main.Frame) << " on " << Text(area);
    // Map Tools, General Tools, and the properties of a new text stay open.
    for (const char* keys : {"F2", "F4", "Ctrl+Alt+t"}) {
        JWindow tool = OpenedBy(j, main, keys);
        ASSERT_TRUE(tool) << keys << ": " << WindowList(j);
        j.Shot(std::string("opened-by-") + keys);
        EXPECT_TRUE(WhollyOn(j, tool, area))
            << tool.Title << " frame " << Text(tool.Frame) << " on " << Text(area);
    }
    // General Tools turned to its larger pages.
    for (const auto& [keys, title] :
         {std::pair{"Ctrl+p", "Print Preview"}, std::pair{"Ctrl+y", "Fishing & Hunting Diary"}}) {
        ASSERT_TRUE(j.Activate(main));
        j.Key(keys);
        JWindow page = j.WaitForWindow(title, 10000, true);
        ASSERT_TRUE(page) << title << ": " << WindowList(j);
        j.Shot(std::string("general-tools-") + keys);
        EXPECT_TRUE(WhollyOn(j, page, area)) << title << " frame " << Text(page.Frame);
    }
    // Search closes with Cancel, the preferences opened again with Cancel as well.
    JWindow search = OpenedBy(j, main, "F3");
    ASSERT_TRUE(search) << WindowList(j);
    j.Shot("search");
    EXPECT_TRUE(WhollyOn(j, search, area)) << "Search frame " << Text(search.Frame);
    EXPECT_TRUE(ClickFootButton(j, search, 1, 2, seen)) << "buttons " << seen;

    preferences = OpenedBy(j, main, "F10");
    ASSERT_TRUE(preferences) << WindowList(j);
    j.Shot("preferences-again");
    EXPECT_TRUE(WhollyOn(j, preferences, area)) << "frame " << Text(preferences.Frame);
    EXPECT_TRUE(ClickFootButton(j, preferences, 0, 3, seen)) << "buttons " << seen;
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}

// Places the tool windows kept on a larger screen (below this one's foot, taller than it) bring
// them onto the small screen whole at the next start; the place kept for Map Tools on this
// screen is kept.
TEST(J19SmallScreen, ToolWindowsKeptOnALargerScreenOpenWhollyOnTheSmallOne)
{
    JOURNEY_NEEDS_SCREEN();
    ScaledProgram scaled("1.5");
    Journey j("J19KeptPlaces");
    JWindow main = journeys::StartPastPreferences(j);
    ASSERT_TRUE(main) << WindowList(j);
    const QRect area = j.WorkArea();
    JWindow mapTools = OpenedBy(j, main, "F2");
    ASSERT_TRUE(mapTools) << WindowList(j);
    ASSERT_TRUE(WhollyOn(j, mapTools, area)) << Text(mapTools.Frame);
    const QRect keptMapTools = mapTools.Frame;
    ASSERT_TRUE(OpenedBy(j, main, "F4")) << WindowList(j);
    ASSERT_EQ(j.Close(), 0) << j.Output().toStdString();

    // As a screen of 1920 x 1200 at the same scale would have kept General Tools.
    QString settings = QString::fromUtf8(Journey::ReadFile(j.RegistryFile()));
    for (const char* kept : {"GenTools%20Top=dword:", "GenTools%20Height=dword:"})
        ASSERT_TRUE(settings.contains(kept)) << kept << " not kept:\n" << settings.toStdString();
    settings.replace(QRegularExpression("GenTools%20Top=dword:\\d+"), "GenTools%20Top=dword:560");
    settings.replace(QRegularExpression("GenTools%20Height=dword:\\d+"),
                     "GenTools%20Height=dword:700");
    ASSERT_TRUE(Journey::WriteFile(j.RegistryFile(), settings.toUtf8()));

    ASSERT_TRUE(j.Start());
    main = j.WaitForMainWindow();
    ASSERT_TRUE(main) << WindowList(j);
    mapTools = OpenedBy(j, main, "F2");
    ASSERT_TRUE(mapTools) << WindowList(j);
    EXPECT_TRUE(WhollyOn(j, mapTools, area)) << Text(mapTools.Frame);
    EXPECT_EQ(mapTools.Frame, keptMapTools) << Text(mapTools.Frame);
    JWindow genTools = OpenedBy(j, main, "F4");
    ASSERT_TRUE(genTools) << WindowList(j);
    j.Shot("general-tools-from-a-larger-screen");
    EXPECT_TRUE(WhollyOn(j, genTools, area)) << genTools.Title << " " << Text(genTools.Frame);
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}
