/*
 * Runs the life of the single application object: it creates the shared services, reads the
 * settings at start, opens and closes the data, and takes everything down again. Name, version and
 * edition flow from the GetAppInfo hook through the length-limited getters into the window title
 * and the registry keys. Start has to come before the save in Shutdown, because SettingsRead is
 * raised by the load and checked by the save. Other shared state is the recent-file list, the
 * objects waiting to be freed and the Busy flag that keeps FlushMemory from nesting.
 */
#include "appframework/control/KAppControl.h"

#include "appframework/documents/FileUtils.h"
#include "appframework/control/KActionControler.h"
#include "appframework/paint/KHiddenCanvas.h"
#include "appframework/control/KManagerClasses.h"
#include "appframework/control/KMemoryFlush.h"
#include "appframework/control/KProcessGate.h"
#include "appframework/dialogs/KorvelAboutBox.h"
#include "appframework/dialogs/MessageOnceDialog.h"
#include "appframework/documents/RegistryHelpers.h"
#include "itemframework/text/KCStrings.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Screen.h"
#include "platform/core/QtText.h"
#include "platform/system/Registry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <exception>

namespace {

constexpr int32_t MaxRecentFiles = 8;

// Shortens by std::string size, so the limits count bytes; a string of exactly Max passes
// unchanged.
std::string Cut(const std::string& S, size_t Max)
{
    return S.size() > Max ? S.substr(0, Max) : S;
}

} // namespace

TKAppControl* TKAppControl::AccessInstance(int32_t Request)
{
    return AccessInstanceOf<TKAppControl>(Request);
}

void TKAppControl::ReleaseInstance()
{
    // Request 0 never builds, so without an instance this deletes null, which does nothing; the
    // destructor empties the slot itself.
    delete AccessInstance(0);
}

TKAppControl::TKAppControl() = default;

void TKAppControl::Create()
{
    // Made first, so that SetActionImages has a controller to pass images to when a subclass's
    // Create calls it.
    ActionControler = std::make_unique<TKActionControler>();
    // The platform application's title is the application's name. It is set as the name, not
    // as a display name: the platform appends a display name to every window caption that
    // does not end with it ("Padrel 1.00" showed as "Padrel 1.00 - Padrel"), and the caption
    // is the program's own text. Without a display name of its own the display name is this.
    if (qApp)
        QCoreApplication::setApplicationName(ToQString(GetAppName()));
    ActionImages = nullptr;
    BaseActionImageCount = 0;
    RecentFiles.Clear();
    HiddenCanvas = std::make_unique<TKHiddenCanvas>();
    OwnedObjects.clear();
    // An error that reached the event loop is shown to the user and kept in the event log.
    SetExceptionLog([](const std::string& Text) { TKEventlogManager::Instance()->LogError(Text); });
    // A subclass may answer null here and run without a configuration manager; ConfigManager then
    // stays null. The handler captures this control, so the destructor has to detach it.
    if (TKConfigManagerClass Cls = GetConfigManagerClass()) {
        ConfigManager = Cls(1);
        ConfigManager->OnChange = [this](void* Sender, int32_t Param) {
            ConfigManagerChanged(Sender, Param);
        };
    }
}

TKAppControl::~TKAppControl()
{
    KForgetInstance<TKAppControl>(this);
    ActionControler.reset();
    // Pending objects go while the canvas, the event log and the managers below still exist.
    FreeOwnedObjects();
    RecentFiles.Clear();
    HiddenCanvas.reset();
    // The log handler calls the event log manager, so it is removed before that manager is
    // released.
    SetExceptionLog({});
    TKEventlogManager::ReleaseInstance();
    TKCursorManager::ReleaseInstance();
    TKObserverManager::ReleaseInstance();
    // ConfigManager is a plain pointer; comparing it with the current instance avoids touching a
    // manager that was already freed or replaced.
    if (ConfigManager && TKConfigManager::AccessInstance(0) == ConfigManager)
        ConfigManager->OnChange = nullptr;
    TKConfigManager::ReleaseInstance();
    ConfigManager = nullptr;
    TKProcessGate::ReleaseInstance();
}

TKConfigManagerClass TKAppControl::GetConfigManagerClass()
{
    return &KAccessInstance<TKConfigManager, TKConfigManager>;
}

void TKAppControl::GetAppInfo(TKAppInfo& Info)
{
    Info.Build = 1000;
    Info.Edition.clear();
    Info.Name = "Korvel Application";
    Info.Version = "1.00";
}

int32_t TKAppControl::GetBuildNumber()
{
    TKAppInfo Info;
    GetAppInfo(Info);
    return Info.Build;
}

std::string TKAppControl::GetEdition()
{
    TKAppInfo Info;
    GetAppInfo(Info);
    return Cut(Info.Edition, 50);
}

std::string TKAppControl::GetAppName()
{
    TKAppInfo Info;
    GetAppInfo(Info);
    return Cut(Info.Name, 100);
}

std::string TKAppControl::GetVersionText()
{
    TKAppInfo Info;
    GetAppInfo(Info);
    return Cut(Info.Version, 23);
}

std::string TKAppControl::GetTitle()
{
    std::string Title = GetAppName();
    if (const std::string E = GetEdition(); !E.empty())
        Title += " " + E;
    if (const std::string V = GetVersionText(); !V.empty())
        Title += " " + V;
    return Title;
}

