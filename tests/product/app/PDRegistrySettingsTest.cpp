/*
 * Checks how settings travel from the registry into the application control and back. TTestControl
 * supplies the map, selection, file manager and input settings that TPDRegistrySettings reaches
 * through its virtual methods. The fixture's helpers put typed values under one key, run the load
 * or save on a control, and compare what the key then holds. Loading fills in a default where a
 * value is absent or unusable, so a save after it writes a full set. Map settings take part only
 * once a map has been attached.
 */
#include "product/app/PDRegistrySettings.h"

#include "itemframework/text/KCGeometry.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "mapengine/view/KMOMapper.h"
#include "mapengine/geometry/KUnits.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "platform/system/Registry.h"
#include "platform/core/StringList.h"
#include "tests/support/TempRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

const std::string DefaultsKey = "Software\\Korvel Software\\Padrel\\1.00\\Defaults\\";

// The application control's side, with the setters' clamps of the keyboard navigator and the
// hover controller.
class TTestControl : public TPDRegistrySettings {
public:
    // Null until AttachMap is called; the load and save then pass over the values that belong to
    // the map.
    std::unique_ptr<TKMOMapper> Map;
    TMOSelObjContainers Selection;
    TDMDCompiledFileManager Files;
    bool KeyboardEnabled = true;
    int32_t PanSpeed = 5;
    int32_t ZoomSpeed = 5;
    int32_t Spacing = 10;
    bool HoverActive = false;
    int32_t HoverInterval = 1500;

    void AttachMap()
    {
        Map = std::make_unique<TKMOMapper>();
        Map->SetBounds(0, 0, 800, 600);
    }

protected:
    TKMOMapper* GetMainMap() override { return Map.get(); }
    TMOSelObjContainers* GetSelection() override { return &Selection; }
    TKCCompiledFileManager* GetCompiledFileManager() override { return &Files; }
    std::string GetProgramFolder() override { return "/opt/padrel/"; }
    bool GetKeyboardEnabled() override { return KeyboardEnabled; }
    void SetKeyboardEnabled(bool On) override { KeyboardEnabled = On; }
    int32_t GetKeyboardPanSpeed() override { return PanSpeed; }
    // Because saving asks the getter, the clamped speed is what gets written back: a stored 0 is
    // saved as 1.
    void SetKeyboardPanSpeed(int32_t Speed) override { PanSpeed = ClampInt(Speed, 1, 9); }
    int32_t GetKeyboardZoomSpeed() override { return ZoomSpeed; }
    // Kept as given, unlike the pan speed, so a stored 12 passes through unchanged.
    void SetKeyboardZoomSpeed(int32_t Speed) override { ZoomSpeed = Speed; }
    int32_t GetAddPointSpacing() override { return Spacing; }
    void SetAddPointSpacing(int32_t Pixels) override { Spacing = Pixels; }
    bool GetHoverActive() override { return HoverActive; }
    void SetHoverActive(bool On) override { HoverActive = On; }
    int32_t GetHoverInterval() override { return HoverInterval; }
    // Bounds the interval to 500 to 5000, so 100 is used and saved as 500.
    void SetHoverInterval(int32_t Ms) override { HoverInterval = ClampInt(Ms, 500, 5000); }
};

using TStored = std::variant<int32_t, std::string>;
struct TValue {
    const char* Name;
    // The type held decides whether an integer or a string is written and compared. Giving a
    // string under an integer setting's name is how a value of the wrong type is made.
    TStored Value;
};

class PDRegistrySettingsTest : public ::testing::Test {
protected:
    // The display units are read through free functions and belong to no control, so units loaded
    // in one test would otherwise carry over into the next.
    void TearDown() override { ResetDisplayUnits(); }

