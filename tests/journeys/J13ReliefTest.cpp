// The shaded relief stays drawn whenever the map draws its frame again without a change of view:
// after the first start's preferences close, after the preferences open and close again, after a
// popup menu. Each picture is compared with the same view drawn by a start of its own.
#include "tests/journeys/Journey.h"

#include <gtest/gtest.h>

namespace {

QImage StillMap(Journey& J, const JWindow& Main)
{
    J.MoveMouse(Main, {-20, -20}); // no hint, no lit button
    Journey::WaitUntil([] { return false; }, 300);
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
