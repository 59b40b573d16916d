#include "appframework/paint/DrawRoutines.h"

#include <gtest/gtest.h>

#include "tests/support/DrawingFixture.h"

namespace {

class DrawTextTest : public DrawingTest {
protected:
    DrawTextTest() : DrawingTest(120, 120) { Back = clWhite, Fill(clWhite); }
    QImage Snapshot() { return Bmp.Image().copy(); }
};

TEST_F(DrawTextTest, TextAtIsClippedToItsRectangle)
{
    DrawTextAt(C(), TRect(10, 10, 30, 20), 2, 0, "WWWWWWWW", clBlack, 9, false, false);
    const TRect ink = Ink();
    EXPECT_GE(ink.Left, 12);
    EXPECT_LE(ink.Right, 30);
    EXPECT_GE(ink.Top, 10);
    EXPECT_LE(ink.Bottom, 20);
    EXPECT_EQ(C().Brush.Style, bsClear);
}

TEST_F(DrawTextTest, AlignedTextAnswersItsOffset)
{
    const TRect r(0, 0, 100, 20);
    SetCanvasFont(C(), "Arial", 9, clBlack, false, false);
    const int w = C().TextWidth("Abc");
    EXPECT_EQ(DrawAlignedText(C(), r, "Abc", 0, clBlack, 9, 3, "Arial", false, false), 3);
    EXPECT_EQ(DrawAlignedText(C(), r, "Abc", 1, clBlack, 9, 3, "Arial", false, false), 100 - w - 3);
    EXPECT_EQ(DrawAlignedText(C(), r, "Abc", 2, clBlack, 9, 3, "Arial", false, false),
              (100 - w) / 2 - 3);
    Fill(clWhite);
    DrawAlignedText(C(), r, "Abc", 1, clBlack, 9, 0, "Arial", false, false);
    EXPECT_LE(Ink().Right, 100);
    EXPECT_GE(Ink().Right, 97);
}

TEST_F(DrawTextTest, CentredText)
{
    C().Brush.Style = bsClear;
    C().Font.Color = clBlack;
    DrawTextCentered(C(), TRect(20, 20, 100, 60), "HHH");
    const TRect ink = Ink();
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 60, 1.5);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 40, 3);
}

TEST_F(DrawTextTest, RotatedTextLeavesTheFontAsItWas)
{
    C().Brush.Style = bsClear;
    C().Font.Color = clBlack;
    C().PenPos = Point(1, 2);
    DrawRotatedText(C(), 50, 100, "HHHHH", 90);
    EXPECT_EQ(C().Font.Escapement, 0);
    EXPECT_EQ(C().PenPos, Point(1, 2));
    const TRect ink = Ink();
    EXPECT_GT(ink.Height(), 2 * ink.Width()); // running upwards
    EXPECT_LE(ink.Bottom, 101);
    EXPECT_GE(ink.Left, 50);

    Fill(clWhite);
    DrawRotatedTextRect(C(), TRect(0, 0, 120, 80), 50, 100, "HHHHH", 90);
    EXPECT_LE(Ink().Bottom, 80);
    Fill(clWhite);
    DrawRotatedTextRect(C(), TRect(0, 0, 120, 120), 50, 100, "", 90);
    EXPECT_EQ(Ink(), TRect());
}

// The direction of text from the ink's spread: its long axis along the angle.
double InkAngle(DrawingTest& t, TCanvas& c, int w, int h)
{
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (c.Pixels(x, y) != clWhite)
                sx += x, sy += y, ++n;
    const double mx = sx / n, my = sy / n;
    double xx = 0, yy = 0, xy = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (c.Pixels(x, y) != clWhite)
                xx += (x - mx) * (x - mx), yy += (y - my) * (y - my), xy += (x - mx) * (y - my);
    // Screen y grows downwards: an angle counter-clockwise on screen has a negative slope.
    return 0.5 * std::atan2(-2 * xy, xx - yy) * 180 / 3.14159265358979;
}

