/*
 * Lays out, paints and hit-tests the containers of a settings panel: groups that stack their
 * children and can fold up to a title strip, and splitters that set two such groups side by side.
 * Heights are computed from the children upwards, while rectangles are handed down: each container
 * gets its band and narrows it for the child it calls. Painting and hit testing derive their
 * rectangles separately but must arrive at the same ones, or presses reach other items than those
 * seen. Single setters notify when a value really changes; the Setup methods write several fields
 * and then notify.
 */
#include "appframework/settingspanel/KCSPGroups.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/settingspanel/KCSPClasses_p.h"
#include "itemframework/text/KCGeometry.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The borders are listed left, right, top, bottom, whereas SetupGroup takes left, top, right,
// bottom.
constexpr TKCPropInfo GroupProps[] = {
    {"IBR", "Left Border", ptNumber, psInt16, 0},
    {"RBR", "Right Border", ptNumber, psInt16, 0},
    {"TBR", "Top Border", ptNumber, psInt16, 0},
    {"BBR", "Bottom Border", ptNumber, psInt16, 0},
    {"AFU", "Allow Fold Up", ptBoolean, psYesNo, 0},
    {"FDU", "Folded Up", ptBoolean, psYesNo, 0},
    {"FUH", "Folded Up Height", ptNumber, psWord, 0},
};
constexpr TKCPropInfo SplitterProps[] = {
    {"IBR", "Left Split Width", ptNumber, psInt16, 0},
    {"LSP", "Left Split Percentage", ptNumber, psInt16, 0},
    {"USP", "Use Split Percentage", ptBoolean, psYesNo, 0},
};
// The order matters: CreateChild takes index 0 for the left column and 1 for the right.
constexpr const TKCClassInfo* SplitterChildren[] = {&TKCSPDisplayItemSplitterLeft::ClassInfo,
                                                    &TKCSPDisplayItemSplitterRight::ClassInfo};

// Rounds first, then limits, so 40000 becomes 32767. Converting an out-of-range floating value to
// int16_t would be undefined.
int16_t Clamp16(long double Value)
{
    return int16_t(std::clamp<long double>(std::nearbyintl(Value), -32768, 32767));
}

// Groups and splitters both test points through this helper, so they treat the edges of a
// rectangle alike.
bool Inside(const TRect& R, int32_t X, int32_t Y)
{
    return PointInRect(R, TPoint(X, Y), false);
}

} // namespace

// The height of a group follows from its contents, so the property is shown but cannot be edited.
TKCPropFlags TKCSPGroupClassInfo::GetPropFlags(int32_t Index) const
{
    const TKCPropFlags F = TKCClassInfo::GetPropFlags(Index);
    return Index == TKCSPDisplayItem::piDisplayHeight ? TKCPropFlags(F | pfReadOnly) : F;
}

// Defined in full because the object has the derived type TKCSPGroupClassInfo. Being constinit, it
// is ready before any dynamic initialisation runs, so other static tables may point to it.
constinit const TKCSPGroupClassInfo TKCSPDisplayItemGroup::ClassInfo{
    "TKCSPDisplayItemGroup", &TKCSPDisplayItem::ClassInfo, KCFactoryOf<TKCSPDisplayItemGroup>(),
    TKCClassDef{.ClassCode = 32501,
                .DisplayName = "TKCSPDisplayItemGroup",
                .ImageIndex = 65,
                .Props = GroupProps,
                .ChildClasses = SPItemClasses}};
constinit const TKCSPGroupClassInfo TKCSPDisplayItemSplitterLeft::ClassInfo{
    "TKCSPDisplayItemSplitterLeft", &TKCSPDisplayItemGroup::ClassInfo,
    KCFactoryOf<TKCSPDisplayItemSplitterLeft>(),
    TKCClassDef{.ClassCode = 32508,
                .DisplayName = "TKCSPDisplayItemSplitterLeft",
                .ImageIndex = 72,
                .Options = ioNoDelete | ioNoDrag | ioNoCopy}};
