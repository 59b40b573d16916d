/*
 * Does the integer rectangle, point and line arithmetic for drawing and hit testing, plus a few
 * angle and date helpers. Sums of coordinates go through Wrap, while anything fractional is worked
 * out in double and brought back by RoundHalfEven. Line routines carry a segment in a TRect,
 * Left/Top being one end and Right/Bottom the other, so such a rectangle may have its sides in
 * either order. Hit testing builds on the point-to-segment distance, which in turn intersects the
 * segment's line with a perpendicular. The functions keep no state between calls.
 */
#include "itemframework/text/KCGeometry.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

// 32-bit sums and differences wrap, as the integer arithmetic of the drawing code always has;
// going through 64 bits keeps the wrap defined.
constexpr int32_t Wrap(int64_t V)
{
    return static_cast<int32_t>(V);
}

constexpr double TwoPi = 2 * std::numbers::pi;

} // namespace

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. NaN gives 0, and values beyond the
// 32-bit range stop at its ends, because converting either directly to an integer is undefined.
int32_t RoundHalfEven(double Value)
{
    if (std::isnan(Value))
        return 0;
    // nearbyint rounds in the default mode, to nearest with ties to even.
    const double r = std::nearbyint(Value);
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(r);
}

TRect NormalizeRect(const TRect& R)
{
    TRect n = R;
    if (n.Left > n.Right)
        std::swap(n.Left, n.Right);
    if (n.Top > n.Bottom)
        std::swap(n.Top, n.Bottom);
    return n;
}

TRect ClampRectToRect(const TRect& R, const TRect& Bounds)
{
    return {ClampInt(R.Left, Bounds.Left, Bounds.Right), ClampInt(R.Top, Bounds.Top, Bounds.Bottom),
            ClampInt(R.Right, Bounds.Left, Bounds.Right),
            ClampInt(R.Bottom, Bounds.Top, Bounds.Bottom)};
}

// A negative Delta shrinks the rectangle and can push its sides past each other: 0 .. 10 by -6
// gives 6 .. 4, which is not put back in order here.
TRect InflateRectBy(const TRect& R, int32_t Delta)
{
    return {Wrap(int64_t(R.Left) - Delta), Wrap(int64_t(R.Top) - Delta),
            Wrap(int64_t(R.Right) + Delta), Wrap(int64_t(R.Bottom) + Delta)};
}

bool RectsOverlap(const TRect& A, const TRect& B, bool Strict)
{
    if (PointInRect(B, A.TopLeft(), Strict) || PointInRect(A, B.TopLeft(), Strict) ||
        PointInRect(B, A.BottomRight(), Strict) || PointInRect(A, B.BottomRight(), Strict) ||
        PointInRect(B, RectTopRight(A), Strict) || PointInRect(A, RectTopRight(B), Strict) ||
        PointInRect(B, RectBottomLeft(A), Strict) || PointInRect(A, RectBottomLeft(B), Strict))
        return true;
    // No corner inside the other: they can still cross like a plus sign.
    auto cross = [Strict](const TRect& a, const TRect& b) {
        // Here a is the horizontal bar, reaching past b on the left and right, and b the vertical
        // one, reaching past a above and below.
        if (Strict)
            return b.Top < a.Top && a.Bottom < b.Bottom && a.Left < b.Left && b.Right < a.Right;
        return b.Top <= a.Top && a.Bottom <= b.Bottom && a.Left <= b.Left && b.Right <= a.Right;
    };
    return cross(A, B) || cross(B, A);
}

TPoint OffsetPointBy(TPoint P, int32_t DX, int32_t DY)
{
    return {Wrap(int64_t(P.X) + DX), Wrap(int64_t(P.Y) + DY)};
}

TRect OffsetRectBy(const TRect& R, int32_t DX, int32_t DY)
{
    return {Wrap(int64_t(R.Left) + DX), Wrap(int64_t(R.Top) + DY), Wrap(int64_t(R.Right) + DX),
            Wrap(int64_t(R.Bottom) + DY)};
}

