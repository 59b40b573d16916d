#pragma once

// TKCAppMainForm: the main window of item applications. On top of the template main window it
// makes an item application's control, connects every paint panel on the window to it, feeds
// the property editor from the tree views, keeps the tree views' backgrounds and the editor's
// split in the registry, builds the user's own tool bars and offers the data-dictionary
// reports under "&Tools".
//
//     class TMyMainForm : public TKCAppMainForm {
//     public:
//         TMyMainForm()
//         {
//             auto* tree = new TKCTreeView(this);
//             tree->setObjectName("DataTV");          // names its registry values
//             Editor = new TKCEditor(this);
//             ...                                     // layout
//         }
//         TKCEditor* GetEditor() override { return Editor; }
//         TKCEditor* Editor;
//     };
//     auto* form = KCreateMainForm<TMyMainForm>();   // wires the tree views and the editor
//
// Tree views and editors are found among the window's own widgets by type, as they are when
// AfterConstruction runs: add none later and expect them wired. A tree view that has its own
// OnSelectedChange keeps it and does not feed the editor.
//
// C++ ends virtual dispatch in a destructor, so ~TKAppMainForm can no longer reach the
// BeforeFormDestroy below: this class runs it from its own destructor. A descendant that
// overrides BeforeFormDestroy runs it from its destructor as well; it runs once.

#include "appframework/mainwindow/KAppMainForm.h"
#include "databrowser/mainwindow/KCAppControlHost.h"
#include "itemframework/items/KCTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class TKCEditor;
class TKCTContainers;
class TKCTreeView;
class TPaintPanel;

// The bits this window adds to the template's form options.
constexpr TKAppMainOptions moConnectPanels = 0x020;
constexpr TKAppMainOptions moKeepEditorSplit = 0x040;
constexpr TKAppMainOptions moKeepTreeViewSettings = 0x080;
constexpr TKAppMainOptions moShiftActionImages = 0x100;
// The "&Tools" top menu and its "Data Di&ctionaries" entry.
constexpr TKAppMainTopMenus tmTools = 0x08;
constexpr TKAppMainMenuItems miDataDictionaries = 0x10;

class TKCAppMainForm : public TKAppMainForm {
public:
    explicit TKCAppMainForm(QWidget* Owner = nullptr);
    ~TKCAppMainForm() override;

    // The template's construction, then the editor reference of the control and, with
    // moConnectPanels, the wiring of the window's panels.
    void AfterConstruction() override;

    // New hooks, in slot order.
    // Fill an empty model with default tool bars; true when something was made.
    virtual bool CreateDefaultToolbars(TKCTContainers* Containers) { return false; }
    // Load the stored tool bars into the model; true when loaded.
    virtual bool LoadCustomToolbars(TKCTContainers* Containers) { return false; }
    // Runs after the customize dialog closed with "&OK" (a descendant stores the model).
    virtual void CustomToolbarsChanged(TKCTContainers* Containers) {}
    // The window's property editor; none here.
    virtual TKCEditor* GetEditor() { return nullptr; }
    // 50 without an editor, else half the editor's width.
    virtual int32_t GetDefaultEditorSplit();
    virtual QObject* GetContextObject() { return nullptr; }
    // Runs after a tree view's selection went to the editor.
    virtual void TreeViewSelectionChanged(QObject* Sender) {}

    // Overrides of the template, in slot order.
    TKAppMainTopMenus GetTopMenus() override;
    TKAppMainMenuItems GetMenuItems() override;
    TKAppMainOptions GetFormOptions() override;
    TKAppControlFactory GetAppControlClass() override;
    void ReadDefaults(TRegistry& Registry) override;
    void WriteDefaults(TRegistry& Registry) override;
    void BeforeFirstShow() override;
    void BuildMenus() override;
    void FinishUserInterface() override;
    void InitUserInterface() override;
    void BeforeFormDestroy() override;
    void CustomizeToolbarClick() override;

    // Handlers of the tree views and the editor.
    void TreeViewSelectedChange(QObject* Sender);
    void EditorRequestNextItem(QObject* Sender, int32_t Param);
    void EditorRequestPrevItem(QObject* Sender, int32_t Param);
    void EditorTreeViewActivated(QWidget* Sender);
    void EditorTreeViewDeactivated(QWidget* Sender);
    // The editor's first item; none without an editor or items.
    TKCItem* GetEditorItem();

    // The data-dictionary reports in the text viewer; ItemClass none reports every class.
    // Nothing without an item application's control.
    void ShowDataNodeInformation(TKCItemClass ItemClass);
    void ShowDataFieldsDetail(TKCItemClass ItemClass);
    // Enables and names the two class entries after the editor's item.
    void UpdateDataMenu();

    // What the window's panels are connected to.
    IKPaintPanelHost& PanelHost() { return FHost; }

    // The user's tool bars; made at the start with moCoolBar and moCustomToolbars.
    std::unique_ptr<TKCTContainers> CustomToolbars;
    // The editor's split as read from the registry; -1 before.
    int32_t EditorSplit = -1;
    QMenu* DataDictionariesMenu = nullptr;
    QAction* DataNodeInformationAllItem = nullptr;
    QAction* DataFieldsDetailAllItem = nullptr;
    QAction* DataNodeInformationItem = nullptr;
    QAction* DataFieldsDetailItem = nullptr;

protected:
    // The paint panels, tree views and editors inside this window (dialogs are windows of
    // their own and left out), in the order of the widget tree.
    std::vector<TPaintPanel*> FormPanels() const;
    std::vector<TKCTreeView*> FormTreeViews() const;
    std::vector<TKCEditor*> FormEditors() const;

private:
    TKCAppControlHost FHost;
    bool FFormDestroyed = false;
};
