/*
 * Implements the basic display item of a settings panel: its properties, its drawing and its
 * default answers to the mouse. Access by property index goes through the GetNumber, GetBool and
 * GetText families, which hand writes to the single setters and indexes they do not know to TKC. A
 * setter stores and calls Changed only when the value differs. ForEachBand stacks the items of a
 * container by their display heights and gives a visitor the rectangles. Paint draws the bevels
 * first, because they shrink the rectangle in which the text is then placed.
 */
#include "appframework/settingspanel/KCSPDisplayItem.h"

#include "appframework/paint/DrawRoutines.h"
#include "itemframework/text/KCGeometry.h"
#include "itemframework/text/KCTexts.h"
#include "platform/graphics/Canvas.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/core/StringList.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The three ptListIndex rows (TAL, OBE, IBE) are served both as a number and as a choice text, so
// a new one needs a case in GetNumber, SetNumber, GetText, SetText and GetChoices.
constexpr TKCPropInfo DisplayItemProps[] = {
    {"TXT", "Text", ptString, psPlainText, 0},
    {"DHT", "Display Height", ptNumber, psInt16, 0},
    {"BGC", "Background Color", ptNumber, psColor, 0},
    {"TAL", "Text Alignment", ptListIndex, psInt16, 0},
    {"TXTC", "Text Color", ptNumber, psColor, 0},
    {"TXTS", "Text Size", ptNumber, psInt16, 0},
    {"TXTF", "Text Font", ptString, psFontName, 0},
    {"TXTB", "Text Bold", ptBoolean, psYesNo, 0},
    {"TXTI", "Text Italic", ptBoolean, psYesNo, 0},
    {"OBE", "Outer Bevel", ptListIndex, psInt16, 0},
    {"IBE", "Inner Bevel", ptListIndex, psInt16, 0},
    {"PFN", "PPFName", ptString, psPlainText, 0},
    {"EVN", "Event Name", ptString, psPlainText, 0},
    {"VISB", "Visible", ptBoolean, psYesNo, 0},
};

// A static inside the function is built on first use, so a dialog can be set during start-up
// whatever the order in which the program's globals are built.
TKCSPColorDialogFunc& ColorDialogFunc()
{
    static TKCSPColorDialogFunc Func;
    return Func;
}

void FillChoices(TStringList& Strings, const std::vector<std::string>& Names)
{
    Strings.Clear();
    for (const std::string& S : Names)
        Strings.Add(S);
}

// One bevel ring of style Style on Rect; Rect shrinks by one pixel on every side.
void DrawBevel(TCanvas& Canvas, TRect& Rect, uint8_t Style, TColor Background, bool Thick)
{
    // Style 3 draws its ring in the background colour: it takes its pixel of room but shows no
    // relief.
    if (Style == 3) {
        Canvas.Pen.Color = Background;
        Canvas.Pen.Style = psSolid;
        Canvas.Pen.Width = 1;
        Canvas.Pen.Mode = pmCopy;
        // With a clear brush Rectangle draws only the outline and leaves the inside alone. The
        // brush is set back to solid afterwards.
        Canvas.Brush.Style = bsClear;
        Canvas.Rectangle(Rect);
        Canvas.Brush.Style = bsSolid;
    } else {
        Draw3DFrame(Canvas, Rect, Style == 2, Thick);
    }
    // Done for every style, so that the next ring lies inside this one: (0, 0, 100, 20) becomes
    // (1, 1, 99, 19).
    Rect = TRect(Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1);
}

} // namespace

KC_DEFINE_ITEM_CLASS(TKCSPDisplayItem, TKC,
                     {.ClassCode = 32502,
                      .DisplayName = "TKCSPDisplayItem",
                      .ImageIndex = 66,
                      .PersistentCode = false,
                      .Props = DisplayItemProps,
                      .ChildClasses = TKCClassList{}});

// Replaces the dialog for the whole program, since there is one stored function. An empty one
// brings TColorDialog back into use.
void SetSettingsColorDialog(TKCSPColorDialogFunc Func)
{
    ColorDialogFunc() = std::move(Func);
}

// Color is both the starting colour and the result. With the built-in dialog it keeps its value
// when the user cancels; a replacement function decides that for itself.
bool ExecuteSettingsColorDialog(TColor& Color)
{
    if (ColorDialogFunc())
        return ColorDialogFunc()(Color);
    TColorDialog Dialog;
    Dialog.Color = Color;
    if (!Dialog.Execute())
        return false;
    Color = Dialog.Color;
    return true;
}

