/*
 * Turns trees of map objects into the bytes of a compiled map-data file, in two passes over each
 * tree. The first measures the records, gives each cell's record an offset from the entry start
 * and reserves the "CODO" tables behind the last record; the second encodes the records again with
 * those offsets into a buffer of the final size. The position and table maps are keyed by object
 * address, so the tree must not be copied or changed between the passes. Finished entries are
 * joined behind a header and a directory.
 */
#include "tests/support/writers/DMDWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

namespace {

using TBytes = std::vector<uint8_t>;

void Put16(TBytes& B, uint16_t V)
{
    B.push_back(uint8_t(V));
    B.push_back(uint8_t(V >> 8));
}

void Put32(TBytes& B, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        B.push_back(uint8_t(V >> (8 * i)));
}

// Overwrites four bytes in place, low byte first, where Put32 appends; the caller must have made
// room for them.
void Store32(uint8_t* P, uint32_t V)
{
    for (int i = 0; i < 4; ++i)
        P[i] = uint8_t(V >> (8 * i));
}

// One property entry: tag, type, subtype, value.
void Entry(TBytes& B, int& Count, const char* Tag, uint16_t Type, uint16_t Sub, const TBytes& V)
{
    // The length leaves out the terminating zero, so an Int32 entry tagged "CODO" takes 2 + 4 + 2
    // + 2 + 4 = 14 bytes.
    const size_t n = std::strlen(Tag);
    Put16(B, uint16_t(n));
    B.insert(B.end(), Tag, Tag + n);
    Put16(B, Type);
    Put16(B, Sub);
    B.insert(B.end(), V.begin(), V.end());
    // The total goes into the record header, so a property appended without this step would not be
    // counted there.
    ++Count;
}

TBytes Int32(int32_t V)
{
    TBytes b;
    Put32(b, uint32_t(V));
    return b;
}

// The length prefix is taken from the data as passed, so an index cut by ChildInfoBytes still
// states its actual size.
TBytes Blob(const TBytes& Data)
{
    TBytes b;
    Put32(b, uint32_t(Data.size()));
    b.insert(b.end(), Data.begin(), Data.end());
    return b;
}

int32_t GridCells(const TDMDObject& O)
{
    return int32_t(O.Columns) * O.Rows;
}

// Where each cell's record goes, from the entry start.
using TPositions = std::map<const TDMDObject*, std::map<int32_t, int64_t>>;
using TTables = std::map<const TDMDObject*, int64_t>;

// Encodes one object and, by recursion, its embedded ones. With null maps the real offsets are
// left out, but the fields keep their width, so the result can be used for measuring.
TBytes ObjectRecord(const TDMDObject& O, const TPositions* Positions, const TTables* Tables)
{
    std::map<int32_t, int64_t> pos;
    if (Positions)
        if (auto it = Positions->find(&O); it != Positions->end())
            pos = it->second;
    // Applied last, so an override replaces the real offset of its cell and can also give one to a
    // cell that has no record.
    for (const auto& [cell, value] : O.CellPositions)
        pos[cell] = value;
    TBytes body;
    int count = 0;
    if (!O.MapData.empty())
        Entry(body, count, "MPD", 9, 28, Blob(O.MapData));
    Entry(body, count, "DBNT", 2, 3, Int32(O.DrawBounds.Top));
    Entry(body, count, "DBNL", 2, 3, Int32(O.DrawBounds.Left));
    Entry(body, count, "DBNR", 2, 3, Int32(O.DrawBounds.Right));
    Entry(body, count, "DBNB", 2, 3, Int32(O.DrawBounds.Bottom));
    Entry(body, count, "NLAW", 2, 3, Int32(O.NLAW));
    Entry(body, count, "NLAH", 2, 3, Int32(O.NLAH));
    TBytes w;
    Put16(w, O.Rows);
    Entry(body, count, "RCNT", 2, 6, w);
    w.clear();
    Put16(w, O.Columns);
    Entry(body, count, "CCNT", 2, 6, w);
    Entry(body, count, "RMOD", 2, 5, TBytes{O.PointEncoding});
    const int32_t cells = GridCells(O);
    const bool indexed = !O.Cells.empty() || !O.PhantomCells.empty() || !O.CellPositions.empty();
    if (indexed && O.Index == TDMDIndexEncoding::ChildInfo) {
        TBytes chin;
        Put16(chin, 42);
        Put16(chin, 0);
        for (int32_t n = 1; n <= cells; ++n) {
            uint32_t e = 0;
            const bool phantom = std::count(O.PhantomCells.begin(), O.PhantomCells.end(), n) > 0;
            // The top bit marks a cell as holding data and the low 30 bits carry the offset: a
            // record at 200 gives 0x800000C8. A known position wins over a phantom mark, and a
            // cell with neither stays 0.
            if (auto it = pos.find(n); it != pos.end())
                e = 0x80000000u | (uint32_t(it->second) & 0x3FFFFFFFu);
            else if (phantom)
                e = 0x80000000u;
            Put32(chin, e);
        }
        if (O.ChildInfoBytes)
            chin.resize(*O.ChildInfoBytes);
        Entry(body, count, "CHIN", 9, 42, Blob(chin));
    } else if (indexed) {
        TBytes ched;
        Put16(ched, 46);
        Put16(ched, 0);
        ched.resize(4 + size_t(cells + 7) / 8, 0);
        auto Mark = [&](int32_t n) {
            // Bits run from the high end of each byte, after the 4-byte prefix: cell 1 is 0x80 of
            // byte 4, cell 10 is 0x40 of byte 5. Numbers outside the grid are dropped, as they
            // would write past the blob.
            if (n >= 1 && n <= cells)
                ched[4 + size_t(n - 1) / 8] |= uint8_t(0x80u >> ((n - 1) % 8));
        };
        for (const TDMDCell& c : O.Cells)
            Mark(c.Number);
        for (int32_t n : O.PhantomCells)
            Mark(n);
        if (O.ChildInfoBytes)
            ched.resize(*O.ChildInfoBytes);
        Entry(body, count, "CHED", 9, 46, Blob(ched));
    }
    int32_t codo = -1;
    if (Tables)
        if (auto it = Tables->find(&O); it != Tables->end())
            codo = int32_t(it->second);
    // Changes only the stored field; the table itself stays where Tables put it.
    if (O.CODO)
        codo = *O.CODO;
    Entry(body, count, "CODO", 2, 3, Int32(codo));
    // Embedded records follow the properties with a count of their own and are not part of the
    // property count in the header.
    Put16(body, uint16_t(O.Embedded.size()));
    for (const TDMDObject& e : O.Embedded) {
        TBytes r = ObjectRecord(e, Positions, Tables);
        body.insert(body.end(), r.begin(), r.end());
    }
    TBytes rec{1, 0};
    Put16(rec, uint16_t(O.ClassCode));
    // The size covers the 12 header bytes and the body, embedded records included. An override
    // changes this number but not the bytes written.
    Put32(rec, O.RecordSize ? *O.RecordSize : uint32_t(12 + body.size()));
    Put16(rec, uint16_t(count));
    Put16(rec, 0);
    rec.insert(rec.end(), body.begin(), body.end());
    return rec;
}

// Places the records of O's cells (and theirs) after Cursor, then the "CODO" tables.
void Place(const TDMDObject& O, int64_t& Cursor, TPositions& Positions,
           std::vector<const TDMDObject*>& Order)
{
    for (const TDMDCell& c : O.Cells) {
        if (c.Object.empty())
            continue;
        const TDMDObject& child = c.Object.front();
        // The cursor moves past the child before its own cells are placed, giving pre-order: with
        // a top record of 200 bytes and a first child of 150, the child lies at 200 and its first
        // cell at 350.
        Positions[&O][c.Number] = Cursor;
        Order.push_back(&child);
        Cursor += int64_t(ObjectRecord(child, nullptr, nullptr).size());
        Place(child, Cursor, Positions, Order);
    }
    // An embedded object already lies inside its parent's record, so only the records of its cells
    // need a place.
    for (const TDMDObject& e : O.Embedded)
        Place(e, Cursor, Positions, Order);
}

// Reserves four bytes per grid cell for each object using exist bits. It must run after Place has
// finished, since the cursor then stands behind the last record.
void Tables(const TDMDObject& O, int64_t& Cursor, TTables& T)
{
    if (O.Index == TDMDIndexEncoding::ExistBits && GridCells(O) > 0) {
        T[&O] = Cursor;
        Cursor += 4 * int64_t(GridCells(O));
    }
    for (const TDMDCell& c : O.Cells)
        for (const TDMDObject& child : c.Object)
            Tables(child, Cursor, T);
    for (const TDMDObject& e : O.Embedded)
        Tables(e, Cursor, T);
}

void WriteTables(const TDMDObject& O, const TPositions& P, const TTables& T, TBytes& Out)
{
    if (auto it = T.find(&O); it != T.end()) {
        std::map<int32_t, int64_t> pos;
        if (auto p = P.find(&O); p != P.end())
            pos = p->second;
        for (const auto& [cell, value] : O.CellPositions)
            pos[cell] = value;
        // Each grid cell gets a slot, 0 when it has no position; a phantom cell therefore has its
        // bit set but points at 0, unless CellPositions gives it a value.
        for (int32_t n = 1; n <= GridCells(O); ++n) {
            auto c = pos.find(n);
            Store32(Out.data() + it->second + 4 * (n - 1), c == pos.end() ? 0 : uint32_t(c->second));
        }
    }
    for (const TDMDCell& c : O.Cells)
        for (const TDMDObject& child : c.Object)
            WriteTables(child, P, T, Out);
    for (const TDMDObject& e : O.Embedded)
        WriteTables(e, P, T, Out);
}

} // namespace

