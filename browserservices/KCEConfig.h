#pragma once

// Configuration entries of the data browser: one named way of presenting an item class in the
// property editor, with a settings blob and a security level. The data view entry's blob says
// which properties the editor shows, in which order and colours (layout in ViewBlob.h):
//
//     tag 25, reserved 0, line colour; then per property of the class 24 bytes:
//     tag as short string (16), row colour (4), order 1..n, visible, read-only, reserved
//
// A view is always created with a fresh blob for its class as the class is now; a stored blob
// is merged into it by property tag, so views survive properties being added or removed.

#include "itemframework/items/KCItem.h"

#include <cstdint>
#include <vector>

class TAbsKCEConfig : public TKCItem {
    KC_ITEM_CLASS(TAbsKCEConfig)
    using TKCItem::TKCItem;

    // The settings blob and its size in bytes; null with Size 0 when there is none.
    virtual uint8_t* GetData(int32_t& Size) = 0;
    virtual void SetData(int32_t Size, const uint8_t* Data) = 0;
};

class TKCEConfig : public TAbsKCEConfig {
    KC_ITEM_CLASS(TKCEConfig)
    enum : int32_t { piSettings = TKCItem::PropEnd, PropEnd };
    using TAbsKCEConfig::TAbsKCEConfig;

    // 1000 until set: above every user's level, so a new entry may be used by everyone.
    virtual int32_t GetSecurityLevel() const { return SecurityLevel; }
    // A changed level is clamped to the security levels and notified (cfValue).
    virtual void SetSecurityLevel(int32_t Level);
    // Replaces the blob by EntrySize x Count + HeaderSize + 4 bytes, Count being the property
    // count of the owner's target class (0 without one). The new bytes are not cleared.
    virtual uint8_t* AllocateBlob(int32_t EntrySize, int32_t HeaderSize, int32_t& Count);

    uint8_t* GetData(int32_t& Size) override;
    const uint8_t* GetBlob(int32_t Index, int32_t& Size) override;
    void SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data) override;

    // The class whose properties the entry describes: the owner list's target class.
    TKCItemClass GetConfigClass() const;

protected:
    std::vector<uint8_t> Blob;
    int32_t SecurityLevel = 1000;
};

class TKCEView : public TKCEConfig {
    KC_ITEM_CLASS(TKCEView)
    enum : int32_t { piSecurityLevel = TKCEConfig::PropEnd, PropEnd };

    // Builds the default view of the owner's target class: every property visible and
    // writable, in property order, in the default colours.
    TKCEView(TKC* Owner, int32_t UniqueCode, const std::string& Name);

    // Merges a stored view into the current default (Data is not kept).
    void SetData(int32_t Size, const uint8_t* Data) override;

    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;

    // The row the editor showed last; never stored.
    int32_t LastRow = 0;

private:
    void BuildDefaultBlob();
};
