#pragma once

// TKCTreeView: the owner-drawn browser of item trees. An owner registers containers as roots;
// each root shows as a row, followed by the visible descendants of every expanded container.
// The user selects items (plain, Ctrl and Shift clicks), expands containers, drags items,
// runs commands from the quickbar strip on the left and from the popup menu.
//
//     TKCTreeView View(&Form);
//     View.ConnectAppControl(Host);          // images, popup menu, quickbar
//     View.RegisterRoot(Data, true, false, true);
//     View.OnSelectedChange = [&](QObject*) { Editor.SetItems(View.GetSelection()); };
//
// The rows follow from the trees. They are kept in a cache that every notification from a
// registered tree drops, and that the view drops itself whenever it changes selection or
// expansion without notifying (selecting an item silently expands its owners). Code that
// expands or hides items without notification must call InvalidateRows.
//
// The code is split by concern: KCTreeView.cpp (roots, rows, selection), KCTreeViewDraw.cpp,
// KCTreeViewMouse.cpp (mouse, drag and drop), KCTreeViewQuickbar.cpp, KCTreeViewMenu.cpp
// (popup menu) and KCTreeViewCommands.cpp (the item commands).

#include "appframework/paint/PaintPanel.h"
#include "appframework/paint/PaintPanelHost.h"
#include "itemframework/items/KCTypes.h"
#include "platform/graphics/Canvas.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class TBitmap;
class TColorDialog;
class TImageList;
class TKC;
class TKCFileIOManItem;
class TKCTreeView;
class TKCheckListDlg;
class TKObservedItem;
class TDragControlObject;

// A form the application supplies for export or import; the view hands it the selection and
// runs it.
class IKCTreeViewItemForm {
public:
    virtual ~IKCTreeViewItemForm() = default;
    virtual void SetItems(const TKCItemList& Items) = 0;
    virtual void Run(TKCTreeView* View) = 0;
};

class TTVRegisteredNode {
public:
    TKC* Item = nullptr;
    TKCTreeView* View = nullptr;
    bool Shown = true;
    bool CanHide = false;
    bool TrackFiles = false;
    // The file bindings of Item and of the containers below it, gathered at registration.
    std::vector<TKCFileIOManItem*> FileItems;

    bool IsModified() const;
};

class TKCTreeView : public TScrollingPaintPanel {
public:
    using TViewEvent = std::function<void(QObject* Sender)>;

    explicit TKCTreeView(QWidget* Owner = nullptr);
    ~TKCTreeView() override;

    // Stored settings.
    bool AllowExport = true;
    bool AllowImport = true;
    bool AllowPackageImport = false;
    bool AllowMultiSelect = true;
    bool AllowDragAndDrop = false;
    int32_t ApplicationFileCode = 123123123;
    std::string ApplicationFileExt = "KOF";
    std::string ApplicationName = "Korvel Application";
    int32_t ApplicationVersionCode = 100;
    TColor ColorConnectors = clBtnFace;
    TColor ColorSelBckGnd = clHighlight;
    TColor ColorSelText = clHighlightText;
    TColor ColorText = clWindowText;
    // Not owned; replaced on connection.
    TImageList* SmallImages = nullptr;
    TImageList* QuickbarImages = nullptr;
    TViewEvent OnSelectedChange;
    TViewEvent OnSelectClick;
    // Set by nothing in this program: a properties dialog for the first selected item (adds
    // "Properties..." to the popup), and a hook called with every child the Add commands make.
    std::function<void(TKCItem* Item)> PropertiesDialog;
    std::function<void(TKCItem* Child)> AfterAddHook;
    // Runs a started drag; empty runs it on Qt's drag and drop (blocking until the drop).
    std::function<void(TKCTreeView* View)> ExecuteDrag;

    // Metrics in pixels.
    int32_t Indent = 18;
    int32_t RowHeight = 18;
    int32_t BoxSize = 9;
    int32_t ImageSpacing = 1;
    int32_t LeftMargin = 2;
    int32_t TopMargin = 2;
    int32_t TextHeight = 18;

    // Roots.
    int32_t RegisterRoot(TKC* Item, bool Shown, bool CanHide, bool TrackFiles);
    bool UnregisterRoot(TKC* Item);
    void ClearRoots(bool Repaint);
    int32_t IndexOfRoot(const TKCItem* Item) const;
    TKC* FindRootOf(const TKCItem* Item) const;
    int32_t RootCount() const { return int32_t(Roots.size()); }
    TTVRegisteredNode* GetRoot(int32_t Index) const { return Roots.at(size_t(Index)).get(); }
    void SetRootShown(TTVRegisteredNode* Node, bool Value);
    void UpdateRootVisibility();

