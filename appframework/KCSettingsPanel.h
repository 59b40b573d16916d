#pragma once

// TKCSettingsPanel: the vertically scrolling owner-drawn panel that shows a tree of display
// items as bands stacked from the top. It draws into an off-screen canvas and copies that to
// the window; presses go to the item under the pointer when it wants the mouse, otherwise to
// the panel's scroll bar.

#include "platform/Types.h"

#include <QWidget>
#include <cstdint>
#include <memory>

class TCanvas;
class TKCSPDisplayItem;
class TKCSPDisplayItems;
class TKHiddenCanvas;
class TKObservedItem;
class TKScrollbar;

class TKCSettingsPanel : public QWidget {
public:
    enum TKIndentBorderStyle { ibsRaised, ibsSunken, ibsNone };
    enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

    explicit TKCSettingsPanel(QWidget* Parent = nullptr);
    ~TKCSettingsPanel() override;

    TKCSPDisplayItems& Items() const { return *FItems; }
    // Observes the item root (every item of the tree) and repaints on its changes.
    void SetAutoRefresh(bool Value);
    bool GetAutoRefresh() const { return FAutoRefresh; }
    void ItemsChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags);
    // The sum of the top-level bands' heights.
    int32_t GetContentHeight() const;
    // The item under (X, Y); ItemRect receives its band.
    TKCSPDisplayItem* ItemAtPos(int32_t X, int32_t Y, TRect& ItemRect);

    // The panel's mouse handling in panel pixels.
    void DoMouseDown(void* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void DoMouseMove(void* Sender, TShiftState Shift, int32_t X, int32_t Y);
    void DoMouseUp(void* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    // Paints the whole panel into Canvas over Rect.
    void DrawContent(TCanvas& Canvas, const TRect& Rect);

    // Fills the panel below the last band.
    TColor Color = clBtnFace;
    void SetIndentBorderStyle(TKIndentBorderStyle Value);
    TKIndentBorderStyle GetIndentBorderStyle() const { return FIndentBorderStyle; }
    void SetScrollStyle(TScrollStyle Value);
    TScrollStyle GetScrollStyle() const { return FScrollStyle; }
    TKScrollbar& GetVertScrollBar() const { return *FVertBar; }
    // The shared off-screen canvas (not owned); without one the panel keeps its own.
    void SetHiddenCanvas(TKHiddenCanvas* Canvas);
    TKCSPDisplayItem* GetCapturedItem() const { return FCapturedItem; }
    const TRect& GetCapturedRect() const { return FCapturedRect; }
    bool HasVertScrollBar() const { return FScrollStyle == ssVertical || FScrollStyle == ssBoth; }
    int32_t SmallChange = 15;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    // The client rectangle less the shown bar, moved in for the indent border.
    TRect ContentRect() const;
    // The canvas mouse feedback is drawn on: the off-screen picture the next paint shows.
    TCanvas& FeedbackCanvas();
    TKHiddenCanvas& Hidden();
    void LayoutScrollBar();
    void DrawIndentBorder(TCanvas& Canvas, const TRect& Rect);

    std::unique_ptr<TKCSPDisplayItems> FItems;
    std::unique_ptr<TKScrollbar> FVertBar;
    std::unique_ptr<TKHiddenCanvas> FOwnHidden;
    TKHiddenCanvas* FHidden = nullptr;
    TKCSPDisplayItem* FCapturedItem = nullptr;
    TRect FCapturedRect;
    bool FAutoRefresh = false;
    bool FBarCaptured = false;
    TKIndentBorderStyle FIndentBorderStyle = ibsSunken;
    TScrollStyle FScrollStyle = ssVertical;
};
