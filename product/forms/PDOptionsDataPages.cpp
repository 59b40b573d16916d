// The pages of the Preferences dialog that act on data at once: saved views, colour scheme
// files, ortho-photo sheets, GPS units with their tracks, the map-data folders and modules, and
// the way to the copy-map-data dialog.

#include "product/forms/PDOptionsForm.h"

#include "appframework/documents/KCCompiledFileManager.h"
#include "appframework/documents/KCFileIOManager.h"
#include "databrowser/treeview/KCTreeView.h"
#include "gps/GPSPlottedLine.h"
#include "gps/GPSUnits.h"
#include "gps/PDGPSPropertiesForm.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/records/SafeFile.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "mapengine/images/GILegend.h"
#include "mapengine/images/KGeoImage.h"
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/core/StringList.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/widgets/StayOnTop.h"
#include "product/app/PDAppControl.h"
#include "product/app/PDAppFileCode.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDManager.h"
#include "product/data/PDSettings.h"
#include "product/data/PDUserMapObjs.h"
#include "product/maps/PDGeoImages.h"
#include "product/forms/PDCopyMapDataForm.h"
#include "product/forms/PDGIPropForm.h"
#include "product/forms/PDUserObjPropForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

namespace {

// True when the map object's first part has at least one point.
bool HoldsPoints(const TKMO* MO)
{
    const uint8_t* points = nullptr;
    int32_t count = 0;
    TKPointEncoding encoding = peAbsolute;
    // The order of the tests keeps GetPartPointList from being called without map data. A part
    // that is found can still have a count of 0, which does not count as holding points.
    return MO && MO->GetMapData() &&
           GetPartPointList(MO->GetMapData(), 1, peAbsolute, points, count, encoding) &&
           count > 0;
}

// Takes S as UTF-8. Texts read back from the lists go through toStdString, which writes UTF-8 too,
// so folder names survive the round trip.
QString Q(const std::string& S) { return QString::fromStdString(S); }

QListWidget* List(QWidget* Parent, const char* Name, bool Multi)
{
    auto* list = new QListWidget(Parent);
    list->setObjectName(Name);
    list->setSelectionMode(Multi ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
    return list;
}

QPushButton* Button(QWidget* Parent, const char* Name, const char* Caption)
{
    auto* button = new QPushButton(Caption, Parent);
    button->setObjectName(Name);
    return button;
}

// Reads back the address that Carry stored; an entry without one gives null. The number is cast
// without any check or pointer adjustment, so T must be the type given to Carry. The callers here
// store and read TKCItem and go on from there with dynamic_cast.
template <class T> T* ItemOf(const QListWidgetItem* Entry)
{
    return Entry ? reinterpret_cast<T*>(Entry->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// Stores a bare address: the entry neither owns the item nor learns of its end. Code that deletes
// items must therefore remove their entries first.
void Carry(QListWidgetItem* Entry, const void* Item)
{
    Entry->setData(Qt::UserRole, QVariant::fromValue(quintptr(Item)));
}

// Keeps the names shown in Lists as the items carried by their entries are renamed anywhere
// below Root (a recording in its properties window, a unit in its own). Goes with the first
// list; forgets a root freed before it.
class TNamesFollower : public QObject {
public:
    // Lists must hold at least one list, since the first becomes the parent. The base class is
    // initialised before the members, so front() is read before the vector is moved away.
    TNamesFollower(TKCItem* Root, std::vector<QListWidget*> Lists)
        : QObject(Lists.front()), FRoot(Root), FLists(std::move(Lists))
    {
        TKObserverManager::Instance()->RegisterObserver(this, FRoot, Callback(),
                                                        cfAppearance | cfDestroying, true);
    }
    ~TNamesFollower() override
    {
        // Changed clears FRoot when the root is destroyed, so a freed root is never named here.
        // The manager is asked for separately and skipped if there is none.
        if (FRoot)
            if (TKObserverManager* m = TKObserverManager::AccessInstance(0))
                m->DeregisterObserver(this, FRoot, Callback());
    }
    TKCItem* Root() const { return FRoot; }

private:
    // Built afresh for both calls, so registering and deregistering name the same object and
    // method.
    TKObserverCallback Callback() { return {this, &TNamesFollower::Changed}; }
    void Changed(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags)
    {
        // News of destruction also arrives for items below the root. Those need nothing here; only
        // the root's own end clears FRoot.
        if (Flags & cfDestroying) {
            // The root's registrations go with it.
            if (Sender == Subject)
                FRoot = nullptr;
            return;
        }
        auto* renamed = dynamic_cast<TKCItem*>(Sender);
        if (!renamed || !(Flags & cfAppearance))
            return;
        // Entries are matched by address, not by name, so two items with equal names are kept
        // apart. An item shown in neither list changes nothing.
        for (QListWidget* list : FLists)
            for (int i = 0; i < list->count(); ++i)
                if (QListWidgetItem* entry = list->item(i); ItemOf<TKCItem>(entry) == renamed)
                    entry->setText(Q(renamed->GetName()));
    }

    // Null once the root has been destroyed. LoadDataTrees compares it with the present root to
    // tell whether this follower still serves.
    TKCItem* FRoot;
    std::vector<QListWidget*> FLists;
};

// The selected entries in list order.
std::vector<QListWidgetItem*> SelectedInOrder(QListWidget* List)
{
    // QListWidget::selectedItems promises no order, so the rows are walked from the top instead.
    std::vector<QListWidgetItem*> entries;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected())
            entries.push_back(List->item(i));
    return entries;
}

bool SameFolderText(const QString& A, const QString& B)
{
    // Only case is ignored. A trailing separator still counts, so "C:\Maps" and "c:\maps\" are
    // different folders here.
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// The copy dialog's view of the running application.
class TCopyDataHost : public IPDCopyDataHost {
public:
    explicit TCopyDataHost(const TPDOptionsLinks& Links) : FLinks(Links) {}
    uint8_t GetInstalledModules() override
    {
        // Without an application only the standard data counts as installed, the same fallback
        // that UpdateMapDataModules uses.
        return FLinks.AppControl ? FLinks.AppControl->GetInstalledModules() : pmStandardData;
    }
    bool HasGeoImageSheet(const std::string& FileName) override
    {
        // A missing manager or image root answers false, meaning the sheet is not known, rather
        // than failing.
        return FLinks.Manager && FLinks.Manager->GetGeoImages() &&
               FLinks.Manager->GetGeoImages()->FindByFileName(FileName, true);
    }
    std::string GetInstallFolder() override { return FLinks.InstallFolder; }
    TKCCompiledFileManager* GetCompiledFileManager() override { return FLinks.CompiledFiles; }

private:
    // A reference, not a copy: the links must outlive this object. CopyMapDataBtnClick keeps it on
    // the stack for the length of one dialog.
    const TPDOptionsLinks& FLinks;
};

struct TModuleInfo {
    // Ends in an open bracket, which UpdateMapDataModules closes with "INSTALLED)" or "NOT
    // INSTALLED)".
    const char* Caption;
    // The module's bit in the mask that GetInstalledModules answers.
    uint8_t Bit;
    const char* Description;
    // Goes into the question and the result message of RunModuleChange, which acts on rows 1 and 2
    // only.
    const char* Name;
};

// The position here is the row in MapDataModulesLB, and other code tests for it by number:
// RunModuleChange takes row 1 for the property data and row 2 for the additional data. A new or
// moved entry needs those tests changed as well.
const TModuleInfo Modules[] = {
    {"LINZ 1:50000 Topographic Vector Data (", pmStandardData,
     "Map data file: PADREL.CME (Size: 625MB)\nDistribution: Standard with Padrel\n"
     "Description: Hundreds of layers rendering New Zealand maps in incredible detail - "
     "includes roads, place/point names and 20m contours for the entire country.",
     ""},
    {"New Zealand Property Boundaries (", pmPropertyData,
     "Map data files: PDNIDCDB.CME/ PDSIDCDB.CME (Size: 230/150MB)\n"
     "Distribution: NZ Property Boundary CD.\n"
     "Description: Property boundaries for the entire New Zealand. Also includes road reserve "
     "and road centerline data (with road names), property address points and appellation "
     "detail for all properties.",
     "New Zealand Property Boundaries"},
    {"Additional Topographic Vector Data (", pmAdditionalData,
     "Map data files: PDADDITIONAL.CME (Size: 170MB)\n"
     "Distribution: Free, included on NZ Property Boundary CD.\n"
     "Description: The largest part of this module is the 100m contour lines (included as "
     "shaded polygons on the standard map data set) which allows the 100m contour lines to "
     "show with their own style. Also includes fences, scrub and scattered scrub coverage, "
     "height points, cliff edges and tree shelterbelts. Install this module if you are after "
     "any of these features - feel free to distribute this data file to other Padrel users",
     "Padrel Additional Layers"},
};

} // namespace

// ---- building

TAction* TPDOptionsForm::NewAction(const char* Name, const char* Caption)
{
    auto* action = new TAction(OptionsActionList);
    action->SetName(Name);
    action->SetCaption(Caption);
    return action;
}

QPushButton* TPDOptionsForm::ActionButton(QWidget* Parent, TAction* Action)
{
    auto* button = new QPushButton(Q(Action->Caption()), Parent);
    // Object names derive from the action's, so "DeleteGotoAction" gives a button called
    // "DeleteGotoActionBtn".
    button->setObjectName(Q(Action->Name()) + "Btn");
    connect(button, &QPushButton::clicked, this, [this, Action] {
        // An exception must not escape into Qt's event loop, so a failing action ends in an error
        // message. UpdateButtons runs either way, because the action may have changed the lists
        // before it failed.
        try {
            Action->Execute();
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
        UpdateButtons();
    });
    // The OnUpdate handlers set only the action's state, and this connection passes it on to the
    // button. With the button as context, the connection ends when the button goes.
    connect(Action, &QAction::changed, button,
            [button, Action] { button->setEnabled(Action->isEnabled()); });
    return button;
}

void TPDOptionsForm::BuildDataPages()
{
    BuildGotoAndSchemePages();
    BuildOrthoPhotoPage();
    BuildGPSPage();
    BuildMapDataPages();
}

void TPDOptionsForm::BuildGotoAndSchemePages()
{
    QWidget* page = AddPage(opGoto, "GotoPage", "Go To");
    auto* grid = new QGridLayout(page);
    // Several rows can be selected at once; DeleteGotoActionExecute tests each row for itself.
    GotoLB = List(page, "GotoLB", true);
    DeleteGotoAction = NewAction("DeleteGotoAction", "Delete");
    DeleteGotoAction->OnUpdate = [this](QObject*) {
        DeleteGotoAction->setEnabled(!GotoLB->selectedItems().isEmpty());
    };
    DeleteGotoAction->OnExecute = [this](QObject*) { DeleteGotoActionExecute(); };
    grid->addWidget(new QLabel("Saved Go To positions", page), 0, 0);
    grid->addWidget(AddHelpButton(page, "GotoHelpSB"), 0, 1, Qt::AlignRight);
    grid->addWidget(GotoLB, 1, 0);
    grid->addWidget(ActionButton(page, DeleteGotoAction), 1, 1, Qt::AlignTop);
    connect(GotoLB, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });

    page = AddPage(opColorSchemes, "ColorSchemesPage", "Color Schemes");
    grid = new QGridLayout(page);
    ColorSchemesLB = List(page, "ColorSchemesLB", true);
    DeleteSchemesAction = NewAction("DeleteSchemesAction", "Delete");
    DeleteSchemesAction->OnUpdate = [this](QObject*) {
        DeleteSchemesAction->setEnabled(!ColorSchemesLB->selectedItems().isEmpty());
    };
    DeleteSchemesAction->OnExecute = [this](QObject*) { DeleteSchemesActionExecute(); };
    grid->addWidget(new QLabel("Saved colour schemes", page), 0, 0);
    grid->addWidget(AddHelpButton(page, "ColorSchemeHelpSB"), 0, 1, Qt::AlignRight);
    grid->addWidget(ColorSchemesLB, 1, 0);
    grid->addWidget(ActionButton(page, DeleteSchemesAction), 1, 1, Qt::AlignTop);
    connect(ColorSchemesLB, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

void TPDOptionsForm::BuildOrthoPhotoPage()
{
    QWidget* page = AddPage(opOrthoPhotos, "OrthoPhotos", "OrthoPhotos");
    auto* grid = new QGridLayout(page);
    InstallOPhotosBtn = Button(page, "InstallOPhotosBtn", "Install OrthoPhotos");
    // This button has no action behind it, so the refresh that ActionButton would add is written
    // out here.
    connect(InstallOPhotosBtn, &QPushButton::clicked, this, [this] {
        InstallOPhotosBtnClick();
        UpdateButtons();
    });
    OPhotoKCTV = new TKCTreeView(page);
    OPhotoKCTV->setObjectName("OPhotoKCTV");
    // One item at a time: the Properties and Remove handlers look only at GetFirstSelected.
    OPhotoKCTV->AllowMultiSelect = false;
    OPhotoKCTV->AllowDragAndDrop = false;
    OPhotoKCTV->SetIndentBorderStyle(ibsSunken);
    OPhotoKCTV->OnSelectedChange = [this](QObject*) { UpdateButtons(); };
    OPhotoPropAction = NewAction("OPhotoPropAction", "Properties");
    OPhotoPropAction->OnUpdate = [this](QObject*) {
        OPhotoPropAction->setEnabled(dynamic_cast<TKGeoImage*>(OPhotoKCTV->GetFirstSelected()));
    };
    OPhotoPropAction->OnExecute = [this](QObject*) { OPhotoPropActionExecute(); };
    OPhotoRemoveAction = NewAction("OPhotoRemoveAction", "Remove");
    OPhotoRemoveAction->OnUpdate = [this](QObject*) {
        // Single images and folders can be removed, anything else in the tree cannot. With nothing
        // selected both casts give null and the action is disabled.
        TKCItem* first = OPhotoKCTV->GetFirstSelected();
        OPhotoRemoveAction->setEnabled(dynamic_cast<TKGeoImage*>(first) ||
                                       dynamic_cast<TKGeoImageFolder*>(first));
    };
    OPhotoRemoveAction->OnExecute = [this](QObject*) { OPhotoRemoveActionExecute(); };
    auto* side = new QVBoxLayout;
    side->addWidget(ActionButton(page, OPhotoPropAction));
    side->addWidget(ActionButton(page, OPhotoRemoveAction));
    side->addStretch(1);
    grid->addWidget(InstallOPhotosBtn, 0, 0, Qt::AlignLeft);
    grid->addWidget(AddHelpButton(page, "OPhotoHelpSB"), 0, 1, Qt::AlignRight);
    grid->addWidget(OPhotoKCTV, 1, 0);
    grid->addLayout(side, 1, 1);
    grid->setColumnStretch(0, 1);
}

void TPDOptionsForm::BuildGPSPage()
{
    QWidget* page = AddPage(opGPS, "GPS", "GPS");
    auto* grid = new QGridLayout(page);
    LBGPSUnits = List(page, "LBGPSUnits", false);
    GPSUnitLinesLB = List(page, "GPSUnitLinesLB", true);
    // An entry can be current without being selected, so both are asked. The row is tested first
    // because currentItem is null when the list has no current row.
    const auto unitSelected = [this] { return LBGPSUnits->currentRow() >= 0 &&
                                              LBGPSUnits->currentItem()->isSelected(); };
    AddGPSAction = NewAction("AddGPSAction", "Add");
    // There is no OnUpdate here, since adding a unit needs no selection.
    AddGPSAction->OnExecute = [this](QObject*) { AddGPSActionExecute(); };
    DeleteGPSAction = NewAction("DeleteGPSAction", "Delete");
    DeleteGPSAction->OnUpdate = [this, unitSelected](QObject*) {
        DeleteGPSAction->setEnabled(unitSelected());
    };
    DeleteGPSAction->OnExecute = [this](QObject*) { DeleteGPSActionExecute(); };
    GPSPropertiesAction = NewAction("GPSPropertiesAction", "Properties");
    GPSPropertiesAction->OnUpdate = [this, unitSelected](QObject*) {
        GPSPropertiesAction->setEnabled(unitSelected());
    };
    GPSPropertiesAction->OnExecute = [this](QObject*) { GPSPropertiesActionExecute(); };
    MakeGPSDefaultAction = NewAction("MakeGPSDefaultAction", "Make Default");
    MakeGPSDefaultAction->OnUpdate = [this, unitSelected](QObject*) {
        // Row 0 is the default already, so the action is offered only from row 1 down.
        MakeGPSDefaultAction->setEnabled(unitSelected() && LBGPSUnits->currentRow() > 0);
    };
    MakeGPSDefaultAction->OnExecute = [this](QObject*) { MakeGPSDefaultActionExecute(); };
    DeleteGPSLineAction = NewAction("DeleteGPSLineAction", "Delete");
    DeleteGPSLineAction->OnExecute = [this](QObject*) { DeleteGPSLineActionExecute(); };
    GPSLinePropertiesAction = NewAction("GPSLinePropertiesAction", "Properties");
    GPSLinePropertiesAction->OnExecute = [this](QObject*) { GPSLinePropertiesActionExecute(); };
    MakeGPSLineEditableAction = NewAction("MakeGPSLineEditableAction", "Make Editable");
    MakeGPSLineEditableAction->OnExecute = [this](QObject*) {
        MakeGPSLineEditableActionExecute();
    };
    // Each lambda copies its own a, so the three actions share one rule but each sets only its own
    // state.
    for (TAction* a : {DeleteGPSLineAction, GPSLinePropertiesAction, MakeGPSLineEditableAction})
        a->OnUpdate = [this, a](QObject*) {
            a->setEnabled(!GPSUnitLinesLB->selectedItems().isEmpty());
        };

    auto* units = new QVBoxLayout;
    for (TAction* a : {AddGPSAction, DeleteGPSAction, GPSPropertiesAction, MakeGPSDefaultAction})
        units->addWidget(ActionButton(page, a));
    units->addStretch(1);
    auto* lines = new QVBoxLayout;
    for (TAction* a : {DeleteGPSLineAction, GPSLinePropertiesAction, MakeGPSLineEditableAction})
        lines->addWidget(ActionButton(page, a));
    lines->addStretch(1);
    auto* note = new QLabel("The first GPS unit in the list will be used when the GPS button on "
                            "the  toolbar is clicked. Use the \"Make Default\" button to move a "
                            "GPS unit to the top of the list",
                            page);
    note->setWordWrap(true);
    grid->addWidget(new QLabel("GPS Units", page), 0, 0);
    grid->addWidget(LBGPSUnits, 1, 0);
    grid->addLayout(units, 1, 1);
    grid->addWidget(note, 2, 0, 1, 2);
    grid->addWidget(new QLabel("Selected GPS Unit Recordings", page), 3, 0);
    grid->addWidget(GPSUnitLinesLB, 4, 0);
    grid->addLayout(lines, 4, 1);
    grid->setColumnStretch(0, 1);
    // The recordings are refilled before the buttons are updated, so the recording actions are
    // judged by the new unit's list and not by the last one's.
    connect(LBGPSUnits, &QListWidget::itemSelectionChanged, this, [this] {
        RefreshGPSRecordings();
        UpdateButtons();
    });
    connect(GPSUnitLinesLB, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // The clicked entry is not passed on; GPSUnitLinesLBDblClick works from the selection, which
    // the click has just set.
    connect(GPSUnitLinesLB, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { GPSUnitLinesLBDblClick(); });
}

void TPDOptionsForm::BuildMapDataPages()
{
    QWidget* page = AddPage(opMapData, "MapData", "Map Data");
    auto* grid = new QGridLayout(page);
    CMELocationsLB = List(page, "CMELocationsLB", false);
    MapDataDirAddBtn = Button(page, "MapDataDirAddBtn", "Add");
    MapDataDirMoveUpBtn = Button(page, "MapDataDirMoveUpBtn", "Move Up");
    MapDataDirMoveDownBtn = Button(page, "MapDataDirMoveDownBtn", "Move Down");
    MapDataDirDeleteBtn = Button(page, "MapDataDirDeleteBtn", "Delete");
    connect(MapDataDirAddBtn, &QPushButton::clicked, this, [this] { MapDataDirAddBtnClick(); });
    connect(MapDataDirMoveUpBtn, &QPushButton::clicked, this,
            [this] { MapDataDirMoveUpBtnClick(); });
    connect(MapDataDirMoveDownBtn, &QPushButton::clicked, this,
            [this] { MapDataDirMoveDownBtnClick(); });
    connect(MapDataDirDeleteBtn, &QPushButton::clicked, this,
            [this] { MapDataDirDeleteBtnClick(); });
    connect(CMELocationsLB, &QListWidget::currentRowChanged, this,
            [this] { UpdateMapDataDirButtons(); });
    auto* dirButtons = new QVBoxLayout;
    for (QPushButton* b :
         {MapDataDirAddBtn, MapDataDirMoveUpBtn, MapDataDirMoveDownBtn, MapDataDirDeleteBtn})
        dirButtons->addWidget(b);
    dirButtons->addStretch(1);

    MapDataModulesLB = List(page, "MapDataModulesLB", false);
    MapDataModulesMemo = ReadOnlyMemo(page, "MapDataModulesMemo", {});
    MapDataModulesMemo->setMaximumHeight(90);
    MapDataModulesInstallBtn = Button(page, "MapDataModulesInstallBtn", "Install");
    MapDataModulesUninstallBtn = Button(page, "MapDataModulesUninstallBtn", "Uninstall");
    connect(MapDataModulesLB, &QListWidget::currentRowChanged, this,
            [this] { ShowMapDataModuleInfo(); });
    // RunModuleChange passes on what it catches, after its clean-up, so the exception is turned
    // into a message here, before it can reach Qt.
    const auto guarded = [this](bool Install) {
        try {
            RunModuleChange(Install);
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
    };
    connect(MapDataModulesInstallBtn, &QPushButton::clicked, this,
            [guarded] { guarded(true); });
    connect(MapDataModulesUninstallBtn, &QPushButton::clicked, this,
            [guarded] { guarded(false); });
    auto* moduleButtons = new QVBoxLayout;
    moduleButtons->addWidget(MapDataModulesInstallBtn);
    moduleButtons->addWidget(MapDataModulesUninstallBtn);
    moduleButtons->addStretch(1);

    auto* dirHead = new QHBoxLayout;
    dirHead->addWidget(new QLabel("Map Data Locations", page), 1);
    dirHead->addWidget(AddHelpButton(page, "CMELocationsHelpBtn"));
    auto* moduleHead = new QHBoxLayout;
    moduleHead->addWidget(new QLabel("Map Data Modules", page), 1);
    moduleHead->addWidget(AddHelpButton(page, "MapDataModulesHelpBtn"));
    grid->addLayout(dirHead, 0, 0);
    grid->addWidget(CMELocationsLB, 1, 0);
    grid->addLayout(dirButtons, 1, 1);
    grid->addLayout(moduleHead, 2, 0);
    grid->addWidget(MapDataModulesLB, 3, 0);
    grid->addLayout(moduleButtons, 3, 1, 2, 1);
    grid->addWidget(MapDataModulesMemo, 4, 0);

    page = AddPage(opOptimize, "Optimize Page", "Optimise PADREL && Copy Map Data");
    auto* rows = new QVBoxLayout(page);
    rows->addWidget(ReadOnlyMemo(
        page, "OptimizeMemo",
        "Ways to speed up PADREL, in order of importance:\n\n"
        "1. Copy the map data to your hard drive: first the standard map data, then the "
        "ortho-photos, the property boundaries and the additional map data (the button "
        "below).\n"
        "2. Choose colour schemes suited to your computer: fewer layers and no filled areas "
        "draw faster.\n"
        "3. On a computer with little memory, close other programs while you use PADREL.\n"
        "4. Run your display in more than 256 colours."));
    CopyMapDataBtn = Button(page, "CopyMapDataBtn", "Copy Map Data to Local Drive");
    connect(CopyMapDataBtn, &QPushButton::clicked, this, [this] { CopyMapDataBtnClick(); });
    rows->addWidget(CopyMapDataBtn, 0, Qt::AlignLeft);
}

// ---- loading and applying

void TPDOptionsForm::LoadDataLists()
{
    FillGotoList();
    // Folder edits that were not applied are gone, as every unapplied edit is.
    FMapDataLocationsChanged = false;
    // On any other page the folder list can wait, because MapDataPageShown fills it when the page
    // comes up.
    if (CurrentPage() == opMapData)
        FillMapDataLocations();
    FillSchemesList();
}

// Each page refills only its own list, so a deletion on one page keeps the pending folder
// edits of another.
void TPDOptionsForm::FillGotoList()
{
    // Stays empty without a manager or settings. The rows must keep the order of the stored
    // strings, because DeleteGotoActionExecute matches the two by index.
    GotoLB->clear();
    if (TPDSettings* settings = FLinks.Manager ? FLinks.Manager->GetSettings() : nullptr) {
        TStringList names;
        settings->ListGotoNames(names);
        for (int32_t i = 0; i < names.Count(); ++i)
            GotoLB->addItem(Q(names[i]));
    }
}

void TPDOptionsForm::FillSchemesList()
{
    QStringList schemes;
    ListSchemes(schemes);
    ColorSchemesLB->clear();
    ColorSchemesLB->addItems(schemes);
}

void TPDOptionsForm::LoadDataTrees()
{
    TPDManager* manager = FLinks.Manager;
    // The image tree is registered once and then follows its root, so later calls skip this block.
    // The GPS lists below are filled again at each call.
    if (!ImageTreeReady && manager && manager->GetGeoImages()) {
        TKGeoImages* images = manager->GetGeoImages();
        // Attached first, so the tree draws its item pictures and connecting lines.
        if (FLinks.Host)
            OPhotoKCTV->ConnectAppControl(*FLinks.Host);
        images->SetExpanded(true, false, true);
        OPhotoKCTV->RegisterRoot(images, true, false, false);
        OPhotoKCTV->SetUsePopupMenu(false);
        OPhotoKCTV->SetShowQuickbar(false);
        ImageTreeReady = true;
    }
    LBGPSUnits->clear();
    TKCItem* gpsRoot = manager ? manager->GetGPSUnits() : nullptr;
    TNamesFollower* follower = nullptr;
    // The follower is a child of this list, so that is where an earlier call left it. The class
    // has no Q_OBJECT macro, hence dynamic_cast rather than qobject_cast.
    for (QObject* child : LBGPSUnits->children())
        if (auto* f = dynamic_cast<TNamesFollower*>(child))
            follower = f;
    // A follower whose root was replaced or destroyed is of no more use. The exchange also sets
    // the pointer to null, so the next test makes a new one if there is a root.
    if (follower && follower->Root() != gpsRoot)
        delete std::exchange(follower, nullptr);
    if (gpsRoot && !follower)
        new TNamesFollower(gpsRoot, {LBGPSUnits, GPSUnitLinesLB});
    if (TKC* units = manager ? manager->GetGPSUnits() : nullptr)
        for (int32_t i = 0; i < units->GetCount(); ++i) {
            TKCItem* unit = units->GetItem(i);
            auto* entry = new QListWidgetItem(Q(unit->GetName()), LBGPSUnits);
            Carry(entry, unit);
        }
    // The units were just listed anew and none has been chosen yet, so no recordings may be left
    // showing.
    GPSUnitLinesLB->clear();
}

void TPDOptionsForm::ApplyMapDataLocations()
{
    // Moves and deletions stay in the list until this call. Without pending edits the search
    // folders are left alone, which also covers a list that was never filled.
    if (!FMapDataLocationsChanged || !FLinks.CompiledFiles)
        return;
    TStringList folders;
    for (int i = 0; i < CMELocationsLB->count(); ++i)
        folders.Add(CMELocationsLB->item(i)->text().toStdString());
    // The folders go over in row order, which is how Move Up and Move Down take effect.
    FLinks.CompiledFiles->SetSearchDirs(folders);
    FLinks.CompiledFiles->Refresh(false);
    // Cleared last, so if either call above raises, the edits still count as pending.
    FMapDataLocationsChanged = false;
}

void TPDOptionsForm::MapDataPageShown()
{
    UpdateMapDataModules();
    MapDataModulesLB->setCurrentRow(0);
    // UpdateMapDataModules may already have restored row 0. Setting it again then signals nothing,
    // so the description and buttons are refreshed outright.
    ShowMapDataModuleInfo();
    FillMapDataLocations();
}

// ---- Go To and Color Schemes

void TPDOptionsForm::DeleteGotoActionExecute()
{
    TPDSettings* settings = FLinks.Manager ? FLinks.Manager->GetSettings() : nullptr;
    if (!settings || !ConfirmYesNo("Are you sure you want to delete the selected Go To's?"))
        return;
    const TStringList* stored = settings->GetStrings(TPDSettings::piUserGotos);
    TStringList kept;
    // Rows and stored strings are matched by index. With A, B and C stored and row 1 selected, A
    // and C are kept. A stored string beyond the last row has no entry to be selected and is kept
    // too.
    for (int32_t i = 0; i < stored->Count(); ++i)
        if (i >= GotoLB->count() || !GotoLB->item(i)->isSelected())
            kept.Add((*stored)[i]);
    // The kept strings were gathered in a list of their own, so the stored one does not change
    // while the loop reads it.
    settings->SetStrings(TPDSettings::piUserGotos, kept);
    FillGotoList();
}

void TPDOptionsForm::ListSchemes(QStringList& Names)
{
    Names.clear();
    if (!FLinks.AppControl)
        return;
    std::string folder;
    FLinks.AppControl->GetSchemesFolder(folder);
    // QDir matches the pattern without regard to case, so "a.sch" is found as well. The names come
    // sorted, again ignoring case.
    const QFileInfoList files =
        QDir(Q(folder)).entryInfoList({"*.SCH"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files)
        Names << f.completeBaseName();
}

void TPDOptionsForm::DeleteSchemesActionExecute()
{
    if (!FLinks.AppControl ||
        !ConfirmYesNo("Are you sure you want to delete the selected Color Scheme's?"))
        return;
    std::string folder;
    FLinks.AppControl->GetSchemesFolder(folder);
    const QDir dir(Q(folder));
    // The file listed, whatever the case of its extension; one that cannot go is left.
    for (const QFileInfo& f : dir.entryInfoList({"*.SCH"}, QDir::Files))
        for (QListWidgetItem* entry : ColorSchemesLB->selectedItems())
            if (entry->text() == f.completeBaseName())
                QFile::remove(f.absoluteFilePath());
    // Reads the folder again, so a file that could not be removed reappears in the list.
    FillSchemesList();
}

// ---- OrthoPhotos

void TPDOptionsForm::InstallOPhotosBtnClick()
{
    TPDManager* manager = FLinks.Manager;
    if (!manager)
        return;
    // With nothing left to install the user gets an explanation, and the tree and ImagesChanged
    // stay as they are.
    if (manager->HasAllOrthoSheets()) {
        ShowInformation(
            "You already have all the orthophotos sheets installed. Use the Map Image Legend "
            "(Ctrl-E) to manage when the images should show up, and make sure PADREL have "
            "access to the orthophoto files (either from the CDs or from your hard drive).");
        return;
    }
    TKGeoImageFolder* north = nullptr;
    TKGeoImageFolder* south = nullptr;
    manager->GetOrthoPhotoFolders(north, south);
    const auto add = [manager](TKGeoImageFolder* Folder, const TStringList& Sheets) {
        for (int32_t i = 0; i < Sheets.Count(); ++i) {
            const std::string& file = Sheets[i];
            // Drops the first four and the last four characters: "abcdR12.tif" has 11, so three
            // are taken from position 4, giving "R12". A name of eight characters or fewer would
            // leave nothing and is used whole.
            const std::string name = file.size() > 8 ? file.substr(4, file.size() - 8) : file;
            manager->AddGeoImage(Folder, name, file);
        }
    };
    TStringList missing;
    manager->ListMissingNorthSheets(missing);
    add(north, missing);
    // The list is used a second time, which relies on this call replacing the northern sheets in
    // it; otherwise they would be added to the southern folder too.
    manager->ListMissingSouthSheets(missing);
    add(south, missing);
    manager->GetGeoImages()->SetExpanded(true, false, true);
    OPhotoKCTV->InvalidateRows();
    ImagesChanged = true;
}

void TPDOptionsForm::OPhotoPropActionExecute()
{
    // A selected folder gives null here, so only a single image gets as far as the form.
    auto* image = dynamic_cast<TKGeoImage*>(OPhotoKCTV->GetFirstSelected());
    TPDGIPropForm* form = FLinks.FormControler ? FLinks.FormControler->GetGIPropForm() : nullptr;
    if (!image || !form)
        return;
    // The form works on values loaded from the image, and they are written back only after OK.
    // Cancel leaves the image and ImagesChanged untouched.
    LoadGeoImagePropForm(form, image);
    if (form->exec() != QDialog::Accepted)
        return;
    StoreGeoImagePropForm(form, image);
    ImagesChanged = true;
}

void TPDOptionsForm::OPhotoRemoveActionExecute()
{
    TKCItem* item = OPhotoKCTV->GetFirstSelected();
    // The same test as the action's OnUpdate, repeated because this handler can also be called
    // directly.
    if (!dynamic_cast<TKGeoImage*>(item) && !dynamic_cast<TKGeoImageFolder*>(item))
        return;
    if (!ConfirmOK("Are you sure you want to remove from the orthophotos (this will not delete "
                   "the file but simply remove the reference to it - you can always put it "
                   "back later on with the Install button)?"))
        return;
    // Deleting the object is the removal. The tree's rows are invalidated straight after, since
    // they were worked out with the item still there.
    delete item;
    OPhotoKCTV->InvalidateRows();
    ImagesChanged = true;
}

// ---- GPS

void TPDOptionsForm::RefreshGPSRecordings()
{
    // Cleared before anything else, so having no unit, an unselected one or one that is no
    // container ends with an empty list.
    GPSUnitLinesLB->clear();
    QListWidgetItem* selected = LBGPSUnits->currentItem();
    auto* unit = selected && selected->isSelected() ? ItemOf<TKCItem>(selected) : nullptr;
    if (TKC* tracks = unit ? unit->AsContainer() : nullptr)
        for (int32_t i = 0; i < tracks->GetCount(); ++i) {
            TKCItem* track = tracks->GetItem(i);
            Carry(new QListWidgetItem(Q(track->GetName()), GPSUnitLinesLB), track);
        }
}

void TPDOptionsForm::AddGPSActionExecute()
{
    TKC* units = FLinks.Manager ? FLinks.Manager->GetGPSUnits() : nullptr;
    if (!units)
        return;
    TKCItem* unit = units->CreateChild(TPDGPSPoint::ClassInfo.ClassCode(), -1, true);
    if (!unit)
        return;
    auto* entry = new QListWidgetItem(Q(unit->GetName()), LBGPSUnits);
    Carry(entry, unit);
    // Making the new entry current selects it, and the selection handler then shows its recordings
    // and updates the buttons.
    LBGPSUnits->setCurrentItem(entry);
}

void TPDOptionsForm::DeleteGPSActionExecute()
{
    QListWidgetItem* entry = LBGPSUnits->currentItem();
    if (!entry)
        return;
    auto* unit = ItemOf<TKCItem>(entry);
    // The recordings list must not keep tracks of the unit about to go.
    GPSUnitLinesLB->clear();
    // The entry goes before the unit it points to. Its removal can change the selection and run
    // RefreshGPSRecordings, which must not meet the address of a freed unit.
    delete entry;
    delete unit;
    // Lists the recordings of whichever unit is selected now, or nothing if none is.
    RefreshGPSRecordings();
}

void TPDOptionsForm::GPSPropertiesActionExecute()
{
    QListWidgetItem* entry = LBGPSUnits->currentItem();
    // Having no current entry gives null all the way through, as does a unit of another class, so
    // one test covers both.
    auto* unit = dynamic_cast<TPDGPSPoint*>(ItemOf<TKCItem>(entry));
    if (!unit || !FLinks.FormControler)
        return;
    FLinks.FormControler->GetGPSPropertiesForm()->ShowGPSPoint(
        unit, TPDGPSPropertiesForm::pfProperties, true);
    // The name may have been edited in the window. TNamesFollower updates the entry as well
    // whenever the change is reported to it.
    entry->setText(Q(unit->GetName()));
}

void TPDOptionsForm::MakeGPSDefaultActionExecute()
{
    const int row = LBGPSUnits->currentRow();
    if (row <= 0)
        return;
    // takeItem hands the entry over to the caller and insertItem gives it back, so its stored
    // address survives the move. With A, B and C listed and row 2 current, the result is C, A, B.
    QListWidgetItem* entry = LBGPSUnits->takeItem(row);
    LBGPSUnits->insertItem(0, entry);
    LBGPSUnits->setCurrentItem(entry);
    // The GPS command takes the first unit of the root, so the unit moves there too.
    TKCItem* unit = ItemOf<TKCItem>(entry);
    if (TKC* units = FLinks.Manager ? FLinks.Manager->GetGPSUnits() : nullptr)
        if (units->IndexOf(unit) > 0)
            units->MoveChild(unit, 0);
}

// Asks nothing; the callers have the user's consent before they come here.
void TPDOptionsForm::DeleteSelectedRecordings()
{
    const std::vector<QListWidgetItem*> entries = SelectedInOrder(GPSUnitLinesLB);
    // The addresses are taken out first, because clearing the list destroys the entries that carry
    // them. The tracks are deleted only after that, so no entry ever points to a freed track.
    std::vector<TKCItem*> tracks;
    for (QListWidgetItem* e : entries)
        tracks.push_back(ItemOf<TKCItem>(e));
    GPSUnitLinesLB->clear();
    for (TKCItem* t : tracks)
        delete t;
    RefreshGPSRecordings();
}

void TPDOptionsForm::DeleteGPSLineActionExecute()
{
    // With nothing selected n is 0, and the handler ends without asking a question.
    const size_t n = SelectedInOrder(GPSUnitLinesLB).size();
    if (n && ConfirmYesNo("Are you sure you want to delete the " + std::to_string(n) +
                          " selected GPS recording(s)?"))
        DeleteSelectedRecordings();
}

void TPDOptionsForm::GPSLinePropertiesActionExecute()
{
    TMOSelObjContainers* selection = FLinks.AppControl ? FLinks.AppControl->Selection.get()
                                                       : nullptr;
    if (!selection)
        return;
    TKCItemList tracks;
    for (QListWidgetItem* e : SelectedInOrder(GPSUnitLinesLB))
        tracks.push_back(ItemOf<TKCItem>(e));
    // The selection shows the tracks in the user-object window; the preferences are modal, so
    // that window takes input only as a modal window over them, until the user closes it. It
    // is modal before the selection shows it: shown, hidden and shown again at once, it can be
    // lost by a window manager still taking the first show, leaving the preferences blocked by
    // a window nobody sees.
    TPDFormControler* forms = FLinks.FormControler;
    QWidget* properties = forms ? forms->GetUserObjPropForm() : nullptr;
    // Puts the window back to ordinary use once it is hidden. While it is still visible its
    // modality is left alone.
    const auto ordinaryIfHidden = [properties] {
        if (properties && !properties->isVisible())
            properties->setWindowModality(Qt::NonModal);
    };
    // Qt applies a change of modality when a window is next shown, so this helps only a hidden
    // one. A window already on screen goes to ShowModalUntilHidden as it is.
    if (properties && !properties->isVisible())
        properties->setWindowModality(Qt::ApplicationModal);
    try {
        selection->Select(tracks, false);
    } catch (...) {
        // A failed selection must not leave the window modal for its next, unrelated showing. The
        // exception then goes on to the button's handler, which reports it.
        ordinaryIfHidden();
        throw;
    }
    // Selecting does not have to bring up the window. If it is not visible there is nothing to
    // wait for.
    if (properties && properties->isVisible())
        ShowModalUntilHidden(properties);
    ordinaryIfHidden();
}

void TPDOptionsForm::MakeGPSLineEditableActionExecute()
{
    TPDManager* manager = FLinks.Manager;
    if (!manager || SelectedInOrder(GPSUnitLinesLB).empty())
        return;
    const TModalResult answer = ConfirmYesNoCancel(
        "A new copy of each selected recording will be created as a user object (editable "
        "line). Do you want to remove the original recording(s) from the GPS list after the "
        "copies are created?");
    if (answer == mrCancel)
        return;
    // The entries whose line is complete. They are noted for either answer, but used only when the
    // originals are to go.
    std::set<QListWidgetItem*> copied;
    // Counts each line created, including those whose recording has to stay, so it can exceed the
    // number of recordings removed.
    int32_t made = 0;
    // Why the lines' document cannot be saved: then the copies go with the program, and the
    // recordings stay.
    std::string notKept;
    for (QListWidgetItem* e : SelectedInOrder(GPSUnitLinesLB)) {
        auto* track = dynamic_cast<TKMO*>(ItemOf<TKCItem>(e));
        // An entry that is no map object, or for which no line can be made, is passed over without
        // ending the loop.
        TPDPolyMapObj* line = track ? manager->AddLine(2) : nullptr;
        if (!line)
            continue;
        line->SetName(track->GetName());
        line->CopyStyleFrom(track, false);
        line->SetMapDataFromPart(track->GetMapData(), 1, 0);
        // The increment stands first, so lines are counted whatever the answer was. The document
        // is asked once, through the first line: three recordings give a count of 3 and one
        // question. If the recordings stay anyway, it is not asked at all.
        if (made++ == 0 && answer == mrYes)
            notKept = LineDocumentRefusal(line);
        // A track goes only once its copy holds its points and its comments, and will be kept.
        auto* own = dynamic_cast<TPDPolyMapObj*>(track);
        // Done before the test and for both answers, because a copy has its own comments even when
        // the original recording stays.
        const bool comments = CarryComments(own, line);
        if (HoldsPoints(line) && comments && notKept.empty()) {
            copied.insert(e);
            if (answer == mrYes && FLinks.AppControl) {
                // Should the close not write the line, the track comes back.
                FLinks.AppControl->RemoveRecordingWhenLineSaved(track, line);
                // The track's own file goes with the track; its removal is written at the
                // close, and a killed program brings the track back, still naming that file.
                if (own)
                    FLinks.AppControl->RemoveCommentsWhenSaved(own->GetCommentsID());
            }
        }
    }
    if (answer == mrYes) {
        // Only the tracks that now have their copy go.
        for (QListWidgetItem* e : SelectedInOrder(GPSUnitLinesLB))
            e->setSelected(copied.count(e) > 0);
        DeleteSelectedRecordings();
    }
    std::string text = std::to_string(made) + " new line(s) created from GPS recordings.";
    if (!notKept.empty())
        text += "\n\nThe recordings stay in the GPS list: the new lines cannot be kept. " + notKept;
    ShowInformation(text);
}

// Finds the document by the line's root and answers why it cannot be saved. An empty text means no
// refusal is known, which also covers a missing file manager or a root without a document.
std::string TPDOptionsForm::LineDocumentRefusal(TPDPolyMapObj* Line)
{
    TKCFileIOManager* files = FLinks.AppControl ? FLinks.AppControl->GetFileIOManager() : nullptr;
    TKCFileIOManItem* document = files && Line ? files->FindItem(Line->GetRoot()) : nullptr;
    return document ? document->SaveRefusal() : std::string();
}

bool TPDOptionsForm::CarryComments(TPDPolyMapObj* Track, TPDPolyMapObj* Line)
{
    // A negative number means the track has no comments. True stands for nothing lost, not for
    // something copied; false makes the caller keep the recording.
    if (!Track || Track->GetCommentsID() < 0)
        return true;
    // The copy never names the track's file: whatever is saved or lost after, an edit of one
    // leaves the other.
    TPDAppControl* ac = FLinks.AppControl;
    // The track has comments, but without the application their file cannot be located, so they do
    // not count as carried.
    if (!ac)
        return false;
    std::string from;
    ac->GetCommentsFileName(Track->GetCommentsID(), from);
    std::error_code ec;
    // The form with an error code does not throw. A comments file that is missing or cannot be
    // examined is treated as nothing to carry.
    if (!std::filesystem::is_regular_file(from, ec))
        return true;
    int32_t number = -1;
    std::string to;
    ac->NewCommentsFile(number, to);
    if (const std::string error = CopyFileSafely(from, to); !error.empty()) {
        ShowError("The comments of \"" + Track->GetName() + "\" could not be copied to \"" + to +
                  "\" for its editable line: " + error + ". The recording keeps them.");
        return false;
    }
    // The number is set only after the copy succeeded, so a line never refers to a comments file
    // that was not written.
    Line->SetCommentsID(number);
    return true;
}

void TPDOptionsForm::GPSUnitLinesLBDblClick()
{
    const std::vector<QListWidgetItem*> entries = SelectedInOrder(GPSUnitLinesLB);
    // When several recordings are selected, the topmost one is used.
    auto* track = entries.empty() ? nullptr : dynamic_cast<TKMO*>(ItemOf<TKCItem>(entries[0]));
    TPDAppControl* ac = FLinks.AppControl;
    if (!track || !ac)
        return;
    const TKMapRect extent = track->GetExtent(false);
    // A track without points has an empty extent and so no centre to move the map to.
    if (!IsEmptyMapRect(extent) && ac->MainMap)
        ac->MainMap->CenterOn(MapRectCenter(extent));
    TMOSelObjContainers* selection = ac->Selection.get();
    // An empty selection stays empty, and one holding just this track is left as it is. If it
    // holds another object, or this track among others, the track is selected instead.
    if (selection && selection->GetCount() > 0 &&
        !(selection->GetCount() == 1 && selection->FindContainer(track)))
        selection->Select(track, false);
}

// ---- Map Data

void TPDOptionsForm::FillMapDataLocations()
{
    CMELocationsLB->clear();
    if (FLinks.CompiledFiles) {
        TStringList folders;
        FLinks.CompiledFiles->GetSearchDirs(folders);
        for (int32_t i = 0; i < folders.Count(); ++i)
            CMELocationsLB->addItem(Q(folders[i]));
    }
    if (CMELocationsLB->count())
        CMELocationsLB->setCurrentRow(0);
    // The list now equals what the file manager holds, so nothing is pending.
    FMapDataLocationsChanged = false;
    // An empty list sets no row and so sends no signal; the buttons are brought up to date here in
    // each case.
    UpdateMapDataDirButtons();
}

void TPDOptionsForm::UpdateMapDataDirButtons()
{
    const int a = CMELocationsLB->currentRow();
    const int count = CMELocationsLB->count();
    MapDataDirMoveUpBtn->setEnabled(a > 0);
    // Without a current row a is -1, and both moves are off. A single folder gives row 0 of 1 and
    // has nowhere to move either.
    MapDataDirMoveDownBtn->setEnabled(a >= 0 && a < count - 1);
    bool deletable = a >= 0;
    if (deletable) {
        const QString entry = CMELocationsLB->item(a)->text();
        // The install folder and its CME folder have to stay in the list. "CME" is added straight
        // to the text, so the folder must end in a separator: "C:\App\" gives "C:\App\CME\".
        const QString install = Q(FLinks.InstallFolder);
        // Both separators: the folder may have been stored by either platform.
        deletable = !SameFolderText(entry, install) &&
                    !SameFolderText(entry, install + "CME\\") &&
                    !SameFolderText(entry, install + "CME/");
    }
    MapDataDirDeleteBtn->setEnabled(deletable);
}

void TPDOptionsForm::MapDataDirAddBtnClick()
{
    if (!FLinks.OpenMapDataFile || !FLinks.CompiledFiles)
        return;
    QListWidgetItem* selected = CMELocationsLB->currentItem();
    std::string file;
    // The choice starts from the selected folder, or from an empty text if there is none. An
    // answer of false ends the handler with nothing added.
    if (!FLinks.OpenMapDataFile(selected ? selected->text().toStdString() : std::string(), file))
        return;
    // The folder keeps its case: a case-sensitive file system finds nothing upper-cased.
    QString folder = QFileInfo(Q(file)).absolutePath();
    // The entry ends in a slash, as the comparison with the install folder expects. A root folder
    // such as "/" already has one and gets no second.
    if (!folder.endsWith('/'))
        folder += '/';
    // An added folder goes to the file manager at once, unlike moves and deletions, which wait for
    // ApplyMapDataLocations.
    FLinks.CompiledFiles->AddSearchDir(folder.toStdString());
    FillMapDataLocations();
}

void TPDOptionsForm::MapDataDirMoveUpBtnClick()
{
    const int a = CMELocationsLB->currentRow();
    if (a <= 0)
        return;
    // With A, B, C and row 2 current, C is taken out and put in at 1, giving A, C, B.
    CMELocationsLB->insertItem(a - 1, CMELocationsLB->takeItem(a));
    CMELocationsLB->setCurrentRow(a - 1);
    FMapDataLocationsChanged = true;
    GenSettingsChange();
    // Called outright, because setCurrentRow signals nothing when taking the entry out has already
    // made that row current.
    UpdateMapDataDirButtons();
}

void TPDOptionsForm::MapDataDirMoveDownBtnClick()
{
    const int a = CMELocationsLB->currentRow();
    if (a < 0 || a >= CMELocationsLB->count() - 1)
        return;
    // The entry is out of the list before the new index is used. With A, B, C and row 0, B and C
    // remain and A goes in at 1, giving B, A, C.
    CMELocationsLB->insertItem(a + 1, CMELocationsLB->takeItem(a));
    CMELocationsLB->setCurrentRow(a + 1);
    FMapDataLocationsChanged = true;
    GenSettingsChange();
    UpdateMapDataDirButtons();
}

void TPDOptionsForm::MapDataDirDeleteBtnClick()
{
    // The rule on what may be deleted stands only in UpdateMapDataDirButtons. The button is
    // brought up to date and its state then serves as the test, so a direct call obeys the same
    // rule as a click.
    UpdateMapDataDirButtons();
    if (!MapDataDirDeleteBtn->isEnabled())
        return;
    // takeItem leaves the entry to the caller, so it has to be deleted here.
    delete CMELocationsLB->takeItem(CMELocationsLB->currentRow());
    FMapDataLocationsChanged = true;
    GenSettingsChange();
    UpdateMapDataDirButtons();
}

void TPDOptionsForm::UpdateMapDataModules()
{
    const uint8_t installed = FLinks.AppControl ? FLinks.AppControl->GetInstalledModules()
                                                : pmStandardData;
    // Clearing the list loses the current row, so it is remembered and set again. It is -1 if no
    // row was current, and then none is set.
    const int row = MapDataModulesLB->currentRow();
    MapDataModulesLB->clear();
    for (const TModuleInfo& m : Modules)
        MapDataModulesLB->addItem(QString(m.Caption) + (installed & m.Bit ? "" : "NOT ") +
                                  "INSTALLED)");
    if (row >= 0)
        MapDataModulesLB->setCurrentRow(row);
}

void TPDOptionsForm::ShowMapDataModuleInfo()
{
    const int index = MapDataModulesLB->currentRow();
    // Rows 1 and 2 show their own text. Row 0 and the -1 of a list without a current row both fall
    // back to the first entry.
    MapDataModulesMemo->setPlainText(Modules[index == 1 || index == 2 ? index : 0].Description);
    const QListWidgetItem* entry = MapDataModulesLB->currentItem();
    // The state is read from the row's text, so the words "NOT INSTALLED" written by
    // UpdateMapDataModules are part of the logic and must not change alone.
    MapDataModulesInstallBtn->setEnabled(index >= 1 && entry &&
                                         entry->text().contains("NOT INSTALLED"));
    // For rows 1 and 2 exactly one of the two buttons is on. Row 0, the standard data, can be
    // neither installed nor removed here.
    MapDataModulesUninstallBtn->setEnabled(index >= 1 && !MapDataModulesInstallBtn->isEnabled());
}

void TPDOptionsForm::MapDataModulesInstallBtnClick() { RunModuleChange(true); }

void TPDOptionsForm::MapDataModulesUninstallBtnClick() { RunModuleChange(false); }

void TPDOptionsForm::RunModuleChange(bool Install)
{
    const int index = MapDataModulesLB->currentRow();
    TPDAppControl* ac = FLinks.AppControl;
    // Only rows 1 and 2 can be changed; this also turns away row 0 and a list without a current
    // row.
    if ((index != 1 && index != 2) || !ac)
        return;
    const std::string name = Modules[index].Name;
    if (!ConfirmYesNo(Install ? "Install Map Data Module" : "Uninstall Map Data Module",
                      std::string(Install ? "Are you sure you want to install "
                                          : "Are you sure you want to uninstall ") +
                          name + "?"))
        return;
    // Qt keeps override cursors on a stack, so this one must be taken off exactly once. finish
    // does that on both the normal and the failing way out.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Paints the dialog now, because the work below keeps the event loop from doing so and the
    // closed question could leave a gap.
    repaint();
    // The number of map layers added or removed. It stays 0 if the change raises, and finish then
    // reports "not installed" or "not uninstalled".
    int32_t n = 0;
    std::string saveError;
    const auto finish = [&] {
        QApplication::restoreOverrideCursor();
        UpdateMapDataModules();
        ShowMapDataModuleInfo();
        std::string text = name + " module " + (n < 1 ? "not " : "");
        if (Install) {
            text += "installed (" + std::to_string(n) +
                    " new map layers added).\nPlease refer to the Optimize page if you want to "
                    "copy the data to a local drive (to speed up map drawing).";
            if (index == 1)
                text += "\nConsider using the schemes set up for use with " + name +
                        ". Schemes can be loaded using the Load Map Color Schemes toolbar "
                        "button.";
        } else {
            text += "uninstalled (" + std::to_string(n) + " map layers removed).";
        }
        ShowInformation(text);
    };
    try {
        // The current colours are saved to this file, the module is changed, and the file is
        // loaded again, so the colours are applied to the changed set of layers.
        const std::string scheme = ac->GetDataFolder() + DefaultSchemeFile;
        // The same guard as the close: without the whole layer tree the scheme written here
        // would hold next to none of the user's colours, over the file that holds them all.
        const bool saved = ac->Legend && ac->IsDefaultSchemeSavable();
        if (saved)
            ac->Legend->SaveToFile(scheme, PDAppFileCode, saveError);
        if (index == 1)
            n = Install ? ac->InstallPropertyData() : ac->UninstallPropertyData();
        else
            n = Install ? ac->InstallAdditionalData() : ac->UninstallAdditionalData();
        // Reading back after a failed or skipped save would bring an older scheme over the
        // colours set since.
        if (n > 0 && saved && saveError.empty()) {
            // Kept apart from saveError, which is known to be empty here, and copied over on
            // failure, so the end of the method has one text to show for either step.
            std::string loadError;
            ac->Legend->LoadFromFile(scheme, PDAppFileCode, loadError);
            if (!loadError.empty())
                saveError = loadError;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // Shown after the result, because a scheme that failed to save or load does not undo the
    // change to the module.
    if (!saveError.empty())
        ShowError(saveError);
}

void TPDOptionsForm::CopyMapDataBtnClick()
{
    // Declared before the form that uses it. Locals are destroyed in reverse order, so the host is
    // still there while the form goes.
    TCopyDataHost host(FLinks);
    auto form = std::make_unique<TPDCopyDataForm>(host, this);
    form->exec();
}
