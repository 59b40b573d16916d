#pragma once

// The data-root provider of an item application: the singleton that owns the application's
// top-level items (its data roots) and says, root by root, whether the application control
// registers its classes and binds it to a data file. The base holds nothing; subclasses make
// their roots in their constructors.

#include "itemframework/items/KSingleton.h"

#include <cstdint>
#include <string>

class TKC;
class TKCItem;

// Per data root.
using TKRootFlags = uint8_t;
// Register the root's item classes (with afRegisterClasses).
constexpr TKRootFlags rfRegisterClasses = 1;
// Bind the root to its file as a document (with afBindDocuments).
constexpr TKRootFlags rfBindDocument = 2;
// The document's file name comes from the root itself.
constexpr TKRootFlags rfItemFileName = 4;
// Left out of saving all and of the modified test unless these ask for it.
constexpr TKRootFlags rfExcludeFromSaveAll = 16;

class TKCAbsManager {
public:
    K_SINGLETON_GATE(TKCAbsManager)

    TKCAbsManager() = default;
    virtual ~TKCAbsManager();
    TKCAbsManager(const TKCAbsManager&) = delete;
    TKCAbsManager& operator=(const TKCAbsManager&) = delete;

    virtual TKCItem* GetRoot(int32_t Index) { return nullptr; }
    virtual int32_t GetRootCount() { return 0; }
    virtual TKRootFlags GetRootFlags(int32_t Index) { return 0; }
    // Relative to the data folder.
    virtual std::string GetRootFileName(int32_t Index) { return ""; }
    // The data-view configuration set, and three more configuration items of the application.
    virtual TKCItem* GetViewConfigs() { return nullptr; }
    virtual TKCItem* GetConfigRoot2() { return nullptr; }
    virtual TKCItem* GetConfigRoot3() { return nullptr; }
    virtual TKCItem* GetConfigRoot4() { return nullptr; }
    // The container in which the users and the data-view set are looked up.
    virtual TKC* GetUsersRoot() { return nullptr; }
    // Called when an item-framework main window is first shown.
    virtual void MainFormShown() {}
};

// A class hook's answer: the access function of the provider class to build.
using TKCAbsManagerClass = TKCAbsManager* (*)(int32_t Request);