// Signed: a rectangle with its sides swapped has a negative width.
int32_t RectWidth(const TRect& R)
{
    return Wrap(int64_t(R.Right) - R.Left);
}
int32_t RectHeight(const TRect& R)
{
    return Wrap(int64_t(R.Bottom) - R.Top);
}

// Rounds the half width to even, so it can differ from RectCentre: a width of 7 adds 4 here and 3
// there.
int32_t RectCentreX(const TRect& R)
{
    return Wrap(int64_t(R.Left) + RoundHalfEven(RectWidth(R) / 2.0));
}

int32_t RectCentreY(const TRect& R)
{
    return Wrap(int64_t(R.Top) + RoundHalfEven(RectHeight(R) / 2.0));
}

TPoint RectCentre(const TRect& R)
{
    // C++ integer division truncates toward zero, as the contract asks.
    return {Wrap(int64_t(R.Left) + RectWidth(R) / 2), Wrap(int64_t(R.Top) + RectHeight(R) / 2)};
}

double RectArea(const TRect& R)
{
    // Subtracting in double avoids the 32-bit wrap, and the absolute values make swapped sides
    // count like ordered ones.
    const double w = std::fabs(double(R.Right) - double(R.Left));
    const double h = std::fabs(double(R.Bottom) - double(R.Top));
    return w * h;
}

TPoint RectCorner(const TRect& R, int32_t Index)
{
    // Corners 1 to 3 run from the top left over the top right to the bottom right; any other index
    // means the bottom left.
    switch (Index) {
    case 1:
        return {R.Left, R.Top};
    case 2:
        return {R.Right, R.Top};
    case 3:
        return {R.Right, R.Bottom};
    default:
        return {R.Left, R.Bottom};
    }
}

TRect GridCellRect(const TRect& R, int32_t ColCount, int32_t RowCount, int32_t Col, int32_t Row)
{
    // Cells count from 1. A Col or Row that passes these tests proves its count is at least 1, so
    // neither division below meets a zero.
    if ((ColCount <= 1 && RowCount < 2) || Col <= 0 || Row <= 0 || Col > ColCount || Row > RowCount)
        return R;
    const double w = double(RectWidth(R)) / ColCount;
    const double h = double(RectHeight(R)) / RowCount;
    // Each edge is rounded from the exact position, not added up from rounded widths, so
    // neighbours share their edge without gaps. A width of 10 from 0 in 3 columns has edges 0, 3,
    // 7, 10.
    return {RoundHalfEven(R.Left + w * (Col - 1)), RoundHalfEven(R.Top + h * (Row - 1)),
            RoundHalfEven(R.Left + w * Col), RoundHalfEven(R.Top + h * Row)};
}

TRect FitRectAspect(const TRect& Source, const TRect& Target, int32_t Margin, bool FitWidth,
                    bool FitHeight)
{
    // (-1, -1, -1, -1) is the map engine's empty extent: callers test for it as "nothing to fit".
    if (RectArea(Source) <= 0 || RectArea(Target) <= 0)
        return {-1, -1, -1, -1};
    // Height over width of Source; the area test above has ruled out a zero width in either
    // rectangle.
    const double a = double(RectHeight(Source)) / RectWidth(Source);
    const TPoint c = RectCentre(Target);
    // FitWidth wins over FitHeight. With neither, the tighter direction decides: a 200 x 100
    // source in a 100 x 100 target compares 1 > 0.5, fits by width and, without a margin, becomes
    // 100 x 50.
    const bool byWidth =
        FitWidth || (!FitHeight && double(RectHeight(Target)) / RectWidth(Target) > a);
    TRect r;
    if (byWidth) {
        r.Left = Wrap(int64_t(Target.Left) + Margin);
        r.Right = Wrap(int64_t(Target.Right) - Margin);
        const int32_t e = RoundHalfEven(a * (double(r.Right) - r.Left));
        // The far side is set from the near one, not from the centre, so an odd extent keeps its
        // full length: 5 puts 2 above the centre and 3 below.
        r.Top = Wrap(int64_t(c.Y) - e / 2);
        r.Bottom = Wrap(int64_t(r.Top) + e);
    } else {
        r.Top = Wrap(int64_t(Target.Top) + Margin);
        r.Bottom = Wrap(int64_t(Target.Bottom) - Margin);
        const int32_t e = RoundHalfEven((double(r.Bottom) - r.Top) / a);
        r.Left = Wrap(int64_t(c.X) - e / 2);
        r.Right = Wrap(int64_t(r.Left) + e);
    }
    return r;
}

