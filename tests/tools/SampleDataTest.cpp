// The bundled tide ports, name files and road networks as the program finds them in its folder,
// read through the product's own readers; and the compiler's refusal of a damaged tide extract.
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "itemframework/text/KCStrings.h"
#include "platform/core/DateTime.h"
#include "product/app/PDAppFileCode.h"
#include "product/search/PDPlaceSearch.h"
#include "routing/KRouteFinding.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ShippedSources.h"
#include "tides/KCAbsPort.h"
#include "tools/SampleGeometry.h"
#include "tools/SampleNames.h"
#include "tools/SampleRoadNetworks.h"
#include "tools/SampleTides.h"
#include "tools/SyntheticRoads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string ProgramDir = PADREL_PROGRAM_DIR;

double Distance(TKMapPoint A, TKMapPoint B)
{
    return std::hypot(double(A.x) - B.x, double(A.y) - B.y);
}

TKMapPoint GridAt(const std::string& Place)
{
    TKMapPoint p;
    EXPECT_TRUE(GeoToMapGrid(TShippedSources::Get().At(Place), p)) << Place;
    return p;
}

// The extract the tide ports were compiled from, read once.
const std::vector<TSampleTidePort>& ExtractPorts()
{
    static const std::vector<TSampleTidePort> ports = [] {
        std::vector<TSampleTidePort> p;
        EXPECT_EQ(ReadSampleTides(ShippedSourcesDir() + "/" + SampleTidesSource, p), "");
        return p;
    }();
    return ports;
}

class ShippedTidePorts : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root = NewItem<TKCPortsRoot>(nullptr, -1, "Port Data");
        ASSERT_EQ(LoadTidePorts(Root.get(), ProgramDir + "/" + TidePortsFileName, PDAppFileCode),
                  "");
        for (int32_t i = 0; i < Root->GetCount(); ++i)
            if (auto* p = dynamic_cast<TKCStandardPort*>(Root->GetItem(i)))
                Ports[p->GetName()] = p;
    }
    void TearDown() override
    {
        Root.reset();
        TKObserverManager::ReleaseInstance();
        TKUniqueIDManager::ReleaseInstance();
    }

    std::unique_ptr<TKCPortsRoot> Root;
    std::map<std::string, TKCStandardPort*> Ports;
};

TEST_F(ShippedTidePorts, EveryPortOfTheExtractIsAStandardPortInsideTheRegion)
{
    EXPECT_EQ(Root->GetCount(), int32_t(ExtractPorts().size()));
    EXPECT_EQ(Ports.size(), ExtractPorts().size());
    EXPECT_GE(Ports.size(), 80u);
    for (const char* name : {"Wellington", "Auckland", "Lyttelton", "Port Chalmers", "Bluff",
                             "Picton", "Whangārei", "Kaikōura"})
        EXPECT_TRUE(Ports.count(name)) << name;
    for (const char* name : {"Waitangi - Chatham Island", "Fishing Rock - Raoul Island",
                             "Scott Base"})
        EXPECT_FALSE(Ports.count(name)) << name;
    for (const auto& [name, port] : Ports) {
        const TKMapPoint at{MapUnit(std::lround(port->Value(TKCAbsPort::piEasting) * 10)),
                            MapUnit(std::lround(port->Value(TKCAbsPort::piNorthing) * 10))};
        // Where the port lies: on the grid, and back at its own latitude and longitude.
        TGeoPoint g;
        ASSERT_TRUE(MapGridToGeo(at.x, at.y, g)) << name;
        EXPECT_NEAR(g.Lat, port->Value(TKCAbsPort::piLatitude), 1e-4) << name;
        EXPECT_NEAR(g.Lon, port->Value(TKCAbsPort::piLongitude), 1e-4) << name;
        EXPECT_EQ(port->YearCount() >= 2, true) << name;
        // The chart's scale spans every low and high water of the official tables, of both
        // years, whichever the file holds first (Mana Marina: 2027 first, a 0.4 m low in 2026).
        double lo = 0, hi = 0;
        EXPECT_TRUE(port->GetHeightRange(lo, hi)) << name;
        int32_t least = 1000, most = -1000;
        for (const TSampleTidePort& p : ExtractPorts())
            if (p.Name == name)
                for (const TSampleTideDay& day : p.Days)
                    for (const TSampleTideEvent& e : day.Events) {
                        least = std::min(least, e.Decimetres);
                        most = std::max(most, e.Decimetres);
                    }
        EXPECT_NEAR(lo, least / 10.0, 1e-9) << name;
        EXPECT_NEAR(hi, most / 10.0, 1e-9) << name;
        EXPECT_GT(port->Value(TKCAbsPort::piMHWS), port->Value(TKCAbsPort::piMLWS)) << name;
    }
}

