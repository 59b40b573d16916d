/*
 * Builds the preferences dialog and moves values between its controls and the running application.
 * OptionsLinksFor gathers the live objects and setters, the constructor creates the frame, pages
 * and page tree, LoadOptions copies live values into the controls, and ApplyOptions writes changed
 * groups back. Between those two, edits reach GenSettingsChange or ToolbarModify, whose flags
 * decide both what gets applied and whether the buttons are enabled. Loading mutes these handlers
 * while the controls are being filled, so a load does not look like an edit. Page changes run
 * through ShowPage, which keeps the notebook and the tree in step.
 */
#include "product/forms/PDOptionsForm.h"

#include "appframework/control/KSysInfo.h"
#include "appframework/documents/KCCompiledFileManager.h"
#include "mapengine/geometry/KUnits.h"
#include "mapengine/images/GILegend.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOIconMapper.h"
#include "mapengine/view/KMONavInteractors.h"
#include "platform/core/StringList.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/MenuItems.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/widgets/WindowFit.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDManager.h"
#include "product/app/PDMapHoverControler.h"
#include "product/data/PDIconPoint.h"
#include "product/forms/PDColorSwatch.h"
#include "product/forms/PDMapToolsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

} // namespace

// The callbacks capture a plain pointer to AppControl, and the dialog keeps a copy of the links,
// so AppControl must outlive every copy of the returned value.
TPDOptionsLinks OptionsLinksFor(TPDAppControl& AppControl)
{
    TPDOptionsLinks links;
    TPDAppControl* ac = &AppControl;
    links.AppControl = ac;
    links.FormControler = ac->FormControler;
    // The cast gives null when the manager's icon points are of another type. LoadOptions and
    // ApplySettings both test for that and pass over the icon settings.
    if (TPDManager* manager = ac->GetDataManager())
        links.IconPoints = dynamic_cast<TPDIconPoints*>(manager->GetIconPoints());
    // Color goes in as the preset and is written only after OK, so a cancelled dialog leaves the
    // caller's value untouched.
    links.PickColor = [ac](TColor& Color) {
        TColorDialog* dialog = ac->GetColorDialog();
        dialog->Color = Color;
        if (!dialog->Execute(QApplication::activeWindow()))
            return false;
        Color = dialog->Color;
        return true;
    };
    links.SetKeyboardEnabled = [ac](bool On) { ac->SetKeyboardEnabled(On); };
    links.SetKeyboardPanSpeed = [ac](int32_t Speed) { ac->SetKeyboardPanSpeed(Speed); };
    links.SetKeyboardZoomSpeed = [ac](int32_t Speed) { ac->SetKeyboardZoomSpeed(Speed); };
    links.SetAddPointSpacing = [ac](int32_t Pixels) { ac->SetAddPointSpacing(Pixels); };
    links.Manager = ac->GetDataManager();
    links.CompiledFiles = TKCCompiledFileManager::AccessInstance(0);
    if (ac->FormControler)
        links.Host = &ac->FormControler->PanelHost();
    links.InstallFolder = ac->GetAppPathsFolder();
    // Title, filter and mode are set again on each call, so the result does not depend on how the
    // dialog was set up before. FileName is written only when a file was accepted.
    links.OpenMapDataFile = [ac](const std::string& StartFolder, std::string& FileName) {
        QFileDialog* dialog = ac->GetOpenDialog(nullptr);
        dialog->setWindowTitle("Select Map Data Location");
        dialog->setNameFilter("Padrel Map Data Files (*.cme)");
        dialog->setFileMode(QFileDialog::ExistingFile);
        if (!StartFolder.empty())
            dialog->setDirectory(QString::fromStdString(StartFolder));
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return false;
        FileName = dialog->selectedFiles().first().toStdString();
        return true;
    };
    return links;
}

