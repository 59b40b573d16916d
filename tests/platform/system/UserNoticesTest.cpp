/*
 * Checks that notices wait in a queue until a sink takes them, with repeats held once and the
 * queue bounded.
 */
#include "platform/system/UserNotices.h"

#include <gtest/gtest.h>

TEST(UserNotices, WaitUntilASinkShowsThemOnceEach)
{
    // The queue outlives a test, so leftovers are dropped first.
    TakeUserNotices();
    PostUserNotice("settings reset");
    PostUserNotice("map damaged");
    PostUserNotice("settings reset");
    std::vector<std::string> shown;
    SetUserNoticeSink([&shown](const std::string& T) { shown.push_back(T); });
    EXPECT_EQ(shown, (std::vector<std::string>{"settings reset", "map damaged"}));
    // Once a sink is set, notices go straight to it.
    PostUserNotice("later");
    EXPECT_EQ(shown.back(), "later");
    EXPECT_TRUE(TakeUserNotices().empty());
    // The sink refers to a local vector and must be gone before the test returns.
    SetUserNoticeSink({});
    PostUserNotice("queued again");
    EXPECT_EQ(TakeUserNotices(), std::vector<std::string>{"queued again"});
}

TEST(UserNotices, AProgramThatNeverShowsThemKeepsOnlyAFew)
{
    TakeUserNotices();
    for (int i = 0; i < 1000; ++i)
        PostUserNotice("notice " + std::to_string(i));
    const std::vector<std::string> waiting = TakeUserNotices();
    ASSERT_EQ(waiting.size(), 20u);
    // At the limit the earliest notice stays, so it is not the one that makes room.
    EXPECT_EQ(waiting.front(), "notice 0");
}
