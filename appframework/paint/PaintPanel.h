#pragma once

// The base of every custom-drawn surface. A paint panel draws its whole content in one go
// (DrawContent) into an off-screen canvas that all panels share and copies it to the screen in
// one transfer, so nothing flickers and no panel keeps a bitmap of its own; the background is
// never erased. Mouse input goes first to the panel's interaction controller, then to the
// ordinary mouse events. TScrollingPaintPanel adds two scroll bars drawn inside the client
// area.
//
// Drawing "straight onto the window" outside a paint (rubber bands, pressed looks, drag
// feedback) is done on Canvas(): outside a paint that is the off-screen canvas holding the
// panel's current picture, and what is drawn there reaches the screen by an immediate repaint
// that only copies it (FlushCanvas, done after every mouse handler and otherwise as soon as
// the event loop runs). Such drawing lasts until the next full paint, as it would on a window.

#include "appframework/paint/CCompTypes.h"
#include "appframework/paint/KMOInterfaces.h"
#include "platform/widgets/CustomPanel.h"
#include "platform/widgets/HintWindow.h"

#include <cstdint>
#include <memory>

class IKPaintPanelHost;
class TCanvas;
class TKHiddenCanvas;
class TKScrollbar;

class TPaintPanel : public TCustomPanel {
public:
    explicit TPaintPanel(QWidget* Owner = nullptr);
    ~TPaintPanel() override;

    // The panel's own controller; the owner fills and switches its interactor chain.
    IKCInteractionControler* Interaction() const { return FInteraction.get(); }

    TKIndentBorderStyle GetIndentBorderStyle() const { return FIndentBorderStyle; }
    void SetIndentBorderStyle(TKIndentBorderStyle Value);
    bool GetOpaque() const { return FOpaque; }
    void SetOpaque(bool Value);
    TKHiddenCanvas* GetHiddenCanvas() const { return FHiddenCanvas; }
    // Not owned; null paints straight onto the window. Grows the canvas to the panel's size.
    void SetHiddenCanvas(TKHiddenCanvas* Canvas);
    // Made on first call from GetHintWindowClass; null when that class is null.
    THintWindow* GetHintWindow();

    // The canvas of the window: during a paint the window itself, otherwise the surface whose
    // drawing the next FlushCanvas shows.
    TCanvas& Canvas();
    // The content changed: the next paint draws it afresh. A flush that repaints at once (after
    // a mouse handler) would otherwise take the pending update with it and only copy the old
    // picture still held on the surface.
    void Invalidate();
    // Shows at once what was drawn on Canvas() outside a paint (in Area, or everywhere).
    void FlushCanvas();
    void FlushCanvas(const TRect& Area);

    TKOnHiddenPaintEvent OnHiddenPaint;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnPaint;

    virtual void DoMouseLeave(QObject* Sender);
    virtual void DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                             int32_t Y);
    virtual void DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
    virtual void DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                           int32_t Y);
    virtual void DoDblClick(QObject* Sender);
    // Whether the panel shows its real content in a form designer.
    virtual bool PaintsAtDesignTime() const { return false; }
    // The off-screen canvas when one is attached, else the window canvas.
    virtual TCanvas* GetPaintCanvas();
    virtual THintWindowClass GetHintWindowClass() const;
    // Takes the shared canvas from the host; descendants take more and call this one.
    virtual void ConnectAppControl(IKPaintPanelHost& Host);
    // Drops the links to the host's things (the shared canvas among them).
    virtual void DisconnectAppControl();
    // Descendants draw their content, then call the inherited one, so the border lies on top.
    virtual void DrawContent(TCanvas* Canvas, const TRect& Rect);

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void DblClick() override;
    void MouseLeave() override;

private:
    TKHiddenCanvas* Surface();
    bool SurfaceHoldsPicture();
    void RememberSurface();
    void RenderInto(TCanvas& Target, bool WithHiddenPaint);
    void CopyToWindow(TCanvas& Window, const TRect& Area);
    void FlushIfDrawn();

    std::unique_ptr<IKCInteractionControler> FInteraction;
    TKIndentBorderStyle FIndentBorderStyle = ibsRaised;
    TKHiddenCanvas* FHiddenCanvas = nullptr;
    bool FOpaque = true;
    std::unique_ptr<THintWindow> FHintWindow;

    // The window canvas of the paint under way.
    TCanvas* FWindowCanvas = nullptr;
    // Where drawing outside a paint goes when no shared canvas is attached.
    std::unique_ptr<TKHiddenCanvas> FOwnSurface;
    // The direct-drawing surface holds this panel's picture while its bitmap still has the
    // generation it had when the panel last drew there.
    bool FSurfaceValid = false;
    uint64_t FSurfaceGeneration = 0;
    bool FDirectDrawn = false;
    bool FFlushQueued = false;
    // While FlushCanvas repaints, paints inside this area only copy.
    bool FFlushing = false;
    TRect FFlushArea;
};

class TScrollingPaintPanel : public TPaintPanel {
public:
    explicit TScrollingPaintPanel(QWidget* Owner = nullptr);
    ~TScrollingPaintPanel() override;

    bool GetAllowFocus() const { return FAllowFocus; }
    void SetAllowFocus(bool Value) { FAllowFocus = Value; }
    int32_t LargeChange = 75;
    int32_t SmallChange = 15;
    TScrollStyle GetScrollStyle() const { return FScrollStyle; }
    void SetScrollStyle(TScrollStyle Value);
    int32_t GetLeftIndent() const { return FLeftIndent; }
    // The strip at the left that the horizontal bar leaves free.
    void SetLeftIndent(int32_t Value);
    // The last press was taken by a bar; descendants ignore it.
    bool GetBarCaptured() const { return FBarCaptured; }

    TKScrollbar& GetHorzScrollBar() { return *FHorzScrollBar; }
    TKScrollbar& GetVertScrollBar() { return *FVertScrollBar; }

    // The page sizes of the horizontal and the vertical bar.
    virtual int32_t GetPageWidth() const;
    virtual int32_t GetPageHeight() const;
    virtual bool HasHorzScrollBar() const;
    virtual bool HasVertScrollBar() const;
    // The bars' change events; descendants move their content.
    virtual void HorzScrollChange(TKScrollbar* Sender);
    virtual void VertScrollChange(TKScrollbar* Sender);
    virtual void DrawHorzScrollBar(TCanvas& Canvas);
    virtual void DrawVertScrollBar(TCanvas& Canvas);

    void DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                     int32_t Y) override;
    void DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y) override;
    void DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                   int32_t Y) override;
    // Descendants draw their content, then call this one.
    void DrawContent(TCanvas* Canvas, const TRect& Rect) override;
    // Without the bars and the pixel beside each.
    TRect GetClientRect() const override;

protected:
    void Resize() override;
    bool MouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

private:
    void ScrollByWheel(TShiftState Shift, int32_t Direction);

    bool FAllowFocus = false;
    std::unique_ptr<TKScrollbar> FHorzScrollBar;
    TScrollStyle FScrollStyle = ssNone;
    std::unique_ptr<TKScrollbar> FVertScrollBar;
    int32_t FLeftIndent = 0;
    bool FBarCaptured = false;
};
