/*
 * Tests the gate that lets one long operation run at a time and reports its progress. Start takes
 * the gate, Progress and the sub-ranges move the percentage, and Finish frees it and restores the
 * cursor through TKCursorManager. The fixture attaches a status callback that collects what a
 * display would be told. Gate and cursor manager are shared by the whole process, so both are
 * released after each test.
 */
#include "appframework/control/KProcessGate.h"

#include "appframework/control/KManagerClasses.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct TStatusCall {
    std::string Title, Message;
    int32_t Percent;
};

class ProcessGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gate = TKProcessGate::Instance();
        Gate->SetOnStatus([this](void* Sender, const std::string& Title, const std::string& Message,
                                 int32_t Percent) {
            // Status calls from the gate itself carry no sender.
            EXPECT_EQ(Sender, nullptr);
            Calls.push_back({Title, Message, Percent});
        });
    }
    void TearDown() override
    {
        // The gate outlives the fixture and holds a callback pointing into it, so it must go
        // before Calls is destroyed.
        TKProcessGate::ReleaseInstance();
        TKCursorManager::ReleaseInstance();
    }
    // Needs at least one recorded call, as back() on an empty vector is undefined.
    const TStatusCall& Last() const { return Calls.back(); }

    TKProcessGate* Gate = nullptr;
    std::vector<TStatusCall> Calls;
};

} // namespace

TEST_F(ProcessGateTest, OneOperationAtATime)
{
    EXPECT_EQ(Gate->Start("Loading", false, false, crHourGlass), 1);
    EXPECT_TRUE(Gate->GetBusy());
    EXPECT_EQ(Last().Title, "Loading");
    EXPECT_EQ(Last().Percent, 0);
    const size_t calls = Calls.size();
    // A refused Start returns -1 and has no side effects: the title stays and the display hears
    // nothing.
    EXPECT_EQ(Gate->Start("Saving", true, false, crHourGlass), -1);
    EXPECT_EQ(Gate->GetTitle(), "Loading");
    EXPECT_EQ(Calls.size(), calls);
    Gate->Finish(-1, false);
    EXPECT_FALSE(Gate->GetBusy());
    EXPECT_EQ(Last().Title, "");
    EXPECT_EQ(Last().Message, "");
    EXPECT_EQ(Last().Percent, 0);
    // The refused attempt used up no number, so this is operation 2.
    EXPECT_EQ(Gate->Start("Copying", true, false, crHourGlass), 2);
    // The cancel hint is added only for the display; GetTitle keeps the plain title.
    EXPECT_EQ(Last().Title, "Copying (Press ESC to Cancel)");
    EXPECT_EQ(Gate->GetTitle(), "Copying");
    EXPECT_TRUE(Gate->GetAllowCancel());
}

TEST_F(ProcessGateTest, NestedRangesMapIntoTheirParent)
{
    Gate->Start("Import", false, false, crHourGlass);
    struct Step {
        char Op; // b begin, p progress, e end
        double Fraction;
        double Expected;
    } steps[] = {{'b', 0.5, 0},  {'p', 0.2, 10}, {'b', 0.5, 10}, {'p', 0.5, 22.5},
                 {'e', 0, 22.5}, {'p', 1.0, 50}, {'e', 0, 50},   {'p', 0.75, 75}};
    for (const Step& s : steps) {
        if (s.Op == 'b')
            Gate->BeginSubRange(-1, "part", s.Fraction);
        else if (s.Op == 'e')
            Gate->EndSubRange(-1);
        else
            Gate->Progress(-1, "working", false, s.Fraction);
        EXPECT_DOUBLE_EQ(Gate->GetProgress(), s.Expected) << s.Op << " " << s.Fraction;
        if (&s == &steps[2]) {
            // Start and end pairs, outermost first, in thousandths of a percent: 0 to 50 and 10 to
            // 35.
            EXPECT_EQ(Gate->GetSubRanges(), (std::vector<int32_t>{0, 50000, 10000, 35000}));
        }
    }
    // Opening a sub-range leaves the shown percentage alone.
    Gate->BeginSubRange(-1, "beyond", 0.5);
    // Updates within an operation carry "#" in place of the title.
    EXPECT_EQ(Last().Title, "#");
    EXPECT_EQ(Last().Message, "beyond");
    EXPECT_EQ(Last().Percent, -1);
    Gate->Progress(-1, "", false, 1.0);
    // The range opened at 75 with length 50, so its end lies at 125.
    EXPECT_DOUBLE_EQ(Gate->GetProgress(), 125); // nothing clamps
}

