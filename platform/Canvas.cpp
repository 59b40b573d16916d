#include "platform/Canvas.h"

#include "platform/Bitmap.h"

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
    return rows[style - bsHorizontal];
}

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

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t p = int64_t(a) * b;
    const int64_t q = (std::abs(p) + std::abs(int64_t(c)) / 2) / std::abs(int64_t(c));
    return int((p < 0) != (c < 0) ? -q : q);
}

} // namespace

int32_t TFont::Size() const
{
    return -MulDiv(Height, 72, PixelsPerInch);
}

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

TCanvas::~TCanvas()
{
    Release();
}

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
    if (Device && Device->devType() == QInternal::Image)
        FImage = static_cast<QImage*>(Device);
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

void TCanvas::Release()
{
    if (FPainter && FPainter->isActive())
        FPainter->end();
}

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
    if (FHasClip)
        FPainter->setClipRegion(FClip);
    FPenDirty = true;
    FBrushDirty = true;
    return FPainter.get();
}

QPainter& TCanvas::Painter()
{
    if (QPainter* p = Begin())
        return *p;
    if (!FPainter)
        FPainter = std::make_unique<QPainter>();
    return *FPainter;
}

bool TCanvas::SupportsRasterOps()
{
    if (FRasterOps < 0) {
        QPainter* p = Begin();
        FRasterOps =
            p && p->paintEngine() && p->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    }
    return FRasterOps == 1;
}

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
    if (FPainter->compositionMode() != c)
        FPainter->setCompositionMode(c);
}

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

void TCanvas::ApplyPen()
{
    const bool opaque = Brush.Style == bsSolid && !Brush.Bitmap;
    const TColor back = ColorToRGB(Brush.Color);
    if (!FPenDirty && FAppliedPen.Pen == Pen && FAppliedPen.Opaque == opaque &&
        (!opaque || FAppliedPen.Back == back))
        return;
    FPenDirty = false;
    FAppliedPen = {Pen, opaque, back};
    QPainter& p = *FPainter;
    if (Pen.Style == psClear) {
        p.setPen(Qt::NoPen);
    } else {
        QPen pen(ToQColor(ModeColor(Pen.Mode, Pen.Color)));
        const int width = std::max(1, Pen.Width);
        pen.setWidth(width);
        if (width == 1) {
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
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
    if (Brush.Bitmap && !Brush.Bitmap->Empty())
        p.setBrush(QBrush(Brush.Bitmap->Image()));
    else if (Brush.Style == bsSolid)
        p.setBrush(ToQColor(color));
    else if (Brush.Style == bsClear)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(QBrush(HatchImage(Brush.Style, ToQRgb(color))));
}

QPainter* TCanvas::BeginShape(bool WithBrush)
{
    if (Pen.Mode == pmNop)
        return nullptr;
    QPainter* p = Begin();
    if (!p)
        return nullptr;
    ApplyPen();
    if (WithBrush)
        ApplyBrush();
    else if (p->brush().style() != Qt::NoBrush) {
        p->setBrush(Qt::NoBrush);
        FBrushDirty = true;
    }
    SetCompositionFor(Pen.Mode);
    return p;
}

const std::vector<QPoint>& TCanvas::ToQPoints(std::span<const TPoint> Points)
{
    FPoints.resize(Points.size());
    for (size_t i = 0; i < Points.size(); ++i)
        FPoints[i] = QPoint(Points[i].X, Points[i].Y);
    return FPoints;
}

void TCanvas::MoveTo(int32_t X, int32_t Y)
{
    PenPos = {X, Y};
    if (FInPath)
        FPath.moveTo(X, Y);
}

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
    if (QPainter* p = BeginShape(false))
        p->drawLine(QPoint(from.X, from.Y), QPoint(X, Y));
}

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
    if (QPainter* p = BeginShape(false))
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
    if (QPainter* p = BeginShape(true))
        p->drawPolygon(q.data(), int(q.size()), Qt::OddEvenFill);
}

QRectF TCanvas::ShapeRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) const
{
    if (X2 < X1)
        std::swap(X1, X2);
    if (Y2 < Y1)
        std::swap(Y1, Y2);
    // The outline runs through the centres of the outermost pixels inside the box.
    QRectF r(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
    if (PenVisible() && Pen.Style == psInsideFrame && Pen.Width > 1) {
        const qreal inset = (Pen.Width - 1) / 2.0;
        r.adjust(inset, inset, -inset, -inset);
    }
    return r;
}

void TCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
{
    if (FInPath) {
        FPath.addRect(
            QRectF(std::min(X1, X2), std::min(Y1, Y2), std::abs(X2 - X1), std::abs(Y2 - Y1)));
        return;
    }
    if (X1 == X2 || Y1 == Y2)
        return;
    if (QPainter* p = BeginShape(true))
        p->drawRect(ShapeRect(X1, Y1, X2, Y2));
}

void TCanvas::RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t W, int32_t H)
{
    if (X1 == X2 || Y1 == Y2)
        return;
    if (FInPath) {
        FPath.addRoundedRect(ShapeRect(X1, Y1, X2, Y2), W / 2.0, H / 2.0);
        return;
    }
    if (QPainter* p = BeginShape(true))
        p->drawRoundedRect(ShapeRect(X1, Y1, X2, Y2), W / 2.0, H / 2.0);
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
    if (QPainter* p = BeginShape(true))
        p->drawEllipse(ShapeRect(X1, Y1, X2, Y2));
}

