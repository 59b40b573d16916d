/*
 * Checks measurements and hit tests on packed point arrays: area, length, containment, and the
 * nearest vertex or segment. Points are packed either directly with PointBytes or into a whole
 * record by the record writer, from which GetShapePartData finds the start of a part's points.
 * Coordinates are in tenths of a metre; areas and lengths come back in metres, while distances and
 * offsets along a line stay in map units. Vertices, segments and parts are numbered from 1, and 0
 * stands for nothing found.
 */
#include "mapengine/geometry/KPolygonMath.h"

#include "tests/mapengine/ShapeTestPrint.h"
#include "tests/support/ShapeRecordWriter.h"

#include <gtest/gtest.h>

namespace {

const std::vector<TKMapPoint> Square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

// P is taken by value, so reversing it leaves the shared Square as it was.
TBytes Reversed(std::vector<TKMapPoint> P)
{
    std::reverse(P.begin(), P.end());
    return PointBytes(P);
}

} // namespace

TEST(KPolygonMath, AreasInSquareMetres)
{
    const TBytes ccw = PointBytes(Square), cw = Reversed(Square);
    // 100 by 100 units are 10 by 10 m, hence 100. Counterclockwise order gives a positive area and
    // clockwise a negative one, unless the last argument asks for the absolute value.
    EXPECT_DOUBLE_EQ(PolygonArea(ccw.data(), 4, false), 100.0);
    EXPECT_DOUBLE_EQ(PolygonArea(cw.data(), 4, false), -100.0);
    EXPECT_DOUBLE_EQ(PolygonArea(cw.data(), 4, true), 100.0);
    EXPECT_DOUBLE_EQ(PolygonArea(ccw.data(), 2, true), 0.0);
    EXPECT_DOUBLE_EQ(EncodedPolygonArea(cw.data(), 4, peAbsolute), -100.0); // never absolute
    EXPECT_DOUBLE_EQ(EncodedPolygonArea(cw.data(), 2, peAbsolute), 0.0);
    // A 100 km square far out on the grid: 1e10 square metres, exactly.
    const std::vector<TKMapPoint> big = {
        {25000000, 59000000}, {26000000, 59000000}, {26000000, 60000000}, {25000000, 60000000}};
    EXPECT_DOUBLE_EQ(PolygonArea(PointBytes(big).data(), 4, false), 1e10);
    // Each encoding gives the same area.
    for (int e = 0; e <= 2; ++e) {
        // The reader must be told the encoding the writer used. The count passed on is in points,
        // so it stays 4 however many bytes they take.
        const TBytes rec = TShapeRecordWriter(e).Line(1, Square).Bytes();
        const uint8_t* d = GetShapePartData(rec.data(), 1);
        EXPECT_DOUBLE_EQ(EncodedPolygonArea(d, 4, TKPointEncoding(e)), 100.0) << e;
    }
}

TEST(KPolygonMath, LengthsInMetres)
{
    const TBytes line = PointBytes({{0, 0}, {30, 40}});
    EXPECT_DOUBLE_EQ(PolylineLength(line.data(), 2, false), 5.0);
    // Closing a line of two points adds the way back, so 5 m become 10 m.
    EXPECT_DOUBLE_EQ(PolylineLength(line.data(), 2, true), 10.0);
    EXPECT_DOUBLE_EQ(PolylineLength(line.data(), 1, true), 0.0);
    const TBytes rec = TShapeRecordWriter()
                           .Line(1, Square)                       // 40 m around
                           .Line(2, {{0, 0}, {30, 40}})           // 5 m
                           .NamedLine(5, "Rd", {{0, 0}, {0, 70}}) // 7 m after its name
                           .Line(3, Square)                       // points: nothing
                           .Bytes();
    EXPECT_DOUBLE_EQ(ShapeLineLength(rec.data()), 52.0);
    EXPECT_DOUBLE_EQ(ShapeLineLength(nullptr), 0.0);
}

