#pragma once

// Writes real ESRI shapefiles (".shp", ".shx", ".dbf") through shapelib's own writer, so the
// import is tested against files made by independent code.
//
//     WriteShapefile(dir.File("roads"), 3, {{{0}, {{2510000.0, 5990000.0}, {2510010.0,
//     5990000.0}}}}); WriteDbf(dir.File("roads.dbf"), {{"NAME", 'C', 20}}, {{"Main Road"}});

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TShapefileShape {
    std::vector<int32_t> PartStarts;
    std::vector<std::pair<double, double>> Points; // X, Y in metres
    bool Null = false;                             // a null shape (type 0)
};

// Base + ".shp" and Base + ".shx" of shape type Type (3 PolyLine, 5 Polygon, ...).
void WriteShapefile(const std::string& Base, int32_t Type,
                    const std::vector<TShapefileShape>& Shapes);

struct TDbfFieldDef {
    std::string Name;
    char Type = 'C'; // 'C' text, 'N' number
    int Width = 20;
    int Decimals = 0;
};
// One row per record, one value per field (numbers as text).
void WriteDbf(const std::string& FileName, const std::vector<TDbfFieldDef>& Fields,
              const std::vector<std::vector<std::string>>& Rows);
