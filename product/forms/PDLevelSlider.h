#pragma once

// The "Show Level (Soon ... Late)" sliders of the property forms: a position 0..100 stands for
// a map scale in pixels per map unit on a log scale, twenty positions to a factor of ten:
//
//     LevelSliderScale(100) == 1.0;   LevelSliderScale(80) == 0.1;   LevelSliderScale(0) == 1e-5
//     LevelSliderPosition(0.001) == 40

#include <cstdint>

// The scale of a slider position: 0.1 ^ ((100 - Position) / 20).
double LevelSliderScale(int32_t Position);
// The position that shows Scale: 100 - nearest(ln(Scale) / ln(0.1) x 20), halves to even; 0
// below 0.000001. The answer may lie outside 0..100 (a slider then stays where it is); a scale
// that is not a number answers -1 for the same reason.
int32_t LevelSliderPosition(double Scale);
