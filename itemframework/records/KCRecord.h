#pragma once

// The item record: the tagged binary form of one item and, for a container, of its subtree.
// Data files, object files, copies and compiled map data all hold records.
//
//   offset 0  Kind       1 byte   1 for a container (the record ends with a child part)
//          1  reserved   1 byte   written 0, ignored
//          2  ClassCode  2 bytes  signed
//          4  Size       4 bytes  the whole record: header, entries and child part
//          8  PropCount  2 bytes  property entries that follow
//         10  reserved   2 bytes  written 0, ignored
//   then each entry: tag (word length + characters), type word, subtype word, value by type;
//   then, for a container, a child count word and that many complete child records.
//
// The operations themselves are the items' own (TKCItem::GetRecordSize, WriteRecord,
// ReadRecord). Reading trusts nothing: before a record changes any item it is checked whole
// against the bytes that are there (sizes, counts, lengths, nesting), and a damaged record
// raises TKCException naming what is wrong.

#include "itemframework/items/KCTypes.h"
#include "itemframework/records/BufCodec.h"

#include <cstddef>
#include <cstdint>

class TKC;
class TKCItem;

constexpr size_t KCRecordHeaderSize = 12;
// Records nest no deeper than this, so that no input can exhaust the stack; a deeper tree
// cannot be written either.
constexpr int32_t MaxRecordDepth = 1000;

struct TKCRecordHeader {
    uint8_t Kind = 0;
    int16_t ClassCode = 0;
    uint32_t Size = 0;
    uint16_t PropCount = 0;
};

void WriteRecordHeader(TKWriteCursor& C, const TKCRecordHeader& Header);
[[noreturn]] void RaiseBadRecordSize(uint32_t Size, size_t Left);

// The header of the record at the cursor, without moving it. Raises TKCException when the
// header is cut off, its size is below the header's or runs past the bytes that are left.
// Inline: every record is looked at this way three times on its way in.
inline TKCRecordHeader PeekRecordHeader(const TKReadCursor& C)
{
    C.Need(KCRecordHeaderSize, "an item record header");
    const uint8_t* p = C.P;
    TKCRecordHeader h;
    h.Kind = p[0];
    h.ClassCode = int16_t(LoadLE16(p + 2));
    h.Size = LoadLE32(p + 4);
    h.PropCount = LoadLE16(p + 8);
    if (h.Size < KCRecordHeaderSize || h.Size > C.Left()) [[unlikely]]
        RaiseBadRecordSize(h.Size, C.Left());
    return h;
}

// Checks the record at the cursor and everything in it, and moves the cursor past it.
void ValidateItemRecord(TKReadCursor& C);

// A new child of Container, of the allowed class with that code, for a record to be read into:
// made by Container.CreateChild (Position and NewCode as there), but without the "New ..." name,
// since a file leaves an empty name out; a record that has a name gives it. Null when the class
// is not allowed here; a container whose children are fixed answers one of them as it is.
TKCItem* CreateChildForRecord(TKC& Container, int16_t ClassCode, int32_t Position, bool NewCode);

// The bytes a value of stored type and subtype takes: 1, 2, 4, 8 or 10 for numbers.
inline size_t NumberWidth(uint8_t SubType)
{
    switch (SubType) {
    case psInt8:
    case psByte:
        return 1;
    case psInt16:
    case psWord:
        return 2;
    case psInt64:
    case psDouble:
    case psComp:
    case psCurrency:
        return 8;
    case psExtended:
        return 10;
    default: // psInt32, psLongWord, psSingle and every subtype that names no width
        return 4;
    }
}

// While one lives on this thread, what records learn about each class (its property layout) is
// kept from one record to the next: a load of many records of few classes, such as a view's map
// cells, builds each class's layout once.
class TKCRecordBatch {
public:
    TKCRecordBatch();
    ~TKCRecordBatch();
    TKCRecordBatch(const TKCRecordBatch&) = delete;
    TKCRecordBatch& operator=(const TKCRecordBatch&) = delete;
};
