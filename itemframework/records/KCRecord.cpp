/*
 * Measures, writes and checks item records: a 12-byte header, the property entries and, for
 * containers, a child count followed by the child records. GetRecordSize and WriteRecord both let
 * PlanEntry decide what is stored, so that the size and the bytes agree. Both take the class's
 * property table from a per-thread cache that lives as long as a TKCRecordBatch is open.
 * ValidateItemRecord walks the raw bytes without making any item. Nesting counters, kept per
 * thread, limit the depth and tell the outermost record from those inside it.
 */
#include "itemframework/records/KCRecord.h"

#include "itemframework/items/KC.h"
#include "itemframework/items/KCException.h"
#include "itemframework/items/KCItem.h"
#include "itemframework/records/KCRecord_p.h"
#include "platform/core/StringList.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

using namespace KCRecordDetail;

namespace {

// Where in a record the checker is, for its message.
struct TPlace {
    int16_t ClassCode = 0;
    // -1 while the checker is not inside a property entry; the message then names only the class
    // code.
    int32_t Entry = -1;
    std::string Tag;
};

// CheckRecord recognises messages made here by their first words, so the two texts must stay the
// same.
[[noreturn]] void RaiseDamaged(const TPlace& Place, const std::string& What)
{
    std::string where = "class code " + std::to_string(Place.ClassCode);
    if (Place.Entry >= 0)
        where += ", entry " + std::to_string(Place.Entry) + " \"" + Place.Tag + "\"";
    throw TKCException("Damaged item record (" + where + "): " + What);
}

// A string of the record in place: its characters stay in the buffer.
std::string_view ReadBufStringView(TKReadCursor& C)
{
    // The length is checked before it is read, then the whole string. The view points into the
    // record's buffer and is valid only as long as that buffer.
    C.Need(2, "a string length");
    const size_t n = LoadLE16(C.P);
    C.Need(2 + n, "a string");
    const char* at = reinterpret_cast<const char*>(C.P + 2);
    C.P += 2 + n;
    return {at, n};
}

void SkipBufString(TKReadCursor& C)
{
    ReadBufStringView(C);
}

// Moves past one value without decoding it. The widths must match what WriteEntry stores; one
// wrong step and the next tag would be read from the middle of a value.
void SkipValue(TKReadCursor& C, uint8_t Type, uint8_t SubType)
{
    switch (Type) {
    case ptString:
        SkipBufString(C);
        break;
    case ptNumber:
    case ptListIndex:
        C.Skip(NumberWidth(SubType), "a number");
        break;
    case ptBoolean:
        C.Skip(1, "a boolean");
        break;
    case ptLink:
        if (SubType == psLinkText)
            SkipBufString(C);
        else
            C.Skip(4, "a link code");
        break;
    case ptLinkType:
        C.Skip(2, "a class code");
        break;
    case ptText: {
        const uint16_t count = ReadBufWord(C);
        for (uint16_t i = 0; i < count; ++i)
            SkipBufString(C);
        break;
    }
    case ptList: {
        uint16_t count = ReadBufWord(C);
        // Widened before multiplying: 65535 codes take 262140 bytes, which 16 bits cannot hold.
        C.Skip(size_t(count) * 4, "a list of item codes");
        break;
    }
    case ptBinary: {
        uint32_t n = ReadBufLongWord(C);
        C.Skip(n, "a block of binary data");
        break;
    }
    default: // no value is stored for type 0 and for types above 9
        break;
    }
}

// Checks one record and, by recursion, the records inside it, and leaves C behind it. Any failure
// is raised with the class code and, where there is one, the entry at which it was found.
void CheckRecord(TKReadCursor& C, int32_t Depth)
{
    TPlace place;
    TKCRecordHeader h;
    try {
        h = PeekRecordHeader(C);
    } catch (const TKCException& e) {
        // The header could not be read, so the class code in this message is still 0.
        RaiseDamaged(place, e.what());
    }
    place.ClassCode = h.ClassCode;
    if (Depth > MaxRecordDepth)
        RaiseDamaged(place, "records are nested more than " + std::to_string(MaxRecordDepth) +
                                " levels deep.");
    // The cursor ends where this record ends, so a damaged entry or child cannot run on into the
    // next record. The subtraction needs a header size of at least 12.
    TKReadCursor body(C.P + KCRecordHeaderSize, h.Size - KCRecordHeaderSize);
    // The tag is copied for the message only.
    std::string_view tag;
    try {
        for (int32_t i = 0; i < h.PropCount; ++i) {
            place.Entry = i;
            // Cleared first, so that a failure while reading this tag does not name the tag of the
            // entry before.
            tag = {};
            tag = ReadBufStringView(body);
            // Type and subtype are stored as 16-bit words, of which the low byte is used.
            uint8_t type = uint8_t(ReadBufWord(body));
            uint8_t sub = uint8_t(ReadBufWord(body));
            const uint8_t* value = body.P;
            SkipValue(body, type, sub);
            // Every item class keeps its unique code as property 0, tagged "U".
            // Widths of 16 bits and less always hold a code.
            const bool narrow = sub == psInt8 || sub == psInt16 || sub == psByte || sub == psWord;
            if (!narrow && tag.size() == 1 && tag[0] == 'U' &&
                (type == ptNumber || type == ptListIndex)) {
                // A cursor over just the bytes that SkipValue passed, so reading the number does
                // not move the walk.
                TKReadCursor v(value, size_t(body.P - value));
                long double code = RoundHalfEven(ReadNumber(v, sub));
                // Written as a negated range test so that a NaN fails it too. An unsigned
                // 3000000000 is refused, while 2147483647.4 rounds to the largest code and passes.
                if (!(code >= std::numeric_limits<int32_t>::min() &&
                      code <= std::numeric_limits<int32_t>::max())) {
                    place.Tag = std::string(tag);
                    RaiseDamaged(place, "the unique code is out of range.");
                }
            }
        }
        // The entries are done: a failure in the child count is then reported without an entry
        // number.
        place.Entry = -1;
        if (h.Kind == 1) {
            uint16_t count = ReadBufWord(body);
            for (uint16_t i = 0; i < count; ++i)
                CheckRecord(body, Depth + 1);
        }
    } catch (const TKCException& e) {
        std::string what = e.what();
        // Raised by a nested record or by the code test above, and already carrying its place;
        // wrapping it again would hide where the damage is.
        if (what.rfind("Damaged item record", 0) == 0)
            throw;
        place.Tag = std::string(tag);
        RaiseDamaged(place, what);
    }
    // Moves by the size in the header, which lets LoadTransfer compare the record with its block.
    C.P += h.Size;
}

// Counts and string lengths are 16-bit words in the record; a larger number is refused here
// instead of being cut when it is written.
[[noreturn]] void RaiseTooMany(const TKCItem& Item, const std::string& What, size_t Count)
{
    throw TKCException(std::string(Item.ClassName()) + " - " + What + " (" + std::to_string(Count) +
                       "); a record holds at most 65535.");
}

// A text of more than MaxBufCount bytes as the record stores it (StoredBufString); raises,
// naming the property, when the record cannot hold it.
std::string StoredForm(const TKCItem& Item, int32_t L, const std::string& Text)
{
    std::string form;
    if (!StoredBufString(Text, form))
        RaiseTooMany(Item, "the text of \"" + Item.GetPropName(L) + "\" is too long", Text.size());
    return form;
}

// One property entry as it will be written: its decision and its value.
struct TEntry {
    // Points into the cached layout, so the entry must not outlive the open TKCRecordBatch.
    const std::string* Tag = nullptr;
    uint8_t Type = 0; // as the class gives it; types above 9 store no value
    uint8_t SubType = 0;
    std::string Text;
    long double Number = 0;
    bool Bool = false;
    // The linked item's unique code, -1 when the link is empty.
    int32_t Code = -1;
    int16_t ClassCode = -1;
    // Lines and List are borrowed from the item and not copied; the entry has to be written before
    // the item changes them.
    const TStringList* Lines = nullptr;
    const TKCItemList* List = nullptr;
    // The bytes of the whole entry with its tag, not of the value alone.
    uint64_t Size = 0;
};

// Blobs are read between LockBlob and UnlockBlob, also when only their size is wanted.
class TBlobLock {
public:
    // The destructor unlocks also when an exception leaves the block.
    TBlobLock(TKCItem& Item, int32_t Index) : FItem(Item), FIndex(Index) { Item.LockBlob(Index); }
    ~TBlobLock() { FItem.UnlockBlob(FIndex); }
    TBlobLock(const TBlobLock&) = delete;
    TBlobLock& operator=(const TBlobLock&) = delete;

private:
    TKCItem& FItem;
    int32_t FIndex;
};

// Decides whether property L goes into the record and fetches its value. Files (All false)
// leave default values out.
// Sizing (Keep false) only needs the length of a text: the text is not kept for writing.
template <bool Keep>
bool PlanEntry(TKCItem& Item, const TPropLayout& Layout, int32_t L, bool All, int32_t Filter,
               TEntry& E)
{
    const TPropRow& Row = Layout.Rows[size_t(L)];
    if (Row.Flags & pfNotStored)
        return false;
    // Filter 0 stands for no filter; the item is then not asked.
    if (Filter != 0 && Item.IsPropFiltered(L, Filter))
        return false;
    E.Type = Row.Type;
    E.SubType = Row.SubType;
    uint64_t value = 0;
    switch (E.Type) {
    case ptString: {
        std::string text = Item.GetText(L);
        if (!All && text.empty())
            return false;
        if (text.size() > MaxBufCount)
            text = StoredForm(Item, L, text);
        // Two bytes of length, then the characters.
        value = 2 + text.size();
        if constexpr (Keep)
            E.Text = std::move(text);
        break;
    }
    case ptNumber:
    case ptListIndex: {
        // The size of a number does not depend on its value: sizing asks for it only where
        // a null value leaves it out.
        const bool nullable = !All && Layout.NullSupported;
        if (Keep || nullable)
            E.Number = Item.GetNumber(L);
        // Left out only when the class supports a null value and the number equals it; otherwise a
        // 0 is stored like any other number.
        if (nullable && E.Number == Layout.NullValue)
            return false;
        value = NumberWidth(E.SubType);
        break;
    }
    case ptBoolean:
        if constexpr (Keep)
            E.Bool = Item.GetBool(L);
        value = 1;
        break;
    case ptLink:
        // Links by code and by text are stored even in files when they are empty; only object
        // links can be left out below.
        if (E.SubType == psLinkCode) {
            if constexpr (Keep)
                E.Number = Item.GetNumber(L);
            value = 4;
        } else if (E.SubType == psLinkText) {
            E.Text = Item.GetObjectText(L);
            if (E.Text.size() > MaxBufCount)
                E.Text = StoredForm(Item, L, E.Text);
            value = 2 + E.Text.size();
        } else {
            TKCItem* target = Item.GetObject(L);
            if (!All && !target)
                return false;
            E.Code = target ? target->GetUniqueCode() : -1;
            value = 4;
        }
        break;
    case ptLinkType: {
        TKCItemClass cls = Item.GetClassRef(L);
        if (!All && !cls)
            return false;
        E.ClassCode = cls ? cls->ClassCode() : int16_t(-1);
        value = 2;
        break;
    }
    case ptText:
        E.Lines = Item.GetStrings(L);
        if (!All && (!E.Lines || E.Lines->Empty()))
            return false;
        value = 2;
        if (E.Lines) {
            if (size_t(E.Lines->Count()) > MaxBufCount)
                RaiseTooMany(Item, "a list of strings is too long", size_t(E.Lines->Count()));
            // Two strings "ab" and "" take 2 for the count, 4 and 2: 8 bytes. Long strings are
            // measured in their stored form, since that is what reaches the record.
            for (int i = 0; i < E.Lines->Count(); ++i) {
                const std::string& s = (*E.Lines)[i];
                const size_t n = s.size() > MaxBufCount ? StoredForm(Item, L, s).size() : s.size();
                value += 2 + n;
            }
        }
        break;
    case ptList:
        E.List = Item.GetObjectList(L);
        if (!All && (!E.List || E.List->empty()))
            return false;
        if (E.List && E.List->size() > MaxBufCount)
            RaiseTooMany(Item, "a list of items is too long", E.List->size());
        value = 2 + 4 * uint64_t(E.List ? E.List->size() : 0);
        break;
    case ptBinary: {
        int32_t size = 0;
        TBlobLock lock(Item, L);
        const uint8_t* data = Item.GetBlob(L, size);
        // No data or a negative size counts as an empty blob, here and in WriteEntry alike.
        if (!data || size < 0)
            size = 0;
        if (!All && size == 0)
            return false;
        value = 4 + uint64_t(size);
        break;
    }
    default:
        // Editor-only entries have no value; copies keep even them.
        if (!All)
            return false;
        break;
    }
    if (Row.Tag.size() > MaxBufCount)
        RaiseTooMany(Item, "the tag of property " + std::to_string(L) + " is too long",
                     Row.Tag.size());
    E.Tag = &Row.Tag;
    // Tag length, tag, two words for type and subtype, then the value: a boolean tagged "AB" takes
    // 2 + 2 + 4 + 1 = 9 bytes.
    E.Size = 2 + E.Tag->size() + 4 + value;
    return true;
}

// A string whose length the plan has checked. Tags and names are a few characters, for which
// a call of memcpy costs more than the copy.
void WriteCheckedString(TKWriteCursor& C, const std::string& S)
{
    const size_t n = S.size();
    uint8_t* p = C.Take(2 + n, "a string");
    StoreLE16(p, uint16_t(n));
    if (n <= 16) {
        for (size_t i = 0; i < n; ++i)
            p[2 + i] = uint8_t(S[i]);
    } else {
        std::memcpy(p + 2, S.data(), n);
    }
}

// Writes the entry as PlanEntry<true> planned it. Each branch has to produce exactly the bytes
// counted there, since WriteRecord compares the totals, and the layout SkipValue walks over.
void WriteEntry(TKWriteCursor& C, TKCItem& Item, int32_t L, const TEntry& E)
{
    WriteCheckedString(C, *E.Tag);
    WriteBufWord(C, E.Type);
    WriteBufWord(C, E.SubType);
    switch (E.Type) {
    case ptString:
        WriteCheckedString(C, E.Text);
        break;
    case ptNumber:
    case ptListIndex:
        WriteNumber(C, E.SubType, E.Number);
        break;
    case ptBoolean:
        WriteBufBoolean(C, E.Bool);
        break;
    case ptLink:
        if (E.SubType == psLinkCode)
            WriteBufInteger(C, int32_t(RoundToInt64(E.Number)));
        else if (E.SubType == psLinkText)
            WriteCheckedString(C, E.Text);
        else
            WriteBufInteger(C, E.Code);
        break;
    case ptLinkType:
        WriteBufSmallInt(C, E.ClassCode);
        break;
    case ptText:
        WriteBufWord(C, uint16_t(E.Lines ? E.Lines->Count() : 0));
        if (E.Lines)
            for (int i = 0; i < E.Lines->Count(); ++i)
                WriteBufString(C, (*E.Lines)[i]);
        break;
    case ptList:
        WriteBufWord(C, uint16_t(E.List ? E.List->size() : 0));
        if (E.List)
            for (TKCItem* entry : *E.List)
                WriteBufInteger(C, entry ? entry->GetUniqueCode() : -1);
        break;
    case ptBinary: {
        int32_t size = 0;
        // The plan kept only the size, not the data, so the blob is locked and fetched again.
        // Should its size have changed in between, the total check in WriteRecord notices.
        TBlobLock lock(Item, L);
        const uint8_t* data = Item.GetBlob(L, size);
        if (!data || size < 0)
            size = 0;
        WriteBufLongWord(C, uint32_t(size));
        C.Put(data, size_t(size), "a block of binary data");
        break;
    }
    default:
        break;
    }
}

// ForceChildren overrides a container that does not store its children, but not WithChildren being
// false. It is passed on as false to the children, so it acts on the outermost record only.
bool WritesChildren(const TKC* Container, bool WithChildren, bool ForceChildren)
{
    return WithChildren && (ForceChildren || Container->StoresChildren());
}

// Separate from WriteDepth because WriteRecord calls GetRecordSize: with one shared counter, that
// sizing would count as nested and not as an outermost record.
int32_t& SizeDepth()
{
    thread_local int32_t depth = 0;
    return depth;
}

// The last whole record sized on this thread. Callers size a record, make the buffer and
// write it: the write then takes that size instead of sizing the tree a second time, and
// only sizes again when the bytes it wrote disagree.
struct TSizedRecord {
    // Only compared with the item being written, never followed, so it may point to an item that
    // is gone. Null matches no item.
    const TKCItem* Item = nullptr;
    bool All = false;
    bool WithChildren = false;
    bool ForceChildren = false;
    int32_t Filter = 0;
    uint32_t Size = 0;
    uint16_t Count = 0;
};

TSizedRecord& LastSized()
{
    thread_local TSizedRecord sized;
    return sized;
}

// The same limit as in CheckRecord, so a tree too deep to pass the check is refused when it is
// sized or written.
void CheckWriteDepth(const TKCItem& Item, int32_t Depth)
{
    if (Depth > MaxRecordDepth)
        throw TKCException(std::string(Item.ClassName()) + " - the tree is nested more than " +
                           std::to_string(MaxRecordDepth) + " levels deep to be stored.");
}

void Store16At(uint8_t* P, uint16_t V)
{
    P[0] = uint8_t(V);
    P[1] = uint8_t(V >> 8);
}

// Low byte first, like the rest of the record. Used to fill in the header once the size is known.
void Store32At(uint8_t* P, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        P[i] = uint8_t(V >> (8 * i));
}

} // namespace

