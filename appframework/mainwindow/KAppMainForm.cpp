#include "appframework/mainwindow/KAppMainForm.h"

#include "appframework/control/KAppControl.h"

#include "appframework/documents/CommaText_p.h"
#include "appframework/mainwindow/ControlUtils.h"
#include "appframework/control/KActionControler.h"
#include "appframework/control/KProcessGate.h"
#include "appframework/mainwindow/KStatusBar.h"
#include "appframework/documents/RegistryHelpers.h"
#include "itemframework/menus/KCMenus.h"
#include "itemframework/text/KCStrings.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/CoolBar.h"
#include "platform/core/QtText.h"
#include "platform/system/Registry.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/WindowFit.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// A message posted to the window, as the platform's message queue carries it.
class TKMessageEvent : public QEvent {
public:
    static QEvent::Type EventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    TKMessageEvent(int32_t AMsg, intptr_t AWParam) : QEvent(EventType()), Msg(AMsg), WParam(AWParam)
    {
    }
    int32_t Msg;
    intptr_t WParam;
};

TKProcessGate* Gate()
{
    return TKProcessGate::Instance();
}

void GateStatus(const std::string& Text)
{
    Gate()->Progress(-1, Text, false, -1);
}

} // namespace

TKAbsSplashForm::TKAbsSplashForm(QWidget* Parent)
    : QWidget(Parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
}

TKAppMainForm::TKAppMainForm(QWidget* Owner) : QMainWindow(Owner)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

TKAppControlFactory TKAppMainForm::GetAppControlClass()
{
    return [] {
        return std::unique_ptr<TKAppControlHooks>(TKAppControl::AccessInstanceOf<TKAppControl>(1));
    };
}

void TKAppMainForm::AfterConstruction()
{
    Gate()->Start("Initializing...", false, false, crAppStart);
    if (TKAppControlFactory factory = GetAppControlClass()) {
        FAppControl = factory();
        FAppControl->SetMainForm(this);
        FAppControl->SetOnConfigChanged([this](void* Sender) { ConfigChanged(Sender); });
    }
    if (TKSplashFactory splash = GetSplashFormClass()) {
        FSplashForm = splash();
        if (FAppControl) {
            FSplashForm->SetBuild(FAppControl->GetBuildNumber());
            FSplashForm->SetVersion(FAppControl->GetVersionText());
            FSplashForm->SetEdition(FAppControl->GetEdition());
        }
        FSplashForm->show();
        FSplashForm->repaint();
    }
    Gate()->SetOnStatus(
        [this](void* Sender, const std::string& Title, const std::string& Message,
               int32_t Percent) { ShowProcessStatus(Sender, Title, Message, Percent); });
    Gate()->SetOnMessage([this](void* Sender, int32_t MessageId, int32_t Param, int32_t Percent) {
        ShowProcessMessage(Sender, MessageId, Param, Percent);
    });
    Gate()->SetOnProgress(
        [this](void* Sender, int32_t Percent) { ShowProcessProgress(Sender, Percent); });
}

TKAppMainForm::~TKAppMainForm()
{
    BeforeFormDestroy();
    if (FIdleConnection)
        disconnect(FIdleConnection);
    Gate()->SetOnStatus({});
    Gate()->SetOnMessage({});
    Gate()->SetOnProgress({});
    delete FSplashTimer;
    delete FSplashForm;
    // Bars inside the cool bar go with it, so no band is left holding a freed bar.
    if (FCoolBar) {
        delete FCoolBar;
        FToolBar = nullptr;
        FMenuBar = nullptr;
    }
    delete FToolBar;
    delete FMenuBar;
    delete FStatusBar;
    delete FTrayIcon;
    delete FTrayMenu;
    if (FAppControl)
        FAppControl->FreeOwnedObjects();
    FAppControl.reset();
}

