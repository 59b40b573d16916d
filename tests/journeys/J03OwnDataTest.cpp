// The user's own data over restarts: an icon, a line and a text added on the map and named in
// their properties window are kept in the data files beside the program, saved by Ctrl+S or,
// when the user forgets, at close, and come back at the next start drawn as they were.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

using namespace journeys;

namespace {

const std::string IconName = "Tōtara Hut";
const std::string LineName = "Ridge Track";
const std::string TextName = "Camp Here";

// Eight steps in (Page Down), to some 6 km across, where a new icon (100 m) shows.
QImage ZoomIn(Journey& J, const JWindow& Main)
{
    EXPECT_TRUE(J.Activate(Main));
    J.MoveMouse(Main, {-20, -20});
    EXPECT_TRUE(journeys::ZoomIn(J, Main, 8));
    return J.Grab(Main);
}

// Ctrl+Alt+I, Ctrl+Alt+L with three clicks on the map, Ctrl+Alt+T; each named. Answers the map
// with the three on it, nothing selected.
QImage AddIconLineAndText(Journey& J, const JWindow& Main)
{
    EXPECT_TRUE(J.Activate(Main));
    J.Key("Ctrl+Alt+i");
    NameIt(J, "New Icon Point", IconName);

    AddNamedLine(J, Main, LineName);

    EXPECT_TRUE(J.Activate(Main));
    J.Key("Ctrl+Alt+t");
    NameIt(J, "New Text", TextName);

    // Escape leaves the editing mode and clears the selection.
    EXPECT_TRUE(J.Activate(Main));
    J.Key("Escape");
    J.MoveMouse(Main, {-20, -20});
    EXPECT_TRUE(J.WaitForStill(Main));
    return J.Grab(Main);
}

// The user's data files beside the program: "Padrel.umd" holds the lines and texts (Ctrl+S
// saves it), "Padrel.fad" the icons (saved at close); their strings are UTF-8.
QByteArray UserData(const Journey& J)
{
    return Journey::ReadFile(J.File("Padrel.umd")) + Journey::ReadFile(J.File("Padrel.fad"));
}

void ExpectNamesIn(const QByteArray& Files, std::initializer_list<std::string> Names)
{
    for (const std::string& name : Names)
        EXPECT_NE(Files.indexOf(QByteArray::fromStdString(name)), -1) << name;
}

// The next start, at the same view, shows the three as they were drawn before the close.
void ExpectKeptAtNextStart(Journey& J, const QImage& Drawn)
{
    const JWindow main = J.StartToMap();
    ASSERT_TRUE(main) << WindowList(J);
    const QImage again = ZoomIn(J, main);
    J.Shot("next-start");
    EXPECT_LT(DifferingShare(Drawn, again), 0.002) << "drawn as before the close";
    EXPECT_EQ(J.Close(), 0) << J.Output().toStdString();
    ExpectNamesIn(UserData(J), {IconName, LineName, TextName});
}

} // namespace

TEST(J03OwnData, AddedObjectsSavedByCtrlSKeptAtTheNextStart)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J03OwnDataSaved");
    const JWindow main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    const QImage empty = ZoomIn(j, main);
    const QImage drawn = AddIconLineAndText(j, main);
    j.Shot("three-added");
    EXPECT_GT(DifferingShare(empty, drawn), 0.001) << "the three are drawn";

    ASSERT_TRUE(j.Activate(main));
    j.Key("Ctrl+S");
    ASSERT_TRUE(Journey::WaitUntil([&] {
        return Journey::ReadFile(j.File("Padrel.umd")).contains(QByteArray::fromStdString(TextName));
    })) << "Ctrl+S wrote no user data";
    ExpectNamesIn(Journey::ReadFile(j.File("Padrel.umd")), {LineName, TextName});
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
    ExpectKeptAtNextStart(j, drawn);
}

TEST(J03OwnData, AddedObjectsSavedAtCloseKeptAtTheNextStart)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J03OwnDataAtClose");
    const JWindow main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    ZoomIn(j, main);
    const QImage drawn = AddIconLineAndText(j, main);
    j.Shot("three-added");
    EXPECT_EQ(UserData(j).indexOf(QByteArray::fromStdString(TextName)), -1)
        << "not saved before the close";
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
    ExpectNamesIn(UserData(j), {IconName, LineName, TextName});
    ExpectKeptAtNextStart(j, drawn);
}
