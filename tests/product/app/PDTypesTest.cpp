/*
 * Checks the page names of the two tool windows, which differ in how they read a page number, and
 * the fixed numbers of the icon label modes.
 */
#include "product/app/PDTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(PDTypesTest, ToolWindowPageNames)
{
    struct {
        int32_t Page;
        const char* MapTools;
        const char* GeneralTools;
    } Cases[] = {
        {0, "Map Overview", "Tides & Moonphases"},
        {1, "Map Legend", "Search Results"},
        {2, "Map Browser", "Print Preview"},
        {3, "Map Images Legend", "User Defined Map Objects"},
        {4, "Unknown", "Fishing & Hunting Diary"},
        {5, "Unknown", "Icon Image Viewer"},
        {6, "Unknown", "Route Planner"},
        {7, "Unknown", "Unknown"},
        {127, "Unknown", "Unknown"},
        // Only the low 7 bits choose a General Tools page.
        {128, "Unknown", "Tides & Moonphases"},
        {132, "Unknown", "Fishing & Hunting Diary"},
        {0x306, "Unknown", "Route Planner"},
        {-1, "Unknown", "Unknown"},
    };
    // The map tools compare the whole number, so 128 is unknown there, while the general tools
    // mask it: 0x306 & 0x7F is 6, the route planner.
    for (const auto& K : Cases) {
        EXPECT_EQ(GetMapToolsPageName(K.Page), K.MapTools) << K.Page;
        EXPECT_EQ(GetGeneralToolsPageName(K.Page), K.GeneralTools) << K.Page;
    }
}

TEST(PDTypesTest, IconLabelModesKeepTheirStoredValues)
{
    // Inserting or reordering a mode would give stored numbers another meaning.
    EXPECT_EQ(icttNone, 0);
    EXPECT_EQ(icttDisplayName, 1);
    EXPECT_EQ(icttNE, 2);
    EXPECT_EQ(icttLL49, 3);
    EXPECT_EQ(icttLL2000, 4);
    EXPECT_EQ(sizeof(TPDIconChildTextType), 1u);
}

} // namespace
