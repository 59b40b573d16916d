/*
 * Builds a fresh tree of a root, a users container and a view set for each test and hands it to
 * the configuration manager as data root. The managers are singletons, so they are released both
 * before and after a test. Two free functions turn an item into its binary record and back.
 */
#include "UserTestTree.h"

#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/records/KCObjLinker.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"

namespace {
constexpr const TKCClassInfo* SetChildren[] = {&TKCEViews::ClassInfo};
} // namespace

// RegistryFlags has the value that TRightsViewSet::GetClassFilter returns, 4; change the two
// together.
KC_DEFINE_ITEM_CLASS(TRightsEntry, TKCItem,
                     {.ClassCode = 3101, .DisplayName = "Rights Entry", .RegistryFlags = 4});
KC_DEFINE_ITEM_CLASS(TLockedFolder, TKC,
                     {.ClassCode = 3102,
                      .DisplayName = "Locked Folder",
                      .Options = ioNoDelete | ioNoAdd | ioNoReorder | ioNoExpand | ioNoDrag |
                                 ioNoExport | ioNoImport});
KC_DEFINE_ITEM_CLASS(TRightsViewSet, TKCEViewSet,
                     {.ClassCode = 3103,
                      .DisplayName = "Rights Views",
                      .ChildClasses = SetChildren});

void UserTree::ReleaseSingletons()
{
    TKConfigManager::ReleaseInstance();
    TKObserverManager::ReleaseInstance();
    TKUniqueIDManager::ReleaseInstance();
    TKCClassManager::ReleaseInstance();
    TKCObjLinker::ReleaseInstance();
}

void UserTree::SetUp()
{
    ReleaseSingletons();
    Manager = TKCConfigManager::Instance();
    // The fixed codes of the tree below stay clear of the codes the users get.
    TKUniqueIDManager::Instance()->RaisePersistent(100);
    Root = NewItem<TKC>(nullptr, 1, "Root");
    // release() ends the smart pointer's hold as the item goes under Root; Users stays a plain
    // pointer that TearDown does not free by itself.
    Users = NewItem<TKCUsers>(Root.get(), 2, "Users").release();
    Root->InsertChild(Users, -1, true);
    ViewSet = NewItem<TRightsViewSet>(Root.get(), 3, "Views").release();
    Root->InsertChild(ViewSet, -1, true);
    Manager->SetDataRoot(Root.get());
}

void UserTree::TearDown()
{
    Root.reset();
    ReleaseSingletons();
}

TKCUser* UserTree::AddUser(const std::string& Name, int32_t Level)
{
    auto* U = static_cast<TKCUser*>(Users->AddChildByIndex(0));
    U->SetName(Name);
    U->SetSecurityLevel(Level);
    return U;
}

void UserTree::LogOn(const TKCUser* User)
{
    Manager->SetCurrent(User ? User->GetUniqueCode() : -1, 0);
}

TBytes WriteItemRecord(TKCItem& Item)
{
    uint16_t Count = 0;
    // The buffer is cut to the announced size, so bytes left over below show that GetRecordSize
    // promised more than WriteRecord wrote.
    TBytes Bytes(Item.GetRecordSize(false, true, true, 0, Count));
    TKWriteCursor C(Bytes.data(), Bytes.size());
    Item.WriteRecord(C, false, true, 0, true);
    EXPECT_EQ(C.Left(), 0u);
    return Bytes;
}

void ReadItemRecord(TKCItem& Item, const TBytes& Bytes)
{
    TKCObjLinker* Linker = TKCObjLinker::Instance();
    // References queued by an earlier read must not be resolved against this item.
    Linker->ClearQueues();
    TKReadCursor C(Bytes.data(), Bytes.size());
    bool Skipped = false;
    uint8_t Kind = 0;
    Item.ReadRecord(C, false, true, true, Skipped, Kind, Linker, true);
    EXPECT_FALSE(Skipped);
    // Links are resolved by code once the record is in and before AfterLoad, which so meets a
    // linked item.
    Linker->Resolve(
        &Item, [&Item](int32_t Code, bool Recursive) { return Item.FindByCode(Code, Recursive); });
    Item.AfterLoad(false);
}
