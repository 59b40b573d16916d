#pragma once

// Small shared types of the product: the label mode of the user's icons and the names of the
// pages of the two tool windows, as the form controller's messages name them.
//
//     GetMapToolsPageName(1);        // "Map Legend"
//     GetGeneralToolsPageName(132);  // "Fishing & Hunting Diary": only the low 7 bits count

#include <cstdint>
#include <string>

// The text drawn beside each of the user's icons (stored as one byte).
enum TPDIconChildTextType : uint8_t {
    icttNone,        // no label
    icttDisplayName, // the icon's name
    icttNE,          // easting and northing
    icttLL49,        // latitude and longitude on NZGD49
    icttLL2000       // latitude and longitude on NZGD2000
};

// 0 "Map Overview" to 3 "Map Images Legend"; any other value "Unknown".
std::string GetMapToolsPageName(int32_t Page);
// The low 7 bits of Page: 0 "Tides & Moonphases" to 6 "Route Planner"; any other value
// "Unknown". The high bits carry flags of the caller.
std::string GetGeneralToolsPageName(int32_t Page);
