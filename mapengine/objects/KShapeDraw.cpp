/*
 * Draws the parts of a shape record on a canvas, cutting lines to the screen rectangle while their
 * points are decoded. DrawShapeRecord walks the parts, stores each part's bounds in the context's
 * PartRect and picks a routine by kind. Lines pass through DrawClippedLineIn and WalkLine into a
 * TClipper, which gathers points in the context's shared PointBuffer and draws them when a stretch
 * ends or the buffer fills. Polygons also get screen corners where they run outside, so that their
 * fill keeps its shape. PartRect must be set before a line is drawn.
 */
#include "mapengine/objects/KShapeDraw.h"

#include "appframework/paint/DrawRoutines.h"
#include "itemframework/text/KCGeometry.h"
#include "mapengine/geometry/KPolygonMath.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <span>

namespace {

// Screen arithmetic on coordinates that may lie far off the screen: in 64 bits, saturated.
int32_t Sat(int64_t V)
{
    return int32_t(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}

int64_t Width64(const TRect& R)
{
    return int64_t(R.Right) - R.Left;
}

int64_t Height64(const TRect& R)
{
    return int64_t(R.Bottom) - R.Top;
}

bool Inside(const TRect& R, const TPoint& P)
{
    return PointInRect(R, P, false);
}

bool OnBorder(const TKMapRect& R, const TKMapPoint& P)
{
    return ((P.x == R.Left || P.x == R.Right) && R.Bottom <= P.y && P.y <= R.Top) ||
           ((P.y == R.Top || P.y == R.Bottom) && R.Left <= P.x && P.x <= R.Right);
}

// Collects one clipped line in the shared buffer and draws it piece by piece.
class TClipper {
public:
    TClipper(TKDrawContext& Context, uint8_t Kind, const std::string& Label, int32_t Width)
        : C(Context), Canvas(*Context.Canvas), SR(Context.ScreenRect), Kind(Kind), Label(Label),
          Width(Width), Buf(Context.PointBuffer), Cap(Context.PointBufferCapacity)
    {
    }

    void Add(const TPoint& P)
    {
        // A full buffer is drawn at once. Whole stays false from then on, because a polygon cut
        // into pieces can no longer be filled as one figure and its pieces become open lines. The
        // capacity must be at least 2, since the carried point takes one slot.
        if (N >= Cap) {
            Whole = false;
            const TPoint last = Buf[N - 1];
            Flush();
            Buf[0] = last; // the next piece goes on from here, so no segment is lost
            N = 1;
        }
        Buf[N++] = P;
    }
    void AddCorner(int32_t Index)
    {
        const TPoint p = RectCorner(SR, Index);
        if (N == 0 || !(Buf[N - 1] == p))
            Add(p);
    }
    void AddCornerForPoint(const TPoint& P)
    {
        // Corners serve the filled outline; on an open line they would show as strokes along the
        // screen edge.
        if (Kind != skPolygon)
            return;
        // A polygon starting in region 1, 3, 5 or 7 begins with that corner, 1, 2, 3 or 4 by r / 2
        // + 1. A start beside the screen needs none until the outline moves on.
        const int32_t r = ScreenRegionOf(SR, P);
        if (IsCornerRegion(r))
            AddCorner(r / 2 + 1);
    }
    void AddCornersBetween(const TPoint& A, const TPoint& B)
    {
        if (Kind != skPolygon)
            return;
        int32_t corners[2];
        const int32_t n = CornersBetween(SR, A, B, corners);
        for (int32_t i = 0; i < n; ++i)
            AddCorner(corners[i]);
    }
    bool HasLast(const TPoint& P) const { return N > 0 && Buf[N - 1] == P; }
    int32_t Count() const { return N; }
    void Flush();
    bool Drew = false;

private:
    void DrawPiece();
    void DrawHandles();

    TKDrawContext& C;
    TCanvas& Canvas;
    const TRect SR;
    const uint8_t Kind;
    const std::string& Label;
    const int32_t Width;
    TPoint* const Buf;
    const int32_t Cap;
    int32_t N = 0;
    bool Whole = true;
};

// Draws what is gathered and empties the buffer. A single point makes no line. With VerticesOnly
// just the handles can appear and Drew stays false, so DrawClippedLineIn then returns false even
// if handles were drawn.
void TClipper::Flush()
{
    if (N > 1 && !C.VerticesOnly) {
        DrawPiece();
        Drew = true;
    }
    if (C.ShowVertices)
        DrawHandles();
    N = 0;
}

void TClipper::DrawPiece()
{
    const std::span<const TPoint> pts(Buf, size_t(N));
    if (Kind == skPolygon) {
        if (Whole)
            Canvas.Polygon(pts);
        else
            Canvas.Polyline(pts);
        return;
    }
    if (Kind == skPolyline) {
        Canvas.Polyline(pts);
        if (!Label.empty()) {
            // The middle segment carries the label: 5 points give m = 2, the segment from index 2
            // to 3. Flush lets only two or more points through, so m + 1 stays within the buffer.
            const int32_t m = (N - 1) / 2;
            DrawTextAlongLine(Canvas, SR, Buf[m], Buf[m + 1], Label, Canvas.TextWidth(Label), true);
        }
        return;
    }
    // A named thick line: its width in map units, never thinner than the pen.
    const int32_t oldWidth = Canvas.Pen.Width;
    // With Width 40 and a pen of 2, Scale 0.5 gives 20 pixels, while Scale 0.01 rounds 0.4 to 0
    // and the pen's 2 wins.
    const int32_t w = std::clamp(std::max(RoundHalfEven(Width * C.Scale), oldWidth), 1, 255);
    Canvas.Pen.Width = w;
    Canvas.Polyline(pts);
    Canvas.Pen.Width = oldWidth;
    // A line of Width 0 has no width to judge by, so the scale stands in: with a minimum of 6,
    // Scale 0.01 passes because 0.01 * 800 is 8.
    if (!Label.empty() && (C.NamedLineLabelMinWidth < w ||
                           (Width == 0 && C.NamedLineLabelMinWidth < C.Scale * 800))) {
        const int32_t tw = Canvas.TextWidth(Label);
        double length = 0;
        // The buffer holds host TPoints: lay them out as map points for the segment search.
        static_assert(sizeof(TPoint) == sizeof(TKMapPoint));
        const int32_t k = FindLongestSegment(Buf, N, length, tw);
        if (length > tw)
            DrawTextAlongLine(Canvas, SR, Buf[k - 1], Buf[k], Label, tw, true);
    }
}

void TClipper::DrawHandles()
{
    const TPen old = Canvas.Pen;
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Mode = pmNot;
    for (int32_t i = 0; i < N; ++i) {
        const TPoint p = Buf[i];
        if (!Inside(SR, p))
            continue;
        const int32_t h = i == 0 ? C.FirstVertexHandle : C.VertexHandle;
        Canvas.Rectangle(p.X - h, p.Y - h, p.X + h, p.Y + h);
    }
    Canvas.Pen = old;
}

// The points of the line in order (a polygon's first point once more at the end), each
// decoded and converted as the walk proceeds.
template <class Reader>
void WalkLine(Reader R, int32_t Count, TClipper& Clip, TKDrawContext& C, bool Closed)
{
    const TRect& sr = C.ScreenRect;
    // Kept for the closing segment, because the walk reads forward only. It is read without a
    // test, so Count must be at least 1, which DrawClippedLineIn has checked.
    const TKMapPoint first = R.Next();
    TPoint prev = MapToScreen(first, sr, C.MapRect, C.Scale);
    bool prevInside = Inside(sr, prev);
    if (prevInside)
        Clip.Add(prev);
    else
        Clip.AddCornerForPoint(prev);
    const bool open = !Closed;
    const int32_t total = Count + (Closed ? 1 : 0);
    for (int32_t i = 2; i <= total; ++i) {
        const TKMapPoint mp = i <= Count ? R.Next() : first;
        const TPoint p = MapToScreen(mp, sr, C.MapRect, C.Scale);
        // Repeats of the pixel just stored are left out to save buffer space. Points on the part's
        // bounding box are kept, so a part shrunk to one pixel can still give the two points a
        // drawing needs.
        if (Clip.HasLast(p) && !OnBorder(C.PartRect, mp))
            continue; // the same pixel again
        const bool inside = Inside(sr, p);
        if (inside) {
            // Entering the screen: a polygon first goes round the corners up to the entry point e,
            // then the visible stretch begins.
            if (!prevInside) {
                const TPoint e = ClipLineEndToRect(sr, prev, p);
                Clip.AddCornersBetween(prev, e);
                Clip.Add(e);
            }
            Clip.Add(p);
        } else if (prevInside) {
            const TPoint x = ClipLineEndToRect(sr, p, prev);
            Clip.Add(x);
            Clip.AddCornersBetween(x, p);
            // The next visible stretch of an open line starts elsewhere, and without this flush a
            // false stroke would join the two. A polygon stays in the buffer so that it can be
            // filled.
            if (open)
                Clip.Flush();
        } else {
            TPoint a, b;
            // Both ends lie outside. Points in equal or neighbouring regions are beyond the same
            // side, as 1 and 2 are both above the top, so their segment cannot cross the screen
            // and the cut is not tried.
            if (RegionDistance(ScreenRegionOf(sr, prev), ScreenRegionOf(sr, p)) > 1 &&
                ClipSegmentToRect(sr, prev, p, a, b)) {
                Clip.AddCornersBetween(prev, a);
                Clip.Add(a);
                Clip.Add(b);
                Clip.AddCornersBetween(b, p);
                if (open)
                    Clip.Flush();
            } else
                Clip.AddCornersBetween(prev, p);
        }
        prev = p;
        prevInside = inside;
    }
}

int32_t CornerOf(int32_t Region)
{
    return Region / 2 + 1;
}

} // namespace

// Regions run clockwise: 1 top left, 2 above, 3 top right, 4 right, 5 bottom right, 6 below, 7
// bottom left, 8 left. Border points count as outside, so a cut point is placed by the side it
// lies on. A point strictly inside also gets 4, so the caller must test for that itself.
int32_t ScreenRegionOf(const TRect& R, const TPoint& P)
{
    if (P.Y <= R.Top)
        return P.X <= R.Left ? 1 : (P.X >= R.Right ? 3 : 2);
    if (P.Y >= R.Bottom)
        return P.X <= R.Left ? 7 : (P.X >= R.Right ? 5 : 6);
    return P.X <= R.Left ? 8 : 4;
}

bool IsCornerRegion(int32_t Region)
{
    return Region == 1 || Region == 3 || Region == 5 || Region == 7;
}

int32_t RegionDistance(int32_t A, int32_t B)
{
    // The regions form a ring of eight and the shorter way round counts: 1 and 8 differ by 7 but
    // are 1 apart.
    const int32_t d = std::abs(A - B);
    return d > 4 ? 8 - d : d;
}

// CornersBetween calls this at distance 3, for the corner passed between side region A and corner
// region B, and then adds B's own corner. From 6 to 1 the way leads through 7, giving corner 4;
// from 4 to 1 it leads through 3, giving corner 2.
int32_t CornerBeforeCornerRegion(int32_t A, int32_t B)
{
    switch (B) {
    case 1:
        return A > 4 ? 4 : 2;
    case 3:
        return (A == 8 || A == 1) ? 1 : 3;
    case 5:
        return A > 4 ? 4 : 2;
    default:
        return A > 3 ? 3 : 1;
    }
}

// For a side region B at distance 2 or more. From 8 to 2 the outline turns round the top left,
// giving corner 1; from 4 to 2 round the top right, giving corner 2. If A is a corner region, its
// own corner was added when the outline got there.
int32_t CornerBetweenEdgeRegions(int32_t A, int32_t B)
{
    switch (B) {
    case 2:
        return A < 7 ? 2 : 1;
    case 4:
        return A > 2 ? 3 : 2;
    case 6:
        return (2 < A && A < 6) ? 3 : 4;
    default:
        return A < 4 ? 1 : 4;
    }
}

// Fills Corners in the order the outline passes them and returns their number, at most 2. Both are
// used when a corner region is reached at distance 3 or 4: one on the way, then its own.
int32_t CornersBetween(const TRect& SR, const TPoint& A, const TPoint& B, int32_t Corners[2])
{
    const int32_t ra = ScreenRegionOf(SR, A), rb = ScreenRegionOf(SR, B);
    if (ra == rb)
        return 0;
    const int32_t d = RegionDistance(ra, rb);
    int32_t n = 0;
    if (IsCornerRegion(rb)) {
        if (d == 3)
            Corners[n++] = CornerBeforeCornerRegion(ra, rb);
        else if (d == 4) {
            // Opposite corners: the side on which the line passes the top-left corner decides.
            const double dx = double(B.X) - A.X;
            // The line's y at the left edge. On a screen from (0, 0) to (100, 100), going from
            // (-50, -10) to (150, 590) gives -10 + 600 * 50 / 200 = 140, which is below the top,
            // so the outline goes round corner 4 and then 3.
            const double y0 = dx == 0 ? A.Y : A.Y + (double(B.Y) - A.Y) * (SR.Left - A.X) / dx;
            const bool below = y0 > SR.Top;
            if (ra == 1 || ra == 5)
                Corners[n++] = below ? 4 : 2;
            else
                Corners[n++] = below ? 3 : 1;
        }
        Corners[n++] = CornerOf(rb);
    } else if (d >= 2)
        Corners[n++] = CornerBetweenEdgeRegions(ra, rb);
    return n;
}

bool DrawClippedLineIn(const void* Points, int32_t Count, TKPointEncoding Encoding, uint8_t Kind,
                       TKDrawContext& C, const std::string& Label, int32_t Width)
{
    if (!C.Canvas || !Points || Count <= 0 || !C.PointBuffer || C.PointBufferCapacity < 2)
        return false;
    if ((Kind != skPolygon && Kind != skPolyline && Kind != skNamedThickLine) ||
        !MapRectsOverlap(C.PartRect, C.MapRect))
        return false;
    TClipper clip(C, Kind, Label, Width);
    // The part's size in pixels decides the work: above 1.5 both ways the points are walked, and
    // ShowVertices forces that at any size. Otherwise more than 0.5 one way draws from the bounds
    // alone, so a polygon of 300 by 2 units at Scale 0.5, 150 by 1 pixels, becomes a box. Anything
    // smaller is not drawn.
    const double w = (double(C.PartRect.Right) - C.PartRect.Left) * C.Scale;
    const double h = (double(C.PartRect.Top) - C.PartRect.Bottom) * C.Scale;
    if (C.ShowVertices || (w > 1.5 && h > 1.5)) {
        WithPointReader(Points, Count, Encoding,
                        [&](auto r) { WalkLine(r, Count, clip, C, Kind == skPolygon); });
    } else if (w > 0.5 || h > 0.5) {
        // Under 1.5 pixels across: a box or a short line.
        const TKMapRect& pr = C.PartRect;
        auto at = [&](MapUnit x, MapUnit y) {
            return MapToScreen({x, y}, C.ScreenRect, C.MapRect, C.Scale);
        };
        clip.Add(at(pr.Left, pr.Top));
        if (Kind == skPolygon) {
            clip.Add(at(pr.Right, pr.Top));
            clip.Add(at(pr.Right, pr.Bottom));
            clip.Add(at(pr.Left, pr.Bottom));
        } else
            clip.Add(at(pr.Right, pr.Bottom));
    }
    if (clip.Count() > 1)
        clip.Flush();
    return clip.Drew;
}

bool DrawClippedLine(const void* Points, int32_t Count, uint8_t Kind, TKDrawContext& Context,
                     const std::string& Label, int32_t Width)
{
    return DrawClippedLineIn(Points, Count, Context.PointEncoding, Kind, Context, Label, Width);
}

bool DrawMultipartPolygon(const TKShapePart* PartHeader, const uint8_t* Data, uint32_t DataLength,
                          TKDrawContext& C)
{
    if (!PartHeader || !Data || ShapePartKindWord(PartHeader) != skMultipartPolygon)
        return false;
    // The attribute is the number of polygons k. A table of k entries comes first, each starting
    // with a point count, and the points follow end to end, 8 bytes each.
    const int64_t k = ShapePartFullAttribute(PartHeader);
    if (k < 0 || k * MultipartEntryBytes > DataLength)
        return false;
    int64_t at = k * MultipartEntryBytes;
    for (int64_t e = 0; e < k; ++e) {
        const int64_t count = LoadPackedInt32(Data + e * MultipartEntryBytes);
        // Tested in 64 bits before the points are read. A polygon running past the data ends the
        // loop; those before it stay drawn and the result is still true.
        if (count < 0 || at + count * 8 > DataLength)
            break;
        // PartRect still holds the bounds of the whole part, so the size test does not look at
        // this polygon alone.
        DrawClippedLineIn(Data + at, int32_t(count), peAbsolute, skPolygon, C, {}, 0);
        at += count * 8;
    }
    return true;
}

namespace {

// Text with the brush clear for the moment, unrotated or at Angle degrees.
void WriteText(TKDrawContext& C, int32_t X, int32_t Y, const std::string& Text, int32_t Angle)
{
    TCanvas& cv = *C.Canvas;
    const TBrushStyle old = cv.Brush.Style;
    // A clear brush lets the ground show between the letters; the old style is put back below.
    cv.Brush.Style = bsClear;
    if (Angle != 0) {
        if (C.ClipText)
            DrawRotatedTextRect(cv, C.ScreenRect, X, Y, Text, Angle);
        else
            DrawRotatedText(cv, X, Y, Text, Angle);
    } else if (C.ClipText)
        cv.TextRect(C.ScreenRect, X, Y, Text);
    else
        cv.TextOut(X, Y, Text);
    cv.Brush.Style = old;
}

bool DrawTextPointPart(const uint8_t* Data, uint32_t DataLength, TKDrawContext& C)
{
    const TKTextPointData head = ReadTextPointData(Data);
    if (!PointInMapRect(C.MapRect, head.Anchor, true))
        return false;
    TCanvas& cv = *C.Canvas;
    TPoint p = MapToScreen(head.Anchor, C.ScreenRect, C.MapRect, C.Scale);
    const int32_t size = head.MarkerSize;
    if (size > 0) {
        if (head.MarkerShape == 1)
            cv.Ellipse(p.X - size, p.Y - size, p.X + size, p.Y + size);
        else if (head.MarkerShape == 2)
            cv.Rectangle(p.X - size, p.Y - size, p.X + size, p.Y + size);
    } else if (head.MarkerShape > 0)
        DrawPixel(cv, p);
    const std::string text = TextPointCharacters(Data, DataLength);
    const TSize ext = cv.TextExtent(text);
    const int32_t pos = head.Position;
    // Positions 0 to 8 form a grid: pos % 3 puts the text right of the anchor, centred or left,
    // pos / 3 below, centred or above. At (100, 100) with size 4 and a text of 30 by 10, position
    // 5 gives x = 100 - 30 - 4 - 1 = 65 and y = 100 - 5 = 95. Higher values leave the text at the
    // anchor itself.
    if (pos <= 8) {
        int64_t x = p.X, y = p.Y;
        switch (pos % 3) {
        case 0:
            x += size + 1;
            break;
        case 1:
            x -= ext.cx / 2;
            break;
        default:
            x -= int64_t(ext.cx) + size + 1;
            break;
        }
        switch (pos / 3) {
        case 0:
            y += size + 1;
            break;
        case 1:
            y -= ext.cy / 2;
            break;
        default:
            y -= int64_t(ext.cy) + size + 1;
            break;
        }
        p = TPoint(Sat(x), Sat(y));
    }
    // The angle is stored in steps of two degrees: 45 means 90.
    WriteText(C, p.X, p.Y, text, head.Angle * 2);
    return true;
}

bool DrawStretchedTextPart(const uint8_t* Data, uint32_t DataLength, TKDrawContext& C)
{
    if (!MapRectsOverlap(C.PartRect, C.MapRect))
        return false;
    TCanvas& cv = *C.Canvas;
    const double height = (double(C.PartRect.Top) - C.PartRect.Bottom) * C.Scale;
    // A text many times taller than the view cannot be read, and its glyphs at that size
    // would cost time and memory without bound: it is not drawn.
    const double most = 16.0 * std::max({Width64(C.ScreenRect), Height64(C.ScreenRect),
                                          int64_t(256)});
    // Written as a negation so that a height that is not a number is refused too. On a view of 800
    // by 600 the limit is 16 * 800 = 12800 pixels, and it is at least 4096.
    if (!(height <= most))
        return false;
    const int32_t h = int32_t(RoundHalfEven(height));
    const int32_t oldHeight = cv.Font.Height;
    bool drawn = false;
    if (h > 3) {
        cv.Font.Height = h;
        // The font may come out taller than asked; a text that would not fit the height is left
        // out.
        if (h >= cv.TextHeight("0")) {
            const std::string text = TextPointCharacters(Data, DataLength);
            const TPoint p =
                MapToScreen({C.PartRect.Left, C.PartRect.Top}, C.ScreenRect, C.MapRect, C.Scale);
            WriteText(C, Sat(int64_t(p.X) - cv.TextWidth(text) / 2), Sat(int64_t(p.Y) - h / 2),
                      text, Data[11] * 2);
            drawn = true;
        }
    }
    cv.Font.Height = oldHeight;
    return drawn;
}

bool DrawTextPointsPart(const uint8_t* Data, uint32_t DataLength, TKDrawContext& C)
{
    if (!MapRectsOverlap(C.PartRect, C.MapRect) || DataLength < TextPointsHeadBytes)
        return false;
    const int64_t l = LoadPackedInt32(Data);
    if (l < 0)
        return false;
    TCanvas& cv = *C.Canvas;
    // A record is a point of 8 bytes and l characters. With l = 12 and 65 bytes after the head
    // there are 3 records, and the 5 bytes left over are ignored. In 64 bits l + 8 cannot
    // overflow, and l being at least 0 keeps the divisor above zero.
    const int64_t count = (int64_t(DataLength) - TextPointsHeadBytes) / (l + 8);
    const int32_t half = cv.TextHeight("0") / 2;
    bool any = false;
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* r = Data + TextPointsHeadBytes + i * (l + 8);
        const TKMapPoint mp = LoadPackedPoint(r);
        if (!PointInMapRect(C.MapRect, mp, true))
            continue;
        const char* chars = reinterpret_cast<const char*>(r + 8);
        const std::string text(chars, std::find(chars, chars + l, '\0'));
        const TPoint p = MapToScreen(mp, C.ScreenRect, C.MapRect, C.Scale);
        WriteText(C, Sat(int64_t(p.X) - cv.TextWidth(text) / 2), Sat(int64_t(p.Y) - half), text, 0);
        any = true;
    }
    return any;
}

bool DrawIconPart(const TKShapePart* Header, TKDrawContext& C, const std::string& Label)
{
    const TKMapRect bounds = ShapePartBoundsOf(Header);
    if (!MapRectsOverlap(bounds, C.MapRect))
        return false;
    TCanvas& cv = *C.Canvas;
    const TRect r = IconScreenRect(C.ScreenRect, C.MapRect, bounds, C.Scale, C.Icons, true);
    // The attribute counts icons from 1, so 0 becomes -1 and counts as unknown.
    const int32_t index = int32_t(ShapePartAttribute(Header)) - 1;
    const TImageList* icons = C.Icons;
    const bool known = icons && index >= 0 && index < icons->Count();
    if (known && RectInsideRect(r, C.ScreenRect) && Width64(r) > 6 && Height64(r) > 6) {
        if (Width64(r) < icons->Width() && Height64(r) < icons->Height()) {
            cv.StretchDrawImage(r, icons->Image(index),
                                TRect(0, 0, icons->Width(), icons->Height()));
        } else {
            icons->Draw(cv, r.Left, r.Top, index);
            if (!Label.empty()) {
                const TBrushStyle old = cv.Brush.Style;
                cv.Brush.Style = bsClear;
                cv.TextRect(C.ScreenRect, RectCentreX(r) - cv.TextWidth(Label) / 2, r.Bottom + 1,
                            Label);
                cv.Brush.Style = old;
            }
            return true;
        }
    }
    // No image list, an unknown icon, partly outside or small: a box.
    const int32_t oldWidth = cv.Pen.Width;
    cv.Pen.Width = 1;
    cv.Rectangle(ClampRectToRect(r, C.ScreenRect));
    cv.Pen.Width = oldWidth;
    return true;
}

} // namespace