void TKAppMainForm::ShowProcessStatus(void* Sender, const std::string& Title,
                                      const std::string& Message, int32_t Percent)
{
    if (FSplashForm)
        FSplashForm->ShowStatus(Sender, Title, Message, Percent);
    else if (FStatusBar)
        FStatusBar->ShowStatus(Sender, Title, Message, Percent);
}

void TKAppMainForm::ShowProcessMessage(void* Sender, int32_t, int32_t, int32_t Percent)
{
    if (FStatusBar)
        FStatusBar->ShowStatus(Sender, "#", "#", Percent);
}

void TKAppMainForm::ShowProcessProgress(void* Sender, int32_t Percent)
{
    if (FStatusBar)
        FStatusBar->ShowStatus(Sender, "#", "#", Percent);
}

void TKAppMainForm::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    if (FFirstShown)
        return;
    if (QWindow* handle = windowHandle())
        handle->installEventFilter(this);
    struct TSetShown {
        bool& Flag;
        ~TSetShown() { Flag = true; }
    } setShown{FFirstShown};
    FirstShow();
}

void TKAppMainForm::FirstShow()
{
    FStarting = true;
    try {
        StartFirstPhase();
    } catch (...) {
        // No second phase follows to end the start.
        EndStart();
        throw;
    }
}

void TKAppMainForm::StartFirstPhase()
{
    if (FAppControl) {
        BeforeFirstShow();
        setWindowTitle(ToQString(FAppControl->GetTitle()));
    }
    RegisterStandardActions();
    BuildUserInterface();
    RestoreDefaults();
    if (FAppControl)
        FAppControl->BeforeStart();
    FinishUserInterface();
    if (FAppControl)
        FAppControl->Start();
    QCoreApplication::postEvent(this, new TKMessageEvent(WM_AFTERFORMSHOWN, 1));
}

bool TKAppMainForm::event(QEvent* Event)
{
    if (Event->type() == TKMessageEvent::EventType()) {
        if (static_cast<TKMessageEvent*>(Event)->Msg == WM_AFTERFORMSHOWN)
            AfterFormShown();
        return true;
    }
    if (Event->type() == QEvent::StatusTip && FStatusBar) {
        FStatusBar->ShowLongHint(FromQString(static_cast<QStatusTipEvent*>(Event)->tip()));
        return true;
    }
    return QMainWindow::event(Event);
}

void TKAppMainForm::AfterFormShown()
{
    struct TFinish {
        TKAppMainForm* Form;
        ~TFinish()
        {
            Gate()->Finish(-1, false);
            TKAppMainForm* form = Form;
            // The dispatcher calls this outside event delivery, where nothing else catches.
            if (form->GetFormOptions() & moIdleHook)
                form->FIdleConnection = QObject::connect(
                    QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                    form, [form] {
                        if (form->FInIdle)
                            return;
                        form->FInIdle = true;
                        const QPointer<TKAppMainForm> still(form);
                        RunGuarded([form] { form->AppIdle(); });
                        if (still)
                            form->FInIdle = false;
                    });
            form->EndStart();
        }
    } finish{this};
    BeforeInitUserInterface();
    InitUserInterface();
}

void TKAppMainForm::InitUserInterface()
{
    GateStatus("Initializing User Interface...");
    if (FStartMaximised)
        showMaximized();
    else
        FitOnceFramed();
    FPlacementShown = true;
    repaint();
    if (FSplashForm) {
        FSplashForm->ShowStatus(this, "", "", 0);
        if (!FSplashTimer) {
            FSplashTimer = new QTimer(this);
            FSplashTimer->setSingleShot(true);
            connect(FSplashTimer, &QTimer::timeout, this, [this] {
                FSplashTimer->stop();
                delete FSplashForm;
                FSplashForm = nullptr;
                std::vector<std::function<void()>> waiting;
                waiting.swap(FAfterSplash);
                for (auto& action : waiting)
                    action();
            });
        }
        FSplashTimer->start(int(std::nearbyint(GetSplashTime() * 1000)));
    }
    if (FAppControl)
        FAppControl->DelayedStart();
}

