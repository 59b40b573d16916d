#include "product/forms/PDLevelSlider.h"

#include <cmath>
#include <limits>

double LevelSliderScale(int32_t Position)
{
    return std::pow(0.1, (100.0 - Position) / 20.0);
}

int32_t LevelSliderPosition(double Scale)
{
    if (std::isnan(Scale))
        return -1;
    if (Scale < 0.000001)
        return 0;
    const double steps = std::log(Scale) / std::log(0.1) * 20.0;
    // An infinite or absurd scale must not overflow the conversion; it lies off the slider.
    if (!std::isfinite(steps) || std::fabs(steps) > 1e6)
        return -1;
    return 100 - int32_t(std::nearbyint(steps));
}