    // Adds to what the key already holds and clears nothing. As in the other helpers, a failed
    // ASSERT ends only the helper; the calling test goes on.
    void Store(const std::vector<TValue>& Values)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(DefaultsKey, true));
        for (const TValue& v : Values) {
            if (const auto* i = std::get_if<int32_t>(&v.Value))
                reg.WriteInteger(v.Name, *i);
            else
                reg.WriteString(v.Name, std::get<std::string>(v.Value));
        }
    }
    void Load(TTestControl& Control)
    {
        TRegistry reg;
        // Creates the key when it is missing, so a first start reads from an empty key instead of
        // failing here.
        ASSERT_TRUE(reg.OpenKey(DefaultsKey, true));
        Control.ReadRegistrySettings(reg);
    }
    void Save(TTestControl& Control)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(DefaultsKey, true));
        Control.WriteRegistrySettings(reg);
    }
    // Compares only the values listed; others under the key go unnoticed, which is why absence is
    // checked through Exists.
    void ExpectStored(const std::vector<TValue>& Values)
    {
        TRegistry reg;
        // Does not create the key, so a save that wrote nothing fails at this point.
        ASSERT_TRUE(reg.OpenKey(DefaultsKey, false));
        for (const TValue& v : Values) {
            SCOPED_TRACE(v.Name);
            ASSERT_TRUE(reg.ValueExists(v.Name));
            if (const auto* i = std::get_if<int32_t>(&v.Value))
                EXPECT_EQ(reg.ReadInteger(v.Name), *i);
            else
                EXPECT_EQ(reg.ReadString(v.Name), std::get<std::string>(v.Value));
        }
    }
    void Clear()
    {
        TRegistry reg;
        reg.DeleteKey(DefaultsKey);
        ASSERT_FALSE(reg.KeyExists(DefaultsKey));
    }
    // False as well when the key itself is missing.
    bool Exists(const std::string& Name)
    {
        TRegistry reg;
        return reg.OpenKey(DefaultsKey, false) && reg.ValueExists(Name);
    }

    TempRegistry Registry;
};

TEST_F(PDRegistrySettingsTest, FirstCloseWritesEveryDefault)
{
    TTestControl control;
    control.AttachMap();
    // Nothing is stored yet, so this load sets the defaults that the save then writes.
    Load(control);
    Save(control);
    ExpectStored({
        {"Available CMEs", std::string("\"Padrel.cme\"")},
        {"CME SearhDirs", std::string("\"/opt/padrel/\",\"/opt/padrel/CME/\"")},
        {"UseRemoteCME", 0},
        {"RemoteCMEName", std::string("Padrel.cme")},
        {"UseRemoteUMD", 0},
        {"RemoteUMDName", std::string("Padrel.umd")},
        {"UseRemoteFAD", 0},
        {"RemoteFADName", std::string("Padrel.fad")},
        {"Map Navigator Type", 0},
        {"Map Grid Type", 0},
        {"Show Coord Type", 1},
        {"Map LL Format", 1},
        {"Show Map Scale", 1},
        {"Show Map Grid", 0},
        {"Show Map Grid Text", 1},
        {"Map Grid Color", 8421504},
        {"Show Map Text", 1},
        {"Restore Map Startup", 0},
        {"KB Enabled", 1},
        {"KB Pan Speed", 5},
        {"KB Zoom Speed", 5},
        {"Show Map Info On Click", 1},
        {"Show Icon Info On Click", 1},
        {"Hover Interval", 1500},
        {"Hover Active", 0},
        {"Edit Object Text Size", 10},
        {"Edit Object Border Color", 65280},
        {"Show Area/Distance", 1},
        {"Edit Polypoint Control Size", 4},
        {"Cont Drawing Add Point Inc", 10},
        {"Area Display Type", 1},
        {"Distance Display Type", 1},
    });
    // No restored view: the corners are not written.
    EXPECT_FALSE(Exists("Map Startup TopLeft"));
    EXPECT_FALSE(Exists("Map Startup BottomRight"));
    // The first handle is drawn 2 larger than the others: the default size 4 gives 6, and a stored
    // 7 gives 9.
    EXPECT_EQ(control.Selection.FirstHandleSize, 6);
}

