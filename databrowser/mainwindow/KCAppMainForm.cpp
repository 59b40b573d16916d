/*
 * Joins an item application's control, tree views and property editor into one main window.
 * AfterConstruction connects the panels and installs the handlers, after which a tree selection
 * flows into the editor and the editor's next and previous requests flow back to the tree view.
 * ReadDefaults, InitUserInterface and TSplitKeeper share EditorSplit, the split the window wants,
 * which the editor may not be wide enough to take at first. BeforeFormDestroy undoes the panel
 * connections before the template's own teardown.
 */
#include "databrowser/mainwindow/KCAppMainForm.h"

#include "appframework/control/KCAppControl.h"
#include "appframework/mainwindow/KCToolbars.h"
#include "appframework/dialogs/KMemoDlg.h"
#include "appframework/documents/RegistryHelpers.h"
#include "databrowser/mainwindow/KCCustomizeToolbarDialog.h"
#include "databrowser/editor/KCEditor.h"
#include "databrowser/treeview/KCTreeView.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/text/KCResStrings.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/MenuItems.h"
#include "platform/core/QtText.h"
#include "platform/system/Registry.h"
#include "platform/core/StringList.h"

#include <QEvent>
#include <QMenu>

namespace {

enum TKCAppMainFormText : uint16_t {
    afDataNodeInformation = 64720,
    afDataFieldsDetail = 64721,
    afDataDictionaries = 64722,
};
// The library's own "All".
constexpr uint16_t rsAll = 65275;

const TKResString AppMainFormTexts[] = {
    {afDataNodeInformation, "Data Node Information"},
    {afDataFieldsDetail, "Data Fields Detail"},
    {afDataDictionaries, "Data Di&ctionaries"},
};

std::string Text(uint16_t Id)
{
    // The static is initialised once, so the texts are registered by the first call and are in
    // place before LoadResString asks for one.
    static const bool registered = [] {
        RegisterResStrings(AppMainFormTexts);
        return true;
    }();
    (void)registered;
    return LoadResString(Id);
}

// "Caption (Detail)".
std::string Joined(uint16_t Id, const std::string& Detail)
{
    return Text(Id) + " (" + Detail + ")";
}

TKCAppControl* ItemControl(TKAppControlHooks* Control)
{
    // Null goes in and comes out as null, so one check by the caller covers both a missing control
    // and one that is not an item application's.
    return dynamic_cast<TKCAppControl*>(Control);
}

// Registry value names of a tree view; a view without a name keeps no settings, so two unnamed
// views never write over each other.
std::string ValueName(const TKCTreeView* View, const char* Suffix)
{
    // The suffix brings its own leading space: a view named "DataTV" with " Color Type" gives
    // "DataTV Color Type". An empty name is not caught here; ReadDefaults and WriteDefaults skip
    // such views before they call this.
    return FromQString(View->objectName()) + Suffix;
}

// Puts the stored split back once the editor is wide enough for it: a maximised window reaches
// its size some time after it asked for it (when the window manager says so), and until then
// the editor cuts the split to its narrower width. The user's first press in the editor ends
// the wait, so a split the user drags is never moved by a later resize.
class TSplitKeeper : public QObject {
public:
    // The editor is the parent, so a keeper that is still waiting is deleted along with it.
    TSplitKeeper(TKCEditor* Editor, int32_t Split) : QObject(Editor), FEditor(Editor), FSplit(Split)
    {
        Editor->installEventFilter(this);
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == FEditor && Event->type() == QEvent::Resize) {
            FEditor->SetSplit(true, FSplit);
            // GetSplit tells what the editor really took. With 400 wanted, a resize that leaves
            // 300 keeps the filter waiting, and the first one that yields 400 ends it.
            if (FEditor->GetSplit() == FSplit)
                Stop();
        } else if (Watched == FEditor && Event->type() == QEvent::MouseButtonPress) {
            Stop();
        }
        // False lets the event go on to the editor, which still has to handle its own resize or
        // press.
        return false;
    }

private:
    void Stop()
    {
        // The filter comes off at once so that no further event arrives here, while the deletion
        // is put off because this object's own eventFilter is still running.
        FEditor->removeEventFilter(this);
        deleteLater();
    }
    TKCEditor* FEditor;
    int32_t FSplit;
};

} // namespace

