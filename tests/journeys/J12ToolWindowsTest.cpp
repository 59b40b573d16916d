// The program's tool windows stay on top of the map, but give way to a modal dialog: while the
// preferences are open they are above both tool windows, and the tool windows are on top again
// once the preferences close.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(J12ToolWindows, AModalDialogIsAboveTheToolWindowsWhileItIsOpen)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J12ToolWindows");
    JWindow main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    j.Key("F2"); // map tools
    ASSERT_TRUE(j.WaitForWindow("Map Tools") || j.WaitForWindow("Map Overview")) << WindowList(j);
    ASSERT_TRUE(j.Activate(main));
    j.Key("F4"); // general tools
    Journey::WaitUntil([&] { return j.Windows().size() >= 3; }, 5000);
    const std::vector<JWindow> tools = j.Windows();
    ASSERT_GE(tools.size(), 3u) << WindowList(j);
    ASSERT_TRUE(j.Activate(main));
    j.Key("F10");
    const JWindow preferences = j.WaitForActive("Preferences");
    ASSERT_TRUE(preferences) << WindowList(j);
    ASSERT_TRUE(j.WaitForStill(preferences));
    j.Shot("preferences-over-the-tool-windows");
    // Each tool window's place against Title's in the window manager's stack, once it has
    // restacked them (in its own time): true when each lies above it (Above) or below it.
    std::vector<JWindow> stack;
    const auto toolsAgainst = [&](const std::string& Title, bool Above) {
        stack = j.Windows(true);
        for (const JWindow& w : tools)
            if (w.Title.rfind("Padrel ", 0) != 0 &&
                (StackPlace(stack, w.Title) > StackPlace(stack, Title)) != Above)
                return false;
        return true;
    };
    Journey::WaitUntil([&] { return toolsAgainst("Preferences", false); }, 5000);
    const int dialog = StackPlace(stack, "Preferences");
    for (const JWindow& w : tools) {
        if (w.Title.rfind("Padrel ", 0) != 0) {
            EXPECT_LT(StackPlace(stack, w.Title), dialog) << w.Title << " above the dialog";
        }
    }

    j.Key("Escape");
    ASSERT_TRUE(j.WaitForNoWindow("Preferences"));
    ASSERT_TRUE(j.Activate(main));
    Journey::WaitUntil([&] { return toolsAgainst("Padrel ", true); }, 5000);
    j.Shot("tool-windows-on-top-again");
    for (const JWindow& w : tools) {
        if (w.Title.rfind("Padrel ", 0) != 0) {
            EXPECT_GT(StackPlace(stack, w.Title), StackPlace(stack, "Padrel "))
                << w.Title << " below the main window";
        }
    }
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
}
