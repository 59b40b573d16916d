/*
 * Checks the map rectangle helpers against literal results. A rectangle is written left, top,
 * right, bottom, and y grows upward, so an ordered one has its top at or above its bottom. The
 * helpers hand back their result as a value, so no check depends on an earlier one. The cases
 * gather at the limits: odd sizes, edges that only touch, sides of no length and the marker for an
 * empty rectangle.
 */
#include "mapengine/geometry/KMapTypes.h"
#include "tests/mapengine/ShapeTestPrint.h"

#include <gtest/gtest.h>

#include <climits>

TEST(KMapTypes, CentreWidthHeightAndFlip)
{
    EXPECT_EQ(MapRectCenter({0, 10, 10, 0}), (TKMapPoint{5, 5}));
    // Quotients truncate toward zero: width 5 gives 2, height -5 gives -2.
    EXPECT_EQ(MapRectCenter({1, 0, 6, 5}), (TKMapPoint{3, 3}));
    EXPECT_EQ(MapRectCenter({1, 5, 6, 0}), (TKMapPoint{3, 2}));
    // Half the width is added to the left edge: 7 / 2 gives 3 and -7 + 3 is -4. Halving the sum of
    // the edges, -7 / 2, would give -3 instead.
    EXPECT_EQ(MapRectCenter({-7, 0, 0, -7}), (TKMapPoint{-4, -4}));
    // Without 64-bit sums the width of the whole grid would overflow.
    EXPECT_EQ(MapRectCenter({INT_MIN, INT_MAX, INT_MAX, INT_MIN}), (TKMapPoint{-1, -1}));
    EXPECT_EQ(MapRectWidth({2, 9, 12, 1}), 10);
    EXPECT_EQ(MapRectHeight({2, 9, 12, 1}), 8);
    EXPECT_EQ(FlipRectVertically({1, 2, 3, 4}), (TKMapRect{1, 4, 3, 2}));
}

TEST(KMapTypes, Normalize)
{
    // Swapped sides are put in order first; then, if nonEmpty is set, a side of no length grows by
    // one unit to the right or at the top. So {0, 4, 0, 9} becomes top 9 and bottom 4, and its
    // right edge moves from 0 to 1.
    struct Case {
        TKMapRect src;
        bool nonEmpty;
        TKMapRect want;
    } cases[] = {
        {{5, 3, 5, 3}, true, {5, 4, 6, 3}},      {{5, 3, 5, 3}, false, {5, 3, 5, 3}},
        {{10, 0, 0, 10}, false, {0, 10, 10, 0}}, {{10, 0, 0, 10}, true, {0, 10, 10, 0}},
        {{0, 4, 0, 9}, true, {0, 9, 1, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeMapRect(c.src, c.nonEmpty), c.want) << c.src;
}

TEST(KMapTypes, PointInRectInclusiveAndStrict)
{
    const TKMapRect r{0, 10, 10, 0};
    struct Case {
        TKMapPoint p;
        bool inclusive, strict;
    } cases[] = {
        {{5, 5}, true, true},    {{0, 5}, true, false},   {{10, 5}, true, false},
        {{5, 0}, true, false},   {{5, 10}, true, false},  {{0, 0}, true, false},
        {{11, 5}, false, false}, {{5, -1}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointInMapRect(r, c.p, true), c.inclusive) << c.p;
        EXPECT_EQ(PointInMapRect(r, c.p, false), c.strict) << c.p;
    }
}

TEST(KMapTypes, OverlapCountsTouchingEdges)
{
    const TKMapRect a{0, 10, 10, 0};
    struct Case {
        TKMapRect b;
        bool overlap;
    } cases[] = {
        {{10, 10, 20, 0}, true},  // shares the right edge
        {{0, 20, 10, 10}, true},  // shares the top edge
        {{10, 20, 20, 10}, true}, // one corner
        {{11, 10, 20, 0}, false}, {{0, -1, 10, -5}, false},
        {{2, 8, 4, 6}, true},     {{-5, 20, 20, -5}, true},
    };
    for (const auto& c : cases) {
        // Overlap must not depend on the order of the arguments.
        EXPECT_EQ(MapRectsOverlap(a, c.b), c.overlap) << c.b;
        EXPECT_EQ(MapRectsOverlap(c.b, a), c.overlap) << c.b;
    }
}

TEST(KMapTypes, ClampInflateOffset)
{
    const TKMapRect bounds{0, 100, 100, 0};
    EXPECT_EQ(ClampMapRect({-5, 120, 50, 20}, bounds), (TKMapRect{0, 100, 50, 20}));
    // Top -10 and bottom -20 both lie below the bounds and clamp to 0, which leaves a rectangle of
    // no height on the lower edge.
    EXPECT_EQ(ClampMapRect({-5, -10, 150, -20}, bounds), (TKMapRect{0, 0, 100, 0}));
    EXPECT_EQ(InflateMapRect({0, 10, 10, 0}, 3), (TKMapRect{-3, 13, 13, -3}));
    EXPECT_EQ(InflateMapRect({0, 10, 10, 0}, -2), (TKMapRect{2, 8, 8, 2}));
    EXPECT_EQ(OffsetMapRect({0, 10, 10, 0}, 5, -5), (TKMapRect{5, 5, 15, -5}));
    // The empty rectangle is a marker, not a place: once shifted it would no longer compare equal
    // to EmptyMapRect.
    EXPECT_EQ(OffsetMapRect(EmptyMapRect, 5, -5), EmptyMapRect);
}

TEST(KMapTypes, ExtendAndUnionTreatTheEmptyRectAsNothing)
{
    EXPECT_EQ(ExtendMapRect(EmptyMapRect, {7, -3}), (TKMapRect{7, -3, 7, -3}));
    EXPECT_EQ(ExtendMapRect({0, 10, 10, 0}, {15, -3}), (TKMapRect{0, 10, 15, -3}));
    EXPECT_EQ(ExtendMapRect({0, 10, 10, 0}, {5, 5}), (TKMapRect{0, 10, 10, 0}));
    const TKMapRect a{0, 10, 10, 0}, b{5, 20, 30, 5};
    EXPECT_EQ(UnionMapRects(EmptyMapRect, b), b);
    EXPECT_EQ(UnionMapRects(a, EmptyMapRect), a);
    EXPECT_EQ(UnionMapRects(EmptyMapRect, EmptyMapRect), EmptyMapRect);
    EXPECT_EQ(UnionMapRects(a, b), (TKMapRect{0, 20, 30, 0}));
}

TEST(KMapTypes, GridCellsCountFromTheTopLeft)
{
    // Columns and rows count from 1. With 2 columns and 3 rows a cell is 50 by 30, so row 1 runs
    // from 90 down to 60. A column or row outside the grid, or a grid without columns, gives back
    // the whole rectangle.
    const TKMapRect r{0, 90, 100, 0};
    struct Case {
        int cols, rows, col, row;
        TKMapRect want;
    } cases[] = {
        {2, 3, 1, 1, {0, 90, 50, 60}},
        {2, 3, 2, 3, {50, 30, 100, 0}},
        // 100 / 8 = 12.5: the corners round half to even.
        {8, 1, 2, 1, {12, 90, 25, 0}},
        {8, 1, 4, 1, {38, 90, 50, 0}},
        {1, 1, 1, 1, r},
        {2, 3, 0, 1, r},
        {2, 3, 3, 1, r},
        {2, 3, 1, 4, r},
        {0, 3, 1, 1, r},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapGridCellRect(r, c.cols, c.rows, c.col, c.row), c.want)
            << c.cols << "x" << c.rows << " " << c.col << "," << c.row;
}