TEST_F(PDRegistrySettingsTest, StoredValuesComeBackAfterAClose)
{
    // Each value differs from the default checked in the test above and lies within its setter's
    // limits. A setting that is not read or not written thus shows up as its default, and no clamp
    // alters the comparison.
    const std::vector<TValue> values = {
        {"UseRemoteCME", 1},
        {"RemoteCMEName", std::string("Remote.cme")},
        {"UseRemoteUMD", 1},
        {"RemoteUMDName", std::string("Remote.umd")},
        {"UseRemoteFAD", 1},
        {"RemoteFADName", std::string("Remote.fad")},
        {"Map Navigator Type", 1},
        {"Map Grid Type", 2},
        {"Show Coord Type", 0},
        {"Map LL Format", 2},
        {"Show Map Scale", 0},
        {"Show Map Grid", 1},
        {"Show Map Grid Text", 0},
        {"Map Grid Color", 255},
        {"Show Map Text", 0},
        {"KB Enabled", 0},
        {"KB Pan Speed", 8},
        {"KB Zoom Speed", 2},
        {"Show Map Info On Click", 0},
        {"Show Icon Info On Click", 0},
        {"Hover Interval", 2500},
        {"Hover Active", 1},
        {"Edit Object Text Size", 14},
        {"Edit Object Border Color", 16711680},
        {"Show Area/Distance", 0},
        {"Edit Polypoint Control Size", 7},
        {"Cont Drawing Add Point Inc", 25},
        {"Area Display Type", 3},
        {"Distance Display Type", 2},
    };
    Store(values);
    TTestControl control;
    control.AttachMap();
    Load(control);

    // Each value reached its target.
    EXPECT_EQ(control.NavigatorType, 1);
    EXPECT_EQ(control.Map->GetGridType(), mptNZGD2000);
    EXPECT_FALSE(control.Map->ShowGridTypeWithCoords);
    EXPECT_EQ(control.Map->PositionAngleFormat, 2);
    EXPECT_TRUE(control.Map->GetShowGrid());
    EXPECT_EQ(control.Map->GetColorGrid(), 255u);
    EXPECT_FALSE(control.Map->GetShowText());
    EXPECT_FALSE(control.KeyboardEnabled);
    EXPECT_EQ(control.PanSpeed, 8);
    EXPECT_TRUE(control.HoverActive);
    EXPECT_EQ(control.Selection.HandleSize, 7);
    EXPECT_EQ(control.Selection.FirstHandleSize, 9);
    EXPECT_EQ(control.Selection.BorderColor, 16711680u);
    EXPECT_EQ(control.Spacing, 25);
    EXPECT_EQ(GetAreaUnit(), 3);
    EXPECT_EQ(GetDistanceUnit(), 2);

    // Cleared first, so the values are written, not left over.
    Clear();
    Save(control);
    ExpectStored(values);
}

TEST_F(PDRegistrySettingsTest, OutOfRangeValuesAreUsedAndWrittenBackBounded)
{
    struct TRow {
        const char* Name;
        int32_t Stored;
        int32_t Written;
    };
    // Grid type and angle format are brought to the nearest end of 0 to 2. Pan speed and hover
    // interval are bounded by TTestControl's setters, while its zoom speed setter has no bounds
    // and lets 12 through.
    const TRow rows[] = {
        {"Map Grid Type", 7, 2},
        {"Map LL Format", -3, 0},
        {"KB Pan Speed", 0, 1},
        {"KB Zoom Speed", 12, 12},
        {"Hover Interval", 100, 500},
        // Units the display routines do not know give the default.
        {"Area Display Type", 9, 1},
        {"Distance Display Type", -1, 1},
    };
    std::vector<TValue> stored, written;
    for (const TRow& r : rows) {
        stored.push_back({r.Name, r.Stored});
        written.push_back({r.Name, r.Written});
    }
    Store(stored);
    TTestControl control;
    control.AttachMap();
    Load(control);
    EXPECT_EQ(control.Map->GetGridType(), mptNZGD2000);
    EXPECT_EQ(control.Map->PositionAngleFormat, 0);
    EXPECT_EQ(control.HoverInterval, 500);
    // The key is not cleared first, so the save has to replace the stored values that were out of
    // range.
    Save(control);
    ExpectStored(written);
}

