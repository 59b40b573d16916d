/*
 * Lets the user edit a tool bar model in a tree, next to a list of the actions that can become
 * buttons. Each command has an Update method that says whether the selection allows it and an
 * Execute method that changes the model; UpdateActions turns the former into enabled states after
 * every command and selection change. The commands change the model at once, while the real bars
 * follow only when Apply or OK calls SyncCoolBar. The caller sets the bars and calls SetContainers
 * before running the dialog, and keeps ownership of the model.
 */
#include "databrowser/mainwindow/KCCustomizeToolbarDialog.h"

#include "appframework/control/KActionControler.h"
#include "appframework/mainwindow/KCToolbars.h"
#include "appframework/dialogs/KCheckListDlg.h"
#include "databrowser/treeview/KCTreeView.h"
#include "databrowser/treeview/KCTreeViewTexts.h"
#include "itemframework/records/StorableText.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/core/QtText.h"
#include "platform/core/StringList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/widgets/Screen.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Q(TKCTreeViewText Id)
{
    return ToQString(LoadTreeViewText(Id));
}

// A green plus at the lower right, the mark of the "Add" commands.
void DrawPlus(QPainter& P)
{
    // An upright bar over x 11 to 12 and y 8 to 15 crosses a level one over x 8 to 15 and y 11 to
    // 12, filling the lower right quarter of the 16 by 16 picture.
    P.fillRect(11, 8, 2, 8, QColor(0x20, 0x90, 0x20));
    P.fillRect(8, 11, 8, 2, QColor(0x20, 0x90, 0x20));
}

// The pictures of the dialog's commands, in the order of their image indexes: new tool bar,
// separator, button, delete, properties.
void AddToolbarPictures(TImageList& List)
{
    // The constructor picks pictures by these numbers, so a new one belongs at the end or the
    // numbers there must change too.
    for (int32_t index = 0; index < 5; ++index) {
        // Drawn on the mask colour, which the list makes transparent.
        QImage image(16, 16, QImage::Format_RGB32);
        // Has to be the same colour as the clFuchsia given to AddMasked, or the background would
        // stay visible.
        image.fill(QColor(255, 0, 255));
        QPainter p(&image);
        const QColor dark(0x40, 0x40, 0x48), face(0xD8, 0xD8, 0xE0);
        switch (index) {
        case 0: // a tool bar with its grip
            p.fillRect(0, 3, 14, 6, face);
            p.setPen(dark);
            p.drawRect(0, 3, 13, 5);
            p.drawLine(2, 5, 2, 6);
            p.fillRect(5, 5, 2, 2, dark);
            p.fillRect(9, 5, 2, 2, dark);
            DrawPlus(p);
            break;
        case 1: // the etched line between two buttons
            p.fillRect(3, 1, 1, 13, dark);
            p.fillRect(4, 1, 1, 13, Qt::white);
            DrawPlus(p);
            break;
        case 2: // a raised button
            p.fillRect(1, 1, 10, 10, face);
            p.setPen(Qt::white);
            p.drawLine(1, 1, 10, 1);
            p.drawLine(1, 1, 1, 10);
            p.setPen(dark);
            p.drawLine(1, 10, 10, 10);
            p.drawLine(10, 1, 10, 10);
            DrawPlus(p);
            break;
        case 3: // a red cross
            p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2, Qt::SolidLine, Qt::SquareCap));
            p.drawLine(4, 4, 12, 12);
            p.drawLine(12, 4, 4, 12);
            break;
        default: // a sheet of settings
            p.fillRect(3, 1, 10, 14, Qt::white);
            p.setPen(dark);
            p.drawRect(3, 1, 9, 13);
            // Draws three sliders at y 4, 7 and 10. The remainder shifts the knobs so they do not
            // line up: 12 % 5 = 2 puts the first at x 7, 21 % 5 = 1 the second at 6, and 30 % 5 =
            // 0 the third at 5.
            for (int y = 4; y <= 11; y += 3) {
                p.drawLine(5, y, 10, y);
                p.fillRect(5 + (y * 3) % 5, y - 1, 2, 3, QColor(0x20, 0x50, 0xC0));
            }
            break;
        }
        // The painter has to let go of the image before the bitmap takes it over.
        p.end();
        TBitmap bitmap;
        bitmap.Assign(image);
        List.AddMasked(bitmap, clFuchsia);
    }
}

} // namespace

