#pragma once

// The user-information root stored in "Padrel.fad": always exactly two children, the fishing
// and hunting diary ("Diary") and the icons ("Icon Points"). Reading the file fills these two
// instead of adding new ones.
//
//     auto info = NewItem<TPDUserInfo>(nullptr, code, "User Info");
//     TPDIconPoints* icons = info->GetIconPoints();
//     TPDDiary* diary = info->GetDiary();

#include "itemframework/items/KCPersistentChildren.h"

class TPDDiary;
class TPDIconPoints;

class TPDUserInfo : public TKCPersistentChildren {
    KC_ITEM_CLASS(TPDUserInfo)
public:
    using TKCPersistentChildren::TKCPersistentChildren;

    // Neither deleted, dragged nor copied.
    TKCItemOptions GetOptions() const override;
    // The first direct child of that class (or a class derived from it); nil when none.
    TPDDiary* GetDiary() const;
    TPDIconPoints* GetIconPoints() const;
};
