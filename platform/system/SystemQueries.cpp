/*
 * Answers questions about the system by reading kernel text files and calling POSIX functions.
 * Parsing is kept apart from reading: the parsers take text and touch no files, while thin
 * wrappers fetch the text and pass it on. Drive listing reads the mount table, classifies each
 * entry and drops the unknown kinds; classifying a block device may also consult sysfs. The name
 * of the mount table file is the one piece of state kept between calls. Failures show up as empty
 * strings, false or an unset Valid flag, not as exceptions of their own.
 */
#include "platform/system/SystemQueries.h"

#include "platform/core/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Returned by reference so that SetMountTableFile can change the name that ReadMountTable uses.
std::string& MountTableFile()
{
    static std::string name = "/proc/self/mounts";
    return name;
}

// Reads a whole text file (the /proc files report no size, so it is read to its end); at most
// Limit bytes, empty when it cannot be read.
std::string ReadTextFile(const std::string& Name, size_t Limit = 1 << 22)
{
    std::ifstream in(Name, std::ios::binary);
    if (!in)
        return {};
    std::string text;
    char buffer[4096];
    // A short read sets the stream's fail state, so the next pass reads 0 bytes and ends the loop.
    // The limit is tested between 4096-byte blocks, hence the trim afterwards: with a Limit of 16
    // a whole block may be read and then cut.
    while (text.size() < Limit) {
        in.read(buffer, sizeof buffer);
        if (in.gcount() <= 0)
            break;
        text.append(buffer, size_t(in.gcount()));
    }
    if (text.size() > Limit)
        text.resize(Limit);
    return text;
}

// The views point into Text, which must outlive them. "a\n\nb\n" gives "a", "" and "b": inner
// empty lines are kept, but a final newline adds none.
std::vector<std::string_view> SplitLines(std::string_view Text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < Text.size()) {
        size_t end = Text.find('\n', start);
        if (end == std::string_view::npos)
            end = Text.size();
        lines.push_back(Text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// "\040" and the like stand for the byte of that octal value.
std::string UnescapeOctal(std::string_view Field)
{
    std::string out;
    for (size_t i = 0; i < Field.size(); ++i) {
        if (Field[i] == '\\' && i + 3 < Field.size()) {
            const char a = Field[i + 1], b = Field[i + 2], c = Field[i + 3];
            // The first digit stops at 3 so the value fits a byte (\377 is 255). For \040 the sum
            // is 0 * 64 + 4 * 8 + 0 = 32, a space. Anything else after a backslash is copied
            // unchanged.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += char((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += Field[i];
    }
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

bool OneOf(const std::string& s, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return s == n; });
}

// The kernel's removable flag of the disk that holds a block device (a partition asks its
// disk).
bool IsRemovableDevice(const std::string& Device)
{
    std::error_code ec;
    // Resolves links such as those under /dev/disk to the real device node, whose name is the one
    // sysfs uses.
    const fs::path dev = fs::canonical(Device, ec);
    if (ec)
        return false;
    fs::path sys = fs::path("/sys/class/block") / dev.filename();
    // The entries of /sys/class/block are links. Only the resolved path nests a partition inside
    // its disk (".../sdb/sdb1"), which makes the parent step below land on the disk.
    fs::path real = fs::canonical(sys, ec);
    if (ec)
        return false;
    if (fs::exists(real / "partition", ec))
        real = real.parent_path();
    const std::string flag = ReadTextFile((real / "removable").string(), 16);
    return !flag.empty() && flag[0] == '1';
}

} // namespace

// The entries hold their own strings, so Text may be a temporary. Unescaping comes after
// splitting; done earlier, a \040 in a mount point would turn into a separator and break the field
// in two.
std::vector<TMountEntry> ParseMountTable(std::string_view Text)
{
    std::vector<TMountEntry> entries;
    for (std::string_view line : SplitLines(Text)) {
        std::string_view fields[3];
        int count = 0;
        size_t i = 0;
        while (count < 3 && i < line.size()) {
            while (i < line.size() && IsBlank(line[i]))
                ++i;
            const size_t start = i;
            while (i < line.size() && !IsBlank(line[i]))
                ++i;
            // Trailing blanks produce an empty run, which must not count as a field; this also
            // guarantees that fields[0][0] below exists.
            if (i > start)
                fields[count++] = line.substr(start, i - start);
        }
        if (count < 3 || fields[0][0] == '#')
            continue;
        entries.push_back(
            {UnescapeOctal(fields[0]), UnescapeOctal(fields[1]), UnescapeOctal(fields[2])});
    }
    return entries;
}

void SetMountTableFile(const std::string& FileName)
{
    // An empty name restores the default.
    MountTableFile() = FileName.empty() ? "/proc/self/mounts" : FileName;
}

std::vector<TMountEntry> ReadMountTable()
{
    return ParseMountTable(ReadTextFile(MountTableFile()));
}

// The order of the tests matters. Optical drives come first, or /dev/sr0 would reach the general
// /dev/ test and be judged by its removable flag. The unknown types also precede that test, so a
// squashfs image on a loop device is not reported as a fixed drive.
TDriveKind ClassifyMount(const TMountEntry& Entry)
{
    const std::string& type = Entry.FileSystem;
    const std::string& dev = Entry.Device;
    if (OneOf(type, {"iso9660", "udf", "cd9660", "hsfs"}) || StartsWith(dev, "/dev/sr") ||
        StartsWith(dev, "/dev/scd") || StartsWith(dev, "/dev/cdrom") || StartsWith(dev, "/dev/dvd"))
        return dkCDROM;
    if (OneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "afs", "ncpfs", "davfs",
                     "fuse.davfs2", "9p", "glusterfs", "ceph"}))
        return dkRemote;
    if (OneOf(type, {"tmpfs", "ramfs"}))
        return dkRamDisk;
    if (OneOf(type, {"proc",       "sysfs",    "devtmpfs",  "devpts",  "cgroup",      "cgroup2",
                     "securityfs", "debugfs",  "tracefs",   "mqueue",  "hugetlbfs",   "pstore",
                     "bpf",        "configfs", "fusectl",   "autofs",  "binfmt_misc", "efivarfs",
                     "rpc_pipefs", "nsfs",     "selinuxfs", "squashfs"}))
        return dkUnknown;
    if (StartsWith(dev, "/dev/"))
        return IsRemovableDevice(dev) ? dkRemovable : dkFixed;
    // What remains has no /dev/ device, such as a ZFS dataset or a container's overlay root. The
    // root folder counts as fixed whatever its type.
    return Entry.MountPoint == "/" || OneOf(type, {"overlay", "btrfs", "zfs", "xfs", "ext4"})
               ? dkFixed
               : dkUnknown;
}

