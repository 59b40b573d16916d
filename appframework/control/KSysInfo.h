#pragma once

// A snapshot of the machine for the system-information page: taken at construction, taken again
// by Collect, and listed as 21 labelled lines.

#include <string>

class TStringList;

class TKSysInfo {
public:
    TKSysInfo();
    virtual ~TKSysInfo() = default;

    void Collect();
    // Clears Lines and adds one "Label: value" line per field, in field order.
    void GetLines(TStringList& Lines) const;

    std::string RegisteredOrganisation;
    std::string RegisteredOwner;
    std::string CPUType;
    std::string WindowsType;
    std::string WindowsVersion;
    std::string WindowsBuild;
    std::string MemoryAvailable;
    std::string MemoryTotal;
    std::string MemoryUsage;
    std::string DriveC;
    std::string InstallDate;
    std::string WindowsPath;
    std::string TempPath;
    std::string ComputerName;
    std::string UserName;
    std::string SwapSetting;
    std::string SwapSize;
    std::string SwapUsage;
    std::string FreeSystemResources;
    std::string FreeGDIResources;
    std::string FreeUserResources;
};

// "%d %" of the used share: 100 - trunc(Available / Total x 100); "0 %" when Total is 0 (a
// machine without swap).
std::string UsagePercentText(long long Available, long long Total);
