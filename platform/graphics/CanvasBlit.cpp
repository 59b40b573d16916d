// Block transfers of the canvas: bitmaps drawn, stretched and copied with raster operations.
#include "platform/graphics/Canvas.h"

#include "platform/graphics/Bitmap.h"

#include <QImage>
#include <cstring>

namespace {

// QRect's corner constructor would count the right and bottom edges as inside, so the size is
// passed instead: a TRect from x 2 to 12 covers columns 2 to 11.
QRect ToQRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// qRgb puts red in bits 16 to 23 and sets alpha to 255, the layout of the RGB32 pixels this value
// is combined with bit by bit.
QRgb ToQRgb(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Pixels of a source image after a per-pixel operation with the brush colour.
template <class Op> QImage Combined(const QImage& source, Op op)
{
    // May share its data with the source when the format already matches; the non-const scanLine
    // below detaches it, so the caller's image stays unchanged.
    QImage out = source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        // The operation may clear the top byte, as ~s does (0xFF00FF00 becomes 0x00FF00FF), so
        // alpha is set again on every pixel.
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = op(row[x]) | 0xFF000000;
    }
    return out;
}

} // namespace

// Answers true when the transfer is finished, also when clipping leaves nothing to write, and
// false before touching a pixel, so that BlitImage can go on with the painter. A source sharing
// this image's buffer is refused because memcpy needs separate memory.
bool TCanvas::CopyPixels(const QRect& Dest, const QImage& Source, const QRect& SourceRect)
{
    // Only a copy of pixels of the very same kind, inside one clip rectangle, on a surface
    // the painter leaves untransformed; anything else goes through the painter.
    if (!FImage || FImage->isNull() || Source.format() != QImage::Format_RGB32 ||
        FImage->format() != QImage::Format_RGB32 ||
        Dest.size() != SourceRect.size() || Source.constBits() == FImage->constBits() ||
        (FHasClip && FClip.rectCount() > 1) ||
        (FPainter && FPainter->isActive() && FPainter->worldMatrixEnabled() &&
         !FPainter->worldTransform().isIdentity()))
        return false;
    QRect dst = Dest.intersected(FImage->rect());
    if (FHasClip)
        dst = dst.intersected(FClip.boundingRect());
    // Added to a destination point, this gives its source point. With SourceRect at (10, 0) and
    // Dest at (50, 20) it is (-40, -20), so pixel (52, 21) reads source pixel (12, 1).
    const QPoint shift = SourceRect.topLeft() - Dest.topLeft();
    // Drops destination pixels whose source lies outside the image, so the row copies never read
    // beyond the source's memory.
    dst = dst.intersected(SourceRect.intersected(Source.rect()).translated(-shift));
    if (dst.isEmpty())
        return true;
    // Has to come before the rows are written: a painter that has used raster operations holds
    // pixels of its own, which these writes would not reach.
    SyncForDirectWrites();
    uchar* bits = FImage->bits();
    const qsizetype stride = FImage->bytesPerLine();
    const size_t rowBytes = size_t(dst.width()) * sizeof(QRgb);
    // QRect::bottom() is the last row inside the rectangle, hence <=.
    for (int y = dst.top(); y <= dst.bottom(); ++y)
        std::memcpy(bits + stride * y + qsizetype(dst.left()) * qsizetype(sizeof(QRgb)),
                    Source.constScanLine(y + shift.y()) +
                        qsizetype(dst.left() + shift.x()) * qsizetype(sizeof(QRgb)),
                    rowBytes);
    return true;
}

