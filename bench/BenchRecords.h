#pragma once

// Shape records for benchmarks: one part of Kind over the points P, bounds set.

#include "mapengine/geometry/KShapeRecord.h"

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> OnePartRecord(uint8_t Kind, const std::vector<TKMapPoint>& P)
{
    std::vector<uint8_t> rec(size_t(ShapeRecordSize(1, int64_t(P.size()) * 8)));
    InitShapeRecord(rec.data(), uint32_t(rec.size()), EmptyMapRect, 1);
    InitShapePart(ShapePartHeader(rec.data(), 1), Kind, EmptyMapRect, uint32_t(P.size() * 8), 0, 0);
    uint8_t* d = GetShapePartData(rec.data(), 1);
    for (size_t i = 0; i < P.size(); ++i)
        StorePackedPoint(d + 8 * i, P[i]);
    UpdateShapeBounds(rec.data());
    return rec;
}