void TKAppMainForm::EndStart()
{
    FStarting = false;
    // Stopped before it showed the window as stored: it shows where it was read to be, in the
    // window manager's frame, and a move from there is the user's.
    if (!FPlacementShown && FDefaultsRead && isVisible() && !isMaximized())
        FitOnceFramed();
    if (!std::exchange(FCloseAsked, false))
        return;
    // Queued, so that the start's own last steps and what they queued come first, as for a
    // close asked for now.
    QTimer::singleShot(0, this, [this] { close(); });
}

void TKAppMainForm::AfterSplash(std::function<void()> Action)
{
    if (FSplashForm && FSplashTimer && FSplashTimer->isActive())
        FAfterSplash.push_back(std::move(Action));
    else
        Action();
}

void TKAppMainForm::AppIdle()
{
    if (FAppControl)
        FAppControl->Idle();
}

void TKAppMainForm::closeEvent(QCloseEvent* Event)
{
    // The event comes accepted: it is accepted again only once every close step has run, so a
    // step that fails leaves the window open with the user's data, and the error is said.
    Event->ignore();
    // Asked for while the start loads the documents, which lets events run: a shutdown now
    // would write the counter and the documents before they were read and free the document
    // being loaded. The close waits for the end of the start; one asked for again meanwhile
    // is the same close.
    if (FStarting) {
        FCloseAsked = true;
        return;
    }
    bool free = true;
    const bool ran = RunGuarded([&] {
        GateStatus("Preparing to close Application...");
        struct TFinish {
            ~TFinish() { Gate()->Finish(-1, true); }
        } finish;
        if (OnClose)
            OnClose(free);
        BeforeAppShutdown(free);
        // The control may keep the window open: its data could not be saved and the user
        // chose to go back to it.
        if (free && FAppControl && !FAppControl->Shutdown())
            free = false;
    });
    if (ran && free) {
        Event->accept();
        return;
    }
    if (FTrayIcon)
        FTrayIcon->show();
}

void TKAppMainForm::BeforeAppShutdown(bool& Free)
{
    if (!Free)
        return;
    // The window's own settings: a failure is said, and the data is still closed and saved.
    RunGuarded([this] { SaveDefaults(); });
    if (FTrayIcon)
        FTrayIcon->hide();
}

