/*
 * Keeps the program's screen cursor and its cursor tables, reports the primary screen's size and
 * places windows. SetScreenCursor records the value and mirrors it onto Qt's override-cursor
 * stack, with the shape from CursorShape, which reads the installed shapes for positive numbers
 * and StandardShape for the rest. The cursor functions share the one TScreenState behind State();
 * the placement functions do not use it.
 */
#include "platform/widgets/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <map>

namespace {

struct TScreenState {
    TCursor Cursor = crDefault;
    // Whether this module holds one level of Qt's override-cursor stack.
    bool Overriding = false;
    // Shapes are found by number and Resources by name, and neither feeds the other: a loaded
    // resource shows under a number only once it is passed to SetScreenCursorShape.
    std::map<TCursor, QCursor> Shapes;
    std::map<std::string, QCursor> Resources;
};

TScreenState& State()
{
    // Built on the first call, so callers do not depend on the order in which static objects of
    // other files are initialised.
    static TScreenState state;
    return state;
}

Qt::CursorShape StandardShape(TCursor Cursor)
{
    switch (Cursor) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QScreen* PrimaryScreen()
{
    // Null without a GUI application too, which makes the size functions fall back to their fixed
    // values.
    return qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
}

} // namespace

int32_t ScreenWidth()
{
    QScreen* screen = PrimaryScreen();
    return screen ? screen->geometry().width() : 640;
}

int32_t ScreenHeight()
{
    QScreen* screen = PrimaryScreen();
    return screen ? screen->geometry().height() : 480;
}

TCursor GetScreenCursor()
{
    return State().Cursor;
}

void SetScreenCursor(TCursor Cursor)
{
    TScreenState& s = State();
    // Recorded before the check below, so GetScreenCursor returns the value even when no GUI
    // application can show it.
    s.Cursor = Cursor;
    if (!qGuiApp)
        return;
    if (Cursor == crDefault) {
        if (s.Overriding)
            QGuiApplication::restoreOverrideCursor();
        s.Overriding = false;
    } else if (s.Overriding) {
        // Replacing the top entry keeps this module at one stack level: crHourGlass, crDrag,
        // crDefault runs as set, change, restore. Other code that pushes an override cursor must
        // pop it before the next call here, or its entry is the one changed.
        QGuiApplication::changeOverrideCursor(CursorShape(Cursor));
    } else {
        QGuiApplication::setOverrideCursor(CursorShape(Cursor));
        s.Overriding = true;
    }
}

QCursor CursorShape(TCursor Cursor)
{
    if (Cursor > 0) {
        auto it = State().Shapes.find(Cursor);
        return it != State().Shapes.end() ? it->second : QCursor(Qt::ArrowCursor);
    }
    return QCursor(StandardShape(Cursor));
}

void SetScreenCursorShape(TCursor Index, const QCursor& Shape)
{
    // CursorShape looks up positive numbers only, so others are ignored. An override already
    // showing keeps its old shape until SetScreenCursor is called again.
    if (Index > 0)
        State().Shapes[Index] = Shape;
}

bool HasScreenCursorShape(TCursor Index)
{
    return State().Shapes.count(Index) != 0;
}

void RemoveScreenCursorShape(TCursor Index)
{
    State().Shapes.erase(Index);
}

void RegisterCursorResource(const std::string& Name, const QCursor& Shape)
{
    State().Resources[Name] = Shape;
}

bool LoadCursorResource(const std::string& Name, QCursor& Shape)
{
    auto it = State().Resources.find(Name);
    if (it == State().Resources.end())
        return false;
    Shape = it->second;
    return true;
}

void CentreOnOwner(QWidget& Window)
{
    // Comes first because the centring below works with the final size.
    Window.adjustSize();
    const QWidget* owner = Window.parentWidget() ? Window.parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) {
        CentreOnScreen(Window);
        return;
    }
    const QRect ownerFrame = owner->frameGeometry();
    // With an owner of 800 x 600 inside a frame of 816 x 639 the extra is 16 x 39, so a hidden
    // window of 400 x 300 counts as 416 x 339.
    const QSize frameExtra = Window.isVisible() ? Window.frameGeometry().size() - Window.size()
                                                : ownerFrame.size() - owner->size();
    const QSize frame = Window.size() + frameExtra;
    QPoint topLeft(ownerFrame.x() + (ownerFrame.width() - frame.width()) / 2,
                   ownerFrame.y() + (ownerFrame.height() - frame.height()) / 2);
    if (const QScreen* screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        // right() is the last pixel inside, hence the + 1: an area 1920 wide from 0 and a frame of
        // 416 allow x up to 1504. The max keeps the upper bound from dropping below the lower one,
        // which std::clamp forbids; a window wider than the area starts at its left edge.
        topLeft.setX(std::clamp(topLeft.x(), area.left(),
                                std::max(area.left(), area.right() + 1 - frame.width())));
        topLeft.setY(std::clamp(topLeft.y(), area.top(),
                                std::max(area.top(), area.bottom() + 1 - frame.height())));
    }
    Window.move(topLeft);
}

void CentreOnScreen(QWidget& Window)
{
    const QScreen* screen = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
    if (screen)
        Window.move(screen->availableGeometry().center() - Window.rect().center());
}
