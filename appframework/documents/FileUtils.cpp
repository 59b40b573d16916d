/*
 * Turns questions about names, sizes, drives and folders into plain answers, taking file-system
 * errors through std::error_code. AddTrailingBackslash lets the other functions join a folder and
 * a name by mere concatenation, and RoundMB serves both sizes in megabytes. FindFiles sets up a
 * TSearch and hands it the start folder; TSearch::Visit then calls itself for sub-folders, tests
 * file names with MatchesMask and fills the caller's lists.
 */
#include "appframework/documents/FileUtils.h"

#include "platform/core/StringList.h"
#include "platform/system/SystemQueries.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Compares ASCII letters in lower case, so "b.txt" comes before "C.txt" although 'C' has the
// smaller code; other bytes compare as they are.
bool LessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return LowerAscii(x) < LowerAscii(y);
    });
}

// Any kind of entry counts, a dangling link too, so a name is never handed out twice.
bool NameTaken(const std::string& Name)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(Name, ec));
}

int32_t RoundMB(double Bytes)
{
    // Under the default rounding mode a half goes to the even neighbour: 2621440 bytes are 2.5 MB
    // and give 2, 3670016 bytes are 3.5 MB and give 4.
    const double mb = std::nearbyint(Bytes / 1048576.0);
    // Clamped before the cast, as converting a double beyond the int32_t range is undefined.
    return mb > double(INT32_MAX) ? INT32_MAX : int32_t(mb);
}

} // namespace

std::string AddTrailingBackslash(const std::string& Path)
{
    if (Path.empty() || Path.back() == PathDelim)
        return Path;
    return Path + PathDelim;
}

void AddTrailingBackslash(const std::string& Path, std::string& Result)
{
    Result = AddTrailingBackslash(Path);
}

std::string GetTempDir()
{
    return AddTrailingBackslash(GetTempFolder());
}

int32_t GetDiskFreeMB(const std::string& Path)
{
    int64_t total = 0, free = 0;
    if (!GetDiskSpace(Path.empty() ? SystemDriveRoot() : Path, total, free))
        return 0;
    return RoundMB(double(free));
}

void GetUniqueNumberedFileName(const std::string& Dir, const std::string& BaseName,
                               const std::string& Ext, int32_t& Number, std::string& FileName)
{
    FileName.clear();
    const std::string folder = AddTrailingBackslash(Dir.empty() ? GetTempDir() : Dir);
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return;
    for (int32_t n = 0;; ++n) {
        std::string name = folder + BaseName + std::to_string(n) + "." + Ext;
        if (!NameTaken(name)) {
            Number = n;
            FileName = std::move(name);
            return;
        }
        // Stops before ++n could overflow the signed counter; FileName is then still empty and
        // Number untouched.
        if (n == INT32_MAX)
            return;
    }
}

void GetUniqueFileName(const std::string& Dir, const std::string& BaseName, const std::string& Ext,
                       std::string& FileName)
{
    int32_t number = 0;
    GetUniqueNumberedFileName(Dir, BaseName, Ext, number, FileName);
}

bool FindFileOnCDROM(const std::string& FileName, std::string& Path, const std::string& SubDir)
{
    for (const TDriveInfo& drive : ListDrives()) {
        if (drive.Kind != dkCDROM)
            continue;
        std::vector<std::string> candidates{drive.Root + FileName};
        if (!SubDir.empty())
            candidates.push_back(AddTrailingBackslash(drive.Root + SubDir) + FileName);
        for (const std::string& candidate : candidates) {
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec)) {
                Path = candidate;
                return true;
            }
        }
    }
    return false;
}

int64_t GetFileSizeBytes(const std::string& FileName)
{
    std::error_code ec;
    if (FileName.empty() || !fs::is_regular_file(FileName, ec))
        return -1;
    // A size can be read without the right to open the file, so a trial opening is needed to
    // answer -1 for an unreadable one.
    std::ifstream probe(FileName, std::ios::binary);
    if (!probe)
        return -1;
    const auto size = fs::file_size(FileName, ec);
    return ec ? -1 : int64_t(size);
}

int32_t GetFileSizeMB(const std::string& FileName)
{
    // The -1 of a missing file is about -0.00000095 MB, which rounds to 0, so it needs no test of
    // its own.
    return RoundMB(double(GetFileSizeBytes(FileName)));
}

bool MatchesMask(const std::string& Name, const std::string& Mask)
{
    if (Mask == "*.*" || Mask == "*")
        return true;
    // Greedy wildcard match with one backtrack point, linear in practice.
    size_t n = 0, m = 0, starM = std::string::npos, starN = 0;
    while (n < Name.size()) {
        if (m < Mask.size() && (Mask[m] == '?' || LowerAscii(Mask[m]) == LowerAscii(Name[n]))) {
            ++n;
            ++m;
        } else if (m < Mask.size() && Mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string::npos) {
            // The last star takes one more character and matching resumes behind it. "aab" against
            // "*ab": the first 'a' matches, the second fails against 'b', n goes back to 1, and
            // "ab" then matches.
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < Mask.size() && Mask[m] == '*')
        ++m;
    return m == Mask.size();
}

namespace {

struct TSearch {
    std::string Mask;
    TStringList* List;
    bool Recurse, NamesWithoutExt, DirsOnly;
    TStringList* DirList;
    std::set<std::pair<dev_t, ino_t>> Visited;

    // Folder is empty or ends with a delimiter, so Folder + name is a complete name. A folder's
    // own files are listed before the descent, ahead of those in its sub-folders.
    void Visit(const std::string& Folder)
    {
        // An empty folder name is the current folder, and the names found stay relative.
        const std::string where = Folder.empty() ? std::string(".") : Folder;
        struct stat info;
        // Device and inode identify the folder whatever path led to it; without this a link to a
        // parent folder would be followed again and again.
        if (stat(where.c_str(), &info) != 0 || !Visited.insert({info.st_dev, info.st_ino}).second)
            return;
        std::vector<std::string> files, folders;
        std::error_code ec;
        // increment(ec) ends the loop on an error in place of raising; the entries read so far are
        // still used.
        for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            const std::string name = it->path().filename().string();
            if (it->is_directory(typeError))
                folders.push_back(name);
            else
                files.push_back(name);
        }
        std::sort(files.begin(), files.end(), LessNoCase);
        std::sort(folders.begin(), folders.end(), LessNoCase);
        int matched = 0;
        if (!DirsOnly) {
            for (const std::string& name : files) {
                if (!MatchesMask(name, Mask))
                    continue;
                // stem drops the last extension alone: "a.tar.gz" gives "a.tar".
                List->Add(NamesWithoutExt ? fs::path(name).stem().string() : Folder + name);
                ++matched;
            }
        }
        if (DirList && matched > 0)
            DirList->Add(Folder);
        if (!Recurse)
            return;
        for (const std::string& name : folders) {
            // The mask does not apply to folder names. A folder is listed even when Visit then
            // skips it as already visited.
            if (DirsOnly)
                List->Add(Folder + name);
            Visit(AddTrailingBackslash(Folder + name));
        }
    }
};

} // namespace

void FindFiles(const std::string& Dir, const std::string& Mask, TStringList* List, bool Recurse,
               bool NamesWithoutExt, bool DirsOnly, TStringList* DirList)
{
    if (!List)
        return;
    List->Clear();
    if (DirList)
        DirList->Clear();
    TSearch search{Mask, List, Recurse, NamesWithoutExt, DirsOnly, DirList, {}};
    search.Visit(AddTrailingBackslash(Dir));
}
