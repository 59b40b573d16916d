/*
 * Checks the route solver against small made-up road networks and against hand-computed costs and
 * shapes. The fixture writes a network to a temporary directory, optionally damaged, loads it into
 * its one solver and then asks for a node chain or a whole route with names and polylines. Options
 * set on that solver and the network last loaded stay in force until changed, so the order of
 * calls inside a test matters. Link costs and polyline cutting are tried on their own, without
 * files. At the end, totals on random networks are compared with a plain Dijkstra that shares the
 * solver's link costs and repeats its region rule.
 */
#include "routing/KRouteFinding.h"

#include "tests/support/TempDir.h"
#include "tests/support/writers/RoadNetworkWriter.h"

#include <gtest/gtest.h>
#include <tuple>

#include <cmath>
#include <functional>
#include <optional>
#include <queue>
#include <random>

namespace {

// Attributes: road type in bits 0-1, lane class in 2-3, highway class in 4-7.
constexpr int32_t Attr(int32_t Type, int32_t Lanes, int32_t Highway)
{
    // Shifts bind tighter than the bitwise or, so no brackets are needed: Attr(1, 0, 3) is 1 | 0 |
    // 48 = 49. Nothing is masked, so an argument too large for its field would spill into the next
    // one.
    return Type | Lanes << 2 | Highway << 4;
}

// Gathers what FindRoute hands back through its reference parameters. Names, Counts and Points run
// in parallel, one entry for a piece of road; Nodes is the chain of node numbers and has a length
// of its own.
struct TRoute {
    bool Found = false;
    std::vector<std::string> Names;
    std::vector<int32_t> Counts;
    std::vector<std::vector<TKMapPoint>> Points;
    std::vector<int32_t> Nodes;
};

// GoogleTest builds a new fixture for each test, so every test starts with an empty directory
// object and a solver that has loaded nothing. Within one test the same solver may load several
// networks in turn.
class RouteFixture : public ::testing::Test {
protected:
    // Returns the path of the node file, the one LoadNetwork is given; the companion files share
    // its base name. The write is checked with EXPECT because ASSERT can only be used in functions
    // that return void.
    std::string Write(const TRoadNetworkFixture& F, const TRoadNetworkDamage& D = {})
    {
        // A fresh name each time, so that no file of an earlier network is left to be read.
        const std::string base = Dir.File("Net" + std::to_string(++FWritten));
        EXPECT_TRUE(WriteRoadNetwork(base, F, D));
        return base + ".rdn";
    }
    // Hands back the solver's own verdict instead of asserting it, so that tests of damaged files
    // can expect false.
    bool Load(const TRoadNetworkFixture& F, const TRoadNetworkDamage& D = {})
    {
        return Solver.LoadNetwork(Write(F, D));
    }
    // Runs a whole route without a progress callback. The agreement of the parallel lists is
    // checked here, on failed routes too, so the tests need not repeat it.
    TRoute Route(const TKMapPoint& From, const TKMapPoint& To)
    {
        TRoute r;
        r.Found =
            Solver.FindRoute(From, To, nullptr, nullptr, r.Names, r.Counts, r.Points, r.Nodes);
        EXPECT_EQ(r.Names.size(), r.Counts.size());
        EXPECT_EQ(r.Names.size(), r.Points.size());
        for (size_t i = 0; i < r.Points.size(); ++i)
            EXPECT_EQ(size_t(r.Counts[i]), r.Points[i].size()) << i;
        return r;
    }
    TKMapPoint Pos(const TRoadNetworkFixture& F, int32_t Node) const
    {
        return F.Nodes[size_t(Node - 1)].Position;
    }

    // Members are destroyed in reverse order, so the solver goes before the directory that holds
    // its network files.
    TempDir Dir;
    TKRouteSolver Solver;
    // Raised before use, so the first network of a test is Net1; DamagedNodeFilesAreRefused relies
    // on that name.
    int FWritten = 0;
};

} // namespace

// The cost is the travel time in whole seconds. The speed is the sum of a road type, a lane class
// and a highway part, so sealed two lanes give 60 + 30 = 90 km/h = 25 m/s, and 1000 m take 40 s.
// The last row would take 480,000,000 s at 15 km/h, which is why it has to be capped.
TEST(KRouteFinding, LinkCostTable)
{
    struct Case {
        const char* what;
        int32_t length, attribute;
        uint16_t cost;
    } cases[] = {
        // 60 sealed + 10 one lane + 35 highway class 3 = 105 km/h: 1000 / 29.17 = 34.29.
        {"105 km/h over 1000 m", 1000, Attr(1, 0, 3), 34},
        {"only the low byte counts", 1000, 0x7F00 | Attr(1, 0, 3), 34},
        {"sealed two lanes, 90 km/h", 1000, Attr(1, 1, 0), 40},
        {"type 0 one lane, 15 km/h", 100, Attr(0, 0, 0), 24},
        {"unmetalled four lanes, highway 15: 67 km/h", 5000, Attr(3, 3, 15), 269},
        {"no length still costs 1", 0, Attr(1, 1, 0), 1},
        {"a length below zero costs 1", -50, Attr(1, 1, 0), 1},
        // 10 + 40 + 22 = 72 km/h, 20 m/s: halves go to the even neighbour.
        {"1.5 s to even", 30, Attr(3, 3, 12), 2},
        {"2.5 s to even", 50, Attr(3, 3, 12), 2},
        // Far beyond 16 bits: the highest passable cost, not a wrapped cheap one.
        {"too long for 16 bits", 2000000000, Attr(0, 0, 0), 0xFFFE},
    };
    // Default options and no network: a link cost depends only on the options, the length and the
    // attribute.
    TKRouteSolver s;
    for (const Case& c : cases)
        EXPECT_EQ(s.LinkCost(c.length, c.attribute), c.cost) << c.what;
}