// Ties go to the even number in the default rounding mode: 2.5 gives 2, 3.5 gives 4. The rounded
// value must fit 32 bits, as nothing here checks it.
int32_t RoundSP(double Value)
{
    return int32_t(std::nearbyint(Value));
}

// Children that are not display items are passed over, and Visit ends the walk by answering false.
// With Top 10 and heights 20, 0 and 30 the bands are 10 to 30 and 30 to 60; the middle item is
// visited, as the empty band 30 to 30, only when WithEmpty is set.
void ForEachBand(const TKC& Container, int32_t Left, int32_t Top, int32_t Right, bool WithEmpty,
                 const std::function<bool(TKCSPDisplayItem*, const TRect&)>& Visit)
{
    int32_t Y = Top;
    for (int32_t I = 0; I < Container.GetCount(); ++I) {
        TKCItem* C = Container.GetItem(I);
        if (!C->IsInstanceOf(&TKCSPDisplayItem::ClassInfo))
            continue;
        auto* D = static_cast<TKCSPDisplayItem*>(C);
        // Asks the method and not the stored height, so a hidden item counts as 0 and the items
        // below it move up.
        const int32_t H = D->GetDisplayHeight();
        if (H <= 0) {
            if (WithEmpty && !Visit(D, TRect(Left, Y, Right, Y)))
                return;
            continue;
        }
        if (!Visit(D, TRect(Left, Y, Right, Y + H)))
            return;
        Y += H;
    }
}

