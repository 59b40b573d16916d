/*
 * Checks how typed coordinate texts become map points in tenths of a metre, how a view is centred
 * on such a point, and how named views are written to and read from quoted text. The tests on
 * texts, zooms and saved entries run tables of rows, in which a refused row must also leave its
 * target as it was. Expected points for latitudes and longitudes are worked out through the
 * projection functions instead of being written as numbers. The tests that move a map share a
 * fixture that starts from one known rectangle.
 */
#include "product/app/PDPositions.h"

#include "appframework/documents/CommaText_p.h"
#include "itemframework/text/KCGeometry.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/StringList.h"
#include "tests/support/MessageCatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The lowest 32-bit value, -2147483648. It is also a coordinate that parsing may return, since
// -214748364.8 m gives exactly this number of map units.
constexpr int32_t NoCoordinate = std::numeric_limits<int32_t>::min();

// Map units of a latitude and longitude on NZGD49.
TKMapPoint ProjectedNZGD49(double Lat, double Long)
{
    double e, n;
    // EXPECT and not ASSERT: a fatal GoogleTest assertion returns without a value, so it compiles
    // only in functions returning void.
    EXPECT_TRUE(LatLongToNZMG(e, n, Lat, Long));
    return {RoundHalfEven(e * 10), RoundHalfEven(n * 10)};
}

TEST(PDPositions, ParsePositionReadsEachSystemAndRefusesWhatDoesNotConvert)
{
    // The projection takes southern latitudes as negative, so 41°17' south goes in as about
    // -41.2833.
    const double wellingtonLat = -(41 + 17 / 60.0), wellingtonLong = 174 + 46 / 60.0;
    const TKMapPoint wellington = ProjectedNZGD49(wellingtonLat, wellingtonLong);
    struct TRow {
        const char* Text;
        uint8_t GridType;
        // When true, an angle may have blanks between degrees, minutes and seconds; when false,
        // only decimal degrees are read. Grid metres are read alike with either value.
        bool AsAngles;
        bool Accepted;
        TKMapPoint Expected;
    };
    // Metres are multiplied by ten and rounded: 2659123.44 becomes 26591234.4 and then 26591234,
    // while 5989123.76 becomes 59891237.6 and then 59891238.
    const TRow rows[] = {
        // NZ Map Grid metres to decimetres.
        {"2667000,6482000", mptNE, false, true, {26670000, 64820000}},
        {" 2659123.4 , 5989123.7 ", mptNE, false, true, {26591234, 59891237}},
        {"2659123.44,5989123.76", mptNE, true, true, {26591234, 59891238}},
        {"-1.5,0", mptNE, false, true, {-15, 0}},
        // The map units must fit 32 bits: 214748364.7 m is the last easting that does.
        {"214748364.7,0", mptNE, false, true, {2147483647, 0}},
        {"214748364.8,0", mptNE, false, false, {}},
        {"-214748364.8,0", mptNE, false, true, {NoCoordinate, 0}},
        {"-214748365,0", mptNE, false, false, {}},
        {"0,1e300", mptNE, false, false, {}},
        {"1e999,0", mptNE, false, false, {}},
        {"2667000 6482000", mptNE, false, false, {}},
        {"2667000", mptNE, false, false, {}},
        {"east,north", mptNE, false, false, {}},
        {"", mptNE, false, false, {}},
        {"2667000,", mptNE, false, false, {}},
        // Latitude and longitude: the latitude is southern whatever its sign.
        {"41 17 0,174 46 0", mptNZGD49, true, true, wellington},
        {"-41 17 0,174 46 0", mptNZGD49, true, true, wellington},
        {"41 17,174 46", mptNZGD49, true, true, wellington},
        {"41.5,173", mptNZGD49, false, true, ProjectedNZGD49(-41.5, 173)},
        {"41.5,173", mptNZGD49, true, true, ProjectedNZGD49(-41.5, 173)},
        {"41 17 0,174 46 0", mptNZGD49, false, false, {}},
        {"41 17 0", mptNZGD49, true, false, {}},
        {"S41,E174", mptNZGD49, true, false, {}},
        // Outside the projection's region.
        {"10,10", mptNZGD49, false, false, {}},
        {"41,150", mptNZGD2000, false, false, {}},
        {"60,174", mptNZGD49, false, false, {}},
        // No such system.
        {"2667000,6482000", 3, false, false, {}},
        {"41,174", 255, true, false, {}},
    };
    for (const TRow& r : rows) {
        // to_string widens the uint8_t to int, so grid 3 is printed as a digit and not as a
        // control character.
        SCOPED_TRACE(r.Text + std::string(" grid ") + std::to_string(r.GridType));
        // Neither 7 nor 8 is an expected result of a row, so they show that a refused text leaves
        // the caller's point untouched.
        TKMapPoint p{7, 8};
        ASSERT_EQ(ParsePosition(r.Text, r.GridType, r.AsAngles, p), r.Accepted);
        if (r.Accepted) {
            EXPECT_EQ(p.x, r.Expected.x);
            EXPECT_EQ(p.y, r.Expected.y);
        } else {
            EXPECT_EQ(p.x, 7);
            EXPECT_EQ(p.y, 8);
        }
    }
}