std::vector<TDriveInfo> ListDrives()
{
    std::vector<TDriveInfo> drives;
    for (const TMountEntry& entry : ReadMountTable()) {
        const TDriveKind kind = ClassifyMount(entry);
        if (kind == dkUnknown || entry.MountPoint.empty())
            continue;
        // The mount point "/" already ends in the delimiter and stays as it is; "/media/usb"
        // becomes "/media/usb/".
        std::string root = entry.MountPoint;
        if (root.back() != PathDelim)
            root += PathDelim;
        drives.push_back({root, kind});
    }
    return drives;
}

bool GetDiskSpace(const std::string& Path, int64_t& Total, int64_t& Free)
{
    // Both results are zero whenever false is returned.
    Total = Free = 0;
    std::error_code ec;
    fs::path p = fs::absolute(Path.empty() ? SystemDriveRoot() : Path, ec);
    if (ec)
        return false;
    // Climbs to the nearest existing folder, so the space for a file yet to be created can be
    // asked: with only /home present, "/home/new/file" ends at "/home". The comparison with the
    // parent stops the climb at the root, which is its own parent.
    while (!fs::exists(p, ec) && p.has_parent_path() && p.parent_path() != p)
        p = p.parent_path();
    struct statvfs info;
    if (statvfs(p.c_str(), &info) != 0)
        return false;
    // Block counts are in units of f_frsize, not f_bsize. Widening before the multiplication keeps
    // large disks from overflowing where the fields are 32 bits wide. f_bavail leaves out the
    // blocks reserved for root, so Total minus Free can exceed the space in use.
    Total = int64_t(info.f_blocks) * int64_t(info.f_frsize);
    Free = int64_t(info.f_bavail) * int64_t(info.f_frsize);
    return true;
}

std::string SystemDriveRoot()
{
    return std::string(1, PathDelim);
}

