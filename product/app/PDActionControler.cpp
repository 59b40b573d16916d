/*
 * Builds the program's commands from one table, ties each to the code it runs, and lays them out
 * in the map popup menu. CreateCommands puts the named route commands in the framework's action
 * controler when there is one and the rest in ActionList; both kinds end up in FCommands and in a
 * member pointer, which BuildMapPopupMenu then reads. Most handlers look up the control or form
 * controler when they run, while three route handlers do their work here. UpdateCommands refreshes
 * the commands after they are made and whenever a menu is about to open.
 */
#include "product/app/PDActionControler.h"

#include "appframework/control/KActionControler.h"
#include "appframework/mainwindow/ControlUtils.h"
#include "itemframework/items/KC.h"
#include "mapengine/legend/DMOLegend.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/MessageDialogs.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDDataModules.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDManager.h"
#include "routing/PDRouteClasses.h"
#include "routing/PDRouteSettingsFm.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

// Lines is emptied first, so nothing of the caller's survives. With null Routes the result is
// still three lines: the title and two blank ones. A TPDRoutes with two items gives six: title,
// blank, two names, blank, totals.
void GetRouteDirections(TKC* Routes, TStringList& Lines)
{
    Lines.Clear();
    Lines.Add("PADREL Trip Directions:");
    Lines.Add("");
    for (int32_t i = 0; Routes && i < Routes->GetCount(); ++i)
        Lines.Add(Routes->GetItem(i)->GetName());
    Lines.Add("");
    // The totals exist only on TPDRoutes; another kind of TKC gets its item names and ends with
    // the blank line.
    if (auto* routes = dynamic_cast<TPDRoutes*>(Routes))
        Lines.Add(routes->GetTotalsText());
}

TPDActionControler::TPDActionControler()
    : ActionList(new TActionList(QCoreApplication::instance())),
      ToolbarImages(std::make_unique<TPDToolbarDataModule>())
{
}

TPDActionControler::~TPDActionControler()
{
    // The menu's entries may be commands of the action list: it goes first.
    MapPopup.reset();
    ToolbarImages.reset();
}

// Null when there is no instance or it is not a TPDAppControl, so callers test the result before
// using it.
TPDAppControl* TPDActionControler::App()
{
    return dynamic_cast<TPDAppControl*>(TKAppControl::AccessInstance(0));
}

TPDFormControler* TPDActionControler::Forms()
{
    return TPDFormControler::AccessInstance(0);
}

// The pointer handed out by this and the other image getters points into ToolbarImages. It must
// not be deleted by the caller, nor used once the destructor has released that module.
TImageList* TPDActionControler::GetLargeGreyImages() const
{
    return &ToolbarImages->LargeGrey();
}

TImageList* TPDActionControler::GetLargeImages() const
{
    return &ToolbarImages->LargeColour();
}

TImageList* TPDActionControler::GetSmallGreyImages() const
{
    return &ToolbarImages->SmallGrey();
}

TImageList* TPDActionControler::GetSmallImages() const
{
    return &ToolbarImages->SmallColour();
}

// Gives the picture's number in the product's own command images, undoing the shift that
// CreateCommands applies to commands registered with the framework. If the framework has 30
// images, a registered command with table image 19 carries index 49 and comes back as 19; a
// command in ActionList carries 19 unshifted and is returned as it is.
int32_t TPDActionControler::CommandImage(const TAction* Command) const
{
    // Tested before the subtraction: a registered command without a picture holds -1, and taking
    // the base count off it would give a different negative number.
    if (!Command || Command->ImageIndex() < 0)
        return -1;
    return Command->ActionList() == ActionList ? Command->ImageIndex()
                                               : Command->ImageIndex() - FBaseImageCount;
}