TEST(PDPositions, NZGD2000TextsAreShiftedBeforeTheProjection)
{
    const char* text = "41 17 0,174 46 0";
    TKMapPoint on49, on2000;
    ASSERT_TRUE(ParsePosition(text, mptNZGD49, true, on49));
    ASSERT_TRUE(ParsePosition(text, mptNZGD2000, true, on2000));
    double lat, lon, h;
    // The expected point is built in the order the parser must follow: first the datum shift, then
    // the projection, which works on NZGD49 angles.
    ASSERT_TRUE(NZGD2000ToNZGD49(lat, lon, h, -(41 + 17 / 60.0), 174 + 46 / 60.0, 0));
    const TKMapPoint shifted = ProjectedNZGD49(lat, lon);
    EXPECT_EQ(on2000.x, shifted.x);
    EXPECT_EQ(on2000.y, shifted.y);
    // The same angles on the two datums lie about 200 m apart in New Zealand.
    const double apart = std::hypot(on2000.x - on49.x, on2000.y - on49.y) / 10;
    // Coordinates are tenths of a metre, hence the division by ten. With the shift left out the
    // distance would be 0 m, and with it applied twice about 400 m, so the bounds catch both.
    EXPECT_GT(apart, 100);
    EXPECT_LT(apart, 300);

    // A position shown on NZGD2000 reads back to where it was shown, on every angle format.
    const TKMapPoint centre{26591234, 59891237};
    for (uint8_t format = 0; format < 3; ++format) {
        std::string shown;
        FormatMapPosition(centre, mptNZGD2000, format, true, shown);
        TKMapPoint back;
        // Format 0 is read back as decimal degrees, formats 1 and 2 as angles with separate parts.
        ASSERT_TRUE(ParsePosition(shown, mptNZGD2000, format != 0, back)) << shown;
        // Two-decimal seconds hold a latitude to 0.15 m.
        EXPECT_LE(std::abs(back.x - centre.x), format == 2 ? 2 : 1) << shown;
        EXPECT_LE(std::abs(back.y - centre.y), format == 2 ? 2 : 1) << shown;
    }
}

// Gives each test a fresh map of 400 by 300 pixels showing 400000 by 300000 map units, which is
// 1000 units to the pixel. Top is the larger northing, so it lies above Bottom in value.
class PDPositionsView : public ::testing::Test {
protected:
    void SetUp() override
    {
        Map.SetBounds(0, 0, 400, 300);
        Map.SetViewRect(Start, false, false);
        // Start has the 4:3 shape of the map's bounds, so it is shown unchanged. Later checks
        // compare the view with Start exactly and rely on this.
        ASSERT_EQ(Map.GetViewRect(), Start);
    }
    // 40 km by 30 km about (26600000, 60000000).
    const TKMapRect Start{26400000, 60150000, 26800000, 59850000};
    TKMOMapper Map;
};