// Qt measures arcs by the ellipse's parameter, the radials here are true directions.
void TCanvas::ArcAngles(const QRectF& Box, int32_t X3, int32_t Y3, int32_t X4, int32_t Y4,
                        int& Start, int& Span) const
{
    const QPointF c = Box.center();
    const double a = std::max(Box.width() / 2, 1e-9), b = std::max(Box.height() / 2, 1e-9);
    auto parameter = [&](int32_t x, int32_t y) {
        const double theta = std::atan2(-(y - c.y()), x - c.x());
        return std::atan2(a * std::sin(theta), b * std::cos(theta)) * 180 / std::numbers::pi;
    };
    const double s = parameter(X3, Y3), e = parameter(X4, Y4);
    double span = e - s;
    while (span <= 1e-9)
        span += 360;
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
        FPath.arcMoveTo(box, start / 16.0);
        FPath.arcTo(box, start / 16.0, span / 16.0);
        return;
    }
    if (QPainter* p = BeginShape(false))
        p->drawArc(box, start, span);
}

void TCanvas::Pie(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3,
                  int32_t X4, int32_t Y4)
{
    if (X1 == X2 || Y1 == Y2)
        return;
    const QRectF box = ShapeRect(X1, Y1, X2, Y2);
    int start = 0, span = 0;
    ArcAngles(box, X3, Y3, X4, Y4, start, span);
    if (QPainter* p = BeginShape(true))
        p->drawPie(box, start, span);
}

void TCanvas::Chord(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3,
                    int32_t X4, int32_t Y4)
{
    if (X1 == X2 || Y1 == Y2)
        return;
    const QRectF box = ShapeRect(X1, Y1, X2, Y2);
    int start = 0, span = 0;
    ArcAngles(box, X3, Y3, X4, Y4, start, span);
    if (QPainter* p = BeginShape(true))
        p->drawChord(box, start, span);
}

void TCanvas::FillRect(const TRect& Rect)
{
    if (Rect.IsEmpty() || !BrushVisible())
        return;
    QPainter* p = Begin();
    if (!p)
        return;
    const TPenMode mode = Pen.Mode;
    Pen.Mode = pmCopy; // fills ignore the pen mode
    ApplyBrush();
    Pen.Mode = mode;
    FBrushDirty = true;
    UseCopyMode();
    p->fillRect(ToQRect(Rect), p->brush());
}

void TCanvas::FrameRect(const TRect& Rect)
{
    if (Rect.IsEmpty())
        return;
    const TRect sides[4] = {{Rect.Left, Rect.Top, Rect.Right, Rect.Top + 1},
                            {Rect.Left, Rect.Bottom - 1, Rect.Right, Rect.Bottom},
                            {Rect.Left, Rect.Top + 1, Rect.Left + 1, Rect.Bottom - 1},
                            {Rect.Right - 1, Rect.Top + 1, Rect.Right, Rect.Bottom - 1}};
    for (const TRect& side : sides)
        FillRect(side);
}

void TCanvas::DrawFocusRect(const TRect& Rect)
{
    if (Rect.IsEmpty())
        return;
    QPainter* p = Begin();
    if (!p)
        return;
    p->save();
    p->setCompositionMode(SupportsRasterOps() ? QPainter::RasterOp_SourceXorDestination
                                              : QPainter::CompositionMode_SourceOver);
    const QRect r = ToQRect(Rect);
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), FocusBrush());
    if (r.height() > 1)
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), FocusBrush());
    if (r.height() > 2) {
        p->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), FocusBrush());
        if (r.width() > 1)
            p->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), FocusBrush());
    }
    p->restore();
}

TColor TCanvas::Pixels(int32_t X, int32_t Y) const
{
    if (!FImage || !FImage->valid(X, Y))
        return CLR_INVALID;
    const QRgb p = FImage->pixel(X, Y);
    return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

void TCanvas::SetPixel(int32_t X, int32_t Y, TColor Color)
{
    if (FImage && !FHasClip && FImage->format() == QImage::Format_RGB32) {
        if (FImage->valid(X, Y))
            reinterpret_cast<QRgb*>(FImage->scanLine(Y))[X] = ToQRgb(Color);
        return;
    }
    if (QPainter* p = Begin()) {
        UseCopyMode();
        p->fillRect(QRect(X, Y, 1, 1), ToQColor(Color));
    }
}

void TCanvas::SetClipRect(const TRect& Rect)
{
    FClip = QRegion(ToQRect(Rect));
    FHasClip = true;
    if (FPainter && FPainter->isActive())
        FPainter->setClipRegion(FClip);
}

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

TRect TCanvas::ClipRect() const
{
    if (!FHasClip)
        return TRect(0, 0, Width(), Height());
    return TRegion(FClip).Bounds();
}

void TCanvas::BeginPath()
{
    FInPath = true;
    FPath = QPainterPath();
}

void TCanvas::EndPath()
{
    FInPath = false;
}

TRegion TCanvas::PathToRegion()
{
    QRegion region;
    for (const QPolygonF& poly : FPath.toSubpathPolygons())
        region = region.xored(QRegion(poly.toPolygon(), Qt::OddEvenFill));
    FPath = QPainterPath();
    FInPath = false;
    return TRegion(region);
}
