/*
 * Shows a panel's picture by way of an off-screen surface and passes its mouse input to the
 * interaction controller. The surface is the host's shared canvas while connected, otherwise a
 * private one made when something first draws outside a paint. Paint renders the whole picture,
 * whereas a flush only copies the surface if it still holds this panel's picture. Canvas() gives
 * out the window during a paint and the surface at other times, marking it as drawn so that the
 * end of a mouse handler or a queued timer brings it to the window.
 */
#include "appframework/paint/PaintPanel.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/paint/KCInteractionControler.h"
#include "appframework/paint/KHiddenCanvas.h"
#include "appframework/paint/PaintPanelHost.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/QtText.h"

#include <QImage>
#include <QPainter>
#include <QTimer>

TPaintPanel::TPaintPanel(QWidget* Owner)
    : TCustomPanel(Owner), FInteraction(std::make_unique<TKCInteractionControler>())
{
    // The content covers every pixel: Qt neither clears the background nor fills it in.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAutoFillBackground(false);
}

TPaintPanel::~TPaintPanel()
{
    // The hint window was made for this panel, so it goes while the panel is still whole.
    FHintWindow.reset();
}

void TPaintPanel::SetIndentBorderStyle(TKIndentBorderStyle Value)
{
    if (Value != FIndentBorderStyle) {
        FIndentBorderStyle = Value;
        Invalidate();
    }
}

void TPaintPanel::SetOpaque(bool Value)
{
    if (Value != FOpaque) {
        FOpaque = Value;
        // Both attributes promise Qt that painting covers every pixel, so they have to follow
        // FOpaque together.
        setAttribute(Qt::WA_OpaquePaintEvent, Value);
        setAttribute(Qt::WA_NoSystemBackground, Value);
        Invalidate();
    }
}

void TPaintPanel::SetHiddenCanvas(TKHiddenCanvas* Canvas)
{
    // The remembered generation was read from the previous bitmap and proves nothing about another
    // one. The pointer is not owned; whoever sets it must set null before the canvas goes.
    if (Canvas != FHiddenCanvas)
        FSurfaceValid = false;
    FHiddenCanvas = Canvas;
    if (FHiddenCanvas)
        FHiddenCanvas->EnsureSize(Width(), Height(), false);
}

// Created on first use. The answer is null when GetHintWindowClass gives no maker, so callers have
// to test it.
THintWindow* TPaintPanel::GetHintWindow()
{
    if (!FHintWindow)
        if (THintWindowClass make = GetHintWindowClass())
            FHintWindow = make(this);
    return FHintWindow.get();
}

THintWindowClass TPaintPanel::GetHintWindowClass() const
{
    return &CreateHintWindow<THintWindow>;
}

void TPaintPanel::ConnectAppControl(IKPaintPanelHost& Host)
{
    SetHiddenCanvas(Host.GetHiddenCanvas());
}

void TPaintPanel::DisconnectAppControl()
{
    // The host frees the shared canvas when it goes, which may be before this panel goes.
    SetHiddenCanvas(nullptr);
}

// With a shared canvas this bypasses Canvas(): nothing is rendered again and no flush is queued.
TCanvas* TPaintPanel::GetPaintCanvas()
{
    if (FHiddenCanvas)
        return &FHiddenCanvas->GetBitmap().Canvas();
    return &Canvas();
}

void TPaintPanel::DoMouseLeave(QObject* Sender)
{
    FInteraction->MouseLeave(Sender);
}

void TPaintPanel::DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                              int32_t Y)
{
    if (THintWindow* hint = GetHintWindow())
        hint->ReleaseHandle();
    FInteraction->MouseDown(Sender, Button, Shift, X, Y);
}

void TPaintPanel::DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y)
{
    FInteraction->MouseMove(Sender, Shift, X, Y);
}

void TPaintPanel::DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                            int32_t Y)
{
    FInteraction->MouseUp(Sender, Button, Shift, X, Y);
}

void TPaintPanel::DoDblClick(QObject* Sender)
{
    FInteraction->DblClick(Sender);
}

