// Set-up, lines, frames, controls, glyphs, symbols, the moon disc and the gradient.
#include "appframework/paint/DrawRoutines.h"

#include "itemframework/text/KCGeometry.h"
#include "platform/graphics/ImageList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void SetCanvasPen(TCanvas& Canvas, TColor Color, int32_t Width, TPenMode Mode, TPenStyle Style)
{
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Mode = Mode;
    Canvas.Pen.Color = Color;
    Canvas.Pen.Width = Width;
    Canvas.Pen.Style = Style;
}

void SetCanvasBrush(TCanvas& Canvas, TColor Color)
{
    Canvas.Brush.Color = Color;
    Canvas.Brush.Style = bsSolid;
}

void SetCanvasFont(TCanvas& Canvas, const std::string& Name, int32_t Size, TColor Color, bool Bold,
                   bool Italic)
{
    if (!Name.empty())
        Canvas.Font.Name = Name;
    Canvas.Font.SetSize(Size);
    Canvas.Font.Color = Color;
    Canvas.Font.Style = (Bold ? fsBold : 0) | (Italic ? fsItalic : 0);
}

void DrawPixel(TCanvas& Canvas, TPoint P)
{
    // A line leaves out its end point, so a run of one to the right paints just P, in whatever pen
    // the canvas has.
    Canvas.MoveTo(P.X, P.Y);
    Canvas.LineTo(P.X + 1, P.Y);
}

void DrawLine(TCanvas& Canvas, TColor Color, TPenStyle PenStyle, TPoint FromPoint, TPoint ToPoint,
              int32_t Width)
{
    SetCanvasPen(Canvas, Color, Width, pmCopy, psSolid);
    Canvas.Pen.Style = PenStyle;
    Canvas.MoveTo(FromPoint.X, FromPoint.Y);
    Canvas.LineTo(ToPoint.X, ToPoint.Y);
}

void DrawDottedVertLine(TCanvas& Canvas, TPoint P1, TPoint P2)
{
    int32_t y = std::min(P1.Y, P2.Y);
    const int32_t last = std::max(P1.Y, P2.Y);
    // A span from 3 to 8 starts at 4 and paints rows 4, 6 and 8, the end row included. A negative
    // odd start has remainder -1 in C++ and is therefore not moved.
    if (y % 2 == 1)
        ++y;
    for (; y <= last; y += 2) {
        Canvas.MoveTo(P1.X, y);
        Canvas.LineTo(P1.X, y + 1);
    }
}

// Works like the vertical version on even columns. The row comes from P1 alone; P2.Y is not used.
void DrawDottedHorzLine(TCanvas& Canvas, TPoint P1, TPoint P2)
{
    int32_t x = std::min(P1.X, P2.X);
    const int32_t last = std::max(P1.X, P2.X);
    if (x % 2 == 1)
        ++x;
    for (; x <= last; x += 2) {
        Canvas.MoveTo(x, P1.Y);
        Canvas.LineTo(x + 1, P1.Y);
    }
}

void DrawCrossMarker(TCanvas& Canvas, TPoint P, int32_t HalfSize, TColor Color, int32_t Width,
                     TPenStyle PenStyle)
{
    SetCanvasPen(Canvas, Color, Width, pmCopy, psSolid);
    Canvas.Pen.Style = PenStyle;
    Canvas.MoveTo(P.X - HalfSize, P.Y);
    Canvas.LineTo(P.X + HalfSize, P.Y);
    Canvas.MoveTo(P.X, P.Y - HalfSize);
    Canvas.LineTo(P.X, P.Y + HalfSize);
}

static void DottedOutline(TCanvas& Canvas, TColor Color, const TRect& Rect, TPenMode Mode)
{
    Canvas.Pen.Color = Color;
    Canvas.Pen.Width = 1;
    Canvas.Pen.Style = psDot;
    Canvas.Pen.Mode = Mode;
    // The clear brush leaves the inside of the rectangle untouched, so only the outline is drawn
    // or inverted.
    Canvas.Brush.Style = bsClear;
    Canvas.Rectangle(Rect);
}

void DrawXorDottedRect(TCanvas& Canvas, TColor Color, const TRect& Rect)
{
    // pmNot inverts the pixels whatever the pen colour, so Color has no visible effect here. The
    // pen stays in this mode afterwards, and the next drawing has to set its own.
    DottedOutline(Canvas, Color, Rect, pmNot);
}

void DrawDottedRect(TCanvas& Canvas, TColor Color, const TRect& Rect)
{
    DottedOutline(Canvas, Color, Rect, pmCopy);
}

