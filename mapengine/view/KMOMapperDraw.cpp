// The map view's painting: the buffered dynamic map, the overlays drawn at every paint, the
// grid and the scale bar.

#include "mapengine/view/KMOMapper.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/paint/KHiddenCanvas.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/objects/KDescribedMO.h"
#include "mapengine/objects/KGraticule.h"
#include "mapengine/objects/KShapeDraw.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"

#include <algorithm>

namespace {

// The unchecked downcast relies on the lookup, which asks for exactly TKDMOLayer's class info. An
// object outside such a layer gives nil, so callers test the result before using it.
TKDMOLayer* LayerOf(const TKMO* Object)
{
    return static_cast<TKDMOLayer*>(Object->FindOwnerByClass(&TKDMOLayer::ClassInfo));
}

// A copy of the screen rectangle from one canvas to another, at the same place.
void CopyScreen(TCanvas& Dest, TCanvas& Source, const TRect& Rect)
{
    const TCopyMode mode = Dest.CopyMode;
    Dest.CopyMode = cmSrcCopy;
    Dest.CopyRect(Rect, Source, Rect);
    Dest.CopyMode = mode;
}

} // namespace

void TKMOMapper::ResetDrawSwitches(TCanvas* Canvas)
{
    FContext.Canvas = Canvas;
    FContext.ShowVertices = false;
    FContext.VerticesOnly = false;
    FContext.PenWidthOffset = 5;
}

// The display list is built first because DrawMap reads it, and the selection goes on after the
// map and overlays but before the canvas is cleared from the context. A frame is stored in the
// buffer only outside interactive mode, where no layer has been left out by VisibleInDisplayList.
void TKMOMapper::DrawContent(TCanvas* Canvas, const TRect& Rect)
{
    if (Designing() && !PaintsAtDesignTime()) {
        TPaintPanel::DrawContent(Canvas, Rect);
        return;
    }
    BuildDisplayList();
    ResetDrawSwitches(Canvas);
    DrawMap(Canvas, FBuffer != nullptr, !IsInteractive());
    DrawSelection();
    TPaintPanel::DrawContent(Canvas, Rect);
    // The canvas of a paint may not outlive it: nothing draws through the context until the
    // next paint sets it again.
    FContext.Canvas = nullptr;
    // The flag is cleared before the call, so a view change made inside the handler stays pending
    // for the next paint. During interaction the flag is kept and the notice waits for the first
    // full paint.
    if (!IsInteractive() && FViewChangePending && OnViewDrawn) {
        FViewChangePending = false;
        OnViewDrawn(this);
    }
}

// Drawn straight onto the paint's canvas and never into the buffer, so a changed selection needs a
// repaint but no rebuild of the map.
void TKMOMapper::DrawSelection()
{
    if (FSelection && FContext.Canvas)
        FSelection->Draw(FContext);
}

void TKMOMapper::FillMapBackground(TCanvas& Canvas)
{
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = FColorMapBckGnd;
    Canvas.FillRect(FContext.ScreenRect);
}

