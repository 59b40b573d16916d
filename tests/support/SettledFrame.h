#pragma once

// Waiting for a window manager's answer. A window manager frames a window, places it and
// applies moves in its own time, and on a busy machine that time is long: a test polls until
// the frame is known and has stayed where it is for a while, within a generous bound.
//
//     ASSERT_TRUE(WaitForSettledFrame(form.get(), [&] { return form->pos() == QPoint(123, 77); }))
//         << FrameText(form.get());

#include <QGuiApplication>
#include <QRect>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>

// Whether a window manager frames windows here (not on the offscreen platform).
inline bool FramedPlatform()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The frame as the window system knows it now. A widget keeps the frame it last learnt of until
// it is next moved or resized, and a window manager that frames a window where it stands sends
// no move.
inline QRect FrameOf(const QWidget* Window)
{
    const QWindow* handle = Window->windowHandle();
    return handle ? handle->frameGeometry() : Window->frameGeometry();
}

// True once Window's frame is known (where a window manager frames it), Wanted holds, and the
// frame and client area have not changed for StillMs; false when that is not so within
// TimeoutMs.
inline bool WaitForSettledFrame(QWidget* Window, const std::function<bool()>& Wanted = {},
                                int TimeoutMs = 20000, int StillMs = 300)
{
    const bool framed = FramedPlatform();
    QRect frame = FrameOf(Window), client = Window->geometry();
    QElapsedTimer still;
    still.start();
    return QTest::qWaitFor(
        [&] {
            const QRect f = FrameOf(Window), c = Window->geometry();
            if (f != frame || c != client) {
                frame = f;
                client = c;
                still.restart();
                return false;
            }
            if ((framed && f == c) || (Wanted && !Wanted()))
                return false;
            return still.elapsed() >= StillMs;
        },
        TimeoutMs);
}

// "frame (x, y, w x h), client (x, y, w x h)" for a failure's message.
inline std::string FrameText(const QWidget* Window)
{
    auto text = [](const QRect& R) {
        return "(" + std::to_string(R.x()) + ", " + std::to_string(R.y()) + ", " +
               std::to_string(R.width()) + " x " + std::to_string(R.height()) + ")";
    };
    return "frame " + text(FrameOf(Window)) + ", client " + text(Window->geometry());
}
