#pragma once

// What a paint panel takes from the application control when it is connected to it: the one
// off-screen canvas that all panels share, and the scratch point buffer through which map views
// clip and draw shapes. The application control provides them; a test can provide its own.

#include "platform/Types.h"

#include <cstdint>

class TKHiddenCanvas;

class IKPaintPanelHost {
public:
    virtual ~IKPaintPanelHost() = default;

    // The shared canvas; it lives as long as the host.
    virtual TKHiddenCanvas* GetHiddenCanvas() = 0;
    // The shared buffer and the number of points it holds; its content is valid only within
    // one drawing call.
    virtual void GetPointBuffer(TPoint*& Buffer, int16_t& Capacity) = 0;
};
