#pragma once

#include <filesystem>
#include <string>

// A temporary folder of one test, removed with everything in it when the test ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    // The full name of a file in the folder.
    std::string File(const std::string& name) const { return (FPath / name).string(); }

private:
    std::filesystem::path FPath;
};

// The bytes of File, empty when it cannot be read.
std::string FileBytes(const std::string& File);
// File holds Bytes alone afterwards.
void PutFileBytes(const std::string& File, const std::string& Bytes);
