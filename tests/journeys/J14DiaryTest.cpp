// The diary: a fishing trip added from the diary tree's popup menu and named by keyboard in the
// property editor beside the tree, kept in "Padrel.fad" at close and there again after the next
// start's close.
#include "tests/journeys/Journey.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Places in the diary window (400 x 200): the tree's first row, the Add entry of its popup, the
// "Add Fishing Trip" entry of the Add menu, and the value of the editor's "Display Name" row.
const QPoint DiaryRow{75, 12};
const QPoint AddEntry{40, 10};
const QPoint AddFishingTrip{60, 33};
const QPoint DisplayNameValue{334, 46};

const std::string TripName = "Mōkau River";

JWindow OpenDiary(Journey& J, const JWindow& Main)
{
    EXPECT_TRUE(J.Activate(Main));
    J.Key("Ctrl+y");
    const JWindow diary = J.WaitForWindow("Fishing & Hunting Diary");
    if (diary)
        EXPECT_TRUE(J.WaitForStill(diary));
    return diary;
}

} // namespace

TEST(J14Diary, ATripNamedByKeyboardIsKept)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J14Diary");
    const JWindow main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    const JWindow diary = OpenDiary(j, main);
    ASSERT_TRUE(diary) << WindowList(j);
    ASSERT_EQ(diary.Rect.size(), QSize(400, 200)) << "the places below are for the default size";

    j.Click(diary, DiaryRow);
    ASSERT_TRUE(j.WaitForStill(diary));
    j.Click(diary, DiaryRow, 3);
    const JWindow menu = j.WaitForPopup();
    ASSERT_TRUE(menu);
    j.Click(menu, AddEntry);
    const QImage before = j.Grab(diary);
    JWindow add;
    ASSERT_TRUE(Journey::WaitUntil([&] {
        for (const JWindow& w : j.Popups())
            if (w.Id != menu.Id)
                add = w;
        return bool(add);
    })) << "no Add menu";
    j.Shot("add-menu");
    j.Click(add, AddFishingTrip);
    ASSERT_TRUE(j.WaitForStill(diary));
    j.Shot("trip-added");
    EXPECT_GT(DifferingShare(before, j.Grab(diary)), 0.01) << "the new trip is listed";

    j.Click(diary, DisplayNameValue);
    ASSERT_TRUE(j.WaitForStill(diary));
    j.Key("Ctrl+a");
    j.Type(TripName);
    j.Key("Return");
    ASSERT_TRUE(j.WaitForStill(diary));
    j.Shot("trip-named");
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
    const QByteArray name = QByteArray::fromStdString(TripName);
    EXPECT_TRUE(Journey::ReadFile(j.File("Padrel.fad")).contains(name)) << "named and saved";

    // Read back at the next start and written again at its close.
    const JWindow again = j.StartToMap();
    ASSERT_TRUE(again) << WindowList(j);
    ASSERT_TRUE(OpenDiary(j, again)) << WindowList(j);
    j.Shot("next-start");
    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
    EXPECT_TRUE(Journey::ReadFile(j.File("Padrel.fad")).contains(name)) << "kept over a start";
}
