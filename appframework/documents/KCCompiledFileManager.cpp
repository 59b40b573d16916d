/*
 * Passes a compiled-file manager that is being destroyed to KForgetInstance.
 */
#include "appframework/documents/KCCompiledFileManager.h"

TKCCompiledFileManager::~TKCCompiledFileManager()
{
    KForgetInstance(this);
}
