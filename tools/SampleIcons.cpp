/*
 * Draws the symbols of the icon strip with QPainter and returns them as the bytes of one bitmap.
 * Each drawing function paints one symbol in cell coordinates and sets its own pen and brush
 * through Pens before its first shape, so it does not depend on the symbol before it.
 * DrawSampleIconStrip fills the image with the mask, moves the origin from cell to cell and calls
 * the functions in the order of its table. Later shapes cover earlier ones, so the order of calls
 * inside a symbol is part of the picture.
 */
#include "tools/SampleIcons.h"

#include "platform/graphics/Bitmap.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <functional>
#include <initializer_list>

namespace {

// The program's mask colour: every pixel of it is left out when an icon is drawn. Drawn without
// smoothing, so that no edge pixel is a blend of a symbol and the mask (a pink fringe).
const QColor Mask(255, 0, 255);

// None of the drawing colours may equal the mask, or the pixels painted in it would vanish from
// the icon.
const QColor Outline(40, 40, 40);
const QColor White(255, 255, 255);
const QColor Brown(140, 90, 40);
const QColor DarkBrown(90, 55, 25);
const QColor Red(200, 40, 30);
const QColor Green(40, 130, 60);
const QColor Blue(30, 100, 200);
const QColor PaleBlue(120, 180, 230);
const QColor Orange(240, 130, 20);
const QColor Yellow(250, 210, 30);
const QColor Grey(120, 120, 120);

// An invalid colour, such as a default QColor(), switches that part off: no outline or no fill.
// With a one-pixel pen a rectangle covers one pixel more each way than its size; without a pen it
// covers exactly its size.
void Pens(QPainter& P, const QColor& Line, const QColor& Fill, int Width = 1)
{
    P.setPen(Line.isValid() ? QPen(Line, Width) : QPen(Qt::NoPen));
    P.setBrush(Fill.isValid() ? QBrush(Fill) : QBrush(Qt::NoBrush));
}

QPolygon Poly(std::initializer_list<QPoint> Points)
{
    return QPolygon(QList<QPoint>(Points));
}

void Hut(QPainter& P)
{
    Pens(P, Outline, Brown);
    P.drawRect(7, 15, 18, 13);
    Pens(P, Outline, Red);
    // The roof's base at y 16 lies below the walls' top edge at y 15, so it is drawn after them to
    // hide that edge.
    P.drawPolygon(Poly({{3, 16}, {16, 4}, {29, 16}}));
    Pens(P, Outline, DarkBrown);
    P.drawRect(14, 20, 5, 8);
    Pens(P, Outline, PaleBlue);
    P.drawRect(9, 18, 3, 3);
}

void Campsite(QPainter& P)
{
    Pens(P, Outline, Green);
    P.drawPolygon(Poly({{2, 27}, {16, 5}, {30, 27}}));
    Pens(P, Outline, DarkBrown);
    P.drawPolygon(Poly({{12, 27}, {16, 15}, {20, 27}}));
    Pens(P, Outline, QColor());
    P.drawLine(1, 28, 30, 28);
}

void Shelter(QPainter& P)
{
    // A lean-to: a sloping roof on two posts, open at the front.
    Pens(P, Outline, Grey);
    P.drawPolygon(Poly({{3, 11}, {29, 5}, {29, 9}, {3, 15}}));
    Pens(P, Outline, DarkBrown);
    P.drawRect(5, 14, 3, 14);
    P.drawRect(25, 8, 3, 20);
    Pens(P, Outline, QColor(), 2);
    P.drawLine(2, 28, 30, 28);
}

void TrackEnd(QPainter& P)
{
    // A signpost with an arrow board and the orange marker of a track.
    Pens(P, Outline, DarkBrown);
    P.drawRect(14, 8, 4, 21);
    Pens(P, Outline, Green);
    P.drawPolygon(Poly({{4, 6}, {24, 6}, {30, 11}, {24, 16}, {4, 16}}));
    Pens(P, Outline, Orange);
    P.drawPolygon(Poly({{10, 20}, {14, 27}, {6, 27}}));
}

void CarPark(QPainter& P)
{
    Pens(P, White, Blue);
    P.drawRect(3, 3, 25, 25);
    // The letter P from two bars and a bowl.
    Pens(P, QColor(), White);
    P.drawRect(10, 8, 4, 17);
    P.drawRect(10, 8, 9, 3);
    P.drawRect(10, 15, 9, 3);
    P.drawRect(18, 10, 3, 6);
}

void Viewpoint(QPainter& P)
{
    // Binoculars.
    Pens(P, Outline, QColor(50, 50, 60));
    P.drawRect(9, 7, 5, 12);
    P.drawRect(18, 7, 5, 12);
    P.drawRect(13, 11, 6, 4);
    P.drawEllipse(3, 15, 12, 12);
    P.drawEllipse(17, 15, 12, 12);
    Pens(P, QColor(), PaleBlue);
    P.drawEllipse(6, 18, 6, 6);
    P.drawEllipse(20, 18, 6, 6);
}

void DrinkingWater(QPainter& P)
{
    // Outline and fill share one colour so that the triangle and the circle merge into one drop
    // with no line between them.
    Pens(P, Blue, Blue);
    P.drawPolygon(Poly({{16, 2}, {24, 17}, {8, 17}}));
    P.drawEllipse(7, 11, 18, 18);
    Pens(P, QColor(), White);
    P.drawRect(11, 18, 3, 6);
}

void FishingSpot(QPainter& P)
{
    Pens(P, Outline, QColor(60, 130, 150));
    // The tail's tip at x 20 lies within the body's ellipse, which reaches x 24, so the body is
    // drawn second to cover it.
    P.drawPolygon(Poly({{20, 16}, {30, 8}, {30, 24}}));
    P.drawEllipse(2, 9, 22, 14);
    Pens(P, QColor(), White);
    P.drawRect(7, 13, 3, 3);
    Pens(P, QColor(), QColor(30, 30, 30));
    P.drawRect(8, 14, 1, 1);
    Pens(P, PaleBlue, QColor(), 2);
    P.drawLine(3, 28, 29, 28);
}

void BoatRamp(QPainter& P)
{
    // The ramp runs down into the water; a boat's hull sits on it.
    Pens(P, Outline, Grey);
    P.drawPolygon(Poly({{1, 14}, {12, 14}, {30, 26}, {1, 26}}));
    Pens(P, QColor(), PaleBlue);
    P.drawRect(16, 22, 14, 8);
    Pens(P, Outline, Red);
    P.drawPolygon(Poly({{3, 6}, {17, 6}, {14, 12}, {6, 12}}));
    Pens(P, Outline, White);
    P.drawRect(8, 2, 5, 4);
}

void HuntingBlock(QPainter& P)
{
    // A stag's antlers over a sight's ring.
    Pens(P, Red, QColor(), 2);
    P.drawEllipse(5, 9, 22, 20);
    P.drawLine(16, 14, 16, 24);
    P.drawLine(11, 19, 21, 19);
    Pens(P, DarkBrown, QColor(), 2);
    P.drawPolyline(Poly({{13, 10}, {9, 5}, {5, 3}}));
    P.drawLine(9, 5, 9, 1);
    P.drawPolyline(Poly({{19, 10}, {23, 5}, {27, 3}}));
    P.drawLine(23, 5, 23, 1);
}

void Danger(QPainter& P)
{
    Pens(P, Outline, Yellow, 2);
    P.drawPolygon(Poly({{16, 2}, {30, 28}, {2, 28}}));
    Pens(P, QColor(), Outline);
    P.drawRect(14, 10, 4, 10);
    P.drawRect(14, 22, 4, 3);
}

void PhotoPoint(QPainter& P)
{
    Pens(P, Outline, QColor(60, 60, 70));
    P.drawRect(2, 9, 27, 18);
    P.drawRect(10, 5, 10, 4);
    Pens(P, Outline, QColor(200, 200, 210));
    P.drawEllipse(9, 11, 14, 14);
    Pens(P, QColor(), QColor(30, 60, 110));
    P.drawEllipse(12, 14, 8, 8);
    Pens(P, QColor(), Yellow);
    P.drawRect(24, 11, 3, 2);
}

void Summit(QPainter& P)
{
    Pens(P, Outline, QColor(130, 100, 70));
    P.drawPolygon(Poly({{1, 28}, {13, 5}, {20, 16}, {23, 12}, {31, 28}}));
    Pens(P, QColor(), White);
    P.drawPolygon(Poly({{9, 13}, {13, 6}, {17, 13}, {14, 11}, {12, 14}}));
}

void Bridge(QPainter& P)
{
    Pens(P, QColor(), PaleBlue);
    P.drawRect(1, 22, 30, 8);
    Pens(P, Outline, Grey);
    P.drawRect(1, 10, 30, 4);
    Pens(P, Outline, QColor(), 2);
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half of the
    // ellipse. Its ends fall at y 23 (13 + 20 / 2), where the two posts end.
    P.drawArc(5, 13, 22, 20, 0, 180 * 16);
    P.drawLine(6, 14, 6, 23);
    P.drawLine(26, 14, 26, 23);
}

void Information(QPainter& P)
{
    Pens(P, White, Blue);
    P.drawEllipse(2, 2, 27, 27);
    Pens(P, QColor(), White);
    P.drawRect(14, 7, 4, 4);
    P.drawRect(14, 13, 4, 11);
    P.drawRect(12, 13, 2, 2);
    P.drawRect(12, 22, 8, 2);
}

void Waypoint(QPainter& P)
{
    Pens(P, Outline, DarkBrown);
    P.drawRect(7, 2, 3, 27);
    Pens(P, Outline, Red);
    P.drawPolygon(Poly({{10, 3}, {28, 9}, {10, 15}}));
    Pens(P, Outline, QColor(), 2);
    P.drawLine(3, 29, 15, 29);
}

} // namespace

