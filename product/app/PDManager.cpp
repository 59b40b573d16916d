/*
 * Keeps the program's data as a set of item trees and gives callers typed access to them. The
 * constructor makes the trees, and GetRoot, GetRootFlags and GetRootFileName then describe the
 * documents among them to the framework, all three by the same index. New icons, lines and texts
 * take another path: a folder is searched by name under one of the trees, made when missing, and
 * the object is added to it. ActiveRouteToIcons uses those folders too, after converting each
 * waypoint to grid coordinates.
 */
#include "product/app/PDManager.h"

#include "appframework/control/KAppControl.h"
#include "gps/GPSController.h"
#include "gps/GPSUnits.h"
#include "gps/KCGPSInterfaces.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/text/KCTextCase.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "platform/core/StringList.h"
#include "platform/system/SystemQueries.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDSettings.h"
#include "product/data/PDUserInfo.h"
#include "product/data/PDUserMapObjs.h"
#include "product/maps/PDGeoImages.h"
#include "routing/PDRouteClasses.h"
#include "tides/KCAbsPort.h"

#include <array>
#include <cmath>

namespace {

// The order must follow TPDRootIndex, because GetRootFileName uses the root index directly here. A
// name left out would leave a null pointer at the end, which cannot be turned into a std::string.
constexpr std::array<const char*, riCount> RootFiles = {
    "Padrel.dat", "Padrel.ml", "Padrel.fad", "Padrel.umd", "Padrel.gid", "Padrel.gps", "Padrel.rou"};

// A direct child of Parent named Name (without regard to case) that is of class Cls.
TKCItem* ChildNamed(TKC* Parent, const std::string& Name, TKCItemClass Cls)
{
    // A null parent counts as having no children, so callers may pass the result of a failed
    // search straight in.
    if (!Parent)
        return nullptr;
    for (int32_t i = 0; i < Parent->GetCount(); ++i) {
        TKCItem* child = Parent->GetItem(i);
        // Name and class must both match: an item of the right name but another class is passed
        // over, and the first match wins. Derived classes match as well.
        if (child && SameText(child->GetName(), Name) && child->ClassType().InheritsFrom(Cls))
            return child;
    }
    return nullptr;
}

// The cast relies on ChildNamed having checked the class. An existing folder is returned as it is,
// whatever its settings.
template <class T> T* FolderNamed(TKC* Parent, const std::string& Name)
{
    if (auto* found = static_cast<T*>(ChildNamed(Parent, Name, &T::ClassInfo)))
        return found;
    // ChildNamed gives null for a null parent as well as for a missing name; only the second may
    // go on to AddChild.
    if (!Parent)
        return nullptr;
    auto* made = static_cast<T*>(Parent->AddChild(T::ClassInfo.ClassCode()));
    made->SetName(Name);
    return made;
}

// A folder's record holds at most MaxBufCount children, so a save could not keep more: a full
// folder gives way to the next of its name, "Name (2)", "Name (3)" and so on, made when
// missing.
template <class T> T* FolderWithRoom(TKC* Parent, const std::string& Name)
{
    T* folder = FolderNamed<T>(Parent, Name);
    // The number is added to the original name each time. With "Name" and "Name (2)" full, n
    // reaches 3 and "Name (3)" is found or made; a new folder is empty, so the loop ends there.
    for (int32_t n = 2; folder && size_t(folder->GetCount()) >= MaxBufCount; ++n)
        folder = FolderNamed<T>(Parent, Name + " (" + std::to_string(n) + ")");
    return folder;
}

template <class T> void MakeVisible(T* Folder)
{
    Folder->SetShow(true);
    Folder->SetShowSubitems(true);
}

// Without an application control the result is empty and the paths built from it become relative.
// Callers append names directly, so the folder must bring its own closing delimiter.
std::string ProgramFolder()
{
    if (TKAppControl* control = TKAppControl::AccessInstance(0))
        return control->GetProgramFolder();
    return "";
}

// Whatever List held before is lost. Missing sheets are listed in the order of the table, so the
// result is stable between calls.
template <size_t N>
void ListMissing(TPDGeoImages* Images, const std::array<const char*, N>& Sheets, TStringList& List)
{
    List.Clear();
    for (const char* sheet : Sheets)
        if (!Images->FindByFileName(sheet, true))
            List.Add(sheet);
}

} // namespace

TKCAbsManager* AccessPDManager(int32_t Request)
{
    return KAccessInstance<TKCAbsManager, TPDManager>(Request);
}

