// Typed values a field cannot take as written: a day or a time of day that does not exist, a
// number outside what the field's width holds. Each is refused with a message that names the
// field, and every item keeps its value; what the field does hold is stored exactly.

#include "databrowser/editor/KCEditor.h"

#include "EditorTestItems.h"
#include "platform/core/DateTime.h"
#include "tests/support/MessageCatcher.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

// A diary entry's kinds of field, with setters that keep what their width holds as the diary's
// do: a count is rounded and clamped, a real of 32 bits loses digits. Numbers may be null (-1).
class TEdTrip : public TKCItem {
    KC_ITEM_CLASS(TEdTrip)
    enum : int32_t { piSeen = TKCItem::PropEnd, piLost, piFuel, piLength, piDate, piTime, PropEnd };
    using TKCItem::TKCItem;

    long double GetNumber(int32_t Index) override
    {
        return Index >= piSeen && Index < piTime ? Numbers[Index] : TKCItem::GetNumber(Index);
    }
    void SetNumber(int32_t Index, long double Value) override
    {
        if (Index < piSeen || Index >= piTime)
            return TKCItem::SetNumber(Index, Value);
        if (Index == piSeen)
            Value = std::clamp<long double>(std::nearbyintl(Value), 0, 65535);
        else if (Index == piLost)
            Value = std::clamp<long double>(std::nearbyintl(Value), -32768, 32767);
        else if (Index == piFuel)
            Value = float(Value);
        if (Numbers[Index] != Value) {
            Numbers[Index] = Value;
            Notify(this, cfValue);
        }
    }
    std::string GetText(int32_t Index) override
    {
        return Index == piTime ? Time : TKCItem::GetText(Index);
    }
    void SetText(int32_t Index, const std::string& S) override
    {
        if (Index != piTime)
            return TKCItem::SetText(Index, S);
        Time = S;
        Notify(this, cfValue);
    }

    std::map<int32_t, long double> Numbers;
    std::string Time;
};

constexpr TKCPropInfo TripProps[] = {
    {"QS", "Quarry seen", ptNumber, psWord, 0}, {"FL", "Fish Lost", ptNumber, psInt16, 0},
    {"FU", "Fuel Used", ptNumber, psSingle, 0}, {"LE", "Length", ptNumber, psDouble, 0},
    {"DT", "Date", ptNumber, psDate, 0},        {"TM", "Time", ptString, psPlainText, pfTimeOfDay},
};

} // namespace

KC_DEFINE_ITEM_CLASS(TEdTrip, TKCItem,
                     {.ClassCode = 3190,
                      .DisplayName = "Trip",
                      .NullSupported = true,
                      .NullValue = -1,
                      .Props = TripProps});

namespace {

class EditorValueCheck : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        FormatSettings() = TFormatSettings();
    }
    // Two trips with the same values, in the editor.
    void NewTrips()
    {
        for (auto& t : Trips) {
            t = std::make_unique<TEdTrip>(nullptr, 0, "trip");
            t->Numbers = {{TEdTrip::piSeen, 3},
                          {TEdTrip::piLost, 1},
                          {TEdTrip::piFuel, 20},
                          {TEdTrip::piLength, 40},
                          {TEdTrip::piDate, EncodeDate(2026, 2, 14)}};
            t->Time = "6:45";
        }
        Editor->SetItems(TKCItemList{Trips[0].get(), Trips[1].get()}, nullptr, false);
    }
    std::unique_ptr<TEdTrip> Trips[2];
};

