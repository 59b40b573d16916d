#include "tests/tools/ShippedSources.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

namespace {

constexpr double West = 166, East = 179, South = -48.5, North = -34;

bool InBox(TGeoPoint P)
{
    return P.Lon >= West && P.Lon <= East && P.Lat >= South && P.Lat <= North;
}

template <class Shapes> bool AllInBox(const Shapes& S)
{
    return std::all_of(S.begin(), S.end(), [](const auto& s) {
        return std::all_of(s.Points.begin(), s.Points.end(), InBox);
    });
}

// Distance in metres, close enough over a few kilometres.
double Metres(TGeoPoint A, TGeoPoint B)
{
    const double dx = (A.Lon - B.Lon) * 111320 * std::cos(A.Lat * 3.14159265358979 / 180);
    const double dy = (A.Lat - B.Lat) * 110950;
    return std::hypot(dx, dy);
}

const TSampleRing* LandRingHolding(const std::vector<TSampleRing>& Coast, TGeoPoint P)
{
    for (const TSampleRing& r : Coast)
        if (r.Level == 1 && RingContains(r, P))
            return &r;
    return nullptr;
}

} // namespace

TEST(ShippedSources, EveryExtractLoadsHeadedByHowItWasMadeAndLiesInNewZealand)
{
    const auto& s = TShippedSources::Get();
    for (const char* name :
         {"coast.txt", "rivers.txt", "contours.txt", "volcano.txt", "places.txt", "peaks.txt"}) {
        std::ifstream in(ShippedSourcesDir() + "/" + name);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first.rfind("# ", 0), 0u) << name;
        EXPECT_NE(first.find("made by tools/sampledata/"), std::string::npos) << name;
    }
    EXPECT_GT(s.Coast.size(), 100u);
    EXPECT_GT(s.Rivers.size(), 10u);
    EXPECT_GT(s.Contours.size(), 50u);
    EXPECT_FALSE(s.Volcano.empty());
    EXPECT_GT(s.Places.size(), 100u);
    EXPECT_GT(s.Peaks.size(), 50u);
    EXPECT_TRUE(AllInBox(s.Coast));
    EXPECT_TRUE(AllInBox(s.Rivers));
    EXPECT_TRUE(AllInBox(s.Contours));
    EXPECT_TRUE(AllInBox(s.Volcano));
    for (const TSamplePlace& p : s.Places)
        EXPECT_TRUE(InBox(p.Pos)) << p.Name;
    for (const TSamplePeak& p : s.Peaks)
        EXPECT_TRUE(InBox(p.Pos)) << p.Name << " " << p.Height;
}

TEST(ShippedSources, PlacesKeepTheirNamesWithMacronsAndPopulations)
{
    const auto& s = TShippedSources::Get();
    struct TCase {
        const char* Name;
        int64_t AtLeast;
    };
    const TCase cases[] = {
        {"Auckland", 100000}, {"Wellington", 100000}, {"Christchurch", 100000}, {"Dunedin", 50000},
        {"Taupō", 10000},     {"Whangārei", 20000},   {"Ōtaki", 1000},
    };
    for (const TCase& c : cases) {
        const TSamplePlace* p = s.Place(c.Name);
        ASSERT_NE(p, nullptr) << c.Name;
        EXPECT_GE(p->Population, c.AtLeast) << c.Name;
    }
    EXPECT_EQ(s.Place("Taupo"), nullptr) << "the macron was lost";
    EXPECT_EQ(s.Place("Whangarei"), nullptr) << "the macron was lost";
    // Wellington lies at the south end of the North Island.
    const TGeoPoint wellington = s.At("Wellington");
    EXPECT_NEAR(wellington.Lon, 174.78, 0.05);
    EXPECT_NEAR(wellington.Lat, -41.29, 0.05);
}

