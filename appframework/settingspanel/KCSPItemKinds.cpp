/*
 * Implements the concrete rows of a settings panel: headings, plain, icon and colour buttons, and
 * check or radio items. A press on a button draws the pressed frame and answers the item itself,
 * moves report whether the pointer is still inside, and the release restores the frame and carries
 * out the action. Property setters store a value and call Changed(); the combined setters store
 * several and call it once. The bevelled kinds paint from a working copy of the item rectangle,
 * place their image or boxes with the Get...Rect helpers, and give the text what is left. The same
 * box helpers serve the hit tests of the checked item, so drawing and clicking share one geometry.
 */
#include "appframework/settingspanel/KCSPItemKinds.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/settingspanel/KCSPDisplayItems.h"
#include "appframework/settingspanel/KCSPGroups.h"
#include "itemframework/text/KCGeometry.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"

#include <cmath>

namespace {

// Each table lists only what its class adds. Inherited properties are reached because the
// accessors below pass unknown indices on to the base class.
constexpr TKCPropInfo IconBtnProps[] = {
    {"IMIX", "Image Index", ptNumber, psInt16, 0},
};
constexpr TKCPropInfo ColorBtnProps[] = {
    {"COLO", "Color", ptNumber, psColor, 0},
    {"BXS", "Box Size", ptNumber, psInt16, 0},
};
constexpr TKCPropInfo CheckedBtnProps[] = {
    {"CHK", "Checked", ptBoolean, psYesNo, 0},
    {"SCB", "Show Color Box", ptBoolean, psYesNo, 0},
    {"RDS", "Radio Style", ptBoolean, psYesNo, 0},
    {"TPF", "Tickmark PPFName", ptString, psPlainText, 0},
};

// Keeps the edge rule of the hit test in one place for the move and release handlers.
bool Inside(const TRect& R, int32_t X, int32_t Y)
{
    return PointInRect(R, TPoint(X, Y), false);
}

// Rounds by the current floating-point mode, normally to nearest with ties to even: 2.6 gives 3
// and 2.5 gives 2, where a bare cast would cut both to 2. The value must fit int32_t, since the
// cast is undefined outside that range.
int32_t Rounded(long double Value)
{
    return int32_t(std::nearbyintl(Value));
}

} // namespace

// The second argument names the C++ base class and must stay in step with the class declaration,
// because code here casts with static_cast after an IsInstanceOf test. The class codes must stay
// distinct.
KC_DEFINE_ITEM_CLASS(TKCSPDIHeading, TKCSPDisplayItem,
                     {.ClassCode = 32503, .DisplayName = "TKCSPDIHeading", .ImageIndex = 67});
KC_DEFINE_ITEM_CLASS(TKCSPDIBtn, TKCSPDisplayItem,
                     {.ClassCode = 32504, .DisplayName = "TKCSPDIBtn", .ImageIndex = 68});
KC_DEFINE_ITEM_CLASS(
    TKCSPDIIconBtn, TKCSPDIBtn,
    {.ClassCode = 32513, .DisplayName = "TKCSPDIIconBtn", .ImageIndex = 77, .Props = IconBtnProps});
KC_DEFINE_ITEM_CLASS(TKCSPDIColorBtn, TKCSPDIBtn,
                     {.ClassCode = 32505,
                      .DisplayName = "TKCSPDIColorBtn",
                      .ImageIndex = 69,
                      .Props = ColorBtnProps});
KC_DEFINE_ITEM_CLASS(TKCSPDICheckedBtn, TKCSPDIColorBtn,
                     {.ClassCode = 32506,
                      .DisplayName = "TKCSPDICheckedBtn",
                      .ImageIndex = 70,
                      .Props = CheckedBtnProps});

// Heading