double PointDistanceSqr(TPoint A, TPoint B)
{
    // Converting before subtracting keeps distant points from overflowing 32 bits.
    const double dx = double(B.X) - A.X;
    const double dy = double(B.Y) - A.Y;
    return dx * dx + dy * dy;
}

double PointDistance(TPoint A, TPoint B)
{
    return std::sqrt(PointDistanceSqr(A, B));
}

double DblPointDistance(const TKDblPoint& A, const TKDblPoint& B)
{
    const double dx = B.X - A.X;
    const double dy = B.Y - A.Y;
    return std::sqrt(dx * dx + dy * dy);
}

// Treats both arguments as endless lines, so P may lie outside either segment. P is left untouched
// when the answer is false.
bool LineIntersection(const TRect& L1, const TRect& L2, TKDblPoint& P)
{
    auto slope = [](const TRect& L) {
        return (double(L.Bottom) - L.Top) / (double(L.Right) - L.Left);
    };
    // Vertical lines are handled apart, since their slope would divide by zero.
    if (L1.Left == L1.Right) {
        if (L2.Left == L2.Right)
            return false;
        const double m2 = slope(L2);
        const double c2 = L2.Top - L2.Left * m2;
        P = {double(L1.Left), m2 * L1.Left + c2};
        return true;
    }
    const double m1 = slope(L1);
    const double c1 = L1.Top - L1.Left * m1;
    double x;
    if (L2.Left == L2.Right) {
        x = L2.Left;
    } else {
        const double m2 = slope(L2);
        const double c2 = L2.Top - L2.Left * m2;
        // Equal slopes have no single crossing, even when the lines coincide, and would make the
        // divisor below zero.
        if (m1 == m2)
            return false;
        // Solves m1 * x + c1 = m2 * x + c2. For (0,0)-(10,10) and (0,10)-(10,0) that is (10 - 0) /
        // (1 + 1) = 5.
        x = (c2 - c1) / (m1 - m2);
    }
    P = {x, c1 + m1 * x};
    return true;
}

double PointSegmentDistance(const TRect& Segment, TPoint P, TPoint& Nearest)
{
    const TPoint a = Segment.TopLeft();
    const TPoint b = Segment.BottomRight();
    // The segment's direction (dx, dy) turned to (dy, -dx) and laid through P; where it crosses
    // the segment's line is the foot of P.
    const TRect perpendicular(P.X, P.Y, Wrap(int64_t(P.X) + (int64_t(b.Y) - a.Y)),
                              Wrap(int64_t(P.Y) + (int64_t(a.X) - b.X)));
    TKDblPoint f;
    // A segment of zero length gives a perpendicular of zero length; both count as vertical, so
    // its single point is the answer.
    if (!LineIntersection(Segment, perpendicular, f)) {
        Nearest = a;
        return PointDistance(a, P);
    }
    const TPoint fr(RoundHalfEven(f.X), RoundHalfEven(f.Y));
    // The rounded foot decides whether it lies on the segment and becomes Nearest, but the
    // distance is taken to the exact foot. For (0,0)-(10,0) and P (3,4) the foot is (3,0) and the
    // distance 4.
    if (PointInRect(NormalizeRect(Segment), fr, false)) {
        Nearest = fr;
        return DblPointDistance(f, DblPoint(P.X, P.Y));
    }
    // The foot lies beyond an end, so the closer end is nearest; a tie goes to the first.
    const double da = PointDistance(a, P);
    const double db = PointDistance(b, P);
    if (db < da) {
        Nearest = b;
        return db;
    }
    Nearest = a;
    return da;
}

