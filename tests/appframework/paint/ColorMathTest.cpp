/*
 * Checks the colour arithmetic against fixed tables: blending and splitting channels, conversion
 * to hue, lightness and saturation, and the black or white contrast colour chosen from that
 * lightness.
 */
#include "appframework/paint/ColorMath.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorMathTest, BlendTruncatesEachChannel)
{
    struct Case {
        TColor From, To;
        double Fraction;
        TColor Expected;
    };
    // The truncated part is the change, not the result. Black to white gives 0 + 127 = 0x7F, while
    // white to black gives 255 - 127 = 0x80.
    const Case cases[] = {
        {clBlack, clWhite, 0.5, 0x7F7F7F},
        {clWhite, clBlack, 0.5, 0x808080},
        {clRed, clBlue, 0.0, clRed},
        {clRed, clBlue, 1.0, clBlue},
        {RGB(10, 20, 30), RGB(20, 10, 30), 0.55, RGB(15, 15, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendColors(c.From, c.To, c.Fraction), c.Expected) << c.Fraction;
    uint8_t r, g, b;
    SplitRGB(RGB(1, 2, 3), r, g, b);
    // Weights 1, 10 and 100 give each channel its own digit, so swapped channels would show.
    EXPECT_EQ(r + 10 * g + 100 * b, 321);
}

TEST(ColorMathTest, HueLightnessSaturationOn240)
{
    struct Case {
        uint8_t R, G, B;
        double Hue, Lightness, Saturation;
    };
    // Lightness is (max + min) * 240 / 510 + 0.5, so pure red gives 120.5. Greys have no hue and
    // report 255, outside the 240 scale.
    const Case cases[] = {
        {255, 0, 0, 0, 120.5, 240.5},   {0, 255, 0, 80, 120.5, 240.5},
        {0, 0, 255, 160, 120.5, 240.5}, {128, 128, 128, 255, 120.970588, 0},
        {0, 0, 0, 255, 0.5, 0},         {0, 0, 128, 160, 60.7352941, 240.5},
    };
    for (const Case& c : cases) {
        double h, l, s;
        RGBToHLS(c.R, c.G, c.B, h, l, s);
        EXPECT_NEAR(h, c.Hue, 1e-6) << int(c.R) << "," << int(c.G) << "," << int(c.B);
        EXPECT_NEAR(l, c.Lightness, 1e-6);
        EXPECT_NEAR(s, c.Saturation, 1e-6);
    }
}

TEST(ColorMathTest, ContrastColourAgainstLightness)
{
    // Navy's lightness of about 60.7 lies below the limit of 120 and gets white; yellow's 120.5
    // lies above it and gets black.
    EXPECT_EQ(GetContrastColor(clNavy, 120), clWhite);
    EXPECT_EQ(GetContrastColor(clYellow, 120), clBlack);
    EXPECT_EQ(GetContrastColor(clWhite, 125), clBlack);
    EXPECT_EQ(GetContrastColor(clBlack, 0), clBlack); // black's lightness is 0.5
    EXPECT_EQ(GetContrastColor(clBlack, 1), clWhite);
    // A system colour's bytes are taken as they are: clBtnFace reads as a dark red.
    EXPECT_EQ(GetContrastColor(clBtnFace, 120), clWhite);
}

} // namespace
