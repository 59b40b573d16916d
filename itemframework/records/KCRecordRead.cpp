// Reading item records: the item takes the entries whose tags it knows and whose types match,
// a container creates its children from the child part, and everything else is skipped by the
// lengths and sizes the record gives, which have all been checked before anything changes.

#include "itemframework/items/KC.h"
#include "itemframework/items/KCClassManager.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/records/KCObjLinker.h"
#include "itemframework/records/KCRecord.h"
#include "itemframework/records/KCRecord_p.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringList.h"

#include <cstdint>
#include <string_view>

using namespace KCRecordDetail;

namespace {

// A string of the record in place: its characters stay in the buffer.
std::string_view ReadTag(TKReadCursor& C)
{
    // The two length bytes are checked before they are read, and the characters before the cursor
    // moves. A 5-character tag takes 7 bytes. The returned view is valid only while the record's
    // buffer is.
    C.Need(2, "a string length");
    const size_t n = LoadLE16(C.P);
    C.Need(2 + n, "a string");
    const char* at = reinterpret_cast<const char*>(C.P + 2);
    C.P += 2 + n;
    return {at, n};
}

// Linker may be null; ReadEntry then leaves out the linker calls, so lists and integer links other
// than psLinkCode have no effect.
struct TReadContext {
    TKCObjLinker* Linker;
    bool KeepCode;
};

// Reads one entry and applies it if the class has a stored property with that tag and a fitting
// type. The type and subtype in the record, not those of the property, decide how many bytes are
// read, so an entry that is dropped still leaves the cursor at the next tag.
void ReadEntry(TKCItem& Item, const TPropLayout& Layout, TKReadCursor& C, int32_t& Hint,
               const TReadContext& X)
{
    const std::string_view tag = ReadTag(C);
    // The low byte is the type: a word of $0082 is type $82, which carries no value.
    const uint8_t T = uint8_t(ReadBufWord(C));
    const uint8_t S = uint8_t(ReadBufWord(C));

    const int32_t L = Layout.Find(tag, Hint);
    uint8_t LT = 0;
    uint8_t LS = 0;
    bool stored = false;
    if (L >= 0) {
        const TPropRow& row = Layout.Rows[size_t(L)];
        LT = row.Type;
        LS = row.SubType;
        stored = !(row.Flags & pfNotStored);
    }
    // Numbers need only the same type: ReadNumber decodes by the record's subtype S, so a psInt16
    // entry can fill a psInt32 property. Links also compare the subtype.
    const bool same = stored && T == LT;

    switch (T) {
    case ptString: {
        std::string text = ReadBufString(C);
        if (same)
            Item.SetText(L, text);
        break;
    }
    case ptNumber:
    case ptListIndex: {
        long double value = ReadNumber(C, S);
        if (same) {
            // With KeepCode the item takes over the recorded code; otherwise it keeps its own, and
            // the recorded one goes only to SetStoredCode.
            if (L == TKCItem::piUniqueCode) {
                if (X.KeepCode)
                    Item.SetNumber(L, value);
                Item.SetStoredCode(int32_t(RoundToInt64(value)));
            } else {
                Item.SetNumber(L, value);
            }
        } else if (stored && LT == ptString && T == ptNumber) {
            Item.SetText(L, FloatToStrFixed(value, 2));
        }
        break;
    }
    case ptBoolean: {
        bool value = ReadBufBoolean(C);
        if (same)
            Item.SetBool(L, value);
        break;
    }
    case ptLink: {
        // The subtype must be looked at before reading: psLinkText is followed by a string, every
        // other link subtype by an integer.
        if (S == psLinkText) {
            std::string text = ReadBufString(C);
            if (same && LS == S)
                Item.SetObjectText(L, text);
            break;
        }
        int32_t code = ReadBufInteger(C);
        if (!same || LS != S)
            break;
        if (S == psLinkCode) {
            Item.SetNumber(L, code);
            // When codes are not kept, the number just set is the target's recorded code, so it is
            // also queued with the linker. A negative code queues nothing.
            if (!X.KeepCode && X.Linker && code >= 0)
                X.Linker->AddRelink(&Item, L, {}, code);
        } else if (X.Linker && code >= 0) {
            X.Linker->AddLink(&Item, L, {}, code);
        }
        break;
    }
    case ptLinkType: {
        int16_t code = ReadBufSmallInt(C);
        if (same && code >= 0)
            Item.SetClassRef(L, TKCClassManager::Instance()->FindByCode(code));
        break;
    }
    case ptText:
        if (same) {
            TStringList lines;
            ReadBufStringList(C, &lines);
            Item.SetStrings(L, lines);
        } else {
            ReadBufStringList(C, nullptr);
        }
        break;
    case ptList: {
        uint16_t count = ReadBufWord(C);
        std::vector<int32_t> codes;
        codes.reserve(count);
        for (uint16_t i = 0; i < count; ++i)
            codes.push_back(ReadBufInteger(C));
        if (same && count > 0 && X.Linker)
            X.Linker->AddLink(&Item, L, std::move(codes), -1);
        break;
    }
    case ptBinary: {
        uint32_t n = ReadBufLongWord(C);
        // The length is unsigned in the record but goes to SetBlob as int32_t, so anything above
        // INT32_MAX would turn negative.
        if (n > uint32_t(INT32_MAX))
            throw TKCException("a block of binary data is too large.");
        const uint8_t* data = C.Take(n, "a block of binary data");
        if (same) {
            int32_t size = int32_t(n);
            Item.SetBlob(L, size, data);
            if (X.Linker && Item.PropHoldsReferences(L)) {
                std::vector<int32_t> codes;
                Item.GetBlobReferences(L, codes);
                if (!codes.empty())
                    X.Linker->AddBlobRefs(&Item, L, std::move(codes), -1);
            }
        }
        break;
    }
    default:
        break;
    }
}

// The container whose CreateChild is making a child for a record now.
thread_local const TKC* RecordChildOf = nullptr;

} // namespace

