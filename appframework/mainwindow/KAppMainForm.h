#pragma once

// The base of an application's main window. Subclasses answer bit sets that say which bars,
// menus and options the frame has; the window creates the application control, shows the splash
// while the application starts, calls the control's hooks in their fixed order, keeps its
// placement and bar visibility in the registry and routes progress reports to the splash or the
// status bar.
//
// Construction hooks are virtual, so the creator calls AfterConstruction once the object is
// complete (KCreateMainForm does both).
//
// The window writes its settings at the close only once RestoreDefaults read them: a start that
// raised before holds the window's defaults, not the user's. What it writes is what it read, or
// what the user did since: a window manager carries out a maximise in its own time (reporting
// the window normal meanwhile), so a window asked to show maximised counts as maximised until
// the window manager has done so; and a start that raised before the second phase never showed
// the window maximised as stored, so the stored state is kept, with the normal place the user
// moved the window to.

#include "appframework/control/KAppControlHooks.h"

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class TCoolBar;
class TKAbsSplashForm;
class TKStatusBar;
class TActionList;
class TRegistry;

using TKAppMainComponents = uint32_t; // 1 main menu, 2 tool bar, 4 status bar, 8 tray icon
using TKAppMainTopMenus = uint32_t;   // 1 File, 2 Edit, 4 View, 8 Tools, 16 Help
using TKAppMainMenuItems = uint32_t;  // 1 Exit, 2 Toolbar, 4 Status bar, 8 Customize, 32 About
using TKAppMainOptions = uint32_t;

constexpr TKAppMainOptions moCoolBar = 0x001;
constexpr TKAppMainOptions moCustomToolbars = 0x002;
constexpr TKAppMainOptions moKeepSize = 0x004;
constexpr TKAppMainOptions moKeepPosition = 0x008;
constexpr TKAppMainOptions moHideToTray = 0x010;
constexpr TKAppMainOptions moIdleHook = 0x200;
constexpr TKAppMainOptions moRecentFiles = 0x400;

// The message the first show posts to the window to start the second phase.
constexpr int32_t WM_AFTERFORMSHOWN = 0x8190;

class TKAbsSplashForm : public QWidget {
public:
    explicit TKAbsSplashForm(QWidget* Parent = nullptr);
    virtual std::string ReservedText1() { return {}; }
    virtual int32_t ReservedNumber() { return 0; }
    virtual std::string ReservedText2() { return {}; }
    virtual void SetEdition(const std::string& Text) = 0;
    virtual void SetBuild(int32_t Number) = 0;
    virtual void SetVersion(const std::string& Text) = 0;
    // "#" as title or message keeps the text shown, -1 keeps the percentage.
    virtual void ShowStatus(void* Sender, const std::string& Title, const std::string& Message,
                            int32_t Percent) = 0;
};

using TKAppControlFactory = std::function<std::unique_ptr<TKAppControlHooks>()>;
using TKSplashFactory = std::function<TKAbsSplashForm*()>;

class TKAppMainForm : public QMainWindow {
public:
    explicit TKAppMainForm(QWidget* Owner = nullptr);
    ~TKAppMainForm() override;

    // Creates the control and the splash and takes the progress reports. Descendants that wire
    // their own widgets to the control call the inherited one first.
    virtual void AfterConstruction();

    virtual TKAppMainComponents GetFormComponents() { return 7; }
    virtual TKAppMainTopMenus GetTopMenus() { return 23; }
    virtual TKAppMainMenuItems GetMenuItems() { return 39; }
    virtual TKAppMainOptions GetFormOptions() { return 524; }
    virtual TKAppControlFactory GetAppControlClass();
    virtual TKSplashFactory GetSplashFormClass() { return {}; }
    virtual void ReadDefaults(TRegistry& Registry);
    // Opens the Defaults key and calls ReadDefaults.
    void RestoreDefaults();
    virtual void WriteDefaults(TRegistry& Registry);
    // Opens the Defaults key and calls WriteDefaults, once RestoreDefaults read them.
    void SaveDefaults();
    virtual void BeforeFirstShow() {}
    virtual void RegisterStandardActions();
    virtual void BuildMenus();
    virtual void BuildUserInterface();
    virtual void FinishUserInterface();
    virtual void InitUserInterface();
    virtual void BeforeInitUserInterface() {}
    // Free is true when the window really closes.
    virtual void BeforeAppShutdown(bool& Free);
    virtual void BeforeFormDestroy() {}
    virtual void AppIdle();
    virtual void OpenRecentFile(const std::string&) {}
    virtual int32_t ReservedQuery() { return 0; }
    virtual void ConfigChanged(void*) {}
    // The action list of the window's own actions; null here.
    virtual TActionList* GetActionList() { return nullptr; }
    virtual double GetSplashTime() { return 3.0; }
    virtual void CustomizeToolbarClick() {}
    // The process gate's three reports come here; a subclass shows them its way.
    // Status: to the splash while it exists, else to the status bar.
    virtual void ShowProcessStatus(void* Sender, const std::string& Title,
                                   const std::string& Message, int32_t Percent);
    // A numbered message: the status bar's percentage only.
    virtual void ShowProcessMessage(void* Sender, int32_t MessageId, int32_t Param,
                                    int32_t Percent);
    // The status bar's percentage.
    virtual void ShowProcessProgress(void* Sender, int32_t Percent);

