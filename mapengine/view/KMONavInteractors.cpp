/*
 * Turns the mouse and key events of a map view into object selections and new view rectangles. A
 * press stores where and on which view it happened, the moves that follow turn it into a drag or
 * cancel the click, and the release finishes it. Zoom and pan steps go through SetViewRect with
 * the view in interactive mode, and whatever switches that mode on must switch it off at the end,
 * in ikMouseUp or EndStep. The key navigation follows the same pattern, with a timer repeating the
 * step between key down and key up.
 */
#include "mapengine/view/KMONavInteractors.h"

#include "appframework/paint/DrawRoutines.h"
#include "itemframework/text/KCGeometry.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/KeyCodes.h"
#include "platform/core/QtText.h"
#include "platform/widgets/Screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t RepeatInterval = 250; // ms
// The smallest rubber band, in pixels each way, that becomes the view.
constexpr int32_t MinBandSize = 5;

TKMOMapper* AsMapView(QObject* Sender)
{
    return dynamic_cast<TKMOMapper*>(Sender);
}

TRect NormalizedRect(const TRect& R)
{
    return Rect(std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
                std::max(R.Top, R.Bottom));
}

int32_t Sign(int32_t Value)
{
    return (Value > 0) - (Value < 0);
}

} // namespace

// --- TKMOMapSelect ---

void TKMOMapSelect::MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton Button,
                               TShiftState Shift, int32_t X, int32_t Y, bool& Handled)
{
    TKMOMapper* view = AsMapView(Sender);
    switch (Kind) {
    case ikMouseDown:
        FPressPoint = Point(X, Y);
        FCopied = false;
        if (Shift & ssAlt) {
            FArmed = false;
            if (view) {
                TKMapPoint p;
                view->ScreenToMap(FPressPoint, p);
                std::string text;
                FormatMapPosition(p, view->GetGridType(), view->PositionAngleFormat, true, text);
                QGuiApplication::clipboard()->setText(ToQString(text));
                if (OnMessage)
                    OnMessage(this, "Copied position to clipboard (" + text + ")");
            }
            Handled = true;
            // Makes the matching release consumed as well, so the copy does not end as half a
            // click elsewhere.
            FCopied = true;
            return;
        }
        FArmed = OnSelect && view && Button == mbLeft && (!ShiftOnly || (Shift & ssShift));
        if (FArmed && ShiftOnly)
            Handled = true;
        return;
    case ikMouseMove:
        // Once the pointer leaves the pressed pixel the click is lost, even if it comes back
        // before the release.
        FArmed = FArmed && FPressPoint == Point(X, Y);
        return;
    case ikMouseUp:
        if (FCopied) {
            Handled = true;
        } else if (FArmed && FPressPoint == Point(X, Y) && view) {
            if (ShiftOnly)
                Handled = true;
            int32_t part = -1;
            if (TKMO* hit = view->HitTest(FPressPoint, part, 0, 0); hit && OnSelect)
                OnSelect(this, hit, part, Shift, X, Y);
        }
        FArmed = false;
        return;
    default: // double clicks and leaving are not clicks
        return;
    }
}

// --- TKMOMapPanZoom ---

TMouseButtons TKMOMapPanZoom::GetButtons() const
{
    return MouseButtonBit(UseLeftButton ? mbLeft : mbRight);
}

TKMODragMode TKMOMapPanZoom::GetDragMode(TMouseButton Button, TShiftState Shift) const
{
    // Shift wins when Ctrl is held as well.
    if (Shift & ssShift)
        return dmPan;
    if (Shift & ssCtrl)
        return dmRubberBand;
    return dmZoom;
}