// The interactors see every event before the panel's own event handlers do.
void TPaintPanel::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    DoMouseDown(this, Button, Shift, X, Y);
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    // Comes last, so that what the interactors and the handlers drew appears in one repaint. The
    // timer queued by Canvas() then finds nothing left to do.
    FlushIfDrawn();
}

void TPaintPanel::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    DoMouseMove(this, Shift, X, Y);
    TCustomPanel::MouseMove(Shift, X, Y);
    FlushIfDrawn();
}

void TPaintPanel::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    DoMouseUp(this, Button, Shift, X, Y);
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    FlushIfDrawn();
}

void TPaintPanel::DblClick()
{
    DoDblClick(this);
    TCustomPanel::DblClick();
    FlushIfDrawn();
}

void TPaintPanel::MouseLeave()
{
    // Here the order differs from the other events: OnMouseLeave runs before the interactors.
    if (OnMouseLeave)
        OnMouseLeave(this);
    DoMouseLeave(this);
    TCustomPanel::MouseLeave();
    FlushIfDrawn();
}

void TPaintPanel::Resize()
{
    // The surface holds a picture of the old size, so the next paint must render instead of
    // copying.
    FSurfaceValid = false;
    TCustomPanel::Resize();
    if (FHiddenCanvas) {
        const TRect b = BoundsRect();
        FHiddenCanvas->EnsureSize(b.Right, b.Bottom, false);
    }
}

void TPaintPanel::DrawContent(TCanvas* Canvas, const TRect& Rect)
{
    if (!Canvas)
        return;
    if (Designing() && !PaintsAtDesignTime()) {
        Canvas->Pen = TPen{clBtnShadow, 1, psSolid, pmCopy};
        Canvas->Brush = TBrush{clBtnFace, bsSolid, nullptr};
        Canvas->Rectangle(Rect);
        const std::string name = FromQString(objectName());
        // Centres the name: at width 200 a text 60 wide starts at 70.
        Canvas->TextOut(Width() / 2 - Canvas->TextWidth(name) / 2,
                        Height() / 2 - Canvas->TextHeight(name) / 2, name);
    }
    // The frame is drawn last so that it lies over the design-time box.
    if (FIndentBorderStyle == ibsRaised)
        Draw3DFrame(*Canvas, Rect, true, false);
    else if (FIndentBorderStyle == ibsSunken)
        Draw3DFrame(*Canvas, Rect, false, false);
}

// The panel's picture: its content and, on the shared canvas, what OnHiddenPaint adds to it.
void TPaintPanel::RenderInto(TCanvas& Target, bool WithHiddenPaint)
{
    DrawContent(&Target, Rect(0, 0, Width(), Height()));
    if (WithHiddenPaint && OnHiddenPaint)
        OnHiddenPaint(this, Target);
}

TKHiddenCanvas* TPaintPanel::Surface()
{
    return FHiddenCanvas ? FHiddenCanvas : FOwnSurface.get();
}

// The flag alone is not enough on a shared canvas, since another panel can paint there without
// this one knowing. A changed bitmap generation reveals that.
bool TPaintPanel::SurfaceHoldsPicture()
{
    TKHiddenCanvas* surface = Surface();
    return surface && FSurfaceValid && surface->GetBitmap().Generation() == FSurfaceGeneration;
}

void TPaintPanel::RememberSurface()
{
    FSurfaceValid = true;
    FSurfaceGeneration = Surface()->GetBitmap().Generation();
}

