/*
 * Drives OnTimer from a QTimer; both setters store their value, then call Apply to start or stop
 * it.
 */
#include "platform/system/Timer.h"

#include <QTimer>

struct TTimer::TImpl {
    QTimer Timer;
};

TTimer::TTimer() : FImpl(std::make_unique<TImpl>())
{
    FImpl->Timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FImpl->Timer, &QTimer::timeout, [this] {
        if (OnTimer)
            OnTimer();
    });
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int32_t Milliseconds)
{
    // A negative interval becomes 0, with which Qt fires on each pass of the event loop.
    FInterval = Milliseconds < 0 ? 0 : Milliseconds;
    Apply();
}

void TTimer::SetEnabled(bool Value)
{
    FEnabled = Value;
    Apply();
}

void TTimer::Apply()
{
    if (FEnabled)
        FImpl->Timer.start(FInterval); // restarts a running timer
    else
        FImpl->Timer.stop();
}
