#include "platform/system/TimeZone.h"

#include <ctime>

int32_t UtcOffsetSeconds(int64_t UnixTime)
{
    // localtime_r need not read TZ again by itself; a test that changes TZ expects the new zone.
    tzset();
    const time_t t = static_cast<time_t>(UnixTime);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return 0;
    return static_cast<int32_t>(local.tm_gmtoff);
}

int32_t UtcOffsetSecondsNow()
{
    return UtcOffsetSeconds(static_cast<int64_t>(std::time(nullptr)));
}
