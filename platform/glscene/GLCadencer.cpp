/*
 * Steps on a 16 ms QTimer but measures the real elapsed time, so a late tick yields a longer
 * delta.
 */
#include "platform/glscene/GLCadencer.h"

TGLCadencer::TGLCadencer(QObject* Parent) : QObject(Parent)
{
    FTimer.setInterval(16);
    connect(&FTimer, &QTimer::timeout, this, &TGLCadencer::Progress);
}

void TGLCadencer::SetEnabled(bool On)
{
    if (On == GetEnabled())
        return;
    if (On) {
        FClock.start();
        // Reset together with the clock, so time spent disabled does not enter the first delta.
        FLast = 0;
        FTimer.start();
    } else {
        FTimer.stop();
    }
}

void TGLCadencer::Progress()
{
    if (!FClock.isValid())
        FClock.start();
    const double now = double(FClock.nsecsElapsed()) / 1e9;
    const double delta = now - FLast;
    FLast = now;
    if (OnProgress)
        OnProgress(delta, now);
}