TPDManager::TPDManager()
{
    // The roots are made without a parent, so the unique_ptr members alone hold them.
    Settings = NewItem<TPDSettings>(nullptr, -1, "Settings");
    MapDataRoot =
        NewItem<TKDMORoot>(nullptr, -1, TKDMORoot::ClassInfo.GetClassDisplayName());
    UserInfo = NewItem<TPDUserInfo>(nullptr, -1, TPDUserInfo::ClassInfo.GetClassDisplayName());
    UserMapObjs =
        NewItem<TPDUserMapObjs>(nullptr, -1, TPDUserMapObjs::ClassInfo.GetClassDisplayName());
    PortsRoot = NewItem<TKCPortsRoot>(nullptr, -1, TKCPortsRoot::ClassInfo.GetClassDisplayName());
    GeoImages = NewItem<TPDGeoImages>(nullptr, -1, TPDGeoImages::ClassInfo.GetClassDisplayName());
    GPSUnits = NewItem<TPDGPSPoints>(nullptr, -1, TPDGPSPoints::ClassInfo.GetClassDisplayName());
    Routes = NewItem<TPDRoutes>(nullptr, -1, TPDRoutes::ClassInfo.GetClassDisplayName());
}

TPDManager::~TPDManager()
{
    // The resets fix the order of destruction: map data first, routes next to last, settings last.
    // Left to the compiler, the members would go in reverse order of declaration, with routes
    // first.
    MapDataRoot.reset();
    UserInfo.reset();
    UserMapObjs.reset();
    PortsRoot.reset();
    GeoImages.reset();
    GPSUnits.reset();
    Routes.reset();
    Settings.reset();
}

// The tide ports have no case here because they have no TPDRootIndex. The manager keeps ownership
// of what it returns.
TKCItem* TPDManager::GetRoot(int32_t Index)
{
    switch (Index) {
    case riSettings:
        return Settings.get();
    case riMapData:
        return MapDataRoot.get();
    case riUserInfo:
        return UserInfo.get();
    case riUserMapObjs:
        return UserMapObjs.get();
    case riGeoImages:
        return GeoImages.get();
    case riGPSUnits:
        return GPSUnits.get();
    case riRoutes:
        return Routes.get();
    default:
        return nullptr;
    }
}

TKRootFlags TPDManager::GetRootFlags(int32_t Index)
{
    return Index >= 0 && Index < riCount ? TKRootFlags(rfRegisterClasses | rfBindDocument) : 0;
}

std::string TPDManager::GetRootFileName(int32_t Index)
{
    // The test for a negative index must come before the cast, since -1 as size_t would be a huge
    // position in the table.
    return Index >= 0 && Index < riCount ? RootFiles[size_t(Index)] : "";
}

TKCItem* TPDManager::GetViewConfigs()
{
    return Settings->GetViewConfigs();
}

TKC* TPDManager::GetIconPoints() const
{
    return UserInfo->GetIconPoints();
}

// ---- geo images

bool TPDManager::HasAllOrthoSheets()
{
    // The braced list needs pointers of one type, so both tables must hold the same number of
    // sheets; a differing count would not compile. The search ends at the first sheet not found.
    for (const auto* sheets : {&NIOrthoPhotoSheets, &SIOrthoPhotoSheets})
        for (const char* sheet : *sheets)
            if (!GeoImages->FindByFileName(sheet, true))
                return false;
    return true;
}

void TPDManager::ListMissingNorthSheets(TStringList& List)
{
    ListMissing(GeoImages.get(), NIOrthoPhotoSheets, List);
}

void TPDManager::ListMissingSouthSheets(TStringList& List)
{
    ListMissing(GeoImages.get(), SIOrthoPhotoSheets, List);
}

// The search accepts any TKGeoImageFolder, while a missing one is made as the derived
// TPDGeoImageFolder. Only a new folder is switched to shown; one the user has hidden stays hidden.
TKGeoImageFolder* TPDManager::GetImageFolder(TKC* Parent, const std::string& Name)
{
    if (auto* found =
            static_cast<TKGeoImageFolder*>(ChildNamed(Parent, Name, &TKGeoImageFolder::ClassInfo)))
        return found;
    if (!Parent)
        return nullptr;
    auto* made =
        static_cast<TPDGeoImageFolder*>(Parent->AddChild(TPDGeoImageFolder::ClassInfo.ClassCode()));
    made->SetName(Name);
    made->SetShow(true);
    return made;
}

void TPDManager::GetOrthoPhotoFolders(TKGeoImageFolder*& North, TKGeoImageFolder*& South)
{
    TKGeoImageFolder* photos = GetImageFolder(GeoImages.get(), "OrthoPhotos");
    North = GetImageFolder(photos, "North Island");
    South = GetImageFolder(photos, "South Island");
}

TPDGeoImage* TPDManager::AddGeoImage(TKC* Folder, const std::string& Name,
                                     const std::string& FileName)
{
    // No search for an existing image is made: two calls with the same file add two children.
    if (!Folder)
        return nullptr;
    auto* image = static_cast<TPDGeoImage*>(Folder->AddChild(TPDGeoImage::ClassInfo.ClassCode()));
    image->SetName(Name);
    image->SetSourceFile(FileName);
    image->SetShow(true);
    image->SetShowAuto(false);
    image->SetGrayScale(true);
    image->SetOptimizeForSpeed(true);
    return image;
}

// ---- paths

void TPDManager::GetGeoImagesPath(std::string& Path)
{
    Path = ProgramFolder() + "GeoImages" + PathDelim;
}

