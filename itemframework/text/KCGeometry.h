#pragma once

// Stateless routines on integer points and rectangles, points of two doubles and complex
// numbers, with clamps, angles and safe date construction. The drawing, clipping and hit-test
// code depends on every bound, rounding and tie-break here pixel for pixel, so none of them may
// be "tidied": Round is to the nearest with halves to even, an integer quotient truncates toward
// zero, and rectangles are in screen orientation (y grows downwards, Top <= Bottom).
//
// Nothing here allocates or touches shared state.

#include "platform/core/DateTime.h"
#include "platform/core/Types.h"

#include <cstdint>

struct TKDblPoint {
    double X = 0;
    double Y = 0;
    friend constexpr bool operator==(const TKDblPoint&, const TKDblPoint&) = default;
};

constexpr TKDblPoint DblPoint(double X, double Y)
{
    return {X, Y};
}

struct TKComplex {
    double Re = 0;
    double Im = 0;
    friend constexpr bool operator==(const TKComplex&, const TKComplex&) = default;
};

// Nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4). Values beyond the
// 32-bit range saturate and NaN gives 0, so a degenerate division never turns into undefined
// behaviour inside a drawing loop.
int32_t RoundHalfEven(double Value);

// Rectangle and point basics; bounds are inclusive unless Strict.

constexpr bool PointsEqual(TPoint A, TPoint B)
{
    return A.X == B.X && A.Y == B.Y;
}
constexpr bool RectsEqual(const TRect& A, const TRect& B)
{
    return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}
TRect NormalizeRect(const TRect& R);
TRect ClampRectToRect(const TRect& R, const TRect& Bounds);
TRect InflateRectBy(const TRect& R, int32_t Delta);

constexpr bool PointInRect(const TRect& R, TPoint P, bool Strict)
{
    if (Strict)
        return R.Left < P.X && P.X < R.Right && R.Top < P.Y && P.Y < R.Bottom;
    return R.Left <= P.X && P.X <= R.Right && R.Top <= P.Y && P.Y <= R.Bottom;
}
constexpr bool PointOnRectBorder(const TRect& R, TPoint P)
{
    return ((P.X == R.Left || P.X == R.Right) && R.Top <= P.Y && P.Y <= R.Bottom) ||
           ((P.Y == R.Top || P.Y == R.Bottom) && R.Left <= P.X && P.X <= R.Right);
}
constexpr bool PointIsRectCorner(const TRect& R, TPoint P)
{
    return (P.X == R.Left || P.X == R.Right) && (P.Y == R.Top || P.Y == R.Bottom);
}
constexpr bool PointsOnSameRectSide(const TRect& R, TPoint A, TPoint B)
{
    return (A.X == R.Left && B.X == R.Left) || (A.X == R.Right && B.X == R.Right) ||
           (A.Y == R.Top && B.Y == R.Top) || (A.Y == R.Bottom && B.Y == R.Bottom);
}
bool RectsOverlap(const TRect& A, const TRect& B, bool Strict);
constexpr bool RectInsideRect(const TRect& Inner, const TRect& Outer)
{
    return Outer.Left <= Inner.Left && Inner.Left <= Outer.Right && Outer.Left <= Inner.Right &&
           Inner.Right <= Outer.Right && Outer.Top <= Inner.Top && Inner.Top <= Outer.Bottom &&
           Outer.Top <= Inner.Bottom && Inner.Bottom <= Outer.Bottom;
}

TPoint OffsetPointBy(TPoint P, int32_t DX, int32_t DY);
TRect OffsetRectBy(const TRect& R, int32_t DX, int32_t DY);

// Left + Round(width / 2) and Top + Round(height / 2) ...
int32_t RectCentreX(const TRect& R);
int32_t RectCentreY(const TRect& R);
// ... whereas this one truncates: (Left + width div 2, Top + height div 2).
TPoint RectCentre(const TRect& R);

// May be negative.
int32_t RectWidth(const TRect& R);
int32_t RectHeight(const TRect& R);
// abs(width) x abs(height).
double RectArea(const TRect& R);
// 1 (Left, Top), 2 (Right, Top), 3 (Right, Bottom), any other index (Left, Bottom).
TPoint RectCorner(const TRect& R, int32_t Index);
constexpr TPoint RectTopRight(const TRect& R)
{
    return {R.Right, R.Top};
}
constexpr TPoint RectBottomLeft(const TRect& R)
{
    return {R.Left, R.Bottom};
}