bool DrawTextPart(const uint8_t* Data, uint32_t DataLength, uint8_t Kind, TKDrawContext& C)
{
    if (!C.Canvas || !Data)
        return false;
    // The two routines for a single text read their head without a length test, so it is made
    // here; DrawTextPointsPart tests its own.
    switch (Kind) {
    case skTextPoint:
        return DataLength >= TextPointHeadBytes && DrawTextPointPart(Data, DataLength, C);
    case skStretchedText:
        return DataLength >= TextPointHeadBytes && DrawStretchedTextPart(Data, DataLength, C);
    case skTextPoints:
        return DrawTextPointsPart(Data, DataLength, C);
    default:
        return false;
    }
}

bool DrawIconOrTextPart(const TKShapePart* Header, const uint8_t* Data, TKDrawContext& C,
                        const std::string& Label)
{
    if (!C.Canvas || !Header || !Data)
        return false;
    const uint8_t kind = ShapePartKindOf(Header);
    // An icon shares its kind with text points and is told apart by ShapePartHasIcon, so this test
    // must stand before the text kinds.
    if (kind == skTextPoint && ShapePartHasIcon(Header))
        return DrawIconPart(Header, C, Label);
    if (kind == skTextPoint || kind == skStretchedText || kind == skTextPoints)
        return DrawTextPart(Data, ShapePartDataLengthOf(Header), kind, C);
    return false;
}

