#pragma once

// The item application control of programs with the data browser: it adds search presets
// (found for an item in the nearest owner that holds presets, then among the presets shared
// by all data) and the search manager, which it frees.

#include "appframework/control/KCAppControl.h"

#include <cstdint>
#include <string>

class TKCSearchPreset;
class TKCShortcut;
class TStringList;

class TKCExtAppControl : public TKCAppControl {
public:
    ~TKCExtAppControl() override;

    // Finds the item of a search result or a bookmark (by its resolve string once the item
    // itself is gone), expands its owners and selects it.
    virtual void LocateSearchResult(TKCShortcut* Result);

    // The preset with PresetCode near Item (in its nearest owner that holds presets, else its
    // root), then among the global presets. A found preset's name updates PresetName; none
    // found sets PresetCode to -1.
    TKCSearchPreset* FindSearchPreset(TKCItem* Item, int32_t& PresetCode, std::string& PresetName);
    // The presets (named with their owners) under Item's nearest owner that holds presets,
    // then the global ones; each entry holds its preset.
    void ListSearchPresets(TKCItem* Item, TStringList& Strings);

    // The item holding the presets shared by all data, or null.
    TKCItem* GlobalSearchPresets = nullptr;
    // The container of calculator items that the property editor offers under "Apply
    // Equations" (not owned); none in an application without them.
    TKCItem* CalculatorsRoot = nullptr;
    // The equations the data browser offers for every item, or null.
    TKCItem* EquationsRoot = nullptr;
    // The root of the bookmark groups (not owned); its second child class is the bookmark
    // class. Without one the tree view offers no bookmarks.
    TKC* BookmarksRoot = nullptr;

    // Frees the search manager with the control. The manager sits above this layer (it runs
    // searches under the progress gate), so it sets this when it is made.
    static inline void (*ReleaseSearchManager)() = nullptr;
};
