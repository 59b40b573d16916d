/*
 * Copies real files in a temporary folder through the progress form and checks both the result
 * code and what is left on disk. Beyond a plain copy, the tests cover the ways it can end early: a
 * missing source, an existing target, too little space, a folder that cannot be made and a press
 * on Cancel. In each of these no partial or temporary file may remain.
 */
#include "appframework/dialogs/KFileCopyFm.h"

#include "appframework/documents/FileUtils.h"
#include "tests/support/TempDir.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

namespace {

class FileCopyTest : public ::testing::Test {
protected:
    // The bytes come from a generator seeded with the size, so a given size yields the same
    // content on every run and a failure can be repeated. Binary mode keeps newline bytes from
    // being translated, and the unnamed stream is closed at the end of its statement, so the file
    // is complete on return.
    std::string MakeFile(const std::string& Name, size_t Size)
    {
        std::string bytes(Size, '\0');
        std::mt19937 random{uint32_t(Size)};
        for (char& c : bytes)
            c = char(random());
        std::ofstream(Dir.File(Name), std::ios::binary) << bytes;
        return Dir.File(Name);
    }
    static std::string Read(const std::string& Name)
    {
        std::ifstream in(Name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The names in the folder of the target, to see that no temporary file stays.
    std::vector<std::string> Names(const std::string& Folder) const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Folder))
            names.push_back(e.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDir Dir;
    TFileCopyForm Form;
};

} // namespace

TEST_F(FileCopyTest, CopiesIntoNewFolders)
{
    // The size is no multiple of the block: 100000 bytes are 97 blocks of 1024 and a last one of
    // 672, so a short final block is covered too.
    const std::string source = MakeFile("source.dat", 100000);
    const std::string target = Dir.File("out/deeper/target.dat");
    int lastProgress = -1;
    QObject::connect(Form.ProgressBar, &QProgressBar::valueChanged,
                     [&](int Value) { lastProgress = Value; });
    EXPECT_EQ(Form.CopyFile(source, target, 100), fcrCopied);
    // The 100 asked for is too small and is raised to 1024.
    EXPECT_EQ(Form.BufferSize, 1024);
    EXPECT_EQ(Read(target), Read(source));
    EXPECT_EQ(lastProgress, 100);
    EXPECT_EQ(Names(Dir.File("out/deeper")), std::vector<std::string>{"target.dat"});
    EXPECT_EQ(Form.windowTitle(), "Copying File...");
}

TEST_F(FileCopyTest, EmptyFileIsDoneAtFullProgress)
{
    const std::string source = MakeFile("empty.dat", 0);
    EXPECT_EQ(Form.CopyFile(source, Dir.File("copy.dat"), 16384), fcrCopied);
    EXPECT_TRUE(fs::exists(Dir.File("copy.dat")));
    EXPECT_EQ(fs::file_size(Dir.File("copy.dat")), 0u);
    // There are no bytes to work out a percentage from, yet the bar must still end at 100.
    EXPECT_EQ(Form.ProgressBar->value(), 100);
}

TEST_F(FileCopyTest, MissingSourceOrExistingTargetIsSkipped)
{
    EXPECT_EQ(Form.CopyFile(Dir.File("missing.dat"), Dir.File("copy.dat"), 16384), fcrSkipped);
    EXPECT_FALSE(fs::exists(Dir.File("copy.dat")));

    const std::string source = MakeFile("source.dat", 5000);
    const std::string target = MakeFile("target.dat", 300);
    const std::string before = Read(target);
    EXPECT_EQ(Form.CopyFile(source, target, 16384), fcrSkipped);
    EXPECT_EQ(Read(target), before);
    // A skipped copy adds no file of its own beside the two made here.
    EXPECT_EQ(Names(Dir.Path().string()), (std::vector<std::string>{"source.dat", "target.dat"}));
}

TEST_F(FileCopyTest, NoRoomForTheCopy)
{
    // A sparse source larger than all the free space: refused before anything is written.
    const std::string source = Dir.File("huge.dat");
    std::ofstream(source).close();
    // The free space comes in whole megabytes, so it is turned into bytes. The extra gigabyte
    // added below outweighs the rounding and small changes in free space during the test.
    const int64_t free = int64_t(GetDiskFreeMB(Dir.Path().string())) * 1048576;
    std::error_code ec;
    fs::resize_file(source, uintmax_t(free + (int64_t(1) << 30)), ec);
    if (ec)
        GTEST_SKIP() << "this file system does not hold a sparse file of that size";
    EXPECT_EQ(Form.CopyFile(source, Dir.File("out/copy.dat"), 16384), fcrNoRoom);
    // Even the target's folder is missing, so the space is checked before any folder is made.
    EXPECT_FALSE(fs::exists(Dir.File("out")));
}

TEST_F(FileCopyTest, TargetFolderThatCannotBeMade)
{
    const std::string source = MakeFile("source.dat", 5000);
    // "plain" is a file, so no folder can be made beneath it. The result is the same code as for a
    // full disk.
    MakeFile("plain", 10);
    EXPECT_EQ(Form.CopyFile(source, Dir.File("plain/sub/copy.dat"), 16384), fcrNoRoom);
    EXPECT_EQ(Names(Dir.Path().string()), (std::vector<std::string>{"plain", "source.dat"}));
}

TEST_F(FileCopyTest, TemporaryNameAvoidsFilesAlreadyThere)
{
    const std::string source = MakeFile("source.dat", 3000);
    // This name is taken before the copy starts, and the 7 bytes must survive, so the copy has to
    // work under another name.
    MakeFile("copy0.tmp", 7);
    EXPECT_EQ(Form.CopyFile(source, Dir.File("copy.dat"), 1024), fcrCopied);
    EXPECT_EQ(fs::file_size(Dir.File("copy0.tmp")), 7u);
    EXPECT_EQ(Read(Dir.File("copy.dat")), Read(source));
}

TEST_F(FileCopyTest, CancelLeavesNothingBehind)
{
    // One megabyte in blocks of 1024 makes 1024 blocks, and one percent is just over ten of them,
    // so most of the file is still to come when Cancel is pressed.
    const std::string source = MakeFile("source.dat", 1 << 20);
    const std::string target = Dir.File("out/copy.dat");
    // Press Cancel as soon as the first blocks show progress.
    QObject::connect(Form.ProgressBar, &QProgressBar::valueChanged, [&](int Value) {
        // The value must be above 0 so that a reset of the bar does not count, and the button
        // enabled so that later changes do not press it again.
        if (Value > 0 && Form.CancelBtn->isEnabled())
            QTest::mouseClick(Form.CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Form.CopyFile(source, target, 1024), fcrCancelled);
    EXPECT_TRUE(Form.Cancelled);
    EXPECT_EQ(Form.windowTitle(), "Aborting copy process...");
    EXPECT_LT(Form.ProgressBar->value(), 100);
    // The folder made for the target stays, but it holds neither a partial copy nor a temporary
    // file.
    EXPECT_TRUE(Names(Dir.File("out")).empty());
}