TEST(KPolygonMath, PointInPolygonUsesHalfOpenEdges)
{
    // Points on the left and bottom sides count as inside, those on the right and top sides as
    // outside. Squares laid side by side therefore never both claim a point on their common side.
    struct Case {
        TKMapPoint p;
        bool inside;
    } cases[] = {
        {{50, 50}, true},   {{0, 50}, true},  {{100, 50}, false},  {{50, 100}, false},
        {{50, 0}, true},    {{0, 0}, true},   {{100, 100}, false}, {{-1, 50}, false},
        {{50, 101}, false}, {{99, 99}, true},
    };
    for (int e = 0; e <= 2; ++e) {
        const TBytes rec = TShapeRecordWriter(e).Line(1, Square).Bytes();
        const uint8_t* d = GetShapePartData(rec.data(), 1);
        for (const auto& c : cases)
            EXPECT_EQ(PointInEncodedPolygon(d, 4, c.p, TKPointEncoding(e)), c.inside)
                << c.p << " encoding " << e;
    }
    // Sides of 100 km in both directions: products beyond 32 bits must not overflow.
    const std::vector<TKMapPoint> big = {
        {25000000, 59000000}, {26000000, 59000000}, {26000000, 60000000}, {25000000, 61000000}};
    const TBytes b = PointBytes(big);
    // The top side slopes from (26000000, 60000000) up to (25000000, 61000000). At y 60500000 it
    // passes x 25500000, so 25600000 is outside and 25400000 inside.
    EXPECT_TRUE(PointInEncodedPolygon(b.data(), 4, {25999999, 59999000}, peAbsolute));
    EXPECT_FALSE(PointInEncodedPolygon(b.data(), 4, {25600000, 60500000}, peAbsolute));
    EXPECT_TRUE(PointInEncodedPolygon(b.data(), 4, {25400000, 60500000}, peAbsolute));
}

TEST(KPolygonMath, NearPolylineWithinHalfTheWidth)
{
    const TBytes line = PointBytes(Square);
    // The limit is half the width, and a distance equal to it still hits: width 10 allows 5, and
    // the point is 5 above the first side.
    EXPECT_TRUE(PointNearEncodedPolyline(line.data(), 4, {50, 5}, 10, peAbsolute));
    EXPECT_FALSE(PointNearEncodedPolyline(line.data(), 4, {50, 6}, 11, peAbsolute)); // 11 div 2
    EXPECT_FALSE(PointNearEncodedPolyline(line.data(), 4, {0, 50}, 10, peAbsolute)); // closing side
    EXPECT_FALSE(PointNearEncodedPolyline(line.data(), 1, {0, 0}, 10, peAbsolute));
    const TBytes rec = TShapeRecordWriter(2).Line(2, Square).Bytes();
    EXPECT_TRUE(
        PointNearEncodedPolyline(GetShapePartData(rec.data(), 1), 4, {104, 50}, 8, peByteSteps));
}

TEST(KPolygonMath, LongestSegment)
{
    // Segments of 5, 9 and 7.
    const TBytes p = PointBytes({{0, 0}, {3, 4}, {3, 13}, {3, 20}});
    // A minimum above 0 ends the search at the first segment that exceeds it: with 4, segment 1 of
    // length 5 is returned although 9 follows. With 0 the whole line is searched, and with 20,
    // which no segment reaches, the longest is the answer.
    struct Case {
        double min;
        int32_t index;
        double length;
    } cases[] = {{8, 2, 9}, {0, 2, 9}, {20, 2, 9}, {4, 1, 5}};
    for (const auto& c : cases) {
        double len = -1;
        EXPECT_EQ(FindLongestSegment(p.data(), 4, len, c.min), c.index) << c.min;
        EXPECT_DOUBLE_EQ(len, c.length) << c.min;
    }
    // Equal lengths: the first of them.
    const TBytes eq = PointBytes({{0, 0}, {5, 0}, {10, 0}});
    double len = 0;
    EXPECT_EQ(FindLongestSegment(eq.data(), 3, len, 0), 1);
    // A single point has no segment, yet the index is still 1; only the length, reset from 5 to 0,
    // tells the difference.
    EXPECT_EQ(FindLongestSegment(eq.data(), 1, len, 0), 1);
    EXPECT_EQ(len, 0);
}

