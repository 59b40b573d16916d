#pragma once

// The one application control of a program built on the framework: it describes the
// application (name, version, build, edition, features), owns the action controller, the
// recent-file list, the shared off-screen canvas and the configuration manager, knows the
// registry keys of the application, and offers the hooks that the main window calls at
// start-up, idle time and shutdown. The main window chooses its class; subclasses override the
// hooks.
//
// Construction runs in two steps, because the hooks of the final class must already answer
// while the control builds itself: the access function makes the object, stores it as the
// instance and then runs Create(), which every subclass extends (calling the inherited Create
// first). Destruction runs the other way round through the destructors.
//
// The main window holds the control through the interface of what it asks of it; the
// control's destructor forgets the instance, so the window may free it either way.
//
// The settings are written at the close only once they were read: a start that raised before
// LoadSettingsFromRegistry ran to its end holds the defaults in code, and written they would
// stand in for the user's.

#include "appframework/control/KAppControlHooks.h"
#include "appframework/control/KAppTypes.h"
#include "itemframework/items/KSingleton.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QWidget;
class TAction;
class TImageList;
class TKActionControler;
class TKConfigManager;
class TKHiddenCanvas;
class TKMemoryBlocks;
class TKorvelAboutBox;
class TRegistry;

struct TKAppInfo {
    int32_t Build = 0;
    // At most 50 characters.
    std::string Edition;
    // At most 100 characters.
    std::string Name;
    // At most 23 characters, such as "1.00".
    std::string Version;
};

// The feature bits by which an application switches the framework's behaviour.
using TKAppFeatures = uint16_t;
constexpr TKAppFeatures afCounterFile = 0x0001;
constexpr TKAppFeatures afDataInProgramFolder = 0x0002;
constexpr TKAppFeatures afReadWorkingDir = 0x0004;
constexpr TKAppFeatures afWriteWorkingDir = 0x0008;
constexpr TKAppFeatures afLoadAllOnOpen = 0x0010;
// After the question of afAskSaveChanges when that bit is set.
constexpr TKAppFeatures afSaveOnClose = 0x0020;
constexpr TKAppFeatures afRegisterClasses = 0x0040;
constexpr TKAppFeatures afBindDocuments = 0x0080;
constexpr TKAppFeatures afIntegrityChecker = 0x0100;
constexpr TKAppFeatures afMapCursors = 0x0200;
constexpr TKAppFeatures afRecentFiles = 0x0400;
constexpr TKAppFeatures afCaptionFileName = 0x0800;
constexpr TKAppFeatures afAskSaveChanges = 0x1000;

// The file commands the main window offers, one action per bit.
using TKFileCommands = uint16_t;
constexpr TKFileCommands fcOpen = 1;
constexpr TKFileCommands fcSave = 2;
constexpr TKFileCommands fcSaveAs = 4;
constexpr TKFileCommands fcNew = 8;

// A class hook answers the access function of the singleton class to build
// (KAccessInstance<Family, Class>): request 1 builds it unless one runs already.
using TKConfigManagerClass = TKConfigManager* (*)(int32_t Request);

class TKAppControl : public TKAppControlHooks {
public:
    // 0: the instance; 1: the instance, a TKAppControl built when none exists; 2: forget it.
    static TKAppControl* AccessInstance(int32_t Request);
    static TKAppControl* Instance() { return AccessInstance(1); }
    // Frees the instance when there is one.
    static void ReleaseInstance();
    // The access function of class T: request 1 builds a T when no control exists.
    template <class T> static TKAppControl* AccessInstanceOf(int32_t Request);

    // Made only through an access function, which runs Create (see above).
    TKAppControl();
    ~TKAppControl() override;
    TKAppControl(const TKAppControl&) = delete;
    TKAppControl& operator=(const TKAppControl&) = delete;

