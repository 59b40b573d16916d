// A damaged user data file beside the program: the program still starts, says which file it
// could not read, keeps that file's bytes as they were, and the rest of it works: new data is
// added, saved and read back at the next start.
#include "tests/journeys/Journey.h"
#include "tests/journeys/JourneySteps.h"

#include <gtest/gtest.h>
#include <string>

using namespace journeys;

TEST(J10DamagedFile, DamagedUserDataNamedKeptAndTheRestWorks)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J10DamagedFile");

    // A user data file made by the program, then cut short as a failing disk leaves it.
    JWindow main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    ASSERT_TRUE(AddTextAndSave(j, main, "Old Camp")) << WindowList(j);
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
    const QByteArray whole = Journey::ReadFile(j.File("Padrel.umd"));
    ASSERT_GT(whole.size(), 100);
    const QByteArray damaged = whole.left(whole.size() / 2);
    ASSERT_TRUE(Journey::WriteFile(j.File("Padrel.umd"), damaged));

    // The start says which file it could not read.
    ASSERT_TRUE(j.Start());
    main = j.WaitForMainWindow();
    ASSERT_TRUE(main) << WindowList(j);
    const JWindow message = j.WaitForActive("Padrel", 10000, true);
    ASSERT_TRUE(message) << "no message about the damaged file; " << WindowList(j);
    j.Shot("damaged-file-named");
    j.ClearClipboard();
    j.Key("Ctrl+C"); // a message box copies its text
    QString text;
    ASSERT_TRUE(Journey::WaitUntil([&] { return !(text = j.Clipboard()).isEmpty(); }));
    EXPECT_TRUE(text.contains("Padrel.umd")) << text.toStdString();
    j.Key("Return");
    ASSERT_TRUE(j.WaitForNoWindow("Padrel", 10000, true)) << WindowList(j);

    // Its bytes are kept, beside or in place.
    const auto kept = [&] {
        return Journey::ReadFile(j.File("Padrel.umd.bad")) == damaged ||
               Journey::ReadFile(j.File("Padrel.umd")) == damaged;
    };
    EXPECT_TRUE(kept()) << "the damaged file was not kept as it was";

    // The rest works: a new text is added and saved, and comes back at the next start, which
    // has nothing more to say.
    main = j.Refresh(main);
    ASSERT_TRUE(j.WaitForStill(main));
    j.Shot("started-past-the-damage");
    EXPECT_GT(DistinctColours(j.Grab(main)), 50) << "the map is drawn";
    ASSERT_TRUE(AddTextAndSave(j, main, "New Camp")) << WindowList(j) << j.Output().toStdString();
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
    EXPECT_TRUE(kept()) << "the damaged file was saved over";

    main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    j.Shot("next-start");
    EXPECT_FALSE(j.FindWindow("Padrel", true)) << "a message again: " << WindowList(j);
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
    EXPECT_TRUE(Journey::ReadFile(j.File("Padrel.umd")).contains("New Camp"));
    EXPECT_TRUE(kept());
}

