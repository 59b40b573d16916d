#pragma once

// The settings root of "Padrel.dat": the saved map views ("User Defined Gotos"), five texts the
// product keeps but does not use, and the product's data-view configurations, one list per item
// class registered with flag 4 (the diary's classes).
//
//     auto settings = NewItem<TPDSettings>(nullptr, -1, "Settings");
//     TPDViewConfigs* views = settings->GetViewConfigs(); // made with the root, never replaced
//     settings->GetStrings(TPDSettings::piUserGotos)->Add("\"Home\",\"100,200,300,400\"");
//     TStringList names;
//     settings->ListGotoNames(names); // "Home": one name per saved view, in the same order
//
// The view classes add nothing but their class codes: those make the file hold the product's
// own view configurations rather than the data browser's.

#include "browserservices/KCEConfig.h"
#include "browserservices/KCEConfigs.h"
#include "itemframework/items/KCPersistentChildren.h"
#include "platform/core/StringList.h"

#include <array>
#include <cstdint>
#include <string>

class TPDView : public TKCEView {
    KC_ITEM_CLASS(TPDView)
    using TKCEView::TKCEView;
};

class TPDViews : public TKCEViews {
    KC_ITEM_CLASS(TPDViews)
    using TKCEViews::TKCEViews;
    TKCItemOptions GetOptions() const override { return TKCEViews::GetOptions() | ioNoDelete; }
};

class TPDViewConfigs : public TKCEViewSet {
    KC_ITEM_CLASS(TPDViewConfigs)
    using TKCEViewSet::TKCEViewSet;
    // The classes registered with registry flag 4.
    int32_t GetClassFilter() const override { return 4; }
};

class TPDSettings : public TKCPersistentChildren {
    KC_ITEM_CLASS(TPDSettings)
    enum : int32_t {
        piReferenceIndex = TKC::PropEnd,
        piCategoryIndexFile,
        piNameIndexFile,
        piMasterIndexFile,
        piMapPanelSettings,
        piUserGotos,
        PropEnd
    };
    using TKCPersistentChildren::TKCPersistentChildren;

    TKCItemOptions GetOptions() const override
    {
        return TKCPersistentChildren::GetOptions() | ioNoDelete | ioNoDrag;
    }

    // The first direct child of that class; the root makes it at construction.
    TPDViewConfigs* GetViewConfigs() const;

    std::string GetText(int32_t Index) override;
    // A changed text of 3 to 7 is stored and notified (cfValue); an equal one does nothing.
    void SetText(int32_t Index, const std::string& S) override;
    // 8: the root's own list of saved views.
    TStringList* GetStrings(int32_t Index) override;
    // 8: takes a copy of the lines and notifies cfValue, even when they were equal.
    void SetStrings(int32_t Index, const TStringList& Strings) override;

    // Strings := the name (first comma-text field) of every saved view, one entry per line of
    // the list, so an index into Strings is an index into the saved views.
    void ListGotoNames(TStringList& Strings);

private:
    std::array<std::string, 5> FTexts; // 3 to 7
    TStringList FUserGotos;
};