// Each row turns off one switch. Closed roads must cost exactly ImpassableLinkCost, while for open
// ones any other cost will do, since the speeds are tested elsewhere. Road type 0 has no switch of
// its own and stays open without sealed roads; lane classes 2 and 3 share one switch.
TEST(KRouteFinding, SwitchedOffRoadsAreImpassable)
{
    struct Case {
        const char* what;
        // In the order of the SetOptions parameters, to which they are passed one by one below.
        // They are all bools, so a swapped pair would still compile.
        bool highways, sealed, metalled, unmetalled, four, two, one;
        std::vector<int32_t> closed, open;
    } cases[] = {
        {"no sealed roads",
         true,
         false,
         true,
         true,
         true,
         true,
         true,
         {Attr(1, 0, 0), Attr(1, 3, 2)},
         {Attr(0, 0, 0), Attr(2, 0, 0), Attr(3, 0, 0)}},
        {"no metalled roads",
         true,
         true,
         false,
         true,
         true,
         true,
         true,
         {Attr(2, 1, 0)},
         {Attr(1, 1, 0), Attr(3, 1, 0)}},
        {"no unmetalled roads",
         true,
         true,
         true,
         false,
         true,
         true,
         true,
         {Attr(3, 0, 0), Attr(3, 2, 5)},
         {Attr(2, 2, 5)}},
        {"no one-lane roads",
         true,
         true,
         true,
         true,
         true,
         true,
         false,
         {Attr(1, 0, 0)},
         {Attr(1, 1, 0)}},
        {"no two-lane roads",
         true,
         true,
         true,
         true,
         true,
         false,
         true,
         {Attr(1, 1, 0)},
         {Attr(1, 0, 0), Attr(1, 2, 0)}},
        {"no three- and four-lane roads",
         true,
         true,
         true,
         true,
         false,
         true,
         true,
         {Attr(1, 2, 0), Attr(1, 3, 0)},
         {Attr(1, 1, 0)}},
        {"no highways",
         false,
         true,
         true,
         true,
         true,
         true,
         true,
         {Attr(1, 1, 1), Attr(0, 0, 15), 0x10},
         {Attr(1, 1, 0), 0x0F}},
    };
    for (const Case& c : cases) {
        // A new solver for each row, so that no switch carries over from the row before.
        TKRouteSolver s;
        s.SetOptions(c.highways, c.sealed, c.metalled, c.unmetalled, c.four, c.two, c.one);
        for (int32_t a : c.closed)
            EXPECT_EQ(s.LinkCost(1000, a), ImpassableLinkCost) << c.what << " " << a;
        for (int32_t a : c.open)
            EXPECT_NE(s.LinkCost(1000, a), ImpassableLinkCost) << c.what << " " << a;
    }
}

// Pins the defaults that the expected costs in the other tests are worked out from. The formula
// for classes 3 to 15 rounds halves to even: class 4 gives 33.5 and so 34, class 6 gives 30.5 and
// so 30.
TEST(KRouteFinding, DefaultSpeeds)
{
    const TKRouteOptions o;
    EXPECT_EQ(o.HighwaySpeed[0], 0);
    EXPECT_EQ(o.HighwaySpeed[1], 45);
    EXPECT_EQ(o.HighwaySpeed[2], 40);
    for (int i = 3; i <= 15; ++i)
        EXPECT_EQ(o.HighwaySpeed[i], int32_t(std::nearbyint((15 - i) * 1.5 + 17))) << i;
    EXPECT_EQ(o.RoadTypeSpeed[1], 60);
    EXPECT_EQ(o.LaneClassSpeed[3], 40);
    EXPECT_DOUBLE_EQ(o.DetourFactor, 1.5);
    // Highway classes change the cost one by one.
    TKRouteSolver s;
    // The link is 10 km long so that even neighbouring classes differ after rounding: class 14 at
    // 108 km/h takes 333 s, class 15 at 107 km/h takes 336 s.
    for (int h = 1; h <= 15; ++h)
        EXPECT_EQ(s.LinkCost(10000, Attr(1, 1, h)),
                  uint16_t(std::nearbyint(10000 / ((60 + 30 + o.HighwaySpeed[h]) / 3.6))))
            << h;
}

// Nodes are numbered from 1 in the order they are added, and -1 means that there is none. From (0,
// -300) nodes 1 and 3 are both about 1044 units away, nodes 2 and 4 are 1300 and 1290, so the tie
// decides.
TEST_F(RouteFixture, NearestNodeTakesTheLowerNumberOnATie)
{
    TRoadNetworkFixture f;
    AddRoadNode(f, {1000, 0});
    AddRoadNode(f, {0, 1000});
    AddRoadNode(f, {-1000, 0});
    AddRoadNode(f, {0, 990});
    EXPECT_EQ(Solver.NearestNode({0, 0}), -1) << "nothing loaded";
    ASSERT_TRUE(Load(f));
    EXPECT_EQ(Solver.NodeCount(), 4);
    EXPECT_EQ(Solver.NearestNode({0, -300}), 1); // 1 and 3 equally far
    EXPECT_EQ(Solver.NearestNode({0, 0}), 4);
    EXPECT_EQ(Solver.NearestNode({-600, 0}), 3);
    EXPECT_EQ(Solver.NearestNode({INT32_MIN, INT32_MIN}), -1) << "the none point";
    // One coordinate at INT32_MIN does not make the none point, so the search must run. The x
    // distance to node 1 is 2147484648, more than a signed 32-bit number can hold, so the
    // differences need a wider type.
    EXPECT_EQ(Solver.NearestNode({INT32_MIN, 0}), 3);
}

// A node belongs to the region when its distances to both end points add up to less than the
// limit. The limit is the distance between the ends times the detour factor, but at least 10000
// units; ten units make a metre.
TEST_F(RouteFixture, RegionIsAnEllipseOfAtLeast10000Units)
{
    // End points 400 m apart: the limit is 10000 units, not 1.5 x 4000.
    TRoadNetworkFixture f;
    const int32_t s = AddRoadNode(f, {100000, 100000});
    const int32_t e = AddRoadNode(f, {104000, 100000});
    AddRoadNode(f, {102000, 104000}); // 4472 + 4472 units from the foci: inside
    AddRoadNode(f, {102000, 105000}); // 5385 + 5385: outside
    AddRoadNode(f, {97000, 100000});  // 3000 + 7000 = 10000: not below the limit
    AddRoadNode(f, {97001, 100000});  // 2999 + 6999: inside
    AddRoad(f, s, e, Attr(1, 1, 0), 400, "Road");
    ASSERT_TRUE(Load(f));
    std::vector<int32_t> chain;
    EXPECT_TRUE(Solver.Search(s, e, chain));
    // The two ends, the node at (102000, 104000) and the one at (97001, 100000). The node whose
    // sum is exactly 10000 shows that the bound is exclusive.
    EXPECT_EQ(Solver.RegionCount(), 4);
    EXPECT_EQ(chain, (std::vector<int32_t>{s, e}));

    // The detour factor widens it.
    Solver.Options().DetourFactor = 5.0; // limit 20000
    // The options are read afresh by each search, so a changed factor works without loading again.
    // The largest sum here is 10770, well below 20000, so all six nodes are in.
    EXPECT_TRUE(Solver.Search(s, e, chain));
    EXPECT_EQ(Solver.RegionCount(), 6);
}

