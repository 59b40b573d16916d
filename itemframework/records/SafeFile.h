#pragma once

// Whole-file saving and loading. Every routine answers an error text, empty on success.
//
// Saving never leaves a half-written file under the real name: the data goes to the target's
// full name with ".$$$" appended, is flushed to disk, and then replaces the old file by one
// atomic rename. Whatever fails, the real name holds either the old or the new content whole,
// and a save that fails removes its temporary file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TStringList;

// "data.dat" -> "data.dat.$$$": the full name is kept so that "a.dat" and "a.idx" never share
// one temporary file.
std::string SafeSaveTempName(const std::string& FileName);

// A symbolic link is followed: the file it points to is replaced, and the link stays.
std::string SaveBufferToFile(const std::string& FileName, const void* Buffer, size_t Size);
// Copies Source to Dest in the same safe way, streamed: a copy cut short (full disk, crash)
// never leaves a partial file under Dest.
std::string CopyFileSafely(const std::string& Source, const std::string& Dest);

// Loads the whole file. A file of MaxSize bytes or more is not read: Buffer stays empty
// (nullopt), Size tells its size and the text is empty. An empty file gives an empty buffer.
std::string LoadFileToBuffer(const std::string& FileName, uint64_t MaxSize,
                             std::optional<std::vector<uint8_t>>& Buffer, uint64_t& Size);
// Loads Count bytes from Offset. A file too short for the range gives no buffer and no text.
std::string LoadFileRange(const std::string& FileName, uint64_t Offset, uint64_t Count,
                          std::optional<std::vector<uint8_t>>& Buffer);

// Text files, one string per line. Lines may end in CR LF, LF or CR; they are written with
// CR LF, and saved through a temporary file like SaveBufferToFile.
// Loading clears Strings and adds at most MaxLines lines, inside one update bracket.
std::string LoadStringsFromFile(const std::string& FileName, TStringList* Strings, int MaxLines);
std::string SaveStringsToFile(const std::string& FileName, const TStringList& Strings);

// The call that writes one chunk of a saved file, as write(2) does. Tests replace it to
// simulate a full disk; an empty function restores the real one.
using TKFileWriteFunc = std::function<long(int Fd, const void* Data, size_t Count)>;
void SetFileWriteFunc(TKFileWriteFunc Func);
