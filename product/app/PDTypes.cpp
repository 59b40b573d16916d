/*
 * Turns page numbers of the two tool windows into display names by table lookup, giving "Unknown"
 * for a number outside the table.
 */
#include "product/app/PDTypes.h"

#include <array>

std::string GetMapToolsPageName(int32_t Page)
{
    static constexpr std::array<const char*, 4> Names = {"Map Overview", "Map Legend",
                                                         "Map Browser", "Map Images Legend"};
    return Page >= 0 && Page < int32_t(Names.size()) ? Names[size_t(Page)] : "Unknown";
}

std::string GetGeneralToolsPageName(int32_t Page)
{
    static constexpr std::array<const char*, 7> Names = {
        "Tides & Moonphases",      "Search Results",      "Print Preview",
        "User Defined Map Objects", "Fishing & Hunting Diary", "Icon Image Viewer",
        "Route Planner"};
    // The mask also rules out negative values, so one bound is enough: -1 becomes 127, which is
    // "Unknown".
    const int32_t Low = Page & 0x7F;
    return Low < int32_t(Names.size()) ? Names[size_t(Low)] : "Unknown";
}
