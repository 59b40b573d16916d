// Which drawn object lies under a pixel: the objects of the last paint, from the top.

#include "mapengine/view/KMOMapper.h"

#include "mapengine/geometry/KPolygonMath.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <cmath>

namespace {

// All four edges count as inside, so a rectangle of zero width or height can still be hit on its
// line.
bool InsideInclusive(const TRect& R, const TPoint& P)
{
    return P.X >= R.Left && P.X <= R.Right && P.Y >= R.Top && P.Y <= R.Bottom;
}

// NaN becomes 0 and values beyond the 32-bit range are clamped first, because converting them
// directly is undefined. Under the default rounding mode halves go to the even number: 2.5 gives
// 2.
int32_t RoundInt(double V)
{
    if (!(V == V))
        return 0;
    return int32_t(std::clamp(std::nearbyint(V), -2147483648.0, 2147483647.0));
}

// Compares squared distances in double, which needs no root and keeps large coordinate differences
// from overflowing. The rim counts: with radius 5, a point off by (3, 4) hits, as 25 <= 25.
bool NearAnyPoint(const uint8_t* Points, int32_t Count, const TKMapPoint& P, int32_t Radius)
{
    const double r = double(Radius);
    for (int32_t i = 0; i < Count; ++i) {
        const TKMapPoint q = LoadPackedPoint(Points + size_t(i) * sizeof(TKMapPoint));
        const double dx = double(q.x) - P.x;
        const double dy = double(q.y) - P.y;
        if (dx * dx + dy * dy <= r * r)
            return true;
    }
    return false;
}

} // namespace

// Answers from the drawn list of the last paint, so an object added or moved since then is found
// only as far as that list and its current geometry allow. A point outside the view rectangle
// finds nothing.
TKMO* TKMOMapper::HitTest(const TPoint& ScreenPoint, int32_t& PartIndex, TKPartKindSet KindFilter,
                          int32_t ExtraWidth)
{
    PartIndex = -1;
    if (!FContext.DrawnObjects || int32_t(FContext.DrawnObjects->size()) < FContext.DrawnCount)
        return nullptr;
    TKMapPoint mp;
    ScreenToMap(ScreenPoint, mp);
    if (!PointInMapRect(FContext.MapRect, mp, true))
        return nullptr;
    // Text metrics and text regions are taken on a canvas of our own: the canvas of the last
    // paint is gone.
    if (FWorkBitmap->Empty())
        FWorkBitmap->SetSize(1, 1);
    // One pixel is enough because this canvas only serves for measuring. HitTestObject reads it
    // from the context, so it must be set before the loop and put back after it.
    TCanvas* saved = FContext.Canvas;
    FContext.Canvas = &FWorkBitmap->Canvas();
    TKMO* result = nullptr;
    // Later objects were painted over earlier ones, so walking backwards finds the topmost first.
    // The start is DrawnCount rather than the list's size, since entries past the count do not
    // belong to the last paint.
    for (int32_t i = FContext.DrawnCount - 1; i >= 0 && !result; --i) {
        TKMO* object = (*FContext.DrawnObjects)[size_t(i)];
        if (object)
            result = HitTestObject(object, mp, ScreenPoint, PartIndex, KindFilter, ExtraWidth);
    }
    FContext.Canvas = saved;
    return result;
}

