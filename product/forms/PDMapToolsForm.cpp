/*
 * Runs a floating tool window whose four notebook pages are built on demand above a position line
 * that stays in view when the window is folded. InitPage has BuildPage make a page and notes
 * success as a bit in FReadyPages; SelectPage then shows the page but builds nothing itself. Pages
 * work on objects lent through FLinks, and settings made before their page exists are kept there
 * until it is built. FormDestroy takes the pages apart in a fixed order, because the pad points
 * into the button lists and the legend belongs to the owner.
 */
#include "product/forms/PDMapToolsForm.h"

#include "appframework/control/KProcessGate.h"
#include "appframework/paint/PaintPanel.h"
#include "appframework/paint/PaintPanelHost.h"
#include "itemframework/items/KCException.h"
#include "mapengine/images/GILegend.h"
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/view/KMOMapper.h"
#include "mapengine/view/MOMapControler.h"
#include "platform/core/QtText.h"
#include "platform/widgets/StayOnTop.h"
#include "product/app/PDTypes.h"
#include "product/forms/PDMapCtrlButtonsDataModule.h"
#include "product/maps/PDMapOverviewControler.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int32_t DesignWidth = 160, DesignHeight = 230;
constexpr int32_t MinWidth = 140, MinHeight = 200;
constexpr int32_t PositionLineHeight = 18;
constexpr int32_t FoldButtonSize = 16;
constexpr int32_t InitPageMessage = 1008;

// The order must match the mtp constants: BuildControls adds one stack page per entry, and
// PageWidget and SelectPage use the page number as the stack index.
const char* const PageObjectNames[MapToolsPageCount] = {"Overview", "Legend", "Controls",
                                                        "GILegend"};

