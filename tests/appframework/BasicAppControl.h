#pragma once

// A plain application control for the main window's tests: a name and version, its settings
// under the Defaults key, and no data. The program itself runs on TKAppControl.

#include "appframework/control/KActionControler.h"
#include "appframework/control/KAppControlHooks.h"
#include "platform/core/StringList.h"

#include <functional>
#include <memory>
#include <string>

class TRegistry;

// An application with a name and version, its settings under the Defaults key and no data.
class TKBasicAppControl : public TKAppControlHooks {
public:
    TKBasicAppControl(const std::string& AName, const std::string& AVersion, int32_t ABuild = 1000,
                      const std::string& AEdition = "");
    ~TKBasicAppControl() override;

    void SetMainForm(QWidget* Form) override { MainForm = Form; }
    void SetOnConfigChanged(std::function<void(void* Sender)> Handler) override
    {
        OnConfigChanged = std::move(Handler);
    }
    std::string GetTitle() override;
    std::string GetAppName() override { return Name; }
    int32_t GetBuildNumber() override { return Build; }
    std::string GetVersionText() override { return Version; }
    std::string GetEdition() override { return Edition; }
    std::string GetAppKey();
    std::string GetDefaultsKey() override { return GetAppKey() + "Defaults\\"; }

    uint16_t GetFileCommands() override { return 0; }
    void OpenFile(QObject*) override {}
    void SaveFile(QObject*) override {}
    void SaveFileAs(QObject*) override {}
    void NewFile(QObject*) override {}
    void UpdateSaveAction(TAction* Action) override;

    TKActionControler* GetActionControler() override { return ActionControler.get(); }
    TImageList* GetActionImages() override { return ActionImages; }
    void SetActionImages(TImageList* Images);
    TStringList& GetRecentFiles() override { return RecentFiles; }
    // Trimmed, moved or inserted at the top, at most 8 kept.
    void AddRecentFile(const std::string& FileName);
    bool HasAboutBox() override { return false; }
    void ShowAbout() override {}

    void BeforeStart() override {}
    // Reads the settings under the Defaults key.
    void Start() override;
    void DelayedStart() override {}
    void Idle() override {}
    // Writes the settings under the Defaults key.
    bool Shutdown() override;
    void FreeOwnedObjects() override {}

    virtual void LoadSettings(TRegistry&) {}
    virtual void SaveSettings(TRegistry&) {}

protected:
    QWidget* MainForm = nullptr;
    std::function<void(void* Sender)> OnConfigChanged;
    std::unique_ptr<TKActionControler> ActionControler;
    TImageList* ActionImages = nullptr;
    TStringList RecentFiles;
    std::string Name, Version, Edition;
    int32_t Build;
};
