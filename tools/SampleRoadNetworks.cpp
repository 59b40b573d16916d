/*
 * Builds one routing network for each island, with towns as nodes and sample roads as links. Roads
 * are sorted by island first; then those of an island are counted per town, and only after that
 * are they linked, because a town's nodes are laid out once, at its first road, for the full
 * count. The sole error, a bad place index, is returned before any file is added.
 */
#include "tools/SampleRoadNetworks.h"

#include "tests/support/writers/RoadNetworkWriter.h"
#include "tools/SampleGeometry.h"
#include "tools/SampleNames.h"

#include <cmath>
#include <map>

namespace {

// Connectors between the nodes of one town use up links as well.
constexpr size_t LinksANode = 4;

// One island's network: each town's nodes with their free link slots.
class TNetworkBuilder {
public:
    // Has to run for both ends of each road before the first NextSlot, which reads the count only
    // when it meets a town for the first time.
    void CountRoad(size_t Town) { FDegree[Town]++; }

    // The node of Town that takes its next road.
    int32_t NextSlot(size_t Town, const TKMapPoint& At)
    {
        auto [it, fresh] = FTowns.try_emplace(Town);
        TTown& t = it->second;
        if (fresh) {
            // A chain's end nodes hold three roads, its middle nodes two.
            const size_t degree = FDegree[Town];
            // Five or six roads need 2 nodes, as two ends offer 3 + 3; seven or eight need 3
            // nodes, which offer 3 + 2 + 3.
            const size_t nodes = degree <= LinksANode ? 1 : 2 + (degree - 5) / 2;
            for (size_t k = 0; k < nodes; ++k) {
                t.Nodes.push_back(AddRoadNode(F, At));
                if (k > 0)
                    AddConnector(F, t.Nodes[k - 1], t.Nodes[k], SampleRoadAttribute(srcMinorRoad));
            }
        }
        // Node numbers start at 1, hence the subtraction. Full nodes are passed for good, so the
        // road has to be added before this town is asked for its next slot; Next stays inside the
        // chain because its size came from the road count.
        while (F.Nodes[size_t(t.Nodes[t.Next] - 1)].Links.size() >= LinksANode)
            ++t.Next;
        return t.Nodes[t.Next];
    }

    TRoadNetworkFixture F;

private:
    struct TTown {
        std::vector<int32_t> Nodes;
        size_t Next = 0;
    };
    std::map<size_t, size_t> FDegree;
    std::map<size_t, TTown> FTowns;
};

} // namespace

int32_t SampleRoadAttribute(TSampleRoadClass Class)
{
    // Separate bits that are or-ed together: a highway gives 1 + 4 + 16 = 21, a main road 5 and a
    // minor road 1.
    constexpr int32_t sealed = 1, twoLanes = 1 << 2, highway1 = 1 << 4;
    switch (Class) {
    case srcHighway:
        return sealed | twoLanes | highway1;
    case srcMainRoad:
        return sealed | twoLanes;
    case srcMinorRoad:
        break;
    }
    return sealed;
}

std::string CompileSampleRoadNetworks(const std::vector<TSamplePlace>& Places,
                                      const std::vector<TSampleRoad>& Roads,
                                      std::vector<TSampleMapFile>& Files)
{
    Files.clear();
    struct TRoadEnds {
        const TSampleRoad* Road;
        TMapPolyline Points; // from the road's first town to its second, through its bend
    };
    std::vector<TRoadEnds> islands[2]; // north, south
    for (const TSampleRoad& r : Roads) {
        if (r.From >= Places.size() || r.To >= Places.size())
            return "a road joins a place that is not there";
        const TGeoPoint a = Places[r.From].Pos, b = Places[r.To].Pos;
        TMapPolyline points;
        // A road that cannot be projected is dropped here, before the counting, so it reserves no
        // slot in its towns.
        if (!ProjectToMapGrid(RoadPoints(r, Places), points))
            continue;
        // The middle between the two towns decides the island; the bend plays no part.
        islands[IsNorthIsland({(a.Lon + b.Lon) / 2, (a.Lat + b.Lat) / 2}) ? 0 : 1].push_back(
            {&r, std::move(points)});
    }
    for (int k = 0; k < 2; ++k) {
        TNetworkBuilder n;
        for (const TRoadEnds& e : islands[k]) {
            n.CountRoad(e.Road->From);
            n.CountRoad(e.Road->To);
        }
        for (const TRoadEnds& e : islands[k]) {
            // The first road to reach a town also fixes where its nodes lie; later roads pass
            // their end point, but it is not used.
            const int32_t a = n.NextSlot(e.Road->From, e.Points.front()),
                          b = n.NextSlot(e.Road->To, e.Points.back());
            // Kilometres become whole metres, 12.3456 giving 12346. The two end points are cut off
            // because the nodes already stand there, so a line needs at least two points.
            AddRoad(n.F, a, b, SampleRoadAttribute(e.Road->Class),
                    int32_t(std::lround(e.Road->LengthKm * 1000)),
                    SampleRoadName(Places[e.Road->From], Places[e.Road->To]),
                    TMapPolyline(e.Points.begin() + 1, e.Points.end() - 1));
        }
        // Both networks are written, also for an island without roads.
        const std::string base = std::string(SampleRoutesFolder) + "/" +
                                 (k == 0 ? SampleNorthNetwork : SampleSouthNetwork);
        for (auto& [ext, bytes] : RoadNetworkBytes(n.F, {}, TUnreadBytes::Zeros))
            Files.push_back({base + ext, std::move(bytes)});
    }
    return "";
}
