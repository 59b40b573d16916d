/*
 * Redirects two registry roots to files in FDir, and sets both again before that member removes
 * the folder.
 */
#include "tests/support/TempRegistry.h"

#include "platform/system/Registry.h"

TempRegistry::TempRegistry()
{
    SetRegistryFile(HKEY_CURRENT_USER, UserFile());
    SetRegistryFile(HKEY_LOCAL_MACHINE, MachineFile());
}

TempRegistry::~TempRegistry()
{
    SetRegistryFile(HKEY_CURRENT_USER, "");
    SetRegistryFile(HKEY_LOCAL_MACHINE, "");
}
