/*
 * Checks the edits that change a shape record in place: inserting, deleting and moving vertices,
 * replacing text, and shifting, scaling or rotating parts. A record fills only the used length of
 * its buffer, so an edit that grows a part needs spare bytes and has to move the parts behind it,
 * and one that shrinks a part pulls them back. Most results are compared with a record freshly
 * written from the expected content, which covers offsets, counts and bounds along with the
 * points. Refused edits return false and must leave the bytes alone.
 */
#include "mapengine/geometry/KShapeEdit.h"

#include "mapengine/geometry/KPolygonMath.h"
#include "tests/mapengine/ShapeTestPrint.h"
#include "tests/support/ShapeRecordWriter.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// A record in a buffer with Spare bytes of room after its used length.
TBytes Roomy(TShapeRecordWriter W, uint32_t Spare)
{
    // W is a copy, so setting its slack does not affect the writer the caller passed.
    W.Slack = Spare;
    return W.Bytes();
}

// Fits only parts whose data is nothing but points of 8 bytes, as polygons and polylines written
// in the default encoding are here. The point count comes from the data size, so a name or ring
// counts in front would be read as coordinates.
std::vector<TKMapPoint> PartPoints(const TBytes& Rec, int Part)
{
    const uint8_t* d = GetShapePartData(Rec.data(), Part);
    std::vector<TKMapPoint> out(GetShapePartDataSize(Rec.data(), Part) / 8);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = LoadPackedPoint(d + 8 * i);
    return out;
}

} // namespace

TEST(KShapeEdit, InsertIntoTheFirstOfTwoPartsMovesTheSecond)
{
    const std::vector<TKMapPoint> a = {{0, 0}, {10, 0}}, b = {{50, 50}, {60, 60}};
    TBytes rec = Roomy(TShapeRecordWriter().Line(2, a).Line(2, b), 8);
    const size_t capacity = rec.size();

    // One byte short refuses and changes nothing.
    const TBytes before = rec;
    // One point takes 8 bytes. With a capacity one lower only 7 are spare, and the check has to
    // come before any byte is moved.
    EXPECT_FALSE(InsertShapeVertex(rec.data(), capacity - 1, 1, {5, -5}, 1));
    EXPECT_EQ(rec, before);

    // The index names the vertex after which the new one goes, so 1 puts it between the two
    // points.
    ASSERT_TRUE(InsertShapeVertex(rec.data(), capacity, 1, {5, -5}, 1));
    TShapeRecordWriter want;
    want.Line(2, {{0, 0}, {5, -5}, {10, 0}}).Line(2, b);
    // Part 2 started after two points, at 16; the third point pushes it to 24. The slack is now
    // used up, so the whole buffer can be compared with a record written without any.
    EXPECT_EQ(ShapePartDataOffset(rec.data(), 2), 24);
    EXPECT_EQ(rec, want.Bytes());

    // At the end for an index past the points or below 0; then the used length has no room.
    TBytes more = Roomy(TShapeRecordWriter().Line(2, a).Line(2, b), 16);
    // 16 spare bytes hold exactly two more points, so the third insert has to fail.
    EXPECT_TRUE(InsertShapeVertex(more.data(), more.size(), 1, {20, 0}, 7));
    EXPECT_TRUE(InsertShapeVertex(more.data(), more.size(), 1, {30, 0}, -1));
    EXPECT_FALSE(InsertShapeVertex(more.data(), more.size(), 1, {40, 0}, -1));
    EXPECT_EQ(more,
              TShapeRecordWriter().Line(2, {{0, 0}, {10, 0}, {20, 0}, {30, 0}}).Line(2, b).Bytes());

    // Kinds without vertices and parts out of range are refused.
    TBytes text = Roomy(TShapeRecordWriter().Text({0, 0}, "x").Line(2, a), 64);
    // Part 1 is a text, and 0 and 3 are out of range. With 64 spare bytes, lack of room cannot be
    // the reason for the refusal.
    for (int part : {0, 1, 3})
        EXPECT_FALSE(InsertShapeVertex(text.data(), text.size(), part, {1, 1}, 0)) << part;
}

