#include "tools/SyntheticRoads.h"

#include "tests/tools/ShippedSources.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

TSampleRing Box(int32_t Level, double West, double South, double East, double North)
{
    return {Level, {{West, South}, {East, South}, {East, North}, {West, North}}};
}

TSamplePlace Town(const char* Name, double Lon, double Lat, int64_t Population)
{
    return {{Lon, Lat}, Population, Name};
}

// The links as "A-B" names, for readable comparisons.
std::vector<std::string> Links(const std::vector<TSamplePlace>& Places,
                               const std::vector<TSampleRoad>& Roads)
{
    std::vector<std::string> out;
    for (const TSampleRoad& r : Roads)
        out.push_back(Places[r.From].Name + "-" + Places[r.To].Name);
    return out;
}

// Whether the roads join place From to place To, one link after another.
bool Reaches(const std::vector<TSampleRoad>& Roads, size_t From, size_t To)
{
    std::vector<size_t> todo{From};
    std::vector<size_t> seen{From};
    while (!todo.empty()) {
        const size_t at = todo.back();
        todo.pop_back();
        if (at == To)
            return true;
        for (const TSampleRoad& r : Roads) {
            const size_t next = r.From == at ? r.To : r.To == at ? r.From : SIZE_MAX;
            if (next != SIZE_MAX && std::find(seen.begin(), seen.end(), next) == seen.end()) {
                seen.push_back(next);
                todo.push_back(next);
            }
        }
    }
    return false;
}

size_t IndexOf(const std::vector<TSamplePlace>& Places, const std::string& Name)
{
    for (size_t i = 0; i < Places.size(); ++i)
        if (Places[i].Name == Name)
            return i;
    ADD_FAILURE() << Name << " is not among the places";
    return SIZE_MAX;
}

} // namespace

