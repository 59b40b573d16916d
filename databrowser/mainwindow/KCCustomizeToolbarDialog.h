#pragma once

// The dialog that edits the custom tool bar model in place: tool bars, buttons and separators
// in a tree on the left (arranged by dragging), the customisable commands on the right. The
// main window's bars follow only on "&Apply" or "&OK".

#include "platform/graphics/ImageList.h"

#include <QDialog>
#include <memory>

class IKPaintPanelHost;
class QAction;
class QPushButton;
class QToolBar;
class QTreeWidget;
class TCoolBar;
class TKActionControler;
class TKCItem;
class TKCTContainers;
class TKCTreeView;
class TKCheckListDlg;

class TKCCustomizeToolbarDialog : public QDialog {
public:
    // Host, when given, lends the tree view its images. Actions lists the commands; without it
    // they come from the containers' action controller.
    explicit TKCCustomizeToolbarDialog(QWidget* Parent = nullptr, IKPaintPanelHost* Host = nullptr,
                                       TKActionControler* Actions = nullptr);
    ~TKCCustomizeToolbarDialog() override;

    void SetContainers(TKCTContainers* Containers);
    // The tree view's selection when it is exactly one item.
    TKCItem* GetSelectedItem();

    // The main window's bars that "&Apply" brings in line with the model.
    TCoolBar* CoolBar = nullptr;
    QToolBar* KeepToolBar = nullptr;
    QToolBar* MenuBar = nullptr;

    void AddToolbarActionExecute();
    bool AddToolbarActionUpdate();
    void AddSeperatorActionExecute();
    bool AddSeperatorActionUpdate();
    void AddButtonActionExecute();
    bool AddButtonActionUpdate();
    void DeleteItemActionExecute();
    bool DeleteItemActionUpdate();
    void ChangeToolbarPropertiesActionExecute();
    bool ChangeToolbarPropertiesActionUpdate();
    void ApplyBtnClick();
    void CloseBtnClick();
    // Runs every update handler.
    void UpdateActions();

    // The commands' pictures: new tool bar, separator, button, delete, properties.
    TImageList ToolbarImages{16, 16};
    QToolBar* ToolBar1 = nullptr;
    TKCTreeView* ItemKCTV = nullptr;
    QTreeWidget* ActionsLV = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QAction* AddToolbarAction = nullptr;
    QAction* AddSeperatorAction = nullptr;
    QAction* AddButtonAction = nullptr;
    QAction* DeleteItemAction = nullptr;
    QAction* ChangeToolbarPropertiesAction = nullptr;
    TKCheckListDlg* ToolbarOptions() const { return FOptions.get(); }

private:
    void ListActions(TKActionControler* Actions);

    TKCTContainers* FContainers = nullptr;
    bool FListed = false;
    std::unique_ptr<TKCheckListDlg> FOptions;
};
