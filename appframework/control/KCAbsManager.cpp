/*
 * Empties the data-root provider's singleton slot when the provider is destroyed.
 */
#include "appframework/control/KCAbsManager.h"

TKCAbsManager::~TKCAbsManager()
{
    KForgetInstance(this);
}
