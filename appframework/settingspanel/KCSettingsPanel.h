#pragma once

// TKCSettingsPanel: the vertically scrolling owner-drawn panel that shows a tree of display
// items as bands stacked from the top. Presses go to the item under the pointer when it wants
// the mouse; otherwise to the scroll bars and the interaction controller.

#include "appframework/paint/PaintPanel.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TKCSPDisplayItem;
class TKCSPDisplayItems;
class TKObservedItem;

class TKCSettingsPanel : public TScrollingPaintPanel {
public:
    explicit TKCSettingsPanel(QWidget* Owner = nullptr);
    // Frees the item root and with it every item.
    ~TKCSettingsPanel() override;

    TKCSPDisplayItems& Items() const { return *FItems; }
    // Observes the item root (every item of the tree) and repaints on its changes.
    void SetAutoRefresh(bool Value);
    bool GetAutoRefresh() const { return FAutoRefresh; }
    // Drops the captured item and repaints.
    void ItemsChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags);
    // The sum of the top-level bands' heights.
    int32_t GetContentHeight() const;
    // The item under (X, Y); ItemRect receives its band.
    TKCSPDisplayItem* ItemAtPos(int32_t X, int32_t Y, TRect& ItemRect);
    // The captions that would not show whole were the panel Width pixels wide, with room for
    // the scroll bar and the groups folded up measured as if open; empty when all fit.
    std::vector<std::string> CutTextsAt(int32_t Width);
    // The least width from From up to To at which every caption shows whole; To when none is.
    // Searched by halving: captions only gain room as the panel widens.
    int32_t LeastWidthForTexts(int32_t From, int32_t To);

    void DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                     int32_t Y) override;
    void DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y) override;
    void DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                   int32_t Y) override;
    void DrawContent(TCanvas* Canvas, const TRect& Rect) override;

    // Fills the panel below the last band.
    TColor Color = clBtnFace;
    TKCSPDisplayItem* GetCapturedItem() const { return FCapturedItem; }
    const TRect& GetCapturedRect() const { return FCapturedRect; }

private:
    // The client rectangle less the shown bars, moved in for the indent border.
    TRect ContentRect() const;

    std::unique_ptr<TKCSPDisplayItems> FItems;
    TKCSPDisplayItem* FCapturedItem = nullptr;
    TRect FCapturedRect;
    bool FAutoRefresh = false;
};
