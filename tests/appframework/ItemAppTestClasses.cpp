#include "ItemAppTestClasses.h"

#include "appframework/KCConfigManager.h"
#include "appframework/KCUser.h"

namespace {

constexpr const TKCClassInfo* FolderChildren[] = {&TDocEntry::ClassInfo, &TDocFolder::ClassInfo,
                                                  &TBridgeHolder::ClassInfo,
                                                  &TDocLooseFolder::ClassInfo};
constexpr const TKCClassInfo* BridgedChildren[] = {&TDocEntry::ClassInfo};
constexpr const TKCClassInfo* HolderBridges[] = {&TBridgedRoot::ClassInfo};
constexpr const TKCClassInfo* RootChildren[] = {&TDocFolder::ClassInfo};

class TLogConfigManager : public TLogged<TKCConfigManager> {
public:
    TLogConfigManager() : TLogged("configuration manager") {}
};

} // namespace

KC_DEFINE_ITEM_CLASS(TDocBase, TKCItem,
                     {.ClassCode = 3301, .DisplayName = "Base", .RegistryFlags = 2});
KC_DEFINE_ITEM_CLASS(TDocPlainBase, TDocBase,
                     {.ClassCode = 3302, .DisplayName = "Plain Base", .RegistryFlags = 0});
KC_DEFINE_ITEM_CLASS(TDocEntry, TDocPlainBase, {.ClassCode = 3303, .DisplayName = "Entry"});
KC_DEFINE_ITEM_CLASS(TDocLooseFolder, TKC,
                     {.ClassCode = 3304,
                      .DisplayName = "Loose Folder",
                      .ChildClasses = BridgedChildren});
KC_DEFINE_ITEM_CLASS(TDocFolder, TKC,
                     {.ClassCode = 3305, .DisplayName = "Folder", .ChildClasses = FolderChildren});
KC_DEFINE_ITEM_CLASS(TBridgedRoot, TKC,
                     {.ClassCode = 3306,
                      .DisplayName = "Bridged",
                      .Referenceable = false,
                      .ChildClasses = BridgedChildren});
KC_DEFINE_ITEM_CLASS(TBridgeHolder, TKCItem,
                     {.ClassCode = 3307, .DisplayName = "Holder", .BridgeClasses = HolderBridges});
KC_DEFINE_ITEM_CLASS(TDocRoot, TKC,
                     {.ClassCode = 3308,
                      .DisplayName = "Document",
                      .RegistryFlags = 4,
                      .ChildClasses = RootChildren});
KC_DEFINE_ITEM_CLASS(TOtherRoot, TKC, {.ClassCode = 3309, .DisplayName = "Other Document"});

