/*
 * Checks that TKSysInfo fills a list with labelled lines about the machine, and that used shares
 * are worked out and rounded correctly.
 */
#include "appframework/control/KSysInfo.h"

#include "tests/support/StringLists.h"

#include <gtest/gtest.h>

TEST(KSysInfo, ListsTheMachineInTwentyOneLines)
{
    TKSysInfo info;
    TStringList list;
    // GetLines must clear the list first, or there would be 22 lines.
    list.Add("stale");
    info.GetLines(list);
    const std::vector<std::string> lines = Strings(list);
    ASSERT_EQ(lines.size(), 21u);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(lines[0].rfind("Registered Organisation: ", 0), 0u);
    EXPECT_EQ(lines[10].rfind("Windows Installation Date: ", 0), 0u);
    EXPECT_EQ(lines[20], "Free User Resources: ");
    // Values from the running system.
    EXPECT_FALSE(info.ComputerName.empty());
    EXPECT_FALSE(info.UserName.empty());
    EXPECT_FALSE(info.WindowsType.empty());
    EXPECT_NE(info.MemoryTotal.find(" KB"), std::string::npos);
    EXPECT_NE(info.DriveC.find(" MB"), std::string::npos);
    EXPECT_EQ(lines[12], "Windows Temporary Path: " + info.TempPath);
}

TEST(KSysInfo, UsagePercent)
{
    struct Case {
        long long Available, Total;
        // The text gives the used share: with 1 of 3 available, 66.7 rounds to 67, and a total of
        // 0 gives 0 instead of a division by zero.
        const char* Text;
    } cases[] = {{25, 100, "75 %"},
                 {1, 3, "67 %"},
                 {0, 100, "100 %"},
                 {100, 100, "0 %"},
                 {0, 0, "0 %"}}; // no swap at all
    for (const Case& c : cases)
        EXPECT_EQ(UsagePercentText(c.Available, c.Total), c.Text);
}
