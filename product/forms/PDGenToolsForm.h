#pragma once

// TPDGenToolsForm: the "General Tools" tool window. A floating, sizeable window that stays on
// top of the main window and shows one of seven pages: the tide chart, the search results, the
// print preview, the user's icons and map objects, the diary, the icon image viewer and the
// route planner. Pages 0, 2, 3, 4 and 6 are built the first time they are asked for
// (InitPage); a page whose building fails leaves nothing behind and is tried again next time.
//
// The window takes what it shows from its owner, through TPDGenToolsLinks: the owner keeps
// everything in it alive for as long as the window exists; nothing in it is owned here. The
// owner (the form controller) creates and shows it like this:
//
//     TPDGenToolsLinks links;
//     links.MainMap = AppControl->GetMainMap();
//     links.Selection = AppControl->GetSelection();       // the map selection
//     links.Host = AppControl;                            // shared canvas, images
//     links.DataFolder = DataFolder;                      // "Padrel.pd", "UMOComments"
//     links.PortsRoot = Manager->GetPortsRoot();          // filled from "Padrel.pd" here
//     links.IconPoints = Manager->GetIconPoints();
//     links.UserMapObjs = Manager->GetUserMapObjs();
//     links.Diary = Manager->GetUserInfo()->GetDiary();
//     links.Routes = Manager->GetRoutes();
//     links.GeoImages = Manager->GetGeoImages();
//     links.Actions = AppControl->GetActionControler();   // "ROUTECONFIG", ... by name
//     links.CentreOnPosition = [ac](const std::string& Text, int32_t Zoom) {
//         ac->CentreOnPosition(Text, mptNE, Zoom); };
//     links.SearchResultAction = [this] {                  // -1 before the first search
//         return SearchForm && SearchControler ? SearchForm->GetResultAction() : -1; };
//     links.EditComments = [ac](TKMO* O) { ac->EditComments(O); };
//     GenToolsForm = std::make_unique<TPDGenToolsForm>(links, MainForm);
//     ...
//     if (GenToolsForm->InitPage(GenToolsPage)) {   // false: see GetPageError
//         GenToolsForm->SelectPage(GenToolsPage);   // the page and its caption
//         GenToolsForm->show();
//     }
//
// It follows the map through its owner: MapClicked on every left click of the main map (the
// tide chart takes the nearest port), MapRedrawn after every redraw (the print preview takes a
// new picture), FollowSelection from the selection's change (the object is selected in its
// tree), SetMediaFiles when an icon is clicked, RefreshCommentsButton after comments changed.

#include "mapengine/geometry/KMapTypes.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IKPaintPanelHost;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTextEdit;
class QToolBar;
class QTreeWidget;
class TKActionControler;
class TKC;
class TKCEditor;
class TKCItem;
class TKCMoonTidePanel;
class TKCPortsRoot;
class TKCSettingsPanel;
class TKCTreeView;
class TKGeoImages;
class TKMO;
class TKMOMapper;
class TKMapPrintPrevManager;
class TMOSelObjContainers;
class TPaintPanel;
class TPDFolderPropertiesDialog;
class TStringList;

// Everything the window uses and does not own. A page whose links are missing fails to build.
struct TPDGenToolsLinks {
    // Pages 2, 3 and 6 act on it.
    TKMOMapper* MainMap = nullptr;
    // The map selection the trees' "Properties" and double clicks set.
    TMOSelObjContainers* Selection = nullptr;
    // The shared canvas and images every page is attached to.
    IKPaintPanelHost* Host = nullptr;
    // Where "Padrel.pd" and the comments files of user objects are.
    std::string DataFolder;
    TKCPortsRoot* PortsRoot = nullptr;
    TKC* IconPoints = nullptr;
    TKC* UserMapObjs = nullptr;
    TKC* Diary = nullptr;
    TKC* Routes = nullptr;
    TKGeoImages* GeoImages = nullptr;
    // The registered commands the route planner's tool bar shows.
    TKActionControler* Actions = nullptr;
    // Above 0 when a printer is installed; the platform's enumeration when empty.
    std::function<int32_t()> PrinterEnumSize;
    // The application control's: centre the main map on an NZ Map Grid text, zoom option 0..2.
    std::function<void(const std::string& Position, int32_t ZoomOption)> CentreOnPosition;
    // The search form's choice for selecting results; below 0 while there is no search.
    std::function<int32_t()> SearchResultAction;
    // The comments dialog of a user line or shape.
    std::function<void(TKMO* Object)> EditComments;
    // Opens a file with the program the desktop associates with it; Error says why not. The
    // framework's opener when empty.
    std::function<void(const std::string& FileName, std::string& Error)> OpenFile;
};

inline constexpr int32_t GenToolsPageCount = 7;

class TPDGenToolsForm : public QWidget {
public:
    explicit TPDGenToolsForm(const TPDGenToolsLinks& Links, QWidget* Parent = nullptr);
    ~TPDGenToolsForm() override;

