#include "appframework/KCAbsManager.h"

TKCAbsManager::~TKCAbsManager()
{
    KForgetInstance(this);
}
