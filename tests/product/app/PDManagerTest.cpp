/*
 * Each test gets a fresh TPDManager and works through its public calls, then reads back the object
 * tree they leave behind. The tests cover the fixed table of document roots, the search for
 * missing photo sheets, the folders that new objects land in, and the conversion of a GPS route
 * into icons. Most checks rest on folder counts and pointer equality, since the rule under test is
 * usually whether a call reuses a folder or makes another. Map points are tenths of a metre on the
 * NZMG grid, so {26000000, 60000000} is 2600000 m east and 6000000 m north.
 */
#include "product/app/PDManager.h"

#include "gps/GPSController.h"
#include "gps/GPSUnits.h"
#include "gps/KCGPSInterfaces.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "platform/core/StringList.h"
#include "product/data/PDIconPoint.h"
#include "product/data/PDSettings.h"
#include "product/data/PDUserInfo.h"
#include "product/data/PDUserMapObjs.h"
#include "product/maps/PDGeoImages.h"
#include "routing/PDRouteClasses.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/support/FakeGPSMapView.h"
#include "tides/KCAbsPort.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class ManagerTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        Manager = std::make_unique<TPDManager>();
    }
    // The manager is built after the base fixture is set up and destroyed before it is torn down,
    // so it never outlives what the base provides.
    void TearDown() override
    {
        Manager.reset();
        MapObjectTest::TearDown();
    }
    std::unique_ptr<TPDManager> Manager;
};

// An in-memory route with fixed answers for the route number, extra value and changed flag. The
// setters ignore their argument. Indexes are not checked, so a caller must stay within 0 to
// GetCount() - 1.
class Waypoints : public IWaypointList {
public:
    struct Point {
        double Lat, Lon;
        std::string Name;
    };
    explicit Waypoints(std::vector<Point> P) : FPoints(std::move(P)) {}
    int32_t GetRouteNo() const override { return 1; }
    void SetRouteNo(int32_t) override {}
    void GetName(int32_t I, std::string& Name) const override { Name = FPoints[size_t(I)].Name; }
    int32_t GetCount() const override { return int32_t(FPoints.size()); }
    double GetLatitude(int32_t I) const override { return FPoints[size_t(I)].Lat; }
    double GetLongitude(int32_t I) const override { return FPoints[size_t(I)].Lon; }
    double GetExtra(int32_t) const override { return 0; }
    bool GetChanged() const override { return false; }
    void SetChanged(bool) override {}

private:
    std::vector<Point> FPoints;
};

// The cast is unchecked, so the item passed in must really be a map object. The centre of its
// extent stands for the position it was placed at.
TKMapPoint IconCentre(TKCItem* Icon)
{
    return MapRectCenter(static_cast<TKMO*>(Icon)->GetExtent(false));
}

} // namespace

TEST_F(ManagerTest, RootsByIndexWithTheirClassesFlagsAndFiles)
{
    struct Row {
        int32_t Index;
        int32_t ClassCode; // 0: no root
        const char* Name;
        TKRootFlags Flags;
        const char* File;
    };
    // The rows for -1 and 7 lie just outside the valid range 0 to 6. There the manager must answer
    // with a null root, zero flags and an empty file name.
    const Row rows[] = {
        {-1, 0, "", 0, ""},
        {0, 21100, "Settings", 3, "Padrel.dat"},
        {1, 107, "Dynamic Map Root", 3, "Padrel.ml"},
        {2, 22001, "User Info", 3, "Padrel.fad"},
        {3, 9060, "Shapes & Text", 3, "Padrel.umd"},
        {4, 9100, "Geo-referenced Images", 3, "Padrel.gid"},
        {5, 9050, "GPS Units", 3, "Padrel.gps"},
        {6, 9110, "Route Planner", 3, "Padrel.rou"},
        {7, 0, "", 0, ""},
    };
    EXPECT_EQ(Manager->GetRootCount(), 7);
    for (const Row& r : rows) {
        TKCItem* root = Manager->GetRoot(r.Index);
        EXPECT_EQ(Manager->GetRootFlags(r.Index), r.Flags) << r.Index;
        EXPECT_EQ(Manager->GetRootFileName(r.Index), r.File) << r.Index;
        // Flags and file name are compared before this exit, so the out-of-range rows are tested
        // for them too.
        if (!r.ClassCode) {
            EXPECT_EQ(root, nullptr) << r.Index;
            continue;
        }
        ASSERT_NE(root, nullptr) << r.Index;
        EXPECT_EQ(root->ClassType().ClassCode(), r.ClassCode) << r.Index;
        EXPECT_EQ(root->GetName(), r.Name) << r.Index;
        EXPECT_EQ(root->GetOwner(), nullptr) << r.Index;
    }
    // The tide ports: a root, but no document.
    ASSERT_NE(Manager->GetPortsRoot(), nullptr);
    EXPECT_EQ(Manager->GetPortsRoot()->ClassType().ClassCode(), 110);
    EXPECT_EQ(Manager->GetPortsRoot()->GetName(), "Port Data");
    EXPECT_EQ(Manager->GetViewConfigs(), Manager->GetSettings()->GetViewConfigs());
    EXPECT_EQ(Manager->GetIconPoints(), Manager->GetUserInfo()->GetIconPoints());
}

