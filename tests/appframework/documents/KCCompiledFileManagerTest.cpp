/*
 * Checks the base manager's empty answers and how its one shared instance gets its class. The
 * first access builds the instance and later ones return it until ReleaseInstance, so a test that
 * left it alive would pass its object on to the next.
 */
#include "appframework/documents/KCCompiledFileManager.h"

#include "platform/core/StringList.h"

#include <gtest/gtest.h>

namespace {
class TCountingManager : public TKCCompiledFileManager {
public:
    int32_t GetRefCount() const override { return 7; }
};
} // namespace

TEST(KCCompiledFileManager, BaseAnswersNothing)
{
    TKCCompiledFileManager* manager = TKCCompiledFileManager::Instance();
    manager->AddSearchDir("/data");
    manager->AddClient(nullptr);
    EXPECT_EQ(manager->GetRefCount(), 0);
    EXPECT_EQ(manager->GetRef(0), nullptr);
    EXPECT_EQ(manager->AddRef("Map.cme", true), nullptr);
    EXPECT_EQ(manager->FindRef("Map.cme"), nullptr);
    EXPECT_FALSE(manager->RemoveRef("Map.cme"));
    TStringList names;
    names.Add("stale");
    manager->ListRefNames(names);
    manager->GetSearchDirs(names);
    // Still 1: the base neither adds names nor clears the list.
    EXPECT_EQ(names.Count(), 1);
    manager->CloseAll();
    manager->UpdateLayers(nullptr, true, true);
    manager->Refresh(true);
    TKCCompiledFileManager::ReleaseInstance();
    // Asking with 0 does not build a new instance; the 1 below does.
    EXPECT_EQ(TKCCompiledFileManager::AccessInstance(0), nullptr);
}

TEST(KCCompiledFileManager, TheFirstCallerChoosesTheClass)
{
    TKCCompiledFileManager* built = KAccessInstance<TKCCompiledFileManager, TCountingManager>(1);
    EXPECT_EQ(TKCCompiledFileManager::Instance(), built);
    EXPECT_EQ(TKCCompiledFileManager::Instance()->GetRefCount(), 7);
    TKCCompiledFileManager::ReleaseInstance();
}