// The parent is the left column's class, so a class test against the left column also accepts a
// right one. Compare with the Right pointer to tell them apart.
constinit const TKCSPGroupClassInfo TKCSPDisplayItemSplitterRight::ClassInfo{
    "TKCSPDisplayItemSplitterRight", &TKCSPDisplayItemSplitterLeft::ClassInfo,
    KCFactoryOf<TKCSPDisplayItemSplitterRight>(),
    TKCClassDef{
        .ClassCode = 32509, .DisplayName = "TKCSPDisplayItemSplitterRight", .ImageIndex = 73}};
KC_DEFINE_ITEM_CLASS(TKCSPDisplayItemSplitter, TKCSPDisplayItem,
                     {.ClassCode = 32507,
                      .DisplayName = "TKCSPDisplayItemSplitter",
                      .ImageIndex = 71,
                      .Options = ioNoAdd | ioNoReorder,
                      .Props = SplitterProps,
                      .ChildClasses = SplitterChildren});

// Group

long double TKCSPDisplayItemGroup::GetNumber(int32_t Index)
{
    switch (Index) {
    case piLeftBorder:
        return LeftBorder;
    case piRightBorder:
        return RightBorder;
    case piTopBorder:
        return TopBorder;
    case piBottomBorder:
        return BottomBorder;
    case piFoldedUpHeight:
        return FoldedUpHeight;
    default:
        return TKCSPDisplayItem::GetNumber(Index);
    }
}

// Values are brought into the int16_t range here; the setters then apply the limits of the
// property itself.
void TKCSPDisplayItemGroup::SetNumber(int32_t Index, long double Value)
{
    switch (Index) {
    case piLeftBorder:
        SetLeftBorder(Clamp16(Value));
        break;
    case piRightBorder:
        SetRightBorder(Clamp16(Value));
        break;
    case piTopBorder:
        SetTopBorder(Clamp16(Value));
        break;
    case piBottomBorder:
        SetBottomBorder(Clamp16(Value));
        break;
    case piFoldedUpHeight:
        // The sign is dropped, so -20 is taken as 20, and the setter then clamps to 3 to 100.
        SetFoldedUpHeight(Clamp16(std::fabs(std::nearbyintl(Value))));
        break;
    default:
        TKCSPDisplayItem::SetNumber(Index, Value);
    }
}

bool TKCSPDisplayItemGroup::GetBool(int32_t Index)
{
    if (Index == piAllowFoldUp)
        return AllowFoldUp;
    if (Index == piFoldedUp)
        return FoldedUp;
    return TKCSPDisplayItem::GetBool(Index);
}

void TKCSPDisplayItemGroup::SetBool(int32_t Index, bool Value)
{
    if (Index == piAllowFoldUp)
        SetAllowFoldUp(Value);
    else if (Index == piFoldedUp)
        SetFoldedUp(Value);
    else
        TKCSPDisplayItem::SetBool(Index, Value);
}

// Out-of-range values are refused, not cut: 120 leaves the old border in place and sends no
// notification.
void TKCSPDisplayItemGroup::SetBorder(int16_t& Field, int16_t Value)
{
    if (Value < 0 || Value > 99 || Value == Field)
        return;
    Field = Value;
    Changed();
}

void TKCSPDisplayItemGroup::SetLeftBorder(int16_t Value)
{
    SetBorder(LeftBorder, Value);
}
void TKCSPDisplayItemGroup::SetRightBorder(int16_t Value)
{
    SetBorder(RightBorder, Value);
}
void TKCSPDisplayItemGroup::SetTopBorder(int16_t Value)
{
    SetBorder(TopBorder, Value);
}
void TKCSPDisplayItemGroup::SetBottomBorder(int16_t Value)
{
    SetBorder(BottomBorder, Value);
}

