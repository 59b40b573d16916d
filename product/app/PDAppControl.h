#pragma once

// TPDAppControl: Padrel's one application control. The main window makes it through its class
// hook; it ties the frameworks to the product: its base makes the data manager with the seven
// documents, and it adds the compiled-file manager, the command set, the form controller, the
// legend, the map interactors, the selection, the icon images and the GPS controller's wiring.
// The framework calls its hooks at fixed points:
//
//     construction   managers, roots, legend with its "Sea" category, interactors
//     BeforeFirstShow AttachMainMap(MainMap)
//     BeforeStart    the form controller's values
//     Start          the product's registry values, key handlers, navigate mode
//     DelayedStart   the documents, icons, default scheme, the six layers and the first view
//     Idle           geo images after each load, hover, cells no view needs every 10 s
//     Shutdown       clipboard question, selection, form values, changed documents, icons,
//                    scheme, registry values
//
// The map-view hooks (layers, loading caption, route-start marker, legend callbacks) live in
// PDAppControlMap.cpp.

#include "appframework/control/KCAppControl.h"
#include "appframework/paint/BitMapImageList.h"
#include "mapengine/geometry/KMapTypes.h"
#include "platform/core/StringList.h"
#include "product/app/PDRegistrySettings.h"
#include "product/data/PDMapModules.h"

#include <QMetaObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QImage;
class QMenu;
class QMimeData;
class QSplitter;
class TBitmap;
class TCanvas;
class TDMOLegend;
class TKCCompiledFileManager;
class TKDMOLegendCategory;
class TPDPolyMapObj;
enum class TKCRecordSource : uint8_t;
class TKGeoImage;
class TKMemoDlg;
class TKIconSelectForm;
class TKMO;
class TKMOIconMapper;
class TKMOMapAddPoint;
class TKMOMapDeletePoint;
class TKMOMapDragSelect;
class TKMOMapInsertPoint;
class TKMOMapKeyboardNavigate;
class TKMOMapMove;
class TKMOMapMovePoint;
class TKMOMapRotate;
class TKMOSimpleMapScale;
class TKMOMapPanZoom;
class TKMOMapSelect;
class TKMOMapSimpleZoomPan;
class TKMOMapper;
class TKRouteSolver;
class TMOSelObjContainers;
class TPDActionControler;
class TPDFormControler;
class TPDGPSMapView;
class TPDMainFormInput;
class TPDManager;
class TPDRoutes;
class TPDMapComposite;
class PDMapHoverControler;
struct TKDrawContext;

// The whole country, the first view when none is restored (map units).
inline constexpr TKMapRect CountryExtent{19726096, 68137292, 30577305, 52749154};
// The "none" map point.
inline constexpr TKMapPoint NoMapPoint{-2147483647 - 1, -2147483647 - 1};
// The features of the product: counter file, data in the program folder, every document loaded
// at start and the changed ones saved at close without asking, root classes registered, roots
// bound as documents, map cursors.
inline constexpr TKAppFeatures PDFeatures = 0x2F3;
inline constexpr const char* IconImagesFile = "Padrel.imi";
inline constexpr const char* DefaultSchemeFile = "Padrel.SCH";
inline constexpr const char* HelpFile = "Padrel.chm";
// The MIME type that marks a map image the program put on the clipboard.
inline constexpr const char* OwnBitmapMime = "application/x-padrel-map-image";

// Seconds of a clock that never goes back.
using TPDClock = std::function<double()>;

class TPDAppControl : public TKCAppControl, public TPDRegistrySettings, public TPDMapModules {
public:
    TPDAppControl();
    ~TPDAppControl() override;

    // Hooks of the application control, in slot order.
    TKAppFeatures GetFeatures() override { return PDFeatures; }
    void GetAppInfo(TKAppInfo& Info) override;
    void FillAboutText(TStringList& Lines) override;
    void LoadSettings(TRegistry& Registry) override;
    void SaveSettings(TRegistry& Registry) override;
    void BeforeStart() override;
    void Start() override;
    void DelayedStart() override;
    void OpenData(bool LoadAll) override;
    bool CloseData(bool Ask, bool Force) override;
    bool Shutdown() override;
    void Idle() override;
    void ShowHelp() override;
    TKCAbsManagerClass GetManagerClass() override;
    TKImageProviderClass GetImageProviderClass() override;
    void GetDataFileInfo(TKDataFileInfo& Info) override;
    std::string GetProgramFolder() override { return TKCAppControl::GetProgramFolder(); }

