#include "platform/widgets/StayOnTop.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QObject>
#include <QWidget>
#include <QWindow>

namespace {

// Changes the native window's flag only: the widget keeps its own flags (and so its stay-on-top
// nature for the next show), and the window is not made again.
class TGiveWay : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        const QEvent::Type type = Event->type();
        if (type == QEvent::WindowBlocked || type == QEvent::WindowUnblocked) {
            auto* widget = static_cast<QWidget*>(Watched);
            if (QWindow* window = widget->windowHandle();
                window && (widget->windowFlags() & Qt::WindowStaysOnTopHint))
                window->setFlag(Qt::WindowStaysOnTopHint, type == QEvent::WindowUnblocked);
        }
        return false;
    }
};

// Ends a local event loop when the watched window is hidden.
class TQuitOnHide : public QObject {
public:
    TQuitOnHide(QObject* Parent, QEventLoop& Loop) : QObject(Parent), FLoop(Loop) {}

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Hide)
            FLoop.quit();
        return false;
    }

private:
    QEventLoop& FLoop;
};

} // namespace

void ShowModalUntilHidden(QWidget* Window)
{
    if (!Window)
        return;
    QPointer<QWidget> window(Window);
    // The modality takes effect at the next show. A window shown modal already stays as it is:
    // shown again at once while the window manager still takes the first show, it may be lost.
    if (!Window->isVisible() || Window->windowModality() != Qt::ApplicationModal) {
        Window->hide();
        Window->setWindowModality(Qt::ApplicationModal);
    }
    QEventLoop loop;
    auto* quit = new TQuitOnHide(Window, loop);
    Window->installEventFilter(quit);
    Window->show();
    Window->raise();
    Window->activateWindow();
    loop.exec();
    if (!window)
        return;
    // The loop ends with the window hidden.
    delete quit;
    window->setWindowModality(Qt::NonModal);
}

void GiveWayToModalDialogs(QWidget* Window)
{
    if (Window)
        Window->installEventFilter(new TGiveWay(Window));
}