// The order of the steps matters: BuildFrame creates the notebook and tree that the later builders
// fill, and ConnectChangeTracking comes after the pages so that their controls exist. The flags
// are cleared last, so whatever the building set off does not count as an edit. No live values are
// read here; that is left to LoadOptions.
TPDOptionsForm::TPDOptionsForm(const TPDOptionsLinks& Links, QWidget* Parent)
    : QDialog(Parent), FLinks(Links)
{
    setObjectName("PDOptionsForm");
    setWindowTitle("Preferences");
    setModal(true);
    BuildFrame();
    BuildTextPages();
    BuildGeneralPage();
    BuildMapSettingsPage();
    BuildMapEditingPage();
    BuildBrowsingPage();
    BuildDataPages();
    BuildPageTree();
    ConnectChangeTracking();

    // FormCreate.
    MainNB->setCurrentIndex(opMain);
    MabBrowsePC->setCurrentIndex(0);
    PageSelectTV->setCurrentItem(PageSelectTV->topLevelItem(0));
    ImageTreeReady = false;
    ClearChangeFlags();
}

TPDOptionsForm::~TPDOptionsForm() = default;

void TPDOptionsForm::BuildFrame()
{
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    PageSelectTV = new QTreeWidget(this);
    PageSelectTV->setObjectName("PageSelectTV");
    PageSelectTV->setHeaderHidden(true);
    PageSelectTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PageSelectTV->setSelectionBehavior(QAbstractItemView::SelectRows);
    PageSelectTV->setSelectionMode(QAbstractItemView::SingleSelection);
    // Together with expandAll in showEvent this keeps every node visible: the user cannot fold a
    // branch away.
    PageSelectTV->setItemsExpandable(false);
    PageSelectTV->setRootIsDecorated(false);
    PageSelectTV->setIndentation(14);
    PageSelectTV->setStyleSheet("QTreeView::branch { image: none; border-image: none; }");
    PageSelectTV->setFixedWidth(170);
    MainNB = new QStackedWidget(this);
    MainNB->setObjectName("MainNB");
    // All pages are added blank up front, so a page's index equals its op constant whatever order
    // the Build methods run in.
    for (int32_t i = 0; i < OptionsPageCount; ++i)
        MainNB->addWidget(new QWidget(MainNB));
    body->addWidget(PageSelectTV);
    body->addWidget(MainNB, 1);
    outer->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton("&OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    ApplyBtn = new QPushButton("&Apply", this);
    ApplyBtn->setObjectName("ApplyBtn");
    CancelBtn = new QPushButton("&Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    for (QPushButton* b : {OKBtn, ApplyBtn, CancelBtn})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    OptionsActionList = new TActionList(this);
    ApplyAction = new TAction(OptionsActionList);
    ApplyAction->SetName("ApplyAction");
    ApplyAction->SetCaption("&Apply");
    // Changed drives both states. The action carries its own, while Cancel has no action and is
    // set directly.
    ApplyAction->OnUpdate = [this](QObject*) {
        ApplyAction->setEnabled(Changed);
        CancelBtn->setEnabled(Changed);
    };
    // The error is shown here because exceptions must not leave a handler called from Qt's event
    // loop. The final update runs after success and failure alike.
    ApplyAction->OnExecute = [this](QObject*) {
        try {
            ApplyOptions();
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
        UpdateButtons();
    };
    // ApplyBtn is a plain button with no tie to the action, so its enabled state is copied over
    // whenever the action reports a change.
    connect(ApplyAction, &QAction::changed, ApplyBtn,
            [this] { ApplyBtn->setEnabled(ApplyAction->isEnabled()); });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyAction->Execute(); });
    // The dialog closes only once ApplyOptions has returned normally. After an error it stays open
    // with the message shown, and accept is not reached.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        try {
            ApplyOptions();
        } catch (const std::exception& e) {
            UpdateButtons();
            ShowError(e.what());
            return;
        }
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(MainNB, &QStackedWidget::currentChanged, this,
            [this](int Page) { MainNBPageChanged(Page); });
    resize(720, 500);
}

