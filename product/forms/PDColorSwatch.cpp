/*
 * Paints a clickable colour box and reports left clicks through OnClick. A buddy label shares that
 * callback: its events pass through this widget's event filter, so clicking either one has the
 * same effect.
 */
#include "product/forms/PDColorSwatch.h"

#include "platform/graphics/Canvas.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

TPDColorSwatch::TPDColorSwatch(QWidget* Parent) : QWidget(Parent)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(20, 14);
}

void TPDColorSwatch::SetColor(TColor Color, bool Hatched)
{
    if (Color == FColor && Hatched == FHatched)
        return;
    FColor = Color;
    FHatched = Hatched;
    update();
}

void TPDColorSwatch::SetBuddy(QLabel* Label)
{
    Label->installEventFilter(this);
    Label->setCursor(Qt::PointingHandCursor);
}

void TPDColorSwatch::paintEvent(QPaintEvent*)
{
    TCanvas C(this);
    // The hatch lines lie on the window colour, so that a hatched swatch reads as "mixed".
    C.Brush = TBrush{clWhite, bsSolid, nullptr};
    C.FillRect(TRect(0, 0, width(), height()));
    C.Pen = TPen{clBlack, 1, psSolid, pmCopy};
    C.Brush = TBrush{FColor, FHatched ? bsFDiagonal : bsSolid, nullptr};
    // Draws the black frame and fills it with the current brush; a hatched brush leaves the white
    // from the first fill showing between its lines.
    C.Rectangle(0, 0, width(), height());
}

void TPDColorSwatch::mouseReleaseEvent(QMouseEvent* Event)
{
    // Releasing outside the swatch cancels the click, and an unset OnClick is skipped.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) &&
        OnClick)
        OnClick();
}

bool TPDColorSwatch::eventFilter(QObject*, QEvent* Event)
{
    if (Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        if (OnClick)
            OnClick();
        // The release is consumed even without a callback, so the label never handles it.
        return true;
    }
    return false;
}
