/*
 * Carries the program through one run: Create builds the legend, the interactors, the popup menus
 * and the helper controllers, AttachMainMap joins them to the map, OpenData and DelayedStart load
 * the data and set the first view, Idle does postponed drawing and frees map cells, and Shutdown
 * and CloseData write back. Several of these steps extend one of TKCAppControl, and the place of
 * the base call among them matters. Flags set while loading decide what close may write:
 * MissingMapData and DefaultSchemeSavable keep a poor load from replacing good files.
 * AttachMainMap needs Create first, since it uses Selection, HoverControler and FormControler
 * unchecked.
 */
#include "product/app/PDAppControl.h"

#include "appframework/control/KExtExec.h"
#include "appframework/control/KProcessGate.h"
#include "appframework/dialogs/KMemoDlg.h"
#include "appframework/documents/FileUtils.h"
#include "appframework/documents/KCFileDatabaseManager.h"
#include "appframework/documents/KCFileIOManager.h"
#include "appframework/documents/KObjectFile.h"
#include "appframework/paint/KCInteractionControler.h"
#include "gps/GPSController.h"
#include "gps/GPSUnits.h"
#include "gps/KCTarnelGPS.h"
#include "mapengine/images/KGeoImage.h"
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/legend/KIconSelectForm.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "mapengine/mapdata/KDMOCrecheControl.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/view/KCIconHintWindow.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOIconMapper.h"
#include "mapengine/view/KMONavInteractors.h"
#include "platform/core/QtText.h"
#include "platform/system/Registry.h"
#include "platform/system/SystemQueries.h"
#include "platform/system/UserNotices.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/MessageDialogs.h"
#include "product/app/PDActionControler.h"
#include "product/app/PDAppFileCode.h"
#include "product/app/PDDataModules.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDMainFormInput.h"
#include "product/app/PDManager.h"
#include "product/app/PDMapHoverControler.h"
#include "product/app/PDPopupMenus.h"
#include "product/maps/PDGeoImages.h"
#include "product/maps/PDGPSMapView.h"
#include "product/maps/PDMapComposite.h"
#include "routing/KRouteFinding.h"
#include "routing/PDRouteClasses.h"
#include "mapengine/geometry/KShapeRecord.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

constexpr const char* SupportAddress = "https://padrel.nz/support";
constexpr const char* MapTreeFile = "Padrel.ml";
constexpr TColor IconMaskColor = 16711935; // magenta
// The bundled relief sheets hold a pixel of 2 arc minutes: on views narrower than about 70 km
// they would only blur the vector map (pixels per map unit).
constexpr double BundledSheetEndScale = 1.5e-3;

// A steady clock never jumps when the system time is changed, so the wait in Idle is neither
// stretched nor cut short. Only the difference of two readings means anything.
double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Without a process gate the text is simply dropped, so callers need not check whether one is up.
void GateStatus(const std::string& Text)
{
    if (TKProcessGate* gate = TKProcessGate::AccessInstance(0))
        gate->Progress(-1, Text, false, -1);
}

bool IsFile(const std::string& Path)
{
    // With an error code the query does not throw: a path that cannot be read counts as no file,
    // and so does a folder.
    std::error_code ec;
    return std::filesystem::is_regular_file(Path, ec);
}

} // namespace

// Turns a speed step into a multiplier around step 5, which gives 1. Steps above it give whole
// factors (6 gives 2, 9 gives 5), steps below it their mirror fractions (4 gives 1/2, 1 gives
// 1/5).
double KeyboardSpeedFactor(int32_t Speed)
{
    if (Speed >= 6)
        return Speed - 4;
    if (Speed == 5)
        return 1;
    // Only steps of 4 or less get here, so the divisor is at least 2 and cannot be zero, even for
    // a step of 0 or below.
    return 1.0 / (6 - Speed);
}

// Idle and DelayedStart read the time through Clock alone, so whatever replaces it must count in
// seconds too.
TPDAppControl::TPDAppControl() : Clock(&SteadySeconds), IconImages() {}

