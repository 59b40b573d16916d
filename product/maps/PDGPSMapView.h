#pragma once

// The product's map view as the GPS controller sees it: the live positions are drawn onto the
// frame the view is drawing, or between frames onto the picture it shows, so that a marker
// lasts only until the next frame and a moved one leaves nothing behind.
//
//     TPDGPSMapView gpsView(mainMap);
//     TKCGPSController::Instance()->SetMapper(&gpsView);

#include "gps/GPSController.h"

#include <QPointer>

class TKMOMapper;

class TPDGPSMapView : public IGPSMapView {
public:
    explicit TPDGPSMapView(TKMOMapper* Map);

    TKMapRect GetViewRect() const override;
    void CenterOn(const TKMapPoint& Point) override;
    TPoint MapToScreen(const TKMapPoint& Point) const override;
    int32_t GetGridType() const override;
    bool GetBuffered() const override;
    TCanvas* GetBufferCanvas() override;
    void Refresh() override;
    TCanvas* GetCanvas() override;

private:
    // A view freed before the controller forgets it answers an empty view.
    QPointer<TKMOMapper> FMap;
};
