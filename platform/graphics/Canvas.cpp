/*
 * Draws lines, shapes, fills and paths with Windows pen modes on a QImage or another Qt paint
 * device. Begin starts the QPainter when it is first needed and Release ends it; in between,
 * BeginShape applies pen, brush and mode, skipping what is already set. Thin straight lines on
 * 32-bit images go through RasterPolyline instead, which writes the pixels itself and therefore
 * ends the painter first. The canvas keeps the clip, because a newly begun painter starts without
 * it. Between BeginPath and EndPath, lines and several shapes are collected in FPath, which
 * PathToRegion turns into a region and empties.
 */
#include "platform/graphics/Canvas.h"

#include "platform/graphics/Bitmap.h"

#include <QImage>
#include <QPaintEngine>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QColor ToQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

QRgb ToQRgb(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Built from width and height because Right and Bottom lie just outside a TRect, while
// QRect::right() is the last column inside.
QRect ToQRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// The pen colour a mode paints with: black and white ignore the pen.
TColor ModeColor(TPenMode mode, TColor color)
{
    if (mode == pmBlack)
        return clBlack;
    if (mode == pmWhite)
        return clWhite;
    return color;
}

// Hatches of 8 x 8 pixels, one byte per row, bit 7 the left column.
const uint8_t* HatchRows(TBrushStyle style)
{
    static const uint8_t rows[6][8] = {
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}, // horizontal
        {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
        {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // forward diagonal "\"
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // backward diagonal "/"
        {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0xFF}, // cross
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
    };
    // The style must be one of the six hatches counted from bsHorizontal; another value would
    // index outside the table.
    return rows[style - bsHorizontal];
}

// Pixels between the hatch lines stay transparent, so the surface shows through them.
QImage HatchImage(TBrushStyle style, QRgb color)
{
    QImage im(8, 8, QImage::Format_ARGB32_Premultiplied);
    im.fill(0);
    const uint8_t* rows = HatchRows(style);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (rows[y] & (0x80 >> x))
                im.setPixel(x, y, color);
    return im;
}

// Every second pixel of the surface (x + y even) inverted by XOR, as a focus frame is.
const QBrush& FocusBrush()
{
    // Built once and shared. Under XOR a white pixel inverts the surface and a black one leaves
    // its colour alone.
    static const QBrush brush = [] {
        QImage im(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                im.setPixel(x, y, ((x + y) & 1) ? 0xFF000000 : 0xFFFFFFFF);
        return QBrush(im);
    }();
    return brush;
}

// Dashes of one-pixel pens, in pixels.
QList<qreal> DashPattern(TPenStyle style)
{
    switch (style) {
    case psDash:
        return {18, 6};
    case psDot:
        return {3, 3};
    case psDashDot:
        return {9, 6, 3, 6};
    case psDashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// Computes a * b / c in 64 bits and rounds halves away from zero, working on magnitudes and
// putting the sign back at the end. 10 * 96 / 72 = 13.33 gives 13; a divisor of 0 gives -1.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t p = int64_t(a) * b;
    const int64_t q = (std::abs(p) + std::abs(int64_t(c)) / 2) / std::abs(int64_t(c));
    return int((p < 0) != (c < 0) ? -q : q);
}

// The dash runs of one-pixel pens, on and off alternately, in pixels.
std::span<const int> DashRuns(TPenStyle style)
{
    static const int dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6},
                     dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case psDash:
        return dash;
    case psDot:
        return dot;
    case psDashDot:
        return dashDot;
    case psDashDotDot:
        return dashDotDot;
    default:
        return {};
    }
}

// Combines pen p with surface pixel d bit by bit. The top byte of the result is not meaningful, so
// callers set it to 0xFF. Modes without a case, pmCopy among them, answer the pen.
QRgb Rop2(TPenMode mode, QRgb p, QRgb d)
{
    switch (mode) {
    case pmBlack:
        return 0;
    case pmWhite:
        return 0xFFFFFF;
    case pmNop:
        return d;
    case pmNot:
        return ~d;
    case pmNotCopy:
        return ~p;
    case pmMergePenNot:
        return p | ~d;
    case pmMaskPenNot:
        return p & ~d;
    case pmMergeNotPen:
        return ~p | d;
    case pmMaskNotPen:
        return ~p & d;
    case pmMerge:
        return p | d;
    case pmNotMerge:
        return ~(p | d);
    case pmMask:
        return p & d;
    case pmNotMask:
        return ~(p & d);
    case pmXor:
        return p ^ d;
    case pmNotXor:
        return ~(p ^ d);
    default:
        return p;
    }
}

// Cuts the segment to Box (Liang-Barsky), so that far-off coordinates cost nothing.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, const QRect& box)
{
    // t0 and t1 bound the part of the segment that is kept, as fractions of its length. From x =
    // -10 to 10 with the box starting at 0, the left side gives t = -10 / -20 = 0.5, so the new
    // start is x = 0.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - box.left(), box.right() - x0, y0 - box.top(), box.bottom() - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side: it is either wholly beyond it, or the side cuts
        // nothing. This also avoids a division by zero.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this side, a positive one that it leaves.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both new ends are measured from the old start, so x0 and y0 are overwritten last.
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
    x0 = ax, y0 = ay;
    return true;
}

} // namespace

// The inverse of SetSize up to rounding: Height -13 at 96 pixels per inch gives 9.75, so 10
// points. A positive Height answers a negative size.
int32_t TFont::Size() const
{
    return -MulDiv(Height, 72, PixelsPerInch);
}

// Stores the size as a negative Height: 10 points at 96 pixels per inch become -13.
void TFont::SetSize(int32_t Points)
{
    Height = -MulDiv(Points, PixelsPerInch, 72);
}

TRegion TRegion::FromRect(const TRect& Rect)
{
    return TRegion(QRegion(ToQRect(Rect)));
}

TRegion TRegion::FromEllipse(const TRect& Rect)
{
    return TRegion(QRegion(ToQRect(Rect), QRegion::Ellipse));
}

TRegion TRegion::FromPolygon(std::span<const TPoint> Points)
{
    QPolygon poly;
    poly.reserve(qsizetype(Points.size()));
    for (const TPoint& p : Points)
        poly << QPoint(p.X, p.Y);
    return TRegion(QRegion(poly, Qt::OddEvenFill));
}

bool TRegion::Contains(TPoint P) const
{
    return FRegion.contains(QPoint(P.X, P.Y));
}

// Right and Bottom are computed from the width and height, so they lie one past the last pixel. An
// empty region answers a default TRect.
TRect TRegion::Bounds() const
{
    const QRect b = FRegion.boundingRect();
    return b.isEmpty() ? TRect()
                       : TRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
}

TCanvas::TCanvas(QImage* Image)
{
    SetImage(Image);
}

TCanvas::TCanvas(QPaintDevice* Device)
{
    SetDevice(Device);
}

// The painter must end while its device still exists, so the device has to live at least until
// here or until an earlier Release.
TCanvas::~TCanvas()
{
    Release();
}

// Ends the painter on the old surface before the pointers change. The answer about raster
// operations belonged to that surface and is asked for again.
void TCanvas::SetImage(QImage* Image)
{
    Release();
    FImage = Image;
    FDevice = Image;
    FRasterOps = -1;
}

void TCanvas::SetDevice(QPaintDevice* Device)
{
    Release();
    FImage = nullptr;
    FDevice = Device;
    FRasterOps = -1;
    // An image passed as a plain device is recognised, so that direct pixel access works for it as
    // well.
    if (Device && Device->devType() == QInternal::Image)
        FImage = static_cast<QImage*>(Device);
    // Font sizes follow the resolution of a device that is not an image; for images the font keeps
    // the value it has.
    if (Device && !FImage)
        Font.PixelsPerInch = Device->logicalDpiY();
}

int32_t TCanvas::Width() const
{
    return FDevice ? FDevice->width() : 0;
}

int32_t TCanvas::Height() const
{
    return FDevice ? FDevice->height() : 0;
}

// The QPainter object is kept for the next Begin; only its work on the surface ends. Calling this
// without an active painter is harmless.
void TCanvas::Release()
{
    if (FPainter && FPainter->isActive())
        FPainter->end();
    FPainterRop = false;
}

// Answers the running painter or starts one, and nullptr when there is no surface, the image is
// null or Qt refuses to begin. The pointer is good for drawing until Release, which direct pixel
// writes also call.
QPainter* TCanvas::Begin()
{
    if (FPainter && FPainter->isActive())
        return FPainter.get();
    if (!FDevice || (FImage && FImage->isNull()))
        return nullptr;
    if (!FPainter)
        FPainter = std::make_unique<QPainter>();
    // The painter keeps the pixel pointer: the image must not be shared when it starts.
    if (FImage)
        (void)FImage->bits();
    if (!FPainter->begin(FDevice))
        return nullptr;
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A newly begun painter knows neither the clip nor the pen, brush and font of the last one, so
    // the clip is set again and the rest is marked for renewal.
    if (FHasClip)
        FPainter->setClipRegion(FClip);
    FPenDirty = true;
    FBrushDirty = true;
    FPainterFontGeneration = 0;
    FTextPenSet = false;
    return FPainter.get();
}

// Gives a reference even when nothing can be drawn on. That painter is then inactive, so callers
// that must know should use Begin and test for nullptr.
QPainter& TCanvas::Painter()
{
    if (QPainter* p = Begin())
        return *p;
    if (!FPainter)
        FPainter = std::make_unique<QPainter>();
    return *FPainter;
}

// FRasterOps holds -1 for not yet asked, then 0 or 1. The paint engine can only be asked through
// an active painter, so the first call may start one.
bool TCanvas::SupportsRasterOps()
{
    if (FRasterOps < 0) {
        QPainter* p = Begin();
        FRasterOps =
            p && p->paintEngine() && p->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    }
    return FRasterOps == 1;
}

// Needs an active painter. pmCopy, pmBlack and pmWhite stay with plain painting, because ModeColor
// has already chosen their colour. On a device without raster operations the other modes paint
// plainly too.
void TCanvas::SetCompositionFor(TPenMode Mode)
{
    QPainter::CompositionMode c = QPainter::CompositionMode_SourceOver;
    if (SupportsRasterOps()) {
        switch (Mode) {
        case pmNot:
            c = QPainter::RasterOp_NotDestination;
            break;
        case pmNotCopy:
            c = QPainter::RasterOp_NotSource;
            break;
        case pmMergePenNot:
            c = QPainter::RasterOp_SourceOrNotDestination;
            break;
        case pmMaskPenNot:
            c = QPainter::RasterOp_SourceAndNotDestination;
            break;
        case pmMergeNotPen:
            c = QPainter::RasterOp_NotSourceOrDestination;
            break;
        case pmMaskNotPen:
            c = QPainter::RasterOp_NotSourceAndDestination;
            break;
        case pmMerge:
            c = QPainter::RasterOp_SourceOrDestination;
            break;
        case pmNotMerge:
            c = QPainter::RasterOp_NotSourceAndNotDestination;
            break;
        case pmMask:
            c = QPainter::RasterOp_SourceAndDestination;
            break;
        case pmNotMask:
            c = QPainter::RasterOp_NotSourceOrNotDestination;
            break;
        case pmXor:
            c = QPainter::RasterOp_SourceXorDestination;
            break;
        case pmNotXor:
            c = QPainter::RasterOp_NotSourceXorDestination;
            break;
        default:
            break;
        }
    }
    if (c != QPainter::CompositionMode_SourceOver)
        FPainterRop = true;
    if (FPainter->compositionMode() != c)
        FPainter->setCompositionMode(c);
}

void TCanvas::SyncForDirectWrites()
{
    // Taking the pixel pointer while the painter is active detaches the image from the
    // painter's copy, so what the painter draws afterwards would be lost (a fill, then an
    // outline drawn here, then text): end the painter first.
    if (FPainter && FPainter->isActive())
        Release();
}

// For fills and single pixels that ignore the pen mode: a raster operation left by an earlier
// shape would otherwise still apply. Needs an active painter.
void TCanvas::UseCopyMode()
{
    if (FPainter->compositionMode() != QPainter::CompositionMode_SourceOver)
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool TCanvas::PenVisible() const
{
    return Pen.Style != psClear;
}

bool TCanvas::BrushVisible() const
{
    return Brush.Bitmap || Brush.Style != bsClear;
}

// Brings the painter's pen in line with Pen. The brush matters as well: a solid brush colours the
// gaps of a dashed line, while other brushes leave the gaps unpainted. Needs an active painter.
void TCanvas::ApplyPen(bool Curve)
{
    const bool opaque = Brush.Style == bsSolid && !Brush.Bitmap;
    const TColor back = ColorToRGB(Brush.Color);
    // The background colour counts only when the gaps are painted, so changing the colour of a
    // brush that is not solid does not rebuild the pen.
    if (!FPenDirty && FAppliedPen.Pen == Pen && FAppliedPen.Opaque == opaque &&
        (!opaque || FAppliedPen.Back == back) && FPenCurve == Curve)
        return;
    FPenDirty = false;
    FTextPenSet = false;
    FAppliedPen = {Pen, opaque, back};
    FPenCurve = Curve;
    QPainter& p = *FPainter;
    if (Pen.Style == psClear) {
        p.setPen(Qt::NoPen);
    } else {
        QPen pen(ToQColor(ModeColor(Pen.Mode, Pen.Color)));
        const int width = std::max(1, Pen.Width);
        pen.setWidth(width);
        if (width == 1) {
            // Curves start and end on the same pixel; a flat cap would leave it out.
            pen.setCapStyle(Curve ? Qt::SquareCap : Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            // Qt measures dashes in pen widths, so the pattern is in pixels only because the width
            // is 1 here.
            const QList<qreal> dashes = DashPattern(Pen.Style);
            if (!dashes.isEmpty())
                pen.setDashPattern(dashes);
        } else {
            // Wide pens are always solid, with round ends and joins.
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
        }
        p.setPen(pen);
    }
    p.setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    if (opaque)
        p.setBackground(ToQColor(Brush.Color));
}

// Brings the painter's brush in line with Brush. Besides the brush itself, it compares the
// bitmap's generation, so a bitmap redrawn since the last use is picked up, and the pen mode,
// because ModeColor turns the fill black or white for pmBlack and pmWhite.
void TCanvas::ApplyBrush()
{
    const uint64_t generation = Brush.Bitmap ? Brush.Bitmap->Generation() : 0;
    if (!FBrushDirty && FAppliedBrush == Brush && FAppliedBrushGeneration == generation &&
        FAppliedBrushMode == Pen.Mode)
        return;
    FBrushDirty = false;
    FAppliedBrushMode = Pen.Mode;
    FAppliedBrush = Brush;
    FAppliedBrushGeneration = generation;
    QPainter& p = *FPainter;
    const TColor color = ModeColor(Pen.Mode, Brush.Color);
    // A bitmap takes precedence over the style; an empty one is passed over and the style decides.
    if (Brush.Bitmap && !Brush.Bitmap->Empty())
        p.setBrush(QBrush(Brush.Bitmap->Image()));
    else if (Brush.Style == bsSolid)
        p.setBrush(ToQColor(color));
    else if (Brush.Style == bsClear)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(QBrush(HatchImage(Brush.Style, ToQRgb(color))));
}

// Prepares the painter for one shape. Begin comes first, because ApplyPen and ApplyBrush use the
// painter and Begin marks their state as outdated. On nullptr, for pmNop or without a surface, the
// caller draws nothing.
QPainter* TCanvas::BeginShape(bool WithBrush, bool Curve)
{
    if (Pen.Mode == pmNop)
        return nullptr;
    QPainter* p = Begin();
    if (!p)
        return nullptr;
    ApplyPen(Curve);
    if (WithBrush)
        ApplyBrush();
    else if (p->brush().style() != Qt::NoBrush) {
        // Open lines must not be filled. The brush is taken away behind ApplyBrush's back, so it
        // is marked to be set again for the next filled shape.
        p->setBrush(Qt::NoBrush);
        FBrushDirty = true;
    }
    SetCompositionFor(Pen.Mode);
    return p;
}

// The answer refers to a buffer owned by the canvas and is overwritten by the next call.
const std::vector<QPoint>& TCanvas::ToQPoints(std::span<const TPoint> Points)
{
    FPoints.resize(Points.size());
    for (size_t i = 0; i < Points.size(); ++i)
        FPoints[i] = QPoint(Points[i].X, Points[i].Y);
    return FPoints;
}

// Tells whether RasterPolyline may be used. It treats pixels as 32-bit words and draws lines one
// pixel wide, so other formats and wider pens go through the painter.
bool TCanvas::RasterLines() const
{
    return FImage && !FImage->isNull() && Pen.Width <= 1 && Pen.Style != psClear &&
           (FImage->format() == QImage::Format_RGB32 || FImage->format() == QImage::Format_ARGB32);
}

// Callers must have checked RasterLines. Each segment paints its start but not its end, so
// neighbouring segments do not paint their shared point twice, which would undo itself under
// pmXor. Closed adds the segment from the last point back to the first: four points give four
// segments instead of three.
void TCanvas::RasterPolyline(std::span<const TPoint> Points, bool Closed)
{
    if (Pen.Mode == pmNop || Points.size() < 2)
        return;
    SyncForDirectWrites();
    // Fetched only after the painter has ended; bits() also gives the image its own copy of the
    // pixels if they were shared.
    uchar* bits = FImage->bits();
    const qsizetype stride = FImage->bytesPerLine();
    const QRect bounds = FImage->rect();
    // With a single clip rectangle, comparing coordinates is enough. A more complex region is
    // asked pixel by pixel after its bounding box.
    const bool rectClip = !FHasClip || FClip.rectCount() == 1;
    const QRect clip = FHasClip ? FClip.boundingRect().intersected(bounds) : bounds;
    const QRgb pen = ToQRgb(Pen.Color);
    const bool opaque = Brush.Style == bsSolid && !Brush.Bitmap;
    const QRgb back = ToQRgb(Brush.Color);
    const std::span<const int> runs = DashRuns(Pen.Style);
    int period = 0;
    for (int r : runs)
        period += r;
    int64_t dash = 0; // pixels of the pattern used so far, across the segments
    const int64_t clipLeft = clip.left(), clipTop = clip.top(), clipRight = clip.right(),
                  clipBottom = clip.bottom();
    auto inClip = [&](int64_t x, int64_t y) {
        return x >= clipLeft && x <= clipRight && y >= clipTop && y <= clipBottom;
    };
    auto plot = [&](int64_t x, int64_t y) {
        bool on = true;
        if (period) {
            // Walks the runs to find the one this pixel falls in; even runs are dashes, odd ones
            // gaps. With runs 18 and 6, pixel 20 leaves 2 in run 1, a gap. The count advances
            // before the clip is tested, so clipping does not shift the pattern.
            int at = int(dash++ % period);
            size_t run = 0;
            while (at >= runs[run])
                at -= runs[run++];
            on = run % 2 == 0;
        }
        if (!on && !opaque)
            return;
        if (!inClip(x, y) || (!rectClip && !FClip.contains(QPoint(int(x), int(y)))))
            return;
        // The pixel is read back, so the pen mode works on what is already there. Gaps get this
        // far only with a solid brush and take its colour.
        QRgb* px = reinterpret_cast<QRgb*>(bits + stride * y) + x;
        *px = Rop2(Pen.Mode, on ? pen : back, *px) | 0xFF000000;
    };
    // Two pixels of margin keep the cut ends outside the visible surface. Segments wholly inside
    // are stepped with their exact whole coordinates.
    const QRect far = bounds.adjusted(-2, -2, 2, 2);
    const size_t n = Points.size();
    for (size_t i = 0; i + 1 < n + (Closed ? 1 : 0); ++i) {
        const TPoint a = Points[i], b = Points[(i + 1) % n];
        int64_t x0 = a.X, y0 = a.Y, x1 = b.X, y1 = b.Y;
        if (!far.contains(a.X, a.Y) || !far.contains(b.X, b.Y)) {
            double fx0 = x0, fy0 = y0, fx1 = x1, fy1 = y1;
            if (!ClipSegment(fx0, fy0, fx1, fy1, far))
                continue;
            // Compared before rounding. A moved end is no longer the real end point, so it is
            // pushed one pixel further to keep the steps from stopping short of it.
            const bool endCut = fx1 != double(x1) || fy1 != double(y1);
            x0 = std::llround(fx0), y0 = std::llround(fy0);
            x1 = std::llround(fx1), y1 = std::llround(fy1);
            if (endCut) // the cut end lies outside the surface: paint through it
                x1 += x1 > x0 ? 1 : x1 < x0 ? -1 : 0, y1 += y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
        }
        if (!period && rectClip && (x0 == x1 || y0 == y1)) {
            // A solid pen along a row or a column: the run inside the clip at once, the same
            // pixels as the steps below (the end point left out).
            const bool row = y0 == y1;
            const int64_t from = row ? x0 : y0, to = row ? x1 : y1;
            // Both directions become an ascending range without the end point: 2 to 6 gives 2..5,
            // and 6 to 2 gives 3..6.
            int64_t lo = from < to ? from : to + 1, hi = from < to ? to - 1 : from;
            lo = std::max(lo, row ? clipLeft : clipTop);
            hi = std::min(hi, row ? clipRight : clipBottom);
            const int64_t at = row ? y0 : x0;
            if (from == to || lo > hi || !(row ? at >= clipTop && at <= clipBottom
                                               : at >= clipLeft && at <= clipRight))
                continue;
            const qsizetype step = row ? qsizetype(sizeof(QRgb)) : stride;
            uchar* px = row ? bits + stride * at + lo * qsizetype(sizeof(QRgb))
                            : bits + stride * lo + at * qsizetype(sizeof(QRgb));
            // Copying needs no read of the old pixel; the other modes combine with it.
            if (Pen.Mode == pmCopy) {
                for (int64_t i = lo; i <= hi; ++i, px += step)
                    *reinterpret_cast<QRgb*>(px) = pen | 0xFF000000;
            } else {
                for (int64_t i = lo; i <= hi; ++i, px += step) {
                    QRgb* d = reinterpret_cast<QRgb*>(px);
                    *d = Rop2(Pen.Mode, pen, *d) | 0xFF000000;
                }
            }
            continue;
        }
        // Bresenham, leaving out the end point.
        const int64_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int64_t err = dx + dy;
        // From (0,0) to (3,1), err starts at 3 - 1 = 2 and the pixels are (0,0), (1,0) and (2,1).
        // When both tests hold, the step is diagonal, so both use the e2 taken before err changes.
        while (x0 != x1 || y0 != y1) {
            plot(x0, y0);
            const int64_t e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
}

void TCanvas::MoveTo(int32_t X, int32_t Y)
{
    PenPos = {X, Y};
    if (FInPath)
        FPath.moveTo(X, Y);
}

// The pen position moves even when nothing is painted, so a chain of calls stays connected with an
// invisible pen. On the direct route the end pixel is left for the next line to paint.
void TCanvas::LineTo(int32_t X, int32_t Y)
{
    const TPoint from = PenPos;
    PenPos = {X, Y};
    if (FInPath) {
        FPath.lineTo(X, Y);
        return;
    }
    if (!PenVisible())
        return;
    if (RasterLines()) {
        const TPoint ends[] = {from, {X, Y}};
        RasterPolyline(ends, false);
    } else if (QPainter* p = BeginShape(false)) {
        p->drawLine(QPoint(from.X, from.Y), QPoint(X, Y));
    }
}

// Fewer than two points draw nothing. PenPos is neither used nor changed, and in a path the points
// begin a subpath of their own.
void TCanvas::Polyline(std::span<const TPoint> Points)
{
    if (Points.size() < 2)
        return;
    const std::vector<QPoint>& q = ToQPoints(Points);
    if (FInPath) {
        FPath.moveTo(q[0]);
        for (size_t i = 1; i < q.size(); ++i)
            FPath.lineTo(q[i]);
        return;
    }
    if (!PenVisible())
        return;
    if (RasterLines())
        RasterPolyline(Points, false);
    else if (QPainter* p = BeginShape(false))
        p->drawPolyline(q.data(), int(q.size()));
}

void TCanvas::Polygon(std::span<const TPoint> Points)
{
    if (Points.size() < 2)
        return;
    const std::vector<QPoint>& q = ToQPoints(Points);
    if (FInPath) {
        FPath.addPolygon(QPolygonF(QPolygon(QList<QPoint>(q.begin(), q.end()))));
        FPath.closeSubpath();
        return;
    }
    if (RasterLines()) {
        // The fill first, the outline over it.
        if (BrushVisible()) {
            const TPenStyle style = Pen.Style;
            // With the pen hidden, the painter fills without an outline. The style is put back
            // before RasterPolyline, which takes its dashes from it.
            Pen.Style = psClear;
            if (QPainter* p = BeginShape(true))
                p->drawPolygon(q.data(), int(q.size()), Qt::OddEvenFill);
            Pen.Style = style;
        }
        // Must follow the fill: this ends the painter and then writes straight into the image.
        RasterPolyline(Points, true);
    } else if (QPainter* p = BeginShape(true)) {
        p->drawPolygon(q.data(), int(q.size()), Qt::OddEvenFill);
    }
}

namespace {

// Qt's flattened curves fall a hair short of their box now and then, which loses the outermost
// pixel; a little slack keeps the outline on the box's edge pixels.
QRectF CurveBox(QRectF r, const QPainter& p)
{
    // The box moves by half a pixel for a visible thin pen; wide pens and shapes without an
    // outline keep theirs.
    if (p.pen().style() != Qt::NoPen && p.pen().width() <= 1)
        r.translate(0.5, 0.5);
    return r;
}

} // namespace

// Accepts corners in either order. X from 10 to 20 gives a width of 9, so the outline runs from
// column 10 to column 19 and column 20 stays free.
QRectF TCanvas::ShapeRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) const
{
    if (X2 < X1)
        std::swap(X1, X2);
    if (Y2 < Y1)
        std::swap(Y1, Y2);
    // The outline runs through the centres of the outermost pixels inside the box.
    QRectF r(X1, Y1, qreal(X2) - X1 - 1, qreal(Y2) - Y1 - 1); // in reals: far corners overflow ints
    // A wide psInsideFrame pen is drawn further in, so that its outer half does not leave the box:
    // width 5 moves each side by 2.
    if (PenVisible() && Pen.Style == psInsideFrame && Pen.Width > 1) {
        const qreal inset = (Pen.Width - 1) / 2.0;
        r.adjust(inset, inset, -inset, -inset);
    }
    return r;
}

void TCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
    if (FInPath) {
        // A path takes the box at its full width and height, whereas ShapeRect is one pixel
        // shorter because it describes an outline through pixel centres.
        FPath.addRect(
            QRectF(std::min(X1, X2), std::min(Y1, Y2), std::abs(X2 - X1), std::abs(Y2 - Y1)));
        return;
    }
    if (X1 == X2 || Y1 == Y2)
        return;
    if (RasterLines()) {
        // Outline clockwise from the top-left corner through the outermost pixels, the fill
        // inside it.
        if (X2 < X1)
            std::swap(X1, X2);
        if (Y2 < Y1)
            std::swap(Y1, Y2);
        // There is an inside to fill only when both sides are longer than 2. A 3 x 3 box has
        // exactly one such pixel.
        if (BrushVisible() && X2 - X1 > 2 && Y2 - Y1 > 2) {
            const TPenStyle style = Pen.Style;
            Pen.Style = psClear;
            if (QPainter* p = BeginShape(true))
                p->drawRect(QRect(X1 + 1, Y1 + 1, X2 - X1 - 2, Y2 - Y1 - 2));
            Pen.Style = style;
        }
        if (X2 - X1 == 1 || Y2 - Y1 == 1) { // a single column or row
            // The line ends one past the last pixel because RasterPolyline leaves out the end: a
            // column from Y1 = 2 to Y2 = 5 paints rows 2, 3 and 4. Closing such a shape would run
            // back over the same pixels.
            const TPoint line[] = {{X1, Y1}, {X2 - X1 == 1 ? X1 : X2, X2 - X1 == 1 ? Y2 : Y1}};
            RasterPolyline(line, false);
        } else {
            // Each side leaves its end to the next side, so every corner is painted once and pmXor
            // drawn twice restores the picture.
            const TPoint outline[] = {{X1, Y1}, {X2 - 1, Y1}, {X2 - 1, Y2 - 1}, {X1, Y2 - 1}};
            RasterPolyline(outline, true);
        }
        return;
    }
    if (QPainter* p = BeginShape(true))
        p->drawRect(ShapeRect(X1, Y1, X2, Y2));
}

// W and H are the full width and height of the corner ellipse, while Qt takes radii, hence the
// halves.
void TCanvas::RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W, int32_t H)
{
    if (X1 == X2 || Y1 == Y2)
        return;
    if (FInPath) {
        FPath.addRoundedRect(ShapeRect(X1, Y1, X2, Y2), W / 2.0, H / 2.0);
        return;
    }
    if (QPainter* p = BeginShape(true, true)) {
        p->drawRoundedRect(ShapeRect(X1, Y1, X2, Y2), W / 2.0, H / 2.0);
    }
}

void TCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
    if (FInPath) {
        FPath.addEllipse(
            QRectF(std::min(X1, X2), std::min(Y1, Y2), std::abs(X2 - X1), std::abs(Y2 - Y1)));
        return;
    }
    if (X1 == X2 || Y1 == Y2)
        return;
    if (QPainter* p = BeginShape(true, true)) {
        p->drawEllipse(CurveBox(ShapeRect(X1, Y1, X2, Y2), *p));
    }
}

// Qt measures arcs by the ellipse's parameter, the radials here are true directions.
void TCanvas::ArcAngles(const QRectF& Box, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4,
                        int& Start, int& Span) const
{
    const QPointF c = Box.center();
    // The small lower bound keeps a box of one pixel's width or height from giving both arguments
    // of atan2 as zero.
    const double a = std::max(Box.width() / 2, 1e-9), b = std::max(Box.height() / 2, 1e-9);
    auto parameter = [&](int32_t x, int32_t y) {
        // Screen rows grow downwards but angles turn anticlockwise, so y is negated. In a box
        // twice as wide as high, a direction of 45 degrees becomes atan(2), about 63.4 degrees.
        const double theta = std::atan2(-(y - c.y()), x - c.x());
        return std::atan2(a * std::sin(theta), b * std::cos(theta)) * 180 / std::numbers::pi;
    };
    const double s = parameter(X3, Y3), e = parameter(X4, Y4);
    double span = e - s;
    // The arc runs anticlockwise from the first radial to the second. From 90 to -90 degrees the
    // difference of -180 becomes 180, and equal directions give the whole ellipse.
    while (span <= 1e-9)
        span += 360;
    // Sixteenths of a degree, the unit of QPainter's arc calls: a quarter turn is 1440.
    Start = int(std::lround(s * 16));
    Span = int(std::lround(span * 16));
}

void TCanvas::Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3,
                  int32_t X4, int32_t Y4)
{
    if (X1 == X2 || Y1 == Y2 || !PenVisible())
        return;
    const QRectF box = ShapeRect(X1, Y1, X2, Y2);
    int start = 0, span = 0;
    ArcAngles(box, X3, Y3, X4, Y4, start, span);
    if (FInPath) {
        // Starts a new subpath at the arc's first point; arcTo alone would add a line from the
        // current position. QPainterPath takes whole degrees, hence the division by 16.
        FPath.arcMoveTo(box, start / 16.0);
        FPath.arcTo(box, start / 16.0, span / 16.0);
        return;
    }
    if (QPainter* p = BeginShape(false, true)) {
        p->drawArc(CurveBox(box, *p), start, span);
    }
}

