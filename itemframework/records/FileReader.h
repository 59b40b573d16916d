// Random-access reads of a file opened read-only, for readers of large shipped files that look
// up a few fixed-size records at computed offsets instead of loading the file.
//
//     TKFileReader f;
//     if (!f.Open(Name)) return false;            // missing, a folder, or unreadable
//     uint8_t rec[12];
//     if (!f.ReadExact(uint64_t(n - 1) * 12, rec, 12)) return false;
//
// The file is closed when the reader goes out of scope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TKFileReader {
public:
    TKFileReader() = default;
    ~TKFileReader();
    TKFileReader(const TKFileReader&) = delete;
    TKFileReader& operator=(const TKFileReader&) = delete;

    // False when the file is missing, is not a regular file or cannot be opened.
    bool Open(const std::string& FileName);
    void Close();
    bool IsOpen() const { return FFd >= 0; }
    uint64_t Size() const { return FSize; }

    // Reads up to Count bytes at Offset; answers the bytes read (fewer at the end of the file,
    // 0 on an error or an offset past the end).
    size_t ReadAt(uint64_t Offset, void* Into, size_t Count) const;
    // True only when all Count bytes were read.
    bool ReadExact(uint64_t Offset, void* Into, size_t Count) const
    {
        return ReadAt(Offset, Into, Count) == Count;
    }

private:
    int FFd = -1;
    uint64_t FSize = 0;
};