TBridgeHolder::TBridgeHolder(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCItem(Owner, UniqueCode, Name), Bridged(NewItem<TBridgedRoot>(nullptr, 900, "Bridged"))
{
    Bridged->BridgeOwner = this;
}

// TFakeDatabase

TFakeDatabase::TFakeDatabase()
{
    TestLog().push_back("make file database manager");
}

TFakeDatabase::~TFakeDatabase()
{
    KForgetInstance(this);
    TestLog().push_back("free file database manager");
}

void TFakeDatabase::SetWorkingDir(const std::string& Dir)
{
    TestLog().push_back("working dir " + Dir);
    WorkingDir = Dir;
}

void TFakeDatabase::SetCounterFileName(const std::string& FileName)
{
    TestLog().push_back("counter file " + FileName);
}

int32_t TFakeDatabase::RegisterFile(TKCItem* Container, const std::string& FileName)
{
    TestLog().push_back("file of " + Container->GetName() + ": " + FileName);
    Files[Container] = FileName;
    return int32_t(Files.size()) - 1;
}

void TFakeDatabase::GetDocumentFileName(TKCItem* Container, std::string& FileName)
{
    auto It = Files.find(Container);
    FileName = It == Files.end() ? std::string() : WorkingDir + It->second;
}

// TFakeFileIO

TFakeFileIO::TFakeFileIO()
{
    TestLog().push_back("make file I/O manager");
}

TFakeFileIO::~TFakeFileIO()
{
    KForgetInstance(this);
    TestLog().push_back("free file I/O manager");
}

void TFakeFileIO::SetFileTag(int32_t Tag)
{
    TestLog().push_back("file tag " + std::to_string(Tag));
}

void TFakeFileIO::SetFileVersion(int32_t Version)
{
    TestLog().push_back("file version " + std::to_string(Version));
}

void TFakeFileIO::Register(TKCItem* Container, bool UseItemFileName,
                           const TKFileNameEvent& OnGetFileName, const TKFileNameEvent&, bool,
                           bool ExcludeFromSaveAll)
{
    TestLog().push_back("bind " + Container->GetName() + (UseItemFileName ? " own name" : "") +
                        (ExcludeFromSaveAll ? " excluded" : ""));
    Bindings.push_back({Container, UseItemFileName, ExcludeFromSaveAll, OnGetFileName});
}

void TFakeFileIO::SaveAll(bool Force, bool, bool IncludeExcluded)
{
    TestLog().push_back(std::string("save all") + (Force ? " forced" : ""));
    Modified = false;
}

void TFakeFileIO::Clear(bool SaveFirst)
{
    TestLog().push_back(std::string("clear bindings") + (SaveFirst ? " saving" : ""));
    Bindings.clear();
}

// TTestProvider

TTestProvider::TTestProvider()
{
    TestLog().push_back("make data roots");
    for (int I = 0; I < 4; ++I) {
        const std::string Name = "Root" + std::to_string(I);
        if (I == 1)
            Roots[I] = NewItem<TOtherRoot>(nullptr, 10 + I, Name);
        else
            Roots[I] = NewItem<TDocRoot>(nullptr, 10 + I, Name);
    }
    Users = NewItem<TKC>(nullptr, 20, "User data");
    Users->InsertChild(NewItem<TKCUsers>(Users.get(), 21, "Users").release(), -1, true);
}

TTestProvider::~TTestProvider()
{
    TestLog().push_back("free data roots");
}

TKCItem* TTestProvider::GetRoot(int32_t Index)
{
    return Index >= 0 && Index < 4 ? Roots[Index].get() : nullptr;
}

TKRootFlags TTestProvider::GetRootFlags(int32_t Index)
{
    static const TKRootFlags Flags[4] = {rfRegisterClasses, rfBindDocument,
                                         rfRegisterClasses | rfBindDocument | rfItemFileName |
                                             rfExcludeFromSaveAll,
                                         rfRegisterClasses | rfBindDocument};
    return Index >= 0 && Index < 4 ? Flags[Index] : 0;
}

std::string TTestProvider::GetRootFileName(int32_t Index)
{
    return "Root" + std::to_string(Index) + ".dat";
}

// TTestItemControl

TControlSetup& ControlSetup()
{
    static TControlSetup S;
    return S;
}

TKAppFeatures TTestItemControl::GetFeatures()
{
    return ControlSetup().Features;
}

TKCAbsManagerClass TTestItemControl::GetManagerClass()
{
    TestLog().push_back("ask data-root provider class");
    return ControlSetup().Provider ? &KAccessInstance<TKCAbsManager, TTestProvider> : nullptr;
}

TKCFileDatabaseManagerClass TTestItemControl::GetFileDatabaseManagerClass()
{
    TestLog().push_back("ask file database manager class");
    if (!ControlSetup().FileManagers)
        return nullptr;
    return [](int32_t R) -> IKCFileDatabaseManager* { return TFakeDatabase::AccessInstance(R); };
}

TKCFileIOManagerClass TTestItemControl::GetFileIOManagerClass()
{
    TestLog().push_back("ask file I/O manager class");
    if (!ControlSetup().FileManagers)
        return nullptr;
    return [](int32_t R) -> IKCFileIOManager* { return TFakeFileIO::AccessInstance(R); };
}

TKConfigManagerClass TTestItemControl::GetConfigManagerClass()
{
    return &KAccessInstance<TKConfigManager, TLogConfigManager>;
}

bool TTestItemControl::IsRootExcluded(TKCItem* Root)
{
    return Root->GetName() == "Root3";
}

TTestItemControl* MakeItemControl()
{
    return static_cast<TTestItemControl*>(TKAppControl::AccessInstanceOf<TTestItemControl>(1));
}