TEST(ShippedSources, PeaksHoldAorakiMountCookAsTheHighest)
{
    const auto& s = TShippedSources::Get();
    auto top = std::max_element(s.Peaks.begin(), s.Peaks.end(),
                                [](const auto& a, const auto& b) { return a.Height < b.Height; });
    EXPECT_EQ(top->Name, "Aoraki/Mount Cook");
    EXPECT_EQ(top->Height, 3724);
    EXPECT_LT(Metres(top->Pos, {170.142, -43.595}), 500.0);
    auto ruapehu = std::find_if(s.Peaks.begin(), s.Peaks.end(),
                                [](const auto& p) { return p.Name == "Mount Ruapehu"; });
    ASSERT_NE(ruapehu, s.Peaks.end());
    EXPECT_EQ(ruapehu->Height, 2797);
}

TEST(ShippedSources, CoastRingsHoldTheIslandsAndTheirLakes)
{
    const auto& s = TShippedSources::Get();
    const TGeoPoint wellington = s.At("Wellington");
    const TGeoPoint auckland = s.At("Auckland");
    const TGeoPoint christchurch = s.At("Christchurch");
    const TGeoPoint dunedin = s.At("Dunedin");

    const TSampleRing* north = LandRingHolding(s.Coast, wellington);
    const TSampleRing* south = LandRingHolding(s.Coast, christchurch);
    ASSERT_NE(north, nullptr);
    ASSERT_NE(south, nullptr);
    EXPECT_NE(north, south);
    EXPECT_TRUE(RingContains(*north, auckland));
    EXPECT_FALSE(RingContains(*north, christchurch));
    EXPECT_TRUE(RingContains(*south, dunedin));
    EXPECT_FALSE(RingContains(*south, wellington));
    // Cook Strait lies in neither.
    EXPECT_EQ(LandRingHolding(s.Coast, {174.5, -41.4}), nullptr);

    // Lake Taupō is a lake ring inside the North Island.
    const TGeoPoint lake{175.9, -38.8};
    EXPECT_TRUE(RingContains(*north, lake));
    EXPECT_TRUE(std::any_of(s.Coast.begin(), s.Coast.end(), [&](const TSampleRing& r) {
        return r.Level == 2 && RingContains(r, lake);
    }));
}

TEST(ShippedSources, ContoursStepByTheirInterval)
{
    const auto& s = TShippedSources::Get();
    std::set<int32_t> heights;
    for (const TSampleContour& c : s.Contours) {
        EXPECT_EQ(c.Height % 200, 0) << c.Height;
        heights.insert(c.Height);
    }
    EXPECT_EQ(*heights.begin(), 200);
    EXPECT_GE(*heights.rbegin(), 1400);

    // Maunga Whau: 10 m contours whose highest ring encloses the summit.
    const TGeoPoint summit{174.76417, -36.87667};
    const TSampleContour* top = nullptr;
    for (const TSampleContour& c : s.Volcano) {
        EXPECT_EQ(c.Height % 10, 0) << c.Height;
        EXPECT_GE(c.Height, 100);
        EXPECT_LE(c.Height, 190);
        for (const TGeoPoint& p : c.Points)
            EXPECT_LT(Metres(p, summit), 1000.0);
        if (!top || c.Height > top->Height)
            top = &c;
    }
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Height, 190);
    EXPECT_TRUE(RingContains(TSampleRing{1, top->Points}, summit));
}

