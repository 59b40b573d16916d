/*
 * Defines the user-information root with the diary and the icon points as its child classes, and
 * finds each again by class, not by position or name.
 */
#include "product/data/PDUserInfo.h"

#include "product/data/PDDiary.h"
#include "product/data/PDIconPoint.h"

namespace {

constexpr const TKCClassInfo* UserInfoChildren[] = {&TPDDiary::ClassInfo,
                                                    &TPDIconPoints::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TPDUserInfo, TKCPersistentChildren,
                     {.ClassCode = 22001,
                      .DisplayName = "User Info",
                      .ChildClasses = UserInfoChildren});

TKCItemOptions TPDUserInfo::GetOptions() const
{
    return TKCPersistentChildren::GetOptions() | ioNoDelete | ioNoDrag | ioNoCopy;
}

TPDDiary* TPDUserInfo::GetDiary() const
{
    // The cast passes a null search result through as null, so callers must check before using the
    // diary.
    return dynamic_cast<TPDDiary*>(FindChildOfClass(&TPDDiary::ClassInfo, false, false));
}

TPDIconPoints* TPDUserInfo::GetIconPoints() const
{
    return dynamic_cast<TPDIconPoints*>(
        FindChildOfClass(&TPDIconPoints::ClassInfo, false, false));
}