void TPDAppControl::Create()
{
    TKCAppControl::Create();
    // GetMapDataRoot gives null as long as there is no data manager, which is why the root is
    // registered after the base class's Create and not before it.
    if (auto* files = static_cast<TDMDCompiledFileManager*>(
            KAccessInstance<TKCCompiledFileManager, TDMDCompiledFileManager>(1)))
        files->AddClient(GetMapDataRoot());
    MainMap = nullptr;
    RestoreStartView = false;
    StartView = EmptyMapRect;

    FormControler = TPDFormControler::Instance();
    Commands = std::make_unique<TPDActionControler>();
    HoverControler = std::make_unique<PDMapHoverControler>();
    // A resting cursor shows what a click shows, whatever the click switches say, and the image
    // viewer follows a hovered icon too.
    HoverControler->OnHover = [this](PDMapHoverControler* S, TKMO* O, int32_t P, TShiftState Sh,
                                     int32_t X, int32_t Y) { MapObjectClicked(S, O, P, Sh, X, Y); };

    IconImages.SetWidth(32);
    IconImages.SetHeight(32);
    // The base class gets a bare pointer into a member of this object; the destructor sets it back
    // to null.
    TKCAppControl::IconImages = &IconImages.GetImages();
    CurrentIcon = 1;

    ShowMapInfoOnClick = true;
    ShowIconInfoOnClick = true;
    InteractorMode = 0;
    NavigatorType = 0;

    SelectInteractor = std::make_shared<TKMOMapSelect>();
    // A click ends in the same MapObjectClicked as a resting cursor, so a change there affects
    // both.
    SelectInteractor->OnSelect = [this](TKMOMapSelect* S, TKMO* O, int32_t P, TShiftState Sh,
                                        int32_t X, int32_t Y) { MapObjectClicked(S, O, P, Sh, X, Y); };
    SelectInteractor->OnMessage = [this](TKMOMapSelect* S, const std::string& T) {
        ShowPositionCopied(S, T);
    };
    PanZoomInteractor = std::make_shared<TKMOMapPanZoom>();
    SimpleZoomPan = std::make_shared<TKMOMapSimpleZoomPan>();
    KeyboardNavigator = std::make_shared<TKMOMapKeyboardNavigate>();
    KeyboardNavigator->HomeRect = CountryExtent;

    Selection = std::make_unique<TMOSelObjContainers>();
    Selection->SetOnChange([this](TMOSelObjContainers* S) { SelectionChanged(S); });

    AddPointSpacing = 10;
    KeyboardEnabled = true;
    KeyboardPanSpeed = 5;
    KeyboardZoomSpeed = 5;

    Legend = std::make_unique<TDMOLegend>();
    Legend->AddUserCategory("Water", "Sea", 2000, 256, true, false, 16711680,
                            [this](TKDMOLegendCategory* C) { ApplyBackgroundCategory(C); });
    Legend->OnLegendChanged = [this](QObject*) { RefreshMapData(); };
    Legend->OnCategoryShown = [this](TKDMOLegendCategory*) { RefreshMapData(); };

    // Nothing to draw them on until the map keeps its first frame (OnBufferDrawn).
    ImagesDrawn = true;

    TKCGPSController* gps = TKCGPSController::Instance();
    gps->SetSourceClass([] { return std::make_unique<TKCTarnelGPS>(); });
    gps->OnRouteDownloaded = [](void*, const std::string& Name, IWaypointList* Waypoints,
                                int32_t Image) {
        // The manager is looked up when a route arrives, not captured now. A route that comes
        // while there is no manager, or one of another type, is ignored.
        if (auto* manager = dynamic_cast<TPDManager*>(TKCAbsManager::AccessInstance(0)))
            manager->ActiveRouteToIcons(Name, Waypoints, Image);
    };

    UseRemoteCME = UseRemoteUMD = UseRemoteFAD = false;
    RemoteCMEName.clear();
    RemoteUMDName.clear();
    RemoteFADName.clear();
    ClickedObject = nullptr;
    ClickedPart = -1;
    ClickedCategory = nullptr;
    ParcelInfoLines.Clear();
    DMDPopup = std::make_unique<TPDPopupMenu>();
    BuildDMDPopupMenu();
    UserObjPopup = std::make_unique<TPDPopupMenu>();
    BuildUserObjPopupMenu();
    RouteStart = NoMapPoint;
    // Paired with SetImportRules(false) in the destructor.
    SetImportRules(true);
}

