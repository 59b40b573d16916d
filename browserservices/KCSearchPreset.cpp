/*
 * Stores the values of search presets and refreshes them before a search. A write by property
 * index comes in through SetBool or SetText, goes on to the named setter and ends in a cfValue
 * notification. PreparePresets walks a folder tree and uses the same setters, so a value that
 * stays the same notifies nobody.
 */
#include "browserservices/KCSearchPreset.h"

#include "platform/widgets/MessageDialogs.h"

namespace {

// The rows stand in the order of piPrompt, piValue, piInitialise and piInitialValue; a new row
// needs its index at the same place in the enum.
constexpr TKCPropInfo PresetProps[] = {
    {"SPP", "Prompt for comparison value", ptBoolean, psYesNo, 0},
    {"PCV", "Value", ptString, psPlainText, 0},
    {"PIN", "Initialise", ptBoolean, psYesNo, 0},
    {"PIV", "Initial Value", ptString, psPlainText, 0},
};
// Folders accept folders as well as presets, which is why PreparePresets calls itself.
constexpr const TKCClassInfo* PresetsChildren[] = {&TKCSearchPreset::ClassInfo,
                                                   &TKCSearchPresets::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(
    TKCSearchPreset, TKCItem,
    {.ClassCode = 82, .DisplayName = "Search preset", .ImageIndex = 10, .Props = PresetProps});
KC_DEFINE_ITEM_CLASS(TKCSearchPresets, TKC,
                     {.ClassCode = 80,
                      .DisplayName = "Search presets",
                      .ImageIndex = 9,
                      .ChildClasses = PresetsChildren});

void TKCSearchPreset::PromptForValue()
{
    // The dialog edits a copy, so cancelling leaves Value as it was.
    std::string Text = Value;
    if (InputQuery("Set Preset Value", GetName(), Text))
        SetValue(Text);
}

void TKCSearchPreset::SetValue(const std::string& Text)
{
    if (Text == Value)
        return;
    Value = Text;
    Notify(this, cfValue);
}

void TKCSearchPreset::SetPrompt(bool On)
{
    if (On == Prompt)
        return;
    Prompt = On;
    Notify(this, cfValue);
}

void TKCSearchPreset::SetInitialise(bool On)
{
    if (On == Initialise)
        return;
    Initialise = On;
    Notify(this, cfValue);
}

void TKCSearchPreset::SetInitialValue(const std::string& Text)
{
    if (Text == InitialValue)
        return;
    InitialValue = Text;
    Notify(this, cfValue);
}

bool TKCSearchPreset::GetBool(int32_t Index)
{
    switch (Index) {
    case piPrompt:
        return Prompt;
    case piInitialise:
        return Initialise;
    // Indices that are not this class's own go to the base class.
    default:
        return TKCItem::GetBool(Index);
    }
}

void TKCSearchPreset::SetBool(int32_t Index, bool On)
{
    switch (Index) {
    case piPrompt:
        return SetPrompt(On);
    case piInitialise:
        return SetInitialise(On);
    default:
        return TKCItem::SetBool(Index, On);
    }
}

std::string TKCSearchPreset::GetText(int32_t Index)
{
    switch (Index) {
    case piValue:
        return Value;
    case piInitialValue:
        return InitialValue;
    default:
        return TKCItem::GetText(Index);
    }
}

void TKCSearchPreset::SetText(int32_t Index, const std::string& S)
{
    switch (Index) {
    case piValue:
        return SetValue(S);
    case piInitialValue:
        return SetInitialValue(S);
    default:
        return TKCItem::SetText(Index, S);
    }
}

void PreparePresets(TKC* Folder)
{
    // Also ends the recursion when a child gives no container.
    if (!Folder)
        return;
    for (int32_t I = 0; I < Folder->GetCount(); ++I) {
        TKCItem* Child = Folder->GetItem(I);
        if (Child->IsInstanceOf(&TKCSearchPreset::ClassInfo)) {
            auto* P = static_cast<TKCSearchPreset*>(Child);
            // Prompting wins over initialising: with both set, the user is asked and is offered
            // the last value, not the initial one.
            if (P->GetPrompt())
                P->PromptForValue();
            else if (P->GetInitialise())
                P->SetValue(P->GetInitialValue());
        } else if (Child->IsInstanceOf(&TKCSearchPresets::ClassInfo)) {
            PreparePresets(Child->AsContainer());
        }
    }
}
