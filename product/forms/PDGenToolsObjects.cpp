// The General Tools window's item pages: the user's icons and map objects, the diary and the
// route planner, and how their trees follow and set the map selection.

#include "product/forms/PDGenToolsForm.h"

#include "appframework/control/KActionControler.h"
#include "databrowser/editor/KCEditor.h"
#include "databrowser/treeview/KCTreeView.h"
#include "itemframework/records/StorableText.h"
#include "mapengine/objects/KAdjustableMO.h"
#include "mapengine/objects/KDescribedMO.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/QtText.h"
#include "platform/widgets/MessageDialogs.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDUserMapObjs.h"
#include "product/forms/PDFolderPropertiesDialog.h"
#include "product/forms/PDGenToolsForm_p.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolBar>

using namespace gentools;

namespace {

// The width serves twice: as the tree's own width when it is created and as the first share of the
// diary page's horizontal splitter.
constexpr int32_t DiaryTreeWidth = 185;
constexpr int32_t PaneMinWidth = 80;
constexpr int32_t DiaryEditorHeight = 100;
constexpr int32_t MemoMinHeight = 40;

// The toolbar shows these in this order. A "-" becomes a separator, and each other name must be
// found in the command set, or building the route page throws.
const char* const RouteCommands[] = {"ROUTECONFIG", "ROUTETOCLIPBOARD", "-", "ROUTECLEAR", "-",
                                     "ROUTEADD"};

// Accepts a null tree, so a handler may ask before its page is built and gets null, the same
// answer as for an empty selection.
TKCItem* FirstSelected(TKCTreeView* Tree)
{
    return Tree ? Tree->GetFirstSelected() : nullptr;
}

} // namespace

// Page 3, user objects.

void TPDGenToolsForm::InitUserObjectsPage()
{
    QWidget* page = PageWidget(gtpUserObjects);
    TKC* icons = Need(FLinks.IconPoints, "icon points");
    TKC* objects = Need(FLinks.UserMapObjs, "user map objects");
    // A page built before the window was first shown finds the notebook not laid out yet (at
    // Qt's first size of a child, about 100 pixels): it is laid out to the window's size first.
    if (layout())
        layout()->activate();
    // Three pixels come off before the halving and the division drops a remainder: a notebook 403
    // wide gives panes of 200, one 400 wide gives 198.
    const int32_t half = (Notebook->width() - 3) / 2;

    QFrame* client = CreatePanel(page, false, 0, 0);
    FillWith(page, client);
    QFrame* left = CreatePanel(nullptr, false, half, 0);
    TKCTreeView* iconTree = CreatePageTreeView(left, icons, 0);
    iconTree->setObjectName("IconTree");
    left->layout()->addWidget(iconTree);
    QFrame* iconRow = CreatePanel(left, false, 0, ButtonRowHeight);
    left->layout()->addWidget(iconRow);
    QPushButton* iconProps = CreatePanelButton(iconRow, "Properties");
    iconProps->setObjectName("IconPropsBtn");
    iconProps->setEnabled(false);

    QFrame* right = CreatePanel(nullptr, false, half, 0);
    TKCTreeView* objectTree = CreatePageTreeView(right, objects, 0);
    objectTree->setObjectName("UMOTree");
    right->layout()->addWidget(objectTree);
    QFrame* objectRow = CreatePanel(right, false, 0, ButtonRowHeight);
    right->layout()->addWidget(objectRow);
    // "Properties" the left half of the row, "Comments" the rest.
    delete objectRow->layout();
    // A Qt widget holds one layout at a time, so this one takes effect only because the panel's
    // own layout was deleted first.
    new QHBoxLayout(objectRow);
    objectRow->layout()->setSpacing(1);
    QPushButton* objectProps = CreatePanelButton(objectRow, "Properties");
    objectProps->setObjectName("UMOPropsBtn");
    objectProps->setEnabled(false);
    QPushButton* comments = CreatePanelButton(objectRow, "Comments");
    comments->setObjectName("UMOCommentsBtn");
    comments->setEnabled(false);
    FillWith(client, CreateSplitter(client, Qt::Horizontal, left, right, half, PaneMinWidth));
    // The pane keeps room for the longest caption "Comments" takes, so that a selected line
    // shows "Attach Comments..." whole; the icon pane gives way where the window is narrow.
    comments->setText("Attach Comments...");
    // Has to be measured while the long caption is set, since a size hint follows the current
    // text. With hints of 80 and 120 and the spacing of 1, the row needs 201 pixels, which then
    // replaces the general minimum of 80.
    const int32_t rowWidth = objectProps->sizeHint().width() + objectRow->layout()->spacing() +
                             comments->sizeHint().width();
    comments->setText("Comments");
    right->setMinimumWidth(std::max(PaneMinWidth, rowWidth));

    // The handlers work through the members, not the locals, so the assignments at the end of this
    // method must have run before a selection changes or a button is clicked.
    iconTree->OnSelectedChange = [this](QObject*) { IconTreeSelectedChange(); };
    objectTree->OnSelectedChange = [this](QObject*) { UMOTreeSelectedChange(); };
    iconTree->OnDblClick = [this](QObject*) { ObjectDblClick(IconTree, dcIcon); };
    objectTree->OnDblClick = [this](QObject*) { ObjectDblClick(UMOTree, dcUserObject); };
    connect(iconProps, &QPushButton::clicked, this, [this] { IconPropsBtnClick(); });
    connect(objectProps, &QPushButton::clicked, this, [this] { UMOPropsBtnClick(); });
    connect(comments, &QPushButton::clicked, this, [this] { UMOCommentsBtnClick(); });
    IconTree = iconTree;
    UMOTree = objectTree;
    IconPropsBtn = iconProps;
    UMOPropsBtn = objectProps;
    UMOCommentsBtn = comments;
}