TKCCustomizeToolbarDialog::TKCCustomizeToolbarDialog(QWidget* Parent, IKPaintPanelHost* Host,
                                                     TKActionControler* Actions)
    : QDialog(Parent)
{
    setWindowTitle(Q(tvCustomizeToolbars));
    resize(550, 370);
    setMinimumSize(200, 200);
    CentreOnScreen(*this);
    // Comes before the tool bar, which takes its icon size and its icons from this list.
    AddToolbarPictures(ToolbarImages);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setIconSize(QSize(ToolbarImages.Width(), ToolbarImages.Height()));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Creates one command and stores it in the given member. The states are refreshed after each
    // run, since a command may change the model without changing the selection, as the fifth tool
    // bar does.
    auto add = [this](QAction*& A, TKCTreeViewText Caption, TKCTreeViewText Hint,
                      int32_t Image, void (TKCCustomizeToolbarDialog::*Run)()) {
        A = ToolBar1->addAction(Q(Caption));
        A->setToolTip(Q(Hint));
        A->setIcon(QIcon(QPixmap::fromImage(ToolbarImages.Image(Image))));
        connect(A, &QAction::triggered, this, [this, Run] {
            (this->*Run)();
            UpdateActions();
        });
    };
    add(AddToolbarAction, tvAddNewToolbar, tvAddNewToolbar, 0,
        &TKCCustomizeToolbarDialog::AddToolbarActionExecute);
    add(ChangeToolbarPropertiesAction, tvProperties, tvProperties, 4,
        &TKCCustomizeToolbarDialog::ChangeToolbarPropertiesActionExecute);
    // Removes the caption that add() set and gives this command a hint of its own in place of the
    // one passed above.
    ChangeToolbarPropertiesAction->setText(QString());
    ChangeToolbarPropertiesAction->setToolTip(Q(tvPropertiesDlg));
    ToolBar1->addSeparator();
    add(AddSeperatorAction, tvAddToolbarSeperator, tvAddToolbarSeperator, 1,
        &TKCCustomizeToolbarDialog::AddSeperatorActionExecute);
    add(AddButtonAction, tvAddToolbarButton, tvAddSelectedActionButton, 2,
        &TKCCustomizeToolbarDialog::AddButtonActionExecute);
    ToolBar1->addSeparator();
    add(DeleteItemAction, tvDelete, tvDelete, 3,
        &TKCCustomizeToolbarDialog::DeleteItemActionExecute);
    Layout->addWidget(ToolBar1);

    auto* Splitter1 = new QSplitter(this);
    ItemKCTV = new TKCTreeView(Splitter1);
    if (Host)
        ItemKCTV->ConnectAppControl(*Host);
    ItemKCTV->SetUsePopupMenu(false);
    ItemKCTV->SetShowQuickbar(false);
    ItemKCTV->AllowDragAndDrop = true;
    ItemKCTV->OnSelectedChange = [this](QObject*) { UpdateActions(); };
    ActionsLV = new QTreeWidget(Splitter1);
    ActionsLV->setRootIsDecorated(false);
    ActionsLV->setSelectionBehavior(QAbstractItemView::SelectRows);
    ActionsLV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ActionsLV->setHeaderLabels({Q(tvAction), Q(tvShortcut), Q(tvButtonType)});
    ActionsLV->setColumnWidth(0, 165);
    ActionsLV->setColumnWidth(1, 71);
    ActionsLV->setColumnWidth(2, 90);
    ActionsLV->setMinimumWidth(100);
    connect(ActionsLV, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    Splitter1->addWidget(ItemKCTV);
    Splitter1->addWidget(ActionsLV);
    // 192 for the tree and 358 for the actions, together the dialog's starting width of 550.
    Splitter1->setSizes({550 - 358, 358});
    Layout->addWidget(Splitter1, 1);

    auto* Panel1 = new QHBoxLayout();
    Panel1->addStretch(1);
    ApplyBtn = new QPushButton(Q(tvApply), this);
    CloseBtn = new QPushButton(Q(tvOK), this);
    Panel1->addWidget(ApplyBtn);
    Panel1->addWidget(CloseBtn);
    Panel1->setContentsMargins(6, 4, 6, 6);
    Layout->addLayout(Panel1);
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });

    // Without a controler the list stays unfilled, and SetContainers fills it from the model's own
    // controler.
    if (Actions)
        ListActions(Actions);
    FOptions = std::make_unique<TKCheckListDlg>(LoadTreeViewText(tvToolbarOptions), mbOKCancel,
                                                false, "");
    // The order fixes the option numbers 0 to 3 that ChangeToolbarPropertiesActionExecute reads
    // and writes.
    for (TKCTreeViewText T : {tvFlatButtons, tvShowCaptions, tvShowImages, tvShowButtonHints})
        FOptions->AddOption(LoadTreeViewText(T), false);
    UpdateActions();
}

