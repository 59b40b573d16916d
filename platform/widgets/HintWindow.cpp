/*
 * Measures, places and paints a wrapped text in a small tool-tip window. A caller normally sizes
 * the window with CalcHintRect, moves that rectangle to its screen position and passes it to
 * ActivateHint; paintEvent then lays the text out again with the same flags and margins.
 */
#include "platform/widgets/HintWindow.h"

#include "platform/core/QtText.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int HintMargin = 2; // text to border, on every side

QColor ToQColor(TColor C)
{
    const TColor rgb = ColorToRGB(C);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

constexpr int HintTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

THintWindow::THintWindow(QWidget* Owner)
    : QWidget(Owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void THintWindow::SetColor(TColor Value)
{
    FColor = Value;
    update();
}

// Leaves 3 pixels on each side, 2 of margin and 1 of border. With MaxWidth 200 the text wraps at
// 194, and a text of 120 by 14 needs 126 by 20. The insets must match those in paintEvent, or the
// text wraps differently from what was measured.
TRect THintWindow::CalcHintRect(int32_t MaxWidth, const std::string& Hint) const
{
    const QRect text = QFontMetrics(font()).boundingRect(
        QRect(0, 0, std::max(1, MaxWidth - 2 * (HintMargin + 1)), 100000), HintTextFlags,
        ToQString(Hint));
    return Rect(0, 0, text.width() + 2 * (HintMargin + 1), text.height() + 2 * (HintMargin + 1));
}

void THintWindow::ActivateHint(const TRect& Rect, const std::string& Hint)
{
    FCaption = Hint;
    setGeometry(Rect.Left, Rect.Top, std::max(1, Rect.Width()), std::max(1, Rect.Height()));
    show();
    raise();
    // A window that is already visible gets no repaint from show, so a new text needs this
    // request.
    update();
}

void THintWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FColor));
    p.setPen(ToQColor(clInfoText));
    // A one-pixel outline extends one pixel past the rectangle's width and height, so it is drawn
    // one smaller to stay inside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawText(rect().adjusted(HintMargin + 1, HintMargin + 1, -HintMargin - 1, -HintMargin - 1),
               HintTextFlags, ToQString(FCaption));
}