// Index must be from 0 to OptionsPageCount - 1, since the page made by BuildFrame is used without
// a null test. The returned content widget has no layout yet; the caller gives it one. The label's
// object name "PageHeader" is the key by which the PageHeader method finds it again.
QWidget* TPDOptionsForm::AddPage(int32_t Index, const std::string& Name,
                                 const std::string& Header)
{
    QWidget* page = MainNB->widget(Index);
    page->setObjectName(Q(Name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 0, 0, 0);
    auto* header = new QLabel(Q(ShownCaption(Header)), page);
    header->setObjectName("PageHeader");
    QFont f = header->font();
    f.setBold(true);
    // The header scales with the default font: 10 points become 14.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    header->setFont(f);
    header->setStyleSheet("QLabel { background: #2f5d8a; color: white; padding: 4px; }");
    layout->addWidget(header);
    auto* content = new QWidget(page);
    content->setObjectName("PageContent");
    layout->addWidget(content, 1);
    return content;
}

QToolButton* TPDOptionsForm::AddHelpButton(QWidget* Parent, const std::string& Name)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(Q(Name));
    button->setText("!");
    button->setAutoRaise(true);
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
    // The text is looked up once, while the button is built, and the click handler keeps its own
    // copy.
    const std::string text = HelpText(Name);
    connect(button, &QToolButton::clicked, this, [text] { ShowInformation(text); });
    return button;
}

QPlainTextEdit* TPDOptionsForm::ReadOnlyMemo(QWidget* Parent, const char* Name,
                                             const QString& Text)
{
    auto* memo = new QPlainTextEdit(Text, Parent);
    memo->setObjectName(Name);
    memo->setReadOnly(true);
    return memo;
}

// Turns a flat table into the tree. Two nodes may lead to the same page, as both copy-data entries
// do with opOptimize, and opSystem has no node at all.
void TPDOptionsForm::BuildPageTree()
{
    // One row of the tree: its nesting level, its title and the notebook page it opens.
    struct Node {
        int Depth;
        const char* Caption;
        int32_t Page;
    };
    // Rows stand in display order, and a row belongs to the nearest row above it that is one level
    // shallower. Moving a row can therefore change its parent.
    static const Node nodes[] = {
        {0, "Welcome", opMain},           {1, "General Settings", opGeneral},
        {1, "Quick Keys", opQuickKeys},   {1, "Color Schemes", opColorSchemes},
        {0, "Map Data", opMapData},       {1, "Optimize & Copy Data", opOptimize},
        {0, "Using the Map", opBrowsing}, {1, "Map Settings", opMapSettings},
        {1, "Map Editing", opMapEditing}, {1, "Go To", opGoto},
        {0, "3D/OrthoPhotos/GPS", opModules}, {1, "GPS", opGPS},
        {1, "3D View", op3DView},         {1, "OrthoPhotos", opOrthoPhotos},
        {2, "Copy Data", opOptimize},
    };
    // Holds the latest item at each depth. "Copy Data" has depth 2 and so hangs under parents[1],
    // which is "OrthoPhotos" at that moment. Three slots cover depths 0 to 2; a deeper row needs a
    // larger array.
    QTreeWidgetItem* parents[3] = {};
    for (const Node& n : nodes) {
        QTreeWidgetItem* item = n.Depth == 0 ? new QTreeWidgetItem(PageSelectTV)
                                             : new QTreeWidgetItem(parents[n.Depth - 1]);
        item->setText(0, n.Caption);
        // The page number travels with the item; PageSelectTVChange and ShowPage both read it back
        // from this role.
        item->setData(0, Qt::UserRole, n.Page);
        parents[n.Depth] = item;
    }
    connect(PageSelectTV, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* Node, QTreeWidgetItem*) { PageSelectTVChange(Node); });
    // A click on the node already current still brings its page back.
    connect(PageSelectTV, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* Node, int) { PageSelectTVChange(Node); });
}

void TPDOptionsForm::PageSelectTVChange(QTreeWidgetItem* Node)
{
    // The tree reports a null item when it no longer has a current one; the page shown then stays.
    if (Node)
        ShowPage(Node->data(0, Qt::UserRole).toInt());
}

