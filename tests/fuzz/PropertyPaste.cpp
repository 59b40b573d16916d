// fuzz-links: databrowser
// Whatever text the clipboard holds when "Properties from Clipboard" runs: its lines go to
// items of the copied class and of other classes; nothing crashes, and a field only ever
// reaches a property with the copied property's tag and type.
#include "databrowser/editor/KCPropertyLines.h"
#include "itemframework/items/KCItem.h"
#include "platform/core/StringList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pastes lines of arbitrary text into three small item classes and traps if a value lands where it
// must not. The leaf class supplies the property list the paste works from and is also one of the
// targets; a second class shares one property with it and a third adds none. Their value getters
// and setters answer for the class's own indices, which start at TKCItem::PropEnd, and hand the
// rest to the base. The entry point ticks properties, deals the lines out in turn, checks the
// stored values, then turns two items back into text.
class TFuzzLeaf : public TKCItem {
    KC_ITEM_CLASS(TFuzzLeaf)
    enum : int32_t { piNote = TKCItem::PropEnd, piCount, piFlag, piLines, piChoice, PropEnd };
    using TKCItem::TKCItem;
    std::string GetText(int32_t I) override { return I == piNote ? Note : TKCItem::GetText(I); }
    void SetText(int32_t I, const std::string& S) override
    {
        if (I == piNote)
            Note = S;
        else
            TKCItem::SetText(I, S);
    }
    long double GetNumber(int32_t I) override
    {
        return I == piCount ? Count : I == piChoice ? Choice : TKCItem::GetNumber(I);
    }
    void SetNumber(int32_t I, long double V) override
    {
        if (I == piCount)
            Count = double(V);
        else if (I == piChoice)
            Choice = int32_t(V);
        else
            TKCItem::SetNumber(I, V);
    }
    bool GetBool(int32_t I) override { return I == piFlag ? Flag : TKCItem::GetBool(I); }
    void SetBool(int32_t I, bool V) override
    {
        if (I == piFlag)
            Flag = V;
        else
            TKCItem::SetBool(I, V);
    }
    TStringList* GetStrings(int32_t I) override
    {
        return I == piLines ? &Lines : TKCItem::GetStrings(I);
    }
    void SetStrings(int32_t I, const TStringList& S) override
    {
        if (I == piLines)
            Lines.Assign(S);
        else
            TKCItem::SetStrings(I, S);
    }
    void GetChoices(int32_t I, TStringList& S) override
    {
        // Cleared first, so an index without choices gives an empty list. The order of adding
        // fixes the stored numbers: Low is 0 and High is 1, the range the entry point checks.
        S.Clear();
        if (I == piChoice) {
            S.Add("Low");
            S.Add("High");
        }
    }
    std::string Note;
    double Count = 0;
    bool Flag = false;
    TStringList Lines;
    int32_t Choice = 0;
};
// Shares only the note (same tag and type at the same index); the next index has another tag.
class TFuzzOther : public TKCItem {
    KC_ITEM_CLASS(TFuzzOther)
    enum : int32_t { piNote = TKCItem::PropEnd, piCode, PropEnd };
    using TKCItem::TKCItem;
    std::string GetText(int32_t I) override { return I == piNote ? Note : TKCItem::GetText(I); }
    void SetText(int32_t I, const std::string& S) override
    {
        if (I == piNote)
            Note = S;
        else
            TKCItem::SetText(I, S);
    }
    long double GetNumber(int32_t I) override { return I == piCode ? Code : TKCItem::GetNumber(I); }
    void SetNumber(int32_t I, long double V) override
    {
        if (I == piCode)
            Code = double(V);
        else
            TKCItem::SetNumber(I, V);
    }
    std::string Note;
    // A known starting value that the entry point compares after the paste, so a change shows that
    // some field was written here.
    double Code = 42;
};
class TFuzzPlain : public TKCItem {
    KC_ITEM_CLASS(TFuzzPlain)
    using TKCItem::TKCItem;
};

constexpr TKCPropInfo LeafProps[] = {
    {"NO", "Note", ptString, psPlainText, 0},  {"CT", "Count", ptNumber, psDouble, 0},
    {"FL", "Flag", ptBoolean, psTrueFalse, 0}, {"LN", "Lines", ptText, psMemo, 0},
    {"CH", "Choice", ptListIndex, psNone, 0},
};
// Code stands at the index of the leaf's Count and has the same type, ptNumber with psDouble; only
// the tags CD and CT tell them apart, so matching by index and type alone would let Count in.
constexpr TKCPropInfo OtherProps[] = {
    {"NO", "Note", ptString, psPlainText, 0},
    {"CD", "Code", ptNumber, psDouble, 0},
};

} // namespace

KC_DEFINE_ITEM_CLASS(TFuzzLeaf, TKCItem,
                     {.ClassCode = 3951, .DisplayName = "Leaf", .Props = LeafProps});
KC_DEFINE_ITEM_CLASS(TFuzzOther, TKCItem,
                     {.ClassCode = 3952, .DisplayName = "Other", .Props = OtherProps});
KC_DEFINE_ITEM_CLASS(TFuzzPlain, TKCItem, {.ClassCode = 3953, .DisplayName = "Plain"});

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the ticked properties (bit n: property n + 1 of the leaf class).
    std::vector<int32_t> Props;
    // A first byte of 0x05 ticks properties 1 and 3. An empty input has no byte to read and leaves
    // the list empty.
    if (size > 0)
        for (int32_t p = 1; p < TFuzzLeaf::PropEnd; ++p)
            if (data[0] & (1u << (p - 1)))
                Props.push_back(p);
    // With an empty input both the offset and the amount taken off are zero, so the length can't
    // wrap below zero.
    const std::string Text(reinterpret_cast<const char*>(data) + (size > 0), size - (size > 0));
    auto First = NewItem<TFuzzLeaf>(nullptr, 1, "first");
    auto Other = NewItem<TFuzzOther>(nullptr, 2, "other");
    auto Plain = NewItem<TFuzzPlain>(nullptr, 3, "plain");
    TKCItem* Items[] = {First.get(), Other.get(), Plain.get()};
    const std::vector<std::string> Lines = SplitPropertyLines(Text);
    for (size_t i = 0; i < Lines.size() && i < 64; ++i)
        PastePropertyLine(Items[i % 3], First.get(), Props, Lines[i]);
    // The other class's code has another tag: no field may reach it.
    if (Other->Code != 42)
        __builtin_trap();
    // -1 is allowed beside the two list positions, as the value for no entry.
    if (First->Choice < -1 || First->Choice > 1)
        __builtin_trap();
    TKCItemList Copy = {First.get(), Other.get()};
    (void)PropertiesToText(Copy, Props);
    return 0;
}
