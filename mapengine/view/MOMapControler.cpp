/*
 * Shows a grid of nine picture cells and turns presses on them into steps of one map view. Pointer
 * moves choose the current cell, a press makes the first step through DoAction and starts the
 * timer, and the timer calls DoAction again with whatever cell is current by then. Release is the
 * common end for a button release and for leaving the pad: it stops the timer and, if a step was
 * made, takes the view out of interactive mode.
 */
#include "mapengine/view/MOMapControler.h"

#include "appframework/paint/DrawRoutines.h"
#include "itemframework/text/KCGeometry.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"
#include "platform/core/QtText.h"

#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t RepeatInterval = 250; // ms

// Cell codes by row, then column.
constexpr uint8_t Cells[3][3] = {
    {mcZoomInBig, mcScrollUp, mcZoomOutBig},
    {mcScrollLeft, mcWholeMap, mcScrollRight},
    {mcZoomInSmall, mcScrollDown, mcZoomOutSmall},
};

// Which third of Extent a pixel lies in; negative left of or above the pad, so a pointer
// there never counts as the first column or row.
int32_t GridIndex(int32_t Pixel, int32_t Extent)
{
    // Floor, not truncation: with an extent of 99, pixel -1 gives -1, pixels 0 to 32 give 0 and
    // pixel 99 gives 3. Extent must not be 0.
    return int32_t(std::floor(double(Pixel) / (double(Extent) / 3.0)));
}

} // namespace

TMOMapControler::TMOMapControler(QWidget* Owner) : TPaintPanel(Owner)
{
    FTimer.SetInterval(RepeatInterval);
    FTimer.SetEnabled(false);
    FTimer.OnTimer = [this] { DoAction(); };
    setMouseTracking(true); // the cell under the pointer lights up without a press
}

TMOMapControler::~TMOMapControler()
{
    FTimer.SetEnabled(false);
}

uint8_t TMOMapControler::CellCode(int32_t Column, int32_t Row)
{
    if (Row < 0 || Row > 2 || Column < 0)
        return mcNone;
    // Past the right edge is the right column: a held button there keeps repeating.
    return Cells[Row][std::min(Column, 2)];
}

std::string TMOMapControler::CellHint(uint8_t Code)
{
    switch (Code) {
    case mcScrollLeft:
        return "Scroll left";
    case mcScrollRight:
        return "Scroll right";
    case mcScrollUp:
        return "Scroll up";
    case mcScrollDown:
        return "Scroll down";
    case mcWholeMap:
        return "Show whole map";
    case mcZoomInBig:
        return "Zoom in (big)";
    case mcZoomOutBig:
        return "Zoom out (big)";
    case mcZoomInSmall:
        return "Zoom in (small)";
    case mcZoomOutSmall:
        return "Zoom out (small)";
    default:
        return "";
    }
}

// The factor scales the 0.2 of the view that a scroll step covers: 3 gives 0.6 and a step of 12
// percent, 9 gives 5 and a step of the whole view.
void TMOMapControler::SetPanSpeed(int32_t Value)
{
    Value = std::clamp(Value, 1, 9);
    if (Value > 5)
        FPanFactor = Value - 4;
    else if (Value == 5)
        FPanFactor = 1.0;
    else
        FPanFactor = Value / 5.0;
}

void TMOMapControler::SetZoomSpeed(int32_t Value)
{
    FZoomSpeed = std::clamp(Value, 1, 9);
}

TImageList* TMOMapControler::GetImageList(bool IsCurrentCell, bool Pressed) const
{
    if (!IsCurrentCell)
        return NormalImages;
    return Pressed ? PressedImages : HoverImages;
}

TRect TMOMapControler::GridRect() const
{
    TRect r = GetClientRect();
    if (GetIndentBorderStyle() != ibsNone)
        r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    return r;
}

void TMOMapControler::SetCell(uint8_t Code)
{
    FCell = Code;
    QToolTip::hideText();
    FHint = CellHint(Code);
    setToolTip(ToQString(FHint));
    Invalidate();
}

void TMOMapControler::DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y)
{
    TPaintPanel::DoMouseMove(Sender, Shift, X, Y);
    const TRect grid = GridRect();
    const int32_t w = grid.Width(), h = grid.Height();
    // A pad without area has no cells, and GridIndex would divide by zero.
    const uint8_t code = w > 0 && h > 0 ? CellCode(GridIndex(X, w), GridIndex(Y, h)) : mcNone;
    // Sliding over the centre during a press keeps the current cell, so a running scroll goes on
    // across it. For the same reason a press on the centre that slides off cannot return to it.
    if (code == FCell || (FPressed && code == mcWholeMap))
        return;
    // While pressed, the repetition goes on with the new cell's step.
    SetCell(code);
}

