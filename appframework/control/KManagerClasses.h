#pragma once

// The framework's small singleton managers: the cursor stack that lets nested long operations
// show the hourglass and put back what was there, the configuration manager with the one
// current index of the running program, and the event log. Each is reached only through its
// Instance and freed by the application control at shutdown.

#include "appframework/control/KAppTypes.h"
#include "itemframework/items/KSingleton.h"
#include "platform/widgets/Screen.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <string>

class TKCursorManager {
public:
    K_SINGLETON_GATE(TKCursorManager)

    TKCursorManager() = default;
    // Forgets the instance and resets the screen cursor to crDefault whatever the stack holds.
    virtual ~TKCursorManager();
    TKCursorManager(const TKCursorManager&) = delete;
    TKCursorManager& operator=(const TKCursorManager&) = delete;

    // Saves the screen cursor on the stack, then shows Cursor.
    void PushCursor(TCursor Cursor);
    // Shows the cursor saved last and drops it; crDefault when nothing is saved.
    void PopCursor();
    void ClearCursors();
    // Installs the fifteen map cursors as the screen's cursor numbers 1 to 15.
    void LoadMapCursors();

    // The saved cursors as decimal text, the top of the stack last.
    const TStringList& GetSaved() const { return Saved; }

private:
    TStringList Saved;
};

// The names of the map cursor resources, for cursor numbers 1 to 15.
extern const char* const MapCursorNames[15];

class TKConfigManager {
public:
    K_SINGLETON_GATE(TKConfigManager)

    TKConfigManager() = default;
    virtual ~TKConfigManager();
    TKConfigManager(const TKConfigManager&) = delete;
    TKConfigManager& operator=(const TKConfigManager&) = delete;

    // -1 means none (in item applications, the unique code of the logged-on user).
    int32_t GetCurrent() const { return Current; }
    // Stores a different Index and announces it through OnChange; an equal Index does nothing.
    virtual void SetCurrent(int32_t Index, int32_t Param);

    TKParamNotify OnChange;

protected:
    void DoChange(int32_t Param);

    int32_t Current = -1;
};

// Entry types of the event log.
constexpr uint8_t etInformation = 0;
constexpr uint8_t etWarning = 1;
constexpr uint8_t etError = 2;

class TKEventlogManager {
public:
    K_SINGLETON_GATE(TKEventlogManager)

    // Lines kept before a new one is added; the log then holds at most one line more.
    static constexpr int MaxEvents = 300;

    TKEventlogManager() = default;
    virtual ~TKEventlogManager();
    TKEventlogManager(const TKEventlogManager&) = delete;
    TKEventlogManager& operator=(const TKEventlogManager&) = delete;

    // Appends the line: the type, the time stamp and the message, comma-separated, the last two
    // in double quotes (quotes inside doubled), so each line reads back as comma text of
    // exactly those three fields.
    void AddEntry(uint8_t EntryType, const std::string& Message);
    void LogInfo(const std::string& Message) { AddEntry(etInformation, Message); }
    void LogWarning(const std::string& Message) { AddEntry(etWarning, Message); }
    void LogError(const std::string& Message) { AddEntry(etError, Message); }

    // Oldest first.
    const TStringList& GetEvents() const { return Events; }
    // Lines of the same form; kept and shown, but nothing adds to them.
    const TStringList& GetProcesses() const { return Processes; }
    TStringList& GetProcesses() { return Processes; }
    // Set by the first warning or error and never cleared.
    bool GetHasWarnings() const { return HasWarnings; }
    bool GetHasErrors() const { return HasErrors; }

private:
    TStringList Events;
    TStringList Processes;
    bool HasWarnings = false;
    bool HasErrors = false;
};

// One event-log line from its parts.
std::string EventLogLine(uint8_t EntryType, const std::string& TimeStamp,
                         const std::string& Message);