// FoldedUp keeps its value when folding is disallowed. GetDisplayHeight, GetClientArea and Paint
// look at it only while AllowFoldUp is set.
void TKCSPDisplayItemGroup::SetAllowFoldUp(bool Value)
{
    if (Value == AllowFoldUp)
        return;
    AllowFoldUp = Value;
    Changed();
}

void TKCSPDisplayItemGroup::SetFoldedUp(bool Value)
{
    if (Value == FoldedUp)
        return;
    FoldedUp = Value;
    // Folding changes the height of the group and so moves the bands below it. It is reported as
    // cfChildAddedValue, not as the cfValue that Changed() sends.
    Notify(this, cfChildAddedValue);
}

void TKCSPDisplayItemGroup::SetFoldedUpHeight(int16_t Value)
{
    // Unlike the borders, this value is clamped: 0 becomes 3 and 250 becomes 100. Clamping comes
    // before the comparison, so 250 on a group already at 100 changes nothing and stays silent.
    Value = std::clamp<int16_t>(Value, 3, 100);
    if (Value == FoldedUpHeight)
        return;
    FoldedUpHeight = Value;
    Notify(this, cfChildAddedValue);
}

// Writes the fields directly to send one notification instead of seven. The range checks of the
// setters do not run, so the caller must keep borders within 0 to 99 and the folded height within
// 3 to 100.
void TKCSPDisplayItemGroup::SetupGroup(int16_t ALeftBorder, int16_t ATopBorder,
                                       int16_t ARightBorder, int16_t ABottomBorder,
                                       bool AAllowFoldUp, int16_t AFoldedUpHeight, bool AFoldedUp)
{
    LeftBorder = ALeftBorder;
    TopBorder = ATopBorder;
    RightBorder = ARightBorder;
    BottomBorder = ABottomBorder;
    AllowFoldUp = AAllowFoldUp;
    FoldedUpHeight = AFoldedUpHeight;
    FoldedUp = AFoldedUp;
    Changed();
}

// Sums recursively, since a child may itself be a group or a splitter. Example: both bevels, a
// title strip of 20, borders of 3 above and below and two children of 21 give 4 + 20 + 6 + 42 =
// 72, or 24 when folded.
int32_t TKCSPDisplayItemGroup::GetDisplayHeight()
{
    if (!Visible)
        return 0;
    // A bevel of any style other than 0 takes one pixel at the top and one at the bottom.
    int32_t H = (OuterBevel != 0 ? 2 : 0) + (InnerBevel != 0 ? 2 : 0);
    if (AllowFoldUp) {
        H += FoldedUpHeight;
        if (FoldedUp)
            return H;
    }
    H += TopBorder + BottomBorder;
    for (int32_t I = 0; I < GetCount(); ++I) {
        TKCItem* C = GetItem(I);
        // Children that are not display items take no space, and a negative height cannot shrink
        // the group.
        if (C->IsInstanceOf(&TKCSPDisplayItem::ClassInfo))
            H += std::max(0, static_cast<TKCSPDisplayItem*>(C)->GetDisplayHeight());
    }
    return H;
}

// Removes the same insets that GetDisplayHeight adds. In the example there, a band from 0 to 72
// loses 2 for the bevels, 20 for the strip and 3 for the top border, so the area starts at 25; it
// ends at 72 - 2 - 3 = 67, which leaves the 42 the children need.
void TKCSPDisplayItemGroup::GetClientArea(const TRect& Rect, TRect& Area)
{
    if (AllowFoldUp && FoldedUp) {
        Area = EmptyMarkerRect;
        return;
    }
    Area = Rect;
    const int32_t Bevels = (OuterBevel != 0 ? 1 : 0) + (InnerBevel != 0 ? 1 : 0);
    Area = TRect(Area.Left + Bevels, Area.Top + Bevels, Area.Right - Bevels, Area.Bottom - Bevels);
    if (AllowFoldUp)
        Area.Top += FoldedUpHeight;
    Area.Top += TopBorder;
    Area.Bottom -= BottomBorder;
    Area.Left += LeftBorder;
    Area.Right -= RightBorder;
}

