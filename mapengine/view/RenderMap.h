#pragma once

// A whole map drawn into any canvas (a printer page, a bitmap of any size), apart from any map
// view's buffer and display list. It draws the entries registered with a view, at a level of
// detail fit for the target, then the geo-referenced images and the layers that belong on top
// of them, the grid, the scale bar, white margins and a frame.
//
//     TKMORegisteredItems items;
//     view->GetRegisteredItems(items);
//     RenderMapToCanvas(canvas, page, mapArea, view->GetViewRect(), &items, buffer, capacity,
//                       clBlack, clWhite, view->RenderFactor, icons, false, true, true, false,
//                       true, mptNE, clGray, true, geoImages, false);
//
// While it draws a dynamic layer it loads the cells it needs (as for a view three times
// larger); afterwards the objects' show switches are set back for the first live view of the
// root and the cells no live view needs are freed, so the screen is unchanged by a render.

#include "mapengine/objects/KDrawContext.h"
#include "mapengine/view/KMOMapper.h"
#include "mapengine/geometry/KMapMath.h"

#include <cstdint>

class TCanvas;
class TImageList;
class TKGeoImages;

// The cell factor of a render: detail as for a view three times larger.
constexpr double RenderCellFactor = 3.0;

// What one render's passes over the registered entries share.
struct TKMapRenderPass {
    TKDrawContext& Context;
    const TKMORegisteredItems& Registered;
    // Where objects are loaded and drawn from: the view, or round a mural page what can reach
    // into it.
    TKMapRect ViewRect;
    // The live view's cell factor, for setting its show switches back.
    double RenderFactor = 1.0;
    // The level of detail loaded for ViewRect.
    double CellFactor = RenderCellFactor;
};

// One page of a mural of Size x Size pages: the map area shows page (Column, Row) of one
// drawing of the whole view, so that what crosses a page's edge goes on across the next page.
struct TKMuralPage {
    int32_t Size = 1;
    int32_t Column = 1;
    int32_t Row = 1;
};

void RenderMapToCanvas(TCanvas& Canvas, const TRect& OutputRect, const TRect& MapArea,
                       const TKMapRect& ViewRect, const TKMORegisteredItems* Registered,
                       TPoint* PointBuffer, uint16_t PointBufferCapacity, TColor FrameColor,
                       TColor BackColor, double RenderFactor, const TImageList* Icons, bool Grid,
                       bool DrawTexts, bool ScaleBar, bool ScaleBarImperial, bool Margins,
                       TMapPosTypes GridType, TColor GridColor, bool KeepAspect,
                       TKGeoImages* GeoImages, bool TransparentHatches,
                       const TKMuralPage* Mural = nullptr);

// Every entry once: callbacks, trees, and the dynamic layers (with OnImagesOnly only those
// marked to show on images).
void DrawRegisteredTrees(TKMapRenderPass& Pass, bool OnImagesOnly);