TPDAppControl::~TPDAppControl()
{
    // The GPS controller outlives the control: it must not keep this map view or these roots.
    if (TKCGPSController* gps = TKCGPSController::AccessInstance(0)) {
        // The controller holds a bare pointer to GPSMapView, so it has to let go before that view
        // is destroyed further down.
        gps->SetMapper(nullptr);
        gps->SetRoot(nullptr);
        gps->OnRouteDownloaded = nullptr;
    }
    SetImportRules(false);
    QObject::disconnect(MapPopupLink);
    if (TPDRoute::RoadNameAt && MainMap)
        TPDRoute::RoadNameAt = nullptr;
    MainFormInput.reset();
    GPSMapView.reset();
    RouteSolver.reset();
    ParcelInfoLines.Clear();
    DMDPopup.reset();
    UserObjPopup.reset();
    CommentsDialog.reset();
    Selection.reset();
    MapComposite.reset();
    IconSelectForm.reset();
    HoverControler.reset();
    TKCAppControl::IconImages = nullptr;
    Legend.reset();
    // The command handlers answer through the form controller, so the commands go before it is
    // released.
    Commands.reset();
    TPDFormControler::ReleaseInstance();
    FormControler = nullptr;
}

// ---- description

void TPDAppControl::GetAppInfo(TKAppInfo& Info)
{
    Info.Build = 5912;
    Info.Edition.clear();
    Info.Name = "Padrel";
    Info.Version = "1.4";
}

void TPDAppControl::FillAboutText(TStringList& Lines)
{
    for (const char* line :
         {"Padrel: maps of New Zealand on your own computer.", "",
          "Map data: the bundled sample map is compiled from open data; see ATTRIBUTION.md "
          "in the program folder.",
          "", "Geodesy: New Zealand Map Grid, NZGD49 and NZGD2000.", "",
          "JPEG decoding: the Independent JPEG Group's library (libjpeg-turbo).", "",
          "Shapefile attributes: shapelib.", "", "Built on Qt."})
        Lines.Add(line);
}

void TPDAppControl::GetDataFileInfo(TKDataFileInfo& Info)
{
    Info.Tag = PDAppFileCode;
    Info.Version = 0;
    Info.CounterFileName = "Padrel.cnt";
}

TKCAbsManagerClass TPDAppControl::GetManagerClass()
{
    return &AccessPDManager;
}

TKImageProviderClass TPDAppControl::GetImageProviderClass()
{
    return &NewPDDefDataModule;
}

TPDManager* TPDAppControl::GetDataManager() const
{
    // The cast is unchecked: the provider must be a TPDManager. A null provider passes through as
    // null, which callers such as GetMapDataRoot and LoadOrthoImages test for.
    return static_cast<TPDManager*>(GetDataRootProvider());
}

void TPDAppControl::GetSchemesFolder(std::string& Path)
{
    // Ends in a delimiter so that a file name can be appended directly. The data folder itself
    // must end in one as well, here and wherever OpenData and CloseData build a file path.
    Path = GetDataFolder() + "Schemes" + PathDelim;
}

void TPDAppControl::GetCommentsFolder(std::string& Path)
{
    Path = GetDataFolder() + "UMOComments" + PathDelim;
}

void TPDAppControl::GetHelpFileName(std::string& Path)
{
    Path = GetDataFolder() + HelpFile;
}

// ---- the mixed-in settings and modules

TKMOMapper* TPDAppControl::GetMainMap()
{
    return MainMap;
}

TKCCompiledFileManager* TPDAppControl::GetCompiledFileManager()
{
    return TKCCompiledFileManager::AccessInstance(0);
}

TKDMORoot* TPDAppControl::GetMapDataRoot()
{
    // Null before there is a data manager; Idle, OpenData and DelayedStart rely on that answer
    // instead of checking the manager themselves.
    TPDManager* manager = GetDataManager();
    return manager ? manager->GetMapData() : nullptr;
}

