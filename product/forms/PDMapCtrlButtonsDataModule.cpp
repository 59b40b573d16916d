#include "product/forms/PDMapCtrlButtonsDataModule.h"

#include "appframework/paint/DrawRoutines.h"
#include "mapengine/view/MOMapControler.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <vector>

namespace {

constexpr int32_t Side = 32;
// Pixels of this colour are left out, so the pad's face shows round the rounded buttons.
constexpr TColor Mask = clFuchsia;

// How a button looks in each list: its face, its glyph and whether it is pressed in.
struct TButtonLook {
    TColor Face;
    TColor Glyph;
    bool Sunken;
};
constexpr TButtonLook Normal{RGB(0xD8, 0xD4, 0xCC), RGB(0x40, 0x40, 0x40), false};
constexpr TButtonLook Selected{RGB(0xEC, 0xF0, 0xFA), RGB(0x10, 0x50, 0xC0), false};
constexpr TButtonLook Active{RGB(0xB8, 0xC4, 0xDC), RGB(0x00, 0x30, 0x90), true};

void SetPenBrush(TCanvas& C, TColor Color, int32_t Width)
{
    C.Pen = TPen{Color, Width, psSolid, pmCopy};
    C.Brush = TBrush{Color, bsSolid, nullptr};
}

// An arrow from the centre towards (DX, DY), one of the four directions.
void DrawArrow(TCanvas& C, int32_t Cx, int32_t Cy, int32_t DX, int32_t DY, TColor Color)
{
    SetPenBrush(C, Color, 1);
    // Along the arrow (U) and across it (V).
    const auto at = [&](int32_t U, int32_t V) {
        return TPoint{Cx + DX * U - DY * V, Cy + DY * U + DX * V};
    };
    const std::vector<TPoint> head = {at(9, 0), at(1, -8), at(1, 8)};
    C.Polygon(head);
    const std::vector<TPoint> shaft = {at(2, -3), at(2, 3), at(-8, 3), at(-8, -3)};
    C.Polygon(shaft);
}

// A lens with a handle; Plus adds the cross bar of "+", otherwise "-".
void DrawMagnifier(TCanvas& C, int32_t Cx, int32_t Cy, int32_t Radius, bool Plus, TColor Color)
{
    const int32_t lx = Cx - 2, ly = Cy - 2;
    C.Pen = TPen{Color, 2, psSolid, pmCopy};
    C.Brush = TBrush{clWhite, bsSolid, nullptr};
    C.Ellipse(lx - Radius, ly - Radius, lx + Radius + 1, ly + Radius + 1);
    C.Pen = TPen{Color, 3, psSolid, pmCopy};
    const int32_t h = Radius * 7 / 10;
    C.MoveTo(lx + h + 1, ly + h + 1);
    C.LineTo(lx + h + Radius / 2 + 3, ly + h + Radius / 2 + 3);
    const int32_t bar = Radius / 2;
    FillRectColor(C, TRect(lx - bar, ly - 1, lx + bar + 1, ly + 1), Color);
    if (Plus)
        FillRectColor(C, TRect(lx - 1, ly - bar, lx + 1, ly + bar + 1), Color);
}

// The whole map: a sheet with two islands.
void DrawWholeMap(TCanvas& C, int32_t Cx, int32_t Cy, TColor Color)
{
    C.Pen = TPen{Color, 1, psSolid, pmCopy};
    C.Brush = TBrush{RGB(0xB0, 0xD8, 0xF0), bsSolid, nullptr};
    C.Rectangle(Cx - 9, Cy - 10, Cx + 10, Cy + 11);
    C.Brush = TBrush{RGB(0x40, 0x98, 0x40), bsSolid, nullptr};
    C.Pen = TPen{RGB(0x20, 0x50, 0x20), 1, psSolid, pmCopy};
    const std::vector<TPoint> north = {{Cx + 1, Cy - 8}, {Cx + 6, Cy - 3}, {Cx + 4, Cy},
                                       {Cx + 1, Cy - 2}};
    C.Polygon(north);
    const std::vector<TPoint> south = {{Cx, Cy + 1}, {Cx + 2, Cy + 3}, {Cx - 4, Cy + 9},
                                       {Cx - 6, Cy + 7}};
    C.Polygon(south);
}

void DrawGlyph(TCanvas& C, uint8_t Code, int32_t Cx, int32_t Cy, TColor Color)
{
    switch (Code) {
    case mcScrollLeft:
        DrawArrow(C, Cx, Cy, -1, 0, Color);
        break;
    case mcScrollRight:
        DrawArrow(C, Cx, Cy, 1, 0, Color);
        break;
    case mcScrollUp:
        DrawArrow(C, Cx, Cy, 0, -1, Color);
        break;
    case mcScrollDown:
        DrawArrow(C, Cx, Cy, 0, 1, Color);
        break;
    case mcWholeMap:
        DrawWholeMap(C, Cx, Cy, Color);
        break;
    case mcZoomInBig:
        DrawMagnifier(C, Cx, Cy, 9, true, Color);
        break;
    case mcZoomOutBig:
        DrawMagnifier(C, Cx, Cy, 9, false, Color);
        break;
    case mcZoomInSmall:
        DrawMagnifier(C, Cx, Cy, 6, true, Color);
        break;
    default:
        DrawMagnifier(C, Cx, Cy, 6, false, Color);
        break;
    }
}

void AddButtons(TImageList& List, const TButtonLook& Look)
{
    for (int32_t code = 0; code < MapCtrlButtonCount; ++code) {
        TBitmap b(Side, Side);
        TCanvas& c = b.Canvas();
        FillRectColor(c, TRect(0, 0, Side, Side), Mask);
        DrawButtonFace(c, TRect(1, 1, Side - 1, Side - 1), Look.Face, !Look.Sunken, false, true,
                       bsSolid);
        // A pressed button's glyph moves down and right with the face.
        const int32_t shift = Look.Sunken ? 1 : 0;
        DrawGlyph(c, uint8_t(code), Side / 2 + shift, Side / 2 + shift, Look.Glyph);
        List.AddMasked(b, Mask);
    }
}

} // namespace

TPDMapCtrlButtonsDataModule::TPDMapCtrlButtonsDataModule()
{
    AddButtons(CtrlBtnsNormalIL, Normal);
    AddButtons(CtrlBtnsSelIL, Selected);
    AddButtons(CtrlBtnsActIL, Active);
}
