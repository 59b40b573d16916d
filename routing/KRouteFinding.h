#pragma once

// The quickest road route between two map points on a prebuilt road network of one island.
//
//     TKRouteSolver solver;
//     solver.SetOptions(true, true, true, false, true, true, true);  // no unmetalled roads
//     if (!solver.LoadNetwork(folder + "/NIAllRoads.rdn")) ...       // the loading message
//     std::vector<std::string> names;
//     std::vector<int32_t> counts, nodes;
//     std::vector<std::vector<TKMapPoint>> pieces;
//     if (solver.FindRoute(from, to, nullptr, nullptr, names, counts, pieces, nodes))
//         ... one named polyline per road segment used, start to end ...
//     solver.Clear();
//
// A network is five files of one base name: ".rdn" the nodes with up to four links each,
// ".rdx" the road segments, ".rdp" their points, ".rnx" and ".rnn" the road names. All are
// little-endian; coordinates are map units. None of them is trusted: the node file is checked
// whole when it is loaded, the other four record by record as a route reads them.
//
// The search is restricted to an ellipse around the two end nodes and relaxes node costs wave
// by wave. A junction may be split into several nodes joined by connector links (segment -1);
// a link whose way back starts at another node of the target's junction is matched through
// them, so every node keeps the number of its own link that leads back to its predecessor.

#include "mapengine/geometry/KMapTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

constexpr uint32_t RoadNetworkMagic = 0x02B4A547;
constexpr uint16_t ImpassableLinkCost = 0xFFFF;
// A node's cost before the search reached it, and of a node it cannot reach.
constexpr uint32_t UnreachedRouteCost = 0xFFFFFFFF;

// The ".rdn" file: this 12-byte header, then NodeCount nodes of 80 bytes numbered from 1.
struct TKRoadNetworkHeader {
    uint32_t Magic = 0;
    int32_t Unused = 0;
    uint32_t NodeCount = 0;
};

struct TKRoadLink {
    int32_t Target = 0;  // node number, from 1
    int32_t Segment = 0; // ".rdx" record, from 1; -1 a connector within one junction
    // Low byte: bits 0-1 road type, 2-3 lane class, 4-7 highway class (0: not a highway).
    int32_t Attribute = 0;
    int32_t Length = 0; // metres
};

struct TKRoadNode {
    int32_t Unused = 0;
    MapUnit x = 0;
    MapUnit y = 0;
    int32_t LinkCount = 0; // 0..4
    TKRoadLink Links[4];
};

// The three fields of a 36-byte ".rdx" record that a route reads.
struct TKRoadSegmentRecord {
    int32_t NameIndex = 0;   // +20: ".rnx" record from 1; 0 or less: no name
    int32_t PointOffset = 0; // +28: byte offset of the points in ".rdp"
    int32_t PointCount = 0;  // +32
};

constexpr size_t RoadNetworkHeaderSize = 12;
constexpr size_t RoadNodeSize = 80;
constexpr size_t RoadSegmentRecordSize = 36;
constexpr size_t RoadNameRecordSize = 5;

struct TKRouteOptions {
    bool RoadTypeEnabled[4] = {true, true, true, true};
    int32_t RoadTypeSpeed[4] = {5, 60, 30, 10}; // km/h
    bool LaneClassEnabled[4] = {true, true, true, true};
    int32_t LaneClassSpeed[4] = {10, 30, 35, 40};
    bool HighwaysAllowed = true; // highway classes above 0
    int32_t HighwaySpeed[16] = {0, 45, 40, 35, 34, 32, 30, 29, 28, 26, 24, 23, 22, 20, 18, 17};
    // How far the search looks beside the straight line: 1.5 quick, 5.0 extensive.
    double DetourFactor = 1.5;
};

class TKRouteSolver;
// Percent done of a search, at most every 5 percent.
using TKRouteProgress = std::function<void(void* Target, TKRouteSolver* Solver, int32_t Percent)>;

class TKRouteSolver {
public:
    TKRouteSolver() = default;
    ~TKRouteSolver() { Clear(); }
    TKRouteSolver(const TKRouteSolver&) = delete;
    TKRouteSolver& operator=(const TKRouteSolver&) = delete;

    // Road types 1..3 from the three surfaces; lane classes 0 and 1 from one and two lanes,
    // 2 and 3 both from fourAndThreeLane; highway classes above 0 from Highways.
    void SetOptions(bool Highways, bool Sealed, bool Metalled, bool Unmetalled,
                    bool FourAndThreeLane, bool TwoLane, bool OneLane);
    TKRouteOptions& Options() { return FOptions; }
    const TKRouteOptions& Options() const { return FOptions; }