void TPDAppControl::RebuildLegend()
{
    if (Legend)
        Legend->Rebuild();
}

void TPDAppControl::SetKeyboardEnabled(bool On)
{
    // The setting is stored even when there is no navigator to pass it to, so reading it back
    // gives what was set.
    KeyboardEnabled = On;
    if (KeyboardNavigator)
        KeyboardNavigator->Enabled = On;
}

void TPDAppControl::SetKeyboardPanSpeed(int32_t Speed)
{
    // Held to 1 to 9, which keeps the navigator's factor between 1/5 and 5: a stored 12 becomes 9
    // and pans at 5 times the normal speed.
    KeyboardPanSpeed = std::clamp(Speed, 1, 9);
    if (KeyboardNavigator)
        KeyboardNavigator->PanSpeed = float(KeyboardSpeedFactor(KeyboardPanSpeed));
}

void TPDAppControl::SetKeyboardZoomSpeed(int32_t Speed)
{
    KeyboardZoomSpeed = Speed;
    if (KeyboardNavigator)
        KeyboardNavigator->ZoomSpeed = float(KeyboardSpeedFactor(Speed));
}

bool TPDAppControl::GetHoverActive()
{
    return HoverControler && HoverControler->GetActive();
}

void TPDAppControl::SetHoverActive(bool On)
{
    if (HoverControler)
        HoverControler->SetActive(On);
}

int32_t TPDAppControl::GetHoverInterval()
{
    // The fallback interval while there is no hover controller; SetHoverInterval drops its value
    // in that state.
    return HoverControler ? HoverControler->GetInterval() : 1500;
}

void TPDAppControl::SetHoverInterval(int32_t Milliseconds)
{
    if (HoverControler)
        HoverControler->SetInterval(Milliseconds);
}

// ---- start-up

void TPDAppControl::AttachMainMap(TKMOMapper* Map)
{
    // MainMap stays null when Map is null or is not an icon mapper. The code below therefore uses
    // Map for what works with either kind and MainMap only for the hint window.
    MainMap = dynamic_cast<TKMOIconMapper*>(Map);
    TKCGPSController* gps = TKCGPSController::Instance();
    GPSMapView = Map ? std::make_unique<TPDGPSMapView>(Map) : nullptr;
    gps->SetMapper(GPSMapView.get());
    gps->SetRoot(GetDataManager()->GetGPSUnits());
    FormControler->MainForm = qobject_cast<QMainWindow*>(TKAppControl::MainForm);
    // A null Map detaches: by now MainMap is null and the GPS controller has no view, and there is
    // nothing left to connect.
    if (!Map)
        return;
    if (MainMap)
        if (auto* hint = dynamic_cast<TKCIconHintWindow*>(MainMap->GetHintWindow()))
            hint->OnButtonClick = [this](QObject* Sender) { HideObjectInfo(Sender); };
    // Map and selection each need to know the other, so both calls belong together.
    Map->SetSelection(Selection.get());
    Selection->SetMapper(Map);
    Map->SetIcons(&IconImages.GetImages());
    HoverControler->SetMap(Map);
    // Routing asks for road names through this static hook, which keeps it free of the map view.
    // The answer is false, with RoadName untouched, when no object lies at the point or when the
    // hit has no part number of 1 or more.
    TPDRoute::RoadNameAt = [this](const TKMapPoint& Point, std::string& RoadName) {
        TKMO* object = nullptr;
        int32_t part = -1;
        if (!FindMapObjectAt(Point, object, part) || part < 1)
            return false;
        RoadName = GetShapePartText(object->GetMapData(), part);
        return true;
    };
    MainFormInput = std::make_unique<TPDMainFormInput>(TKAppControl::MainForm);
}

void TPDAppControl::LoadSettings(TRegistry& Registry)
{
    // The base class reads its share of the settings first, then the product's own values are read
    // from the same registry object. SaveSettings keeps the same order.
    TKCAppControl::LoadSettings(Registry);
    ReadRegistrySettings(Registry);
}

void TPDAppControl::SaveSettings(TRegistry& Registry)
{
    TKCAppControl::SaveSettings(Registry);
    WriteRegistrySettings(Registry);
}