namespace KCRecordDetail {

namespace {

// Plain data, so that reaching it needs no per-access initialisation check; the layouts are
// made by the outermost scope and freed when it ends.
struct TScopeData {
    // Held by pointer so that the layouts stay in place when the vector grows; Last and the
    // references given out by LayoutOf point at them.
    std::vector<std::unique_ptr<TPropLayout>> Layouts;
};

// Data is set only while Scopes is above zero. Last is the layout asked for most recently.
struct TLayoutCache {
    int32_t Scopes;
    TScopeData* Data;
    const TPropLayout* Last;
};
thread_local TLayoutCache Cache{0, nullptr, nullptr};

} // namespace

// Needs an open TKCRecordBatch, as Data is null without one; the reference is good until the
// outermost batch ends. Tries the last layout first, which serves runs of items of one class, then
// the others of this batch, and otherwise builds the table from the class.
const TPropLayout& LayoutOf(const TKCItem& Item)
{
    const TKCClassInfo* cls = &Item.ClassType();
    TLayoutCache& c = Cache;
    if (c.Last && c.Last->Class == cls)
        return *c.Last;
    for (const auto& l : c.Data->Layouts)
        if (l->Class == cls)
            return *(c.Last = l.get());
    auto l = std::make_unique<TPropLayout>();
    l->Class = cls;
    l->ClassCode = cls->ClassCode();
    l->NullSupported = cls->NullSupported();
    l->NullValue = cls->NullValue();
    const int32_t n = cls->PropCount();
    l->Rows.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        TPropRow& row = l->Rows[size_t(i)];
        row.Type = cls->GetPropType(i, row.SubType);
        row.Flags = cls->GetPropFlags(i);
        row.Tag = cls->GetPropTag(i);
    }
    c.Data->Layouts.push_back(std::move(l));
    return *(c.Last = c.Data->Layouts.back().get());
}