TKCAppMainForm::TKCAppMainForm(QWidget* Owner) : TKAppMainForm(Owner) {}

TKCAppMainForm::~TKCAppMainForm()
{
    BeforeFormDestroy();
    CustomToolbars.reset();
}

template <class T> static std::vector<T*> WidgetsOf(const QWidget* Form)
{
    // findChildren walks the whole tree below the form, and dynamic_cast then picks out the T's. A
    // child that is a window of its own answers itself from window(), so it and its contents fail
    // the comparison.
    std::vector<T*> found;
    for (QWidget* widget : Form->findChildren<QWidget*>())
        if (auto* typed = dynamic_cast<T*>(widget); typed && widget->window() == Form)
            found.push_back(typed);
    return found;
}

std::vector<TPaintPanel*> TKCAppMainForm::FormPanels() const
{
    return WidgetsOf<TPaintPanel>(this);
}

std::vector<TKCTreeView*> TKCAppMainForm::FormTreeViews() const
{
    return WidgetsOf<TKCTreeView>(this);
}

std::vector<TKCEditor*> TKCAppMainForm::FormEditors() const
{
    return WidgetsOf<TKCEditor>(this);
}

// ---- construction and destruction

TKAppControlFactory TKCAppMainForm::GetAppControlClass()
{
    // The lambda only describes how to get the control; nothing is accessed until the template
    // calls the factory.
    return [] {
        return std::unique_ptr<TKAppControlHooks>(TKAppControl::AccessInstanceOf<TKCAppControl>(1));
    };
}

void TKCAppMainForm::AfterConstruction()
{
    TKAppMainForm::AfterConstruction();
    if (TKCAppControl* control = ItemControl(AppControl()))
        control->Editor = GetEditor();
    if (!(GetFormOptions() & moConnectPanels))
        return;
    // Tree views and editors turn up in this list as paint panels, so each is connected first and
    // then given the handlers of its kind. A handler is set only where none is yet, which lets a
    // descendant install its own in its constructor, for the editor's four events as well.
    for (TPaintPanel* panel : FormPanels()) {
        panel->ConnectAppControl(FHost);
        if (auto* view = dynamic_cast<TKCTreeView*>(panel)) {
            if (!view->OnSelectedChange)
                view->OnSelectedChange = [this](QObject* Sender) {
                    TreeViewSelectedChange(Sender);
                };
            view->UpdateRootVisibility();
        } else if (auto* editor = dynamic_cast<TKCEditor*>(panel)) {
            if (!editor->OnRequestNextItem)
                editor->OnRequestNextItem = [this](QObject* Sender, int32_t Param) {
                    EditorRequestNextItem(Sender, Param);
                };
            if (!editor->OnRequestPrevItem)
                editor->OnRequestPrevItem = [this](QObject* Sender, int32_t Param) {
                    EditorRequestPrevItem(Sender, Param);
                };
            if (!editor->OnSetTVActive)
                editor->OnSetTVActive = [this](QWidget* Sender) {
                    EditorTreeViewActivated(Sender);
                };
            if (!editor->OnSetTVInactive)
                editor->OnSetTVInactive = [this](QWidget* Sender) {
                    EditorTreeViewDeactivated(Sender);
                };
        }
    }
}

void TKCAppMainForm::BeforeFormDestroy()
{
    if (FFormDestroyed)
        return;
    // Set before the work starts, so a second call returns at once even if it comes during the
    // teardown.
    FFormDestroyed = true;
    // The panels hold the control's canvas and the tree views observe its items; the control
    // goes before the widgets do.
    for (TPaintPanel* panel : FormPanels())
        panel->DisconnectAppControl();
    TKAppMainForm::BeforeFormDestroy();
}

// ---- sets

TKAppMainTopMenus TKCAppMainForm::GetTopMenus()
{
    return TKAppMainForm::GetTopMenus() | tmTools;
}

