/*
 * Builds a small item application for tests: item classes linked into a graph, document managers
 * that log, a provider of four roots and the control that hands them out. The control returns
 * factories rather than instances, so the log shows the question for a manager's class before the
 * line for its making. ControlSetup() is the state a test shares with the control; its provider
 * and manager switches must be set before MakeItemControl(), as they decide what the control is
 * built with.
 */
#include "ItemAppTestClasses.h"

#include "appframework/control/KCConfigManager.h"
#include "appframework/control/KCUser.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"

namespace {

// The folder lists its own class, so a walk over child classes meets a cycle and has to remember
// which classes it has already taken.
constexpr const TKCClassInfo* FolderChildren[] = {&TAppEntry::ClassInfo, &TAppFolder::ClassInfo,
                                                  &TAppBridgeHolder::ClassInfo,
                                                  &TAppLooseFolder::ClassInfo};
constexpr const TKCClassInfo* BridgedChildren[] = {&TAppEntry::ClassInfo};
// The bridged root stands in no child list here. Only a walk that follows bridges reaches it,
// which lets a test tell the two kinds of walk apart.
constexpr const TKCClassInfo* HolderBridges[] = {&TAppBridgedRoot::ClassInfo};
constexpr const TKCClassInfo* RootChildren[] = {&TAppFolder::ClassInfo};

class TLogConfigManager : public TLogged<TKCConfigManager> {
public:
    TLogConfigManager() : TLogged("configuration manager") {}
};

} // namespace

// The entry's ancestors differ in their flags: 2 here and 0 on the plain base between the two, so
// a walk up the ancestors has one of each to decide on.
KC_DEFINE_ITEM_CLASS(TAppBase, TKCItem,
                     {.ClassCode = 3301, .DisplayName = "Base", .RegistryFlags = 2});
KC_DEFINE_ITEM_CLASS(TAppPlainBase, TAppBase,
                     {.ClassCode = 3302, .DisplayName = "Plain Base", .RegistryFlags = 0});
KC_DEFINE_ITEM_CLASS(TAppEntry, TAppPlainBase, {.ClassCode = 3303, .DisplayName = "Entry"});
KC_DEFINE_ITEM_CLASS(TAppLooseFolder, TKC,
                     {.ClassCode = 3304,
                      .DisplayName = "Loose Folder",
                      .ChildClasses = BridgedChildren});
KC_DEFINE_ITEM_CLASS(TAppFolder, TKC,
                     {.ClassCode = 3305, .DisplayName = "Folder", .ChildClasses = FolderChildren});
KC_DEFINE_ITEM_CLASS(TAppBridgedRoot, TKC,
                     {.ClassCode = 3306,
                      .DisplayName = "Bridged",
                      .Referenceable = false,
                      .ChildClasses = BridgedChildren});
KC_DEFINE_ITEM_CLASS(TAppBridgeHolder, TKCItem,
                     {.ClassCode = 3307, .DisplayName = "Holder", .BridgeClasses = HolderBridges});
KC_DEFINE_ITEM_CLASS(TAppRoot, TKC,
                     {.ClassCode = 3308,
                      .DisplayName = "Document",
                      .RegistryFlags = 4,
                      .ChildClasses = RootChildren});
KC_DEFINE_ITEM_CLASS(TAppOtherRoot, TKC, {.ClassCode = 3309, .DisplayName = "Other Document"});

// The bridged root gets a null owner because it heads a tree of its own; the link back to the
// holder is BridgeOwner alone. The holder owns that tree, so the back pointer cannot outlive its
// target.
TAppBridgeHolder::TAppBridgeHolder(TKC* Owner, int32_t UniqueCode, const std::string& Name)
    : TKCItem(Owner, UniqueCode, Name), Bridged(NewItem<TAppBridgedRoot>(nullptr, 900, "Bridged"))
{
    Bridged->BridgeOwner = this;
}

// The logging managers

TLogDatabase::TLogDatabase()
{
    TestLog().push_back("make file database manager");
}

TLogDatabase::~TLogDatabase()
{
    TestLog().push_back("free file database manager");
}

void TLogDatabase::SetWorkingDir(const std::string& Dir)
{
    TestLog().push_back("working dir " + Dir);
    TKCFileDatabaseManager::SetWorkingDir(Dir);
}

TLogFileIO::TLogFileIO()
{
    TestLog().push_back("make file I/O manager");
}

TLogFileIO::~TLogFileIO()
{
    TestLog().push_back("free file I/O manager");
}

