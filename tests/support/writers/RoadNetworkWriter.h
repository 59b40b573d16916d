#pragma once

// The five files of a road network ("<base>.rdn", ".rdx", ".rdp", ".rnx", ".rnn") built from
// nodes, links and road segments given as values, byte by byte from their layout and
// independent of the reader, with switches for damage.
//
//     TRoadNetworkFixture F;
//     const int32_t a = AddRoadNode(F, {1000, 1000}), b = AddRoadNode(F, {5000, 1000});
//     AddRoad(F, a, b, 0x05, 400, "Main Road", {{3000, 1200}});  // both ways, one segment
//     WriteRoadNetwork(Dir.File("Net"), F);                      // Net.rdn, Net.rdx, ...
//
// Kept apart from the test framework: the benchmarks write their networks with it too.

#include "mapengine/geometry/KMapTypes.h"
#include "tests/support/writers/UnreadBytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TRoadLinkFixture {
    int32_t Target = 0;  // node number from 1
    int32_t Segment = 0; // -1 a connector
    int32_t Attribute = 0;
    int32_t Length = 0; // metres
};

struct TRoadNodeFixture {
    TKMapPoint Position;
    std::vector<TRoadLinkFixture> Links; // at most four are written
    std::optional<int32_t> LinkCount;    // stored in place of the number of links
};

struct TRoadSegmentFixture {
    std::vector<TKMapPoint> Points;
    std::string Name; // empty: no name (index 0); equal names share one name record
    // Overrides of what the writer would store.
    std::optional<int32_t> NameIndex;
    std::optional<int32_t> PointOffset;
    std::optional<int32_t> PointCount;
};

struct TRoadNetworkFixture {
    std::vector<TRoadNodeFixture> Nodes;       // numbered from 1
    std::vector<TRoadSegmentFixture> Segments; // numbered from 1
};

struct TRoadNetworkDamage {
    std::optional<uint32_t> Magic;
    std::optional<uint32_t> NodeCount;
    int DropNodeBytes = 0; // the ".rdn" file cut short by this many bytes
    // Name records (from 1) whose offset or length is replaced.
    std::optional<int32_t> NameRecord;
    std::optional<uint32_t> NameOffset;
    std::optional<uint8_t> NameLength;
    // Extensions (".rdx" and the like) of companion files left unwritten.
    std::vector<std::string> Omit;
};

// The new node's number.
int32_t AddRoadNode(TRoadNetworkFixture& F, const TKMapPoint& Position);
// A road segment from A to B through Between, linked both ways; its number.
int32_t AddRoad(TRoadNetworkFixture& F, int32_t A, int32_t B, int32_t Attribute, int32_t Length,
                const std::string& Name, const std::vector<TKMapPoint>& Between = {});
// A connector link each way between two nodes of one junction.
void AddConnector(TRoadNetworkFixture& F, int32_t A, int32_t B, int32_t Attribute = 0x05,
                  int32_t Length = 0);

// The five files' bytes by extension, ".rdn" first; an omitted companion is left out.
std::vector<std::pair<std::string, std::vector<uint8_t>>>
RoadNetworkBytes(const TRoadNetworkFixture& F, const TRoadNetworkDamage& Damage = {},
                 TUnreadBytes Unread = TUnreadBytes::Pattern);

// False when a file could not be written; the unread bytes hold a pattern.
bool WriteRoadNetwork(const std::string& BaseName, const TRoadNetworkFixture& F,
                      const TRoadNetworkDamage& Damage = {});
