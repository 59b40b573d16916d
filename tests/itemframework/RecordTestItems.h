#pragma once

// Item classes for the record, linker and copy tests, besides those of TestItems.h.

#include "TestItems.h"

#include "itemframework/items/KC.h"
#include "itemframework/items/KCItem.h"

#include <cstdint>
#include <string>
#include <vector>

// Only the code and the name.
class TPlainLeaf : public TKCItem {
    KC_ITEM_CLASS(TPlainLeaf)
    using TKCItem::TKCItem;
};

// A container of plain leaves, boxes and test items.
class TPlainBox : public TKC {
    KC_ITEM_CLASS(TPlainBox)
    using TKC::TKC;
};

// A container whose children are not part of its record.
class TLooseBox : public TKC {
    KC_ITEM_CLASS(TLooseBox)
    using TKC::TKC;
};

// A number whose null value (-1) files leave out.
class TNullItem : public TKCItem {
    KC_ITEM_CLASS(TNullItem)
    enum : int32_t { piValue = TKCItem::PropEnd, PropEnd };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    long double Value = -1;
};

class TRefItemInfo : public TKCClassInfo {
public:
    using TKCClassInfo::TKCClassInfo;
    bool PropHoldsReferences(int32_t Index) const override;
    // Filter 7 leaves the text link out.
    bool IsPropFiltered(int32_t Index, int32_t Filter) const override;
};

// References held as a code number, as a text, and inside a blob of 32-bit codes.
class TRefItem : public TKCItem {
    KC_ITEM_CLASS_WITH_INFO(TRefItem, TRefItemInfo)
    enum : int32_t { piCodeLink = TKCItem::PropEnd, piTextLink, piRefs, PropEnd };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetObjectText(int32_t Index) override;
    void SetObjectText(int32_t Index, const std::string& S) override;
    const uint8_t* GetBlob(int32_t Index, int32_t& Size) override;
    void SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data) override;
    void GetBlobReferences(int32_t Index, std::vector<int32_t>& Codes) override;
    void SetBlobReferences(int32_t Index, const std::vector<int32_t>& Codes) override;
    void SetRefs(const std::vector<int32_t>& Codes);
    std::vector<int32_t> GetRefs() const;

    int32_t CodeLink = -1;
    std::string TextLink;
    std::vector<uint8_t> Refs;
};

// A box of reference items, plain leaves and ref boxes.
class TRefBox : public TKC {
    KC_ITEM_CLASS(TRefBox)
    using TKC::TKC;
};

// Records the state bits its accessors see.
class TStateProbe : public TKCItem {
    KC_ITEM_CLASS(TStateProbe)
    enum : int32_t { piProbe = TKCItem::PropEnd, PropEnd };
    using TKCItem::TKCItem;
    std::string GetText(int32_t Index) override;
    void SetText(int32_t Index, const std::string& S) override;
    std::string Probe = "x";
    // Each read of the probe makes it one character longer.
    bool Grows = false;
    TKCItemState SeenWriting = 0;
    TKCItemState SeenReading = 0;
};

// A property of type $82, which a record stores without a value, before a plain number.
class THighTypeItem : public TKCItem {
    KC_ITEM_CLASS(THighTypeItem)
    enum : int32_t { piHigh = TKCItem::PropEnd, piValue, PropEnd };
    using TKCItem::TKCItem;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    int32_t Value = 0;
    int32_t HighReads = 0;
};