    // Selection. The list is the view's own, refilled by every call.
    const TKCItemList& GetSelection();
    TKCItem* GetFirstSelected();
    void GatherSelection(TKCItemList& List) const;
    void SelectItem(TKCItem* Item, bool ScrollIntoView, bool CollapseRootsFirst);
    void SelectNextItem(bool SameClass);
    void SelectPrevItem(bool SameClass);
    void SelectGroup(int32_t Mode);
    void ClickSelect(bool AddToggle, bool Range, TKCItem* Item);
    void ClickAt(TShiftState Shift, int32_t X, int32_t Y);

    // Rows and hit tests, in client coordinates.
    TKCItem* ItemAt(int32_t X, int32_t Y, bool& OnExpandCell);
    TKCItem* ItemAt(int32_t X, int32_t Y)
    {
        bool cell;
        return ItemAt(X, Y, cell);
    }
    // In content coordinates, y from 0 without the top margin; empty when not on a row.
    void GetItemRect(TKCItem* Item, TRect& R);
    void SetItemExpanded(TKC* Item, bool Expanded, bool Recursive, bool Scroll);
    // The displayed rows, in order.
    int32_t RowCount();
    TKCItem* RowItem(int32_t Row);
    int32_t RowOf(const TKCItem* Item);
    // Drops the row cache; the next query walks the trees again.
    void InvalidateRows();

