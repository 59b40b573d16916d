// The diary: a fishing trip added from the diary tree's popup menu and named by keyboard in the
// property editor beside the tree, kept in "Padrel.fad" at close and there again after the next
// start's close; a day and a time of day that do not exist, typed there, refused with a message
// naming the field, the values kept.
#include "tests/journeys/Journey.h"

#include <QDate>
#include <QRect>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Places in the diary window (400 x 200): the tree's first row, the Add entry of its popup, the
// "Add Fishing Trip" entry of the Add menu, and the value of the editor's "Display Name" row.
const QPoint DiaryRow{75, 12};
const QPoint AddEntry{40, 10};
const QPoint AddFishingTrip{60, 33};
const QPoint DisplayNameValue{334, 46};
// The trip's row in the tree, below the diary's.
const QPoint TripRow{100, 30};
// The property editor, right of the tree and above the memo.
const QRect EditorArea{190, 0, 210, 100};

const std::string TripName = "Mōkau River";

JWindow OpenDiary(Journey& J, const JWindow& Main)
{
    EXPECT_TRUE(J.Activate(Main));
    J.Key("Ctrl+y");
    const JWindow diary = J.WaitForWindow("Fishing & Hunting Diary");
    if (diary) {
        EXPECT_TRUE(J.WaitForStill(diary));
    }
    return diary;
}

// Right-clicks Row of the diary tree and chooses its first entry, Add: a submenu of the classes
// that may be added, whose entry at Entry is chosen, or, where only one class may be, the adding
// itself (no Entry). False when a menu does not come up.
bool AddFromTree(Journey& J, const JWindow& Diary, QPoint Row, std::optional<QPoint> Entry)
{
    J.Click(Diary, Row);
    if (!J.WaitForStill(Diary))
        return false;
    J.Click(Diary, Row, 3);
    const JWindow menu = J.WaitForPopup();
    if (!menu)
        return false;
    const QImage before = J.Grab(Diary);
    J.Click(menu, AddEntry);
    if (Entry) {
        JWindow add;
        if (!Journey::WaitUntil([&] {
                for (const JWindow& w : J.Popups())
                    if (w.Id != menu.Id)
                        add = w;
                return bool(add);
            }))
            return false;
        J.Click(add, *Entry);
    }
    // The tree lists the new entry once the program has added it.
    return Journey::WaitUntil([&] { return DifferingShare(before, J.Grab(Diary)) > 0.01; }) &&
           J.WaitForStill(Diary);
}

// Types Text over the current row of the editor and presses Enter, which commits it and moves
// to the next row; answers the text of the error box that comes up (copied as a message box
// copies it), closed with Escape; empty when none comes up.
QString TypeAndReadRefusal(Journey& J, const std::string& Text, const std::string& Shot)
{
    J.Key("Ctrl+a");
    J.Type(Text);
    J.Key("Return");
    if (!J.WaitForActive("Error", 10000, true))
        return {};
    J.Shot(Shot);
    J.ClearClipboard();
    J.Key("Ctrl+C");
    QString text;
    Journey::WaitUntil([&] { return !(text = J.Clipboard()).isEmpty(); });
    J.Key("Escape");
    J.WaitForNoWindow("Error", 10000, true);
    // Keys go on to the editor once its window is the active one again.
    J.WaitForActive("Fishing & Hunting Diary", 10000, true);
    return text;
}

// Moves the editor's current row Count rows down (Key "Down") or up ("Up"), one key at a time:
// the same key pressed again at once would be taken for the key held down, whose repeats the
// editor leaves alone.
bool MoveRows(Journey& J, const JWindow& Diary, const std::string& Key, int Count)
{
    for (int i = 0; i < Count; ++i) {
        const QImage before = J.Grab(Diary);
        J.Key(Key);
        if (!Journey::WaitUntil([&] { return J.Grab(Diary) != before; }) ||
            !J.WaitForStill(Diary))
            return false;
    }
    return true;
}

// Today as the program counts days: since 30 December 1899.
int32_t DayCount(const QDate& Day)
{
    return int32_t(QDate(1899, 12, 30).daysTo(Day));
}