void TMOMapControler::DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift,
                                  int32_t X, int32_t Y)
{
    TPaintPanel::DoMouseDown(Sender, Button, Shift, X, Y);
    if (FCell == mcNone)
        return;
    FPressed = true;
    FStepped = false;
    // Painted at once rather than queued, so the pressed picture shows before the step does its
    // work.
    repaint();
    if (OnPress)
        OnPress(this);
    if (FCell != mcWholeMap) {
        DoAction();
        FTimer.SetEnabled(true);
    }
}

void TMOMapControler::DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift,
                                int32_t X, int32_t Y)
{
    TPaintPanel::DoMouseUp(Sender, Button, Shift, X, Y);
    Release();
}

void TMOMapControler::Release()
{
    // The repetition ends with the button, also when no step reached a view.
    FTimer.SetEnabled(false);
    if (!FPressed)
        return;
    FPressed = false;
    Invalidate();
    if (FStepped) {
        // Also when the pointer left the grid and the timer stopped there: the view was left in
        // its quick mode and must load the data for where it ended.
        FStepped = false;
        if (FMapView)
            FMapView->SetInteractive(false);
    } else if (FCell == mcWholeMap && !IsEmptyMapRect(WholeMapRect) && FMapView) {
        FMapView->SetViewRect(WholeMapRect, true, true);
    }
}

void TMOMapControler::DoMouseLeave(QObject* Sender)
{
    TPaintPanel::DoMouseLeave(Sender);
    if (!FPressed || StopOnLeave) {
        // The cell is cleared before Release, which would otherwise take leaving the pad from the
        // centre as a click on it and show the whole map.
        SetCell(mcNone);
        Release();
    }
}

void TMOMapControler::DoAction()
{
    // Moving back onto a cell does not restart the timer; that takes a new press.
    if (FCell == mcNone) {
        FTimer.SetEnabled(false);
        return;
    }
    if (OnPress)
        OnPress(this);
    if (!FMapView)
        return;
    FMapView->SetInteractive(true);
    FStepped = true;

    double f = 1.0, sx = 0.0, sy = 0.0;
    // Over the speeds 1 to 9 the big step runs from 1.2 to 2.8 and the small one from 1.02 to
    // 1.38. Both stay above 1, so their reciprocals zoom in and the steps themselves zoom out.
    const double bigStep = (FZoomSpeed - 5) * 0.2 + 2.0;
    const double smallStep = (FZoomSpeed - 5) * 0.045 + 1.2;
    switch (FCell) {
    case mcScrollLeft:
        sx = -0.2 * FPanFactor;
        break;
    case mcScrollRight:
        sx = 0.2 * FPanFactor;
        break;
    case mcScrollUp:
        sy = 0.2 * FPanFactor;
        break;
    case mcScrollDown:
        sy = -0.2 * FPanFactor;
        break;
    case mcZoomInBig:
        f = 1.0 / bigStep;
        break;
    case mcZoomOutBig:
        f = bigStep;
        break;
    case mcZoomInSmall:
        f = 1.0 / smallStep;
        break;
    case mcZoomOutSmall:
        f = smallStep;
        break;
    default: // the whole map makes no step
        break;
    }
    const TKMapRect view = FMapView->GetViewRect();
    const TKMapPoint c = MapRectCenter(view);
    const int32_t nw = RoundHalfEven(f * MapRectWidth(view));
    const int32_t nh = RoundHalfEven(f * MapRectHeight(view));
    // The shift is a share of the new size. For scrolling f is 1, so a width of 1000 at pan factor
    // 1 moves by 200.
    const int32_t cx = c.x + RoundHalfEven(sx * nw);
    const int32_t cy = c.y + RoundHalfEven(sy * nh);
    TKMapRect next;
    next.Left = cx - nw / 2;
    next.Top = cy + nh / 2;
    // Derived from Left, so an odd size is kept: 501 halves to 250, but Right still lies 501 away.
    // Repeated scrolling thus does not shrink the view.
    next.Right = next.Left + nw;
    next.Bottom = next.Top - nh;
    FMapView->SetViewRect(next, true, false);
}

void TMOMapControler::DrawContent(TCanvas* Canvas, const TRect& Rect)
{
    if (!Canvas)
        return;
    const TRect grid = GridRect();
    DrawRect(*Canvas, grid, clBtnFace, clBtnFace, bsSolid, 1, psSolid);
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column) {
            const uint8_t code = CellCode(column, row);
            const TImageList* list = GetImageList(code == FCell, FPressed);
            if (!list)
                continue;
            // Centres the picture on its column. The centres lie at 1, 3 and 5 sixths of the
            // width: for 96 pixels at 16, 48 and 80, so pictures 32 wide start 0, 32 and 64 from
            // the grid's left edge.
            const int32_t x =
                grid.Width() * (2 * column + 1) / 6 + grid.Left - list->Width() / 2;
            const int32_t y = grid.Height() * (2 * row + 1) / 6 + grid.Top - list->Height() / 2;
            list->Draw(*Canvas, x, y, code);
        }
    TPaintPanel::DrawContent(Canvas, Rect);
}