TKCSPDisplayItem::TKCSPDisplayItem(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKC(Owner, UniqueCode, Name)
{
}

long double TKCSPDisplayItem::GetNumber(int32_t Index)
{
    switch (Index) {
    case piDisplayHeight:
        return DisplayHeight;
    case piBackgroundColor:
        return BackgroundColor;
    case piTextAlignment:
        return TextAlignment;
    case piTextColor:
        return TextColor;
    case piTextSize:
        return TextSize;
    case piOuterBevel:
        return OuterBevel;
    case piInnerBevel:
        return InnerBevel;
    default:
        return TKC::GetNumber(Index);
    }
}

void TKCSPDisplayItem::SetNumber(int32_t Index, long double Value)
{
    // The cases below use the rounded value, while an index passed on to TKC gets the original
    // one.
    const long double R = std::nearbyintl(Value);
    switch (Index) {
    case piDisplayHeight:
        // Tested before the conversion, so a huge value or NaN is not cast to int32_t. As rounding
        // comes first, 399.4 is stored as 399 and 399.5 becomes 400 and is ignored.
        if (R >= 0 && R < 400)
            SetDisplayHeight(int32_t(R));
        break;
    case piBackgroundColor:
        SetBackgroundColor(TColor(int64_t(R)));
        break;
    case piTextAlignment:
        SetTextAlignment(uint8_t(int32_t(R)));
        break;
    case piTextColor:
        SetTextColor(TColor(int64_t(R)));
        break;
    case piTextSize:
        SetTextSize(int16_t(int32_t(R)));
        break;
    case piOuterBevel:
        SetOuterBevel(uint8_t(int32_t(R)));
        break;
    case piInnerBevel:
        SetInnerBevel(uint8_t(int32_t(R)));
        break;
    default:
        TKC::SetNumber(Index, Value);
    }
}

bool TKCSPDisplayItem::GetBool(int32_t Index)
{
    switch (Index) {
    case piTextBold:
        return TextBold;
    case piTextItalic:
        return TextItalic;
    case piVisible:
        return Visible;
    default:
        return TKC::GetBool(Index);
    }
}

void TKCSPDisplayItem::SetBool(int32_t Index, bool Value)
{
    switch (Index) {
    case piTextBold:
        SetTextBold(Value);
        break;
    case piTextItalic:
        SetTextItalic(Value);
        break;
    case piVisible:
        SetVisible(Value);
        break;
    default:
        TKC::SetBool(Index, Value);
    }
}

// The three list properties answer the name of their value here, where GetNumber answers the value
// itself.
std::string TKCSPDisplayItem::GetText(int32_t Index)
{
    switch (Index) {
    case piText:
        return Text;
    case piTextFont:
        return TextFont;
    case piPPFName:
        return PPFName;
    case piEventName:
        return EventName;
    case piTextAlignment:
        return AlignmentText(TextAlignment);
    case piOuterBevel:
        return BevelText(OuterBevel);
    case piInnerBevel:
        return BevelText(InnerBevel);
    default:
        return TKC::GetText(Index);
    }
}

void TKCSPDisplayItem::SetText(int32_t Index, const std::string& S)
{
    switch (Index) {
    case piText:
        // This is the overload with one argument, which sets the item's own text; it does not call
        // back into this method.
        SetText(S);
        break;
    case piTextFont:
        SetTextFont(S);
        break;
    case piPPFName:
        SetPPFName(S);
        break;
    case piEventName:
        SetEventName(S);
        break;
    case piTextAlignment:
    case piOuterBevel:
    case piInnerBevel: {
        // A choice text picks its value; anything else is left to the inherited handling.
        std::vector<std::string> Names;
        if (Index == piTextAlignment)
            FillAlignmentNames(Names);
        else
            FillBevelNames(Names);
        for (size_t I = 0; I < Names.size(); ++I)
            if (Names[I] == S) {
                // The position in the list is the stored value, so the third name stores 2 and the
                // order of the names must not change. The match is exact, including letter case.
                SetNumber(Index, static_cast<long double>(I));
                return;
            }
        TKC::SetText(Index, S);
        break;
    }
    default:
        TKC::SetText(Index, S);
    }
}

// Uses the same name lists as SetText, so a choice offered here is a text that SetText finds
// again.
void TKCSPDisplayItem::GetChoices(int32_t Index, TStringList& Strings)
{
    std::vector<std::string> Names;
    if (Index == piTextAlignment) {
        FillAlignmentNames(Names);
        FillChoices(Strings, Names);
    } else if (Index == piOuterBevel || Index == piInnerBevel) {
        FillBevelNames(Names);
        FillChoices(Strings, Names);
    } else {
        TKC::GetChoices(Index, Strings);
    }
}

// A hidden item takes no room but keeps its stored height, which counts again when it is shown.
// GetNumber answers the stored height even while the item is hidden.
int32_t TKCSPDisplayItem::GetDisplayHeight()
{
    return Visible ? DisplayHeight : 0;
}

void TKCSPDisplayItem::SetText(const std::string& Value)
{
    if (Value == Text)
        return;
    // Stored before Changed is called, so whatever that call reaches already reads the new value.
    // The setters below keep this order.
    Text = Value;
    Changed();
}

// Values outside 0 to 399 are ignored without a sign to the caller. SetNumber makes the same test,
// but direct callers depend on this one. With 0 a visible item takes no room, just like a hidden
// one.
void TKCSPDisplayItem::SetDisplayHeight(int32_t Value)
{
    if (Value < 0 || Value >= 400 || Value == DisplayHeight)
        return;
    DisplayHeight = Value;
    Changed();
}

void TKCSPDisplayItem::SetTextColor(TColor Value)
{
    if (Value == TextColor)
        return;
    TextColor = Value;
    Changed();
}

void TKCSPDisplayItem::SetTextFont(const std::string& Value)
{
    if (Value == TextFont)
        return;
    TextFont = Value;
    Changed();
}

void TKCSPDisplayItem::SetTextSize(int16_t Value)
{
    if (Value == TextSize)
        return;
    TextSize = Value;
    Changed();
}

// 0 means no ring at all. DrawBevel gives 2 and 3 their own treatment and draws any other value as
// a 3D frame with the style flag off.
void TKCSPDisplayItem::SetOuterBevel(uint8_t Value)
{
    if (Value == OuterBevel)
        return;
    OuterBevel = Value;
    Changed();
}

void TKCSPDisplayItem::SetInnerBevel(uint8_t Value)
{
    if (Value == InnerBevel)
        return;
    InnerBevel = Value;
    Changed();
}

void TKCSPDisplayItem::SetTextBold(bool Value)
{
    if (Value == TextBold)
        return;
    TextBold = Value;
    Changed();
}

void TKCSPDisplayItem::SetTextItalic(bool Value)
{
    if (Value == TextItalic)
        return;
    TextItalic = Value;
    Changed();
}

void TKCSPDisplayItem::SetVisible(bool Value)
{
    if (Value == Visible)
        return;
    Visible = Value;
    Changed();
}

// The colour fills the item and also draws the rings of bevel style 3, so both change together.
void TKCSPDisplayItem::SetBackgroundColor(TColor Value)
{
    if (Value == BackgroundColor)
        return;
    BackgroundColor = Value;
    Changed();
}

void TKCSPDisplayItem::SetTextAlignment(uint8_t Value)
{
    if (Value == TextAlignment)
        return;
    TextAlignment = Value;
    Changed();
}

void TKCSPDisplayItem::SetPPFName(const std::string& Value)
{
    if (Value == PPFName)
        return;
    PPFName = Value;
    Changed();
}

void TKCSPDisplayItem::SetEventName(const std::string& Value)
{
    if (Value == EventName)
        return;
    EventName = Value;
    Changed();
}

// A hidden item is not hit even when the point lies in the rectangle. ItemRect is left as it came.
TKCSPDisplayItem* TKCSPDisplayItem::ItemAtPos(TRect& ItemRect, int32_t X, int32_t Y)
{
    return Visible && PointInRect(ItemRect, TPoint(X, Y), false) ? this : nullptr;
}

// Rect comes back as the room left for the text. For a push button with both bevels, (0, 0, 100,
// 20) becomes (1, 1, 99, 19) by the outer ring, (1, 1, 98, 18) by the extra pixel, and (2, 2, 97,
// 17) by the inner ring.
void TKCSPDisplayItem::DrawBevels(TCanvas& Canvas, TRect& Rect)
{
    if (OuterBevel != 0) {
        const bool Push = IsPushButton();
        DrawBevel(Canvas, Rect, OuterBevel, BackgroundColor, Push);
        // The outer ring of a push button is drawn with Thick set and gives up one more pixel, at
        // the right and bottom only.
        if (Push) {
            Rect.Right -= 1;
            Rect.Bottom -= 1;
        }
    }
    if (InnerBevel != 0)
        DrawBevel(Canvas, Rect, InnerBevel, BackgroundColor, false);
    // Pen and brush are set in full because the bevels may have left other settings. Both get the
    // background colour, so the rectangle is one even area without a visible outline.
    Canvas.Pen.Color = BackgroundColor;
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Mode = pmCopy;
    Canvas.Brush.Color = BackgroundColor;
    Canvas.Brush.Style = bsSolid;
    Canvas.Rectangle(Rect);
}

// Besides drawing, this records in TextCut how many pixels of the text do not fit. The figure is
// as old as the last drawing: a setter alone does not renew it.
void TKCSPDisplayItem::DrawItemText(TCanvas& Canvas, const TRect& Rect, int32_t Margin)
{
    const int32_t X = DrawAlignedText(Canvas, Rect, Text, TextAlignment, TextColor, TextSize,
                                      Margin, TextFont, TextBold, TextItalic);
    // DrawAlignedText leaves the text's font on the canvas. A text that runs into the last
    // pixels of its place touches the next column or the edge: it counts as cut as well.
    constexpr int32_t Gap = 3;
    // Must stay after the drawing call, since the width is measured with the font that call left
    // on the canvas.
    const int32_t Width = Text.empty() ? 0 : Canvas.TextWidth(Text);
    // Adds what is lost on the left to what is lost on the right. In a width of 100, a text 95
    // wide starting at 4 gives 4 + 95 + 3 - 100 = 2; one 110 wide starting at -5 gives 5 + 8 = 13.
    TextCut = Text.empty() ? 0 : std::max(0, -X) + std::max(0, X + Width + Gap - RectWidth(Rect));
}

void TKCSPDisplayItem::Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect)
{
    // An item outside the clip area is not drawn, so its TextCut keeps the earlier value.
    if (!RectsOverlap(ClipRect, ItemRect, false))
        return;
    // DrawBevels shrinks the rectangle it gets, so it works on a copy and the caller's band stays
    // whole.
    TRect R = ItemRect;
    DrawBevels(Canvas, R);
    DrawItemText(Canvas, R, 4);
}

// The plain item answers itself for any press and looks at neither button nor position; the caller
// must have found it first, for instance through ItemAtPos.
TKCSPDisplayItem* TKCSPDisplayItem::MouseDown(void*, TMouseButton, TShiftState, TCanvas&,
                                              const TRect&, int32_t, int32_t)
{
    return this;
}

// Only tells whether the pointer is over the item. Unlike ItemAtPos it does not look at Visible.
bool TKCSPDisplayItem::MouseMove(void*, TShiftState, TCanvas&, const TRect& ItemRect, int32_t X,
                                 int32_t Y)
{
    return PointInRect(ItemRect, TPoint(X, Y), false);
}

// Empty because MouseDown changes no state here that a release would have to undo.
void TKCSPDisplayItem::MouseUp(void*, TMouseButton, TShiftState, TCanvas&, const TRect&, int32_t,
                               int32_t)
{
}