std::vector<uint8_t> DMDObjectRecord(const TDMDObject& Object)
{
    return ObjectRecord(Object, nullptr, nullptr);
}

std::vector<uint8_t> WriteDMDEntry(const TDMDObject& Top,
                                   std::vector<std::pair<int64_t, uint32_t>>* Records)
{
    TPositions positions;
    std::vector<const TDMDObject*> order;
    // Record sizes do not depend on the positions they hold, so one pass places everything.
    int64_t cursor = int64_t(ObjectRecord(Top, nullptr, nullptr).size());
    Place(Top, cursor, positions, order);
    TTables tables;
    Tables(Top, cursor, tables);
    // The cursor has now passed all records and tables, so it is the entry's full size and the
    // copies below stay inside the buffer.
    TBytes out(size_t(cursor), 0);
    TBytes top = ObjectRecord(Top, &positions, &tables);
    std::copy(top.begin(), top.end(), out.begin());
    if (Records)
        Records->push_back({0, uint32_t(top.size())});
    // Each placed record, in the order it was placed.
    std::map<const TDMDObject*, int64_t> where;
    // Positions are stored by parent and cell number; this turns them round to find a record's
    // offset from the child object itself.
    for (const auto& [parent, cells] : positions)
        for (const TDMDCell& c : parent->Cells)
            if (!c.Object.empty())
                if (auto it = cells.find(c.Number); it != cells.end())
                    where[&c.Object.front()] = it->second;
    for (const TDMDObject* o : order) {
        TBytes r = ObjectRecord(*o, &positions, &tables);
        std::copy(r.begin(), r.end(), out.begin() + where[o]);
        if (Records)
            Records->push_back({where[o], uint32_t(r.size())});
    }
    WriteTables(Top, positions, tables, out);
    return out;
}

