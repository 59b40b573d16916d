#pragma once

// Driving a property form's settings panel with real mouse events: the band of an item is
// found the way the panel finds it, and clicks land where a user would put them.

#include "appframework/settingspanel/KCSPDisplayItem.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSPSliderList.h"
#include "appframework/settingspanel/KCSettingsPanel.h"

#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

// The band of Item on Panel; an empty rectangle (and a failure) when it is not shown.
inline TRect BandOf(TKCSettingsPanel* Panel, TKCSPDisplayItem* Item)
{
    for (int32_t y = 0; y < Panel->height(); ++y)
        for (int32_t x = 0; x < Panel->width(); x += 3) {
            TRect r;
            if (Panel->ItemAtPos(x, y, r) == Item)
                return r;
        }
    ADD_FAILURE() << "no band for " << Item->GetItemText();
    return {};
}

// Whether Item has a band on the panel now.
inline bool Shown(TKCSettingsPanel* Panel, TKCSPDisplayItem* Item)
{
    for (int32_t y = 0; y < Panel->height(); ++y)
        for (int32_t x = 0; x < Panel->width(); x += 3) {
            TRect r;
            if (Panel->ItemAtPos(x, y, r) == Item)
                return true;
        }
    return false;
}

inline void ClickAt(TKCSettingsPanel* Panel, int32_t X, int32_t Y)
{
    QTest::mouseClick(Panel, Qt::LeftButton, Qt::NoModifier, QPoint(X, Y));
}

inline void ClickItem(TKCSettingsPanel* Panel, TKCSPDisplayItem* Item)
{
    const TRect r = BandOf(Panel, Item);
    ClickAt(Panel, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

inline void ClickTick(TKCSettingsPanel* Panel, TKCSPDICheckedBtn* Button)
{
    const TRect r = BandOf(Panel, Button);
    TRect tick;
    Button->GetCheckBoxRect(r, tick);
    ClickAt(Panel, (tick.Left + tick.Right) / 2, (tick.Top + tick.Bottom) / 2);
}

// Presses and releases the slider where the user would for Position.
inline void SlideTo(TKCSettingsPanel* Panel, TKCSPDISlider* Slider, int32_t Position)
{
    const TRect r = BandOf(Panel, Slider);
    for (int32_t x = r.Left; x < r.Right; ++x)
        if (Slider->PositionFromX(r, x) == Position) {
            ClickAt(Panel, x, (r.Top + r.Bottom) / 2);
            return;
        }
    ADD_FAILURE() << "no x for position " << Position;
}

inline void ShowForm(QDialog& Form)
{
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    QCoreApplication::processEvents();
}