bool TKAppMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // A report of the window system, which the widget takes on after this. A window manager
    // may report the window normal before it carries out a maximise asked for.
    if (Event->type() == QEvent::WindowStateChange && Event->spontaneous() &&
        Watched == windowHandle()) {
        const bool reported = windowHandle()->windowStates() & Qt::WindowMaximized;
        if (FMaximiseAwaited)
            FMaximiseAwaited = !reported;
        else if (reported != isMaximized())
            FStateByUser = true;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TKAppMainForm::changeEvent(QEvent* Event)
{
    QMainWindow::changeEvent(Event);
    // Asked for by the program (the window system's reports come spontaneous).
    if (Event->type() == QEvent::WindowStateChange && !Event->spontaneous())
        FMaximiseAwaited = isMaximized() && !isMinimized();
    if (Event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
        FTrayIcon && (GetFormOptions() & moHideToTray))
        QTimer::singleShot(0, this, [this] { hide(); });
}

void TKAppMainForm::TrayOpenClick()
{
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

// ---- building

void TKAppMainForm::RegisterStandardActions()
{
    if (!FAppControl || !FAppControl->GetActionControler())
        return;
    TKActionControler* ac = FAppControl->GetActionControler();
    TKAppControlHooks* control = FAppControl.get();
    const uint16_t commands = control->GetFileCommands();
    struct TStd {
        uint16_t Bit;
        const char* Name;
        const char* Caption;
        const char* Keys;
        int32_t Image;
    };
    static const TStd standard[] = {{1, "APPOPEN", "Open", "Ctrl+O", 0},
                                    {2, "APPSAVE", "Save", "Ctrl+S", 2},
                                    {4, "APPSAVEAS", "Save As", "Ctrl+Alt+S", -1},
                                    {8, "APPNEW", "New", "Ctrl+N", 5}};
    for (const TStd& s : standard) {
        if (!(commands & s.Bit))
            continue;
        TActionEvent execute;
        TActionEvent update;
        switch (s.Bit) {
        case 1:
            execute = [control](QObject* S) { control->OpenFile(S); };
            break;
        case 2:
            execute = [control](QObject* S) { control->SaveFile(S); };
            update = [control](QObject* S) { control->UpdateSaveAction(static_cast<TAction*>(S)); };
            break;
        case 4:
            execute = [control](QObject* S) { control->SaveFileAs(S); };
            break;
        default:
            execute = [control](QObject* S) { control->NewFile(S); };
            break;
        }
        ac->AddNewAction(QKeySequence(s.Keys), s.Name, "", "", s.Caption, s.Image, 0, true,
                         s.Caption, update, execute);
    }
}

void TKAppMainForm::BuildUserInterface()
{
    GateStatus("Preparing User Interface...");
    const TKAppMainComponents components = GetFormComponents();
    const TKAppMainOptions options = GetFormOptions();
    if (options & moCoolBar) {
        FCoolBar = new TCoolBar(this);
        setMenuWidget(FCoolBar);
    }
    if (components & 2) {
        FToolBar = new QToolBar(this);
        FToolBar->setObjectName("ToolBar");
        // The window's bar menu lists each bar by its caption.
        FToolBar->setWindowTitle(QStringLiteral("Toolbar"));
        FToolBar->setMovable(false);
    }
    if (components & 4) {
        FStatusBar = new TKStatusBar(this);
        setStatusBar(FStatusBar);
    }
    if (components & 1) {
        FMainMenu = new QMenuBar(nullptr);
        BuildMenus();
        if (FCoolBar) {
            FMenuBar = new QToolBar(FCoolBar);
            FMenuBar->setWindowTitle(QStringLiteral("Menu"));
            FMenuBar->setMovable(false);
            FMenuBar->addWidget(FMainMenu);
            FCoolBar->AddBand(FMenuBar);
        } else {
            setMenuBar(FMainMenu);
        }
    }
    if (FToolBar) {
        if (FCoolBar)
            FCoolBar->AddBand(FToolBar);
        else
            addToolBar(FToolBar);
        if (FAppControl && FAppControl->GetActionImages())
            FToolBar->setProperty("Images", true);
    }
    if ((components & 8) && QSystemTrayIcon::isSystemTrayAvailable()) {
        FTrayMenu = new QMenu(nullptr);
        FTrayMenu->addAction("Exit", this, [this] { TrayExitClick(); });
        FTrayMenu->addAction("Open", this, [this] { TrayOpenClick(); });
        FTrayIcon = new QSystemTrayIcon(windowIcon(), nullptr);
        FTrayIcon->setContextMenu(FTrayMenu);
        const std::string tip =
            FAppControl ? FAppControl->GetAppName() : FromQString(windowTitle());
        FTrayIcon->setToolTip(ToQString(tip.substr(0, 63)));
        connect(FTrayIcon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason Reason) {
                    if (!isVisible() && Reason == QSystemTrayIcon::DoubleClick)
                        TrayOpenClick();
                });
        FTrayIcon->show();
    }
}

QMenu* TKAppMainForm::AddTopMenu(const char* Caption)
{
    return FMainMenu->addMenu(Caption);
}

void TKAppMainForm::BuildMenus()
{
    GateStatus("Building Menus...");
    if (!FMainMenu)
        return;
    const TKAppMainTopMenus top = GetTopMenus();
    const TKAppMainMenuItems items = GetMenuItems();
    const TKAppMainOptions options = GetFormOptions();
    if (top & 1) {
        FFileMenu = AddTopMenu("&File");
        connect(FFileMenu, &QMenu::aboutToShow, this, [this] { FileMenuClick(); });
        if (options & moRecentFiles) {
            FRecentMenu = new QMenu("&Recent", FFileMenu);
            FRecentItem = FFileMenu->addMenu(FRecentMenu);
            FRecentSeparator = FFileMenu->addSeparator();
        }
        if (items & 1)
            FFileMenu->addAction("E&xit", this, [this] { close(); });
    }
    if (top & 2)
        FEditMenu = AddTopMenu("&Edit");
    if (top & 4) {
        FViewMenu = AddTopMenu("&View");
        connect(FViewMenu, &QMenu::aboutToShow, this, [this] { ViewMenuClick(); });
        if (FToolBar && (items & 2)) {
            FToolbarItem = FViewMenu->addAction(
                "&Toolbar", this, [this] { FToolBar->setVisible(!FToolBar->isVisible()); });
            FToolbarItem->setCheckable(true);
        }
        if (FStatusBar && (items & 4)) {
            FStatusBarItem = FViewMenu->addAction(
                "&Status bar", this, [this] { FStatusBar->setVisible(!FStatusBar->isVisible()); });
            FStatusBarItem->setCheckable(true);
        }
        if ((items & 8) && (options & moCustomToolbars)) {
            FViewMenu->addSeparator();
            FCustomizeToolbarItem = FViewMenu->addAction("&Customize Toolbar...", this,
                                                         [this] { CustomizeToolbarClick(); });
        }
    }
    if (top & 8)
        FToolsMenu = AddTopMenu("&Tools");
    if (top & 16) {
        FHelpMenu = AddTopMenu("&Help");
        if (FAppControl && FAppControl->HasAboutBox() && (items & 32))
            FHelpMenu->addAction(ToQString("&About " + NameInCaption(FAppControl->GetAppName())),
                                 this, [this] { FAppControl->ShowAbout(); });
    }
}

void TKAppMainForm::FinishUserInterface()
{
    for (QMenu* menu : {FFileMenu, FEditMenu, FViewMenu, FToolsMenu, FHelpMenu})
        if (menu)
            menu->menuAction()->setVisible(!menu->actions().isEmpty());
}

void TKAppMainForm::FileMenuClick()
{
    if (!FRecentMenu || !FAppControl)
        return;
    const bool any = FAppControl->GetRecentFiles().Count() > 0;
    FRecentItem->setVisible(any);
    FRecentSeparator->setVisible(any);
    BuildRecentMenu();
}

void TKAppMainForm::BuildRecentMenu()
{
    DeleteMenuItemsFrom(FRecentMenu, 0);
    TStringList captions;
    for (int i = 0; i < FAppControl->GetRecentFiles().Count(); ++i)
        captions.Add(NameInCaption(FAppControl->GetRecentFiles()[i]));
    AddMenuItems(
        FRecentMenu, 0, nullptr, captions,
        [this](QAction* Item) { RecentFileClick(MenuItemTag(Item)); }, false);
}

void TKAppMainForm::RecentFileClick(int32_t Tag)
{
    if (!FAppControl)
        return;
    const TStringList& files = FAppControl->GetRecentFiles();
    if (Tag >= 0 && Tag < files.Count())
        OpenRecentFile(files.Strings(Tag));
}

void TKAppMainForm::ViewMenuClick()
{
    if (FToolbarItem)
        FToolbarItem->setChecked(FToolBar->isVisible());
    if (FStatusBarItem)
        FStatusBarItem->setChecked(FStatusBar->isVisible());
}

// ---- settings

void TKAppMainForm::RestoreDefaults()
{
    GateStatus("Restoring Defaults...");
    if (!FAppControl)
        return;
    TRegistry registry;
    if (registry.OpenKey("\\" + FAppControl->GetDefaultsKey(), true)) {
        ReadDefaults(registry);
        FDefaultsRead = true;
    }
}

void TKAppMainForm::SaveDefaults()
{
    GateStatus("Saving Defaults...");
    if (!FAppControl)
        return;
    // Never read: the window holds its own defaults, not the user's.
    if (!FDefaultsRead)
        return;
    try {
        TRegistry registry;
        if (registry.OpenKey("\\" + FAppControl->GetDefaultsKey(), true))
            WriteDefaults(registry);
    } catch (const ERegistryException&) {
        // The settings stay as they were; closing must go on.
    }
}

QSize TKAppMainForm::LeastSize() const
{
    return minimumSize().expandedTo(minimumSizeHint()).expandedTo(QSize(1, 1));
}

namespace {

// The frame as the window system knows it now: a widget keeps the frame it last learnt of until
// it is next moved or resized, and a window manager that frames a window where it stands sends
// it no move.
QRect CurrentFrame(const QWidget& Window)
{
    const QWindow* handle = Window.windowHandle();
    return handle ? handle->frameGeometry() : Window.frameGeometry();
}

} // namespace

QRect TKAppMainForm::FitPlacement(const QRect& Client) const
{
    // The screen the placement lies on most, else the primary one.
    const QScreen* target = nullptr;
    int64_t best = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(Client);
        const int64_t area = common.isEmpty() ? 0 : int64_t(common.width()) * common.height();
        if (area > best) {
            best = area;
            target = s;
        }
    }
    if (!target)
        target = QGuiApplication::primaryScreen();
    if (!target)
        return Client;
    // The frame the window manager puts around it (nothing known before it is mapped).
    const QRect frame = CurrentFrame(*this), inner = geometry();
    const QMargins margins =
        isVisible() && frame.contains(inner)
            ? QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                       frame.right() - inner.right(), frame.bottom() - inner.bottom())
            : QMargins();
    const QRect area = target->availableGeometry().marginsRemoved(margins);
    const QSize least = LeastSize();
    QSize size = Client.size().boundedTo(area.size()).expandedTo(least);
    QPoint at = Client.topLeft();
    at.setX(std::max(area.left(), std::min(at.x(), area.left() + area.width() - size.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.top() + area.height() - size.height())));
    return QRect(at, size);
}