TEST(KShapeEdit, InsertIntoAMultipartPolygonGrowsItsLastRing)
{
    const std::vector<TKMapPoint> r1 = {{0, 0}, {10, 0}, {10, 10}}, r2 = {{20, 20}, {30, 20}};
    TBytes rec = Roomy(TShapeRecordWriter().Multipart({r1, r2}).Line(2, {{1, 1}}), 8);
    // The index does not matter for this kind: even 0 appends to the last ring. The count of that
    // ring has to rise with the data, and the polyline behind it has to move by 8 bytes.
    ASSERT_TRUE(InsertShapeVertex(rec.data(), rec.size(), 1, {30, 30}, 0));
    EXPECT_EQ(rec, TShapeRecordWriter()
                       .Multipart({r1, {{20, 20}, {30, 20}, {30, 30}}})
                       .Line(2, {{1, 1}})
                       .Bytes());

    // Without a ring there is no count to raise.
    TBytes empty = Roomy(TShapeRecordWriter().Multipart({}), 8);
    const TBytes before = empty;
    EXPECT_FALSE(InsertShapeVertex(empty.data(), empty.size(), 1, {1, 1}, -1));
    EXPECT_EQ(empty, before);
}

TEST(KShapeEdit, InsertAtTheNearestSegment)
{
    const std::vector<TKMapPoint> sq = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    // The new point goes after the vertex that starts the nearest segment. For the polyline, (-3,
    // 50) is equally far from segments 1 and 3, and the earlier one wins, so the point lands after
    // vertex 1.
    struct Case {
        uint8_t kind;
        TKMapPoint p;
        std::vector<TKMapPoint> want;
    } cases[] = {
        {1, {50, -3}, {{0, 0}, {50, -3}, {100, 0}, {100, 100}, {0, 100}}},
        // The closing side of a polygon puts the point at the end ...
        {1, {-3, 50}, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {-3, 50}}},
        // ... which a polyline does not have.
        {2, {-3, 50}, {{0, 0}, {-3, 50}, {100, 0}, {100, 100}, {0, 100}}},
    };
    for (const auto& c : cases) {
        TBytes rec = Roomy(TShapeRecordWriter().Line(c.kind, sq), 8);
        ASSERT_TRUE(InsertVertexAtNearestSegment(rec.data(), rec.size(), 1, c.p));
        EXPECT_EQ(PartPoints(rec, 1), c.want) << int(c.kind) << " " << c.p;
    }
}