// Both points lie nearest to node A, so the start and the end fall together. That counts as no
// route, not as an empty route that was found.
TEST_F(RouteFixture, StartAndEndOnOneNodeIsNoRoute)
{
    TRoadNetworkFixture f;
    const int32_t a = AddRoadNode(f, {0, 0}), b = AddRoadNode(f, {10000, 0});
    AddRoad(f, a, b, Attr(1, 1, 0), 1000, "Road");
    ASSERT_TRUE(Load(f));
    const TRoute r = Route({10, 10}, {-20, 5});
    EXPECT_FALSE(r.Found);
    EXPECT_TRUE(r.Nodes.empty());
    // Filled beforehand to show that a failed search empties the caller's chain.
    std::vector<int32_t> chain{7};
    EXPECT_FALSE(Solver.Search(a, a, chain));
    EXPECT_TRUE(chain.empty());
    // The network has nodes 1 and 2 only, so 0 and 3 are the first numbers outside it on either
    // side.
    EXPECT_FALSE(Solver.Search(0, b, chain));
    EXPECT_FALSE(Solver.Search(a, 3, chain));
}

// The search goes by time, not by distance. The track is half as long in metres as the detour over
// M, yet more than three times slower.
TEST_F(RouteFixture, QuickRoadBeatsShortSlowOne)
{
    // A straight unmetalled one-lane track (20 km/h, 1000 m: 180 s) against a highway
    // detour over M (135 km/h, 2 x 1000 m: 2 x 27 s).
    TRoadNetworkFixture f;
    const int32_t a = AddRoadNode(f, {0, 0});
    const int32_t m = AddRoadNode(f, {5000, 4000});
    const int32_t b = AddRoadNode(f, {10000, 0});
    AddRoad(f, a, b, Attr(3, 0, 0), 1000, "Back Track", {{5000, 0}});
    AddRoad(f, a, m, Attr(1, 1, 1), 1000, "State Highway 1");
    AddRoad(f, m, b, Attr(1, 1, 1), 1000, "Bridge Street");
    ASSERT_TRUE(Load(f));

    TRoute r = Route({0, 0}, {10000, 0});
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(r.Nodes, (std::vector<int32_t>{a, m, b}));
    EXPECT_EQ(r.Names, (std::vector<std::string>{"State Highway 1", "Bridge Street"}));
    EXPECT_EQ(r.Points[0], (std::vector<TKMapPoint>{{0, 0}, {5000, 4000}}));
    // Links are rounded one by one before they are added: each takes 26.67 s and counts as 27,
    // which makes 54, whereas rounding the sum would give 53.
    EXPECT_EQ(Solver.NodeCost(b), 54u);

    // Without sealed roads (or highways) the track it is.
    for (bool highways : {true, false}) {
        // The second argument is the switch for sealed roads, so each pass turns off one of the
        // two. The detour is both sealed and a highway, so either switch closes it, while the
        // unmetalled track with highway class 0 stays open.
        Solver.SetOptions(highways, !highways, true, true, true, true, true);
        r = Route({0, 0}, {10000, 0});
        ASSERT_TRUE(r.Found) << highways;
        EXPECT_EQ(r.Nodes, (std::vector<int32_t>{a, b}));
        EXPECT_EQ(r.Names, std::vector<std::string>{"Back Track"});
        EXPECT_EQ(r.Points[0], (std::vector<TKMapPoint>{{0, 0}, {5000, 0}, {10000, 0}}));
        EXPECT_EQ(Solver.NodeCost(b), 180u);
    }
    // Nothing open: no route.
    Solver.SetOptions(true, false, true, false, true, true, true);
    EXPECT_FALSE(Route({0, 0}, {10000, 0}).Found);
}

// A link is followed by finding the node that holds the matching way back. When the link's target
// does not hold it, the nodes joined to that target by connectors are searched, and the chain
// passes through the one that does.
TEST_F(RouteFixture, JunctionNodesJoinedByConnectors)
{
    // The junction J is two nodes. A's road leads to J1, but its way back is stored at J2;
    // B's road leaves from J1.
    TRoadNetworkFixture f;
    const int32_t a = AddRoadNode(f, {0, 0});
    const int32_t j1 = AddRoadNode(f, {10000, 0});
    const int32_t j2 = AddRoadNode(f, {10010, 10});
    const int32_t b = AddRoadNode(f, {20000, 0});
    f.Segments.push_back({{{0, 0}, {10010, 10}}, "West Road", {}, {}, {}});
    // Links are target, segment number, attribute and length. They are pushed by hand because
    // AddRoad would store the way back at J1 itself; segment numbers, like node numbers, start at
    // 1.
    f.Nodes[size_t(a - 1)].Links.push_back({j1, 1, Attr(1, 1, 0), 1000});
    f.Nodes[size_t(j2 - 1)].Links.push_back({a, 1, Attr(1, 1, 0), 1000});
    AddConnector(f, j1, j2);
    AddRoad(f, j1, b, Attr(1, 1, 0), 1000, "East Road");
    ASSERT_TRUE(Load(f));

    const TRoute r = Route({0, 0}, {20000, 0});
    ASSERT_TRUE(r.Found);
    // J2 comes before J1 although A's link names J1: the road is taken to arrive where its way
    // back is stored, and the connector then leads on to J1.
    EXPECT_EQ(r.Nodes, (std::vector<int32_t>{a, j2, j1, b}));
    EXPECT_EQ(r.Names, (std::vector<std::string>{"West Road", "East Road"}));
    EXPECT_EQ(r.Points[0], (std::vector<TKMapPoint>{{0, 0}, {10010, 10}}));
    EXPECT_EQ(r.Points[1], (std::vector<TKMapPoint>{{10000, 0}, {20000, 0}}));
    // The connector adds nothing: both junction nodes cost what the road to them costs.
    EXPECT_EQ(Solver.NodeCost(j1), 40u);
    EXPECT_EQ(Solver.NodeCost(j2), 40u);
    EXPECT_EQ(Solver.NodeCost(b), 80u);
}