    TPDManager* GetDataManager() const;
    // Called by the main window before it is first shown.
    void AttachMainMap(TKMOMapper* Map);
    void GetSchemesFolder(std::string& Path);
    // Whether "Padrel.SCH" may be written over: false while the layer tree is missing or
    // damaged, when the scheme would hold next to none of the user's colours.
    bool IsDefaultSchemeSavable() const { return DefaultSchemeSavable; }
    void GetCommentsFolder(std::string& Path);
    void GetHelpFileName(std::string& Path);

    // Geo images into the main map's buffer: in automatic mode those shown automatically.
    void LoadOrthoImages(bool Automatic);
    // A missing image file: found under "GeoImages" of the data folder, else on a removable
    // drive. True when Path names an existing file.
    bool ResolveImagePath(TKGeoImage* Image, std::string& Path);

    // Map-view set-up and hooks (PDAppControlMap.cpp).
    void SetupMapperDefaults(TKMOMapper* Map);
    void SetupMapperLayers(TKMOMapper* Map, const TKMapRect& View);
    void BeforeMapDraw(TKMOMapper* Sender);
    void AfterMapDraw(TKMOMapper* Sender);
    void DrawSplitMapExtent(TKMOMapper* Sender, TCanvas* Canvas);
    void DrawRouteStart(TKMOMapper* Sender, TKDrawContext& Context);
    void ApplyBackgroundCategory(TKDMOLegendCategory* Category);
    void RefreshMapData();
    // The first view of the start: the restored one when it has a width and a height, else
    // the whole country.
    TKMapRect FirstView() const;

    // Interaction modes and keys (PDAppControlMap.cpp).
    void CreateEditInteractors();
    void SetInteractorMode(uint8_t Mode);
    void SetNavigatorType(uint8_t Type);
    void MainFormKeyDown(QObject* Sender, uint16_t& Key, TShiftState Shift);
    void MainFormKeyUp(QObject* Sender, uint16_t& Key, TShiftState Shift);
    // The map's popup menu now (none in the edit modes and in simple browsing).
    QMenu* GetMapPopupMenu() const { return MapPopupMenu; }

    // Click information, popups and selection (PDAppControlClicks.cpp).
    // A click (the select interactor's event) follows the click-information switches; a
    // resting cursor (the hover controller's event) always shows its object.
    void MapObjectClicked(TKMOMapSelect* Sender, TKMO* Object, int32_t Part, TShiftState Shift,
                          int32_t X, int32_t Y);
    void MapObjectClicked(PDMapHoverControler* Sender, TKMO* Object, int32_t Part,
                          TShiftState Shift, int32_t X, int32_t Y);
    void ShowObjectInfo(TKMO* Object, int32_t Part, int32_t X, int32_t Y);
    void ShowPositionCopied(TKMOMapSelect* Sender, const std::string& Text);
    void HideObjectInfo(QObject* Sender);
    void SelectionChanged(TMOSelObjContainers* Sender);
    void BuildDMDPopupMenu();
    void BuildUserObjPopupMenu();
    void ChangeDisplayPropertiesClick();
    void QuickDrawClick();
    void HideLayerClick();
    void MoreInformationClick();
    void MakeEditableClick() { MakeEditable(false); }
    void StartRouteHereClick();
    void FindRouteHereClick();
    void EditUserObjectClick();
    void CommentsClick();
    void MakeEditable(bool WholeObject);
    void SplitLineAtPoint(TKMO* Object, const TKMapPoint& MapPoint);

    // Commands of the command set (PDAppControlCommands.cpp).
    void ImagesExecute();
    void GPSExecute();
    void SaveUserData();
    void AddLine();
    void ExtendLine();
    void AddShape();
    void AddText();
    void AddIcon();
    void AddRouteLeg();
    void ToggleSplitMap();
    void AlignSplitMap();
    bool HasSplitMap() const { return SplitMap != nullptr; }
    void LimitSplitMapWidth();
    void CopyMapExecute();
    void CompositeExecute();
    void CompositeReady(TPDMapComposite* Composite, TBitmap* Bitmap);
    TKIconSelectForm* GetIconSelectForm();
    TPDMapComposite* GetMapComposite();

