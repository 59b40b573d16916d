/*
 * Checks integer rectangle and point geometry, line clipping, angles, date repair and complex
 * arithmetic against worked cases. Larger tests loop over a local table and stream the row's
 * inputs into the failure message, so a failing row identifies itself. Where a function answers
 * through an out parameter, the variable is first filled with a marker such as -99, which shows
 * whether a failed call left it alone. The tests share just two constants, so their order does not
 * matter. A TRect also serves as a line or segment, running from (Left, Top) to (Right, Bottom).
 */
#include "itemframework/text/KCGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>

// Used both by the streamed messages and by gtest when it prints a failed comparison.
// Argument-dependent lookup from gtest would not find it inside the unnamed namespace, so it
// stands outside and static keeps it local.
static std::ostream& operator<<(std::ostream& os, const TPoint& p)
{
    return os << "(" << p.X << "," << p.Y << ")";
}
static std::ostream& operator<<(std::ostream& os, const TRect& r)
{
    return os << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
}

namespace {

constexpr double Pi = std::numbers::pi;
// Top is 0 and Bottom is 10, so "above" in the clipping cases means a smaller Y.
const TRect Ten(0, 0, 10, 10);

} // namespace

TEST(KCGeometry, RoundsHalvesToEvenAndSaturates)
{
    // 2.5 is the telling row: rounding away from zero would give 3, while 3.5 becomes 4 under both
    // rules. NaN and values beyond the int32_t range need defined results, because a plain cast of
    // them is undefined behaviour.
    struct Case {
        double v;
        int32_t r;
    } cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {-0.5, 0},
        {1.4999, 1},
        {1.5001, 2},
        {1e12, INT32_MAX},
        {-1e12, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.v), c.r) << c.v;
}

TEST(KCGeometry, PointAndRectPredicates)
{
    // The strict flag excludes the border: (10, 5) lies on the right edge, so it is in but not
    // strictly in. A corner also counts as border.
    struct Case {
        TPoint p;
        bool strictIn, in, border, corner;
    } cases[] = {
        {{10, 5}, false, true, true, false},   {{5, 5}, true, true, false, false},
        {{0, 0}, false, true, true, true},     {{10, 10}, false, true, true, true},
        {{11, 5}, false, false, false, false}, {{5, -1}, false, false, false, false},
        {{10, 0}, false, true, true, true},    {{0, 10}, false, true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointInRect(Ten, c.p, true), c.strictIn) << c.p;
        EXPECT_EQ(PointInRect(Ten, c.p, false), c.in) << c.p;
        EXPECT_EQ(PointOnRectBorder(Ten, c.p), c.border) << c.p;
        EXPECT_EQ(PointIsRectCorner(Ten, c.p), c.corner) << c.p;
    }
    EXPECT_TRUE(PointsOnSameRectSide(Ten, {0, 3}, {0, 7}));
    EXPECT_TRUE(PointsOnSameRectSide(Ten, {3, 10}, {8, 10}));
    // Both points are on the border, but on opposite sides, and that is not enough.
    EXPECT_FALSE(PointsOnSameRectSide(Ten, {0, 3}, {10, 3}));
    EXPECT_TRUE(RectInsideRect({2, 2, 8, 8}, Ten));
    EXPECT_TRUE(RectInsideRect(Ten, Ten));
    EXPECT_FALSE(RectInsideRect({2, 2, 11, 8}, Ten));
    EXPECT_TRUE(PointsEqual({1, 2}, {1, 2}));
    EXPECT_FALSE(RectsEqual(Ten, {0, 0, 10, 9}));
}

TEST(KCGeometry, RectsOverlap)
{
    // Strict mode asks for more than common area. The bars {0, 0, 10, 6} and {4, 0, 6, 6} share a
    // 2 by 6 area, yet their top and bottom edges coincide, so strict is false and loose is true.
    struct Case {
        TRect a, b;
        bool strict, loose;
    } cases[] = {
        {Ten, {5, 5, 15, 15}, true, true},
        {Ten, {10, 10, 20, 20}, false, true}, // touching corners
        {Ten, {20, 20, 30, 30}, false, false},
        {{0, 4, 10, 6}, {4, 0, 6, 10}, true, true}, // a plus sign: no corner inside the other
        {{0, 0, 10, 6}, {4, 0, 6, 6}, false, true}, // the same, edges shared
        {{2, 2, 8, 8}, Ten, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RectsOverlap(c.a, c.b, true), c.strict) << c.a << c.b;
        EXPECT_EQ(RectsOverlap(c.a, c.b, false), c.loose) << c.a << c.b;
        EXPECT_EQ(RectsOverlap(c.b, c.a, false), c.loose) << c.b << c.a;
    }
}

