#pragma once

// TPDMapToolsForm: the "Map Tools" tool window. A small floating window that stays on top of
// the main window, with four pages (the country overview, the map legend, the browse pad, the
// legend of the geo images) above the line that shows the map position under the mouse.
// Each page is built the first time it is asked for (InitPage); the window folds up to its
// position line and unfolds again to the height it had.
//
// The window takes what it shows from its owner, through TPDMapToolsLinks: the owner keeps
// everything in it alive for as long as the window exists, and nothing in it is owned here
// (the legend is lent: it sits on page 1 until the window goes and is then handed back
// unparented). The owner (the form controller) creates and shows it like this:
//
//     TPDMapToolsLinks links;
//     links.MainMap = AppControl->GetMainMap();           // the map the pages act on
//     links.MapDataRoot = Manager->GetRoot(MapDataIndex); // the compiled map data
//     links.Host = AppControl;                            // shared canvas, point buffer
//     links.Legend = AppControl->GetLegend();             // placed on page 1
//     links.GeoImages = GeoImagesRoot;                    // listed on page 3
//     links.GetDMOPropForm = [this] { return GetDMOPropForm(); }; // made on first use
//     links.GetGIPropForm = [this] { return GetGIPropForm(); };
//     links.ResolveImagePath = [ac](TKGeoImage* I, std::string& F) {
//         return ac->ResolveImagePath(I, F); };
//     links.BrowsePanSpeed = BrowsePanSpeed;
//     links.BrowseZoomSpeed = BrowseZoomSpeed;
//     MapToolsForm = std::make_unique<TPDMapToolsForm>(links, MainForm);
//     links.MainMap->PositionControl = MapToolsForm->MapMousePosPanel;
//     ...
//     if (MapToolsForm->InitPage(MapToolsPage)) {   // false: the page failed to build
//         MapToolsForm->SelectPage(MapToolsPage);   // the page and its caption
//         MapToolsForm->show();
//     }
//
// The grid type and the map grid switch of the position line's popup are the main map's own
// settings (GridType, ShowGrid): they are read from and written to MainMap, which the
// product's settings save at close. After every redraw of the main map the owner calls
// RefreshOverview (the view marker follows it); after a colour scheme is loaded,
// RedrawOverview (the overview's layers are drawn again).

#include "mapengine/images/KGeoImage.h"
#include "platform/core/Types.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IKPaintPanelHost;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class TDMOLayerPropForm;
class TDMOLegend;
class TGILegend;
class TGIPropForm;
class TKC;
class TKGeoImages;
class TKMOMapper;
class TMOMapControler;
class TPaintPanel;
class TPDMapCtrlButtonsDataModule;
class TPDMapOverviewControler;

// Everything the window uses and does not own. A page whose links are missing fails to build.
struct TPDMapToolsLinks {
    // Pages 0, 2, 3 and the position line's popup.
    TKMOMapper* MainMap = nullptr;
    // Page 0: the root of the compiled map data.
    TKC* MapDataRoot = nullptr;
    // The shared off-screen canvas and point buffer every page is attached to.
    IKPaintPanelHost* Host = nullptr;
    // Page 1: the application's legend.
    TDMOLegend* Legend = nullptr;
    // Page 3: the geo images.
    TKGeoImages* GeoImages = nullptr;
    // The layer and geo-image property forms, asked for when their page is built.
    std::function<TDMOLayerPropForm*()> GetDMOPropForm;
    std::function<TGIPropForm*()> GetGIPropForm;
    // Finds an image file that is not where it was (page 3).
    TKMissingFileCallback ResolveImagePath;
    // The browse pad's speeds, 1..9.
    int32_t BrowsePanSpeed = 5;
    int32_t BrowseZoomSpeed = 5;
};

// The notebook's pages.
inline constexpr int32_t mtpOverview = 0;
inline constexpr int32_t mtpLegend = 1;
inline constexpr int32_t mtpControls = 2;
inline constexpr int32_t mtpGILegend = 3;
inline constexpr int32_t MapToolsPageCount = 4;
// The window folded to its position line.
inline constexpr int32_t MapToolsFoldedHeight = 40;

class TPDMapToolsForm : public QWidget {
public:
    explicit TPDMapToolsForm(const TPDMapToolsLinks& Links, QWidget* Parent = nullptr);
    ~TPDMapToolsForm() override;

    // Builds Page on first use (unfolding the window first) and answers whether it is ready.
    // A page whose building fails stays not ready and is tried again at the next call;
    // GetPageError says why.
    bool InitPage(int32_t Page);
    bool IsPageReady(int32_t Page) const;
    const std::string& GetPageError() const { return FPageError; }
    // Shows Page in the notebook; the caption becomes the page's name.
    void SelectPage(int32_t Page);
    int32_t GetPage() const;

    void Fold();
    void Unfold();
    bool GetFolded() const { return FFolded; }
    // The height the window unfolds to (what the owner stores as its height).
    int32_t GetUnfoldedHeight() const { return FUnfoldedHeight; }
    bool IsSizeable() const;

    // Passed on to the browse pad when it is built.
    void SetBrowsePanSpeed(int32_t Speed);
    void SetBrowseZoomSpeed(int32_t Speed);
    // Repaints the overview (its view marker) when it is built.
    void RefreshOverview();
    // Draws the overview's layers again when it is built.
    void RedrawOverview();

    // Built pages' objects, none before.
    TPDMapOverviewControler* GetOverview() const { return FOverview.get(); }
    TMOMapControler* GetMapControler() const;
    TPDMapCtrlButtonsDataModule* GetButtons() const { return FButtons.get(); }
    TGILegend* GetGILegend() const { return FGILegend.get(); }

    // Handlers.
    void FormCreate();
    void FormDestroy();
    void FormResize();
    void FoldUpSBClick();
    void FoldDownSBClick();
    void MapGridChangePMIClick(QAction* Item);
    void MapGridTypePopupPopup();
    void ShowMapGridPMIClick();

    QFrame* MapToolsMainPanel = nullptr;
    QStackedWidget* Notebook = nullptr;
    TPaintPanel* MapOverviewPanel = nullptr;
    // The position line: the main map writes the position under the mouse into it.
    QLabel* MapMousePosPanel = nullptr;
    QToolButton* FoldUpSB = nullptr;
    QToolButton* FoldDownSB = nullptr;
    QMenu* MapGridTypePopup = nullptr;
    QAction* ShowMapGridPMI = nullptr;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void BuildControls();
    void BuildPage(int32_t Page);
    void PlaceFoldButtons();
    QWidget* PageWidget(int32_t Page) const;

    TPDMapToolsLinks FLinks;
    uint8_t FReadyPages = 0;
    bool FFolded = false;
    int32_t FUnfoldedHeight = 0;
    std::string FPageError;
    std::unique_ptr<TPDMapOverviewControler> FOverview;
    std::unique_ptr<TPDMapCtrlButtonsDataModule> FButtons;
    std::unique_ptr<TGILegend> FGILegend;
    QPointer<TMOMapControler> FMapControler;
    QPointer<TDMOLegend> FLegend;
};