void TPDAppControl::BeforeStart()
{
    TKCAppControl::BeforeStart();
    TRegistry registry(HKEY_CURRENT_USER);
    try {
        registry.OpenKey(GetDefaultsKey(), true);
    } catch (const ERegistryException&) {
        // Unreadable settings: every value takes its default.
    }
    FormControler->LoadSettings(registry);
}

void TPDAppControl::Start()
{
    TKCAppControl::Start();
    // The keys reach MainFormKeyDown and MainFormKeyUp through the main window's own handlers:
    // the map leaves them to it, as do the split map and the toolbar.
    SetInteractorMode(0);
}

void TPDAppControl::OpenData(bool LoadAll)
{
    const std::string folder = GetDataFolder();
    MissingMapData.clear();
    // Tested before anything is loaded, so the message tells what was on disk at the start.
    // DelayedStart may add a second line about the compiled map.
    if (!IsFile(folder + MapTreeFile))
        MissingMapData = "The map layers \"" + folder + MapTreeFile + "\" are missing.";

    TKCAppControl::OpenData(LoadAll);
    GuardUnreadableDocuments();
    // The layer tree comes with the map data: without it, or with one that could not be read,
    // there is nothing of the user's to keep, and an empty tree written at close would stand in
    // for the real one at the next start. A tree left as it is is found again, and said again,
    // at every start until a sound one takes its place.
    TKCFileIOManItem* layerTree =
        GetFileIOManager() ? GetFileIOManager()->FindItem(GetMapDataRoot()) : nullptr;
    // Stricter than GuardUnreadableDocuments: any load problem makes the tree read-only, even when
    // the bad file was kept aside, because a fresh empty tree is worthless here.
    const bool layerTreeDamaged = layerTree && layerTree->GetLoadProblem();
    if (layerTree && (!MissingMapData.empty() || layerTreeDamaged))
        layerTree->SetReadOnly(true);
    AddBundledSheets();

    IconImages.LoadFromFile(folder + IconImagesFile, IconMaskColor, true, true);
    // Loading is not an edit. With the flag cleared, CloseData writes the icon file only if the
    // icons change after this point.
    IconImages.Modified = false;
    TKDMORoot* mapData = GetMapDataRoot();
    Legend->SetLayerRoot(mapData);
    // Looks only at the direct children of the root, so a folder nested deeper keeps its number.
    // It runs before the scheme is read, and a second run finds nothing to change.
    for (int32_t i = 0; mapData && i < mapData->GetCount(); ++i)
        if (auto* layers = dynamic_cast<TKDMOLayerFolder*>(mapData->GetItem(i)))
            if (layers->GetLayerID() == 1069)
                layers->SetLayerID(1100);
    GateStatus("Loading default scheme...");
    LoadDefaultScheme(folder, layerTreeDamaged);
    GateStatus("Starting Interface Engine...");
}

void TPDAppControl::LoadDefaultScheme(const std::string& Folder, bool LayerTreeDamaged)
{
    // The scheme written at close holds the colours of the layers the tree holds: without the
    // whole tree it would hold next to nothing and lose the user's colours.
    DefaultSchemeSavable = MissingMapData.empty() && !LayerTreeDamaged;
    const std::string file = Folder + DefaultSchemeFile;
    std::string error;
    // Success is reported through the text: an empty error means the scheme was read.
    Legend->LoadFromFile(file, PDAppFileCode, error);
    if (error.empty())
        return;
    std::string keptAs;
    // The result is the reason for a failure, so an empty string means the file was put aside and
    // keptAs names the copy. Only then may close write a new scheme under the old name; otherwise
    // saving is switched off to spare the user's only copy.
    const std::string aside = KeepFileAside(file, keptAs);
    if (aside.empty()) {
        PostUserNotice("The colour scheme \"" + file + "\" could not be read (" + error +
                       "). It was kept as \"" + keptAs + "\"; the map shows its own colours.");
    } else {
        DefaultSchemeSavable = false;
        PostUserNotice("The colour scheme \"" + file + "\" could not be read (" + error +
                       ") nor kept aside (" + aside + "); it will not be saved over.");
    }
}

