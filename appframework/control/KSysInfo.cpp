/*
 * Collect asks the system for its data and keeps the answers as display text in string fields; the
 * constructor calls it, so a new object is filled at once. GetLines asks nothing again but lists
 * the stored texts under fixed labels. System text passes through Text for its encoding, memory
 * sizes through KBText and the shares in use through UsagePercentText. An answer that cannot be
 * had becomes "unknown", "Unknown" or an empty string, so the number of lines stays the same.
 */
#include "appframework/control/KSysInfo.h"

#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"
#include "platform/system/SystemQueries.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace {

// The system's answers are outside text: what is not UTF-8 is read as Windows-1252.
std::string Text(std::string S)
{
    MakeUtf8(S);
    return S;
}

std::string KBText(long long Bytes)
{
    return std::to_string(Bytes / 1024) + " KB";
}

// The local date and time of a Unix time, in the platform's date-time text.
std::string LocalDateTimeText(int64_t UnixSeconds)
{
    const time_t t = time_t(UnixSeconds);
    struct tm local;
    if (!localtime_r(&t, &local))
        return "Unknown";
    TDateTime date, time;
    // struct tm counts years from 1900 and months from 0, so 125 and 0 mean January 2025. A leap
    // second, reported as 60, is shown as 59.
    if (!TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date) ||
        !TryEncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), 0, time))
        return "Unknown";
    return DateTimeToStr(date + time);
}

} // namespace

std::string UsagePercentText(long long Available, long long Total)
{
    if (Total <= 0)
        return "0 %";
    // The available share is cut to a whole number before the subtraction, so the used share
    // rounds up: 1 available of 3 gives 100 - 33 = 67.
    const long long used = 100 - static_cast<long long>(double(Available) / double(Total) * 100.0);
    return std::to_string(used) + " %";
}

TKSysInfo::TKSysInfo()
{
    Collect();
}

void TKSysInfo::Collect()
{
    // No registered organisation exists outside the platform's registry; the owner is the
    // account's full name.
    RegisteredOrganisation = "unknown";
    RegisteredOwner = Text(GetUserFullName());
    if (RegisteredOwner.empty())
        RegisteredOwner = "unknown";

    int64_t installed = 0;
    InstallDate = GetInstallTime(installed) ? LocalDateTimeText(installed) : "Unknown";

    CPUType = Text(GetProcessorName());
    const TOSVersion os = GetOSVersion();
    WindowsType = Text(os.Name);
    WindowsVersion = std::to_string(os.Major) + "." + std::to_string(os.Minor);
    // Only the low 16 bits of the build number are kept: 65541 would show as 5.
    WindowsBuild = std::to_string(os.Build & 0xFFFF);

    const TMemoryStatus memory = GetMemoryStatus();
    if (memory.Valid) {
        MemoryTotal = KBText(memory.TotalPhys);
        MemoryAvailable = KBText(memory.AvailPhys);
        MemoryUsage = UsagePercentText(memory.AvailPhys, memory.TotalPhys);
        SwapSetting = KBText(memory.TotalSwap);
        // The swap in use, not the swap there is; the total goes to SwapSetting.
        SwapSize = KBText(memory.TotalSwap - memory.AvailSwap);
        SwapUsage = UsagePercentText(memory.AvailSwap, memory.TotalSwap);
    } else {
        // Emptied, so a repeated Collect leaves no figures from an earlier snapshot.
        MemoryTotal = MemoryAvailable = MemoryUsage = "";
        SwapSetting = SwapSize = SwapUsage = "";
    }

    int64_t total = 0, free = 0;
    DriveC = GetDiskSpace(SystemDriveRoot(), total, free) ? std::to_string(total / 1048576) + " MB"
                                                          : std::string();

    WindowsPath = Text(GetSystemFolder());
    TempPath = Text(GetTempFolder());
    ComputerName = Text(GetComputerName());
    UserName = Text(GetUserName());

    // No query fills these three, so after Collect their lines show a label with no value.
    FreeSystemResources.clear();
    FreeGDIResources.clear();
    FreeUserResources.clear();
}

void TKSysInfo::GetLines(TStringList& Lines) const
{
    const std::pair<const char*, const std::string*> fields[] = {
        {"Registered Organisation: ", &RegisteredOrganisation},
        {"Registered Owner: ", &RegisteredOwner},
        {"CPU Type: ", &CPUType},
        {"Windows Type: ", &WindowsType},
        {"Windows Version: ", &WindowsVersion},
        {"Windows Build: ", &WindowsBuild},
        {"Memory Available: ", &MemoryAvailable},
        {"Memory Total: ", &MemoryTotal},
        {"Memory Usage: ", &MemoryUsage},
        {"Drive C: ", &DriveC},
        {"Windows Installation Date: ", &InstallDate},
        {"Windows Path: ", &WindowsPath},
        {"Windows Temporary Path: ", &TempPath},
        {"Network Computer Name: ", &ComputerName},
        {"Network User Name: ", &UserName},
        {"Swap File Setting: ", &SwapSetting},
        {"Swap File Size: ", &SwapSize},
        {"Swap File Usage: ", &SwapUsage},
        {"Free System Resources: ", &FreeSystemResources},
        {"Free GDI Resources: ", &FreeGDIResources},
        {"Free User Resources: ", &FreeUserResources},
    };
    Lines.BeginUpdate();
    Lines.Clear();
    for (const auto& [label, value] : fields)
        Lines.Add(label + *value);
    Lines.EndUpdate();
}
