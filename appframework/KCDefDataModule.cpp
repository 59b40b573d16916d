/*
 * Supplies the defaulted constructor and destructor out of line.
 */
#include "appframework/KCDefDataModule.h"

#include "appframework/KAppControl.h"

TKCDefDataModule::TKCDefDataModule() = default;
TKCDefDataModule::~TKCDefDataModule() = default;
