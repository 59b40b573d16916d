/*
 * Converts between a scroll position and a thumb rectangle, in both directions. Paint derives the
 * thumb from FPosition, PageSize and Max, and MouseDown tests presses against the thumb of the
 * last Paint, so the bar must be painted before presses on it can be told apart. Paging, dragging
 * and page-size changes all end in ChangePosition, which clamps the value and reports it.
 */
#include "appframework/paint/KScrollbar.h"

#include "appframework/paint/DrawRoutines.h"
#include "itemframework/text/KCGeometry.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>

TKScrollbar::TKScrollbar() : FPattern(std::make_unique<TBitmap>(8, 8))
{
    TCanvas& c = FPattern->Canvas();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            c.SetPixel(x, y, (x + y) % 2 ? TrackColor2 : TrackColor1);
}

TKScrollbar::~TKScrollbar() = default;

void TKScrollbar::SetBounds(const TRect& Rect)
{
    FBounds = Rect;
    // Only the sides across the scroll direction are set here; Paint works out the other two.
    if (FHorizontal) {
        FTrackLength = Rect.Right - Rect.Left;
        FThumbRect.Top = Rect.Top;
        FThumbRect.Bottom = Rect.Bottom;
    } else {
        FTrackLength = Rect.Bottom - Rect.Top;
        FThumbRect.Left = Rect.Left;
        FThumbRect.Right = Rect.Right;
    }
}

void TKScrollbar::SetHorizontal(bool Value)
{
    if (Value == FHorizontal)
        return;
    FHorizontal = Value;
    SetBounds(FBounds);
}

void TKScrollbar::ChangePosition(bool Silent, int32_t NewPos)
{
    // With Max 100 and PageSize 20, a request for 95 becomes 80 and one for -5 becomes 0. The
    // second comparison keeps OnChange quiet when clamping leads back to the current position.
    if (NewPos != FPosition && Max != PageSize) {
        NewPos = std::max(std::min(NewPos, Max - PageSize), 0);
        if (NewPos != FPosition) {
            FPosition = NewPos;
            if (!Silent && OnChange)
                OnChange(this);
        }
    }
    // When the page covers the whole extent, a position still above 0 is reset here without
    // OnChange.
    if (PageSize >= Max && FPosition > 0)
        FPosition = 0;
}

void TKScrollbar::SetPageSize(int32_t Value)
{
    PageSize = Value;
    // With Max 100 and position 80, a page growing to 30 moves the position to 70.
    if (PageSize + FPosition >= Max)
        SetPosition(std::max(0, Max - PageSize));
}

bool TKScrollbar::MouseDown(int32_t X, int32_t Y)
{
    const bool inside = PointInRect(FBounds, TPoint(X, Y), false);
    if (!inside || PageSize >= Max)
        return inside;
    if (PointInRect(FThumbRect, TPoint(X, Y), false)) {
        // Keeping the distance from the thumb's leading edge stops the thumb from jumping to the
        // pointer on the first move.
        FDragOffset = FHorizontal ? X - FThumbRect.Left : Y - FThumbRect.Top;
        FDragging = true;
    } else if (FHorizontal ? X < FThumbRect.Left : Y < FThumbRect.Top) {
        SetPosition(FPosition - PageSize);
    } else {
        SetPosition(FPosition + PageSize);
    }
    return true;
}

bool TKScrollbar::MouseMove(int32_t X, int32_t Y)
{
    if (!FDragging || PageSize >= Max)
        return false;
    const int32_t length =
        FHorizontal ? FBounds.Right - FBounds.Left : FBounds.Bottom - FBounds.Top;
    const int32_t offset =
        FHorizontal ? X - FDragOffset - FBounds.Left : Y - FDragOffset - FBounds.Top;
    // On a bar 200 pixels long with Max 1000, an offset of 50 gives 0.25 and thus position 250.
    const double f = length != 0 ? double(offset) / length : 0;
    SetPosition(RoundHalfEven(f * Max));
    return true;
}

void TKScrollbar::Paint(TCanvas& Canvas)
{
    if (PageSize < Max && Max > 0 && FTrackLength > 2) {
        const TBitmap* brush = Canvas.Brush.Bitmap;
        Canvas.Brush.Bitmap = FPattern.get();
        Canvas.FillRect(FBounds);
        Canvas.Brush.Bitmap = brush;
        const int32_t l = RoundHalfEven(double(PageSize) / Max * FTrackLength);
        const int32_t thumb = std::max(l, 6);
        // A thumb under 6 pixels is widened, and the track used for placing it shrinks by the same
        // amount. With track 100, Max 1000 and PageSize 20, l is 2 and reserve 4, so position 500
        // starts at 48 instead of 50.
        const int32_t reserve = l <= 5 ? 6 - l : 0;
        const int32_t start = RoundHalfEven(double(FPosition) / Max * (FTrackLength - reserve)) +
                              (FHorizontal ? FBounds.Left : FBounds.Top);
        // Start and length are rounded separately and may miss the end of the bar by a pixel, so
        // the last position pins the far edge to it.
        const bool atEnd = FPosition >= Max - PageSize;
        if (FHorizontal)
            FThumbRect =
                TRect(start, FBounds.Top, atEnd ? FBounds.Right : start + thumb, FBounds.Bottom);
        else
            FThumbRect =
                TRect(FBounds.Left, start, FBounds.Right, atEnd ? FBounds.Bottom : start + thumb);
    } else {
        FThumbRect = FBounds;
    }
    DrawButtonFace(Canvas, FThumbRect, TrackColor2, true, false, false, bsSolid);
}
