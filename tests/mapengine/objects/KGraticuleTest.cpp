#include "mapengine/objects/KGraticule.h"

#include "tests/support/DrawingFixture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(KGraticule, Spacing)
{
    struct Case {
        int32_t width, type;
        double want;
    } cases[] = {
        {100000, 0, 10000},                    // ten lines
        {3000000, 0, 100000},                  // thirty lines
        {5000, 0, 1000},                       // never finer than the minimum spacing
        {290000000, 0, 1e7},                   // at most 30 lines
        {310000000, 0, 1e8},  {2400000, 1, 1}, // whole degrees
        {1000000, 2, 2},                       // five minutes
        {100000, 1, 3},                        // thirty seconds
        {197900, 1, 3},                        // x = 19790: still thirty seconds
        {198000, 1, 2},       {50000, 7, 500}, // another grid: the raw cell size
    };
    for (const auto& c : cases)
        EXPECT_EQ(GraticuleSpacing({0, 100, c.width, 0}, c.type, 10, 30, 1000), c.want)
            << c.width << " type " << c.type;
}

TEST(KGraticule, EastingLabels)
{
    EXPECT_EQ(FormatGraticuleLabel(false, 10000, 25130000, 0), "2513x1000");
    EXPECT_EQ(FormatGraticuleLabel(true, 10000, 25140000, 0), "14");
    EXPECT_EQ(FormatGraticuleLabel(true, 10000, 25100000, 0), "10");
    EXPECT_EQ(FormatGraticuleLabel(true, 10000, 25000000, 0), "0");
    EXPECT_EQ(FormatGraticuleLabel(false, 100000, 59000000, 0), "590x10000");
}

class GraticuleDrawTest : public DrawingTest {
protected:
    GraticuleDrawTest() : DrawingTest(200, 200)
    {
        Back = clWhite;
        Fill(Back);
    }
};

TEST_F(GraticuleDrawTest, EastingNorthingLines)
{
    // 100,000 map units across 200 pixels: lines every 10,000 units, 20 pixels apart.
    const TKMapRect view{25105000, 60100000, 25205000, 60000000};
    const TPen pen = C().Pen;
    DrawMapGrid(C(), TRect(0, 0, 200, 200), view, 0.002, 0, clGray, false, 10, 30, 1000);
    EXPECT_EQ(C().Pen, pen); // the canvas's tools come back
    for (int x = 0; x < 200; ++x) {
        const bool line = x % 20 == 10; // eastings 25,110,000 and on: 5,000 units in
        EXPECT_EQ(At(x, 105) == clGray, line) << x;
    }
    // Northings: every 10,000 units from the bottom, only below the label band at the top.
    EXPECT_EQ(At(5, 180), clGray);
    EXPECT_EQ(At(5, 20), clGray);
    EXPECT_NE(At(5, 170), clGray);

    // Labels on: the first easting long, the next short.
    Fill(Back);
    DrawMapGrid(C(), TRect(0, 0, 200, 200), view, 0.002, 0, clGray, true, 10, 30, 1000);
    const TRect labels(11, 2, 200, 14);
    EXPECT_GT(Count(clGray, labels), 10);
    // Fewer than two cells: nothing.
    Fill(Back);
    DrawMapGrid(C(), TRect(0, 0, 200, 200), view, 0.002, 0, clGray, true, 1, 30, 1000);
    EXPECT_EQ(Ink(), TRect());
}

TEST(KGraticule, LatLongBoundsAndLabels)
{
    // About 100 km around -41, 173.
    const TKMapRect view{25000000, 60800000, 26000000, 59800000};
    for (int type : {1, 2}) {
        double s = 0, n = 0, w = 0, e = 0;
        ASSERT_TRUE(GraticuleLatLongBounds(view, type, 2, s, n, w, e)) << type;
        EXPECT_LT(s, -41);
        EXPECT_GT(n, -41);
        EXPECT_LT(w, 173);
        EXPECT_GT(e, 173);
        EXPECT_LT(e - w, 1.5);
        EXPECT_NEAR(n * 12, std::round(n * 12), 1e-9) << "north on a whole step";
        EXPECT_NEAR(w * 12, std::round(w * 12), 1e-9) << "west on a whole step";
    }
    // Off New Zealand: clamped to its grid.
    double s = 0, n = 0, w = 0, e = 0;
    EXPECT_TRUE(GraticuleLatLongBounds({0, 100, 100, 0}, 1, 1, s, n, w, e));
    EXPECT_GE(s, -49);
    EXPECT_GE(w, 163);

}

// Each label reads as the position of its line in the chosen angle format; one on a whole
// degree shows the degree.
TEST(GraticuleLabels, EachLabelShowsItsPositionInTheAngleFormat)
{
    struct Row {
        bool Short;
        int Kind;
        double Value;
        uint8_t Format;
        const char* Text;
    };
    const Row rows[] = {
        // degrees, minutes and seconds
        {false, 2, 173.25, 2, "173 15 00"},
        {true, 2, 173.25, 2, "15'"},
        {true, 2, 173.0, 2, "173"},
        {true, 2, 172.99999999999, 2, "173"},
        {true, 3, 41.5 + 30.0 / 3600, 2, "30\""},
        {true, 3, 41.5, 2, "30'"},
        {true, 3, 41.0, 2, "41"},
        {true, 1, 173.7, 2, "173"},
        {false, 3, 41.5 + 30.0 / 3600, 2, "41 30 30"},
        // degrees and minutes
        {false, 2, 173.25, 1, "173 15"},
        {true, 2, 173.25, 1, "15'"},
        {true, 2, 174.0, 1, "174"},
        {true, 3, 41.5 + 30.0 / 3600, 1, "30.5'"},
        {false, 3, 41.5 + 30.0 / 3600, 1, "41 30.5"},
        // decimal degrees
        {false, 2, 173.25, 0, "173.250"},
        {true, 2, 173.0 + 5.0 / 60, 0, "173.083"},
        {true, 2, 173.0, 0, "173"},
        {true, 3, 41.5 + 30.0 / 3600, 0, "41.5083"},
        {false, 1, 173.0, 0, "173"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.Value) + " format " + std::to_string(r.Format));
        EXPECT_EQ(FormatGraticuleLabel(r.Short, r.Kind, r.Value, 1, r.Format), r.Text);
    }
}

TEST_F(GraticuleDrawTest, LatLongLines)
{
    const TKMapRect view{25000000, 60800000, 26000000, 59800000};
    DrawMapGrid(C(), TRect(0, 0, 200, 200), view, 200.0 / 1000000, 1, clGray, true, 10, 30, 1000);
    // Five-minute lines: about 7 km apart, so 15 or so each way across 100 km.
    int columns = 0, rows = 0;
    for (int x = 1; x < 200; ++x)
        columns += At(x, 100) == clGray && At(x - 1, 100) != clGray;
    for (int y = 1; y < 200; ++y)
        rows += At(100, y) == clGray && At(100, y - 1) != clGray;
    EXPECT_GE(columns, 10);
    EXPECT_LE(columns, 20);
    EXPECT_GE(rows, 10);
    EXPECT_LE(rows, 20);
}
