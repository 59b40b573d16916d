#pragma once

// Every window opens whole on its screen: its frame (title bar included) inside the part of the
// screen left to windows, so that its title bar and buttons can be reached. A window is kept
// where it was placed (by its design, a saved place or the window manager) while it lies
// inside; one that does not is moved inside, and one larger than the screen is shrunk, its
// content put in a scroll area below which the button row (OK, Cancel, Close) stays in sight.
//
// The application object fits each window as it is shown, and again once the window manager
// has framed it (only then is the frame's size known for the first window):
//
//     FitWindowsWhenShown(true);          // TApplication does it on a screen a person sees
//     FitOnScreen(*this);                 // after a form has moved itself while shown

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The client area for a window now at Client, with the frame Frame round it, on Area: Client
// itself when the framed window lies inside Area; otherwise moved (and shrunk where larger,
// down to Least at most) so that as much of it as possible lies inside, the frame's top-left
// first.
QRect FitClientRect(const QRect& Client, const QMargins& Frame, const QRect& Area,
                    const QSize& Least = QSize(0, 0));

// Fits a shown top-level window on the screen it lies on most, as described above. Windows the
// window manager does not frame as windows (menus, hints) and maximised or full-screen ones are
// left as they are.
void FitOnScreen(QWidget& Window);

// Whether the window's content was put in a scroll area to fit it on the screen.
bool FittedWithScrollBars(const QWidget& Window);

// Fits every window of the program as it is shown (On), or no longer (Off).
void FitWindowsWhenShown(bool On);
