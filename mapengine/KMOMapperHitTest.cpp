// Which drawn object lies under a pixel.

#include "mapengine/KMOMapper.h"

TKMO* TKMOMapper::HitTest(const TPoint& ScreenPoint, int32_t& PartIndex, TKPartKindSet KindFilter,
                          int32_t ExtraWidth)
{
    PartIndex = -1;
    return nullptr;
}

void TKMOMapper::DrawSelection() {}
