#pragma once

// TPDOptionsForm: the modal "Preferences" dialog. A tree of page titles on the left picks one
// page of the notebook on the right; the settings pages edit the live values of the application
// control, the form controller, the main map, the hover controller, the selection and the icon
// points, and write nothing to the registry (the values reach it at the next close).
//
//     TPDOptionsForm form(OptionsLinksFor(*AppControl), MainForm);
//     form.LoadOptions();           // before every showing: each opening starts from the live
//     state form.exec();                  // "OK" and "Apply" run ApplyOptions
//
// Edits mark the dialog changed (Changed and SettingsChanged, or ToolbarChanged for the toolbar
// boxes); "Apply" and "Cancel" are enabled only while something changed. The two transparency
// controls act at once and set no flag.

#include "platform/core/Types.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QString;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAction;
class TActionList;
class TKCCompiledFileManager;
class IKPaintPanelHost;
class TKCTreeView;
class TKSysInfo;
class TPDManager;
class TPDPolyMapObj;
class TPDAppControl;
class TPDColorSwatch;
class TPDFormControler;
class TPDIconPoints;

// What the dialog edits; none of it is owned.
struct TPDOptionsLinks {
    TPDAppControl* AppControl = nullptr;
    TPDFormControler* FormControler = nullptr;
    TPDIconPoints* IconPoints = nullptr;
    // The shared colour dialog preset with Color; true with Color chosen on OK.
    std::function<bool(TColor& Color)> PickColor;
    // The application control's keyboard-browsing and continuous-drawing setters.
    std::function<void(bool)> SetKeyboardEnabled;
    std::function<void(int32_t)> SetKeyboardPanSpeed;
    std::function<void(int32_t)> SetKeyboardZoomSpeed;
    std::function<void(int32_t)> SetAddPointSpacing;

    // The data pages: the user's roots, the compiled map data's search folders, the install
    // folder (with its trailing delimiter) and the open dialog for a map-data file (true with
    // FileName chosen; the dialog starts in StartFolder when it is not empty).
    TPDManager* Manager = nullptr;
    TKCCompiledFileManager* CompiledFiles = nullptr;
    // The running control's canvas and images for the ortho-photo tree.
    IKPaintPanelHost* Host = nullptr;
    std::string InstallFolder;
    std::function<bool(const std::string& StartFolder, std::string& FileName)> OpenMapDataFile;
};

// The links to the running application: its form controller, icon points and colour dialog.
TPDOptionsLinks OptionsLinksFor(TPDAppControl& AppControl);

// Notebook pages.
inline constexpr int32_t opMain = 0;
inline constexpr int32_t opBrowsing = 1;
inline constexpr int32_t opOrthoPhotos = 2;
inline constexpr int32_t op3DView = 3;
inline constexpr int32_t opGPS = 4;
inline constexpr int32_t opGoto = 5;
inline constexpr int32_t opQuickKeys = 6;
inline constexpr int32_t opOptimize = 7;
inline constexpr int32_t opGeneral = 8;
inline constexpr int32_t opColorSchemes = 9;
inline constexpr int32_t opMapEditing = 10;
inline constexpr int32_t opSystem = 11;
inline constexpr int32_t opModules = 12;
inline constexpr int32_t opMapSettings = 13;
inline constexpr int32_t opMapData = 14;
inline constexpr int32_t OptionsPageCount = 15;

// The first line of the System page.
inline constexpr const char* SysInfoHeading =
    "This summary will help Korvel Software solve any problems you may experience:";

class TPDOptionsForm : public QDialog {
public:
    explicit TPDOptionsForm(const TPDOptionsLinks& Links, QWidget* Parent = nullptr);
    ~TPDOptionsForm() override;

    // Fills every control from the live state; every flag ends clear.
    void LoadOptions();
    // Writes the changed groups back. Every flag ends clear, also when a setter raises (the
    // error is raised on).
    void ApplyOptions();
    void ClearChangeFlags();
    // Shows Page, also one no tree node selects.
    void ShowPage(int32_t Page);
    int32_t CurrentPage() const;
    // The page's header as shown.
    std::string PageHeader(int32_t Page) const;

