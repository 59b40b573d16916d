// The road networks of the sample data, one an island ("AutoRoute/NIAllRoads.rdn" and
// "SIAllRoads.rdn" with their companions ".rdx", ".rdp", ".rnx", ".rnn"), made from the
// synthetic roads: a node a town, a straight segment a road, named as the name files name it.
//
//     std::vector<TSampleMapFile> files;
//     std::string err = CompileSampleRoadNetworks(places, roads, files);
//
// A network node has room for four links; a town with more roads gets a chain of nodes at its
// position, joined by connector links, each holding some of its roads.
#pragma once

#include "tools/SampleMapCompiler.h"
#include "tools/SyntheticRoads.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* SampleRoutesFolder = "AutoRoute";
constexpr const char* SampleNorthNetwork = "NIAllRoads";
constexpr const char* SampleSouthNetwork = "SIAllRoads";

// The low byte of a link's attribute by road class: every road sealed; highways two lanes of
// highway class 1 (135 km/h of summed speeds by default), main roads two lanes (90), minor
// roads one lane (70).
int32_t SampleRoadAttribute(TSampleRoadClass Class);

std::string CompileSampleRoadNetworks(const std::vector<TSamplePlace>& Places,
                                      const std::vector<TSampleRoad>& Roads,
                                      std::vector<TSampleMapFile>& Files);