void TPDGenToolsForm::IconTreeSelectedChange()
{
    // The root item stands for the whole collection and has no properties to show, so selecting it
    // leaves the button off, as does an empty selection.
    TKCItem* first = FirstSelected(IconTree);
    IconPropsBtn->setEnabled(first && first != FLinks.IconPoints);
}

void TPDGenToolsForm::UMOTreeSelectedChange()
{
    // The two buttons follow different rules. "Properties" looks at the first selected item only,
    // while comments need exactly one selected item and that item must be a line or shape. A
    // negative comments number means nothing is attached yet, so 0 already gives "Edit
    // Comments...".
    const TKCItemList& selection = UMOTree->GetSelection();
    UMOPropsBtn->setEnabled(!selection.empty() && selection.front() != FLinks.UserMapObjs);
    auto* line = selection.size() == 1 ? dynamic_cast<TPDPolyMapObj*>(selection.front())
                                       : nullptr;
    UMOCommentsBtn->setEnabled(line != nullptr);
    if (!line)
        UMOCommentsBtn->setText("Comments");
    else
        UMOCommentsBtn->setText(line->GetCommentsID() < 0 ? "Attach Comments..."
                                                          : "Edit Comments...");
}

// Recomputes the caption when a line's comments number has changed but the selection has not. The
// page test is needed because the handler uses the tree and buttons without checking them.
void TPDGenToolsForm::RefreshCommentsButton()
{
    if (IsPageReady(gtpUserObjects))
        UMOTreeSelectedChange();
}

void TPDGenToolsForm::IconPropsBtnClick()
{
    // Icons and their folders share one class here, and missing map data is what marks a folder.
    // Everything else, an empty selection included, goes to the map selection.
    auto* icon = dynamic_cast<TKMOIconPoint*>(FirstSelected(IconTree));
    if (icon && !icon->GetMapData())
        RunFolderDialog(icon);
    else
        SelectionToMap(IconTree);
}

