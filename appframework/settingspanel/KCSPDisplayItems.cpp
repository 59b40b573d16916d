/*
 * Fills a settings panel, one call per band. The specialised builders all go through AddItem,
 * which checks the parent and the class, creates the child and applies the common look inside one
 * update block. Where a kind needs more, such as borders, list entries or a check state, the
 * builder sets it afterwards, and a null from AddItem is passed on to the caller. To nest bands,
 * hand a group that a builder returned, or a column of a splitter, to the next builder as Parent.
 */
#include "appframework/settingspanel/KCSPDisplayItems.h"

#include "appframework/settingspanel/KCSPClasses_p.h"

// SPItemClasses is also the child list of TKCSPDisplayItemGroup, so a kind added to it becomes
// allowed at the root and inside groups alike, and AddItem accepts it without a change here.
KC_DEFINE_ITEM_CLASS(TKCSPDisplayItems, TKC,
                     {.ClassCode = 32500,
                      .DisplayName = "TKCSPDisplayItems",
                      .ImageIndex = 64,
                      .PersistentCode = false,
                      .ChildClasses = SPItemClasses});

TKCSPDisplayItem* TKCSPDisplayItems::AddItem(TKCSPDisplayItem* Parent, TKCItemClass ItemClass,
                                             const std::string& Name, const std::string& Text,
                                             TKCSPItemEvent OnClick, int32_t DisplayHeight,
                                             TColor BackgroundColor, uint8_t TextAlignment,
                                             TColor TextColor, const std::string& TextFont,
                                             int16_t TextSize, bool TextBold, bool TextItalic,
                                             uint8_t OuterBevel, uint8_t InnerBevel,
                                             const std::string& PPFName)
{
    // A null Parent means the root. Any other parent must be a group: the columns of a splitter
    // pass because their class derives from the group's, while the splitter itself is refused.
    TKC* Container = this;
    if (Parent) {
        if (!Parent->IsInstanceOf(&TKCSPDisplayItemGroup::ClassInfo))
            return nullptr;
        Container = Parent;
    }
    // Tested before anything is created, so a refused class leaves the container as it was. The
    // lookup goes by the actual class of the container, not by that of the root.
    if (!ItemClass || IndexOfChildClass(&Container->ClassType(), ItemClass) < 0)
        return nullptr;
    TKCItem* Created = Container->AddChildOfClass(ItemClass);
    if (!Created || !Created->IsInstanceOf(&TKCSPDisplayItem::ClassInfo))
        return nullptr;
    auto* Item = static_cast<TKCSPDisplayItem*>(Created);
    // BeginUpdate and EndUpdate must stay paired, so no return may be put between them.
    Item->BeginUpdate();
    Item->SetName(Name);
    Item->SetText(Text);
    Item->OnClick = std::move(OnClick);
    // The base setter ignores heights outside 0 to 399: asking for 400 leaves the item with the
    // height it was constructed with.
    Item->SetDisplayHeight(DisplayHeight);
    Item->SetBackgroundColor(BackgroundColor);
    Item->SetTextAlignment(TextAlignment);
    Item->SetTextColor(TextColor);
    Item->SetTextFont(TextFont);
    Item->SetTextSize(TextSize);
    Item->SetTextBold(TextBold);
    Item->SetTextItalic(TextItalic);
    Item->SetOuterBevel(OuterBevel);
    Item->SetInnerBevel(InnerBevel);
    Item->SetPPFName(PPFName);
    Item->EndUpdate();
    return Item;
}

TKCSPDisplayItemGroup* TKCSPDisplayItems::AddGroup(TKCSPDisplayItem* Parent, int32_t DisplayHeight,
                                                   int16_t LeftBorder, int16_t TopBorder,
                                                   int16_t RightBorder, int16_t BottomBorder,
                                                   const std::string& Name)
{
    // The height is only stored, because a group works out its own from borders and children. With
    // both bevels 0 and borders of 4 above and below, an empty group is 8 pixels high. The
    // static_cast keeps a null from AddItem null, so the test below catches a refused parent.
    auto* G = static_cast<TKCSPDisplayItemGroup*>(
        AddItem(Parent, &TKCSPDisplayItemGroup::ClassInfo, Name, "", nullptr, DisplayHeight,
                clBtnFace, 2, clBtnText, "Arial", 8, false, false, 0, 0, ""));
    // The 10 is the folded height, which has no effect while folding is not allowed, as here.
    if (G)
        G->SetupGroup(LeftBorder, TopBorder, RightBorder, BottomBorder, false, 10, false);
    return G;
}