// The suffixes make the flags readable in the log: Root2 gives "bind Root2 own name excluded",
// Root1 just "bind Root1". Reserved leaves no trace. Container is dereferenced for its name and
// must not be null.
TKCFileIOManItem* TLogFileIO::Register(TKCItem* Container, bool UseItemFileName,
                                       TKFileNameEvent OnGetFileName,
                                       TKFileNameEvent OnAdjustFileName, bool Reserved,
                                       bool ExcludeFromSaveAll)
{
    TestLog().push_back("bind " + Container->GetName() + (UseItemFileName ? " own name" : "") +
                        (ExcludeFromSaveAll ? " excluded" : ""));
    return TKCFileIOManager::Register(Container, UseItemFileName, std::move(OnGetFileName),
                                      std::move(OnAdjustFileName), Reserved, ExcludeFromSaveAll);
}

// TTestProvider

TTestProvider::TTestProvider()
{
    TestLog().push_back("make data roots");
    for (int I = 0; I < 4; ++I) {
        const std::string Name = "Root" + std::to_string(I);
        if (I == 1)
            Roots[I] = NewItem<TAppOtherRoot>(nullptr, 10 + I, Name);
        else
            Roots[I] = NewItem<TAppRoot>(nullptr, 10 + I, Name);
    }
    Users = NewItem<TKC>(nullptr, 20, "User data");
    // release() ends the unique_ptr's hold on the new item, so only the container it is inserted
    // into can free it.
    Users->InsertChild(NewItem<TKCUsers>(Users.get(), 21, "Users").release(), -1, true);
}

// The line is logged before the members go. Users is declared last and is freed first, then the
// roots from index 3 down to 0.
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
    // The table runs in step with Roots; an index outside 0 to 3 yields 0, which means neither
    // registering nor binding.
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
    // One object serves the whole test program and keeps its changes from test to test, so a
    // fixture has to assign a fresh TControlSetup before it relies on the defaults.
    static TControlSetup S;
    return S;
}

TKAppFeatures TTestItemControl::GetFeatures()
{
    // Read anew at each call, so a test can change the features of a control that already exists.
    return ControlSetup().Features;
}

TKCAbsManagerClass TTestItemControl::GetManagerClass()
{
    TestLog().push_back("ask data-root provider class");
    return ControlSetup().Provider ? &KAccessInstance<TKCAbsManager, TTestProvider> : nullptr;
}

TKCFileDatabaseManagerClass TTestItemControl::GetFileDatabaseManagerClass()
{
    // Logged before the switch is looked at, so the question shows in the log even when the answer
    // is null.
    TestLog().push_back("ask file database manager class");
    if (!ControlSetup().FileManagers)
        return nullptr;
    return &KAccessInstance<TKCFileDatabaseManager, TLogDatabase>;
}

TKCFileIOManagerClass TTestItemControl::GetFileIOManagerClass()
{
    TestLog().push_back("ask file I/O manager class");
    if (!ControlSetup().FileManagers)
        return nullptr;
    return &KAccessInstance<TKCFileIOManager, TLogFileIO>;
}

TKConfigManagerClass TTestItemControl::GetConfigManagerClass()
{
    return &KAccessInstance<TKConfigManager, TLogConfigManager>;
}

namespace {

// One image in each of its lists, two in the tree list.
class TTestImages : public TKInterfacedObject, public IKCImageProvider {
public:
    TTestImages()
    {
        TBitmap Cell(16, 16);
        Action.Add(Cell);
        Item.Add(Cell);
        // The second image gives the tree list a count of its own, so a mix-up with the other two
        // lists shows.
        Tree.Add(Cell);
        Tree.Add(Cell);
    }
    TImageList* GetActionImages() override { return &Action; }
    TImageList* GetItemImages() override { return &Item; }
    TImageList* GetTreeImages() override { return &Tree; }
    TImageList Action, Item, Tree;
};

} // namespace

TKImageProviderClass TTestItemControl::GetImageProviderClass()
{
    if (!ControlSetup().ImageProvider)
        return nullptr;
    return []() -> std::unique_ptr<TKInterfacedObject> { return std::make_unique<TTestImages>(); };
}

bool TTestItemControl::IsRootExcluded(TKCItem* Root)
{
    // Root3 carries both the register and the bind flag, so its absence from the documents can
    // only come from this exclusion.
    return Root->GetName() == "Root3";
}

TTestItemControl* MakeItemControl()
{
    // The cast is unchecked and relies on the instance being a TTestItemControl, so release a
    // control of another class first.
    return static_cast<TTestItemControl*>(TKAppControl::AccessInstanceOf<TTestItemControl>(1));
}