namespace {

// One row of the command table. Member names the command's slot; Image is the number in the
// product's command images.
struct TCommandRow {
    // A pointer to member, so the table can be static and hold no object; the slot is found in
    // this object only when the command is stored.
    TAction* TPDActionControler::*Member;
    const char* Caption;
    const char* Name; // registered with the framework; nullptr: the product's own list
    // Read by QKeySequence; an empty string gives an empty sequence, so the command has no
    // shortcut.
    const char* Keys;
    // -1 means no picture, and is passed on unshifted for registered commands too.
    int32_t Image;
    // Reaches only commands made in ActionList; one registered with the framework is given its
    // caption in place of this.
    const char* Hint;
    // Tells apart commands that share a handler. It is unique only within such a set:
    // MapLegendAction and SearchResultsAction both have 1, but run different handlers.
    int32_t Tag;
    bool Enabled;
};

} // namespace

// Makes the commands on the first call only. The control, its action controler, its image provider
// and its main form are read once here, so they should exist by then: without a control the route
// commands go to ActionList, the image base stays 0 and no window receives the shortcuts, and a
// later call does not change that.
void TPDActionControler::CreateCommands()
{
    // Counts every call, including those that return just below because the commands already
    // exist.
    ++FCreateCount;
    if (!FCommands.empty())
        return;
    using A = TPDActionControler;
    // Row i runs executes[i] below, so a row added, removed or moved here needs the same change at
    // the same position there.
    static const TCommandRow rows[] = {
        {&A::RouteConfigAction, "Configure Route Properties...", "ROUTECONFIG", "Shift+Ctrl+R", 19, "", 0, true},
        {&A::RouteToClipboardAction, "Copy Route Directions to Clipboard...", "ROUTETOCLIPBOARD", "", 20, "", 0, true},
        {&A::RouteClearAction, "Clear Routes", "ROUTECLEAR", "", 21, "", 0, true},
        {&A::RouteAddAction, "Add New Route", "ROUTEADD", "Ctrl+Alt+R", 22, "", 0, true},
        {&A::SplitMapAction, "Toggle Split Screen Map", nullptr, "F7", -1, "", 0, true},
        {&A::AlignSplitMapAction, "Align Split/Main Map", nullptr, "F8", -1, "", 0, true},
        {&A::OptionsAction, "Options", nullptr, "F10", 7, "PADREL settings & preferences...", 0, true},
        {&A::MapToolsAction, "Show/Hide Map Tools", nullptr, "F2", -1, "", -1, true},
        {&A::GenToolsAction, "Show/Hide General Tools", nullptr, "F4", -1, "", -1, true},
        {&A::ToolWindowsAction, "View", nullptr, "F6", 0, "Show/Hide Tool Windows", 0, true},
        {&A::ToolbarAction, "Show/Hide Toolbar", nullptr, "Ctrl+T", -1, "", 0, true},
        {&A::LargeButtonsAction, "Large Buttons", nullptr, "", -1, "", 0, true},
        {&A::ToolbarCaptionsAction, "Toolbar Captions", nullptr, "", -1, "", 0, true},
        {&A::LoadSchemeAction, "Schemes", nullptr, "Ctrl+M", 1, "Load Map Color Schemes...", 0, true},
        {&A::SaveSchemeAction, "Save Current Scheme...", nullptr, "Shift+Ctrl+M", -1, "", 0, true},
        {&A::LayerManagerAction, "Quick Layer Management...", nullptr, "Ctrl+Q", -1, "", 0, true},
        {&A::FindAction, "Find", nullptr, "F3", 2, "Find Places/Roads etc...", 0, true},
        {&A::GoToAction, "Go To", nullptr, "Ctrl+G", 3, "Center Map on Specified Coordinates/Position...", 0, true},
        {&A::SavePositionAction, "Save Current Position...", nullptr, "Shift+Ctrl+G", -1, "", 0, true},
        {&A::View3DAction, "View 3D", nullptr, "Ctrl+D", 8, "Display a 3D map of the current view", 0, true},
        {&A::ImagesAction, "Images", nullptr, "Ctrl+1", 12, "Show Orthophotos/GeoReferenced Images", 0, true},
        {&A::GPSAction, "GPS", nullptr, "Ctrl+W", 11, "Look for connected GPS Unit", 0, true},
        {&A::OverviewAction, "Overview", nullptr, "Ctrl+O", 5, "Show Map Overview window", 0, true},
        {&A::MapLegendAction, "Map Legend", nullptr, "Ctrl+L", -1, "", 1, true},
        {&A::ImagesLegendAction, "Map Images Legend", nullptr, "Ctrl+E", -1, "", 3, true},
        {&A::BrowseButtonsAction, "Map Browse Buttons", nullptr, "Ctrl+B", -1, "", 2, true},
        {&A::TidesAction, "Tides", nullptr, "Ctrl+I", 9, "Show Tides/Times window", 0, true},
        {&A::PrintAction, "Print", nullptr, "Ctrl+P", 6, "Show Print Preview window", 2, true},
        {&A::UserObjectsAction, "User Defined Shapes\\Text\\Icons", nullptr, "Ctrl+U", -1, "", 3, true},
        {&A::DiaryAction, "Diary", nullptr, "Ctrl+Y", -1, "", 4, true},
        {&A::RoutePlannerAction, "Route Planner", nullptr, "Ctrl+N", -1, "", 6, true},
        {&A::IconViewAction, "Icons Image/File View", nullptr, "Ctrl+F", -1, "", 5, true},
        {&A::SaveChangesAction, "Save Changes", nullptr, "Ctrl+S", 13, "Save User Defined Data", 0, true},
        {&A::AddAction, "Add", nullptr, "Ctrl+A", 10, "Add new lines/shapes/icons/text...", 0, true},
        {&A::AddLineAction, "Add New Line", nullptr, "Ctrl+Alt+L", -1, "", 0, true},
        {&A::ExtendLineAction, "Extend Current Line", nullptr, "Shift+Ctrl+L", -1, "", 0, true},
        {&A::AddShapeAction, "Add New Shape", nullptr, "Ctrl+Alt+S", -1, "", 0, true},
        {&A::AddTextAction, "Add New Text", nullptr, "Ctrl+Alt+T", -1, "", 0, true},
        {&A::AddIconAction, "Add New Icon", nullptr, "Ctrl+Alt+I", -1, "", 0, true},
        {&A::SearchResultsAction, "Search Results", nullptr, "Ctrl+R", -1, "", 1, true},
        {&A::CopyMapAction, "Copy Map To Clipboard", nullptr, "", -1, "", 0, true},
        {&A::CompositeAction, "Create Composite Map", nullptr, "", -1, "", 0, true},
        {&A::HelpAction, "Help", nullptr, "F1", 4, "Show Online Help", 0, true},
    };

    // Handlers run through the control and its form controller of the moment.
    const auto app = [](void (TPDAppControl::*Handler)()) -> TActionEvent {
        return [Handler](QObject*) {
            if (TPDAppControl* control = App())
                (control->*Handler)();
        };
    };
    const auto forms = [](void (TPDFormControler::*Handler)()) -> TActionEvent {
        return [Handler](QObject*) {
            if (TPDFormControler* f = Forms())
                (f->*Handler)();
        };
    };
    // Passes the sender on, because one form controler method serves several commands and needs to
    // know which of them was run.
    const auto formsSender = [](void (TPDFormControler::*Handler)(QObject*)) -> TActionEvent {
        return [Handler](QObject* Sender) {
            if (TPDFormControler* f = Forms())
                (f->*Handler)(Sender);
        };
    };
    // Binds to this object, unlike the other helpers, which capture just the method and find their
    // target at each run.
    const auto own = [this](void (TPDActionControler::*Handler)()) -> TActionEvent {
        return [this, Handler](QObject*) { (this->*Handler)(); };
    };
    const TActionEvent showMapTools = formsSender(&TPDFormControler::ShowMapTools);
    const TActionEvent showGenTools = formsSender(&TPDFormControler::ShowGeneralTools);
    // In table order.
    const TActionEvent executes[] = {
        own(&A::RouteConfigExecute),
        own(&A::RouteToClipboardExecute),
        own(&A::RouteClearExecute),
        app(&TPDAppControl::AddRouteLeg),
        app(&TPDAppControl::ToggleSplitMap),
        app(&TPDAppControl::AlignSplitMap),
        [](QObject*) {
            if (TPDFormControler* f = Forms())
                f->ShowOptions();
        },
        showMapTools,
        showGenTools,
        forms(&TPDFormControler::ToolWindowsExecute),
        forms(&TPDFormControler::ToolbarExecute),
        forms(&TPDFormControler::LargeButtonsExecute),
        forms(&TPDFormControler::ToolbarCaptionsExecute),
        formsSender(&TPDFormControler::LoadSchemeExecute),
        forms(&TPDFormControler::SaveSchemeExecute),
        [](QObject*) {
            // The legend is tested at each run as well as the control; without either the command
            // does nothing.
            if (TPDAppControl* control = App(); control && control->Legend)
                control->Legend->ExecuteLayerManager();
        },
        forms(&TPDFormControler::FindExecute),
        forms(&TPDFormControler::GoToExecute),
        forms(&TPDFormControler::SavePositionExecute),
        forms(&TPDFormControler::View3DExecute),
        app(&TPDAppControl::ImagesExecute),
        app(&TPDAppControl::GPSExecute),
        showMapTools,
        showMapTools,
        showMapTools,
        showMapTools,
        showGenTools,
        showGenTools,
        showGenTools,
        showGenTools,
        showGenTools,
        showGenTools,
        app(&TPDAppControl::SaveUserData),
        forms(&TPDFormControler::AddExecute),
        app(&TPDAppControl::AddLine),
        app(&TPDAppControl::ExtendLine),
        app(&TPDAppControl::AddShape),
        app(&TPDAppControl::AddText),
        app(&TPDAppControl::AddIcon),
        showGenTools,
        app(&TPDAppControl::CopyMapExecute),
        app(&TPDAppControl::CompositeExecute),
        [](QObject*) {
            if (TPDAppControl* control = App())
                control->ShowHelp();
        },
    };
    // Catches a row or handler that was added on one side only. Two handlers in the wrong order
    // still compile, so the order has to be checked by eye.
    static_assert(std::size(rows) == 43 && std::size(executes) == 43);

    TPDAppControl* control = App();
    TKActionControler* registry = control ? control->GetActionControler() : nullptr;
    // Where the product's images start among the framework's; CommandImage subtracts the same
    // number later.
    FBaseImageCount = control ? control->GetBaseActionImageCount() : 0;
    if (control)
        if (auto* provider = dynamic_cast<TPDDefDataModule*>(control->GetImageProvider()))
            ActionList->SetImages(&provider->ActionImages);
    QWidget* window = control ? control->MainForm : nullptr;

    for (size_t i = 0; i < std::size(rows); ++i) {
        const TCommandRow& row = rows[i];
        // Stays empty for all but the three commands below, whose check mark or visibility follows
        // state kept elsewhere.
        TActionEvent update;
        if (row.Member == &A::LargeButtonsAction)
            update = [this](QObject* S) { UpdateLargeButtons(S); };
        else if (row.Member == &A::ToolbarCaptionsAction)
            update = [this](QObject* S) { UpdateToolbarCaptions(S); };
        else if (row.Member == &A::AlignSplitMapAction)
            update = [this](QObject* S) { UpdateAlignSplitMap(S); };
        const QKeySequence keys(QString::fromLatin1(row.Keys));
        TAction* action;
        // A named row without a registry falls through to ActionList, with its image number
        // unshifted. With a base of 30, \"Add New Route\" gets image 52 when registered and 22
        // otherwise; CommandImage returns 22 for both.
        if (row.Name && registry)
            action = registry->AddNewAction(keys, row.Name, "", "", row.Caption,
                                            row.Image < 0 ? -1 : FBaseImageCount + row.Image,
                                            akPlain, true, row.Caption, update, executes[i]);
        else
            action = CreateAction(ActionList, keys, row.Caption, executes[i], update, row.Image,
                                  row.Hint, "");
        action->Tag = row.Tag;
        action->setEnabled(row.Enabled);
        // Done before UpdateCommands below, whose update handlers call setChecked: an action shows
        // as checked only if it is checkable.
        if (row.Member == &A::LargeButtonsAction || row.Member == &A::ToolbarCaptionsAction)
            action->setCheckable(true);
        // The dot binds tighter than the arrow-star, so this assigns to the member of this object
        // that the row names.
        this->*row.Member = action;
        FCommands.push_back(action);
        // Qt delivers an action's shortcut only through a widget the action was added to. With the
        // window context the keys then work while the main form is the active window, whether or
        // not a menu or button shows the command.
        if (window) {
            action->setShortcutContext(Qt::WindowShortcut);
            window->addAction(action);
        }
    }
    // Both calls need the finished loop: the update goes through FCommands, and the menu reads the
    // member pointers, leaving out any command that is still null.
    UpdateCommands();
    BuildMapPopupMenu();
}

