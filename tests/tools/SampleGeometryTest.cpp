// The sample map's geometry on the map grid: packing, cutting into cells, thinning, the island
// split, the land mask and the sheet layout.
#include "tools/SampleGeometry.h"
#include "mapengine/geometry/KPolygonMath.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "tools/SampleMapCompiler.h"
#include "tools/SampleRelief.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TMapPolyline Decode(const std::vector<uint8_t>& Bytes, TKPointEncoding Encoding)
{
    const int32_t n = EncodedPointCount(int64_t(Bytes.size()), Encoding, false, 0);
    TMapPolyline out(size_t(std::max(n, 0)));
    DecodePoints(Bytes.data(), out.data(), n, Encoding);
    return out;
}

// In square map units (PolygonArea answers square metres).
double AreaOf(const TMapPolyline& Ring)
{
    return std::abs(PolygonArea(Ring.data(), int32_t(Ring.size()), true)) * 100;
}

double Distance(const TKMapPoint& A, const TKMapPoint& B)
{
    return std::hypot(double(A.x) - B.x, double(A.y) - B.y);
}

TEST(SampleGeometry, EveryEncodingHoldsTheLineItWasGiven)
{
    const struct {
        const char* What;
        TMapPolyline Points;
    } lines[] = {
        {"short steps", {{1000, 1000}, {1040, 1020}, {1100, 990}, {1130, 1130}}},
        {"steps past 16 bits", {{0, 0}, {100000, -70000}, {100010, -70000}, {-5, 200000}}},
        {"steps past a byte", {{500, 500}, {2500, 500}, {2500, 9000}, {-3000, 9000}, {0, 0}}},
        {"two points", {{17, 23}, {1500000, 900000}}},
        {"one point", {{17, 23}}},
    };
    for (const auto& l : lines)
        for (TKPointEncoding e : {peAbsolute, peWordSteps, peByteSteps}) {
            int32_t count = 0;
            const std::vector<uint8_t> bytes = EncodeLinePoints(l.Points, e, count);
            const TMapPolyline back = Decode(bytes, e);
            ASSERT_EQ(int32_t(back.size()), count) << l.What << " " << int(e);
            ASSERT_FALSE(back.empty());
            EXPECT_EQ(back.front(), l.Points.front()) << l.What << " " << int(e);
            EXPECT_EQ(back.back(), l.Points.back()) << l.What << " " << int(e);
            // Every given point comes back in order: exactly in absolute and word steps, within
            // half a step unit in byte steps; the points put in between lie on the line.
            const double slack = e == peByteSteps ? 5 * std::sqrt(2.0) : 0;
            size_t at = 0;
            for (const TKMapPoint& p : l.Points) {
                while (at < back.size() && Distance(back[at], p) > slack)
                    ++at;
                EXPECT_LT(at, back.size()) << l.What << " " << int(e) << " lost a point";
            }
            if (e == peAbsolute) {
                EXPECT_EQ(back, l.Points) << l.What;
            }
        }
}

TEST(SampleGeometry, CuttingIntoCells)
{
    const TKMapRect cell{0, 100, 100, 0};
    struct TRingCase {
        const char* What;
        TMapPolyline Ring;
        double Area;
    };
    const TRingCase rings[] = {
        {"overlapping a corner", {{50, 50}, {150, 50}, {150, 150}, {50, 150}}, 2500},
        {"inside", {{10, 10}, {20, 10}, {20, 20}}, 50},
        {"outside", {{200, 200}, {300, 200}, {300, 300}}, 0},
        {"around the cell", {{-50, -50}, {150, -50}, {150, 150}, {-50, 150}}, 10000},
        // A U open to the north whose arms leave the cell: two arms inside, joined below.
        {"a U",
         {{10, -20}, {90, -20}, {90, 200}, {70, 200}, {70, 20}, {30, 20}, {30, 200}, {10, 200}},
         2 * 20 * 80 + 80 * 20},
    };
    for (const TRingCase& c : rings) {
        const TMapPolyline out = ClipPolygonToRect(c.Ring, cell);
        EXPECT_NEAR(AreaOf(out), c.Area, 1e-6) << c.What;
        for (const TKMapPoint& p : out)
            EXPECT_TRUE(PointInMapRect(cell, p, true)) << c.What;
    }
    // A line in and out and in again gives two pieces, cut at the edges.
    const auto pieces =
        ClipPolylineToRect({{-50, 50}, {50, 50}, {50, 150}, {80, 150}, {80, 50}, {80, 20}}, cell);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], (TMapPolyline{{0, 50}, {50, 50}, {50, 100}}));
    EXPECT_EQ(pieces[1], (TMapPolyline{{80, 100}, {80, 50}, {80, 20}}));
    EXPECT_TRUE(ClipPolylineToRect({{200, 0}, {200, 100}}, cell).empty());
}

