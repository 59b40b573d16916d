#pragma once

// TKCEditor: the property grid. It shows the properties of one item, or of several items of
// one class at once, as rows of a name cell and a value cell either side of a splitter, with
// an optional caption row above. The class's selected data view chooses, orders, colours and
// protects the rows; its ranges and alternative names add limits and other display names. A
// value shows only where every edited item agrees on it.
//
//     auto* editor = new TKCEditor(form);
//     editor->ConnectAppControl(appControl);   // shared canvas, data views, dialogs key
//     editor->SetItems(TKCItemList{a, b}, treeView, true);
//     // the user types into the current row; Enter commits to a and b in one bracket
//     editor->DisconnectAppControl();          // before the form goes
//
// The units: KCEditor.cpp (items and rows), KCEditorDraw.cpp, KCEditorCommit.cpp (the in-place
// editor and storing values), KCEditorDialogs.cpp, KCEditorKeys.cpp, KCEditorMenu.cpp (popup
// menu, defaults, clipboard, companion memo).

#include "appframework/paint/PaintPanel.h"
#include "databrowser/editor/KCEDisplayInfo.h"
#include "browserservices/KCEditor.h"
#include "itemframework/items/KCTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QMenu;
class QTextEdit;
class QToolButton;
class QWidget;
class TAbsKCEConfigSet;
class TColorDialog;
class TImageList;
class TKC;
class TKCECalculator;
class TKCEView;
class TKCTreeViewDialog;
class TKCheckListDlg;
class TKDateDlg;
class TKDirDlg;
class TKListDlg;
class TKMemoDlg;
class TKObservedItem;
class TStringList;

// A field editor edits one property of a class in a way of its own (none are made here; a
// descendant editor registers them).
class TKCEFieldEditor {
public:
    virtual ~TKCEFieldEditor() = default;
    virtual bool Accepts(TKCItem* Item, const std::string& Tag) const = 0;
    virtual bool AcceptsClass(TKCItemClass ItemClass) const = 0;
    virtual bool AcceptsTag(const std::string& Tag) const = 0;
    virtual TKCPropType EditedType() const = 0;
    virtual TKCPropSubType EditedSubType() const = 0;
    virtual void Prepare(TKCItem* FirstItem, const std::string& Tag) = 0;
    // Answers whether something changed.
    virtual bool Run(const TKCItemList& Items) = 0;
};

struct TKCEFieldEditorRegistration {
    std::unique_ptr<TKCEFieldEditor> Editor;
    // Owned registrations go when the editor disconnects from the application control.
    bool Owned = true;
};

// Runs after a commit for each edited item of Class (or a derived class) whose Tag changed.
struct TKCEChangeHandler {
    TKCItemClass ItemClass = nullptr;
    std::string Tag;
    bool Enabled = true;
    std::function<void(TKCItem* Item)> Callback;
};

class TKCEditor : public TScrollingPaintPanel, public IKCEditor {
public:
    using TKParamNotify = std::function<void(QObject* Sender, int32_t Param)>;
    using TTreeViewEvent = std::function<void(QWidget* TreeView)>;
    using TEditorEvent = std::function<void(TKCEditor* Editor)>;
    // Picks a link target among the trees of Roots (the tree-view dialog); null when cancelled.
    using TTreeChooser = std::function<TKCItem*(TKCEditor* Editor, const std::string& Caption,
                                                const TKCItemList& Roots, TKCItem* Current,
                                                bool& Chosen)>;

    explicit TKCEditor(QWidget* Owner = nullptr);
    ~TKCEditor() override;

    // IKCEditor.
    int32_t GetItemCount() const override { return int32_t(Items.size()); }
    TKCItem* GetItem(int32_t Index) const override;
    TKCItem* GetFirstItem() const override { return Items.empty() ? nullptr : Items.front(); }
    // Search results stand for their targets; items of another class than the first, and
    // repeats, are left out.
    int32_t SetItems(const TKCItemList& NewItems, QWidget* TreeView, bool CommitFirst) override;
    using IKCEditor::SetItems;
    QWidget* GetActiveTreeView() const { return ActiveTreeView; }