TKCSPDIHeading::TKCSPDIHeading(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCSPDisplayItem(Owner, UniqueCode, Name)
{
    OuterBevel = 0;
    InnerBevel = 0;
}

// A heading answers null and draws nothing on a press, whereas the buttons answer themselves.
TKCSPDisplayItem* TKCSPDIHeading::MouseDown(void*, TMouseButton, TShiftState, TCanvas&,
                                            const TRect&, int32_t, int32_t)
{
    return nullptr;
}

// Button

void TKCSPDIBtn::DrawPressed(TCanvas& Canvas, const TRect& ItemRect)
{
    // Redraws just the frame, directly on the canvas, so the face and text stay as Paint left
    // them. DrawReleased must get the same rectangle to cover this frame again.
    Draw3DFrame(Canvas, ItemRect, false, false);
}

void TKCSPDIBtn::DrawReleased(TCanvas& Canvas, const TRect& ItemRect)
{
    Draw3DFrame(Canvas, ItemRect, true, true);
}

void TKCSPDIBtn::Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect)
{
    if (!RectsOverlap(ClipRect, ItemRect, false))
        return;
    DrawButtonFace(Canvas, ItemRect, BackgroundColor, true, false, true, bsSolid);
    DrawItemText(Canvas, ItemRect, 0);
}

TKCSPDisplayItem* TKCSPDIBtn::MouseDown(void*, TMouseButton, TShiftState, TCanvas& Canvas,
                                        const TRect& ItemRect, int32_t, int32_t)
{
    DrawPressed(Canvas, ItemRect);
    return this;
}

// Leaving the item restores the released frame before answering false, so a press dragged away
// does not stay visible.
bool TKCSPDIBtn::MouseMove(void*, TShiftState, TCanvas& Canvas, const TRect& ItemRect, int32_t X,
                           int32_t Y)
{
    if (Inside(ItemRect, X, Y))
        return true;
    DrawReleased(Canvas, ItemRect);
    return false;
}

// The release position is not tested here; only MouseMove looks at it. FireClick comes last, so
// the handler runs with the frame already restored and nothing touches the item afterwards.
void TKCSPDIBtn::MouseUp(void*, TMouseButton, TShiftState, TCanvas& Canvas, const TRect& ItemRect,
                         int32_t, int32_t)
{
    DrawReleased(Canvas, ItemRect);
    FireClick();
}

// Icon button

TKCSPDIIconBtn::TKCSPDIIconBtn(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCSPDIBtn(Owner, UniqueCode, Name)
{
    TextAlignment = 0;
    OuterBevel = 2;
    InnerBevel = 0;
    // Looks up the owner chain for the nearest panel and takes its image list once, at
    // construction. With no such owner Images stays unset, which GetImageRect and Paint both allow
    // for.
    for (TKC* O = Owner; O; O = O->GetOwner())
        if (O->IsInstanceOf(&TKCSPDisplayItems::ClassInfo)) {
            Images = static_cast<TKCSPDisplayItems*>(O)->Images;
            break;
        }
}

long double TKCSPDIIconBtn::GetNumber(int32_t Index)
{
    return Index == piImageIndex ? ImageIndex : TKCSPDIBtn::GetNumber(Index);
}

void TKCSPDIIconBtn::SetNumber(int32_t Index, long double Value)
{
    if (Index == piImageIndex)
        SetImageIndex(int16_t(Rounded(Value)));
    else
        TKCSPDIBtn::SetNumber(Index, Value);
}

// Accepts any index, negative ones included; Paint checks it against the image list before
// drawing.
void TKCSPDIIconBtn::SetImageIndex(int16_t Value)
{
    if (Value == ImageIndex)
        return;
    ImageIndex = Value;
    Changed();
}

// Centres the image vertically and places it by TextAlignment: 0 left, 1 right, otherwise centred.
// For a 100 by 30 rectangle at the origin and 16 by 16 images, Top is 15 - 8 = 7 and Left is 4, 80
// or 42. Without an image list the result is the empty marker, so callers must test Images before
// using it as a position.
void TKCSPDIIconBtn::GetImageRect(const TRect& Rect, TRect& ImageRect)
{
    if (!Images) {
        ImageRect = EmptyMarkerRect;
        return;
    }
    const int32_t W = Images->Width();
    const int32_t H = Images->Height();
    const int32_t Top = (Rect.Top + Rect.Bottom) / 2 - H / 2;
    int32_t Left;
    if (TextAlignment == 0)
        Left = Rect.Left + 4;
    else if (TextAlignment == 1)
        Left = Rect.Right - W - 4;
    else
        Left = (Rect.Left + Rect.Right) / 2 - W / 2;
    ImageRect = TRect(Left, Top, Left + W, Top + H);
}

void TKCSPDIIconBtn::Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect)
{
    if (!RectsOverlap(ClipRect, ItemRect, false))
        return;
    TRect Inner = ItemRect;
    DrawBevels(Canvas, Inner);
    TRect Img;
    GetImageRect(Inner, Img);
    if (Images) {
        // An index outside the list draws the placeholder only if there is no text to show
        // instead. The image's space is reserved either way, so labels with and without a valid
        // icon line up.
        if (ImageIndex >= 0 && ImageIndex < Images->Count())
            Images->Draw(Canvas, Img.Left, Img.Top, ImageIndex, true);
        else if (Text.empty())
            DrawAlignedText(Canvas, Inner, "(No Icon)", 2, TextColor, TextSize, 4, TextFont,
                            TextBold, TextItalic);
    }
    // Without an image list the text keeps the whole inner rectangle.
    if (TextAlignment == 2 || Text.empty())
        return;
    TRect T = Inner;
    if (Images) {
        if (TextAlignment == 1)
            T.Right = Img.Left;
        else
            T.Left = Img.Right;
    }
    DrawItemText(Canvas, T, 4);
}