void DrawRect(TCanvas& Canvas, const TRect& Rect, TColor PenColor, TColor BrushColor,
              TBrushStyle BrushStyle, int32_t PenWidth, TPenStyle PenStyle)
{
    SetCanvasPen(Canvas, PenColor, PenWidth, pmCopy, PenStyle);
    Canvas.Brush.Color = BrushColor;
    Canvas.Brush.Style = BrushStyle;
    Canvas.Rectangle(Rect);
}

void FillRectColor(TCanvas& Canvas, const TRect& Rect, TColor Color)
{
    SetCanvasBrush(Canvas, Color);
    Canvas.FillRect(Rect);
}

// Draws two L-shaped strokes, left with top and then bottom with right, whose colours swap between
// raised and sunken. Thick matters only for a raised frame: the outer edge turns to the text
// colour and a shadow line is added inside it.
void Draw3DFrame(TCanvas& Canvas, const TRect& Rect, bool Raised, bool Thick)
{
    const TRect& r = Rect;
    SetCanvasPen(Canvas, Raised ? clBtnHighlight : clBtnShadow, 1, pmCopy, psSolid);
    Canvas.MoveTo(r.Left, r.Bottom - 1);
    Canvas.LineTo(r.Left, r.Top);
    Canvas.LineTo(r.Right - 1, r.Top);
    Canvas.Pen.Color = !Raised ? clBtnHighlight : Thick ? clBtnText : clBtnShadow;
    Canvas.MoveTo(r.Right - 1, r.Top);
    Canvas.LineTo(r.Right - 1, r.Bottom - 1);
    // The stroke aims one pixel past the left edge because the end point is not painted. For a
    // rectangle from 0 to 10 it heads for -1 and its last painted pixel is at 0.
    Canvas.LineTo(r.Left - 1, r.Bottom - 1);
    if (Raised && Thick) {
        Canvas.Pen.Color = clBtnShadow;
        Canvas.MoveTo(r.Right - 2, r.Top + 1);
        Canvas.LineTo(r.Right - 2, r.Bottom - 2);
        Canvas.LineTo(r.Left, r.Bottom - 2);
    }
}

void DrawButtonFace(TCanvas& Canvas, const TRect& Rect, TColor Color, bool Raised, bool MergeFill,
                    bool Thick, TBrushStyle BrushStyle)
{
    Canvas.Brush.Color = Color;
    Canvas.Brush.Style = BrushStyle;
    if (MergeFill) {
        // The pen mode governs the polygon's fill as well as its outline, which is why the merged
        // face is a polygon and not a FillRect. The caller's mode is put back afterwards, but the
        // frame drawn last sets pmCopy in either case.
        const TPenMode mode = Canvas.Pen.Mode;
        Canvas.Pen.Color = Color;
        Canvas.Pen.Mode = pmMerge;
        // The outline runs through the last column and row inside the rectangle, so the
        // merged face covers exactly the rectangle.
        const TPoint corners[] = {{Rect.Left, Rect.Top},
                                  {Rect.Right - 1, Rect.Top},
                                  {Rect.Right - 1, Rect.Bottom - 1},
                                  {Rect.Left, Rect.Bottom - 1}};
        Canvas.Polygon(corners);
        Canvas.Pen.Mode = mode;
    } else {
        Canvas.FillRect(Rect);
    }
    Draw3DFrame(Canvas, Rect, Raised, Thick);
}

void DrawCheckBox(TCanvas& Canvas, const TRect& Rect, bool Checked, TColor Color)
{
    DrawButtonFace(Canvas, Rect, Color, false, false, false, bsSolid);
    if (!Checked)
        return;
    // The window colour is a system colour whose bytes are no real RGB value, so it is paired with
    // the system text colour before GetContrastColor can see it. Other colours get a white tick up
    // to lightness 120, half of the scale, and a black one above.
    const TColor tick = Color == clWindow ? clWindowText : GetContrastColor(Color, 120);
    SetCanvasPen(Canvas, tick, 1, pmCopy, psSolid);
    const TPoint c = RectCentre(Rect);
    // The same tick is drawn three times, one row lower each time, to make it three pixels thick.
    // Around a centre of (10, 10) the first stroke runs (7, 9), (9, 11), (14, 6). The size is
    // fixed and does not grow with Rect.
    for (int32_t i = 1; i <= 3; ++i) {
        const TPoint stroke[] = {
            {c.X - 3, c.Y + i - 2}, {c.X - 1, c.Y + i}, {c.X + 4, c.Y + i - 5}};
        Canvas.Polyline(stroke);
    }
}