    // Hooks.
    virtual int32_t GetFileTag() { return 0; }
    virtual int32_t GetFileVersion() { return 0; }
    virtual std::string GetCounterFileName() { return ""; }
    virtual std::string GetDataFolder() { return GetProgramFolder(); }
    // Null: no configuration manager.
    virtual TKConfigManagerClass GetConfigManagerClass();
    virtual TKAppFeatures GetFeatures() { return 0; }
    TKFileCommands GetFileCommands() override { return 0; }
    virtual void GetAppInfo(TKAppInfo& Info);
    // The folder of the program: the "Path" of the application's App Paths key when it is
    // set, else the folder of the executable; always with its trailing delimiter.
    virtual std::string GetProgramFolder();
    virtual std::string GetCurrentFileName() { return ""; }
    virtual TKorvelAboutBox* GetAboutBox() { return nullptr; }
    virtual void FillAboutText(TStringList& Lines) {}
    virtual void LoadSettings(TRegistry& Registry) {}
    // Opens the Defaults key and calls LoadSettings; the readers answer their defaults when
    // the key cannot be opened.
    virtual void LoadSettingsFromRegistry();
    virtual void SaveSettings(TRegistry& Registry) {}
    // Opens the Defaults key (created when absent) and calls SaveSettings, once the settings
    // were read; before, nothing is written and the event log says so.
    virtual void SaveSettingsToRegistry();
    // Set once LoadSettingsFromRegistry ran to its end.
    bool AreSettingsRead() const { return SettingsRead; }
    void BeforeStart() override {}
    void Start() override;
    // Raises the persistent counter past 100, then opens the data.
    void DelayedStart() override;
    virtual void OpenData(bool LoadAll) {}
    // True when the data is closed; false when the user chose to keep it open (a save failed
    // and the user cancelled), and nothing was closed.
    virtual bool CloseData(bool Ask, bool Force) { return true; }
    // Closes the data (asking first with afAskSaveChanges), then saves the settings. False,
    // with the settings unsaved, when CloseData was cancelled.
    bool Shutdown() override;
    void Idle() override {}
    virtual void ConfigChanged(void* Sender) {}
    void UpdateSaveAction(TAction* Action) override;
    void OpenFile(QObject* Sender) override {}
    void SaveFile(QObject* Sender) override {}
    void SaveFileAs(QObject* Sender) override {}
    void NewFile(QObject* Sender) override {}
    // The name, then the edition and the version each after a blank when not empty.
    std::string GetTitle() override;
    virtual void ShowHelp() {}

    int32_t GetBuildNumber() override;
    std::string GetEdition() override;
    // Also the platform application's title, the registry folder name and the base of the
    // counter file name.
    std::string GetAppName() override;
    std::string GetVersionText() override;

    // "Software\Korvel Software\<name>\<major>.00\", major being the version before its
    // first "." (empty without one).
    std::string GetAppKey();
    std::string GetDefaultsKey() override { return GetAppKey() + "Defaults\\"; }
    std::string GetDialogsKey() { return GetAppKey() + "Dialogs\\"; }
    std::string GetAppPathsFolder();

    void SetActionImages(TImageList* ImageList);
    TImageList* GetActionImages() override { return ActionImages; }
    int32_t GetBaseActionImageCount() const { return BaseActionImageCount; }
    TKActionControler* GetActionControler() override { return ActionControler.get(); }
    TKConfigManager* GetConfigManager() const { return ConfigManager; }
    TKHiddenCanvas* GetHiddenCanvas() const { return HiddenCanvas.get(); }

    // The configuration manager's change: ConfigChanged first, then OnConfigChanged.
    void ConfigManagerChanged(void* Sender, int32_t Param);

    // Most recent first, at most 8 entries.
    const TStringList& GetRecentFiles() const { return RecentFiles; }
    TStringList& GetRecentFiles() override { return RecentFiles; }
    // Trimmed; an empty name is ignored; a name already listed (compared without regard to
    // case) moves to the top.
    void AddRecentFile(const std::string& FileName);

    bool HasAboutBox() override { return GetAboutBox() != nullptr; }
    // Fills the about box's pages and shows it; nothing without an about box.
    void ShowAbout() override;

