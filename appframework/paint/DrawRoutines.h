#pragma once

// Free drawing routines that every custom-drawn surface uses: canvas set-up in one call, dotted
// and rubber-band rectangles, 3-D frames and button faces in the system colours, small glyphs
// and symbols, texts aligned, centred, rotated or laid along a line, a horizontal gradient, the
// moon-phase disc and the map scale bar. None keeps state; each leaves the canvas's pen, brush
// and font as it set them unless it says it restores them. Rectangles are pixel rectangles with
// Right and Bottom exclusive.

#include "appframework/paint/ColorMath.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <string>

class TImageList;

// Canvas set-up.
// Style solid first, then mode, colour, width and last the given style.
void SetCanvasPen(TCanvas& Canvas, TColor Color, int32_t Width, TPenMode Mode, TPenStyle Style);
void SetCanvasBrush(TCanvas& Canvas, TColor Color);
// An empty Name keeps the current face; the style becomes just bold and italic as asked.
void SetCanvasFont(TCanvas& Canvas, const std::string& Name, int32_t Size, TColor Color, bool Bold,
                   bool Italic);

// Lines, points and rectangles.
void DrawPixel(TCanvas& Canvas, TPoint P);
void DrawLine(TCanvas& Canvas, TColor Color, TPenStyle PenStyle, TPoint FromPoint, TPoint ToPoint,
              int32_t Width);
// One-pixel dashes on every second row from the smaller to the larger y, on even rows where
// the start is positive and odd, so that neighbouring lines line up.
void DrawDottedVertLine(TCanvas& Canvas, TPoint P1, TPoint P2);
void DrawDottedHorzLine(TCanvas& Canvas, TPoint P1, TPoint P2);
void DrawCrossMarker(TCanvas& Canvas, TPoint P, int32_t HalfSize, TColor Color, int32_t Width,
                     TPenStyle PenStyle);
// A dotted outline that inverts what lies below it: drawing it twice restores the picture.
void DrawXorDottedRect(TCanvas& Canvas, TColor Color, const TRect& Rect);
void DrawDottedRect(TCanvas& Canvas, TColor Color, const TRect& Rect);
void DrawRect(TCanvas& Canvas, const TRect& Rect, TColor PenColor, TColor BrushColor,
              TBrushStyle BrushStyle, int32_t PenWidth, TPenStyle PenStyle);
void FillRectColor(TCanvas& Canvas, const TRect& Rect, TColor Color);

// Frames and controls.
void Draw3DFrame(TCanvas& Canvas, const TRect& Rect, bool Raised, bool Thick);
// MergeFill ORs the face colour into what lies below instead of covering it.
void DrawButtonFace(TCanvas& Canvas, const TRect& Rect, TColor Color, bool Raised, bool MergeFill,
                    bool Thick, TBrushStyle BrushStyle);
void DrawCheckBox(TCanvas& Canvas, const TRect& Rect, bool Checked, TColor Color);
void DrawRadioButton(TCanvas& Canvas, const TRect& Rect, bool Checked);
// A thumb pointing down whose lower part tapers over half its width.
void DrawSliderThumb(TCanvas& Canvas, const TRect& Rect, TColor Color);

// Glyphs and symbols. Directions: 0 left, 1 right, 2 up, 3 down, 4 none.
void DrawTriangle(TCanvas& Canvas, const TRect& Rect, int32_t Direction, TColor PenColor,
                  TColor FillColor, bool Filled);
// The small filled arrow of fold buttons.
void DrawArrowGlyph(TCanvas& Canvas, const TRect& Rect, int32_t Direction, int32_t MaxSize,
                    int32_t Margin, TColor Color);
void DrawEllipseSymbol(TCanvas& Canvas, const TRect& Rect, TColor FillColor, TColor PenColor,
                       TBrushStyle BrushStyle, bool Outlined);
void DrawTriangleSymbol(TCanvas& Canvas, const TRect& Rect, TColor FillColor, TColor PenColor,
                        TBrushStyle BrushStyle, bool Outlined);
void DrawDiamondSymbol(TCanvas& Canvas, const TRect& Rect, TColor FillColor, TColor PenColor,
                       TBrushStyle BrushStyle, bool Outlined);
void FillDisc(TCanvas& Canvas, const TRect& Rect, TColor Color);
// The moon as seen from the southern hemisphere: Phase 0 new, 25 first quarter (left half
// lit), 50 full, 75 last quarter (right half lit), 100 new again.
void DrawMoonPhase(TCanvas& Canvas, const TRect& Rect, int32_t Phase, TColor DarkColor,
                   TColor LitColor, TColor OutlineColor);
// False, drawing nothing, without a list or for an index outside it.
bool DrawImageListItem(TCanvas& Canvas, int32_t X, int32_t Y, const TImageList* ImageList,
                       int32_t Index);

// Text.
// At (Rect.Left + X, Rect.Top + Y), clipped to Rect, in the current face with a clear brush.
void DrawTextAt(TCanvas& Canvas, const TRect& Rect, int32_t X, int32_t Y, const std::string& Text,
                TColor Color, int32_t Size, bool Bold, bool Italic);
// Alignment 0 left, 1 right, anything else centred; answers the x used, relative to Rect.Left.
int32_t DrawAlignedText(TCanvas& Canvas, const TRect& Rect, const std::string& Text,
                        int32_t Alignment, TColor Color, int32_t Size, int32_t Margin,
                        const std::string& FontName, bool Bold, bool Italic);
void DrawTextCentered(TCanvas& Canvas, const TRect& Rect, const std::string& Text);
// Angle in degrees counter-clockwise; the canvas's font is left as it was.
void DrawRotatedTextRect(TCanvas& Canvas, const TRect& Rect, int32_t X, int32_t Y,
                         const std::string& Text, int32_t Angle);
void DrawRotatedText(TCanvas& Canvas, int32_t X, int32_t Y, const std::string& Text, int32_t Angle);
// Text centred on the segment P1-P2 and turned to its direction, clipped to Rect. Width is the
// text's width (0 or less: measured); KeepUpright turns text on leftward segments half a turn.
void DrawTextAlongLine(TCanvas& Canvas, const TRect& Rect, TPoint P1, TPoint P2,
                       const std::string& Text, int32_t Width, bool KeepUpright);

// Fills.
// Columns from Left to Right - 1 blend from FromColor towards ToColor.
void DrawHorzGradient(TCanvas& Canvas, const TRect& Rect, TColor FromColor, TColor ToColor);

// How a scale bar of at most Avail pixels counts: Step is the spacing of the numbered ticks
// and Value the bar's length, both in counted units; a label is trunc(units / Divisor) of Unit.
struct TScaleBarSteps {
    int64_t Step = 0;
    int64_t Value = 0;
    double PixelsPerCount = 0;
    double Divisor = 1;
    std::string Unit;
};
TScaleBarSteps ScaleBarSteps(int32_t Avail, double Scale, double UnitFactor, bool Imperial);

// The map scale bar: a bar of a round length at the bottom of Rect. Scale is pixels per map
// unit; the units counted are map units times UnitFactor (decimetres of the map grid). X > -1
// starts the bar at X, else it is centred. BarRect receives the bar's inner rectangle.
void DrawScaleBar(TCanvas& Canvas, const TRect& Rect, TColor BackColor, double Scale,
                  TColor TextColor, bool DrawBox, bool MergeBox, bool Imperial,
                  double MaxWidthFraction, double UnitFactor, int32_t X, TRect& BarRect);