TEST(SampleGeometry, ThinningKeepsTheShapeWithinTheTolerance)
{
    TMapPolyline circle;
    for (int i = 0; i < 360; ++i)
        circle.push_back({MapUnit(std::lround(10000 * std::cos(i * M_PI / 180))),
                          MapUnit(std::lround(10000 * std::sin(i * M_PI / 180)))});
    const TMapPolyline thin = ThinRing(circle, 50);
    EXPECT_GE(thin.size(), 3u);
    EXPECT_LT(thin.size(), circle.size() / 4);
    const double a = AreaOf(thin);
    EXPECT_NEAR(a, M_PI * 1e8, M_PI * 1e8 * 0.02);
    // A ring no larger than the tolerance goes; a line keeps its ends.
    EXPECT_TRUE(ThinRing({{0, 0}, {40, 0}, {40, 40}}, 50).empty());
    const TMapPolyline line =
        ThinPolyline({{0, 0}, {500, 3}, {1000, 0}, {1500, -2}, {2000, 0}}, 10);
    EXPECT_EQ(line, (TMapPolyline{{0, 0}, {2000, 0}}));
}

TEST(SampleGeometry, TheCookStraitLineSplitsTheIslands)
{
    const struct {
        const char* Name;
        TGeoPoint P;
        bool North;
    } places[] = {
        {"Wellington", {174.776, -41.287}, true},
        {"Kapiti Island", {174.92, -40.85}, true},
        {"Cape Egmont", {173.75, -39.28}, true},
        {"Cape Palliser", {175.29, -41.61}, true},
        {"Three Kings Islands", {172.13, -34.16}, true},
        {"East Cape", {178.55, -37.69}, true},
        {"Picton", {174.006, -41.29}, false},
        {"Stephens Island", {174.0, -40.67}, false},
        {"D'Urville Island", {173.85, -40.83}, false},
        {"Farewell Spit", {172.9, -40.52}, false},
        {"Cape Campbell", {174.27, -41.73}, false},
        {"Stewart Island", {167.9, -47.0}, false},
        {"Puysegur Point", {166.63, -46.16}, false},
    };
    for (const auto& p : places)
        EXPECT_EQ(IsNorthIsland(p.P), p.North) << p.Name;
}

TEST(SampleGeometry, TheLandMaskHoldsLandButNotItsLakes)
{
    // An island of 1 degree with a lake, and an islet in the lake.
    const std::vector<TSampleRing> rings{
        {1, {{170, -41}, {171, -41}, {171, -40}, {170, -40}}},
        {2, {{170.3, -40.7}, {170.7, -40.7}, {170.7, -40.3}, {170.3, -40.3}}},
        {3, {{170.45, -40.55}, {170.55, -40.55}, {170.55, -40.45}, {170.45, -40.45}}},
    };
    const TSampleLandMask mask(rings, 0.01, 169, 172, -42, -39);
    const struct {
        TGeoPoint P;
        bool Land;
    } cases[] = {{{170.1, -40.9}, true},  {{170.35, -40.35}, false}, {{170.5, -40.5}, true},
                 {{171.5, -40.5}, false}, {{168, -40.5}, false},     {{170.95, -40.05}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(mask.IsLand(c.P), c.Land) << c.P.Lon << " " << c.P.Lat;
}

TEST(SampleGeometry, SheetsShareTheLandAndCoverIt)
{
    // Land along a diagonal, as the islands lie.
    std::vector<TKMapPoint> land;
    for (int i = 0; i < 600; ++i)
        for (int w = 0; w < 5; ++w)
            land.push_back({20000000 + i * 10000 + w * 30000, 60000000 + i * 12000});
    const std::vector<TSampleSheet> sheets = PlanSheets("NI", land, 1000);
    ASSERT_EQ(sheets.size(), 6u);
    std::vector<int> held(6, 0);
    for (const TKMapPoint& p : land) {
        bool covered = false;
        for (size_t k = 0; k < 6; ++k)
            if (PointInMapRect(sheets[k].Bounds, p, true)) {
                covered = true;
                ++held[k];
            }
        EXPECT_TRUE(covered) << p.x << " " << p.y;
    }
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(sheets[k].FileName, "NIOPSheet" + std::to_string(k + 1) + ".CMI");
        EXPECT_GE(held[k], int(land.size() / 8)) << sheets[k].FileName;
    }
    // Numbered from the north-west: the first row lies north of the last, west before east.
    EXPECT_GT(sheets[0].Bounds.Bottom, sheets[5].Bounds.Top - 1);
    EXPECT_LE(sheets[0].Bounds.Right, sheets[1].Bounds.Left);
}

} // namespace