TKCSPDisplayItem* TKCSPDIIconBtn::MouseDown(void*, TMouseButton, TShiftState, TCanvas& Canvas,
                                            const TRect& ItemRect, int32_t, int32_t)
{
    // Only push buttons get frame feedback; on the others a frame drawn here would overwrite the
    // bevels from Paint. The item is answered in both cases, so a flat button still clicks.
    if (IsPushButton())
        DrawPressed(Canvas, ItemRect);
    return this;
}

bool TKCSPDIIconBtn::MouseMove(void*, TShiftState, TCanvas& Canvas, const TRect& ItemRect,
                               int32_t X, int32_t Y)
{
    if (Inside(ItemRect, X, Y))
        return true;
    if (IsPushButton())
        DrawReleased(Canvas, ItemRect);
    return false;
}

void TKCSPDIIconBtn::MouseUp(void*, TMouseButton, TShiftState, TCanvas& Canvas,
                             const TRect& ItemRect, int32_t, int32_t)
{
    if (IsPushButton())
        DrawReleased(Canvas, ItemRect);
    FireClick();
}

// Colour button

TKCSPDIColorBtn::TKCSPDIColorBtn(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCSPDIBtn(Owner, UniqueCode, Name)
{
    TextAlignment = 0;
    OuterBevel = 2;
    InnerBevel = 0;
}

long double TKCSPDIColorBtn::GetNumber(int32_t Index)
{
    if (Index == piColor)
        return Color;
    if (Index == piBoxSize)
        return BoxSize;
    return TKCSPDIBtn::GetNumber(Index);
}

void TKCSPDIColorBtn::SetNumber(int32_t Index, long double Value)
{
    // Converts through int64_t rather than Rounded, because a value such as 4278190080
    // (0xFF000000) does not fit int32_t.
    if (Index == piColor)
        SetColor(TColor(int64_t(std::nearbyintl(Value))));
    else if (Index == piBoxSize)
        SetBoxSize(int16_t(Rounded(Value)));
    else
        TKCSPDIBtn::SetNumber(Index, Value);
}

void TKCSPDIColorBtn::SetColor(TColor Value)
{
    if (Value == Color)
        return;
    Color = Value;
    Changed();
}

// Sizes outside 8..100 are ignored, not clamped: 7 or 101 leaves the old size in place.
void TKCSPDIColorBtn::SetBoxSize(int16_t Value)
{
    if (Value < 8 || Value > 100 || Value == BoxSize)
        return;
    BoxSize = Value;
    Changed();
}

// Applies neither the 8..100 limit nor the equality test, so the caller must pass a valid size,
// and Changed() is called even if both values are the same as before.
void TKCSPDIColorBtn::SetColorAndBoxSize(TColor Value, int16_t Size)
{
    Color = Value;
    BoxSize = Size;
    Changed();
}

// Places a square box 4 in from the left, centred vertically. With a row 24 high at the origin and
// BoxSize 16, Top is (24 - 16) / 2 = 4 and the box is 4, 4, 20, 20. A box taller than the row gets
// a Top above it.
void TKCSPDIColorBtn::GetColorBoxRect(const TRect& Rect, TRect& BoxRect)
{
    const int32_t Top = Rect.Top + (Rect.Height() - BoxSize) / 2;
    BoxRect = TRect(Rect.Left + 4, Top, Rect.Left + 4 + BoxSize, Top + BoxSize);
}

void TKCSPDIColorBtn::PaintColorBox(TCanvas& Canvas, const TRect& Box)
{
    DrawButtonFace(Canvas, Box, Color, false, false, false, TBrushStyle(BoxBrushStyle));
    if (BoxPenStyle != psClear) {
        Canvas.Pen.Color = BoxPenColor;
        Canvas.Pen.Style = TPenStyle(BoxPenStyle);
        Canvas.Pen.Width = 1;
        Canvas.Pen.Mode = pmCopy;
        // The clear brush keeps Rectangle from painting over the fill, and the outline sits one
        // pixel inside the box. Both styles are set back to solid for later drawing, but the pen
        // keeps this colour, width and mode.
        Canvas.Brush.Style = bsClear;
        Canvas.Rectangle(Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1);
        Canvas.Brush.Style = bsSolid;
        Canvas.Pen.Style = psSolid;
    }
}

void TKCSPDIColorBtn::Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect)
{
    if (!RectsOverlap(ClipRect, ItemRect, false))
        return;
    TRect Inner = ItemRect;
    DrawBevels(Canvas, Inner);
    TRect Box;
    GetColorBoxRect(Inner, Box);
    PaintColorBox(Canvas, Box);
    TRect T = Inner;
    T.Left = Box.Right;
    DrawItemText(Canvas, T, 4);
}

