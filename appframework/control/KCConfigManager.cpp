/*
 * Answers what the current user may do with the data, from the security levels of users and views.
 * A lower level means more rights, and 0 or less is an administrator. Current holds the code of
 * the logged-on user, and -1, nobody logged on, allows whatever depends on the user alone. The
 * user and the view set are looked up below DataRoot at each question, so changes there take
 * effect at once. The checks on single items add the item's own option flags, which bind
 * administrators too.
 */
#include "appframework/control/KCConfigManager.h"

#include "appframework/control/KCUser.h"
#include "browserservices/KCEConfig.h"
#include "browserservices/KCEConfigs.h"
#include "browserservices/KCSecurityLevel.h"
#include "itemframework/items/KC.h"

namespace {

TKCConfigManager* Running()
{
    return dynamic_cast<TKCConfigManager*>(TKConfigManager::AccessInstance(0));
}

// Gives the default while no manager of this class is running, so levels can be clamped at such
// times too.
int32_t RunningMaxLevel()
{
    const TKCConfigManager* M = Running();
    return M ? M->GetMaxSecurityLevel() : DefaultMaxSecurityLevel;
}

// Looks at the direct children of Root only and takes the first view set.
TKCEViewSet* FindViewSet(TKC* Root)
{
    for (int32_t I = 0; I < Root->GetCount(); ++I)
        if (TKCItem* C = Root->GetItem(I); C->IsInstanceOf(&TKCEViewSet::ClassInfo))
            return static_cast<TKCEViewSet*>(C);
    return nullptr;
}

} // namespace

TKCConfigManager* TKCConfigManager::Instance()
{
    return dynamic_cast<TKCConfigManager*>(AccessInstance(1));
}

TKCConfigManager::TKCConfigManager()
{
    // The data browser's items clamp their levels to this manager's maximum.
    SetMaxSecurityLevelSource(&RunningMaxLevel);
}

TKCConfigManager::~TKCConfigManager()
{
    KForgetInstance<TKConfigManager>(this);
}

// Null covers nobody logged on, no data root and a code without a user. Callers that allow
// everything when nobody is logged on must therefore test Current for -1 first.
TKCUser* TKCConfigManager::GetCurrentUser() const
{
    if (!DataRoot || Current == -1)
        return nullptr;
    TKCUsers* Users = FindUsers(DataRoot);
    if (!Users)
        return nullptr;
    // Only the users themselves: the container's own code, should a user's equal it, must
    // not hide that user.
    for (int32_t I = 0; I < Users->GetCount(); ++I) {
        TKCItem* C = Users->GetItem(I);
        if (C->GetUniqueCode() == Current && C->IsInstanceOf(&TKCUser::ClassInfo))
            return static_cast<TKCUser*>(C);
    }
    return nullptr;
}

bool TKCConfigManager::IsAdministrator() const
{
    if (Current == -1)
        return true;
    const TKCUser* U = GetCurrentUser();
    return U && U->GetSecurityLevel() <= 0;
}

bool TKCConfigManager::IsNotRestricted() const
{
    // Fails closed like every other right: a logged-on code that matches no user is restricted.
    return IsAdministrator();
}

// A user passes when their level is not above the number the class's views hold for Permission:
// with 3, levels 2 and 3 pass and 4 is refused. Without views for the class any user found passes,
// while a logged-on code that matches no user is refused.
bool TKCConfigManager::CanDo(TKCItemClass ItemClass, TKViewPermission Permission) const
{
    if (Current == -1)
        return true;
    const TKCUser* U = GetCurrentUser();
    if (U && U->GetSecurityLevel() <= 0)
        return true;
    if (!DataRoot)
        return false;
    TKCEViews* Views = nullptr;
    if (TKCEViewSet* Set = FindViewSet(DataRoot)) {
        TAbsKCEConfigs* L = TAbsKCEConfigSet::FindConfigs(Set, ItemClass);
        if (L && L->IsInstanceOf(&TKCEViews::ClassInfo))
            Views = static_cast<TKCEViews*>(L);
    }
    if (!U)
        return false;
    if (Views && U->GetSecurityLevel() > Views->GetNumber(Permission))
        return false;
    return true;
}