    // Change handlers of the controls.
    void GenSettingsChange();
    void ToolbarModify();
    void HoverIntervalTBChange();
    void ChangeMapGridColor();
    void SelObjOutlineColorShapeMouseDown();
    void MainMapBrowseTypeCBChange();
    void TransparentToolFormsTBChange();
    void TransparentToolFormsCBClick();
    void MainNBPageChanged(int32_t Page);
    void ShowDefaultBrowsingHelp();
    void ShowSimpleBrowsingHelp();
    // Asks, then has the application give back unused memory.
    void DragMemBtnClick();

    // The opening of the help text behind a "!" button, by the button's name; empty for none.
    static std::string HelpText(const std::string& Button);

    bool Loading = false;
    bool Changed = false;
    bool SettingsChanged = false;
    bool ToolbarChanged = false;
    bool ImagesChanged = false;
    bool ImageTreeReady = false;

    QTreeWidget* PageSelectTV = nullptr;
    QStackedWidget* MainNB = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    TActionList* OptionsActionList = nullptr;
    TAction* ApplyAction = nullptr;

    // General Settings.
    QCheckBox* MainToolbarVisibleCB = nullptr;
    QCheckBox* MainToolbarLargeCB = nullptr;
    QCheckBox* MainToolbarCaptionsCB = nullptr;
    QCheckBox* TransparentToolFormsCB = nullptr;
    QSlider* TransparentToolFormsTB = nullptr;
    QCheckBox* RestoreMapOnStartUpCB = nullptr;
    // Map Settings.
    QComboBox* MapPosTypeCB = nullptr;
    QComboBox* LatLongFormatCB = nullptr;
    QCheckBox* ShowDisplayTypeCB = nullptr;
    QCheckBox* ShowMapScaleCB = nullptr;
    QCheckBox* ShowMapGridCB = nullptr;
    QCheckBox* ShowMapGridTextCB = nullptr;
    TPDColorSwatch* MapGridColorShape = nullptr;
    QCheckBox* ShowMapTextCB = nullptr;
    QComboBox* IconPointCaptionCB = nullptr;
    QCheckBox* OnIconClickShowInfoCB = nullptr;
    QCheckBox* OnMapClickShowInfoCB = nullptr;
    QCheckBox* HoverActiveCB = nullptr;
    QSlider* HoverIntervalTB = nullptr;
    QLabel* HoverIntervalLbl = nullptr;
    // Map Editing.
    QComboBox* AreaDisplayTypeCB = nullptr;
    QComboBox* DistDisplayTypeCB = nullptr;
    QCheckBox* ShowAreaDistCB = nullptr;
    QSpinBox* PolyPointEditControlSizeSE = nullptr;
    TPDColorSwatch* SelObjOutlineColorShape = nullptr;
    QSpinBox* MapEditSelItemTextSizeSE = nullptr;
    QSpinBox* ContDrawingIncSE = nullptr;
    // Browsing the Map.
    QTabWidget* MabBrowsePC = nullptr;
    QComboBox* MainMapBrowseTypeCB = nullptr;
    QPlainTextEdit* MainMapBrowseMemo = nullptr;
    QSlider* KeyboardPanSpeedTB = nullptr;
    QSlider* KeyboardZoomSpeedTB = nullptr;
    QCheckBox* KeyboardBrowsingDisabledCB = nullptr;
    QSlider* BrowseButtonPanSpeedTB = nullptr;
    QSlider* BrowseButtonZoomSpeedTB = nullptr;
    // Text pages.
    QPlainTextEdit* QuickKeysMemo = nullptr;
    QPlainTextEdit* SysInfoMemo = nullptr;

    // Data pages (PDOptionsDataPages.cpp).
    void DeleteGotoActionExecute();
    void DeleteSchemesActionExecute();
    // The sorted names, without extension, of the "*.SCH" files in the schemes folder.
    void ListSchemes(QStringList& Names);
    void InstallOPhotosBtnClick();
    void OPhotoPropActionExecute();
    void OPhotoRemoveActionExecute();
    void AddGPSActionExecute();
    void DeleteGPSActionExecute();
    void GPSPropertiesActionExecute();
    void MakeGPSDefaultActionExecute();
    void RefreshGPSRecordings();
    void DeleteSelectedRecordings();
    void DeleteGPSLineActionExecute();
    void GPSLinePropertiesActionExecute();
    void MakeGPSLineEditableActionExecute();
    void GPSUnitLinesLBDblClick();
    void FillMapDataLocations();
    void UpdateMapDataDirButtons();
    void MapDataDirAddBtnClick();
    void MapDataDirMoveUpBtnClick();
    void MapDataDirMoveDownBtnClick();
    void MapDataDirDeleteBtnClick();
    void UpdateMapDataModules();
    void ShowMapDataModuleInfo();
    void MapDataModulesInstallBtnClick();
    void MapDataModulesUninstallBtnClick();
    void CopyMapDataBtnClick();

