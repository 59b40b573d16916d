#pragma once

// A link to a search preset as criteria and operands keep it: the preset's unique code and its
// last known name. The preset itself is found again on every use, through the application
// control, so a deleted preset never leaves a dangling pointer.

#include <cstdint>
#include <string>

class TKCItem;
class TKCSearchPreset;
class TStringList;

struct TKCPresetRef {
    int32_t ID = -1;
    std::string Name;

    // The preset near Owner (then among the global ones); refreshes Name, and ID becomes -1
    // once the preset is gone. When the application control offers no presets, none is found
    // and ID and Name are kept.
    TKCSearchPreset* Find(TKCItem* Owner);
    // Stores Preset's code and name (-1 and empty for null); true when the code changed.
    bool Set(TKCSearchPreset* Preset);
    // The presets the application control offers for Owner; empty without any.
    static void ListChoices(TKCItem* Owner, TStringList& Strings);
};