// Answers 0 for a miss, 1 for end A, 2 for end B and 3 for the stretch between. Nearest is a whole
// pixel, so a foot that rounds onto an end counts as that end, and Nearest is filled in even on a
// miss.
uint8_t SegmentHitTest(TPoint A, TPoint B, TPoint P, double Tolerance, TPoint& Nearest)
{
    const double d = PointSegmentDistance(TRect(A, B), P, Nearest);
    if (d > Tolerance)
        return 0;
    if (Nearest == A)
        return 1;
    if (Nearest == B)
        return 2;
    return 3;
}

// Moves P along the line toward Q onto the edge of R. The edge is chosen from where P lies, which
// presumes that Q is inside R or on its border.
TPoint ClipLineEndToRect(const TRect& R, TPoint P, TPoint Q)
{
    if (PointInRect(R, P, false))
        return P;
    if (P.X == Q.X) {
        if (P.Y == Q.Y)
            return Q;
        return P.Y < Q.Y ? TPoint(Q.X, R.Top) : TPoint(Q.X, R.Bottom);
    }
    if (P.Y == Q.Y)
        return Q.X > P.X ? TPoint(R.Left, Q.Y) : TPoint(R.Right, Q.Y);

    // From here on the segment is neither vertical nor horizontal, so no divisor is zero.
    const double px = P.X, py = P.Y, qx = Q.X, qy = Q.Y;
    // Used when the line meets the top or bottom level outside R's width: the real entry is then
    // on the side it overshot. With R 0 .. 10 both ways, P (-20,-5) and Q (5,5), the top level is
    // met near x = -8, so the left side gives (0,3).
    auto sideCrossing = [&](int32_t x) {
        const int32_t e = x < R.Left ? R.Left : R.Right;
        return TPoint(e, RoundHalfEven(py + (e - px) / (qx - px) * (qy - py)));
    };
    if (P.Y < R.Top) {
        if (Q.Y == R.Top)
            return Q;
        const int32_t x = RoundHalfEven(px + (R.Top - py) / (qy - py) * (qx - px));
        if (R.Left <= x && x <= R.Right)
            return {x, R.Top};
        return sideCrossing(x);
    }
    // P is level with R but not inside it, so it must be to the left or right.
    if (P.Y <= R.Bottom) {
        if (P.X < R.Left)
            return {R.Left, RoundHalfEven(py + (R.Left - px) / (qx - px) * (qy - py))};
        return {R.Right, RoundHalfEven(qy + (R.Right - qx) / (px - qx) * (py - qy))};
    }
    if (Q.Y == R.Bottom)
        return Q;
    const int32_t x = RoundHalfEven(qx + (R.Bottom - qy) / (py - qy) * (px - qx));
    if (R.Left <= x && x <= R.Right)
        return {x, R.Bottom};
    return sideCrossing(x);
}

