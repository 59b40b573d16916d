#pragma once

// Steps and readings of screen pictures shared by the journeys that look for colours on the map.

#include "tests/journeys/Journey.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <cstdlib>
#include <functional>
#include <vector>

// The pixels of Image (inside Area when given) for which Wanted holds, except those inside
// Skip (parts covered by other windows).
inline int CountPixels(const QImage& Image, const std::function<bool(QRgb)>& Wanted,
                       const QRect& Area = {}, const std::vector<QRect>& Skip = {})
{
    const QRect area = Area.isNull() ? Image.rect() : Area.intersected(Image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            bool skipped = false;
            for (const QRect& s : Skip)
                skipped = skipped || s.contains(x, y);
            if (!skipped && Wanted(Image.pixel(x, y)))
                ++count;
        }
    return count;
}

// A colour within Tolerance of Rgb in each channel.
inline std::function<bool(QRgb)> Near(QRgb Rgb, int Tolerance = 8)
{
    return [Rgb, Tolerance](QRgb P) {
        return std::abs(qRed(P) - qRed(Rgb)) <= Tolerance &&
               std::abs(qGreen(P) - qGreen(Rgb)) <= Tolerance &&
               std::abs(qBlue(P) - qBlue(Rgb)) <= Tolerance;
    };
}

// The mean place of the wanted pixels; (-1, -1) when there are none.
inline QPointF Centroid(const QImage& Image, const std::function<bool(QRgb)>& Wanted,
                        const QRect& Area = {})
{
    const QRect area = Area.isNull() ? Image.rect() : Area.intersected(Image.rect());
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Wanted(Image.pixel(x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
    return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

// Rect (screen coordinates) as seen in the picture of a window whose client area is at Origin,
// grown by Margin for the window manager's frame.
inline QRect InWindow(const QRect& Rect, const QPoint& Origin, int Margin = 24)
{
    return Rect.translated(-Origin).adjusted(-Margin, -Margin, Margin, Margin);
}

// The first start in a fresh home shows the preferences once; the user takes them as they are.
inline bool PastFirstStart(Journey& J)
{
    if (!J.WaitForWindow("Preferences", 15000, true))
        return false;
    J.Shot("first-start-preferences");
    J.Key("Return");
    return J.WaitForNoWindow("Preferences", 10000, true);
}