TKCSPDisplayItem* TKCSPDisplayItemGroup::ItemAtPos(TRect& ItemRect, int32_t X, int32_t Y)
{
    if (!Visible || !Inside(ItemRect, X, Y))
        return nullptr;
    if (FoldedUp)
        return this;
    TRect Area;
    GetClientArea(ItemRect, Area);
    // Bevels, title strip and borders belong to the group itself. ItemRect then still holds the
    // whole band, which MouseDown needs to locate the strip.
    if (!Inside(Area, X, Y))
        return this;
    ItemRect = Area;
    TKCSPDisplayItem* Hit = nullptr;
    bool Found = false;
    ForEachBand(*this, Area.Left, Area.Top, Area.Right, true,
                [&](TKCSPDisplayItem* Child, const TRect& Band) {
                    if (!Inside(Band, X, Y))
                        return true;
                    // A copy, because the child narrows it further when it is a container. The
                    // caller ends up with the band of the innermost item.
                    TRect R = Band;
                    Hit = Child->ItemAtPos(R, X, Y);
                    ItemRect = R;
                    Found = true;
                    return false;
                });
    return Found ? Hit : nullptr;
}

void TKCSPDisplayItemGroup::Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect)
{
    if (!RectsOverlap(ClipRect, ItemRect, false))
        return;
    // DrawBevels shrinks R, so the strip and the children start inside the bevels.
    TRect R = ItemRect;
    DrawBevels(Canvas, R);
    if (AllowFoldUp) {
        const TRect B(R.Left, R.Top, R.Right, R.Top + FoldedUpHeight);
        // The arrow is 8 pixels wide, and the caption starts one pixel to the right of it. The
        // glyph changes with the fold state.
        const TRect Arrow(B.Left + 2, B.Top + 1, B.Left + 10, B.Bottom - 2);
        DrawArrowGlyph(Canvas, Arrow, FoldedUp ? 3 : 2, 5, 1, TextColor);
        // A caption that is empty or made of spaces only is not drawn.
        const size_t First = Text.find_first_not_of(' ');
        if (First != std::string::npos)
            DrawItemText(Canvas, TRect(Arrow.Right + 1, B.Top, B.Right, B.Bottom), 4);
        Draw3DFrame(Canvas, B, true, true);
        R.Top += FoldedUpHeight;
    }
    // These insets must match GetClientArea, otherwise the bands painted here differ from those
    // ItemAtPos tests.
    R.Top += TopBorder;
    R.Bottom -= BottomBorder;
    R.Left += LeftBorder;
    R.Right -= RightBorder;
    if (!Visible || (AllowFoldUp && FoldedUp))
        return;
    // Hidden children are left out of the walk, as they have nothing to paint.
    ForEachBand(*this, R.Left, R.Top, R.Right, false,
                [&](TKCSPDisplayItem* Child, const TRect& Band) {
                    Child->Paint(Canvas, ClipRect, Band);
                    return true;
                });
}

TKCSPDisplayItem* TKCSPDisplayItemGroup::MouseDown(void*, TMouseButton, TShiftState, TCanvas&,
                                                   const TRect& ItemRect, int32_t X, int32_t Y)
{
    // Only a press in the top FoldedUpHeight pixels of the band toggles the fold. A press
    // elsewhere changes nothing, but the group is still returned and so takes the capture.
    if (Visible && AllowFoldUp &&
        Inside(TRect(ItemRect.Left, ItemRect.Top, ItemRect.Right, ItemRect.Top + FoldedUpHeight), X,
               Y))
        SetFoldedUp(!FoldedUp);
    return this;
}

// Splitter columns