namespace {

// Kinds 3 and 9: points drawn one by one; true when any lay on the screen.
bool DrawPointParts(const uint8_t* Data, uint32_t DataLength, uint8_t Kind, TKDrawContext& C)
{
    TCanvas& cv = *C.Canvas;
    const int32_t n = int32_t(DataLength / 8);
    int32_t half = 0;
    if (Kind == skPoints) {
        // The symbol size scales with the map. 9 pixels give half 4, a symbol 8 across; 1 to 3
        // pixels give a half below 2 and end as single pixels; a size rounding to 0 draws nothing.
        const int32_t s = RoundHalfEven(C.SymbolSize * C.Scale);
        if (s <= 0)
            return false;
        half = s / 2;
    }
    bool any = false;
    for (int32_t i = 0; i < n; ++i) {
        const TPoint p =
            MapToScreen(LoadPackedPoint(Data + size_t(i) * 8), C.ScreenRect, C.MapRect, C.Scale);
        if (!Inside(C.ScreenRect, p))
            continue;
        any = true;
        if (Kind == skPolypoint || half < 2) {
            DrawPixel(cv, p);
            continue;
        }
        const int32_t x = p.X, y = p.Y, h = half;
        switch (C.SymbolType) {
        case 0:
            cv.Rectangle(x - h, y - h, x + h, y + h);
            break;
        case 2: {
            const TPoint t[] = {{x, y - h}, {x + h, y + h}, {x - h, y + h}};
            cv.Polygon(t);
            break;
        }
        case 3: {
            const TPoint d[] = {{x, y - h}, {x + h, y}, {x, y + h}, {x - h, y}};
            cv.Polygon(d);
            break;
        }
        default:
            cv.Ellipse(x - h, y - h, x + h, y + h);
            break;
        }
    }
    return any;
}

} // namespace