    // Rows.
    void BuildRows();
    void RefreshValues();
    int32_t GetCurrentRow() const { return DisplayInfo->GetCurrentRow(); }
    TKCEDisplayInfo& GetDisplayInfo() const { return *DisplayInfo; }
    void SelectRow(bool CommitFirst, bool Focus, int32_t Row);
    void ScrollRows(int32_t Delta, bool Focus, bool SkipNoTyping);
    void SetSplit(bool Force, int32_t X);
    int32_t GetSplit() const { return Split; }
    void SetDoPaintCaption(bool Value) { DoPaintCaption = Value; }
    bool GetDoPaintCaption() const { return DoPaintCaption; }
    void SetIsReadOnly(bool Value);
    bool GetIsReadOnly() const { return IsReadOnly; }
    std::string GetCommonText(int32_t PropIndex);
    TColor GetCommonColor(int32_t PropIndex);
    std::string GetCaptionText() const;
    TKCEView* GetCurrentView() const { return CurrentView; }

    // Editing (KCEditorCommit.cpp).
    void CommitValue(int32_t Index, const std::string& Text, double Value,
                     const TStringList* Strings, void* Obj, bool UseValue);
    bool CommitEdit(bool Force);
    bool CheckRange(double Value, int32_t Row, std::string& Msg) const;
    bool CanTypeIntoRow() const;
    bool RowHasButton() const;
    int32_t FindFieldEditor(int32_t Row) const;
    void LoadInPlaceEditor(bool SelectAll);
    void LayoutInPlaceEditor();
    void PositionInPlaceEditor();
    void LayoutEditButton();
    void RequestNextItem();
    void RequestPrevItem();
    void RunChangeHandlers(const std::string& Tag);

    // Dialogs (KCEditorDialogs.cpp).
    void OpenEditDialog();

    // Keys (KCEditorKeys.cpp): the key-up handling of the edit box.
    void EditKeyUp(uint16_t& Key, TShiftState Shift);

    // Menu, defaults, clipboard, memo (KCEditorMenu.cpp).
    void SetUsePopupMenu(bool On);
    QMenu* GetPopupMenu() const { return PopupMenu.get(); }
    // Rebuilds the entries that depend on the items, as opening the menu does.
    void PopupMenuOpening();
    void ApplyDefaultValues();
    void CopyRowsToClipboard();
    void SetCompanionMemo(QTextEdit* Memo);
    void LoadCompanionMemo();
    void CommitCompanionMemo();

    // The paint panel's operations.
    void DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                     int32_t Y) override;
    void DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y) override;
    void DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                   int32_t Y) override;
    void ConnectAppControl(IKPaintPanelHost& Host) override;
    void DisconnectAppControl() override;
    void DrawContent(TCanvas* Canvas, const TRect& Rect) override;
    bool HasHorzScrollBar() const override { return false; }
    bool HasVertScrollBar() const override;
    void VertScrollChange(TKScrollbar* Sender) override;

    // Published properties.
    std::string DialogRegistryKey = "Software\\Korvel Software\\";
    TKParamNotify OnRequestNextItem;
    TKParamNotify OnRequestPrevItem;
    TTreeViewEvent OnSetTVActive;
    TTreeViewEvent OnSetTVInactive;
    TEditorEvent OnPPChange;
    TImageList* SmallImages = nullptr;
    TColor Color = clBtnFace;
    // The editor's font; rows draw their values in the font their class names.
    TFont Font;

    int32_t RowHeight = 18;
    uint8_t OnEnterMode = 1;
    uint8_t SelectNextMatch = 0;
    bool HideFactoryDefault = false;
    bool HideUniqueIDRow = false;
    bool HideItemCountRow = false;
    bool HideFixedNameRow = false;
    bool AlignDecimals = false;
    char DecimalChar = '.';
    TColor MemoBoundColor = clWindow;
    TColor MemoUnboundColor = clBtnFace;

    // The configuration sets and roots; set by ConnectAppControl, or by hand.
    TAbsKCEConfigSet* ViewSet = nullptr;
    TAbsKCEConfigSet* RangeSet = nullptr;
    TAbsKCEConfigSet* AltNameSet = nullptr;
    TKC* DefaultsRoot = nullptr;
    TKCItem* CalculatorsRoot = nullptr;
    TKCItem* EquationsRoot = nullptr;
    // The shared colour dialog and calculator; ConnectAppControl takes the application's.
    TColorDialog* ColorDialog = nullptr;
    TKCECalculator* Calculator = nullptr;
    // Picks link targets from trees in place of the tree-view dialog (tests, descendants).
    TTreeChooser TreeChooser;
    // The equations that apply to the first item, listed after the calculators under "Apply
    // Equations" (code, caption), and how one is run on the edited items; empty without
    // equations.
    std::function<void(TKCEditor* Editor, std::vector<std::pair<int32_t, std::string>>& Entries)>
        ListEquations;
    std::function<void(TKCEditor* Editor, int32_t Code)> RunEquation;

    std::vector<TKCEFieldEditorRegistration> FieldEditors;
    std::vector<TKCEChangeHandler> ChangeHandlers;

    // The in-place editor; null until the first items arrive.
    QWidget* EditPanel = nullptr;
    QLineEdit* EditBox = nullptr;
    QToolButton* EditButton = nullptr;
    std::string LoadedText;

    // The edit dialogs, made with the in-place editor.
    std::unique_ptr<TKDateDlg> DateDialog;
    std::unique_ptr<TKListDlg> ListDialog;
    std::unique_ptr<TKCheckListDlg> CheckListDialog;
    std::unique_ptr<TKMemoDlg> MemoDialog;
    std::unique_ptr<TKDirDlg> DirDialog;
    // Picks link targets from trees; its tree view is connected to the editor's host.
    std::unique_ptr<TKCTreeViewDialog> TreeDialog;

    QTextEdit* GetCompanionMemo() const { return CompanionMemo; }
    int32_t MemoPropIndex = -1;
    bool MemoModified = false;