void TKAppMainForm::FitOnceFramed()
{
    // The window manager frames the window some time after it is mapped, and only then is
    // known where its title bar lies: until then (at most five seconds) the placement is
    // looked at again now and then, and once fitted inside the frame. The frame is known
    // before the window manager has placed it: a busy one may still put the window elsewhere
    // than asked, so the placement is looked at once the window is shown on the screen and
    // the form knows where it stands.
    auto* timer = new QTimer(this);
    timer->setInterval(50);
    auto tries = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, this, [this, timer, tries] {
        const QWindow* handle = windowHandle();
        const bool placed = handle && handle->isExposed() && CurrentFrame(*this) != geometry() &&
                            handle->geometry() == geometry();
        if (!placed && ++*tries < 100)
            return;
        timer->stop();
        timer->deleteLater();
        // A window manager that framed the window late may have put the frame where the
        // client area was asked to be: the stored client area is put back inside the frame.
        const QRect wanted = FWantedPlacement.isValid() ? FWantedPlacement : geometry();
        if (isVisible() && !isMaximized() && !isFullScreen() && !isMinimized()) {
            if (const QRect fitted = FitPlacement(wanted); fitted != geometry())
                setGeometry(fitted);
            // Scaled by a fraction, the frame may still stand a pixel over the screen's edge,
            // and a window whose least size is larger than the screen shows its content
            // scrolled.
            FitOnScreen(*this);
            FSettledPlacement = geometry();
            FPlacementSettled = true;
        }
    });
    timer->start();
}

