#pragma once

// The "Find" engine: place names and road names from the shipped name files, and the user's
// icons and map objects by name or description. It keeps the current results, can refine them
// and can name the nearest town or suburb of each hit.
//
//   "NZNames.pnc"   76-byte records: category id (i32), name length (u8, 0..71), 71 name bytes
//   "NZNames.pni", "NZRoadNames.pni"
//                   24-byte records, one per name: 4 bytes not read, name length (u16, counting
//                   the terminating zero), 2 not read, northing (i32), easting (i32),
//                   category id (i32, places only), 4 not read
//   "NZNames.pnn", "NZRoadNames.pnn"
//                   4 bytes not read, name count (u32), 4 not read, then the names back to
//                   back, each as long as its index record says
//
// All integers are little-endian. The name files are read one record at a time, never whole.
//
//   TPDSearchControler s;
//   s.SetDataFolder("/maps/");
//   s.LoadCategories();
//   s.Run("wel", ssAllCategories, true, view, false, false, true, false, 50, mmFirstPart);

#include "mapengine/geometry/KMapTypes.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <string>
#include <vector>

class TKCItem;
class QTreeWidget;
class QTreeWidgetItem;

enum TPDSearchScope : int32_t {
    ssAllCategories = 0,
    ssSelectedCategories = 1,
    ssRoadNames = 2,
    ssCurrentResults = 3,
    ssUserIcons = 4,
    ssUserMapObjects = 5,
};

enum TPDMatchMode : int32_t {
    mmExact = 0,
    mmAllWords = 1,
    mmAnyWord = 2,
    mmFirstPart = 3,
};

// The town categories that name the nearest place of a hit.
constexpr int32_t CategoryMetropolis = 1033;
constexpr int32_t CategoryTown = 1060;
constexpr int32_t CategoryPopulatedPlace = 1044;
constexpr int32_t CategorySuburb = 1058;

constexpr size_t PlaceCategoryRecordSize = 76;
constexpr size_t PlaceCategoryNameSize = 71;
constexpr size_t PlaceIndexRecordSize = 24;
constexpr size_t PlaceNamesHeaderSize = 12;
// Descriptions are matched on their first this many characters.
constexpr size_t SearchTextBufferSize = 8192;
// The nearest town of a hit while the town names cannot be read.
constexpr const char* NearestUnknown = "Unknown";

// The choice lists of the search form, replacing the contents of Strings.
void ListSearchScopes(TStringList& Strings);
void ListMatchModes(TStringList& Strings);
void ListResultActions(TStringList& Strings);

// The category id kept as an entry's object.
inline void* CategoryIdObject(int32_t Id)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(Id));
}
inline int32_t CategoryIdOf(const TStringList& List, int Index)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(List.Objects(Index)));
}

class TPDSearchControler {
public:
    TPDSearchControler() = default;
    TPDSearchControler(const TPDSearchControler&) = delete;
    TPDSearchControler& operator=(const TPDSearchControler&) = delete;

    // Folder is used as given: it ends with a path separator.
    void SetDataFolder(const std::string& Folder);
    // A missing or damaged category file leaves the list empty.
    void LoadCategories();
    void GetCategoryName(int32_t Id, std::string& Name) const;

    // Loads the nearest-place cache first when ShowNearest asks for it and it is not there.
    // When the place files are damaged the search runs all the same, the nearest towns read
    // NearestUnknown, and the damage is raised (TKCException) once, after the search.
    void Run(const std::string& Text, int32_t Scope, bool ShowProgress, const TKMapRect& ViewRect,
             bool InViewOnly, bool CaseSensitive, bool ShowNearest, bool Append,
             int32_t MaxResults, int32_t MatchMode);
    // A damaged names or index file raises TKCException naming it, once the records before the
    // damage are searched; the files are closed and the results found so far stay. Each pair of
    // files is checked whole once (and again when a file changes), so that the message names
    // the damaged file, not the sound one whose read runs out.
    void Search(const std::string& Text, int32_t Scope, bool ShowProgress,
                const TKMapRect& ViewRect, bool InViewOnly, bool CaseSensitive, bool ShowNearest,
                bool Append, int32_t MaxResults, int32_t MatchMode);

    void LoadNearestPlaces(bool ShowProgress);
    // Empty when the cache is empty; the first of equally near places wins.
    void FindNearestPlace(const TKMapPoint& Point, std::string& Name) const;

    // One row per result: the name, then category, nearest place and position. Nothing for nil.
    void FillResultList(QTreeWidget* Items) const;
    // The position text of a row, empty unless it has more than two sub-items.
    static void GetResultPosition(const QTreeWidgetItem* Item, std::string& Text);

    TStringList Categories;
    TStringList SelectedCategories;
    TKCItem* IconRoot = nullptr;
    TKCItem* UserObjectRoot = nullptr;

    TStringList ResultNames;
    TStringList ResultDetails;
    TStringList ResultPositions;

    TStringList NearNames;
    std::vector<int32_t> NearNorthings;
    std::vector<int32_t> NearEastings;
    bool Preloading = false;
    bool NearLoaded = false;
    // The cache could not be loaded: the nearest towns are unknown for the controller's life.
    bool NearFailed = false;

    std::string CategoryFileName;
    std::string PlaceIndexFileName;
    std::string PlaceNamesFileName;
    std::string RoadIndexFileName;
    std::string RoadNamesFileName;

private:
    struct TSearchRun;
    // What the check of a pair of name files found: the records both hold soundly and, when
    // that is fewer than the names file announces, the message naming the damaged file.
    struct TNameFilesCheck {
        std::string Key; // the files' names, sizes and times when checked
        uint32_t Sound = 0;
        std::string Damage;
    };
    const TNameFilesCheck& CheckNameFiles(const std::string& IndexFile,
                                          const std::string& NamesFile, bool Places);
    TNameFilesCheck PlaceFilesCheck;
    TNameFilesCheck RoadFilesCheck;
    bool MatchText(const TSearchRun& R, std::string_view Name) const;
    void SearchNameFiles(const TSearchRun& R, const std::string& IndexFile,
                         const std::string& NamesFile, bool Places);
    void RefineResults(const TSearchRun& R);
    void SearchUserItems(const TSearchRun& R, TKCItem* Root, const std::string& Category);
    void AddResult(const TSearchRun& R, const std::string& Name, const std::string& Category,
                   const TKMapPoint& Point);
    void ReportProgress(const TSearchRun& R, double Fraction);
};
