#pragma once

// An item application for the tests: document managers that keep their state in memory and log
// what they are told, a data-root provider with four roots of different flags, a users root,
// and item classes whose trees the class registration walks (children, ancestors, bridges).

#include "AppControlTestClasses.h"
#include "appframework/KCAbsManager.h"
#include "appframework/KCDocumentManagers.h"
#include "appframework/KCExtAppControl.h"
#include "itemframework/KC.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TKCUsers;

// Item classes of the documents.
class TDocEntry;
class TDocBase : public TKCItem { // an ancestor with registry flags
    KC_ITEM_CLASS(TDocBase)
    using TKCItem::TKCItem;
};
class TDocPlainBase : public TDocBase { // an ancestor without
    KC_ITEM_CLASS(TDocPlainBase)
    using TDocBase::TDocBase;
};
class TDocEntry : public TDocPlainBase {
    KC_ITEM_CLASS(TDocEntry)
    using TDocPlainBase::TDocPlainBase;
};
// A second container class of the folders.
class TDocLooseFolder : public TKC {
    KC_ITEM_CLASS(TDocLooseFolder)
    using TKC::TKC;
};
class TDocFolder : public TKC {
    KC_ITEM_CLASS(TDocFolder)
    using TKC::TKC;
};
// A tree of its own linked below an item of another tree; never referenced by code, so a walk
// that misses an item inside it stops at it.
class TBridgedRoot : public TKC {
    KC_ITEM_CLASS(TBridgedRoot)
    using TKC::TKC;
    TKCItem* GetBridgeOwner() const override { return BridgeOwner; }
    TKCItem* BridgeOwner = nullptr;
};
class TBridgeHolder : public TKCItem {
    KC_ITEM_CLASS(TBridgeHolder)
    TBridgeHolder(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    TKCItem* GetBridge(int32_t Index) const override
    {
        return Index == 0 ? Bridged.get() : nullptr;
    }
    std::unique_ptr<TBridgedRoot> Bridged;
};
class TDocRoot : public TKC {
    KC_ITEM_CLASS(TDocRoot)
    using TKC::TKC;
};
class TOtherRoot : public TKC {
    KC_ITEM_CLASS(TOtherRoot)
    using TKC::TKC;
};

// In-memory document managers.
class TFakeDatabase : public IKCFileDatabaseManager {
public:
    K_SINGLETON_GATE(TFakeDatabase)
    TFakeDatabase();
    ~TFakeDatabase() override;
    std::string GetWorkingDir() override { return WorkingDir; }
    void SetWorkingDir(const std::string& Dir) override;
    void SetCounterFileName(const std::string& FileName) override;
    int32_t RegisterFile(TKCItem* Container, const std::string& FileName) override;
    void GetDocumentFileName(TKCItem* Container, std::string& FileName) override;

    std::string WorkingDir;
    std::map<TKCItem*, std::string> Files;
};

class TFakeFileIO : public IKCFileIOManager {
public:
    K_SINGLETON_GATE(TFakeFileIO)
    TFakeFileIO();
    ~TFakeFileIO() override;
    void SetFileTag(int32_t Tag) override;
    void SetFileVersion(int32_t Version) override;
    void Register(TKCItem* Container, bool UseItemFileName, const TKFileNameEvent& OnGetFileName,
                  const TKFileNameEvent& OnAdjustFileName, bool Reserved,
                  bool ExcludeFromSaveAll) override;
    void LoadAll() override { TestLog().push_back("load all"); }
    void SaveAll(bool Force, bool Reserved, bool IncludeExcluded) override;
    bool AnyModified(bool IncludeExcluded) override { return Modified; }
    void Clear(bool SaveFirst) override;

    struct TBinding {
        TKCItem* Container;
        bool UseItemFileName, ExcludeFromSaveAll;
        TKFileNameEvent OnGetFileName;
    };
    std::vector<TBinding> Bindings;
    bool Modified = false;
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

    std::unique_ptr<TKC> Roots[4];
    std::unique_ptr<TKC> Users;
};

// How the next test control is set up.
struct TControlSetup {
    TKAppFeatures Features = 0x1DFF;
    bool Provider = true;
    bool FileManagers = true;
    std::string CurrentFileName;
};
TControlSetup& ControlSetup();

class TTestItemControl : public TKCExtAppControl {
public:
    TKAppFeatures GetFeatures() override;
    TKCAbsManagerClass GetManagerClass() override;
    TKCFileDatabaseManagerClass GetFileDatabaseManagerClass() override;
    TKCFileIOManagerClass GetFileIOManagerClass() override;
    TKConfigManagerClass GetConfigManagerClass() override;
    std::string GetProgramFolder() override { return "/opt/test/"; }
    std::string GetCurrentFileName() override { return ControlSetup().CurrentFileName; }
    bool IsRootExcluded(TKCItem* Root) override;
};

TTestItemControl* MakeItemControl();
