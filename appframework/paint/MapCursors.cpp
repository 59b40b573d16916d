/*
 * Makes fifteen cursors and registers each under its name unless that name is already taken.
 * Twelve are composed by Draw on a transparent 32 x 32 pixmap, from a base shape and a sign, and
 * three are Qt's own shapes. QPixmap needs a running QGuiApplication, so registration has to come
 * after the application object is created.
 */
#include "appframework/paint/MapCursors.h"

#include "appframework/control/KManagerClasses.h"
#include "platform/widgets/Screen.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// These values choose a branch in Draw and Badge and are not the registration numbers: gSelect is
// 2 here but is registered as 4.
enum TGlyph {
    gZoomUpDn,
    gZoomRect,
    gSelect,
    gSelRect,
    gAddPoint,
    gInsPoint,
    gDelPoint,
    gClearPoints,
    gMovePoint,
    gRotSel,
    gScaleSel,
    gGrabNE
};

// Every stroke is drawn twice, wide in white and narrow in black, so the cursor shows on any
// map colour.
void Stroke(QPainter& P, const QPainterPath& Path)
{
    // drawPath fills as well as strokes, so the brush must be off for the lens and the frames to
    // stay hollow. White goes first; in the other order it would cover the black line.
    P.setBrush(Qt::NoBrush);
    P.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    P.drawPath(Path);
    P.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    P.drawPath(Path);
}

// The arms stop at 12 and start again at 19, which leaves the hot spot at 15 uncovered. The half
// coordinates are pixel centres: a one-pixel line at 15.5 spans 15 to 16, which is column 15.
QPainterPath CrossHair()
{
    QPainterPath p;
    p.moveTo(15.5, 2);
    p.lineTo(15.5, 12);
    p.moveTo(15.5, 19);
    p.lineTo(15.5, 29);
    p.moveTo(2, 15.5);
    p.lineTo(12, 15.5);
    p.moveTo(19, 15.5);
    p.lineTo(29, 15.5);
    return p;
}

QPainterPath Magnifier()
{
    QPainterPath p;
    p.addEllipse(QPointF(11.5, 11.5), 8, 8);
    // The handle starts about 8.5 from the lens centre, just outside the radius of 8.
    p.moveTo(17.5, 17.5);
    p.lineTo(28, 28);
    return p;
}

// The small sign in the lower right quarter that tells the edit cursors apart.
QPainterPath Badge(TGlyph Glyph)
{
    QPainterPath p;
    switch (Glyph) {
    case gSelRect:
        p.addRect(20.5, 20.5, 9, 7);
        break;
    case gAddPoint:
        p.moveTo(25.5, 20);
        p.lineTo(25.5, 30);
        p.moveTo(20.5, 25.5);
        p.lineTo(30.5, 25.5);
        break;
    case gInsPoint:
        p.addRect(20.5, 20.5, 9, 9);
        p.moveTo(25.5, 22);
        p.lineTo(25.5, 28);
        p.moveTo(22, 25.5);
        p.lineTo(29, 25.5);
        break;
    case gDelPoint:
        p.moveTo(20.5, 25.5);
        p.lineTo(30.5, 25.5);
        break;
    case gClearPoints:
        p.moveTo(21, 21);
        p.lineTo(30, 30);
        p.moveTo(30, 21);
        p.lineTo(21, 30);
        break;
    case gMovePoint:
        p.moveTo(25.5, 19);
        p.lineTo(25.5, 31);
        p.moveTo(19.5, 25.5);
        p.lineTo(31, 25.5);
        p.moveTo(23.5, 21);
        p.lineTo(25.5, 19);
        p.lineTo(27.5, 21);
        p.moveTo(23.5, 29);
        p.lineTo(25.5, 31);
        p.lineTo(27.5, 29);
        break;
    case gRotSel:
        // arcMoveTo places the pen at the top of the circle; without it arcTo would first draw a
        // line from the current point. The arc then runs 270 degrees counterclockwise to the
        // right-hand side, at (30.5, 25), where the short line forms half an arrowhead.
        p.arcMoveTo(19.5, 19.5, 11, 11, 90);
        p.arcTo(19.5, 19.5, 11, 11, 90, 270);
        p.lineTo(28, 22);
        break;
    case gScaleSel:
        p.moveTo(20.5, 30.5);
        p.lineTo(30.5, 20.5);
        p.moveTo(26, 20.5);
        p.lineTo(30.5, 20.5);
        p.lineTo(30.5, 25);
        p.moveTo(20.5, 26);
        p.lineTo(20.5, 30.5);
        p.lineTo(25, 30.5);
        break;
    case gGrabNE:
        p.moveTo(21.5, 20.5);
        p.lineTo(30.5, 20.5);
        p.lineTo(30.5, 29.5);
        break;
    default:
        // A glyph without a sign gets an empty path, which draws nothing and leaves a plain cross
        // hair.
        break;
    }
    return p;
}