TEST_F(ShippedTidePorts, WellingtonOnTheFifteenthOfDecemberGivesTheOfficialTides)
{
    // LINZ: 15 December 2026, daylight time 04:03 0.8, 10:19 1.6, 16:49 0.7, 22:40 1.5 m.
    ASSERT_TRUE(Ports.count("Wellington"));
    TKTideDayRecord day;
    day.Date = EncodeDate(2026, 12, 15);
    ASSERT_TRUE(Ports["Wellington"]->GetDayTides(day));
    const struct {
        const char* What;
        TDateTime Time;
        double Height;
        int Hour, Minute;
        double Metres;
    } events[] = {{"LW1", day.LW1Time, day.LW1Height, 3, 3, 0.8},
                  {"HW1", day.HW1Time, day.HW1Height, 9, 19, 1.6},
                  {"LW2", day.LW2Time, day.LW2Height, 15, 49, 0.7},
                  {"HW2", day.HW2Time, day.HW2Height, 21, 40, 1.5}};
    for (const auto& e : events) {
        const double official = day.Date + (e.Hour * 60 + e.Minute) / 1440.0;
        EXPECT_LE(std::abs(e.Time - official) * 1440, 3.0 + 1e-6) << e.What;
        EXPECT_NEAR(e.Height, e.Metres, 1e-9) << e.What;
    }
}

TEST_F(ShippedTidePorts, EveryEventOfTheExtractComesBackWithinTheSteps)
{
    size_t events = 0;
    for (const TSampleTidePort& s : ExtractPorts()) {
        ASSERT_TRUE(Ports.count(s.Name)) << s.Name;
        TKCStandardPort* port = Ports[s.Name];
        for (const TSampleTideDay& d : s.Days) {
            TKTideDayRecord rec;
            rec.Date = EncodeDate(d.Date.Year, d.Date.Month, d.Date.Day);
            ASSERT_TRUE(port->GetDayTides(rec)) << s.Name << " " << FormatTideDate(d.Date);
            const std::pair<TDateTime, double> lows[2] = {{rec.LW1Time, rec.LW1Height},
                                                          {rec.LW2Time, rec.LW2Height}};
            const std::pair<TDateTime, double> highs[2] = {{rec.HW1Time, rec.HW1Height},
                                                           {rec.HW2Time, rec.HW2Height}};
            size_t nl = 0, nh = 0;
            for (const TSampleTideEvent& e : d.Events) {
                const auto& [time, height] = e.High ? highs[nh++] : lows[nl++];
                ASSERT_LE(std::abs((time - rec.Date) * 1440 - e.Minute), 3.0 + 1e-6)
                    << s.Name << " " << FormatTideDayLine(d);
                ASSERT_NEAR(height, e.Decimetres / 10.0, 1e-9) << s.Name << " " << FormatTideDayLine(d);
                ++events;
            }
            // The slots the day does not fill are none.
            for (size_t k = nl; k < 2; ++k)
                ASSERT_EQ(lows[k].first, -1.0) << s.Name << " " << FormatTideDayLine(d);
            for (size_t k = nh; k < 2; ++k)
                ASSERT_EQ(highs[k].first, -1.0) << s.Name << " " << FormatTideDayLine(d);
        }
    }
    // About four tides a day, 83 ports, two years.
    EXPECT_GT(events, 80u * 700 * 3);
}

