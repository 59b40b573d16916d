#pragma once

// What the main window asks of the application control: its description, registry keys, file
// commands, recent files, action controller and the hooks it calls in a fixed order (BeforeStart
// and Start at the first show, DelayedStart after the start message, Idle on idle passes,
// Shutdown on close, which may refuse the close). TKBasicAppControl answers them as a plain
// application does.

#include "platform/core/StringList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QObject;
class QWidget;
class TAction;
class TImageList;
class TKActionControler;
class TRegistry;

class TKAppControlHooks {
public:
    virtual ~TKAppControlHooks() = default;

    virtual void SetMainForm(QWidget* Form) = 0;
    virtual void SetOnConfigChanged(std::function<void(void* Sender)> Handler) = 0;

    virtual std::string GetTitle() = 0;
    virtual std::string GetAppName() = 0;
    virtual int32_t GetBuildNumber() = 0;
    virtual std::string GetVersionText() = 0;
    virtual std::string GetEdition() = 0;
    // "Software\Korvel Software\<name>\<major>.00\Defaults\".
    virtual std::string GetDefaultsKey() = 0;

    // 1 open, 2 save, 4 save as, 8 new.
    virtual uint16_t GetFileCommands() = 0;
    virtual void OpenFile(QObject* Sender) = 0;
    virtual void SaveFile(QObject* Sender) = 0;
    virtual void SaveFileAs(QObject* Sender) = 0;
    virtual void NewFile(QObject* Sender) = 0;
    virtual void UpdateSaveAction(TAction* Action) = 0;

    virtual TKActionControler* GetActionControler() = 0;
    virtual TImageList* GetActionImages() = 0;
    // Most recent first.
    virtual TStringList& GetRecentFiles() = 0;
    virtual bool HasAboutBox() = 0;
    virtual void ShowAbout() = 0;

    virtual void BeforeStart() = 0;
    virtual void Start() = 0;
    virtual void DelayedStart() = 0;
    virtual void Idle() = 0;
    // False when the close is to be cancelled (the user chose so when data could not be
    // saved): the window then stays open with everything as it was.
    virtual bool Shutdown() = 0;
    virtual void FreeOwnedObjects() = 0;
};
