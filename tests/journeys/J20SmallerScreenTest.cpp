// A home first used on a larger screen, opened on a smaller one: the places the program kept
// for its windows there bring them onto this screen whole, frame and title bar included. The
// screen is 1366 x 768; the places are those a 1600 x 1000 screen keeps.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

std::string Text(const QRect& R)
{
    return "(" + std::to_string(R.x()) + ", " + std::to_string(R.y()) + ", " +
           std::to_string(R.width()) + " x " + std::to_string(R.height()) + ")";
}

// Sets the kept integer Name (as the registry file names it) to Value; false when it is not kept.
bool Keep(QString& Settings, const QString& Name, int Value)
{
    const QRegularExpression kept(QRegularExpression::escape(Name) + "=dword:\\d+");
    if (!Settings.contains(kept))
        return false;
    Settings.replace(kept, Name + "=dword:" + QString::number(Value));
    return true;
}

// General Tools opened with F4 over the main window, once the window manager has framed it and
// it holds still.
JWindow OpenGeneralTools(Journey& J, const JWindow& Main)
{
    std::set<unsigned long> before;
    for (const JWindow& w : J.Windows())
        before.insert(w.Id);
    if (!J.Activate(Main))
        return {};
    J.Key("F4");
    JWindow tools;
    Journey::WaitUntil(
        [&] {
            for (const JWindow& w : J.Windows())
                if (!before.count(w.Id)) {
                    tools = w;
                    return true;
                }
            return false;
        },
        10000);
    if (!tools)
        return {};
    Journey::WaitUntil(
        [&] {
            tools = J.Refresh(tools);
            return tools && tools.Frame != tools.Rect;
        },
        10000);
    J.WaitForStill(tools);
    return J.Refresh(tools);
}

} // namespace

// General Tools kept where a 1600 x 1000 screen had it, at each next start on this one: its whole
// frame lies on the screen, its foot (and the scroll strip above it) in sight, at its kept size
// where the screen has room for it.
TEST(J20SmallerScreen, GeneralToolsKeptOnALargerScreenOpensWhole)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J20SmallerScreen");
    JWindow main = journeys::StartPastPreferences(j);
    ASSERT_TRUE(main) << WindowList(j);
    const QRect area = j.WorkArea();
    ASSERT_EQ(area.size(), QSize(1366, 768)) << "registered for a 1366 x 768 screen";
    ASSERT_TRUE(OpenGeneralTools(j, main)) << WindowList(j);
    ASSERT_EQ(j.Close(), 0) << j.Output().toStdString();
    const QString first = QString::fromUtf8(Journey::ReadFile(j.RegistryFile()));

    const struct {
        const char* Name;
        const char* Shot;
        QRect Kept;  // the client area
        QSize Shown; // the client area shown; 0: the frame as wide or as tall as the screen
    } places[] = {
        // The main window over most of the larger screen, General Tools along its foot.
        {"at the larger screen's foot", "foot", {47, 795, 600, 200}, {600, 200}},
        {"beyond this screen's right and foot",
         "right-and-foot",
         {1100, 760, 400, 200},
         {400, 200}},
        {"taller than this screen", "taller", {47, 100, 600, 850}, {600, 0}},
        {"wider than this screen", "wider", {47, 700, 1500, 280}, {0, 280}},
        {"wider at the foot", "wider-foot", {10, 790, 1560, 200}, {0, 200}},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.Name);
        QString settings = first;
        const struct {
            const char* Name;
            int Value;
        } kept[] = {
            {"Main%20Left", 40},
            {"Main%20Top", 30},
            {"Main%20Width", 1500},
            {"Main%20Height", 900},
            {"GenTools%20Left", p.Kept.x()},
            {"GenTools%20Top", p.Kept.y()},
            {"GenTools%20Width", p.Kept.width()},
            {"GenTools%20Height", p.Kept.height()},
        };
        for (const auto& v : kept)
            ASSERT_TRUE(Keep(settings, v.Name, v.Value)) << v.Name << " not kept:\n"
                                                         << settings.toStdString();
        ASSERT_TRUE(Journey::WriteFile(j.RegistryFile(), settings.toUtf8()));

        ASSERT_TRUE(j.Start());
        main = j.WaitForMainWindow();
        ASSERT_TRUE(main) << WindowList(j);
        EXPECT_TRUE(area.contains(main.Frame)) << "main " << Text(main.Frame);
        const JWindow tools = OpenGeneralTools(j, main);
        ASSERT_TRUE(tools) << WindowList(j);
        j.Shot(std::string("general-tools-") + p.Shot);
        EXPECT_TRUE(area.contains(tools.Frame))
            << tools.Title << " frame " << Text(tools.Frame) << " client " << Text(tools.Rect);
        // The frame's foot, not only the client area's, is on the screen.
        EXPECT_LE(tools.Frame.bottom(), area.bottom()) << Text(tools.Frame);
        if (p.Shown.width())
            EXPECT_EQ(tools.Rect.width(), p.Shown.width()) << Text(tools.Rect);
        else
            EXPECT_EQ(tools.Frame.width(), area.width()) << Text(tools.Frame);
        if (p.Shown.height())
            EXPECT_EQ(tools.Rect.height(), p.Shown.height()) << Text(tools.Rect);
        else
            EXPECT_EQ(tools.Frame.height(), area.height()) << Text(tools.Frame);
        EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
    }
}
