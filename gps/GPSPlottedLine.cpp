#include "gps/GPSPlottedLine.h"

#include "gps/GPSFilter.h"
#include "gps/GPSUnits.h"
#include "itemframework/records/BufCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>

namespace {

constexpr TKCPropInfo PlottedLineProps[] = {
    {"PLD", "Point Data", ptBinary, psGPSLine, pfHidden},
};
constexpr const TKCClassInfo* PlottedLineChildren[] = {&TPDGPSPlottedLine::ClassInfo};

} // namespace

KC_DEFINE_ITEM_CLASS(TPDGPSPlottedLine, TPDPolyMapObj,
                     {.ClassCode = 9054,
                      .DisplayName = "Plotted GPS Line",
                      .Props = PlottedLineProps,
                      .ChildClasses = PlottedLineChildren});

namespace {

// The first shape part's packed points (8 bytes each); none when the line has no shape.
std::span<const uint8_t> PartPoints(const TKShapeRecord* Rec)
{
    if (!Rec || ShapePartCount(Rec) < 1)
        return {};
    const uint8_t* data = GetShapePartData(Rec, 1);
    const size_t size = size_t(GetShapePartDataSize(Rec, 1)) / 8 * 8;
    return data ? std::span<const uint8_t>(data, size) : std::span<const uint8_t>();
}

} // namespace

const uint8_t* TPDGPSPlottedLine::GetBlob(int32_t Index, int32_t& Size)
{
    if (Index != piPointData)
        return TPDPolyMapObj::GetBlob(Index, Size);
    AlignRecords();
    Size = int32_t(FRecords.size());
    return FRecords.data();
}

int32_t TPDGPSPlottedLine::GetBlobSize(int32_t Index)
{
    if (Index != piPointData)
        return TPDPolyMapObj::GetBlobSize(Index);
    AlignRecords();
    return int32_t(FRecords.size());
}

void TPDGPSPlottedLine::SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data)
{
    if (Index == piPointData) {
        // Taken over when a track is read back, so that its fix times and altitudes stay with
        // their vertices and later appends continue after them.
        const size_t whole =
            Data && Size > 0 ? size_t(Size) / TrackPointBytes * TrackPointBytes : 0;
        FRecords.assign(Data, Data + whole);
        Size = int32_t(whole);
    } else {
        TPDPolyMapObj::SetBlob(Index, Size, Data);
        if (Index != piMapData)
            return;
    }
    // A track read back, pasted or copied gets its shape and its records one after the other,
    // in either order: record i is that of vertex i as stored, and an edit before the next fix
    // is followed from there.
    KeepPoints();
}

void TPDGPSPlottedLine::ShapeEdited(TKCItem* Sender, int32_t Kind)
{
    TPDPolyMapObj::ShapeEdited(Sender, Kind);
    AlignRecords();
}

void TPDGPSPlottedLine::Notify(TKObservedItem* Sender, int32_t Flags)
{
    FPointsStale = true;
    TPDPolyMapObj::Notify(Sender, Flags);
}

int32_t TPDGPSPlottedLine::VertexCount() const
{
    const TKShapeRecord* rec = GetMapData();
    if (!rec || ShapePartCount(rec) < 1)
        return 0;
    return int32_t(GetShapePartDataSize(rec, 1) / 8);
}

TKTrackPointRecord TPDGPSPlottedLine::TrackPoint(int32_t Index) const
{
    TKTrackPointRecord r;
    if (Index < 0 || Index >= TrackPointCount())
        return r;
    const uint8_t* p = FRecords.data() + size_t(Index) * TrackPointBytes;
    r.Time = std::bit_cast<double>(LoadLE64(p));
    r.Altitude = int16_t(LoadLE16(p + 8));
    return r;
}

void TPDGPSPlottedLine::ReserveRecords(size_t Bytes)
{
    if (Bytes <= FRecords.capacity())
        return;
    // At least twice the room there was: a long recording is not copied over at every block.
    const size_t block = size_t(TrackPointBlock) * TrackPointBytes;
    const size_t wanted = std::max(Bytes, 2 * FRecords.capacity());
    FRecords.reserve((wanted + block - 1) / block * block);
}

void TPDGPSPlottedLine::KeepPoints()
{
    const std::span<const uint8_t> points = PartPoints(GetMapData());
    FPoints.assign(points.begin(), points.end());
    FPointsStale = false;
}

void TPDGPSPlottedLine::KeepLastPoint()
{
    const std::span<const uint8_t> points = PartPoints(GetMapData());
    if (points.size() != FPoints.size() || points.empty())
        return KeepPoints();
    std::memcpy(FPoints.data() + FPoints.size() - 8, points.data() + points.size() - 8, 8);
    // What the line told of meanwhile was this track point.
    FPointsStale = false;
}

