/*
 * Finds shared libraries in a folder and loads them only after checks on who could have changed
 * them. Load vets the path and the file before dlopen runs, because a library's initializers
 * execute during loading. Failures travel as text: an empty string means the check passed. The
 * object returned owns the handle until its destructor closes it.
 */
#include "platform/system/SharedLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

// The link is read rather than argv[0], which the caller of the program chooses. On failure the
// empty result stands for "unknown".
std::string ProgramFolder()
{
    std::error_code Ec;
    std::filesystem::path Exe = std::filesystem::read_symlink("/proc/self/exe", Ec);
    if (Ec)
        return {};
    return Exe.parent_path().string();
}

namespace {

// Mode 0755 passes; 0775 is refused, since 0775 & 0022 leaves the group-write bit 0020.
std::string CheckOwnerAndMode(const struct stat& St, const std::string& What)
{
    if (St.st_uid != getuid() && St.st_uid != 0)
        return What + " belongs to another user";
    if (St.st_mode & (S_IWGRP | S_IWOTH))
        return What + " can be written by other users";
    return {};
}

} // namespace

std::string CheckTrustedFile(const std::string& Path)
{
    // lstat looks at the link itself, so a symbolic link fails the regular-file test below.
    struct stat St {};
    if (lstat(Path.c_str(), &St) != 0)
        return "the file does not exist";
    if (!S_ISREG(St.st_mode))
        return "the file is not a regular file";
    std::string Error = CheckOwnerAndMode(St, "the file");
    if (!Error.empty())
        return Error;
    // Write access to the folder is enough to swap the file, whatever the file's own mode. A bare
    // name has no parent part and is refused.
    std::string Folder = std::filesystem::path(Path).parent_path().string();
    if (Folder.empty() || stat(Folder.c_str(), &St) != 0)
        return "the folder cannot be read";
    return CheckOwnerAndMode(St, "the folder");
}

std::vector<std::string> FindFilesWithExtension(const std::string& Folder,
                                                const std::string& Extension)
{
    std::vector<std::string> Files;
    std::error_code Ec;
    for (std::filesystem::directory_iterator It(Folder, Ec), End; !Ec && It != End;
         It.increment(Ec)) {
        std::string Name = It->path().filename().string();
        // The strict comparison skips a file named just ".fkp" and keeps the subtraction below
        // from wrapping around.
        if (Name.size() > Extension.size() &&
            Name.compare(Name.size() - Extension.size(), Extension.size(), Extension) == 0 &&
            It->is_regular_file(Ec))
            Files.push_back(It->path().string());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(Files.begin(), Files.end());
    return Files;
}

TSharedLibrary::~TSharedLibrary()
{
    // Addresses obtained from Symbol must not be used after this.
    if (FHandle)
        dlclose(FHandle);
}

std::unique_ptr<TSharedLibrary> TSharedLibrary::Load(const std::string& FullPath,
                                                     std::string& Error)
{
    Error.clear();
    if (FullPath.empty() || FullPath.front() != '/') {
        Error = "the library name is not a full path";
        return nullptr;
    }
    Error = CheckTrustedFile(FullPath);
    if (!Error.empty())
        return nullptr;
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the library's symbols out of the lookup for libraries loaded later.
    void* Handle = dlopen(FullPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Handle) {
        const char* Why = dlerror();
        Error = Why ? Why : "the library does not load";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<TSharedLibrary>(new TSharedLibrary(Handle, FullPath));
}

void* TSharedLibrary::Symbol(const char* Name) const
{
    return FHandle ? dlsym(FHandle, Name) : nullptr;
}
