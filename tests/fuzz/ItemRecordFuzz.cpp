// fuzz-links: itemframework
// The item record reader over arbitrary bytes: the first byte picks the reading switches, the
// rest is the record. A damaged record may only raise TKCException; whatever was read must
// write back and read again the same way.
#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KC.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/records/KCObjLinker.h"
#include "platform/core/StringList.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Keeps every value as it comes, whatever its size or sign.
class TFuzzLeaf : public TKCItem {
    KC_ITEM_CLASS(TFuzzLeaf)
    enum : int32_t {
        // The leaf's own numbers start where the base class's end, so a lower index falls through
        // to TKCItem in each accessor below.
        piNumber = TKCItem::PropEnd,
        piIndex,
        piText,
        piFlag,
        piLink,
        piCodeLink,
        piTextLink,
        piClass,
        piLines,
        piList,
        piBlob,
        PropEnd
    };
    using TKCItem::TKCItem;

    long double GetNumber(int32_t Index) override
    {
        // The code link is held as a number, beside the plain number and the list index; piLink
        // and piTextLink go through GetObject and GetObjectText instead.
        if (Index == piNumber || Index == piIndex || Index == piCodeLink)
            return Numbers[Index];
        return TKCItem::GetNumber(Index);
    }
    void SetNumber(int32_t Index, long double Value) override
    {
        if (Index == piNumber || Index == piIndex || Index == piCodeLink) {
            // Held at the width the property is stored with, as a real class holds it.
            double v = double(Value);
            // NaN and the infinities become 0, so GetNumber hands back finite values for these
            // three properties.
            Numbers[Index] = std::isfinite(v) ? v : 0;
        } else
            TKCItem::SetNumber(Index, Value);
    }
    std::string GetText(int32_t Index) override
    {
        return Index == piText ? Text : TKCItem::GetText(Index);
    }
    void SetText(int32_t Index, const std::string& S) override
    {
        if (Index == piText)
            Text = S;
        else
            TKCItem::SetText(Index, S);
    }
    bool GetBool(int32_t Index) override
    {
        return Index == piFlag ? Flag : TKCItem::GetBool(Index);
    }
    void SetBool(int32_t Index, bool Value) override
    {
        if (Index == piFlag)
            Flag = Value;
        else
            TKCItem::SetBool(Index, Value);
    }
    TKCItem* GetObject(int32_t Index) override
    {
        return Index == piLink ? Link : TKCItem::GetObject(Index);
    }
    void SetObject(int32_t Index, TKCItem* Item) override
    {
        if (Index == piLink)
            Link = Item;
        else
            TKCItem::SetObject(Index, Item);
    }
    std::string GetObjectText(int32_t Index) override
    {
        return Index == piTextLink ? LinkText : TKCItem::GetObjectText(Index);
    }
    void SetObjectText(int32_t Index, const std::string& S) override
    {
        if (Index == piTextLink)
            LinkText = S;
        else
            TKCItem::SetObjectText(Index, S);
    }
    TKCItemClass GetClassRef(int32_t Index) override
    {
        return Index == piClass ? Cls : TKCItem::GetClassRef(Index);
    }
    void SetClassRef(int32_t Index, TKCItemClass Value) override
    {
        if (Index == piClass)
            Cls = Value;
        else
            TKCItem::SetClassRef(Index, Value);
    }
    // Hands out the member itself, so a caller can change the lines without SetStrings. The
    // pointer is good for as long as this item lives.
    TStringList* GetStrings(int32_t Index) override
    {
        return Index == piLines ? &Lines : TKCItem::GetStrings(Index);
    }
    void SetStrings(int32_t Index, const TStringList& S) override
    {
        if (Index == piLines)
            Lines.Assign(S);
        else
            TKCItem::SetStrings(Index, S);
    }
    TKCItemList* GetObjectList(int32_t Index) override
    {
        return Index == piList ? &List : TKCItem::GetObjectList(Index);
    }
    void SetObjectList(int32_t Index, const TKCItemList& L) override
    {
        if (Index == piList)
            List = L;
        else
            TKCItem::SetObjectList(Index, L);
    }
    // Size is an output here. An empty blob gives 0 and possibly a null pointer, so callers go by
    // the size before they touch the data.
    const uint8_t* GetBlob(int32_t Index, int32_t& Size) override
    {
        if (Index != piBlob)
            return TKCItem::GetBlob(Index, Size);
        Size = int32_t(Blob.size());
        return Blob.data();
    }
    // Data must hold at least Size bytes, and Size must not be negative. The bytes are copied, so
    // the caller's buffer may go once this returns.
    void SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data) override
    {
        if (Index != piBlob)
            return TKCItem::SetBlob(Index, Size, Data);
        Blob.assign(Data, Data + Size);
    }

    // Indexed by the full property number, without subtracting piNumber first. That is why the
    // array runs up to PropEnd although three of its slots are used.
    double Numbers[PropEnd] = {};
    std::string Text;
    std::string LinkText;
    bool Flag = false;
    // Not owned: the pointer is stored as SetObject gets it and is not deleted here.
    TKCItem* Link = nullptr;
    TKCItemClass Cls = nullptr;
    TStringList Lines;
    TKCItemList List;
    std::vector<uint8_t> Blob;
};

// A container with no properties of its own. It takes leaves and further boxes as children, so a
// record can nest boxes within boxes.
class TFuzzBox : public TKC {
    KC_ITEM_CLASS(TFuzzBox)
    using TKC::TKC;
};