std::string GetTempFolder()
{
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir && *dir ? dir : "/tmp";
    // Stops at one character, so a TMPDIR of "/" survives while "/var/tmp//" becomes "/var/tmp".
    while (folder.size() > 1 && folder.back() == PathDelim)
        folder.pop_back();
    return folder;
}

bool RenameFileNoReplace(const std::string& From, const std::string& To)
{
    // The kernel checks for To and renames in one step, so no file can appear in between.
    if (renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two errors mean that the flag or the call is unsupported. Any other, EEXIST
    // included, is a final answer and must not reach the fallbacks.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace rename: a hard link fails on an existing name too.
    if (link(From.c_str(), To.c_str()) == 0) {
        // Both names now refer to the same file; dropping the old one completes the move.
        unlink(From.c_str());
        return true;
    }
    if (errno == EEXIST)
        return false;
    std::error_code ec;
    if (fs::exists(To, ec))
        return false;
    return std::rename(From.c_str(), To.c_str()) == 0;
}

// Values are collected first and combined after the loop, so the order of the lines does not
// matter. The -1 defaults tell a missing line from a real zero.
TMemoryStatus ParseMemInfo(std::string_view Text)
{
    TMemoryStatus m;
    int64_t memFree = -1, buffers = 0, cached = 0, memAvailable = -1, swapFree = -1;
    bool haveTotal = false, haveSwap = false;
    for (std::string_view line : SplitLines(Text)) {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = Trimmed(line.substr(0, colon));
        std::string_view rest = Trimmed(line.substr(colon + 1));
        // A value too large to hold in bytes saturates at the largest one: no table of a real
        // machine comes near it, and a damaged one must not overflow.
        constexpr int64_t Most = std::numeric_limits<int64_t>::max();
        int64_t value = 0;
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
            const int digit = rest[digits] - '0';
            // The test runs before the multiplication, so the product cannot overflow. Once at
            // Most, the value stays there through further digits.
            value = value > (Most - digit) / 10 ? Most : value * 10 + digit;
            ++digits;
        }
        if (digits == 0)
            continue;
        const std::string_view unit = Trimmed(rest.substr(digits));
        // The kernel's "kB" means 1024 bytes: 16318412 kB becomes 16710053888. A number without
        // that unit is taken as it stands.
        if (unit == "kB")
            value = value > Most / 1024 ? Most : value * 1024;
        if (key == "MemTotal") {
            m.TotalPhys = value;
            haveTotal = true;
        } else if (key == "MemAvailable") {
            memAvailable = value;
        } else if (key == "MemFree") {
            memFree = value;
        } else if (key == "Buffers") {
            buffers = value;
        } else if (key == "Cached") {
            cached = value;
        } else if (key == "SwapTotal") {
            m.TotalSwap = value;
            haveSwap = true;
        } else if (key == "SwapFree") {
            swapFree = value;
        }
    }
    if (!haveTotal)
        return {};
    // Kernels before 3.14 have no MemAvailable.
    if (memAvailable >= 0) {
        m.AvailPhys = memAvailable;
    } else {
        // Each part may have saturated: their sum saturates too.
        int64_t sum = std::max<int64_t>(memFree, 0);
        for (const int64_t part : {buffers, cached})
            if (__builtin_add_overflow(sum, part, &sum))
                sum = std::numeric_limits<int64_t>::max();
        m.AvailPhys = sum;
    }
    // Keeps available within total even when the table contradicts itself.
    m.AvailPhys = std::min(m.AvailPhys, m.TotalPhys);
    // A missing SwapFree (-1) is clamped to 0, and a free figure above the total to the total.
    m.AvailSwap = haveSwap ? std::clamp<int64_t>(swapFree, 0, m.TotalSwap) : 0;
    m.Valid = true;
    return m;
}

TMemoryStatus GetMemoryStatus()
{
    return ParseMemInfo(ReadTextFile("/proc/meminfo"));
}

