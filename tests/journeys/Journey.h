#pragma once

// The driver of the journeys: the real program, started as a user starts it, driven through the
// X server as a user drives it.
//
// A Journey copies the built program folder (the binary, hard-linked where it can be, and the
// compiled sample data) into a temporary folder beside the build, gives it a temporary home
// (HOME and XDG_CONFIG_HOME, so the registry files are <Home>/.config/Padrel/<root>.ini) and
// starts it there. It finds the program's windows by their titles (_NET_CLIENT_LIST and
// _NET_WM_NAME of the windows whose _NET_WM_PID is the program's), sends real keys and mouse
// events through XTEST, reads pixels from the screen and the clipboard, and ends the program
// through its own close (WM_DELETE_WINDOW to the main window). Every wait polls observable state
// with a bound; none sleeps a fixed time.
//
//     Journey j("J01FirstStart");
//     ASSERT_TRUE(j.Start());
//     JWindow main = j.WaitForMainWindow();
//     j.Shot("main-window");
//     j.Key("Ctrl+G");
//     ...
//     EXPECT_EQ(j.Close(), 0);
//
// Needs a display managed by a window manager (tests/support/UnderOpenbox.sh); a journey test
// starts with JOURNEY_NEEDS_SCREEN(), which skips it with the reason where there is none.
//
// Screenshots of every step go to <build>/journeys/<name>/NN-<step>.png; the folder is emptied
// when the journey starts.

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A top-level window of the program as the screen shows it.
struct JWindow {
    unsigned long Id = 0;
    std::string Title;
    // The client area (without the window manager's frame) in screen coordinates.
    QRect Rect;
    // The client area with the window manager's frame round it (_NET_FRAME_EXTENTS); the client
    // area while the window has no frame.
    QRect Frame;
    explicit operator bool() const { return Id != 0; }
};

class Journey {
public:
    // Name names the screenshot folder; the program folder is copied at once.
    explicit Journey(std::string Name);
    // Kills the program if it still runs and removes the temporary folders.
    ~Journey();
    Journey(const Journey&) = delete;
    Journey& operator=(const Journey&) = delete;

    // Why journeys cannot run here (no display, no XTEST, no built program); empty when they can.
    static std::string Unavailable();

    // The copied program folder (ends in '/'), the temporary home and their files.
    std::string Folder() const { return FFolder; }
    std::string Home() const { return FHome; }
    std::string File(const std::string& Name) const { return FFolder + Name; }
    // The registry file of a root key, e.g. "HKEY_CURRENT_USER".
    std::string RegistryFile(const std::string& Root = "HKEY_CURRENT_USER") const;
    // A file's bytes; empty when it cannot be read.
    static QByteArray ReadFile(const std::string& Path);
    static bool WriteFile(const std::string& Path, const QByteArray& Bytes);

    // Starts the program in its folder with the temporary home; false when it does not start.
    bool Start(const QStringList& Arguments = {});
    bool Running() const;
    // The main window ("Padrel <version>") once it is shown, the splash gone (the window of the
    // splash type; a message box is titled "Padrel" too), its title no longer
    // reports a load in progress and its map has been drawn (the client area's pixels hold still);
    // an empty window after Ms.
    JWindow WaitForMainWindow(int Ms = 30000);
    // Start and WaitForMainWindow; the preferences of a first start are closed (Escape), as by
    // a user who only wants the map, and the map is drawn again. Empty when it did not come up.
    JWindow StartToMap(const QStringList& Arguments = {});
    // Asks the main window to close (WM_DELETE_WINDOW, as the window manager's close button
    // does) and waits for the program to end; answers its exit code, -1 when it did not end.
    int Close(int Ms = 20000);
    int WaitForExit(int Ms = 20000);
    // What the program wrote to its standard output and error so far.
    QString Output() const;