// The angles come from the box before CurveBox moves it, as in Arc and Chord, so the half pixel
// does not affect them.
void TCanvas::Pie(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3,
                  int32_t X4, int32_t Y4)
{
    if (X1 == X2 || Y1 == Y2)
        return;
    const QRectF box = ShapeRect(X1, Y1, X2, Y2);
    int start = 0, span = 0;
    ArcAngles(box, X3, Y3, X4, Y4, start, span);
    if (QPainter* p = BeginShape(true, true)) {
        p->drawPie(CurveBox(box, *p), start, span);
    }
}

void TCanvas::Chord(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3,
                    int32_t X4, int32_t Y4)
{
    if (X1 == X2 || Y1 == Y2)
        return;
    const QRectF box = ShapeRect(X1, Y1, X2, Y2);
    int start = 0, span = 0;
    ArcAngles(box, X3, Y3, X4, Y4, start, span);
    if (QPainter* p = BeginShape(true, true)) {
        p->drawChord(CurveBox(box, *p), start, span);
    }
}

// Fills without an outline and leaves out Right and Bottom. An empty rectangle or an invisible
// brush paints nothing.
void TCanvas::FillRect(const TRect& Rect)
{
    if (Rect.IsEmpty() || !BrushVisible())
        return;
    QPainter* p = Begin();
    if (!p)
        return;
    // ApplyBrush takes its colour through ModeColor, so the mode is changed for that call only;
    // with pmBlack the fill would otherwise turn black.
    const TPenMode mode = Pen.Mode;
    Pen.Mode = pmCopy; // fills ignore the pen mode
    ApplyBrush();
    Pen.Mode = mode;
    // Makes the next ApplyBrush set the brush again instead of relying on the one left here.
    FBrushDirty = true;
    UseCopyMode();
    p->fillRect(ToQRect(Rect), p->brush());
}

