/*
 * Draws the registered map contents onto a given canvas, as one picture or as one page of a mural.
 * RenderMapToCanvas works out the map rectangle and scale, clears the map area, fills a draw
 * context and passes it to DrawRegisteredTrees, which runs an entry's callback or walks an object
 * tree. Plain layers load cells for the rectangle, draw them and then free cells again. Images,
 * grid, scale bar, margins and frame follow in this order, and the order matters because later
 * ones paint over earlier ones.
 */
#include "mapengine/view/RenderMap.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/documents/KCCompiledFileManager.h"
#include "itemframework/items/KCTraveler.h"
#include "mapengine/mapdata/KDMOCrecheControl.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/images/KGeoImage.h"
#include "mapengine/objects/KGraticule.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <istream>
#include <memory>

namespace {

// Holds a layer's notifications back while its cells come and go; the old state returns on
// every path.
class TLayerSuspension {
public:
    // Layer must not be null. The old state is read before it is changed, so a layer already
    // suspended stays so afterwards.
    explicit TLayerSuspension(TKDMOLayer* Layer) : FLayer(Layer), FWas(Layer->IsSuspended())
    {
        FLayer->SetSuspended(true);
    }
    ~TLayerSuspension() { FLayer->SetSuspended(FWas); }
    TLayerSuspension(const TLayerSuspension&) = delete;
    TLayerSuspension& operator=(const TLayerSuspension&) = delete;

private:
    TKDMOLayer* FLayer;
    bool FWas;
};

void CloseCompiledFiles()
{
    if (TKCCompiledFileManager* m = TKCCompiledFileManager::AccessInstance(0))
        m->CloseAll();
}

bool IsPlainLayer(const TKCItem* Item)
{
    // Compares the exact class. A dynamic_cast would also accept derived layers, which DrawTree
    // handles like other map items instead.
    return &Item->ClassType() == &TKDMOLayer::ClassInfo;
}

void DrawDynamicLayer(TKMapRenderPass& Pass, TKDMOLayer* Layer)
{
    TLayerSuspension suspended(Layer);
    auto* root = dynamic_cast<TKDMORoot*>(Layer->FindOwnerByClass(&TKDMORoot::ClassInfo));
    TKDMOCrecheControl* creche = root ? root->GetCrecheControl() : nullptr;
    static const TKMapRectList noViews;
    const TKMapRectList& views = creche ? creche->GetViewRects() : noViews;
    for (int32_t i = 0; i < Layer->GetCount(); ++i) {
        auto* dmo = dynamic_cast<TKDMO*>(Layer->GetItem(i));
        if (!dmo || !MapRectsOverlap(dmo->GetDrawBounds(), Pass.ViewRect))
            continue;
        std::istream* stream = nullptr;
        int64_t base = 0;
        bool owned = false;
        if (dmo->OpenCellStream(stream, base, owned) && stream) {
            // Deletes the stream if it was handed over as owned, also when LoadCells throws; one
            // that is not owned is left alone.
            std::unique_ptr<std::istream> holder(owned ? stream : nullptr);
            dmo->LoadCells(Pass.ViewRect, *stream, base, Pass.CellFactor, false);
        }
        int32_t count = 0;
        dmo->CollectVisible(Pass.ViewRect, nullptr, count, Pass.CellFactor);
        // Cells whose parent shows itself keep older switches: they are left out as on screen.
        dmo->DrawTree(Pass.Context);
        // DrawTree needed the choice made for the pass. This makes it anew for the first view of
        // the creche, with RenderFactor in place of CellFactor, so the render's choice is not the
        // last one made.
        if (!views.empty() && views.front())
            dmo->CollectVisible(*views.front(), nullptr, count, Pass.RenderFactor);
        // Has to come after DrawTree, which needs the cells loaded above.
        dmo->FreeCellsOutside(&views, false, 1.0);
    }
}

// An object wholly outside the pass's rectangle draws nothing there.
bool OutOfReach(const TKMapRenderPass& Pass, const TKCItem* Item)
{
    const auto* mo = dynamic_cast<const TKMO*>(Item);
    return mo && mo->GetMapData() &&
           !MapRectsOverlap(GetShapeRecordBounds(mo->GetMapData()), Pass.ViewRect);
}

// The clip of a canvas narrowed to Rect while it lives, and given back after.
class TClipTo {
public:
    TClipTo(TCanvas& Canvas, const TRect& Rect, bool On)
        : FCanvas(Canvas), FOn(On), FWas(Canvas.ClipRect()),
          FWhole(FWas == TRect(0, 0, Canvas.Width(), Canvas.Height()))
    {
        TRect r;
        // Without an overlap the clip becomes empty, so nothing is drawn; keeping the old clip
        // would let the drawing spill outside Rect.
        if (FOn)
            FCanvas.SetClipRect(IntersectRect(r, Rect, FWas) ? r : TRect(0, 0, 0, 0));
    }
    ~TClipTo()
    {
        if (!FOn)
            return;
        if (FWhole)
            FCanvas.ResetClip();
        else
            FCanvas.SetClipRect(FWas);
    }
    TClipTo(const TClipTo&) = delete;
    TClipTo& operator=(const TClipTo&) = delete;

private:
    TCanvas& FCanvas;
    bool FOn;
    // Must stay declared before FWhole, whose initializer reads it.
    TRect FWas;
    bool FWhole;
};

void DrawTree(TKMapRenderPass& Pass, TKC* Root, bool OnImagesOnly)
{
    TKCFastTraveler walk(Root);
    bool done = walk.Start(Root);
    while (!done && !walk.IsDone()) {
        TKCItem* item = walk.GetCurrent();
        if (auto* folder = dynamic_cast<TKDMOLayerFolder*>(item)) {
            if (folder->GetShowSubitems())
                walk.Next();
            else
                walk.SkipChildren();
            continue;
        }
        if (IsPlainLayer(item)) {
            auto* layer = static_cast<TKDMOLayer*>(item);
            // OnImagesOnly is tested here alone, so objects outside plain layers are drawn in both
            // passes.
            if (layer->GetShow() && layer->GetCount() > 0 &&
                (!OnImagesOnly || layer->GetShowOnGeoImages()))
                DrawDynamicLayer(Pass, layer);
            // Drawn or hidden, the layer's objects are settled here; walking into them would draw
            // them a second time or against its switch.
            walk.SkipChildren();
            continue;
        }
        // Skips the drawing but not the children, whose bounds may differ from their owner's.
        if (!OutOfReach(Pass, item))
            DrawMapObject(item, Pass.Context);
        // What a view leaves out with its owner's subitems, a render leaves out too.
        auto* mo = dynamic_cast<TKMO*>(item);
        if (mo && !mo->DrawsChildren(Pass.Context))
            walk.SkipChildren();
        else
            walk.Next();
    }
}

void FillWhite(TCanvas& Canvas, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom)
{
    if (Right <= Left || Bottom <= Top)
        return;
    Canvas.Rectangle(Left, Top, Right, Bottom);
}

} // namespace