void TPaintPanel::Paint()
{
    const TRect whole = Rect(0, 0, Width(), Height());
    TCanvas window(this);
    // Points at a local object, so it must be null again before Paint returns. Until then Canvas()
    // answers the window.
    FWindowCanvas = &window;
    TRect area;
    // Copying is enough only if the area to paint lies wholly within the flushed one. If 0 to 100
    // was flushed but Qt asks for 0 to 150, the intersection differs from PaintRect() and
    // everything is rendered.
    const bool copyOnly = FFlushing && SurfaceHoldsPicture() &&
                          IntersectRect(area, PaintRect(), FFlushArea) && area == PaintRect();
    if (copyOnly) {
        CopyToWindow(window, PaintRect());
    } else if (FHiddenCanvas) {
        // Also after someone gave the shared canvas an exact, smaller size (the map copy to
        // the clipboard does): a panel never draws beyond the bitmap.
        FHiddenCanvas->EnsureSize(Width(), Height(), false);
        RenderInto(FHiddenCanvas->GetBitmap().Canvas(), true);
        CopyToWindow(window, whole);
        RememberSurface();
    } else {
        DrawContent(&window, whole);
        // This picture went straight to the window, so the private surface may be out of date and
        // Canvas() has to render it again before use.
        FSurfaceValid = false;
    }
    FDirectDrawn = false;
    // What OnPaint draws through Canvas() lands on the window, over the picture, and not in the
    // surface.
    if (!copyOnly && OnPaint)
        OnPaint(this);
    FWindowCanvas = nullptr;
}

// One plain source copy of the surface onto the window.
void TPaintPanel::CopyToWindow(TCanvas& Window, const TRect& Area)
{
    const QImage& image = Surface()->GetBitmap().Image();
    QPainter& p = Window.Painter();
    if (!p.isActive())
        return;
    // Source mode replaces the window's pixels instead of blending with them. The old mode is
    // restored because OnPaint may go on using this painter.
    const QPainter::CompositionMode mode = p.compositionMode();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(Area.Left, Area.Top), image,
                QRect(Area.Left, Area.Top, Area.Width(), Area.Height()));
    p.setCompositionMode(mode);
}

TCanvas& TPaintPanel::Canvas()
{
    if (FWindowCanvas)
        return *FWindowCanvas;
    if (!FHiddenCanvas && !FOwnSurface)
        FOwnSurface = std::make_unique<TKHiddenCanvas>();
    TKHiddenCanvas& surface = *Surface();
    // Has to precede the validity check, since growing the bitmap can affect the picture it holds.
    surface.EnsureSize(Width(), Height(), false);
    // Another panel may have painted over this one's picture since: draw it again. What was
    // drawn here outside a paint since the last full paint is then lost from the surface,
    // though it still shows until the next paint.
    if (!SurfaceHoldsPicture())
        RenderInto(surface.GetBitmap().Canvas(), FHiddenCanvas != nullptr);
    TCanvas& canvas = surface.GetBitmap().Canvas();
    // The generation is noted after the canvas has been fetched; a flush copies only while that
    // number still stands.
    RememberSurface();
    FDirectDrawn = true;
    if (!FFlushQueued) {
        // Drawing outside the mouse handlers (timers, key handlers of the main window) shows
        // as soon as the event loop runs again.
        FFlushQueued = true;
        // Passing this as context makes Qt drop the callback if the panel is destroyed first.
        // FFlushQueued ensures that many calls in a row queue a single timer.
        QTimer::singleShot(0, this, [this] {
            FFlushQueued = false;
            FlushIfDrawn();
        });
    }
    return canvas;
}

void TPaintPanel::Invalidate()
{
    // Without this a flush arriving before the pending paint would copy the outdated picture.
    FSurfaceValid = false;
    TCustomPanel::Invalidate();
}

void TPaintPanel::FlushCanvas()
{
    FlushCanvas(Rect(0, 0, Width(), Height()));
}

void TPaintPanel::FlushCanvas(const TRect& Area)
{
    // Cleared even when the panel is hidden or the area falls outside it: the request is then
    // dropped, not postponed.
    FDirectDrawn = false;
    TRect area;
    if (!isVisible() || !IntersectRect(area, Area, Rect(0, 0, Width(), Height())))
        return;
    FFlushing = true;
    FFlushArea = area;
    // repaint() runs Paint before it returns, so FFlushing and FFlushArea apply to this one paint,
    // and an ordinary update later renders in full.
    repaint(area.Left, area.Top, area.Width(), area.Height());
    FFlushing = false;
}

void TPaintPanel::FlushIfDrawn()
{
    if (FDirectDrawn)
        FlushCanvas();
}
