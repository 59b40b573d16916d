// The selection on top of the map: a frame per part, one round them all, a caption with the
// totals, and the vertex handles of a single line part.

#include "mapengine/selection/MOSelObjContainers.h"

#include "itemframework/text/KCGeometry.h"
#include "mapengine/objects/KDrawContext.h"
#include "mapengine/objects/KMO.h"
#include "mapengine/geometry/KPolygonMath.h"
#include "mapengine/objects/KShapeDraw.h"
#include "mapengine/geometry/KUnits.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <string>

namespace {

// Strokes a rectangle as a closed four-point polygon. It leaves PartRect set to this frame, so a
// caller that draws something else next has to set its own bounds first.
void DrawMapFrame(const TKMapRect& Frame, TKDrawContext& C)
{
    const TKMapPoint corners[4] = {{Frame.Left, Frame.Top},
                                   {Frame.Right, Frame.Top},
                                   {Frame.Right, Frame.Bottom},
                                   {Frame.Left, Frame.Bottom}};
    C.PartRect = Frame;
    DrawClippedLine(corners, 4, skPolygon, C, std::string(), 0);
}

// The box of a stretched text as drawn, in map units; the part bounds when it draws nothing.
TKMapRect TextFrame(TKMO* Object, int32_t Part, const TKMapRect& Bounds, TKDrawContext& C)
{
    const TRegion region = TextPartRegion(Object, Part, C);
    if (region.IsEmpty())
        return Bounds;
    // The region is in screen pixels, so two opposite corners are enough to carry its box back to
    // map units.
    const TRect b = region.Bounds();
    const TKMapPoint topLeft = ScreenToMap({b.Left, b.Top}, C.ScreenRect, C.MapRect, C.Scale);
    const TKMapPoint bottomRight =
        ScreenToMap({b.Right, b.Bottom}, C.ScreenRect, C.MapRect, C.Scale);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// Puts back what the selection's drawing changed in the canvas and the context.
struct TDrawState {
    TKDrawContext& C;
    TPen Pen;
    TBrush Brush;
    TFont Font;
    // The whole context is copied, but the destructor restores only the fields it names. A further
    // field changed during the drawing has to be added there, or the change leaks to whatever is
    // drawn next.
    TKDrawContext Saved;
    explicit TDrawState(TKDrawContext& Context)
        : C(Context), Pen(C.Canvas->Pen), Brush(C.Canvas->Brush), Font(C.Canvas->Font),
          Saved(Context)
    {
    }
    ~TDrawState()
    {
        C.Canvas->Pen = Pen;
        C.Canvas->Brush = Brush;
        C.Canvas->Font = Font;
        C.ShowVertices = Saved.ShowVertices;
        C.VerticesOnly = Saved.VerticesOnly;
        C.PointEncoding = Saved.PointEncoding;
        C.PartRect = Saved.PartRect;
        C.FirstVertexHandle = Saved.FirstVertexHandle;
        C.VertexHandle = Saved.VertexHandle;
        C.ClipText = Saved.ClipText;
    }
};

} // namespace

// Draws in three passes: the frames with their totals, the caption, then the vertex handles.
// FCaption is emptied first and filled only when a caption is drawn, so it never keeps the text of
// an earlier drawing. The state object restores canvas and context on every way out.
void TMOSelObjContainers::Draw(TKDrawContext& C)
{
    FCaption.clear();
    if (FPartCount == 0 || !C.Canvas)
        return;
    TCanvas& canvas = *C.Canvas;
    TDrawState state(C);
    canvas.Pen.Color = BorderColor;
    canvas.Pen.Width = 1;
    canvas.Pen.Mode = pmMergePenNot;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Style = bsClear;
    // The frames go through the same line drawing as map shapes, so handles are switched off here
    // and on again only for the last pass.
    C.ShowVertices = false;
    C.VerticesOnly = false;
    C.PointEncoding = peAbsolute;

    double area = 0, length = 0;
    int32_t polygons = 0, polylines = 0, visited = 0;
    TKMapRect overall = EmptyMapRect;
    TMOSelPartWalk w;
    w.Filter = PartFilter;
    const int32_t steps = CountParts(PartFilter);
    // Ends at the counted number of parts or when the walk finds no more, whichever comes first.
    for (int32_t step = 1; step <= steps && AdvanceWalk(w); ++step) {
        TKMO* mo = FContainers[size_t(w.ObjectIndex)]->Object;
        const uint8_t kind = ShapePartKindOf(w.Part);
        const TKMapRect bounds = ShapePartBoundsOf(w.Part);
        // Only stretched text is measured as it is drawn; other kinds use their stored bounds.
        const TKMapRect frame =
            kind == skStretchedText ? TextFrame(mo, w.PartIndex, bounds, C) : bounds;
        const uint8_t* data = GetShapePartData(w.Record, w.PartIndex);
        // A point takes 8 bytes, so a data length of 40 means 5 points.
        const int32_t points = int32_t(ShapePartDataLengthOf(w.Part) / 8);
        // Polygons add to the area alone and polylines to the length alone: the outline of a
        // polygon is not part of the total length.
        if (ShowAreaDistance && data && kind == skPolygon) {
            area += PolygonArea(data, points, true);
            ++polygons;
        } else if (ShowAreaDistance && data && kind == skPolyline) {
            length += PolylineLength(data, points, false);
            ++polylines;
        }
        DrawMapFrame(frame, C);
        overall = UnionMapRects(overall, frame);
        ++visited;
    }
    // One part already has its frame, so the common one needs at least two. It stands 2 pixels
    // clear of the parts: at a Scale of 0.1 pixels per map unit that is 20 units. The test on
    // Scale also guards the division.
    if (visited > 1 && C.Scale > 0) {
        overall = InflateMapRect(overall, MapUnit(RoundHalfEven(2.0 / C.Scale)));
        DrawMapFrame(overall, C);
    }

    // No caption is drawn while the selection lies outside the visible map, though the handle pass
    // below still runs.
    if (visited > 0 && MapRectsOverlap(overall, C.MapRect)) {
        std::string caption = std::to_string(visited) + " item(s)";
        std::string value, unit;
        if (ShowAreaDistance && polylines > 0) {
            FormatInDisplayUnit(1, 0, value, length * 0.001);
            UnitName(1, GetDistanceUnit(), unit);
            caption += "; Total Length=" + value + unit;
        }
        if (ShowAreaDistance && polygons > 0) {
            // Both strings are shared with the length text above and are emptied before they take
            // the area.
            value.clear();
            unit.clear();
            FormatInDisplayUnit(3, 0, value, area);
            UnitName(3, GetAreaUnit(), unit);
            caption += "; Total Area=" + value + unit;
        }
        canvas.Font.Name = "Arial";
        canvas.Font.SetSize(TextSize);
        canvas.Font.Style = fsBold;
        canvas.Font.Color = BorderColor;
        canvas.Font.Escapement = 0;
        canvas.Brush.Style = bsClear;
        const TPoint p =
            MapToScreen({overall.Left, overall.Bottom}, C.ScreenRect, C.MapRect, C.Scale);
        const int32_t x = std::max(p.X, 0);
        // Keeps the whole line above the lower edge: with a bottom of 600 and a text 14 high, y is
        // at most 586. The max before it stops the text from starting left of 0.
        const int32_t y = std::min(p.Y, C.ScreenRect.Bottom - canvas.TextHeight(caption));
        canvas.TextOut(x, y, caption);
        FCaption = caption;
    }

    // Counts line parts only, whatever PartFilter says: one line selected among several icons
    // still gets its handles, two lines get none.
    if (CountParts(spfLineParts) != 1)
        return;
    TMOSelPartWalk line;
    line.Filter = spfLineParts;
    if (!AdvanceWalk(line))
        return;
    const uint8_t* data = GetShapePartData(line.Record, line.PartIndex);
    const uint8_t kind = ShapePartKindOf(line.Part);
    // The frames drawn above left their own rectangle here, so the part's bounds have to be set
    // before its points are drawn.
    C.PartRect = ShapePartBoundsOf(line.Part);
    C.ShowVertices = true;
    C.FirstVertexHandle = FirstHandleSize;
    C.VertexHandle = HandleSize;
    // Points are no line: their handles alone.
    C.VerticesOnly = kind == skPolypoint;
    const int32_t count = EncodedPointCount(ShapePartDataLengthOf(line.Part), peAbsolute, false, 0);
    // Polypoints are passed as a polyline too; VerticesOnly is what keeps the connecting line
    // away.
    if (data && count > 0)
        DrawClippedLine(data, count, kind == skPolygon ? skPolygon : skPolyline, C, std::string(),
                        0);
}