TEST_F(ManagerTest, OrthoSheetsAreCheckedByNameWithoutFolderOrCase)
{
    TKGeoImageFolder *north = nullptr, *south = nullptr;
    Manager->GetOrthoPhotoFolders(north, south);
    for (const char* sheet : NIOrthoPhotoSheets)
        Manager->AddGeoImage(north, sheet, std::string("/cd/photos/") + sheet);
    TStringList missing;
    Manager->ListMissingNorthSheets(missing);
    EXPECT_EQ(missing.Count(), 0);
    // The north is complete but the south is still empty, so one full island is not enough.
    EXPECT_FALSE(Manager->HasAllOrthoSheets());
    // Sheets 1 to 6 of the south but the fourth, one of them in lower case.
    for (const char* sheet : SIOrthoPhotoSheets)
        if (std::string(sheet) != "SIOPSheet4.CMI")
            Manager->AddGeoImage(south, sheet, std::string("D:\\") + sheet);
    Manager->ListMissingSouthSheets(missing);
    // The five sheets with backslash paths were recognised, which leaves just the fourth.
    ASSERT_EQ(missing.Count(), 1);
    EXPECT_EQ(missing.Strings(0), "SIOPSheet4.CMI");
    EXPECT_FALSE(Manager->HasAllOrthoSheets());
    // The image is named "four", so the match can only come from the last part of its path. That
    // part is in lower case and follows forward slashes this time.
    Manager->AddGeoImage(south, "four", "/media/cdrom/siopsheet4.cmi");
    EXPECT_TRUE(Manager->HasAllOrthoSheets());
    // The list still holds one name from the previous call. A count of zero shows that the call
    // empties the list before filling it.
    Manager->ListMissingSouthSheets(missing);
    EXPECT_EQ(missing.Count(), 0);

    // Nothing in this test sets the display options, so these are the values AddGeoImage gives a
    // new image.
    auto* image = static_cast<TPDGeoImage*>(north->GetItem(0));
    EXPECT_EQ(image->GetName(), "NIOPSheet1.CMI");
    EXPECT_TRUE(image->GetShow());
    EXPECT_FALSE(image->GetShowAuto());
    EXPECT_TRUE(image->GetGrayScale());
    EXPECT_TRUE(image->GetOptimizeForSpeed());
}

TEST_F(ManagerTest, FoldersForNewObjectsAreMadeOnceAndFoundByName)
{
    TKGeoImageFolder *north = nullptr, *south = nullptr, *north2 = nullptr, *south2 = nullptr;
    Manager->GetOrthoPhotoFolders(north, south);
    Manager->GetOrthoPhotoFolders(north2, south2);
    EXPECT_EQ(north, north2);
    EXPECT_EQ(south, south2);
    ASSERT_EQ(Manager->GetGeoImages()->GetCount(), 1);
    TKC* photos = Manager->GetGeoImages()->GetItem(0)->AsContainer();
    EXPECT_EQ(photos->GetName(), "OrthoPhotos");
    EXPECT_EQ(photos->GetCount(), 2);
    EXPECT_EQ(north->GetName(), "North Island");
    // Found again without regard to case.
    EXPECT_EQ(Manager->GetImageFolder(photos, "north island"), north);

    TPDPolyMapObj* a = Manager->AddLine(1);
    TPDPolyMapObj* b = Manager->AddLine(1);
    TPDPolyMapObj* line = Manager->AddLine(2);
    // Three AddLine calls with two different types share a single folder.
    ASSERT_EQ(Manager->GetUserMapObjs()->GetCount(), 1);
    TPDUserMapObjsFolder* lines = Manager->GetNewLinesFolder();
    EXPECT_EQ(lines->GetName(), NewLinesFolderName);
    EXPECT_EQ(lines->GetCount(), 3);
    EXPECT_TRUE(lines->GetShow() && lines->GetShowSubitems());
    EXPECT_EQ(a->GetMOType(), 1);
    EXPECT_EQ(b->GetMOType(), 1);
    EXPECT_EQ(line->GetMOType(), 2);
    EXPECT_TRUE(a->GetFill());
    EXPECT_EQ(a->GetFillStyle(), bsSolid);

    TPDPolyMapText* text = Manager->AddText({26000000, 60000000}, 2500);
    EXPECT_EQ(Manager->GetUserMapObjs()->GetCount(), 2);
    EXPECT_EQ(text->GetOwner(), Manager->GetNewTextFolder());
    // Text is only required to cover the requested point, whereas the icon below must be centred
    // on it exactly.
    const TKMapRect where = text->GetExtent(false);
    EXPECT_TRUE(PointInMapRect(where, {26000000, 60000000}, true));

    TPDIconPoint* icon = Manager->AddIcon({26000000, 60000000}, 1000, 7);
    TPDIconPoint* icons = Manager->GetNewIconsFolder();
    EXPECT_EQ(icon->GetOwner(), icons);
    EXPECT_EQ(icons->GetOwner(), Manager->GetIconPoints());
    EXPECT_TRUE(icons->GetShow() && icons->GetShowSubitems());
    EXPECT_EQ(IconCentre(icon), (TKMapPoint{26000000, 60000000}));
    // A user who renames the folder gets a fresh one for the next icon.
    icons->SetName("Tramp");
    Manager->AddIcon({26000000, 60000000}, 1000, 7);
    // The lookup goes by name, so the renamed folder no longer matches. It stays beside the new
    // one and the count goes from 1 to 2.
    EXPECT_EQ(Manager->GetIconPoints()->GetCount(), 2);
}