    // Closing may be refused by this handler (set Free to false).
    std::function<void(bool& Free)> OnClose;

    TKAppControlHooks* AppControl() const { return FAppControl.get(); }
    bool FirstShown() const { return FFirstShown; }
    bool StartMaximised() const { return FStartMaximised; }
    // Set once the window shows normal where its placement was read to be, framed by the
    // window manager: a move from there is the user's.
    bool PlacementSettled() const { return FPlacementSettled; }
    TKAbsSplashForm* SplashForm() const { return FSplashForm; }
    TCoolBar* CoolBar() const { return FCoolBar; }
    QToolBar* ToolBar() const { return FToolBar; }
    QToolBar* MenuBarTool() const { return FMenuBar; }
    TKStatusBar* StatusBar() const { return FStatusBar; }
    QMenuBar* MainMenu() const { return FMainMenu; }
    QMenu* FileMenu() const { return FFileMenu; }
    QMenu* RecentMenu() const { return FRecentMenu; }
    QMenu* ViewMenu() const { return FViewMenu; }
    QMenu* ToolsMenu() const { return FToolsMenu; }
    QMenu* HelpMenu() const { return FHelpMenu; }
    QAction* ToolbarItem() const { return FToolbarItem; }
    QAction* StatusBarItem() const { return FStatusBarItem; }
    QSystemTrayIcon* TrayIcon() const { return FTrayIcon; }
    QMenu* TrayMenu() const { return FTrayMenu; }

    // Menu handlers.
    void FileMenuClick();
    void RecentFileClick(int32_t Tag);
    void ViewMenuClick();
    void TrayExitClick() { close(); }
    void TrayOpenClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool event(QEvent* Event) override;
    // The window system's reports of the window's state, as they come.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

protected:
    // The least size the window takes: its minimum size or, larger, what its layout needs.
    QSize LeastSize() const;
    // A client area moved and cut to lie on the screen it is most on (the primary one when
    // none), inside the window manager's frame when that is known, and at least LeastSize.
    QRect FitPlacement(const QRect& Client) const;
    // FitPlacement again once the window manager has framed the shown window.
    void FitOnceFramed();
    // Runs Action once the splash has gone (at once when none shows), so that a dialog opened
    // at the start is not drawn under it.
    void AfterSplash(std::function<void()> Action);

private:
    void FirstShow();
    void StartFirstPhase();
    void AfterFormShown();
    // The start is over: a close asked for while it ran is carried out now, as asked.
    void EndStart();
    void BuildRecentMenu();
    QMenu* AddTopMenu(const char* Caption);

    std::unique_ptr<TKAppControlHooks> FAppControl;
    bool FFirstShown = false;
    // From the first show until the second phase has opened the data. The start lets events
    // run while it loads the documents, so a close can be asked for in the middle of it; the
    // close waits for the end of the start (FCloseAsked) instead of saving and freeing the
    // documents under the load.
    bool FStarting = false;
    bool FCloseAsked = false;
    bool FStartMaximised = true;
    // Set once RestoreDefaults ran ReadDefaults to its end.
    bool FDefaultsRead = false;
    // Set once InitUserInterface showed the window as stored (maximised or placed).
    bool FPlacementShown = false;
    // The window was asked to show maximised and the window system has not yet reported it so.
    bool FMaximiseAwaited = false;
    // The window system reported a state the window was not asked for: the user's.
    bool FStateByUser = false;
    // The client area the stored placement asked for, put back once the window is framed.
    QRect FWantedPlacement;
    // Set once FitOnceFramed placed the window: where it put it, to tell the user's moves.
    bool FPlacementSettled = false;
    QRect FSettledPlacement;
    TKAbsSplashForm* FSplashForm = nullptr;
    QTimer* FSplashTimer = nullptr;
    std::vector<std::function<void()>> FAfterSplash;
    TCoolBar* FCoolBar = nullptr;
    QToolBar* FToolBar = nullptr;
    QToolBar* FMenuBar = nullptr;
    TKStatusBar* FStatusBar = nullptr;
    QMenuBar* FMainMenu = nullptr;
    QMenu* FFileMenu = nullptr;
    QMenu* FRecentMenu = nullptr;
    QAction* FRecentItem = nullptr;
    QAction* FRecentSeparator = nullptr;
    QMenu* FViewMenu = nullptr;
    QMenu* FEditMenu = nullptr;
    QMenu* FToolsMenu = nullptr;
    QMenu* FHelpMenu = nullptr;
    QAction* FToolbarItem = nullptr;
    QAction* FStatusBarItem = nullptr;
    QAction* FCustomizeToolbarItem = nullptr;
    QMenu* FTrayMenu = nullptr;
    QSystemTrayIcon* FTrayIcon = nullptr;
    QMetaObject::Connection FIdleConnection;
    // While an idle pass runs (with the box of its error): the box's own loop starts none.
    bool FInIdle = false;
};

template <class T, class... A> T* KCreateMainForm(A&&... Args)
{
    T* form = new T(std::forward<A>(Args)...);
    form->AfterConstruction();
    return form;
}
