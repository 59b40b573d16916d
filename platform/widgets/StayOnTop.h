#pragma once

// A window that stays on top of the program's other windows gives way to a modal dialog: while
// a dialog (or message box) blocks it, it is an ordinary window and the dialog shows above it;
// once the dialog closes it stays on top again, as it was.
//
//     auto* tools = new QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint);
//     GiveWayToModalDialogs(tools);

class QWidget;

void GiveWayToModalDialogs(QWidget* Window);
