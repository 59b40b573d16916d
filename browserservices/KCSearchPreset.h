#pragma once

// Search presets: named text values that criteria and equation operands share. A preset can
// ask the user for its value, or start again from an initial value, each time a search that
// holds it runs. Presets live in folders, which may nest.

#include "itemframework/items/KC.h"

#include <string>

class TKCSearchPreset : public TKCItem {
    KC_ITEM_CLASS(TKCSearchPreset)
    enum : int32_t { piPrompt = TKCItem::PropEnd, piValue, piInitialise, piInitialValue, PropEnd };
    using TKCItem::TKCItem;

    // Asks for the value with the preset's name as prompt; cancelling keeps the value.
    virtual void PromptForValue();

    void GetValue(std::string& Text) const { Text = Value; }
    const std::string& GetValue() const { return Value; }
    // Each setter stores a changed value and notifies cfValue; an equal one does nothing.
    void SetValue(const std::string& Text);
    void SetPrompt(bool On);
    void SetInitialise(bool On);
    void SetInitialValue(const std::string& Text);
    bool GetPrompt() const { return Prompt; }
    bool GetInitialise() const { return Initialise; }
    const std::string& GetInitialValue() const { return InitialValue; }

    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool On) override;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;

private:
    bool Prompt = false;
    std::string Value;
    bool Initialise = false;
    std::string InitialValue;
};

class TKCSearchPresets : public TKC {
    KC_ITEM_CLASS(TKCSearchPresets)
    using TKC::TKC;
};

// Before a search runs: every preset of Folder and of its sub-folders that prompts asks for
// its value; one that does not but is set to initialise takes its initial value.
void PreparePresets(TKC* Folder);
