/*
 * Arranges bands in rows and draws their grips. A change to a band's control, break, visibility or
 * width, like a resize of the bar, ends in LayoutBands, which has ComputeRects work out one
 * rectangle per band, keeps them in FRects and moves the controls to match. Painting and BandRect
 * read FRects, the last layout, while sizeHint computes afresh.
 */
#include "platform/widgets/CoolBar.h"

#include <QPainter>
#include <algorithm>
#include <stdexcept>

namespace {
// The grip at the left of every band, where the user takes hold of it.
constexpr int GripWidth = 8;
constexpr int MinRowHeight = 22;
} // namespace

void TCoolBand::SetControl(QWidget* Control)
{
    FControl = Control;
    // setParent hides a widget, so the layout that follows has to show it again.
    if (Control && Control->parentWidget() != FBar)
        Control->setParent(FBar);
    FBar->LayoutBands();
}

void TCoolBand::SetBreak(bool Value)
{
    FBreak = Value;
    FBar->LayoutBands();
}

void TCoolBand::SetVisible(bool Value)
{
    FVisible = Value;
    FBar->LayoutBands();
}

void TCoolBand::SetWidth(int32_t Value)
{
    FWidth = std::max<int32_t>(Value, 0);
    FBar->LayoutBands();
}

void TCoolBand::SetText(const std::string& Value)
{
    FText = Value;
}

TCoolBar::TCoolBar(QWidget* Parent) : QWidget(Parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TCoolBar::~TCoolBar() = default;

TCoolBand* TCoolBar::AddBand(QWidget* Control)
{
    // The constructor is private and open to the bar only as a friend; make_unique could not call
    // it.
    FBands.push_back(std::unique_ptr<TCoolBand>(new TCoolBand(this)));
    TCoolBand* band = FBands.back().get();
    if (Control)
        band->SetControl(Control);
    else
        LayoutBands();
    return band;
}

void TCoolBar::DeleteBand(int32_t Index)
{
    if (Index < 0 || Index >= BandCount())
        throw std::out_of_range("TCoolBar::DeleteBand");
    // Pointers to this band from AddBand or Band dangle from here on; its control is not deleted.
    FBands.erase(FBands.begin() + Index);
    LayoutBands();
}

void TCoolBar::ClearBands()
{
    FBands.clear();
    LayoutBands();
}

TCoolBand* TCoolBar::Band(int32_t Index) const
{
    if (Index < 0 || Index >= BandCount())
        throw std::out_of_range("TCoolBar::Band");
    return FBands[size_t(Index)].get();
}

// Walks the bands once, closing a row at each break. With Width 400, bands of 150 and 100 in one
// row (heights 22 and 30) and a breaking band of 150 (height 22) give: the first at x 0, the
// second at 150 stretched to 250 wide, both 30 high, the third at y 30 and 400 wide, and Height
// 52.
std::vector<QRect> TCoolBar::ComputeRects(int Width, int& Height) const
{
    std::vector<QRect> rects(FBands.size());
    Height = 0;
    int x = 0, rowTop = 0, rowHeight = 0;
    int rowStart = -1, lastInRow = -1;
    auto closeRow = [&]() {
        if (lastInRow >= 0) {
            QRect& last = rects[size_t(lastInRow)];
            // The last band only grows; a row wider than the bar runs past its right edge.
            last.setRight(std::max(last.right(), Width - 1));
            for (int i = rowStart; i <= lastInRow; ++i) {
                // Hidden bands inside the row must keep a null rectangle: with a height set they
                // would no longer be null, and LayoutBands would show their controls.
                if (!rects[size_t(i)].isNull())
                    rects[size_t(i)].setHeight(rowHeight);
            }
            rowTop += rowHeight;
        }
        x = 0;
        rowHeight = 0;
        rowStart = -1;
        lastInRow = -1;
    };
    for (size_t i = 0; i < FBands.size(); ++i) {
        const TCoolBand& band = *FBands[i];
        if (!band.Visible())
            continue;
        // A break on the first visible band is ignored, so no empty row arises.
        if (band.Break() && lastInRow >= 0)
            closeRow();
        if (rowStart < 0)
            rowStart = int(i);
        int h = MinRowHeight;
        if (band.Control())
            h = std::max(h, band.Control()->sizeHint().height());
        rowHeight = std::max(rowHeight, h);
        rects[i] = QRect(x, rowTop, band.Width(), h);
        x += band.Width();
        lastInRow = int(i);
    }
    closeRow();
    Height = rowTop;
    return rects;
}

void TCoolBar::LayoutBands()
{
    int height = 0;
    FRects = ComputeRects(width(), height);
    for (size_t i = 0; i < FBands.size(); ++i) {
        QWidget* control = FBands[i]->Control();
        if (!control)
            continue;
        if (FRects[i].isNull()) {
            control->hide();
        } else {
            // A band of 150 by 22 leaves its control 141 by 20, right of the grip.
            control->setGeometry(FRects[i].adjusted(GripWidth, 1, -1, -1));
            control->show();
        }
    }
    updateGeometry();
    update();
}

QRect TCoolBar::BandRect(int32_t Index) const
{
    if (Index < 0 || size_t(Index) >= FRects.size())
        return {};
    return FRects[size_t(Index)];
}

QSize TCoolBar::sizeHint() const
{
    int height = 0;
    ComputeRects(width(), height);
    int w = 0;
    for (const auto& band : FBands)
        w += band->Visible() ? band->Width() : 0;
    return {std::max(w, 100), std::max(height, 1)};
}

QSize TCoolBar::minimumSizeHint() const
{
    // Width 0 lets a layout narrow the bar freely, while the rows keep their full height.
    return {0, sizeHint().height()};
}

void TCoolBar::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    LayoutBands();
}

void TCoolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    for (const QRect& r : FRects) {
        if (r.isNull())
            continue;
        // Two raised lines as the grip, and a sunken edge below the band.
        p.setPen(pal.color(QPalette::Light));
        // Each light line has a dark one a pixel to its right, all within GripWidth.
        p.drawLine(r.left() + 2, r.top() + 2, r.left() + 2, r.bottom() - 2);
        p.drawLine(r.left() + 5, r.top() + 2, r.left() + 5, r.bottom() - 2);
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(r.left() + 3, r.top() + 2, r.left() + 3, r.bottom() - 2);
        p.drawLine(r.left() + 6, r.top() + 2, r.left() + 6, r.bottom() - 2);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
}
