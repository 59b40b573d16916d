// The place-name and road-name files of the sample data ("NZNames.pnc", ".pni", ".pnn",
// "NZRoadNames.pni", ".pnn"), which "Find" searches: the shipped places by size, the named
// peaks, and the synthetic roads named after the towns they join.
//
//     std::vector<TSampleMapFile> files;
//     std::string err = CompileSampleNames(places, peaks, roads, files);
//
// Places of known size are the towns that the search offers as the nearest place: "Metropolis"
// (as large as the map's cities), "Town" and "Populated Place"; places whose size is not known
// (mostly suburbs and small localities) are "Locality".
#pragma once

#include "tools/SampleMapCompiler.h"
#include "tools/SyntheticRoads.h"

#include <cstdint>
#include <string>
#include <vector>

struct TSampleNameCategory {
    int32_t Id;
    const char* Name;
};
constexpr TSampleNameCategory SampleMetropolis{1033, "Metropolis"};
constexpr TSampleNameCategory SampleTown{1060, "Town"};
constexpr TSampleNameCategory SamplePopulatedPlace{1044, "Populated Place"};
constexpr TSampleNameCategory SampleLocality{1045, "Locality"};
constexpr TSampleNameCategory SamplePeak{1050, "Peak"};

// The category of a place of this population (0: not known).
TSampleNameCategory SamplePlaceCategory(int64_t Population);
// "Wellington–Porirua Road": the larger town first.
std::string SampleRoadName(const TSamplePlace& From, const TSamplePlace& To);

// The five files, named relative to the program folder; places and peaks outside the map grid's
// region are left out.
std::string CompileSampleNames(const std::vector<TSamplePlace>& Places,
                               const std::vector<TSamplePeak>& Peaks,
                               const std::vector<TSampleRoad>& Roads,
                               std::vector<TSampleMapFile>& Files);
