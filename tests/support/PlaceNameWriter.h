#pragma once

// Writes the place-name and road-name files of a data folder ("NZNames.pnc", ".pni", ".pnn",
// "NZRoadNames.pni", ".pnn") for the search tests.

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

void WritePlaceCategories(const std::string& FileName,
                          const std::vector<PlaceCategoryRecord>& Categories);
// The index and names files of one set; CountDelta is added to the names file's count, so a
// positive one makes the files shorter than their header says.
void WritePlaceNames(const std::string& IndexFile, const std::string& NamesFile,
                     const std::vector<PlaceNameRecord>& Names, int32_t CountDelta = 0);