TEST_F(PDPositionsView, CentreOnPositionSetsTheZoomedWidthAndKeepsTheAspect)
{
    struct TRow {
        int32_t Zoom;
        TKMapRect Expected;
    };
    // Centred on (26670000, 64820000).
    const TRow rows[] = {
        {czKeepWidth, {26470000, 64970000, 26870000, 64670000}},
        {czZoomIn, {26620000, 64857500, 26720000, 64782500}},
        {czZoomClose, {26666250, 64822812, 26673750, 64817187}},
        {7, {26470000, 64970000, 26870000, 64670000}},
    };
    // Heights follow from the old 4:3 shape. czZoomIn is 100000 units wide and 75000 high;
    // czZoomClose is 7500 wide and 5625 high, with half the height cut from 2812.5 to 2812 for the
    // top and the bottom set a full 5625 below it. The unknown zoom 7 acts like czKeepWidth.
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Zoom);
        Map.SetViewRect(Start, false, false);
        int views = 0;
        Map.OnViewChange = [&](TKMOMapper*) { ++views; };
        MessageCatcher boxes;
        EXPECT_TRUE(CentreOnPosition(&Map, "2667000,6482000", mptNE, r.Zoom, false));
        EXPECT_EQ(Map.GetViewRect(), r.Expected);
        EXPECT_EQ(boxes.Count(), 0u);
        // The handler refers to a counter that ends with this pass, and the next pass sets the
        // view before installing a new one.
        Map.OnViewChange = nullptr;
    }
    EXPECT_FALSE(CentreOnPosition(nullptr, "2667000,6482000", mptNE, czKeepWidth, false));
}

TEST_F(PDPositionsView, TextsThatDoNotConvertShowTheMessageAndLeaveTheView)
{
    struct TRow {
        const char* Text;
        uint8_t GridType;
    };
    // Each grid's refusals, positions off the map's region among them (degrees typed for
    // metres, metres for degrees), name the format expected.
    const TRow rows[] = {
        {"2667000 6482000", mptNE},  {"2667000", mptNE},          {"abc,def", mptNE},
        {"1e12,6482000", mptNE},     {"-41.29,174.78", mptNE},    {"10,10", mptNZGD49},
        {"41 17 0", mptNZGD2000},    {"2667000,6482000", mptNZGD2000},
        {"41°17′S, 174°46′E", mptNZGD2000}, {"2667000,6482000", 3},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Text);
        MessageCatcher boxes;
        // ParsePosition by itself takes small metre values such as -1.5,0, so refusing
        // -41.29,174.78 on the metre grid needs the further check against the map's region.
        EXPECT_FALSE(CentreOnPosition(&Map, r.Text, r.GridType, czZoomIn, true));
        // Fatal, because the first text is read right after it.
        ASSERT_EQ(boxes.Count(), 1u);
        const std::string hint = PositionFormatHint(r.GridType, true);
        // The hint goes on a second line; a grid without a hint gets the error text alone, with no
        // trailing line break.
        EXPECT_EQ(boxes.Texts()[0],
                  std::string(ConvertPositionError) + (hint.empty() ? "" : "\n" + hint));
        EXPECT_EQ(Map.GetViewRect(), Start);
    }
    EXPECT_NE(PositionFormatHint(mptNE, false).find("metres"), std::string::npos);
    // Both samples name the same place in the form the flag asks for: 41.2833 degrees is 41
    // degrees 17 minutes.
    EXPECT_NE(PositionFormatHint(mptNZGD49, false).find("41.2833,174.7667"), std::string::npos);
    EXPECT_NE(PositionFormatHint(mptNZGD2000, true).find("41 17 0,174 46 0"), std::string::npos);
}

