#pragma once

// The vertices of a map object's first part, as absolute map points (none without a record).

#include "mapengine/geometry/KShapeRecord.h"
#include "mapengine/objects/KMO.h"

#include <vector>

inline std::vector<TKMapPoint> FirstPartPoints(const TKMO* Object)
{
    const TKShapeRecord* rec = Object ? Object->GetMapData() : nullptr;
    const uint8_t* data = nullptr;
    int32_t n = 0;
    TKPointEncoding encoding = peAbsolute;
    std::vector<TKMapPoint> points;
    if (rec && GetPartPointList(rec, 1, Object->GetPointEncoding(), data, n, encoding) && n > 0) {
        points.resize(size_t(n));
        DecodePoints(data, points.data(), n, encoding);
    }
    return points;
}