// The limit is 1.5 x 20000 = 30000 units and J2 is 5,000,000 away. If the region were applied to
// nodes reached through a connector, the only way to B would be lost.
TEST_F(RouteFixture, JunctionNodeOutsideTheRegionStillJoinsTheWaves)
{
    // J2, matched through J1's connector, lies far outside the search region: it takes its
    // cost and its turn in the waves like any other node.
    TRoadNetworkFixture f;
    const int32_t a = AddRoadNode(f, {0, 0});
    const int32_t j1 = AddRoadNode(f, {10000, 0});
    const int32_t j2 = AddRoadNode(f, {10000, 5000000});
    const int32_t b = AddRoadNode(f, {20000, 0});
    f.Segments.push_back({{{0, 0}, {10000, 0}}, "West Road", {}, {}, {}});
    f.Nodes[size_t(a - 1)].Links.push_back({j1, 1, Attr(1, 1, 0), 1000});
    f.Nodes[size_t(j2 - 1)].Links.push_back({a, 1, Attr(1, 1, 0), 1000});
    AddConnector(f, j1, j2);
    AddRoad(f, j1, b, Attr(1, 1, 0), 1000, "East Road");
    ASSERT_TRUE(Load(f));
    std::vector<int32_t> chain;
    std::vector<int32_t> seen;
    ASSERT_TRUE(Solver.Search(
        a, b, chain, [&](void*, TKRouteSolver*, int32_t P) { seen.push_back(P); }, nullptr));
    EXPECT_EQ(Solver.RegionCount(), 3);
    EXPECT_EQ(chain, (std::vector<int32_t>{a, j2, j1, b}));
    EXPECT_EQ(Solver.NodeCost(b), 80u);
    // Four nodes lie on the chain but the region counts three, so a percentage taken straight from
    // the region count could run past 100.
    for (int32_t p : seen)
        EXPECT_LE(p, 100);
}

// The mirror of the connector tests above: here the mismatch is at the near end of the link. T's
// way back names G2, so the junction of G1 is searched for G2, and the chain takes the connector
// before the road.
TEST_F(RouteFixture, LinkLeavingFromAnotherNodeOfTheJunction)
{
    // G1 links to T, but T's way back leads to G2 of G's junction, and G2 has no link to T:
    // only the search around G finds the road.
    TRoadNetworkFixture f;
    const int32_t a = AddRoadNode(f, {0, 0});
    const int32_t g1 = AddRoadNode(f, {10000, 0});
    const int32_t g2 = AddRoadNode(f, {10000, 20});
    const int32_t t = AddRoadNode(f, {20000, 0});
    const int32_t b = AddRoadNode(f, {30000, 0});
    AddRoad(f, a, g1, Attr(1, 1, 0), 1000, "First Road");
    AddConnector(f, g1, g2);
    f.Segments.push_back({{{10000, 20}, {20000, 0}}, "Second Road", {}, {}, {}});
    // Read after the push, so the size is the number of the segment just added, whatever the
    // helpers above have put in before it.
    const auto second = int32_t(f.Segments.size());
    f.Nodes[size_t(g1 - 1)].Links.push_back({t, second, Attr(1, 1, 0), 1000});
    f.Nodes[size_t(t - 1)].Links.push_back({g2, second, Attr(1, 1, 0), 1000});
    AddRoad(f, t, b, Attr(1, 1, 0), 1000, "Third Road");
    ASSERT_TRUE(Load(f));

    const TRoute r = Route({0, 0}, {30000, 0});
    ASSERT_TRUE(r.Found);
    // G2 is in the chain although it has no link to T itself. The step over the connector is free,
    // so T costs 40 + 40 = 80.
    EXPECT_EQ(r.Nodes, (std::vector<int32_t>{a, g1, g2, t, b}));
    EXPECT_EQ(r.Names, (std::vector<std::string>{"First Road", "Second Road", "Third Road"}));
    EXPECT_EQ(Solver.NodeCost(t), 80u);
    EXPECT_EQ(Solver.NodeCost(b), 120u);
}

// The match can lie any number of connectors away. A search that called itself once for each node
// would be 150,000 calls deep here, so it has to keep its own list of nodes to visit.
TEST_F(RouteFixture, LongConnectorChainsDoNotExhaustTheStack)
{
    // A junction of 150,000 nodes in a row: the match of A's road lies at its far end, so the
    // search for it goes the whole length.
    constexpr int32_t Length = 150000;
    TRoadNetworkFixture f;
    const int32_t a = AddRoadNode(f, {0, 0});
    const int32_t first = AddRoadNode(f, {5000, 0});
    // Starts at 1 because the first junction node already exists, so the junction has exactly
    // Length nodes. They are numbered in a row, which is what makes n - 1 the neighbour and lets
    // the last number be computed.
    for (int32_t i = 1; i < Length; ++i) {
        const int32_t n = AddRoadNode(f, {5000, 0});
        AddConnector(f, n - 1, n);
    }
    const int32_t last = first + Length - 1;
    f.Segments.push_back({{{0, 0}, {5000, 0}}, "Long Road", {}, {}, {}});
    f.Nodes[size_t(a - 1)].Links.push_back({first, 1, Attr(1, 1, 0), 500});
    f.Nodes[size_t(last - 1)].Links.push_back({a, 1, Attr(1, 1, 0), 500});
    ASSERT_TRUE(Load(f));
    std::vector<int32_t> chain;
    ASSERT_TRUE(Solver.Search(a, first, chain));
    // A, then the whole junction from its far end back to its first node: 1 + 150000 entries. The
    // 20 s are those of the road alone, 500 m at 25 m/s, so 149,999 connectors add nothing.
    EXPECT_EQ(chain.size(), size_t(Length + 1));
    EXPECT_EQ(chain[1], last);
    EXPECT_EQ(Solver.NodeCost(first), 20u);

    // The other side: the junction's first node links on to T, whose way back is stored
    // against the far end.
    const int32_t t = AddRoadNode(f, {9000, 0});
    // The same fixture grows by a second segment, hence the 2 in the links below. It is written
    // under a new name and loaded again, as the solver knows nothing of changes to the fixture.
    f.Segments.push_back({{{5000, 0}, {9000, 0}}, "Far Road", {}, {}, {}});
    f.Nodes[size_t(first - 1)].Links.push_back({t, 2, Attr(1, 1, 0), 500});
    f.Nodes[size_t(t - 1)].Links.push_back({last, 2, Attr(1, 1, 0), 500});
    ASSERT_TRUE(Load(f));
    ASSERT_TRUE(Solver.Search(a, t, chain));
    EXPECT_EQ(chain.back(), t);
    // T must be entered from the far end, the node its way back names, and not from the first
    // node, which holds the link to it.
    EXPECT_EQ(chain[chain.size() - 2], last);
    EXPECT_EQ(Solver.NodeCost(t), 40u);
}

