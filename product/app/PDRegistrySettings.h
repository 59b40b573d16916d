#pragma once

// The product's own values under the Defaults key: the compiled map-data files and their search
// folders, the kept remote-file names, the main map's display, keyboard browsing, click and
// hover information, the selection's look and the display units. The application control reads
// them at start-up and writes them at close:
//
//     class TPDAppControl : public TKCAppControl, public TPDRegistrySettings {
//         void LoadSettings(TRegistry& Registry) override { ReadRegistrySettings(Registry); }
//         void SaveSettings(TRegistry& Registry) override { WriteRegistrySettings(Registry); }
//         std::string GetProgramFolder() override { return TKAppControl::GetProgramFolder(); }
//         ...the other operations below...
//     };
//
// The plain members are the control's own values; the operations reach the live objects the
// values go to. Every value is applied to its target the moment it is read, and written back
// from its target, so a setter that clamps a value (the keyboard pan speed, the hover interval)
// decides what the next start reads.

#include "mapengine/geometry/KMapTypes.h"

#include <cstdint>
#include <string>

class TKCCompiledFileManager;
class TKMOMapper;
class TMOSelObjContainers;
class TRegistry;
class TStringList;

// The value names, as stored.
inline constexpr const char* AvailableCMEsValue = "Available CMEs";
inline constexpr const char* CMESearchDirsValue = "CME SearhDirs";
// The compiled map-data file every start looks for, also on removable drives.
inline constexpr const char* DefaultCMEName = "Padrel.cme";

class TPDRegistrySettings {
public:
    virtual ~TPDRegistrySettings() = default;

    // Reads every value in the stored order from Registry, opened at the Defaults key. A value
    // that is absent or unreadable gives its default; nothing is reported. The map's values are
    // skipped while no main map is attached.
    void ReadRegistrySettings(TRegistry& Registry);
    // Writes the values in the same order. Raises ERegistryException when a value cannot be
    // stored (the values before it are kept).
    void WriteRegistrySettings(TRegistry& Registry);

    // Kept for the registry only.
    bool UseRemoteCME = false;
    std::string RemoteCMEName;
    bool UseRemoteUMD = false;
    std::string RemoteUMDName;
    bool UseRemoteFAD = false;
    std::string RemoteFADName;
    // 1 simple browsing, anything else the default browsing.
    uint8_t NavigatorType = 0;
    bool ShowMapInfoOnClick = true;
    bool ShowIconInfoOnClick = true;
    // The first view of the next start, when set.
    bool RestoreStartView = false;
    TKMapRect StartView = EmptyMapRect;

protected:
    // The main map while it is attached, else none.
    virtual TKMOMapper* GetMainMap() = 0;
    virtual TMOSelObjContainers* GetSelection() = 0;
    virtual TKCCompiledFileManager* GetCompiledFileManager() = 0;
    // With its trailing delimiter.
    virtual std::string GetProgramFolder() = 0;

    virtual bool GetKeyboardEnabled() = 0;
    virtual void SetKeyboardEnabled(bool On) = 0;
    // The setter clamps to 1..9.
    virtual int32_t GetKeyboardPanSpeed() = 0;
    virtual void SetKeyboardPanSpeed(int32_t Speed) = 0;
    virtual int32_t GetKeyboardZoomSpeed() = 0;
    virtual void SetKeyboardZoomSpeed(int32_t Speed) = 0;
    // Pixels between the points of continuous drawing.
    virtual int32_t GetAddPointSpacing() = 0;
    virtual void SetAddPointSpacing(int32_t Pixels) = 0;
    // The hover controller's switch and timer interval (the setter clamps to 500..5000 ms).
    virtual bool GetHoverActive() = 0;
    virtual void SetHoverActive(bool On) = 0;
    virtual int32_t GetHoverInterval() = 0;
    virtual void SetHoverInterval(int32_t Milliseconds) = 0;

private:
    void ReadCompiledFiles(TRegistry& Registry);
    void WriteCompiledFiles(TRegistry& Registry);
    void ReadMapValues(TRegistry& Registry, TKMOMapper& Map);
    void WriteMapValues(TRegistry& Registry, const TKMOMapper& Map);
    void ReadStartView(TRegistry& Registry);
    void WriteStartView(TRegistry& Registry);
};

// Registry lists: each entry in double quotes (a quote inside doubled), separated by commas.
std::string JoinRegistryList(const TStringList& Entries);
// The entries of a stored list, blank ones left out.
void SplitRegistryList(const std::string& Text, TStringList& Entries);
