/*
 * Implements three mouse-driven panel items: a slider, a list box and a scrolling text view.
 * Values arrive by property index in SetNumber or SetStrings, which pass them to setters that
 * check them, store them and call Changed(). Paint computes the layout afresh from the current
 * fields each time it draws. A gesture runs from MouseDown through MouseMove to MouseUp and draws
 * straight onto the canvas it is given, leaving the closing notification to its end. In the list
 * box and the memo, Paint also gives the scroll bars their bounds and page size, so it has to run
 * before the bars can handle the mouse sensibly.
 */
#include "appframework/settingspanel/KCSPSliderList.h"

#include "appframework/documents/CommaText_p.h"
#include "appframework/paint/DrawRoutines.h"
#include "appframework/paint/KScrollbar.h"
#include "itemframework/text/KCGeometry.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows stand in the order of the class's pi enumerators, row 0 being piMaximum; keep both lists in
// step. The maximum precedes the minimum, which is the order SetNumber allows for while reading.
constexpr TKCPropInfo SliderProps[] = {
    {"SMAX", "Maximum", ptNumber, psInt32, 0},
    {"SMIN", "Minimum", ptNumber, psInt32, 0},
    {"SPOS", "Position", ptNumber, psInt32, 0},
    {"TFRE", "Tick Frequency", ptNumber, psInt32, 0},
};
// The index stands before the list it points into, so on reading it arrives while Items may still
// be empty.
constexpr TKCPropInfo ListboxProps[] = {
    {"IHGT", "Item Height", ptNumber, psInt16, 0},
    {"IIDX", "Item Index", ptNumber, psInt16, 0},
    {"LSTI", "List Items", ptText, psMemo, 0},
};
constexpr TKCPropInfo MemoProps[] = {
    {"MEML", "Lines", ptText, psMemo, 0},
    {"MEMRH", "Row Height", ptNumber, psInt16, 0},
};

int32_t Rounded(long double Value)
{
    // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const long double R = std::nearbyintl(Value);
    // Converting a floating value outside the int32_t range is undefined, so it is limited first:
    // 3e9 gives 2147483647.
    if (R > INT32_MAX)
        return INT32_MAX;
    if (R < INT32_MIN)
        return INT32_MIN;
    return int32_t(R);
}

bool Inside(const TRect& R, int32_t X, int32_t Y)
{
    return PointInRect(R, TPoint(X, Y), false);
}

// The memo calls this before measuring as well as before drawing, so that the measured widths
// belong to the font that is drawn.
void SetItemFont(TCanvas& Canvas, const TKCSPDisplayItem& Item)
{
    SetCanvasFont(Canvas, Item.GetTextFont(), Item.GetTextSize(), Item.GetTextColor(),
                  Item.GetTextBold(), Item.GetTextItalic());
}

} // namespace

KC_DEFINE_ITEM_CLASS(
    TKCSPDISlider, TKCSPDisplayItem,
    {.ClassCode = 32510, .DisplayName = "TKCSPDISlider", .ImageIndex = 74, .Props = SliderProps});
KC_DEFINE_ITEM_CLASS(
    TKCSPDIListbox, TKCSPDisplayItem,
    {.ClassCode = 32511, .DisplayName = "TKCSPDIListbox", .ImageIndex = 75, .Props = ListboxProps});
KC_DEFINE_ITEM_CLASS(
    TKCSPDIMemo, TKCSPDisplayItem,
    {.ClassCode = 32512, .DisplayName = "TKCSPDIMemo", .ImageIndex = 76, .Props = MemoProps});

// Slider

