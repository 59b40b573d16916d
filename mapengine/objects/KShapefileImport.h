#pragma once

// ESRI shapefile import: every attribute line of the ".dbf" becomes one adjustable map object
// of a list, named by the line, with the geometry of the shape of the same number.
//
//     std::string shp, shx, dbf, error;
//     if (SelectShapefiles(shp, shx, dbf, "", true))
//         list->ImportShapefiles(shp, shx, error, dbf); // TKAdjustableMOList, KAdjustableMO.h
//
// The ".shp" and ".shx" come from outside and are trusted in nothing: every index entry, count,
// part start and coordinate is checked against the bytes read before a byte is used. Polylines
// (type 3) become one polyline part (kind 2) through all their points; polygons (type 5) one
// multipart polygon (kind 7). Coordinates are NZMG metres, each Round(value x 10) map units.

#include "itemframework/items/KCTypes.h"
#include "mapengine/geometry/KMapTypes.h"
#include "mapengine/geometry/KShapeRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TStringList;

// A ".shp" or ".shx" of this size or more is not read.
constexpr uint64_t ShapefileLimit = 10000000;
// At most this many attribute lines, so objects, are imported.
constexpr int32_t ShapefileMaxObjects = 5000;

// The ".shp" and ".shx" as read, with their sizes.
struct TKShapefile {
    const uint8_t* Shp = nullptr;
    size_t ShpSize = 0;
    const uint8_t* Shx = nullptr;
    size_t ShxSize = 0;
};

int32_t ReadBigEndianInt32(const uint8_t* Address);
// File code 9994, the stored length twice the size, more than 100 bytes; false without a buffer.
bool IsShapefileHeader(const uint8_t* Buffer, size_t Size);
// Of the file's shape type: 3 gives kind 2, 5 kind 7, any other 0.
uint8_t ShapefileKindToPartKind(const uint8_t* ShpBuffer);
// Entries of the ".shx".
int32_t ShapefileEntryCount(const TKShapefile& File);
// Record Index (from 0) in the ".shp" with its byte length (8 + content); nil when the entry or
// the record does not lie inside the files.
const uint8_t* ShapefileRecord(const TKShapefile& File, int32_t Index, int32_t& Length);
// The point at Address (two 64-bit floats, metres) in map units.
TKMapPoint ShapefilePointToMap(const uint8_t* Address);

enum class TKShapefileRecordState { Bad, Null, Shape };
// Whether record Index is sound for Kind: inside the files, of the file's type, counts that fit
// its content, part starts rising from 0 below the point count and coordinates that convert.
// A null shape, or one without points, holds no geometry.
TKShapefileRecordState CheckShapefileRecord(const TKShapefile& File, int32_t Index, uint8_t Kind);
// The bytes the converted part's data takes: kind 2 points x 8, kind 7 (parts + points) x 8,
// otherwise (or for a record that is not sound) 0.
int64_t ShapefileRecordDataSize(const TKShapefile& File, int32_t Index, uint8_t Kind);
// Writes the part header and its data at Data (DataBase being the start of the data area, for
// the part's offset). False, writing nothing, for another kind or a record that is not sound.
bool ShapefileRecordToPart(const TKShapefile& File, int32_t Index, uint8_t* Data,
                           const uint8_t* DataBase, TKShapePart* PartHeader, uint8_t Kind);

// The one-part shape record of record Index, as the import gives it to its object (Record
// empty for a null shape).
TKShapefileRecordState BuildShapefileRecord(const TKShapefile& File, int32_t Index, uint8_t Kind,
                                            std::vector<uint8_t>& Record);

// Lines of records Start.. of the attribute table, at most Max, each field's value in double
// quotes, joined by commas. False for a missing table or a Start at or past its last record.
bool ReadDbfRecords(const std::string& DbfFile, TStringList& Lines, int32_t Start, int32_t Max);

// The three files of one shapefile, chosen together in one dialog (FileDialogs()). False when
// cancelled or when the three are not there with one name; then, when Warn, a message.
bool SelectShapefiles(std::string& Shp, std::string& Shx, std::string& Dbf,
                      const std::string& Folder, bool Warn);

// Tool handler of TKAdjustableMOList: the first list of Items.
void ImportESRIShapefileTool(void* Sender, const TKCItemList& Items);
