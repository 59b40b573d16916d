#pragma once

// The tool button of the program's tool bars: a QToolButton with the styles the tool bars are
// laid out with (plain, check, drop-down, and the 10-pixel blank separator and etched divider),
// grouping of neighbouring check buttons (one of a group down at a time) and a switch for its
// hint. Tool bars list their buttons in the order of the tool bar's actions.

#include <QToolButton>
#include <cstdint>

class QAction;
class QToolBar;

enum TToolButtonStyle : int { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit TToolButton(QToolBar* ToolBar);

    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle Value);
    // Neighbouring grouped check buttons: pressing one releases the others.
    bool Grouped() const { return FGrouped; }
    void SetGrouped(bool Value) { FGrouped = Value; }
    // Whether the down button of a group comes up when pressed again.
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    // Binds the button to Action (its caption, picture, check state and hint); null unbinds.
    void SetAction(QAction* Action);
    QAction* Action() const { return defaultAction(); }

    bool IsSeparatorStyle() const { return FStyle == tbsSeparator || FStyle == tbsDivider; }
    // Down (checked), through the bound action when it is checkable.
    void SetDown(bool Value);

protected:
    bool event(QEvent* Event) override;
    void nextCheckState() override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    QSize sizeHint() const override;

private:
    void ReleaseGroupPeers();

    TToolButtonStyle FStyle = tbsButton;
    bool FGrouped = false;
    bool FAllowAllUp = false;
    bool FShowHint = false;
};

// The TToolButtons of a tool bar, in order.
int32_t ToolButtonCount(const QToolBar* ToolBar);
TToolButton* ToolButtonAt(const QToolBar* ToolBar, int32_t Index);