void TPDActionControler::UpdateCommands()
{
    for (TAction* command : FCommands)
        command->Update();
}

// Without a caption the command itself becomes the entry, so its text, shortcut, check mark and
// state show directly. With one, a separate action owned by the menu stands in for it; that entry
// copies the icon once and shows neither the shortcut nor a check mark, so a checkable command
// should be added without a caption.
QAction* TPDActionControler::AddCommandItem(QMenu* Menu, TAction* Command, const char* Caption)
{
    if (!Menu || !Command)
        return nullptr;
    if (!Caption) {
        Menu->addAction(Command);
        return Command;
    }
    QAction* item = Menu->addAction(ToQString(Caption));
    item->setIcon(Command->icon());
    // The entry belongs to the menu and may outlive the command; the guarded pointer turns null
    // when the command is deleted, and the entry then does nothing.
    QPointer<TAction> command(Command);
    QObject::connect(item, &QAction::triggered, item, [command] {
        if (command)
            command->Execute();
    });
    // The entry shows its command's state as the menu opens.
    QObject::connect(Menu, &QMenu::aboutToShow, item, [item, command] {
        if (!command)
            return;
        item->setEnabled(command->isEnabled());
        item->setVisible(command->isVisible());
    });
    item->setEnabled(Command->isEnabled());
    return item;
}