TKCSPDISlider::TKCSPDISlider(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCSPDisplayItem(Owner, UniqueCode, Name)
{
    OuterBevel = 0;
    InnerBevel = 0;
}

long double TKCSPDISlider::GetNumber(int32_t Index)
{
    switch (Index) {
    case piMaximum:
        return Maximum;
    case piMinimum:
        return Minimum;
    case piPosition:
        return Position;
    case piTickFrequency:
        return TickFrequency;
    default:
        return TKCSPDisplayItem::GetNumber(Index);
    }
}

void TKCSPDISlider::SetNumber(int32_t Index, long double Value)
{
    const int32_t V = Rounded(Value);
    // A record holds the bounds one after the other (the maximum first); checking each
    // against the defaults would drop ranges below 0 or above 100, so they are read as stored.
    if ((State & isReading) && (Index == piMaximum || Index == piMinimum || Index == piPosition)) {
        // Stores without the setters' checks. For a range of -50..-10 the maximum comes first, and
        // SetMaximum(-10) would refuse it against the default minimum of 0. Nothing here enforces
        // Minimum < Maximum, so the geometry and tick code tests for it.
        int32_t& Field = Index == piMaximum ? Maximum : Index == piMinimum ? Minimum : Position;
        if (Field != V) {
            Field = V;
            Changed();
        }
        return;
    }
    switch (Index) {
    case piMaximum:
        SetMaximum(V);
        break;
    case piMinimum:
        SetMinimum(V);
        break;
    case piPosition:
        SetPosition(V);
        break;
    case piTickFrequency:
        SetTickFrequency(V);
        break;
    default:
        // The base gets the value as it came, not the rounded V.
        TKCSPDisplayItem::SetNumber(Index, Value);
    }
}

void TKCSPDISlider::SetMaximum(int32_t Value)
{
    // Equality with Minimum is refused too, so the setters cannot make the range empty.
    if (Value <= Minimum || Value == Maximum)
        return;
    Maximum = Value;
    // Position is pulled in before Changed(), so one notification covers both values: with 0..100
    // and Position 80, a maximum of 50 also sets Position to 50.
    if (Position > Value)
        Position = Value;
    Changed();
}

void TKCSPDISlider::SetMinimum(int32_t Value)
{
    if (Value >= Maximum || Value == Minimum)
        return;
    Minimum = Value;
    if (Position < Value)
        Position = Value;
    Changed();
}

void TKCSPDISlider::SetPosition(int32_t Value)
{
    // A value out of range is ignored, not limited: 120 on a 0..100 slider leaves Position as it
    // was.
    if (Value < Minimum || Value > Maximum || Value == Position)
        return;
    Position = Value;
    Changed();
}

void TKCSPDISlider::SetTickFrequency(int32_t Value)
{
    // Zero and negative values are accepted; PaintTicks then draws no ticks.
    if (Value == TickFrequency)
        return;
    TickFrequency = Value;
    Changed();
}

void TKCSPDISlider::SetSliderValues(int32_t Min, int32_t Max, int32_t APosition,
                                    int32_t ATickFrequency)
{
    Minimum = Min;
    // A maximum below the minimum is raised to it, so 10 and 5 give the empty range 10..10.
    // Position is not checked against the result.
    Maximum = Max < Min ? Min : Max;
    Position = APosition;
    TickFrequency = ATickFrequency;
    Changed();
}

TRect TKCSPDISlider::TrackRect(const TRect& R)
{
    // The larger inset at the bottom leaves a strip under the track, where PaintTicks draws.
    return TRect(R.Left + 4, R.Top + 3, R.Right - 4, R.Bottom - 8);
}

// The thumb is 9 pixels wide, so its left edge travels over the track width less 9. For an item
// from 0 to 117 the track runs from 4 to 113, which leaves 100 pixels of travel; Position 25 of
// 0..100 puts the thumb at 29..38.
TRect TKCSPDISlider::ThumbRect(const TRect& R) const
{
    const TRect Track = TrackRect(R);
    int32_t Left = R.Left + 4;
    // An empty range would divide by zero, so the thumb then stays at the left end. The
    // subtractions are done in double because the distance between two int32_t bounds can overflow
    // int32_t.
    if (Minimum < Maximum)
        Left += RoundSP(double(Track.Width() - 9) * (double(Position) - Minimum) /
                        (double(Maximum) - Minimum));
    return TRect(Left, R.Top + 2, Left + 9, R.Bottom - 3);
}

// Inverse of ThumbRect. The 4 taken off X is half the thumb, so the thumb centres on the pointer:
// in a track from 4 to 113, X = 33 gives 25 of 0..100, and ThumbRect puts the middle of the thumb
// back at 33.
int32_t TKCSPDISlider::PositionFromX(const TRect& R, int32_t X) const
{
    const TRect Track = TrackRect(R);
    // Near and beyond the track ends the result is exactly the bound, whatever the rounding in
    // between would give.
    if (X <= Track.Left + 4)
        return Minimum;
    if (X >= Track.Right - 4)
        return Maximum;
    const int32_t Span = Track.Width() - 9;
    if (Span <= 0)
        return Minimum;
    const double P =
        Minimum + std::nearbyint(double(X - Track.Left - 4) * (double(Maximum) - Minimum) / Span);
    // std::clamp is undefined when its lower bound exceeds the upper one, and a range read from a
    // record may be reversed; std::max rules that out.
    return int32_t(std::clamp(P, double(Minimum), double(std::max(Minimum, Maximum))));
}

void TKCSPDISlider::PaintTicks(TCanvas& Canvas, const TRect& Inner, const TRect& Track)
{
    // Ticks span the path of the thumb's centre, not the whole track, so a tick lines up with the
    // thumb at the same value. The width again comes to the track width less 9.
    const int32_t SpanLeft = Track.Left + 4;
    const int32_t Width = (Track.Right - 5) - SpanLeft;
    // A step of zero or less would keep the loop below from ending, and an empty range would
    // divide by zero.
    if (TickFrequency <= 0 || Width <= 0 || Minimum >= Maximum)
        return;
    const double Range = double(Maximum) - Minimum;
    // 64-bit, because adding the step near the top of the int32_t range would overflow a 32-bit
    // counter.
    int64_t Step = TickFrequency;
    // Ticks closer than a pixel are thinned to about one per pixel: a range of 10000 on 100 pixels
    // holds 100 units per pixel, so a frequency of 20 becomes a step of 100.
    if (Range / Width > double(TickFrequency))
        Step = std::max<int64_t>(1, int64_t(std::nearbyint(Range / Width)));
    SetCanvasPen(Canvas, TextColor, 1, pmCopy, psSolid);
    for (int64_t T = Minimum; T <= Maximum; T += Step) {
        const int32_t X = SpanLeft + RoundSP(Width * double(T - Minimum) / Range);
        Canvas.MoveTo(X, Inner.Bottom - 2);
        Canvas.LineTo(X, Inner.Bottom - 4);
    }
}

void TKCSPDISlider::Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect)
{
    if (!RectsOverlap(ClipRect, ItemRect, false))
        return;
    TRect Inner = ItemRect;
    DrawBevels(Canvas, Inner);
    // The track is drawn before the thumb, which lies over it.
    const TRect Track = TrackRect(Inner);
    DrawButtonFace(Canvas, Track, clWindow, false, false, false, bsSolid);
    DrawSliderThumb(Canvas, ThumbRect(Inner), clBtnFace);
    PaintTicks(Canvas, Inner, Track);
}

