/*
 * Releases six shared managers before and after each test, so that no state passes from one to the
 * next, and searches the event log for texts.
 */
#pragma once

#include "appframework/documents/KCFileDatabaseManager.h"
#include "appframework/documents/KCFileIOManager.h"
#include "appframework/control/KManagerClasses.h"
#include "itemframework/records/KCObjLinker.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

// Fresh managers for every test, and a temporary folder.
class DocTest : public ::testing::Test {
protected:
    static void ReleaseAll()
    {
        TKCFileIOManager::ReleaseInstance();
        TKCFileDatabaseManager::ReleaseInstance();
        TKCObjLinker::ReleaseInstance();
        TKEventlogManager::ReleaseInstance();
        TKObserverManager::ReleaseInstance();
        TKUniqueIDManager::ReleaseInstance();
    }
    // Released here as well, in case code outside this fixture left managers behind.
    void SetUp() override { ReleaseAll(); }
    void TearDown() override { ReleaseAll(); }

    // Whether some event-log line holds every one of the texts.
    static bool LogHas(std::initializer_list<std::string> Texts)
    {
        // The texts may stand in any order but must share one line. An empty list matches the
        // first line there is.
        const TStringList& Events = TKEventlogManager::Instance()->GetEvents();
        for (int i = 0; i < Events.Count(); ++i) {
            bool All = true;
            for (const std::string& T : Texts)
                All = All && Events[i].find(T) != std::string::npos;
            if (All)
                return true;
        }
        return false;
    }

    // Destroyed with the fixture object, after TearDown has released the managers.
    TempDir Dir;
};