void TPDManager::GetDCDBPath(std::string& Path)
{
    Path = ProgramFolder() + "DCDB" + PathDelim;
}

void TPDManager::GetMapDataFile(std::string& Path)
{
    Path = ProgramFolder() + "Padrel.cme";
}

// ---- new objects

TPDIconPoint* TPDManager::GetNewIconsFolder()
{
    // TPDIconPoint serves both as folder and as icon, so an icon lying directly under the icon
    // points with this name would be taken for the folder.
    return FolderWithRoom<TPDIconPoint>(GetIconPoints(), NewIconsFolderName);
}

TPDUserMapObjsFolder* TPDManager::GetNewLinesFolder()
{
    return FolderWithRoom<TPDUserMapObjsFolder>(UserMapObjs.get(), NewLinesFolderName);
}

TPDUserMapObjsFolder* TPDManager::GetNewTextFolder()
{
    return FolderWithRoom<TPDUserMapObjsFolder>(UserMapObjs.get(), NewTextFolderName);
}

TPDIconPoint* TPDManager::AddIcon(const TKMapPoint& Point, int32_t Size, uint16_t IconNumber)
{
    TPDIconPoint* folder = GetNewIconsFolder();
    // The folder may be an old one that was hidden, so it is switched on again for each new icon.
    MakeVisible(folder);
    auto* icon = static_cast<TPDIconPoint*>(folder->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
    SetIconGeometry(icon, Point, Size, IconNumber);
    return icon;
}

TPDPolyMapObj* TPDManager::AddLine(uint8_t Kind)
{
    TPDUserMapObjsFolder* folder = GetNewLinesFolder();
    MakeVisible(folder);
    auto* line =
        static_cast<TPDPolyMapObj*>(folder->AddChild(TPDPolyMapObj::ClassInfo.ClassCode()));
    // Fill settings are given to lines as well as to shapes.
    line->SetFill(true);
    line->SetFillStyle(bsSolid);
    if (line->GetMOType() != Kind)
        line->SetMOType(Kind, true, 200);
    return line;
}

TPDPolyMapText* TPDManager::AddText(const TKMapPoint& Point, int32_t Height)
{
    TPDUserMapObjsFolder* folder = GetNewTextFolder();
    MakeVisible(folder);
    auto* text =
        static_cast<TPDPolyMapText*>(folder->AddChild(TPDPolyMapText::ClassInfo.ClassCode()));
    // The text is returned with its height and one point; the wording is left to the caller.
    text->SetTextHeight(Height);
    text->AddPoint(Point);
    return text;
}

void TPDManager::ActiveRouteToIcons(const std::string& RouteName, IWaypointList* Waypoints,
                                    int32_t IconNumber)
{
    TPDIconPoint* folder = GetNewIconsFolder();
    // Renaming comes before the check for null, so even a route without a list takes the folder's
    // name. Icons already in the folder stay in it, and the next search for the new-icons folder
    // makes a fresh one.
    folder->SetName(RouteName);
    if (!Waypoints)
        return;
    // Without a controller or a map the value stays 0, which is handled as NZGD2000 below.
    int32_t grid = 0;
    if (TKCGPSController* gps = TKCGPSController::AccessInstance(0))
        if (IGPSMapView* map = gps->GetMapper())
            grid = map->GetGridType();
    for (int32_t i = 0; i < Waypoints->GetCount(); ++i) {
        double lat = Waypoints->GetLatitude(i), lon = Waypoints->GetLongitude(i);
        if (lat == 0 || lon == 0)
            continue;
        // The conversions take south latitudes as positive numbers, so a waypoint at -41.3 goes on
        // as 41.3.
        lat = std::fabs(lat);
        lon = std::fabs(lon);
        // A waypoint the shift or the projection cannot place is left out, as one at 0 is.
        if (grid != 1) {
            double lat49 = 0, lon49 = 0, height = 0;
            if (!NZGD2000ToNZGD49(lat49, lon49, height, lat, lon, 0))
                continue;
            lat = lat49;
            lon = lon49;
        }
        double e = 0, n = 0;
        if (!LatLongToNZMG(e, n, lat, lon))
            continue;
        // The folder can fill up in the middle of a route, so the room is checked before each
        // icon. The search by name runs only when the folder is full, and leads on to "RouteName
        // (2)".
        if (size_t(folder->GetCount()) >= MaxBufCount)
            folder = FolderWithRoom<TPDIconPoint>(GetIconPoints(), RouteName);
        auto* icon =
            static_cast<TPDIconPoint*>(folder->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
        // Map units are tenths of a metre: an easting of 2667000.26 m becomes 26670003, and the
        // size of 1000 is 100 m. The cast keeps only the low 16 bits of IconNumber.
        SetIconGeometry(icon, {MapUnit(std::lround(e * 10)), MapUnit(std::lround(n * 10))}, 1000,
                        uint16_t(IconNumber));
        std::string name;
        Waypoints->GetName(i, name);
        icon->SetName(name);
    }
}