TKCSPDisplayItem* TKCSPDISlider::MouseDown(void*, TMouseButton, TShiftState, TCanvas& Canvas,
                                           const TRect& ItemRect, int32_t X, int32_t)
{
    // Kept before the thumb moves; MouseMove and MouseUp compare with it to decide whether the
    // gesture changed anything.
    PositionAtPress = Position;
    // Written directly, not through SetPosition, so dragging repaints without calling Changed() at
    // each step.
    Position = PositionFromX(ItemRect, X);
    Paint(Canvas, ItemRect, ItemRect);
    return this;
}

bool TKCSPDISlider::MouseMove(void*, TShiftState, TCanvas& Canvas, const TRect& ItemRect, int32_t X,
                              int32_t Y)
{
    if (Inside(ItemRect, X, Y)) {
        const int32_t P = PositionFromX(ItemRect, X);
        // Several pixels can map to the same position, so painting is skipped until the value
        // really moves.
        if (P != Position) {
            Position = P;
            Paint(Canvas, ItemRect, ItemRect);
        }
        return true;
    }
    // Once the pointer is outside the item, the last position inside is kept, and FireClick
    // reports it if it differs from the one at the press.
    if (Position != PositionAtPress)
        FireClick();
    return false;
}

void TKCSPDISlider::MouseUp(void*, TMouseButton, TShiftState, TCanvas&, const TRect& ItemRect,
                            int32_t X, int32_t)
{
    // SetPosition notifies only if the release point gives another position than the one already
    // stored by the drag; the comparison after it covers the whole gesture.
    SetPosition(PositionFromX(ItemRect, X));
    if (Position != PositionAtPress)
        FireClick();
}

