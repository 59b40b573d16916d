/*
 * Converts between map units and screen pixels and records the objects drawn in a pass. Points are
 * anchored at the left and bottom edges of both rectangles, because map y grows northwards while
 * screen y grows downwards; rectangles are anchored at the left and top. The point versions build
 * on the single-axis ones, so a coordinate rounds the same either way.
 */
#include "mapengine/objects/KDrawContext.h"

#include "itemframework/text/KCGeometry.h"
#include "platform/graphics/ImageList.h"

void InitDrawContext(TKDrawContext& Context, TCanvas* Canvas, const TRect& ScreenRect,
                     const TKMapRect& MapRect, double Scale)
{
    // Resets whatever is not a parameter, DrawnObjects and PointBuffer included, so the caller
    // sets those after this call.
    Context = TKDrawContext{};
    Context.Canvas = Canvas;
    Context.ScreenRect = ScreenRect;
    Context.MapRect = MapRect;
    Context.Scale = Scale;
}

void AddDrawnObject(TKDrawContext& Context, TKMO* Object)
{
    if (!Context.DrawnObjects)
        return;
    auto& list = *Context.DrawnObjects;
    // A negative count would become a huge index in the cast to size_t.
    if (Context.DrawnCount < 0)
        Context.DrawnCount = 0;
    // The vector never shrinks here, so DrawnCount and not size() tells how many entries belong to
    // this pass. With 5 old entries and a count of 2, the object replaces entry 2 and the count
    // becomes 3.
    if (size_t(Context.DrawnCount) < list.size())
        list[size_t(Context.DrawnCount)] = Object;
    else
        list.push_back(Object);
    ++Context.DrawnCount;
}

int32_t MapToScreenX(MapUnit X, int32_t ScreenLeft, MapUnit MapLeft, double Scale)
{
    // The subtraction is done in double, so coordinates far apart cannot overflow an integer. X
    // 1500 with MapLeft 1000, Scale 0.05 and ScreenLeft 10 gives 25 + 10 = 35.
    return RoundHalfEven((double(X) - MapLeft) * Scale + ScreenLeft);
}

int32_t MapToScreenY(MapUnit Y, int32_t ScreenBottom, MapUnit MapBottom, double Scale)
{
    return RoundHalfEven(ScreenBottom - (double(Y) - MapBottom) * Scale);
}

int32_t MapToScreenXAt(const void* Points, int32_t Index, int32_t ScreenLeft, MapUnit MapLeft,
                       double Scale)
{
    // A point takes 8 bytes, x before y, so index 3 starts at byte 16. The index is not checked,
    // and 0 would read before the array.
    const auto* p = static_cast<const uint8_t*>(Points) + (int64_t(Index) - 1) * 8;
    return MapToScreenX(LoadPackedInt32(p), ScreenLeft, MapLeft, Scale);
}

int32_t MapToScreenYAt(const void* Points, int32_t Index, int32_t ScreenBottom, MapUnit MapBottom,
                       double Scale)
{
    const auto* p = static_cast<const uint8_t*>(Points) + (int64_t(Index) - 1) * 8;
    return MapToScreenY(LoadPackedInt32(p + 4), ScreenBottom, MapBottom, Scale);
}

MapUnit ScreenToMapX(int32_t SX, int32_t ScreenLeft, MapUnit MapLeft, double Scale)
{
    // A scale of 0 has no inverse, so the map edge is returned instead of dividing.
    if (Scale <= 0)
        return MapLeft;
    return RoundHalfEven((double(SX) - ScreenLeft) / Scale + MapLeft);
}

MapUnit ScreenToMapY(int32_t SY, int32_t ScreenBottom, MapUnit MapBottom, double Scale)
{
    if (Scale <= 0)
        return MapBottom;
    return RoundHalfEven((double(ScreenBottom) - SY) / Scale + MapBottom);
}

TPoint MapToScreen(const TKMapPoint& P, const TRect& ScreenRect, const TKMapRect& MapRect,
                   double Scale)
{
    return {MapToScreenX(P.x, ScreenRect.Left, MapRect.Left, Scale),
            MapToScreenY(P.y, ScreenRect.Bottom, MapRect.Bottom, Scale)};
}

TPoint MapToScreenAt(const void* Points, int32_t Index, const TRect& ScreenRect,
                     const TKMapRect& MapRect, double Scale)
{
    return {MapToScreenXAt(Points, Index, ScreenRect.Left, MapRect.Left, Scale),
            MapToScreenYAt(Points, Index, ScreenRect.Bottom, MapRect.Bottom, Scale)};
}

TKMapPoint ScreenToMap(const TPoint& P, const TRect& ScreenRect, const TKMapRect& MapRect,
                       double Scale)
{
    if (Scale <= 0)
        return {MapRect.Left, MapRect.Bottom};
    return {ScreenToMapX(P.X, ScreenRect.Left, MapRect.Left, Scale),
            ScreenToMapY(P.Y, ScreenRect.Bottom, MapRect.Bottom, Scale)};
}

TRect MapRectToScreenRect(const TRect& ScreenRect, const TKMapRect& MapRect, const TKMapRect& Rect,
                          double Scale)
{
    TRect r;
    r.Left = RoundHalfEven(Scale * (double(Rect.Left) - MapRect.Left) + ScreenRect.Left);
    r.Top = RoundHalfEven(Scale * (double(MapRect.Top) - Rect.Top) + ScreenRect.Top);
    // Measured from the rounded left edge, so the pixel width follows the map width and not the
    // position, exact halves aside. At scale 0.1, a left offset of 14 and a width of 14 give left
    // 1 and right 2, where converting the right edge directly would give 3.
    r.Right = RoundHalfEven(Scale * (double(Rect.Right) - Rect.Left) + r.Left);
    r.Bottom = RoundHalfEven(Scale * (double(Rect.Top) - Rect.Bottom) + r.Top);
    return r;
}

TRect IconScreenRect(const TRect& ScreenRect, const TKMapRect& MapRect, const TKMapRect& Rect,
                     double Scale, const TImageList* Icons, bool MinSize)
{
    // Widths in 64 bits: a rectangle far larger than the screen must not overflow.
    TRect r = MapRectToScreenRect(ScreenRect, MapRect, Rect, Scale);
    const int64_t w = int64_t(r.Right) - r.Left, h = int64_t(r.Bottom) - r.Top;
    // One short side is enough to make both 3, so a 2 x 40 rectangle also becomes 3 x 3.
    if (MinSize && (w <= 3 || h <= 3))
        return TRect(r.Left, r.Top, RoundHalfEven(r.Left + 3.0), RoundHalfEven(r.Top + 3.0));
    if (Icons) {
        // Each axis is limited by itself, and a side smaller than the icon stays as it is. A width
        // of 50 with icons 16 wide moves the left edge by 25 - 8 = 17 and puts the right edge 16
        // further on.
        if (w > Icons->Width()) {
            r.Left = RoundHalfEven(r.Left + RoundHalfEven(w / 2.0) - double(Icons->Width() / 2));
            r.Right = RoundHalfEven(double(r.Left) + Icons->Width());
        }
        if (h > Icons->Height()) {
            r.Top = RoundHalfEven(r.Top + RoundHalfEven(h / 2.0) - double(Icons->Height() / 2));
            r.Bottom = RoundHalfEven(double(r.Top) + Icons->Height());
        }
    }
    return r;
}
