/*
 * Paints a status bar of three panels directly, without child widgets. LayoutPanels turns the
 * bar's width and the two ratios into FWidths, and runs at construction, on a resize and when a
 * ratio changes. ShowStatus and ShowLongHint only store texts and the percentage and ask for a
 * redraw; paintEvent then draws from that state, using PanelRect for the geometry and DrawPanel
 * for the percentage.
 */
#include "appframework/mainwindow/KStatusBar.h"

#include "platform/core/QtText.h"

#include <QPainter>
#include <QResizeEvent>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

TKStatusBar::TKStatusBar(QWidget* Owner) : QStatusBar(Owner)
{
    // The panels use the full width, so a grip in the corner would cover the end of the percentage
    // bar.
    setSizeGripEnabled(false);
    LayoutPanels();
}

void TKStatusBar::SetPanel1WidthRatio(double Value)
{
    if (Value != Panel1WidthRatio) {
        Panel1WidthRatio = Value;
        LayoutPanels();
    }
}

void TKStatusBar::SetPanel2WidthRatio(double Value)
{
    if (Value != Panel2WidthRatio) {
        Panel2WidthRatio = Value;
        LayoutPanels();
    }
}

void TKStatusBar::LayoutPanels()
{
    const int32_t w = width();
    // Halves round to the even number by default. At a width of 802 the default ratios give 200
    // (from 200.5) and 401, and the last panel takes the remaining 201. If the ratios exceed the
    // whole width, the last panel gets 0, not a negative width.
    FWidths[0] = int32_t(std::nearbyint(w * Panel1WidthRatio));
    FWidths[1] = int32_t(std::nearbyint(w * Panel2WidthRatio));
    FWidths[2] = std::max(0, w - FWidths[0] - FWidths[1]);
    update();
}

// Index must lie within 0 to 2. For widths of 200, 400 and 200 and a height of 24, panel 1 starts
// at x 201 and is 397 wide and 19 high.
QRect TKStatusBar::PanelRect(int32_t Index) const
{
    int32_t left = 0;
    for (int32_t i = 0; i < Index; ++i)
        left += FWidths[i];
    // Panels are separated by a two-pixel gap; the inner rectangle excludes a one-pixel bevel.
    return QRect(left + 1, 3, std::max(0, FWidths[Index] - 3), std::max(0, height() - 5));
}

void TKStatusBar::ShowStatus(void*, const std::string& Caption, const std::string& Message,
                             int32_t APercent)
{
    // Values above 100 are stored as 100. The number is also kept as text for PanelText, although
    // paintEvent draws the bar in that panel.
    if (APercent >= 0 && APercent != Percent) {
        Percent = std::min(APercent, 100);
        FTexts[2] = std::to_string(Percent);
    }
    if (Caption != "#")
        FTexts[0] = Caption;
    if (Message != "#")
        FTexts[1] = Message;
    // Paints at once, so progress shows even while the caller keeps the event loop busy; update()
    // would wait for the loop.
    repaint();
}

void TKStatusBar::ShowLongHint(const std::string& Hint)
{
    const size_t bar = Hint.find('|');
    FTexts[1] = bar == std::string::npos ? Hint : Hint.substr(bar + 1);
    update();
}

void TKStatusBar::DrawPanel(QPainter& Painter, const QRect& Rect) const
{
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor face = palette().color(QPalette::Button);
    const int32_t left = Rect.left();
    // One past the last pixel; QRect::right() would give one less.
    const int32_t right = Rect.left() + Rect.width();
    const int32_t w = Rect.width();
    // Truncated, so the bar is full only at 100: a width of 200 at 33 percent fills 66 pixels.
    const int32_t x = left + int32_t(std::trunc(double(w) * Percent / 100.0));
    if (x > left)
        Painter.fillRect(QRect(left, Rect.top(), x - left, Rect.height()), highlight);
    if (right > x)
        Painter.fillRect(QRect(x, Rect.top(), right - x, Rect.height()), face);
    // Each edge is rounded from its own multiple of the step, so the blocks stay even and at
    // most 20 of them fill the bar.
    const double step = w / 20.0;
    // Cuts one-pixel gaps into the filled part. With a width of 200 the step is 10, so a fill of
    // 66 gets gaps at 10 to 60. Beyond x the face colour is already there, so the loop stops.
    for (int32_t k = 1; k < 20; ++k) {
        const int32_t b = int32_t(std::nearbyint(left + k * step));
        if (b >= x)
            break;
        Painter.fillRect(QRect(b, Rect.top(), 1, Rect.height()), face);
    }
}

QSize TKStatusBar::sizeHint() const
{
    // PanelRect takes 5 of the 8 extra pixels, which leaves 3 to spare around the text.
    return QSize(QStatusBar::sizeHint().width(), fontMetrics().height() + 8);
}

void TKStatusBar::resizeEvent(QResizeEvent* Event)
{
    QStatusBar::resizeEvent(Event);
    LayoutPanels();
}

// The base class's painting is not called, so messages set through QStatusBar::showMessage are not
// drawn.
void TKStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (int32_t i = 0; i < PanelCount; ++i) {
        const QRect r = PanelRect(i);
        if (r.isEmpty())
            continue;
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so moving
        // only the top left corner frames the panel on all sides.
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
        if (i == 2) {
            DrawPanel(painter, r);
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             ToQString(FTexts[i]));
        }
    }
}