TKCSPDisplayItemSplitterLeft::TKCSPDisplayItemSplitterLeft(TKC* Owner, int32_t UniqueCode,
                                                           const std::string& Name)
    : TKCSPDisplayItemGroup(Owner, UniqueCode, Name)
{
    // Without borders and bevels a column adds nothing of its own to the height, and its children
    // get the full column width until borders are set.
    LeftBorder = RightBorder = TopBorder = BottomBorder = 0;
    OuterBevel = 0;
    InnerBevel = 0;
}

// Splitter

TKCSPDisplayItemSplitter::TKCSPDisplayItemSplitter(TKC* Owner, int32_t UniqueCode,
                                                   const std::string& Name)
    : TKCSPDisplayItem(Owner, UniqueCode, Name)
{
    auto L =
        TKCSPDisplayItemSplitterLeft::ClassInfo.Create(this, -1, "TKCSPDisplayItemSplitterLeft");
    auto R =
        TKCSPDisplayItemSplitterRight::ClassInfo.Create(this, -1, "TKCSPDisplayItemSplitterRight");
    // Left and Right are used throughout without a null test, so both columns must exist for as
    // long as the splitter does.
    Left = static_cast<TKCSPDisplayItemSplitterLeft*>(L.release());
    Right = static_cast<TKCSPDisplayItemSplitterRight*>(R.release());
    // The positions match the order of SplitterChildren.
    InsertChild(Left, 0, true);
    InsertChild(Right, 1, true);
}

long double TKCSPDisplayItemSplitter::GetNumber(int32_t Index)
{
    if (Index == piLeftSplitWidth)
        return LeftSplitWidth;
    if (Index == piLeftSplitPercentage)
        return LeftSplitPercentage;
    return TKCSPDisplayItem::GetNumber(Index);
}

void TKCSPDisplayItemSplitter::SetNumber(int32_t Index, long double Value)
{
    if (Index == piLeftSplitWidth)
        SetLeftSplitWidth(Clamp16(Value));
    else if (Index == piLeftSplitPercentage)
        SetLeftSplitPercentage(Clamp16(Value));
    else
        TKCSPDisplayItem::SetNumber(Index, Value);
}

bool TKCSPDisplayItemSplitter::GetBool(int32_t Index)
{
    return Index == piUseSplitPercentage ? UseSplitPercentage : TKCSPDisplayItem::GetBool(Index);
}

void TKCSPDisplayItemSplitter::SetBool(int32_t Index, bool Value)
{
    if (Index == piUseSplitPercentage)
        SetUseSplitPercentage(Value);
    else
        TKCSPDisplayItem::SetBool(Index, Value);
}

// Makes nothing new: the class code picks one of the two columns the constructor created, so there
// are never duplicates. Other codes answer null.
TKCItem* TKCSPDisplayItemSplitter::CreateChild(int16_t ClassCode, int32_t, bool)
{
    const int32_t I = IndexOfChildCode(ClassCode);
    if (I == 0)
        return Left;
    if (I == 1)
        return Right;
    return nullptr;
}

// Empties the columns but keeps them, because Left and Right must stay valid.
void TKCSPDisplayItemSplitter::ClearContent()
{
    BeginUpdate();
    Left->ClearContent();
    Right->ClearContent();
    EndUpdate();
}

void TKCSPDisplayItemSplitter::SetLeftSplitWidth(int16_t Value)
{
    if (Value < 0 || Value == LeftSplitWidth)
        return;
    LeftSplitWidth = Value;
    Changed();
}

void TKCSPDisplayItemSplitter::SetLeftSplitPercentage(int16_t Value)
{
    // Refused, not clamped: 101 leaves the old percentage. The pixel width above has no upper
    // limit.
    if (Value < 0 || Value > 100 || Value == LeftSplitPercentage)
        return;
    LeftSplitPercentage = Value;
    Changed();
}

void TKCSPDisplayItemSplitter::SetUseSplitPercentage(bool Value)
{
    if (Value == UseSplitPercentage)
        return;
    UseSplitPercentage = Value;
    Changed();
}

