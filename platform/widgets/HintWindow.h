#pragma once

// The platform's hint window: a small borderless window in the info colours that shows a text
// next to the cursor, above every other window, without taking the focus.

#include "platform/core/Types.h"

#include <QWidget>
#include <memory>
#include <string>

class THintWindow : public QWidget {
public:
    explicit THintWindow(QWidget* Owner = nullptr);

    // Shows Hint over Rect, in screen coordinates.
    virtual void ActivateHint(const TRect& Rect, const std::string& Hint);
    // The size that Hint needs, wrapped at MaxWidth pixels, as a rectangle at (0, 0).
    virtual TRect CalcHintRect(int32_t MaxWidth, const std::string& Hint) const;
    // Takes the window off the screen; the next ActivateHint shows it again.
    void ReleaseHandle() { hide(); }

    const std::string& Caption() const { return FCaption; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    std::string FCaption;
    TColor FColor = clInfoBk;
};

// A hint-window class: makes a hint window of one class for an owner.
using THintWindowClass = std::unique_ptr<THintWindow> (*)(QWidget* Owner);

template <class T> std::unique_ptr<THintWindow> CreateHintWindow(QWidget* Owner)
{
    return std::make_unique<T>(Owner);
}
