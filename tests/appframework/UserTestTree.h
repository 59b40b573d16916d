#pragma once

// A data root as an item application keeps it for its rights checks: a users container and a
// data-view set side by side, with a configuration manager that looks there.

#include "appframework/control/KCConfigManager.h"
#include "appframework/control/KCUser.h"
#include "browserservices/KCEConfigs.h"
#include "itemframework/items/KC.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The class whose rights the tests set through its data views.
class TRightsEntry : public TKCItem {
    KC_ITEM_CLASS(TRightsEntry)
    using TKCItem::TKCItem;
};
// A container class whose items forbid every action by their options.
class TLockedFolder : public TKC {
    KC_ITEM_CLASS(TLockedFolder)
    using TKC::TKC;
};
class TRightsViewSet : public TKCEViewSet {
    KC_ITEM_CLASS(TRightsViewSet)
    using TKCEViewSet::TKCEViewSet;
    int32_t GetClassFilter() const override { return 4; }
};

class UserTree : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static void ReleaseSingletons();

    TKCUser* AddUser(const std::string& Name, int32_t Level);
    // Nobody for null.
    void LogOn(const TKCUser* User);

    TKCConfigManager* Manager = nullptr;
    std::unique_ptr<TKC> Root;
    TKCUsers* Users = nullptr;
    TRightsViewSet* ViewSet = nullptr;
};

using TBytes = std::vector<uint8_t>;
TBytes WriteItemRecord(TKCItem& Item);
// As a data file is read: codes kept, then AfterLoad.
void ReadItemRecord(TKCItem& Item, const TBytes& Bytes);
