/*
 * Releases the observer and unique-ID managers around each test, so a derived fixture calls the
 * base SetUp first and frees its items before the base TearDown.
 */
#pragma once

#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"

#include <gtest/gtest.h>

// Every test starts with fresh singletons.
class ItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKObserverManager::ReleaseInstance();
        TKUniqueIDManager::ReleaseInstance();
    }
    void TearDown() override
    {
        TKObserverManager::ReleaseInstance();
        TKUniqueIDManager::ReleaseInstance();
    }
    TKObserverManager* Manager() { return TKObserverManager::Instance(); }
};
