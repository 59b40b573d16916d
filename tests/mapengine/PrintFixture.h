#pragma once

// What the print tests share: the settings panel driven as a user would, and rectangles shown
// as text in failures.

#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSPSliderList.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/Types.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>

inline std::string Str(const TRect& R)
{
    return "(" + std::to_string(R.Left) + ", " + std::to_string(R.Top) + ", " +
           std::to_string(R.Right) + ", " + std::to_string(R.Bottom) + ")";
}

// A click on the button's tick box, as the settings panel hands it on.
inline void Click(TKCSPDICheckedBtn* Button)
{
    ASSERT_NE(Button, nullptr);
    QImage image(300, 30, QImage::Format_RGB32);
    TCanvas canvas(&image);
    const TRect item{0, 0, 300, 18};
    TRect tick;
    Button->GetCheckBoxRect(item, tick);
    const int32_t x = (tick.Left + tick.Right) / 2, y = (tick.Top + tick.Bottom) / 2;
    Button->MouseDown(nullptr, mbLeft, 0, canvas, item, x, y);
    Button->MouseUp(nullptr, mbLeft, 0, canvas, item, x, y);
}

// A slider dragged to Position and let go.
inline void Slide(TKCSPDISlider* Slider, int32_t Position)
{
    ASSERT_NE(Slider, nullptr);
    Slider->SetPosition(Position);
    if (Slider->OnClick)
        Slider->OnClick(Slider);
}
