/*
 * Checks the readers of system facts, mostly by handing them fixed texts in place of the machine's
 * own files. Mount lines become entries, each entry is classified as a kind of drive, and the
 * drive list joins both steps over a table file set for the test. Renaming and disk space work on
 * real files in a temporary folder.
 */
#include "platform/system/SystemQueries.h"

#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

TEST(SystemQueries, ParsesTheMountTable)
{
    // Of the eight lines the blank one and the one-word one give no entry, which leaves six. The
    // last line has three fields and no line end, and still counts.
    const std::string table = "sysfs /sys sysfs rw,nosuid 0 0\n"
                              "/dev/sr0 /media/My\\040Disc iso9660 ro 0 0\n"
                              "\n"
                              "broken-line\n"
                              "server:/export /mnt/nfs nfs4 rw 0 0\n"
                              "tmpfs /tmp tmpfs rw 0 0\n"
                              "overlay / overlay rw 0 0\n"
                              "/dev/sr1 /media/tail\\04 iso9660";
    const auto entries = ParseMountTable(table);
    ASSERT_EQ(entries.size(), 6u);
    // The table writes a space as its octal code: 040 is 32.
    EXPECT_EQ(entries[1].MountPoint, "/media/My Disc");
    EXPECT_EQ(entries[1].FileSystem, "iso9660");
    EXPECT_EQ(entries[2].Device, "server:/export");
    EXPECT_EQ(entries[5].MountPoint, "/media/tail\\04"); // a cut escape stays as it is

    struct Case {
        size_t Index;
        TDriveKind Kind;
    } cases[] = {{0, dkUnknown}, {1, dkCDROM}, {2, dkRemote}, {3, dkRamDisk}, {4, dkFixed}};
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyMount(entries[c.Index]), c.Kind) << entries[c.Index].MountPoint;
    // A DVD drive mounted with another file system is still an optical drive.
    EXPECT_EQ(ClassifyMount({"/dev/sr0", "/media/dvd", "vfat"}), dkCDROM);
}

TEST(SystemQueries, ListsDrivesFromTheMountTable)
{
    TempDir dir;
    // Each temporary stream closes at the end of its statement, so the table is on disk before it
    // is read.
    std::ofstream(dir.File("mounts")) << "proc /proc proc rw 0 0\n"
                                      << "/dev/sr0 " << dir.File("cd") << " udf ro 0 0\n"
                                      << "tmpfs /run tmpfs rw 0 0\n";
    SetMountTableFile(dir.File("mounts"));
    const auto drives = ListDrives();
    // Set back before the assertions: a failing ASSERT leaves the test at once, and later tests
    // would go on using this table.
    SetMountTableFile("");
    ASSERT_EQ(drives.size(), 2u);
    // The root gains a closing slash, and the proc entry is no drive.
    EXPECT_EQ(drives[0].Root, dir.File("cd") + "/");
    EXPECT_EQ(drives[0].Kind, dkCDROM);
    EXPECT_EQ(drives[1].Kind, dkRamDisk);
}

TEST(SystemQueries, ParsesMemoryAndReleaseTexts)
{
    const TMemoryStatus m = ParseMemInfo("MemTotal:       16318412 kB\n"
                                         "MemFree:         1000000 kB\n"
                                         "MemAvailable:    8159206 kB\n"
                                         "SwapTotal:             0 kB\n"
                                         "SwapFree:              0 kB\n");
    ASSERT_TRUE(m.Valid);
    EXPECT_EQ(m.TotalPhys, 16318412LL * 1024);
    // MemAvailable wins over the smaller MemFree, and a kB counts as 1024 bytes.
    EXPECT_EQ(m.AvailPhys, 8159206LL * 1024);
    EXPECT_EQ(m.TotalSwap, 0);
    // Without MemAvailable the free, buffer and cache pages count.
    const TMemoryStatus old =
        ParseMemInfo("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 150 kB\n");
    EXPECT_EQ(old.AvailPhys, 300 * 1024);
    EXPECT_FALSE(ParseMemInfo("garbage\nMemFree: x kB").Valid);
    // Values too large to hold in bytes saturate instead of overflowing (a fuzz finding).
    constexpr int64_t Most = std::numeric_limits<int64_t>::max();
    // The total fits 64 bits as read but not after multiplying by 1024, and MemFree does not fit
    // even as read. Buffers is already the maximum, so adding Cached to it must not wrap around.
    const TMemoryStatus huge = ParseMemInfo("MemTotal:9999999999999999kB\n"
                                            "MemFree:99999999999999999999999 kB\n"
                                            "Buffers: 9223372036854775807\nCached: 5\n");
    ASSERT_TRUE(huge.Valid);
    EXPECT_EQ(huge.TotalPhys, Most);
    EXPECT_EQ(huge.AvailPhys, Most);
    // This is 2^53 - 1, and times 1024 it gives 2^63 - 1024, which still fits. One kB more would
    // be 2^63, one past the maximum.
    EXPECT_EQ(ParseMemInfo("MemTotal: 9007199254740991 kB\n").TotalPhys, 9007199254740991LL * 1024);
    EXPECT_EQ(ParseMemInfo("MemTotal: 9007199254740992 kB\n").TotalPhys, Most);
    EXPECT_EQ(ParseMemInfo("MemTotal: 9007199254740991 B\n").TotalPhys, 9007199254740991LL);

    int32_t major, minor, build;
    // The three results start uninitialised, so the parser has to write each of them, also when
    // the text has only two numbers as in "5.15".
    ParseKernelRelease("6.1.0-18-amd64", major, minor, build);
    EXPECT_EQ(major, 6);
    EXPECT_EQ(minor, 1);
    EXPECT_EQ(build, 0);
    ParseKernelRelease("5.15", major, minor, build);
    EXPECT_EQ(minor, 15);
    EXPECT_EQ(build, 0);

    EXPECT_EQ(
        ParseOSReleaseName("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
        "Debian GNU/Linux 12 (bookworm)");
    // Quotes and a closing line end are both optional.
    EXPECT_EQ(ParseOSReleaseName("PRETTY_NAME=Plain"), "Plain");
    EXPECT_EQ(ParseOSReleaseName("NAME=x"), "");
}

TEST(SystemQueries, RenameNeverReplaces)
{
    TempDir dir;
    std::ofstream(dir.File("a")) << "new";
    std::ofstream(dir.File("b")) << "old";
    // A refusal must leave the target's content alone, which is read back below.
    EXPECT_FALSE(RenameFileNoReplace(dir.File("a"), dir.File("b")));
    std::ifstream b(dir.File("b"));
    std::string text;
    b >> text;
    EXPECT_EQ(text, "old");
    EXPECT_TRUE(RenameFileNoReplace(dir.File("a"), dir.File("c")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("a")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("c")));
}

TEST(SystemQueries, DiskSpaceOfAPathNotYetMade)
{
    TempDir dir;
    int64_t total = 0, free = 0;
    // None of the three path parts exists, so the answer has to come from a folder further up.
    ASSERT_TRUE(GetDiskSpace(dir.File("not/yet/there.txt"), total, free));
    EXPECT_GT(total, 0);
    EXPECT_LE(free, total);
}