std::vector<uint8_t> WriteDMDFixture(const TDMDFixture& F, TDMDLayout* Layout)
{
    const int32_t n = int32_t(F.Entries.size());
    TBytes head;
    Put32(head, 0);
    Put32(head, uint32_t(F.EntryCount ? *F.EntryCount : n));
    Put32(head, 0);
    TBytes dir(64 * size_t(n), 0);
    TBytes data;
    TDMDLayout layout;
    // Twelve header bytes and 64 per directory entry come before the data: with two entries it
    // starts at 140.
    layout.DataBase = 12 + 64 * int64_t(n);
    for (int32_t i = 0; i < n; ++i) {
        const TDMDEntry& e = F.Entries[size_t(i)];
        uint8_t* d = dir.data() + 64 * size_t(i);
        // A directory entry holds a length byte and up to 51 name bytes, which ends just before
        // the offset at +52. NameLength replaces only the length byte.
        const size_t len = std::min<size_t>(e.Name.size(), 51);
        d[0] = e.NameLength ? *e.NameLength : uint8_t(len);
        std::memcpy(d + 1, e.Name.data(), len);
        // Counted from the start of the data, not of the file. The layout below records the real
        // start even when this field is overridden.
        Store32(d + 52, uint32_t(e.DataOffset ? *e.DataOffset : int32_t(data.size())));
        layout.EntryStarts.push_back(layout.DataBase + int64_t(data.size()));
        layout.Records.emplace_back();
        TBytes entry = WriteDMDEntry(e.Top, &layout.Records.back());
        data.insert(data.end(), entry.begin(), entry.end());
    }
    TBytes out = head;
    out.insert(out.end(), dir.begin(), dir.end());
    out.insert(out.end(), data.begin(), data.end());
    // Only shortens the file. The layout describes the full one, so its offsets may lie beyond the
    // cut.
    if (F.TruncateTo && *F.TruncateTo < out.size())
        out.resize(*F.TruncateTo);
    if (Layout)
        *Layout = layout;
    return out;
}

bool SaveDMDFile(const std::string& FileName, const std::vector<uint8_t>& Bytes)
{
    std::ofstream s(FileName, std::ios::binary | std::ios::trunc);
    s.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
    return bool(s);
}