TEST_F(ShippedTidePorts, TheNearestPortToAPointNearPictonIsPicton)
{
    TKMapPoint p = GridAt("Picton");
    p.x += 5000; // 500 m east, on the water
    TKCAbsPort* port = FindNearestPort(Root.get(), p);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->GetName(), "Picton");
    EXPECT_EQ(FindNearestPort(Root.get(), GridAt("Bluff"))->GetName(), "Bluff");
}

std::vector<std::string> Found(TPDSearchControler& S, const std::string& Text, int32_t Scope,
                               int32_t Mode, bool CaseSensitive = false)
{
    S.Run(Text, Scope, false, EmptyMapRect, false, CaseSensitive, false, false, 1000, Mode);
    std::vector<std::string> out;
    for (int i = 0; i < S.ResultNames.Count(); ++i)
        out.push_back(S.ResultNames[i] + " | " + S.ResultDetails[i]);
    return out;
}

bool Has(const std::vector<std::string>& Results, const std::string& Row)
{
    return std::find(Results.begin(), Results.end(), Row) != Results.end();
}

TEST(ShippedNames, FindFindsThePlacesWithEveryMatchMode)
{
    TPDSearchControler s;
    s.SetDataFolder(ProgramDir + "/");
    s.LoadCategories();
    EXPECT_EQ(s.Categories.Count(), 5);
    const struct {
        const char* Name;
        const char* Category;
    } places[] = {{"Whangārei", "Metropolis"}, {"Taupō", "Town"}, {"Wellington", "Metropolis"}};
    for (const auto& p : places)
        for (int32_t mode = 0; mode < 4; ++mode) {
            const std::vector<std::string> r = Found(s, p.Name, 0, mode);
            EXPECT_TRUE(Has(r, std::string(p.Name) + " | \"" + p.Category + "\",\" \""))
                << p.Name << " mode " << mode << ": " << r.size() << " results";
        }
    // A named peak, a named island, and a part of a name.
    EXPECT_TRUE(Has(Found(s, "Aoraki", 0, 0), "Aoraki/Mount Cook | \"Peak\",\" \""));
    EXPECT_TRUE(Has(Found(s, "Stewart Island", 0, 0),
                    "Stewart Island/Rakiura | \"Locality\",\" \""));
    // An islet the coast does not hold is named nowhere: its name would mark the sea.
    EXPECT_TRUE(Found(s, "Stop Island", 0, 0).empty());
    EXPECT_TRUE(Has(Found(s, "whang", 0, 3), "Whangārei | \"Metropolis\",\" \""));
    EXPECT_FALSE(Has(Found(s, "whang", 0, 3, true), "Whangārei | \"Metropolis\",\" \""));
    // The synthetic roads, under their own scope.
    const std::vector<std::string> roads = Found(s, "Porirua", 2, 0);
    EXPECT_TRUE(Has(roads, "Lower Hutt\xE2\x80\x93Porirua Road | \"Road Names\",\" \""))
        << roads.size();
}