TEST(KPolygonMath, ReversePoints)
{
    TBytes three = PointBytes({{1, 1}, {2, 2}, {3, 3}});
    EXPECT_TRUE(ReversePoints(three.data(), 3));
    EXPECT_EQ(three, PointBytes({{3, 3}, {2, 2}, {1, 1}}));
    TBytes one = PointBytes({{1, 1}});
    EXPECT_FALSE(ReversePoints(one.data(), 1));
    // A null pointer is refused whatever the count says.
    EXPECT_FALSE(ReversePoints(nullptr, 5));
}

TEST(KPolygonMath, NearestVertexTiesGoToTheLastThenTheLowest)
{
    const TBytes rec = TShapeRecordWriter()
                           .Line(2, {{0, 0}, {10, 0}, {20, 0}})
                           .Line(2, {{0, 0}, {10, 0}, {0, 0}})
                           .Text({0, 0}, "x")
                           .Line(2, {})
                           .Bytes();
    // The last vertex wins a tie it takes part in; otherwise the lowest index does. From (15, 0)
    // vertices 2 and 3 are both 5 away, so 3 is returned; from (5, 0) vertices 1 and 2 tie, and 1
    // is.
    TKMapPoint v;
    double d = -1;
    EXPECT_EQ(NearestShapeVertex(rec.data(), 1, {15, 0}, v, d), 3); // 2 and 3 tie at 5
    EXPECT_EQ(v, (TKMapPoint{20, 0}));
    EXPECT_DOUBLE_EQ(d, 5);
    EXPECT_EQ(NearestShapeVertex(rec.data(), 1, {5, 0}, v, d), 1); // 1 and 2 tie
    EXPECT_EQ(NearestShapeVertex(rec.data(), 2, {0, 1}, v, d), 3); // 1 and 3 are the same point
    // Part 3 is a text, part 4 has no points, and 0 and 5 are out of range.
    for (int part : {0, 3, 4, 5})
        EXPECT_EQ(NearestShapeVertex(rec.data(), part, {0, 0}, v, d), 0) << part;
}

TEST(KPolygonMath, NearestSegment)
{
    const TBytes sq = PointBytes(Square);
    struct Case {
        TKMapPoint p;
        bool closed;
        int32_t want;
    } cases[] = {
        {{50, -5}, false, 1},  {{105, 50}, false, 2},
        {{50, 105}, false, 3}, {{-5, 50}, false, 1}, // segment 1 and 3 tie: the earlier wins
        {{-5, 50}, true, 4},   {{-5, -5}, true, 1},  // a tie with the closing side keeps 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestSegmentIndex(sq.data(), 4, c.p, c.closed), c.want) << c.p << c.closed;
    // With two points the closing side covers the same ground as segment 1, and the tie must not
    // yield a segment 2.
    EXPECT_EQ(NearestSegmentIndex(sq.data(), 2, {100, 100}, true), 1);
}

TEST(KPolygonMath, LocateOnPolylineGivesSignedOffsets)
{
    const TBytes line = PointBytes({{0, 0}, {100, 0}, {100, 100}});
    // The offset is measured along the line from the nearer vertex, negative when the point lies
    // before it: (70, -1) is 30 short of vertex 2. Within the tolerance of 3, inclusive, the
    // vertex itself is the hit and the offset is 0, as for (103, 100). Halfway, at (50, 0), the
    // earlier vertex is used.
    struct Case {
        TKMapPoint p;
        int32_t vertex;
        double offset;
    } cases[] = {
        {{0, 0}, 1, 0},   {{100, 2}, 2, 0},    {{30, 1}, 1, 30}, {{70, -1}, 2, -30},
        {{50, 0}, 1, 50}, {{101, 80}, 3, -20}, {{50, 50}, 0, 0}, {{103, 100}, 3, 0},
    };
    for (const auto& c : cases) {
        // Starting at 99 shows that a miss, too, must set the offset to 0.
        double off = 99;
        EXPECT_EQ(LocatePointOnPolyline(line.data(), 3, c.p, 3.0, off), c.vertex) << c.p;
        EXPECT_DOUBLE_EQ(off, c.offset) << c.p;
    }
}