    // Positions, routes, comments and files (PDAppControlRoutes.cpp).
    bool ParsePosition(const std::string& Text, uint8_t GridType, bool AsAngles,
                       TKMapPoint& Point);
    void CentreOnPosition(const std::string& Text, uint8_t GridType, int32_t ZoomOption,
                          bool AsAngles);
    // Sender's "tag" property indexes the saved views.
    void GoToSavedView(QObject* Sender);
    bool FindMapObjectAt(const TKMapPoint& MapPoint, TKMO*& Object, int32_t& PartIndex);
    void FindBestRoute(const TKMapPoint& Start, const TKMapPoint& Target);
    // Made on first use; with Load the North Island network is loaded when none is.
    TKRouteSolver* GetRouteSolver(bool Load);
    void EditComments(TKMO* Object);
    void ListSchemes(TStringList& List);
    void GetCommentsFileName(int32_t Number, std::string& Name);
    // The first number from 0 that has no file in the comments folder (made when missing) and
    // that no object names.
    void NewCommentsFile(int32_t& Number, std::string& Name);
    // The comments file Number goes at the close once no document, here or in its file, names
    // it: until the file of the object that named it is written without it, a killed program
    // brings that object back, still naming it.
    void RemoveCommentsWhenSaved(int32_t Number);
    // "Make Editable" removes Recording, now copied as Line: should the close not write Line's
    // document, the recording comes back (as it was now) into its unit before the GPS units are
    // written, so that it goes only once its line is kept.
    void RemoveRecordingWhenLineSaved(TKCItem* Recording, TKCItem* Line);
    // The number a line pasted, dropped or imported names, so that no two objects name one
    // comments file (TPDPolyMapObj::CommentsArriving): a copy gets a copy of the file under a
    // new number; an import keeps its number when the file is here and no object names it yet;
    // otherwise none. A file the line named before is removed at the close if no one names it.
    int32_t CommentsArriving(TPDPolyMapObj& Line, int32_t Incoming, TKCRecordSource Source);

    // The clipboard's map image: Image goes on it marked as the program's own.
    void SetClipboardBitmap(const QImage& Image);
    // True while the clipboard still holds the image this program put there.
    bool ClipboardHoldsOwnBitmap() const;

    // The clock of the cell release; tests set their own.
    TPDClock Clock;
    // What the start found missing of the map ("Padrel.ml", "Padrel.cme"); empty when nothing.
    std::string MissingMapData;

    TKMOIconMapper* MainMap = nullptr;
    TPDFormControler* FormControler = nullptr;
    std::unique_ptr<TPDActionControler> Commands;
    std::unique_ptr<TDMOLegend> Legend;
    std::unique_ptr<PDMapHoverControler> HoverControler;
    std::unique_ptr<TPDMapComposite> MapComposite;
    TBitMapImageList IconImages;
    std::unique_ptr<TKIconSelectForm> IconSelectForm;
    uint16_t CurrentIcon = 1;
    // Seconds of Clock.
    double LastCellRelease = 0;
    TKMOMapper* SplitMap = nullptr;
    QSplitter* SplitSplitter = nullptr;
    uint8_t InteractorMode = 0;
    std::shared_ptr<TKMOMapSelect> SelectInteractor;
    std::shared_ptr<TKMOMapPanZoom> PanZoomInteractor;
    std::shared_ptr<TKMOMapSimpleZoomPan> SimpleZoomPan;
    std::shared_ptr<TKMOMapKeyboardNavigate> KeyboardNavigator;
    // The edit interactors, made by CreateEditInteractors.
    std::shared_ptr<TKMOMapAddPoint> AddPointInteractor;
    std::shared_ptr<TKMOMapInsertPoint> InsertPointInteractor;
    std::shared_ptr<TKMOMapDeletePoint> DeletePointInteractor;
    std::shared_ptr<TKMOMapMove> MoveInteractor;
    std::shared_ptr<TKMOMapRotate> RotateInteractor;
    std::shared_ptr<TKMOSimpleMapScale> ScaleInteractor;
    std::shared_ptr<TKMOMapMovePoint> MovePointInteractor;
    std::shared_ptr<TKMOMapDragSelect> DragSelectInteractor;
    bool KeyboardEnabled = true;
    int32_t KeyboardPanSpeed = 5;
    int32_t KeyboardZoomSpeed = 5;
    std::unique_ptr<TMOSelObjContainers> Selection;
    int32_t AddPointSpacing = 10;
    bool ImagesDrawn = false;
    TKMapPoint ClickedMapPoint = NoMapPoint;
    std::unique_ptr<QMenu> DMDPopup;
    std::unique_ptr<QMenu> UserObjPopup;
    // Items of the two popups whose look follows the clicked object.
    QAction* DMDHeading = nullptr;
    QAction* DMDQuickDrawItem = nullptr;
    QAction* DMDMoreInfoItem = nullptr;
    QAction* DMDMakeEditableItem = nullptr;
    QAction* DMDStartRouteItem = nullptr;
    QAction* DMDFindRouteItem = nullptr;
    QAction* UserObjHeading = nullptr;
    QAction* UserObjEditItem = nullptr;
    QAction* UserObjCommentsItem = nullptr;
    std::unique_ptr<TKMemoDlg> CommentsDialog;
    TKMO* ClickedObject = nullptr;
    int32_t ClickedPart = -1;
    TKDMOLegendCategory* ClickedCategory = nullptr;
    TStringList ParcelInfoLines;
    // The mark of the image last put on the clipboard; empty: none.
    std::string ClipboardBitmap;
    std::unique_ptr<TKRouteSolver> RouteSolver;
    TKMapPoint RouteStart = NoMapPoint;

protected:
    void Create() override;