TKCSPDisplayItem* TKCSPDIColorBtn::MouseDown(void*, TMouseButton, TShiftState, TCanvas& Canvas,
                                             const TRect& ItemRect, int32_t, int32_t)
{
    if (IsPushButton())
        DrawPressed(Canvas, ItemRect);
    return this;
}

bool TKCSPDIColorBtn::MouseMove(void*, TShiftState, TCanvas& Canvas, const TRect& ItemRect,
                                int32_t X, int32_t Y)
{
    if (Inside(ItemRect, X, Y))
        return true;
    if (IsPushButton())
        DrawReleased(Canvas, ItemRect);
    return false;
}

// The dialog edits a copy, so cancelling leaves Color untouched. True means the colour really
// changed and Changed() has been called; both MouseUp handlers rely on that to decide whether to
// notify.
bool TKCSPDIColorBtn::ChooseColor()
{
    TColor C = Color;
    if (!ExecuteSettingsColorDialog(C) || C == Color)
        return false;
    SetColor(C);
    return true;
}

void TKCSPDIColorBtn::MouseUp(void*, TMouseButton, TShiftState, TCanvas& Canvas,
                              const TRect& ItemRect, int32_t, int32_t)
{
    if (IsPushButton())
        DrawReleased(Canvas, ItemRect);
    // Cancelling, or picking the same colour again, raises no click.
    if (ChooseColor())
        FireClick();
}

// Checked button

