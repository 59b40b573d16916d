/*
 * Mixes two colours, each channel on its own.
 */
#include "itemframework/text/ColorBlend.h"

#include <cmath>
#include <cstdint>

TColor BlendColors(TColor FromColor, TColor ToColor, double Fraction)
{
    auto channel = [Fraction](int from, int to) {
        // Truncation leans toward the start: 10 to 13 at 0.5 gives 11, 13 to 10 gives 12.
        return uint8_t(int64_t(from + std::trunc((to - from) * Fraction)) & 0xFF);
    };
    return RGB(channel(GetRValue(FromColor), GetRValue(ToColor)),
               channel(GetGValue(FromColor), GetGValue(ToColor)),
               channel(GetBValue(FromColor), GetBValue(ToColor)));
}