    // The program's top-level windows shown now, in the order of the client list; with
    // Stacking, from the bottom of the window manager's stack to its top.
    std::vector<JWindow> Windows(bool Stacking = false) const;
    // The program's pop-up windows shown now (menus, drop-down lists, hints: the windows the
    // window manager does not frame), and the first one to show and hold still; empty after Ms.
    std::vector<JWindow> Popups() const;
    JWindow WaitForPopup(int Ms = 5000);
    // The first shown window whose title contains Part (exactly Part when Exact); empty if none.
    // WaitForWindow answers it once its place holds; keys wait for WaitForActive.
    JWindow FindWindow(const std::string& Part, bool Exact = false) const;
    JWindow WaitForWindow(const std::string& Part, int Ms = 10000, bool Exact = false);
    bool WaitForNoWindow(const std::string& Part, int Ms = 10000, bool Exact = false);
    // The window again, with its title and place as they are now; empty when it is gone.
    JWindow Refresh(const JWindow& W) const;
    // Raises and focuses the window through the window manager; true once it is the active one.
    bool Activate(const JWindow& W, int Ms = 5000);
    JWindow ActiveWindow() const;
    // The part of the screen the window manager leaves to windows (_NET_WORKAREA of the current
    // desktop; the whole screen where it sets none).
    QRect WorkArea() const;
    // Asks the window manager to give the window's client area Size (within the window's own
    // limits) and answers the window once it has changed and holds still.
    JWindow Resize(const JWindow& W, QSize Size, int Ms = 5000);
    // Waits until a window whose title contains Part (exactly Part when Exact) is the active one
    // and holds still, so that keys reach it; empty after Ms.
    JWindow WaitForActive(const std::string& Part, int Ms = 10000, bool Exact = false);

    // Presses and releases keys as they are named: "F3", "Return", "Escape", "Tab", "a",
    // "Ctrl+G", "Ctrl+Shift+S", "Alt+F4" (X keysym names after the modifiers Ctrl, Shift, Alt).
    void Key(const std::string& Keys);
    // Types UTF-8 text into the focused window; a character the keyboard lacks ("ā") is put on a
    // spare key first, as xdotool does.
    void Type(const std::string& Text);
    // Mouse input at points relative to a window's client area; Button 1 left, 2 middle, 3 right.
    void MoveMouse(const JWindow& W, QPoint At);
    void Click(const JWindow& W, QPoint At, int Button = 1);
    void DoubleClick(const JWindow& W, QPoint At);
    void Drag(const JWindow& W, QPoint From, QPoint To, int Button = 1);
    // Waits until the X server has handed out everything sent so far.
    void Flush();

    // What the screen shows of a window's client area, or of the whole screen.
    QImage Grab(const JWindow& W) const;
    QImage GrabScreen() const;
    // Waits until a part of a window (its whole client area when Part is empty; window-relative)
    // shows the same pixels over several polls; false when it keeps changing for Ms.
    bool WaitForStill(const JWindow& W, QRect Part = {}, int Ms = 10000);
    // The clipboard's text and picture as another program would paste them.
    QString Clipboard() const;
    QImage ClipboardImage() const;
    // Empties the clipboard (the driver owns it then), so that a copy the program makes next
    // is told from what was there before.
    void ClearClipboard();
    // Polls Done every 50 ms (handling the driver's own events) until it answers true, at most Ms.
    static bool WaitUntil(const std::function<bool()>& Done, int Ms = 10000);

    // Saves the screen as <build>/journeys/<name>/NN-<Step>.png and answers the file.
    QString Shot(const std::string& Step);

private:
    struct TX;
    std::string FName, FRoot, FFolder, FHome, FShots;
    int FShotCount = 0;
    std::unique_ptr<TX> FX;
};

// Reading pictures: the number of distinct colours (a flat, undrawn window has one or two), the
// share of pixels that differ between two pictures of one size (1 when the sizes differ), and
// the windows shown, for a failure's message.
int DistinctColours(const QImage& Image);
double DifferingShare(const QImage& A, const QImage& B);
std::string WindowList(const Journey& J);

// Skips the test with the reason where no journey can run.
#define JOURNEY_NEEDS_SCREEN()                                                                     \
    do {                                                                                           \
        if (const std::string why = Journey::Unavailable(); !why.empty())                          \
            GTEST_SKIP() << why;                                                                   \
    } while (0)