TKCCustomizeToolbarDialog::~TKCCustomizeToolbarDialog()
{
    // The model is the caller's and is still in use after the dialog, so the tree view lets go of
    // it here.
    ItemKCTV->ClearRoots(false);
}

void TKCCustomizeToolbarDialog::ListActions(TKActionControler* Actions)
{
    ActionsLV->clear();
    // Set even when there is no controler, so SetContainers makes no further attempt to fill the
    // list.
    FListed = true;
    if (!Actions)
        return;
    ActionsLV->setIconSize(QSize(16, 16));
    TStringList List;
    Actions->ListActions(List, true);
    for (int i = 0; i < List.Count(); ++i) {
        auto* Entry = List.ObjectAs<TKActionControlerAction>(i);
        std::string caption;
        // Drops the accelerator marks, so "&Open" is listed and sorted as "Open".
        for (char ch : List[i])
            if (ch != '&')
                caption += ch;
        const char* kind = Entry->Kind == akCheck      ? "Check Button"
                           : Entry->Kind == akDropDown ? "Drop Down Button"
                                                       : "Button";
        auto* Row = new QTreeWidgetItem(ActionsLV, {ToQString(caption),
                                                    Entry->Action->shortcut().toString(),
                                                    QString::fromLatin1(kind)});
        Row->setIcon(0, Entry->Action->icon());
        // The row holds a bare pointer that AddButtonActionExecute reads back, so the entry must
        // outlive the row. It travels with the row, which keeps the two together under any
        // sorting.
        Row->setData(0, Qt::UserRole, QVariant::fromValue<void*>(Entry));
    }
    // Switched on after the first filling, so the rows are sorted once and not at each insertion.
    ActionsLV->setSortingEnabled(true);
    ActionsLV->sortByColumn(0, Qt::AscendingOrder);
}

void TKCCustomizeToolbarDialog::SetContainers(TKCTContainers* Containers)
{
    FContainers = Containers;
    // The previous model leaves the tree before the new one is registered; a null model leaves the
    // tree empty and the commands disabled.
    ItemKCTV->ClearRoots(false);
    if (Containers) {
        ItemKCTV->RegisterRoot(Containers, true, true, true);
        if (!FListed)
            ListActions(Containers->GetActionControler());
    }
    UpdateActions();
}

TKCItem* TKCCustomizeToolbarDialog::GetSelectedItem()
{
    const TKCItemList& S = ItemKCTV->GetSelection();
    // Answers only for exactly one selected item. With none or several selected it is null, which
    // disables every command.
    return S.size() == 1 ? S.front() : nullptr;
}

bool TKCCustomizeToolbarDialog::AddToolbarActionUpdate()
{
    TKCItem* S = GetSelectedItem();
    // A new tool bar goes under the root, so the root must be the selected item. At most five are
    // allowed: with four the command is enabled, with five it is not.
    return S && S == FContainers && FContainers->CountOfClass(&TKCTContainer::ClassInfo) < 5;
}

void TKCCustomizeToolbarDialog::AddToolbarActionExecute()
{
    if (!AddToolbarActionUpdate())
        return;
    // Selects the new tool bar, so a separator or button can be added to it straight away.
    if (TKCTContainer* T = FContainers->AddToolbar())
        ItemKCTV->SelectItem(T, true, false);
}

bool TKCCustomizeToolbarDialog::AddSeperatorActionUpdate()
{
    return dynamic_cast<TKCTContainer*>(GetSelectedItem()) != nullptr;
}

