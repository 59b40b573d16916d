/*
 * Checks the file helpers against real files in temporary folders: path endings, unique names,
 * sizes, free space, masks, folder searches and the lookup on CD-ROM drives. Touch makes the
 * files, ScopedTmpDir redirects the temporary folder, and FindFilesTest lays out one small tree
 * that the search tests share. TMPDIR belongs to the whole process, so the guard has to live as
 * long as the calls that depend on it and restores the old value when it goes.
 */
#include "appframework/documents/FileUtils.h"

#include "platform/system/SystemQueries.h"
#include "tests/support/StringLists.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Makes missing parent folders first, as opening the stream would not create them. A file already
// there is emptied. The size is set without writing data, so on a file system with sparse files
// even the 5 GB file below takes hardly any room.
void Touch(const std::string& Name, uintmax_t Size = 0)
{
    fs::create_directories(fs::path(Name).parent_path());
    std::ofstream(Name).close();
    if (Size)
        fs::resize_file(Name, Size);
}

// Points the temporary folder at a test folder for its lifetime.
class ScopedTmpDir {
public:
    explicit ScopedTmpDir(const std::string& Dir)
    {
        const char* old = std::getenv("TMPDIR");
        FHad = old != nullptr;
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (old)
            FOld = old;
        setenv("TMPDIR", Dir.c_str(), 1);
    }
    ~ScopedTmpDir()
    {
        if (FHad)
            setenv("TMPDIR", FOld.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    // Tells a variable that was unset from one that was set but empty, so the destructor can
    // restore either state.
    bool FHad = false;
    std::string FOld;
};

} // namespace

TEST(FileUtils, TrailingDelimiter)
{
    // An empty path stays empty; a delimiter added to it would make it the root folder.
    EXPECT_EQ(AddTrailingBackslash(""), "");
    EXPECT_EQ(AddTrailingBackslash("/data"), "/data/");
    EXPECT_EQ(AddTrailingBackslash("/data/"), "/data/");
    // Starts filled to show that the output is overwritten even when the input is empty.
    std::string result = "junk";
    AddTrailingBackslash("", result);
    EXPECT_EQ(result, "");
    TempDir dir;
    ScopedTmpDir tmp(dir.Path().string() + "/");
    EXPECT_EQ(GetTempDir(), dir.Path().string() + "/");
}

TEST(FileUtils, UniqueNumberedFileNames)
{
    TempDir dir;
    ScopedTmpDir tmp(dir.Path().string());
    int32_t number = -5;
    std::string name;
    // With no folder given, the name is made in the temporary folder. The number comes back as 0
    // in spite of the -5 passed in.
    GetUniqueNumberedFileName("", "Note", "txt", number, name);
    EXPECT_EQ(name, dir.File("Note0.txt"));
    EXPECT_EQ(number, 0);

    Touch(dir.File("Note0.txt"));
    Touch(dir.File("Note1.txt"));
    // A check that follows links would find nothing here and offer Note2.txt as free.
    fs::create_symlink(dir.File("nowhere"), dir.File("Note2.txt")); // a dangling link is taken
    GetUniqueNumberedFileName(dir.Path().string(), "Note", "txt", number, name);
    EXPECT_EQ(name, dir.File("Note3.txt"));
    EXPECT_EQ(number, 3);

    number = 17;
    // A missing folder empties the name but leaves the number as it was.
    GetUniqueNumberedFileName(dir.File("missing"), "Note", "txt", number, name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(number, 17);

    GetUniqueFileName(dir.Path().string(), "Other", "tmp", name);
    EXPECT_EQ(name, dir.File("Other0.tmp"));
}

TEST(FileUtils, FileSizes)
{
    TempDir dir;
    EXPECT_EQ(GetFileSizeBytes(dir.File("missing")), -1);
    // In megabytes a missing file gives 0, so only the byte count tells it from an empty one.
    EXPECT_EQ(GetFileSizeMB(dir.File("missing")), 0);
    EXPECT_EQ(GetFileSizeBytes(dir.Path().string()), -1); // a folder is no file
    // Halves round to the even neighbour: 1572864 bytes are 1.5 MB and give 2, 2621440 are 2.5 and
    // also give 2, 3670016 are 3.5 and give 4.
    struct Case {
        uintmax_t Bytes;
        int32_t MB;
    } cases[] = {{0, 0}, {1048576, 1}, {1572864, 2}, {2621440, 2}, {3670016, 4}};
    for (const Case& c : cases) {
        const std::string name = dir.File("f" + std::to_string(c.Bytes));
        Touch(name, c.Bytes);
        EXPECT_EQ(GetFileSizeBytes(name), int64_t(c.Bytes));
        EXPECT_EQ(GetFileSizeMB(name), c.MB) << c.Bytes << " bytes";
    }
    // Sizes beyond 32 bits stay whole.
    Touch(dir.File("big"), uintmax_t(5) << 30);
    // 5 << 30 is 5368709120; cut to 32 bits it would read as 1073741824.
    EXPECT_EQ(GetFileSizeBytes(dir.File("big")), int64_t(5) << 30);
}

TEST(FileUtils, FreeSpace)
{
    int64_t total = 0, free = 0;
    ASSERT_TRUE(GetDiskSpace(SystemDriveRoot(), total, free));
    // The empty path asks about the system drive; other work on the machine may change the
    // free space a little in between (tolerance in MB).
    EXPECT_NEAR(GetDiskFreeMB(""), double(free) / 1048576.0, 64.0);
    TempDir dir;
    // Neither the file nor its folders exist, so the answer has to come from a parent that does.
    EXPECT_GT(GetDiskFreeMB(dir.File("not/made/yet.dat")), 0);
}

TEST(FileUtils, MasksMatchWithoutRegardToCase)
{
    // The mask must cover the whole name, so "*.SCH" refuses "a.SCHX". "*.*" also takes a name
    // without a dot, "?" needs exactly one character, and "*" accepts even an empty name.
    struct Case {
        const char* Name;
        const char* Mask;
        bool Match;
    } cases[] = {
        {"Padrel.SCH", "*.SCH", true},
        {"padrel.sch", "*.SCH", true},
        {"a.SCHX", "*.SCH", false},
        {"noext", "*.*", true},
        {"a.b.c", "*.c", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"NZNames1.idx", "NZNames*", true},
        {"x", "", false},
        {"", "*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(c.Name, c.Mask), c.Match) << c.Name << " ~ " << c.Mask;
}

class FindFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* f : {"b.sch", "a.SCH", "c.txt", ".hidden.sch", "sub/d.SCH",
                              "sub/deeper/e.sch", "sub/deeper/f.txt"})
            Touch(Dir.File(f));
        fs::create_directories(Dir.File("empty"));
        // A link back up must not make the search go round for ever.
        fs::create_directory_symlink(Dir.Path(), Dir.File("sub/loop"));
    }
    std::string Root() const { return Dir.Path().string() + "/"; }
    TempDir Dir;
};

TEST_F(FindFilesTest, ListsMatchingFilesOfOneFolder)
{
    TStringList list;
    // Must be gone afterwards: FindFiles empties the list before filling it.
    list.Add("stale");
    // Here the results lose both folder and extension; the next call, with the fifth argument
    // false, gives full paths.
    FindFiles(Dir.Path().string(), "*.SCH", &list, false, true, false, nullptr);
    EXPECT_EQ(Strings(list), (std::vector<std::string>{".hidden", "a", "b"}));
    FindFiles(Dir.Path().string(), "*.txt", &list, false, false, false, nullptr);
    EXPECT_EQ(Strings(list), std::vector<std::string>{Root() + "c.txt"});
    // Nothing is asserted: the call only has to cope with having no list to fill.
    FindFiles(Dir.Path().string(), "*.SCH", nullptr, true, false, false, nullptr);
}

TEST_F(FindFilesTest, RecursesAndReportsFoldersWithMatches)
{
    TStringList list, dirs;
    dirs.Add("stale");
    FindFiles(Dir.Path().string(), "*.sch", &list, true, false, false, &dirs);
    EXPECT_EQ(Strings(list),
              (std::vector<std::string>{Root() + ".hidden.sch", Root() + "a.SCH", Root() + "b.sch",
                                        Root() + "sub/d.SCH", Root() + "sub/deeper/e.sch"}));
    // Only folders that hold a match are reported, each with a trailing delimiter, so "empty" is
    // absent.
    EXPECT_EQ(Strings(dirs),
              (std::vector<std::string>{Root(), Root() + "sub/", Root() + "sub/deeper/"}));
}

TEST_F(FindFilesTest, FoldersOnlyWhenRecursing)
{
    TStringList list;
    FindFiles(Dir.Path().string(), "*.*", &list, false, false, true, nullptr);
    EXPECT_TRUE(list.Empty());
    FindFiles(Dir.Path().string(), "*.*", &list, true, false, true, nullptr);
    // Folders come without a trailing delimiter here. The link is listed but not entered, or the
    // tree would appear again beneath it.
    EXPECT_EQ(Strings(list),
              (std::vector<std::string>{Root() + "empty", Root() + "sub", Root() + "sub/deeper",
                                        Root() + "sub/loop"}));
}

TEST(FileUtils, FindsFilesOnCDROMDrivesOnly)
{
    TempDir dir;
    Touch(dir.File("cd1/readme.txt"));
    Touch(dir.File("cd2/MAPS/nz.cme"));
    Touch(dir.File("hd/MAPS/local.cme"));
    // Each row gives device, mount folder and file system type; iso9660 and udf are disc formats.
    // The unnamed stream closes at the end of this statement, so the table is complete before it
    // is used.
    std::ofstream(dir.File("mounts")) << "/dev/sda1 " << dir.File("hd") << " ext4 rw 0 0\n"
                                      << "/dev/sr0 " << dir.File("cd1") << " iso9660 ro 0 0\n"
                                      << "/dev/sr1 " << dir.File("cd2") << " udf ro 0 0\n";
    SetMountTableFile(dir.File("mounts"));
    std::string path;
    EXPECT_TRUE(FindFileOnCDROM("nz.cme", path, "MAPS"));
    EXPECT_EQ(path, dir.File("cd2/MAPS/nz.cme"));
    // The file lies in MAPS, and without that folder name the search does not go down into it.
    EXPECT_FALSE(FindFileOnCDROM("nz.cme", path, ""));
    // The readme lies at the top of its disc, so the top is searched even when a folder is named.
    EXPECT_TRUE(FindFileOnCDROM("readme.txt", path, "MAPS"));
    EXPECT_EQ(path, dir.File("cd1/readme.txt"));
    EXPECT_FALSE(FindFileOnCDROM("local.cme", path, "MAPS")); // only on a fixed drive
    // Keeps later tests from using a table in this test's temporary folder.
    SetMountTableFile("");
}