// Tags are a few characters: compared in place, without a call.
static bool SameTag(const std::string& A, std::string_view B)
{
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < B.size(); ++i)
        if (A[i] != B[i])
            return false;
    return true;
}

// Hint is the row after the last match. Entries that come in class order are found at once: with
// rows A, B, C and Hint 1, "B" answers 1 and moves Hint to 2. Otherwise all rows are searched and
// the first match counts; a miss answers -1 and leaves Hint alone.
int32_t TPropLayout::Find(std::string_view Tag, int32_t& Hint) const
{
    const int32_t n = int32_t(Rows.size());
    if (Hint >= 0 && Hint < n && SameTag(Rows[size_t(Hint)].Tag, Tag))
        return Hint++;
    for (int32_t i = 0; i < n; ++i) {
        if (SameTag(Rows[size_t(i)].Tag, Tag)) {
            Hint = i + 1;
            return i;
        }
    }
    return -1;
}

int32_t& WriteDepth()
{
    thread_local int32_t depth = 0;
    return depth;
}

int32_t& ReadDepth()
{
    thread_local int32_t depth = 0;
    return depth;
}

// Subtypes without a case are read as a 32-bit integer. WriteNumber has the same default, and the
// two must change together or written records no longer read back.
long double ReadNumber(TKReadCursor& C, uint8_t SubType)
{
    switch (SubType) {
    case psInt8:
        return ReadBufShortInt(C);
    case psInt16:
        return ReadBufSmallInt(C);
    case psInt64:
        return static_cast<long double>(ReadBufInt64(C));
    case psByte:
        return ReadBufByte(C);
    case psWord:
        return ReadBufWord(C);
    case psLongWord:
        return ReadBufLongWord(C);
    case psSingle:
        return ReadBufSingle(C);
    case psDouble:
        return ReadBufDouble(C);
    case psExtended:
        return ReadBufExtended(C);
    case psComp:
        return static_cast<long double>(ReadBufComp(C));
    case psCurrency:
        return ReadBufCurrency(C);
    default:
        return ReadBufInteger(C);
    }
}