void TKAppMainForm::ReadDefaults(TRegistry& Registry)
{
    const TKAppMainOptions options = GetFormOptions();
    // The client area is kept and restored, never the frame: the frame is the window
    // manager's and not known before the window is mapped, so mixing the two would move the
    // window by the title bar's height at each start.
    QRect placement = geometry();
    if (options & moKeepSize) {
        // A stored size below the window's least one (damaged, or never written) gives the
        // default size instead of a strip.
        const QSize least = LeastSize();
        const int32_t w = RegReadInteger(Registry, "Main Width", width());
        const int32_t h = RegReadInteger(Registry, "Main Height", height());
        placement.setSize(
            QSize(w >= least.width() ? w : width(), h >= least.height() ? h : height()));
        FStartMaximised = RegReadBool(Registry, "Main Maximised", false);
    }
    if (options & moKeepPosition) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const int32_t top = RegReadInteger(
            Registry, "Main Top", screen.top() + (screen.height() - placement.height()) / 2);
        const int32_t left = RegReadInteger(
            Registry, "Main Left", screen.left() + (screen.width() - placement.width()) / 2);
        placement.moveTopLeft(QPoint(left, top));
    }
    // Kept on a screen and at least at the least size.
    FWantedPlacement = FitPlacement(placement);
    setGeometry(FWantedPlacement);
    if (FCoolBar && !(options & moCustomToolbars)) {
        std::string layout;
        RegReadString(Registry, "CoolbarCfg", "", layout);
        if (!layout.empty())
            CoolBarLayoutFromText(FCoolBar, layout);
    }
    if (FToolBar)
        FToolBar->setVisible(RegReadBool(Registry, "Show Toolbar", true));
    if (FStatusBar)
        FStatusBar->setVisible(RegReadBool(Registry, "Show Statusbar", true));
    if ((options & moRecentFiles) && FAppControl) {
        std::string text;
        RegReadString(Registry, "Recent Files", "", text);
        TStringList& files = FAppControl->GetRecentFiles();
        files.Clear();
        for (const std::string& name : SplitCommaText(text))
            files.Add(name);
    }
}

