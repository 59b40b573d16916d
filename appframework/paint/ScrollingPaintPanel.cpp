// The scrolling paint panel: two owner-drawn bars, 8 pixels thick, 1 pixel inside the edge.

#include "appframework/paint/PaintPanel.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/paint/KScrollbar.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>

namespace {

// The 9 in the bounds below is this thickness plus the free pixel at the edge: in a panel 200 wide
// the vertical bar runs from 191 to 199.
constexpr int32_t BarSize = 8;

// The rectangle for a bar's frame: a bar from 191 to 199 gets one from 190 to 200, so the frame
// surrounds the bar instead of covering it.
TRect Grown(const TRect& R)
{
    return Rect(R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1);
}

} // namespace

TScrollingPaintPanel::TScrollingPaintPanel(QWidget* Owner)
    : TPaintPanel(Owner), FHorzScrollBar(std::make_unique<TKScrollbar>()),
      FVertScrollBar(std::make_unique<TKScrollbar>())
{
    // The panel has no size yet: these bounds and maxima are placeholders until Resize lays the
    // bars out and descendants set Max.
    FVertScrollBar->SetBounds(Rect(Width() - 9, 1, Width() - 1, Height() - 1));
    FVertScrollBar->Max = Height();
    // A virtual call made during construction stops at this class, and the style is still ssNone,
    // so this is the full height.
    FVertScrollBar->PageSize = GetPageHeight();
    // The handler goes through the virtual method, so a descendant's override gets the change. The
    // raw this is sound because the panel owns the bar.
    FVertScrollBar->OnChange = [this](TKScrollbar* Sender) { VertScrollChange(Sender); };

    FHorzScrollBar->SetHorizontal(true);
    FHorzScrollBar->SetBounds(Rect(1, Height() - 9, Width() - 9, Height() - 1));
    FHorzScrollBar->Max = 2 * Width();
    FHorzScrollBar->PageSize = GetPageWidth();
    FHorzScrollBar->OnChange = [this](TKScrollbar* Sender) { HorzScrollChange(Sender); };

    SetIndentBorderStyle(ibsSunken);
}

// Defaulted here, not in the header, because deleting the bars needs the complete TKScrollbar
// type.
TScrollingPaintPanel::~TScrollingPaintPanel() = default;

// With a width of 200, a left indent of 20 and a vertical bar, the page is 200 - 20 - 8 = 172.
int32_t TScrollingPaintPanel::GetPageWidth() const
{
    return HasVertScrollBar() ? Width() - FLeftIndent - BarSize : Width() - FLeftIndent;
}

int32_t TScrollingPaintPanel::GetPageHeight() const
{
    return HasHorzScrollBar() ? Height() - BarSize : Height();
}

bool TScrollingPaintPanel::HasHorzScrollBar() const
{
    return FScrollStyle == ssHorizontal || FScrollStyle == ssBoth;
}

bool TScrollingPaintPanel::HasVertScrollBar() const
{
    return FScrollStyle == ssVertical || FScrollStyle == ssBoth;
}

void TScrollingPaintPanel::HorzScrollChange(TKScrollbar*)
{
    // A flush would only copy the old picture; moved content needs a full paint.
    Invalidate();
}

void TScrollingPaintPanel::VertScrollChange(TKScrollbar*)
{
    Invalidate();
}

void TScrollingPaintPanel::DrawHorzScrollBar(TCanvas& Canvas)
{
    FHorzScrollBar->Paint(Canvas);
}

void TScrollingPaintPanel::DrawVertScrollBar(TCanvas& Canvas)
{
    FVertScrollBar->Paint(Canvas);
}

void TScrollingPaintPanel::SetScrollStyle(TScrollStyle Value)
{
    if (Value != FScrollStyle) {
        FScrollStyle = Value;
        Invalidate();
    }
}

void TScrollingPaintPanel::SetLeftIndent(int32_t Value)
{
    if (Value == FLeftIndent)
        return;
    FLeftIndent = Value;
    // Up to Width - 9 whether or not the vertical bar shows; the next Resize corrects that.
    FHorzScrollBar->SetBounds(Rect(Value + 1, Height() - 9, Width() - 9, Height() - 1));
    FHorzScrollBar->PageSize = GetPageWidth(); // the position is not re-clamped here
    Invalidate();
}

TRect TScrollingPaintPanel::GetClientRect() const
{
    TRect r = TPaintPanel::GetClientRect();
    if (HasVertScrollBar())
        r.Right -= FVertScrollBar->GetWidth() + 1;
    if (HasHorzScrollBar())
        r.Bottom -= FHorzScrollBar->GetHeight() + 1;
    return r;
}