// Whole-number subtypes are rounded first and then narrowed to their width, which keeps the low
// bits only: 300 written as psByte becomes 44. The caller has to keep values in range.
void WriteNumber(TKWriteCursor& C, uint8_t SubType, long double Value)
{
    switch (SubType) {
    case psInt8:
        WriteBufShortInt(C, int8_t(RoundToInt64(Value)));
        break;
    case psInt16:
        WriteBufSmallInt(C, int16_t(RoundToInt64(Value)));
        break;
    case psInt64:
        WriteBufInt64(C, RoundToInt64(Value));
        break;
    case psByte:
        WriteBufByte(C, uint8_t(RoundToInt64(Value)));
        break;
    case psWord:
        WriteBufWord(C, uint16_t(RoundToInt64(Value)));
        break;
    case psLongWord:
        WriteBufLongWord(C, uint32_t(RoundToInt64(Value)));
        break;
    case psSingle:
        WriteBufSingle(C, float(Value));
        break;
    case psDouble:
        WriteBufDouble(C, double(Value));
        break;
    case psExtended:
        WriteBufExtended(C, Value);
        break;
    case psComp:
        WriteBufComp(C, RoundToInt64(Value));
        break;
    case psCurrency:
        WriteBufCurrency(C, Value);
        break;
    default:
        WriteBufInteger(C, int32_t(RoundToInt64(Value)));
        break;
    }
}

} // namespace KCRecordDetail

