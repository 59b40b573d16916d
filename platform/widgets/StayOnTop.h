#pragma once

// A window that stays on top of the program's other windows gives way to a modal dialog: while
// a dialog (or message box) blocks it, it is an ordinary window and the dialog shows above it;
// once the dialog closes it stays on top again, as it was.
//
//     auto* tools = new QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint);
//     GiveWayToModalDialogs(tools);

class QWidget;

void GiveWayToModalDialogs(QWidget* Window);

// Shows a tool window as a modal window over whatever is open (a modal dialog included) and
// waits until the user hides it; then it is an ordinary tool window again. For a window that a
// modal dialog opens for an edit, which would otherwise take no input while the dialog is open.
// A window about to be shown by other code is best made modal first (setWindowModality): shown
// modal already, it is not hidden and shown again.
void ShowModalUntilHidden(QWidget* Window);