// Parts are tried from the last to the first, and PartIndex is written only on a hit, so the
// caller's -1 survives a miss.
TKMO* TKMOMapper::HitTestObject(TKMO* Object, const TKMapPoint& MapPoint,
                                const TPoint& ScreenPoint, int32_t& PartIndex,
                                TKPartKindSet KindFilter, int32_t ExtraWidth)
{
    const TKShapeRecord* rec = Object->GetMapData();
    const int32_t parts = ShapePartCount(rec);
    if (parts <= 0)
        return nullptr;
    TCanvas& canvas = *FContext.Canvas;
    Object->ApplyFont(canvas, false);
    // Half a text line in pixels; the font has to be applied first, or the height would be that of
    // an earlier object.
    const int32_t t = canvas.TextHeight("0") / 2;
    const TKPointEncoding encoding =
        dynamic_cast<TKDMO*>(Object) ? Object->GetPointEncoding() : peAbsolute;
    // Stands in for a scale that is not positive, so the line width below is never divided by
    // zero.
    const double scale = FContext.Scale > 0 ? FContext.Scale : 1.0;

    for (int32_t part = parts; part >= 1; --part) {
        const TKShapePart* header = ShapePartHeader(rec, part);
        if (!header || !MapRectsOverlap(ShapePartBoundsOf(header), FContext.MapRect))
            continue;
        const uint8_t kind = ShapePartKindOf(header);
        // Kinds above 15 are refused explicitly, because PartKindBit keeps only the low four bits:
        // kind 17 would otherwise pass as kind 1.
        if (KindFilter != 0 && (kind > 15 || !(KindFilter & PartKindBit(kind))))
            continue;
        const uint8_t* points = nullptr;
        int32_t count = 0;
        TKPointEncoding listEncoding = peAbsolute;
        bool hit = false;
        switch (kind) {
        case skPolygon:
            hit = GetPartPointList(rec, part, encoding, points, count, listEncoding) &&
                  PointInEncodedPolygon(points, count, MapPoint, listEncoding);
            break;
        case skPolyline:
        case skPolypoint:
            // Dividing by the scale turns a pixel width into map units, in which MapPoint is
            // given: 3 pixels at 0.01 pixels per unit allow 300 units.
            hit = GetPartPointList(rec, part, encoding, points, count, listEncoding) &&
                  PointNearEncodedPolyline(points, count, MapPoint,
                                           RoundInt(Object->GetLineWidth() / scale), listEncoding);
            break;
        case skTextPoint: {
            const uint8_t* data = GetShapePartData(rec, part);
            // The length is checked before the fixed head is read, so a truncated part counts as a
            // miss.
            if (!data || ShapePartDataLengthOf(header) < TextPointHeadBytes)
                break;
            if (ShapePartHasIcon(header)) {
                // An icon is tested in pixels against the rectangle computed for it on screen, not
                // against its text.
                const TRect r = IconScreenRect(FContext.ScreenRect, FContext.MapRect,
                                               ShapePartBoundsOf(header), FContext.Scale,
                                               FContext.Icons, true);
                hit = InsideInclusive(r, ScreenPoint);
                break;
            }
            const TKTextPointData head = ReadTextPointData(data);
            if (!PointInMapRect(FContext.MapRect, head.Anchor, true))
                break;
            TPoint a;
            MapToScreen(head.Anchor, a);
            const int32_t half = canvas.TextWidth(GetShapePartText(rec, part)) / 2;
            hit = InsideInclusive(TRect(a.X - half, a.Y - t, a.X + half, a.Y + t), ScreenPoint);
            break;
        }
        case skStretchedText: {
            // The region is built with the context's canvas, which is why HitTest lends it one for
            // the search.
            const TRegion region = TextPartRegion(Object, part, FContext);
            hit = region.Contains(ScreenPoint);
            break;
        }
        case skNamedThickLine: {
            const uint8_t* data = GetShapePartData(rec, part);
            if (!data || ShapePartDataLengthOf(header) < NamedLineHeadBytes)
                break;
            // The stored width is already in map units, so it is not divided by the scale. The sum
            // is made in 64 bits and then clamped, so a large ExtraWidth cannot overflow and a
            // negative total becomes 0.
            const int64_t width = int64_t(LoadPackedInt32(data)) + ExtraWidth;
            hit = GetPartPointList(rec, part, encoding, points, count, listEncoding) &&
                  PointNearEncodedPolyline(points, count, MapPoint,
                                           int32_t(std::clamp<int64_t>(width, 0, INT32_MAX)),
                                           listEncoding);
            break;
        }
        case skPoints:
            hit = GetPartPointList(rec, part, encoding, points, count, listEncoding) &&
                  NearAnyPoint(points, count, MapPoint, RoundInt(Object->GetPointsSize() / 2.0));
            break;
        default:
            break;
        }
        if (hit) {
            PartIndex = part;
            return Object;
        }
    }
    return nullptr;
}
