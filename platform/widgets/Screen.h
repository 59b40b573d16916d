#pragma once

// The screen as the program sees it: its size, the one screen cursor that shows over every
// window of the program while long work runs, and the numbered cursors the program installs
// (the map cursors 1 to 15) with the cursor resources they are loaded from.

#include <cstdint>
#include <string>

class QCursor;
class QWidget;

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = crSizeAll;

// The size of the primary screen in pixels (640 x 480 when there is no screen).
int32_t ScreenWidth();
int32_t ScreenHeight();
// Moves Window to the middle of the screen it is on (the primary one before it is shown).
void CentreOnScreen(QWidget& Window);
// Sizes a window about to be shown to its layout and moves it, frame included, to the middle
// of the window that owns it (of the screen without one), kept on that window's screen. A
// window not shown yet has no frame: the owner's frame stands in for it.
void CentreOnOwner(QWidget& Window);

// The screen cursor: crDefault lets every window show its own cursor, any other value shows
// that cursor over the whole program.
TCursor GetScreenCursor();
void SetScreenCursor(TCursor Cursor);

// The Qt cursor for a cursor value: the standard shapes for the negative values, the installed
// cursor for a positive number (the arrow when none is installed).
QCursor CursorShape(TCursor Cursor);
// Installs a cursor under a positive number (the screen's cursor table).
void SetScreenCursorShape(TCursor Index, const QCursor& Shape);
bool HasScreenCursorShape(TCursor Index);
void RemoveScreenCursorShape(TCursor Index);

// Cursor resources of the program by name; a name that was never registered is not found.
void RegisterCursorResource(const std::string& Name, const QCursor& Shape);
bool LoadCursorResource(const std::string& Name, QCursor& Shape);
