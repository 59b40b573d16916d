#pragma once

// An item application for the tests: document managers that keep their state in memory and log
// what they are told, a data-root provider with four roots of different flags, a users root,
// and item classes whose trees the class registration walks (children, ancestors, bridges).

#include "AppControlTestClasses.h"
#include "appframework/control/KCAbsManager.h"
#include "appframework/control/KCExtAppControl.h"
#include "appframework/documents/KCFileDatabaseManager.h"
#include "appframework/documents/KCFileIOManager.h"
#include "itemframework/items/KC.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TKCUsers;

// Item classes of the documents.
class TAppEntry;
class TAppBase : public TKCItem { // an ancestor with registry flags
    KC_ITEM_CLASS(TAppBase)
    using TKCItem::TKCItem;
};
class TAppPlainBase : public TAppBase { // an ancestor without
    KC_ITEM_CLASS(TAppPlainBase)
    using TAppBase::TAppBase;
};
class TAppEntry : public TAppPlainBase {
    KC_ITEM_CLASS(TAppEntry)
    using TAppPlainBase::TAppPlainBase;
};
// A second container class of the folders.
class TAppLooseFolder : public TKC {
    KC_ITEM_CLASS(TAppLooseFolder)
    using TKC::TKC;
};
class TAppFolder : public TKC {
    KC_ITEM_CLASS(TAppFolder)
    using TKC::TKC;
};
// A tree of its own linked below an item of another tree; never referenced by code, so a walk
// that misses an item inside it stops at it.
class TAppBridgedRoot : public TKC {
    KC_ITEM_CLASS(TAppBridgedRoot)
    using TKC::TKC;
    TKCItem* GetBridgeOwner() const override { return BridgeOwner; }
    TKCItem* BridgeOwner = nullptr;
};
class TAppBridgeHolder : public TKCItem {
    KC_ITEM_CLASS(TAppBridgeHolder)
    TAppBridgeHolder(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    TKCItem* GetBridge(int32_t Index) const override
    {
        return Index == 0 ? Bridged.get() : nullptr;
    }
    std::unique_ptr<TAppBridgedRoot> Bridged;
};
class TAppRoot : public TKC {
    KC_ITEM_CLASS(TAppRoot)
    using TKC::TKC;
};
class TAppOtherRoot : public TKC {
    KC_ITEM_CLASS(TAppOtherRoot)
    using TKC::TKC;
};

// The document managers, logging when they are made and freed and what they are told.
class TLogDatabase : public TKCFileDatabaseManager {
public:
    TLogDatabase();
    ~TLogDatabase() override;
    void SetWorkingDir(const std::string& Dir) override;
};

class TLogFileIO : public TKCFileIOManager {
public:
    TLogFileIO();
    ~TLogFileIO() override;
    TKCFileIOManItem* Register(TKCItem* Container, bool UseItemFileName,
                               TKFileNameEvent OnGetFileName, TKFileNameEvent OnAdjustFileName,
                               bool Reserved, bool ExcludeFromSaveAll) override;
};

// Four roots: 0 register only (flags 1), 1 bind only (2), 2 both with the root's own file
// name and left out of saving all (1|2|4|16), 3 both but excluded by the control; and a users
// root.
class TTestProvider : public TKCAbsManager {
public:
    TTestProvider();
    ~TTestProvider() override;
    TKCItem* GetRoot(int32_t Index) override;
    int32_t GetRootCount() override { return 4; }
    TKRootFlags GetRootFlags(int32_t Index) override;
    std::string GetRootFileName(int32_t Index) override;
    TKCItem* GetViewConfigs() override { return Roots[0].get(); }
    TKCItem* GetConfigRoot3() override { return Roots[2].get(); }
    TKC* GetUsersRoot() override { return Users.get(); }
    void MainFormShown() override { TestLog().push_back("main window shown"); }

    std::unique_ptr<TKC> Roots[4];
    std::unique_ptr<TKC> Users;
};

// How the next test control is set up.
struct TControlSetup {
    TKAppFeatures Features = 0x1DFF;
    bool Provider = true;
    bool FileManagers = true;
    std::string CurrentFileName;
    bool ImageProvider = false;
    // With its trailing delimiter; an existing folder, so the data folder can be set to it.
    std::string ProgramFolder = "/";
    // Answers AskAfterFailedSave in place of the user when set.
    std::function<TKCAppControl::TSaveFailureChoice(const std::string& Message)> OnSaveFailure;
};
TControlSetup& ControlSetup();

class TTestItemControl : public TKCExtAppControl {
public:
    TKAppFeatures GetFeatures() override;
    TKCAbsManagerClass GetManagerClass() override;
    TKCFileDatabaseManagerClass GetFileDatabaseManagerClass() override;
    TKCFileIOManagerClass GetFileIOManagerClass() override;
    TKConfigManagerClass GetConfigManagerClass() override;
    TKImageProviderClass GetImageProviderClass() override;
    std::string GetProgramFolder() override { return ControlSetup().ProgramFolder; }
    std::string GetCurrentFileName() override { return ControlSetup().CurrentFileName; }
    bool IsRootExcluded(TKCItem* Root) override;
    TSaveFailureChoice AskAfterFailedSave(const std::string& Message) override
    {
        if (ControlSetup().OnSaveFailure)
            return ControlSetup().OnSaveFailure(Message);
        return TKCExtAppControl::AskAfterFailedSave(Message);
    }
};

TTestItemControl* MakeItemControl();