// With a clean buffer the map is copied and only the overlays are drawn. Otherwise everything is
// drawn anew: the buffered way puts the dynamic roots first and the overlays above them, while the
// unbuffered way keeps strict registration order, so a dynamic root may then cover an earlier
// tree.
void TKMOMapper::DrawMap(TCanvas* Canvas, bool UseBuffer, bool StoreBuffer)
{
    if (Canvas) {
        FContext.Canvas = Canvas;
        TCanvas* buffer = GetBufferCanvas();
        if (UseBuffer && buffer && !FBufferDirty) {
            CopyScreen(*Canvas, *buffer, FContext.ScreenRect);
            // The overlays are about to be recorded again, so the count falls back to the map's
            // share. With 120 map objects and 5 overlay objects, the next paint restarts at 120
            // instead of growing to 130.
            FContext.DrawnCount = FSavedDrawnCount;
            DrawOverlays(Canvas);
        } else {
            FContext.DrawnCount = 0;
            // Stays 0 on an unbuffered paint, which leaves RedrawDrawnObjects nothing to draw.
            FSavedDrawnCount = 0;
            FillMapBackground(*Canvas);
            FContext.MaxPenWidth = 1;
            if (UseBuffer) {
                if (FDisplayList)
                    DrawDisplayList(Canvas);
                else
                    for (const auto& entry : FRegistrations)
                        if (entry->GetEnabled() && dynamic_cast<TKDMORoot*>(entry->GetRoot()))
                            static_cast<TKMO*>(entry->GetRoot())->DrawTree(FContext);
                // Must be taken between the map and the overlays: it marks where the buffer's
                // objects end in the drawn list.
                FSavedDrawnCount = FContext.DrawnCount;
                // Only a frame drawn on an image can be kept.
                if (StoreBuffer && buffer && Canvas->Image()) {
                    GrowBuffer();
                    // Copied before the overlays, grid and scale bar are drawn, so none of them
                    // gets baked into the buffer.
                    CopyScreen(*buffer, *Canvas, FContext.ScreenRect);
                    FBufferDirty = false;
                    // The dirty flag is already cleared, so a handler that calls MarkBufferDirty
                    // is heeded at the next paint. What a handler draws into the buffer shows from
                    // the next paint on, because this frame's canvas was filled earlier.
                    if (OnBufferDrawn)
                        OnBufferDrawn(this);
                }
                DrawOverlays(Canvas);
            } else {
                for (const auto& entry : FRegistrations) {
                    if (!entry->GetEnabled())
                        continue;
                    if (entry->HasDrawCallback())
                        entry->GetOnDraw()(this, FContext);
                    else if (auto* mo = dynamic_cast<TKMO*>(entry->GetRoot()))
                        mo->DrawTree(FContext);
                }
            }
        }
        DrawGridAndScale(Canvas, FShowScale);
    }
    // Runs even when Canvas is nil, so a handler has to check it.
    if (OnAfterDraw)
        OnAfterDraw(this, Canvas);
}

void TKMOMapper::DrawOverlays(TCanvas* Canvas)
{
    FContext.Canvas = Canvas;
    for (const auto& entry : FRegistrations) {
        if (!entry->GetEnabled())
            continue;
        // The callback is tested first, so an entry that has both a callback and a root is not
        // walked as a tree here. Dynamic roots are passed over because the map below already shows
        // them.
        if (entry->HasDrawCallback())
            entry->GetOnDraw()(this, FContext);
        else if (!dynamic_cast<TKDMORoot*>(entry->GetRoot()))
            if (auto* mo = dynamic_cast<TKMO*>(entry->GetRoot()))
                mo->DrawTree(FContext);
    }
}

bool TKMOMapper::VisibleInDisplayList(TKMO* Object, const TKShapeRecord* MapData) const
{
    if (!MapData || !(Object->GetStartShowScale() < FContext.Scale) ||
        !(Object->GetEndShowScale() > FContext.Scale) ||
        !MapRectsOverlap(GetShapeRecordBounds(MapData), FContext.MapRect))
        return false;
    if (IsInteractive()) {
        const TKDMOLayer* layer = LayerOf(Object);
        return layer && !layer->GetQuickDraw();
    }
    return true;
}

void TKMOMapper::DrawDisplayList(TCanvas* Canvas)
{
    if (!FDisplayList)
        return;
    TCanvas* saved = FContext.Canvas;
    FContext.Canvas = Canvas;
    FContext.NamedLineLabelMinWidth = 10;
    const int32_t count = std::min<int32_t>(FDisplayCount, int32_t(FDisplayList->size()));
    for (int32_t i = 0; i < count; ++i) {
        const TKDisplayEntry& entry = (*FDisplayList)[size_t(i)];
        TKMO* object = entry.Object;
        if (!object)
            continue;
        const TKShapeRecord* data = object->GetMapData();
        const bool visible = VisibleInDisplayList(object, data);
        // A hidden object is still passed on, with Skip set, because its entry may carry the style
        // for those after it. If A starts a new style but is out of view, a visible B without
        // NewStyle still needs A's pen, brush and font. Only objects that drew at least one part
        // become candidates for hit testing.
        if (DrawObject(object, data, !visible, entry.NewStyle) > 0)
            AddDrawnObject(FContext, object);
    }
    FContext.Canvas = saved;
}

