#pragma once

// Readable values in the failure messages of the map engine's tests.

#include "mapengine/geometry/KMapTypes.h"

#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const TKMapRect& r)
{
    return os << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
}
inline std::ostream& operator<<(std::ostream& os, const TKMapPoint& p)
{
    return os << "(" << p.x << "," << p.y << ")";
}