void DrawRadioButton(TCanvas& Canvas, const TRect& Rect, bool Checked)
{
    SetCanvasPen(Canvas, clBtnShadow, 1, pmCopy, psSolid);
    SetCanvasBrush(Canvas, clWindow);
    Canvas.Ellipse(Rect);
    Canvas.Pen.Color = clWindow;
    // The arc runs counter-clockwise from the lower left corner to the upper right one, so it
    // repaints the lower right half of the ring in the window colour. The shadow stays on the
    // upper left, which makes the button look sunken.
    Canvas.Arc(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, Rect.Left, Rect.Bottom, Rect.Right - 1,
               Rect.Top);
    if (Checked) {
        Canvas.Pen.Color = clWindowText;
        Canvas.Brush.Color = clWindowText;
        // The dot is inset by 3 pixels on each side: a button 13 pixels wide gets a dot 7 wide.
        Canvas.Ellipse(Rect.Left + 3, Rect.Top + 3, Rect.Right - 3, Rect.Bottom - 3);
    }
}

void DrawSliderThumb(TCanvas& Canvas, const TRect& Rect, TColor Color)
{
    const TRect& r = Rect;
    // The tapering part is as high as half the width, so its edges fall at about 45 degrees. Rect
    // must be higher than that for a straight upper part to remain.
    const int32_t h = RectWidth(r) / 2;
    const int32_t cx = RectCentreX(r);
    SetCanvasPen(Canvas, clBtnHighlight, 1, pmCopy, psSolid);
    Canvas.MoveTo(cx, r.Bottom - 1);
    Canvas.LineTo(r.Left, r.Bottom - h - 1);
    Canvas.LineTo(r.Left, r.Top);
    Canvas.LineTo(r.Right - 1, r.Top);
    Canvas.Pen.Color = clBtnShadow;
    Canvas.MoveTo(r.Right - 1, r.Top);
    Canvas.LineTo(r.Right - 1, r.Bottom - h - 1);
    Canvas.LineTo(cx - 1, r.Bottom);
    // The face stays one pixel inside the edges already drawn, so it does not cover them. It ends
    // where the taper begins, and the loop below fills the rest.
    DrawRect(Canvas, TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - h), Color, Color, bsSolid,
             1, psSolid);
    Canvas.Pen.Color = Color;
    // Each row down loses one pixel on both sides. For a thumb 11 wide and 20 high at the origin,
    // h is 5: row 15 covers columns 2 to 8, and row 18, the last, only column 5.
    for (int32_t c = 1; c <= h - 1; ++c) {
        const int32_t y = r.Bottom + c - h - 1;
        Canvas.MoveTo(r.Left + 1 + c, y);
        Canvas.LineTo(r.Right - c - 1, y);
    }
}

void DrawTriangle(TCanvas& Canvas, const TRect& Rect, int32_t Direction, TColor PenColor,
                  TColor FillColor, bool Filled)
{
    // Direction 4 means no arrow and leaves the canvas untouched, pen and brush included. Values
    // other than 0 to 2 that get past this test are drawn pointing down.
    if (Direction == 4)
        return;
    const TRect& r = Rect;
    const int32_t cx = RectCentreX(r), cy = RectCentreY(r);
    TPoint p[4];
    switch (Direction) {
    case 0:
        p[0] = {r.Left, cy}, p[1] = {r.Right, r.Top}, p[2] = {r.Right, r.Bottom};
        break;
    case 1:
        p[0] = {r.Right, cy}, p[1] = {r.Left, r.Top}, p[2] = {r.Left, r.Bottom};
        break;
    case 2:
        p[0] = {cx, r.Top}, p[1] = {r.Left, r.Bottom}, p[2] = {r.Right, r.Bottom};
        break;
    default:
        p[0] = {cx, r.Bottom}, p[1] = {r.Left, r.Top}, p[2] = {r.Right, r.Top};
        break;
    }
    // The repeated first point closes the outline for Polyline. Polygon closes itself and so takes
    // just the first three points.
    p[3] = p[0];
    SetCanvasPen(Canvas, PenColor, 1, pmCopy, psSolid);
    if (Filled) {
        SetCanvasBrush(Canvas, FillColor);
        Canvas.Polygon(std::span<const TPoint>(p, 3));
    } else {
        Canvas.Polyline(p);
    }
}

