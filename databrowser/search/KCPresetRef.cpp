#include "databrowser/search/KCPresetRef.h"

#include "appframework/control/KCExtAppControl.h"
#include "browserservices/KCSearchPreset.h"
#include "platform/core/StringList.h"

namespace {

TKCExtAppControl* ExtAppControl()
{
    return dynamic_cast<TKCExtAppControl*>(TKAppControl::AccessInstance(0));
}

} // namespace

TKCSearchPreset* TKCPresetRef::Find(TKCItem* Owner)
{
    if (ID < 0)
        return nullptr;
    // Without presets to look in nothing is found, but the stored link stays: only a lookup
    // that finds the preset gone may drop it.
    TKCExtAppControl* C = ExtAppControl();
    if (!C)
        return nullptr;
    return C->FindSearchPreset(Owner, ID, Name);
}

bool TKCPresetRef::Set(TKCSearchPreset* Preset)
{
    const int32_t Code = Preset ? Preset->GetUniqueCode() : -1;
    const bool Changed = Code != ID;
    ID = Code;
    Name = Preset ? Preset->GetName() : std::string();
    return Changed;
}

void TKCPresetRef::ListChoices(TKCItem* Owner, TStringList& Strings)
{
    Strings.Clear();
    if (TKCExtAppControl* C = ExtAppControl())
        C->ListSearchPresets(Owner, Strings);
}