bool KCRecordDetail::TakeRecordChild(const TKC* Container)
{
    // The mark is cleared on the first match, so another child made by the same container during
    // this creation is not taken for a record's child.
    if (!Container || RecordChildOf != Container)
        return false;
    RecordChildOf = nullptr;
    return true;
}

TKCItem* CreateChildForRecord(TKC& Container, int16_t ClassCode, int32_t Position, bool NewCode)
{
    // Puts the previous mark back on every way out, also when CreateChild throws or never takes
    // the mark.
    struct TRestore {
        const TKC* Was;
        ~TRestore() { RecordChildOf = Was; }
    } restore{RecordChildOf};
    RecordChildOf = &Container;
    return Container.CreateChild(ClassCode, Position, NewCode);
}

// Applies the entries to this item, then creates each child and calls itself on the child's
// record. Linker and KeepCode go down unchanged, so the whole tree follows one policy for codes
// and links.
void TKCItem::ReadRecord(TKReadCursor& C, bool Force, bool ForceChildren, bool ReadChildren,
                         bool& Skipped, uint8_t& Kind, TKCObjLinker* Linker, bool KeepCode)
{
    TNesting nest(ReadDepth());
    if (nest.Depth() > MaxRecordDepth)
        throw TKCException("Damaged item record: records are nested more than " +
                           std::to_string(MaxRecordDepth) + " levels deep.");
    // Nested records lie inside the one already checked; checking at each level would walk the
    // deepest records once per level. The check runs on a copy, so C stays at the header.
    if (nest.Outermost()) {
        // Check the whole record first, so a damaged one changes nothing.
        TKReadCursor check = C;
        ValidateItemRecord(check);
    }
    // Must be opened before LayoutOf and live as long as the layout reference is used, since the
    // outermost batch drops the layouts when it ends.
    TKCRecordBatch scope;
    TStateBit reading(*this, isReading);
    const TKCRecordHeader h = PeekRecordHeader(C);
    const uint8_t* start = C.P;
    const uint8_t* end = start + h.Size;
    Kind = h.Kind;
    const TPropLayout& layout = LayoutOf(*this);
    // Without Force a record of another class is stepped over whole, with no entry applied. With
    // Force its entries are still matched by tag and type against this item's own layout.
    if (h.ClassCode != layout.ClassCode && !Force) {
        Skipped = true;
        C.P = end;
        return;
    }
    Skipped = false;
    TKReadCursor body(start + KCRecordHeaderSize, h.Size - KCRecordHeaderSize);
    const TReadContext context{Linker, KeepCode};
    int32_t hint = 0;
    for (uint16_t i = 0; i < h.PropCount; ++i)
        ReadEntry(*this, layout, body, hint, context);

    TKC* self = AsContainer();
    if (!self || h.Kind != 1) {
        // A leaf passes over the child part of a container's record.
        C.P = end;
        return;
    }
    // Here the cursor stops right after the entries, at the child count, and not at the end of the
    // record.
    if (!ReadChildren || !(ForceChildren || self->StoresChildren())) {
        C.P = body.P;
        return;
    }
    uint16_t count = ReadBufWord(body);
    for (uint16_t i = 0; i < count; ++i) {
        const TKCRecordHeader child = PeekRecordHeader(body);
        // The child reads through its own cursor, limited to its Size, and body then advances by
        // that Size. A child that is refused, skipped or only partly read therefore cannot shift
        // its siblings.
        TKReadCursor record(body.P, child.Size);
        if (TKCItem* item = CreateChildForRecord(*self, child.ClassCode, -1, !KeepCode))
            item->ReadRecord(record, Force, ForceChildren, ReadChildren, Skipped, Kind, Linker,
                             KeepCode);
        body.P += child.Size;
    }
    C.P = end;
}
