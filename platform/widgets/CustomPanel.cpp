#include "platform/widgets/CustomPanel.h"

#include "platform/widgets/QtInput.h"
#include "platform/core/QtText.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <cstdlib>

namespace {

constexpr int32_t WHEEL_DELTA = 120; // one notch of the wheel

TPoint Where(const QMouseEvent& Event)
{
    const QPoint p = Event.position().toPoint();
    return {p.x(), p.y()};
}

TShiftState ShiftOf(const QMouseEvent& Event)
{
    return ShiftStateFromQt(Event.modifiers(), Event.buttons());
}

} // namespace

TCustomPanel::TCustomPanel(QWidget* Owner) : QWidget(Owner)
{
    // Moves arrive with no button held as well, and only a focus given in code or by a
    // descendant takes the keyboard.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

TRect TCustomPanel::BoundsRect() const
{
    const QRect g = geometry();
    return Bounds(g.x(), g.y(), g.width(), g.height());
}

void TCustomPanel::SetBounds(int32_t Left, int32_t Top, int32_t AWidth, int32_t AHeight)
{
    const QSize old = size();
    setGeometry(Left, Top, AWidth, AHeight);
    // Qt holds the resize of a hidden widget back until it is shown; owners lay out their
    // controls before that and expect Resize at once.
    if (testAttribute(Qt::WA_PendingResizeEvent)) {
        setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(size(), old);
        QCoreApplication::sendEvent(this, &event);
    }
}

TRect TCustomPanel::GetClientRect() const
{
    return Rect(0, 0, Width(), Height());
}

void TCustomPanel::SetDesigning(bool Value)
{
    if (Value != FDesigning) {
        FDesigning = Value;
        update();
    }
}

void TCustomPanel::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TCustomPanel::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TCustomPanel::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TCustomPanel::Click()
{
    if (OnClick)
        OnClick(this);
}

void TCustomPanel::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TCustomPanel::Resize()
{
    if (OnResize)
        OnResize(this);
}

bool TCustomPanel::MouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos)
{
    return DoMouseWheel(Shift, WheelDelta, MousePos);
}

bool TCustomPanel::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (handled)
        return true;
    // Fine-grained wheels send fractions of a notch; they add up to whole notches here.
    FWheelAccumulator += WheelDelta;
    while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
        const bool down = FWheelAccumulator < 0;
        FWheelAccumulator += down ? WHEEL_DELTA : -WHEEL_DELTA;
        handled = down ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
    }
    return handled;
}

bool TCustomPanel::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TCustomPanel::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

void TCustomPanel::KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TCustomPanel::KeyUp(uint16_t& Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TCustomPanel::KeyPress(char& Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TCustomPanel::paintEvent(QPaintEvent* Event)
{
    const QRect r = Event->rect();
    FPaintRect = Bounds(r.x(), r.y(), r.width(), r.height());
    Paint();
    FPaintRect = Rect(0, 0, Width(), Height());
}

void TCustomPanel::resizeEvent(QResizeEvent*)
{
    Resize();
}

// Buttons and double clicks. Qt reports a double click as
//   press, release, double-click, release
// where the double-click event stands in for the second press. The program expects, as the
// controls it was written for deliver it,
//   MouseDown, Click, MouseUp, DblClick, MouseDown (Shift with ssDouble), MouseUp
// so a double-click event of the left button becomes DblClick followed by MouseDown with
// ssDouble, and Click fires only on the release of a single left press inside the client area
// (none after the second press). Double clicks of the right and middle buttons become a
// MouseDown with ssDouble and no DblClick. While a button is held, Qt sends every move and the
// release to the panel that took the press, also outside it (coordinates may then be negative
// or beyond the size): that is the mouse capture the interactors rely on.

void TCustomPanel::mousePressEvent(QMouseEvent* Event)
{
    TMouseButton button;
    if (!MouseButtonFromQt(Event->button(), button)) {
        Event->ignore();
        return;
    }
    if (button == mbLeft)
        FClicked = true;
    const TPoint p = Where(*Event);
    MouseDown(button, ShiftOf(*Event), p.X, p.Y);
}

void TCustomPanel::mouseDoubleClickEvent(QMouseEvent* Event)
{
    TMouseButton button;
    if (!MouseButtonFromQt(Event->button(), button)) {
        Event->ignore();
        return;
    }
    if (button == mbLeft)
        DblClick();
    const TPoint p = Where(*Event);
    MouseDown(button, TShiftState(ShiftOf(*Event) | ssDouble), p.X, p.Y);
}

void TCustomPanel::mouseMoveEvent(QMouseEvent* Event)
{
    const TPoint p = Where(*Event);
    MouseMove(ShiftOf(*Event), p.X, p.Y);
}

void TCustomPanel::mouseReleaseEvent(QMouseEvent* Event)
{
    TMouseButton button;
    if (!MouseButtonFromQt(Event->button(), button)) {
        Event->ignore();
        return;
    }
    const TPoint p = Where(*Event);
    if (button == mbLeft && FClicked) {
        FClicked = false;
        if (GetClientRect().Contains(p))
            Click();
    }
    MouseUp(button, ShiftOf(*Event), p.X, p.Y);
}

void TCustomPanel::enterEvent(QEnterEvent*)
{
    MouseEnter();
}

void TCustomPanel::leaveEvent(QEvent*)
{
    MouseLeave();
}

void TCustomPanel::wheelEvent(QWheelEvent* Event)
{
    const int32_t delta = Event->angleDelta().y();
    if (delta == 0) { // a sideways wheel: nothing here scrolls sideways
        Event->ignore();
        return;
    }
    const QPoint g = Event->globalPosition().toPoint();
    const bool handled = MouseWheel(ShiftStateFromQt(Event->modifiers(), Event->buttons()), delta,
                                    Point(g.x(), g.y()));
    Event->setAccepted(handled);
}

void TCustomPanel::keyPressEvent(QKeyEvent* Event)
{
    bool taken = false;
    uint16_t key = VirtualKeyFromQt(*Event);
    if (key != 0) {
        KeyDown(key, ShiftStateFromQt(Event->modifiers()));
        taken = key == 0;
    }
    // The characters come after the key, as they do when a key press is translated; a key
    // taken in KeyDown still types its character.
    for (char c : FromQString(Event->text())) {
        if (c == '\0')
            continue;
        KeyPress(c);
        taken = taken || c == '\0';
    }
    Event->setAccepted(taken);
}

void TCustomPanel::keyReleaseEvent(QKeyEvent* Event)
{
    // A held key repeats its press only; the release comes once, when it is let go.
    if (Event->isAutoRepeat()) {
        Event->accept();
        return;
    }
    bool taken = false;
    uint16_t key = VirtualKeyFromQt(*Event);
    if (key != 0) {
        KeyUp(key, ShiftStateFromQt(Event->modifiers()));
        taken = key == 0;
    }
    Event->setAccepted(taken);
}
