/*
 * Checks that tool bar settings, tool window placements and the first-start mark go to the
 * registry and come back. The tests store values through TRegistry or the functions under test,
 * then compare what is read with worked-out positions and limits. The settings object works on a
 * key that the caller has opened, while the placement and first-start functions are given key
 * paths instead. A missing value leads to a default, so which values exist before a read decides
 * the result.
 */
#include "product/app/PDFormControlerSettings.h"

#include "platform/system/Registry.h"
#include "tests/support/TempRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

const TPDRegistryKeys Keys = {"Software\\Korvel Software\\Padrel\\1.00\\Defaults\\",
                              "Software\\Korvel Software\\Padrel\\1.00\\Dialogs\\"};
// Left 100, top 50, 800 x 600.
const TRect MainBounds = {100, 50, 900, 650};

class PDFormControlerSettingsTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves just this helper, not the test that called it; the test then goes on
    // without the value stored.
    static void StoreInteger(const std::string& Key, const std::string& Name, int32_t Value)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Key, true));
        reg.WriteInteger(Name, Value);
    }
    // Removes both key trees so that a value stored for one table row cannot become an input of
    // the next.
    static void Clear()
    {
        TRegistry reg;
        reg.DeleteKey(Keys.Defaults);
        reg.DeleteKey(Keys.Dialogs);
        ASSERT_FALSE(reg.KeyExists(Keys.Defaults));
    }
    // Opens without creating, so asking about a key does not add it; a missing key and a missing
    // value both give false.
    static bool Exists(const std::string& Key, const std::string& Name)
    {
        TRegistry reg;
        return reg.OpenKey(Key, false) && reg.ValueExists(Name);
    }

    // A member, so that it is built before each test body runs and destroyed after it, with the
    // test's registry work in between.
    TempRegistry Registry;
};

TEST_F(PDFormControlerSettingsTest, ToolbarAndToolWindowValuesRoundTrip)
{
    TPDFormControlerSettings read;
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Keys.Defaults, true));
        read.ReadSettings(reg);
    }
    // The registry's defaults replace the controller's initial values.
    EXPECT_FALSE(read.LargeToolbar);
    EXPECT_TRUE(read.ToolbarCaptions);
    EXPECT_EQ(read.BrowsePanSpeed, 5);
    EXPECT_EQ(read.BrowseZoomSpeed, 5);
    EXPECT_FALSE(read.TransparentToolForms);
    EXPECT_EQ(read.ToolFormTransparency, 180);

    // Each value here differs from the default checked above, so a setting that was not written or
    // not read back would show.
    TPDFormControlerSettings written;
    written.LargeToolbar = true;
    written.ToolbarCaptions = false;
    written.BrowsePanSpeed = 9;
    written.BrowseZoomSpeed = 1;
    written.TransparentToolForms = true;
    // Written as held; read back as an alpha value.
    written.ToolFormTransparency = 300;
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Keys.Defaults, true));
        written.WriteSettings(reg);
        EXPECT_EQ(reg.ReadInteger("Tool Form Transpareny"), 300);
        EXPECT_EQ(reg.ReadInteger("Large Toolbar"), 1);
        read.ReadSettings(reg);
    }
    EXPECT_TRUE(read.LargeToolbar);
    EXPECT_FALSE(read.ToolbarCaptions);
    EXPECT_EQ(read.BrowsePanSpeed, 9);
    EXPECT_EQ(read.BrowseZoomSpeed, 1);
    EXPECT_TRUE(read.TransparentToolForms);
    EXPECT_EQ(read.ToolFormTransparency, 255);

    // Both ends of the range: -5 is raised to 0, while 0, 180 and 255 pass unchanged. The first
    // pair names its type so that the compiler can deduce the others.
    for (const auto& [stored, expected] : {std::pair{-5, 0}, {0, 0}, {255, 255}, {180, 180}}) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(Keys.Defaults, true));
        reg.WriteInteger("Tool Form Transpareny", stored);
        read.ReadSettings(reg);
        EXPECT_EQ(read.ToolFormTransparency, expected) << stored;
    }
}

