#pragma once

// The eleven display-item kinds a root or a group holds, by item kind index.

#include "appframework/settingspanel/KCSPGroups.h"
#include "appframework/settingspanel/KCSPItemKinds.h"
#include "appframework/settingspanel/KCSPSliderList.h"

inline constexpr const TKCClassInfo* SPItemClasses[] = {
    &TKCSPDisplayItem::ClassInfo,
    &TKCSPDisplayItemGroup::ClassInfo,
    &TKCSPDisplayItemSplitter::ClassInfo,
    &TKCSPDIHeading::ClassInfo,
    &TKCSPDIBtn::ClassInfo,
    &TKCSPDIColorBtn::ClassInfo,
    &TKCSPDICheckedBtn::ClassInfo,
    &TKCSPDISlider::ClassInfo,
    &TKCSPDIListbox::ClassInfo,
    &TKCSPDIMemo::ClassInfo,
    &TKCSPDIIconBtn::ClassInfo,
};