TKCSPDICheckedBtn::TKCSPDICheckedBtn(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCSPDIColorBtn(Owner, UniqueCode, Name)
{
    TextAlignment = 0;
}

bool TKCSPDICheckedBtn::GetBool(int32_t Index)
{
    switch (Index) {
    case piChecked:
        return Checked;
    case piShowColorBox:
        return ShowColorBox;
    case piRadioStyle:
        return RadioStyle;
    default:
        return TKCSPDIColorBtn::GetBool(Index);
    }
}

void TKCSPDICheckedBtn::SetBool(int32_t Index, bool Value)
{
    switch (Index) {
    case piChecked:
        SetChecked(Value);
        break;
    case piShowColorBox:
        SetShowColorBox(Value);
        break;
    case piRadioStyle:
        SetRadioStyle(Value);
        break;
    default:
        TKCSPDIColorBtn::SetBool(Index, Value);
    }
}

std::string TKCSPDICheckedBtn::GetText(int32_t Index)
{
    return Index == piTickmarkPPFName ? TickmarkPPFName : TKCSPDIColorBtn::GetText(Index);
}

void TKCSPDICheckedBtn::SetText(int32_t Index, const std::string& S)
{
    if (Index == piTickmarkPPFName)
        SetTickmarkPPFName(S);
    else
        TKCSPDIColorBtn::SetText(Index, S);
}

// Neither raises OnCheck nor clears the other radio items; MouseUp does both. Code that checks a
// radio item directly has to clear the rest of its group itself.
void TKCSPDICheckedBtn::SetChecked(bool Value)
{
    if (Value == Checked)
        return;
    Checked = Value;
    Changed();
}

void TKCSPDICheckedBtn::SetShowColorBox(bool Value)
{
    if (Value == ShowColorBox)
        return;
    ShowColorBox = Value;
    Changed();
}

void TKCSPDICheckedBtn::SetRadioStyle(bool Value)
{
    if (Value == RadioStyle)
        return;
    RadioStyle = Value;
    Changed();
}

void TKCSPDICheckedBtn::SetTickmarkPPFName(const std::string& Value)
{
    if (Value == TickmarkPPFName)
        return;
    TickmarkPPFName = Value;
    Changed();
}

// Sets all three flags with a single Changed() call, made even when nothing differs.
void TKCSPDICheckedBtn::SetCheckState(bool AChecked, bool AShowColorBox, bool ARadioStyle)
{
    Checked = AChecked;
    ShowColorBox = AShowColorBox;
    RadioStyle = ARadioStyle;
    Changed();
}

// The tick mark takes the place where a plain colour button has its box. The base class must be
// named in the call, as the override below would answer the shifted colour box.
void TKCSPDICheckedBtn::GetCheckBoxRect(const TRect& Rect, TRect& BoxRect)
{
    TKCSPDIColorBtn::GetColorBoxRect(Rect, BoxRect);
}

// Moves the box right of the tick mark and keeps the base's vertical position. With Rect.Left 0
// and BoxSize 16 the tick spans 4..20 and the colour box 24..40, a gap of 4.
void TKCSPDICheckedBtn::GetColorBoxRect(const TRect& Rect, TRect& BoxRect)
{
    TKCSPDIColorBtn::GetColorBoxRect(Rect, BoxRect);
    BoxRect.Left = Rect.Left + BoxSize + 8;
    BoxRect.Right = BoxRect.Left + BoxSize;
}

void TKCSPDICheckedBtn::Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect)
{
    if (!RectsOverlap(ClipRect, ItemRect, false))
        return;
    TRect Inner = ItemRect;
    DrawBevels(Canvas, Inner);
    TRect Tick;
    GetCheckBoxRect(Inner, Tick);
    if (RadioStyle)
        DrawRadioButton(Canvas, Tick, Checked);
    else
        DrawCheckBox(Canvas, Tick, Checked, clWindow);
    // Text starts after the last box drawn: the tick mark, or the colour box when that is shown.
    int32_t TextLeft = Tick.Right;
    if (ShowColorBox) {
        TRect Box;
        GetColorBoxRect(Inner, Box);
        const bool Outlined = BoxPenStyle != psClear;
        const TBrushStyle BS = TBrushStyle(BoxBrushStyle);
        // Shapes 1 to 3 draw a symbol; any other value falls back to the square box.
        switch (BoxShape) {
        case 1:
            DrawEllipseSymbol(Canvas, Box, Color, BoxPenColor, BS, Outlined);
            break;
        case 2:
            DrawTriangleSymbol(Canvas, Box, Color, BoxPenColor, BS, Outlined);
            break;
        case 3:
            DrawDiamondSymbol(Canvas, Box, Color, BoxPenColor, BS, Outlined);
            break;
        default:
            PaintColorBox(Canvas, Box);
        }
        TextLeft = Box.Right;
    }
    TRect T = Inner;
    T.Left = TextLeft;
    DrawItemText(Canvas, T, 4);
}