void TCanvas::FrameRect(const TRect& Rect)
{
    if (Rect.IsEmpty())
        return;
    // A frame one pixel wide in the brush's colour; the pen plays no part. The top and bottom rows
    // include the corners and the columns run between them.
    const TRect sides[4] = {{Rect.Left, Rect.Top, Rect.Right, Rect.Top + 1},
                            {Rect.Left, Rect.Bottom - 1, Rect.Right, Rect.Bottom},
                            {Rect.Left, Rect.Top + 1, Rect.Left + 1, Rect.Bottom - 1},
                            {Rect.Right - 1, Rect.Top + 1, Rect.Right, Rect.Bottom - 1}};
    for (const TRect& side : sides)
        FillRect(side);
}

// Drawing the same rectangle again removes it where the device supports XOR. Without that support
// the black and white pattern is simply painted over the surface.
void TCanvas::DrawFocusRect(const TRect& Rect)
{
    if (Rect.IsEmpty())
        return;
    QPainter* p = Begin();
    if (!p)
        return;
    p->save();
    FPainterRop = true;
    p->setCompositionMode(SupportsRasterOps() ? QPainter::RasterOp_SourceXorDestination
                                              : QPainter::CompositionMode_SourceOver);
    const QRect r = ToQRect(Rect);
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), FocusBrush());
    // The second row and column are drawn only when they differ from the first; inverting the same
    // pixels twice would erase them.
    if (r.height() > 1)
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), FocusBrush());
    if (r.height() > 2) {
        p->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), FocusBrush());
        if (r.width() > 1)
            p->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), FocusBrush());
    }
    // Restores the earlier composition mode, so the XOR does not reach later drawing.
    p->restore();
}