TEST(KShapeEdit, DeleteMoveAndDeleteNearest)
{
    const std::vector<TKMapPoint> a = {{0, 0}, {10, 0}, {10, 10}}, b = {{50, 50}};
    TBytes rec = TShapeRecordWriter().Line(1, a).Line(2, b).Bytes();
    // Unlike an insert, which appends when the index is out of range, a delete refuses it.
    for (int i : {0, 4, -1})
        EXPECT_FALSE(DeleteShapeVertex(rec.data(), 1, i)) << i;
    ASSERT_TRUE(DeleteShapeVertex(rec.data(), 1, 2));
    TBytes want = TShapeRecordWriter().Line(1, {{0, 0}, {10, 10}}).Line(2, b).Bytes();
    want.resize(rec.size()); // the freed bytes stay in the buffer, outside the used length
    // Only the used lengths are compared, since what remains behind them in the buffer is not part
    // of the record.
    EXPECT_EQ(TBytes(rec.begin(), rec.begin() + ShapeRecordUsedLength(rec.data())),
              TBytes(want.begin(), want.begin() + ShapeRecordUsedLength(want.data())));
    // The record's bounds span both parts: the polygon gives left 0 and bottom 0, the point at
    // (50, 50) gives top and right.
    EXPECT_EQ(GetShapeRecordBounds(rec.data()), (TKMapRect{0, 50, 50, 0}));

    // Other kinds are refused.
    TBytes text = TShapeRecordWriter().Text({0, 0}, "abcdefgh").Multipart({a}).Bytes();
    const TBytes before = text;
    EXPECT_FALSE(DeleteShapeVertex(text.data(), 1, 1));
    // A multipart polygon takes an insert but not a delete.
    EXPECT_FALSE(DeleteShapeVertex(text.data(), 2, 1));
    EXPECT_EQ(text, before);

    TBytes line = TShapeRecordWriter().Line(2, a).Bytes();
    // The result tells whether anything changed, so a move to the vertex's present place returns
    // false just as a bad index does.
    EXPECT_FALSE(MoveShapeVertex(line.data(), 1, 2, {10, 0})); // unchanged
    EXPECT_TRUE(MoveShapeVertex(line.data(), 1, 2, {20, -5}));
    EXPECT_FALSE(MoveShapeVertex(line.data(), 1, 4, {1, 1}));
    // The points are now (0, 0), (20, -5) and (10, 10): the moved vertex sets right and bottom,
    // while the third still holds the top at 10.
    EXPECT_EQ(GetShapePartBounds(line.data(), 1), (TKMapRect{0, 10, 20, -5}));
    EXPECT_EQ(GetShapeRecordBounds(line.data()), (TKMapRect{0, 10, 20, -5}));

    // Strictly within the tolerance.
    EXPECT_FALSE(DeleteNearestVertex(line.data(), 1, {13, 10}, 3.0));
    EXPECT_TRUE(DeleteNearestVertex(line.data(), 1, {13, 10}, 3.01));
    EXPECT_EQ(PartPoints(line, 1), (std::vector<TKMapPoint>{{0, 0}, {20, -5}}));
}