// Clears the other checked radio items in this item's group, leaving the item itself to the
// caller. The group is the direct children of its owner, or of both columns when the owner is a
// splitter column, so a choice on the left clears one on the right. Items nested deeper are not
// reached, and without an owner nothing happens.
void TKCSPDICheckedBtn::UncheckRadioGroup()
{
    TKC* Parent = GetOwner();
    if (!Parent)
        return;
    std::vector<TKC*> Groups;
    TKC* Splitter = Parent->GetOwner();
    if (Parent->IsInstanceOf(&TKCSPDisplayItemSplitterLeft::ClassInfo) && Splitter &&
        Splitter->IsInstanceOf(&TKCSPDisplayItemSplitter::ClassInfo)) {
        for (int32_t I = 0; I < Splitter->GetCount(); ++I)
            if (TKC* Column = Splitter->GetItem(I)->AsContainer())
                Groups.push_back(Column);
    } else {
        Groups.push_back(Parent);
    }
    for (TKC* G : Groups) {
        // Each SetChecked below calls Changed(), so the container is suspended during the loop.
        // The earlier state is put back rather than plain false, so a suspension begun by a caller
        // stays in force.
        const bool WasSuspended = G->IsSuspended();
        G->SetSuspended(true);
        for (int32_t I = 0; I < G->GetCount(); ++I) {
            TKCItem* C = G->GetItem(I);
            if (C == this || !C->IsInstanceOf(&TKCSPDICheckedBtn::ClassInfo))
                continue;
            auto* B = static_cast<TKCSPDICheckedBtn*>(C);
            // Plain check boxes among the children keep their state, and radio items already clear
            // are left alone.
            if (B->RadioStyle && B->Checked)
                B->SetChecked(false);
        }
        G->SetSuspended(WasSuspended);
    }
}

// Tries the targets in order: the colour box, then the tick mark, then the rest of the button. The
// first match ends the handling, so one release causes at most one kind of action.
void TKCSPDICheckedBtn::MouseUp(void*, TMouseButton, TShiftState, TCanvas& Canvas,
                                const TRect& ItemRect, int32_t X, int32_t Y)
{
    const bool Push = IsPushButton();
    if (Push)
        DrawReleased(Canvas, ItemRect);
    if (ShowColorBox) {
        TRect Box;
        GetColorBoxRect(ItemRect, Box);
        if (Inside(Box, X, Y)) {
            if (ChooseColor()) {
                if (OnColorChange)
                    OnColorChange(this);
                else
                    FireClick();
            }
            // Returns even when the dialog was cancelled, so a click on the colour box never
            // toggles the tick.
            return;
        }
    }
    TRect Tick;
    GetCheckBoxRect(ItemRect, Tick);
    // On a push button without an OnClick handler the whole surface toggles; with one, only the
    // tick mark does and the rest clicks.
    if (Inside(Tick, X, Y) || (Push && !OnClick)) {
        if (RadioStyle) {
            // A checked radio item ignores the release, since clearing it would leave the group
            // with no choice. Otherwise the others are cleared first, so two are not checked at
            // once.
            if (Checked)
                return;
            UncheckRadioGroup();
        }
        SetChecked(!Checked);
        // OnCheck takes the place of the click when it is assigned; the two are not both raised.
        if (OnCheck)
            OnCheck(this);
        else
            FireClick();
        return;
    }
    if (Push && OnClick)
        FireClick();
}

// The box styles are cast to the canvas enumerations without a range check, so renumbering those
// would silently change the look of boxes; this stops the build instead.
static_assert(psClear == 5 && bsSolid == 0, "box style defaults follow the canvas enumerations");
