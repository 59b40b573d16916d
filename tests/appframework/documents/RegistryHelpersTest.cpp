/*
 * Checks the helpers that read and write single values, form placements and custom colours in the
 * registry. A test stores values through TRegistry or a saving helper, reads them back through the
 * helper it is about and compares. The values of several forms or dialogs share one key and are
 * told apart by a prefix in their names, as in "Main Maximised". A value that is missing or has
 * the wrong type gives a default and no error, and each value falls back by itself.
 */
#include "appframework/documents/RegistryHelpers.h"

#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/Screen.h"
#include "tests/support/StringLists.h"
#include "tests/support/TempRegistry.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Ends in a backslash and is passed like that to TRegistry and to the helpers, so both have to
// accept it.
const std::string Key = "Software\\Korvel Software\\Padrel\\1.00\\Dialogs\\";

class RegistryHelpersTest : public ::testing::Test {
protected:
    // Being a member, it is made anew for each test and is in place before the test's body opens a
    // key.
    TempRegistry Registry;

    // A registry object on Key, with a few values of known types.
    void StoreSamples()
    {
        TRegistry reg;
        // A failed ASSERT leaves only this helper; the calling test goes on without the values.
        ASSERT_TRUE(reg.OpenKey(Key, true));
        reg.WriteInteger("Number", 42);
        reg.WriteBool("Flag", false);
        reg.WriteString("Text", "Hello");
        reg.WriteString("Empty", "");
    }
};

} // namespace

TEST_F(RegistryHelpersTest, ReadersAnswerTheDefaultOnAnyFailure)
{
    StoreSamples();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, false));
    EXPECT_EQ(RegReadInteger(reg, "Number", -1), 42);
    EXPECT_EQ(RegReadInteger(reg, "Missing", -1), -1);
    EXPECT_EQ(RegReadInteger(reg, "Text", -1), -1); // wrong type
    // The default is the opposite of the stored false, so this answer can come only from the
    // registry.
    EXPECT_FALSE(RegReadBool(reg, "Flag", true));
    EXPECT_TRUE(RegReadBool(reg, "Text", true));
    EXPECT_TRUE(RegReadBool(reg, "Missing", true));

    struct Case {
        const char* Name;
        // A stored empty text counts like a missing one: "Empty" gives "dflt", just as the integer
        // under "Number" does.
        const char* Expected;
    } cases[] = {{"Text", "Hello"}, {"Empty", "dflt"}, {"Missing", "dflt"}, {"Number", "dflt"}};
    for (const Case& c : cases) {
        // Filled beforehand to show that the reader overwrites the caller's string in each case.
        std::string value = "junk";
        RegReadString(reg, c.Name, "dflt", value);
        EXPECT_EQ(value, c.Expected) << c.Name;
    }
}

TEST_F(RegistryHelpersTest, KeyReadersNeverCreateTheKey)
{
    EXPECT_EQ(RegReadKeyInteger(HKEY_CURRENT_USER, "Software\\Nowhere", "Number", 7), 7);
    std::string text = "junk";
    RegReadKeyString(HKEY_CURRENT_USER, "Software\\Nowhere", "Text", text);
    // This reader takes no default: a missing key gives an empty text in place of "junk".
    EXPECT_EQ(text, "");
    EXPECT_FALSE(TRegistry().KeyExists("Software\\Nowhere"));

    // Writing, unlike reading, creates the key, here with both of its new levels.
    EXPECT_TRUE(RegWriteKeyInteger(HKEY_CURRENT_USER, "Software\\Made\\Here", "Number", 9));
    EXPECT_EQ(RegReadKeyInteger(HKEY_CURRENT_USER, "Software\\Made\\Here", "Number", 7), 9);
    EXPECT_EQ(RegReadKeyInteger(HKEY_CURRENT_USER, "Software\\Made\\Here", "Other", 7), 7);
    StoreSamples();
    RegReadKeyString(HKEY_CURRENT_USER, Key, "Text", text);
    EXPECT_EQ(text, "Hello");
}

TEST_F(RegistryHelpersTest, FirstPlacementCentresTheFormAtItsDesignSize)
{
    QWidget form;
    form.resize(300, 200);
    // Starts as true, so the false below must have been set by the call.
    bool maximised = true;
    LoadFormPlacement(&form, Key, "Main", maximised, true);
    EXPECT_EQ(form.width(), 300);
    EXPECT_EQ(form.height(), 200);
    // Nothing is stored yet, so the form is centred: on a screen of 1920 by 1080 it would stand at
    // (1920 - 300) / 2 = 810 and (1080 - 200) / 2 = 440.
    EXPECT_EQ(form.x(), (ScreenWidth() - 300) / 2);
    EXPECT_EQ(form.y(), (ScreenHeight() - 200) / 2);
    EXPECT_FALSE(maximised);
    // Reading leaves the key behind.
    EXPECT_TRUE(TRegistry().KeyExists(Key));

    QWidget big;
    big.setWindowState(Qt::WindowMaximized);
    LoadFormPlacement(&big, Key, "Big", maximised, false);
    // The flag was false after the first form. With nothing stored under "Big", the form's own
    // state serves as the default and makes it true.
    EXPECT_TRUE(maximised);
    EXPECT_TRUE(big.isMaximized()); // the state is the caller's to change
}