// The LINZ height points against the contours. ETOPO5's 5-minute heights are far below the
// summits (its highest level near Aoraki is 1,600 m, Ruapehu's 1,000 m, Taranaki's grid peaks at
// 702 m on the coast west of the cone), so no point lies inside the ring of the level below its
// own height; that is the grid's, and the README says so. Where the grid's land ends high beside
// its sea the lines stop short of the coast, so not every ring is closed. What does hold, and
// what a shift or a swapped axis in the tools would break: every point lies on the grid's high
// ground, with a contour of at least 600 m within 10 km, and the highest summits by its highest.
TEST(ShippedSources, TheLinzHeightPointsLieOnTheContoursHighGround)
{
    const auto& s = TShippedSources::Get();
    auto levelNear = [&](TGeoPoint P) {
        int32_t level = 0;
        for (const TSampleContour& c : s.Contours)
            if (c.Height > level && std::any_of(c.Points.begin(), c.Points.end(), [&](TGeoPoint Q) {
                    return Metres(P, Q) < 10000;
                }))
                level = c.Height;
        return level;
    };
    for (const TSamplePeak& p : s.Peaks)
        if (p.Height > 1000)
            EXPECT_GE(levelNear(p.Pos), 600) << p.Name << " " << p.Height << " m at " << p.Pos.Lon
                                             << " " << p.Pos.Lat;
    const struct {
        const char* Name;
        int32_t Level;
    } probes[] = {{"Aoraki/Mount Cook", 1600}, {"Mount Tasman", 1600}, {"Mount Ruapehu", 1000},
                  {"Mount Aspiring/Tititea", 600}};
    for (const auto& probe : probes) {
        const auto peak = std::find_if(s.Peaks.begin(), s.Peaks.end(),
                                       [&](const TSamplePeak& p) { return p.Name == probe.Name; });
        ASSERT_NE(peak, s.Peaks.end()) << probe.Name;
        EXPECT_EQ(levelNear(peak->Pos), probe.Level) << probe.Name;
    }
}

// Where the grid's land ends high beside its sea, its levels would run together along the coast
// as one straight bundle (the Kahurangi coast west of Golden Bay): the sea is left out of the
// grid, so the lines end there instead.
TEST(ShippedSources, NoContoursRunTogetherAlongTheKahurangiCoast)
{
    const auto& s = TShippedSources::Get();
    // A strip of 6 km along the coast at 172.1 E, 40.75 to 41.2 S: before, 200 to 1,000 m all
    // ran down it.
    std::set<int32_t> levels;
    for (const TSampleContour& c : s.Contours) {
        double run = 0;
        for (size_t i = 1; i < c.Points.size(); ++i) {
            const TGeoPoint a = c.Points[i - 1], b = c.Points[i];
            auto inStrip = [](TGeoPoint p) {
                return p.Lon > 172.07 && p.Lon < 172.14 && p.Lat < -40.75 && p.Lat > -41.2;
            };
            if (inStrip(a) && inStrip(b))
                run += Metres(a, b);
        }
        if (run > 15000)
            levels.insert(c.Height);
    }
    EXPECT_LE(levels.size(), 1u) << "levels running together: " << levels.size();
}

TEST(ShippedSources, ReliefCoversTheIslandsAndShowsLandBrighterThanSea)
{
    const auto& s = TShippedSources::Get();
    const TSampleRelief& r = s.Relief;
    ASSERT_GT(r.Width, 100);
    ASSERT_GT(r.Height, 100);
    EXPECT_DOUBLE_EQ(r.West, West);
    EXPECT_DOUBLE_EQ(r.East, East);
    EXPECT_DOUBLE_EQ(r.South, South);
    EXPECT_DOUBLE_EQ(r.North, North);
    auto at = [&](TGeoPoint p) {
        const int x = int((p.Lon - r.West) / (r.East - r.West) * r.Width);
        const int y = int((r.North - p.Lat) / (r.North - r.South) * r.Height);
        return double(r.Pixel(std::clamp(x, 0, r.Width - 1), std::clamp(y, 0, r.Height - 1)));
    };
    double land = 0, sea = 0;
    int towns = 0;
    for (const TSamplePlace& p : s.Places)
        if (p.Population > 0)
            land += at(p.Pos), ++towns;
    const int seaPoints = 20;
    for (int i = 0; i < seaPoints; ++i)
        sea += at({168, -36 - 0.2 * i}) + at({177.5, -42 - 0.2 * i});
    EXPECT_GT(land / towns, sea / (2 * seaPoints) + 20);
    EXPECT_GT(at({170.142, -43.595}), 200) << "the Southern Alps are bright";
}