TEST(ShippedNames, IslandsOfFiordlandStewartIslandAndTheCoromandelStandWhereTheAtlasHasThem)
{
    TPDSearchControler s;
    s.SetDataFolder(ProgramDir + "/");
    s.LoadCategories();
    // Positions as the atlases give them, to the minute; 5 km allows for the outlines and the
    // islands' size.
    const struct {
        const char* Name;
        double Lon, Lat;
    } islands[] = {
        {"Resolution Island", 166.667, -45.667}, {"Secretary Island", 166.933, -45.250},
        {"Codfish Island", 167.633, -46.767},    {"Ulva Island", 168.133, -46.933},
        {"Ruapuke Island", 168.500, -46.767},    {"Slipper Island", 175.950, -37.050},
        {"Great Mercury Island", 175.800, -36.617}, {"Mayor Island", 176.250, -37.283},
    };
    for (const auto& i : islands) {
        s.Run(i.Name, 0, false, EmptyMapRect, false, true, false, false, 1000, 0);
        ASSERT_EQ(s.ResultNames.Count(), 1) << i.Name;
        EXPECT_EQ(s.ResultDetails[0], "\"Locality\",\" \"") << i.Name;
        TPoint at;
        ASSERT_TRUE(StrToPoint(s.ResultPositions[0], at, 10)) << i.Name;
        TKMapPoint atlas;
        ASSERT_TRUE(GeoToMapGrid({i.Lon, i.Lat}, atlas));
        EXPECT_LT(Distance({at.X, at.Y}, atlas), 5000 * 10) << i.Name;
    }
}

TEST(ShippedNames, TheClosestTownOfAPointNearPoriruaIsPorirua)
{
    TPDSearchControler s;
    s.SetDataFolder(ProgramDir + "/");
    s.LoadNearestPlaces(false);
    EXPECT_GT(s.NearNames.Count(), 100);
    TKMapPoint p = GridAt("Porirua");
    p.y += 3000; // 300 m north
    std::string name;
    s.FindNearestPlace(p, name);
    EXPECT_EQ(name, "Porirua");
    // Places of unknown size (suburbs and localities) are no town for this column.
    for (int i = 0; i < s.NearNames.Count(); ++i)
        EXPECT_NE(s.NearNames[i], "Cannons Creek");
}

struct TRoute {
    bool Found = false;
    std::vector<std::string> Names;
    TKMapPoint First, Last;
};

// Extensive asks for the wizard's extensive search, which allows longer detours: the synthetic
// roads join some towns only by way of others well off the straight line.
TRoute RouteOn(const char* Network, const std::string& From, const std::string& To,
               bool Extensive = false)
{
    TKRouteSolver solver;
    solver.Options().DetourFactor = Extensive ? 5.0 : 1.5;
    TRoute r;
    EXPECT_TRUE(solver.LoadNetwork(ProgramDir + "/" + SampleRoutesFolder + "/" + Network + ".rdn"));
    std::vector<std::string> names;
    std::vector<int32_t> counts, nodes;
    std::vector<std::vector<TKMapPoint>> pieces;
    r.Found = solver.FindRoute(GridAt(From), GridAt(To), nullptr, nullptr, names, counts, pieces,
                               nodes);
    r.Names = names;
    if (!pieces.empty()) {
        r.First = pieces.front().front();
        r.Last = pieces.back().back();
    }
    return r;
}

TEST(ShippedRoadNetworks, RoutesAreFoundOnEachIslandAndNoneCrossesCookStrait)
{
    const struct {
        const char* Network;
        const char* From;
        const char* To;
        bool Extensive;
    } routes[] = {{SampleNorthNetwork, "Wellington", "Palmerston North", false},
                  {SampleSouthNetwork, "Dunedin", "Christchurch", true},
                  {SampleSouthNetwork, "Christchurch", "Timaru", false},
                  {SampleNorthNetwork, "Auckland", "Hamilton", false}};
    for (const auto& c : routes) {
        const TRoute r = RouteOn(c.Network, c.From, c.To, c.Extensive);
        ASSERT_TRUE(r.Found) << c.From << " to " << c.To;
        EXPECT_LT(Distance(r.First, GridAt(c.From)), 100) << c.From;
        EXPECT_LT(Distance(r.Last, GridAt(c.To)), 100) << c.To;
        EXPECT_GE(r.Names.size(), 2u) << c.From << " to " << c.To;
    }
    // Across the strait each island's network ends on its own shore, far from the other town.
    const TRoute north = RouteOn(SampleNorthNetwork, "Palmerston North", "Nelson", true);
    EXPECT_GT(Distance(north.Last, GridAt("Nelson")), 300000);
    const TRoute south = RouteOn(SampleSouthNetwork, "Christchurch", "Wellington", true);
    EXPECT_GT(Distance(south.Last, GridAt("Wellington")), 200000);
    // And every node lies on its network's island.
    for (const char* network : {SampleNorthNetwork, SampleSouthNetwork}) {
        TKRouteSolver solver;
        ASSERT_TRUE(
            solver.LoadNetwork(ProgramDir + "/" + SampleRoutesFolder + "/" + network + ".rdn"));
        EXPECT_GT(solver.NodeCount(), 30);
        for (int32_t n = 1; n <= solver.NodeCount(); ++n) {
            TGeoPoint g;
            ASSERT_TRUE(MapGridToGeo(solver.Node(n).x, solver.Node(n).y, g));
            ASSERT_EQ(IsNorthIsland(g), network == SampleNorthNetwork) << network << " node " << n;
        }
    }
}