void TPDOptionsForm::ShowPage(int32_t Page)
{
    MainNB->setCurrentIndex(Page);
    // The tree marks the page shown; the System page has no node and leaves it as it is.
    QTreeWidgetItem* current = PageSelectTV->currentItem();
    // Keeps the user's node when several lead to one page. After a click on "Copy Data" under
    // "OrthoPhotos", the search below would otherwise jump to "Optimize & Copy Data", the first
    // node with that page.
    if (current && current->data(0, Qt::UserRole).toInt() == Page)
        return;
    for (QTreeWidgetItemIterator it(PageSelectTV); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == Page) {
            // Moving the mark would emit currentItemChanged and come back into ShowPage, so the
            // tree's signals are held for this one call.
            const QSignalBlocker quiet(PageSelectTV);
            PageSelectTV->setCurrentItem(*it);
            break;
        }
}

int32_t TPDOptionsForm::CurrentPage() const { return MainNB->currentIndex(); }

// Gives an empty string for an index outside the notebook and for a page without a header label.
std::string TPDOptionsForm::PageHeader(int32_t Page) const
{
    const QWidget* page = MainNB->widget(Page);
    const auto* header = page ? page->findChild<QLabel*>("PageHeader") : nullptr;
    return header ? header->text().toStdString() : std::string();
}

void TPDOptionsForm::showEvent(QShowEvent* Event)
{
    PageSelectTV->expandAll();
    UpdateButtons();
    QDialog::showEvent(Event);
    // Once laid out at its own size, over the middle of the main window.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop after the show has been handled. The timer is bound to this
        // dialog, so it does not fire if the dialog is destroyed first. Without a parent the
        // position is left alone.
        if (QWidget* owner = parentWidget()) {
            const QRect r = owner->window()->frameGeometry();
            const QSize outer = frameGeometry().size();
            // Frame sizes are used so that title bars count. With the main window centred on (960,
            // 540) and a dialog of 720 by 540 outside, the top left corner goes to (600, 270).
            move(r.center() - QPoint(outer.width() / 2, outer.height() / 2));
            // Over a main window that fills a small screen, the middle would put the title
            // bar above the screen.
            FitOnScreen(*this);
        }
    });
}

void TPDOptionsForm::UpdateButtons() { OptionsActionList->UpdateActions(); }

// ---- change tracking

void TPDOptionsForm::ClearChangeFlags()
{
    // Clearing Loading belongs here because LoadOptions ends through this method on both its
    // normal and its failing path.
    Loading = false;
    Changed = false;
    SettingsChanged = false;
    ToolbarChanged = false;
    ImagesChanged = false;
    if (OptionsActionList)
        UpdateButtons();
}

// Changed opens the apply step as a whole, and SettingsChanged selects ApplySettings within it, so
// both are set. Filling a control from LoadOptions also emits its change signal, which the Loading
// test ignores.
void TPDOptionsForm::GenSettingsChange()
{
    if (Loading)
        return;
    SettingsChanged = true;
    Changed = true;
    UpdateButtons();
}

// The toolbar has its own flag so that ApplyOptions restyles it only when one of its boxes was
// touched, and leaves it alone for other edits.
void TPDOptionsForm::ToolbarModify()
{
    if (Loading)
        return;
    ToolbarChanged = true;
    Changed = true;
    UpdateButtons();
}

// The label is refreshed even while loading; only the marking is held back, inside
// GenSettingsChange. A slider value of 1500 shows as "1.5".
void TPDOptionsForm::HoverIntervalTBChange()
{
    HoverIntervalLbl->setText(QString::number(HoverIntervalTB->value() / 1000.0, 'f', 1));
    GenSettingsChange();
}

// A cancelled choice, or links without a colour dialog, leaves both the swatch and the flags as
// they were. The new colour stays in the swatch until ApplySettings reads it.
void TPDOptionsForm::PickSwatchColor(TPDColorSwatch* Swatch)
{
    TColor color = Swatch->Color();
    if (!FLinks.PickColor || !FLinks.PickColor(color))
        return;
    Swatch->SetColor(color, false);
    GenSettingsChange();
}

void TPDOptionsForm::ChangeMapGridColor() { PickSwatchColor(MapGridColorShape); }

void TPDOptionsForm::SelObjOutlineColorShapeMouseDown() { PickSwatchColor(SelObjOutlineColorShape); }