TEST(PDPositions, CentredViewRectStaysInsideThe32BitRange)
{
    const TKMapRect view{0, 3000, 4000, 0};
    struct TRow {
        TKMapPoint Centre;
        TKMapRect Expected;
    };
    const int32_t top = std::numeric_limits<int32_t>::max();
    // The view is 4000 by 3000. Around (1000, 1000) it reaches 2000 sideways and 1500 up and down.
    // At either end of the range it is pushed back inside with its size kept, so the requested
    // point ends up in a corner instead of the middle.
    const TRow rows[] = {
        {{1000, 1000}, {-1000, 2500, 3000, -500}},
        {{top, top}, {top - 4000, top, top, top - 3000}},
        {{NoCoordinate, NoCoordinate}, {NoCoordinate, NoCoordinate + 3000, NoCoordinate + 4000,
                                        NoCoordinate}},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(CentredViewRect(view, r.Centre, czKeepWidth), r.Expected);
    // A view of no width keeps no width, and a square zoom.
    EXPECT_EQ(CentredViewRect({5, 5, 5, 5}, {100, 100}, czKeepWidth),
              (TKMapRect{100, 100, 100, 100}));
    // With width and height both zero there is no shape to keep, so the close width of 7500 serves
    // for both sides, 3750 each way.
    EXPECT_EQ(CentredViewRect({5, 5, 5, 5}, {0, 0}, czZoomClose),
              (TKMapRect{-3750, 3750, 3750, -3750}));
}

TEST_F(PDPositionsView, GoToSavedViewShowsOnlyAWellFormedEntry)
{
    TStringList views;
    views.Add(SavedViewText("Home", {26000000, 60010000, 26040000, 59980000}));
    // The numbers are stored as top, left, bottom, right, which is not the order of TKMapRect.
    // This entry therefore expects left 26500000 and top 64000000.
    views.Add("\"Two fields\",\"64000000,26500000,63970000,26540000\"");
    views.Add("\"Not a rectangle\",\"1,2,3\"");
    views.Add("\"Three\",\"64000000,26500000,63970000,26540000\",\"x\"");
    views.Add("\"Only a name\"");
    views.Add("\"Letters\",\"a,b,c,d\"");
    struct TRow {
        int32_t Index;
        bool Shown;
        TKMapRect Expected;
    };
    // Entries 2 to 5 exist but are malformed; -1 and 6 lie just outside the list of six.
    const TRow rows[] = {
        {0, true, {26000000, 60010000, 26040000, 59980000}},
        {1, true, {26500000, 64000000, 26540000, 63970000}},
        {2, false, {}},
        {3, false, {}},
        {4, false, {}},
        {5, false, {}},
        {-1, false, {}},
        {6, false, {}},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Index);
        // Brings the view back to Start, so that a refused entry can be told from one that moved
        // the map.
        Map.SetViewRect(Start, false, false);
        EXPECT_EQ(GoToSavedView(&Map, views, r.Index), r.Shown);
        EXPECT_EQ(Map.GetViewRect(), r.Shown ? r.Expected : Start);
    }
    EXPECT_FALSE(GoToSavedView(nullptr, views, 0));
}

TEST(PDPositions, SavedViewTextReadsBackWithItsName)
{
    const TKMapRect view{26000000, 60010000, 26040000, 59980000};
    EXPECT_EQ(SavedViewText("Home", view), "\"Home\",\"60010000,26000000,59980000,26040000\"");
    // Names with commas, quotes or no characters at all must still come back as exactly one field,
    // or the rectangle would no longer be the second one.
    for (const char* name : {"Home", "Bay, \"north\" end", ""}) {
        const std::string entry = SavedViewText(name, view);
        const std::vector<std::string> fields = SplitCommaText(entry);
        ASSERT_EQ(fields.size(), 2u) << entry;
        EXPECT_EQ(fields[0], name);
        TKMapRect back;
        ASSERT_TRUE(ParseSavedView(entry, back)) << entry;
        EXPECT_EQ(back, view);
    }
}

} // namespace
