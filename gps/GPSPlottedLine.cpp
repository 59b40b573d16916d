#include "gps/GPSPlottedLine.h"

#include "gps/GPSFilter.h"
#include "gps/GPSUnits.h"
#include "itemframework/records/BufCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>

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

const uint8_t* TPDGPSPlottedLine::GetBlob(int32_t Index, int32_t& Size)
{
    if (Index != piPointData)
        return TPDPolyMapObj::GetBlob(Index, Size);
    Size = int32_t(FRecords.size());
    return FRecords.data();
}

int32_t TPDGPSPlottedLine::GetBlobSize(int32_t Index)
{
    return Index == piPointData ? int32_t(FRecords.size()) : TPDPolyMapObj::GetBlobSize(Index);
}

void TPDGPSPlottedLine::SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data)
{
    if (Index != piPointData)
        return TPDPolyMapObj::SetBlob(Index, Size, Data);
    // Taken over when a track is read back, so that its fix times and altitudes stay with
    // their vertices and later appends continue after them.
    const size_t whole = Data && Size > 0 ? size_t(Size) / TrackPointBytes * TrackPointBytes : 0;
    FRecords.assign(Data, Data + whole);
    Size = int32_t(whole);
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

void TPDGPSPlottedLine::AlignRecords()
{
    const size_t want = size_t(VertexCount()) * TrackPointBytes;
    if (FRecords.size() == want)
        return;
    if (want > FRecords.capacity()) {
        const size_t block = size_t(TrackPointBlock) * TrackPointBytes;
        FRecords.reserve((want + block - 1) / block * block);
    }
    // A vertex without a record counts as one not taken from a fix: time 0, altitude 0.
    FRecords.resize(want, 0);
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
    AddPoint({RoundToMapUnit(X), RoundToMapUnit(Y)});
    if (VertexCount() == before)
        return;
    if (FRecords.size() + TrackPointBytes > FRecords.capacity())
        FRecords.reserve(FRecords.capacity() + size_t(TrackPointBlock) * TrackPointBytes);
    FRecords.resize(FRecords.size() + TrackPointBytes);
    PutRecord(FRecords.size() - TrackPointBytes, Marked, Time, Altitude);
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
}

void TPDGPSPlottedLine::SplitTrackPoints(int32_t Vertex, TPDGPSPlottedLine& Tail)
{
    // The tail ends where the receiver is: a fix added to this half would jump back over it.
    if (auto* unit = dynamic_cast<TPDGPSPoint*>(GetOwner()))
        unit->TrackSplit(*this, Tail);
    AlignRecords();
    const size_t count = FRecords.size() / TrackPointBytes;
    if (Vertex < 1 || size_t(Vertex) > count)
        return;
    const auto first = FRecords.begin() + std::ptrdiff_t(size_t(Vertex - 1) * TrackPointBytes);
    Tail.FRecords.assign(first, FRecords.end());
    FRecords.resize(size_t(Vertex) * TrackPointBytes);
}
