// fuzz-links: mapengine
// Shape records arrive from files, the clipboard and compiled maps: any bytes are refused by
// the validator or are safe for every routine, in every point encoding. The input is also run
// with its tag and used length fixed up, so the damage reaches the part table behind them.
#include "mapengine/geometry/KPolygonMath.h"
#include "mapengine/geometry/KShapeEdit.h"
#include "mapengine/geometry/KShapeRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void ReadOnly(const uint8_t* r, size_t size)
{
    const int32_t n = DrawnShapePartCount(r);
    (void)ShapeLineLength(r);
    // A count of n gives n + 2 indices, so n = 1 tries 0, 1 and 2: the readers are also asked for
    // parts that are not drawn.
    for (int32_t i = 0; i <= n + 1; ++i) {
        (void)GetShapePartBuiltInID(r, i);
        (void)GetShapePartText(r, i);
        (void)ShapePartHasIcon(ShapePartHeader(r, i));
        for (int32_t k = 0; k <= 3; ++k) {
            int32_t bytes;
            const uint8_t* p;
            GetSubPolygon(r, i, k, bytes, p);
            // The length is used only when a pointer came back; dividing by 8 turns bytes into
            // points of 8 bytes each.
            if (p)
                (void)PolygonArea(p, bytes / 8, true);
        }
        const uint8_t* d = GetShapePartData(r, i);
        // Takes the part's data as plain 8-byte points whatever its encoding; a remainder is
        // dropped, so 20 bytes count as 2 points.
        const int32_t flat = int32_t(GetShapePartDataSize(r, i) / 8);
        if (d) {
            TKMapPoint v;
            double dist, len;
            (void)NearestShapeVertex(r, i, {3, 4}, v, dist);
            (void)FindLongestSegment(d, flat, len, 10);
            (void)NearestSegmentIndex(d, flat, {3, 4}, true);
            (void)LocatePointOnPolyline(d, flat, {3, 4}, 5, dist);
            (void)PolygonArea(d, flat, false);
            (void)PolylineLength(d, flat, true);
        }
        // The same bytes are read under each encoding value from 0 to 2, so a record must hold up
        // even when the caller picks the wrong one.
        for (int e = 0; e <= 2; ++e) {
            const auto enc = TKPointEncoding(e);
            TKMapPoint f, l;
            (void)GetLinePartEnds(r, size, enc, i, f, l);
            const uint8_t* p;
            int32_t count;
            TKPointEncoding listEnc;
            // The count sizes the vector, and a negative one would turn into a huge size_t.
            // Decoding uses the encoding handed back in listEnc, not the one asked for.
            if (GetPartPointList(r, i, enc, p, count, listEnc) && count > 0) {
                std::vector<TKMapPoint> pts(static_cast<size_t>(count));
                DecodePoints(p, pts.data(), count, listEnc);
                (void)PointInEncodedPolygon(p, count, {3, 4}, listEnc);
                (void)PointNearEncodedPolyline(p, count, {3, 4}, 20, listEnc);
                (void)EncodedPolygonArea(p, count, listEnc);
            }
            if (d) {
                std::vector<TKMapPoint> pts;
                uint32_t bytes;
                (void)DecodeLinePart(d, GetShapePartDataSize(r, i), enc,
                                     GetShapePartKind(r, i) == skNamedThickLine, pts, bytes);
            }
            std::vector<uint8_t> joined;
            uint32_t joinedSize;
            // Joining stops after index 8 to bound the time per input; the output is validated
            // only when the join returns a positive result.
            if (i <= 8 && JoinLineParts(r, size, enc, i, joined, joinedSize, 50) > 0 &&
                !ValidateShapeRecord(joined.data(), joined.size()).empty())
                __builtin_trap(); // a joined record must be sound
        }
    }
}

void Edits(const uint8_t* Data, size_t Size)
{
    // Edits may lengthen the record, so the copy gets 64 spare bytes, room for eight plain points.
    // The calls that can grow it are told this capacity.
    const size_t capacity = Size + 64;
    std::vector<uint8_t> buf(Data, Data + Size);
    buf.resize(capacity);
    uint8_t* r = buf.data();
    UpdateShapeBounds(r);
    const int32_t n = DrawnShapePartCount(r);
    for (int32_t i = 0; i <= n + 1 && i <= 8; ++i) {
        OffsetShapePart(r, i, 7, -3, true);
        ScaleShapePart(r, i, {1, 1}, 0.5, 0, true);
        RotateShapePart(r, i, {0, 0}, 1.0, true, true, false);
        (void)InsertShapeVertex(r, capacity, i, {5, 5}, 1);
        (void)InsertVertexAtNearestSegment(r, capacity, i, {9, 9});
        (void)MoveShapeVertex(r, i, 1, {2, 2});
        (void)DeleteShapeVertex(r, i, 2);
        (void)DeleteNearestVertex(r, i, {2, 2}, 100);
        (void)SetShapePartText(r, capacity, i, "abc");
        (void)SetShapePartText(r, capacity, i, "");
        // Checked after each part's edits, since a used length above the capacity would send the
        // next round past the buffer.
        if (ShapeRecordUsedLength(r) > capacity)
            __builtin_trap();
    }
}

void Run(const uint8_t* Data, size_t Size)
{
    // Both passes rely on a validated record. Edits works on its own copy, so the caller's bytes
    // stay unchanged for a second run.
    if (!ValidateShapeRecord(Data, Size).empty())
        return;
    ReadOnly(Data, Size);
    Edits(Data, Size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // A copy of exactly Size bytes, so that a read past the input shows under the sanitizers.
    std::vector<uint8_t> own(Data, Data + Size);
    Run(own.data(), Size);
    // Guarantees that the writes to bytes 0, 1 and 4 to 7 land inside the copy; a 40-byte input
    // gets 40 as its used length.
    if (Size >= 32) {
        own[0] = 28;
        own[1] = 0;
        const uint32_t used = uint32_t(Size);
        std::memcpy(own.data() + 4, &used, 4);
        Run(own.data(), Size);
    }
    return 0;
}
