#pragma once

// Managers that write their own destruction into a shared log, so tests can see in which order
// the application control releases them.

#include "appframework/control/KManagerClasses.h"
#include "appframework/control/KProcessGate.h"
#include "itemframework/items/KObserverManager.h"

#include <string>
#include <vector>

// The log of the current test.
std::vector<std::string>& TestLog();

template <class Base> class TLogged : public Base {
public:
    explicit TLogged(const char* Name = "") : FName(Name) {}
    ~TLogged() override { TestLog().push_back(std::string("free ") + FName); }

private:
    std::string FName;
};

class TLogEventlog : public TLogged<TKEventlogManager> {
public:
    TLogEventlog() : TLogged("event log") {}
};
class TLogCursors : public TLogged<TKCursorManager> {
public:
    TLogCursors() : TLogged("cursor manager") {}
};
class TLogObservers : public TLogged<TKObserverManager> {
public:
    TLogObservers() : TLogged("observer manager") {}
};
class TLogConfig : public TLogged<TKConfigManager> {
public:
    TLogConfig() : TLogged("configuration manager")
    {
        TestLog().push_back("make configuration manager");
    }
};
class TLogGate : public TLogged<TKProcessGate> {
public:
    TLogGate() : TLogged("process gate") {}
};

// Builds the logging managers of the base application control's families.
void InstallLoggingManagers();

// An object that logs when it is freed.
struct TLogOnFree {
    explicit TLogOnFree(std::string AName) : Name(std::move(AName)) {}
    ~TLogOnFree() { TestLog().push_back("free " + Name); }
    std::string Name;
};