TEST_F(DrawTextTest, TextAlongALineIsCentredOnItAndFollowsItsAngle)
{
    C().Font.Color = clBlack;
    const TRect all(0, 0, 120, 120);
    DrawTextAlongLine(C(), all, Point(10, 60), Point(110, 60), "HHHHHH", 0, true);
    const QImage leftToRight = Snapshot();
    TRect ink = Ink();
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 60, 1.5);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 60, 2);

    // The same segment drawn right to left reads the same way when kept upright.
    Fill(clWhite);
    DrawTextAlongLine(C(), all, Point(110, 60), Point(10, 60), "HHHHHH", 0, true);
    EXPECT_EQ(Snapshot(), leftToRight);
    // Not kept upright it is turned by half a turn, still centred.
    Fill(clWhite);
    DrawTextAlongLine(C(), all, Point(110, 60), Point(10, 60), "HHHHHH", 0, false);
    EXPECT_NE(Snapshot(), leftToRight);
    ink = Ink();
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 60, 2);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 60, 2);

    // Ends far outside the surface, further apart than 32 bits can span: still centred
    // between them, level.
    Fill(clWhite);
    DrawTextAlongLine(C(), all, Point(60 - 2000000000, 60), Point(60 + 2000000000, 60), "HHHHHH", 0, true);
    EXPECT_EQ(Snapshot(), leftToRight);
    Fill(clWhite);
    DrawTextAlongLine(C(), all, Point(60, 60 + 2000000000), Point(60, 60 - 2000000000), "HHHHHH", 0, true);
    ink = Ink();
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 60, 2);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 60, 2);
    EXPECT_GT(ink.Bottom - ink.Top, ink.Right - ink.Left); // upright along the vertical

    // Up to the right at 30 degrees: the ink lies along that angle around the middle.
    Fill(clWhite);
    DrawTextAlongLine(C(), all, Point(20, 85), Point(100, 39), "HHHHHHHHHH", 0, true);
    EXPECT_NEAR(InkAngle(*this, C(), 120, 120), 30, 4);
    ink = Ink();
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 60, 3);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 62, 3);
    EXPECT_EQ(C().Brush.Style, bsSolid); // restored
}

TEST(ScaleBarStepsTest, ChoosesARoundStepAndUnit)
{
    struct Case {
        int32_t Avail;
        double Scale;
        bool Imperial;
        int64_t Step, Value;
        double Divisor;
        const char* Unit;
    };
    const Case cases[] = {
        {720, 0.01, false, 10000, 70000, 10000, "km"}, // 1000-pixel view at 0.01 px/dm
        {720, 1.0, false, 100, 700, 10, "m"},          {720, 0.2, false, 1000, 3000, 10, "m"},
        {720, 100.0, false, 1, 7, 0.1, "cm"},          {720, 0.0, false, 0, 0, 0.1, "cm"},
        {720, 0.01, true, 10, 40, 10, "mi"},    // 4.47 miles fit: 4 miles
        {720, 1.0, true, 1000, 2000, 10, "ft"}, // 236 feet fit: 200 feet
        {720, 100.0, true, 10, 20, 10, "ft"},          {720, 300.0, true, 10, 90, 10, "in"},
    };
    for (const Case& c : cases) {
        const TScaleBarSteps s = ScaleBarSteps(c.Avail, c.Scale, 1.0, c.Imperial);
        EXPECT_EQ(s.Step, c.Step) << c.Scale << " " << c.Imperial;
        EXPECT_EQ(s.Value, c.Value) << c.Scale << " " << c.Imperial;
        EXPECT_EQ(s.Divisor, c.Divisor) << c.Scale;
        EXPECT_EQ(s.Unit, c.Unit) << c.Scale;
        EXPECT_LT(s.Value * s.PixelsPerCount, c.Avail + 1e-9);
    }
}

TEST(ScaleBarTest, DrawsTicksEveryTenthOfAStepAtTheBottom)
{
    TBitmap bmp(1000, 100);
    TCanvas& c = bmp.Canvas();
    c.Brush.Color = clWhite;
    c.FillRect(TRect(0, 0, 1000, 100));
    c.Font.Name = "Arial";
    c.Font.Height = -11;
    TRect bar;
    DrawScaleBar(c, TRect(0, 0, 1000, 100), clWhite, 0.01, clBlack, true, true, false, 0.75, 1.0,
                 -1, bar);
    // 70000 decimetres at 0.01 pixels each: 700 pixels, centred.
    EXPECT_EQ(bar.Width(), 700);
    EXPECT_EQ(bar.Left, 150);
    EXPECT_EQ(bar.Bottom, 100 - 2 - 2);
    EXPECT_EQ(c.Pixels(400, bar.Top), clBlack); // base line
    int ticks = 0;
    for (int x = bar.Left; x <= bar.Right; ++x)
        ticks += c.Pixels(x, bar.Top + 3) == clBlack;
    EXPECT_GE(ticks, 71); // a tick every 1000 units (labels may add ink)
    for (int k = 0; k <= 70; ++k)
        EXPECT_EQ(c.Pixels(bar.Left + 10 * k, bar.Top + 3), clBlack) << k;
    // A label under each numbered tick, none between them.
    auto inked = [&](int x0, int x1) {
        int n = 0;
        for (int y = bar.Top + 5; y < 100; ++y)
            for (int x = x0; x < x1; ++x)
                n += c.Pixels(x, y) != clWhite;
        return n;
    };
    EXPECT_GT(inked(bar.Left + 100 - 3, bar.Left + 100 + 4), 0);
    EXPECT_EQ(inked(bar.Left + 140, bar.Left + 160), 0);
    // The "0 km" label is wider than a single digit.
    EXPECT_GT(inked(bar.Left + 5, bar.Left + 20), 0);

    // Started at X, with no box.
    c.FillRect(TRect(0, 0, 1000, 100));
    DrawScaleBar(c, TRect(0, 0, 1000, 100), clWhite, 0.01, clBlack, false, false, false, 1.0, 1.0,
                 40, bar);
    EXPECT_EQ(bar.Left, 40);
}

} // namespace
