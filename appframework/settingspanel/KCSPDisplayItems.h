/*
 * Declares the root item of a settings panel and the calls that build its contents. An owner adds
 * bands in the order they should appear from top to bottom, and fills groups by passing them back
 * as Parent. The builders return pointers to items that live in the item tree, so callers adjust
 * or read them there and do not delete them.
 */
#pragma once

// TKCSPDisplayItems: the root of a settings panel's items, with the builders through which
// owners fill a panel. Every builder answers the new item, or null when Parent is neither
// null (the root) nor a group, or the class is not allowed there.

#include "appframework/settingspanel/KCSPDisplayItem.h"

// Declarations are enough because the builders only hand out pointers; code that calls methods of
// a returned kind must include the header of that kind.
class TImageList;
class TKCSPDisplayItemGroup;
class TKCSPDisplayItemSplitter;
class TKCSPDIHeading;
class TKCSPDIColorBtn;
class TKCSPDIBtn;
class TKCSPDICheckedBtn;
class TKCSPDIListbox;
class TKCSPDISlider;

class TKCSPDisplayItems : public TKC {
    KC_ITEM_CLASS(TKCSPDisplayItems)
    using TKC::TKC;

    // The general builder behind the others, for kinds or looks they do not cover. ItemClass must
    // be in the child list of the container. OnClick is moved into the item and may be null, as
    // firing tests it first.
    TKCSPDisplayItem* AddItem(TKCSPDisplayItem* Parent, TKCItemClass ItemClass,
                              const std::string& Name, const std::string& Text,
                              TKCSPItemEvent OnClick, int32_t DisplayHeight, TColor BackgroundColor,
                              uint8_t TextAlignment, TColor TextColor, const std::string& TextFont,
                              int16_t TextSize, bool TextBold, bool TextItalic, uint8_t OuterBevel,
                              uint8_t InnerBevel, const std::string& PPFName);

    // DisplayHeight does not set the visible height, which follows from borders and children.
    TKCSPDisplayItemGroup* AddGroup(TKCSPDisplayItem* Parent, int32_t DisplayHeight,
                                    int16_t LeftBorder, int16_t TopBorder, int16_t RightBorder,
                                    int16_t BottomBorder, const std::string& Name);
    // Starts folded up.
    TKCSPDisplayItemGroup* AddFoldGroup(TKCSPDisplayItem* Parent, int16_t FoldedHeight,
                                        const std::string& Text, int16_t TextSize, bool Bold,
                                        const std::string& Name);
    TKCSPDIHeading* AddSpacer(TKCSPDisplayItem* Parent, int32_t DisplayHeight);
    // Fill the columns by passing GetLeft() or GetRight() of the result as Parent; the splitter
    // itself is not accepted there. SplitPercent is the share of the left column: 30 in a band 200
    // wide gives 60 pixels. The names read as column first, border second, so LeftRightBorder is
    // the right border of the left column.
    TKCSPDisplayItemSplitter* AddSplitter(TKCSPDisplayItem* Parent, int32_t DisplayHeight,
                                          int16_t SplitPercent, int16_t LeftLeftBorder,
                                          int16_t LeftRightBorder, int16_t RightLeftBorder,
                                          int16_t RightRightBorder);
    TKCSPDIHeading* AddTitle(TKCSPDisplayItem* Parent, int32_t DisplayHeight,
                             const std::string& Text, uint8_t Alignment, TColor BackgroundColor,
                             TColor TextColor, bool Bold);
    TKCSPDIColorBtn* AddColorButton(TKCSPDisplayItem* Parent, const std::string& Text,
                                    TKCSPItemEvent OnClick, TColor Color, int32_t DisplayHeight,
                                    int16_t BoxSize, const std::string& Name);
    TKCSPDIBtn* AddButton(TKCSPDisplayItem* Parent, const std::string& Text, TKCSPItemEvent OnClick,
                          int32_t DisplayHeight, const std::string& Name);
    TKCSPDICheckedBtn* AddCheckButton(TKCSPDisplayItem* Parent, const std::string& Text,
                                      TKCSPItemEvent OnClick, bool Checked, int32_t DisplayHeight,
                                      int16_t BoxSize, bool Raised, const std::string& Name);
    // Like AddCheckButton, but the box takes Color instead of the window colour and the outer
    // bevel is always on.
    TKCSPDICheckedBtn* AddColorCheckButton(TKCSPDisplayItem* Parent, const std::string& Text,
                                           TKCSPItemEvent OnClick, TColor Color, bool Checked,
                                           int32_t DisplayHeight, int16_t BoxSize,
                                           const std::string& Name, uint8_t BoxPenStyle,
                                           TColor BoxPenColor, uint8_t BoxBrushStyle);
    TKCSPDICheckedBtn* AddRadioButton(TKCSPDisplayItem* Parent, const std::string& Text,
                                      TKCSPItemEvent OnClick, bool Checked, int32_t DisplayHeight,
                                      int16_t BoxSize, const std::string& Name);
    // CommaItems holds the entries in one string. ItemIndex is applied only if at least one entry
    // results.
    TKCSPDIListbox* AddListbox(TKCSPDisplayItem* Parent, int32_t DisplayHeight,
                               TKCSPItemEvent OnClick, const std::string& CommaItems,
                               int16_t ItemIndex, const std::string& Name);
    // OnChange is the slider's OnClick: fired when a drag ends on another position.
    TKCSPDISlider* AddSlider(TKCSPDisplayItem* Parent, int32_t DisplayHeight, int32_t Min,
                             int32_t Max, int32_t Position, int32_t TickFrequency,
                             TKCSPItemEvent OnChange, const std::string& Name);

    // Drawing images of icon buttons; not owned.
    const TImageList* Images = nullptr;
};