void TKAppMainForm::WriteDefaults(TRegistry& Registry)
{
    const TKAppMainOptions options = GetFormOptions();
    // Asked to show maximised and not yet so, or read as maximised but the start stopped before
    // it showed the window so (and the user left its state alone): the user's maximised window.
    const bool keptMaximised =
        FMaximiseAwaited || (FDefaultsRead && FStartMaximised && !FPlacementShown && !FStateByUser);
    const bool maximised = keptMaximised || isMaximized();
    // The client area, as ReadDefaults restores it. A window kept maximised keeps its normal
    // place, unless the user moved the normal window it shows.
    const QRect placement = geometry();
    const bool placed = !maximised || (FPlacementSettled && !FMaximiseAwaited && !isMaximized() &&
                                       placement != FSettledPlacement);
    if (options & moKeepSize) {
        Registry.WriteBool("Main Maximised", maximised);
        if (placed) {
            Registry.WriteInteger("Main Width", placement.width());
            Registry.WriteInteger("Main Height", placement.height());
        }
    }
    if ((options & moKeepPosition) && placed) {
        Registry.WriteInteger("Main Top", placement.y());
        Registry.WriteInteger("Main Left", placement.x());
    }
    if (FCoolBar && !(options & moCustomToolbars)) {
        std::string layout;
        CoolBarLayoutToText(FCoolBar, layout);
        Registry.WriteString("CoolbarCfg", layout);
    }
    if (FToolBar)
        Registry.WriteBool("Show Toolbar", !FToolBar->isHidden());
    if (FStatusBar)
        Registry.WriteBool("Show Statusbar", !FStatusBar->isHidden());
    if ((options & moRecentFiles) && FAppControl) {
        const TStringList& files = FAppControl->GetRecentFiles();
        std::vector<std::string> names;
        for (int32_t i = 0; i < files.Count(); ++i)
            names.push_back(files.Strings(i));
        Registry.WriteString("Recent Files", QuotedCommaText(names));
    }
}
