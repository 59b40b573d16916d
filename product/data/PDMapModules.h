#pragma once

// The optional map-data modules: additional topographic data (scrub, 20 m contours, cliff
// edges, shelter belts, fences, height points) and property boundaries (parcels, street
// addresses, road reserves, road centre lines). A module is a set of layers in the user's
// map-data tree plus a compiled file; installing inserts the layers with their display values
// and registers the file, uninstalling removes both again. The application control mixes this
// in and gives it the live objects:
//
//     class TPDAppControl : public TKCAppControl, public TPDMapModules {
//         TKDMORoot* GetMapDataRoot() override { return Manager->GetMapData(); }
//         void RebuildLegend() override { Legend->Rebuild(); }
//         ...GetCompiledFileManager, GetMainMap...
//     };
//     if (!(control->GetInstalledModules() & pmAdditionalData))
//         control->InstallAdditionalData();   // the number of layers and folders added
//
// Folders are addressed by their names below the map-data root, e.g. {"North Island", "Land",
// "Cover"}; a missing folder only leaves out the layers that go into it.

#include "platform/core/Types.h"

#include <cstdint>
#include <string>
#include <vector>

class TKCCompiledFileManager;
class TKDMOLayer;
class TKDMOLayerFolder;
class TKDMORoot;
class TKMOMapper;

// Elements of GetInstalledModules.
inline constexpr uint8_t pmStandardData = 1;
inline constexpr uint8_t pmAdditionalData = 2;
inline constexpr uint8_t pmPropertyData = 4;

inline constexpr const char* AdditionalDataCME = "PDAdditional.cme";
inline constexpr const char* NorthPropertyCME = "PDNIDCDB.cme";
inline constexpr const char* SouthPropertyCME = "PDSIDCDB.cme";

// The display values of one module layer. The start and default show scales are the same
// value; the text colour is the fill colour.
struct TPDModuleLayer {
    std::string Name;
    std::string GroupName;
    std::string Category;
    std::string FileName;
    int32_t LayerID = -1;
    int32_t PropertyFlags = 0;
    double ShowScale = 0.0;
    TColor LineColor = clBlack;
    TColor FillColor = clBlack;
    bool Fill = false;
    int16_t FillStyle = 1;
    uint8_t LineWidth = 1;
    uint8_t LineStyle = 0;
    int16_t TextSize = 8;
    bool QuickDrawSuppressed = false;
    bool BuiltInIDs = false;
};

// The property-boundary layer kinds, each with its row of display values.
enum class TPDDCDBLayerKind { Parcels, RoadReserve, StreetAddresses, RoadCentrelines };

class TPDMapModules {
public:
    virtual ~TPDMapModules() = default;

    // pmStandardData always; pmAdditionalData when a layer or folder has an id in 5200..5399;
    // pmPropertyData for one in 5000..5199.
    uint8_t GetInstalledModules();
    // The Occurrence-th folder of the last name among its siblings; every step must name a
    // layer folder (names without case). Null when any step fails; nothing is created.
    TKDMOLayerFolder* FindLayerFolder(const std::vector<std::string>& Path, int32_t Occurrence);
    // With LayerName, frees that layer of the folder (1, or 0 when it is no layer there);
    // without, frees the folder and answers the number of layers that were below it.
    int32_t RemoveLayer(const std::vector<std::string>& Path, const std::string& LayerName,
                        int32_t Occurrence);
    // A new layer of Folder with the given values, at Position (appended when negative).
    TKDMOLayer* AddDMDLayer(TKDMOLayerFolder* Folder, const TPDModuleLayer& Layer,
                            int32_t Position = -1);
    TKDMOLayer* AddDCDBLayer(TKDMOLayerFolder* Folder, TPDDCDBLayerKind Kind,
                             const std::string& Name, const std::string& Category,
                             const std::string& FileName, int32_t LayerID);

    // Each answers the number of layers and folders added or removed; 0 changes nothing
    // outside the tree.
    int32_t InstallAdditionalData();
    int32_t UninstallAdditionalData();
    int32_t InstallPropertyData();
    int32_t UninstallPropertyData();

protected:
    virtual TKDMORoot* GetMapDataRoot() = 0;
    virtual TKCCompiledFileManager* GetCompiledFileManager() = 0;
    // The main map while it is attached, else none.
    virtual TKMOMapper* GetMainMap() = 0;
    // The legend's categories and panel, after the layer tree changed.
    virtual void RebuildLegend() = 0;

private:
    int32_t InstallAdditionalIsland(const std::string& Island, const std::string& Prefix);
    int32_t InstallPropertyIsland(const std::string& Island, const std::string& Prefix,
                                  int32_t FirstParcel, int32_t FirstAddress,
                                  int32_t LastAddress);
    TKDMOLayerFolder* AddFolder(TKDMOLayerFolder* Parent, const std::string& Name,
                                int32_t Position);
    // The common end of the four operations once something changed.
    void ModulesChanged(const std::vector<std::string>& Files, bool Installed, bool SearchCD);
};