void DrawArrowGlyph(TCanvas& Canvas, const TRect& Rect, int32_t Direction, int32_t MaxSize,
                    int32_t Margin, TColor Color)
{
    if (Direction == 4)
        return;
    // s is half the length of the arrow's base and also its full depth from base to tip. A 16 x 16
    // rectangle with Margin 4 gives 6, which a MaxSize of 4 cuts to 4, so the arrow is 8 by 4. A
    // shorter side of less than Margin + 2 leaves no room and nothing is drawn.
    int32_t s = (std::min(RectWidth(Rect), RectHeight(Rect)) - Margin) / 2;
    if (s < 1)
        return;
    s = std::min(s, MaxSize);
    const TPoint c = RectCentre(Rect);
    TRect glyph;
    if (Direction == 0 || Direction == 1) {
        // Half the depth goes to each side of the centre, with one more pixel towards the tip for
        // the left arrow; the up arrow below gets the same shift. Centred on 8 with s = 4, a right
        // arrow spans columns 6 to 10 and a left one 5 to 9.
        glyph.Left = c.X - s / 2 - (Direction == 0 ? 1 : 0);
        glyph.Right = glyph.Left + s;
        glyph.Top = c.Y - s;
        glyph.Bottom = c.Y + s;
    } else {
        glyph.Left = c.X - s;
        glyph.Right = c.X + s;
        glyph.Top = c.Y - s / 2 - (Direction == 2 ? 1 : 0);
        glyph.Bottom = glyph.Top + s;
    }
    DrawTriangle(Canvas, glyph, Direction, Color, Color, true);
}

namespace {

// The pen of the symbols: the colour when outlined, else no outline; answers the old style.
TPenStyle SymbolPen(TCanvas& Canvas, TColor PenColor, bool Outlined)
{
    // Only the style is handed back for the caller to restore. The pen colour and the brush stay
    // changed after a symbol is drawn.
    const TPenStyle old = Canvas.Pen.Style;
    if (Outlined)
        Canvas.Pen.Color = PenColor;
    else
        Canvas.Pen.Style = psClear;
    return old;
}

void SymbolBrush(TCanvas& Canvas, TColor FillColor, TBrushStyle BrushStyle)
{
    Canvas.Brush.Style = BrushStyle;
    Canvas.Brush.Color = FillColor;
}

} // namespace

void DrawEllipseSymbol(TCanvas& Canvas, const TRect& Rect, TColor FillColor, TColor PenColor,
                       TBrushStyle BrushStyle, bool Outlined)
{
    const TPenStyle old = SymbolPen(Canvas, PenColor, Outlined);
    // The ellipse forces a one-pixel outline, whereas the triangle and the diamond keep the pen
    // width the canvas already has.
    Canvas.Pen.Width = 1;
    SymbolBrush(Canvas, FillColor, BrushStyle);
    Canvas.Ellipse(Rect);
    Canvas.Pen.Style = old;
}

void DrawTriangleSymbol(TCanvas& Canvas, const TRect& Rect, TColor FillColor, TColor PenColor,
                        TBrushStyle BrushStyle, bool Outlined)
{
    const TPenStyle old = SymbolPen(Canvas, PenColor, Outlined);
    SymbolBrush(Canvas, FillColor, BrushStyle);
    // Half the width is added to Left, so the tip sits at the same place within the symbol
    // whatever the sign of the coordinates. Halving Left + Right would truncate the other way
    // below zero and shift it by a pixel.
    const TPoint p[] = {{Rect.Left, Rect.Bottom},
                        {Rect.Left + (Rect.Right - Rect.Left) / 2, Rect.Top},
                        {Rect.Right, Rect.Bottom}};
    Canvas.Polygon(p);
    Canvas.Pen.Style = old;
}

void DrawDiamondSymbol(TCanvas& Canvas, const TRect& Rect, TColor FillColor, TColor PenColor,
                       TBrushStyle BrushStyle, bool Outlined)
{
    const TPenStyle old = SymbolPen(Canvas, PenColor, Outlined);
    SymbolBrush(Canvas, FillColor, BrushStyle);
    const int32_t mx = Rect.Left + (Rect.Right - Rect.Left) / 2;
    const int32_t my = Rect.Top + (Rect.Bottom - Rect.Top) / 2;
    const TPoint p[] = {{Rect.Left, my}, {mx, Rect.Top}, {Rect.Right, my}, {mx, Rect.Bottom}};
    Canvas.Polygon(p);
    Canvas.Pen.Style = old;
}

