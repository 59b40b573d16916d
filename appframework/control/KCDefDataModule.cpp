#include "appframework/KCDefDataModule.h"

#include "appframework/KorvelAboutBox.h"

TKCDefDataModule::TKCDefDataModule() : AboutBox(std::make_unique<TKorvelAboutBox>())
{
    AboutBox->UseDefaultLetters();
}

TKCDefDataModule::~TKCDefDataModule() = default;