TEST(SyntheticRoads, LandHoldsIslandsButNotLakes)
{
    const std::vector<TSampleRing> rings{Box(1, 0, 0, 1, 1), Box(2, 0.3, 0.3, 0.7, 0.7),
                                         Box(3, 0.4, 0.4, 0.6, 0.6), Box(1, 2, 0, 3, 1)};
    const TSampleLand land(rings);
    struct TCase {
        TGeoPoint P;
        bool Land;
    };
    const TCase cases[] = {
        {{0.1, 0.1}, true},  {{0.35, 0.5}, false}, {{0.5, 0.5}, true},
        {{1.5, 0.5}, false}, {{2.5, 0.5}, true},   {{5, 5}, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(land.Contains(c.P), c.Land) << c.P.Lon << " " << c.P.Lat;
}

TEST(SyntheticRoads, LinksNeighboursOverLandAndNotOverWater)
{
    // Two islands 0.4 degrees (about 44 km) apart; each town is linked only on its own island.
    const std::vector<TSampleRing> rings{Box(1, 0, 0, 1, 1), Box(1, 1.4, 0, 2.4, 1)};
    const std::vector<TSamplePlace> places{
        Town("West", 0.1, 0.5, 50000), Town("East", 0.9, 0.5, 40000),
        Town("North", 0.5, 0.9, 2000), Town("Over", 1.5, 0.5, 20000),
        Town("Far", 2.3, 0.5, 3000),   Town("Hamlet", 0.5, 0.1, 500),
        Town("Unknown", 0.5, 0.2, 0),  Town("Afloat", 1.2, 0.5, 10000),
    };
    const TSampleLand land(rings);
    const auto roads = MakeSyntheticRoads(places, land);
    // West-East has North closer to both its ends, so it goes round by North; that way is 1.41
    // times the straight line, more than a real network makes a driver go, so the straight link
    // is made as well.
    EXPECT_EQ(Links(places, roads),
              (std::vector<std::string>{"West-East", "West-North", "East-North", "Over-Far"}));
    EXPECT_EQ(MakeSyntheticRoads(places, land), roads);
}

TEST(SyntheticRoads, DropsLinksAcrossALakeOrTheSea)
{
    const std::vector<TSamplePlace> pair{Town("A", 0.1, 0.5, 5000), Town("B", 0.9, 0.5, 5000)};
    struct TCase {
        const char* What;
        std::vector<TSampleRing> Rings;
        size_t Roads;
    };
    const TCase cases[] = {
        {"one island", {Box(1, 0, 0, 1, 1)}, 1},
        {"a lake between", {Box(1, 0, 0, 1, 1), Box(2, 0.4, 0.2, 0.6, 0.8)}, 0},
        {"an island in the lake",
         {Box(1, 0, 0, 1, 1), Box(2, 0.4, 0.2, 0.6, 0.8), Box(3, 0.45, 0.3, 0.55, 0.7)},
         0},
        {"a strait (11 km)", {Box(1, 0, 0, 0.45, 1), Box(1, 0.55, 0, 1, 1)}, 0},
        // A bridge spans up to 1.8 km of water along the whole link, a town's own shore
        // included.
        {"a harbour at one end (0.9 km)", {Box(1, 0, 0, 0.102, 1), Box(1, 0.11, 0, 1, 1)}, 1},
        {"a wider harbour", {Box(1, 0, 0, 0.102, 1), Box(1, 0.16, 0, 1, 1)}, 0},
        {"a river mouth (1.6 km)", {Box(1, 0, 0, 0.4928, 1), Box(1, 0.5072, 0, 1, 1)}, 1},
        {"a wide river mouth (2.2 km)", {Box(1, 0, 0, 0.49, 1), Box(1, 0.51, 0, 1, 1)}, 0},
        {"too far apart", {Box(1, 0, 0, 1, 1)}, 0},
    };
    for (const TCase& c : cases) {
        const TSampleLand land(c.Rings);
        TSyntheticRoadRules rules;
        if (std::string(c.What) == "too far apart")
            rules.MaxLinkKm = rules.MaxShortcutKm = 80;
        EXPECT_EQ(MakeSyntheticRoads(pair, land, rules).size(), c.Roads) << c.What;
    }
}

// Where water lies across the straight line, the road bends once: round a short lake, or to
// cross a harbour at its narrows. The bend is on land, the whole road carries no more water
// than a bridge spans, and it is no longer than the detour a real road would make.
TEST(SyntheticRoads, ARoadBendsRoundWaterWhereAShortWayIsThere)
{
    const std::vector<TSamplePlace> pair{Town("A", 0.1, 0.5, 5000), Town("B", 0.9, 0.5, 5000)};
    struct TCase {
        const char* What;
        std::vector<TSampleRing> Rings;
        bool Road;
    };
    const TCase cases[] = {
        {"a short lake", {Box(1, 0, 0, 1, 1), Box(2, 0.4, 0.4, 0.6, 0.6)}, true},
        // An 11 km harbour narrowing to 1.1 km: the road crosses at the narrows.
        {"a harbour crossed at its narrows",
         {Box(1, 0, 0, 0.45, 1), Box(1, 0.55, 0, 1, 1), Box(1, 0.45, 0.6, 0.495, 0.7),
          Box(1, 0.505, 0.6, 0.55, 0.7)},
         true},
        // Round it is more than 1.3 times the straight line.
        {"a long lake", {Box(1, 0, 0, 1, 1), Box(2, 0.4, 0.2, 0.6, 0.8)}, false},
    };
    const TSyntheticRoadRules rules;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TSampleLand land(c.Rings);
        const auto roads = MakeSyntheticRoads(pair, land, rules);
        ASSERT_EQ(roads.size(), c.Road ? 1u : 0u);
        if (!c.Road)
            continue;
        const TSampleRoad& r = roads.front();
        ASSERT_EQ(r.Bend.size(), 1u);
        EXPECT_TRUE(land.Contains(r.Bend.front()));
        EXPECT_LE(WaterAlongRoadKm(r, pair, land, rules.CheckStepKm), rules.MaxBridgeKm);
        const double straight = GeoDistanceKm(pair[0].Pos, pair[1].Pos);
        EXPECT_NEAR(r.LengthKm,
                    GeoDistanceKm(pair[0].Pos, r.Bend.front()) +
                        GeoDistanceKm(r.Bend.front(), pair[1].Pos),
                    1e-9);
        EXPECT_LE(r.LengthKm, rules.Detour * straight);
        EXPECT_EQ(RoadPoints(r, pair),
                  (std::vector<TGeoPoint>{pair[0].Pos, r.Bend.front(), pair[1].Pos}));
    }
}

TEST(SyntheticRoads, ClassesLinksByTheirTownsPopulations)
{
    const std::vector<TSampleRing> rings{Box(1, 0, 0, 2, 1)};
    const std::vector<TSamplePlace> places{
        Town("City", 0.1, 0.5, 90000),
        Town("Town", 0.5, 0.5, 10000),
        Town("Village", 0.9, 0.5, 2500),
        Town("Hamlet", 1.3, 0.5, 1000),
    };
    const auto roads = MakeSyntheticRoads(places, TSampleLand(rings));
    ASSERT_EQ(Links(places, roads),
              (std::vector<std::string>{"City-Town", "Town-Village", "Village-Hamlet"}));
    EXPECT_EQ(roads[0].Class, srcHighway);   // mean 30000
    EXPECT_EQ(roads[1].Class, srcMainRoad);  // mean 5000
    EXPECT_EQ(roads[2].Class, srcMinorRoad); // mean 1581
    EXPECT_NEAR(roads[0].LengthKm, 44.48, 0.05);
}

TEST(SyntheticRoads, ShippedTownsAreLinkedWithinEachIslandAndNotAcrossCookStrait)
{
    const auto& s = TShippedSources::Get();
    const TSampleLand land(s.Coast);
    EXPECT_FALSE(land.Contains({174.5, -41.4})) << "Cook Strait";
    EXPECT_FALSE(land.Contains({175.9, -38.8})) << "Lake Taupō";
    EXPECT_TRUE(land.Contains(s.At("Taupō")));

    const auto roads = MakeSyntheticRoads(s.Places, land);
    ASSERT_GT(roads.size(), 50u);
    EXPECT_EQ(MakeSyntheticRoads(s.Places, land), roads) << "two runs differ";

    // Each road keeps to one island: both its towns lie in the same land ring.
    auto island = [&](TGeoPoint p) -> const TSampleRing* {
        for (const TSampleRing& r : s.Coast)
            if (r.Level == 1 && RingContains(r, p))
                return &r;
        return nullptr;
    };
    for (const TSampleRoad& r : roads)
        EXPECT_EQ(island(s.Places[r.From].Pos), island(s.Places[r.To].Pos))
            << s.Places[r.From].Name << " - " << s.Places[r.To].Name;

    const size_t auckland = IndexOf(s.Places, "Auckland");
    const size_t wellington = IndexOf(s.Places, "Wellington");
    const size_t christchurch = IndexOf(s.Places, "Christchurch");
    const size_t invercargill = IndexOf(s.Places, "Invercargill");
    EXPECT_TRUE(Reaches(roads, auckland, wellington));
    EXPECT_TRUE(Reaches(roads, christchurch, invercargill));
    EXPECT_FALSE(Reaches(roads, wellington, christchurch));
    EXPECT_TRUE(std::any_of(roads.begin(), roads.end(), [&](const TSampleRoad& r) {
        return (r.From == auckland || r.To == auckland) && r.Class == srcHighway;
    }));
    std::map<TSampleRoadClass, int> classes;
    for (const TSampleRoad& r : roads)
        ++classes[r.Class];
    EXPECT_EQ(classes.size(), 3u) << "every class is used";
}

// Each island's towns with roads make one network that behaves like a real one: every town
// reaches every other, no way is much longer than the straight line where land lies between,
// and no link carries more water than a short bridge.
TEST(SyntheticRoads, EachIslandIsOneNetworkWithoutLongDetoursOrLongBridges)
{
    const auto& s = TShippedSources::Get();
    const TSampleLand land(s.Coast);
    const TSyntheticRoadRules rules;
    const auto roads = MakeSyntheticRoads(s.Places, land, rules);

    for (const TSampleRoad& r : roads) {
        const double water = WaterAlongRoadKm(r, s.Places, land, rules.CheckStepKm);
        EXPECT_LE(water, rules.MaxBridgeKm)
            << s.Places[r.From].Name << " - " << s.Places[r.To].Name << ": " << water << " km";
    }

    // The shortest ways over the links.
    std::map<size_t, std::vector<std::pair<size_t, double>>> links;
    for (const TSampleRoad& r : roads) {
        links[r.From].push_back({r.To, r.LengthKm});
        links[r.To].push_back({r.From, r.LengthKm});
    }
    auto ways = [&](size_t From) {
        std::map<size_t, double> best{{From, 0}};
        std::vector<std::pair<double, size_t>> open{{0, From}};
        while (!open.empty()) {
            std::pop_heap(open.begin(), open.end(), std::greater<>());
            const auto [d, a] = open.back();
            open.pop_back();
            if (d > best[a])
                continue;
            for (const auto& [b, km] : links[a])
                if (!best.count(b) || d + km < best[b]) {
                    best[b] = d + km;
                    open.push_back({best[b], b});
                    std::push_heap(open.begin(), open.end(), std::greater<>());
                }
        }
        return best;
    };
    auto island = [&](TGeoPoint p) -> const TSampleRing* {
        for (const TSampleRing& r : s.Coast)
            if (r.Level == 1 && RingContains(r, p))
                return &r;
        return nullptr;
    };
    // The network's towns: a town that no link can reach within a bridge's span (Bluff, on its
    // harbour) has no road of its own, and a route from it starts at the nearest road.
    std::vector<size_t> towns;
    for (const auto& [town, out] : links)
        towns.push_back(town);
    int apart = 0, detours = 0, pairs = 0;
    double worst = 0;
    for (size_t a : towns) {
        const auto best = ways(a);
        for (size_t b : towns) {
            if (b <= a || island(s.Places[a].Pos) != island(s.Places[b].Pos))
                continue;
            const double straight = GeoDistanceKm(s.Places[a].Pos, s.Places[b].Pos);
            if (straight < 0.1)
                continue;
            ++pairs;
            const auto way = best.find(b);
            if (way == best.end()) {
                if (++apart <= 10)
                    ADD_FAILURE() << s.Places[a].Name << " and " << s.Places[b].Name
                                  << " are not joined";
                continue;
            }
            const double ratio = way->second / straight;
            worst = std::max(worst, ratio);
            // The way round a bay or a harbour may be longer; over land it is not.
            if (ratio > 1.6 && WaterAlongKm(s.Places[a].Pos, s.Places[b].Pos, straight, land,
                                            0.5) <= rules.MaxBridgeKm)
                if (++detours <= 10)
                    ADD_FAILURE() << s.Places[a].Name << " - " << s.Places[b].Name << ": "
                                  << way->second << " km for " << straight << " km";
        }
    }
    EXPECT_EQ(apart, 0);
    EXPECT_EQ(detours, 0);
    std::printf("%d pairs, the longest way %.2f times the straight line\n", pairs, worst);
}
