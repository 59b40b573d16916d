/*
 * Makes, places, shows and destroys the program's tool windows and dialogs. Windows are made on
 * first use and kept for reuse until the destructor. The application control is looked up afresh
 * through App() and can be null, so the methods either fall back or return. Both tool windows go
 * through ShowToolWindow, which picks the page, builds the window from links into the application
 * control and data manager, places it and shows it; SaveSettings later stores the positions that
 * PlaceToolWindow reads. A search runs from the dialog through SearchControler to the results page
 * of the general tools window.
 */
#include "product/app/PDFormControler.h"

#include "appframework/control/KProcessGate.h"
#include "appframework/dialogs/KComboboxDlg.h"
#include "gps/PDGPSPropertiesForm.h"
#include "itemframework/items/KCException.h"
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/core/StringList.h"
#include "platform/system/Registry.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/widgets/Screen.h"
#include "product/app/PDActionControler.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDManager.h"
#include "product/app/PDPositions.h"
#include "product/forms/PDCompMapForm.h"
#include "product/forms/PDDMOPropForm.h"
#include "product/forms/PDGIPropForm.h"
#include "product/forms/PDGenToolsForm.h"
#include "product/forms/PDGotoForm.h"
#include "product/forms/PDMapToolsForm.h"
#include "product/forms/PDOptionsForm.h"
#include "product/forms/PDSearchForm.h"
#include "product/forms/PDUserObjPropForm.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "product/data/PDDiary.h"
#include "product/data/PDUserInfo.h"
#include "product/data/PDUserMapObjs.h"
#include "product/maps/PDGeoImages.h"
#include "product/search/PDPlaceSearch.h"
#include "routing/KRouteFindingWizardFm.h"
#include "routing/PDRouteClasses.h"
#include "terrain3d/KC3DOpenGLFm.h"
#include "terrain3d/KDTMBuilder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr const char* SupportAddress = "https://padrel.nz/support";