// Expects the commands to exist. A second call would replace the menu, deleting the previous one
// with its submenus and captioned entries, while the commands themselves remain.
void TPDActionControler::BuildMapPopupMenu()
{
    MapPopup = std::make_unique<QMenu>();
    MapPopup->setObjectName("MapPopup");
    QMenu* top = MapPopup.get();
    auto submenu = [&](QMenu* Parent, const char* Caption) {
        QMenu* menu = Parent->addMenu(ToQString(Caption));
        // Connected before any entry is added to the menu. Qt runs slots in the order they were
        // connected, so the commands are refreshed first and the captioned entries then copy the
        // fresh state; connected afterwards, those entries would show the state from the previous
        // opening.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { UpdateCommands(); });
        return menu;
    };
    QObject::connect(top, &QMenu::aboutToShow, top, [this] { UpdateCommands(); });

    QMenu* view = submenu(top, "View");
    for (TAction* a : {View3DAction, ImagesAction, SplitMapAction})
        AddCommandItem(view, a);
    view->addSeparator();
    AddCommandItem(view, OptionsAction);
    AddCommandItem(view, ToolbarAction);
    view->addSeparator();
    AddCommandItem(view, MapToolsAction);
    AddCommandItem(view, GenToolsAction);

    QMenu* mapTools = submenu(top, "Map Tools");
    for (TAction* a : {OverviewAction, MapLegendAction, ImagesLegendAction, BrowseButtonsAction})
        AddCommandItem(mapTools, a);

    QMenu* genTools = submenu(top, "General Tools");
    AddCommandItem(genTools, SearchResultsAction);
    AddCommandItem(genTools, PrintAction, "Print Preview");
    for (TAction* a :
         {TidesAction, UserObjectsAction, DiaryAction, RoutePlannerAction, IconViewAction})
        AddCommandItem(genTools, a);

    QMenu* functions = submenu(top, "Functions");
    for (TAction* a : {CopyMapAction, CompositeAction, AlignSplitMapAction})
        AddCommandItem(functions, a);

    top->addSeparator();
    AddCommandItem(top, FindAction, "Find...");
    QMenu* gotos = submenu(top, "Goto");
    AddCommandItem(gotos, GoToAction, "Position...");
    AddCommandItem(gotos, SavePositionAction);
    QMenu* schemes = submenu(top, "Color Schemes");
    AddCommandItem(schemes, LoadSchemeAction, "Load...");
    AddCommandItem(schemes, SaveSchemeAction, "Save");
    top->addSeparator();
    // Has no command behind it, so it is not in FCommands, has no shortcut and is not touched by
    // UpdateCommands.
    top->addAction(QStringLiteral("About PADREL"), top, [] {
        if (TPDAppControl* control = App())
            control->ShowAbout();
    });
    AddCommandItem(top, HelpAction);
}

