// The General Tools window: its frame, the page building, and pages 0 and 1 (tides, search
// results). The other pages are in PDGenToolsPrint.cpp, PDGenToolsObjects.cpp and
// PDGenToolsMedia.cpp.

#include "product/forms/PDGenToolsForm.h"

#include "appframework/control/KProcessGate.h"
#include "appframework/documents/KObjectFile.h"
#include "appframework/paint/PaintPanelHost.h"
#include "databrowser/editor/KCEditor.h"
#include "databrowser/treeview/KCTreeView.h"
#include "mapengine/print/KMapPrintPrevManager.h"
#include "platform/core/QtText.h"
#include "platform/system/UserNotices.h"
#include "platform/widgets/StayOnTop.h"
#include "product/app/PDAppFileCode.h"
#include "product/app/PDTypes.h"
#include "product/forms/PDFolderPropertiesDialog.h"
#include "product/forms/PDGenToolsForm_p.h"
#include "product/search/PDPlaceSearch.h"
#include "tides/KCAbsPort.h"
#include "tides/KCMoonTidePanel.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

using namespace gentools;

namespace {

// Sets up the window's frame and builds its pages in two stages. The constructor makes a notebook
// with one empty widget per page and fills the search and image pages at once; the others wait for
// InitPage, which runs BuildPage under a progress message. A bit in FReadyPages records success,
// and while it is clear ClearPage empties the page again, so a retry starts from nothing. Builders
// take their data from FLinks and throw through Need when a required link is null. SelectPage only
// turns the notebook, so InitPage has to come first.
constexpr int32_t DesignWidth = 402, DesignHeight = 200;
constexpr int32_t MinWidth = 300, MinHeight = 180;
constexpr int32_t InitPageMessage = 1007;

// The order is the page numbering: BuildControls adds the widgets in this order and PageWidget
// finds them by index, so a name moved here moves its page.
const char* const PageObjectNames[GenToolsPageCount] = {
    "Tides", "Search", "Print", "MapObjects", "Diary", "ImageView", "RoutePlanner"};

const char* const TideBandLine =
    "Tide tables for this port are not installed. Visit www.padrel.co.nz/tides for tide data.";

} // namespace

TPDGenToolsForm::TPDGenToolsForm(const TPDGenToolsLinks& Links, QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint), FLinks(Links)
{
    GiveWayToModalDialogs(this);
    setObjectName("PDGenToolsForm");
    setWindowTitle("General Tools");
    BuildControls();
    FormCreate();
}

// The clean-up runs in the destructor's body, while the child widgets still exist; QWidget's own
// destructor deletes them afterwards.
TPDGenToolsForm::~TPDGenToolsForm()
{
    FormDestroy();
}

