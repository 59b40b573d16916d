#include "mapengine/KGraticule.h"

#include "tests/support/DrawingFixture.h"

#include <gtest/gtest.h>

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