bool TPDGPSPlottedLine::AlignRecords()
{
    const std::span<const uint8_t> now = PartPoints(GetMapData());
    const size_t n = FPoints.size() / 8, m = now.size() / 8;
    // One record per known point, always: a block read back may hold more or fewer. A vertex
    // without a record counts as one not taken from a fix: time 0, altitude 0.
    if (FRecords.size() != n * TrackPointBytes) {
        ReserveRecords(n * TrackPointBytes);
        FRecords.resize(n * TrackPointBytes, 0);
    }
    // Nothing told since the last match: the vertices are those matched, and a fix costs the
    // same however long the track. A count or a last vertex that changed all the same is still
    // followed.
    if (!FPointsStale && m == n &&
        (n == 0 || std::memcmp(now.data() + 8 * (n - 1), FPoints.data() + 8 * (n - 1), 8) == 0))
        return false;
    FPointsStale = false;
    if (std::ranges::equal(now, FPoints))
        return false;
    // One edit changes one stretch of the line: the vertices before and after it keep their
    // records. A stretch of as many vertices as before was moved and keeps its records too;
    // otherwise its vertices are new and have none.
    const auto same = [&](size_t Old, size_t New) {
        return std::memcmp(FPoints.data() + 8 * Old, now.data() + 8 * New, 8) == 0;
    };
    size_t head = 0;
    while (head < n && head < m && same(head, head))
        ++head;
    size_t tail = 0;
    while (tail < n - head && tail < m - head && same(n - 1 - tail, m - 1 - tail))
        ++tail;
    const size_t oldMiddle = n - head - tail, newMiddle = m - head - tail;
    std::vector<uint8_t> records;
    records.reserve(std::max(FRecords.capacity(), m * TrackPointBytes));
    const auto take = [&](size_t First, size_t Count) {
        const auto from = FRecords.begin() + std::ptrdiff_t(First * TrackPointBytes);
        records.insert(records.end(), from, from + std::ptrdiff_t(Count * TrackPointBytes));
    };
    take(0, head);
    if (oldMiddle == newMiddle)
        take(head, oldMiddle);
    else
        records.resize(records.size() + newMiddle * TrackPointBytes, 0);
    take(n - tail, tail);
    FRecords.swap(records);
    ReserveRecords(m * TrackPointBytes);
    KeepPoints();
    // The unit recording into this line must go on from the vertex now last.
    if (auto* unit = dynamic_cast<TPDGPSPoint*>(GetOwner()))
        unit->TrackEdited(*this);
    return true;
}

void TPDGPSPlottedLine::PutRecord(size_t Offset, bool Marked, TDateTime Time, double Altitude)
{
    uint8_t* p = FRecords.data() + Offset;
    StoreLE64(p, std::bit_cast<uint64_t>(Marked ? -Time : Time));
    const double metres = std::clamp(RoundHalfEvenDouble(Altitude), -32768.0, 32767.0);
    StoreLE16(p + 8, uint16_t(int16_t(std::isnan(metres) ? 0 : metres)));
}

void TPDGPSPlottedLine::AppendTrackPoint(bool Marked, double Y, double X, TDateTime Time,
                                         double Altitude)
{
    AlignRecords();
    const int32_t before = VertexCount();
    // Not told as an edit: this vertex comes with its record.
    AddPoint({RoundToMapUnit(X), RoundToMapUnit(Y)}, false);
    if (VertexCount() == before)
        return;
    ReserveRecords(FRecords.size() + TrackPointBytes);
    FRecords.resize(FRecords.size() + TrackPointBytes);
    PutRecord(FRecords.size() - TrackPointBytes, Marked, Time, Altitude);
    FPoints.resize(FPoints.size() + 8);
    KeepLastPoint();
}

void TPDGPSPlottedLine::ReplaceLastTrackPoint(bool Marked, double Y, double X, TDateTime Time,
                                              double Altitude)
{
    AlignRecords();
    const int32_t count = VertexCount();
    if (count == 0)
        return AppendTrackPoint(Marked, Y, X, Time, Altitude);
    if (MoveVertex({RoundToMapUnit(X), RoundToMapUnit(Y)}, count)) // vertices count from 1
        Notify(this, cfMapObjectChanged);
    PutRecord(FRecords.size() - TrackPointBytes, Marked, Time, Altitude);
    KeepLastPoint();
}

void TPDGPSPlottedLine::SplitTrackPoints(int32_t Vertex, TPDGPSPlottedLine& Tail)
{
    AlignRecords();
    // The tail ends where the receiver is: a fix added to this half would jump back over it.
    if (auto* unit = dynamic_cast<TPDGPSPoint*>(GetOwner()))
        unit->TrackSplit(*this, Tail);
    const size_t count = FRecords.size() / TrackPointBytes;
    if (Vertex < 1 || size_t(Vertex) > count)
        return;
    const size_t first = size_t(Vertex - 1);
    Tail.FRecords.assign(FRecords.begin() + std::ptrdiff_t(first * TrackPointBytes),
                         FRecords.end());
    Tail.FPoints.assign(FPoints.begin() + std::ptrdiff_t(first * 8), FPoints.end());
    FRecords.resize(size_t(Vertex) * TrackPointBytes);
    FPoints.resize(size_t(Vertex) * 8);
    // Each half's vertices are cut after this call: found to be those its records now belong
    // to, the cut is no edit, and an edit after it is followed from there.
    FPointsStale = true;
    Tail.FPointsStale = true;
}