void TScrollingPaintPanel::Resize()
{
    TPaintPanel::Resize();
    // The horizontal bar ends where the vertical one begins, or runs on to the edge: 191 or 199 in
    // a panel 200 wide.
    const int32_t right = HasVertScrollBar() ? Width() - 9 : Width() - 1;
    FHorzScrollBar->SetBounds(Rect(FLeftIndent + 1, Height() - 9, right, Height() - 1));
    // Asked through the virtual getter, so a descendant with its own idea of a page is respected.
    FHorzScrollBar->SetPageSize(GetPageWidth());
    FVertScrollBar->SetBounds(Rect(Width() - 9, 1, Width() - 1, Height() - 1));
    FVertScrollBar->SetPageSize(GetPageHeight());
}

void TScrollingPaintPanel::DrawContent(TCanvas* Canvas, const TRect& Rect)
{
    // A null canvas means the panel's current paint canvas.
    TCanvas* target = Canvas ? Canvas : GetPaintCanvas();
    if (!target)
        return;
    if (HasVertScrollBar())
        DrawVertScrollBar(*target);
    if (HasHorzScrollBar())
        DrawHorzScrollBar(*target);
    // Frames follow after both bars are painted: each grown rectangle can reach a pixel into the
    // other bar, which would otherwise paint over it. The inherited call comes last so that the
    // border lies on top.
    if (HasHorzScrollBar())
        Draw3DFrame(*target, Grown(FHorzScrollBar->GetBounds()), false, false);
    if (HasVertScrollBar())
        Draw3DFrame(*target, Grown(FVertScrollBar->GetBounds()), false, false);
    TPaintPanel::DrawContent(target, Rect);
}

void TScrollingPaintPanel::DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift,
                                       int32_t X, int32_t Y)
{
    TPaintPanel::DoMouseDown(Sender, Button, Shift, X, Y);
    // Done before the bars are tried, so a press on a bar takes the focus too.
    if (!Focused() && FAllowFocus)
        SetFocus();
    // The vertical bar is asked first and the horizontal one only if it declines, so one press
    // never goes to both.
    bool taken = HasVertScrollBar() && FVertScrollBar->MouseDown(X, Y);
    if (!taken && HasHorzScrollBar())
        taken = FHorzScrollBar->MouseDown(X, Y);
    // Set anew by every press, so a press on the content clears it. Descendants should call this
    // method before they read GetBarCaptured.
    FBarCaptured = taken;
}

void TScrollingPaintPanel::DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y)
{
    TPaintPanel::DoMouseMove(Sender, Shift, X, Y);
    if (!FBarCaptured)
        return;
    // The flag does not say which bar took the press, so each visible bar is told of the move.
    if (HasVertScrollBar())
        FVertScrollBar->MouseMove(X, Y);
    if (HasHorzScrollBar())
        FHorzScrollBar->MouseMove(X, Y);
}

void TScrollingPaintPanel::DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift,
                                     int32_t X, int32_t Y)
{
    TPaintPanel::DoMouseUp(Sender, Button, Shift, X, Y);
    // Cleared only after the inherited call. A descendant that must know whether a bar had the
    // press has to read the flag before calling this method.
    FBarCaptured = false;
    // Both bars are released whatever the style is, so one hidden in the middle of a drag is let
    // go as well.
    FVertScrollBar->MouseUp();
    FHorzScrollBar->MouseUp();
}

bool TScrollingPaintPanel::MouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos)
{
    // The wheel scrolls the panel under the pointer, not the one with the focus. Qt already
    // sends the wheel to the widget under the pointer; a turn passed on from elsewhere is left
    // alone.
    const QPoint local = mapFromGlobal(QPoint(MousePos.X, MousePos.Y));
    if (!rect().contains(local))
        return false;
    return TPaintPanel::MouseWheel(Shift, WheelDelta, MousePos);
}

void TScrollingPaintPanel::ScrollByWheel(TShiftState Shift, int32_t Direction)
{
    if (!HasVertScrollBar())
        return;
    // From position 100 a downward turn asks for 115, or for 175 with Ctrl held, given the default
    // steps.
    const int32_t step = (Shift & ssCtrl) ? LargeChange : SmallChange;
    FVertScrollBar->SetPosition(FVertScrollBar->GetPosition() + Direction * step);
}

bool TScrollingPaintPanel::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    if (TPaintPanel::DoMouseWheelDown(Shift, MousePos))
        return true;
    ScrollByWheel(Shift, +1);
    // The result tells only whether the inherited handler took the turn, not whether the bar
    // moved.
    return false;
}

bool TScrollingPaintPanel::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    if (TPaintPanel::DoMouseWheelUp(Shift, MousePos))
        return true;
    ScrollByWheel(Shift, -1);
    return false;
}
