#include "appframework/KCCompiledFileManager.h"

TKCCompiledFileManager::~TKCCompiledFileManager()
{
    KForgetInstance(this);
}
