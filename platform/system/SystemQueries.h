#pragma once

// Questions the program asks of the running system: the mounted drives and their kinds, disk
// space, the temporary folder, a rename that never replaces, and the facts shown on the system
// information page (machine, user, memory, swap). Plain POSIX; no Qt.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The path delimiter of file names on this system.
#ifdef _WIN32
constexpr char PathDelim = '\\';
#else
constexpr char PathDelim = '/';
#endif

struct TMountEntry {
    std::string Device;
    std::string MountPoint;
    std::string FileSystem;
};

// Lines of the mount table: "device mount-point type options dump pass", with blanks, tabs,
// newlines and backslashes in the first two fields written as octal escapes (\040).
// /dev/sr0 /media/cdrom0 iso9660 ro,nosuid,nodev,relatime 0 0
// Lines with fewer than three fields are skipped.
std::vector<TMountEntry> ParseMountTable(std::string_view Text);
// Where the mount table is read from (/proc/self/mounts); tests point it at a file of their own.
void SetMountTableFile(const std::string& FileName);
std::vector<TMountEntry> ReadMountTable();

// The kinds of drive, numbered as the platform's drive types.
enum TDriveKind : uint8_t {
    dkUnknown = 0,
    dkNoRootDir = 1,
    dkRemovable = 2,
    dkFixed = 3,
    dkRemote = 4,
    dkCDROM = 5,
    dkRamDisk = 6
};

struct TDriveInfo {
    std::string Root; // the mount point, with a trailing delimiter
    TDriveKind Kind = dkUnknown;
};

// The kind of a mounted file system: CD and DVD file systems and optical devices are CD-ROM
// drives, devices the kernel marks removable are removable drives, network file systems remote,
// memory file systems RAM disks, other block devices fixed; kernel pseudo file systems unknown.
TDriveKind ClassifyMount(const TMountEntry& Entry);
// The mounted drives in mount-table order, without kernel pseudo file systems.
std::vector<TDriveInfo> ListDrives();

// Sizes in bytes of the file system that holds Path (or the nearest folder above it that
// exists); false when the system cannot tell.
bool GetDiskSpace(const std::string& Path, int64_t& Total, int64_t& Free);
// The system drive: the root folder.
std::string SystemDriveRoot();

// The temporary folder ($TMPDIR, else /tmp), without a trailing delimiter.
std::string GetTempFolder();

// Renames From to To unless To exists; false (and nothing changed) when To exists or the rename
// fails.
bool RenameFileNoReplace(const std::string& From, const std::string& To);

// Memory and swap in bytes from /proc/meminfo ("MemTotal:  16318412 kB"); Valid is false when
// the totals are missing.
struct TMemoryStatus {
    bool Valid = false;
    int64_t TotalPhys = 0;
    int64_t AvailPhys = 0;
    int64_t TotalSwap = 0;
    int64_t AvailSwap = 0;
};
TMemoryStatus ParseMemInfo(std::string_view Text);
TMemoryStatus GetMemoryStatus();

struct TOSVersion {
    std::string Name; // the distribution's name, else the kernel's
    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Build = 0;
};
// The release fields of the kernel, "6.1.0-18-amd64" -> 6, 1, 0.
void ParseKernelRelease(std::string_view Release, int32_t& Major, int32_t& Minor, int32_t& Build);
// PRETTY_NAME of an os-release file, unquoted; empty when absent.
std::string ParseOSReleaseName(std::string_view Text);
TOSVersion GetOSVersion();

// The processor's model name ("model name" of /proc/cpuinfo), else the machine type.
std::string GetProcessorName();
std::string GetComputerName();
std::string GetUserName();
// The full name of the current user (the first field of the account's comment); empty when
// none is recorded.
std::string GetUserFullName();
// The folder that holds the operating system's programs.
std::string GetSystemFolder();
// When the system was installed, as Unix seconds: the creation time of the root folder; false
// when the file system does not record it.
bool GetInstallTime(int64_t& UnixSeconds);