// The piece begins and ends with the given points themselves, even when they lie a little beside
// the line, with the vertices between them in the direction of travel. Points 10 and 20 units off
// are accepted; 60 units beside the line or 100 past its end give an empty piece. A start on an
// inner vertex may leave that vertex in twice.
TEST(KRouteFinding, CutRoadPolyline)
{
    const std::vector<TKMapPoint> line = {{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}};
    struct Case {
        const char* what;
        TKMapPoint from, to;
        std::vector<TKMapPoint> piece;
    } cases[] = {
        {"after one vertex, before another",
         {1200, 0},
         {2900, 0},
         {{1200, 0}, {2000, 0}, {2900, 0}}},
        {"before the first vertex found",
         {1800, 10},
         {2900, 0},
         {{1800, 10}, {2000, 0}, {2900, 0}}},
        {"after the last vertex found",
         {100, 0},
         {2200, -20},
         {{100, 0}, {1000, 0}, {2000, 0}, {2200, -20}}},
        {"end to end", {0, 0}, {3000, 0}, line},
        {"reversed", {2900, 0}, {1200, 0}, {{2900, 0}, {2000, 0}, {1200, 0}}},
        {"reversed whole", {3000, 0}, {0, 0}, {{3000, 0}, {2000, 0}, {1000, 0}, {0, 0}}},
        {"one vertex, both after it", {1100, 0}, {1300, 0}, {{1100, 0}, {1300, 0}}},
        {"one vertex, both before it", {600, 0}, {900, 0}, {{600, 0}, {900, 0}}},
        {"one vertex, on both sides", {1100, 0}, {900, 0}, {{1100, 0}, {1000, 0}, {900, 0}}},
        {"one vertex, on it", {1000, 0}, {1020, 0}, {{1000, 0}, {1000, 0}, {1020, 0}}},
        {"from off the line", {1500, 60}, {2900, 0}, {}},
        {"to off the line", {100, 0}, {3100, 0}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutRoadPolyline(line, c.from, c.to), c.piece) << c.what;
    // Fewer than two vertices make no line, so the result is empty even when both points lie on
    // the single vertex.
    EXPECT_TRUE(CutRoadPolyline({}, {0, 0}, {0, 0}).empty());
    EXPECT_TRUE(CutRoadPolyline({{0, 0}}, {0, 0}, {0, 0}).empty());
}

// Links that follow each other on one segment give one name and one piece, cut once from the first
// node to the last. M at (2500, 0) is no vertex of the road and so must not show up in the points.
TEST_F(RouteFixture, PiecesOfOneSegmentJoinAndEndsAreCut)
{
    // One road segment runs past both ends of the route and through a node in its middle;
    // a second one is stored against the direction of travel.
    TRoadNetworkFixture f;
    const int32_t a = AddRoadNode(f, {1000, 0});
    const int32_t m = AddRoadNode(f, {2500, 0});
    const int32_t b = AddRoadNode(f, {3000, 0});
    const int32_t c = AddRoadNode(f, {3000, 2000});
    f.Segments.push_back({{{0, 0}, {2000, 0}, {3000, 0}, {4000, 0}}, "Long Road", {}, {}, {}});
    f.Segments.push_back({{{3000, 3000}, {3000, 1000}, {3000, 0}}, "Ōtaki Gorge Road", {}, {}, {}});
    // Both links share segment 1 and are stored in both directions. AddRoad is not used because it
    // would give each link a segment of its own, and nothing would be left to join.
    for (auto [p, q] : {std::pair{a, m}, std::pair{m, b}}) {
        f.Nodes[size_t(p - 1)].Links.push_back({q, 1, Attr(1, 1, 0), 100});
        f.Nodes[size_t(q - 1)].Links.push_back({p, 1, Attr(1, 1, 0), 100});
    }
    f.Nodes[size_t(b - 1)].Links.push_back({c, 2, Attr(1, 1, 0), 200});
    f.Nodes[size_t(c - 1)].Links.push_back({b, 2, Attr(1, 1, 0), 200});
    ASSERT_TRUE(Load(f));

    const TRoute r = Route({1000, 0}, {3000, 2000});
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(r.Nodes, (std::vector<int32_t>{a, m, b, c}));
    EXPECT_EQ(r.Names, (std::vector<std::string>{"Long Road", "Ōtaki Gorge Road"}));
    EXPECT_EQ(r.Points[0], (std::vector<TKMapPoint>{{1000, 0}, {2000, 0}, {3000, 0}}));
    // The segment is stored from y = 3000 down to 0 but travelled upwards, so its points come out
    // turned round and end at C, short of the stored end.
    EXPECT_EQ(r.Points[1], (std::vector<TKMapPoint>{{3000, 0}, {3000, 1000}, {3000, 2000}}));
    EXPECT_EQ(r.Counts, (std::vector<int32_t>{3, 3}));
}

// The search uses only nodes and links, so a polyline in the wrong place does not stop it. The
// route is still found with all three nodes, but the piece that cannot be cut is left out together
// with its name, which keeps the lists parallel.
TEST_F(RouteFixture, PieceOffItsPolylineDropsItsNameToo)
{
    TRoadNetworkFixture f;
    const int32_t a = AddRoadNode(f, {0, 0});
    const int32_t m = AddRoadNode(f, {1000, 0});
    const int32_t b = AddRoadNode(f, {2000, 0});
    AddRoad(f, a, m, Attr(1, 1, 0), 100, "Good Road");
    AddRoad(f, m, b, Attr(1, 1, 0), 100, "Bad Road");
    f.Segments[1].Points = {{1000, 500}, {2000, 500}}; // 500 units beside its nodes
    ASSERT_TRUE(Load(f));
    const TRoute r = Route({0, 0}, {2000, 0});
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(r.Nodes.size(), 3u);
    EXPECT_EQ(r.Names, std::vector<std::string>{"Good Road"});
    EXPECT_EQ(r.Points.size(), 1u);
}

// The byte E9 followed by a space is not valid UTF-8, so the name is read as Windows-1252 and
// comes back as UTF-8. The road without a name keeps its entry as an empty string, so that its
// points still have a partner.
TEST_F(RouteFixture, NamesAreUtf8OrWindows1252)
{
    TRoadNetworkFixture f;
    const int32_t a = AddRoadNode(f, {0, 0});
    const int32_t m = AddRoadNode(f, {1000, 0});
    const int32_t b = AddRoadNode(f, {2000, 0});
    AddRoad(f, a, m, Attr(1, 1, 0), 100, "Caf\xE9 Road");
    AddRoad(f, m, b, Attr(1, 1, 0), 100, "");
    ASSERT_TRUE(Load(f));
    const TRoute r = Route({0, 0}, {2000, 0});
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(r.Names, (std::vector<std::string>{"Café Road", ""}));
}

// 400 km at 15 km/h would take 96000 s, so each link is capped at 65534. The sum of 131068 does
// not fit 16 bits either, which is why node costs are kept wider than link costs.
TEST_F(RouteFixture, TotalsBeyond16Bits)
{
    // Two links of 65534 s each: the route still counts them whole.
    TRoadNetworkFixture f;
    const int32_t a = AddRoadNode(f, {0, 0});
    const int32_t m = AddRoadNode(f, {20000, 0});
    const int32_t b = AddRoadNode(f, {40000, 0});
    AddRoad(f, a, m, Attr(0, 0, 0), 400000, "Slow One");
    AddRoad(f, m, b, Attr(0, 0, 0), 400000, "Slow Two");
    ASSERT_TRUE(Load(f));
    const TRoute r = Route({0, 0}, {40000, 0});
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(r.Nodes, (std::vector<int32_t>{a, m, b}));
    EXPECT_EQ(Solver.NodeCost(b), 2u * 0xFFFE);
}

// In the first network all four nodes are inside the region, since the limit is at least 10000
// units; what is missing is a road between B and C. In the second the roads exist, but the middle
// node lies 900000 units away.
TEST_F(RouteFixture, UnreachableEndIsNoRoute)
{
    TRoadNetworkFixture f;
    const int32_t a = AddRoadNode(f, {0, 0}), b = AddRoadNode(f, {1000, 0});
    const int32_t c = AddRoadNode(f, {3000, 0}), d = AddRoadNode(f, {4000, 0});
    AddRoad(f, a, b, Attr(1, 1, 0), 100, "One");
    AddRoad(f, c, d, Attr(1, 1, 0), 100, "Two");
    ASSERT_TRUE(Load(f));
    const TRoute r = Route({0, 0}, {4000, 0});
    EXPECT_FALSE(r.Found);
    EXPECT_TRUE(r.Names.empty());
    EXPECT_TRUE(r.Nodes.empty());
    EXPECT_EQ(Solver.NodeCost(d), UnreachedRouteCost);
    // A node outside the search region is not reached either: the road to D runs far away.
    TRoadNetworkFixture g;
    const int32_t s = AddRoadNode(g, {0, 0}), far = AddRoadNode(g, {0, 900000});
    const int32_t e = AddRoadNode(g, {1000, 0});
    AddRoad(g, s, far, Attr(1, 1, 0), 100, "Up");
    AddRoad(g, far, e, Attr(1, 1, 0), 100, "Down");
    ASSERT_TRUE(Load(g));
    EXPECT_FALSE(Route({0, 0}, {1000, 0}).Found);
}

// The nodes stand in one line with equal steps, so the search works through them one after
// another. Each road is 10 m long and would round to 0 s, but costs the minimum of 1.
TEST_F(RouteFixture, ProgressAtMostEveryFivePercent)
{
    TRoadNetworkFixture f;
    for (int32_t i = 0; i < 200; ++i) {
        AddRoadNode(f, {i * 100, 0});
        if (i > 0)
            AddRoad(f, i, i + 1, Attr(1, 1, 0), 10, "Road " + std::to_string(i));
    }
    ASSERT_TRUE(Load(f));
    std::vector<int32_t> seen;
    int target = 0;
    std::vector<std::string> names;
    std::vector<int32_t> counts, nodes;
    std::vector<std::vector<TKMapPoint>> points;
    ASSERT_TRUE(Solver.FindRoute(
        {0, 0}, {19900, 0},
        [&](void* t, TKRouteSolver* s, int32_t p) {
            // The caller's pointer must come through untouched, and the solver passed along must
            // be the one that is searching.
            EXPECT_EQ(t, &target);
            EXPECT_EQ(s, &Solver);
            seen.push_back(p);
        },
        &target, names, counts, points, nodes));
    EXPECT_EQ(nodes.size(), 200u);
    EXPECT_EQ(names.size(), 199u);
    ASSERT_GE(seen.size(), 15u);
    // Steps of 5 from 0 to 100 make 21 calls at most. The lower bound makes sure that the callback
    // is really used, and the check of the steps leaves one point of slack for rounding.
    EXPECT_LE(seen.size(), 21u);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i] - seen[i - 1], 4) << i;
    EXPECT_LE(seen.back(), 100);
}