int32_t TKMOMapper::DrawObject(TKMO* Object, const TKShapeRecord* MapData, bool Skip,
                               bool NewStyle)
{
    TCanvas* canvas = FContext.Canvas;
    if (!Object || !canvas)
        return 0;
    auto* dmo = dynamic_cast<TKDMO*>(Object);
    if (NewStyle) {
        Object->ApplyPenAndBrush(*canvas, FContext.PenWidthOffset, FContext.Monochrome);
        Object->ApplyFont(*canvas, FContext.Monochrome);
        // A running maximum over the frame, which DrawMap restarts at 1. It is clamped before
        // narrowing to a byte: a pen of 300 is kept as 255, where a bare cast would give 44.
        FContext.MaxPenWidth = uint8_t(
            std::clamp(std::max<int32_t>(FContext.MaxPenWidth, canvas->Pen.Width), 0, 255));
        if (dmo && dmo->GetLabelShowScale() < FContext.Scale)
            FContext.NamedLineLabelMinWidth = 1;
        else
            FContext.NamedLineLabelMinWidth = canvas->TextHeight("0") - 4;
    }
    if (Skip)
        return 0;
    // Clamped before narrowing to 16 bits, so that 40000 becomes 32767 and does not wrap to a
    // negative size.
    FContext.SymbolSize = int16_t(std::clamp(Object->GetPointsSize(), -32768, 32767));
    FContext.SymbolType = Object->GetPointsType();
    FContext.PointEncoding = dmo ? dmo->GetPointEncoding() : peAbsolute;
    std::string label;
    if (FContext.DrawTexts) {
        if (auto* icon = dynamic_cast<TKMOIconPoint*>(Object)) {
            // The icon's label appears once the icon spans at most 1000 map units: a 16 pixel icon
            // needs a scale of at least 0.016.
            if (FContext.Icons && FContext.Icons->Width() <= FContext.Scale * 1000)
                icon->GetIconLabel(label);
        } else if (dmo) {
            dmo->GetScaledLabel(FContext.Scale, label);
        }
    }
    return DrawShapeRecord(MapData, FContext, label);
}

// Works from the drawn list of the last paint, in its order, so the overlap between objects stays
// as it was. Objects that are not TKDMO pass the image filter unchecked.
void TKMOMapper::RedrawDrawnObjects(TCanvas* Canvas, bool OnlyShownOnImages)
{
    TCanvas* saved = FContext.Canvas;
    FContext.Canvas = Canvas;
    FContext.NamedLineLabelMinWidth = 10;
    // Only the map the buffer holds: the overlays drawn after it are drawn anew at every paint,
    // and kept in the buffer they would stay as they were after an edit.
    const int32_t count =
        std::min({FSavedDrawnCount, FContext.DrawnCount, int32_t(FDrawnObjects.size())});
    for (int32_t i = 0; i < count; ++i) {
        TKMO* object = FDrawnObjects[size_t(i)];
        if (!object)
            continue;
        if (OnlyShownOnImages && dynamic_cast<TKDMO*>(object)) {
            const TKDMOLayer* layer = LayerOf(object);
            if (!layer || !layer->GetShowOnGeoImages())
                continue;
        }
        // The style is applied for every object, since the filter may have skipped the one that
        // set it. Nothing is tested for visibility again, as the list holds what was drawn.
        DrawObject(object, object->GetMapData(), false, true);
    }
    FContext.Canvas = saved;
}

// Called at the end of each DrawMap with a canvas, so the grid lies over the map and overlays and
// can be switched without rebuilding the buffer. The scale bar needs both the view's setting and
// WithScale.
void TKMOMapper::DrawGridAndScale(TCanvas* Canvas, bool WithScale)
{
    if (!Canvas)
        return;
    if (FShowGrid)
        DrawMapGrid(*Canvas, FContext.ScreenRect, FContext.MapRect, FContext.Scale, FGridType,
                    FColorGrid, FShowGridText, 10, 30, 1000);
    Canvas->Font = Font;
    if (FShowScale && WithScale) {
        TRect bar;
        DrawScaleBar(*Canvas, FContext.ScreenRect, FColorMapBckGnd, FContext.Scale, FColorText,
                     true, true, ScaleBarImperial, 0.75, 1.0, -1, bar);
    }
}
