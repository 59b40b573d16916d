#pragma once

// The product's data roots and their files. The application control names this class as its
// data manager; the framework makes it once, registers the roots' classes, binds the seven
// documents to their files in the data folder, loads them at start-up and saves the changed
// ones at close. The tide ports are a root too, but no document: the General Tools window fills
// them from the tides file.
//
//     auto* manager = static_cast<TPDManager*>(TKCAbsManager::Instance());
//     TPDUserMapObjs* shapes = manager->GetUserMapObjs();
//     TPDPolyMapObj* line = manager->AddLine(2);      // in "New User Defined Lines"
//     TPDIconPoint* icon = manager->AddIcon({26000000, 60000000}, 1000, 3);
//
// Folders for new objects are looked up by name every time, so a user who renames one gets a
// fresh folder for the next object.

#include "appframework/control/KCAbsManager.h"
#include "mapengine/geometry/KMapTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class IWaypointList;
class TKC;
class TKCPortsRoot;
class TKDMORoot;
class TKGeoImageFolder;
class TPDGeoImage;
class TPDGeoImageFolder;
class TPDGeoImages;
class TPDGPSPoints;
class TPDIconPoint;
class TPDPolyMapObj;
class TPDPolyMapText;
class TPDRoutes;
class TPDSettings;
class TPDUserInfo;
class TPDUserMapObjs;
class TPDUserMapObjsFolder;
class TStringList;

// Indexes of the documents among the roots.
enum TPDRootIndex : int32_t {
    riSettings,
    riMapData,
    riUserInfo,
    riUserMapObjs,
    riGeoImages,
    riGPSUnits,
    riRoutes,
    riCount
};

inline constexpr const char* NewIconsFolderName = "New User Defined Icons";
inline constexpr const char* NewLinesFolderName = "New User Defined Lines";
inline constexpr const char* NewTextFolderName = "New User Defined Text";

class TPDManager : public TKCAbsManager {
public:
    // The roots, in this order: settings, map data, user info, user map objects, tide ports,
    // geo images, GPS units, routes.
    TPDManager();
    ~TPDManager() override;

    // 0 to 6 (TPDRootIndex); null for any other index.
    TKCItem* GetRoot(int32_t Index) override;
    int32_t GetRootCount() override { return riCount; }
    // Every document registers its classes and is bound to its file.
    TKRootFlags GetRootFlags(int32_t Index) override;
    // "Padrel.dat" to "Padrel.rou"; empty for any other index.
    std::string GetRootFileName(int32_t Index) override;
    TKCItem* GetViewConfigs() override;

    TPDSettings* GetSettings() const { return Settings.get(); }
    TKDMORoot* GetMapData() const { return MapDataRoot.get(); }
    TPDUserInfo* GetUserInfo() const { return UserInfo.get(); }
    TPDUserMapObjs* GetUserMapObjs() const { return UserMapObjs.get(); }
    TKCPortsRoot* GetPortsRoot() const { return PortsRoot.get(); }
    TPDGeoImages* GetGeoImages() const { return GeoImages.get(); }
    TPDGPSPoints* GetGPSUnits() const { return GPSUnits.get(); }
    TPDRoutes* GetRoutes() const { return Routes.get(); }
    // The "Icon Points" folder of the user info (the map's icon layer).
    TKC* GetIconPoints() const;

    // Ortho-photo sheets, matched by file name without folder and extension, ignoring case.
    bool HasAllOrthoSheets();
    void ListMissingNorthSheets(TStringList& List);
    void ListMissingSouthSheets(TStringList& List);
    // The geo-image folder Name of Parent, made (shown) when Parent has none of that name.
    TKGeoImageFolder* GetImageFolder(TKC* Parent, const std::string& Name);
    // "OrthoPhotos" of the geo images and its "North Island" and "South Island", each made
    // once.
    void GetOrthoPhotoFolders(TKGeoImageFolder*& North, TKGeoImageFolder*& South);
    // Shown, not shown automatically, grey, optimised for speed.
    TPDGeoImage* AddGeoImage(TKC* Folder, const std::string& Name, const std::string& FileName);

    // The program folder followed by "GeoImages", "DCDB" (each with the delimiter) or
    // "Padrel.cme".
    static void GetGeoImagesPath(std::string& Path);
    static void GetDCDBPath(std::string& Path);
    static void GetMapDataFile(std::string& Path);

    TPDIconPoint* GetNewIconsFolder();
    TPDUserMapObjsFolder* GetNewLinesFolder();
    TPDUserMapObjsFolder* GetNewTextFolder();
    // A new icon of picture IconNumber, a square of Size map units at Point, in the new-icons
    // folder, which is made visible.
    TPDIconPoint* AddIcon(const TKMapPoint& Point, int32_t Size, uint16_t IconNumber);
    // Kind 2 a line, kind 1 a shape (filled solid), in the new-lines folder.
    TPDPolyMapObj* AddLine(uint8_t Kind);
    // A text Height map units high at Point, in the new-text folder.
    TPDPolyMapText* AddText(const TKMapPoint& Point, int32_t Height);
    // A route a GPS receiver sent: the new-icons folder takes RouteName and one icon per
    // waypoint (those at latitude or longitude 0, or outside the datum shift or the projection,
    // left out), projected by the grid of the map
    // the GPS controller draws on (1 NZGD49; otherwise NZGD2000, shifted to NZGD49 first).
    void ActiveRouteToIcons(const std::string& RouteName, IWaypointList* Waypoints,
                            int32_t IconNumber);

private:
    std::unique_ptr<TPDSettings> Settings;
    std::unique_ptr<TKDMORoot> MapDataRoot;
    std::unique_ptr<TPDUserInfo> UserInfo;
    std::unique_ptr<TPDUserMapObjs> UserMapObjs;
    std::unique_ptr<TKCPortsRoot> PortsRoot;
    std::unique_ptr<TPDGeoImages> GeoImages;
    std::unique_ptr<TPDGPSPoints> GPSUnits;
    std::unique_ptr<TPDRoutes> Routes;
};

// The class hook of the application control.
TKCAbsManager* AccessPDManager(int32_t Request);
