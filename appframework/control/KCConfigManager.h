#pragma once

// User rights of item applications. The configuration manager's current index is the unique
// code of the logged-on user (-1: nobody). While nobody is logged on everything is allowed;
// a logged-on user is allowed what the data views of the item's class grant to the user's
// security level. Rights fail closed: a logged-on code that matches no user has no rights
// beyond what needs no right at all.

#include "appframework/control/KManagerClasses.h"
#include "itemframework/items/KCTypes.h"

#include <cstdint>

class TKC;
class TKCItem;
class TKCUser;
class TKCEConfig;

// The number of the data-views property that holds the highest level allowed to do something
// with the items of a class.
using TKViewPermission = int32_t;
constexpr TKViewPermission vpAdd = 5;
constexpr TKViewPermission vpBrowse = 6;
constexpr TKViewPermission vpDelete = 7;
constexpr TKViewPermission vpSort = 8;
constexpr TKViewPermission vpView = 9;
constexpr TKViewPermission vpImport = 10;
constexpr TKViewPermission vpExport = 11;

class TKCConfigManager : public TKConfigManager {
public:
    // The configuration manager is one singleton whatever its class; asking here builds this
    // class when none exists yet.
    static TKConfigManager* AccessInstance(int32_t Request)
    {
        return KAccessInstance<TKConfigManager, TKCConfigManager>(Request);
    }
    // The running manager when it is one of this class (built when none runs); null when the
    // application runs a configuration manager of another class.
    static TKCConfigManager* Instance();

    TKCConfigManager();
    ~TKCConfigManager() override;

    virtual int32_t GetMaxSecurityLevel() const { return 4; }

    // The container in which the users and the data-view set are looked up.
    void SetDataRoot(TKC* Root) { DataRoot = Root; }
    TKC* GetDataRoot() const { return DataRoot; }

    bool IsLoggedOn() const { return Current != -1; }
    // Null when nobody is logged on, without a data root or users, or for an unknown code.
    TKCUser* GetCurrentUser() const;
    // Nobody logged on, or a found user of level 0.
    bool IsAdministrator() const;
    // As IsAdministrator: it fails closed, so a logged-on code that matches no user is
    // restricted.
    bool IsNotRestricted() const;

    bool CanDo(TKCItemClass ItemClass, TKViewPermission Permission) const;
    bool CanAdd(TKCItemClass ItemClass) const { return CanDo(ItemClass, vpAdd); }
    bool CanBrowse(TKCItemClass ItemClass) const { return CanDo(ItemClass, vpBrowse); }
    bool CanDelete(TKCItemClass ItemClass) const { return CanDo(ItemClass, vpDelete); }
    bool CanSort(TKCItemClass ItemClass) const { return CanDo(ItemClass, vpSort); }
    bool CanImport(TKCItemClass ItemClass) const { return CanDo(ItemClass, vpImport); }
    bool CanExport(TKCItemClass ItemClass) const { return CanDo(ItemClass, vpExport); }

    // The same for one item, which must also lack the option that forbids the action. Users
    // are added and removed by an administrator only while somebody is logged on.
    bool CanAddTo(TKCItem* Container) const;
    bool CanBrowseItem(TKCItem* Item) const;
    // A user also cannot delete itself while logged on, nor the last administrator, nor a
    // user of a container with fewer than two users, while a logon is required.
    bool CanDeleteItem(TKCItem* Item) const;
    // Moving needs no right, only the item's consent.
    bool CanMoveItem(TKCItem* Item) const;
    bool CanSortItem(TKCItem* Container) const;
    bool CanExportItem(TKCItem* Item) const;
    bool CanImportItem(TKCItem* Item) const;
    // Whether the logged-on user may use a data view: its own level must be at least the
    // user's.
    bool CanUseView(const TKCEConfig* View) const;

    // Level := Value limited to 0 .. the running manager's maximum level.
    static void ClampSecurityLevel(int32_t& Level, int32_t Value);

private:
    TKC* DataRoot = nullptr;
};

// Whether the running configuration manager lets the logged-on user change security settings
// (levels, passwords, logon switches) of Target: nobody logged on, an administrator, or (with
// OwnAllowed) Target being the logged-on user. Null Target means a setting of no single user.
bool MayChangeSecuritySettings(const TKCItem* Target, bool OwnAllowed);
