// The icon strip shipped with the sample data, "Padrel.imi": the symbols a tramper, fisher or
// hunter puts on the map, drawn in code as 32 x 32 cells side by side on magenta, the colour the
// program reads as transparent. The icon number of a picture is its place in the strip plus one.
//
//     std::vector<uint8_t> bmp = DrawSampleIconStrip(); // the file's bytes
#pragma once

#include <cstdint>
#include <iterator>
#include <vector>

constexpr const char* SampleIconsName = "Padrel.imi";
constexpr int32_t SampleIconSize = 32;

// What each picture shows, in the strip's order.
inline constexpr const char* SampleIconNames[] = {
    "Hut",       "Campsite",      "Shelter",        "Track end",
    "Car park",  "Viewpoint",     "Drinking water", "Fishing spot",
    "Boat ramp", "Hunting block", "Danger",         "Photo point",
    "Summit",    "Bridge",        "Information",    "Waypoint"};
constexpr int32_t SampleIconCount = int32_t(std::size(SampleIconNames));

// The strip as a Windows bitmap: one row of SampleIconCount cells. The same bytes every time.
std::vector<uint8_t> DrawSampleIconStrip();
