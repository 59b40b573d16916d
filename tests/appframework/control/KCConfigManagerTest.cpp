#include "appframework/control/KCConfigManager.h"

#include "tests/support/MessageCatcher.h"
#include "UserTestTree.h"
#include "browserservices/KCEConfig.h"
#include "browserservices/KCSecurityLevel.h"

#include <gtest/gtest.h>

namespace {

class UserRights : public UserTree {
protected:
    void SetUp() override
    {
        UserTree::SetUp();
        Admin = AddUser("Admin", 0);
        Clerk = AddUser("Clerk", 1);
        Guest = AddUser("Guest", 2);
        Viewer = AddUser("Viewer", 4);
        Views = static_cast<TKCEViews*>(ViewSet->AddChildByIndex(0));
        Views->SetTargetClass(&TRightsEntry::ClassInfo);
        for (auto [P, Level] : {std::pair{vpAdd, 1},
                                {vpBrowse, 2},
                                {vpDelete, 0},
                                {vpSort, 4},
                                {vpImport, 3},
                                {vpExport, 2}})
            Views->SetLevel(P, Level);
        Entry = NewItem<TRightsEntry>(nullptr, 50, "Entry");
    }
    void TearDown() override
    {
        Entry.reset();
        UserTree::TearDown();
    }

    // Add, browse, delete, sort, import, export of the entry class.
    std::vector<bool> ClassRights() const
    {
        const TKCItemClass C = &TRightsEntry::ClassInfo;
        return {Manager->CanAdd(C),  Manager->CanBrowse(C), Manager->CanDelete(C),
                Manager->CanSort(C), Manager->CanImport(C), Manager->CanExport(C)};
    }

