// fuzz-links: gps
// The GPS units root read from arbitrary record bytes, as "Padrel.gps" is read: a damaged
// record may only raise TKCException. Whatever was read then records fixes, keeps one
// track-point record per vertex, and writes back and reads again.
#include "gps/GPSPlottedLine.h"
#include "gps/GPSUnits.h"
#include "itemframework/records/BufCodec.h"
#include "itemframework/items/KCException.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The buffer takes its size from GetRecordSize before WriteRecord fills it, so the switches of the
// two calls have to describe the same record.
std::vector<uint8_t> RecordOf(TKCItem& Item)
{
    uint16_t count = 0;
    std::vector<uint8_t> bytes(Item.GetRecordSize(true, true, false, 0, count));
    TKWriteCursor w(bytes.data(), bytes.size());
    Item.WriteRecord(w, true, true, 0, false);
    return bytes;
}

// Walks the tree depth first. A plotted line is changed before its children are visited, and the
// container test stands apart from the line test, so an item that is both gets both.
void Exercise(TKCItem* Item)
{
    if (auto* line = dynamic_cast<TPDGPSPlottedLine*>(Item)) {
        line->AppendTrackPoint(false, 59900000, 26590000, 46000, 10);
        line->ReplaceLastTrackPoint(true, 59900100, 26590000, 46000, 11);
        // This also covers lines that came out of the input: a record whose two counts differ must
        // have been evened out by the time both calls have returned.
        if (line->TrackPointCount() != line->VertexCount())
            std::abort();
    }
    if (TKC* c = Item->AsContainer())
        for (int32_t i = 0; i < c->GetCount(); ++i)
            Exercise(c->GetItem(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    auto root = NewItem<TPDGPSPoints>(nullptr, 1, "GPS Units");
    TKReadCursor c(Data, Size);
    bool skipped = false;
    uint8_t kind = 0;
    try {
        root->ReadRecord(c, true, true, true, skipped, kind, nullptr, true);
    } catch (const TKCException&) {
        return 0;
    }
    // One past the last byte is allowed, since a record may use up the whole input.
    if (Size > 0 && (c.P < Data || c.P > Data + Size))
        std::abort();
    Exercise(root.get());
    for (int32_t i = 0; i < root->GetCount(); ++i)
        if (auto* unit = dynamic_cast<TPDGPSPoint*>(root->GetItem(i))) {
            unit->SetRecording(true);
            unit->RecordTrackPoint(false, 59900000, 26590000, 46000, 0);
            unit->RecordTrackPoint(false, 59900100, 26590000, 46000, 0);
        }
    const std::vector<uint8_t> first = RecordOf(*root);
    auto again = NewItem<TPDGPSPoints>(nullptr, 1, "GPS Units");
    TKReadCursor rc(first.data(), first.size());
    // No try block surrounds this read: an exception over bytes the program has just written
    // itself ends the run as a failure.
    again->ReadRecord(rc, true, true, true, skipped, kind, nullptr, true);
    // The two trees are compared through the bytes they write.
    if (rc.Left() != 0 || RecordOf(*again) != first)
        std::abort();
    return 0;
}
