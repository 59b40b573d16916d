/*
 * Keeps a colour gradient as two parallel lists, colours and integer positions from 0 to 10000,
 * and lets the user edit it with the mouse on a panel. The bar passes its edits to the stop list,
 * whose setters answer whether something changed, and a change normally leads to a repaint and
 * OnChange. A left press adds a stop, deletes one, recolours an end stop or starts dragging an
 * inner one; moves then shift that stop between its neighbours until the release. Inserting a stop
 * relies on ascending positions, which the list does not enforce when a position is set.
 */
#include "mapengine/legend/KMultiGradient.h"

#include "appframework/paint/ColorMath.h"
#include "appframework/documents/CommaText_p.h"
#include "appframework/paint/DrawRoutines.h"
#include "platform/graphics/Canvas.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/core/DateTime.h"
#include "platform/widgets/MessageDialogs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t FullPosition = 10000;
constexpr TColor DragColor = 65280;

// Halves go to the even neighbour; out-of-range reals saturate instead of wrapping.
int32_t RoundPosition(double Value)
{
    // The negated test also catches NaN, which fails every comparison, so the cast below never
    // gets a value that int32_t cannot hold.
    if (!(Value > -1e9))
        return -1000000000;
    if (Value > 1e9)
        return 1000000000;
    return int32_t(std::nearbyint(Value));
}

int32_t ClampPosition(int32_t P) { return std::clamp(P, 0, FullPosition); }

} // namespace

// TKColorPosList

TKColorPosList::TKColorPosList() : FColors{32768, 16777215}, FPositions{0, FullPosition} {}

TColor TKColorPosList::GetColor(int32_t Index) const
{
    if (Index < 0 || Index >= GetCount())
        return clWindow;
    return FColors[size_t(Index)];
}

bool TKColorPosList::SetColor(int32_t Index, TColor Color)
{
    if (Index < 0 || Index >= GetCount() || FColors[size_t(Index)] == Color)
        return false;
    FColors[size_t(Index)] = Color;
    return true;
}

double TKColorPosList::GetPosition(int32_t Index) const
{
    if (Index < 0 || Index >= GetCount())
        return 0.0;
    return FPositions[size_t(Index)] / double(FullPosition);
}

int32_t TKColorPosList::GetRawPosition(int32_t Index) const
{
    if (Index < 0 || Index >= GetCount())
        return 0;
    return FPositions[size_t(Index)];
}

bool TKColorPosList::SetPosition(int32_t Index, double Fraction)
{
    if (Index < 0 || Index >= GetCount())
        return false;
    // Comparing rounded values keeps tiny moves from counting as changes: with a stop at 5000, a
    // fraction of 0.50004 rounds to 5000 and answers false.
    if (RoundPosition(Fraction * FullPosition) == FPositions[size_t(Index)])
        return false;
    FPositions[size_t(Index)] = RoundPosition(std::clamp(Fraction, 0.0, 1.0) * FullPosition);
    return true;
}

int32_t TKColorPosList::PositionToX(const TRect& Rect, int32_t Index) const
{
    // In a rectangle from 10 to 210 a stop at 2500 lands on 10 + 200 x 0.25 = 60.
    return Rect.Left + RoundPosition(double(Rect.Right - Rect.Left) * GetPosition(Index));
}

void TKColorPosList::GetSegmentRect(const TRect& Rect, int32_t Index1, int32_t Index2,
                                    TRect& Band) const
{
    Band = Rect;
    Band.Left = PositionToX(Rect, Index1);
    Band.Right = PositionToX(Rect, Index2);
}

void TKColorPosList::AddColor(TColor Color, double Fraction)
{
    const int32_t p = ClampPosition(RoundPosition(Fraction * FullPosition));
    // The binary search needs ascending positions. With stops at 0, 5000 and 10000, a fraction of
    // 0.25 gives p = 2500 and index 1, so the stop goes between the first two; 0.5 finds 5000
    // itself and only replaces its colour.
    const auto at = std::lower_bound(FPositions.begin(), FPositions.end(), p);
    const size_t i = size_t(at - FPositions.begin());
    if (at != FPositions.end() && *at == p) {
        FColors[i] = Color;
        return;
    }
    FPositions.insert(at, p);
    FColors.insert(FColors.begin() + ptrdiff_t(i), Color);
}

bool TKColorPosList::Delete(int32_t Index)
{
    // With two stops this refuses each index, so deleting never takes away the ends.
    if (Index <= 0 || Index >= GetCount() - 1)
        return false;
    FPositions.erase(FPositions.begin() + Index);
    FColors.erase(FColors.begin() + Index);
    return true;
}

void TKColorPosList::Reset()
{
    // Index 1 is an inner stop as long as more than two remain, so Delete succeeds each time and
    // the loop ends.
    while (GetCount() > 2)
        Delete(1);
}

