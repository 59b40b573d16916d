/*
 * Limits security levels to a range whose upper end is asked for at each call, so a changed
 * maximum applies from the next clamp on.
 */
#include "browserservices/KCSecurityLevel.h"

#include <algorithm>
#include <cmath>

namespace {
TKMaxSecurityLevelSource MaxSource = nullptr;
} // namespace

void SetMaxSecurityLevelSource(TKMaxSecurityLevelSource Source)
{
    MaxSource = Source;
}

int32_t GetMaxSecurityLevel()
{
    return MaxSource ? MaxSource() : DefaultMaxSecurityLevel;
}

void ClampSecurityLevel(int32_t& Level, int32_t Value)
{
    // A negative maximum counts as 0, since std::clamp needs ordered bounds.
    Level = std::clamp(Value, int32_t(0), std::max(int32_t(0), GetMaxSecurityLevel()));
}

int32_t RoundSecurityLevel(long double Value)
{
    if (std::isnan(Value))
        return 0;
    return int32_t(std::clamp<long double>(std::nearbyintl(Value), -2147483648.0L, 2147483647.0L));
}