// Parts that are absent stay 0. "6.1.0-18-amd64" stores 6 and 1, then 0, and stops at the dash;
// "6.1-rc2" stops after two parts and leaves Build at 0.
void ParseKernelRelease(std::string_view Release, int32_t& Major, int32_t& Minor, int32_t& Build)
{
    int32_t* parts[3] = {&Major, &Minor, &Build};
    Major = Minor = Build = 0;
    size_t i = 0;
    for (int part = 0; part < 3; ++part) {
        int32_t value = 0;
        size_t start = i;
        while (i < Release.size() && Release[i] >= '0' && Release[i] <= '9') {
            // Further digits are skipped once the value has nine, so it never exceeds 999999999
            // and fits an int32_t.
            if (value < 100000000)
                value = value * 10 + (Release[i] - '0');
            ++i;
        }
        if (i == start)
            return;
        *parts[part] = value;
        if (i >= Release.size() || Release[i] != '.')
            return;
        ++i;
    }
}

// The first PRETTY_NAME line decides, even if its value is empty.
std::string ParseOSReleaseName(std::string_view Text)
{
    for (std::string_view line : SplitLines(Text)) {
        line = Trimmed(line);
        if (!StartsWith(line, "PRETTY_NAME="))
            continue;
        // 12 is the length of "PRETTY_NAME=".
        std::string_view value = line.substr(12);
        std::string out;
        // A quoted value ends at the matching quote, an unquoted one at the end of the line. A
        // backslash makes the next character literal, so \" inside double quotes does not end the
        // value.
        const char quote = !value.empty() && (value[0] == '"' || value[0] == '\'') ? value[0] : 0;
        for (size_t i = quote ? 1 : 0; i < value.size(); ++i) {
            if (quote && value[i] == quote)
                break;
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            out += value[i];
        }
        return out;
    }
    return {};
}

// The version numbers are the kernel's even when Name is the distribution's: the os-release text
// replaces only the name.
TOSVersion GetOSVersion()
{
    TOSVersion v;
    struct utsname names;
    if (uname(&names) == 0) {
        v.Name = names.sysname;
        ParseKernelRelease(names.release, v.Major, v.Minor, v.Build);
    }
    std::string pretty = ParseOSReleaseName(ReadTextFile("/etc/os-release", 65536));
    // The second location is tried when the first is missing or gives no name.
    if (pretty.empty())
        pretty = ParseOSReleaseName(ReadTextFile("/usr/lib/os-release", 65536));
    if (!pretty.empty())
        v.Name = pretty;
    return v;
}

std::string GetProcessorName()
{
    // Kept in a named variable because the lines below are views into it.
    const std::string info = ReadTextFile("/proc/cpuinfo");
    for (std::string_view line : SplitLines(info)) {
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = Trimmed(line.substr(0, colon));
        // The key varies with the processor architecture. Each core repeats its block, and the
        // first match is enough.
        if (key == "model name" || key == "Model" || key == "cpu model")
            return std::string(Trimmed(line.substr(colon + 1)));
    }
    struct utsname names;
    return uname(&names) == 0 ? std::string(names.machine) : std::string();
}

std::string GetComputerName()
{
    char name[256] = {};
    // One byte is held back because gethostname may leave a truncated name unterminated; the
    // zero-filled buffer then still ends the string.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string GetUserName()
{
    // The account of the effective user takes precedence over the environment, which anyone can
    // set. The name is copied at once because getpwuid reuses its storage on later calls.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return std::string(Utf8Prefix(pw->pw_name, 255));
    for (const char* var : {"USER", "LOGNAME"}) {
        if (const char* value = std::getenv(var); value && *value)
            return std::string(Utf8Prefix(value, 255));
    }
    return {};
}

std::string GetUserFullName()
{
    const passwd* pw = getpwuid(geteuid());
    if (!pw || !pw->pw_gecos)
        return {};
    std::string gecos = pw->pw_gecos;
    // The account comment holds comma-separated fields: "Full Name,Room 12" gives "Full Name".
    // Without a comma, find answers npos and the whole text is kept.
    return gecos.substr(0, gecos.find(','));
}

std::string GetSystemFolder()
{
    return "/usr";
}

bool GetInstallTime(int64_t& UnixSeconds)
{
    struct statx info;
    // statx can succeed without supplying the creation time, so the returned mask has to be
    // checked as well. UnixSeconds is left untouched on failure.
    if (statx(AT_FDCWD, "/", 0, STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_BTIME) ||
        info.stx_btime.tv_sec <= 0)
        return false;
    UnixSeconds = int64_t(info.stx_btime.tv_sec);
    return true;
}
