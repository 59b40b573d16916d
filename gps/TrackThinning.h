#pragma once

// TTrackThinning: whether a recorded track's last vertex may be moved onto a new fix, so that
// the fixes dropped since the last vertex kept still lie on the line drawn.
//
// Measured from the kept vertex (the anchor), each fix since it allows the directions in which
// a line passes within the sensitivity of that fix; the new fix may take the last vertex's
// place when its direction lies in what all of them allow and it is at least as far out as the
// farthest of them. The allowed range is kept as one interval, so a fix costs the same however
// many were dropped before it.
//
//     TTrackThinning thin;
//     thin.Restart();                       // a vertex was kept at the anchor
//     thin.Add(dx, dy, 10);                 // a fix recorded since, relative to the anchor
//     if (thin.Allows(nx, ny)) ...          // the vertex to come, relative to the anchor

#include <algorithm>
#include <cmath>

class TTrackThinning {
public:
    // Nothing recorded since the anchor.
    void Restart() { *this = TTrackThinning(); }

    // A fix (DX, DY from the anchor) that the line from the anchor must pass within
    // Sensitivity of.
    void Add(double DX, double DY, double Sensitivity)
    {
        const double r = std::hypot(DX, DY);
        if (!std::isfinite(r)) {
            FEmpty = true;
            return;
        }
        FReach = std::max(FReach, r);
        if (r <= Sensitivity)
            return; // any line from the anchor passes close enough
        const double spread = std::asin(Sensitivity / r);
        if (!FBounded) {
            FBounded = true;
            FRefX = DX / r;
            FRefY = DY / r;
            FLow = -spread;
            FHigh = spread;
            return;
        }
        const double angle = AngleFromRef(DX, DY);
        FLow = std::max(FLow, angle - spread);
        FHigh = std::min(FHigh, angle + spread);
        if (FLow > FHigh)
            FEmpty = true;
    }

    // Whether the segment from the anchor to (DX, DY) passes within the sensitivity of every
    // fix added since the last restart.
    bool Allows(double DX, double DY) const
    {
        if (FEmpty)
            return false;
        const double r = std::hypot(DX, DY);
        // A fix farther out than the new vertex would be beyond the segment's end.
        if (!std::isfinite(r) || r < FReach)
            return false;
        if (!FBounded)
            return true;
        const double angle = AngleFromRef(DX, DY);
        return angle >= FLow && angle <= FHigh;
    }

private:
    // The angle of (DX, DY) from the first bounding fix's direction, in (-pi, pi].
    double AngleFromRef(double DX, double DY) const
    {
        return std::atan2(FRefX * DY - FRefY * DX, FRefX * DX + FRefY * DY);
    }

    bool FBounded = false; // some fix lies beyond the sensitivity from the anchor
    bool FEmpty = false;   // no direction is left
    double FRefX = 0, FRefY = 0;
    double FLow = 0, FHigh = 0;
    double FReach = 0;
};