// A load that fails must say why and leave the solver with no network, even though a good one was
// loaded before it.
TEST_F(RouteFixture, DamagedNodeFilesAreRefused)
{
    TRoadNetworkFixture f;
    const int32_t a = AddRoadNode(f, {0, 0}), b = AddRoadNode(f, {1000, 0});
    AddRoad(f, a, b, Attr(1, 1, 0), 100, "Road");
    ASSERT_TRUE(Load(f));
    EXPECT_EQ(Solver.BaseName(), Dir.File("Net1"));

    using TDamage = std::function<void(TRoadNetworkFixture&, TRoadNetworkDamage&)>;
    // Compared as whole strings, so a change to the wording in the solver has to be made here as
    // well.
    const std::string shortFile = "it is shorter than the junctions it counts";
    const std::string junction = "a junction has more roads than a junction can hold";
    const std::string target = "a road leads to a junction the network does not hold";
    // A damage works either on the fixture, whose contents are then written wrong, or on the
    // writer's own settings, such as bytes cut off the end. The two nodes take up 160 bytes, so
    // dropping 160 leaves just the header and dropping 165 cuts into it.
    const std::tuple<const char*, TDamage, std::string> cases[] = {
        {"wrong magic", [](auto&, auto& d) { d.Magic = 0x02B4A548; },
         "it does not begin as a road network"},
        {"one byte short", [](auto&, auto& d) { d.DropNodeBytes = 1; }, shortFile},
        {"header only", [](auto&, auto& d) { d.DropNodeBytes = 160; }, shortFile},
        {"header cut", [](auto&, auto& d) { d.DropNodeBytes = 165; },
         "it does not begin as a road network"},
        {"more nodes than the file holds", [](auto&, auto& d) { d.NodeCount = 3; }, shortFile},
        {"a count beyond memory", [](auto&, auto& d) { d.NodeCount = 0xFFFFFFFF; }, shortFile},
        {"five links", [](auto& g, auto&) { g.Nodes[1].LinkCount = 5; }, junction},
        {"links below zero", [](auto& g, auto&) { g.Nodes[1].LinkCount = -1; }, junction},
        {"target 0", [](auto& g, auto&) { g.Nodes[1].Links[0].Target = 0; }, target},
        {"target beyond the nodes", [](auto& g, auto&) { g.Nodes[1].Links[0].Target = 3; },
         target},
        {"target far below", [](auto& g, auto&) { g.Nodes[1].Links[0].Target = INT32_MIN; },
         target},
    };
    for (const auto& [what, damage, why] : cases) {
        // Copied for each case, so that the damages do not add up and each message belongs to one
        // fault.
        TRoadNetworkFixture g = f;
        TRoadNetworkDamage d;
        damage(g, d);
        EXPECT_FALSE(Load(g, d)) << what;
        EXPECT_EQ(Solver.GetLastError(), why) << what;
        EXPECT_FALSE(Solver.Loaded()) << what;
        EXPECT_EQ(Solver.NodeCount(), 0) << what;
        EXPECT_EQ(Solver.NearestNode({0, 0}), -1) << what;
    }
    EXPECT_FALSE(Solver.LoadNetwork(Dir.File("Missing.rdn")));
    EXPECT_EQ(Solver.GetLastError(), "it cannot be opened");
    EXPECT_FALSE(Solver.LoadNetwork(Dir.Path().string()));

    // No nodes at all is a network with nothing to find.
    ASSERT_TRUE(Load(TRoadNetworkFixture{}));
    // Unlike the cases above, an empty network loads successfully; it simply has no nearest node,
    // so no route can start.
    EXPECT_EQ(Solver.NearestNode({0, 0}), -1);
    EXPECT_FALSE(Route({0, 0}, {5, 5}).Found);
}

