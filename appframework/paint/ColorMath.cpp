/*
 * Splits colours into bytes and derives hue, lightness and saturation, the lightness deciding
 * between black and white text.
 */
#include "appframework/paint/ColorMath.h"

#include <algorithm>
#include <cmath>

void SplitRGB(TColor Color, uint8_t& R, uint8_t& G, uint8_t& B)
{
    R = GetRValue(Color);
    G = GetGValue(Color);
    B = GetBValue(Color);
}

void RGBToHLS(uint8_t R, uint8_t G, uint8_t B, double& Hue, double& Lightness, double& Saturation)
{
    constexpr double HlsMax = 240, RgbMax = 255;
    const double max = std::max({R, G, B}), min = std::min({R, G, B});
    // The added RgbMax contributes a half, so black comes out at 0.5 and white at 240.5.
    Lightness = ((max + min) * HlsMax + RgbMax) / (2 * RgbMax);
    if (max == min) {
        Saturation = 0;
        Hue = 255; // no hue
        return;
    }
    const double d = Lightness <= HlsMax / 2 ? max + min : 2 * RgbMax - max - min;
    Saturation = ((max - min) * HlsMax + d / 2) / d;
    const double span = max - min;
    const double rd = ((max - R) * (HlsMax / 6) + span / 2) / span;
    const double gd = ((max - G) * (HlsMax / 6) + span / 2) / span;
    const double bd = ((max - B) * (HlsMax / 6) + span / 2) / span;
    // The largest channel picks the sector, which starts from 0 for red, 80 for green and 160 for
    // blue. Red is tested first, so yellow (255, 255, 0) gives 40.5 - 0.5 = 40.
    if (R == max)
        Hue = bd - gd;
    else if (G != max)
        Hue = HlsMax * 2 / 3 + gd - rd;
    else
        Hue = HlsMax / 3 + rd - bd;
    // Magenta (255, 0, 255) gives 0.5 - 40.5 = -40, which wraps to 200.
    if (Hue < 0)
        Hue += HlsMax;
    if (Hue > HlsMax)
        Hue -= HlsMax;
}

TColor GetContrastColor(TColor Color, uint8_t Threshold)
{
    double h = 0, l = 0, s = 0;
    RGBToHLS(GetRValue(Color), GetGValue(Color), GetBValue(Color), h, l, s);
    return Threshold >= l ? clWhite : clBlack;
}
