#pragma once

// Driving modal dialogs from a test: an action queued before a modal loop starts runs once the
// wanted window is up (polled from the event loop), so Execute can be called as the user would.

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs Action on the active modal window once it is one of class T; gives up after about five
// seconds, leaving the loop to the test's timeout.
template <class T = QWidget> void WhenShown(std::function<void(T*)> Action)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, waited, Action] {
        QWidget* modal = QApplication::activeModalWidget();
        T* found = modal && modal->isVisible() ? qobject_cast<T*>(modal) : nullptr;
        // Focus is only set once the window is activated, which trails the show; a window shown
        // a second time may never be activated on the offscreen platform, so that wait is short
        // there. A window manager activates every dialog, late on a busy machine. A window
        // still to come is waited for by the clock: a slow (sanitized) build takes long.
        const bool active = found && QApplication::activeWindow() == modal;
        const int activationTries =
            QGuiApplication::platformName() == QLatin1String("xcb") ? 4000 : 100;
        if (!active && (found ? ++*tries < activationTries : waited->elapsed() < 60000))
            return;
        timer->stop();
        timer->deleteLater();
        if (found)
            Action(found);
    });
    timer->start();
}

// The same for a given window: runs Action once Window is visible.
inline void WhenVisible(QWidget* Window, std::function<void()> Action)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QPointer<QWidget> target(Window);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, target, tries, Action] {
        if (target && !target->isVisible() && ++*tries < 1000)
            return;
        timer->stop();
        timer->deleteLater();
        if (target)
            Action();
    });
    timer->start();
}
