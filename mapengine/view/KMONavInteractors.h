#pragma once

// The navigation interactors of a map view: a click on a map object, pan and zoom by mouse
// drags and rubber bands, and pan and zoom by the arrow and page keys.
//
//     auto select = std::make_shared<TKMOMapSelect>();
//     select->OnSelect = [](TKMOMapSelect*, TKMO* Object, int32_t Part, TShiftState, int32_t,
//                           int32_t) { /* show what was clicked */ };
//     auto panZoom = std::make_shared<TKMOMapPanZoom>();
//     map->Interaction()->AddInteractor(select, -1); // sees the click first, passes it on
//     map->Interaction()->AddInteractor(panZoom, -1);
//
//     auto keys = std::make_shared<TKMOMapKeyboardNavigate>();
//     map->OnKeyDown = [keys](QObject* S, uint16_t& K, TShiftState Sh) { keys->KeyDown(S, K, Sh); };
//     map->OnKeyUp = [keys](QObject* S, uint16_t& K, TShiftState Sh) { keys->KeyUp(S, K, Sh); };
//
// Every interactor acts only on events whose Sender is a TKMOMapper and passes the rest on.
// Drags and held keys draw the map in its quick interactive mode; the data of the final view is
// loaded once, when the drag ends or the key is released.

#include "appframework/paint/KMOInterfaces.h"
#include "mapengine/geometry/KMapTypes.h"
#include "platform/system/Timer.h"

#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

class TKMO;
class TKMOMapper;

// A set of mouse buttons, one bit per TMouseButton.
using TMouseButtons = uint8_t;
constexpr TMouseButtons MouseButtonBit(TMouseButton Button)
{
    return TMouseButtons(1u << Button);
}

// Reports a click on a map object and, with Alt, copies the position under the pointer.
class TKMOMapSelect : public IKCMouseInteractor {
public:
    using TMessageEvent = std::function<void(TKMOMapSelect* Sender, const std::string& Text)>;
    // Part is the 1-based part of Object that was hit.
    using TSelectEvent = std::function<void(TKMOMapSelect* Sender, TKMO* Object, int32_t Part,
                                            TShiftState Shift, int32_t X, int32_t Y)>;

    TKMOMapSelect() = default;

    void MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton Button,
                    TShiftState Shift, int32_t X, int32_t Y, bool& Handled) override;

    TMessageEvent OnMessage;
    // Only a click with Shift selects, and such a click is consumed. Otherwise a plain click is
    // passed on, so the interactors behind this one see it too.
    bool ShiftOnly = false;
    TSelectEvent OnSelect;

private:
    bool FArmed = false;
    TPoint FPressPoint;
    bool FCopied = false;
};

// What a drag of TKMOMapPanZoom does.
using TKMODragMode = uint8_t;
constexpr TKMODragMode dmIdle = 0;
constexpr TKMODragMode dmPressed = 1; // no drag yet
constexpr TKMODragMode dmZoom = 2;
constexpr TKMODragMode dmPan = 3;
constexpr TKMODragMode dmRubberBand = 4;

// A vertical drag zooms (1.015 to the power of the pixels moved; down zooms out), a drag with
// Shift pans, a drag with Ctrl draws a rubber band that becomes the view.
class TKMOMapPanZoom : public IKCMouseInteractor {
public:
    TKMOMapPanZoom() = default;

    void MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton Button,
                    TShiftState Shift, int32_t X, int32_t Y, bool& Handled) override;

    // The buttons that start a drag.
    virtual TMouseButtons GetButtons() const;
    // The drag that a first move with Button and Shift starts.
    virtual TKMODragMode GetDragMode(TMouseButton Button, TShiftState Shift) const;
    // A release without a drag.
    virtual void Click(TMouseButton Button, TShiftState Shift) {}

    TKMODragMode GetState() const { return FState; }

    // Divides the zoom exponent by 10.
    bool FineZoom = false;
    // Zooms about the pressed point instead of the view's centre.
    bool ZoomAtPress = true;
    // Drags with the left button when on, the right one when off.
    bool UseLeftButton = true;

protected:
    void DragZoom(int32_t X, int32_t Y);
    void DragPan(int32_t X, int32_t Y);
    void DragRubberBand(int32_t X, int32_t Y);
    void DrawBand();

    TKMODragMode FState = dmIdle;
    TPoint FLastPoint;
    // The view pressed on; cleared should it go during a drag.
    QPointer<TKMOMapper> FMapView;
    TKMapPoint FPressMapPoint;
    double FStartScale = 1.0;
    TKMapRect FStartRect;
    // The press point and the band's moving corner.
    TRect FBandRect;
};

// The simple browsing: a left drag pans, a right drag draws a rubber band, a left click zooms
// in by ZoomFactor about the clicked point, a right click zooms out.
class TKMOMapSimpleZoomPan : public TKMOMapPanZoom {
public:
    TKMOMapSimpleZoomPan() = default;

    TMouseButtons GetButtons() const override;
    TKMODragMode GetDragMode(TMouseButton Button, TShiftState Shift) const override;
    void Click(TMouseButton Button, TShiftState Shift) override;

    double ZoomFactor = 2.0;
};

// Arrow keys pan by two thirds of the view (at PanSpeed 1), Page Down and Page Up zoom in and
// out by 2 to the power ZoomSpeed, Home shows HomeRect. A held key repeats its step every
// 250 ms until it is released.
class TKMOMapKeyboardNavigate : public IKCKeyboardInteractor {
public:
    TKMOMapKeyboardNavigate();
    ~TKMOMapKeyboardNavigate() override;

    void KeyDown(QObject* Sender, uint16_t& Key, TShiftState Shift) override;
    void KeyUp(QObject* Sender, uint16_t& Key, TShiftState Shift) override;
    void KeyPress(QObject* Sender, char& Key) override {}

    // The timer's tick: repeats the running step.
    void RepeatStep();
    TTimer& GetTimer() { return FTimer; }
    bool IsStepRunning() const { return FZoomRunning || FPanRunning; }

    // Off, every key passes untouched and starts nothing.
    bool Enabled = true;
    TKMapRect HomeRect = EmptyMapRect;
    float ZoomSpeed = 1.0f;
    float PanSpeed = 1.0f;

private:
    void PanStep(uint16_t Key);
    void ZoomStep(uint16_t Key);
    void EndStep();

    bool FZoomRunning = false;
    uint16_t FLastKey = 0;
    bool FPanRunning = false;
    QPointer<TKMOMapper> FMapView;
    TTimer FTimer;
};