TColor TKColorPosList::ColorAt(double Fraction) const
{
    const int32_t p = ClampPosition(RoundPosition(Fraction * FullPosition));
    if (GetCount() == 0)
        return GetColor(0);
    // Positions need not be sorted here (SetPosition leaves order to the editor), so the
    // first stop at or after P is searched, not bisected.
    int32_t b = 0;
    while (b < GetCount() && FPositions[size_t(b)] < p)
        ++b;
    if (b == 0)
        return GetColor(0);
    if (b >= GetCount())
        return GetColor(GetCount() - 1);
    // Stop b - 1 lies below p and stop b at or above it. With these at 0 and 5000 and a fraction
    // of 0.25, the blend weight is (0.25 - 0) / (0.5 - 0) = 0.5.
    const double lo = GetPosition(b - 1), hi = GetPosition(b);
    if (!(hi - lo > 0.0))
        return GetColor(b);
    return BlendColors(GetColor(b - 1), GetColor(b), (p / double(FullPosition) - lo) / (hi - lo));
}

std::string TKColorPosList::GetText() const
{
    std::string text;
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(FPositions[size_t(i)]);
        text += ',';
        text += std::to_string(int32_t(FColors[size_t(i)]));
    }
    return text;
}

// "0,255,5000,65280,10000,16711680": pairs of position x 10000 and colour.
void TKColorPosList::SetText(const std::string& Text)
{
    // Reset leaves the end stops with their old colours, and AddColor overwrites an end whose
    // position the text names. With ends at 0 and 10000, the sample text recolours both and
    // inserts the stop at 5000.
    Reset();
    const std::vector<std::string> items = SplitCommaText(Text);
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        int32_t position, color;
        // Pairs stored before the unreadable item stay in the list.
        if (!TryStrToInt(items[i], position) || !TryStrToInt(items[i + 1], color))
            return;
        AddColor(TColor(color), position / double(FullPosition));
    }
}

// TKMultiGradient

TKMultiGradient::TKMultiGradient(QWidget* Owner)
    : TPaintPanel(Owner), FStops(std::make_unique<TKColorPosList>())
{
    SetIndentBorderStyle(ibsSunken);
}

TKMultiGradient::~TKMultiGradient() = default;

void TKMultiGradient::Changed()
{
    // Callers store the new value first, so an OnChange handler already reads the new stops.
    Invalidate();
    if (OnChange)
        OnChange(this);
}

void TKMultiGradient::SetColor(int32_t Index, TColor Color)
{
    if (FStops->SetColor(Index, Color))
        Changed();
}

void TKMultiGradient::SetPosition(int32_t Index, double Fraction)
{
    if (FStops->SetPosition(Index, Fraction))
        Changed();
}

int32_t TKMultiGradient::PositionToX(const TRect& Rect, int32_t Index) const
{
    return FStops->PositionToX(Rect, Index);
}

void TKMultiGradient::GetSegmentRect(const TRect& Rect, int32_t Index1, int32_t Index2,
                                     TRect& Band) const
{
    FStops->GetSegmentRect(Rect, Index1, Index2, Band);
}

void TKMultiGradient::AddColor(TColor Color, bool Repaint, double Fraction)
{
    FStops->AddColor(Color, Fraction);
    // Without Repaint there is neither a redraw nor OnChange, so a caller can add several stops
    // and pass true only for the last.
    if (Repaint)
        Changed();
}

void TKMultiGradient::DeleteStop(int32_t Index)
{
    if (FStops->Delete(Index))
        Changed();
}

void TKMultiGradient::SetColorsText(const std::string& Text)
{
    FStops->SetText(Text);
    Changed();
}

void TKMultiGradient::GetMarkerRect(const TRect& Rect, int32_t Index, TRect& Marker) const
{
    // The thumb is 12 pixels wide and centred on the stop, so a stop at either edge of Rect has a
    // thumb reaching 6 pixels beyond it.
    const int32_t x = PositionToX(Rect, Index);
    Marker = TRect{x - 6, Rect.Top + 1, x + 6, Rect.Top + 19};
}

int32_t TKMultiGradient::MarkerAt(const TRect& Rect, int32_t X, int32_t Y) const
{
    const int32_t n = GetCount();
    if (n == 0)
        return -1;
    auto holds = [&](int32_t Index) {
        TRect m;
        GetMarkerRect(Rect, Index, m);
        return X >= m.Left && X <= m.Right && Y >= m.Top && Y <= m.Bottom;
    };
    // DrawMarkers paints in ascending order, so searching downwards finds the topmost of
    // overlapping inner thumbs. Trying them before the ends keeps an inner stop reachable after it
    // was dragged onto an end.
    for (int32_t i = n - 2; i >= 1; --i)
        if (holds(i))
            return i;
    if (holds(n - 1))
        return n - 1;
    if (holds(0))
        return 0;
    return -1;
}