TKCSPDisplayItemGroup* TKCSPDisplayItems::AddFoldGroup(TKCSPDisplayItem* Parent,
                                                       int16_t FoldedHeight,
                                                       const std::string& Text, int16_t TextSize,
                                                       bool Bold, const std::string& Name)
{
    // Text becomes the caption of the title strip, drawn in the highlight colours. It stays in
    // view when the group is folded.
    auto* G = static_cast<TKCSPDisplayItemGroup*>(
        AddItem(Parent, &TKCSPDisplayItemGroup::ClassInfo, Name, Text, nullptr, FoldedHeight,
                clHighlight, 0, clHighlightText, "Arial", TextSize, Bold, false, 0, 0, ""));
    // With FoldedHeight 18 the group first takes 18 pixels; once opened with two children of 21 it
    // takes 18 + 42 = 60. SetupGroup stores the height without the 3 to 100 clamp of
    // SetFoldedUpHeight, so callers should pass a value in that range.
    if (G)
        G->SetupGroup(0, 0, 0, 0, true, FoldedHeight, true);
    return G;
}

TKCSPDIHeading* TKCSPDisplayItems::AddSpacer(TKCSPDisplayItem* Parent, int32_t DisplayHeight)
{
    // The height rule of AddItem applies, so a gap of 400 pixels or more needs several spacers.
    return static_cast<TKCSPDIHeading*>(AddItem(Parent, &TKCSPDIHeading::ClassInfo, "", "", nullptr,
                                                DisplayHeight, clBtnFace, 2, clBtnText, "Arial", 8,
                                                false, false, 0, 0, ""));
}

TKCSPDisplayItemSplitter* TKCSPDisplayItems::AddSplitter(
    TKCSPDisplayItem* Parent, int32_t DisplayHeight, int16_t SplitPercent, int16_t LeftLeftBorder,
    int16_t LeftRightBorder, int16_t RightLeftBorder, int16_t RightRightBorder)
{
    // DisplayHeight does not fix the height of the band: a splitter is as high as its taller
    // column.
    auto* S = static_cast<TKCSPDisplayItemSplitter*>(
        AddItem(Parent, &TKCSPDisplayItemSplitter::ClassInfo, "", "", nullptr, DisplayHeight,
                clBtnFace, 2, clBtnText, "Arial", 8, false, false, 0, 0, ""));
    if (!S)
        return nullptr;
    // The same number goes in as pixel width and as percentage, and the true makes the percentage
    // count. If a caller later turns UseSplitPercentage off, a split of 40 percent becomes a left
    // column of 40 pixels.
    S->SetupSplitter(SplitPercent, SplitPercent, true, "", "", LeftRightBorder, RightRightBorder);
    // SetupSplitter takes only the right borders, so the left ones are set here. These setters
    // ignore values outside 0 to 99.
    S->GetLeft()->SetLeftBorder(LeftLeftBorder);
    S->GetRight()->SetLeftBorder(RightLeftBorder);
    return S;
}

TKCSPDIHeading* TKCSPDisplayItems::AddTitle(TKCSPDisplayItem* Parent, int32_t DisplayHeight,
                                            const std::string& Text, uint8_t Alignment,
                                            TColor BackgroundColor, TColor TextColor, bool Bold)
{
    // Arial 8 is fixed here; a title in another font has to go through AddItem or the setters of
    // the returned item.
    return static_cast<TKCSPDIHeading*>(AddItem(Parent, &TKCSPDIHeading::ClassInfo, "", Text,
                                                nullptr, DisplayHeight, BackgroundColor, Alignment,
                                                TextColor, "Arial", 8, Bold, false, 0, 0, ""));
}

TKCSPDIColorBtn* TKCSPDisplayItems::AddColorButton(TKCSPDisplayItem* Parent,
                                                   const std::string& Text, TKCSPItemEvent OnClick,
                                                   TColor Color, int32_t DisplayHeight,
                                                   int16_t BoxSize, const std::string& Name)
{
    auto* B = static_cast<TKCSPDIColorBtn*>(AddItem(Parent, &TKCSPDIColorBtn::ClassInfo, Name, Text,
                                                    std::move(OnClick), DisplayHeight, clBtnFace, 0,
                                                    clBtnText, "Arial", 8, false, false, 0, 0, ""));
    if (B)
        B->SetColorAndBoxSize(Color, BoxSize);
    return B;
}

TKCSPDIBtn* TKCSPDisplayItems::AddButton(TKCSPDisplayItem* Parent, const std::string& Text,
                                         TKCSPItemEvent OnClick, int32_t DisplayHeight,
                                         const std::string& Name)
{
    // Outer bevel 2 is the value AddCheckButton uses for Raised, so the two look alike at the
    // frame.
    return static_cast<TKCSPDIBtn*>(AddItem(Parent, &TKCSPDIBtn::ClassInfo, Name, Text,
                                            std::move(OnClick), DisplayHeight, clBtnFace, 2,
                                            clBtnText, "Arial", 8, false, false, 2, 0, ""));
}