// List box

TKCSPDIListbox::TKCSPDIListbox(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCSPDisplayItem(Owner, UniqueCode, Name), ScrollBar(std::make_unique<TKScrollbar>())
{
    OuterBevel = 1;
    InnerBevel = 0;
    BackgroundColor = clWindow;
    // The item owns the bar, so the captured pointer lives as long as the bar that uses it.
    ScrollBar->OnChange = [this](TKScrollbar* Sender) { ScrollChanged(Sender); };
}

// Defined here because destroying the unique_ptr needs the complete TKScrollbar, which the header
// only forward-declares.
TKCSPDIListbox::~TKCSPDIListbox() = default;

long double TKCSPDIListbox::GetNumber(int32_t Index)
{
    if (Index == piItemHeight)
        return ItemHeight;
    if (Index == piItemIndex)
        return ItemIndex;
    return TKCSPDisplayItem::GetNumber(Index);
}

void TKCSPDIListbox::SetNumber(int32_t Index, long double Value)
{
    if (Index == piItemHeight) {
        // Limited before narrowing: 65548 would otherwise wrap to 12 and pass as a valid height,
        // while 32767 is refused by SetItemHeight.
        SetItemHeight(int16_t(std::clamp(Rounded(Value), -32768, 32767)));
    } else if (Index == piItemIndex) {
        const int16_t V = int16_t(std::clamp(Rounded(Value), -32768, 32767));
        // A record holds the index before the list it indexes; the list checks it on arrival.
        if ((State & isReading) && V >= -1)
            ItemIndex = V;
        else
            SetItemIndex(V);
    } else {
        TKCSPDisplayItem::SetNumber(Index, Value);
    }
}

TStringList* TKCSPDIListbox::GetStrings(int32_t Index)
{
    // Hands out the live list. Changes made through the pointer bypass SetItems, so the index
    // check, the scroll range update and Changed() do not run for them.
    return Index == piListItems ? &Items : TKCSPDisplayItem::GetStrings(Index);
}

void TKCSPDIListbox::SetStrings(int32_t Index, const TStringList& Strings)
{
    if (Index == piListItems)
        SetItems(Strings);
    else
        TKCSPDisplayItem::SetStrings(Index, Strings);
}

void TKCSPDIListbox::SetItems(const TStringList& Strings)
{
    Items.Assign(Strings);
    // A selection past the new end is dropped: index 5 with three new items becomes -1. This also
    // settles an index that was read before its list.
    if (ItemIndex >= Items.Count())
        ItemIndex = -1;
    UpdateScrollRange(true);
    Changed();
}

void TKCSPDIListbox::SetItemIndex(int16_t Value)
{
    if (Value < -1 || Value >= Items.Count() || Value == ItemIndex)
        return;
    ItemIndex = Value;
    Changed();
}

void TKCSPDIListbox::SetItemHeight(int16_t Value)
{
    if (Value < 6 || Value > 50 || Value == ItemHeight)
        return;
    ItemHeight = Value;
    // The number of rows is unchanged, so the scroll position is kept.
    UpdateScrollRange(false);
    Changed();
}

void TKCSPDIListbox::SetListValues(int16_t AItemHeight, int16_t AItemIndex,
                                   const std::string& CommaItems)
{
    // Neither value is checked here, so the caller must supply a usable pair; the height must not
    // be 0, because MouseDown divides by it.
    ItemHeight = AItemHeight;
    ItemIndex = AItemIndex;
    Items.Clear();
    for (const std::string& S : SplitCommaText(CommaItems))
        Items.Add(S);
    UpdateScrollRange(true);
    Changed();
}

void TKCSPDIListbox::UpdateScrollRange(bool Reset)
{
    // The range is counted in rows, not pixels. PageSize is only lowered here; the true number of
    // visible rows is known after the next Paint.
    ScrollBar->Max = Items.Count();
    if (ScrollBar->PageSize > Items.Count())
        ScrollBar->PageSize = Items.Count();
    if (Reset)
        ScrollBar->ChangePosition(true, 0);
}

void TKCSPDIListbox::Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect)
{
    if (!RectsOverlap(ClipRect, ItemRect, false))
        return;
    TRect Inner = ItemRect;
    DrawBevels(Canvas, Inner);
    // MouseDown tests for the same 8-pixel strip at the right edge; change both together.
    ScrollBar->SetBounds(TRect(Inner.Right - 8, Inner.Top, Inner.Right, Inner.Bottom));
    int32_t Drawn = 0;
    if (Items.Count() > 0) {
        SetItemFont(Canvas, *this);
        int32_t Top = Inner.Top;
        for (int32_t Row = ScrollBar->GetPosition(); Row < Items.Count(); ++Row) {
            // The first row is drawn even if it does not fit, and later rows only if they fit
            // whole. With 12-pixel rows in a height of 40, three are drawn, as the fourth would
            // end at 48.
            if (Drawn > 0 && Top + ItemHeight > Inner.Bottom)
                break;
            const TRect RowRect(Inner.Left, Top, Inner.Right, Top + ItemHeight);
            if (Row == ItemIndex) {
                // The highlight is cut to the inner area, since a lone first row may be taller
                // than that.
                TRect Sel;
                IntersectRect(Sel, RowRect, Inner);
                FillRectColor(Canvas, Sel, clHighlight);
                Canvas.Font.Color = clHighlightText;
            } else {
                Canvas.Font.Color = TextColor;
            }
            // A clear brush keeps the text background from covering the highlight; the solid style
            // is put back after each row.
            Canvas.Brush.Style = bsClear;
            Canvas.TextRect(RowRect, Inner.Left + 3, Top, Items[Row]);
            Canvas.Brush.Style = bsSolid;
            ++Drawn;
            Top += ItemHeight;
        }
    }
    // Set before the bar is painted, so the bar shows the page just drawn. The bar comes last
    // because the rows run underneath it.
    ScrollBar->PageSize = Drawn;
    ScrollBar->Paint(Canvas);
}