TEST_F(ProcessGateTest, StatusTextsAndRounding)
{
    Gate->Start("Loading", false, false, crHourGlass);
    Gate->Progress(-1, "first", false, 0.225);
    EXPECT_EQ(Last().Title, "#");
    // 22.5 becomes 22 because halves round to the even number.
    EXPECT_EQ(Last().Percent, 22);
    // A fraction of 0 changes the text only and does not send the bar back to the start.
    Gate->Progress(-1, "text only", false, 0);
    EXPECT_EQ(Last().Message, "text only");
    EXPECT_EQ(Last().Percent, 22);
    Gate->Progress(-1, "still", false, -1);
    // A negative fraction keeps the position too, and the stored value is still the unrounded one.
    EXPECT_DOUBLE_EQ(Gate->GetProgress(), 22.5);

    // An end without a range: the stack stays empty, the status still goes out.
    Gate->EndSubRange(-1);
    EXPECT_TRUE(Gate->GetSubRanges().empty());
    EXPECT_EQ(Last().Title, "#");
    EXPECT_EQ(Last().Message, "");
    EXPECT_EQ(Last().Percent, -1);

    // A display attached midway is told the state at once.
    struct Case {
        double Fraction;
        // Halves go to the even neighbour: 37.5 and 38.5 both give 38, while 36.5 gives 36.
        int32_t Percent;
    } cases[] = {{0.375, 38}, {0.365, 36}, {0.385, 38}};
    TStatusCall seen{"", "", -99};
    for (const Case& c : cases) {
        Gate->Progress(-1, "", false, c.Fraction);
        // Progress has just reported to the callback attached in the previous round, so the record
        // is reset to show that attaching alone fills it.
        seen = {"", "", -99};
        Gate->SetOnStatus([&](void*, const std::string& T, const std::string& M, int32_t P) {
            seen = {T, M, P};
        });
        // A newly attached display gets the real title, not "#", as it has not seen the start.
        EXPECT_EQ(seen.Title, "Loading");
        EXPECT_EQ(seen.Message, "");
        EXPECT_EQ(seen.Percent, c.Percent) << c.Fraction;
    }
    int32_t message = 0, progress = 0;
    Gate->SetOnMessage(
        [&](void*, int32_t Id, int32_t Param, int32_t P) { message = Id + Param + P; });
    // The three arguments are added up so that one number checks them: Id and Param together give
    // -2, and the percentage is 38.
    EXPECT_EQ(message, -2 + 38);
    Gate->SetOnProgress([&](void*, int32_t P) { progress = P; });
    EXPECT_EQ(progress, 38);
}

TEST_F(ProcessGateTest, NotificationsPassWhetherBusyOrNot)
{
    void* sender = nullptr;
    int32_t progress = -1, id = 0, param = 0, percent = -1;
    int marker = 0;
    Gate->SetOnProgress([&](void* S, int32_t P) {
        sender = S;
        progress = P;
    });
    Gate->SetOnMessage([&](void* S, int32_t I, int32_t Pa, int32_t Pe) {
        sender = S;
        id = I;
        param = Pa;
        percent = Pe;
    });
    EXPECT_EQ(progress, -1); // not called while idle
    Gate->NotifyProgress(&marker, 0.5);
    EXPECT_EQ(progress, 50);
    // The caller's own sender is passed through, unlike in the gate's own status calls.
    EXPECT_EQ(sender, &marker);
    Gate->NotifyMessage(&marker, 12, 3, 0.255);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(param, 3);
    // 25.5 rounds to the even 26.
    EXPECT_EQ(percent, 26);
    // While idle the operations of a running one do nothing.
    const size_t calls = Calls.size();
    Gate->Progress(-1, "x", false, 0.5);
    Gate->BeginSubRange(-1, "x", 0.5);
    Gate->EndSubRange(-1);
    Gate->Finish(-1, true);
    EXPECT_EQ(Calls.size(), calls);
    EXPECT_TRUE(Gate->GetSubRanges().empty());
}

TEST_F(ProcessGateTest, CursorShownForTheOperation)
{
    TKCursorManager* cursors = TKCursorManager::Instance();
    cursors->PushCursor(crCross);
    Gate->Start("Loading", false, false, crHourGlass);
    EXPECT_EQ(GetScreenCursor(), crHourGlass);
    // False takes back just the cursor that Start pushed, so crCross returns.
    Gate->Finish(-1, false);
    EXPECT_EQ(GetScreenCursor(), crCross);
    // Finishing while idle leaves the stack alone.
    Gate->Finish(-1, false);
    // The one entry left is what the test's own push of crCross saved.
    EXPECT_EQ(cursors->GetSaved().Count(), 1);

    Gate->Start("Closing", false, false, crAppStart);
    // True empties the whole cursor stack, including entries pushed before the operation.
    Gate->Finish(-1, true);
    EXPECT_TRUE(cursors->GetSaved().Empty());
    EXPECT_EQ(GetScreenCursor(), crDefault);
}

TEST_F(ProcessGateTest, FinishEndsTheOperationEvenWhenADisplayFails)
{
    Gate->Start("Loading", false, false, crHourGlass);
    // Attached while busy, the failing display is called at once, and that exception passes.
    EXPECT_THROW(Gate->SetOnStatus([](void*, const std::string&, const std::string&, int32_t) {
        throw std::runtime_error("display gone");
    }),
                 std::runtime_error);
    // Finish swallows the display's exception, since otherwise the gate could stay busy for good.
    EXPECT_NO_THROW(Gate->Finish(-1, false));
    EXPECT_FALSE(Gate->GetBusy());
    // The display stayed attached although attaching it threw, and Start, unlike Finish, lets its
    // exception out.
    EXPECT_THROW(Gate->Start("Again", false, false, crHourGlass), std::runtime_error);
}

TEST_F(ProcessGateTest, BusyMessageNamesTheRunningOperation)
{
    Gate->Start("Loading Maps", false, false, crHourGlass);
    QString shown;
    // Queued beforehand because Start blocks in the message box; the timer fires inside the box's
    // own event loop and closes it.
    QTimer::singleShot(0, [&]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    // The third argument asks for the message; the result is -1 either way.
    EXPECT_EQ(Gate->Start("Saving", false, true, crHourGlass), -1);
    EXPECT_EQ(shown, "Please wait for Loading Maps to finish.");
}

TEST_F(ProcessGateTest, ProgressCanLetPendingEventsRun)
{
    Gate->Start("Loading", false, false, crHourGlass);
    bool ran = false;
    QTimer::singleShot(0, [&]() { ran = true; });
    // With false the queued timer has to wait; only the call with true runs pending events.
    Gate->Progress(-1, "", false, 0.1);
    EXPECT_FALSE(ran);
    Gate->Progress(-1, "", true, 0.2);
    EXPECT_TRUE(ran);
}