    // Objects whose freeing waits for FreeOwnedObjects, for example a window closing itself.
    template <class T> void AddOwnedObject(std::unique_ptr<T> Object)
    {
        OwnedObjects.push_back(std::shared_ptr<void>(std::move(Object)));
    }
    // Frees them in the order they were added.
    void FreeOwnedObjects() override;
    int32_t OwnedObjectCount() const { return int32_t(OwnedObjects.size()); }

    void DoBeforeStart() { BeforeStart(); }
    void DoStart() { Start(); }
    void DoDelayedStart() { DelayedStart(); }
    void DoShutdown() { Shutdown(); }
    void DoIdle() { Idle(); }
    void OpenFileExecute(QObject* Sender) { OpenFile(Sender); }
    void SaveFileExecute(QObject* Sender) { SaveFile(Sender); }
    void SaveFileAsExecute(QObject* Sender) { SaveFileAs(Sender); }
    void NewFileExecute(QObject* Sender) { NewFile(Sender); }
    void SaveFileUpdate(QObject* Sender);

    // Shows Text once: unless the integer ValueName under the Defaults key is set, a modal
    // dialog with Caption, at least 200 pixels wide, shows it with the check box "Do not show
    // this message again", and a checked box sets the value. False when the value was set.
    bool ShowMessageOnce(const std::string& Caption, const std::string& Text,
                         const std::string& ValueName, int32_t Width);

    // Has the system reorganise its memory (appframework/control/KMemoryFlush.h), with the
    // hourglass shown; the cursor that was there comes back on every path. A call while one
    // runs (from a nested message loop) returns at once.
    void FlushMemory();
    bool IsBusy() const { return Busy; }
    // Where FlushMemory takes its blocks; null for the system's memory.
    void SetMemoryBlocks(TKMemoryBlocks* Blocks) { MemoryBlocks = Blocks; }

    void SetMainForm(QWidget* Form) override { MainForm = Form; }
    void SetOnConfigChanged(std::function<void(void* Sender)> Handler) override
    {
        OnConfigChanged = std::move(Handler);
    }

    // Set by the main window right after it made the control.
    QWidget* MainForm = nullptr;
    std::function<void(void* Sender)> OnConfigChanged;

protected:
    void SetBaseActionImageCount(int32_t Count) { BaseActionImageCount = Count; }
    // The work of construction, run once right after the object is made and stored as the
    // instance. Subclasses call the inherited Create first.
    virtual void Create();

private:
    std::unique_ptr<TKActionControler> ActionControler;
    TImageList* ActionImages = nullptr;
    int32_t BaseActionImageCount = 0;
    TStringList RecentFiles;
    std::vector<std::shared_ptr<void>> OwnedObjects;
    std::unique_ptr<TKHiddenCanvas> HiddenCanvas;
    TKConfigManager* ConfigManager = nullptr;
    bool Busy = false;
    TKMemoryBlocks* MemoryBlocks = nullptr;
    bool SettingsRead = false;

    template <class T> friend TKAppControl* KBuildAppControl();
};

// Makes a T, stores it as the instance and runs its Create; on failure the instance is
// forgotten and the exception passes on.
template <class T> TKAppControl* KBuildAppControl()
{
    std::unique_ptr<TKAppControl> Control(new T());
    TKSingletonSlot<TKAppControl>::Stored = Control.get();
    try {
        Control->Create();
    } catch (...) {
        TKSingletonSlot<TKAppControl>::Stored = nullptr;
        throw;
    }
    return Control.release();
}

template <class T> TKAppControl* TKAppControl::AccessInstanceOf(int32_t Request)
{
    TKAppControl*& Stored = TKSingletonSlot<TKAppControl>::Stored;
    switch (Request) {
    case 0:
        return Stored;
    case 1:
        return Stored ? Stored : KBuildAppControl<T>();
    case 2:
        Stored = nullptr;
        return nullptr;
    default:
        RaiseIllegalInstanceRequest(Request);
    }
}