// The length of the route the solver finds, in kilometres; -1 for none.
double RouteKm(TKRouteSolver& Solver, const TKMapPoint& From, const TKMapPoint& To)
{
    std::vector<std::string> names;
    std::vector<int32_t> counts, nodes;
    std::vector<std::vector<TKMapPoint>> pieces;
    if (!Solver.FindRoute(From, To, nullptr, nullptr, names, counts, pieces, nodes))
        return -1;
    double length = 0;
    for (const auto& piece : pieces)
        for (size_t i = 1; i < piece.size(); ++i)
            length += Distance(piece[i - 1], piece[i]);
    return length / 10000;
}

// The South Island's network is one: Nelson and Marlborough are reached from the south, and
// the quick search (its ellipse of 1.5 times the straight line) finds each route, no longer than
// 1.6 times the straight line.
TEST(ShippedRoadNetworks, TheQuickSearchReachesNelsonAndMarlboroughWithoutLongDetours)
{
    const struct {
        const char* From;
        const char* To;
    } routes[] = {{"Christchurch", "Nelson"}, {"Christchurch", "Picton"}, {"Dunedin", "Picton"},
                  {"Greymouth", "Nelson"},    {"Invercargill", "Nelson"}, {"Christchurch", "Dunedin"},
                  {"Blenheim", "Picton"},     {"Nelson", "Picton"},       {"Brightwater", "Wakefield"}};
    TKRouteSolver solver;
    solver.Options().DetourFactor = 1.5;
    ASSERT_TRUE(solver.LoadNetwork(ProgramDir + "/" + SampleRoutesFolder + "/" +
                                   SampleSouthNetwork + ".rdn"));
    for (const auto& c : routes) {
        const TKMapPoint from = GridAt(c.From), to = GridAt(c.To);
        const double km = RouteKm(solver, from, to);
        ASSERT_GE(km, 0) << c.From << " to " << c.To;
        EXPECT_LE(km, 1.6 * Distance(from, to) / 10000) << c.From << " to " << c.To << ": " << km;
    }
}