TKCSPDisplayItem* TKCSPDIListbox::MouseDown(void*, TMouseButton, TShiftState, TCanvas& Canvas,
                                            const TRect& ItemRect, int32_t X, int32_t Y)
{
    if (X >= ItemRect.Right - 8 && X <= ItemRect.Right) {
        // The drag state is complete before the bar gets the press, because ScrollChanged repaints
        // only when both the flag and the canvas are set.
        Dragging = true;
        DragRect = ItemRect;
        DragCanvas = &Canvas;
        ScrollBar->MouseDown(X, Y);
        return this;
    }
    // Pixels from the top, less one, are turned into whole rows and added to the scroll position:
    // 30 pixels down with 12-pixel rows and position 4 gives 29 / 12 = 2, so row 6.
    const int32_t Row = (Y - ItemRect.Top - 1) / ItemHeight + ScrollBar->GetPosition();
    if (Row != ItemIndex) {
        // The test protects the narrowing to int16_t; SetItemIndex still refuses rows past the
        // end.
        if (Row >= -1 && Row <= 32767)
            SetItemIndex(int16_t(Row));
        FireClick();
    }
    return this;
}

bool TKCSPDIListbox::MouseMove(void*, TShiftState, TCanvas&, const TRect&, int32_t X, int32_t Y)
{
    return Dragging && ScrollBar->MouseMove(X, Y);
}

void TKCSPDIListbox::MouseUp(void*, TMouseButton, TShiftState, TCanvas&, const TRect&, int32_t,
                             int32_t)
{
    // A press on a row was dealt with in MouseDown; only a scroll bar drag needs closing.
    if (!Dragging)
        return;
    ScrollBar->MouseUp();
    Dragging = false;
    // The canvas was only borrowed for the gesture, so the pointer must not outlast it.
    DragCanvas = nullptr;
    Changed();
}

void TKCSPDIListbox::ScrollChanged(TKScrollbar*)
{
    // Position changes made outside a drag, such as a reset in UpdateScrollRange, have no canvas
    // to draw on and show at the next Paint.
    if (Dragging && DragCanvas)
        Paint(*DragCanvas, DragRect, DragRect);
}