TEST_F(RegistryHelpersTest, PlacementRoundTrip)
{
    QWidget form;
    form.resize(320, 240);
    form.move(15, 25);
    SaveFormPlacement(&form, Key, "Find Dialog", true);

    QWidget again;
    // Size and flag differ from what was saved, so the values checked below have to come from the
    // registry.
    again.resize(100, 100);
    bool maximised = true;
    LoadFormPlacement(&again, Key, "Find Dialog", maximised, true);
    EXPECT_EQ(again.width(), 320);
    EXPECT_EQ(again.height(), 240);
    EXPECT_EQ(again.x(), 15);
    EXPECT_EQ(again.y(), 25);
    EXPECT_FALSE(maximised);

    // Without WithSize the size stays as designed.
    QWidget fixed;
    fixed.resize(50, 60);
    LoadFormPlacement(&fixed, Key, "Find Dialog", maximised, false);
    EXPECT_EQ(fixed.width(), 50);
    EXPECT_EQ(fixed.x(), 15);

    // A stored value of the wrong type gives the default.
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, false));
        reg.WriteString("Find Dialog Width", "wide");
    }
    // The width cannot be read and stays at the form's current 111, while the height is still read
    // as 240 over the form's 100.
    again.resize(111, 100);
    LoadFormPlacement(&again, Key, "Find Dialog", maximised, true);
    EXPECT_EQ(again.width(), 111);
    EXPECT_EQ(again.height(), 240);
}

TEST_F(RegistryHelpersTest, MaximisedFormStoresOnlyItsState)
{
    QWidget form;
    form.move(5, 5);
    form.setWindowState(Qt::WindowMaximized);
    SaveFormPlacement(&form, Key, "Main", true);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, false));
    std::vector<std::string> names;
    reg.GetValueNames(names);
    // Neither position nor size is written for a maximised form, although the size was asked for
    // and the form had been moved to (5, 5).
    EXPECT_EQ(names, std::vector<std::string>{"Main Maximised"});
    EXPECT_TRUE(reg.ReadBool("Main Maximised"));
}

TEST_F(RegistryHelpersTest, CustomColoursKeepOnlyTheStoredLines)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        reg.WriteString("EditColor Dialog Custom Color 0", "ColorA=0000FF");
        reg.WriteString("EditColor Dialog Custom Color 1", "ColorB=00FF00");
        reg.WriteString("EditColor Dialog Custom Color 2", "ColorC=FF0000");
        // Numbers 3 and 4 do not exist and 5 is empty; none of them adds a line, so three colours
        // are loaded.
        reg.WriteString("EditColor Dialog Custom Color 5", "");
    }
    TColorDialog dialog;
    // The list has a line already, to show that loading replaces the contents and does not add to
    // them.
    SetStrings(dialog.CustomColors, {"stale"});
    LoadCustomColors(&dialog, Key, "Edit");
    EXPECT_EQ(Strings(dialog.CustomColors),
              (std::vector<std::string>{"ColorA=0000FF", "ColorB=00FF00", "ColorC=FF0000"}));
    // A null dialog is accepted; the check is that the call returns.
    LoadCustomColors(nullptr, Key, "Edit");

    // Saving a shorter list leaves the higher numbers as they were.
    SetStrings(dialog.CustomColors, {"ColorA=123456"});
    // The list has one line, so only number 0 is written. Loading then brings back the old numbers
    // 1 and 2: a list that was shortened and saved is long again after the next load.
    SaveCustomColors(&dialog, Key, "Edit");
    LoadCustomColors(&dialog, Key, "Edit");
    EXPECT_EQ(Strings(dialog.CustomColors),
              (std::vector<std::string>{"ColorA=123456", "ColorB=00FF00", "ColorC=FF0000"}));

    // An empty list writes no value at all, not even an empty one under number 0.
    dialog.CustomColors.Clear();
    SaveCustomColors(&dialog, Key, "Other");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, false));
    EXPECT_FALSE(reg.ValueExists("OtherColor Dialog Custom Color 0"));
}
