#pragma once

// A scratch folder for fuzz targets whose code under test reads files: made once per process,
// and removed with everything in it when the process ends.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_detail {
// Plain storage, not a std::string: the removal at exit must not outlive the name.
inline char FolderName[] = "/tmp/padrel-fuzz-XXXXXX";
inline void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(FolderName, ignored);
}
} // namespace fuzz_detail

// The folder's name, without a trailing slash.
inline const char* FuzzFolder()
{
    static const bool Made = [] {
        if (!mkdtemp(fuzz_detail::FolderName))
            std::abort();
        std::atexit(fuzz_detail::RemoveFolder);
        return true;
    }();
    (void)Made;
    return fuzz_detail::FolderName;
}

// Writes Size bytes as the whole file Path (an empty file for none).
inline void WriteFuzzFile(const std::string& Path, const uint8_t* Data, size_t Size)
{
    if (FILE* F = std::fopen(Path.c_str(), "wb")) {
        if (Size)
            std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
}