// Index 1 picks the simple help text and any other index the default one. The text follows the box
// at once, while the browsing mode itself waits for ApplySettings.
void TPDOptionsForm::MainMapBrowseTypeCBChange()
{
    GenSettingsChange();
    if (MainMapBrowseTypeCB->currentIndex() == 1)
        ShowSimpleBrowsingHelp();
    else
        ShowDefaultBrowsingHelp();
}

// The Loading test keeps LoadOptions from sending values back into the controller it is reading
// them from. The same holds for the check box below.
void TPDOptionsForm::TransparentToolFormsTBChange()
{
    if (!Loading && FLinks.FormControler)
        FLinks.FormControler->SetTransparency(TransparentToolFormsTB->value());
}

void TPDOptionsForm::TransparentToolFormsCBClick()
{
    if (!Loading && FLinks.FormControler)
        FLinks.FormControler->SetTransparent(TransparentToolFormsCB->isChecked());
}

void TPDOptionsForm::MainNBPageChanged(int32_t Page)
{
    // Runs each time the notebook switches to this page, so the page can be brought up to date on
    // every visit.
    if (Page == opMapData)
        MapDataPageShown();
    if (Page != opSystem)
        return;
    // The system information is created only when its page is first shown and then kept; later
    // visits call Collect on the same object before the lines are taken.
    if (!FSysInfo)
        FSysInfo = std::make_unique<TKSysInfo>();
    else
        FSysInfo->Collect();
    TStringList lines;
    FSysInfo->GetLines(lines);
    QStringList shown{SysInfoHeading, QString()};
    for (int32_t i = 0; i < lines.Count(); ++i)
        shown << Q(lines[i]);
    SysInfoMemo->setPlainText(shown.join('\n'));
}

void TPDOptionsForm::DragMemBtnClick()
{
    if (ConfirmYesNo(
            "This function is useful to improve Padrel performance by defragmenting  Windows "
            "memory (which occurs naturally during heavy memory usage). You only  have to apply "
            "this function when you notice deterioration in Padrel's  performance - the cursor "
            "will change to an hourglass while the function  executes. Continue?") &&
        FLinks.AppControl)
        FLinks.AppControl->FlushMemory();
}

// ---- loading and applying