// The split values are stored unchecked, while the borders pass through their setters and are
// ignored outside 0 to 99. The left borders of the columns are not touched.
void TKCSPDisplayItemSplitter::SetupSplitter(int16_t ALeftSplitWidth, int16_t ALeftSplitPercentage,
                                             bool AUseSplitPercentage, const std::string& LeftName,
                                             const std::string& RightName, int16_t LeftRightBorder,
                                             int16_t RightRightBorder)
{
    LeftSplitWidth = ALeftSplitWidth;
    LeftSplitPercentage = ALeftSplitPercentage;
    UseSplitPercentage = AUseSplitPercentage;
    Left->SetName(LeftName);
    Left->SetRightBorder(LeftRightBorder);
    Right->SetName(RightName);
    Right->SetRightBorder(RightRightBorder);
    Changed();
}

// The taller column decides: 42 and 63 give 63. A hidden column counts as 0, and the stored
// DisplayHeight plays no part.
int32_t TKCSPDisplayItemSplitter::GetDisplayHeight()
{
    if (!Visible)
        return 0;
    return std::max(Left->GetDisplayHeight(), Right->GetDisplayHeight());
}

// Halves go to the even number: 50 percent of 205 is 102.5, so the left column gets 102 pixels and
// the right one the remaining 103.
int32_t TKCSPDisplayItemSplitter::ColumnWidth(const TRect& Rect) const
{
    if (UseSplitPercentage)
        return RoundSP(double(Rect.Width()) * LeftSplitPercentage / 100.0);
    return LeftSplitWidth;
}

// A column whose neighbour is hidden takes the whole band, and a hidden one gets the marker
// rectangle.
void TKCSPDisplayItemSplitter::GetLeftRect(const TRect& Rect, TRect& LeftRect)
{
    if (!Left->GetVisible())
        LeftRect = EmptyMarkerRect;
    else if (!Right->GetVisible())
        LeftRect = Rect;
    else
        LeftRect = TRect(Rect.Left, Rect.Top, Rect.Left + ColumnWidth(Rect), Rect.Bottom);
}

// Starts at the same ColumnWidth where the left column ends, so the two meet without gap or
// overlap.
void TKCSPDisplayItemSplitter::GetRightRect(const TRect& Rect, TRect& RightRect)
{
    if (!Right->GetVisible())
        RightRect = EmptyMarkerRect;
    else if (Left->GetVisible())
        RightRect = TRect(Rect.Left + ColumnWidth(Rect), Rect.Top, Rect.Right, Rect.Bottom);
    else
        RightRect = Rect;
}

// The splitter never answers itself: the result is a column, something inside a column, or null.
TKCSPDisplayItem* TKCSPDisplayItemSplitter::ItemAtPos(TRect& ItemRect, int32_t X, int32_t Y)
{
    if (!Visible || !Inside(ItemRect, X, Y))
        return nullptr;
    TRect L;
    GetLeftRect(ItemRect, L);
    if (L != EmptyMarkerRect && Inside(L, X, Y)) {
        // Narrowed before the call, because the column measures its children from the rectangle it
        // is given.
        ItemRect = L;
        return Left->ItemAtPos(ItemRect, X, Y);
    }
    TRect R;
    GetRightRect(ItemRect, R);
    // With the right column hidden this is the marker rectangle, and the column then answers null
    // because it is not visible.
    ItemRect = R;
    return Right->ItemAtPos(ItemRect, X, Y);
}

// Draws nothing of its own. Each column gets the full height of the band, so the background of the
// shorter one reaches down to the bottom.
void TKCSPDisplayItemSplitter::Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect)
{
    if (!RectsOverlap(ClipRect, ItemRect, false))
        return;
    TRect L;
    GetLeftRect(ItemRect, L);
    if (L != EmptyMarkerRect)
        Left->Paint(Canvas, ClipRect, L);
    TRect R;
    GetRightRect(ItemRect, R);
    if (R != EmptyMarkerRect)
        Right->Paint(Canvas, ClipRect, R);
}