// The form controler's LargeToolbar is the true state and the check mark only mirrors it. With no
// form controler, or a sender that is not a TAction, the mark is left as it was.
void TPDActionControler::UpdateLargeButtons(QObject* Sender)
{
    if (auto* action = dynamic_cast<TAction*>(Sender))
        if (TPDFormControler* f = Forms())
            action->setChecked(f->LargeToolbar);
}

void TPDActionControler::UpdateToolbarCaptions(QObject* Sender)
{
    if (auto* action = dynamic_cast<TAction*>(Sender))
        if (TPDFormControler* f = Forms())
            action->setChecked(f->ToolbarCaptions);
}

// The command is shown only while there is a split map to align; with no control it is hidden too.
void TPDActionControler::UpdateAlignSplitMap(QObject* Sender)
{
    if (auto* action = dynamic_cast<TAction*>(Sender)) {
        TPDAppControl* control = App();
        action->setVisible(control && control->HasSplitMap());
    }
}

namespace {

// Null as soon as the control, its data manager or the routes are missing, so the route handlers
// need just one test.
TPDRoutes* RoutesRoot()
{
    TPDAppControl* control = dynamic_cast<TPDAppControl*>(TKAppControl::AccessInstance(0));
    TPDManager* manager = control ? control->GetDataManager() : nullptr;
    return manager ? manager->GetRoutes() : nullptr;
}

} // namespace