// Batches may be nested; the outermost makes the cache and the inner ones share it. Holding one
// around many records saves building the property tables again for each.
TKCRecordBatch::TKCRecordBatch()
{
    if (KCRecordDetail::Cache.Scopes++ == 0)
        KCRecordDetail::Cache.Data = new TScopeData();
}

// Last is reset along with the data because it points into it. The count is per thread, so a batch
// must end on the thread it began on.
TKCRecordBatch::~TKCRecordBatch()
{
    if (--KCRecordDetail::Cache.Scopes == 0) {
        delete KCRecordDetail::Cache.Data;
        KCRecordDetail::Cache.Data = nullptr;
        KCRecordDetail::Cache.Last = nullptr;
    }
}

// Kind at 0, class code at 2, size at 4 and property count at 8, with zeros at 1 and 10.
// WriteRecord later fills in offsets 4 and 8 directly, so these places must not move alone.
void WriteRecordHeader(TKWriteCursor& C, const TKCRecordHeader& Header)
{
    uint8_t* p = C.Take(KCRecordHeaderSize, "an item record header");
    p[0] = Header.Kind;
    p[1] = 0;
    StoreLE16(p + 2, uint16_t(Header.ClassCode));
    StoreLE32(p + 4, Header.Size);
    StoreLE16(p + 8, Header.PropCount);
    StoreLE16(p + 10, 0);
}