TKAppMainMenuItems TKCAppMainForm::GetMenuItems()
{
    return TKAppMainForm::GetMenuItems() | miDataDictionaries;
}

TKAppMainOptions TKCAppMainForm::GetFormOptions()
{
    // Adds 0x1E0 to the template's bits (0x020 + 0x040 + 0x080 + 0x100). The options are asked for
    // afresh wherever they matter, so an override that masks a bit out switches that feature off.
    return TKAppMainForm::GetFormOptions() | moConnectPanels | moKeepEditorSplit |
           moKeepTreeViewSettings | moShiftActionImages;
}

int32_t TKCAppMainForm::GetDefaultEditorSplit()
{
    TKCEditor* editor = GetEditor();
    // Integer division: an editor 301 wide gives 150. ReadDefaults uses this when the registry
    // holds no split.
    return editor ? editor->width() / 2 : 50;
}

// ---- tree views and the editor

void TKCAppMainForm::TreeViewSelectedChange(QObject* Sender)
{
    TKCEditor* editor = GetEditor();
    if (auto* view = dynamic_cast<TKCTreeView*>(Sender); view && editor)
        editor->SetItems(view->GetSelection(), view, true);
    // The hook runs after the editor has the new items, and it runs as well when there is no
    // editor or the sender is not a tree view.
    TreeViewSelectionChanged(Sender);
}

void TKCAppMainForm::EditorRequestNextItem(QObject* Sender, int32_t Param)
{
    // Sender has to be the tree view that is to move, not the editor; any other object is ignored.
    // A Param other than 0 is passed on as true.
    if (auto* view = dynamic_cast<TKCTreeView*>(Sender))
        view->SelectNextItem(Param != 0);
}

void TKCAppMainForm::EditorRequestPrevItem(QObject* Sender, int32_t Param)
{
    if (auto* view = dynamic_cast<TKCTreeView*>(Sender))
        view->SelectPrevItem(Param != 0);
}

void TKCAppMainForm::EditorTreeViewActivated(QWidget* Sender)
{
    if (auto* view = dynamic_cast<TKCTreeView*>(Sender))
        view->SetSolidBackground(true);
}

void TKCAppMainForm::EditorTreeViewDeactivated(QWidget* Sender)
{
    if (auto* view = dynamic_cast<TKCTreeView*>(Sender))
        view->SetSolidBackground(false);
}

TKCItem* TKCAppMainForm::GetEditorItem()
{
    TKCEditor* editor = GetEditor();
    return editor ? editor->GetFirstItem() : nullptr;
}

// ---- settings

void TKCAppMainForm::ReadDefaults(TRegistry& Registry)
{
    TKAppMainForm::ReadDefaults(Registry);
    const TKAppMainOptions options = GetFormOptions();
    if (options & moKeepTreeViewSettings)
        for (TKCTreeView* view : FormTreeViews()) {
            if (view->objectName().isEmpty())
                continue;
            // A value not yet stored falls back to the window colour, colour type 0 and a hidden
            // quickbar.
            view->SetColorBackGroundCustom(TColor(
                RegReadInteger(Registry, ValueName(view, " Custom Color"), int32_t(clWindow))));
            view->SetColorBckGndType(RegReadInteger(Registry, ValueName(view, " Color Type"), 0));
            view->SetShowQuickbar(RegReadBool(Registry, ValueName(view, " Show Quickbar"), false));
        }
    if (TKCEditor* editor = GetEditor(); editor && (options & moKeepEditorSplit)) {
        // EditorSplit keeps the wanted value even if the editor takes a smaller one, because
        // InitUserInterface later compares the two and tries again.
        EditorSplit = RegReadInteger(Registry, "Editor Split", GetDefaultEditorSplit());
        editor->SetSplit(true, EditorSplit);
    }
}