    QListWidget* GotoLB = nullptr;
    TAction* DeleteGotoAction = nullptr;
    QListWidget* ColorSchemesLB = nullptr;
    TAction* DeleteSchemesAction = nullptr;
    QPushButton* InstallOPhotosBtn = nullptr;
    TKCTreeView* OPhotoKCTV = nullptr;
    TAction* OPhotoPropAction = nullptr;
    TAction* OPhotoRemoveAction = nullptr;
    QListWidget* LBGPSUnits = nullptr;
    QListWidget* GPSUnitLinesLB = nullptr;
    TAction* AddGPSAction = nullptr;
    TAction* DeleteGPSAction = nullptr;
    TAction* GPSPropertiesAction = nullptr;
    TAction* MakeGPSDefaultAction = nullptr;
    TAction* DeleteGPSLineAction = nullptr;
    TAction* GPSLinePropertiesAction = nullptr;
    TAction* MakeGPSLineEditableAction = nullptr;
    QListWidget* CMELocationsLB = nullptr;
    QPushButton* MapDataDirAddBtn = nullptr;
    QPushButton* MapDataDirMoveUpBtn = nullptr;
    QPushButton* MapDataDirMoveDownBtn = nullptr;
    QPushButton* MapDataDirDeleteBtn = nullptr;
    QListWidget* MapDataModulesLB = nullptr;
    QPlainTextEdit* MapDataModulesMemo = nullptr;
    QPushButton* MapDataModulesInstallBtn = nullptr;
    QPushButton* MapDataModulesUninstallBtn = nullptr;
    QPushButton* CopyMapDataBtn = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // One notebook page with its header; the page's controls go into the answered layout's
    // owner.
    QWidget* AddPage(int32_t Index, const std::string& Name, const std::string& Header);
    QToolButton* AddHelpButton(QWidget* Parent, const std::string& Name);
    static QPlainTextEdit* ReadOnlyMemo(QWidget* Parent, const char* Name, const QString& Text);
    void BuildFrame();
    void BuildPageTree();
    void BuildGeneralPage();
    void BuildMapSettingsPage();
    void BuildMapEditingPage();
    void BuildBrowsingPage();
    void BuildTextPages();
    void BuildWelcomePage();
    void BuildSystemPage();
    void ConnectChangeTracking();
    void PickSwatchColor(TPDColorSwatch* Swatch);
    void ApplySettings();
    void RebuildImageLegend();
    void UpdateButtons();
    void PageSelectTVChange(QTreeWidgetItem* Node);
    // The pages that act on data (PDOptionsDataPages.cpp).
    void BuildDataPages();
    void BuildGotoAndSchemePages();
    void BuildOrthoPhotoPage();
    void BuildGPSPage();
    void BuildMapDataPages();
    // LoadOptions: the Go To and scheme lists; the ortho-photo tree once and the GPS units.
    void LoadDataLists();
    void FillGotoList();
    void FillSchemesList();
    void LoadDataTrees();
    // Apply: the map-data folders as the list shows them.
    void ApplyMapDataLocations();
    void MapDataPageShown();
    // Make Editable: Line gets a comments file of its own with the text of Track's. True when
    // Line holds Track's comments, or Track has none.
    bool CarryComments(TPDPolyMapObj* Track, TPDPolyMapObj* Line);
    // Why the document Line went into cannot be saved; empty when it can.
    std::string LineDocumentRefusal(TPDPolyMapObj* Line);
    TAction* NewAction(const char* Name, const char* Caption);
    QPushButton* ActionButton(QWidget* Parent, TAction* Action);
    // Runs an install or uninstall of module Index with the legend's scheme kept over it.
    void RunModuleChange(bool Install);
    // True when Apply must write the map-data folders back.
    bool FMapDataLocationsChanged = false;

    TPDOptionsLinks FLinks;
    std::unique_ptr<TKSysInfo> FSysInfo;
};