    // False, and nothing loaded, for a missing file, a wrong magic, a node count that the
    // file cannot hold, a link count outside 0..4, a link target outside 1..N, or no memory.
    bool LoadNetwork(const std::string& FileName);
    void Clear();
    // Why the last LoadNetwork or FindRoute failed when the files are at fault ("it is shorter
    // than the junctions it counts"); empty when they did not fail, for a lack of memory, or
    // when there is simply no route.
    const std::string& GetLastError() const { return FLastError; }
    bool Loaded() const { return FLoaded; }
    // The node file's name without its extension; the companion files add theirs to it.
    const std::string& BaseName() const { return FBaseName; }
    int32_t NodeCount() const { return int32_t(FNodes.size()); }
    // Number from 1; only for 1..NodeCount().
    const TKRoadNode& Node(int32_t Number) const { return FNodes[size_t(Number - 1)]; }

    // The travel cost of a link under the current options, in seconds (at least 1);
    // ImpassableLinkCost when its road type or lane class is switched off, or it is a highway
    // and highways are not allowed. Attribute is the link's whole attribute; its low byte counts.
    uint16_t LinkCost(int32_t Length, int32_t Attribute) const;

    // The node nearest to Point (the lower number on a tie); -1 with nothing loaded or for the
    // "none" point.
    int32_t NearestNode(const TKMapPoint& Point) const;

    // The route between the nodes nearest to the two points, cut into pieces of one road
    // segment each: Names, PointCounts and PointArrays are index-aligned; Nodes is the node
    // chain from start to end. False when nothing is loaded, a companion file is missing, both
    // points map to one node, no route joins them, or a record the route needs points outside
    // its file; the four lists are then empty.
    bool FindRoute(const TKMapPoint& StartPoint, const TKMapPoint& EndPoint,
                   const TKRouteProgress& Progress, void* ProgressTarget,
                   std::vector<std::string>& Names, std::vector<int32_t>& PointCounts,
                   std::vector<std::vector<TKMapPoint>>& PointArrays, std::vector<int32_t>& Nodes);

    // The node chain from S to E, empty when no route joins them. Public for the tests and
    // the benchmark; FindRoute runs it.
    bool Search(int32_t S, int32_t E, std::vector<int32_t>& Chain,
                const TKRouteProgress& Progress = nullptr, void* ProgressTarget = nullptr);
    // Of the last search: the number of nodes in its region, and the cost of a node
    // (UnreachedRouteCost when the search did not reach it).
    int32_t RegionCount() const { return FRegionCount; }
    uint32_t NodeCost(int32_t Number) const { return FCosts[size_t(Number - 1)]; }

private:
    int32_t BuildRegion(int32_t S, int32_t E);
    bool RelaxLink(int32_t G, int32_t T, uint32_t NewCost, int32_t Segment);
    bool TryLink(int32_t A, int32_t From, int32_t Key, uint32_t NewCost);
    bool SearchAround(int32_t G, int32_t T, int32_t Key, uint32_t NewCost);
    void JoinNextWave(int32_t Node);
    bool BuildChain(int32_t S, int32_t E, std::vector<int32_t>& Chain);
    void PrepareCostTable();

    TKRouteOptions FOptions;
    bool FLoaded = false;
    std::string FLastError;
    std::string FBaseName;
    std::vector<TKRoadNode> FNodes;
    // Costs are kept in 32 bits: a route of 65535 seconds or more is still a route.
    std::vector<uint32_t> FCosts;
    // Per node during a search: bit 0 in the region, bit 1 in the next wave, bits 2-4 the
    // number of the node's link back to its predecessor, bits 5 and 6 visiting marks of the
    // two junction searches, bit 7 counted for progress.
    std::vector<uint8_t> FFlags;
    int32_t FRegionCount = 0;
    std::vector<int32_t> FNextWave;
    // Link-search stacks, reused from search to search.
    std::vector<std::pair<int32_t, int32_t>> FTryStack;
    std::vector<std::pair<int32_t, int32_t>> FAroundStack;
    std::vector<int32_t> FMarked;
    std::vector<int32_t> FAroundMarked;
    // LinkCost's divisor by the attribute's low byte, 0 for an impassable attribute.
    double FSpeedDivisor[256] = {};
};

// The part of a road segment's polyline between two points on it (within 50 map units), in
// the order From to To; empty when either point is off the line.
std::vector<TKMapPoint> CutRoadPolyline(std::vector<TKMapPoint> Line, const TKMapPoint& From,
                                        const TKMapPoint& To);