void TKCAppMainForm::WriteDefaults(TRegistry& Registry)
{
    const TKAppMainOptions options = GetFormOptions();
    if (options & moKeepTreeViewSettings)
        for (TKCTreeView* view : FormTreeViews()) {
            if (view->objectName().isEmpty())
                continue;
            Registry.WriteInteger(ValueName(view, " Custom Color"),
                                  int32_t(view->GetColorBackGroundCustom()));
            Registry.WriteInteger(ValueName(view, " Color Type"), view->GetColorBckGndType());
            Registry.WriteBool(ValueName(view, " Show Quickbar"), view->GetShowQuickbar());
        }
    // Stores the split the editor has now rather than EditorSplit, so what the user dragged is
    // what comes back at the next start.
    if (TKCEditor* editor = GetEditor(); editor && (options & moKeepEditorSplit))
        Registry.WriteInteger("Editor Split", editor->GetSplit());
    TKAppMainForm::WriteDefaults(Registry);
}

// ---- building

void TKCAppMainForm::BeforeFirstShow()
{
    TKAppMainForm::BeforeFirstShow();
    if (TKCAppControl* control = ItemControl(AppControl()))
        control->NotifyMainFormShown();
}

void TKCAppMainForm::BuildMenus()
{
    TKAppMainForm::BuildMenus();
    QMenu* tools = ToolsMenu();
    // When this returns early, the menu and its entries stay null, which UpdateDataMenu checks for
    // before touching them.
    if (!tools || !(GetMenuItems() & miDataDictionaries))
        return;
    DataDictionariesMenu = tools->addMenu(ToQString(Text(afDataDictionaries)));
    // The editor's item can change at any time between two openings, so the entries are brought up
    // to date just before the menu shows.
    connect(DataDictionariesMenu, &QMenu::aboutToShow, this, [this] { UpdateDataMenu(); });
    const std::string all = LoadResString(rsAll);
    // The null class asks for the report on every class, so this entry and the next need no item
    // and stay enabled.
    DataNodeInformationAllItem =
        DataDictionariesMenu->addAction(ToQString(Joined(afDataNodeInformation, all)), this,
                                        [this] { ShowDataNodeInformation(nullptr); });
    DataFieldsDetailAllItem =
        DataDictionariesMenu->addAction(ToQString(Joined(afDataFieldsDetail, all)), this,
                                        [this] { ShowDataFieldsDetail(nullptr); });
    DataDictionariesMenu->addSeparator();
    // A disabled entry cannot be chosen, so the item is there when these run; the check stays
    // for a caller that triggers them directly.
    DataNodeInformationItem =
        DataDictionariesMenu->addAction(ToQString(Text(afDataNodeInformation)), this, [this] {
            if (TKCItem* item = GetEditorItem())
                ShowDataNodeInformation(&item->ClassType());
        });
    DataFieldsDetailItem =
        DataDictionariesMenu->addAction(ToQString(Text(afDataFieldsDetail)), this, [this] {
            if (TKCItem* item = GetEditorItem())
                ShowDataFieldsDetail(&item->ClassType());
        });
    UpdateDataMenu();
}

void TKCAppMainForm::UpdateDataMenu()
{
    // Both entries are made together in BuildMenus; until then, or without the data-dictionary
    // menu, there is nothing to update.
    if (!DataNodeInformationItem || !DataFieldsDetailItem)
        return;
    TKCItem* item = GetEditorItem();
    DataNodeInformationItem->setEnabled(item != nullptr);
    DataFieldsDetailItem->setEnabled(item != nullptr);
    if (item) {
        const std::string name = NameInCaption(item->GetClassDisplayName());
        DataNodeInformationItem->setText(ToQString(Joined(afDataNodeInformation, name)));
        DataFieldsDetailItem->setText(ToQString(Joined(afDataFieldsDetail, name)));
    } else {
        // Without an item the class name from an earlier one is dropped again, leaving the plain
        // caption.
        DataNodeInformationItem->setText(ToQString(Text(afDataNodeInformation)));
        DataFieldsDetailItem->setText(ToQString(Text(afDataFieldsDetail)));
    }
}

