#pragma once

// Colour gradients: TKColorPosList holds colour stops at positions 0..1 and answers the colour
// at any position; TKMultiGradient is the bar that edits such a list with the mouse.
//
//     TKColorPosList Stops;                       // green at 0, white at 1
//     Stops.SetText("0,255,5000,65280,10000,16711680");
//     TColor c = Stops.ColorAt(0.25);             // half way from red to green
//     std::string t = Stops.GetText();            // the same six numbers back
//
// Positions are kept as integers x 10000, so a text round trip is exact. System colours are
// allowed as stops and travel through the text as their negative 32-bit values.

#include "appframework/paint/PaintPanel.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TColorDialog;

class TKColorPosList {
public:
    // Green at 0, white at 1.
    TKColorPosList();

    int32_t GetCount() const { return int32_t(FColors.size()); }
    // clWindow for an index out of range.
    TColor GetColor(int32_t Index) const;
    // True when the index is valid and the colour differs (then stored).
    bool SetColor(int32_t Index, TColor Color);
    // Position / 10000; 0 out of range.
    double GetPosition(int32_t Index) const;
    int32_t GetRawPosition(int32_t Index) const;
    // False out of range or when the rounded position is the current one; otherwise stores
    // round(clamp(Fraction, 0, 1) x 10000). The order is not enforced here.
    bool SetPosition(int32_t Index, double Fraction);
    int32_t PositionToX(const TRect& Rect, int32_t Index) const;
    void GetSegmentRect(const TRect& Rect, int32_t Index1, int32_t Index2, TRect& Band) const;
    // Replaces the colour of a stop already at that position, else inserts a stop in order.
    void AddColor(TColor Color, double Fraction);
    // Only inner stops are deleted; the end stops stay.
    bool Delete(int32_t Index);
    // Keeps the first and the last stop.
    void Reset();
    TColor ColorAt(double Fraction) const;

    // "0,32768,10000,16777215": position and colour of each stop.
    std::string GetText() const;
    // Reads pairs after Reset; the first item that is not an integer ends the reading.
    void SetText(const std::string& Text);

private:
    std::vector<TColor> FColors;
    std::vector<int32_t> FPositions;
};

using TKGradientEvent = std::function<void(QObject* Sender)>;

class TKMultiGradient : public TPaintPanel {
public:
    explicit TKMultiGradient(QWidget* Owner = nullptr);
    ~TKMultiGradient() override;

    int32_t GetCount() const { return FStops->GetCount(); }
    TColor GetColor(int32_t Index) const { return FStops->GetColor(Index); }
    void SetColor(int32_t Index, TColor Color);
    void SetPosition(int32_t Index, double Fraction);
    int32_t PositionToX(const TRect& Rect, int32_t Index) const;
    void GetSegmentRect(const TRect& Rect, int32_t Index1, int32_t Index2, TRect& Band) const;
    void AddColor(TColor Color, bool Repaint, double Fraction);
    void DeleteStop(int32_t Index);
    TColor ColorAt(double Fraction) const { return FStops->ColorAt(Fraction); }
    void GetColorsText(std::string& Text) const { Text = FStops->GetText(); }
    // Repaints and fires OnChange in every case.
    void SetColorsText(const std::string& Text);
    // Not owned.
    void SetColorDialog(TColorDialog* Dialog) { FColorDialog = Dialog; }
    TColorDialog* GetColorDialog() const { return FColorDialog; }
    const TKColorPosList& Stops() const { return *FStops; }

    void GetMarkerRect(const TRect& Rect, int32_t Index, TRect& Marker) const;
    // Inner stops from the last one down first, then the last stop, then the first; -1 when
    // no marker holds the point (edges included).
    int32_t MarkerAt(const TRect& Rect, int32_t X, int32_t Y) const;
    void DrawMarkers(TCanvas& Canvas, const TRect& Rect);
    void DrawGradient(TCanvas& Canvas, const TRect& Rect);

    int32_t GetDragIndex() const { return FDragIndex; }

    TKGradientEvent OnChange;

    void DoMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                     int32_t Y) override;
    void DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y) override;
    void DoMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                   int32_t Y) override;
    bool PaintsAtDesignTime() const override { return true; }
    void DrawContent(TCanvas* Canvas, const TRect& Rect) override;

private:
    void Changed();
    // The position x 10000 under X.
    int32_t RawPositionAt(int32_t X) const;
    // Opens the colour dialog on Start; false without a dialog (the user is told) or when
    // the user cancels.
    bool PickColor(TColor Start, TColor& Chosen);

    std::unique_ptr<TKColorPosList> FStops;
    TColorDialog* FColorDialog = nullptr;
    int32_t FDragIndex = -1;
    int32_t FPressPosition = -1;
    int32_t FDragLow = -1;
    int32_t FDragHigh = -1;
};
