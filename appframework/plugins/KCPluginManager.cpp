/*
 * Loads plug-in libraries from one folder and answers the calls they make back into the host.
 * LoadPlugins passes each file to TryLibrary, which checks the exports and then gives the entry
 * procedure the address of Host. From there a plug-in calls through HostVtbl; the Host functions
 * find the manager in Self->Context, turn incoming text into UTF-8 and pass the call on to the
 * manager method of the same purpose. Tools and CallBacks hold references into plug-in code, so
 * they must be emptied before Libraries is. Items go out as TkcDataObject interfaces.
 */
#include "appframework/plugins/KCPluginManager.h"

#include "appframework/plugins/KCDataObject.h"
#include "appframework/control/KAppControl.h"
#include "appframework/control/KManagerClasses.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/text/KCTextCase.h"
#include "platform/core/CodePage.h"
#include "platform/system/SharedLibrary.h"

#include <cctype>
#include <cmath>
#include <limits>

TKCItemClass ResolveClassKey(const KSValue* Key)
{
    if (!Key)
        return nullptr;
    if (Key->Type == KS_VT_TEXT) {
        if (!Key->Text)
            return nullptr;
        std::string Name = Key->Text;
        MakeUtf8(Name); // outside input
        return TKCClassManager::Instance()->FindByDisplayName(Name);
    }
    // The finite test is needed for NaN above all: both range comparisons below are false for it,
    // so it would reach the conversion to int16_t.
    if (Key->Type != KS_VT_NUMBER || !std::isfinite(Key->Number))
        return nullptr;
    // Ties go to the even number in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4. The
    // range is tested on the rounded code: 32767.4 is taken as 32767, 32767.5 becomes 32768 and is
    // refused.
    double Code = std::nearbyint(Key->Number);
    // A code outside the class-code range is no class, not another class by wrapping.
    if (Code < std::numeric_limits<int16_t>::min() || Code > std::numeric_limits<int16_t>::max())
        return nullptr;
    return TKCClassManager::Instance()->FindByCode(int16_t(Code));
}

namespace {

// A null plug-in, table or entry is passed over. PluginRelease makes the same tests, so a plug-in
// without reference counting can still register.
void PluginAddRef(KSPlugin* Plugin)
{
    try {
        if (Plugin && Plugin->Vtbl && Plugin->Vtbl->AddRef)
            Plugin->Vtbl->AddRef(Plugin);
    } catch (...) {
    }
}

// Called from the destructors of the registration records, where an escaping exception would end
// the program; hence the catch without a rethrow.
void PluginRelease(KSPlugin* Plugin)
{
    try {
        if (Plugin && Plugin->Vtbl && Plugin->Vtbl->Release)
            Plugin->Vtbl->Release(Plugin);
    } catch (...) {
    }
}

std::string TextIn(const char* S)
{
    // A plug-in's text is outside input: what is not UTF-8 is read as Windows-1252.
    std::string Text = S ? S : "";
    MakeUtf8(Text);
    return Text;
}


} // namespace

// Takes one reference, which the destructor gives back. Copying is deleted, so the two calls stay
// paired.
TkcRegisteredTool::TkcRegisteredTool(KSPlugin* Plugin, TKCItemClass ItemClass, int32_t ToolId)
    : ItemClass(ItemClass), Plugin(Plugin), ToolId(ToolId)
{
    PluginAddRef(Plugin);
}

TkcRegisteredTool::~TkcRegisteredTool()
{
    PluginRelease(Plugin);
}

// Answers the plug-in's own result unchanged, so 0 can also be a normal answer. A missing
// ExecuteTool entry gives 0 without a log line; only an exception is logged.
int32_t TkcRegisteredTool::Execute()
{
    try {
        if (Plugin && Plugin->Vtbl && Plugin->Vtbl->ExecuteTool)
            return Plugin->Vtbl->ExecuteTool(Plugin, ToolId);
    } catch (...) {
        TKEventlogManager::Instance()->LogError("Plug-in tool " + Caption + " failed");
    }
    return 0;
}

// Takes a reference of its own, so a plug-in with three callbacks is referenced three times by
// them.
TkcRegisteredCallBack::TkcRegisteredCallBack(KSPlugin* Plugin, TKCItemClass ItemClass,
                                             int32_t Param1, uint8_t Flags, int32_t Param2)
    : Plugin(Plugin), ItemClass(ItemClass), Param2(Param2), Param1(Param1), Flags(Flags)
{
    PluginAddRef(Plugin);
}

