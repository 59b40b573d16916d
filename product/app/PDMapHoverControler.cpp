#include "product/app/PDMapHoverControler.h"

#include <algorithm>

void PDMapHoverControler::SetInterval(int32_t Milliseconds)
{
    FInterval = std::clamp(Milliseconds, 500, 5000);
}