// A moved vertex's bounds are kept without a walk unless the vertex leaves a side it may have
// held alone: then the part's and the record's bounds are those of the points as they now are.
TEST(KShapeEdit, MoveInFromASideShrinksTheBounds)
{
    const struct {
        const char* Move;
        std::vector<TKMapPoint> Points;
        int32_t Index;
        TKMapPoint To;
    } cases[] = {
        {"one vertex in from the left", {{5, 5}}, 1, {8, 5}},
        {"one vertex in from the right", {{5, 5}}, 1, {2, 5}},
        {"one vertex in from the top", {{5, 5}}, 1, {5, 2}},
        {"one vertex in from the bottom", {{5, 5}}, 1, {5, 8}},
        {"two vertices, in from the left", {{0, 0}, {10, 20}}, 1, {4, 0}},
        {"two vertices, in from the right", {{0, 0}, {10, 20}}, 2, {7, 20}},
        {"two vertices, in from the top", {{0, 0}, {10, 20}}, 2, {10, 15}},
        {"two vertices, in from the bottom", {{0, 0}, {10, 20}}, 1, {0, 6}},
        // Sides the other vertex holds too stay, and a move out widens them.
        {"two vertices, up the side both hold", {{0, 0}, {0, 20}}, 1, {0, 6}},
        {"two vertices, out past the left", {{0, 0}, {10, 20}}, 2, {-5, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Move);
        TBytes rec = TShapeRecordWriter().Line(2, c.Points).Bytes();
        std::vector<TKMapPoint> moved = c.Points;
        // Index counts from 1, the vector from 0.
        moved[size_t(c.Index - 1)] = c.To;
        ASSERT_TRUE(MoveShapeVertex(rec.data(), 1, c.Index, c.To));
        EXPECT_EQ(GetShapePartBounds(rec.data(), 1),
                  GetShapePartBounds(TShapeRecordWriter().Line(2, moved).Bytes().data(), 1));
        // Comparing all the bytes also covers the record's own bounds, which must shrink together
        // with those of the part.
        EXPECT_EQ(rec, TShapeRecordWriter().Line(2, moved).Bytes());
    }
}

TEST(KShapeEdit, SetTextGrowsAndShrinksThePart)
{
    TBytes rec = Roomy(TShapeRecordWriter().Text({1, 2}, "ab", 4).Text({3, 4}, "zz"), 2);
    const TBytes original(rec.begin(), rec.end() - 2);
    EXPECT_FALSE(SetShapePartText(rec.data(), rec.size(), 1, "abcde")); // 3 more, room for 2
    // Two more characters use up the two spare bytes, and part 2 moves back by two.
    ASSERT_TRUE(SetShapePartText(rec.data(), rec.size(), 1, "abcd"));
    EXPECT_EQ(rec, TShapeRecordWriter().Text({1, 2}, "abcd", 4).Text({3, 4}, "zz").Bytes());
    EXPECT_EQ(GetShapePartText(rec.data(), 2), "zz");
    ASSERT_TRUE(SetShapePartText(rec.data(), rec.size(), 1, "ab"));
    // Shrinking must undo the growth byte for byte within the used length; the last two bytes are
    // spare again and may hold anything.
    EXPECT_EQ(TBytes(rec.begin(), rec.end() - 2), original);

    TBytes line = Roomy(TShapeRecordWriter().Line(2, {{0, 0}}), 10);
    // Part 1 is not a text and part 2 does not exist; the 10 spare bytes rule out lack of room.
    EXPECT_FALSE(SetShapePartText(line.data(), line.size(), 1, "x"));
    EXPECT_FALSE(SetShapePartText(line.data(), line.size(), 2, "x"));
}

TEST(KShapeEdit, TransformsPerKind)
{
    TBytes rec = TShapeRecordWriter()
                     .Line(2, {{10, 0}, {20, 0}})
                     .Text({10, 0}, "t", 0, 170)
                     .StretchedText({10, 20, 10, 10}, "s", 0, 10)
                     .Multipart({{{10, 0}, {10, 10}, {0, 10}}})
                     .Ellipse({0, 10, 10, 0})
                     .Bytes();
    // One part of each kind is shifted by the same amount, with the last argument false so that
    // the record's own bounds stay behind.
    for (int i = 1; i <= 5; ++i)
        OffsetShapePart(rec.data(), i, 5, -5, false);
    EXPECT_EQ(PartPoints(rec, 1), (std::vector<TKMapPoint>{{15, -5}, {25, -5}}));
    EXPECT_EQ(ReadTextPointData(GetShapePartData(rec.data(), 2)).Anchor, (TKMapPoint{15, -5}));
    EXPECT_EQ(GetShapePartBounds(rec.data(), 3), (TKMapRect{15, 15, 15, 5}));
    EXPECT_EQ(GetShapePartBounds(rec.data(), 4), (TKMapRect{5, 5, 15, -5}));
    EXPECT_EQ(GetShapePartBounds(rec.data(), 5), (TKMapRect{5, 5, 15, -5}));
    // An ellipse keeps its rectangle in its data as well as in the part's bounds, and both have to
    // move.
    EXPECT_EQ(LoadPackedRect(GetShapePartData(rec.data(), 5)), (TKMapRect{5, 5, 15, -5}));
    // The record's bounds only follow when asked.
    EXPECT_EQ(GetShapeRecordBounds(rec.data()), (TKMapRect{0, 20, 20, 0}));
    // A shift by nothing with the last argument true serves to bring the record's bounds up to
    // date with all the earlier shifts.
    OffsetShapePart(rec.data(), 1, 0, 0, true);
    EXPECT_EQ(GetShapeRecordBounds(rec.data()), (TKMapRect{5, 15, 25, -5}));

    // Scaling about (5, 5): 2.5 rounds to 2, half to even.
    ScaleShapePart(rec.data(), 1, {5, 5}, 0.25, 2, false);
    EXPECT_EQ(PartPoints(rec, 1), (std::vector<TKMapPoint>{{7, -15}, {10, -15}}));
    EXPECT_EQ(GetShapePartBounds(rec.data(), 1), (TKMapRect{7, -15, 10, -15}));
    // A stretched text flattened to nothing keeps one map unit below its old top.
    ScaleShapePart(rec.data(), 3, {0, 0}, 2, 0, false);
    EXPECT_EQ(GetShapePartBounds(rec.data(), 3), (TKMapRect{30, 15, 30, 14}));
    // The height of 1 left by the flattening is real and scales on: top 15 and bottom 14 become 30
    // and 28.
    ScaleShapePart(rec.data(), 3, {0, 0}, 1, 2, false);
    EXPECT_EQ(GetShapePartBounds(rec.data(), 3), (TKMapRect{30, 30, 30, 28}));

    // A quarter turn: points and text angles; 170 + 45 steps wrap to 35.
    TBytes turn = TShapeRecordWriter()
                      .Line(2, {{10, 0}, {0, 0}})
                      .Text({10, 0}, "t", 0, 170)
                      .StretchedText({10, 20, 10, 10}, "s", 0, 10)
                      .Text({10, 0}, "k", 0, 0)
                      .Bytes();
    // Only part 4 sets the last argument, which keeps a text's anchor where it is while its angle
    // still turns.
    for (int i = 1; i <= 4; ++i)
        RotateShapePart(turn.data(), i, {0, 0}, Pi / 2, true, i != 1, i == 4);
    // A positive angle turns counterclockwise: (10, 0) goes to (0, 10).
    EXPECT_EQ(PartPoints(turn, 1), (std::vector<TKMapPoint>{{0, 10}, {0, 0}}));
    TKTextPointData t = ReadTextPointData(GetShapePartData(turn.data(), 2));
    EXPECT_EQ(t.Anchor, (TKMapPoint{0, 10}));
    // A quarter turn is 45 steps, so a full turn is 180: 170 + 45 = 215, less 180, is 35.
    EXPECT_EQ(t.Angle, 35);
    // A stretched text turns by its top left corner and keeps its size: (10, 20) goes to (-20,
    // 10), and the height of 10 puts the bottom at 0. The turn itself shows only in the angle, 10
    // + 45 = 55.
    EXPECT_EQ(GetShapePartBounds(turn.data(), 3), (TKMapRect{-20, 10, -20, 0}));
    EXPECT_EQ(ReadTextPointData(GetShapePartData(turn.data(), 3)).Angle, 55);
    t = ReadTextPointData(GetShapePartData(turn.data(), 4));
    EXPECT_EQ(t.Anchor, (TKMapPoint{10, 0})); // kept in place, angle still turned
    EXPECT_EQ(t.Angle, 45);
    // A negative result wraps as well: half a turn back is 90 steps, 45 - 90 = -45, and adding 180
    // gives 135.
    RotateShapePart(turn.data(), 4, {0, 0}, -Pi, true, true, true);
    EXPECT_EQ(ReadTextPointData(GetShapePartData(turn.data(), 4)).Angle, 135);
    // The left edge comes from the stretched text at -20, the right from the text kept at (10, 0).
    EXPECT_EQ(GetShapeRecordBounds(turn.data()), (TKMapRect{-20, 10, 10, 0}));

    // Parts out of range are left alone.
    const TBytes before = turn;
    // The record has four parts, so 0, 5 and -1 all miss. These functions are called without a
    // result to check, so comparing the bytes is what shows that nothing was written.
    OffsetShapePart(turn.data(), 0, 1, 1, true);
    ScaleShapePart(turn.data(), 5, {0, 0}, 2, 2, true);
    RotateShapePart(turn.data(), -1, {0, 0}, 1, true, true, false);
    EXPECT_EQ(turn, before);
}