bool ClipSegmentToRect(const TRect& R, TPoint P, TPoint Q, TPoint& NearP, TPoint& NearQ)
{
    // Both ends beyond the same side cannot touch R. This leaves slanted segments that pass a
    // corner, which are sorted out further down.
    if ((R.Right < P.X && R.Right < Q.X) || (P.X < R.Left && Q.X < R.Left) ||
        (R.Bottom < P.Y && R.Bottom < Q.Y) || (P.Y < R.Top && Q.Y < R.Top))
        return false;
    if (P.X == Q.X) {
        const int32_t x = P.X;
        if (x < R.Left || x > R.Right)
            return false;
        if (Q.Y <= R.Top && P.Y >= R.Bottom) {
            NearP = {x, R.Bottom};
            NearQ = {x, R.Top};
        } else if (Q.Y >= R.Bottom && P.Y <= R.Top) {
            NearQ = {x, R.Bottom};
            NearP = {x, R.Top};
        }
        return true;
    }
    if (P.Y == Q.Y) {
        const int32_t y = P.Y;
        if (y < R.Top || y > R.Bottom)
            return false;
        if (Q.X <= R.Left && P.X >= R.Right) {
            NearP = {R.Right, y};
            NearQ = {R.Left, y};
        } else if (Q.X >= R.Right && P.X <= R.Left) {
            NearQ = {R.Right, y};
            NearP = {R.Left, y};
        }
        return true;
    }
    // Neither difference is zero here, so m is finite and not zero and can be divided by below.
    const double m = (double(Q.Y) - P.Y) / (double(Q.X) - P.X);
    const double c = P.Y - P.X * m;
    TKDblPoint t{(R.Top - c) / m, double(R.Top)};
    TKDblPoint b{(R.Bottom - c) / m, double(R.Bottom)};
    // Meeting the top and bottom levels both to the left, or both to the right, means the line
    // passes R by.
    if ((t.X < R.Left && b.X < R.Left) || (t.X > R.Right && b.X > R.Right))
        return false;
    // Slides a crossing that overshoots a side back along the line onto that side. With R 0 .. 10
    // both ways, (-5,0)-(15,10) has m = 0.5 and c = 2.5; the crossings at x = -5 and 15 become
    // (0,2.5) and (10,7.5), rounded to (0,2) and (10,8).
    auto ontoSides = [&](TKDblPoint& v) {
        if (v.X < R.Left)
            v = {double(R.Left), m * R.Left + c};
        else if (v.X > R.Right)
            v = {double(R.Right), m * R.Right + c};
    };
    ontoSides(t);
    ontoSides(b);
    const TKDblPoint p{double(P.X), double(P.Y)};
    auto rounded = [](const TKDblPoint& v) {
        return TPoint(RoundHalfEven(v.X), RoundHalfEven(v.Y));
    };
    // On a tie the top crossing goes to NearQ.
    if (DblPointDistance(t, p) < DblPointDistance(b, p)) {
        NearP = rounded(t);
        NearQ = rounded(b);
    } else {
        NearP = rounded(b);
        NearQ = rounded(t);
    }
    return true;
}

double NormalizeAngle(double A)
{
    // Drops the whole turns: 5 pi holds two of them and leaves pi.
    if (A >= TwoPi)
        return A - TwoPi * std::trunc(A / TwoPi);
    if (A >= 0)
        return A;
    return A + TwoPi * (std::trunc(A / TwoPi) + 1);
}

double DirectionAngle(double DX, double DY)
{
    // Near-vertical directions give exactly a quarter or three quarters of a turn; a zero vector
    // lands here too and answers 3 pi / 2.
    if (std::fabs(DX) <= 1e-7)
        return DY > 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
    // atan2 answers between -pi and pi, so a negative angle needs one turn added: -3 pi / 4
    // becomes 5 pi / 4.
    return NormalizeAngle(std::atan2(DY, DX));
}

int32_t YearOfDate(TDateTime D)
{
    return DecodeDate(D).Year;
}
int32_t DayOfDate(TDateTime D)
{
    return DecodeDate(D).Day;
}
int32_t CurrentYear()
{
    return YearOfDate(Date());
}

// Turns any three numbers into a real date. A month out of range becomes January, not the nearest
// month.
TDateTime SafeEncodeDate(uint16_t Year, uint16_t Month, uint16_t Day)
{
    const int y = Year < 1900 ? 1900 : (Year > 3000 ? 3000 : Year);
    const int m = (Month == 0 || Month > 12) ? 1 : Month;
    int d = Day == 0 ? 1 : Day;
    // Needs the corrected year and month, since the last day depends on both: 31 February 2023
    // becomes the 28th.
    const int last = DaysInAMonth(y, m);
    if (d > last)
        d = last;
    return EncodeDate(y, m, d);
}

