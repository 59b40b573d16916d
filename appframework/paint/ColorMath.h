#pragma once

// Colour arithmetic of the drawing routines: blending, RGB to hue-lightness-saturation and a
// text colour that stands out on a background.

#include "itemframework/text/ColorBlend.h"
#include "platform/core/Types.h"

#include <cstdint>

// The red, green and blue bytes of an RGB value (system colours are not resolved).
void SplitRGB(TColor Color, uint8_t& R, uint8_t& G, uint8_t& B);
// Hue, lightness and saturation on the scale 0..240 in real arithmetic; a grey has hue 255.
void RGBToHLS(uint8_t R, uint8_t G, uint8_t B, double& Hue, double& Lightness, double& Saturation);
// White when Threshold >= the colour's lightness (0..240), else black. The colour's bytes are
// taken as they are.
TColor GetContrastColor(TColor Color, uint8_t Threshold);