void TKMOMapPanZoom::MouseEvent(QObject* Sender, TKInteractionKind Kind, TMouseButton Button,
                                TShiftState Shift, int32_t X, int32_t Y, bool& Handled)
{
    switch (Kind) {
    case ikMouseDown: {
        TKMOMapper* view = AsMapView(Sender);
        if (!view || !(GetButtons() & MouseButtonBit(Button)))
            return;
        Handled = true;
        FMapView = view;
        FState = dmPressed;
        FLastPoint = Point(X, Y);
        view->ScreenToMap(FLastPoint, FPressMapPoint);
        FStartScale = view->GetScale();
        FStartRect = view->GetViewRect();
        // Centres the start rectangle on the pressed point without moving the view yet; DragZoom
        // and a derived Click work from it. With the centre at (1000, 500) and a press at (1200,
        // 400) it shifts by (200, -100).
        if (ZoomAtPress) {
            const TKMapPoint c = MapRectCenter(FStartRect);
            FStartRect = OffsetMapRect(FStartRect, FPressMapPoint.x - c.x, FPressMapPoint.y - c.y);
        }
        // Zero size means that no band is on the screen yet; DragRubberBand relies on this to skip
        // the erasing.
        FBandRect = Rect(X, Y, X, Y);
        return;
    }
    case ikMouseMove: {
        if (FState == dmIdle)
            return;
        Handled = true;
        if (!FMapView) { // the view went during the drag
            FState = dmIdle;
            return;
        }
        if (FState == dmPressed) {
            const TKMODragMode mode = GetDragMode(Button, Shift);
            // A purely horizontal first move can start a rubber band but neither zoom nor pan.
            // Those wait until the pointer changes its row, and a release before that still counts
            // as a click.
            if (Y != FLastPoint.Y)
                FState = mode;
            else if (X != FLastPoint.X && mode == dmRubberBand)
                FState = dmRubberBand;
            // A rubber band leaves the view unchanged until the release, so it needs no
            // interactive mode.
            if (FState == dmZoom || FState == dmPan)
                FMapView->SetInteractive(true);
            // The move that starts the drag only chooses it.
            if (FState != dmPressed)
                FLastPoint = Point(X, Y);
            return;
        }
        if (FState == dmZoom)
            DragZoom(X, Y);
        else if (FState == dmPan)
            DragPan(X, Y);
        else if (FState == dmRubberBand)
            DragRubberBand(X, Y);
        FLastPoint = Point(X, Y);
        return;
    }
    case ikMouseUp: {
        if (FState == dmIdle)
            return;
        Handled = true;
        const TKMODragMode state = FState;
        FState = dmIdle;
        if (!FMapView)
            return;
        if (state == dmPressed) {
            Click(Button, Shift);
        } else if (state == dmZoom || state == dmPan) {
            FMapView->SetInteractive(false);
        } else if (state == dmRubberBand) {
            const TRect band = NormalizedRect(FBandRect);
            if (band.Width() >= MinBandSize && band.Height() >= MinBandSize) {
                TKMapPoint a, b;
                FMapView->ScreenToMap(Point(band.Left, band.Top), a);
                FMapView->ScreenToMap(Point(band.Right, band.Bottom), b);
                FMapView->SetViewRect(TKMapRect{a.x, a.y, b.x, b.y}, true, true);
            } else {
                DrawBand(); // erases it: drawing twice inverts back
            }
        }
        return;
    }
    default:
        return;
    }
}

// A move scales FStartRect by its own factor and stores the result there, so the factors of a drag
// multiply up. Ten pixels down give 1.015 to the power 10, about 1.16: a width of 1000 has its
// half rounded to 580 and becomes 1160.
void TKMOMapPanZoom::DragZoom(int32_t X, int32_t Y)
{
    double dy = Y - FLastPoint.Y;
    if (FineZoom)
        dy /= 10.0;
    const double factor = std::pow(1.015, dy);
    const double newWidth = MapRectWidth(FStartRect) * factor;
    // FLastPoint still advances in MouseEvent, so the skipped movement is not owed and turning
    // back zooms at once.
    if (newWidth < FMapView->MinViewWidth || newWidth > FMapView->MaxViewWidth)
        return; // skipped, not clamped
    const TKMapPoint c = MapRectCenter(FStartRect);
    const int32_t hw = RoundHalfEven(newWidth / 2.0);
    const int32_t hh = RoundHalfEven(MapRectHeight(FStartRect) * factor / 2.0);
    FMapView->SetViewRect(TKMapRect{c.x - hw, c.y + hh, c.x + hw, c.y - hh}, true, false);
    // Read back rather than computed, so the next step builds on the rectangle the view really
    // has.
    FStartRect = FMapView->GetViewRect();
}