// The companion files do not decide whether a network loads; damage to them shows when a route is
// assembled. The search itself succeeds on these networks, so each failure below comes from
// reading segments, points or names.
TEST_F(RouteFixture, DamagedCompanionFilesFailTheRoute)
{
    TRoadNetworkFixture f;
    const int32_t a = AddRoadNode(f, {0, 0});
    const int32_t m = AddRoadNode(f, {1000, 0});
    const int32_t b = AddRoadNode(f, {2000, 0});
    AddRoad(f, a, m, Attr(1, 1, 0), 100, "West");
    AddRoad(f, m, b, Attr(1, 1, 0), 100, "East");
    ASSERT_TRUE(Load(f));
    ASSERT_TRUE(Route({0, 0}, {2000, 0}).Found);

    using TDamage = std::function<void(TRoadNetworkFixture&, TRoadNetworkDamage&)>;
    // Sets the segment number of the road between M and B on both of its sides: B's only link, and
    // M's second one after the link to A. The network has two segments, so 3 is the first number
    // beyond them.
    auto segment = [](int32_t Value) {
        return [Value](TRoadNetworkFixture& g, TRoadNetworkDamage&) {
            g.Nodes[2].Links[0].Segment = Value;
            g.Nodes[1].Links[1].Segment = Value;
        };
    };
    const std::pair<const char*, TDamage> cases[] = {
        {"no segment file", [](auto&, auto& d) { d.Omit = {".rdx"}; }},
        {"no point file", [](auto&, auto& d) { d.Omit = {".rdp"}; }},
        {"no name index", [](auto&, auto& d) { d.Omit = {".rnx"}; }},
        {"no name file", [](auto&, auto& d) { d.Omit = {".rnn"}; }},
        {"segment beyond the segment file", segment(3)},
        {"segment below -1", segment(-2)},
        {"points past the point file", [](auto& g, auto&) { g.Segments[1].PointOffset = 24; }},
        {"points before the point file", [](auto& g, auto&) { g.Segments[1].PointOffset = -8; }},
        {"too many points", [](auto& g, auto&) { g.Segments[0].PointCount = 5; }},
        {"a huge point count", [](auto& g, auto&) { g.Segments[0].PointCount = INT32_MAX; }},
        {"points below zero", [](auto& g, auto&) { g.Segments[0].PointCount = -1; }},
        {"name index beyond the index", [](auto& g, auto&) { g.Segments[1].NameIndex = 3; }},
        {"name past the name file",
         [](auto&, auto& d) {
             d.NameRecord = 2;
             d.NameOffset = 5;
         }},
        {"name far past the name file",
         [](auto&, auto& d) {
             d.NameRecord = 1;
             d.NameOffset = 0xFFFFFFF0;
         }},
        {"name too long",
         [](auto&, auto& d) {
             d.NameRecord = 2;
             d.NameLength = 5;
         }},
    };
    for (const auto& [what, damage] : cases) {
        TRoadNetworkFixture g = f;
        TRoadNetworkDamage d;
        damage(g, d);
        ASSERT_TRUE(Load(g, d)) << what;
        const TRoute r = Route({0, 0}, {2000, 0});
        EXPECT_FALSE(r.Found) << what;
        // The western road may be read before the fault in the eastern one is met, so what has
        // been gathered up to then must be thrown away as well.
        EXPECT_TRUE(r.Names.empty() && r.Points.empty() && r.Nodes.empty()) << what;
        // The files are named: a damaged companion is not "no route".
        EXPECT_NE(Solver.GetLastError().find(Solver.BaseName()), std::string::npos)
            << what << ": " << Solver.GetLastError();
    }
    ASSERT_TRUE(Load(f));
    EXPECT_TRUE(Route({0, 0}, {2000, 0}).Found);
    // A good route also clears the error left by the last damaged one, so the text always belongs
    // to the latest call.
    EXPECT_EQ(Solver.GetLastError(), "");
    // A name index of 0 or below is no name; segment 0 adds no piece.
    TRoadNetworkFixture g = f;
    // These values are allowed, unlike the damaged ones above. The western road comes out with an
    // empty name; the eastern one gives no piece at all, yet its node stays in the chain, hence
    // one name and three nodes.
    g.Segments[0].NameIndex = -4;
    g.Nodes[2].Links[0].Segment = 0;
    g.Nodes[1].Links[1].Segment = 0;
    ASSERT_TRUE(Load(g));
    const TRoute r = Route({0, 0}, {2000, 0});
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(r.Names, std::vector<std::string>{""});
    EXPECT_EQ(r.Nodes.size(), 3u);
}

