#pragma once

// The navigation pad: a small square of 3 x 3 picture buttons that pans and zooms one map view.
//
//     auto* pad = new TMOMapControler(toolsPage);
//     pad->SetBounds(4, 4, 100, 100);
//     pad->SetMapView(map);
//     pad->NormalImages = &normal;   // 32 x 32 pictures, indexed by cell code
//     pad->HoverImages = &hover;
//     pad->PressedImages = &pressed;
//     pad->WholeMapRect = homeExtent; // what the centre button shows
//     pad->SetPanSpeed(5);
//     pad->SetZoomSpeed(5);
//
// The edge cells scroll, the corners zoom in and out in big (top) and small (bottom) steps, the
// centre shows the whole map. A held button repeats its step every 250 ms; the centre acts on
// release only. Steps draw the map in its quick interactive mode; the data for the final view
// is loaded when the button is released.

#include "appframework/paint/PaintPanel.h"
#include "mapengine/geometry/KMapTypes.h"
#include "platform/system/Timer.h"

#include <cstdint>
#include <functional>
#include <string>

class TImageList;
class TKMOMapper;

// The cells of the pad; a code is also the picture's index in each image list.
constexpr uint8_t mcScrollLeft = 0;
constexpr uint8_t mcScrollRight = 1;
constexpr uint8_t mcScrollUp = 2;
constexpr uint8_t mcScrollDown = 3;
constexpr uint8_t mcWholeMap = 4;
constexpr uint8_t mcZoomInBig = 5;
constexpr uint8_t mcZoomOutBig = 6;
constexpr uint8_t mcZoomInSmall = 7;
constexpr uint8_t mcZoomOutSmall = 8;
constexpr uint8_t mcNone = 9;

class TMOMapControler : public TPaintPanel {
public:
    explicit TMOMapControler(QWidget* Owner = nullptr);
    ~TMOMapControler() override;

    // The cell at (Column, Row) of the grid; any column past the right one counts as the
    // right column; 9 for a row outside the grid or a column left of it.
    static uint8_t CellCode(int32_t Column, int32_t Row);
    // What the pad shows while the pointer rests on a cell; empty for 9.
    static std::string CellHint(uint8_t Code);

    TKMOMapper* GetMapView() const { return FMapView; }
    // Not owned; the owner clears it before the view goes.
    void SetMapView(TKMOMapper* Value) { FMapView = Value; }
    // Value is clamped to 1..9: 1 to 4 give a fifth of it, 5 gives 1.0, 6 to 9 give Value - 4.
    void SetPanSpeed(int32_t Value);
    // Clamped to 1..9; at 5 a big step zooms by 2.0 and a small one by 1.2.
    void SetZoomSpeed(int32_t Value);
    double GetPanFactor() const { return FPanFactor; }
    int32_t GetZoomSpeed() const { return FZoomSpeed; }

    uint8_t GetCell() const { return FCell; }
    bool GetPressed() const { return FPressed; }
    // The hint of the cell under the pointer.
    const std::string& GetHint() const { return FHint; }
    // The list a cell is drawn from: normal unless it is the current cell, then pressed or
    // under the pointer.
    TImageList* GetImageList(bool IsCurrentCell, bool Pressed) const;
    // The client rectangle less the border's pixel on each side.
    TRect GridRect() const;

    // One step of the current cell; also the tick of the repeat timer.
    void DoAction();
    // The repeat timer (250 ms), running while a stepping button is held.
    TTimer& GetTimer() { return FTimer; }

    void DoMouseLeave(QObject* Sender) override;
    void DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                     int32_t Y) override;
    void DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y) override;
    void DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                   int32_t Y) override;
    void DrawContent(TCanvas* Canvas, const TRect& Rect) override;

    // Not owned; missing lists draw nothing.
    TImageList* NormalImages = nullptr;
    TImageList* HoverImages = nullptr;
    TImageList* PressedImages = nullptr;
    std::function<void(QObject* Sender)> OnPress;
    // The extent the centre cell shows; EmptyMapRect makes the centre do nothing.
    TKMapRect WholeMapRect = EmptyMapRect;
    // Leaving the pad while pressed ends the repetition (by default it goes on until release).
    bool StopOnLeave = false;

private:
    void SetCell(uint8_t Code);
    void Release();

    TTimer FTimer;
    TKMOMapper* FMapView = nullptr;
    uint8_t FCell = mcNone;
    bool FPressed = false;
    // A step was made since the press, so the view is in its interactive mode.
    bool FStepped = false;
    std::string FHint;
    double FPanFactor = 1.0;
    int32_t FZoomSpeed = 1;
};