// The rows stand in the order of the leaf's enum, from piNumber to piBlob, eleven in each. A row
// carries no index, so a property added to one needs the same place in the other.
constexpr TKCPropInfo LeafProps[] = {
    {"N", "Number", ptNumber, psDouble, 0},     {"I", "Index", ptListIndex, psInt16, 0},
    {"T", "Text", ptString, psPlainText, 0},    {"F", "Flag", ptBoolean, psYesNo, 0},
    {"L", "Link", ptLink, psNone, 0},           {"LC", "Code Link", ptLink, psLinkCode, 0},
    {"LT", "Text Link", ptLink, psLinkText, 0}, {"C", "Class", ptLinkType, psClass, 0},
    {"S", "Lines", ptText, psMemo, 0},          {"A", "List", ptList, psNone, 0},
    {"B", "Blob", ptBinary, psShapeRecord, 0},
};
constexpr const TKCClassInfo* BoxChildren[] = {&TFuzzLeaf::ClassInfo, &TFuzzBox::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TFuzzLeaf, TKCItem,
                     {.ClassCode = 900, .DisplayName = "Fuzz Leaf", .Props = LeafProps});
KC_DEFINE_ITEM_CLASS(TFuzzBox, TKC,
                     {.ClassCode = 901, .DisplayName = "Fuzz Box", .ChildClasses = BoxChildren});

namespace {

// All goes to both the sizing and the writing call; were they to differ, the buffer would be
// measured for another record than the one written.
std::vector<uint8_t> WriteAll(TKCItem& Item, bool All)
{
    uint16_t count = 0;
    std::vector<uint8_t> bytes(Item.GetRecordSize(All, true, true, 0, count));
    TKWriteCursor c(bytes.data(), bytes.size());
    Item.WriteRecord(c, All, true, 0, true);
    // The size foretold must be met exactly: bytes left over would end up as stray zeros behind
    // the record.
    if (c.Left() != 0)
        std::abort();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // A static initialiser runs once per process, so the classes are registered at the first input
    // and not again for later ones.
    static bool registered = [] {
        TKCClassManager::Instance()->RegisterClass(&TFuzzLeaf::ClassInfo, 0);
        TKCClassManager::Instance()->RegisterClass(&TFuzzBox::ClassInfo, 0);
        return true;
    }();
    (void)registered;
    if (Size < 1)
        return 0;
    // Each switch is one bit, and bit 4 is inverted: it turns the reading of children off. A first
    // byte of 18 (16 + 2) reads into a leaf with forceChildren set, force and keepCode clear, and
    // readChildren still true.
    const uint8_t switches = Data[0];
    const bool force = switches & 1;
    const bool forceChildren = switches & 2;
    const bool readChildren = !(switches & 4);
    const bool keepCode = switches & 8;
    const bool intoLeaf = switches & 16;

    std::unique_ptr<TKCItem> root;
    if (intoLeaf)
        root = NewItem<TFuzzLeaf>(nullptr, 1, "root");
    else
        root = NewItem<TFuzzBox>(nullptr, 1, "root");
    TKCObjLinker* linker = TKCObjLinker::Instance();
    // The linker is shared by all runs in the process, so links queued by an earlier input must
    // not reach this one.
    linker->ClearQueues();
    TKReadCursor c(Data + 1, Size - 1);
    bool skipped = false;
    uint8_t kind = 0;
    try {
        root->ReadRecord(c, force, forceChildren, readChildren, skipped, kind, linker, keepCode);
    } catch (const TKCException&) {
        // A read that broke off halfway may have queued links for items that are destroyed with
        // root on return, so the queues are emptied first.
        linker->ClearQueues();
        return 0;
    }
    // The record starts after the switches byte. With Size 10 the cursor may stand anywhere from
    // offset 1 to offset 10, the latter meaning that all nine bytes were used.
    if (c.P < Data + 1 || c.P > Data + Size)
        std::abort();
    TKCItem* r = root.get();
    // Links are resolved once the whole tree is there, because a link may name an item that comes
    // later in the record. Codes are looked up from the root.
    linker->Resolve(r,
                    [r](int32_t Code, bool Recursive) { return r->FindByCode(Code, Recursive); });

    // What was read writes back and reads again; a copy, which keeps every value (files leave
    // empty texts out, so an empty name comes back as a new item's name), writes the same bytes.
    for (bool all : {false, true}) {
        std::vector<uint8_t> first = WriteAll(*root, all);
        std::unique_ptr<TKCItem> again;
        if (intoLeaf)
            again = NewItem<TFuzzLeaf>(nullptr, 1, "");
        else
            again = NewItem<TFuzzBox>(nullptr, 1, "");
        TKReadCursor rc(first.data(), first.size());
        // The switches are fixed here and do not follow the input's first byte. An exception is
        // not caught, so a record that was written but cannot be read back counts as a failure.
        again->ReadRecord(rc, false, true, true, skipped, kind, linker, true);
        if (rc.Left() != 0)
            std::abort();
        TKCItem* a = again.get();
        // The copy's links are looked up in its own tree, not in root's, and before it is written
        // again below.
        linker->Resolve(
            a, [a](int32_t Code, bool Recursive) { return a->FindByCode(Code, Recursive); });
        // With all false, the check ends at the record being read to its last byte; the byte
        // comparison applies to the second pass alone.
        if (all && WriteAll(*again, all) != first)
            std::abort();
    }
    return 0;
}