namespace {

// A random network without connectors: nodes scattered over a square, each joined to some of
// its near neighbours by roads of random classes and lengths, at most four links a node.
TRoadNetworkFixture RandomNetwork(std::mt19937& Rng, int32_t Count)
{
    TRoadNetworkFixture f;
    // Attributes cover the whole byte, so every mix of type, lanes and highway class can occur.
    // The stretch is in percent and makes roads up to 1.6 times as long as the straight line.
    std::uniform_int_distribution<int32_t> coord(0, 200000), attr(0, 255), stretch(100, 160);
    for (int32_t i = 0; i < Count; ++i)
        AddRoadNode(f, {coord(Rng), coord(Rng)});
    for (int32_t i = 1; i <= Count; ++i) {
        std::vector<std::pair<double, int32_t>> near;
        for (int32_t j = 1; j <= Count; ++j)
            if (j != i)
                near.emplace_back(std::hypot(double(f.Nodes[size_t(i - 1)].Position.x -
                                                    f.Nodes[size_t(j - 1)].Position.x),
                                             double(f.Nodes[size_t(i - 1)].Position.y -
                                                    f.Nodes[size_t(j - 1)].Position.y)),
                                  j);
        // Only the three nearest are needed, so the rest stays unsorted. Pairs compare by distance
        // and then by number, which settles ties. Count has to be at least 4, or there would be
        // fewer than three neighbours to take.
        std::partial_sort(near.begin(), near.begin() + 3, near.end());
        for (int k = 0; k < 3; ++k) {
            const int32_t j = near[size_t(k)].second;
            // A node holds four links at most and a road takes one at each end, so both are
            // checked. Two nodes may pick each other and get two parallel roads between them.
            if (f.Nodes[size_t(i - 1)].Links.size() >= 4 ||
                f.Nodes[size_t(j - 1)].Links.size() >= 4)
                continue;
            // Node distances are in tenths of a metre and link lengths in metres: 5000 units with
            // a stretch of 120 make 600 m.
            const auto length = int32_t(near[size_t(k)].first / 10 * stretch(Rng) / 100);
            AddRoad(f, i, j, attr(Rng), length, "");
        }
    }
    return f;
}

// The floor: Dijkstra over the nodes of the same region with the solver's link costs.
uint32_t PlainDijkstra(const TKRouteSolver& S, int32_t From, int32_t To)
{
    const TKRoadNode& s = S.Node(From);
    const TKRoadNode& e = S.Node(To);
    // Rounded to whole units before it is compared. A node right on the edge that fell inside here
    // but outside in the solver would make the totals differ without any fault in the search.
    auto dist = [](const TKRoadNode& n, const TKRoadNode& p) {
        return int64_t(std::nearbyint(std::hypot(double(n.x - p.x), double(n.y - p.y))));
    };
    const int64_t limit = std::max<int64_t>(
        10000, int64_t(std::nearbyint(double(dist(s, e)) * S.Options().DetourFactor)));
    // One entry more than there are nodes, because node numbers start at 1 and entry 0 is unused.
    // The totals are 64 bits wide, so adding link costs cannot wrap.
    std::vector<uint64_t> best(size_t(S.NodeCount() + 1), UINT64_MAX);
    using Entry = std::pair<uint64_t, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    best[size_t(From)] = 0;
    queue.emplace(0, From);
    while (!queue.empty()) {
        const auto [d, g] = queue.top();
        queue.pop();
        // A cheaper way does not remove the old queue entry but adds another; entries that no
        // longer match the best cost are out of date and are skipped.
        if (d != best[size_t(g)])
            continue;
        const TKRoadNode& n = S.Node(g);
        for (int32_t i = 0; i < n.LinkCount; ++i) {
            const TKRoadLink& l = n.Links[i];
            const TKRoadNode& t = S.Node(l.Target);
            // The same exclusive bound as in the ellipse test. Links are followed straight to
            // their targets, with no search through connectors, which is why the random networks
            // have none.
            if (dist(t, s) + dist(t, e) >= limit)
                continue;
            const uint16_t c = S.LinkCost(l.Length, l.Attribute);
            if (c != ImpassableLinkCost && d + c < best[size_t(l.Target)]) {
                best[size_t(l.Target)] = d + c;
                queue.emplace(d + c, l.Target);
            }
        }
    }
    // The narrowing is harmless for these networks: 300 nodes at 65534 s each stay below 20
    // million.
    return best[size_t(To)] == UINT64_MAX ? UnreachedRouteCost : uint32_t(best[size_t(To)]);
}

} // namespace

TEST_F(RouteFixture, SameTotalsAsPlainDijkstra)
{
    // A fixed seed gives the same networks on every run with one standard library; the
    // distributions may differ between libraries, so nothing here relies on particular values.
    std::mt19937 rng(20261215);
    int found = 0, compared = 0;
    for (int net = 0; net < 6; ++net) {
        const TRoadNetworkFixture f = RandomNetwork(rng, 300);
        ASSERT_TRUE(Load(f));
        // Set after loading and used by both searches, so the comparison covers a tight region and
        // a wide one in turn.
        Solver.Options().DetourFactor = net % 2 ? 5.0 : 1.5;
        std::uniform_int_distribution<int32_t> node(1, 300);
        for (int pair = 0; pair < 20; ++pair) {
            const int32_t s = node(rng), e = node(rng);
            if (s == e)
                continue;
            std::vector<int32_t> chain;
            const bool ok = Solver.Search(s, e, chain);
            const uint32_t floor = PlainDijkstra(Solver, s, e);
            ++compared;
            EXPECT_EQ(ok, floor != UnreachedRouteCost) << net << " " << s << " " << e;
            if (!ok)
                continue;
            ++found;
            EXPECT_EQ(Solver.NodeCost(e), floor) << net << " " << s << " " << e;
            // The chain's own links add up to that total.
            uint64_t sum = 0;
            for (size_t i = 1; i < chain.size(); ++i) {
                const TKRoadNode& a = Solver.Node(chain[i - 1]);
                // Stays impassable if no link joins the two nodes, so a gap in the chain would
                // show up in the sum. Of parallel roads the cheapest counts, as it does in the
                // search.
                uint16_t c = ImpassableLinkCost;
                for (int32_t k = 0; k < a.LinkCount; ++k)
                    if (a.Links[k].Target == chain[i])
                        c = std::min(c, Solver.LinkCost(a.Links[k].Length, a.Links[k].Attribute));
                sum += c;
            }
            EXPECT_EQ(sum, floor);
            EXPECT_EQ(chain.front(), s);
            EXPECT_EQ(chain.back(), e);
        }
    }
    // Guards against a test that passes without testing: if nearly all pairs were unreachable,
    // both searches would agree on nothing. With 120 pairs compared, more than 40 must have a
    // route.
    EXPECT_GT(found, compared / 3);
}