protected:
    void Resize() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ItemChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags);
    void CreateInPlaceEditor();
    void CreateEditDialogs();
    void CreateTreeDialog(const std::string& KeyBase);
    void AddLineFor(int32_t PropIndex, const uint8_t* View, size_t ViewSize, const uint8_t* Ranges,
                    size_t RangesSize, const uint8_t* AltNames, size_t AltNamesSize);
    TKCEDisplayLine* CurrentLine() const { return DisplayInfo->GetCurrentLine(); }
    bool IsAdministrator() const;
    std::string DialogTitle() const;
    TColorDialog& SharedColorDialog();
    void ShowMessageBox(bool IsError, const std::string& Text);
    void CommitNumberText(int32_t Index, TKCPropSubType SubType, const std::string& Text);
    void CommitListIndexText(int32_t Index, const std::string& Text);
    void OpenFileNameDialog(TKCEDisplayLine& Line);
    void OpenLinkDialog(TKCEDisplayLine& Line);
    void CopyFactoryDefault(const std::vector<TKCEDisplayLine*>& Lines);
    void FillConfigMenu(QMenu* Menu, TAbsKCEConfigSet* Set);
    void FillEquationsMenu();
    void ApplyEquationEntry(int32_t Code);
    void ChooseEnterMode(uint8_t Mode) { OnEnterMode = Mode; }

    TKCItemList Items;
    QWidget* ActiveTreeView = nullptr;
    std::unique_ptr<TKCEDisplayInfo> DisplayInfo;
    int32_t Split = 0;
    bool SplitDragging = false;
    bool ValuesFresh = false;
    bool DoPaintCaption = true;
    bool IsReadOnly = false;
    TKCEView* CurrentView = nullptr;
    bool Connected = false;
    // The host of ConnectAppControl, lent on to the tree-view dialog's tree view.
    IKPaintPanelHost* PanelHost = nullptr;

    std::unique_ptr<QMenu> PopupMenu;
    QMenu* ViewsMenu = nullptr;
    QMenu* RangesMenu = nullptr;
    QMenu* AltNamesMenu = nullptr;
    QMenu* EquationsMenu = nullptr;
    QMenu* EnterMenu = nullptr;
    QMenu* SelectMenu = nullptr;

    QTextEdit* CompanionMemo = nullptr;
    bool MemoLoading = false;
    std::unique_ptr<TColorDialog> OwnColorDialog;
};
