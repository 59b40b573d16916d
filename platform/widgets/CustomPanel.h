#pragma once

// The platform's custom panel: a widget that reports Qt's input in the program's terms (virtual
// keys, shift-state bits, mouse buttons, pixel positions in the client area) through virtual
// handlers, each of which fires the matching event. Owner-drawn controls derive from it and
// override the handlers, calling the inherited one to keep the event.

#include "platform/core/Types.h"

#include <QWidget>
#include <cstdint>
#include <functional>

// Which scroll bars a scrolling control shows.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomPanel : public QWidget {
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TMouseEvent = std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift,
                                           int32_t X, int32_t Y)>;
    using TMouseMoveEvent =
        std::function<void(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
    // MousePos is in screen coordinates.
    using TMouseWheelEvent = std::function<void(
        QObject* Sender, TShiftState Shift, int32_t WheelDelta, TPoint MousePos, bool& Handled)>;
    using TMouseWheelUpDownEvent =
        std::function<void(QObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
    using TKeyEvent = std::function<void(QObject* Sender, uint16_t& Key, TShiftState Shift)>;
    using TKeyPressEvent = std::function<void(QObject* Sender, char& Key)>;

    explicit TCustomPanel(QWidget* Owner = nullptr);

    int32_t Width() const { return width(); }
    int32_t Height() const { return height(); }
    // The panel's rectangle in its parent: position plus size.
    TRect BoundsRect() const;
    // Resize follows at once, also while the panel is hidden.
    void SetBounds(int32_t Left, int32_t Top, int32_t AWidth, int32_t AHeight);
    // The part of the panel that holds its content, in client coordinates.
    virtual TRect GetClientRect() const;

    bool Focused() const { return hasFocus(); }
    void SetFocus() { setFocus(Qt::OtherFocusReason); }
    void Invalidate() { update(); }

    // Shown in a form designer, where controls draw a placeholder instead of live content.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value);

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

protected:
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void Click();
    virtual void DblClick();
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    // Called for every repaint; the area to repaint is in PaintRect.
    virtual void Paint() {}
    virtual void Resize();
    // A turn of the wheel arrives here first; answers whether the panel handled it (an
    // unhandled turn goes on to the parent).
    virtual bool MouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos);
    // OnMouseWheel, then one DoMouseWheelDown or DoMouseWheelUp per notch of 120.
    virtual bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos);
    virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
    // Setting Key to 0 (or Key of KeyPress to '\0') takes the key; one left alone goes on to
    // the parent.
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);
    virtual void KeyUp(uint16_t& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);

    // The area being repainted; the whole panel outside Paint.
    TRect PaintRect() const { return FPaintRect; }

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;

private:
    TRect FPaintRect;
    int32_t FWheelAccumulator = 0;
    bool FClicked = false;
    bool FDesigning = false;
};