// The form lives on the stack and exec returns only when it is closed, so the routes have to be
// set before that call.
void TPDActionControler::RouteConfigExecute()
{
    TPDRoutes* routes = RoutesRoot();
    if (!routes)
        return;
    TPDAppControl* control = App();
    TPDRouteSettingsForm form(control ? control->MainForm : nullptr);
    form.SetRoutes(routes);
    form.exec();
}

// Missing routes are not an error here: GetRouteDirections accepts null, and the title with its
// blank lines is what gets copied.
void TPDActionControler::RouteToClipboardExecute()
{
    TStringList lines;
    GetRouteDirections(RoutesRoot(), lines);
    std::string text;
    // The line break goes before each line but the first, so none is added after the last one.
    for (int32_t i = 0; i < lines.Count(); ++i)
        text += (i ? "\n" : "") + lines[i];
    QGuiApplication::clipboard()->setText(ToQString(text));
    ShowMessage("Route directions copied to clipboard.");
}

void TPDActionControler::RouteClearExecute()
{
    TPDRoutes* routes = RoutesRoot();
    // An empty list returns before the question is asked, so the user is not made to confirm a
    // clear that would change nothing.
    if (!routes || routes->GetCount() == 0)
        return;
    if (!ConfirmYesNo("Are you sure you want to clear all the route items?"))
        return;
    routes->Clear();
    // Sent after the clear, so that whoever is notified finds the list already empty.
    routes->Notify(routes, 64);
}