    // Colours and switches.
    uint8_t GetColorBckGndType() const { return FColorBckGndType; }
    void SetColorBckGndType(int32_t Value);
    TColor GetColorBackGroundCustom() const { return FColorBackGroundCustom; }
    void SetColorBackGroundCustom(TColor Value);
    TColor GetBackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value);
    bool GetSolidBackground() const { return FSolidBackground; }
    void SetSolidBackground(bool Value);
    const TBitmap& GetCheckerBitmap() const { return *FCheckerBitmap; }
    bool GetShowQuickbar() const { return FShowQuickbar; }
    void SetShowQuickbar(bool Value);
    bool GetShowQuickbarHints() const { return FShowQuickbarHints; }
    void SetShowQuickbarHints(bool Value) { FShowQuickbarHints = Value; }
    bool GetShowConnectingLines() const { return FShowConnectingLines; }
    void SetShowConnectingLines(bool Value);
    bool GetSelectAddedChild() const { return FSelectAddedChild; }
    void SetSelectAddedChild(bool Value) { FSelectAddedChild = Value; }
    uint32_t GetQuickbarOptions() const { return FQuickbarOptions; }
    void SetQuickbarOptions(uint32_t Value);
    uint32_t GetMenuOptions() const { return FMenuOptions; }
    void SetMenuOptions(uint32_t Value);
    const std::string& GetLastFindText() const { return LastFindText; }

    // Connection to the application.
    void ConnectAppControl(IKPaintPanelHost& Host) override;
    void DisconnectAppControl() override;
    bool IsConnected() const { return FConnected; }
    // The font rows are written in.
    TFont Font;

    // Drawing.
    void DrawContent(TCanvas* Canvas, const TRect& Rect) override;
    int32_t DrawItemRow(TKCItem* Item, TCanvas& Canvas, bool DrawStateImage, bool Modified,
                        int32_t Y, int32_t X, int32_t RootDepth);
    void DrawExpandBox(TCanvas& Canvas, const TRect& Cell, bool Grey, TRect& Box, bool Plus);
    int32_t QuickbarWidth() const { return GetLeftIndent(); }

    // Mouse hooks of the paint panel.
    void DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                     int32_t Y) override;
    void DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y) override;
    void DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                   int32_t Y) override;
    void DoMouseLeave(QObject* Sender) override;

    // Drag and drop. Shift is read from the drag event.
    void DoStartDrag();
    void DragOver(TDragControlObject* Source, int32_t X, int32_t Y, TShiftState Shift,
                  bool& Accept);
    void DragDrop(TDragControlObject* Source, int32_t X, int32_t Y);
    void DoEndDrag();
    void DragCanceled();
    TKCItem* GetDropTarget() const { return DropTarget; }
    bool GetDropAllowed() const { return DropAllowed; }
    bool GetInsertBefore() const { return InsertBefore; }
    bool IsDragging() const { return Dragging; }

    // Quickbar.
    void BuildQuickbar();
    void AddQuickbarEntry(int32_t Image, int32_t Command, int32_t Index, const std::string& Hint);
    void RunQuickbarCommand(int32_t Command, const std::string& Hint, TShiftState Shift,
                            int32_t Index);
    void ClearHotCell();
    const std::vector<uint32_t>& GetQuickbarEntries() const { return QuickbarEntries; }
    const std::vector<std::string>& GetQuickbarHints() const { return QuickbarHints; }
    const TRect& GetHotCell() const { return HotCell; }
    int32_t QuickbarCellWidth() const { return CellWidth; }
    int32_t QuickbarCellHeight() const { return CellHeight; }

    // Popup menu.
    void SetUsePopupMenu(bool On);
    QMenu* GetPopupMenu() const { return FPopupMenu.get(); }
    // Refreshes captions and states as before the menu shows.
    void UpdatePopup();

    // Item commands.
    void AddChildren(int32_t Kind, int32_t Count);
    void AddMultiple(int32_t Kind);
    void RunClassTool(int32_t Index);
    void RunPluginTool(int32_t Index);
    void ExportSelected();
    void ImportSelected();
    void ImportPackage();
    TKCItem* Find(bool Select, bool IncludeCurrent, bool Prompt, const std::string& Text);
    void FindClick();
    void FindNextClick();
    void AddToSearchResultsClick();
    void EvaluateSearchClick(int32_t Index);
    void AddToBookmarkGroupClick(int32_t GroupCode);
    void GoToBookmark(int32_t Code);
    void CopySelection(int32_t Mode);
    void PasteIntoSelection(int32_t Mode);
    void PropertiesToClipboard();
    void PropertiesFromClipboard();
    void StructureToClipboard();
    void SortChildren(int32_t Mode);
    void MoveToTop();
    void MoveUp();
    void MoveDown();
    void MoveToBottom();
    void DeleteSelected();
    void ShowProperties();
    void HelpClick();
    // The property check list of the clipboard commands, made on first use.
    TKCheckListDlg* SelectPropertiesDialog(const std::string& Caption, TKCItemClass ItemClass,
                                           bool Pasting);
    // The property indexes of the entries last listed, in list order.
    const std::vector<int32_t>& GetCheckListProps() const { return CheckListProps; }

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dragLeaveEvent(QDragLeaveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    struct TRow {
        TKCItem* Item;
        int32_t Node;
    };
    struct TMenuRefs;

    void ItemChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags);
    void ObserveRoot(TKC* Item, bool On);
    void BuildRows();
    const std::vector<TRow>& Rows();
    // The displayed rows of one root's tree, from its root item, walked afresh.
    void WalkNodeRows(const TTVRegisteredNode& Node, std::vector<TKCItem*>& Out) const;
    void SelectionChanged(bool Changed);
    void RepaintView() { Invalidate(); }
    int32_t VertPos();
    int32_t HorzPos();
    void SetVertPos(int32_t Value);
    void SetVertRange(int32_t Value);
    int32_t MeasureRow(TKCItem* Item, TCanvas& Canvas, int32_t X, int32_t RootDepth);
    int32_t ContentHeight();
    // The vertical range for the rows, grown so that a scrolled view never snaps back.
    void UpdateVertRange();
    void DrawQuickbar(TCanvas& Canvas, const TRect& Rect);
    void RebuildShowNodesMenu();
    void BuildPopupMenu();
    void ApplyMenuOptions();
    void UpdateOptionsMenu();
    bool ShowError(const std::string& Error);
    bool SelectedContainerWithChildren(const TKCItemList& Sel) const;
    TKC* SelectedOwner(TKCItem*& U);
    void MoveSelected(int32_t How);

    std::vector<std::unique_ptr<TTVRegisteredNode>> Roots;
    TKCItemList SelectionList;
    std::vector<TRow> FRows;
    bool FRowsValid = false;
    // The widest row (in content pixels, from the left margin), measured once per row cache.
    int32_t FContentWidth = -1;

    uint32_t FMenuOptions = 0x6A;
    uint32_t FQuickbarOptions = 0x206A;
    bool FShowQuickbar = false;
    bool FShowQuickbarHints = true;
    bool FSelectAddedChild = true;
    bool FShowConnectingLines = true;
    bool FSolidBackground = true;
    uint8_t FColorBckGndType = 0;
    TColor FColorBackGroundCustom = clWindow;
    TColor FBackgroundColor = clWindow;
    std::unique_ptr<TBitmap> FCheckerBitmap;
    std::string LastFindText;
    // The last Find got as far as walking (not cancelled, a selection under a root).
    bool FindRan = false;
    bool FConnected = false;
    TKFormClass FExportFormClass = nullptr;
    TKFormClass FImportFormClass = nullptr;
    bool UseDefaultExport = true;
    bool UseDefaultImport = true;
    IKPaintPanelHost* FHost = nullptr;

    // Quickbar.
    std::vector<uint32_t> QuickbarEntries;
    std::vector<std::string> QuickbarHints;
    int32_t CellWidth = 16;
    int32_t CellHeight = 16;
    TRect HotCell;

    // Drag.
    TKCItem* DropTarget = nullptr;
    bool DropAllowed = false;
    bool MoveCandidate = false;
    bool ShiftHeld = false;
    bool CopyHeld = false;
    bool InsertBefore = false;
    bool Dragging = false;
    bool DeferredClick = false;
    TPoint MouseDownPoint;

    // Popup.
    std::unique_ptr<QMenu> FPopupMenu;
    std::unique_ptr<TMenuRefs> Menu;
    bool FUsePopupMenu = false;
    std::unique_ptr<TKCheckListDlg> PropertyCheckList;
    std::vector<int32_t> CheckListProps;
};