void FillDisc(TCanvas& Canvas, const TRect& Rect, TColor Color)
{
    SetCanvasBrush(Canvas, Color);
    SetCanvasPen(Canvas, Color, 1, pmCopy, psSolid);
    Canvas.Ellipse(Rect);
}

// Paints the disc in the colour that covers the larger part, then lays arcs of the other colour
// over one half, working inwards from the rim. The sign of t chooses the half, negative for left
// and positive for right, and its size gives the number of arcs. In each quarter the overlay
// either grows from nothing to half the disc or shrinks back again.
void DrawMoonPhase(TCanvas& Canvas, const TRect& Rect, int32_t Phase, TColor DarkColor,
                   TColor LitColor, TColor OutlineColor)
{
    FillDisc(Canvas, Rect, Phase >= 26 && Phase <= 75 ? LitColor : DarkColor);
    // These phases need no overlay: the disc is one colour throughout, and values outside 0 to 100
    // are drawn as a new moon.
    const bool plain = Phase == 0 || Phase == 1 || Phase == 50 || Phase >= 100 || Phase < 0;
    if (!plain) {
        const double half = RectWidth(Rect) / 2.0;
        double t = 0;
        TColor painted = LitColor;
        if (Phase <= 25) {
            // With a disc 20 pixels wide, phase 10 gives -10 * 10 / 25 = -4, so four lit arcs on
            // the left of a dark disc.
            t = -half * Phase / 25;
        } else if (Phase <= 50) {
            // Here the disc is already lit and the dark part on the right shrinks: at width 20,
            // phase 40 gives (1 - 15 / 25) * 10 = 4 dark arcs.
            t = (1 - (Phase - 25) / 25.0) * half;
            painted = DarkColor;
        } else if (Phase <= 75) {
            t = -half * (Phase - 50) / 25;
            painted = DarkColor;
        } else {
            t = (1 - (Phase - 75) / 25.0) * half;
        }
        const int32_t cx = RectCentreX(Rect);
        // Counter-clockwise from top to bottom is the left half, the other way the right.
        const TPoint from = t < 0 ? TPoint(cx, Rect.Top) : TPoint(cx, Rect.Bottom);
        const TPoint to = t < 0 ? TPoint(cx, Rect.Bottom) : TPoint(cx, Rect.Top);
        SetCanvasPen(Canvas, painted, 1, pmCopy, psSolid);
        TRect r = Rect;
        // A thin crescent on a small disc can round to no arcs. Width 10 at phase 2 gives 0.4, and
        // the disc then stays plain, without an inner edge.
        const int32_t n = std::abs(RoundHalfEven(t));
        for (int32_t i = 1; i <= n; ++i) {
            ++r.Left;
            --r.Right;
            // The innermost arc is the border between light and dark and is drawn in the outline
            // colour. Each arc keeps the full height and only gets narrower, which gives that
            // border its curve.
            if (i == n)
                Canvas.Pen.Color = OutlineColor;
            Canvas.Arc(r.Left, r.Top, r.Right, r.Bottom, from.X, from.Y, to.X, to.Y);
        }
    }
    // The rim comes last, over the ends of the arcs, with a clear brush so that the painted phase
    // stays visible.
    SetCanvasPen(Canvas, OutlineColor, 1, pmCopy, psSolid);
    Canvas.Brush.Style = bsClear;
    Canvas.Ellipse(Rect);
}

bool DrawImageListItem(TCanvas& Canvas, int32_t X, int32_t Y, const TImageList* ImageList,
                       int32_t Index)
{
    if (!ImageList || Index < 0 || Index >= ImageList->Count())
        return false;
    ImageList->Draw(Canvas, X, Y, Index, true);
    return true;
}

void DrawHorzGradient(TCanvas& Canvas, const TRect& Rect, TColor FromColor, TColor ToColor)
{
    const int32_t width = RectWidth(Rect);
    if (width <= 0)
        return;
    SetCanvasPen(Canvas, FromColor, 1, pmCopy, psSolid);
    // Column Right belongs to the neighbour: a band of stops ends where the next one starts.
    for (int32_t x = Rect.Left; x < Rect.Right; ++x) {
        // The fraction is taken over the full width, so it stays below 1: four columns use 0,
        // 0.25, 0.5 and 0.75, and ToColor itself would fall on the column after the last.
        Canvas.Pen.Color = BlendColors(FromColor, ToColor, double(x - Rect.Left) / width);
        Canvas.MoveTo(x, Rect.Top);
        Canvas.LineTo(x, Rect.Bottom);
    }
}