// Cell (Col, Row) of a ColCount x RowCount grid over R, counting from 1; R itself for a single
// cell grid or a cell outside the grid.
TRect GridCellRect(const TRect& R, int32_t ColCount, int32_t RowCount, int32_t Col, int32_t Row);

// Source's shape fitted into Target within Margin, centred on Target. Fits the width when
// FitWidth, the height when FitHeight, else whichever side leaves Source whole. A Source or
// Target without area gives (-1, -1, -1, -1), the empty map extent.
TRect FitRectAspect(const TRect& Source, const TRect& Target, int32_t Margin, bool FitWidth,
                    bool FitHeight);

// Distances and lines. A TRect here also stands for a pair of points (Left, Top) and
// (Right, Bottom), for example a line segment.

double PointDistanceSqr(TPoint A, TPoint B);
double PointDistance(TPoint A, TPoint B);
double DblPointDistance(const TKDblPoint& A, const TKDblPoint& B);

// The crossing of the two infinite lines through L1's and L2's point pairs; false (P unchanged)
// for parallel lines, and for two vertical ones.
bool LineIntersection(const TRect& L1, const TRect& L2, TKDblPoint& P);

// Distance from P to the segment (Left, Top)-(Right, Bottom); Nearest is the foot of the
// perpendicular (rounded) when it lies on the segment, else the nearer end.
double PointSegmentDistance(const TRect& Segment, TPoint P, TPoint& Nearest);

// 0 farther than Tolerance, 1 nearest to A, 2 nearest to B, 3 nearest to a point between.
uint8_t SegmentHitTest(TPoint A, TPoint B, TPoint P, double Tolerance, TPoint& Nearest);

// Where the segment from P (the end to clip) to Q (the end inside R) leaves R.
TPoint ClipLineEndToRect(const TRect& R, TPoint P, TPoint Q);

// The part of a segment with both ends outside R that crosses R: NearP is the crossing nearer
// to P, NearQ the other. False when the segment plainly misses R.
bool ClipSegmentToRect(const TRect& R, TPoint P, TPoint Q, TPoint& NearP, TPoint& NearQ);

// Numbers, angles and dates.

// Min wins when Min > Max.
constexpr int32_t ClampInt(int32_t Value, int32_t Min, int32_t Max)
{
    return Value < Min ? Min : (Value > Max ? Max : Value);
}
constexpr double ClampFloat(double Value, double Min, double Max)
{
    return Value < Min ? Min : (Value > Max ? Max : Value);
}

// Radians into [0, 2pi) for every angle above -2pi.
double NormalizeAngle(double A);
// Counter-clockwise from the positive X axis, in [0, 2pi); a (near) vertical direction is pi/2
// upwards in the caller's axes (DY > 0), else 3pi/2.
double DirectionAngle(double DX, double DY);

int32_t YearOfDate(TDateTime D);
int32_t DayOfDate(TDateTime D);
int32_t CurrentYear();

// Always a valid date: the year clamped to 1900..3000, a month of 0 or above 12 read as 1, a day
// of 0 as 1 and a day beyond the month's end cut to its last day.
TDateTime SafeEncodeDate(uint16_t Year, uint16_t Month, uint16_t Day);

// Complex arithmetic. R may be the same object as A or B. Inline: the NZMG series runs dozens
// of them per point.
constexpr void ComplexAdd(TKComplex A, TKComplex B, TKComplex& R)
{
    R = {A.Re + B.Re, A.Im + B.Im};
}
constexpr void ComplexMul(TKComplex A, TKComplex B, TKComplex& R)
{
    R = {A.Re * B.Re - A.Im * B.Im, A.Re * B.Im + A.Im * B.Re};
}
// No test for B = 0: the parts become infinite or NaN.
constexpr void ComplexDiv(TKComplex A, TKComplex B, TKComplex& R)
{
    const double n = B.Re * B.Re + B.Im * B.Im;
    ComplexMul(A, {B.Re / n, -B.Im / n}, R);
}
constexpr void ComplexScale(TKComplex A, TKComplex& R, double Factor)
{
    R = {A.Re * Factor, A.Im * Factor};
}
