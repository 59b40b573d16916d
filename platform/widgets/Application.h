#pragma once

// The program's application object: Qt's, with the one guard where every event is delivered.
// Qt ends the process when an exception leaves an event handler; the guard catches it there,
// writes its text to the exception log and shows it in an error box, and the program goes on
// with the next event, as the platform the program was written for does with an error that no
// handler took care of. Timers and queued calls (QTimer::singleShot too) arrive as events; what
// Qt calls outside event delivery (the dispatcher's aboutToBlock) is wrapped in Guarded. On a
// screen a person sees, every window opens whole on it (WindowFit.h).
//
//     TApplication app(argc, argv);                           // in place of QApplication
//     SetExceptionLog([](const std::string& Text) { ... });   // the application's event log

#include <QApplication>

#include <functional>
#include <string>
#include <utility>

class TApplication : public QApplication {
public:
    TApplication(int& Argc, char** Argv);
    // Delivers the event; an exception that leaves its handler is handled by
    // HandleEscapedException and the event counts as not handled.
    bool notify(QObject* Receiver, QEvent* Event) override;
};

using TExceptionSink = std::function<void(const std::string& Text)>;

// What the guard does with the text of an exception it caught: the exception log gets it, then
// an error box shows it (or the handler set in its place). While that box is up, a further
// exception (its own or one of an event delivered meanwhile) is only logged, so the guard never
// stacks boxes or calls itself without end.
void HandleEscapedException(const std::string& Text);
// Where the guard writes each text besides the box; none when Log is empty.
void SetExceptionLog(TExceptionSink Log);
// In place of the box (test programs report a caught exception as a failure); an empty Handler
// brings the box back. Answers the handler set before.
TExceptionSink SetExceptionHandler(TExceptionSink Handler);
// The text the guard gives the exception being handled now (call it inside a catch).
std::string CurrentExceptionText();

// The same guard round one step: for the places where Qt calls the program outside event
// delivery (the dispatcher's signals), where an exception would end the process, and for a step
// whose failure must not stop the steps after it. Answers whether Step ran to its end.
//
//     connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, Guarded([] { ... }));
//     if (!RunGuarded([&] { Save(); })) ...   // the error was logged and shown
template <class F> bool RunGuarded(F&& Step)
{
    try {
        std::forward<F>(Step)();
        return true;
    } catch (...) {
        HandleEscapedException(CurrentExceptionText());
        return false;
    }
}

// Step wrapped in the guard, to hand to a signal.
template <class F> auto Guarded(F Step)
{
    return [Step = std::move(Step)]() mutable { RunGuarded(Step); };
}