// Tries the direct copy first, then maps the mode to a painter composition mode. Modes that also
// involve the brush either prepare a combined image or fill Dest with the brush.
void TCanvas::BlitImage(const QRect& Dest, const QImage& Source, const QRect& SourceRect,
                        TCopyMode Mode)
{
    if (Dest.isEmpty())
        return;
    if (Mode == cmSrcCopy && CopyPixels(Dest, Source, SourceRect))
        return;
    QPainter* p = Begin();
    if (!p)
        return;
    const bool rops = SupportsRasterOps();
    // Set for plain copies too, so a later CopyPixels synchronises with this painter before
    // writing.
    FPainterRop = true;
    p->save();
    auto blit = [&](QPainter::CompositionMode mode, const QImage& image) {
        p->setCompositionMode(rops ? mode : QPainter::CompositionMode_SourceOver);
        if (Dest.size() == SourceRect.size())
            p->drawImage(Dest.topLeft(), image, SourceRect);
        else
            p->drawImage(Dest, image, SourceRect);
    };
    auto fill = [&](QPainter::CompositionMode mode, const QBrush& brush) {
        p->setCompositionMode(rops ? mode : QPainter::CompositionMode_SourceOver);
        p->fillRect(Dest, brush);
    };
    const QRgb pattern = ToQRgb(Brush.Color);
    // Without raster operations every mode, even cmBlackness, takes the default case and draws the
    // source.
    switch (rops ? Mode : cmSrcCopy) {
    case cmSrcInvert:
        blit(QPainter::RasterOp_SourceXorDestination, Source);
        break;
    case cmSrcAnd:
        blit(QPainter::RasterOp_SourceAndDestination, Source);
        break;
    case cmSrcPaint:
        blit(QPainter::RasterOp_SourceOrDestination, Source);
        break;
    case cmNotSrcCopy:
        blit(QPainter::RasterOp_NotSource, Source);
        break;
    case cmSrcErase:
        blit(QPainter::RasterOp_SourceAndNotDestination, Source);
        break;
    case cmNotSrcErase:
        blit(QPainter::RasterOp_NotSourceAndNotDestination, Source);
        break;
    case cmMergePaint:
        blit(QPainter::RasterOp_NotSourceOrDestination, Source);
        break;
    case cmMergeCopy:
        blit(QPainter::CompositionMode_Source,
             Combined(Source.copy(SourceRect), [&](QRgb s) { return s & pattern; }));
        break;
    case cmPatPaint: {
        // Pattern and inverted source are merged first, as Qt's modes take two operands; the OR
        // with the destination follows. The result is already cut to SourceRect, so its own rect
        // is the source.
        const QImage t = Combined(Source.copy(SourceRect), [&](QRgb s) { return ~s | pattern; });
        p->setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        p->drawImage(Dest, t, t.rect());
        break;
    }
    case cmDstInvert:
        fill(QPainter::RasterOp_NotDestination, QBrush(Qt::white));
        break;
    case cmBlackness:
        fill(QPainter::CompositionMode_Source, QBrush(Qt::black));
        break;
    case cmWhiteness:
        fill(QPainter::CompositionMode_Source, QBrush(Qt::white));
        break;
    case cmPatCopy:
    case cmPatInvert: {
        // Source is ignored here. The restore below undoes the brush set by this call, which is
        // why the brush must be marked dirty afterwards.
        ApplyBrush();
        const QBrush brush = p->brush();
        fill(Mode == cmPatCopy ? QPainter::CompositionMode_SourceOver
                               : QPainter::RasterOp_SourceXorDestination,
             brush);
        break;
    }
    // Takes cmSrcCopy when CopyPixels declined it, and any mode not listed above.
    default:
        blit(QPainter::CompositionMode_Source, Source);
        break;
    }
    p->restore();
    // The restore brought back the painter's tools, maybe not the ones last applied.
    FPenDirty = true;
    FBrushDirty = true;
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect)
{
    if (Dest.IsEmpty() || SourceRect.IsEmpty())
        return;
    const QImage* source = Source.FImage;
    if (!source || source->isNull())
        return;
    QRect src = ToQRect(SourceRect);
    QRect dst = ToQRect(Dest);
    if (dst.size() == src.size()) {
        // Only the part of the source that exists is copied, to the same place.
        const QRect inside = src.intersected(source->rect());
        if (inside.isEmpty())
            return;
        // Moves the destination by as much as was cut off the source. A 20-wide source rectangle
        // starting at x = -5, copied to x = 100, becomes 15 wide and lands at x = 105.
        dst = QRect(dst.topLeft() + (inside.topLeft() - src.topLeft()), inside.size());
        src = inside;
    }
    if (source == FImage) {
        // Overlapping copies within one image read a snapshot of the source first.
        const QImage snapshot = source->copy(src);
        // The snapshot starts at (0, 0), so its own rect replaces src.
        BlitImage(dst, snapshot, snapshot.rect(), CopyMode);
    } else {
        BlitImage(dst, *source, src, CopyMode);
    }
}

void TCanvas::Draw(int32_t X, int32_t Y, const TBitmap& Bitmap)
{
    if (Bitmap.Empty())
        return;
    // Transparent bitmaps go through the alpha drawing of DrawImage instead of BlitImage.
    if (Bitmap.Transparent) {
        DrawImage(X, Y, Bitmap.DrawingImage());
        return;
    }
    const QImage& image = Bitmap.Image();
    BlitImage(QRect(X, Y, image.width(), image.height()), image, image.rect(), CopyMode);
}

void TCanvas::StretchDraw(const TRect& Dest, const TBitmap& Bitmap)
{
    if (Bitmap.Empty() || Dest.IsEmpty())
        return;
    if (Bitmap.Transparent) {
        const QImage image = Bitmap.DrawingImage();
        StretchDrawImage(Dest, image, TRect(0, 0, image.width(), image.height()));
        return;
    }
    const QImage& image = Bitmap.Image();
    BlitImage(ToQRect(Dest), image, image.rect(), CopyMode);
}

void TCanvas::DrawImage(int32_t X, int32_t Y, const QImage& Image)
{
    if (Image.isNull())
        return;
    if (QPainter* p = Begin()) {
        UseCopyMode();
        p->drawImage(QPoint(X, Y), Image);
    }
}

void TCanvas::StretchDrawImage(const TRect& Dest, const QImage& Image, const TRect& Source)
{
    if (Image.isNull() || Dest.IsEmpty() || Source.IsEmpty())
        return;
    if (QPainter* p = Begin()) {
        UseCopyMode();
        p->drawImage(ToQRect(Dest), Image, ToQRect(Source));
    }
}
