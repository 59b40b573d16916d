#include "product/maps/PDGPSMapView.h"

#include "mapengine/view/KMOMapper.h"

TPDGPSMapView::TPDGPSMapView(TKMOMapper* Map) : FMap(Map) {}

TKMapRect TPDGPSMapView::GetViewRect() const
{
    return FMap ? FMap->GetViewRect() : EmptyMapRect;
}

void TPDGPSMapView::CenterOn(const TKMapPoint& Point)
{
    if (FMap)
        FMap->CenterOn(Point);
}

TPoint TPDGPSMapView::MapToScreen(const TKMapPoint& Point) const
{
    TPoint p{0, 0};
    if (FMap)
        FMap->MapToScreen(Point, p);
    return p;
}

int32_t TPDGPSMapView::GetGridType() const
{
    return FMap ? int32_t(FMap->GetGridType()) : 0;
}

bool TPDGPSMapView::GetBuffered() const
{
    return FMap && FMap->GetBuffered();
}

TCanvas* TPDGPSMapView::GetBufferCanvas()
{
    if (!FMap)
        return nullptr;
    // Within a frame of the view, the frame being drawn. Never the view's stored map: what is
    // drawn there stays in every later frame, so each old marker would be left behind.
    if (TCanvas* frame = FMap->GetDrawContext().Canvas)
        return frame;
    // Otherwise the off-screen picture the view shows, which the next paint draws afresh.
    return &FMap->Canvas();
}

void TPDGPSMapView::Refresh()
{
    if (FMap)
        FMap->repaint();
}

TCanvas* TPDGPSMapView::GetCanvas()
{
    return FMap ? &FMap->Canvas() : nullptr;
}
