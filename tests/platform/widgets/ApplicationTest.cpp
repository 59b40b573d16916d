// The guard where events are delivered: an exception that leaves an event handler is logged and
// shown in an error box, and the program goes on with the next event.
#include "platform/widgets/Application.h"
#include "tests/support/DialogTestUtils.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each user event is handled in turn: Raise answers what the handler throws for it, if anything.
class TReceiver : public QObject {
public:
    bool event(QEvent* Event) override
    {
        if (Event->type() != QEvent::User)
            return QObject::event(Event);
        const int Number = ++Delivered;
        if (Raise)
            Raise(Number);
        return true;
    }
    std::function<void(int Number)> Raise;
    int Delivered = 0;
};

void PostUserEvents(QObject* To, int Count)
{
    for (int I = 0; I < Count; ++I)
        QCoreApplication::postEvent(To, new QEvent(QEvent::User));
}

void SendUserEvent(QObject* To)
{
    QEvent Event(QEvent::User);
    QCoreApplication::sendEvent(To, &Event);
}

// Runs the event loop as the program does until Done (a wait of the test tool never lets the
// dispatcher wait, so it never says it is about to).
bool RunLoopUntil(const std::function<bool()>& Done)
{
    QEventLoop Loop;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
        if (Done())
            Loop.quit();
    });
    Poll.start(5);
    QTimer::singleShot(10000, &Loop, &QEventLoop::quit);
    if (!Done())
        Loop.exec();
    return Done();
}

// The program's own handling, box included (the test programs replace the box), with the
// exception log recorded.
class EventGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        Saved = SetExceptionHandler({});
        SetExceptionLog([this](const std::string& Text) { Logged.push_back(Text); });
    }
    void TearDown() override
    {
        SetExceptionLog({});
        SetExceptionHandler(Saved);
    }
    // Answers the next error box, recording its text; Inside runs while it is up.
    void AnswerBox(std::function<void()> Inside = {})
    {
        WhenShown<QMessageBox>([this, Inside](QMessageBox* Box) {
            Boxes.push_back(Box->text().toStdString());
            if (Inside)
                Inside();
            Box->accept();
        });
    }

    TExceptionSink Saved;
    std::vector<std::string> Logged;
    std::vector<std::string> Boxes;
    TReceiver Receiver;
};