TEST(KCGeometry, RectArithmetic)
{
    // The axes are put in order separately: 10 and 0 swap to 0 and 10, then 20 and 5 swap to 5 and
    // 20.
    EXPECT_EQ(NormalizeRect({10, 20, 0, 5}), TRect(0, 5, 10, 20));
    EXPECT_EQ(ClampRectToRect({-5, 3, 20, 30}, Ten), TRect(0, 3, 10, 10));
    EXPECT_EQ(InflateRectBy(Ten, 2), TRect(-2, -2, 12, 12));
    EXPECT_EQ(OffsetRectBy(Ten, 3, -4), TRect(3, -4, 13, 6));
    EXPECT_EQ(OffsetPointBy({1, 1}, -1, 2), TPoint(0, 3));
    // Width keeps its sign, 2 - 5 = -3, whereas the area below is absolute: -5 by 4 gives 20.
    EXPECT_EQ(RectWidth({5, 0, 2, 0}), -3);
    EXPECT_EQ(RectHeight({0, 5, 0, 9}), 4);
    EXPECT_DOUBLE_EQ(RectArea({0, 0, -5, 4}), 20.0);
    EXPECT_EQ(RectTopRight(Ten), TPoint(10, 0));
    EXPECT_EQ(RectBottomLeft(Ten), TPoint(0, 10));
    // Corners run from bottom left through top left and top right to bottom right. Index 4 repeats
    // index 0, so a loop from 0 to 4 closes the outline.
    const TPoint corners[] = {{0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(RectCorner(Ten, i), corners[i]) << i;
}

TEST(KCGeometry, CentresRoundDifferently)
{
    // RectCentreX and RectCentreY round half the extent to even and add it to the edge; RectCentre
    // truncates towards zero. For Top 1 and Bottom 4, half the height is 1.5, which rounds to 2
    // and gives 3, although the midpoint 2.5 would itself round to 2. For a width of -5 both give
    // -2, but a height of -7 gives -4 against -3.
    struct Case {
        TRect r;
        int32_t cx, cy;
        TPoint c;
    } cases[] = {
        {{0, 0, 5, 0}, 2, 0, {2, 0}}, {{0, 0, 7, 0}, 4, 0, {3, 0}},
        {{0, 0, 5, 7}, 2, 4, {2, 3}}, {{0, 0, -5, -7}, -2, -4, {-2, -3}},
        {{0, 1, 0, 4}, 0, 3, {0, 2}}, {{10, 10, 20, 20}, 15, 15, {15, 15}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RectCentreX(c.r), c.cx) << c.r;
        EXPECT_EQ(RectCentreY(c.r), c.cy) << c.r;
        EXPECT_EQ(RectCentre(c.r), c.c) << c.r;
    }
}

TEST(KCGeometry, GridCellRect)
{
    const TRect r(0, 0, 100, 100);
    // Columns and rows count from 1, and an index outside the grid yields the whole rectangle.
    // Cell edges are rounded, not cell widths: with 3 columns in 100, column 2 runs from 33.3 to
    // 66.7, hence 33 to 67. In the width of 5, both columns round the shared edge 2.5 to 2, so no
    // gap opens.
    struct Case {
        TRect r;
        int32_t cols, rows, col, row;
        TRect cell;
    } cases[] = {
        {r, 3, 1, 2, 1, {33, 0, 67, 100}},
        {r, 3, 1, 4, 1, r},
        {r, 1, 1, 1, 1, r},
        {r, 3, 3, 0, 1, r},
        {r, 3, 3, 1, 0, r},
        {r, 3, 3, 1, 4, r},
        {r, 1, 4, 1, 3, {0, 50, 100, 75}},
        {{0, 0, 5, 10}, 2, 1, 1, 1, {0, 0, 2, 10}},
        {{0, 0, 5, 10}, 2, 1, 2, 1, {2, 0, 5, 10}},
        {{0, 0, 0, 100}, 0, 3, 1, 1, {0, 0, 0, 100}}, // no columns: outside the grid
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridCellRect(c.r, c.cols, c.rows, c.col, c.row), c.cell)
            << c.cols << "x" << c.rows << " cell " << c.col << "," << c.row;
}

TEST(KCGeometry, FitRectAspect)
{
    const TRect target(0, 0, 100, 100);
    const TRect none(-1, -1, -1, -1);
    // The margin comes off both sides, leaving 80 by 80. A 200 by 100 source then becomes 80 by
    // 40, centred on 50, so Top is 30 and Bottom 70. Forcing the height to 80 makes it 160 wide,
    // from -30 to 130, which may overflow the target.
    struct Case {
        TRect source;
        int32_t margin;
        bool fitWidth, fitHeight;
        TRect fitted;
    } cases[] = {
        {{0, 0, 200, 100}, 10, false, false, {10, 30, 90, 70}},
        {{0, 0, 200, 100}, 10, false, true, {-30, 10, 130, 90}},
        {{0, 0, 100, 200}, 10, false, false, {30, 10, 70, 90}},
        {{0, 0, 100, 200}, 10, true, false, {10, -30, 90, 130}},
        {{0, 0, 100, 200}, 10, true, true, {10, -30, 90, 130}}, // width wins
        {{0, 0, 50, 50}, 0, false, false, {0, 0, 100, 100}},    // equal shapes fit the height
        {{0, 0, 0, 10}, 0, false, false, none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitRectAspect(c.source, target, c.margin, c.fitWidth, c.fitHeight), c.fitted)
            << c.source << " w" << c.fitWidth << " h" << c.fitHeight;
    // A target without width gives the same -1 marker rectangle as a source without width.
    EXPECT_EQ(FitRectAspect({0, 0, 10, 10}, {5, 5, 5, 50}, 0, false, false), none);
}

TEST(KCGeometry, LineIntersection)
{
    // The lines are endless, not segments: {4, 0, 4, 1} stops at Y 1, yet it meets the diagonal at
    // (4, 4).
    struct Case {
        TRect l1, l2;
        bool ok;
        TKDblPoint p;
    } cases[] = {
        {{0, 0, 10, 10}, {0, 10, 10, 0}, true, {5, 5}},
        {{0, 0, 10, 10}, {0, 1, 10, 11}, false, {}},
        {{3, 0, 3, 10}, {5, 0, 5, 10}, false, {}},
        {{3, 0, 3, 10}, {0, 0, 10, 5}, true, {3, 1.5}},
        {{0, 0, 10, 10}, {4, 0, 4, 1}, true, {4, 4}},
        {{0, 2, 10, 2}, {0, 0, 1, 1}, true, {2, 2}},
    };
    for (const auto& c : cases) {
        TKDblPoint p{-99, -99};
        EXPECT_EQ(LineIntersection(c.l1, c.l2, p), c.ok) << c.l1 << c.l2;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(p.X, c.p.X) << c.l1 << c.l2;
            EXPECT_DOUBLE_EQ(p.Y, c.p.Y) << c.l1 << c.l2;
        } else {
            // Parallel lines must leave the caller's point unchanged.
            EXPECT_EQ(p, DblPoint(-99, -99));
        }
    }
}

TEST(KCGeometry, PointSegmentDistanceAndHitTest)
{
    // The distance goes to the exact foot, while the nearest point is rounded. In the last row the
    // foot (0.5, 0.5) is 0.707 away; measuring to the rounded (0, 0) would give 1.
    struct Case {
        TRect seg;
        TPoint p;
        double dist;
        TPoint nearest;
    } cases[] = {
        {{0, 0, 10, 0}, {5, 5}, 5, {5, 0}},
        {{0, 0, 10, 0}, {15, 0}, 5, {10, 0}},             // beyond B: B is nearer
        {{0, 0, 10, 0}, {-3, 4}, 5, {0, 0}},              // before A
        {{3, 3, 3, 3}, {0, -1}, 5, {3, 3}},               // a point, not a segment
        {{0, 0, 0, 10}, {4, 7}, 4, {0, 7}},               // vertical segment
        {{0, 0, 10, 10}, {0, 1}, std::sqrt(0.5), {0, 0}}, // foot (0.5, 0.5) rounds to even
    };
    for (const auto& c : cases) {
        TPoint n{-99, -99};
        EXPECT_NEAR(PointSegmentDistance(c.seg, c.p, n), c.dist, 1e-12) << c.seg << c.p;
        EXPECT_EQ(n, c.nearest) << c.seg << c.p;
    }

    // Code 1 means near the first end, 2 near the second, 3 along the segment and 0 a miss. Ends
    // take priority: (10, 1) is also within 2 of the segment but gives 2. A distance equal to the
    // tolerance still hits, as (5, 2) shows.
    struct Hit {
        TPoint p;
        double tolerance;
        uint8_t code;
    } hits[] = {
        {{0, 0}, 0, 1}, {{10, 1}, 2, 2}, {{5, 1}, 2, 3}, {{5, 5}, 2, 0}, {{5, 2}, 2, 3},
    };
    for (const auto& h : hits) {
        TPoint n;
        EXPECT_EQ(SegmentHitTest({0, 0}, {10, 0}, h.p, h.tolerance, n), h.code) << h.p;
    }
}

TEST(KCGeometry, ClipLineEndToRect)
{
    // P moves along the line towards Q until it meets the border. From (-20, -10) to (5, 5) the
    // line reaches Y 0 at X -3.3, outside the top edge, so the left side decides: at X 0, Y is 2.
    struct Case {
        TPoint p, q, clipped;
    } cases[] = {
        {{5, 5}, {2, 2}, {5, 5}},       // P inside
        {{5, -5}, {5, 5}, {5, 0}},      // vertical, from above
        {{5, 15}, {5, 5}, {5, 10}},     // vertical, from below
        {{20, 20}, {20, 20}, {20, 20}}, // one point
        {{-5, 5}, {5, 5}, {0, 5}},      // horizontal, from the left
        {{15, 5}, {5, 5}, {10, 5}},     // horizontal, from the right
        {{0, -10}, {10, 10}, {5, 0}},   // above, through the top
        {{-20, -10}, {5, 5}, {0, 2}},   // above, through the left side
        {{3, -5}, {6, 0}, {6, 0}},      // above, Q on the top edge
        {{-10, 0}, {10, 10}, {0, 5}},   // beside, left
        {{20, 0}, {0, 10}, {10, 5}},    // beside, right
        {{10, 20}, {0, 0}, {5, 10}},    // below, through the bottom
        {{30, 20}, {5, 5}, {10, 8}},    // below, through the right side
        {{3, 15}, {6, 10}, {6, 10}},    // below, Q on the bottom edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipLineEndToRect(Ten, c.p, c.q), c.clipped) << c.p << c.q;
}

TEST(KCGeometry, ClipSegmentToRect)
{
    const TPoint unset(-99, -99);
    // The first crossing returned is the one nearer P, so swapping P and Q swaps the results. In
    // the last row the bounding box of the segment touches Ten at (0, 0), so a box test alone
    // could not reject it.
    struct Case {
        TPoint p, q;
        bool crosses;
        TPoint nearP, nearQ;
    } cases[] = {
        {{11, 0}, {12, 5}, false, unset, unset},      {{-1, 0}, {-5, 5}, false, unset, unset},
        {{0, 11}, {5, 12}, false, unset, unset},      {{0, -1}, {5, -12}, false, unset, unset},
        {{5, 20}, {5, -5}, true, {5, 10}, {5, 0}},    {{5, -5}, {5, 20}, true, {5, 0}, {5, 10}},
        {{5, -5}, {5, -1}, false, unset, unset},      {{-5, 5}, {15, 5}, true, {0, 5}, {10, 5}},
        {{15, 5}, {-5, 5}, true, {10, 5}, {0, 5}},    {{-5, 11}, {15, 11}, false, unset, unset},
        {{-5, -5}, {15, 15}, true, {0, 0}, {10, 10}}, {{15, 15}, {-5, -5}, true, {10, 10}, {0, 0}},
        {{-10, 5}, {20, 8}, true, {0, 6}, {10, 7}}, // shallow: both crossings moved onto sides
        {{-10, 0}, {0, -10}, false, unset, unset},  // passes the corner outside
    };
    for (const auto& c : cases) {
        TPoint np = unset, nq = unset;
        EXPECT_EQ(ClipSegmentToRect(Ten, c.p, c.q, np, nq), c.crosses) << c.p << c.q;
        EXPECT_EQ(np, c.nearP) << c.p << c.q;
        EXPECT_EQ(nq, c.nearQ) << c.p << c.q;
    }
}

TEST(KCGeometry, ClampsAndAngles)
{
    // With the bounds reversed, the lower bound wins.
    EXPECT_EQ(ClampInt(5, 10, 0), 10);
    EXPECT_EQ(ClampInt(5, 0, 10), 5);
    EXPECT_EQ(ClampInt(-1, 0, 10), 0);
    EXPECT_EQ(ClampInt(11, 0, 10), 10);
    EXPECT_DOUBLE_EQ(ClampFloat(0.5, 1, 2), 1);
    EXPECT_DOUBLE_EQ(ClampFloat(2.5, 1, 2), 2);
    EXPECT_DOUBLE_EQ(ClampFloat(1.5, 1, 2), 1.5);

    // Results start at 0 and stay below a full turn, so 2 Pi becomes 0. The 5 Pi row needs two
    // turns taken off, not one.
    struct Angle {
        double a, normal;
    } angles[] = {
        {0, 0}, {1, 1}, {2 * Pi, 0}, {5 * Pi, Pi}, {-Pi / 2, 1.5 * Pi}, {-0.25, 2 * Pi - 0.25}};
    for (const auto& c : angles)
        EXPECT_NEAR(NormalizeAngle(c.a), c.normal, 1e-12) << c.a;

    // A zero vector gives 1.5 Pi instead of failing. A tiny dx counts as vertical: the true angle
    // for (1e-8, -3) differs from 1.5 Pi by about 3e-9, far more than the tolerance of 1e-12.
    struct Direction {
        double dx, dy, angle;
    } directions[] = {
        {0, 5, Pi / 2}, {0, -5, 1.5 * Pi},  {0, 0, 1.5 * Pi},     {-1, 0, Pi},
        {1, 1, Pi / 4}, {1, -1, 1.75 * Pi}, {1e-8, -3, 1.5 * Pi}, {2, 0, 0},
    };
    for (const auto& c : directions)
        EXPECT_NEAR(DirectionAngle(c.dx, c.dy), c.angle, 1e-12) << c.dx << "," << c.dy;
}

TEST(KCGeometry, SafeEncodeDateRepairsDates)
{
    // The year is clamped to 1900 to 3000 and the day to the length of the month, but a month out
    // of range becomes January: 13 gives 1, not 12.
    struct Case {
        uint16_t y, m, d;
        int ey, em, ed;
    } cases[] = {
        {2001, 2, 31, 2001, 2, 28},   {2000, 2, 31, 2000, 2, 29}, {1850, 13, 0, 1900, 1, 1},
        {3500, 12, 31, 3000, 12, 31}, {2024, 4, 31, 2024, 4, 30}, {65535, 0, 65535, 3000, 1, 31},
        {2026, 12, 15, 2026, 12, 15},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SafeEncodeDate(c.y, c.m, c.d), EncodeDate(c.ey, c.em, c.ed))
            << c.y << "-" << c.m << "-" << c.d;

    // The added 0.75 is a time of day, 18:00, which must not disturb the year or day.
    const TDateTime d = EncodeDate(2026, 12, 15) + 0.75;
    EXPECT_EQ(YearOfDate(d), 2026);
    EXPECT_EQ(DayOfDate(d), 15);
    EXPECT_EQ(CurrentYear(), YearOfDate(Now()));
}

TEST(KCGeometry, ComplexArithmetic)
{
    TKComplex r;
    ComplexDiv({1, 0}, {0, 1}, r);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(r, (TKComplex{0, -1}));
    ComplexMul({1, 2}, {3, 4}, r);
    EXPECT_EQ(r, (TKComplex{-5, 10}));
    ComplexAdd({1, 2}, {3, -4}, r);
    EXPECT_EQ(r, (TKComplex{4, -2}));
    // Here the destination is the second argument and the factor comes last, unlike in the other
    // three functions.
    ComplexScale({1, -2}, r, 2.5);
    EXPECT_EQ(r, (TKComplex{2.5, -5}));
    ComplexDiv({-5, 10}, {3, 4}, r);
    EXPECT_NEAR(r.Re, 1, 1e-15);
    EXPECT_NEAR(r.Im, 2, 1e-15);

    // The projection code writes results over an operand.
    TKComplex a{1, 2};
    // Both parts must be computed before either is stored. If the real part -3 were written first,
    // the imaginary part would come out as -12 instead of 4.
    ComplexMul(a, a, a);
    EXPECT_EQ(a, (TKComplex{-3, 4}));
    ComplexDiv(a, a, a);
    EXPECT_EQ(a, (TKComplex{1, 0}));
}