    // Of the mixed-in settings and map modules.
    TKMOMapper* GetMainMap() override;
    TMOSelObjContainers* GetSelection() override { return Selection.get(); }
    TKCCompiledFileManager* GetCompiledFileManager() override;
    TKDMORoot* GetMapDataRoot() override;
    void RebuildLegend() override;

public:
    // Also the preferences' setters.
    bool GetKeyboardEnabled() override { return KeyboardEnabled; }
    void SetKeyboardEnabled(bool On) override;
    int32_t GetKeyboardPanSpeed() override { return KeyboardPanSpeed; }
    void SetKeyboardPanSpeed(int32_t Speed) override;
    int32_t GetKeyboardZoomSpeed() override { return KeyboardZoomSpeed; }
    void SetKeyboardZoomSpeed(int32_t Speed) override;
    int32_t GetAddPointSpacing() override { return AddPointSpacing; }
    void SetAddPointSpacing(int32_t Pixels) override;

protected:
    bool GetHoverActive() override;
    void SetHoverActive(bool On) override;
    int32_t GetHoverInterval() override;
    void SetHoverInterval(int32_t Milliseconds) override;

private:
    // The scheme kept at close; a damaged one is named and kept aside first.
    void LoadDefaultScheme(const std::string& Folder, bool LayerTreeDamaged);
    // True once "Padrel.SCH" may be written at close: the data was opened, the layer tree read
    // whole, and the scheme read, absent, or kept aside when damaged.
    bool DefaultSchemeSavable = false;
    // EditComments' dialog and file work; each way out leaves the caller to refresh.
    void EditCommentsOf(TPDPolyMapObj* Line);
    // After the close's save: removes the files of RemoveCommentsWhenSaved that no object of
    // any document may name, read or not.
    void RemoveSavedComments();
    std::vector<int32_t> CommentsToRemove;
    // The recordings of RemoveRecordingWhenLineSaved: the unit's code, the place in it, the
    // recording's class and the recording packed, and the document its line went into.
    struct TRemovedRecording {
        int32_t UnitCode;
        int32_t Index;
        int16_t ClassCode;
        std::vector<uint8_t> Packed;
        TKCItem* LineDocument;
    };
    std::vector<TRemovedRecording> RemovedRecordings;
    // Before the close's save: writes the documents of the lines of RemovedRecordings and puts
    // back each recording whose line's document is not written.
    void KeepRecordingsOfLinesNotWritten();
    // The comments files a paste could not copy, told once the paste is over.
    std::vector<std::string> CommentsNotCopied;
    void TellCommentsNotCopied();
    // Puts CommentsArriving, its report and the words for the user's exported files in place
    // for the records read from now on; false takes them away again.
    void SetImportRules(bool On);
    // What a click or a resting cursor that passed the switches shows or selects.
    void ObjectChosen(TKMO* Object, int32_t Part, TShiftState Shift, int32_t X, int32_t Y);
    // The documents that could not be read and not be kept aside stay as they are on disk:
    // never saved over.
    void GuardUnreadableDocuments();
    // A fresh program folder with the bundled relief sheets gets them as its geo images.
    void AddBundledSheets();

    std::unique_ptr<TPDGPSMapView> GPSMapView;
    std::unique_ptr<TPDMainFormInput> MainFormInput;
    // The map's popup of the mode now and the link that shows it.
    QMenu* MapPopupMenu = nullptr;
    QMetaObject::Connection MapPopupLink;
};

// Larger comments files are not edited: the memo would write back only what it shows.
inline constexpr uintmax_t MaxCommentsFileSize = 4 * 1024 * 1024;

// The route finder's road pieces as legs of Routes, in order: a named piece takes the
// following pieces of the same name along, except the last piece, which always makes a leg of
// its own; an unnamed piece is a leg "Name unknown".
void AddRouteLegs(TPDRoutes* Routes, const std::vector<std::string>& RoadNames,
                  const std::vector<std::vector<TKMapPoint>>& Segments);

// The hint of a described object: its name, then its description with each line break that
// does not follow a full stop made a blank (lines joined by CR LF).
std::string DescribedObjectText(const std::string& Name, const TStringList* Description);

// The speed factor of keyboard browsing: s - 4 from 6 up, 1 at 5, 1 / (6 - s) below.
double KeyboardSpeedFactor(int32_t Speed);