void TPDGenToolsForm::UMOPropsBtnClick()
{
    // Unlike icon folders, user object folders have a class of their own, so the cast alone
    // decides.
    auto* folder = dynamic_cast<TPDUserMapObjsFolder*>(FirstSelected(UMOTree));
    if (folder)
        RunFolderDialog(folder);
    else
        SelectionToMap(UMOTree);
}

void TPDGenToolsForm::UMOCommentsBtnClick()
{
    // Applies the same test as the button's enabling, on the selection as it is at the click. The
    // editor is an optional link; without it the click does nothing.
    const TKCItemList& selection = UMOTree->GetSelection();
    auto* line = selection.size() == 1 ? dynamic_cast<TPDPolyMapObj*>(selection.front())
                                       : nullptr;
    if (line && FLinks.EditComments)
        FLinks.EditComments(line);
}

void TPDGenToolsForm::RunFolderDialog(TKMO* Folder)
{
    // Made at first use and then kept, so title, name and tick must be filled in afresh for each
    // folder. The window is also its Qt parent, but the owning member is destroyed before Qt
    // deletes the children, so the dialog is freed once.
    if (!FFolderDialog)
        FFolderDialog = std::make_unique<TPDFolderPropertiesDialog>(this);
    TPDFolderPropertiesDialog& dialog = *FFolderDialog;
    dialog.setWindowTitle(ToQString(Folder->GetName()));
    dialog.NameEdit->setText(ToQString(Folder->GetName()));
    dialog.ShowSubItemsCB->setChecked(Folder->GetShowSubitems());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string Name = FromQString(dialog.NameEdit->text());
    // An empty message means the name can be stored. The check comes before both setters, so a
    // refused name leaves the folder's tick unchanged too.
    if (const std::string Why = UnstorableTextMessage("Name", Name); !Why.empty()) {
        ShowError(Why);
        return;
    }
    Folder->SetShowSubitems(dialog.ShowSubItemsCB->isChecked());
    Folder->SetName(Name);
}

// Hands over the tree's whole selection, not just its first item.
void TPDGenToolsForm::SelectionToMap(TKCTreeView* Tree)
{
    if (FLinks.Selection && Tree)
        FLinks.Selection->Select(Tree->GetSelection(), false);
}

void TPDGenToolsForm::ObjectDblClick(TKCTreeView* Tree, TDblClickRule Rule)
{
    // Folders carry no map data and stop here. Past this point the work has two independent
    // halves: centring the map, then selecting, and each is skipped if its link is not set.
    auto* object = dynamic_cast<TKMO*>(FirstSelected(Tree));
    if (!object || !object->GetMapData())
        return;
    if (Rule == dcIcon && !dynamic_cast<TKMOIconPoint*>(object))
        return;
    const TKMapRect extent = object->GetExtent(false);
    // An object with an empty extent has no place to centre on. An icon in that state is not
    // selected either, whereas a user object or route still goes on to the selection step.
    const bool placed = !IsEmptyMapRect(extent);
    if (placed && FLinks.MainMap)
        FLinks.MainMap->CenterOn(MapRectCenter(extent));
    if (!FLinks.Selection || (Rule == dcIcon && !placed))
        return;
    TMOSelObjContainers& selection = *FLinks.Selection;
    // The container is read only when the count is 1. For an icon or user object, nothing selected
    // means the double click merely centres; the object alone selected means no change; another
    // object selected, or several, means Select is called.
    const bool onlyThis = selection.GetCount() == 1 &&
                          selection.GetContainer(0)->GetMapObject() == object;
    // Icons and user objects join a selection under way; a route is always selected.
    if (Rule == dcRoute || (selection.GetCount() > 0 && !onlyThis))
        selection.Select(object, false);
}

// Carries a selection the other way, from the map to the trees. The object's class picks the tree,
// and a null object matches neither cast. A tree whose page is not built yet is skipped.
void TPDGenToolsForm::FollowSelection(TKMO* Object)
{
    if (dynamic_cast<TKMOIconPoint*>(Object)) {
        if (IconTree)
            IconTree->SelectItem(Object, true, false);
    } else if (dynamic_cast<TKAdjustableMO*>(Object)) {
        // Adjustable objects can also live under roots this tree does not show, so only one found
        // under its roots is selected.
        if (UMOTree && UMOTree->FindRootOf(Object))
            UMOTree->SelectItem(Object, true, false);
    }
}