// Moves the current view by the pixels since the last move, divided by the pixels per map unit at
// the press. Panning keeps the size, so that scale stays valid. At scale 0.5 ten pixels are 20 map
// units.
void TKMOMapPanZoom::DragPan(int32_t X, int32_t Y)
{
    const int32_t px = X - FLastPoint.X, py = Y - FLastPoint.Y;
    int32_t dx = RoundHalfEven(px / FStartScale);
    int32_t dy = RoundHalfEven(py / FStartScale);
    if (dx == 0 && dy == 0) {
        // However far in, a pixel moves the map by a map unit at least.
        dx = Sign(px);
        dy = Sign(py);
    }
    // The map follows the pointer; screen y grows downward, map y upward.
    FMapView->SetViewRect(OffsetMapRect(FMapView->GetViewRect(), -dx, dy), true, false);
}

void TKMOMapPanZoom::DragRubberBand(int32_t X, int32_t Y)
{
    if (FBandRect.Right == X && FBandRect.Bottom == Y)
        return;
    if (FBandRect.Left != FBandRect.Right || FBandRect.Top != FBandRect.Bottom)
        DrawBand();
    FBandRect.Right = X;
    FBandRect.Bottom = Y;
    DrawBand();
}

void TKMOMapPanZoom::DrawBand()
{
    // Inverted, so the second drawing of the same band takes it away again.
    DrawXorDottedRect(FMapView->Canvas(), clWhite, NormalizedRect(FBandRect));
    FMapView->FlushCanvas();
}

// --- TKMOMapSimpleZoomPan ---

TMouseButtons TKMOMapSimpleZoomPan::GetButtons() const
{
    return MouseButtonBit(mbLeft) | MouseButtonBit(mbRight);
}

TKMODragMode TKMOMapSimpleZoomPan::GetDragMode(TMouseButton Button, TShiftState) const
{
    return Button == mbRight ? dmRubberBand : dmPan;
}

// Builds the new view from FStartRect as the press left it. With ZoomFactor 2 a view of 1000 by
// 600 becomes 500 by 300 on a left click and 2000 by 1200 on a right click.
void TKMOMapSimpleZoomPan::Click(TMouseButton Button, TShiftState)
{
    if (!FMapView)
        return;
    const double w = MapRectWidth(FStartRect);
    // An empty start rectangle would make the height below divide by zero.
    if (w <= 0)
        return;
    const int32_t newW = RoundHalfEven(Button == mbLeft ? w / ZoomFactor : w * ZoomFactor);
    const int32_t newH = RoundHalfEven(MapRectHeight(FStartRect) * newW / w);
    // The centre is the pressed point, ZoomAtPress being on.
    const TKMapPoint c = MapRectCenter(FStartRect);
    // Right and bottom are added to left and top, so an odd size survives the halving: 501 runs
    // from c.x - 250 to c.x + 251.
    const int32_t left = c.x - newW / 2, top = c.y + newH / 2;
    FMapView->SetViewRect(TKMapRect{left, top, left + newW, top - newH}, true, true);
}

// --- TKMOMapKeyboardNavigate ---

TKMOMapKeyboardNavigate::TKMOMapKeyboardNavigate()
{
    FTimer.SetInterval(RepeatInterval);
    FTimer.SetEnabled(false);
    FTimer.OnTimer = [this] { RepeatStep(); };
}

TKMOMapKeyboardNavigate::~TKMOMapKeyboardNavigate()
{
    FTimer.SetEnabled(false);
}