// Gives only the reason; CheckRecord puts the place in front when it passes the message on.
void RaiseBadRecordSize(uint32_t Size, size_t Left)
{
    if (Size < KCRecordHeaderSize)
        throw TKCException("the record size " + std::to_string(Size) +
                           " is smaller than its 12-byte header.");
    throw TKCException("the record size " + std::to_string(Size) + " runs past the " +
                       std::to_string(Left) + " bytes that are there.");
}

// The outermost record counts as level 1. On success C stands behind the record; bytes after it
// are the caller's matter.
void ValidateItemRecord(TKReadCursor& C)
{
    CheckRecord(C, 1);
}

// Adds up what WriteRecord would write with the same choices, calling itself for the children.
// Count receives the number of entries of this record alone.
uint32_t TKCItem::GetRecordSize(bool All, bool WithChildren, bool ForceChildren, int32_t Filter,
                                uint16_t& Count)
{
    TNesting nest(SizeDepth());
    CheckWriteDepth(*this, nest.Depth());
    TKCRecordBatch scope;
    TStateBit writing(*this, isWriting);
    const TPropLayout& layout = LayoutOf(*this);
    // Summed in 64 bits, so that a total beyond 32 bits is seen and refused below instead of
    // wrapping round.
    uint64_t size = KCRecordHeaderSize;
    uint32_t entries = 0;
    for (int32_t L = 0, n = int32_t(layout.Rows.size()); L < n; ++L) {
        TEntry e;
        if (PlanEntry<false>(*this, layout, L, All, Filter, e)) {
            size += e.Size;
            ++entries;
        }
    }
    if (entries > MaxBufCount)
        RaiseTooMany(*this, "too many properties to store", entries);
    if (TKC* self = AsContainer()) {
        // The child count is there for containers even when no children are written: without
        // entries, a container takes 14 bytes and a plain item 12.
        size += 2;
        if (WritesChildren(self, WithChildren, ForceChildren)) {
            if (size_t(self->GetCount()) > MaxBufCount)
                RaiseTooMany(*this, "too many children to store", size_t(self->GetCount()));
            for (int32_t i = 0; i < self->GetCount(); ++i) {
                uint16_t childCount = 0;
                size +=
                    self->GetItem(i)->GetRecordSize(All, WithChildren, false, Filter, childCount);
            }
        }
    }
    if (size > std::numeric_limits<uint32_t>::max())
        throw TKCException(std::string(ClassName()) + " - the record of " + std::to_string(size) +
                           " bytes is too large to be stored.");
    Count = uint16_t(entries);
    // Only a whole record is remembered: the sizes of children would overwrite the one that the
    // coming write can use.
    if (nest.Outermost())
        LastSized() = {this, All, WithChildren, ForceChildren, Filter, uint32_t(size), Count};
    return uint32_t(size);
}

