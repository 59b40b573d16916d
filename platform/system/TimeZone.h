#pragma once

// The computer's time zone, from the system time-zone database (the TZ variable or
// /etc/localtime), as the offset of local time from universal time.

#include <cstdint>

// Seconds east of UTC at the given moment, daylight saving included (Pacific/Auckland answers
// 46800 in January and 43200 in July). A moment the system cannot convert answers 0.
int32_t UtcOffsetSeconds(int64_t UnixTime);
// The same for the present moment.
int32_t UtcOffsetSecondsNow();