void TPDAppControl::GuardUnreadableDocuments()
{
    TKCFileIOManager* files = GetFileIOManager();
    if (!files)
        return;
    // Only a file that could not be kept aside is guarded: one kept as ".bad" leaves a fresh
    // document, and the user's new data in it must be saved.
    for (const auto& item : files->GetItems())
        if (const TKCFileLoadProblem* problem = item->GetLoadProblem();
            problem && problem->KeptAs.empty())
            item->SetReadOnly(true);
}

void TPDAppControl::AddBundledSheets()
{
    TPDManager* manager = GetDataManager();
    std::string sheets;
    TPDManager::GetGeoImagesPath(sheets);
    // Sheets are added only to a data folder with no images and no saved image document. A user
    // who removed them all keeps an empty list, since its saved document stops this from running
    // again.
    if (!manager || manager->GetGeoImages()->GetCount() > 0 ||
        IsFile(GetDataFolder() + manager->GetRootFileName(riGeoImages)))
        return;
    TKGeoImageFolder *north = nullptr, *south = nullptr;
    for (const auto* island : {&NIOrthoPhotoSheets, &SIOrthoPhotoSheets})
        for (const char* sheet : *island) {
            if (!IsFile(sheets + sheet))
                continue;
            // The folders are fetched at the first sheet that is really on disk, so nothing is
            // asked of the manager when none is installed.
            if (!north)
                manager->GetOrthoPhotoFolders(north, south);
            // The address of the list being walked tells the island, so north and south share one
            // loop.
            TPDGeoImage* image = manager->AddGeoImage(island == &NIOrthoPhotoSheets ? north : south,
                                                      sheet, sheets + sheet);
            // Coloured relief, drawn with every view wide enough for it.
            image->SetGrayScale(false);
            image->SetShowAuto(true);
            image->SetEndShowScale(BundledSheetEndScale);
        }
}

void TPDAppControl::DelayedStart()
{
    TKCAppControl::DelayedStart();
    GateStatus("Initializing map layers...");
    if (TKCCompiledFileManager* files = GetCompiledFileManager()) {
        files->Refresh(false);
        const TKCCompiledFileRef* ref = files->FindRef(DefaultCMEName);
        // The complaint is for a map that is listed but has no open file; a name with no entry at
        // all passes silently.
        if (ref && !ref->GetFile()) {
            if (!MissingMapData.empty())
                MissingMapData += "\n";
            MissingMapData += "The map data \"" + std::string(DefaultCMEName) + "\" is not in \"" +
                              GetProgramFolder() + "\" nor in its \"CME\" folder.";
        }
    }
    // Follows the refresh of the compiled files, so the layers are set up from what was just
    // found.
    SetupMapperLayers(MainMap, FirstView());
    // Starts the count for Idle here; otherwise the first idle pass would measure from a moment
    // before the map was ready.
    LastCellRelease = Clock();
    GateStatus("");
    if (TKDMORoot* mapData = GetMapDataRoot())
        mapData->GetCrecheControl()->SetShowProgress(true);
}

TKMapRect TPDAppControl::FirstView() const
{
    // A stored view without width or height would give the map no usable scale, so the whole
    // country is shown instead, as it is when restoring is off.
    const bool sized = MapRectWidth(StartView) > 0 && MapRectHeight(StartView) > 0;
    return RestoreStartView && sized ? StartView : CountryExtent;
}

// ---- idle

void TPDAppControl::Idle()
{
    if (!ImagesDrawn)
        LoadOrthoImages(true);
    // The hover timer is rearmed only while the main window is active, so no object information
    // pops up behind a dialog or another program.
    if (TKAppControl::MainForm && TKAppControl::MainForm->isActiveWindow())
        HoverControler->Rearm();
    const double now = Clock();
    // Whole seconds: 10.9 do not count yet. Counted before the release, so a release that
    // fails is said once, not at every idle pass.
    if (int64_t(now - LastCellRelease) > 10) {
        LastCellRelease = now;
        if (TKDMORoot* mapData = GetMapDataRoot())
            mapData->GetCrecheControl()->FreeCellsOutsideViews();
    }
}

