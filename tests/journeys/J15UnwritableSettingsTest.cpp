// A settings file that cannot be written, after a colour was chosen in the preferences: the
// close tells once that the settings are not kept, saves the user's data and ends the program
// cleanly.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace journeys;

namespace {

// Places in the preferences dialog (840 x 573), as the user finds them.
const QPoint MapSettingsRow{68, 116};
const QPoint GridColourSwatch{759, 241};
const QPoint OkButton{616, 550};

} // namespace

TEST(J15UnwritableSettings, AColourChosenAndTheSettingsUnwritableTheCloseEndsCleanly)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J15UnwritableSettings");
    ASSERT_TRUE(j.Start());
    JWindow main = j.WaitForMainWindow();
    ASSERT_TRUE(main) << WindowList(j);

    // The grid colour chosen in the preferences of the first start: the colour dialog is used.
    JWindow preferences = j.WaitForWindow("Preferences");
    ASSERT_TRUE(preferences) << WindowList(j);
    ASSERT_TRUE(j.WaitForStill(preferences));
    ASSERT_TRUE(ClickShowing(j, preferences, MapSettingsRow, 6)) << "Map Settings was not chosen";
    ASSERT_TRUE(j.WaitForStill(preferences));
    j.Click(preferences, GridColourSwatch);
    ASSERT_TRUE(ChooseColour(j, "#c81e28", "grid-colour")) << WindowList(j);
    j.Click(preferences, OkButton);
    ASSERT_TRUE(j.WaitForNoWindow("Preferences")) << WindowList(j);

    // A text of the user's, named and not saved.
    main = j.Refresh(main);
    ASSERT_TRUE(j.Activate(main));
    j.Key("Ctrl+Alt+t");
    const JWindow properties = j.WaitForWindow("New Text");
    ASSERT_TRUE(properties && j.WaitForStill(properties)) << WindowList(j);
    j.Click(properties, NewTextNameField);
    ASSERT_TRUE(j.WaitForActive("New Text"));
    j.Key("Ctrl+A");
    j.Type("Hut Unsaved");
    j.Key("Return");
    ASSERT_TRUE(j.WaitForStill(properties));

    // The settings file becomes a folder; the close says once that the settings are not kept.
    const std::string settings = j.RegistryFile();
    std::filesystem::remove(settings);
    ASSERT_TRUE(std::filesystem::create_directory(settings));
    ASSERT_TRUE(j.Activate(main));
    j.Key("Alt+F4");
    const JWindow message = j.WaitForActive("Padrel", 20000, true);
    ASSERT_TRUE(message) << "no message about the settings; " << WindowList(j);
    j.Shot("settings-not-kept");
    j.ClearClipboard();
    j.Key("Ctrl+C");
    QString text;
    ASSERT_TRUE(Journey::WaitUntil([&] { return !(text = j.Clipboard()).isEmpty(); }));
    EXPECT_TRUE(text.contains("Your settings could not be saved to")) << text.toStdString();
    j.Key("Return");

    // No second message: the program ends by itself, cleanly, with the text saved.
    EXPECT_EQ(j.WaitForExit(20000), 0) << WindowList(j) << j.Output().toStdString();
    EXPECT_TRUE(Journey::ReadFile(j.File("Padrel.umd")).contains("Hut Unsaved"));
    std::filesystem::remove(settings);
}