// Only images can be read back. Other devices and positions outside the image answer CLR_INVALID.
TColor TCanvas::Pixels(int32_t X, int32_t Y) const
{
    if (!FImage || !FImage->valid(X, Y))
        return CLR_INVALID;
    const QRgb p = FImage->pixel(X, Y);
    return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

// Ignores the pen mode. The direct write is used only without a clip, because it would not respect
// one; the other cases go through the painter, which does.
void TCanvas::SetPixel(int32_t X, int32_t Y, TColor Color)
{
    if (FImage && !FHasClip && FImage->format() == QImage::Format_RGB32) {
        SyncForDirectWrites();
        if (FImage->valid(X, Y))
            reinterpret_cast<QRgb*>(FImage->scanLine(Y))[X] = ToQRgb(Color);
        return;
    }
    if (QPainter* p = Begin()) {
        UseCopyMode();
        p->fillRect(QRect(X, Y, 1, 1), ToQColor(Color));
    }
}

// Replaces the previous clip instead of intersecting with it. It is kept in the canvas, so it
// outlasts Release and Begin sets it again.
void TCanvas::SetClipRect(const TRect& Rect)
{
    FClip = QRegion(ToQRect(Rect));
    FHasClip = true;
    if (FPainter && FPainter->isActive())
        FPainter->setClipRegion(FClip);
}

// nullptr removes the clip. FHasClip is kept apart from FClip because an empty region is still a
// clip and differs from having none.
void TCanvas::SelectClipRgn(const TRegion* Region)
{
    FHasClip = Region != nullptr;
    FClip = Region ? Region->Handle() : QRegion();
    if (FPainter && FPainter->isActive()) {
        if (FHasClip)
            FPainter->setClipRegion(FClip);
        else
            FPainter->setClipping(false);
    }
}

// Without a clip this is the whole surface. For a region of several parts it is the bounding box,
// so points inside it may still be clipped away.
TRect TCanvas::ClipRect() const
{
    if (!FHasClip)
        return TRect(0, 0, Width(), Height());
    return TRegion(FClip).Bounds();
}

// Throws away a path collected earlier and starts an empty one.
void TCanvas::BeginPath()
{
    FInPath = true;
    FPath = QPainterPath();
}

// Only stops collecting; FPath stays for PathToRegion to use.
void TCanvas::EndPath()
{
    FInPath = false;
}

namespace {

// Sutherland-Hodgman against one side of a rectangle: points on the kept side stay, and each
// crossing adds the point where the side is met. Even-odd filling inside the rectangle is kept.
template <class Inside, class Cross>
QPolygonF ClipSide(const QPolygonF& Poly, Inside In, Cross At)
{
    QPolygonF out;
    for (qsizetype i = 0; i < Poly.size(); ++i) {
        const QPointF& a = Poly[i];
        const QPointF& b = Poly[(i + 1) % Poly.size()];
        // Taking the edge from the last point back to the first closes the polygon. A crossing is
        // computed only when the two ends lie on different sides, so their coordinates differ and
        // the divisions in ClipToRect cannot be by zero.
        if (In(a)) {
            out << a;
            if (!In(b))
                out << At(a, b);
        } else if (In(b)) {
            out << At(a, b);
        }
    }
    return out;
}

QPolygonF ClipToRect(QPolygonF Poly, const QRectF& R)
{
    const auto atX = [](double X) {
        return [X](const QPointF& A, const QPointF& B) {
            return QPointF(X, A.y() + (B.y() - A.y()) * (X - A.x()) / (B.x() - A.x()));
        };
    };
    const auto atY = [](double Y) {
        return [Y](const QPointF& A, const QPointF& B) {
            return QPointF(A.x() + (B.x() - A.x()) * (Y - A.y()) / (B.y() - A.y()), Y);
        };
    };
    // Each pass works on the result of the one before, and a polygon wholly outside ends up empty.
    Poly = ClipSide(Poly, [&](const QPointF& P) { return P.x() >= R.left(); }, atX(R.left()));
    Poly = ClipSide(Poly, [&](const QPointF& P) { return P.x() <= R.right(); }, atX(R.right()));
    Poly = ClipSide(Poly, [&](const QPointF& P) { return P.y() >= R.top(); }, atY(R.top()));
    Poly = ClipSide(Poly, [&](const QPointF& P) { return P.y() <= R.bottom(); }, atY(R.bottom()));
    return Poly;
}

} // namespace

TRegion TCanvas::PathToRegion(const TRect& Within)
{
    // The sides are subtracted as doubles because the difference of two far-off ints could
    // overflow.
    const QRectF bound(Within.Left, Within.Top, double(Within.Right) - Within.Left,
                       double(Within.Bottom) - Within.Top);
    QRegion region;
    if (bound.isValid())
        for (const QPolygonF& poly : FPath.toSubpathPolygons()) {
            // Cut while still in real numbers, so the rounding to int coordinates below sees only
            // points within the bound. Fewer than three points enclose no area.
            const QPolygonF cut = ClipToRect(poly, bound);
            if (cut.size() >= 3)
                region = region.xored(QRegion(cut.toPolygon(), Qt::OddEvenFill));
        }
    // The path is used up here: a second call without new drawing answers an empty region.
    FPath = QPainterPath();
    FInPath = false;
    return TRegion(region);
}

TRegion TCanvas::PathToRegion()
{
    QRegion region;
    // XOR between the subpaths carries even-odd filling over to the whole path: a small square
    // inside a large one becomes a hole.
    for (const QPolygonF& poly : FPath.toSubpathPolygons())
        region = region.xored(QRegion(poly.toPolygon(), Qt::OddEvenFill));
    FPath = QPainterPath();
    FInPath = false;
    return TRegion(region);
}