void TKMultiGradient::DrawMarkers(TCanvas& Canvas, const TRect& Rect)
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        TRect m;
        GetMarkerRect(Rect, i, m);
        DrawSliderThumb(Canvas, m, i == FDragIndex ? DragColor : clBtnFace);
    }
}

void TKMultiGradient::DrawGradient(TCanvas& Canvas, const TRect& Rect)
{
    if (GetCount() > 1) {
        for (int32_t i = 0; i + 1 < GetCount(); ++i) {
            TRect band;
            // Two stops at the same position give a band of no width, so the colour jumps there.
            GetSegmentRect(Rect, i, i + 1, band);
            DrawHorzGradient(Canvas, band, GetColor(i), GetColor(i + 1));
        }
        return;
    }
    Canvas.Brush = TBrush{GetColor(0), bsSolid, nullptr};
    Canvas.FillRect(Rect);
}

void TKMultiGradient::DrawContent(TCanvas* Canvas, const TRect& Rect)
{
    if (Canvas) {
        DrawGradient(*Canvas, Rect);
        DrawMarkers(*Canvas, Rect);
    }
    // The base class draws last, after the gradient and the markers, and is called even without a
    // canvas.
    TPaintPanel::DrawContent(Canvas, Rect);
}

int32_t TKMultiGradient::RawPositionAt(int32_t X) const
{
    // In a bar 400 pixels wide, X = 100 gives 2500 and one pixel is 25 units. The result is not
    // clamped: a pointer outside the bar gives values below 0 or above 10000. A bar without width
    // answers 0 instead of dividing by zero.
    const int32_t w = GetClientRect().Right - GetClientRect().Left;
    if (w <= 0)
        return 0;
    return RoundPosition(double(X) / w * FullPosition);
}

bool TKMultiGradient::PickColor(TColor Start, TColor& Chosen)
{
    if (!FColorDialog) {
        ShowMessage("Color dialog not defined");
        return false;
    }
    FColorDialog->Color = Start;
    if (!FColorDialog->Execute(this))
        return false;
    // Chosen is written only on success, so callers may read it only after true.
    Chosen = FColorDialog->Color;
    return true;
}

void TKMultiGradient::DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift,
                                  int32_t X, int32_t Y)
{
    TPaintPanel::DoMouseDown(Sender, Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    const TRect r = GetClientRect();
    if (Shift & (ssShift | ssCtrl)) {
        // MarkerAt may answer -1 or an end stop; Delete refuses both, and nothing is removed.
        DeleteStop(MarkerAt(r, X, Y));
        return;
    }
    FDragIndex = MarkerAt(r, X, Y);
    const int32_t n = GetCount();
    TColor chosen;
    if (FDragIndex < 0) {
        const double fraction = double(RawPositionAt(X)) / FullPosition;
        // The dialog starts on the colour the gradient already has at this point.
        if (PickColor(ColorAt(fraction), chosen))
            AddColor(chosen, true, fraction);
    } else if (FDragIndex == 0 || FDragIndex == n - 1) {
        const int32_t index = FDragIndex;
        // The index is cleared before the dialog opens, so mouse moves arriving meanwhile do not
        // shift the end stop.
        FDragIndex = -1;
        if (PickColor(GetColor(index), chosen))
            SetColor(index, chosen);
    } else {
        FPressPosition = RawPositionAt(X);
        // The neighbours' positions, read once at the press, limit the whole drag. Both limits are
        // allowed values, so stops may meet but not pass each other, which keeps the ascending
        // order AddColor needs.
        FDragLow = FStops->GetRawPosition(FDragIndex - 1);
        FDragHigh = FDragIndex + 1 < n ? FStops->GetRawPosition(FDragIndex + 1) : FullPosition;
        Invalidate();
    }
}

void TKMultiGradient::DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y)
{
    TPaintPanel::DoMouseMove(Sender, Shift, X, Y);
    if (FDragIndex < 0)
        return;
    // With neighbours at 2000 and 8000, a pointer at 9100 puts the stop on 8000.
    const int32_t p = std::clamp(RawPositionAt(X), FDragLow, FDragHigh);
    if (p != FStops->GetRawPosition(FDragIndex))
        SetPosition(FDragIndex, p / double(FullPosition));
}

void TKMultiGradient::DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift,
                                int32_t X, int32_t Y)
{
    TPaintPanel::DoMouseUp(Sender, Button, Shift, X, Y);
    if (Button != mbLeft || FDragIndex < 0)
        return;
    const int32_t index = FDragIndex;
    FDragIndex = -1;
    // A release at the pressed position counts as a click and opens the colour dialog. The
    // comparison is with the press, not with the stop, since a marker can be hit up to 6 pixels
    // beside its centre.
    if (RawPositionAt(X) == FPressPosition) {
        TColor chosen;
        if (PickColor(GetColor(index), chosen))
            SetColor(index, chosen);
    }
    Invalidate();
}