// Page 4, diary.

void TPDGenToolsForm::InitDiaryPage()
{
    QWidget* page = PageWidget(gtpDiary);
    QFrame* client = CreatePanel(page, false, 0, 0);
    FillWith(page, client);
    // Tree, editor and memo panel get no parent here; each is placed when it is handed to a
    // splitter below.
    TKCTreeView* tree = CreatePageTreeView(nullptr, Need(FLinks.Diary, "diary"), DiaryTreeWidth);
    tree->setObjectName("DiaryTree");
    QFrame* right = CreatePanel(nullptr, false, 0, 0);
    auto* editor = new TKCEditor();
    editor->setObjectName("DiaryEditor");
    editor->ConnectAppControl(*Need(FLinks.Host, "shared canvas"));
    editor->SetUsePopupMenu(false);
    QFrame* memoPanel = CreatePanel(nullptr, true, 0, 0);
    auto* memo = new QTextEdit();
    memo->setObjectName("DiaryMemo");
    memo->setFrameShape(QFrame::NoFrame);
    FillWith(memoPanel, memo);
    FillWith(right, CreateSplitter(right, Qt::Vertical, editor, memoPanel, DiaryEditorHeight,
                                   MemoMinHeight));
    FillWith(client,
             CreateSplitter(client, Qt::Horizontal, tree, right, DiaryTreeWidth, PaneMinWidth));
    // The memo sits under the editor in the vertical splitter and works as its companion, so the
    // tree handler has to feed only the editor.
    editor->SetCompanionMemo(memo);
    // Reads both members when it fires, so they must be set before the first selection change.
    tree->OnSelectedChange = [this](QObject*) {
        DiaryEditor->SetItems(DiaryTree->GetSelection(), DiaryTree, true);
    };
    DiaryTree = tree;
    DiaryEditor = editor;
    DiaryMemo = memo;
}

// Page 6, route planner.

void TPDGenToolsForm::InitRoutePlannerPage()
{
    QWidget* page = PageWidget(gtpRoutePlanner);
    TKC* routes = Need(FLinks.Routes, "routes");
    auto* bar = new QToolBar(page);
    bar->setObjectName("RouteToolBar");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setStyleSheet("QToolBar { border: 0px; }");
    FillWith(page, bar);
    page->layout()->setAlignment(bar, Qt::AlignTop);
    // The toolbar takes no share of spare height, which leaves it all to the tree added later. The
    // cast relies on the page having a box layout.
    static_cast<QBoxLayout*>(page->layout())->setStretchFactor(bar, 0);
    for (const char* name : RouteCommands) {
        // Compared as a string because the table holds plain pointers, where == would compare
        // addresses.
        if (std::string(name) == "-") {
            bar->addSeparator();
            continue;
        }
        // An unknown command ends the build by exception, before the route members at the end are
        // assigned.
        TAction* action = Need(FLinks.Actions, "command set")->FindAction(name);
        if (!action)
            throw TKCException(std::string("The command ") + name + " is not registered.");
        bar->addAction(action);
    }
    // Comes after the loop because the size hint depends on the actions already added.
    bar->setFixedHeight(bar->sizeHint().height() + 2);

    TKCTreeView* tree = CreatePageTreeView(page, routes, 0);
    tree->setObjectName("RoutesTree");
    tree->SetUsePopupMenu(false);
    tree->SetShowQuickbar(false);
    // With one route at most selected, the double click handler's first selected item is the one
    // the user means.
    tree->AllowMultiSelect = false;
    FillWith(page, tree);
    tree->OnDblClick = [this](QObject*) { ObjectDblClick(RoutesTree, dcRoute); };
    RouteToolBar = bar;
    RoutesTree = tree;
}
