#include "platform/widgets/Application.h"

#include "platform/widgets/MessageDialogs.h"
#include "platform/widgets/WindowFit.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace {

TExceptionSink& Log()
{
    static TExceptionSink Sink;
    return Sink;
}

TExceptionSink& Handler()
{
    static TExceptionSink Sink;
    return Sink;
}

bool Handling = false;

// Nothing may leave the guard: a failing log or box is only printed.
template <class F> void Quietly(F&& Step, const std::string& Text)
{
    try {
        Step();
    } catch (...) {
        std::fprintf(stderr, "Could not report an error: %s\n", Text.c_str());
    }
}

} // namespace

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv)
{
    // Where a person sees the windows, each opens whole on the screen; the offscreen screen of
    // the tests has no such size (and no person) to fit to.
    const QString platform = platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        FitWindowsWhenShown(true);
}

bool TApplication::notify(QObject* Receiver, QEvent* Event)
{
    bool handled = false;
    return RunGuarded([&] { handled = QApplication::notify(Receiver, Event); }) && handled;
}

std::string CurrentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& E) {
        const std::string Text = E.what();
        return Text.empty() ? std::string("An error occurred.") : Text;
    } catch (...) {
        return "An error of an unknown kind occurred.";
    }
}

void HandleEscapedException(const std::string& Text)
{
    std::fprintf(stderr, "An error reached the event loop: %s\n", Text.c_str());
    if (Log())
        Quietly([&] { Log()(Text); }, Text);
    if (Handling)
        return;
    Handling = true;
    // A copy: the handler may be replaced while it runs.
    if (TExceptionSink Instead = Handler())
        Quietly([&] { Instead(Text); }, Text);
    else
        Quietly([&] { ShowError(Text); }, Text);
    Handling = false;
}

void SetExceptionLog(TExceptionSink Sink)
{
    Log() = std::move(Sink);
}

TExceptionSink SetExceptionHandler(TExceptionSink Sink)
{
    return std::exchange(Handler(), std::move(Sink));
}