TEST_F(EditorValueCheck, ValuesAFieldCannotTakeAreRefusedNamingTheField)
{
    const double Feb14 = EncodeDate(2026, 2, 14);
    const std::string Big(40, '9');
    struct {
        int32_t Prop;
        std::string Text;
        long double Number;  // the number stored after the commit (numeric fields)
        const char* Time;    // the text stored after the commit (the time field)
        std::string Message; // empty: stored without a word
    } const Cases[] = {
        // Days: a date the calendar has not got, or that is no date at all.
        {TEdTrip::piDate, "31/02/2026", Feb14, nullptr,
         "\"Date\" cannot be 31/02/2026: there is no such day. Nothing was changed."},
        {TEdTrip::piDate, "29/02/2025", Feb14, nullptr,
         "\"Date\" cannot be 29/02/2025: there is no such day. Nothing was changed."},
        {TEdTrip::piDate, "13 2026", Feb14, nullptr,
         "\"Date\" cannot be 13 2026: there is no such day. Nothing was changed."},
        {TEdTrip::piDate, "1/03/2026 25:99", Feb14, nullptr,
         "\"Date\" cannot be 1/03/2026 25:99: there is no such day. Nothing was changed."},
        {TEdTrip::piDate, "Feb 2026", Feb14, nullptr,
         "\"Date\" cannot be Feb 2026: there is no such day. Nothing was changed."},
        {TEdTrip::piDate, "28/02/2026", EncodeDate(2026, 2, 28), nullptr, ""},
        {TEdTrip::piDate, "29/02/2028", EncodeDate(2028, 2, 29), nullptr, ""},
        {TEdTrip::piDate, "3/2026", EncodeDate(2026, 3, 1), nullptr, ""},
        {TEdTrip::piDate, " ", -1, nullptr, ""}, // empty: no date
        // Times of day.
        {TEdTrip::piTime, "25:99", 0, "6:45",
         "\"Time\" cannot be 25:99: there is no such time of day. Nothing was changed."},
        {TEdTrip::piTime, "about 12:60", 0, "6:45",
         "\"Time\" cannot be 12:60: there is no such time of day. Nothing was changed."},
        {TEdTrip::piTime, "13:05 PM", 0, "6:45",
         "\"Time\" cannot be 13:05 PM: there is no such time of day. Nothing was changed."},
        {TEdTrip::piTime, "23:59", 0, "23:59", ""},
        {TEdTrip::piTime, "7:15 PM", 0, "7:15 PM", ""},
        {TEdTrip::piTime, "first light", 0, "first light", ""},
        {TEdTrip::piTime, "", 0, "", ""},
        // Counts: unsigned 16 bits.
        {TEdTrip::piSeen, "-1", 3, nullptr,
         "\"Quarry seen\" cannot be -1: it holds whole numbers from 0 to 65535. Nothing was "
         "changed."},
        {TEdTrip::piSeen, "65536", 3, nullptr,
         "\"Quarry seen\" cannot be 65536: it holds whole numbers from 0 to 65535. Nothing was "
         "changed."},
        {TEdTrip::piSeen, "2.5", 3, nullptr,
         "\"Quarry seen\" cannot be 2.5: it holds whole numbers from 0 to 65535. Nothing was "
         "changed."},
        {TEdTrip::piSeen, "65535", 65535, nullptr, ""},
        {TEdTrip::piSeen, "0", 0, nullptr, ""},
        {TEdTrip::piSeen, "", 0, nullptr, ""}, // no value: the null, which the count keeps as 0
        // Signed 16 bits.
        {TEdTrip::piLost, "-32769", 1, nullptr,
         "\"Fish Lost\" cannot be -32769: it holds whole numbers from -32768 to 32767. Nothing "
         "was changed."},
        {TEdTrip::piLost, "-32768", -32768, nullptr, ""},
        // Reals: beyond what 32 or 64 bits hold.
        {TEdTrip::piFuel, Big, 20, nullptr,
         "\"Fuel Used\" cannot be " + Big +
             ": the number is too large for it. Nothing was changed."},
        {TEdTrip::piFuel, "12.5", 12.5, nullptr, ""},
        {TEdTrip::piLength, std::string(310, '9'), 40, nullptr,
         "\"Length\" cannot be " + std::string(310, '9') +
             ": the number is too large for it. Nothing was changed."},
        {TEdTrip::piLength, "-1", -1, nullptr, ""}, // the null typed as a number
        {TEdTrip::piLength, "40.25", 40.25, nullptr, ""},
    };
    MessageCatcher messages;
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Text);
        NewTrips();
        messages.Clear();
        TypeInto(c.Prop, c.Text);
        EXPECT_TRUE(Editor->CommitEdit(false));
        for (const auto& t : Trips) {
            if (c.Time)
                EXPECT_EQ(t->Time, c.Time);
            else
                EXPECT_EQ(t->GetNumber(c.Prop), c.Number);
        }
        ASSERT_EQ(messages.Count(), c.Message.empty() ? 0u : 1u);
        if (!c.Message.empty()) {
            EXPECT_EQ(messages.Texts()[0], c.Message);
            EXPECT_EQ(messages.Titles()[0], "Error");
        }
    }
}

// As the user meets it: Enter on the row shows the message once, and the row shows the day the
// trips kept when it is loaded again.
TEST_F(EditorValueCheck, EnterOnADayThatDoesNotExistKeepsTheDayShown)
{
    NewTrips();
    Editor->SelectRow(false, true, RowOf(TEdTrip::piDate));
    const QString shown = Editor->EditBox->text();
    EXPECT_EQ(shown.toStdString(), DateToStr(EncodeDate(2026, 2, 14)));
    MessageCatcher messages;
    TypeInto(TEdTrip::piDate, "31/02/2026");
    Key(Qt::Key_Return);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0],
              "\"Date\" cannot be 31/02/2026: there is no such day. Nothing was changed.");
    for (const auto& t : Trips)
        EXPECT_EQ(t->GetNumber(TEdTrip::piDate), EncodeDate(2026, 2, 14));
    Editor->SelectRow(true, true, RowOf(TEdTrip::piDate));
    EXPECT_EQ(Editor->EditBox->text(), shown);
    EXPECT_EQ(messages.Count(), 1u);
}

