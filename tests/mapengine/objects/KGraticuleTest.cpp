#include "mapengine/objects/KGraticule.h"

#include "itemframework/text/KCGeometry.h"
#include "mapengine/geometry/KMapMath.h"
#include "tests/support/DrawingFixture.h"
#include "tests/support/WindowShots.h"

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

// A line's label is its whole angle in degrees, minutes and seconds when it is the first of its
// direction, else the part that steps: minutes, seconds or degrees, by the step kind.
TEST(GraticuleLabels, EachLabelIsTheFixedTextOfItsLine)
{
    struct Row {
        bool Short;
        int Kind;
        double Value;
        const char* Text;
    };
    const Row rows[] = {
        {false, 2, 173.25, "173 15 00"},
        {false, 3, 41.5 + 30.0 / 3600, "41 30 30"},
        {false, 1, 173.0, "173 00 00"},
        {true, 2, 173.25, "15'"},
        {true, 2, 173.0 + 5.0 / 60, "5'"},
        {true, 2, 173.0, "0'"},
        {true, 2, 172.99999999999, "0'"}, // a whole degree a hair short of it
        {true, 3, 41.5 + 30.0 / 3600, "30\""},
        {true, 3, 41.5, "0\""},
        {true, 3, 41.0 + 59.0 / 60 + 59.9999 / 3600, "0\""},
        {true, 1, 173.7, "173"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.Value) + " kind " + std::to_string(r.Kind));
        for (const int type : {1, 2})
            EXPECT_EQ(FormatGraticuleLabel(r.Short, r.Kind, r.Value, type), r.Text);
    }
}

// The labels drawn over about 60 km north-west of 41 south, 173 east are the lines' own texts,
// written where each meridian and parallel starts.
class GraticuleLabelDrawTest : public DrawingTest {
protected:
    GraticuleLabelDrawTest() : DrawingTest(800, 600)
    {
        Back = clWhite;
        Fill(Back);
    }
    static constexpr TKMapRect View{25000000, 60400000, 25600000, 59950000};
    static constexpr double Scale = 800.0 / 600000;
    TPoint ScreenOf(double Lat, double Long)
    {
        double e = 0, n = 0;
        EXPECT_TRUE(LatLongToNZMG(e, n, Lat, Long));
        return TPoint(RoundHalfEven((e * 10 - View.Left) * Scale),
                      600 - RoundHalfEven(Scale * (n * 10 - View.Bottom)));
    }
};

TEST_F(GraticuleLabelDrawTest, TheLabelsReadAsTheLinesTexts)
{
    const TRect screen(0, 0, 800, 600);
    DrawMapGrid(C(), screen, View, Scale, 1, clGray, true, 10, 30, 1000);
    const QImage drawn = Bmp.Image().copy();

    // The same lines, and the texts written by hand.
    Fill(Back);
    DrawMapGrid(C(), screen, View, Scale, 1, clGray, false, 10, 30, 1000);
    double south = 0, north = 0, west = 0, east = 0;
    ASSERT_TRUE(GraticuleLatLongBounds(View, 1, 2, south, north, west, east));
    C().Font.Name = "Arial";
    C().Font.SetSize(8);
    C().Font.Color = clGray;
    C().Brush.Style = bsClear;
    const int t = C().TextHeight("0");
    // The lines that start on screen, from the west and from the north: the first label long,
    // then the minutes, 0 on the whole degree.
    const std::vector<std::string> meridians = {"172 55 00", "0'",  "5'",  "10'",
                                                "15'",       "20'", "25'", "30'"};
    const std::vector<std::string> parallels = {"40 55 00", "0'", "5'", "10'", "15'"};
    size_t written = 0;
    for (int i = 0; west + i / 12.0 <= east && written < meridians.size(); ++i) {
        const TPoint p = ScreenOf(north, west + i / 12.0);
        if (p.X >= 0)
            C().TextOut(p.X + 2, std::max(2, p.Y + 2), meridians[written++]);
    }
    ASSERT_EQ(written, meridians.size());
    written = 0;
    for (int i = 0; north - i / 12.0 >= south && written < parallels.size(); ++i) {
        const TPoint p = ScreenOf(north - i / 12.0, west);
        if (t < p.Y && p.Y < 600)
            C().TextOut(std::max(3, p.X + 3), p.Y + 2, parallels[written++]);
    }
    ASSERT_EQ(written, parallels.size());
    SaveShot(drawn, "GraticuleLabels");
    int differ = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            differ += drawn.pixel(x, y) != Bmp.Image().pixel(x, y);
    EXPECT_EQ(differ, 0);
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