// The hourglass over the program, restored on every path.
class THourglass {
public:
    // The cursor found at construction is put back, not the default one, so a nested hourglass
    // leaves the outer one showing.
    THourglass() : FOld(GetScreenCursor()) { SetScreenCursor(crHourGlass); }
    ~THourglass() { SetScreenCursor(FOld); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;

private:
    TCursor FOld;
};

int64_t Overlap(const TRect& A, const TRect& B)
{
    // Each side is tested before multiplying, because two negative lengths would give a positive
    // area. Rectangles that merely touch overlap by 0.
    const int64_t w = std::min(A.Right, B.Right) - std::max(A.Left, B.Left);
    const int64_t h = std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Moves Window left and up to end inside Area, then keeps its left and top edges inside.
TRect KeepInside(const TRect& Window, const TRect& Area)
{
    // The size is never changed. With an area from 0 to 1920, a window 400 wide at 1800 moves to
    // 1520. One 2000 wide first gets -80 and then 0: the left and top edges are corrected last, so
    // a window that is too large sticks out on the right and below.
    const int32_t w = Window.Right - Window.Left, h = Window.Bottom - Window.Top;
    int32_t left = std::min(Window.Left, Area.Right - w);
    int32_t top = std::min(Window.Top, Area.Bottom - h);
    left = std::max(left, Area.Left);
    top = std::max(top, Area.Top);
    return {left, top, left + w, top + h};
}

// Right and Bottom are the first positions past the rectangle, whereas QRect::right() is left +
// width - 1: a width of 800 at 0 gives 800 here, not 799.
TRect ToRect(const QRect& R)
{
    return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
}

} // namespace

// The page number is the index into the names, so their order has to follow the page numbers.
// ShowToolWindow puts the name in its error message.
std::string MapToolsPageName(int32_t Page)
{
    static const char* const names[] = {"Map Overview", "Map Legend", "Map Browser",
                                        "Map Images Legend"};
    return Page >= 0 && Page < int32_t(std::size(names)) ? names[Page] : "Unknown";
}

std::string GenToolsPageName(int32_t Page)
{
    static const char* const names[] = {"Tides & Moonphases",       "Search Results",
                                        "Print Preview",            "User Defined Map Objects",
                                        "Fishing & Hunting Diary", "Icon Image Viewer",
                                        "Route Planner"};
    return Page >= 0 && Page < int32_t(std::size(names)) ? names[Page] : "Unknown";
}

// Chooses the screen that holds the largest part of the window; on a tie the first one wins. A
// window at 1800 to 2200 across two screens 1920 wide has 120 columns on the first and 280 on the
// second, so it moves to 1920 on the second. With no overlap, as after a screen was unplugged, it
// goes to MainScreen.
TRect PlaceOnScreens(const TRect& Window, const std::vector<TRect>& Screens,
                     const TRect& MainScreen)
{
    const TRect* best = nullptr;
    int64_t most = 0;
    for (const TRect& screen : Screens)
        if (const int64_t o = Overlap(Window, screen); o > most) {
            most = o;
            best = &screen;
        }
    return KeepInside(Window, best ? *best : MainScreen);
}

TPDFormControler::TPDFormControler() = default;

// Users go before what they use: the 3D window before the terrain builder it was given, and the
// general tools window before SearchForm and SearchControler, which its SearchResultAction link
// reads. Keep that order when adding a window.
TPDFormControler::~TPDFormControler()
{
    KForgetInstance<TPDFormControler>(this);
    ToolbarPopup.reset();
    ViewDropDown.reset();
    OptionsDropDown.reset();
    GotoDropDown.reset();
    SchemesDropDown.reset();
    AddDialog.reset();
    AddDropDown.reset();
    SchemeDialog.reset();
    delete View3DForm;
    View3DForm = nullptr;
    delete TerrainBuilder;
    TerrainBuilder = nullptr;
    DMOPropForm.reset();
    UserObjPropForm.reset();
    GIPropForm.reset();
    OptionsForm.reset();
    RouteWizard.reset();
    if (MapToolsForm) {
        // The main map must not write into the window's position line any more.
        if (TPDAppControl* control = App(); control && control->MainMap &&
                                            control->MainMap->PositionControl ==
                                                MapToolsForm->MapMousePosPanel)
            control->MainMap->PositionControl = nullptr;
        MapToolsForm.reset();
    }
    GenToolsForm.reset();
    SearchForm.reset();
    SearchControler.reset();
    GotoForm.reset();
    CompMapForm.reset();
    GPSPropertiesForm.reset();
}

// Null both when there is no application control and when the one found is of another class, so
// callers test the result.
TPDAppControl* TPDFormControler::App()
{
    return dynamic_cast<TPDAppControl*>(TKAppControl::AccessInstance(0));
}

TPDActionControler* TPDFormControler::Commands() const
{
    TPDAppControl* control = App();
    return control ? control->Commands.get() : nullptr;
}

TPDRegistryKeys TPDFormControler::Keys() const
{
    TPDAppControl* control = App();
    if (!control)
        return {};
    return {control->GetDefaultsKey(), control->GetDialogsKey()};
}

TRect TPDFormControler::MainBounds() const
{
    return MainForm ? ToRect(MainForm->frameGeometry()) : TRect{0, 0, 800, 600};
}

// Found by its object name among the direct children, so renaming the toolbar makes this return
// null and PlaceToolWindow count its height as 0.
QToolBar* TPDFormControler::ToolBar() const
{
    return MainForm ? MainForm->findChild<QToolBar*>("ToolBar", Qt::FindDirectChildrenOnly)
                    : nullptr;
}

// ---- settings

void TPDFormControler::SaveSettings(TRegistry& Registry)
{
    const TPDRegistryKeys keys = Keys();
    // Height comes separately because the map tools window can be folded and is stored with its
    // unfolded height.
    auto store = [&](QWidget* Window, TPDToolWindow Place, int32_t Height) {
        // A window maximised (or full-screen) at close keeps the place it is restored to: its
        // maximised size would come back as a normal one, larger than the screen with its frame,
        // that "Restore" could no longer shrink.
        const bool normal = !Window->isMaximized() && !Window->isFullScreen();
        const QRect g = normal ? Window->geometry() : Window->normalGeometry();
        if (!g.isValid())
            return;
        // The height passed in was taken from the window as it is now, so it gives way to that of
        // the normal rectangle.
        if (!normal)
            Height = g.height();
        try {
            WriteToolWindowPlacement(keys, Place, {g.x(), g.y(), g.width(), Height});
        } catch (const ERegistryException&) {
            // The place is not kept; closing goes on.
        }
    };
    // Windows that were not made in this run are skipped, so this leaves their stored places as
    // they are.
    if (MapToolsForm)
        store(MapToolsForm.get(), twMapTools, MapToolsForm->GetUnfoldedHeight());
    if (GenToolsForm)
        store(GenToolsForm.get(), twGenTools, GenToolsForm->height());
    if (UserObjPropForm)
        store(UserObjPropForm.get(), twMapObjEdit, UserObjPropForm->height());
    if (SearchForm)
        SearchForm->SaveSearchSettings();
    if (SettingsRead)
        WriteSettings(Registry);
}

void TPDFormControler::PlaceToolWindow(QWidget* Window, TPDToolWindow Place)
{
    TPDToolWindowPlacement p;
    p.Width = Window->width();
    p.Height = Window->height();
    QToolBar* bar = ToolBar();
    ReadToolWindowPlacement(Keys(), Place, MainBounds(), bar && bar->isVisible() ? bar->height() : 0,
                            p);
    std::vector<TRect> screens;
    // Available geometry leaves out taskbars and the like, so a restored window is not placed
    // beneath them.
    for (QScreen* screen : QGuiApplication::screens())
        screens.push_back(ToRect(screen->availableGeometry()));
    QScreen* home = MainForm && MainForm->screen() ? MainForm->screen()
                                                   : QGuiApplication::primaryScreen();
    const TRect main = home ? ToRect(home->availableGeometry()) : TRect{0, 0, 640, 480};
    const TRect r = PlaceOnScreens({p.Left, p.Top, p.Left + p.Width, p.Top + p.Height}, screens,
                                   main);
    Window->setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// Levels run from 0 to 255 and Qt's opacity from 0 to 1: 128 gives about 0.5, and 255 is opaque. A
// window that does not exist yet is passed as null and ignored; ShowToolWindow calls this again
// when it makes one.
void TPDFormControler::ApplyBlending(QWidget* Window) const
{
    if (Window)
        Window->setWindowOpacity(TransparentToolForms ? ToolFormTransparency / 255.0 : 1.0);
}

// Out-of-range levels are pulled to the nearest end, so 300 becomes 255. The level is kept even
// while transparency is off, and takes effect when SetTransparent turns it on.
void TPDFormControler::SetTransparency(int32_t Level)
{
    ToolFormTransparency = std::clamp(Level, 0, 255);
    ApplyBlending(MapToolsForm.get());
    ApplyBlending(GenToolsForm.get());
}

void TPDFormControler::SetTransparent(bool On)
{
    TransparentToolForms = On;
    ApplyBlending(MapToolsForm.get());
    ApplyBlending(GenToolsForm.get());
}

// Kept here as well as passed on, because the window may not exist yet; MakeMapToolsForm hands the
// stored speed to a new one. SetBrowseZoomSpeed works the same way.
void TPDFormControler::SetBrowsePanSpeed(int32_t Speed)
{
    BrowsePanSpeed = Speed;
    if (MapToolsForm)
        MapToolsForm->SetBrowsePanSpeed(Speed);
}

void TPDFormControler::SetBrowseZoomSpeed(int32_t Speed)
{
    BrowseZoomSpeed = Speed;
    if (MapToolsForm)
        MapToolsForm->SetBrowseZoomSpeed(Speed);
}

// ---- window getters

TPDUserObjPropForm* TPDFormControler::GetUserObjPropForm()
{
    if (UserObjPropForm)
        return UserObjPropForm.get();
    UserObjPropForm = std::make_unique<TPDUserObjPropForm>(MainForm);
    if (TPDAppControl* control = App()) {
        // The binding is made once, together with the window. Its functions hold the bare control
        // pointer, so the application control has to outlive their use by the form.
        TPDUserObjPropBinding b;
        b.MainMap = control->MainMap;
        b.Icons = &control->IconImages.GetImages();
        b.GetInteractorMode = [control] { return int32_t(control->InteractorMode); };
        b.SetInteractorMode = [control](int32_t Mode) { control->SetInteractorMode(uint8_t(Mode)); };
        b.ParsePosition = &ParsePosition;
        b.DefaultsKey = control->GetDefaultsKey();
        b.ColorDialog = [control] { return control->GetColorDialog(); };
        UserObjPropForm->Bind(b);
    }
    // The notice travels through RefreshPreferencesGPS to the handler that ShowOptions installs,
    // which refreshes the GPS recordings in an open options window. With no handler set, nothing
    // happens.
    UserObjPropForm->OnObjectsDeleted = [this](TPDUserObjPropForm*) { RefreshPreferencesGPS(); };
    PlaceToolWindow(UserObjPropForm.get(), twMapObjEdit);
    return UserObjPropForm.get();
}

void TPDFormControler::RefreshPreferencesGPS()
{
    if (OnRefreshPreferencesGPS)
        OnRefreshPreferencesGPS();
}

TPDGIPropForm* TPDFormControler::GetGIPropForm()
{
    if (!GIPropForm) {
        GIPropForm = std::make_unique<TPDGIPropForm>(MainForm);
        TPDAppControl* control = App();
        GIPropForm->Initialize(control ? control->GetHiddenCanvas() : nullptr,
                               control ? control->MainMap : nullptr, false);
    }
    return GIPropForm.get();
}

TPDDMOPropForm* TPDFormControler::GetDMOPropForm()
{
    if (!DMOPropForm) {
        DMOPropForm = std::make_unique<TPDDMOPropForm>(MainForm);
        TPDAppControl* control = App();
        DMOPropForm->SetMapView(control ? control->MainMap : nullptr);
        DMOPropForm->Setup();
    }
    return DMOPropForm.get();
}

TPDCompMapForm* TPDFormControler::GetCompMapForm()
{
    if (!CompMapForm)
        CompMapForm = std::make_unique<TPDCompMapForm>(MainForm);
    return CompMapForm.get();
}

TPDGPSPropertiesForm* TPDFormControler::GetGPSPropertiesForm()
{
    if (!GPSPropertiesForm)
        GPSPropertiesForm = std::make_unique<TPDGPSPropertiesForm>(MainForm);
    return GPSPropertiesForm.get();
}

TKRouteFindingWizardForm* TPDFormControler::GetRouteWizard()
{
    if (!RouteWizard)
        RouteWizard = std::make_unique<TKRouteFindingWizardForm>(MainForm);
    return RouteWizard.get();
}

// ---- tool windows

template <class Form>
void TPDFormControler::ShowToolWindow(QObject* Sender, std::unique_ptr<Form>& Window,
                                      uint8_t& Page, int32_t ProgressMessage, TPDToolWindow Place,
                                      std::string (*PageName)(int32_t),
                                      const std::function<std::unique_ptr<Form>()>& Make)
{
    // Page refers to the caller's member, so the choice outlasts this call. A command's Tag
    // selects the page; a negative Tag, or a sender that is no TAction, keeps the last page used.
    // With the map tools on page 1, a command tagged 2 switches to the browser, and the same
    // command again hides the window.
    if (auto* command = dynamic_cast<TAction*>(Sender); command && command->Tag >= 0)
        Page = uint8_t(command->Tag);
    // A command toggles; the controller itself (no sender) only shows.
    if (Sender && Window && Window->isVisible() && Window->GetPage() == Page) {
        Window->hide();
        return;
    }
    if (!Window) {
        TKProgressMessage message(nullptr, ProgressMessage);
        Window = Make();
        PlaceToolWindow(Window.get(), Place);
        ApplyBlending(Window.get());
    }
    // The page is prepared and selected before the window is shown, so it does not open on another
    // page. When preparation fails, a new window is not shown but is kept, and the next command
    // tries InitPage again without building it anew.
    if (Window->InitPage(Page)) {
        Window->SelectPage(Page);
        Window->show();
        Window->raise();
        return;
    }
    ShowError("Unable to initialize " + PageName(Page) +
              " page - this page will not be available. If this problem persists, please" +
              " visit " + SupportAddress + " for possible solutions.");
}

// Collects what the window needs into links; those that depend on a missing control or manager
// keep their defaults. The functions hold control and this as bare pointers, so both have to
// outlive their use by the window.
std::unique_ptr<TPDMapToolsForm> TPDFormControler::MakeMapToolsForm()
{
    TPDAppControl* control = App();
    TPDManager* manager = control ? control->GetDataManager() : nullptr;
    TPDMapToolsLinks links;
    if (control) {
        links.MainMap = control->MainMap;
        links.Legend = control->Legend.get();
        links.ResolveImagePath = [control](TKGeoImage* Image, std::string& Path) {
            return control->ResolveImagePath(Image, Path);
        };
    }
    if (manager) {
        links.MapDataRoot = manager->GetMapData();
        links.GeoImages = manager->GetGeoImages();
    }
    links.Host = &FPanelHost;
    // Handed over as functions, so the property forms need not exist until the window asks for
    // one.
    links.GetDMOPropForm = [this] { return GetDMOPropForm(); };
    links.GetGIPropForm = [this] { return GetGIPropForm(); };
    links.BrowsePanSpeed = BrowsePanSpeed;
    links.BrowseZoomSpeed = BrowseZoomSpeed;
    auto form = std::make_unique<TPDMapToolsForm>(links, MainForm);
    // From here on the map holds a pointer into the form; the destructor clears it before the form
    // goes.
    if (links.MainMap)
        links.MainMap->PositionControl = form->MapMousePosPanel;
    return form;
}

void TPDFormControler::ShowMapTools(QObject* Sender)
{
    ShowToolWindow<TPDMapToolsForm>(Sender, MapToolsForm, MapToolsPage, 1001, twMapTools,
                                    &MapToolsPageName, [this] { return MakeMapToolsForm(); });
}

std::unique_ptr<TPDGenToolsForm> TPDFormControler::MakeGenToolsForm()
{
    TPDAppControl* control = App();
    TPDManager* manager = control ? control->GetDataManager() : nullptr;
    TPDGenToolsLinks links;
    links.Host = &FPanelHost;
    if (control) {
        links.MainMap = control->MainMap;
        links.Selection = control->Selection.get();
        links.DataFolder = control->GetDataFolder();
        links.Actions = control->GetActionControler();
        links.CentreOnPosition = [control](const std::string& Text, int32_t Zoom) {
            if (control->MainMap)
                CentreOnPosition(control->MainMap, Text, mptNE, Zoom, false);
        };
        links.EditComments = [control](TKMO* Object) { control->EditComments(Object); };
    }
    if (manager) {
        links.PortsRoot = manager->GetPortsRoot();
        links.IconPoints = manager->GetIconPoints();
        links.UserMapObjs = manager->GetUserMapObjs();
        links.Diary = manager->GetUserInfo() ? manager->GetUserInfo()->GetDiary() : nullptr;
        links.Routes = manager->GetRoutes();
        links.GeoImages = manager->GetGeoImages();
    }
    // Worked out at each use, because the window can be opened before the first search; until both
    // search objects exist the answer is -1.
    links.SearchResultAction = [this] {
        return SearchForm && SearchControler ? SearchForm->GetResultAction() : -1;
    };
    return std::make_unique<TPDGenToolsForm>(links, MainForm);
}

void TPDFormControler::ShowGeneralTools(QObject* Sender)
{
    ShowToolWindow<TPDGenToolsForm>(Sender, GenToolsForm, GenToolsPage, 1002, twGenTools,
                                    &GenToolsPageName, [this] { return MakeGenToolsForm(); });
}

// The page is set first because a null sender leaves it alone. The null sender also means the
// window is shown even if that page is already up, where a command would hide it.
void TPDFormControler::ShowGeneralToolsPage(int32_t Page)
{
    GenToolsPage = static_cast<uint8_t>(Page);
    ShowGeneralTools(nullptr);
}

// Hides the pair only if both are up. With one or neither visible it shows both; the null senders
// keep the visible one from being toggled away.
void TPDFormControler::ToolWindowsExecute()
{
    if (MapToolsForm && MapToolsForm->isVisible() && GenToolsForm && GenToolsForm->isVisible()) {
        MapToolsForm->hide();
        GenToolsForm->hide();
        return;
    }
    ShowMapTools(nullptr);
    ShowGeneralTools(nullptr);
}

void TPDFormControler::RefreshToolWindows()
{
    if (MapToolsForm) {
        // Clicks queued while the map loaded must not act on the new view.
        if (MapToolsForm->MapOverviewPanel)
            for (QEvent::Type type :
                 {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                  QEvent::MouseMove, QEvent::Wheel})
                QCoreApplication::removePostedEvents(MapToolsForm->MapOverviewPanel, type);
        MapToolsForm->RefreshOverview();
    }
    // The print preview takes a new picture of the map while it shows.
    if (GenToolsForm && GenToolsForm->isVisible())
        GenToolsForm->MapRedrawn();
}

void TPDFormControler::MapClicked(int32_t X, int32_t Y)
{
    TPDAppControl* control = App();
    if (!control || !control->MainMap)
        return;
    // LastMapClick is updated even when there is no general tools window to tell, and a hidden one
    // is told too.
    control->MainMap->ScreenToMap(TPoint{X, Y}, LastMapClick);
    if (GenToolsForm)
        GenToolsForm->MapClicked(LastMapClick);
}

// ---- dialogs

int32_t TPDFormControler::ShowOptions()
{
    TPDAppControl* control = App();
    if (!control)
        return 0;
    if (!OptionsForm) {
        TKProgressMessage message(nullptr, 1006);
        OptionsForm = std::make_unique<TPDOptionsForm>(OptionsLinksFor(*control), MainForm);
        OnRefreshPreferencesGPS = [this] {
            if (OptionsForm && OptionsForm->isVisible())
                OptionsForm->RefreshGPSRecordings();
        };
    }
    // The form is reused, so the values are loaded afresh each time; otherwise edits given up in
    // an earlier showing could still be there.
    OptionsForm->LoadOptions();
    return OptionsForm->exec();
}

void TPDFormControler::GoToExecute()
{
    if (!GotoForm) {
        TPDAppControl* control = App();
        TPDManager* manager = control ? control->GetDataManager() : nullptr;
        GotoForm = std::make_unique<TPDGotoForm>(MainForm, control ? control->MainMap : nullptr,
                                                 manager ? manager->GetSettings() : nullptr);
    }
    GotoForm->exec();
}

void TPDFormControler::AddExecute()
{
    if (!AddDialog) {
        AddDialog = std::make_unique<TKComboboxDlg>("Add New Map Object", mbOKCancel, false, "");
        AddDialog->Combo->setEditable(false);
        TStringList items;
        // The order has to match the switch below, which goes by position in the list; position 0,
        // the icon, is handled by its default branch.
        for (const char* item : {"Add New Icon", "Add New Line", "Add New Shape", "Add New Text"})
            items.Add(item);
        AddDialog->SetItems(items);
        AddDialog->Combo->setCurrentIndex(0);
    }
    if (AddDialog->Execute(true) != mrOk)
        return;
    TPDAppControl* control = App();
    if (!control)
        return;
    switch (AddDialog->Combo->currentIndex()) {
    case 1:
        control->AddLine();
        break;
    case 2:
        control->AddShape();
        break;
    case 3:
        control->AddText();
        break;
    default:
        control->AddIcon();
        break;
    }
}

void TPDFormControler::View3DExecute()
{
    // An open 3D window is left exactly as it is; its terrain is renewed when the command is used
    // after the window was hidden.
    if (View3DForm && View3DForm->isVisible())
        return;
    TPDAppControl* control = App();
    if (!control || !control->MainMap)
        return;
    if (!TerrainBuilder) {
        std::string failure;
        {
            // Has a block of its own so that the cursor is back to normal before ShowError waits
            // for the user; the text is carried out in failure.
            THourglass hourglass;
            TerrainBuilder = new TDTMBuilder;
            TPDManager* manager = control->GetDataManager();
            // A contour layer the user renamed to no height ends the collection; the terrain
            // stands on the layers gathered before it.
            try {
                TerrainBuilder->CollectHeightSources(manager ? manager->GetMapData() : nullptr);
            } catch (const EConvertError& E) {
                failure = E.what();
            }
        }
        // Before the window that stays on top can hide the box.
        if (!failure.empty())
            ShowError(failure);
    }
    THourglass hourglass;
    if (!View3DForm)
        View3DForm = new TKC3DOpenGLForm(MainForm);
    // Runs on each opening, for a reused window as well, so that the terrain follows the map as it
    // is now.
    View3DForm->UpdateTerrain(control->MainMap, TerrainBuilder, true);
    View3DForm->show();
}

void TPDFormControler::FindExecute()
{
    TPDAppControl* control = App();
    if (!control)
        return;
    TPDManager* manager = control->GetDataManager();
    // The controller comes before the form because SetCategories needs its Categories, and the
    // data folder is set before the categories are loaded.
    if (!SearchControler) {
        TKProgressMessage message(nullptr, 1003);
        SearchControler = std::make_unique<TPDSearchControler>();
        SearchControler->SetDataFolder(control->GetDataFolder());
        SearchControler->IconRoot = manager ? manager->GetIconPoints() : nullptr;
        SearchControler->UserObjectRoot = manager ? manager->GetUserMapObjs() : nullptr;
        SearchControler->LoadCategories();
    }
    if (!SearchForm) {
        TKProgressMessage message(nullptr, 1004);
        SearchForm = std::make_unique<TPDSearchForm>(MainForm, control->GetDialogsKey());
        SearchForm->SetCategories(SearchControler->Categories);
        SearchForm->LoadSearchSettings();
    }
    // Cancelling leaves the previous results and the results page untouched.
    if (SearchForm->exec() != QDialog::Accepted)
        return;
    // Declared outside the block so that the hourglass and the progress message are gone before
    // the error box opens.
    std::string failure;
    {
        THourglass hourglass;
        TKProgressMessage message(nullptr, 1005);
        // Scope 1 searches the ticked categories. Other scopes clear the selection, which the
        // reused controller would otherwise carry over from an earlier search.
        if (SearchForm->GetSearchScope() == 1)
            SearchForm->GetCheckedCategories(&SearchControler->SelectedCategories);
        else
            SearchControler->SelectedCategories.Clear();
        const TKMapRect view = control->MainMap ? control->MainMap->GetViewRect() : EmptyMapRect;
        try {
            SearchControler->Run(SearchForm->GetSearchText(), SearchForm->GetSearchScope(), true,
                                 view, SearchForm->GetInViewOnly(), SearchForm->GetCaseSensitive(),
                                 SearchForm->GetShowTowns(), SearchForm->GetAppendResults(),
                                 SearchForm->GetMaxResults(), SearchForm->GetMatchMode());
        } catch (const std::exception& E) {
            failure = E.what();
        }
    }
    if (!failure.empty())
        ShowError(failure);
    // Opening the page comes before filling it, because this call may be what makes the window and
    // its list; both are tested afterwards. It runs after a failed search too, with whatever
    // results the controller holds.
    ShowGeneralToolsPage(gtpSearchResults);
    const int32_t found = SearchControler->ResultNames.Count();
    if (GenToolsForm && GenToolsForm->SearchResultsLV) {
        SearchControler->FillResultList(GenToolsForm->SearchResultsLV);
        GenToolsForm->SearchResultsLV->headerItem()->setText(
            0, QString::fromStdString("Search Results (" +
                                      std::to_string(GenToolsForm->SearchResultsLV->topLevelItemCount()) +
                                      ")"));
    }
    // Reaching the limit is taken to mean that more exist: with a limit of 200, 200 names give
    // this message and 199 give none.
    if (found == SearchForm->GetMaxResults())
        ShowInformation("Padrel found more than " + std::to_string(found) +
                        " results. Refine your search criteria or increase the maximum number " +
                        "of results returned (Search - Advanced).");
    else if (found == 0)
        ShowInformation("PADREL could not find any matches for the specified search criteria.");
}

IKPaintPanelHost& TPDFormControler::PanelHost()
{
    // Both tool windows receive the address of this same member as their Host link.
    return FPanelHost;
}