void TKMOMapKeyboardNavigate::KeyDown(QObject* Sender, uint16_t& Key, TShiftState)
{
    // A held key can send further key-downs. They are ignored while a step runs, so the timer
    // alone sets the pace, and a second key pressed meanwhile is ignored too.
    if (!Enabled || IsStepRunning())
        return;
    FZoomRunning = false;
    FPanRunning = false;
    FMapView = nullptr;
    FTimer.SetEnabled(false);
    TKMOMapper* view = AsMapView(Sender);
    if (!view)
        return;
    FMapView = view;
    if (Key == VK_PRIOR || Key == VK_NEXT || (Key == VK_HOME && !IsEmptyMapRect(HomeRect))) {
        view->SetInteractive(true);
        ZoomStep(Key);
    } else if (Key >= VK_LEFT && Key <= VK_DOWN) {
        view->SetInteractive(true);
        PanStep(Key);
    }
    // Started for other keys as well; RepeatStep then finds no step running and does nothing.
    FTimer.SetEnabled(true);
}

void TKMOMapKeyboardNavigate::KeyUp(QObject*, uint16_t&, TShiftState)
{
    // Also while disabled: a step that runs must still end and load its view.
    FTimer.SetEnabled(false);
    // Key is not looked at, so releasing any key ends the step.
    if (IsStepRunning())
        EndStep();
}

void TKMOMapKeyboardNavigate::EndStep()
{
    FZoomRunning = false;
    FPanRunning = false;
    if (FMapView)
        FMapView->SetInteractive(false);
    SetScreenCursor(crDefault);
}

void TKMOMapKeyboardNavigate::RepeatStep()
{
    if (!IsStepRunning() || !FMapView)
        return;
    if (FPanRunning)
        PanStep(FLastKey);
    else
        ZoomStep(FLastKey);
}

void TKMOMapKeyboardNavigate::PanStep(uint16_t Key)
{
    FPanRunning = true;
    FLastKey = Key;
    const TKMapRect view = FMapView->GetViewRect();
    // PanSpeed 1 divides by 1.5 and 2 by 1.25, so a view 900 wide moves by 600 or 720. For
    // positive speeds the divisor is above 1, which keeps the step from exceeding the view.
    const double divisor = 0.5 / PanSpeed + 1.0;
    const auto d = [divisor](int32_t S) { return RoundHalfEven(S / divisor); };
    int32_t dx = 0, dy = 0;
    switch (Key) {
    case VK_UP:
        dy = d(MapRectHeight(view));
        break;
    case VK_DOWN:
        dy = -d(MapRectHeight(view));
        break;
    case VK_LEFT:
        dx = -d(MapRectWidth(view));
        break;
    case VK_RIGHT:
        dx = d(MapRectWidth(view));
        break;
    default:
        return;
    }
    SetScreenCursor(crHourGlass);
    FMapView->SetViewRect(OffsetMapRect(view, dx, dy), true, false);
}

void TKMOMapKeyboardNavigate::ZoomStep(uint16_t Key)
{
    FLastKey = Key;
    const TKMapRect view = FMapView->GetViewRect();
    // f times the full size becomes half the new size, hence the plus and minus 1 in the
    // exponents. At ZoomSpeed 1 Page Down gives 0.25, so a width of 1000 shrinks to 500; Page Up
    // gives 1 and it grows to 2000.
    double f;
    if (Key == VK_NEXT) {
        f = 1.0 / std::pow(2.0, ZoomSpeed + 1.0);
    } else if (Key == VK_PRIOR) {
        f = std::pow(2.0, ZoomSpeed - 1.0);
    } else if (Key == VK_HOME) {
        if (IsEmptyMapRect(HomeRect))
            return;
        // Marks a step although the view jumps at once, so that KeyUp leaves the interactive mode
        // through EndStep.
        FZoomRunning = true;
        FMapView->SetViewRect(HomeRect, true, true);
        return;
    } else {
        return;
    }
    FZoomRunning = true;
    SetScreenCursor(crHourGlass);
    const TKMapPoint c = MapRectCenter(view);
    const int32_t hw = RoundHalfEven(MapRectWidth(view) * f);
    const int32_t hh = RoundHalfEven(MapRectHeight(view) * f);
    FMapView->SetViewRect(TKMapRect{c.x - hw, c.y + hh, c.x + hw, c.y - hh}, true, false);
}