TKCSPDICheckedBtn* TKCSPDisplayItems::AddCheckButton(TKCSPDisplayItem* Parent,
                                                     const std::string& Text,
                                                     TKCSPItemEvent OnClick, bool Checked,
                                                     int32_t DisplayHeight, int16_t BoxSize,
                                                     bool Raised, const std::string& Name)
{
    auto* B = static_cast<TKCSPDICheckedBtn*>(
        AddItem(Parent, &TKCSPDICheckedBtn::ClassInfo, Name, Text, std::move(OnClick),
                DisplayHeight, clBtnFace, 0, clBtnText, "Arial", 8, false, false, 0, 0, ""));
    if (!B)
        return nullptr;
    // The item was created with outer bevel 0, so without Raised it stays flat.
    if (Raised)
        B->SetOuterBevel(2);
    B->SetColorAndBoxSize(clWindow, BoxSize);
    // Of the three check builders, only AddColorCheckButton sets the second flag and only
    // AddRadioButton the third; that is all that tells the calls apart.
    B->SetCheckState(Checked, false, false);
    return B;
}

TKCSPDICheckedBtn* TKCSPDisplayItems::AddColorCheckButton(
    TKCSPDisplayItem* Parent, const std::string& Text, TKCSPItemEvent OnClick, TColor Color,
    bool Checked, int32_t DisplayHeight, int16_t BoxSize, const std::string& Name,
    uint8_t BoxPenStyle, TColor BoxPenColor, uint8_t BoxBrushStyle)
{
    auto* B = static_cast<TKCSPDICheckedBtn*>(
        AddItem(Parent, &TKCSPDICheckedBtn::ClassInfo, Name, Text, std::move(OnClick),
                DisplayHeight, clBtnFace, 0, clBtnText, "Arial", 8, false, false, 2, 0, ""));
    if (!B)
        return nullptr;
    // The pen and brush of the box are assigned directly, without a setter, ahead of the calls
    // that pass on colour, size and state.
    B->BoxPenColor = BoxPenColor;
    B->BoxPenStyle = BoxPenStyle;
    B->BoxBrushStyle = BoxBrushStyle;
    B->SetColorAndBoxSize(Color, BoxSize);
    B->SetCheckState(Checked, true, false);
    return B;
}

TKCSPDICheckedBtn* TKCSPDisplayItems::AddRadioButton(TKCSPDisplayItem* Parent,
                                                     const std::string& Text,
                                                     TKCSPItemEvent OnClick, bool Checked,
                                                     int32_t DisplayHeight, int16_t BoxSize,
                                                     const std::string& Name)
{
    auto* B = static_cast<TKCSPDICheckedBtn*>(
        AddItem(Parent, &TKCSPDICheckedBtn::ClassInfo, Name, Text, std::move(OnClick),
                DisplayHeight, clBtnFace, 0, clBtnText, "Arial", 8, false, false, 0, 0, ""));
    if (!B)
        return nullptr;
    B->SetColorAndBoxSize(clWindow, BoxSize);
    B->SetCheckState(Checked, false, true);
    return B;
}

TKCSPDIListbox* TKCSPDisplayItems::AddListbox(TKCSPDisplayItem* Parent, int32_t DisplayHeight,
                                              TKCSPItemEvent OnClick, const std::string& CommaItems,
                                              int16_t ItemIndex, const std::string& Name)
{
    auto* L = static_cast<TKCSPDIListbox*>(
        AddItem(Parent, &TKCSPDIListbox::ClassInfo, Name, "", std::move(OnClick), DisplayHeight,
                clHighlightText, 2, clBlack, "Arial", 8, false, false, 1, 0, ""));
    if (!L)
        return nullptr;
    L->SetListValues(12, -1, CommaItems);
    // An empty list has no entry to select, so ItemIndex is dropped then. The selection is set
    // before the scroll range is updated.
    if (L->GetItems().Count() > 0) {
        L->SetItemIndex(ItemIndex);
        L->UpdateScrollRange(true);
    }
    return L;
}

TKCSPDISlider* TKCSPDisplayItems::AddSlider(TKCSPDisplayItem* Parent, int32_t DisplayHeight,
                                            int32_t Min, int32_t Max, int32_t Position,
                                            int32_t TickFrequency, TKCSPItemEvent OnChange,
                                            const std::string& Name)
{
    // OnChange travels in the OnClick slot of AddItem, so assigning OnClick on the returned slider
    // replaces it.
    auto* S = static_cast<TKCSPDISlider*>(AddItem(Parent, &TKCSPDISlider::ClassInfo, Name, "",
                                                  std::move(OnChange), DisplayHeight, clBtnFace, 2,
                                                  clBlack, "Arial", 8, false, false, 0, 0, ""));
    if (S)
        S->SetSliderValues(Min, Max, Position, TickFrequency);
    return S;
}
