#pragma once

// The draw context: everything one drawing pass of map objects needs, filled by whoever draws
// (the map view, the off-screen renderer, printing) and handed to every object.
//
//     TKDrawContext dc;
//     InitDrawContext(dc, &canvas, TRect(0, 0, 800, 600), viewRect, 800.0 / viewWidth);
//     appControl->GetPointBuffer(dc.PointBuffer, capacity); // the shared 32767 points
//     dc.PointBufferCapacity = capacity;
//     dc.DrawnObjects = &drawn;                             // kept between passes
//     dc.DrawnCount = 0;
//     root->DrawTree(dc);
//
// Screen rectangles are pixels with Top above Bottom; map rectangles are north up. The
// conversions round to the nearest pixel, halves to even.

#include "mapengine/geometry/KMapTypes.h"
#include "mapengine/geometry/KShapePoints.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <vector>

class TCanvas;
class TImageList;
class TBitmap;
class TKMO;

struct TKDrawContext {
    TCanvas* Canvas = nullptr;
    // Hatched polygon fills leave the background between the hatch lines.
    bool TransparentHatches = false;
    // The objects drawn in this pass, in drawing order (not owned; may be nil).
    std::vector<TKMO*>* DrawnObjects = nullptr;
    int32_t DrawnCount = 0;
    TRect ScreenRect{-1, -1, -1, -1};
    TKMapRect MapRect = EmptyMapRect;
    TKMapRect PartRect = EmptyMapRect; // of the part being drawn
    double Scale = 0;                  // pixels per map unit
    bool ClipText = true; // texts are cut at ScreenRect's edge
    bool CheckRecordBounds = false;
    bool IgnoreShowScales = false;
    bool LabelsSecondPass = false;
    bool DrawHidden = false;
    bool DrawAllLayers = true;
    // The shared buffer every clipped line is collected in (not owned).
    TPoint* PointBuffer = nullptr;
    uint16_t PointBufferCapacity = 0;
    TKPointEncoding PointEncoding = peAbsolute;
    int16_t SymbolSize = 40; // map units
    uint8_t SymbolType = 1;  // 0 square, 1 circle, 2 triangle, 3 diamond
    int32_t NamedLineLabelMinWidth = 10;
    bool Monochrome = false;
    uint8_t PenWidthOffset = 5;
    uint8_t Spare = 0;
    bool ShowVertices = false;
    bool VerticesOnly = false;
    int32_t FirstVertexHandle = 4; // half sizes in pixels
    int32_t VertexHandle = 2;
    bool DrawTexts = true;
    const TImageList* Icons = nullptr;
    TBitmap* WorkBitmap = nullptr;
    uint8_t MaxPenWidth = 0;
};

void InitDrawContext(TKDrawContext& Context, TCanvas* Canvas, const TRect& ScreenRect,
                     const TKMapRect& MapRect, double Scale);
// Stores Object at DrawnCount (over an older entry, or appended) when there is a list.
void AddDrawnObject(TKDrawContext& Context, TKMO* Object);

int32_t MapToScreenX(MapUnit X, int32_t ScreenLeft, MapUnit MapLeft, double Scale);
int32_t MapToScreenY(MapUnit Y, int32_t ScreenBottom, MapUnit MapBottom, double Scale);
// Element Index (from 1) of a packed absolute point array.
int32_t MapToScreenXAt(const void* Points, int32_t Index, int32_t ScreenLeft, MapUnit MapLeft,
                       double Scale);
int32_t MapToScreenYAt(const void* Points, int32_t Index, int32_t ScreenBottom, MapUnit MapBottom,
                       double Scale);
// MapLeft and MapBottom for a scale of 0 or less.
MapUnit ScreenToMapX(int32_t SX, int32_t ScreenLeft, MapUnit MapLeft, double Scale);
MapUnit ScreenToMapY(int32_t SY, int32_t ScreenBottom, MapUnit MapBottom, double Scale);
TPoint MapToScreen(const TKMapPoint& P, const TRect& ScreenRect, const TKMapRect& MapRect,
                   double Scale);
TPoint MapToScreenAt(const void* Points, int32_t Index, const TRect& ScreenRect,
                     const TKMapRect& MapRect, double Scale);
TKMapPoint ScreenToMap(const TPoint& P, const TRect& ScreenRect, const TKMapRect& MapRect,
                       double Scale);
TRect MapRectToScreenRect(const TRect& ScreenRect, const TKMapRect& MapRect, const TKMapRect& Rect,
                          double Scale);
// The screen rectangle of an icon: at least 3 x 3 with MinSize, and no larger than the icons
// of the image list (centred) when there is one.
TRect IconScreenRect(const TRect& ScreenRect, const TKMapRect& MapRect, const TKMapRect& Rect,
                     double Scale, const TImageList* Icons, bool MinSize);