bool TKCConfigManager::CanAddTo(TKCItem* Container) const
{
    if (!Container || !CanAdd(&Container->ClassType()) || Container->HasOption(ioNoAdd))
        return false;
    // Users are added by an administrator only (their container refuses the rest).
    return !Container->IsInstanceOf(&TKCUsers::ClassInfo) || IsAdministrator();
}

bool TKCConfigManager::CanBrowseItem(TKCItem* Item) const
{
    return Item && CanBrowse(&Item->ClassType()) && !Item->HasOption(ioNoExpand);
}

// Beyond the class right and the item's flag, users have rules of their own: nobody deletes the
// user they are logged on as, and a required logon must stay possible afterwards.
bool TKCConfigManager::CanDeleteItem(TKCItem* Item) const
{
    if (!Item || !CanDelete(&Item->ClassType()) || Item->HasOption(ioNoDelete))
        return false;
    if (!Item->IsInstanceOf(&TKCUser::ClassInfo))
        return true;
    auto* User = static_cast<TKCUser*>(Item);
    if (Current != -1 && GetCurrentUser() == User)
        return false;
    // Users are removed by an administrator only.
    if (!IsAdministrator())
        return false;
    TKC* Owner = User->GetOwner();
    if (Owner && Owner->IsInstanceOf(&TKCUsers::ClassInfo)) {
        auto* Users = static_cast<TKCUsers*>(Owner);
        // With logon required, one user and one administrator must remain. Given levels 0 and 2,
        // the user of level 2 can go, but the one of level 0 is the last administrator and stays.
        if (Users->GetLogonRequired()) {
            if (Users->CountOfClass(&TKCUser::ClassInfo) < 2)
                return false;
            if (User->GetSecurityLevel() <= 0 && Users->CountAdministrators() <= 1)
                return false;
        }
    }
    return true;
}

// Moving depends on the item's flag alone; no class right is asked.
bool TKCConfigManager::CanMoveItem(TKCItem* Item) const
{
    return Item && !Item->HasOption(ioNoDrag);
}

bool TKCConfigManager::CanSortItem(TKCItem* Container) const
{
    return Container && CanSort(&Container->ClassType()) && !Container->HasOption(ioNoReorder);
}

bool TKCConfigManager::CanExportItem(TKCItem* Item) const
{
    return Item && CanExport(&Item->ClassType()) && !Item->HasOption(ioNoExport);
}

bool TKCConfigManager::CanImportItem(TKCItem* Item) const
{
    return Item && CanImport(&Item->ClassType()) && !Item->HasOption(ioNoImport);
}

// A view is open to users whose level is not above its own: a user of level 3 may use views of
// level 3 or 5, but not 2.
bool TKCConfigManager::CanUseView(const TKCEConfig* View) const
{
    if (IsAdministrator())
        return true;
    const TKCUser* U = GetCurrentUser();
    if (!U || !View)
        return false;
    return View->GetSecurityLevel() >= U->GetSecurityLevel();
}

// The leading :: in the body picks the free function; without it the name would mean this method,
// which would call itself without end.
void TKCConfigManager::ClampSecurityLevel(int32_t& Level, int32_t Value)
{
    ::ClampSecurityLevel(Level, Value);
}

// The manager is fetched as its base class so that a logged-on user under another kind of manager
// is still noticed and refused. OwnAllowed lets users below administrator change their own record,
// but no one else's.
bool MayChangeSecuritySettings(const TKCItem* Target, bool OwnAllowed)
{
    TKConfigManager* Base = TKConfigManager::AccessInstance(0);
    if (!Base || Base->GetCurrent() == -1)
        return true;
    const TKCConfigManager* M = dynamic_cast<TKCConfigManager*>(Base);
    const TKCUser* User = M ? M->GetCurrentUser() : nullptr;
    if (!User)
        return false;
    return User->GetSecurityLevel() <= 0 || (OwnAllowed && Target == User);
}
