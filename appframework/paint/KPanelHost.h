#pragma once

// A paint-panel host of its own, for panels that live outside an application control (a
// program's start window, tools, tests): a shared canvas and a point buffer of the largest
// size a drawing call takes.
//
//     TKPanelHost host;
//     view->ConnectAppControl(host);   // host outlives the view's connection

#include "appframework/paint/KHiddenCanvas.h"
#include "appframework/paint/PaintPanelHost.h"

#include <vector>

class TKPanelHost : public IKPaintPanelHost {
public:
    TKHiddenCanvas* GetHiddenCanvas() override { return &Canvas; }
    void GetPointBuffer(TPoint*& Buffer, int16_t& Capacity) override
    {
        Buffer = Points.data();
        Capacity = int16_t(Points.size());
    }

    TKHiddenCanvas Canvas;
    std::vector<TPoint> Points = std::vector<TPoint>(32767);
};