// A day of a year below 100 shows with four digits ("15/06/0050"); Enter on the row as it is
// ("Just Accept Value") and a day typed so keep that year, not one counted from 1950.
TEST_F(EditorValueCheck, ADayIsKeptAsShownAndTyped)
{
    const struct {
        std::string Typed; // empty: the row as shown
        double Start, Stored;
    } Cases[] = {
        {"", EncodeDate(50, 6, 15), EncodeDate(50, 6, 15)},
        {"", EncodeDate(1, 1, 1), EncodeDate(1, 1, 1)},
        {"15/06/0050", EncodeDate(2026, 2, 14), EncodeDate(50, 6, 15)},
        {"1/01/0001", EncodeDate(2026, 2, 14), EncodeDate(1, 1, 1)},
        {"15/06/50", EncodeDate(2026, 2, 14), EncodeDate(1950, 6, 15)},
    };
    MessageCatcher messages;
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Typed.empty() ? DateToStr(c.Start) + " as shown" : c.Typed);
        NewTrips();
        for (const auto& t : Trips)
            t->SetNumber(TEdTrip::piDate, c.Start);
        Editor->OnEnterMode = 0;
        Editor->SelectRow(false, true, RowOf(TEdTrip::piDate));
        EXPECT_EQ(Editor->EditBox->text().toStdString(), DateToStr(c.Start));
        if (!c.Typed.empty())
            TypeInto(TEdTrip::piDate, c.Typed);
        Key(Qt::Key_Return);
        for (const auto& t : Trips)
            EXPECT_EQ(double(t->GetNumber(TEdTrip::piDate)), c.Stored)
                << DateToStr(double(t->GetNumber(TEdTrip::piDate)));
        Editor->SelectRow(true, true, RowOf(TEdTrip::piDate));
        EXPECT_EQ(Editor->EditBox->text().toStdString(), DateToStr(c.Stored));
    }
    EXPECT_EQ(messages.Count(), 0u);
}

// A day field keeps days: a time of day typed after the day is not kept, before 1900 as after,
// and the editor says so as it says of a value it stores beyond a probable limit, whichever key
// commits the row. The row then shows the day typed.
TEST_F(EditorValueCheck, ATimeOfDayTypedWithADayIsNotKeptAndTheWarningNamesIt)
{
    const double March6 = EncodeDate(2027, 3, 6);
    const std::string Kept = "\"Date\" keeps the day 6/03/2027; the time of day ";
    const struct {
        const char* Way;
        uint8_t EnterMode;
        Qt::Key Key;
        bool ProbableLimit; // the row's maximum probable day is 31/12/2026
        std::string Typed;
        double Stored;
        std::string Message; // empty: stored without a word
    } Cases[] = {
        {"Enter", 1, Qt::Key_Return, false, "6/03/2027 06:15", March6, Kept + "06:15 is not kept."},
        {"Just Accept Value", 0, Qt::Key_Return, false, "6/03/2027 6:15 PM", March6,
         Kept + "6:15 PM is not kept."},
        {"down to the next row", 0, Qt::Key_Down, false, " 6/03/2027  06:15:30 ", March6,
         Kept + "06:15:30 is not kept."},
        {"Enter", 1, Qt::Key_Return, false, "1/01/1800 12:00", EncodeDate(1800, 1, 1),
         "\"Date\" keeps the day 1/01/1800; the time of day 12:00 is not kept."},
        {"Enter", 1, Qt::Key_Return, false, "28/12/1899 18:00", EncodeDate(1899, 12, 28),
         "\"Date\" keeps the day 28/12/1899; the time of day 18:00 is not kept."},
        {"Enter", 1, Qt::Key_Return, true, "6/03/2027 06:15", March6,
         "6/03/2027 06:15 is greater than maximum probable value.\n" + Kept + "06:15 is not kept."},
        {"Enter", 1, Qt::Key_Return, false, "6/03/2027 0:00", March6, ""}, // nothing lost
        {"Enter", 1, Qt::Key_Return, false, "6/03/2027", March6, ""},
    };
    MessageCatcher messages;
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::string(c.Way) + ": " + c.Typed);
        NewTrips();
        messages.Clear();
        Editor->OnEnterMode = c.EnterMode;
        TKCEDisplayLine& line = Line(TEdTrip::piDate);
        line.RangeEnabled[rlMaxProbable] = c.ProbableLimit;
        line.RangeLimits[rlMaxProbable] = EncodeDate(2026, 12, 31);
        TypeInto(TEdTrip::piDate, c.Typed);
        Key(c.Key);
        for (const auto& t : Trips)
            EXPECT_EQ(double(t->GetNumber(TEdTrip::piDate)), c.Stored)
                << DateToStr(double(t->GetNumber(TEdTrip::piDate))) << " and "
                << TimeToStr(double(t->GetNumber(TEdTrip::piDate)));
        const std::vector<std::string> told =
            c.Message.empty() ? std::vector<std::string>() : std::vector<std::string>{c.Message};
        EXPECT_EQ(messages.Texts(), told);
        EXPECT_EQ(messages.Titles(), std::vector<std::string>(told.size(), "Warning"));
        Editor->SelectRow(true, true, RowOf(TEdTrip::piDate));
        EXPECT_EQ(Editor->EditBox->text().toStdString(), DateToStr(c.Stored));
    }
}

} // namespace