TkcRegisteredCallBack::~TkcRegisteredCallBack()
{
    PluginRelease(Plugin);
}

// The host interface: every entry catches, so nothing escapes into the plug-in.
namespace {

// Context is the manager's this pointer, stored by its constructor; the cast must name that same
// type. A null Self gives null, which the callers turn into their neutral answer.
TkcPluginManager* HostOf(KSPluginHost* Self)
{
    return Self ? static_cast<TkcPluginManager*>(Self->Context) : nullptr;
}

// Answers 1 once the tool is recorded, also when the class key names no class: the tool then has a
// null ItemClass. A missing host or plug-in, or an exception, gives 0.
int32_t HostRegisterTool(KSPluginHost* Self, KSPlugin* Plugin, const KSValue* ItemClass,
                         int32_t ToolId, const char* Caption, const char* Hint, uint8_t Flags,
                         const char* Category)
{
    try {
        if (!HostOf(Self) || !Plugin)
            return 0;
        HostOf(Self)->RegisterTool(Plugin, ItemClass, ToolId, TextIn(Caption), TextIn(Hint), Flags,
                                   TextIn(Category));
        return 1;
    } catch (...) {
        return 0;
    }
}

int32_t HostRegisterCallBack(KSPluginHost* Self, KSPlugin* Plugin, const KSValue* ItemClass,
                             int32_t Param1, uint8_t Flags, int32_t Param2)
{
    try {
        if (!HostOf(Self) || !Plugin)
            return 0;
        HostOf(Self)->RegisterCallBack(Plugin, ItemClass, Param1, Flags, Param2);
        return 1;
    } catch (...) {
        return 0;
    }
}

KSDataObject* HostFindDataObject(KSPluginHost* Self, const KSValue* Key)
{
    try {
        return HostOf(Self) ? HostOf(Self)->FindDataObject(Key) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

KSDataObject* HostGetFirstEditedObject(KSPluginHost* Self)
{
    try {
        return HostOf(Self) ? HostOf(Self)->GetFirstEditedObject() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

KSDataObject* HostGetNextEditedObject(KSPluginHost* Self, KSDataObject* Current)
{
    try {
        return HostOf(Self) ? HostOf(Self)->GetNextEditedObject(Current) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// Fills its slot with a callable function, so a plug-in that calls it does not jump through a null
// pointer.
void HostReserved(KSPluginHost*, void*) {}

void HostLogEvent(KSPluginHost* Self, const char* Text, uint8_t Level)
{
    try {
        if (HostOf(Self))
            HostOf(Self)->LogEvent(TextIn(Text), Level);
    } catch (...) {
    }
}

// The entries are positional. A built plug-in calls by slot, so their order must stay that of
// KSPluginHostVtbl.
const KSPluginHostVtbl HostVtbl = {
    KS_IID_PLUGIN_HOST,       HostRegisterTool,        HostRegisterCallBack, HostFindDataObject,
    HostGetFirstEditedObject, HostGetNextEditedObject, HostReserved,         HostLogEvent,
};

} // namespace

// Host keeps this manager's address, which is why the manager must stay where it was made and
// cannot be copied. Nothing is loaded until LoadPlugins is called.
TkcPluginManager::TkcPluginManager() : PluginFolder(ProgramFolder()), Host{&HostVtbl, this} {}

TkcPluginManager::~TkcPluginManager()
{
    KForgetInstance<TkcPluginManager>(this);
    // Called here for the exit procedures: destroying the member vectors would drop the records
    // and libraries without going through that step.
    UnloadPlugins();
}

// The base takes any name. An override that answers false makes TryLibrary write a warning and
// lets the load go on with the next file.
bool TkcPluginManager::AcceptApplication(const std::string& Name)
{
    return true;
}

bool TkcPluginManager::AcceptVersion(double Version)
{
    return true;
}

// A context set by SetHostContext comes first. Otherwise the cast answers null both when there is
// no control and when the control does not implement the interface, so callers must test the
// result.
TkcPluginHostContext* TkcPluginManager::GetHostContext() const
{
    // Asked at each call: the manager outlives the control, which is gone at the end of a run.
    return HostContext ? HostContext
                       : dynamic_cast<TkcPluginHostContext*>(TKAppControl::AccessInstance(0));
}

std::vector<std::string> TkcPluginManager::GetLibraries() const
{
    std::vector<std::string> Names;
    for (const auto& Library : Libraries)
        Names.push_back(Library->FileName());
    return Names;
}

int32_t TkcPluginManager::LoadPlugins()
{
    // Runs before the folder test, so a call with an empty folder still unloads what was there.
    UnloadPlugins();
    int32_t Count = 0;
    if (PluginFolder.empty())
        return 0;
    // A refused file does not stop the loop, but one that raises does. With three files of which
    // the second raises in its entry procedure, the answer is 1 and the third is not tried.
    for (const std::string& FileName : FindFilesWithExtension(PluginFolder, ".fkp"))
        if (!TryLibrary(FileName, Count))
            break;
    return Count;
}

// False when the plug-in raised: that ends the load.
bool TkcPluginManager::TryLibrary(const std::string& FileName, int32_t& Count)
{
    TKEventlogManager* Log = TKEventlogManager::Instance();
    const std::string& Name = FileName;
    std::string Error;
    // Until it is moved into Libraries this local pointer is the owner, so every early return
    // below drops the library without calling its exit procedure.
    std::unique_ptr<TSharedLibrary> Library = TSharedLibrary::Load(FileName, Error);
    if (!Library) {
        Log->LogWarning("Plug-in " + Name + " not loaded: " + Error);
        return true;
    }
    auto AppProc = reinterpret_cast<KSPluginAppProcType>(Library->Symbol("KSPluginAppProc"));
    auto VersionProc =
        reinterpret_cast<KSPluginVersionProcType>(Library->Symbol("KSPluginVersionProc"));
    auto EntryProc = reinterpret_cast<KSPluginEntryProcType>(Library->Symbol("KSPluginEntryProc"));
    // KSPluginExitProc is not demanded here; UnloadPlugins looks it up and goes without it when it
    // is absent.
    if (!AppProc || !VersionProc || !EntryProc) {
        Log->LogWarning("Plug-in " + Name + " not loaded: it lacks the plug-in entry points");
        return true;
    }
    try {
        char Buf[256] = {};
        AppProc(Buf, int32_t(sizeof Buf));
        // A plug-in may fill all 256 bytes without a terminator. The last byte is forced to zero
        // because TextIn reads up to the first one.
        Buf[sizeof Buf - 1] = 0;
        if (!AcceptApplication(TextIn(Buf))) {
            Log->LogWarning("Plug-in " + Name + " not loaded: built for another application");
            return true;
        }
        if (!AcceptVersion(VersionProc())) {
            Log->LogWarning("Plug-in " + Name + " not loaded: built for another host version");
            return true;
        }
    } catch (...) {
        Log->LogError("Plug-in " + Name + " failed while being checked");
        return false;
    }
    // Stored before the entry procedure runs. That procedure may register tools and then raise;
    // their records point into the library, which must stay loaded until UnloadPlugins has
    // released them.
    Libraries.push_back(std::move(Library));
    try {
        EntryProc(&Host);
    } catch (...) {
        Log->LogError("Plug-in " + Name + " failed in its entry procedure");
        return false;
    }
    ++Count;
    return true;
}

void TkcPluginManager::UnloadPlugins()
{
    // The plug-ins' interfaces are released while their code is still loaded.
    Tools.clear();
    CallBacks.clear();
    // By now the records of all plug-ins are gone, not just those of the library at hand. The
    // libraries go in load order, each one dropped right after its own exit procedure.
    for (auto& Library : Libraries) {
        auto ExitProc = reinterpret_cast<KSPluginExitProcType>(Library->Symbol("KSPluginExitProc"));
        try {
            if (ExitProc)
                ExitProc();
        } catch (...) {
            TKEventlogManager::Instance()->LogError("Plug-in " + Library->FileName() +
                                                    " failed in its exit procedure");
        }
        Library.reset();
    }
    Libraries.clear();
}

// Plugin and ToolId together identify a tool. Registering the same pair again rewrites the
// existing record, which keeps its index and its single reference; the pair is therefore found at
// most once.
void TkcPluginManager::RegisterTool(KSPlugin* Plugin, const KSValue* ItemClass, int32_t ToolId,
                                    const std::string& Caption, const std::string& Hint,
                                    uint8_t Flags, const std::string& Category)
{
    TkcRegisteredTool* Tool = nullptr;
    for (const auto& T : Tools)
        if (T->GetPlugin() == Plugin && T->GetToolId() == ToolId)
            Tool = T.get();
    if (!Tool) {
        Tools.push_back(std::make_unique<TkcRegisteredTool>(Plugin, nullptr, ToolId));
        Tool = Tools.back().get();
    }
    // The class is looked up now and not when the tool is used, so a class registered later is not
    // picked up.
    Tool->ItemClass = ResolveClassKey(ItemClass);
    Tool->Caption = Caption;
    Tool->Hint = Hint;
    Tool->Flags = Flags;
    Tool->Category = Category;
}

// Unlike RegisterTool this looks for no earlier record: the same arguments given twice make two
// callbacks.
void TkcPluginManager::RegisterCallBack(KSPlugin* Plugin, const KSValue* ItemClass, int32_t Param1,
                                        uint8_t Flags, int32_t Param2)
{
    CallBacks.push_back(std::make_unique<TkcRegisteredCallBack>(Plugin, ResolveClassKey(ItemClass),
                                                                Param1, Flags, Param2));
}

KSDataObject* TkcPluginManager::FindDataObject(const KSValue* Key)
{
    TkcPluginHostContext* Context = GetHostContext();
    if (!Context || !Key)
        return nullptr;
    // A name or a unique code; unique codes are 32-bit, so the number is kept whole.
    std::string Name = "___no name";
    int64_t Number = -10;
    // Both tests in the loop run for every document, so the part a key does not supply keeps its
    // filler value from above.
    if (Key->Type == KS_VT_TEXT) {
        Name = TextIn(Key->Text);
    } else if (Key->Type == KS_VT_NUMBER && std::isfinite(Key->Number) &&
               std::fabs(Key->Number) < 4e9) {
        // The bound keeps the conversion defined. In 64 bits 3000000000 stays itself and equals no
        // signed 32-bit code, where a 32-bit variable would turn it into -1294967296.
        Number = int64_t(std::nearbyint(Key->Number));
    }
    std::string UpperName = UpCaseText(Name);
    for (int32_t I = 0; I < Context->DocumentCount(); ++I) {
        TKCItem* Document = Context->GetDocument(I);
        if (!Document)
            continue;
        // The text is compared with the name of the document's class, so among several documents
        // of one class the first is answered.
        if (Document->GetUniqueCode() == Number ||
            UpCaseText(Document->GetClassDisplayName()) == UpperName)
            return TkcDataObject::Create(this, Document);
    }
    return nullptr;
}

KSDataObject* TkcPluginManager::GetFirstEditedObject()
{
    TkcPluginHostContext* Context = GetHostContext();
    if (!Context || !Context->HasEditor() || Context->EditedCount() == 0)
        return nullptr;
    return TkcDataObject::Create(this, Context->GetEdited(0));
}

// No position is kept between calls: the item behind Current is looked up in the edited list each
// time. An item that has left the list, or is the last one, ends the walk with null.
KSDataObject* TkcPluginManager::GetNextEditedObject(KSDataObject* Current)
{
    TkcPluginHostContext* Context = GetHostContext();
    TkcDataObject* D = TkcDataObject::FromInterface(Current);
    if (!D || !Context || !Context->HasEditor())
        return nullptr;
    TKCItem* Target = D->GetTarget();
    int32_t Count = Context->EditedCount();
    // The last entry has no successor, so it is not compared: with three edited items only indexes
    // 0 and 1 are. A null Target skips the loop.
    for (int32_t I = 0; Target && I + 1 < Count; ++I)
        if (Context->GetEdited(I) == Target)
            return TkcDataObject::Create(this, Context->GetEdited(I + 1));
    return nullptr;
}

// A level other than the three known ones drops the text.
void TkcPluginManager::LogEvent(const std::string& Text, uint8_t Level)
{
    TKEventlogManager* Log = TKEventlogManager::Instance();
    switch (Level) {
    case KS_LOG_ERROR:
        Log->LogError(Text);
        break;
    case KS_LOG_WARNING:
        Log->LogWarning(Text);
        break;
    case KS_LOG_INFO:
        Log->LogInfo(Text);
        break;
    default:
        break;
    }
}
