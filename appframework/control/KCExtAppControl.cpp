/*
 * Resolves stored search references to live items: a search result to its item, a preset code to
 * its preset. Preset lookups go from near to far, first from the item's owners or root and then
 * through GlobalSearchPresets, so a near preset hides a global one with the same code. The
 * destructor also releases the search manager when a release function is set.
 */
#include "appframework/control/KCExtAppControl.h"

#include "browserservices/KCSearchPreset.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCShortcut.h"
#include "itemframework/items/KCTraveler.h"
#include "platform/core/StringList.h"

namespace {

constexpr int16_t PresetsClassCode = 80;

// Null when Where is null, when no item has Code, or when the item found is of another class, so
// the cast is valid.
TKCSearchPreset* PresetIn(TKCItem* Where, int32_t Code)
{
    TKCItem* Found = Where ? Where->FindByCode(Code, true) : nullptr;
    return Found && Found->IsInstanceOf(&TKCSearchPreset::ClassInfo)
               ? static_cast<TKCSearchPreset*>(Found)
               : nullptr;
}

} // namespace

TKCExtAppControl::~TKCExtAppControl()
{
    KForgetInstance<TKAppControl>(this);
    if (ReleaseSearchManager)
        ReleaseSearchManager();
}

void TKCExtAppControl::LocateSearchResult(TKCShortcut* Result)
{
    if (!Result)
        return;
    TKCItem* Item = Result->GetTarget();
    if (!Item)
        Item = FindItemByResolveString(Result->GetTargetResolveString());
    if (!Item)
        return;
    Item->ExpandPath(false, false);
    Item->SetSelected(true, true);
}

TKCSearchPreset* TKCExtAppControl::FindSearchPreset(TKCItem* Item, int32_t& PresetCode,
                                                    std::string& PresetName)
{
    TKCSearchPreset* Found = nullptr;
    if (PresetCode != -1 && Item) {
        TKCItem* Near = Item->FindOwnerAcceptingClass(&TKCSearchPresets::ClassInfo);
        Found = PresetIn(Near ? Near : Item->GetRoot(), PresetCode);
        if (!Found)
            Found = PresetIn(GlobalSearchPresets, PresetCode);
    }
    if (Found) {
        if (Found->GetName() != PresetName)
            PresetName = Found->GetName();
    } else {
        // PresetName keeps its old text in this case.
        PresetCode = -1;
    }
    return Found;
}

void TKCExtAppControl::ListSearchPresets(TKCItem* Item, TStringList& Strings)
{
    // Strings is cleared even when neither source exists, so a null Item without global presets
    // gives an empty list.
    Strings.BeginUpdate();
    Strings.Clear();
    if (TKC* Near = Item ? Item->FindOwnerAccepting(PresetsClassCode) : nullptr)
        FillItemStrings(Near, Strings, &TKCSearchPreset::ClassInfo, false, true, true);
    if (GlobalSearchPresets)
        FillItemStrings(GlobalSearchPresets, Strings, &TKCSearchPreset::ClassInfo, false, true,
                        true);
    Strings.EndUpdate();
}