std::string TKAppControl::GetAppKey()
{
    const std::string Version = GetVersionText();
    const size_t Dot = Version.find('.');
    const std::string Major = Dot == std::string::npos ? std::string() : Version.substr(0, Dot);
    // With version "2.35" Major is "2" and the key ends in "\2.00\", so versions that differ only
    // after the dot share their settings.
    return "Software\\Korvel Software\\" + GetAppName() + "\\" + Major + ".00\\";
}

std::string TKAppControl::GetAppPathsFolder()
{
    std::string Path;
    RegReadKeyString(HKEY_LOCAL_MACHINE,
                     "\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + GetAppName() +
                         "\\",
                     "Path", Path);
    // Installed programs on this platform are not registered: the program's own folder
    // stands in.
    if (Path.empty() && qApp)
        Path = FromQString(QCoreApplication::applicationDirPath());
    return AddTrailingBackslash(Path);
}

std::string TKAppControl::GetProgramFolder()
{
    return GetAppPathsFolder();
}

void TKAppControl::LoadSettingsFromRegistry()
{
    TRegistry Registry(HKEY_CURRENT_USER);
    try {
        Registry.OpenKey(GetDefaultsKey(), true);
    } catch (const ERegistryException&) {
        // Unreadable settings: every reader answers its default.
    }
    // Runs even after a failed open. An exception from here skips the next line, so SettingsRead
    // stays false and the closing save is refused.
    LoadSettings(Registry);
    SettingsRead = true;
}

void TKAppControl::SaveSettingsToRegistry()
{
    if (!SettingsRead) {
        TKEventlogManager::Instance()->LogError(
            "The settings were not read when the program started; they are not saved over.");
        return;
    }
    // A settings file that cannot be written is reported by the registry, once; the close goes
    // on, so the user's data is still saved and the program ends cleanly.
    try {
        TRegistry Registry(HKEY_CURRENT_USER);
        if (Registry.OpenKey(GetDefaultsKey(), true))
            SaveSettings(Registry);
    } catch (const ERegistryException&) {
    }
}

void TKAppControl::Start()
{
    LoadSettingsFromRegistry();
}

void TKAppControl::DelayedStart()
{
    TKUniqueIDManager::Instance()->RaisePersistent(100);
    OpenData(false);
}

bool TKAppControl::Shutdown()
{
    // Data first: a refusal must return before any setting is written. The mask turns the feature
    // bit 0x1000 into the Ask flag.
    if (!CloseData((GetFeatures() & afAskSaveChanges) != 0, false))
        return false;
    SaveSettingsToRegistry();
    return true;
}

void TKAppControl::UpdateSaveAction(TAction* Action)
{
    // The base control does not track changes, so saving is offered at any time; SaveFileUpdate
    // passes null for a sender that is not an action.
    if (Action)
        Action->setEnabled(true);
}

void TKAppControl::SaveFileUpdate(QObject* Sender)
{
    UpdateSaveAction(dynamic_cast<TAction*>(Sender));
}

void TKAppControl::SetActionImages(TImageList* ImageList)
{
    ActionImages = ImageList;
    if (ActionControler)
        ActionControler->SetImages(ImageList);
}

void TKAppControl::ConfigManagerChanged(void* Sender, int32_t Param)
{
    ConfigChanged(Sender);
    if (OnConfigChanged)
        OnConfigChanged(Sender);
}

void TKAppControl::AddRecentFile(const std::string& FileName)
{
    const std::string Name = Trim(FileName);
    if (Name.empty())
        return;
    // Removing the old entry before inserting makes a repeated name move up instead of appearing
    // twice. With 8 entries a new name makes 9, and the loop drops the oldest.
    const int At = RecentFiles.IndexOf(Name);
    if (At >= 0)
        RecentFiles.Delete(At);
    RecentFiles.Insert(0, Name);
    while (RecentFiles.Count() > MaxRecentFiles)
        RecentFiles.Delete(RecentFiles.Count() - 1);
}

void TKAppControl::ShowAbout()
{
    TKorvelAboutBox* Box = GetAboutBox();
    if (!Box)
        return;
    FillAboutText(Box->DisplayedText);
    Box->Execute(HiddenCanvas.get());
}

void TKAppControl::FreeOwnedObjects()
{
    // An object freed here may add to the list; those wait for the next call.
    std::vector<std::shared_ptr<void>> Objects;
    // Swapping leaves OwnedObjects empty but usable, so a destructor that calls AddOwnedObject
    // cannot disturb the loop below.
    Objects.swap(OwnedObjects);
    for (auto& O : Objects)
        O.reset();
}

bool TKAppControl::ShowMessageOnce(const std::string& Caption, const std::string& Text,
                                   const std::string& ValueName, int32_t Width)
{
    return ShowMessageOnceUnder(MainForm, GetDefaultsKey(), Caption, Text, ValueName, Width);
}

void TKAppControl::FlushMemory()
{
    if (Busy)
        return;
    const TCursor Saved = GetScreenCursor();
    SetScreenCursor(crHourGlass);
    Busy = true;
    // The destructor runs on normal return and on an exception alike, so Busy cannot stay set and
    // lock out later calls.
    struct TRestore {
        TKAppControl& Control;
        TCursor Cursor;
        ~TRestore()
        {
            Control.Busy = false;
            SetScreenCursor(Cursor);
        }
    } restore{*this, Saved};
    CommitZeroAndRelease(FlushBlockCount(GetMemoryStatus()),
                         MemoryBlocks ? *MemoryBlocks : SystemMemoryBlocks());
}