TEST_F(ManagerTest, ADownloadedRouteBecomesAFolderOfIconsOnTheMapsGrid)
{
    FakeGPSMapView view;
    TKCGPSController* gps = TKCGPSController::Instance();
    gps->SetMapper(&view);
    // Latitudes and longitudes as the receiver gives them: signed, negative for south.
    // Off New Zealand, the datum shift (NZGD2000) or the projection (NZGD49) refuses a point.
    Waypoints route({{-41.2865, 174.7762, "Wellington"},
                     {0.0, 175.0, "No fix"},
                     {-10.0, 120.0, "Far away"},
                     {-39.2, 175.55, "Whakapapa"}});
    // With grid 1 the receiver's position goes straight into the projection. With grid 2 it is
    // first shifted from NZGD2000 to NZGD49.
    for (int32_t grid : {1, 2}) {
        view.GridType = grid;
        Manager->ActiveRouteToIcons("Tongariro", &route, 12);
        // Each download adds a folder at the end, even when one of the same name exists. After
        // both rounds, item 0 comes from grid 1 and item 1 from grid 2.
        TKC* folder = Manager->GetIconPoints()->GetItem(Manager->GetIconPoints()->GetCount() - 1)
                          ->AsContainer();
        EXPECT_EQ(folder->GetName(), "Tongariro");
        // Two of the four waypoints are refused and skipped without ending the conversion. The
        // other two keep their route order.
        ASSERT_EQ(folder->GetCount(), 2) << grid;
        EXPECT_EQ(folder->GetItem(0)->GetName(), "Wellington");
        EXPECT_EQ(folder->GetItem(1)->GetName(), "Whakapapa");
        // The conversion functions take south latitudes as positive, so the route's -41.2865 is
        // written here as 41.2865.
        double lat = 41.2865, lon = 174.7762, h = 0;
        if (grid == 2)
            NZGD2000ToNZGD49(lat, lon, h, 41.2865, 174.7762, 0);
        double e = 0, n = 0;
        LatLongToNZMG(e, n, lat, lon);
        const TKMapPoint at = IconCentre(folder->GetItem(0));
        // Metres times ten give map units, and the tolerance of 1 is a tenth of a metre.
        EXPECT_NEAR(at.x, e * 10, 1) << grid;
        EXPECT_NEAR(at.y, n * 10, 1) << grid;
        EXPECT_EQ(ShapePartAttribute(static_cast<TKMO*>(folder->GetItem(0))->GetMapData(), 1), 12);
    }
    // NZGD2000 and NZGD49 differ by about 200 m here: the two downloads are apart.
    TKC* icons = Manager->GetIconPoints();
    const TKMapPoint on49 = IconCentre(icons->GetItem(0)->AsContainer()->GetItem(0));
    const TKMapPoint on2000 = IconCentre(icons->GetItem(1)->AsContainer()->GetItem(0));
    // The limit of 1000 units is 100 m, about half the expected shift.
    EXPECT_GT(std::hypot(double(on49.x - on2000.x), double(on49.y - on2000.y)), 1000.0);
    // The next new icon goes into a fresh folder.
    Manager->AddIcon({26000000, 60000000}, 1000, 1);
    EXPECT_EQ(icons->GetCount(), 3);
    EXPECT_EQ(icons->GetItem(2)->GetName(), NewIconsFolderName);
    // The view is local to this test while the controller is a shared instance, so its pointer is
    // cleared before the view is destroyed.
    gps->SetMapper(nullptr);
}