// A page's one control fills it.
void FillPage(QWidget* Page, QWidget* Control)
{
    // A page whose build failed after this point comes here again at the next try. Its layout is
    // reused, because Qt refuses a second layout on the same widget.
    auto* layout = qobject_cast<QVBoxLayout*>(Page->layout());
    if (!layout) {
        layout = new QVBoxLayout(Page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    Control->setParent(Page);
    layout->addWidget(Control);
    // setParent hides a widget even if it was visible before, so the control has to be shown
    // again.
    Control->show();
}

// Passes a link through or throws, so BuildPage can check a link in the middle of an expression. A
// null main map gives "The Map Tools window has no main map."
template <class T> T* Need(T* Link, const char* What)
{
    if (!Link)
        throw TKCException(std::string("The Map Tools window has no ") + What + ".");
    return Link;
}

} // namespace

TPDMapToolsForm::TPDMapToolsForm(const TPDMapToolsLinks& Links, QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint), FLinks(Links)
{
    GiveWayToModalDialogs(this);
    setObjectName("PDMapToolsForm");
    setWindowTitle("Map Tools");
    BuildControls();
    FormCreate();
}

// The clean-up runs while the child widgets still exist. QWidget's own destructor deletes every
// remaining child afterwards, which would include the lent legend.
TPDMapToolsForm::~TPDMapToolsForm()
{
    FormDestroy();
}

void TPDMapToolsForm::BuildControls()
{
    setMinimumSize(MinWidth, MinHeight);
    resize(DesignWidth, DesignHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MapToolsMainPanel = new QFrame(this);
    MapToolsMainPanel->setObjectName("MapToolsMainPanel");
    MapToolsMainPanel->setFrameShape(QFrame::Panel);
    MapToolsMainPanel->setFrameShadow(QFrame::Sunken);
    MapToolsMainPanel->setLineWidth(1);
    auto* mainLayout = new QVBoxLayout(MapToolsMainPanel);
    mainLayout->setContentsMargins(1, 1, 1, 1);
    mainLayout->setSpacing(0);
    Notebook = new QStackedWidget(MapToolsMainPanel);
    Notebook->setObjectName("Notebook");
    mainLayout->addWidget(Notebook);
    for (const char* name : PageObjectNames) {
        auto* page = new QWidget(Notebook);
        page->setObjectName(name);
        Notebook->addWidget(page);
    }
    // The stretch of 1 gives all spare height to the notebook; the position line below has a fixed
    // height.
    layout->addWidget(MapToolsMainPanel, 1);

    // Only the empty panel is made here. The controller that draws in it comes with BuildPage, so
    // code that redraws the overview tests FOverview, not this panel.
    MapOverviewPanel = new TPaintPanel();
    MapOverviewPanel->setObjectName("MapOverviewPanel");
    MapOverviewPanel->setMinimumSize(50, 50);
    MapOverviewPanel->SetIndentBorderStyle(ibsNone);
    FillPage(PageWidget(mtpOverview), MapOverviewPanel);

    MapMousePosPanel = new QLabel("Map Mouse Position", this);
    MapMousePosPanel->setObjectName("MapMousePosPanel");
    MapMousePosPanel->setFixedHeight(PositionLineHeight);
    MapMousePosPanel->setAlignment(Qt::AlignCenter);
    MapMousePosPanel->setFrameShape(QFrame::Panel);
    MapMousePosPanel->setFrameShadow(QFrame::Raised);
    // Keeps the text clear of the fold buttons, which are children of the label and lie over its
    // two ends.
    MapMousePosPanel->setContentsMargins(FoldButtonSize, 0, FoldButtonSize, 0);
    // Wide enough by default for the longest readout (decimal degrees with the grid's name)
    // and for the title of the widest page beside a window manager's buttons.
    const QFontMetrics readout(MapMousePosPanel->font());
    const int32_t readoutWidth =
        readout.horizontalAdvance(QStringLiteral("NZGD2000 -40.99827479,173.00015832")) +
        2 * FoldButtonSize + 8;
    // A window manager writes titles in its own font, commonly the desktop's, bold, beside an
    // icon and three buttons.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int32_t titleWidth =
        QFontMetrics(titleFont).horizontalAdvance(QStringLiteral("Map Overview")) + 130;
    // The widest need wins: a readout of 210 pixels plus 40 for margins and slack asks for 250 and
    // beats the design width of 160. The user can still narrow the window to MinWidth.
    resize(std::max({DesignWidth, readoutWidth, titleWidth}), DesignHeight);
    MapMousePosPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(MapMousePosPanel);

    FoldUpSB = new QToolButton(MapMousePosPanel);
    FoldUpSB->setObjectName("FoldUpSB");
    FoldUpSB->setArrowType(Qt::UpArrow);
    FoldUpSB->setAutoRaise(true);
    FoldUpSB->setToolTip("Fold up");
    FoldDownSB = new QToolButton(MapMousePosPanel);
    FoldDownSB->setObjectName("FoldDownSB");
    FoldDownSB->setArrowType(Qt::DownArrow);
    FoldDownSB->setAutoRaise(true);
    FoldDownSB->setToolTip("Unfold");
    FoldDownSB->hide();
    connect(FoldUpSB, &QToolButton::clicked, this, [this] { FoldUpSBClick(); });
    connect(FoldDownSB, &QToolButton::clicked, this, [this] { FoldDownSBClick(); });

    MapGridTypePopup = new QMenu(this);
    MapGridTypePopup->setObjectName("MapGridTypePopup");
    const char* const gridTypes[] = {"NZMG (Easting, Northing)", "NZGD49 (Lat/Long)",
                                     "WGD 84 (Lat/Long)"};
    for (int32_t tag = 0; tag < 3; ++tag) {
        QAction* item = MapGridTypePopup->addAction(gridTypes[tag]);
        // The tag is what MapGridChangePMIClick casts to TMapPosTypes, so the order of the
        // captions has to follow that type.
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, item] { MapGridChangePMIClick(item); });
    }
    MapGridTypePopup->addSeparator();
    ShowMapGridPMI = MapGridTypePopup->addAction("Show Map Grid");
    // Qt flips the mark by itself at a click. The handler toggles the map's own setting instead of
    // reading the mark, and MapGridTypePopupPopup sets the mark from the map before each showing.
    ShowMapGridPMI->setCheckable(true);
    connect(ShowMapGridPMI, &QAction::triggered, this, [this] { ShowMapGridPMIClick(); });
    connect(MapGridTypePopup, &QMenu::aboutToShow, this, [this] { MapGridTypePopupPopup(); });
    connect(MapMousePosPanel, &QWidget::customContextMenuRequested, this, [this](QPoint At) {
        MapGridTypePopup->popup(MapMousePosPanel->mapToGlobal(At));
    });
    PlaceFoldButtons();
}

QWidget* TPDMapToolsForm::PageWidget(int32_t Page) const
{
    return Notebook->widget(Page);
}

void TPDMapToolsForm::PlaceFoldButtons()
{
    const int32_t top = (MapMousePosPanel->height() - FoldButtonSize) / 2;
    FoldUpSB->setGeometry(1, top, FoldButtonSize, FoldButtonSize);
    FoldDownSB->setGeometry(MapMousePosPanel->width() - FoldButtonSize - 1, top, FoldButtonSize,
                            FoldButtonSize);
}

void TPDMapToolsForm::FormCreate()
{
    FReadyPages = 0;
    FOverview.reset();
    FButtons.reset();
    FGILegend.reset();
    FUnfoldedHeight = height();
    FFolded = false;
}

