#pragma once

// A map view for the GPS code: a 200 x 200 pixel screen over 2 km x 2 km of the map grid
// (10 map units, 1 m, a pixel), with a buffer bitmap and a screen bitmap of its own.

#include "gps/GPSController.h"
#include "platform/graphics/Bitmap.h"

#include <vector>

class FakeGPSMapView : public IGPSMapView {
public:
    static constexpr MapUnit UnitsPerPixel = 100;

    FakeGPSMapView() : Buffer(200, 200), Screen(200, 200) { Clear(); }

    TKMapRect GetViewRect() const override { return View; }
    void CenterOn(const TKMapPoint& Point) override
    {
        Centred.push_back(Point);
        const MapUnit w = MapRectWidth(View), h = MapRectHeight(View);
        View = {Point.x - w / 2, Point.y + h / 2, Point.x + w / 2, Point.y - h / 2};
    }
    TPoint MapToScreen(const TKMapPoint& P) const override
    {
        return {(P.x - View.Left) / UnitsPerPixel, (View.Top - P.y) / UnitsPerPixel};
    }
    int32_t GetGridType() const override { return GridType; }
    bool GetBuffered() const override { return Buffered; }
    TCanvas* GetBufferCanvas() override { return &Buffer.Canvas(); }
    void Refresh() override { ++Refreshes; }
    TCanvas* GetCanvas() override { return &Screen.Canvas(); }

    void Clear()
    {
        for (TBitmap* b : {&Buffer, &Screen}) {
            b->Canvas().Brush.Color = clWhite;
            b->Canvas().Brush.Style = bsSolid;
            b->Canvas().FillRect(TRect(0, 0, b->Width(), b->Height()));
        }
    }
    // The map point shown at a pixel.
    TKMapPoint At(int32_t X, int32_t Y) const
    {
        return {View.Left + X * UnitsPerPixel, View.Top - Y * UnitsPerPixel};
    }

    TKMapRect View{26000000, 60020000, 26020000, 60000000};
    int32_t GridType = 0;
    bool Buffered = true;
    int32_t Refreshes = 0;
    std::vector<TKMapPoint> Centred;
    TBitmap Buffer;
    TBitmap Screen;
};