int32_t DrawShapeRecord(const TKShapeRecord* Rec, TKDrawContext& C, const std::string& Label)
{
    if (!Rec || !C.Canvas)
        return 0;
    if (C.CheckRecordBounds && !MapRectsOverlap(GetShapeRecordBounds(Rec), C.MapRect))
        return 0;
    const int32_t n = DrawnShapePartCount(Rec);
    int32_t drawn = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const uint8_t* h = ShapePartHeader(Rec, i);
        const uint8_t* d = GetShapePartData(Rec, i);
        if (!h || !d)
            continue;
        // Set anew for each part and left at the last one afterwards; the line and text routines
        // take their overlap tests and sizes from it.
        C.PartRect = ShapePartBoundsOf(h);
        const uint32_t len = ShapePartDataLengthOf(h);
        bool ok = false;
        switch (ShapePartKindOf(h)) {
        case skPolygon:
            // Hatched brushes are laid on a transparent background by our canvas in any case, which
            // is what TransparentHatches asks for.
            ok = DrawClippedLine(d, EncodedPointCount(len, C.PointEncoding, false, 0), skPolygon, C,
                                 Label, 0);
            break;
        case skPolyline:
            ok = DrawClippedLine(d, EncodedPointCount(len, C.PointEncoding, false, 0), skPolyline,
                                 C, Label, 0);
            break;
        case skPolypoint:
        case skPoints:
            ok = DrawPointParts(d, len, ShapePartKindOf(h), C);
            break;
        case skEllipse:
            // Drawn in its stored rectangle.
            if (len >= 16 && MapRectsOverlap(C.PartRect, C.MapRect)) {
                const TKMapRect e = NormalizeMapRect(LoadPackedRect(d), false);
                C.Canvas->Ellipse(MapRectToScreenRect(C.ScreenRect, C.MapRect, e, C.Scale));
                ok = true;
            }
            break;
        case skMultipartPolygon:
            ok = DrawMultipartPolygon(h, d, len, C);
            break;
        case skNamedThickLine: {
            // Must come first: with less than a head, len - NamedLineHeadBytes would wrap round to
            // a huge unsigned value and let a wrong l pass.
            if (len < NamedLineHeadBytes)
                break;
            const int32_t width = LoadPackedInt32(d);
            const int32_t l = LoadPackedInt32(d + 4);
            if (l < 0 || uint32_t(l) > len - NamedLineHeadBytes)
                break;
            // The data hold the width, the name length l, l name bytes and then the points, whose
            // start thus moves with the name. With DrawTexts off the empty name suppresses the
            // label.
            const std::string name = C.DrawTexts ? NamedLineName(d, len) : std::string();
            ok = DrawClippedLine(d + NamedLineHeadBytes + l,
                                 EncodedPointCount(len, C.PointEncoding, true, l), skNamedThickLine,
                                 C, name, width);
            break;
        }
        default:
            if (C.DrawTexts)
                ok = DrawIconOrTextPart(h, d, C, Label);
            break;
        }
        drawn += ok ? 1 : 0;
    }
    return drawn;
}

// Draws icons and texts alone, whatever C.DrawTexts says, so a caller can run DrawShapeRecord with
// DrawTexts off and lay the texts over the shapes in a second pass. Other parts are visited but
// not counted.
int32_t DrawShapeLabels(const TKShapeRecord* Rec, TKDrawContext& C, const std::string& Label)
{
    if (!Rec || !C.Canvas)
        return 0;
    if (C.CheckRecordBounds && !MapRectsOverlap(GetShapeRecordBounds(Rec), C.MapRect))
        return 0;
    int32_t drawn = 0;
    const int32_t n = ShapePartCount(Rec);
    for (int32_t i = 1; i <= n; ++i) {
        const uint8_t* h = ShapePartHeader(Rec, i);
        const uint8_t* d = GetShapePartData(Rec, i);
        if (!h || !d)
            continue;
        C.PartRect = ShapePartBoundsOf(h);
        drawn += DrawIconOrTextPart(h, d, C, Label) ? 1 : 0;
    }
    return drawn;
}
