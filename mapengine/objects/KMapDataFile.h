#pragma once

// Map-object data files (".KMD"): the used bytes of one shape record, nothing before or after,
// so the geometry of any map object can be exported and imported into another.
//
//     std::string error;
//     mo->LoadMapDataFile("/home/me/lake.KMD", true, error); // the object stays as it was
//     if (!error.empty())                                      // unless the record is sound
//         ShowError("Import error: " + error);
//
// The operations themselves are members of TKMO (LoadMapDataFile, ImportMapData,
// ExportMapData); this header holds their limits, texts and the tool handlers.

#include "itemframework/items/KCTypes.h"

#include <cstdint>
#include <string>

// Files of this size or more are not read.
constexpr uint64_t MapDataFileLimit = 25000000;

// "Map Object Data Files" and the filter, title parts and messages of the two tools.
std::string MapDataFilesText();
std::string NoMapDataToExportText();

// Empty when Size bytes read from FileName are a map-object data file a map object takes, else
// why not (the text names the file).
std::string MapDataFileError(const uint8_t* Data, size_t Size, const std::string& FileName);

// Tool handlers of map objects: the first map object of Items.
void ImportMapDataTool(void* Sender, const TKCItemList& Items);
void ExportMapDataTool(void* Sender, const TKCItemList& Items);
