#pragma once

// The map's hint window for icons and described objects: the hint text with an "Edit..." push
// button in its bottom right corner.
//
//     auto* hint = static_cast<TKCIconHintWindow*>(map->GetHintWindow()); // a TKMOIconMapper
//     hint->OnButtonClick = [](QObject*) { /* open the object for editing */ };
//     TRect r = hint->CalcHintRect(300, text);          // room for the button included
//     hint->ActivateHint(Bounds(x, y, r.Width(), r.Height()), text);
//     // posting an event of type HintReleaseMessage (0x8195) closes it
//
// Only the button takes the mouse: presses, moves and releases elsewhere on the window go on
// to the window's owner (the map view below it), as if the hint were not there.

#include "platform/widgets/HintWindow.h"

#include <QEvent>
#include <cstdint>
#include <functional>
#include <string>

class QMouseEvent;

// The custom message that makes the hint window release its handle (any parameters).
constexpr QEvent::Type HintReleaseMessage = QEvent::Type(0x8195);

class TKCIconHintWindow : public THintWindow {
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TKCIconHintWindow(QWidget* Owner = nullptr);

    // Stores the caption; the button is the caption's size plus 6 pixels each way.
    void SetButtonCaption(const std::string& Text);
    const std::string& ButtonCaption() const { return FButtonCaption; }
    int32_t ButtonWidth() const { return FButtonWidth; }
    int32_t ButtonHeight() const { return FButtonHeight; }
    // In client pixels, from the window's present size (what the next paint uses).
    TRect ButtonRect() const;
    // 0 normal, 1 the pointer is over the button.
    uint8_t ButtonState() const { return FButtonState; }

    // The inherited rectangle, lowered by the button height and 4 pixels.
    TRect CalcHintRect(int32_t MaxWidth, const std::string& Hint) const override;

    // Fired by a press of any button inside the button rectangle.
    TNotifyEvent OnButtonClick;

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

private:
    // The hit test: the button answers the mouse, everything else is transparent.
    bool OverButton(const QPoint& ClientPos);
    void SetButtonState(uint8_t Value);
    // Hands a mouse event that the window lets through to its owner.
    void PassOn(QMouseEvent* Event);

    int32_t FButtonWidth = 6;
    int32_t FButtonHeight = 6;
    TRect FButtonRect;
    std::string FButtonCaption;
    uint8_t FButtonState = 0;
    // A press let through goes on to its release, so the owner sees the whole click.
    bool FPassingOn = false;
};
