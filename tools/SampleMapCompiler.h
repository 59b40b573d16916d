// Compiles the sample map of New Zealand from the extracts in data/sources/ into the files the
// program reads from its folder: the compiled map data "Padrel.cme", the default layer tree
// "Padrel.ml" and the twelve relief sheets under "GeoImages".
//
//     TSampleMapSources sources;
//     std::string err = ReadSampleMapSources(dir, sources);
//     TSampleMap map;
//     if (err.empty()) err = CompileSampleMap(sources, map);
//     if (err.empty()) err = WriteSampleMap(map, programDir, treeWritten);
//
// Every layer is a pyramid: a top object with thinned lines (or the leading names) over the
// whole island, and a grid of cells with every point, read once a view is narrower than
// SampleCellsOpenWidth. The same sources always give the same bytes.
#pragma once

#include "mapengine/geometry/KMapTypes.h"
#include "tools/SampleSources.h"

#include <cstdint>
#include <string>
#include <vector>

struct TSampleMapSources {
    std::vector<TSampleRing> Coast;
    std::vector<TSampleLine> Rivers;
    std::vector<TSampleContour> Contours;
    std::vector<TSampleContour> Volcano;
    std::vector<TSamplePlace> Places;
    std::vector<TSamplePeak> Peaks;
    TSampleRelief Relief;
};

struct TSampleMapFile {
    std::string Name; // relative to the program folder, '/' between folders
    std::vector<uint8_t> Bytes;
};

struct TSampleMap {
    std::vector<uint8_t> MapData;   // "Padrel.cme"
    std::vector<uint8_t> LayerTree; // "Padrel.ml"
    std::vector<uint8_t> Scheme;    // "Padrel.SCH"
    std::vector<TSampleMapFile> Sheets;
};

constexpr const char* SampleMapDataName = "Padrel.cme";
constexpr const char* SampleLayerTreeName = "Padrel.ml";
// The colour scheme the program loads at its start and keeps at its close; the shipped one
// holds every category of the shipped tree as the legend makes it, the contours' gradient, and
// gives the program's "Sea" category (Layer ID 2000, the map's background) the sheets' sea.
constexpr const char* SampleSchemeName = "Padrel.SCH";
// The same colours among the schemes the user can load ("Schemes" in the program folder), so
// that they can be had back after the user's own changes are saved over "Padrel.SCH".
constexpr const char* SampleSchemesFolder = "Schemes";
constexpr const char* SampleNamedSchemeFile = "Sample Map.SCH";
// The contours' colours, lowest to highest (a legend gradient: position x 10000 and colour):
// browns that read on the cream land and on the relief sheets under them.
constexpr const char* SampleContourGradient = "0,4617125,10000,1324900";
constexpr int32_t SampleSeaCategoryID = 2000;
constexpr const char* SampleGeoImagesFolder = "GeoImages";
// Map units: the cell size of every layer, and the view width below which cells are read.
constexpr MapUnit SampleCellSize = 400000;
constexpr MapUnit SampleCellsOpenWidth = 3000000;
// The layer ids the terrain model reads: the coast, and the contour folders (the north island's
// and the south island's), whose layers are named by their height in metres.
constexpr int32_t SampleCoastLayerID = 1001;
constexpr int32_t SampleNorthContoursID = 1003;
constexpr int32_t SampleSouthContoursID = 1070;

// Reads the extracts named in data/sources/README.md; an error text naming the file and line.
std::string ReadSampleMapSources(const std::string& Dir, TSampleMapSources& Sources);
std::string CompileSampleMap(const TSampleMapSources& Sources, TSampleMap& Map);
// Writes the map data and the sheets (replacing the shipped ones), and the colour schemes and
// the layer tree only where the folder holds none or holds a shipped one (IsShippedScheme,
// IsShippedLayerTree), so that a user's own are kept (the program writes "Padrel.SCH" at every
// close). TreeWritten tells whether the tree was written.
std::string WriteSampleMap(const TSampleMap& Map, const std::string& ProgramDir, bool& TreeWritten);

// The creation date in the header of the shipped layer tree: fixed, so that every build writes
// the same bytes, and in the past (1 December 2026, in days since 30 December 1899), so that no
// tree the program saves carries it.
constexpr int32_t SampleTreeDate = 46357;
// Whether the file is a layer tree, or a colour scheme, as the compiler writes it, never saved
// since.
bool IsShippedLayerTree(const std::string& FileName);
bool IsShippedScheme(const std::string& FileName);

// Whether a position belongs to the north island's folders (else the south island's): a line
// through Cook Strait divides them.
bool IsNorthIsland(TGeoPoint P);