void TPDOptionsForm::LoadOptions()
{
    // Set before any control is touched, since setting a value can fire the change handlers. Where
    // a link or object is null, its controls keep the values they had.
    Loading = true;
    try {
        TPDAppControl* ac = FLinks.AppControl;
        TPDFormControler* fc = FLinks.FormControler;
        if (fc) {
            MainToolbarVisibleCB->setChecked(fc->IsToolbarVisible());
            MainToolbarLargeCB->setChecked(fc->LargeToolbar);
            MainToolbarCaptionsCB->setChecked(fc->ToolbarCaptions);
        }
        if (ac) {
            RestoreMapOnStartUpCB->setChecked(ac->RestoreStartView);
            if (TKMOMapper* map = ac->MainMap) {
                MapPosTypeCB->setCurrentIndex(map->GetGridType());
                LatLongFormatCB->setCurrentIndex(map->PositionAngleFormat);
                ShowDisplayTypeCB->setChecked(map->ShowGridTypeWithCoords);
                ShowMapScaleCB->setChecked(map->GetShowScale());
                ShowMapGridCB->setChecked(map->GetShowGrid());
                ShowMapGridTextCB->setChecked(map->GetShowGridText());
                MapGridColorShape->SetColor(map->GetColorGrid(), false);
                ShowMapTextCB->setChecked(map->GetShowText());
            }
        }
        if (FLinks.IconPoints) {
            const int t = FLinks.IconPoints->GetChildTextType();
            // Types 0 and 1 map straight to the first two entries. Every higher type means text in
            // a map position format and shows as entry 2, which reverses the grid + 2 stored by
            // ApplySettings.
            IconPointCaptionCB->setCurrentIndex(t > 1 ? 2 : t);
        }
        if (ac)
            OnIconClickShowInfoCB->setChecked(ac->ShowIconInfoOnClick);
        if (fc) {
            TransparentToolFormsCB->setChecked(fc->TransparentToolForms);
            TransparentToolFormsTB->setValue(fc->ToolFormTransparency);
        }
        if (ac) {
            // Any navigator type other than 1 shows as the first entry.
            MainMapBrowseTypeCB->setCurrentIndex(ac->NavigatorType == 1 ? 1 : 0);
            // Called directly because the box emits no signal when its index was already right,
            // and the help text must still match it.
            MainMapBrowseTypeCBChange();
        }
        if (fc) {
            BrowseButtonPanSpeedTB->setValue(fc->BrowsePanSpeed);
            BrowseButtonZoomSpeedTB->setValue(fc->BrowseZoomSpeed);
        }
        if (ac) {
            // The box states the opposite of the stored flag, so the value is inverted here and
            // again in ApplySettings.
            KeyboardBrowsingDisabledCB->setChecked(!ac->KeyboardEnabled);
            KeyboardPanSpeedTB->setValue(ac->KeyboardPanSpeed);
            KeyboardZoomSpeedTB->setValue(ac->KeyboardZoomSpeed);
        }
        LoadDataLists();
        if (ac) {
            if (const TMOSelObjContainers* sel = ac->Selection.get()) {
                MapEditSelItemTextSizeSE->setValue(sel->TextSize);
                PolyPointEditControlSizeSE->setValue(sel->HandleSize);
                SelObjOutlineColorShape->SetColor(sel->BorderColor, false);
                ShowAreaDistCB->setChecked(sel->ShowAreaDistance);
            }
            ContDrawingIncSE->setValue(ac->AddPointSpacing);
            OnMapClickShowInfoCB->setChecked(ac->ShowMapInfoOnClick);
            if (const PDMapHoverControler* hover = ac->HoverControler.get()) {
                HoverActiveCB->setChecked(hover->GetActive());
                HoverIntervalTB->setValue(hover->GetInterval());
            }
            // A slider that already holds the interval emits nothing, so the label is brought into
            // line by hand.
            HoverIntervalTBChange();
        }
        AreaDisplayTypeCB->setCurrentIndex(GetAreaUnit());
        DistDisplayTypeCB->setCurrentIndex(GetDistanceUnit());
        LoadDataTrees();
    } catch (...) {
        // Without this a failed load would leave Loading set, and later edits would go unmarked.
        // The error still reaches the caller.
        ClearChangeFlags();
        throw;
    }
    ClearChangeFlags();
}

void TPDOptionsForm::ApplyOptions()
{
    // Taken first: clearing the flags after the settings must not lose an image change.
    const bool images = ImagesChanged;
    // The groups are written in a fixed order: toolbar, settings, then map data folders. An
    // exception in one skips the rest, including the legend rebuild further down.
    if (Changed) {
        try {
            if (ToolbarChanged && FLinks.FormControler)
                FLinks.FormControler->SetToolbarStyle(MainToolbarVisibleCB->isChecked(),
                                                      MainToolbarCaptionsCB->isChecked(),
                                                      MainToolbarLargeCB->isChecked());
            if (SettingsChanged)
                ApplySettings();
            ApplyMapDataLocations();
        } catch (...) {
            ClearChangeFlags();
            throw;
        }
        ClearChangeFlags();
    }
    if (images) {
        // Needed when only images changed: the block above was skipped then, so nothing else has
        // cleared this flag.
        ImagesChanged = false;
        RebuildImageLegend();
    }
}