void TKCAppMainForm::ShowDataNodeInformation(TKCItemClass ItemClass)
{
    TKCAppControl* control = ItemControl(AppControl());
    if (!control)
        return;
    TStringList lines;
    control->GetItemReport(ItemClass, &lines, false);
    ShowTextViewer(false, control->GetAppName() + ": Data Nodes Information", "Courier", 600, 400,
                   lines);
}

// Takes the same route as ShowDataNodeInformation, but fills the lines from GetClassReport and
// passes true as the viewer's first argument.
void TKCAppMainForm::ShowDataFieldsDetail(TKCItemClass ItemClass)
{
    TKCAppControl* control = ItemControl(AppControl());
    if (!control)
        return;
    TStringList lines;
    control->GetClassReport(ItemClass, &lines, false);
    ShowTextViewer(true, control->GetAppName() + ": Data Nodes Fields", "Courier", 600, 400, lines);
}

void TKCAppMainForm::FinishUserInterface()
{
    TKAppMainForm::FinishUserInterface();
    if (!(GetFormOptions() & moShiftActionImages))
        return;
    TActionList* actions = GetActionList();
    // Any application control will do here, since the image count belongs to TKAppControl and not
    // to the item application's class.
    auto* control = dynamic_cast<TKAppControl*>(AppControl());
    const int32_t base = control ? control->GetBaseActionImageCount() : 0;
    if (!actions || base <= 0)
        return;
    // Indexes from 1000 name the framework's own images; the window's own follow them.
    for (TAction* action : actions->Actions()) {
        // With 40 framework images, index 3 becomes 43, 1005 becomes 5, and a negative index,
        // meaning no image, stays as it is. The new index replaces the old one, so this pass must
        // run once per action: a second would turn 43 into 83.
        const int32_t index = action->ImageIndex();
        if (index >= 1000)
            action->SetImageIndex(index - 1000);
        else if (index >= 0)
            action->SetImageIndex(base + index);
    }
}

void TKCAppMainForm::InitUserInterface()
{
    TKAppMainForm::InitUserInterface();
    const TKAppMainOptions options = GetFormOptions();
    if ((options & moCoolBar) && (options & moCustomToolbars)) {
        CustomToolbars =
            NewItem<TKCTContainers>(nullptr, -1, TKCTContainers::ClassInfo.GetClassDisplayName());
        // Done before the two hooks below, so they receive a model that already knows the actions
        // its buttons refer to.
        if (AppControl())
            CustomToolbars->SetActionControler(AppControl()->GetActionControler());
        // Stored tool bars come first, and the defaults are made only when nothing was loaded. If
        // both hooks answer false, as they do in this class, the cool bar is not synchronised and
        // stays as the template built it.
        if (LoadCustomToolbars(CustomToolbars.get()) || CreateDefaultToolbars(CustomToolbars.get()))
            CustomToolbars->SyncCoolBar(CoolBar(), ToolBar(), MenuBarTool());
    }
    // Maximising widened the editor after its split was first set, and the split was cut to
    // the narrower width then.
    if (TKCEditor* editor = GetEditor(); editor && isMaximized() && EditorSplit > 0) {
        editor->SetSplit(true, EditorSplit);
        // The keeper is needed only if the editor cut the split again; it belongs to the editor
        // and deletes itself when done.
        if (editor->GetSplit() != EditorSplit)
            new TSplitKeeper(editor, EditorSplit);
    }
}

void TKCAppMainForm::CustomizeToolbarClick()
{
    TKActionControler* actions = AppControl() ? AppControl()->GetActionControler() : nullptr;
    TKCCustomizeToolbarDialog dialog(this, &FHost, actions);
    // The bars are handed over before exec because Apply and OK use them while the dialog is still
    // open.
    dialog.CoolBar = CoolBar();
    dialog.KeepToolBar = ToolBar();
    dialog.MenuBar = MenuBarTool();
    dialog.SetContainers(CustomToolbars.get());
    // The dialog edits CustomToolbars itself, not a copy, so nothing has to be taken over here;
    // the hook only tells a descendant that the user confirmed.
    if (dialog.exec() == QDialog::Accepted)
        CustomToolbarsChanged(CustomToolbars.get());
}
