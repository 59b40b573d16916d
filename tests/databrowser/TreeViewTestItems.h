#pragma once

// Item classes, a host and a window that the tree view's tests build small trees in.

#include "BrowserTestItems.h"
#include "appframework/paint/KHiddenCanvas.h"
#include "appframework/paint/PaintPanelHost.h"
#include "databrowser/treeview/KCTreeView.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

// A leaf with a string, a number and a boolean property.
class TTVLeaf : public TKCItem {
    KC_ITEM_CLASS(TTVLeaf)
    enum : int32_t { piNote = TKCItem::PropEnd, piCount, piFlag, PropEnd };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    std::string Note;
    double Count = 0;
    bool Flag = false;
};
// Another leaf class: index 2 has the leaf's tag and type, index 3 another tag, index 4 none.
class TTVOther : public TKCItem {
    KC_ITEM_CLASS(TTVOther)
    enum : int32_t { piNote = TKCItem::PropEnd, piCode, PropEnd };
    using TKCItem::TKCItem;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string Note;
    double Code = 0;
};
// Neither deleted nor dragged.
class TTVLocked : public TKCItem {
    KC_ITEM_CLASS(TTVLocked)
    using TKCItem::TKCItem;
};
class TTVHidden : public TKCItem {
    KC_ITEM_CLASS(TTVHidden)
    using TKCItem::TKCItem;
};
// A container that holds every test class.
class TTVFolder : public TKC {
    KC_ITEM_CLASS(TTVFolder)
    using TKC::TKC;
};
// A container that cannot be expanded.
class TTVSealed : public TKC {
    KC_ITEM_CLASS(TTVSealed)
    using TKC::TKC;
};
// A container of leaves only.
class TTVBox : public TKC {
    KC_ITEM_CLASS(TTVBox)
    using TKC::TKC;
};

// Lends the tree view a canvas and two image lists of solid colours: item image i and
// command image i are distinct colours.
class TTreeHost : public IKPaintPanelHost {
public:
    TTreeHost();
    TKHiddenCanvas* GetHiddenCanvas() override { return &Canvas; }
    void GetPointBuffer(TPoint*& Buffer, int16_t& Capacity) override
    {
        Buffer = nullptr;
        Capacity = 0;
    }
    TImageList* GetItemImages() override { return &ItemImages; }
    TImageList* GetCommandImages() override { return &CommandImages; }
    bool GetConfirmDelete() override { return Confirm; }
    TKHiddenCanvas Canvas;
    TImageList ItemImages;
    TImageList CommandImages;
    bool Confirm = false;
};

// A root "Root" holding folders A (with leaves a1, a2, a3), B (with leaf b1 and a folder
// B1 holding leaf b11) and a leaf c; a view 300 x 200 in a window, not connected.
class TreeViewTest : public BrowserTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // (Re)builds the tree under a new root "Root".
    void BuildTree();
    void Connect();
    void Show();
    // The centre of a row, in the view's coordinates.
    int32_t RowY(int32_t Row) const { return View->TopMargin + Row * View->RowHeight + 9; }
    std::vector<std::string> RowNames();
    std::vector<std::string> SelectedNames();
    TKCItem* Leaf(TKC* Owner, const std::string& Name);
    TTVFolder* Folder(TKC* Owner, const std::string& Name);

    std::unique_ptr<QWidget> Top;
    TKCTreeView* View = nullptr;
    TTreeHost Host;
    std::unique_ptr<TTVFolder> Root;
    TTVFolder *A = nullptr, *B = nullptr, *B1 = nullptr;
    TKCItem *a1 = nullptr, *a2 = nullptr, *a3 = nullptr, *b1 = nullptr, *b11 = nullptr, *c = nullptr;
    std::vector<int> Changes;
    std::vector<int> Clicks;
};