void TPDGenToolsForm::BuildControls()
{
    setMinimumSize(MinWidth, MinHeight);
    resize(DesignWidth, DesignHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Notebook = new QStackedWidget(this);
    Notebook->setObjectName("Notebook");
    layout->addWidget(Notebook);
    for (const char* name : PageObjectNames) {
        auto* page = new QWidget(Notebook);
        page->setObjectName(name);
        // Each page keeps this box layout for the life of the window; FillWith finds it and adds
        // the page's control to it.
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->setSpacing(0);
        Notebook->addWidget(page);
    }
    // Both calls look up their page with PageWidget, so they must follow the loop that adds the
    // pages.
    BuildSearchPage();
    BuildMediaPage();
}

void TPDGenToolsForm::BuildSearchPage()
{
    // Made without a parent; FillWith at the end of the method hands it to the page, which then
    // owns it.
    SearchResultsLV = new QTreeWidget();
    SearchResultsLV->setObjectName("SearchResultsLV");
    SearchResultsLV->setColumnCount(4);
    SearchResultsLV->setHeaderLabels({"Search Results", "Category", "Closest Town", "Location"});
    const int32_t widths[] = {178, 105, 105, 100};
    for (int32_t i = 0; i < 4; ++i)
        SearchResultsLV->setColumnWidth(i, widths[i]);
    SearchResultsLV->setRootIsDecorated(false);
    SearchResultsLV->setItemsExpandable(false);
    SearchResultsLV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SearchResultsLV->setSelectionBehavior(QAbstractItemView::SelectRows);
    SearchResultsLV->setSelectionMode(QAbstractItemView::SingleSelection);
    SearchResultsLV->setSortingEnabled(false);
    // This has to follow setSortingEnabled(false), which also makes the header unclickable;
    // without it the sectionClicked connection below would stay silent.
    SearchResultsLV->header()->setSectionsClickable(true);
    SearchResultsLV->header()->setSortIndicatorShown(false);
    connect(SearchResultsLV, &QTreeWidget::itemClicked, this, [this] { SearchResultsLVClick(); });
    connect(SearchResultsLV->header(), &QHeaderView::sectionClicked, this,
            [this](int Column) { SearchResultsLVColumnClick(Column); });
    FillWith(PageWidget(gtpSearchResults), SearchResultsLV);
}

QWidget* TPDGenToolsForm::PageWidget(int32_t Page) const
{
    return Notebook->widget(Page);
}

void TPDGenToolsForm::FormCreate()
{
    FReadyPages = 0;
    FPrintManager.reset();
    FFolderDialog.reset();
    FMediaFiles.clear();
    FLaunchIndex = -1;
}

void TPDGenToolsForm::FormDestroy()
{
    // The print manager goes first, while the print page's widgets are still there; ClearPage
    // keeps the same order.
    FPrintManager.reset();
    // The roots belong to the owner and outlive the window, so the trees let go of them here.
    if (DiaryTree && FLinks.Diary)
        DiaryTree->UnregisterRoot(FLinks.Diary);
    if (RoutesTree && FLinks.Routes)
        RoutesTree->UnregisterRoot(FLinks.Routes);
    // A pending edit is kept, not lost with the window.
    if (DiaryEditor)
        DiaryEditor->SetItems(TKCItemList{}, nullptr, true);
    FFolderDialog.reset();
    FMediaFiles.clear();
}

bool TPDGenToolsForm::IsPageReady(int32_t Page) const
{
    // Page n owns bit n, so with pages 0 and 3 built FReadyPages is 0x09 and asking for page 3
    // tests 0x08. The range check comes first and keeps the shift valid.
    return Page >= 0 && Page < GenToolsPageCount && (FReadyPages & (1u << Page));
}

// Success is judged by the ready bit alone, because BuildPage can also stop early without raising.
// A page that is already ready returns before FPageError is cleared, so the text may belong to an
// earlier call: read it only after a false answer.
bool TPDGenToolsForm::InitPage(int32_t Page)
{
    if (Page < 0 || Page >= GenToolsPageCount) {
        FPageError = "The General Tools window has no page " + std::to_string(Page) + ".";
        return false;
    }
    if (IsPageReady(Page))
        return true;
    FPageError.clear();
    RunUnderProgressMessage(this, InitPageMessage, [&] { BuildPage(Page); }, FPageError);
    if (!IsPageReady(Page))
        ClearPage(Page);
    return IsPageReady(Page);
}

void TPDGenToolsForm::BuildPage(int32_t Page)
{
    switch (Page) {
    case gtpTides:
        InitTidesPage();
        break;
    case gtpPrint: {
        const int32_t size = FLinks.PrinterEnumSize ? FLinks.PrinterEnumSize()
                                                    : GetPrinterEnumSize();
        // Returning here leaves the ready bit clear, so InitPage reports failure and the printers
        // are counted again at the next request.
        if (size <= 0) {
            FPageError = "No printer is installed.";
            return;
        }
        InitPrintPage();
        break;
    }
    case gtpUserObjects:
        InitUserObjectsPage();
        break;
    case gtpDiary:
        InitDiaryPage();
        break;
    case gtpRoutePlanner:
        InitRoutePlannerPage();
        break;
    // Pages 1 and 5 were filled by the constructor and only receive their ready bit.
    default:
        break;
    }
    // Each builder's last step: what it made stays only when nothing raised before this.
    FReadyPages |= uint8_t(1u << Page);
}

void TPDGenToolsForm::ClearPage(int32_t Page)
{
    // The controls of pages 1 and 5 are the window's own and never fail.
    if (Page == gtpSearchResults || Page == gtpImageViewer)
        return;
    // The manager is released before the print page's widgets are deleted below.
    if (Page == gtpPrint)
        FPrintManager.reset();
    // The editor lets go of its items before it is deleted. The last argument is false here, while
    // FormDestroy passes true to keep a pending edit.
    if (Page == gtpDiary && DiaryEditor)
        DiaryEditor->SetItems(TKCItemList{}, nullptr, false);
    QWidget* page = PageWidget(Page);
    // Only direct children are listed, because each one deletes its own descendants; a recursive
    // list would delete nested widgets twice. The page's layout is not a widget, so it survives
    // for the next attempt.
    const QList<QWidget*> made = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(made);
    // The members still point at the deleted widgets. They must be null again because MapClicked
    // and FormDestroy test them before use.
    switch (Page) {
    case gtpTides:
        MoonTidePanel = nullptr;
        break;
    case gtpPrint:
        PrintSettingsPanel = nullptr;
        PrintBtn = nullptr;
        PrintPreviewPanel = nullptr;
        break;
    case gtpUserObjects:
        IconTree = UMOTree = nullptr;
        IconPropsBtn = UMOPropsBtn = UMOCommentsBtn = nullptr;
        break;
    case gtpDiary:
        DiaryTree = nullptr;
        DiaryEditor = nullptr;
        DiaryMemo = nullptr;
        break;
    case gtpRoutePlanner:
        RouteToolBar = nullptr;
        RoutesTree = nullptr;
        break;
    default:
        break;
    }
}

// A number out of range is ignored, leaving the current page and caption as they were.
void TPDGenToolsForm::SelectPage(int32_t Page)
{
    if (Page < 0 || Page >= GenToolsPageCount)
        return;
    Notebook->setCurrentIndex(Page);
    setWindowTitle(ToQString(GetGeneralToolsPageName(Page)));
}

int32_t TPDGenToolsForm::GetPage() const
{
    return Notebook->currentIndex();
}

// Page-building routines.

TKCTreeView* TPDGenToolsForm::CreatePageTreeView(QWidget* Parent, TKC* Root, int32_t Width)
{
    // Asked for before the tree is created, so a missing host raises with nothing made yet.
    IKPaintPanelHost* host = Need(FLinks.Host, "shared canvas");
    auto* tree = new TKCTreeView(Parent);
    if (Width > 0)
        tree->resize(Width, tree->height());
    tree->SetIndentBorderStyle(ibsSunken);
    tree->ConnectAppControl(*host);
    if (Root)
        tree->RegisterRoot(Root, true, false, true);
    tree->AllowExport = true;
    tree->AllowImport = true;
    tree->SetUsePopupMenu(true);
    tree->SetShowQuickbar(true);
    tree->SetMenuOptions(tree->GetMenuOptions() | tvoTools);
    // A set bit hides its group, so this hides tools, copy, paste, sort and selection and shows
    // find. Starting from 0x2000, the result is 0x784.
    tree->SetQuickbarOptions((tree->GetQuickbarOptions() | tvoTools | tvoCopy | tvoPaste |
                              tvoSort | tvoSelection) &
                             ~tvoFind);
    return tree;
}

QSplitter* TPDGenToolsForm::CreateSplitter(QWidget* Parent, Qt::Orientation Orientation,
                                           QWidget* First, QWidget* Second, int32_t FirstSize,
                                           int32_t MinSize)
{
    auto* splitter = new QSplitter(Orientation, Parent);
    splitter->setHandleWidth(3);
    // Without this the user could drag a pane shut in spite of its minimum size.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(First);
    splitter->addWidget(Second);
    // When the window grows, the second pane takes the extra space and the first keeps its size.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    if (Orientation == Qt::Horizontal)
        Second->setMinimumWidth(MinSize);
    else
        Second->setMinimumHeight(MinSize);
    // QSplitter takes a size of 0 as a hidden pane, so a MinSize of 0 becomes 1 here.
    splitter->setSizes({FirstSize, std::max(MinSize, 1)});
    return splitter;
}

QFrame* TPDGenToolsForm::CreatePanel(QWidget* Parent, bool Lowered, int32_t Width,
                                     int32_t Height)
{
    auto* panel = new QFrame(Parent);
    panel->setFrameShape(Lowered ? QFrame::Panel : QFrame::NoFrame);
    panel->setFrameShadow(QFrame::Sunken);
    // Zero leaves either measure to the layout. A width is only a starting size that a splitter
    // may change, while a height is fixed.
    if (Width > 0)
        panel->resize(Width, panel->height());
    if (Height > 0)
        panel->setFixedHeight(Height);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return panel;
}

// Panel must already have a layout, as those from CreatePanel do. In a panel of ButtonRowHeight,
// 26 pixels, the margins leave 22 for the button.
QPushButton* TPDGenToolsForm::CreatePanelButton(QFrame* Panel, const std::string& Caption)
{
    auto* button = new QPushButton(ToQString(Caption), Panel);
    // Two pixels above and below, the panel's whole width.
    Panel->layout()->setContentsMargins(0, 2, 0, 2);
    Panel->layout()->addWidget(button);
    return button;
}

// Page 0, tides.

void TPDGenToolsForm::InitTidesPage()
{
    TKCPortsRoot* ports = Need(FLinks.PortsRoot, "tide ports");
    auto* chart = new TKCMoonTidePanel(PageWidget(gtpTides));
    chart->setObjectName("MoonTidePanel");
    chart->SetIndentBorderStyle(ibsSunken);
    chart->EnableColorMenu(true);
    chart->SetColors(TKCMoonTidePanel::GetDefaultColors());
    // The host is optional for the chart, unlike for the trees, where CreatePageTreeView raises
    // without it.
    if (FLinks.Host)
        chart->ConnectAppControl(*FLinks.Host);
    chart->TideBandText = TideBandLine;
    chart->SetPortsRoot(ports);
    FillWith(PageWidget(gtpTides), chart);
    // A read error below only posts a notice: the page still becomes ready, and the file is not
    // read again by later InitPage calls.
    MoonTidePanel = chart;
    // A file that cannot be read leaves no ports, and is named: the tides would otherwise be
    // missing without a word. A missing file is the sample set without tides.
    const std::string file = FLinks.DataFolder + "/" + TidePortsFileName;
    // With an error code exists does not throw; a file whose state cannot be determined counts as
    // missing and brings no notice.
    std::error_code ec;
    const std::string error = LoadItemFromFile(ports, PDAppFileCode, 0,
                                               TKCPortsRoot::ClassInfo.ClassCode(), true, false,
                                               true, "", "", "", file, "", false, false);
    if (!error.empty() && std::filesystem::exists(file, ec))
        PostUserNotice("The tide ports \"" + file + "\" cannot be read (" + error +
                       "): the chart has no ports to show.");
}

void TPDGenToolsForm::MapClicked(const TKMapPoint& Point)
{
    // Clicks made while the window is hidden or shows another page are dropped, not remembered:
    // the chart keeps its port until the next click with the tides in front.
    if (!isVisible() || GetPage() != gtpTides || !IsPageReady(gtpTides) || !MoonTidePanel)
        return;
    MoonTidePanel->SetPort(FindNearestPort(FLinks.PortsRoot, Point));
}

// Page 1, search results.

void TPDGenToolsForm::SearchResultsLVClick()
{
    QTreeWidgetItem* row = SearchResultsLV->currentItem();
    // A row can be current without being selected, for instance after a Ctrl+click has deselected
    // it; such a click does not move the map.
    if (!row || !row->isSelected() || !FLinks.CentreOnPosition || !FLinks.SearchResultAction)
        return;
    const int32_t action = FLinks.SearchResultAction();
    if (action < 0)
        return;
    std::string position;
    TPDSearchControler::GetResultPosition(row, position);
    // The search form's choice is passed on unchanged as the zoom option.
    FLinks.CentreOnPosition(position, action);
}

void TPDGenToolsForm::SearchResultsLVColumnClick(int32_t Column)
{
    if (Column < 0 || Column >= SearchResultsLV->columnCount())
        return;
    // Noted before the rows are taken out, since removing them changes the current item. The
    // pointer stays valid because takeTopLevelItem hands the items over without deleting them.
    QTreeWidgetItem* current = SearchResultsLV->currentItem();
    QList<QTreeWidgetItem*> rows;
    while (SearchResultsLV->topLevelItemCount() > 0)
        rows.append(SearchResultsLV->takeTopLevelItem(0));
    // Rows with equal text keep their previous order, so clicking "Closest Town" and then
    // "Category" gives categories with the towns sorted inside each. The order is ascending on
    // repeated clicks too.
    std::stable_sort(rows.begin(), rows.end(),
                     [Column](const QTreeWidgetItem* A, const QTreeWidgetItem* B) {
                         return QString::localeAwareCompare(A->text(Column), B->text(Column)) < 0;
                     });
    SearchResultsLV->addTopLevelItems(rows);
    // Setting the current item does not emit itemClicked, so sorting leaves the map where it is.
    if (current)
        SearchResultsLV->setCurrentItem(current);
}
