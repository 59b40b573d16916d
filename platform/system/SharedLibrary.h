#pragma once

// Loading shared libraries by their full path, after checking that nobody but their owner (the
// user or root) can replace them.

#include <memory>
#include <string>
#include <vector>

// The folder of the running executable, without a trailing separator; empty when unknown.
std::string ProgramFolder();

// Empty when Path is a regular file (not a link) and neither it nor its folder can be written
// by group or others and both belong to the user or root; otherwise why not.
std::string CheckTrustedFile(const std::string& Path);

// The full names of the files in Folder whose name ends in Extension (".fkp"), sorted; links to
// files are listed too, so that loading can refuse them with a message.
std::vector<std::string> FindFilesWithExtension(const std::string& Folder,
                                                const std::string& Extension);

class TSharedLibrary {
public:
    ~TSharedLibrary();
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

    // Only an absolute path is accepted, so the search path of the loader plays no part. Null
    // with Error set when the file is refused or does not load.
    static std::unique_ptr<TSharedLibrary> Load(const std::string& FullPath, std::string& Error);

    // The address of an exported symbol; null when it is not exported.
    void* Symbol(const char* Name) const;
    const std::string& FileName() const { return FFileName; }

private:
    TSharedLibrary(void* Handle, std::string FileName)
        : FHandle(Handle), FFileName(std::move(FileName))
    {
    }
    void* FHandle;
    std::string FFileName;
};