void DrawRegisteredTrees(TKMapRenderPass& Pass, bool OnImagesOnly)
{
    for (const TKMORegisteredItem& item : Pass.Registered) {
        // An entry takes precedence over a root and is left to its own callback, which runs in
        // both passes.
        if (item.Entry) {
            if (item.Entry->HasDrawCallback())
                item.Entry->GetOnDraw()(item.Entry->GetMapper(), Pass.Context);
            continue;
        }
        if (!item.Root)
            continue;
        DrawTree(Pass, item.Root, OnImagesOnly);
        CloseCompiledFiles();
    }
}

void RenderMapToCanvas(TCanvas& Canvas, const TRect& OutputRect, const TRect& MapArea,
                       const TKMapRect& ViewRect, const TKMORegisteredItems* Registered,
                       TPoint* PointBuffer, uint16_t PointBufferCapacity, TColor FrameColor,
                       TColor BackColor, double RenderFactor, const TImageList* Icons, bool Grid,
                       bool DrawTexts, bool ScaleBar, bool ScaleBarImperial, bool Margins,
                       TMapPosTypes GridType, TColor GridColor, bool KeepAspect,
                       TKGeoImages* GeoImages, bool TransparentHatches, const TKMuralPage* Mural)
{
    const int64_t areaWidth = int64_t(MapArea.Right) - MapArea.Left;
    const int64_t areaHeight = int64_t(MapArea.Bottom) - MapArea.Top;
    TKMapRect view = NormalizeMapRect(ViewRect, false);
    // Refused before the canvas is touched, so the caller's picture stays as it was.
    if (!Registered || Registered->empty() || IsEmptyMapRect(ViewRect) || areaWidth <= 0 ||
        areaHeight <= 0 || MapRectWidth(view) <= 0 || MapRectHeight(view) <= 0)
        return;
    const bool mural = Mural && Mural->Size > 1 && Mural->Column >= 1 &&
                       Mural->Column <= Mural->Size && Mural->Row >= 1 &&
                       Mural->Row <= Mural->Size;
    // The screen rectangle of the whole drawing: the map area itself, or the mural of which
    // the map area shows one page.
    TRect whole = MapArea;
    if (mural) {
        // Page positions count from 1. For an area from 100 to 300, Size 3 and Column 2, left is
        // 100 - 200 = -100 and right is -100 + 600 = 500, so the area is the middle third.
        const int64_t left = MapArea.Left - (Mural->Column - 1) * areaWidth;
        const int64_t top = MapArea.Top - (Mural->Row - 1) * areaHeight;
        const int64_t right = left + Mural->Size * areaWidth;
        const int64_t bottom = top + Mural->Size * areaHeight;
        if (left < INT32_MIN || top < INT32_MIN || right > INT32_MAX || bottom > INT32_MAX)
            return;
        whole = TRect(int32_t(left), int32_t(top), int32_t(right), int32_t(bottom));
    }
    const int64_t wholeWidth = int64_t(whole.Right) - whole.Left;

    if (KeepAspect) {
        const double a = double(areaHeight) / double(areaWidth);
        // Keeps the width and fits the height about the centre. An area of 400 by 200 and a view
        // 1000 wide from 800 down to 0 give a target of 500, so Top becomes 650 and Bottom 150.
        const double t = std::nearbyint(double(MapRectWidth(view)) * a);
        const int64_t target = int64_t(std::clamp(t, 1.0, 2147483647.0));
        const int64_t height = MapRectHeight(view);
        if (target != height) {
            const int64_t top = std::clamp<int64_t>(int64_t(view.Top) + (target - height) / 2,
                                                    INT32_MIN + target, INT32_MAX);
            view.Top = MapUnit(top);
            view.Bottom = MapUnit(top - target);
        }
    }

    Canvas.Pen = TPen{BackColor, 1, psSolid, pmCopy};
    Canvas.Brush = TBrush{BackColor, bsSolid, nullptr};
    Canvas.Rectangle(MapArea);

    const double scale = double(wholeWidth) / double(MapRectWidth(view));
    // The part of the map the map area shows.
    TKMapRect pageView = view;
    TKMapRect reach = view;
    double cellFactor = RenderCellFactor;
    if (mural) {
        // Y is measured from the bottom edges because map y grows upward. With the whole from -100
        // to 500 showing 3000 units from 0, the scale is 0.2 and the page from 100 to 300 shows
        // 1000 to 2000.
        pageView = {ScreenToMapX(MapArea.Left, whole.Left, view.Left, scale),
                    ScreenToMapY(MapArea.Top, whole.Bottom, view.Bottom, scale),
                    ScreenToMapX(MapArea.Right, whole.Left, view.Left, scale),
                    ScreenToMapY(MapArea.Bottom, whole.Bottom, view.Bottom, scale)};
        // Labels of the neighbouring pages reach in from a quarter of a page round it. The
        // wider rectangle loads the page's own level of detail.
        const MapUnit dx = MapUnit(MapRectWidth(pageView) / 4);
        const MapUnit dy = MapUnit(MapRectHeight(pageView) / 4);
        reach = {pageView.Left - dx, pageView.Top + dy, pageView.Right + dx,
                 pageView.Bottom - dy};
        // The reach is 1.5 times the page in width and height, a quarter added on both sides, and
        // the factor grows by the same ratio to make up for it.
        cellFactor = RenderCellFactor * 1.5;
    }
    TKDrawContext context;
    // Set up for the whole drawing, not the page, so neighbouring pages share one origin and scale
    // and their edges meet.
    InitDrawContext(context, &Canvas, whole, view, scale);
    context.TransparentHatches = TransparentHatches;
    context.PointBuffer = PointBuffer;
    context.PointBufferCapacity = PointBufferCapacity;
    context.MaxPenWidth = 0;
    context.DrawTexts = DrawTexts;
    context.Icons = Icons;
    // The context keeps a bare pointer to it, so it has to live until the last pass is done.
    const auto workBitmap = std::make_unique<TBitmap>();
    context.WorkBitmap = workBitmap.get();

    TKMapRenderPass pass{context, *Registered, reach, RenderFactor, cellFactor};
    {
        TClipTo page(Canvas, MapArea, mural);
        DrawRegisteredTrees(pass, false);
    }

    if (GeoImages) {
        double covered = 0;
        GeoImages->Draw(0, Canvas, MapArea, pageView, scale, covered, TKMissingFileCallback(),
                        nullptr);
        // The images cover what the first pass drew, so the layers marked for them go on top
        // again.
        if (covered > 0) {
            TClipTo page(Canvas, MapArea, mural);
            DrawRegisteredTrees(pass, true);
        }
    }
    if (Grid)
        DrawMapGrid(Canvas, MapArea, pageView, scale, GridType, GridColor, true, 10, 30, 1000);
    if (ScaleBar) {
        TRect bar;
        DrawScaleBar(Canvas, MapArea, clWhite, scale, clBlack, false, false, ScaleBarImperial,
                     1.0, 1.0, -1, bar);
    }
    if (Margins) {
        // Painted after the map, so the strips cover what ran past the map area. The side strips
        // take the full height, the other two just the map's width, so no corner is painted twice.
        Canvas.Pen = TPen{clWhite, 1, psSolid, pmCopy};
        Canvas.Brush = TBrush{clWhite, bsSolid, nullptr};
        FillWhite(Canvas, OutputRect.Left, OutputRect.Top, MapArea.Left, OutputRect.Bottom);
        FillWhite(Canvas, MapArea.Right, OutputRect.Top, OutputRect.Right, OutputRect.Bottom);
        FillWhite(Canvas, MapArea.Left, OutputRect.Top, MapArea.Right, MapArea.Top);
        FillWhite(Canvas, MapArea.Left, MapArea.Bottom, MapArea.Right, OutputRect.Bottom);
    }
    Canvas.Pen = TPen{FrameColor, 1, psSolid, pmCopy};
    // Clear, so the frame leaves the map inside it alone.
    Canvas.Brush.Style = bsClear;
    Canvas.Rectangle(MapArea);
}