TEST_F(PDFormControlerSettingsTest, PlacementDefaultsFollowTheMainWindowAndTheSizeRead)
{
    struct TRow {
        const char* Name;
        TPDToolWindow Window;
        int32_t ToolbarHeight;
        const char* StoredName; // stored before reading, or none
        int32_t StoredValue;
        TPDToolWindowPlacement Expected;
    };
    const TRow rows[] = {
        // Top 50 + 28 + 39; left 100 + 800 - 160 - 6.
        {"map tools", twMapTools, 39, nullptr, 0, {734, 117, 160, 230}},
        {"map tools without tool bar", twMapTools, 0, nullptr, 0, {734, 78, 160, 230}},
        {"map tools with a stored width",
         twMapTools,
         39,
         "MapTools Width",
         200,
         {694, 117, 200, 230}},
        // Top 50 + 600 - 200 - 6.
        {"general tools", twGenTools, 39, nullptr, 0, {107, 444, 400, 200}},
        {"general tools with a stored height",
         twGenTools,
         39,
         "GenTools Height",
         300,
         {107, 344, 400, 300}},
        // No size stored: the given one stays.
        {"properties", twMapObjEdit, 25, nullptr, 0, {107, 103, 11, 12}},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        Clear();
        if (r.StoredName)
            StoreInteger(Keys.Defaults, r.StoredName, r.StoredValue);
        // The preset 1 and 2 are expected to be replaced in every row, while the 11 x 12 survives
        // only for the properties window; the others get their own default or stored size.
        TPDToolWindowPlacement p{1, 2, 11, 12};
        ReadToolWindowPlacement(Keys, r.Window, MainBounds, r.ToolbarHeight, p);
        EXPECT_EQ(p.Left, r.Expected.Left);
        EXPECT_EQ(p.Top, r.Expected.Top);
        EXPECT_EQ(p.Width, r.Expected.Width);
        EXPECT_EQ(p.Height, r.Expected.Height);
    }
    // A map tools window that needs more than 160 to show its title keeps its width by default.
    Clear();
    TPDToolWindowPlacement wide{1, 2, 210, 12};
    ReadToolWindowPlacement(Keys, twMapTools, MainBounds, 39, wide);
    EXPECT_EQ(wide.Width, 210);
    // The left edge follows the kept width: 900 - 210 - 6 = 684, not the 734 that a width of 160
    // gives.
    EXPECT_EQ(wide.Left, 100 + 800 - 210 - 6);
}

TEST_F(PDFormControlerSettingsTest, PlacementsAreWrittenUnderTheirKeys)
{
    struct TRow {
        TPDToolWindow Window;
        const std::string* Key;
        const char* TopName;
        TPDToolWindowPlacement Placement;
    };
    // The properties window has no stored size, so its row expects the 0 x 0 of a fresh placement;
    // any other size would not come back.
    const TRow rows[] = {
        {twMapTools, &Keys.Defaults, "MapTools Top", {10, 20, 170, 400}},
        {twGenTools, &Keys.Defaults, "GenTools Top", {30, 40, 500, 250}},
        {twMapObjEdit, &Keys.Dialogs, "MapObjEdit Form Top", {50, 60, 0, 0}},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.TopName);
        WriteToolWindowPlacement(Keys, r.Window, r.Placement);
        EXPECT_TRUE(Exists(*r.Key, r.TopName));
        TPDToolWindowPlacement p;
        ReadToolWindowPlacement(Keys, r.Window, MainBounds, 39, p);
        EXPECT_EQ(p.Left, r.Placement.Left);
        EXPECT_EQ(p.Top, r.Placement.Top);
        EXPECT_EQ(p.Width, r.Placement.Width);
        EXPECT_EQ(p.Height, r.Placement.Height);
    }
    EXPECT_FALSE(Exists(Keys.Defaults, "MapObjEdit Form Top"));
}

TEST_F(PDFormControlerSettingsTest, FirstStartHoldsUntilMarked)
{
    EXPECT_TRUE(IsFirstStart(Keys.Defaults));
    // A stored 0 still counts as a first start, just as a missing value does; the mark is the
    // value 1.
    StoreInteger(Keys.Defaults, "First Start 1.1", 0);
    EXPECT_TRUE(IsFirstStart(Keys.Defaults));
    MarkFirstStartDone(Keys.Defaults);
    EXPECT_FALSE(IsFirstStart(Keys.Defaults));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Keys.Defaults, false));
    EXPECT_EQ(reg.ReadInteger("First Start 1.1"), 1);
}

} // namespace