QCursor Draw(TGlyph Glyph)
{
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined content, so it must be filled before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The hot spot is the centre of the cross hair. The other shapes move it to the pixel holding
    // their own point: the lens centre 11.5 gives 11, the arrow tip 2.5 gives 2.
    int hotX = 15, hotY = 15;
    switch (Glyph) {
    case gZoomUpDn: {
        Stroke(p, Magnifier());
        QPainterPath sign;
        sign.moveTo(11.5, 7);
        sign.lineTo(11.5, 11);
        sign.moveTo(9.5, 9);
        sign.lineTo(13.5, 9);
        sign.moveTo(9.5, 14.5);
        sign.lineTo(13.5, 14.5);
        Stroke(p, sign);
        hotX = hotY = 11;
        break;
    }
    case gZoomRect: {
        Stroke(p, Magnifier());
        QPainterPath frame;
        frame.addRect(8.5, 8.5, 6, 6);
        Stroke(p, frame);
        hotX = hotY = 11;
        break;
    }
    case gSelect: {
        QPainterPath arrow;
        arrow.moveTo(2.5, 2.5);
        arrow.lineTo(2.5, 20.5);
        arrow.lineTo(7.5, 15.5);
        arrow.lineTo(11.5, 23.5);
        arrow.lineTo(14.5, 22);
        arrow.lineTo(10.5, 14.5);
        arrow.lineTo(17, 14.5);
        arrow.closeSubpath();
        // The arrow needs a solid white body, which Stroke would leave hollow, so it is filled
        // without a pen and then outlined.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(arrow);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arrow);
        hotX = hotY = 2;
        break;
    }
    default:
        Stroke(p, CrossHair());
        Stroke(p, Badge(Glyph));
        break;
    }
    // Painting has to be finished before the pixmap is handed to the cursor.
    p.end();
    return QCursor(pixmap, hotX, hotY);
}

void Register(int Number, const QCursor& Shape)
{
    // Number counts from 1 and the name table from 0, so 1 takes the first name. The loaded cursor
    // is discarded; only whether the load succeeded matters.
    QCursor existing;
    if (!LoadCursorResource(MapCursorNames[Number - 1], existing))
        RegisterCursorResource(MapCursorNames[Number - 1], Shape);
}

} // namespace

void RegisterMapCursorResources()
{
    // The cursor is an argument and is therefore drawn even when Register then keeps an existing
    // one.
    Register(1, Draw(gZoomUpDn));
    Register(2, Draw(gZoomRect));
    Register(3, QCursor(Qt::OpenHandCursor));
    Register(4, Draw(gSelect));
    Register(5, Draw(gSelRect));
    Register(6, Draw(gAddPoint));
    Register(7, Draw(gInsPoint));
    Register(8, Draw(gDelPoint));
    Register(9, Draw(gClearPoints));
    Register(10, Draw(gMovePoint));
    Register(11, QCursor(Qt::SizeAllCursor));
    Register(12, Draw(gRotSel));
    Register(13, Draw(gScaleSel));
    Register(14, QCursor(Qt::ClosedHandCursor));
    Register(15, Draw(gGrabNE));
}
