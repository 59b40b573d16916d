#pragma once

// File and drive routines: free space, unique numbered file names, a search of the CD-ROM
// drives, the temporary folder, file sizes and a recursive file search. None of them raises:
// failures give neutral answers (0 MB, -1 bytes, an empty name, false). File names are in the
// system's own form, passed to it unchanged.

#include <cstdint>
#include <string>

class TStringList;

// Path with the system's path delimiter appended unless it is empty or ends with one already.
std::string AddTrailingBackslash(const std::string& Path);
void AddTrailingBackslash(const std::string& Path, std::string& Result);
// The temporary folder, with its trailing delimiter.
std::string GetTempDir();
// Free megabytes (rounded, halves to even) of the file system that holds Path; the system drive
// for an empty Path; 0 when the system cannot tell.
int32_t GetDiskFreeMB(const std::string& Path);

// FileName := the first Dir + BaseName + Number + "." + Ext that does not exist, Number counting
// from 0. An empty Dir means the temporary folder. When Dir is not a folder FileName is empty and
// Number is left as it was.
void GetUniqueNumberedFileName(const std::string& Dir, const std::string& BaseName,
                               const std::string& Ext, int32_t& Number, std::string& FileName);
void GetUniqueFileName(const std::string& Dir, const std::string& BaseName, const std::string& Ext,
                       std::string& FileName);

// Tries every mounted CD-ROM drive in turn: its root + FileName, then its root + SubDir + FileName
// when SubDir is given. Path is meaningful only when the answer is true.
bool FindFileOnCDROM(const std::string& FileName, std::string& Path, const std::string& SubDir);

// The size of a file in bytes; -1 when it does not exist or cannot be opened.
int64_t GetFileSizeBytes(const std::string& FileName);
// The size in megabytes, rounded; 0 for a missing file.
int32_t GetFileSizeMB(const std::string& FileName);

// Whether Name matches a file mask of '*' and '?' wildcards, without regard to case; "*.*"
// matches every name.
bool MatchesMask(const std::string& Name, const std::string& Mask);

// Lists the files of Dir that match Mask (hidden ones too) into List, as full names or, with
// NamesWithoutExt, as bare names without their extension; with Recurse the sub-folders are
// searched too, and with DirsOnly only those sub-folders are listed (so nothing without
// Recurse). DirList, when given, receives each folder (with its trailing delimiter) that held a
// matching file. Entries of a folder come in name order; a folder reached twice through links is
// searched once. Nothing happens when List is none.
void FindFiles(const std::string& Dir, const std::string& Mask, TStringList* List, bool Recurse,
               bool NamesWithoutExt, bool DirsOnly, TStringList* DirList);