TEST_F(EventGuard, AnErrorLeavingAHandlerIsShownLoggedAndTheEventsAfterItStillCome)
{
    Receiver.Raise = [](int Number) {
        if (Number == 2)
            throw std::runtime_error("The map file \"Padrel.cme\" could not be read.");
    };
    AnswerBox();
    PostUserEvents(&Receiver, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(Receiver.Delivered, 3);
    EXPECT_EQ(Boxes, std::vector<std::string>{"The map file \"Padrel.cme\" could not be read."});
    EXPECT_EQ(Logged, Boxes);
}

TEST_F(EventGuard, ErrorsOfEveryKindAreNamed)
{
    struct TNoStdError {};
    const std::vector<std::pair<std::function<void()>, std::string>> Rows = {
        {[] { throw std::out_of_range("List index out of bounds (7)"); },
         "List index out of bounds (7)"},
        {[] { throw std::runtime_error(""); }, "An error occurred."},
        {[] { throw TNoStdError(); }, "An error of an unknown kind occurred."},
        {[] { throw 42; }, "An error of an unknown kind occurred."},
    };
    std::vector<std::string> Shown;
    SetExceptionHandler([&Shown](const std::string& Text) { Shown.push_back(Text); });
    std::vector<std::string> Wanted;
    for (const auto& [Raise, Text] : Rows) {
        Receiver.Raise = [&Raise](int) { Raise(); };
        SendUserEvent(&Receiver);
        Wanted.push_back(Text);
    }
    EXPECT_EQ(Shown, Wanted);
    EXPECT_EQ(Logged, Wanted);
}

// An error while the box of an earlier one is up, from an event delivered in the box's own
// loop, is logged only: one box, and the guard is ready again once that box is answered.
TEST_F(EventGuard, AnErrorWhileItsBoxIsUpIsOnlyLogged)
{
    Receiver.Raise = [](int Number) {
        throw std::runtime_error("error " + std::to_string(Number));
    };
    AnswerBox([this] { SendUserEvent(&Receiver); });
    PostUserEvents(&Receiver, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes, std::vector<std::string>{"error 1"});
    EXPECT_EQ(Logged, (std::vector<std::string>{"error 1", "error 2"}));

    AnswerBox();
    PostUserEvents(&Receiver, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes, (std::vector<std::string>{"error 1", "error 3"}));
}

// What shows the error may fail itself (out of memory, a handler that raises): nothing leaves
// the guard, the log still has the text, and the next error is shown again.
TEST_F(EventGuard, AFailingReportDoesNotEscapeTheGuard)
{
    SetExceptionHandler([](const std::string&) { throw std::bad_alloc(); });
    Receiver.Raise = [](int Number) {
        throw std::runtime_error("error " + std::to_string(Number));
    };
    EXPECT_NO_THROW(SendUserEvent(&Receiver));
    SetExceptionLog([](const std::string&) { throw std::runtime_error("log full"); });
    std::vector<std::string> Shown;
    SetExceptionHandler([&Shown](const std::string& Text) { Shown.push_back(Text); });
    EXPECT_NO_THROW(SendUserEvent(&Receiver));
    EXPECT_EQ(Logged, std::vector<std::string>{"error 1"});
    EXPECT_EQ(Shown, std::vector<std::string>{"error 2"});
}

// Qt calls the program between events too. Timers and queued calls come as events; the
// dispatcher's signals do not, and are handed over wrapped in the guard. Each kind fails once:
// the error is shown and logged, and the loop goes on.
TEST_F(EventGuard, WhatQtCallsOutsideAnEventHandlerIsGuardedToo)
{
    std::vector<std::string> Shown;
    SetExceptionHandler([&Shown](const std::string& Text) { Shown.push_back(Text); });
    QObject Context;
    const std::vector<std::pair<std::string, std::function<void(std::function<void()>)>>> Rows = {
        {"a queued timer call", [&](auto Fail) { QTimer::singleShot(0, &Context, Fail); }},
        {"a timed call", [&](auto Fail) { QTimer::singleShot(20, &Context, Fail); }},
        {"a timer's signal",
         [&](auto Fail) {
             auto* Timer = new QTimer(&Context);
             Timer->setSingleShot(true);
             QObject::connect(Timer, &QTimer::timeout, &Context, Fail);
             Timer->start(5);
         }},
        {"the dispatcher's wait",
         [&](auto Fail) {
             QObject::connect(QAbstractEventDispatcher::instance(),
                              &QAbstractEventDispatcher::aboutToBlock, &Context, Guarded(Fail));
         }},
    };
    for (const auto& Row : Rows) {
        const std::string Entry = Row.first;
        auto Failed = std::make_shared<bool>(false);
        Row.second([Entry, Failed] {
            if (std::exchange(*Failed, true))
                return;
            throw std::runtime_error("failed in " + Entry);
        });
        ASSERT_TRUE(RunLoopUntil([&] { return *Failed; })) << Entry;
        // Still running: the next event comes.
        Receiver.Delivered = 0;
        PostUserEvents(&Receiver, 1);
        ASSERT_TRUE(RunLoopUntil([&] { return Receiver.Delivered == 1; })) << Entry;
        EXPECT_EQ(Shown.back(), "failed in " + Entry);
        EXPECT_EQ(Logged.back(), "failed in " + Entry);
    }
    EXPECT_EQ(Shown.size(), Rows.size());
}

// A step run in the guard answers whether it ran to its end; one that fails is said, and the
// steps after it still run.
TEST_F(EventGuard, AGuardedStepThatFailsIsSaidAndTheNextStepsRun)
{
    std::vector<std::string> Shown;
    SetExceptionHandler([&Shown](const std::string& Text) { Shown.push_back(Text); });
    std::vector<std::string> Ran;
    EXPECT_FALSE(RunGuarded([&] {
        Ran.push_back("first");
        throw std::runtime_error("The selection could not be cleared.");
    }));
    EXPECT_TRUE(RunGuarded([&] { Ran.push_back("save"); }));
    EXPECT_EQ(Ran, (std::vector<std::string>{"first", "save"}));
    EXPECT_EQ(Shown, std::vector<std::string>{"The selection could not be cleared."});
    EXPECT_EQ(Logged, Shown);
}

// In the test programs an error that reaches the guard fails the test that caused it.
TEST(TestProgramGuard, AnErrorLeavingAHandlerFailsTheTest)
{
    TReceiver Receiver;
    Receiver.Raise = [](int) { throw std::runtime_error("the handler gave up"); };
    EXPECT_NONFATAL_FAILURE(
        {
            PostUserEvents(&Receiver, 1);
            QCoreApplication::processEvents();
        },
        "An exception left an event handler: the handler gave up");
    EXPECT_EQ(Receiver.Delivered, 1);
}

} // namespace