// Every pair of towns on one island, as on a real network: where no more water than a bridge
// spans lies between them, the quick search finds the route, no longer than 1.6 times the
// straight line. Across a wider harbour, bay or lake (Coromandel from Auckland, over the Firth
// of Thames) the road goes round it as real roads do, and the extensive search finds it.
TEST(ShippedRoadNetworks, TheQuickSearchJoinsEveryPairOfTownsOfAnIslandOverLand)
{
    const auto& s = TShippedSources::Get();
    const TSampleLand land(s.Coast);
    const TSyntheticRoadRules rules;
    // The towns with roads, by their point on the grid.
    std::map<std::pair<MapUnit, MapUnit>, const TSamplePlace*> towns;
    for (const TSamplePlace& p : s.Places)
        if (TKMapPoint at; p.Population >= rules.MinPopulation && GeoToMapGrid(p.Pos, at))
            towns.insert({{at.x, at.y}, &p});
    for (const char* network : {SampleNorthNetwork, SampleSouthNetwork}) {
        TKRouteSolver quick, extensive;
        quick.Options().DetourFactor = 1.5;
        extensive.Options().DetourFactor = 5.0;
        const std::string file = ProgramDir + "/" + SampleRoutesFolder + "/" + network + ".rdn";
        ASSERT_TRUE(quick.LoadNetwork(file) && extensive.LoadNetwork(file));
        // A town with many roads has several nodes at its point.
        std::vector<const TSamplePlace*> on;
        for (int32_t n = 1; n <= quick.NodeCount(); ++n) {
            const auto town = towns.find({quick.Node(n).x, quick.Node(n).y});
            ASSERT_NE(town, towns.end()) << network << " node " << n << " is no town";
            if (std::find(on.begin(), on.end(), town->second) == on.end())
                on.push_back(town->second);
        }
        int32_t quickly = 0, acrossWater = 0, failed = 0;
        for (size_t i = 0; i < on.size(); ++i)
            for (size_t j = i + 1; j < on.size(); ++j) {
                const TSamplePlace &a = *on[i], &b = *on[j];
                TKMapPoint from, to;
                ASSERT_TRUE(GeoToMapGrid(a.Pos, from) && GeoToMapGrid(b.Pos, to));
                const double straight = Distance(from, to) / 10000;
                double km = RouteKm(quick, from, to);
                if (km >= 0 && km <= 1.6 * straight) {
                    ++quickly;
                    continue;
                }
                const bool water = WaterAlongKm(a.Pos, b.Pos, GeoDistanceKm(a.Pos, b.Pos), land,
                                                rules.SampleStepKm) > rules.MaxBridgeKm;
                if (water) {
                    ++acrossWater;
                    km = RouteKm(extensive, from, to);
                }
                if (km < 0 || (!water && km > 1.6 * straight)) {
                    if (++failed <= 20)
                        ADD_FAILURE() << a.Name << " to " << b.Name << ": "
                                      << (km < 0 ? "no route" : std::to_string(km) + " km")
                                      << " for " << straight << " km";
                }
            }
        EXPECT_EQ(failed, 0) << network;
        std::printf("%s: %d pairs found by the quick search, %d round the water\n", network,
                    quickly, acrossWater);
    }
}

std::map<std::string, std::string> FilesIn(const std::filesystem::path& Dir)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Dir))
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            files[std::filesystem::relative(e.path(), Dir).generic_string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
    return files;
}

TEST(SampleDataCompiler, ADamagedTideLineIsNamedAndNothingIsWritten)
{
    TempDir sources, out;
    for (const auto& e : std::filesystem::directory_iterator(ShippedSourcesDir()))
        if (e.is_regular_file())
            std::filesystem::copy_file(e.path(), sources.Path() / e.path().filename());
    // The 40th line of the extract loses a digit of a time.
    std::string text;
    {
        std::ifstream in(sources.File(SampleTidesSource), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t at = 0;
    for (int line = 1; line < 40; ++line)
        at = text.find('\n', at) + 1;
    ASSERT_EQ(text[at + 4], '-'); // a day line: the date, then the times
    const size_t time = text.find(' ', at) + 2;
    text.erase(time, 1);
    std::ofstream(sources.File(SampleTidesSource), std::ios::binary | std::ios::trunc) << text;

    const std::string command = std::string("'") + PADREL_SAMPLEDATA_TOOL + "' '" +
                                sources.Path().string() + "' '" + out.Path().string() + "' 2> '" +
                                out.File("err.txt") + "'";
    EXPECT_NE(std::system(command.c_str()), 0);
    std::ifstream in(out.File("err.txt"));
    const std::string err((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(err.find(sources.File(SampleTidesSource) + ", line 40: "), std::string::npos) << err;
    EXPECT_EQ(FilesIn(out.Path()).size(), 1u); // the error text alone
}

} // namespace
