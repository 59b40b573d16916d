// A made-up road network for the sample map: towns linked to their natural neighbours, with no
// real road data behind it. The same places and coast always give the same roads.
//
//     TSampleLand land(coast);
//     std::vector<TSampleRoad> roads = MakeSyntheticRoads(places, land);
//     for (const TSampleRoad& r : roads)
//         DrawLink(places[r.From].Pos, places[r.To].Pos, r.Class);
//
// Links are straight between the two towns, and a link along which more water lies than a bridge
// spans is never made. Of the links over land, one is kept when no third town lies closer to both
// its ends with links over land to both (so a chain of towns becomes a chain of links, not a fan,
// and towns that land joins stay joined). Then, as in a real network, no two towns are left with
// a way much longer than the straight line between them where a link could be made. Towns whose
// point falls on water get no link.
#pragma once

#include "tools/SampleSources.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Land is what an odd number of rings holds: land, lake, island in the lake, pond on it.
class TSampleLand {
public:
    explicit TSampleLand(const std::vector<TSampleRing>& Rings);

    bool Contains(TGeoPoint P) const;

private:
    // A ring's bounds, and its edges filed by bands of latitude so that a test looks at few.
    struct TIndex {
        double West, East, South, North;
        std::vector<uint32_t> BandStart; // per band, into Edges; one more at the end
        std::vector<uint32_t> Edges;     // edge i runs from point i to the next
    };
    bool RingHolds(size_t Ring, TGeoPoint P) const;

    std::vector<TSampleRing> FRings;
    std::vector<TIndex> FIndex;
};

enum TSampleRoadClass : int32_t { srcHighway, srcMainRoad, srcMinorRoad };

struct TSampleRoad {
    size_t From = 0; // index into the places, From < To
    size_t To = 0;
    TSampleRoadClass Class = srcMinorRoad;
    double LengthKm = 0; // along the bend when there is one
    // Where water lies across the straight line, the road bends once to cross it at a narrow
    // (a harbour bridge) or to keep to its shore; empty for a straight road.
    std::vector<TGeoPoint> Bend;

    friend bool operator==(const TSampleRoad&, const TSampleRoad&) = default;
};

struct TSyntheticRoadRules {
    int64_t MinPopulation = 1000; // smaller towns, and those of unknown size, get no road
    double MaxLinkKm = 150;
    double SampleStepKm = 0.25; // spacing of the land test along a link
    double CheckStepKm = 0.1;   // and of the test that a link passing it must pass too
    // Water a whole link may bridge: a braided river's bed, a harbour's neck (the country's
    // longest bridge, over the Rakaia, is 1.75 km).
    double MaxBridgeKm = 1.8;
    // A way over the links longer than Detour times the straight line between two towns gets
    // the straight link when it can be made and is no longer than MaxShortcutKm.
    // Where water lies between them, the way goes round it over links between towns at most
    // NearKm apart.
    double Detour = 1.3;
    double MaxShortcutKm = 250;
    double NearKm = 60;
    // Towns at most this far apart with water between them may be joined by a road that bends
    // once, where that road is no longer than Detour times the straight line.
    double MaxBentKm = 250;
    // Classed by the geometric mean of the two towns' populations.
    int64_t HighwayPopulation = 30000;
    int64_t MainRoadPopulation = 5000;
};

// Roads sorted by (From, To).
std::vector<TSampleRoad> MakeSyntheticRoads(const std::vector<TSamplePlace>& Places,
                                            const TSampleLand& Land,
                                            const TSyntheticRoadRules& Rules = {});

// The water along the straight line from A to B (LengthKm long), sampled every StepKm.
double WaterAlongKm(TGeoPoint A, TGeoPoint B, double LengthKm, const TSampleLand& Land,
                    double StepKm);
// The road's points from its first town to its second, through its bend.
std::vector<TGeoPoint> RoadPoints(const TSampleRoad& Road, const std::vector<TSamplePlace>& Places);
// The water along the whole road, sampled every StepKm.
double WaterAlongRoadKm(const TSampleRoad& Road, const std::vector<TSamplePlace>& Places,
                        const TSampleLand& Land, double StepKm);

// Distance in kilometres on a sphere of the Earth's mean radius.
double GeoDistanceKm(TGeoPoint A, TGeoPoint B);
