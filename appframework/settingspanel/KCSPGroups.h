/*
 * Declares a folding group and a two-column splitter, both of them display items that hold other
 * items. The splitter's columns are themselves groups, so borders and child layout are shared
 * between the two kinds. The group and the splitter each number their own properties from the
 * base's PropEnd; generic code reaches these by index, while named setters serve direct callers.
 * Hit tests and painting receive their rectangle from the caller, and no class here has a field
 * for its own position.
 */
#pragma once

// The layout containers of a settings panel: a group stacks its children inside borders and
// may fold up to a title bar; a splitter shows two column groups side by side.

#include "appframework/settingspanel/KCSPDisplayItem.h"
#include "itemframework/items/KCClassInfo.h"

// Property 4 (the display height) is read-only for groups: their height is computed.
class TKCSPGroupClassInfo : public TKCClassInfo {
public:
    using TKCClassInfo::TKCClassInfo;
    TKCPropFlags GetPropFlags(int32_t Index) const override;
};

class TKCSPDisplayItemGroup : public TKCSPDisplayItem {
    KC_ITEM_CLASS_WITH_INFO(TKCSPDisplayItemGroup, TKCSPGroupClassInfo)
    enum : int32_t {
        // Numbering continues where the base class stops, so an index below piLeftBorder still
        // means an inherited property. Inserting an entry shifts those after it, along with the
        // start of any class that counts from this PropEnd.
        piLeftBorder = TKCSPDisplayItem::PropEnd,
        piRightBorder,
        piTopBorder,
        piBottomBorder,
        piAllowFoldUp,
        piFoldedUp,
        piFoldedUpHeight,
        PropEnd
    };
    using TKCSPDisplayItem::TKCSPDisplayItem;

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;

    int32_t GetDisplayHeight() override;
    bool WantsMouse() override { return true; }
    // ItemRect is a non-const reference and can come back changed; pass a copy if the original
    // rectangle is still needed.
    TKCSPDisplayItem* ItemAtPos(TRect& ItemRect, int32_t X, int32_t Y) override;
    void Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect) override;
    TKCSPDisplayItem* MouseDown(void* Sender, TMouseButton Button, TShiftState Shift,
                                TCanvas& Canvas, const TRect& ItemRect, int32_t X,
                                int32_t Y) override;
    // The rectangle for the children; the empty marker when folded up.
    void GetClientArea(const TRect& Rect, TRect& Area);

    // Each accepted 0..99.
    void SetLeftBorder(int16_t Value);
    void SetRightBorder(int16_t Value);
    void SetTopBorder(int16_t Value);
    void SetBottomBorder(int16_t Value);
    void SetAllowFoldUp(bool Value);
    void SetFoldedUp(bool Value);
    // Kept within 3..100.
    void SetFoldedUpHeight(int16_t Value);
    // All seven unchecked, one notification.
    void SetupGroup(int16_t ALeftBorder, int16_t ATopBorder, int16_t ARightBorder,
                    int16_t ABottomBorder, bool AAllowFoldUp, int16_t AFoldedUpHeight,
                    bool AFoldedUp);

    int16_t GetLeftBorder() const { return LeftBorder; }
    int16_t GetRightBorder() const { return RightBorder; }
    int16_t GetTopBorder() const { return TopBorder; }
    int16_t GetBottomBorder() const { return BottomBorder; }
    bool GetAllowFoldUp() const { return AllowFoldUp; }
    bool GetFoldedUp() const { return FoldedUp; }
    int16_t GetFoldedUpHeight() const { return FoldedUpHeight; }

protected:
    // Takes the field by reference so that one body can serve all four border setters.
    void SetBorder(int16_t& Field, int16_t Value);

    // Declared left, right, top, bottom, whereas SetupGroup takes left, top, right, bottom, so its
    // arguments cannot follow this order. The initialisers also cover objects made through the
    // inherited constructors, which have no body here to set them.
    int16_t LeftBorder = 2;
    int16_t RightBorder = 2;
    int16_t TopBorder = 2;
    int16_t BottomBorder = 2;
    bool AllowFoldUp = false;
    bool FoldedUp = false;
    int16_t FoldedUpHeight = 10;
};

// A column has a class of its own, which lets code holding only a parent pointer recognise that it
// is inside a splitter; UncheckRadioGroup in KCSPItemKinds.cpp does so.
class TKCSPDisplayItemSplitterLeft : public TKCSPDisplayItemGroup {
    KC_ITEM_CLASS_WITH_INFO(TKCSPDisplayItemSplitterLeft, TKCSPGroupClassInfo)
    TKCSPDisplayItemSplitterLeft(TKC* Owner, int32_t UniqueCode, const std::string& Name);
};

// UncheckRadioGroup tests a parent against the left class alone, so a right column is recognised
// there only through this base. Deriving it straight from the group would confine radio exclusion
// to one column.
class TKCSPDisplayItemSplitterRight : public TKCSPDisplayItemSplitterLeft {
    KC_ITEM_CLASS_WITH_INFO(TKCSPDisplayItemSplitterRight, TKCSPGroupClassInfo)
    using TKCSPDisplayItemSplitterLeft::TKCSPDisplayItemSplitterLeft;
};

class TKCSPDisplayItemSplitter : public TKCSPDisplayItem {
    KC_ITEM_CLASS(TKCSPDisplayItemSplitter)
    enum : int32_t {
        piLeftSplitWidth = TKCSPDisplayItem::PropEnd,
        piLeftSplitPercentage,
        piUseSplitPercentage,
        PropEnd
    };
    TKCSPDisplayItemSplitter(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    // Answers the existing column of that class: a record read fills the two columns.
    TKCItem* CreateChild(int16_t ClassCode, int32_t Position, bool NewCode) override;
    // Keeps the columns and clears their content.
    void ClearContent() override;

    int32_t GetDisplayHeight() override;
    bool WantsMouse() override { return false; }
    TKCSPDisplayItem* ItemAtPos(TRect& ItemRect, int32_t X, int32_t Y) override;
    void Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect) override;
    void GetLeftRect(const TRect& Rect, TRect& LeftRect);
    void GetRightRect(const TRect& Rect, TRect& RightRect);

    // Accepted >= 0.
    void SetLeftSplitWidth(int16_t Value);
    // Accepted 0..100.
    void SetLeftSplitPercentage(int16_t Value);
    void SetUseSplitPercentage(bool Value);
    void SetupSplitter(int16_t ALeftSplitWidth, int16_t ALeftSplitPercentage,
                       bool AUseSplitPercentage, const std::string& LeftName,
                       const std::string& RightName, int16_t LeftRightBorder,
                       int16_t RightRightBorder);

    TKCSPDisplayItemSplitterLeft* GetLeft() const { return Left; }
    TKCSPDisplayItemSplitterRight* GetRight() const { return Right; }
    int16_t GetLeftSplitWidth() const { return LeftSplitWidth; }
    int16_t GetLeftSplitPercentage() const { return LeftSplitPercentage; }
    bool GetUseSplitPercentage() const { return UseSplitPercentage; }

private:
    int32_t ColumnWidth(const TRect& Rect) const;

    // Both start null. ClearContent keeps the columns, so these pointers survive a content reset.
    TKCSPDisplayItemSplitterLeft* Left = nullptr;
    TKCSPDisplayItemSplitterRight* Right = nullptr;
    // Width and percentage have separate fields, and a new splitter starts in percentage mode at
    // 50.
    int16_t LeftSplitWidth = 50;
    int16_t LeftSplitPercentage = 50;
    bool UseSplitPercentage = true;
};
