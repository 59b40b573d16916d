/*
 * A tool bar button whose style makes it a plain, check or drop-down button or a separator.
 * SetStyle sets up the base class, and the event overrides then consult the style to keep
 * separators from reacting or painting as buttons. Checking a grouped button emits toggled, whose
 * handler has ReleaseGroupPeers release its neighbours through SetDown. Neighbours and indexes
 * come from Buttons, which reads the tool bar's widget actions, so a button takes part only once
 * it has been added to the bar.
 */
#include "platform/widgets/ToolButton.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>
#include <QWidgetAction>

namespace {

constexpr int SeparatorWidth = 10;

QList<TToolButton*> Buttons(const QToolBar* ToolBar)
{
    QList<TToolButton*> R;
    if (!ToolBar)
        return R;
    // Entries that are not TToolButton widgets are skipped: a plain action followed by two buttons
    // gives the buttons indexes 0 and 1. Such an entry therefore does not split a group either.
    for (QAction* A : ToolBar->actions())
        if (auto* W = qobject_cast<QWidgetAction*>(A))
            if (auto* B = qobject_cast<TToolButton*>(W->defaultWidget()))
                R.append(B);
    return R;
}

} // namespace

TToolButton::TToolButton(QToolBar* ToolBar) : QToolButton(ToolBar)
{
    setAutoRaise(true);
    connect(this, &QAbstractButton::toggled, this, [this](bool On) {
        // Only a button going down acts; the peers it releases emit toggled with false, so the
        // handler does not set off a chain.
        if (On && FGrouped && FStyle == tbsCheck)
            ReleaseGroupPeers();
    });
}

void TToolButton::SetStyle(TToolButtonStyle Value)
{
    FStyle = Value;
    setPopupMode(Value == tbsDropDown ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    // Leaving the check style clears the checkable state, except where a checkable default action
    // still needs it.
    if (Value == tbsCheck)
        setCheckable(true);
    else if (!defaultAction() || !defaultAction()->isCheckable())
        setCheckable(false);
    if (IsSeparatorStyle()) {
        setFixedWidth(SeparatorWidth);
        setFocusPolicy(Qt::NoFocus);
    } else {
        // Undoes setFixedWidth, which had set both the minimum and the maximum.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    updateGeometry();
    update();
}

void TToolButton::SetAction(QAction* Action)
{
    if (defaultAction() == Action)
        return;
    // setDefaultAction adds the new action to the button's list but leaves the old one in it.
    if (QAction* Old = defaultAction())
        removeAction(Old);
    setDefaultAction(Action);
    // setDefaultAction copies the checkable state from the action, which would switch off a check
    // button bound to an uncheckable action.
    if (FStyle == tbsCheck)
        setCheckable(true);
}

void TToolButton::SetDown(bool Value)
{
    // Going through the action keeps it and everything else that shows it in step with this
    // button.
    if (QAction* A = defaultAction(); A && A->isCheckable())
        A->setChecked(Value);
    else
        setChecked(Value);
}

void TToolButton::ReleaseGroupPeers()
{
    const QList<TToolButton*> L = Buttons(qobject_cast<QToolBar*>(parentWidget()));
    const qsizetype Self = L.indexOf(this);
    if (Self < 0)
        return;
    auto IsPeer = [](const TToolButton* B) { return B->FGrouped && B->FStyle == tbsCheck; };
    // A group is an unbroken run of grouped check buttons: with A, B, a separator and C, pressing
    // B releases A, but the walk to the right stops at the separator and leaves C alone.
    for (qsizetype I = Self - 1; I >= 0 && IsPeer(L[I]); --I)
        L[I]->SetDown(false);
    for (qsizetype I = Self + 1; I < L.size() && IsPeer(L[I]); ++I)
        L[I]->SetDown(false);
}

void TToolButton::nextCheckState()
{
    // The down button of a group without all-up stays down, though it still runs its action.
    const bool StayDown = FGrouped && !FAllowAllUp && FStyle == tbsCheck && isChecked();
    // The base class toggles the button or triggers its action, so StayDown has to be read before
    // this call and the state restored after it.
    QToolButton::nextCheckState();
    if (StayDown && !isChecked())
        SetDown(true);
}

bool TToolButton::event(QEvent* Event)
{
    if (Event->type() == QEvent::ToolTip && !FShowHint) {
        // Returning true keeps the base class from showing the tip, while the ignored event passes
        // on to the parent widget.
        Event->ignore();
        return true;
    }
    return QToolButton::event(Event);
}

void TToolButton::paintEvent(QPaintEvent* Event)
{
    if (!IsSeparatorStyle()) {
        QToolButton::paintEvent(Event);
        return;
    }
    if (FStyle == tbsSeparator)
        return;
    // The divider: an etched vertical line in the middle.
    QPainter P(this);
    QStyleOption Opt;
    Opt.initFrom(this);
    // The flag describes the tool bar's direction, not the line's: a horizontal bar gets a
    // vertical divider.
    Opt.state |= QStyle::State_Horizontal;
    Opt.rect = rect();
    style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &Opt, &P, this);
}

void TToolButton::mousePressEvent(QMouseEvent* Event)
{
    // An ignored press passes on to the parent, so the tool bar handles it as if it had hit bare
    // background.
    if (IsSeparatorStyle()) {
        Event->ignore();
        return;
    }
    QToolButton::mousePressEvent(Event);
}

void TToolButton::mouseReleaseEvent(QMouseEvent* Event)
{
    if (IsSeparatorStyle()) {
        Event->ignore();
        return;
    }
    QToolButton::mouseReleaseEvent(Event);
}

QSize TToolButton::sizeHint() const
{
    QSize S = QToolButton::sizeHint();
    if (IsSeparatorStyle())
        S.setWidth(SeparatorWidth);
    return S;
}

int32_t ToolButtonCount(const QToolBar* ToolBar)
{
    return int32_t(Buttons(ToolBar).size());
}

TToolButton* ToolButtonAt(const QToolBar* ToolBar, int32_t Index)
{
    // The list is built anew on each call, so an index holds only until the tool bar's actions
    // change.
    const QList<TToolButton*> L = Buttons(ToolBar);
    return Index >= 0 && Index < L.size() ? L[Index] : nullptr;
}
