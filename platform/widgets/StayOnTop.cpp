#include "platform/widgets/StayOnTop.h"

#include <QEvent>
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

} // namespace

void GiveWayToModalDialogs(QWidget* Window)
{
    if (Window)
        Window->installEventFilter(new TGiveWay(Window));
}
