// Map coordinates: integer decimetres of the New Zealand Map Grid (NZMG).
//
//     TKMapPoint p{25100000, 60231500};           // easting, northing
//     TKMapRect r{p.x, p.y, p.x + 10, p.y - 10};  // north up: Top >= Bottom
//     if (IsEmptyMapRect(r)) ...                   // no extent yet
//
// Both are plain values laid out as the map files store them (8 and 16 bytes, little-endian
// words), so they may be copied into and out of file buffers field by field.
#pragma once

#include <cstdint>

using MapUnit = int32_t;

struct TKMapPoint {
    MapUnit x = 0; // easting
    MapUnit y = 0; // northing

    friend bool operator==(const TKMapPoint &, const TKMapPoint &) = default;
};

struct TKMapRect {
    MapUnit Left = 0;
    MapUnit Top = 0;
    MapUnit Right = 0;
    MapUnit Bottom = 0;

    friend bool operator==(const TKMapRect &, const TKMapRect &) = default;
};

static_assert(sizeof(TKMapPoint) == 8 && sizeof(TKMapRect) == 16);

inline constexpr TKMapRect EmptyMapRect{-1, -1, -1, -1};

inline constexpr bool IsEmptyMapRect(const TKMapRect &R) { return R == EmptyMapRect; }