// Writes every value on the settings pages, not just the edited ones, which relies on LoadOptions
// having filled the controls first. Without an application control nothing is written, not even to
// the form controller or the icon points.
void TPDOptionsForm::ApplySettings()
{
    TPDAppControl* ac = FLinks.AppControl;
    if (!ac)
        return;
    TKMOMapper* map = ac->MainMap;
    if (map) {
        // The grid type and angle format must be stored before the icon captions are handled
        // below, because that code reads both back from the map.
        map->SetGridType(TMapPosTypes(MapPosTypeCB->currentIndex()));
        map->ShowGridTypeWithCoords = ShowDisplayTypeCB->isChecked();
        map->PositionAngleFormat = uint8_t(LatLongFormatCB->currentIndex());
        map->SetShowScale(ShowMapScaleCB->isChecked());
        map->SetShowGrid(ShowMapGridCB->isChecked());
        map->SetShowGridText(ShowMapGridTextCB->isChecked());
        map->SetColorGrid(MapGridColorShape->Color());
    }
    ac->RestoreStartView = RestoreMapOnStartUpCB->isChecked();
    if (map)
        map->SetShowText(ShowMapTextCB->isChecked());
    if (TPDIconPoints* icons = FLinks.IconPoints) {
        // Entry 2 means that captions follow the map's position format, so the type is derived
        // from the grid type just set: grid type 1 gives text type 3. With no map the grid counts
        // as 0, giving type 2.
        if (IconPointCaptionCB->currentIndex() == 2) {
            const int grid = map ? map->GetGridType() : 0;
            icons->SetChildTextType(TPDIconChildTextType(grid + 2));
            if (map)
                icons->SetLatLongFormat(map->PositionAngleFormat);
        } else {
            icons->SetChildTextType(TPDIconChildTextType(IconPointCaptionCB->currentIndex()));
        }
    }
    ac->ShowMapInfoOnClick = OnMapClickShowInfoCB->isChecked();
    ac->ShowIconInfoOnClick = OnIconClickShowInfoCB->isChecked();
    ac->SetNavigatorType(uint8_t(MainMapBrowseTypeCB->currentIndex()));
    if (TPDFormControler* fc = FLinks.FormControler) {
        fc->SetBrowsePanSpeed(BrowseButtonPanSpeedTB->value());
        fc->SetBrowseZoomSpeed(BrowseButtonZoomSpeedTB->value());
    }
    // Calling an empty std::function throws, so each setter is tested; links that leave one out
    // simply skip that value.
    if (FLinks.SetKeyboardEnabled)
        FLinks.SetKeyboardEnabled(!KeyboardBrowsingDisabledCB->isChecked());
    if (FLinks.SetKeyboardPanSpeed)
        FLinks.SetKeyboardPanSpeed(KeyboardPanSpeedTB->value());
    if (FLinks.SetKeyboardZoomSpeed)
        FLinks.SetKeyboardZoomSpeed(KeyboardZoomSpeedTB->value());
    if (TMOSelObjContainers* sel = ac->Selection.get()) {
        sel->TextSize = MapEditSelItemTextSizeSE->value();
        sel->BorderColor = SelObjOutlineColorShape->Color();
        // The first handle is drawn from a size 2 larger than the others: a setting of 6 gives 8
        // for the first and 6 for the rest. LoadOptions reads back only HandleSize, so the two
        // must be set together.
        sel->FirstHandleSize = PolyPointEditControlSizeSE->value() + 2;
        sel->HandleSize = PolyPointEditControlSizeSE->value();
        sel->ShowAreaDistance = ShowAreaDistCB->isChecked();
    }
    if (FLinks.SetAddPointSpacing)
        FLinks.SetAddPointSpacing(ContDrawingIncSE->value());
    if (PDMapHoverControler* hover = ac->HoverControler.get()) {
        hover->SetActive(HoverActiveCB->isChecked());
        hover->SetInterval(HoverIntervalTB->value());
    }
    // The units are set through free functions rather than through a linked object, so they need
    // no null test.
    SetAreaUnit(uint8_t(AreaDisplayTypeCB->currentIndex()));
    SetDistanceUnit(uint8_t(DistDisplayTypeCB->currentIndex()));
    // Comes last so that one repaint covers everything above. Several values, such as the
    // selection's sizes and colour, are plain fields whose assignment triggers no drawing.
    if (map)
        map->Invalidate();
}

// The controller, the tools form and the legend may each be absent, and then nothing happens. Page
// readiness is tested before the legend is asked for, so a legend page that is not ready is left
// alone.
void TPDOptionsForm::RebuildImageLegend()
{
    TPDFormControler* fc = FLinks.FormControler;
    if (!fc || !fc->MapToolsForm || !fc->MapToolsForm->IsPageReady(mtpGILegend))
        return;
    if (TGILegend* legend = fc->MapToolsForm->GetGILegend())
        legend->Rebuild();
}
