/*
 * Checks that a timer ticks only between being enabled and disabled, with the event loop run by
 * the waits.
 */
#include "platform/system/Timer.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(TimerTest, FiresWhileEnabledOnly)
{
    TTimer timer;
    int ticks = 0;
    timer.OnTimer = [&ticks] { ++ticks; };
    timer.SetInterval(5);
    EXPECT_FALSE(timer.GetEnabled());
    QTest::qWait(30);
    EXPECT_EQ(ticks, 0);
    timer.SetEnabled(true);
    // Three ticks need some 15 ms; the 5000 is only a limit for slow machines.
    EXPECT_TRUE(QTest::qWaitFor([&ticks] { return ticks >= 3; }, 5000));
    timer.SetEnabled(false);
    const int stopped = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, stopped);
    EXPECT_EQ(timer.GetInterval(), 5);
}
