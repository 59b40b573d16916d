/*
 * Checks the offset from UTC in seconds, east being positive, for instants under a zone set for
 * each block.
 */
#include "platform/system/TimeZone.h"

#include "tests/support/ZoneSetting.h"

#include <gtest/gtest.h>

TEST(TimeZoneTest, OffsetFollowsTheZonesDaylightSaving)
{
    const int64_t January = 1768478400; // 2026-01-15 12:00 UTC
    const int64_t July = 1784116800;    // 2026-07-15 12:00 UTC
    {
        ZoneSetting zone("Pacific/Auckland");
        // January is summer in the south, hence the larger offset.
        EXPECT_EQ(UtcOffsetSeconds(January), 13 * 3600);
        EXPECT_EQ(UtcOffsetSeconds(July), 12 * 3600);
        // Daylight saving ended at 03:00 NZDT on 5 April 2026 (14:00 UTC on the 4th).
        EXPECT_EQ(UtcOffsetSeconds(1775311200 - 1), 13 * 3600);
        // Two instants one second apart pin the change: 1775311200 is the first second of standard
        // time.
        EXPECT_EQ(UtcOffsetSeconds(1775311200), 12 * 3600);
    }
    {
        ZoneSetting zone("UTC");
        EXPECT_EQ(UtcOffsetSeconds(January), 0);
        EXPECT_EQ(UtcOffsetSeconds(July), 0);
        EXPECT_EQ(UtcOffsetSecondsNow(), 0);
    }
}
