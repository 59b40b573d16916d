#pragma once

// A scroll bar that is not a window: its panel lays it out, paints it and feeds it the mouse.

#include "platform/core/Types.h"

#include <cstdint>
#include <functional>
#include <memory>

class TBitmap;
class TCanvas;

class TKScrollbar {
public:
    TKScrollbar();
    ~TKScrollbar();
    TKScrollbar(const TKScrollbar&) = delete;
    TKScrollbar& operator=(const TKScrollbar&) = delete;

    TColor TrackColor1 = cl3DLight;
    // Also the thumb's face colour.
    TColor TrackColor2 = clBtnFace;
    // The whole extent and its visible part, set by the owner.
    int32_t Max = 0;
    int32_t PageSize = 0;
    std::function<void(TKScrollbar* Sender)> OnChange;

    void SetBounds(const TRect& Rect);
    const TRect& GetBounds() const { return FBounds; }
    void SetHorizontal(bool Value);
    bool GetHorizontal() const { return FHorizontal; }
    int32_t GetWidth() const { return FBounds.Right - FBounds.Left; }
    int32_t GetHeight() const { return FBounds.Bottom - FBounds.Top; }
    int32_t GetTrackLength() const { return FTrackLength; }
    int32_t GetPosition() const { return FPosition; }
    void SetPosition(int32_t NewPos) { ChangePosition(false, NewPos); }
    // Kept within 0..max(0, Max - PageSize); OnChange unless Silent.
    void ChangePosition(bool Silent, int32_t NewPos);
    // The owner's page-size update: when the page then reaches past Max the position moves back.
    void SetPageSize(int32_t Value);
    bool IsDragging() const { return FDragging; }
    const TRect& GetThumbRect() const { return FThumbRect; }
    const TBitmap& GetPattern() const { return *FPattern; }

    // True when the press was on the bar; a press on the thumb starts a drag, one beside it
    // pages towards the point.
    bool MouseDown(int32_t X, int32_t Y);
    // True while a drag moves the position.
    bool MouseMove(int32_t X, int32_t Y);
    void MouseUp() { FDragging = false; }
    // The checkered track and the thumb; lays the thumb out first.
    void Paint(TCanvas& Canvas);

private:
    std::unique_ptr<TBitmap> FPattern;
    int32_t FPosition = 0;
    int32_t FTrackLength = 0;
    TRect FBounds;
    bool FHorizontal = false;
    bool FDragging = false;
    int32_t FDragOffset = 0;
    TRect FThumbRect;
};