TEST_F(PDRegistrySettingsTest, ValuesOfTheWrongTypeGiveTheirDefaults)
{
    // Covers text where a number is expected, a number where text is expected, and an empty file
    // name, which counts as no name.
    Store({{"KB Pan Speed", std::string("fast")},
           {"Hover Active", std::string("yes")},
           {"RemoteCMEName", 3},
           {"RemoteUMDName", std::string("")}});
    TTestControl control;
    // Moved away from 5, so the 5 expected after loading must come from the reader's default and
    // not from the field's initial value.
    control.PanSpeed = 2;
    Load(control);
    EXPECT_EQ(control.PanSpeed, 5);
    EXPECT_FALSE(control.HoverActive);
    EXPECT_EQ(control.RemoteCMEName, "Padrel.cme");
    EXPECT_EQ(control.RemoteUMDName, "Padrel.umd");
}

TEST_F(PDRegistrySettingsTest, CompiledFilesAndFoldersAreAddedAndWrittenQuoted)
{
    // The list mixes quoted and bare entries, a blank after a comma and two empty entries. The
    // blank and the empty entries are dropped, and Padrel.cme is added at the end because it was
    // not listed.
    Store({{"Available CMEs", std::string("\"Topo 50.cme\", Extra.cme,,\"\"")},
           {"CME SearhDirs", std::string("\"/media/map disc\",\"/opt/padrel/\"")}});
    TTestControl control;
    Load(control);

    TStringList refs, dirs;
    control.Files.ListRefNames(refs);
    // Fatal, since the loop below indexes three entries.
    ASSERT_EQ(refs.Count(), 3);
    const char* names[] = {"Topo 50.cme", "Extra.cme", "Padrel.cme"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(refs[i], names[i]);
        // Every reference is also looked for on removable drives.
        EXPECT_TRUE(control.Files.FindRef(names[i])->GetSearchCD());
    }
    control.Files.GetSearchDirs(dirs);
    // The program folder stored already is not added twice.
    ASSERT_EQ(dirs.Count(), 3);
    // A folder stored without a closing slash gains one, and the save below writes it in that
    // form.
    EXPECT_EQ(dirs[0], "/media/map disc/");
    EXPECT_EQ(dirs[1], "/opt/padrel/");
    EXPECT_EQ(dirs[2], "/opt/padrel/CME/");

    // Both lists are written in the order they are held, with quotes around each entry, including
    // Extra.cme, which was stored bare.
    Save(control);
    ExpectStored({{"Available CMEs", std::string("\"Topo 50.cme\",\"Extra.cme\",\"Padrel.cme\"")},
                  {"CME SearhDirs",
                   std::string("\"/media/map disc/\",\"/opt/padrel/\",\"/opt/padrel/CME/\"")}});
}

TEST_F(PDRegistrySettingsTest, ListEntriesSurviveTheirOwnSeparators)
{
    TStringList entries;
    for (const char* e : {"/maps/a \"b\"", "c,d", "plain"})
        entries.Add(e);
    const std::string text = JoinRegistryList(entries);
    // Each entry is quoted even when it needs no quotes, and a quote inside an entry is doubled.
    // That keeps the comma in "c,d" from splitting it in two.
    EXPECT_EQ(text, "\"/maps/a \"\"b\"\"\",\"c,d\",\"plain\"");
    TStringList back;
    SplitRegistryList(text, back);
    EXPECT_EQ(back, entries);
    // The list still holds three entries here, so splitting must empty it first. An empty text
    // means no entries, not a single empty one.
    SplitRegistryList("", back);
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(JoinRegistryList(back), "");
}