// Memo

TKCSPDIMemo::TKCSPDIMemo(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCSPDisplayItem(Owner, UniqueCode, Name), VertBar(std::make_unique<TKScrollbar>()),
      HorzBar(std::make_unique<TKScrollbar>())
{
    OuterBevel = 1;
    InnerBevel = 0;
    BackgroundColor = clWindow;
    HorzBar->SetHorizontal(true);
    VertBar->OnChange = [this](TKScrollbar* Sender) { ScrollChanged(Sender); };
    HorzBar->OnChange = [this](TKScrollbar* Sender) { ScrollChanged(Sender); };
}

TKCSPDIMemo::~TKCSPDIMemo() = default;

long double TKCSPDIMemo::GetNumber(int32_t Index)
{
    return Index == piRowHeight ? RowHeight : TKCSPDisplayItem::GetNumber(Index);
}

void TKCSPDIMemo::SetNumber(int32_t Index, long double Value)
{
    if (Index == piRowHeight)
        SetRowHeight(int16_t(std::clamp(Rounded(Value), -32768, 32767)));
    else
        TKCSPDisplayItem::SetNumber(Index, Value);
}

TStringList* TKCSPDIMemo::GetStrings(int32_t Index)
{
    return Index == piLines ? &Lines : TKCSPDisplayItem::GetStrings(Index);
}

void TKCSPDIMemo::SetStrings(int32_t Index, const TStringList& Strings)
{
    if (Index == piLines)
        SetLines(Strings);
    else
        TKCSPDisplayItem::SetStrings(Index, Strings);
}

void TKCSPDIMemo::SetLines(const TStringList& Strings)
{
    Lines.Assign(Strings);
    UpdateScrollRanges(true);
    Changed();
}

void TKCSPDIMemo::SetRowHeight(int16_t Value)
{
    if (Value < 6 || Value > 50 || Value == RowHeight)
        return;
    RowHeight = Value;
    UpdateScrollRanges(false);
    Changed();
}

// Vertical scrolling counts lines, horizontal scrolling counts pixels. The horizontal position
// goes back to 0 in either case. Widths need a canvas, so LongestLine is only marked -1 here and
// Paint measures it.
void TKCSPDIMemo::UpdateScrollRanges(bool ResetVert)
{
    VertBar->Max = Lines.Count();
    if (VertBar->PageSize > Lines.Count())
        VertBar->PageSize = Lines.Count();
    if (ResetVert)
        VertBar->ChangePosition(true, 0);
    HorzBar->ChangePosition(true, 0);
    LongestLine = -1;
}

void TKCSPDIMemo::SetTextFont(const std::string& Value)
{
    // Font name, size, bold and italic all affect line widths, so each of their setters discards
    // the measurement, and does so before the base setter runs. The text colour has no such
    // override because it changes no width.
    if (Value != TextFont)
        LongestLine = -1;
    TKCSPDisplayItem::SetTextFont(Value);
}

void TKCSPDIMemo::SetTextSize(int16_t Value)
{
    if (Value != TextSize)
        LongestLine = -1;
    TKCSPDisplayItem::SetTextSize(Value);
}

void TKCSPDIMemo::SetTextBold(bool Value)
{
    if (Value != TextBold)
        LongestLine = -1;
    TKCSPDisplayItem::SetTextBold(Value);
}

void TKCSPDIMemo::SetTextItalic(bool Value)
{
    if (Value != TextItalic)
        LongestLine = -1;
    TKCSPDisplayItem::SetTextItalic(Value);
}

void TKCSPDIMemo::Paint(TCanvas& Canvas, const TRect& ClipRect, const TRect& ItemRect)
{
    if (!RectsOverlap(ClipRect, ItemRect, false))
        return;
    TRect Inner = ItemRect;
    DrawBevels(Canvas, Inner);
    VertBar->SetBounds(TRect(Inner.Right - 8, Inner.Top, Inner.Right, Inner.Bottom));
    // Stops 8 pixels short of the right edge, leaving the corner to the vertical bar.
    HorzBar->SetBounds(TRect(Inner.Left, Inner.Bottom - 8, Inner.Right - 8, Inner.Bottom));
    HorzBar->PageSize = Inner.Width() - 8;
    // Pulls the view back when it has grown past the end of the text: with Max 300, a page of 200
    // and position 150, the position becomes 100.
    if (LongestLine > 0 && HorzBar->Max - HorzBar->PageSize < HorzBar->GetPosition())
        HorzBar->SetPosition(HorzBar->Max - HorzBar->PageSize);
    // Measuring visits every line, so it is done once and kept until something sets -1 again. An
    // empty memo gets 0, which counts as measured.
    if (LongestLine < 0) {
        SetItemFont(Canvas, *this);
        LongestLine = 0;
        for (int32_t I = 0; I < Lines.Count(); ++I)
            LongestLine = std::max(LongestLine, Canvas.TextWidth(Lines[I]));
        HorzBar->Max = LongestLine;
    }
    int32_t Drawn = 0;
    if (Lines.Count() > 0) {
        // Set again because the measuring branch, which also sets the font, is usually skipped.
        SetItemFont(Canvas, *this);
        Canvas.Brush.Style = bsClear;
        int32_t Top = Inner.Top;
        for (int32_t Row = VertBar->GetPosition(); Row < Lines.Count(); ++Row) {
            // An empty line is measured as a space so that it still takes up a row. RowHeight
            // plays no part in the layout.
            const int32_t H = Canvas.TextHeight(Lines[Row].empty() ? " " : Lines[Row]);
            if (Drawn > 0 && Top + H > Inner.Bottom)
                break;
            const TRect RowRect(Inner.Left, Top, Inner.Right, Top + H);
            // Scrolling right moves the text start left: at position 40 it begins 37 pixels left
            // of the inner edge.
            Canvas.TextRect(RowRect, Inner.Left - HorzBar->GetPosition() + 3, Top, Lines[Row]);
            ++Drawn;
            Top += H;
        }
        Canvas.Brush.Style = bsSolid;
    }
    VertBar->PageSize = Drawn;
    HorzBar->Paint(Canvas);
    VertBar->Paint(Canvas);
}

TKCSPDisplayItem* TKCSPDIMemo::MouseDown(void*, TMouseButton, TShiftState, TCanvas& Canvas,
                                         const TRect& ItemRect, int32_t X, int32_t Y)
{
    TKScrollbar* Bar = nullptr;
    // The right strip is tested first and the bottom strip leaves out those 8 pixels, so one press
    // starts at most one drag.
    if (X >= ItemRect.Right - 8 && Inside(ItemRect, X, Y)) {
        DraggingVert = true;
        Bar = VertBar.get();
    } else if (Inside(
                   TRect(ItemRect.Left, ItemRect.Bottom - 8, ItemRect.Right - 8, ItemRect.Bottom),
                   X, Y)) {
        DraggingHorz = true;
        Bar = HorzBar.get();
    }
    // A press on the text itself starts nothing. For a bar, the canvas and rectangle are stored
    // first because ScrollChanged needs them.
    if (Bar) {
        DragRect = ItemRect;
        DragCanvas = &Canvas;
        Bar->MouseDown(X, Y);
    }
    return this;
}

bool TKCSPDIMemo::MouseMove(void*, TShiftState, TCanvas&, const TRect&, int32_t X, int32_t Y)
{
    return (DraggingVert && VertBar->MouseMove(X, Y)) || (DraggingHorz && HorzBar->MouseMove(X, Y));
}

void TKCSPDIMemo::MouseUp(void*, TMouseButton, TShiftState, TCanvas&, const TRect&, int32_t,
                          int32_t)
{
    if (!DraggingVert && !DraggingHorz)
        return;
    if (DraggingVert)
        VertBar->MouseUp();
    if (DraggingHorz)
        HorzBar->MouseUp();
    DraggingVert = false;
    DraggingHorz = false;
    DragCanvas = nullptr;
    // One notification closes the drag; the scroll steps before it only repainted.
    Changed();
}

void TKCSPDIMemo::ScrollChanged(TKScrollbar*)
{
    if ((DraggingVert || DraggingHorz) && DragCanvas)
        Paint(*DragCanvas, DragRect, DragRect);
}
