#pragma once

#include "tests/support/TempDir.h"

// Points the current user's and the local machine's registry at files in a temporary folder of
// their own for the lifetime of the object, so a test never reads or writes the user's settings.
class TempRegistry {
public:
    TempRegistry();
    ~TempRegistry();
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    std::string UserFile() const { return FDir.File("HKEY_CURRENT_USER.ini"); }
    std::string MachineFile() const { return FDir.File("HKEY_LOCAL_MACHINE.ini"); }

private:
    TempDir FDir;
};
