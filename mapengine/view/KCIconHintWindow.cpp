/*
 * Draws a hint with a push button at its bottom right and decides which mouse events stay with it.
 * CalcHintRect reserves the button's height and ButtonRect places it from the window's present
 * size, so painting and hit testing agree. Each handler asks OverButton, which also updates the
 * highlight, then keeps the event or gives it to PassOn. FPassingOn ties a press that went to the
 * owner to the moves and releases after it, until no mouse button is held.
 */
#include "mapengine/view/KCIconHintWindow.h"

#include "appframework/paint/DrawRoutines.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/QtText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int32_t ButtonPadding = 6; // caption to button size, each way
constexpr int32_t ButtonMargin = 2;  // button to the window's right and bottom edges
constexpr int32_t TextIndent = 2;

QColor ToQColor(TColor C)
{
    const TColor rgb = ColorToRGB(C);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

} // namespace

TKCIconHintWindow::TKCIconHintWindow(QWidget* Owner) : THintWindow(Owner)
{
    setMouseTracking(true); // the button lights up under the pointer without a press
    SetButtonCaption("Edit...");
}

void TKCIconHintWindow::SetButtonCaption(const std::string& Text)
{
    FButtonCaption = Text;
    const QFontMetrics metrics(font());
    // A caption measuring 40 by 15 pixels gives a 46 by 21 button. The font is the window's at the
    // time of this call.
    FButtonWidth = metrics.horizontalAdvance(ToQString(Text)) + ButtonPadding;
    FButtonHeight = metrics.height() + ButtonPadding;
    update();
}

TRect TKCIconHintWindow::ButtonRect() const
{
    // A 200 by 80 window with a 46 by 21 button gives left 154, top 57, right 198, bottom 78. In a
    // window 30 wide the left edge would be -16, so it is held at 2.
    return Rect(std::max(ButtonMargin, width() - FButtonWidth),
                height() - FButtonHeight - ButtonMargin, width() - ButtonMargin,
                height() - ButtonMargin);
}

TRect TKCIconHintWindow::CalcHintRect(int32_t MaxWidth, const std::string& Hint) const
{
    TRect r = THintWindow::CalcHintRect(MaxWidth, Hint);
    // Of the 4 extra pixels, 2 are the button's bottom margin and 2 separate it from the text. The
    // width stays the inherited one.
    r.Bottom += FButtonHeight + 4;
    return r;
}

bool TKCIconHintWindow::event(QEvent* Event)
{
    if (Event->type() == HintReleaseMessage) {
        ReleaseHandle();
        return true;
    }
    return THintWindow::event(Event);
}

void TKCIconHintWindow::paintEvent(QPaintEvent*)
{
    TCanvas canvas(static_cast<QPaintDevice*>(this));
    const TRect client = Rect(0, 0, width(), height());
    canvas.Brush = TBrush{Color(), bsSolid, nullptr};
    canvas.FillRect(client);
    canvas.Brush = TBrush{clInfoText, bsSolid, nullptr};
    canvas.FrameRect(client);

    // Texts in the window's own font, the one CalcHintRect and the button size are measured in.
    QPainter& p = canvas.Painter();
    p.setFont(font());
    p.setPen(ToQColor(clInfoText));
    const Qt::Alignment align = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    p.drawText(QRect(TextIndent, TextIndent, width() - TextIndent, height() - TextIndent),
               int(align | Qt::AlignTop | Qt::TextWordWrap), ToQString(Caption()));

    FButtonRect = ButtonRect();
    // A push button: flat at rest, raised while the pointer is over it.
    canvas.Brush = TBrush{clBtnFace, bsSolid, nullptr};
    canvas.FillRect(FButtonRect);
    if (FButtonState == 0) {
        canvas.Brush.Color = clBtnShadow;
        canvas.FrameRect(FButtonRect);
    } else {
        Draw3DFrame(canvas, FButtonRect, true, true);
    }
    QPainter& q = canvas.Painter();
    // Font and pen are set again because the canvas has drawn the button's face and frame since
    // the hint text.
    q.setFont(font());
    q.setPen(ToQColor(clBtnText));
    q.drawText(QRect(FButtonRect.Left + 3, FButtonRect.Top + 3, FButtonRect.Width() - 3,
                     FButtonRect.Height() - 3),
               int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), ToQString(FButtonCaption));
}

bool TKCIconHintWindow::OverButton(const QPoint& ClientPos)
{
    FButtonRect = ButtonRect();
    const bool over = FButtonRect.Contains(Point(ClientPos.x(), ClientPos.y()));
    // The highlight follows every hit test, so calling this has a visible effect beyond its
    // answer.
    SetButtonState(over ? 1 : 0);
    return over;
}

void TKCIconHintWindow::SetButtonState(uint8_t Value)
{
    // Moves arrive continuously; without this test each would cause a repaint.
    if (Value == FButtonState)
        return;
    FButtonState = Value;
    if (isVisible())
        update();
}

void TKCIconHintWindow::mousePressEvent(QMouseEvent* Event)
{
    // While a press is being passed on, a second mouse button goes to the owner too, even over the
    // push button.
    if (!FPassingOn && OverButton(Event->position().toPoint())) {
        Event->accept();
        if (OnButtonClick)
            OnButtonClick(this);
        return;
    }
    FPassingOn = true;
    PassOn(Event);
}

void TKCIconHintWindow::mouseMoveEvent(QMouseEvent* Event)
{
    // OverButton stands first so that the highlight stays current during a passed-on drag as well.
    if (OverButton(Event->position().toPoint()) && !FPassingOn) {
        Event->accept();
        return;
    }
    PassOn(Event);
}

void TKCIconHintWindow::mouseReleaseEvent(QMouseEvent* Event)
{
    if (FPassingOn) {
        // On a release, buttons() holds those still down. With left and right pressed, releasing
        // the left one keeps the flag; releasing the right one clears it.
        if (Event->buttons() == Qt::NoButton)
            FPassingOn = false;
        PassOn(Event);
        return;
    }
    Event->accept();
}

void TKCIconHintWindow::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (OverButton(Event->position().toPoint())) {
        // The second press of a double click on the button is a press as well.
        mousePressEvent(Event);
        return;
    }
    FPassingOn = true;
    PassOn(Event);
}

void TKCIconHintWindow::leaveEvent(QEvent* Event)
{
    // No further move reports that the pointer has left, so the highlight is cleared here.
    SetButtonState(0);
    THintWindow::leaveEvent(Event);
}

void TKCIconHintWindow::PassOn(QMouseEvent* Event)
{
    QWidget* owner = parentWidget();
    if (!owner) {
        Event->ignore();
        return;
    }
    const QPointF global = Event->globalPosition();
    // The owner expects its own coordinates, so the position is mapped again from the global one.
    // sendEvent returns only after delivery, so a copy on the stack is enough.
    QMouseEvent copy(Event->type(), owner->mapFromGlobal(global), global, Event->button(),
                     Event->buttons(), Event->modifiers());
    QApplication::sendEvent(owner, &copy);
    Event->accept();
}