    // The owner may complete the links before a page is built.
    TPDGenToolsLinks& GetLinks() { return FLinks; }

    // Builds Page on first use and answers whether it is ready. A page whose building fails is
    // removed again and tried at the next call; GetPageError says why.
    bool InitPage(int32_t Page);
    bool IsPageReady(int32_t Page) const;
    const std::string& GetPageError() const { return FPageError; }
    // Shows Page in the notebook; the caption becomes the page's name.
    void SelectPage(int32_t Page);
    int32_t GetPage() const;

    // Following the map.
    void MapClicked(const TKMapPoint& Point);
    void MapRedrawn();
    void FollowSelection(TKMO* Object);
    void SetMediaFiles(const TStringList* Files);
    void RefreshCommentsButton();

    // Print page.
    bool HasPrintInfo(TKCItem* Item) const;
    void GetPrintInfo(TKCItem* Item, TStringList& Lines) const;
    void PrintClick();

    // Handlers.
    void FormCreate();
    void FormDestroy();
    void SearchResultsLVClick();
    void SearchResultsLVColumnClick(int32_t Column);
    void MediaLBClick();
    void MediaImageMouseDown(Qt::MouseButton Button);
    void MediaLaunchBtnClick();

    // Page-building routines.
    TKCTreeView* CreatePageTreeView(QWidget* Parent, TKC* Root, int32_t Width);
    // First and Second side by side (or one above the other) with a 3-pixel bar between;
    // the first takes FirstSize pixels, the second keeps at least MinSize.
    QSplitter* CreateSplitter(QWidget* Parent, Qt::Orientation Orientation, QWidget* First,
                              QWidget* Second, int32_t FirstSize, int32_t MinSize);
    QFrame* CreatePanel(QWidget* Parent, bool Lowered, int32_t Width, int32_t Height);
    QPushButton* CreatePanelButton(QFrame* Panel, const std::string& Caption);

    QStackedWidget* Notebook = nullptr;
    // Page 1.
    QTreeWidget* SearchResultsLV = nullptr;
    // Page 5.
    QFrame* MediaControlsPanel = nullptr;
    QSplitter* MediaSplitter = nullptr;
    QListWidget* MediaLB = nullptr;
    QScrollArea* MediaScrollBox = nullptr;
    QLabel* MediaImage = nullptr;
    QPushButton* MediaLaunchBtn = nullptr;

    // Built pages' objects, none before.
    TKCMoonTidePanel* MoonTidePanel = nullptr;
    TKMapPrintPrevManager* GetPrintManager() const { return FPrintManager.get(); }
    TKCSettingsPanel* PrintSettingsPanel = nullptr;
    QPushButton* PrintBtn = nullptr;
    TPaintPanel* PrintPreviewPanel = nullptr;
    TKCTreeView* IconTree = nullptr;
    TKCTreeView* UMOTree = nullptr;
    QPushButton* IconPropsBtn = nullptr;
    QPushButton* UMOPropsBtn = nullptr;
    QPushButton* UMOCommentsBtn = nullptr;
    TKCTreeView* DiaryTree = nullptr;
    TKCEditor* DiaryEditor = nullptr;
    QTextEdit* DiaryMemo = nullptr;
    QToolBar* RouteToolBar = nullptr;
    TKCTreeView* RoutesTree = nullptr;
    TPDFolderPropertiesDialog* GetFolderDialog() const { return FFolderDialog.get(); }
    // The full paths SetMediaFiles was given.
    const std::vector<std::string>& GetMediaFiles() const { return FMediaFiles; }

private:
    void BuildControls();
    void BuildSearchPage();
    void BuildMediaPage();
    void BuildPage(int32_t Page);
    // Frees whatever a failed build of Page made.
    void ClearPage(int32_t Page);
    QWidget* PageWidget(int32_t Page) const;

    void InitTidesPage();
    void InitPrintPage();
    void InitUserObjectsPage();
    void InitDiaryPage();
    void InitRoutePlannerPage();

    void IconTreeSelectedChange();
    void UMOTreeSelectedChange();
    void IconPropsBtnClick();
    void UMOPropsBtnClick();
    void UMOCommentsBtnClick();
    void RunFolderDialog(TKMO* Folder);
    void SelectionToMap(TKCTreeView* Tree);
    // How a double click on a tree's object moves the map and the selection.
    enum TDblClickRule { dcIcon, dcUserObject, dcRoute };
    void ObjectDblClick(TKCTreeView* Tree, TDblClickRule Rule);

    TPDGenToolsLinks FLinks;
    uint8_t FReadyPages = 0;
    std::string FPageError;
    std::unique_ptr<TKMapPrintPrevManager> FPrintManager;
    std::unique_ptr<TPDFolderPropertiesDialog> FFolderDialog;
    std::vector<std::string> FMediaFiles;
    int32_t FLaunchIndex = -1;
};
