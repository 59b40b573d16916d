#pragma once

// The place-name and road-name files of a data folder ("NZNames.pnc", ".pni", ".pnn",
// "NZRoadNames.pni", ".pnn"), built from values: for the search tests, which write them, and for
// the sample data, which takes their bytes.
//
//     WritePlaceNames(dir + "NZNames.pni", dir + "NZNames.pnn", {{"Wellington", e, n, 1033}});

#include "tests/support/writers/UnreadBytes.h"

#include <cstdint>
#include <string>
#include <vector>

struct PlaceNameRecord {
    std::string Name;
    int32_t Easting = 0;
    int32_t Northing = 0;
    int32_t Category = 0;
};

struct PlaceCategoryRecord {
    int32_t Id = 0;
    std::string Name; // at most 71 bytes
};


struct TPlaceNameFiles {
    std::string Index; // ".pni"
    std::string Names; // ".pnn"
};

std::string PlaceCategoryBytes(const std::vector<PlaceCategoryRecord>& Categories,
                               TUnreadBytes Unread);
// CountDelta is added to the names file's count, so a positive one makes the files shorter than
// their header says.
TPlaceNameFiles PlaceNameBytes(const std::vector<PlaceNameRecord>& Names, TUnreadBytes Unread,
                               int32_t CountDelta = 0);

// Both raise std::runtime_error when a file cannot be written; the unread bytes hold a pattern.
void WritePlaceCategories(const std::string& FileName,
                          const std::vector<PlaceCategoryRecord>& Categories);
void WritePlaceNames(const std::string& IndexFile, const std::string& NamesFile,
                     const std::vector<PlaceNameRecord>& Names, int32_t CountDelta = 0);
