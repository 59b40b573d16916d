/*
 * Creates the shared about box, whose full type the defaulted destructor needs here.
 */
#include "appframework/control/KCDefDataModule.h"

#include "appframework/dialogs/KorvelAboutBox.h"

TKCDefDataModule::TKCDefDataModule() : AboutBox(std::make_unique<TKorvelAboutBox>())
{
    AboutBox->UseDefaultLetters();
}

TKCDefDataModule::~TKCDefDataModule() = default;