// The day stored for the fishing trip's "TIM" (a date: type 2, subtype 14, a 32-bit count of
// days) in a data file's bytes; -1 when there is none.
int64_t StoredTripDay(const QByteArray& File)
{
    const QByteArray entry("\x03\x00TIM\x02\x00\x0e\x00", 9);
    const qsizetype at = File.indexOf(entry);
    if (at < 0 || at + entry.size() + 4 > File.size())
        return -1;
    int32_t day = 0;
    std::memcpy(&day, File.constData() + at + entry.size(), 4);
    return day;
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
    Journey::WaitUntil([&] { return DifferingShare(before, j.Grab(diary)) > 0.01; });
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

// 31/02/2026 in the trip's date and 25:99 in a fish's time caught: each is refused with a message
// naming the field, the row shows what was there, and the file keeps it; a real time is stored.
TEST(J14Diary, ADayOrTimeThatDoesNotExistIsRefused)
{
    JOURNEY_NEEDS_SCREEN();
    Journey j("J14DiaryRefusals");
    const QDate started = QDate::currentDate();
    const JWindow main = j.StartToMap();
    ASSERT_TRUE(main) << WindowList(j);
    const JWindow diary = OpenDiary(j, main);
    ASSERT_TRUE(diary) << WindowList(j);
    ASSERT_EQ(diary.Rect.size(), QSize(400, 200)) << "the places below are for the default size";
    ASSERT_TRUE(AddFromTree(j, diary, DiaryRow, AddFishingTrip)) << WindowList(j);

    // From the name down to the date: Items, Location, Latitude/Northing, Comments,
    // Longitude/Easting, Date.
    j.Click(diary, DisplayNameValue);
    ASSERT_TRUE(j.WaitForStill(diary));
    j.Key("Return");
    ASSERT_TRUE(j.WaitForStill(diary));
    ASSERT_TRUE(MoveRows(j, diary, "Down", 5));
    j.Shot("on-the-date");
    // The date row as Up from the next row shows it, as it will be seen again below: Enter
    // moves on to that row once the value is dealt with.
    ASSERT_TRUE(MoveRows(j, diary, "Down", 1));
    ASSERT_TRUE(MoveRows(j, diary, "Up", 1));
    j.Shot("date-shown");
    const QImage dateShown = j.Grab(diary).copy(EditorArea);

    const QString dateRefusal = TypeAndReadRefusal(j, "31/02/2026", "date-refused");
    EXPECT_TRUE(dateRefusal.contains(
        "\"Date\" cannot be 31/02/2026: there is no such day. Nothing was changed."))
        << dateRefusal.toStdString();
    // Back on the row from the next one: it shows the trip's day as before.
    ASSERT_TRUE(MoveRows(j, diary, "Up", 1));
    j.Shot("date-kept");
    EXPECT_LT(DifferingShare(dateShown, j.Grab(diary).copy(EditorArea)), 0.003)
        << "the date row shows another value";

    // A fish of the trip; from its species down to the time caught (20 rows).
    ASSERT_TRUE(AddFromTree(j, diary, TripRow, std::nullopt)) << WindowList(j);
    j.Shot("fish-added");
    j.Click(diary, DisplayNameValue);
    ASSERT_TRUE(j.WaitForStill(diary));
    ASSERT_TRUE(MoveRows(j, diary, "Down", 20));
    j.Shot("on-the-time");
    const QString timeRefusal = TypeAndReadRefusal(j, "25:99", "time-refused");
    EXPECT_TRUE(timeRefusal.contains("\"Time Caught\" cannot be 25:99: there is no such time of "
                                     "day. Nothing was changed."))
        << timeRefusal.toStdString();
    // A time that exists is taken as typed.
    ASSERT_TRUE(MoveRows(j, diary, "Up", 1));
    j.Key("Ctrl+a");
    j.Type("6:45 AM");
    j.Key("Return");
    ASSERT_TRUE(j.WaitForStill(diary));
    j.Shot("time-stored");
    EXPECT_FALSE(j.FindWindow("Error", true)) << "a real time was refused";

    EXPECT_EQ(j.Close(), 0) << j.Output().toStdString();
    const QByteArray file = Journey::ReadFile(j.File("Padrel.fad"));
    const int64_t day = StoredTripDay(file);
    EXPECT_TRUE(day == DayCount(started) || day == DayCount(QDate::currentDate()))
        << "the trip's day became " << day << ", it was made on " << DayCount(started);
    EXPECT_TRUE(file.contains("6:45 AM")) << "the time caught was not saved";
    EXPECT_FALSE(file.contains("25:99"));
}
