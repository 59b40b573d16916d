#pragma once

// Item classes for the document, object-file and package tests.

#include "itemframework/items/KC.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/items/KCPersistentChildren.h"

#include <cstdint>

// A name and one stored number, tag "V".
class TDocLeaf : public TKCItem {
    KC_ITEM_CLASS(TDocLeaf)
    enum : int32_t { piValue = TKCItem::PropEnd, PropEnd };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    int32_t Value = 0;
};

// A folder of leaves and folders.
class TDocFolder : public TKC {
    KC_ITEM_CLASS(TDocFolder)
    using TKC::TKC;
};

// A document root of folders and leaves; a new document gets one folder "Defaults".
class TDocRoot : public TKC {
    KC_ITEM_CLASS(TDocRoot)
    using TKC::TKC;
    void AfterLoad(bool NotLoaded) override;
    int32_t DefaultsAdded = 0;
};

// Another document root class, of leaves only.
class TOtherRoot : public TKC {
    KC_ITEM_CLASS(TOtherRoot)
    using TKC::TKC;
};

// A root that always holds one folder.
class TDocSettings : public TKCPersistentChildren {
    KC_ITEM_CLASS(TDocSettings)
    using TKCPersistentChildren::TKCPersistentChildren;
};

constexpr int16_t DocLeafCode = 950;
constexpr int16_t DocFolderCode = 951;
constexpr int16_t DocRootCode = 952;
constexpr int16_t OtherRootCode = 953;
constexpr int16_t DocSettingsCode = 954;

TDocLeaf* AddLeaf(TKC* Owner, const std::string& Name, int32_t Value);
