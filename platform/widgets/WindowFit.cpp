#include "platform/widgets/WindowFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

const char* const ScrolledProperty = "padrelFittedWithScrollBars";

bool Fittable(const QWidget& Window)
{
    if (!Window.isWindow() || Window.testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    if (Window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return false;
    if (const QWindow* handle = Window.windowHandle(); handle && handle->parent())
        return false;
    switch (Window.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

bool Frameless(const QWidget& Window)
{
    return (Window.windowFlags() & Qt::FramelessWindowHint) ||
           Window.windowType() == Qt::SplashScreen;
}

// The frame as the window system knows it now: a widget keeps the frame it last learnt of
// until it is next moved or resized.
bool Framed(const QWidget& Window)
{
    const QWindow* handle = Window.windowHandle();
    return handle && handle->frameGeometry() != handle->geometry();
}

// Where the window manager has put the window (not only where it was asked to be): it shows
// the window once it is placed. A frame is known earlier, while the window still stands where
// the frame was made, often the screen's corner: fitted then, it would be sent there.
bool Placed(const QWidget& Window)
{
    const QWindow* handle = Window.windowHandle();
    return handle && handle->isExposed();
}

// The last frame seen round a tool window and round any other window: a window not framed yet
// is taken to get the frame that the window manager gave the last one of its kind.
std::optional<QMargins> SeenFrame[2];

QMargins FrameOf(const QWidget& Window)
{
    if (Frameless(Window))
        return {};
    const bool tool = Window.windowType() == Qt::Tool;
    if (Framed(Window)) {
        const QMargins m = Window.windowHandle()->frameMargins();
        SeenFrame[tool] = m;
        return m;
    }
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &Window && other->isVisible() && !Frameless(*other) && Framed(*other))
            SeenFrame[other->windowType() == Qt::Tool] = other->windowHandle()->frameMargins();
    if (SeenFrame[tool])
        return *SeenFrame[tool];
    return SeenFrame[!tool].value_or(QMargins());
}

// The screen whose free part the framed window covers most; else its owner's, its own or the
// primary screen.
QScreen* ScreenFor(const QWidget& Window, const QRect& Framed)
{
    QScreen* best = nullptr;
    int64_t most = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(Framed);
        const int64_t area = common.isEmpty() ? 0 : int64_t(common.width()) * common.height();
        if (area > most) {
            most = area;
            best = s;
        }
    }
    if (best)
        return best;
    if (const QWidget* owner = Window.parentWidget() ? Window.parentWidget()->window() : nullptr)
        if (owner->screen())
            return owner->screen();
    return Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
}

bool OnlyButtons(const QLayout* Layout)
{
    bool any = false;
    for (int i = 0; i < Layout->count(); ++i) {
        QLayoutItem* item = Layout->itemAt(i);
        if (item->spacerItem())
            continue;
        if (QWidget* w = item->widget()) {
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QDialogButtonBox*>(w))
                return false;
        } else if (const QLayout* inner = item->layout()) {
            if (!OnlyButtons(inner))
                return false;
        }
        any = true;
    }
    return any;
}

// The row of OK, Cancel or Close at the foot of a window: a button box, or a layout or panel
// holding buttons only.
bool ButtonRow(QLayoutItem* Item)
{
    if (QWidget* w = Item->widget()) {
        if (qobject_cast<QDialogButtonBox*>(w))
            return true;
        return w->layout() && OnlyButtons(w->layout());
    }
    return Item->layout() && OnlyButtons(Item->layout());
}

// A scroll area that asks for its content's least size as far as the room on the screen goes,
// so that a window laid out again later (a message box sizes itself as it shows) keeps the size
// that fits and shows as much as it can.
class TFitScrollArea : public QScrollArea {
public:
    QSize minimumSizeHint() const override
    {
        const QSize own = QScrollArea::minimumSizeHint();
        const QWidget* content = widget();
        if (!content)
            return own;
        QSize needed = content->minimumSizeHint().expandedTo(content->minimumSize());
        needed += QSize(2 * frameWidth(), 2 * frameWidth());
        // A scroll bar one way takes room the other way.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        if (needed.height() > FRoom.height())
            needed.rwidth() += bar;
        if (needed.width() > FRoom.width())
            needed.rheight() += bar;
        return needed.boundedTo(FRoom).expandedTo(own);
    }
    QSize sizeHint() const override { return minimumSizeHint(); }
    void SetRoom(QSize Room)
    {
        FRoom = Room.expandedTo(QSize(0, 0));
        // Layouts keep a widget's hints until it says they changed.
        updateGeometry();
    }

private:
    QSize FRoom{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

// Puts what the window shows in a scroll area, the button row at its foot kept below it; the
// window then needs no more than Room (where the rest of it fits).
void PutContentInScrollArea(QWidget& Window, QSize Room)
{
    auto* scroll = new TFitScrollArea;
    scroll->setObjectName("FittedScrollArea");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    if (auto* main = qobject_cast<QMainWindow*>(&Window)) {
        QWidget* central = main->takeCentralWidget();
        if (!central) {
            delete scroll;
            return;
        }
        scroll->setWidget(central);
        main->setCentralWidget(scroll);
    } else if (QLayout* layout = Window.layout()) {
        const QMargins margins = layout->contentsMargins();
        const int spacing = std::max(0, layout->spacing());
        // Taken before the layout moves, the row's widgets stay the window's.
        QLayoutItem* row = nullptr;
        if (layout->count() > 1 && ButtonRow(layout->itemAt(layout->count() - 1)))
            row = layout->takeAt(layout->count() - 1);
        auto* content = new QWidget;
        content->setObjectName("FittedContent");
        // The layout and the widgets it holds move to the content, inside the scroll area.
        content->setLayout(layout);
        if (row)
            layout->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
        scroll->setWidget(content);
        auto* outer = new QVBoxLayout(&Window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->addWidget(scroll, 1);
        if (row) {
            auto* foot = new QVBoxLayout;
            foot->setContentsMargins(margins.left(), spacing, margins.right(), margins.bottom());
            outer->addLayout(foot);
            if (QWidget* w = row->widget()) {
                foot->addWidget(w, 0, row->alignment());
                delete row;
            } else if (QLayout* l = row->layout()) {
                foot->addLayout(l);
            } else {
                foot->addItem(row);
            }
        }
    } else {
        // Placed by hand: the children keep their places inside the content.
        auto* content = new QWidget;
        content->setObjectName("FittedContent");
        QRect used;
        for (QWidget* child : Window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow())
                continue;
            const QRect place = child->geometry();
            const bool shown = !child->isHidden();
            child->setParent(content);
            child->setGeometry(place);
            child->setVisible(shown);
            used |= place;
        }
        content->setMinimumSize(used.right() + 1, used.bottom() + 1);
        scroll->setWidget(content);
        auto* outer = new QVBoxLayout(&Window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(scroll);
    }
    scroll->show();
    Window.setProperty(ScrolledProperty, true);
    // What the rest of the window (the button row, a main window's bars) needs comes off the
    // room the scroll area has.
    const QSize least = Window.minimumSize();
    Window.setMinimumSize(least.width() > Room.width() ? 0 : least.width(),
                          least.height() > Room.height() ? 0 : least.height());
    if (QLayout* outer = Window.layout()) {
        outer->activate();
        const QSize rest = outer->totalMinimumSize() - scroll->minimumSizeHint();
        scroll->SetRoom(Room - rest.expandedTo(QSize(0, 0)));
        outer->invalidate();
        outer->activate();
    }
}

void Fit(QWidget& Window, bool IsPlaced)
{
    if (!Fittable(Window))
        return;
    QMargins frame = FrameOf(Window);
    // Scaled by a fraction, the frame and the client area are rounded apart on the screen:
    // a pixel more on each side keeps the frame inside.
    const qreal ratio = Window.devicePixelRatioF();
    if (std::abs(ratio - std::round(ratio)) > 0.01)
        frame += QMargins(1, 1, 1, 1);
    QRect client = Window.geometry();
    QScreen* screen = ScreenFor(Window, client.marginsAdded(frame));
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect inner = area.marginsRemoved(frame);
    if (inner.contains(client))
        return;
    const bool tooLarge = client.width() > inner.width() || client.height() > inner.height();
    // The window manager places a window that was not given a place: one that fits is left
    // to it until it has done so.
    if (!IsPlaced && !Window.testAttribute(Qt::WA_Moved)) {
        if (!tooLarge)
            return;
        const QWidget* owner = Window.parentWidget() ? Window.parentWidget()->window() : nullptr;
        client.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center()
                                                      : area.center());
    }
    if (tooLarge) {
        const QSize least = Window.minimumSize();
        if ((least.width() > inner.width() || least.height() > inner.height()) &&
            !FittedWithScrollBars(Window))
            PutContentInScrollArea(Window, inner.size());
    }
    const QRect fitted = FitClientRect(client, frame, area, Window.minimumSize());
    if (fitted != Window.geometry())
        Window.setGeometry(fitted);
}

// Fits windows as they are shown and, once the window manager has framed them, again.
class TWindowFitter : public QObject {
public:
    explicit TWindowFitter(QObject* Parent) : QObject(Parent)
    {
        FTimer.setInterval(50);
        connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (!Watched->isWidgetType())
            return false;
        if (Event->type() == QEvent::Resize && !FWaiting.empty())
            Resized(static_cast<QWidget*>(Watched));
        if (Event->type() != QEvent::Show || Event->spontaneous())
            return false;
        auto* window = static_cast<QWidget*>(Watched);
        if (!window->isWindow() || !Fittable(*window))
            return false;
        Fit(*window, false);
        FWaiting.erase(std::remove_if(FWaiting.begin(), FWaiting.end(),
                                      [&](const TWaiting& W) { return W.Window == window; }),
                       FWaiting.end());
        FWaiting.push_back({window, 0});
        FTimer.start();
        return false;
    }

private:
    struct TWaiting {
        QPointer<QWidget> Window;
        int Polls;
    };

    // A window that sizes itself as it shows (a message box to its text) is fitted again
    // once that is done, while the window manager is still to frame it.
    void Resized(QWidget* Window)
    {
        if (!Window->isWindow())
            return;
        for (const TWaiting& w : FWaiting)
            if (w.Window == Window) {
                QTimer::singleShot(0, Window, [Window] {
                    if (Window->isVisible())
                        Fit(*Window, Placed(*Window));
                });
                return;
            }
    }

    // The frame comes some time after the window is mapped (at most five seconds are waited).
    void Poll()
    {
        std::vector<QPointer<QWidget>> ready;
        FWaiting.erase(std::remove_if(FWaiting.begin(), FWaiting.end(),
                                      [&](TWaiting& W) {
                                          if (!W.Window || !W.Window->isVisible())
                                              return true;
                                          const bool framed =
                                              Placed(*W.Window) &&
                                              (Frameless(*W.Window) || Framed(*W.Window));
                                          if (!framed && ++W.Polls < 100)
                                              return false;
                                          ready.push_back(W.Window);
                                          return true;
                                      }),
                       FWaiting.end());
        if (FWaiting.empty())
            FTimer.stop();
        for (const QPointer<QWidget>& window : ready)
            if (window && window->isVisible())
                Fit(*window, true);
    }

    QTimer FTimer;
    std::vector<TWaiting> FWaiting;
};

QPointer<TWindowFitter> Fitter;

} // namespace

QRect FitClientRect(const QRect& Client, const QMargins& Frame, const QRect& Area,
                    const QSize& Least)
{
    const QRect inner = Area.marginsRemoved(Frame);
    if (!Area.isValid() || inner.contains(Client))
        return Client;
    const QSize size = Client.size().boundedTo(inner.size()).expandedTo(Least);
    // Where the window is larger than the screen even so, its top-left (the title bar and
    // the window's menu) stays on the screen.
    const int x =
        std::max(inner.left(), std::min(Client.x(), inner.left() + inner.width() - size.width()));
    const int y =
        std::max(inner.top(), std::min(Client.y(), inner.top() + inner.height() - size.height()));
    return QRect(QPoint(x, y), size);
}

void FitOnScreen(QWidget& Window)
{
    Fit(Window, Placed(Window));
}

bool FittedWithScrollBars(const QWidget& Window)
{
    return Window.property(ScrolledProperty).toBool();
}

void FitWindowsWhenShown(bool On)
{
    if (!qApp)
        return;
    if (On && !Fitter) {
        Fitter = new TWindowFitter(qApp);
        qApp->installEventFilter(Fitter);
    } else if (!On && Fitter) {
        delete Fitter.data();
    }
}