void TKCCustomizeToolbarDialog::AddSeperatorActionExecute()
{
    if (auto* T = dynamic_cast<TKCTContainer*>(GetSelectedItem()))
        T->AddSeperator();
}

bool TKCCustomizeToolbarDialog::AddButtonActionUpdate()
{
    // Qt keeps a current row even after it has been deselected, so being current is not enough to
    // count as chosen.
    return AddSeperatorActionUpdate() && ActionsLV->currentItem() &&
           ActionsLV->currentItem()->isSelected();
}

void TKCCustomizeToolbarDialog::AddButtonActionExecute()
{
    if (!AddButtonActionUpdate())
        return;
    // The check above has already proved by dynamic_cast that the selected item is a tool bar, so
    // the static cast holds.
    auto* T = static_cast<TKCTContainer*>(GetSelectedItem());
    auto* Entry = static_cast<TKActionControlerAction*>(
        ActionsLV->currentItem()->data(0, Qt::UserRole).value<void*>());
    if (Entry)
        T->AddButton(Entry->Name);
}

bool TKCCustomizeToolbarDialog::DeleteItemActionUpdate()
{
    TKCItem* S = GetSelectedItem();
    // The root is left out because it is the model itself, which the caller owns.
    return S && S != FContainers;
}

void TKCCustomizeToolbarDialog::DeleteItemActionExecute()
{
    if (DeleteItemActionUpdate())
        delete GetSelectedItem();
}

bool TKCCustomizeToolbarDialog::ChangeToolbarPropertiesActionUpdate()
{
    TKCItem* S = GetSelectedItem();
    return dynamic_cast<TKCTContainer*>(S) || dynamic_cast<TKCTButton*>(S);
}

void TKCCustomizeToolbarDialog::ChangeToolbarPropertiesActionExecute()
{
    TKCItem* S = GetSelectedItem();
    if (auto* T = dynamic_cast<TKCTContainer*>(S)) {
        FOptions->SetChecked(0, T->GetFlatButtons());
        FOptions->SetChecked(1, T->GetShowCaptions());
        FOptions->SetChecked(2, T->GetShowImages());
        FOptions->SetChecked(3, T->GetShowHints());
        // The setters run only after OK, so a cancelled dialog leaves the tool bar as it was.
        if (FOptions->Execute(true) != mrOk)
            return;
        T->SetFlatButtons(FOptions->GetChecked(0));
        T->SetShowCaptions(FOptions->GetChecked(1));
        T->SetShowImages(FOptions->GetChecked(2));
        T->SetShowHints(FOptions->GetChecked(3));
    } else if (auto* B = dynamic_cast<TKCTButton*>(S)) {
        std::string Caption = B->GetButtonCaption();
        if (!InputQuery(LoadTreeViewText(tvToolbarButtonCaption),
                        LoadTreeViewText(tvEnterNewCaption), Caption))
            return;
        // The text is checked before either setter runs, so a refused caption changes nothing; an
        // empty message means it can be stored.
        if (const std::string Why = UnstorableTextMessage("Caption", Caption); !Why.empty()) {
            ShowError(Why);
            return;
        }
        B->SetButtonCaption(Caption);
        B->SetName(Caption);
    }
}

void TKCCustomizeToolbarDialog::ApplyBtnClick()
{
    // Brings the real bars in line with the model. CoolBar, KeepToolBar and MenuBar are the
    // caller's and must be set by then.
    if (FContainers)
        FContainers->SyncCoolBar(CoolBar, KeepToolBar, MenuBar);
}

void TKCCustomizeToolbarDialog::CloseBtnClick()
{
    ApplyBtnClick();
    // Accepted is what makes the main window call CustomToolbarsChanged after the dialog.
    done(QDialog::Accepted);
}

void TKCCustomizeToolbarDialog::UpdateActions()
{
    // Reads all five actions without a check, so it may run only once the constructor has created
    // them.
    AddToolbarAction->setEnabled(AddToolbarActionUpdate());
    AddSeperatorAction->setEnabled(AddSeperatorActionUpdate());
    AddButtonAction->setEnabled(AddButtonActionUpdate());
    DeleteItemAction->setEnabled(DeleteItemActionUpdate());
    ChangeToolbarPropertiesAction->setEnabled(ChangeToolbarPropertiesActionUpdate());
}