TEST_F(PDRegistrySettingsTest, StartViewIsRestoredOnlyFromTwoGoodCorners)
{
    struct TRow {
        const char* Name;
        int32_t Restore;
        const char* TopLeft;
        const char* BottomRight;
        // One unreadable corner turns restoring off altogether, so no view is made from the good
        // corner alone.
        bool Restored;
        TKMapRect View;
    };
    // Corners are stored as left,top and right,bottom. Fractions are rounded with ties going to
    // the even number: 10.5 gives 10, 21.5 gives 22, -3.4 gives -3 and -7.6 gives -8.
    const TRow rows[] = {
        {"good corners",
         1,
         "2600000,6000000",
         "2700000,5900000",
         true,
         {2600000, 6000000, 2700000, 5900000}},
        {"blanks and rounding", 1, " 10.5 , 21.5", "-3.4,-7.6", true, {10, 22, -3, -8}},
        {"restore off", 0, "2600000,6000000", "2700000,5900000", false, EmptyMapRect},
        {"no comma", 1, "2600000 6000000", "2700000,5900000", false, EmptyMapRect},
        {"not a number", 1, "2600000,6000000", "east,5900000", false, EmptyMapRect},
        {"defaults", 1, nullptr, nullptr, true, EmptyMapRect},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        // Store only adds values, so without this the last row, which stores no corners, would
        // read those of the row before it.
        Clear();
        Store({{"Restore Map Startup", r.Restore}});
        if (r.TopLeft)
            Store({{"Map Startup TopLeft", std::string(r.TopLeft)},
                   {"Map Startup BottomRight", std::string(r.BottomRight)}});
        TTestControl control;
        Load(control);
        EXPECT_EQ(control.RestoreStartView, r.Restored);
        EXPECT_EQ(control.StartView, r.View);
    }
}

TEST_F(PDRegistrySettingsTest, CloseWritesTheViewOnScreenWhenRestoring)
{
    TTestControl control;
    control.AttachMap();
    control.Map->SetViewRect({2600000, 6000000, 2700000, 5900000}, false, false);
    // Read back from the map because the square rectangle requested does not have the 800 by 600
    // shape of the bounds, and the view shown may differ from it.
    const TKMapRect view = control.Map->GetViewRect();
    control.RestoreStartView = true;
    // Deliberately unlike the view on screen, to show that an attached map takes precedence over
    // the view loaded at the start.
    control.StartView = {1, 2, 3, 4};
    Save(control);
    ExpectStored(
        {{"Restore Map Startup", 1},
         {"Map Startup TopLeft", std::to_string(view.Left) + "," + std::to_string(view.Top)},
         {"Map Startup BottomRight",
          std::to_string(view.Right) + "," + std::to_string(view.Bottom)}});

    // The next start shows it.
    TTestControl next;
    // No map is attached here: the load only places the rectangle in StartView.
    Load(next);
    EXPECT_TRUE(next.RestoreStartView);
    EXPECT_EQ(next.StartView, view);
}

TEST_F(PDRegistrySettingsTest, MapValuesAreSkippedWithoutAMap)
{
    Store({{"Map Grid Type", 2}, {"Show Map Grid", 1}, {"KB Pan Speed", 3}});
    TTestControl control;
    Load(control);
    EXPECT_EQ(control.PanSpeed, 3);
    control.RestoreStartView = true;
    // Without a map there is no view on screen to save, so the corners are taken from StartView:
    // left 10 and top 40, then right 30 and bottom 20.
    control.StartView = {10, 40, 30, 20};
    Save(control);
    // Left as they were stored, while the other values are written.
    ExpectStored({{"Map Grid Type", 2},
                  {"Show Map Grid", 1},
                  {"KB Pan Speed", 3},
                  {"Map Startup TopLeft", std::string("10,40")},
                  {"Map Startup BottomRight", std::string("30,20")}});
    // This map setting was never stored, so its absence shows that the save skipped it and did not
    // write a default.
    EXPECT_FALSE(Exists("Show Map Text"));
}

} // namespace