// Writes the header with size and count still zero, then the entries and children, and fills in
// both numbers from what was written. The outermost call also compares them with the size worked
// out beforehand.
void TKCItem::WriteRecord(TKWriteCursor& C, bool All, bool WithChildren, int32_t Filter,
                          bool ForceChildren)
{
    TNesting nest(WriteDepth());
    CheckWriteDepth(*this, nest.Depth());
    TKCRecordBatch scope;
    TStateBit writing(*this, isWriting);
    // The outermost record is sized up front, or was just sized by the caller; the records
    // inside it get their sizes from the bytes they took.
    uint32_t expected = 0;
    uint16_t expectedCount = 0;
    bool sizedByCaller = false;
    if (nest.Outermost()) {
        const TSizedRecord sized = LastSized();
        // Taken once and cleared, so that a later write cannot pick up a size from before the item
        // changed.
        LastSized() = {};
        if (sized.Item == this && sized.All == All && sized.WithChildren == WithChildren &&
            sized.ForceChildren == ForceChildren && sized.Filter == Filter) {
            expected = sized.Size;
            expectedCount = sized.Count;
            sizedByCaller = true;
        } else {
            expected = GetRecordSize(All, WithChildren, ForceChildren, Filter, expectedCount);
            // GetRecordSize has just remembered this size, which is meant for the present write
            // only.
            LastSized() = {};
            C.Need(expected, "an item record");
        }
    }
    // Kept because C moves on; the size and count are stored relative to it at the end.
    uint8_t* start = C.P;
    TKC* self = AsContainer();
    const TPropLayout& layout = LayoutOf(*this);
    WriteRecordHeader(C, {uint8_t(self ? 1 : 0), layout.ClassCode, 0, 0});
    uint32_t entries = 0;
    for (int32_t L = 0, n = int32_t(layout.Rows.size()); L < n; ++L) {
        TEntry e;
        if (PlanEntry<true>(*this, layout, L, All, Filter, e)) {
            WriteEntry(C, *this, L, e);
            ++entries;
        }
    }
    if (entries > MaxBufCount)
        RaiseTooMany(*this, "too many properties to store", entries);
    if (self) {
        if (WritesChildren(self, WithChildren, ForceChildren)) {
            if (size_t(self->GetCount()) > MaxBufCount)
                RaiseTooMany(*this, "too many children to store", size_t(self->GetCount()));
            WriteBufWord(C, uint16_t(self->GetCount()));
            for (int32_t i = 0; i < self->GetCount(); ++i)
                self->GetItem(i)->WriteRecord(C, All, WithChildren, Filter, false);
        } else {
            // The reader expects a count in a container's record, so leaving the children out
            // still stores a zero.
            WriteBufWord(C, 0);
        }
    }
    uint64_t written = uint64_t(C.P - start);
    if (written > std::numeric_limits<uint32_t>::max())
        throw TKCException(std::string(ClassName()) + " - the record is too large to be stored.");
    Store32At(start + 4, uint32_t(written));
    Store16At(start + 8, uint16_t(entries));
    // Checked on the outermost record only, whose total includes those inside it.
    if (nest.Outermost() && (written != expected || entries != expectedCount)) {
        // The item may have changed after the caller sized it; what counts is whether the
        // bytes written agree with the item as it is now.
        if (sizedByCaller) {
            // Say the caller sized 100 bytes and the item then shrank to 90: the 90 written agree
            // with this new size, and the record stands.
            expected = GetRecordSize(All, WithChildren, ForceChildren, Filter, expectedCount);
            LastSized() = {};
        }
        // Without a size from the caller, the sizing was done in this very call, so any difference
        // means that the item changed during the write.
        if (!sizedByCaller || written != expected || entries != expectedCount)
            throw TKCException(std::string(ClassName()) +
                               " - the item changed while its record was written.");
    }
}