void TPDAppControl::LoadOrthoImages(bool Automatic)
{
    // Returning here leaves ImagesDrawn false, so Idle tries again on its next pass until there is
    // a map and a manager.
    TPDManager* manager = GetDataManager();
    if (!MainMap || !manager)
        return;
    // Set first too: images that fail to draw are said once, not at every idle pass.
    ImagesDrawn = true;
    TCanvas* buffer = MainMap->GetBufferCanvas();
    if (buffer) {
        double covered = 0;
        manager->GetGeoImages()->Draw(
            Automatic ? 1 : 0, *buffer, MainMap->GetScreenRect(), MainMap->GetViewRect(),
            MainMap->GetScale(), covered,
            [this](TKGeoImage* Image, std::string& Path) { return ResolveImagePath(Image, Path); },
            nullptr);
        // The images were painted over the finished frame, so the map's objects must be drawn
        // again on top of them. When no image touched the view the frame is still right and no
        // repaint is needed.
        if (covered > 0) {
            MainMap->RedrawDrawnObjects(buffer, true);
            MainMap->Invalidate();
        }
    }
    // Set again after the redraw: were the flag cleared on the way, Idle would paint the same
    // images at every pass.
    ImagesDrawn = true;
}

bool TPDAppControl::ResolveImagePath(TKGeoImage* Image, std::string& Path)
{
    // Tries the stored path, then the same file name in the images folder, then a CD-ROM. A sheet
    // recorded as "/old/place/a.jpg" is thus found as "a.jpg" in the images folder. Path changes
    // only when a file was found.
    if (IsFile(Path))
        return true;
    const std::string name = std::filesystem::path(Path).filename().string();
    std::string inFolder;
    TPDManager::GetGeoImagesPath(inFolder);
    // A path that ends in a delimiter has no file name, and without the test for that the search
    // would go on with an empty name.
    if (!name.empty() && IsFile(inFolder + name)) {
        Path = inFolder + name;
        return true;
    }
    std::string found;
    if (!name.empty() && FindFileOnCDROM(name, found, "")) {
        Path = found;
        return true;
    }
    return false;
}

// ---- close