    TKCUser* Admin = nullptr;
    TKCUser* Clerk = nullptr;
    TKCUser* Guest = nullptr;
    TKCUser* Viewer = nullptr;
    TKCEViews* Views = nullptr;
    std::unique_ptr<TRightsEntry> Entry;
};

TEST_F(UserRights, ClassRightsFollowTheUsersLevel)
{
    // The limits are add 1, browse 2, delete 0, sort 4, import 3, export 2.
    struct {
        const char* Who;
        TKCUser* const* User;
        std::vector<bool> Expected;
    } const Rows[] = {
        {"administrator", &Admin, {true, true, true, true, true, true}},
        {"level 1", &Clerk, {true, true, false, true, true, true}},
        {"level 2", &Guest, {false, true, false, true, true, true}},
        {"level 4", &Viewer, {false, false, false, true, false, false}},
    };
    for (const auto& R : Rows) {
        LogOn(*R.User);
        EXPECT_EQ(ClassRights(), R.Expected) << R.Who;
    }

    // Nobody logged on may do everything; a code that matches no user nothing.
    LogOn(nullptr);
    EXPECT_EQ(ClassRights(), std::vector<bool>(6, true));
    Manager->SetCurrent(987654, 0);
    EXPECT_EQ(ClassRights(), std::vector<bool>(6, false));
}

TEST_F(UserRights, ClassesWithoutViewsAreOpenToKnownUsersOnly)
{
    const TKCItemClass Other = &TLockedFolder::ClassInfo;
    LogOn(Viewer);
    EXPECT_TRUE(Manager->CanDelete(Other));
    Manager->SetCurrent(987654, 0);
    EXPECT_FALSE(Manager->CanDelete(Other));

    // Only the first view set counts, even without an entry for the class.
    auto Second = NewItem<TRightsViewSet>(Root.get(), 4, "Second");
    auto* Strict = static_cast<TKCEViews*>(Second->AddChildByIndex(0));
    Strict->SetTargetClass(Other);
    Strict->SetLevel(vpDelete, 0);
    Root->InsertChild(Second.release(), -1, true);
    LogOn(Viewer);
    EXPECT_TRUE(Manager->CanDelete(Other));

    // Without a data root only the administrator (or nobody) may act.
    Manager->SetDataRoot(nullptr);
    EXPECT_FALSE(Manager->CanDelete(&TRightsEntry::ClassInfo));
    EXPECT_EQ(Manager->GetCurrentUser(), nullptr);
}

TEST_F(UserRights, AdministratorAndRestriction)
{
    struct {
        const char* Who;
        int32_t Code;
        bool Administrator, NotRestricted;
    } const Rows[] = {
        {"nobody", -1, true, true},
        {"administrator", Admin->GetUniqueCode(), true, true},
        {"level 1", Clerk->GetUniqueCode(), false, false},
        // Like every other right, it fails closed for a code that matches no user.
        {"unknown code", 987654, false, false},
        // The users container's own code is no user's.
        {"container code", Users->GetUniqueCode(), false, false},
    };
    for (const auto& R : Rows) {
        Manager->SetCurrent(R.Code, 0);
        EXPECT_EQ(Manager->IsAdministrator(), R.Administrator) << R.Who;
        EXPECT_EQ(Manager->IsNotRestricted(), R.NotRestricted) << R.Who;
    }
}

TEST_F(UserRights, AUserWithTheContainersCodeIsStillFound)
{
    Guest->SetNumber(TKCItem::piUniqueCode, Users->GetUniqueCode());
    LogOn(Guest);
    EXPECT_EQ(Manager->GetCurrentUser(), Guest);
    EXPECT_FALSE(Manager->CanAdd(&TRightsEntry::ClassInfo));
    EXPECT_TRUE(Manager->CanBrowse(&TRightsEntry::ClassInfo));
}

TEST_F(UserRights, ViewsAreUsedUpToTheirLevel)
{
    auto* Entries = static_cast<TKCEViews*>(ViewSet->AddChildByIndex(0));
    Entries->SetTargetClass(&TLockedFolder::ClassInfo);
    std::vector<TKCEView*> ByLevel;
    for (int32_t L = 0; L <= 4; ++L) {
        auto* V = static_cast<TKCEView*>(Entries->AddChildByIndex(0));
        V->SetSecurityLevel(L);
        ByLevel.push_back(V);
    }
    // One row per user: which of the views of levels 0 to 4 it may use.
    struct {
        TKCUser* const* User;
        std::vector<bool> Usable;
    } const Rows[] = {
        {&Admin, {true, true, true, true, true}},
        {&Clerk, {false, true, true, true, true}},
        {&Guest, {false, false, true, true, true}},
        {&Viewer, {false, false, false, false, true}},
    };
    for (const auto& R : Rows) {
        LogOn(*R.User);
        std::vector<bool> Got;
        for (TKCEView* V : ByLevel)
            Got.push_back(Manager->CanUseView(V));
        EXPECT_EQ(Got, R.Usable) << (*R.User)->GetName();
    }
    LogOn(nullptr);
    EXPECT_TRUE(Manager->CanUseView(ByLevel[0]));
    Manager->SetCurrent(987654, 0);
    EXPECT_FALSE(Manager->CanUseView(ByLevel[4]));
}

TEST_F(UserRights, ItemOptionsForbidWhateverTheRights)
{
    auto Locked = NewItem<TLockedFolder>(nullptr, 60, "Locked");
    for (const TKCUser* U : {static_cast<TKCUser*>(nullptr), Admin}) {
        LogOn(U);
        EXPECT_FALSE(Manager->CanAddTo(Locked.get()));
        EXPECT_FALSE(Manager->CanBrowseItem(Locked.get()));
        EXPECT_FALSE(Manager->CanDeleteItem(Locked.get()));
        EXPECT_FALSE(Manager->CanMoveItem(Locked.get()));
        EXPECT_FALSE(Manager->CanSortItem(Locked.get()));
        EXPECT_FALSE(Manager->CanExportItem(Locked.get()));
        EXPECT_FALSE(Manager->CanImportItem(Locked.get()));
    }
    // An item without such options gets what its class grants; moving needs no right.
    LogOn(Guest);
    EXPECT_TRUE(Manager->CanBrowseItem(Users));
    EXPECT_FALSE(Manager->CanDeleteItem(Entry.get()));
    EXPECT_TRUE(Manager->CanExportItem(Entry.get()));
    EXPECT_TRUE(Manager->CanMoveItem(Entry.get()));
    Manager->SetCurrent(987654, 0);
    EXPECT_TRUE(Manager->CanMoveItem(Entry.get()));
    EXPECT_FALSE(Manager->CanExportItem(Entry.get()));
}

TEST_F(UserRights, UsersThatCannotBeDeleted)
{
    // Nobody logged on, no logon required: any user may go.
    EXPECT_TRUE(Manager->CanDeleteItem(Admin));
    EXPECT_TRUE(Manager->CanDeleteItem(Clerk));
    // The logged-on administrator cannot delete itself.
    LogOn(Admin);
    EXPECT_FALSE(Manager->CanDeleteItem(Admin));
    EXPECT_TRUE(Manager->CanDeleteItem(Clerk));
    LogOn(nullptr);

    // With a logon required the last administrator stays; a second one frees the first.
    Users->SetLogonRequired(true);
    ASSERT_TRUE(Users->GetLogonRequired());
    EXPECT_FALSE(Manager->CanDeleteItem(Admin));
    EXPECT_TRUE(Manager->CanDeleteItem(Clerk));
    TKCUser* Second = AddUser("Second", 0);
    EXPECT_TRUE(Manager->CanDeleteItem(Admin));
    EXPECT_TRUE(Manager->CanDeleteItem(Second));

    // A container of fewer than two users keeps its user.
    delete Clerk;
    delete Guest;
    delete Viewer;
    delete Second;
    ASSERT_EQ(Users->GetCount(), 1);
    EXPECT_FALSE(Manager->CanDeleteItem(Admin));
}

TEST_F(UserRights, LevelsClampToTheManagersMaximum)
{
    struct {
        int32_t Value, Clamped;
    } const Cases[] = {{7, 4}, {-3, 0}, {2, 2}, {4, 4}, {0, 0}};
    for (const auto& C : Cases) {
        int32_t Level = -99;
        TKCConfigManager::ClampSecurityLevel(Level, C.Value);
        EXPECT_EQ(Level, C.Clamped) << C.Value;
    }

    // A manager of a stricter application lowers the maximum of every level.
    class TStrictManager : public TKCConfigManager {
    public:
        int32_t GetMaxSecurityLevel() const override { return 2; }
    };
    TKConfigManager::ReleaseInstance();
    KAccessInstance<TKConfigManager, TStrictManager>(1);
    int32_t Level = 0;
    TKCConfigManager::ClampSecurityLevel(Level, 3);
    EXPECT_EQ(Level, 2);
    Views->SetLevel(vpSort, 4);
    EXPECT_EQ(Views->GetLevel(vpSort), 2);
    TKConfigManager::ReleaseInstance();
    EXPECT_EQ(GetMaxSecurityLevel(), 4);
}

} // namespace