std::vector<uint8_t> DrawSampleIconStrip()
{
    // Each entry must stand at the place of its name in SampleIconNames; the assertion below
    // compares the counts, not the order.
    const std::function<void(QPainter&)> draw[] = {
        Hut,      Campsite,     Shelter, TrackEnd,   CarPark, Viewpoint, DrinkingWater, FishingSpot,
        BoatRamp, HuntingBlock, Danger,  PhotoPoint, Summit,  Bridge,    Information,   Waypoint};
    static_assert(std::size(draw) == size_t(SampleIconCount));
    QImage strip(SampleIconSize * SampleIconCount, SampleIconSize, QImage::Format_RGB32);
    strip.fill(Mask);
    {
        // The painter lives in this block only, so that painting has ended before the strip is
        // passed to the bitmap.
        QPainter p(&strip);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int32_t i = 0; i < SampleIconCount; ++i) {
            // Restoring undoes the shift; otherwise the shifts would add up and cell 2 would start
            // at 96 (0 + 32 + 64) instead of 64.
            p.save();
            p.translate(i * SampleIconSize, 0);
            // Set after the shift, so the clip is in cell coordinates and keeps a shape from
            // spilling into the next cell.
            p.setClipRect(QRect(0, 0, SampleIconSize, SampleIconSize));
            draw[i](p);
            p.restore();
        }
    }
    TBitmap bitmap;
    bitmap.Assign(strip);
    return bitmap.SaveToBytes();
}