void TPDAppControl::SetClipboardBitmap(const QImage& Image)
{
    // A fresh identifier travels with each image, so a later look at the clipboard can tell this
    // very copy from another program's image or an earlier one.
    ClipboardBitmap = FromQString(QUuid::createUuid().toString());
    auto* data = new QMimeData;
    data->setImageData(Image);
    data->setData(OwnBitmapMime, QByteArray::fromStdString(ClipboardBitmap));
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

bool TPDAppControl::ClipboardHoldsOwnBitmap() const
{
    // Needed for more than speed: data without the private format reads as an empty array, which
    // would equal an empty identifier and make foreign content look like the program's own.
    if (ClipboardBitmap.empty())
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->data(OwnBitmapMime).toStdString() == ClipboardBitmap;
}

bool TPDAppControl::Shutdown()
{
    // The steps before the save only tidy up: one that fails is said, and the user's documents
    // are still saved.
    RunGuarded([this] {
        if (ClipboardHoldsOwnBitmap() &&
            ConfirmYesNo("The map image in the clipboard takes up a large amount of memory. "
                         "Clear clipboard?"))
            QGuiApplication::clipboard()->clear();
    });
    RunGuarded([this] { Selection->Select(nullptr, false); });
    // Kept open to the end of the close: the settings writes after it share its file, and an
    // unwritable settings file is still said once at close.
    TRegistry registry(HKEY_CURRENT_USER);
    RunGuarded([&] {
        try {
            if (registry.OpenKey(GetDefaultsKey(), true))
                FormControler->SaveSettings(registry);
        } catch (const ERegistryException&) {
            // The form values stay as they were; closing goes on.
        }
    });
    // The base class's close comes last, after the form values are stored and the selection is
    // dropped, and its answer is the answer of the whole close.
    return TKCAppControl::Shutdown();
}

void TPDAppControl::RemoveRecordingWhenLineSaved(TKCItem* Recording, TKCItem* Line)
{
    // Nothing is remembered when either item is missing or the recording has no owner, as there
    // would be no place to put it back.
    TKC* unit = Recording && Line ? Recording->GetOwner() : nullptr;
    if (!unit)
        return;
    // Must run while the recording is still in its unit, because index and owner are read here.
    // The recording is packed into bytes, so it can be rebuilt after the item is gone, and the
    // line's root tells which document has to be saved first.
    RemovedRecordings.push_back(
        {unit->GetUniqueCode(), unit->IndexOf(Recording), Recording->ClassCode(),
         PackItem(Recording, true, PDAppFileCode, 0, 0, true), Line->GetRoot()});
}

void TPDAppControl::KeepRecordingsOfLinesNotWritten()
{
    TKCFileIOManager* files = GetFileIOManager();
    TPDManager* manager = GetDataManager();
    std::vector<TRemovedRecording> removed;
    // The list is emptied before the work starts, so a close that is refused and tried again does
    // not put the same recordings back twice.
    removed.swap(RemovedRecordings);
    // In the order they went, each back where it was.
    for (auto it = removed.begin(); it != removed.end(); ++it) {
        TKCFileIOManItem* document = files ? files->FindItem(it->LineDocument) : nullptr;
        // The line is on disk if its document has no changes left or can be saved now, and the
        // recording may then stay removed. A failed save, or a document that is not found, leads
        // on to restoring it.
        if (document && (!document->GetModified() || document->Save(false, false)))
            continue;
        // A unit the user deleted takes its recordings with it.
        TKCItem* unit = manager ? manager->GetGPSUnits()->FindByCode(it->UnitCode, false) : nullptr;
        TKC* units = unit ? unit->AsContainer() : nullptr;
        if (!units)
            continue;
        // The unit may have shrunk since: a remembered index of 5 in a unit that now holds 2 items
        // becomes 2.
        TKCItem* recording =
            units->CreateChild(it->ClassCode, std::clamp(it->Index, 0, units->GetCount()), false);
        // UnpackItem answers with an error text, empty on success. A recording that could not be
        // filled is deleted, not left behind half read.
        if (recording && !UnpackItem(recording, it->Packed.data(), int64_t(it->Packed.size()),
                                     PDAppFileCode, 0, true, true, true, true)
                              .empty())
            delete recording;
    }
}

bool TPDAppControl::CloseData(bool Ask, bool Force)
{
    // A recording "Make Editable" removed goes only once its line is kept.
    KeepRecordingsOfLinesNotWritten();
    // A refused close ends here, before comments, icons or scheme are touched, as the program goes
    // on running with them.
    if (!TKCAppControl::CloseData(Ask, Force))
        return false;
    RemoveSavedComments();
    const std::string folder = GetDataFolder();
    // Modified is cleared only after a successful write, so a failed one leaves the icons marked
    // as unsaved.
    if (IconImages.Modified && IconImages.SaveToFile(folder + IconImagesFile))
        IconImages.Modified = false;
    std::string error;
    // Off when the layer tree was missing or damaged, or when an unreadable scheme could not be
    // kept aside; the file on disk then stays as it is.
    if (DefaultSchemeSavable)
        Legend->SaveToFile(folder + DefaultSchemeFile, PDAppFileCode, error);
    return true;
}

// ---- help

void TPDAppControl::ShowHelp()
{
    auto* form = qobject_cast<QMainWindow*>(TKAppControl::MainForm);
    // Tolerates a main window of another type or one without a toolbar; the command runs only for
    // a toolbar that exists and is hidden.
    if (QToolBar* bar = form ? form->findChild<QToolBar*>("ToolBar") : nullptr; bar && bar->isHidden())
        FormControler->ToolbarExecute();
    std::string help;
    GetHelpFileName(help);
    // Checked first so that a missing help file gives advice on where to get one; errors from
    // opening an existing file are shown as they come.
    if (!IsFile(help)) {
        ShowError(std::string("Unable to locate the helpfile. Please visit ") + SupportAddress +
                  " to download a copy.");
        return;
    }
    std::string error;
    TKFileExec().OpenFile(help, error);
    if (!error.empty())
        ShowError(error);
}