void TPDMapToolsForm::FormDestroy()
{
    // The map outlives the window, so it must not keep a pointer to the dying label. A label that
    // someone else has set since is left alone.
    if (FLinks.MainMap && FLinks.MainMap->PositionControl == MapMousePosPanel)
        FLinks.MainMap->PositionControl = nullptr;
    FOverview.reset();
    // The pad draws from the module's lists: it goes first.
    delete FMapControler.data();
    FButtons.reset();
    // The legend is also a child of its page. Deleting it now takes it out of the page's children,
    // so Qt does not delete it a second time.
    FGILegend.reset();
    // The legend is lent: it must not go with the page.
    if (FLegend && FLegend->parentWidget() == PageWidget(mtpLegend)) {
        // A widget without a parent counts as a window of its own, so the legend is hidden before
        // it is handed back.
        FLegend->hide();
        FLegend->setParent(nullptr);
    }
}

void TPDMapToolsForm::FormResize()
{
    // The folded height must not replace the one to return to. Hence FoldUpSBClick sets FFolded
    // before it shrinks the window, and FoldDownSBClick clears it only after resizing.
    if (!FFolded)
        FUnfoldedHeight = height();
    PlaceFoldButtons();
}

void TPDMapToolsForm::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    FormResize();
}

bool TPDMapToolsForm::IsPageReady(int32_t Page) const
{
    // The range is tested before the shift, so a bad number never reaches it. Page 2 tests the
    // mask 4.
    return Page >= 0 && Page < MapToolsPageCount && (FReadyPages & (1u << Page));
}

// Unfolds first, even for a bad number or a page already built. A ready page returns at once and
// leaves FPageError as it was, so that text counts only after an answer of false.
bool TPDMapToolsForm::InitPage(int32_t Page)
{
    if (FFolded)
        Unfold();
    if (Page < 0 || Page >= MapToolsPageCount) {
        FPageError = "The Map Tools window has no page " + std::to_string(Page) + ".";
        return false;
    }
    if (IsPageReady(Page))
        return true;
    FPageError.clear();
    if (RunUnderProgressMessage(this, InitPageMessage, [&] { BuildPage(Page); }, FPageError))
        FReadyPages |= uint8_t(1u << Page);
    return IsPageReady(Page);
}

// Each branch leaves nothing behind when it fails: what can raise comes before what changes.
void TPDMapToolsForm::BuildPage(int32_t Page)
{
    switch (Page) {
    case mtpOverview: {
        // The controller stays in a local pointer until its first drawing is done. If a link is
        // missing or PanelResize raises, it is freed and FOverview stays empty.
        auto overview = std::make_unique<TPDMapOverviewControler>(
            MapOverviewPanel, MapMousePosPanel, Need(FLinks.MapDataRoot, "map data"),
            Need(FLinks.MainMap, "main map"), Need(FLinks.Host, "shared canvas"));
        overview->PanelResize(MapOverviewPanel);
        FOverview = std::move(overview);
        break;
    }
    case mtpLegend: {
        TDMOLegend* legend = Need(FLinks.Legend, "legend");
        // Calling an empty std::function would throw an exception of its own, so it is tested
        // first and Need reports the missing form.
        TDMOLayerPropForm* form = FLinks.GetDMOPropForm ? FLinks.GetDMOPropForm() : nullptr;
        Need(form, "layer properties form");
        FillPage(PageWidget(mtpLegend), legend);
        legend->SetIndentBorderStyle(ibsNone);
        if (FLinks.Host)
            legend->ConnectAppControl(*FLinks.Host);
        legend->SetPropertyForm(form);
        FLegend = legend;
        break;
    }
    case mtpControls: {
        TKMOMapper* map = Need(FLinks.MainMap, "main map");
        // Declared before the pad, which holds bare pointers to these lists. If a step raises,
        // locals go in reverse order, so the pad is gone before its pictures.
        auto buttons = std::make_unique<TPDMapCtrlButtonsDataModule>();
        auto pad = std::make_unique<TMOMapControler>();
        pad->setObjectName("MapControler");
        pad->SetIndentBorderStyle(ibsNone);
        // The cell under the pointer lights up before any press.
        pad->setMouseTracking(true);
        pad->NormalImages = &buttons->CtrlBtnsNormalIL;
        pad->HoverImages = &buttons->CtrlBtnsSelIL;
        pad->PressedImages = &buttons->CtrlBtnsActIL;
        pad->SetMapView(map);
        pad->WholeMapRect = CountryExtent;
        // FLinks holds the latest speeds, including any set through SetBrowsePanSpeed or
        // SetBrowseZoomSpeed before this page existed.
        pad->SetPanSpeed(FLinks.BrowsePanSpeed);
        pad->SetZoomSpeed(FLinks.BrowseZoomSpeed);
        if (FLinks.Host)
            pad->ConnectAppControl(*FLinks.Host);
        FillPage(PageWidget(mtpControls), pad.get());
        FButtons = std::move(buttons);
        // The page owns it from here.
        FMapControler = pad.release();
        break;
    }
    case mtpGILegend: {
        TKGeoImages* images = Need(FLinks.GeoImages, "geo images");
        TKMOMapper* map = Need(FLinks.MainMap, "main map");
        TGIPropForm* form = FLinks.GetGIPropForm ? FLinks.GetGIPropForm() : nullptr;
        Need(form, "geo-image properties form");
        auto legend = std::make_unique<TGILegend>();
        legend->setObjectName("GILegend");
        legend->SetIndentBorderStyle(ibsNone);
        if (FLinks.Host)
            legend->ConnectAppControl(*FLinks.Host);
        legend->SetMapView(map);
        legend->SetPropertyForm(form);
        legend->OnResolvePath = FLinks.ResolveImagePath;
        legend->SetImageRoot(images);
        FillPage(PageWidget(mtpGILegend), legend.get());
        FGILegend = std::move(legend);
        break;
    }
    default:
        break;
    }
}

