/*
 * Checks which paths the library loader turns down and what it says about each. Every refused load
 * returns null and leaves its reason in the error text. The folder search and the program folder
 * are checked as well.
 */
#include "platform/system/SharedLibrary.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

TEST(SharedLibrary, RefusesWhatCouldLoadAnotherFile)
{
    TempDir Dir;
    // Explicit modes keep the umask of the run from deciding the outcome.
    chmod(Dir.Path().c_str(), 0755);
    std::string File = Dir.File("lib.fkp");
    std::ofstream(File) << "not a library";
    chmod(File.c_str(), 0644);
    std::filesystem::create_symlink(File, Dir.File("link.fkp"));

    struct Case {
        std::string Path;
        const char* Error;
    };
    // The link leads to the very file that passes the trust check below, so being a link is what
    // gets it refused.
    for (const Case& C : {Case{"lib.fkp", "the library name is not a full path"},
                          Case{Dir.File("link.fkp"), "the file is not a regular file"},
                          Case{Dir.File("gone.fkp"), "the file does not exist"}}) {
        std::string Error;
        EXPECT_EQ(TSharedLibrary::Load(C.Path, Error), nullptr);
        EXPECT_EQ(Error, C.Error);
    }
    // Trusted but no library: the loader's own message.
    std::string Error;
    EXPECT_EQ(TSharedLibrary::Load(File, Error), nullptr);
    EXPECT_FALSE(Error.empty());
    EXPECT_EQ(CheckTrustedFile(File), "");
    // The search lists the link too, although loading it is refused.
    EXPECT_EQ(FindFilesWithExtension(Dir.Path().string(), ".fkp"),
              (std::vector<std::string>{File, Dir.File("link.fkp")}));
}

TEST(SharedLibrary, ProgramFolderHoldsTheRunningProgram)
{
    std::string Folder = ProgramFolder();
    ASSERT_FALSE(Folder.empty());
    EXPECT_TRUE(std::filesystem::exists(Folder + "/platform_tests"));
}
