/*
 * Checks the conversion between slider positions and scales in both directions, where position =
 * 100 + 20 * log10(scale), rounded, with special results for unusable scales.
 */
#include "product/forms/PDLevelSlider.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(PDLevelSliderTest, PositionsStandForScalesTwentyStepsADecade)
{
    struct Case {
        int32_t Position;
        double Scale;
    } cases[] = {{100, 1.0}, {80, 0.1}, {40, 0.001}, {0, 0.00001}, {90, std::pow(0.1, 0.5)}};
    for (const Case& c : cases) {
        // The tolerance is relative, since a fixed one would mean little across five decades.
        EXPECT_NEAR(LevelSliderScale(c.Position), c.Scale, c.Scale * 1e-12) << c.Position;
        EXPECT_EQ(LevelSliderPosition(c.Scale), c.Position) << c.Scale;
    }
}

TEST(PDLevelSliderTest, ScalesBetweenStepsAndOffTheSlider)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double Scale;
        int32_t Position;
    } cases[] = {
        {0.01, 60},
        {0.0019999, 46},      // 3.0 - log10(2) steps down: 100 - nearest(54.0)
        {std::pow(0.1, 2.52), 50},  // 50.4 steps
        {std::pow(0.1, 2.53), 49},  // 50.6 steps
        {0.00000099, 0},      // below 0.000001
        {0.0, 0},
        {-3.0, 0},
        {5.0, 114},           // above 1: past the right end
        {nan, -1},
        {inf, -1},
    };
    // For 5.0, 20 * log10(5) is 13.98, giving 114; 0.00000099 would come to about 100 - 120 = -20
    // but is held at 0.
    for (const Case& c : cases)
        EXPECT_EQ(LevelSliderPosition(c.Scale), c.Position) << c.Scale;
}