void TPDMapToolsForm::SelectPage(int32_t Page)
{
    if (Page < 0 || Page >= MapToolsPageCount)
        return;
    Notebook->setCurrentIndex(Page);
    setWindowTitle(ToQString(GetMapToolsPageName(Page)));
}

TMOMapControler* TPDMapToolsForm::GetMapControler() const
{
    return FMapControler.data();
}

int32_t TPDMapToolsForm::GetPage() const
{
    return Notebook->currentIndex();
}

bool TPDMapToolsForm::IsSizeable() const
{
    // Folding fixes the size, which makes the two limits equal, so the answer is false while the
    // window is folded.
    return minimumSize() != maximumSize();
}

void TPDMapToolsForm::Fold()
{
    FoldUpSBClick();
}

void TPDMapToolsForm::Unfold()
{
    FoldDownSBClick();
}

void TPDMapToolsForm::FoldUpSBClick()
{
    if (FFolded)
        return;
    FFolded = true;
    MapToolsMainPanel->hide();
    setMinimumHeight(0);
    // Forty pixels from the top of the frame to the bottom, as far as the window manager's
    // frame leaves room; the position line always shows.
    const int32_t frame = isVisible() ? frameGeometry().height() - height() : 0;
    // A frame of 12 leaves 28 for the inside. A frame of 30 would leave only 10, so the 18 of the
    // position line is used.
    const int32_t h = std::max(PositionLineHeight, MapToolsFoldedHeight - frame);
    setFixedSize(width(), h);
    FoldUpSB->hide();
    FoldDownSB->show();
}

void TPDMapToolsForm::FoldDownSBClick()
{
    if (!FFolded)
        return;
    // The limits that setFixedSize left behind have to go before the resize, or the window would
    // be held at its folded height.
    setMinimumSize(MinWidth, MinHeight);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(width(), FUnfoldedHeight);
    MapToolsMainPanel->show();
    FFolded = false;
    FoldDownSB->hide();
    FoldUpSB->show();
}

void TPDMapToolsForm::MapGridChangePMIClick(QAction* Item)
{
    // The clamp keeps the cast within the three grid types whatever number the item carries; 7
    // would become 2.
    if (FLinks.MainMap && Item)
        FLinks.MainMap->SetGridType(TMapPosTypes(std::clamp(Item->data().toInt(), 0, 2)));
}

void TPDMapToolsForm::MapGridTypePopupPopup()
{
    ShowMapGridPMI->setChecked(FLinks.MainMap && FLinks.MainMap->GetShowGrid());
}

void TPDMapToolsForm::ShowMapGridPMIClick()
{
    if (FLinks.MainMap)
        FLinks.MainMap->SetShowGrid(!FLinks.MainMap->GetShowGrid());
}

void TPDMapToolsForm::SetBrowsePanSpeed(int32_t Speed)
{
    // Stored even when there is no pad, so one built later starts with this speed.
    FLinks.BrowsePanSpeed = Speed;
    if (FMapControler)
        FMapControler->SetPanSpeed(Speed);
}

void TPDMapToolsForm::SetBrowseZoomSpeed(int32_t Speed)
{
    FLinks.BrowseZoomSpeed = Speed;
    if (FMapControler)
        FMapControler->SetZoomSpeed(Speed);
}

void TPDMapToolsForm::RefreshOverview()
{
    if (FOverview)
        MapOverviewPanel->Invalidate();
}

void TPDMapToolsForm::RedrawOverview()
{
    // Makes the same call as BuildPage does for the first drawing, with the panel's present size.
    if (FOverview)
        FOverview->PanelResize(MapOverviewPanel);
}
