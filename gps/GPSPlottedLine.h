#pragma once

// TPDGPSPlottedLine: a track recorded by a GPS unit. A user line (comments and all) whose
// vertices are the fixes taken, with one track-point record per vertex kept in the hidden blob
// "PLD":
//
//     line->AppendTrackPoint(false, 60231500, 25100000, fixTime, 12.4); // vertex and record
//     line->ReplaceLastTrackPoint(false, 60231600, 25100000, fixTime2, 12.9);
//
// "PLD" is count x 10 bytes, little-endian, no header: f64 local date-time of the fix
// (negative: minus the clock's time of a point taken from the unit's own map position), then
// i16 altitude in metres. Record i belongs to vertex i, also after the user has inserted,
// deleted or moved vertices: the line compares its vertices with those its records were last
// matched to and moves the records along. Records and vertices given together (a track read
// back, pasted or copied) belong together as given; so do each half's after a split.

#include "mapengine/objects/PDPolyMapObj.h"
#include "platform/core/DateTime.h"

#include <cstdint>
#include <vector>

struct TKTrackPointRecord {
    double Time = 0;
    int16_t Altitude = 0;
};

class TPDGPSPlottedLine : public TPDPolyMapObj {
    KC_ITEM_CLASS(TPDGPSPlottedLine)
public:
    static constexpr uint32_t TrackPointBytes = 10;
    // The record block grows by this many records.
    static constexpr uint32_t TrackPointBlock = 64;

    enum : int32_t { piPointData = TPDPolyMapObj::PropEnd, PropEnd };

    // As every user line: a polyline with room for 200 data bytes, 6 pixels wide.
    using TPDPolyMapObj::TPDPolyMapObj;

    // "PLD" comes out in step with the vertices as they are now.
    const uint8_t* GetBlob(int32_t Index, int32_t& Size) override;
    // "PLD" takes whole records only: a damaged tail is dropped. After "PLD" or the shape is
    // set, record i is that of vertex i as the shape then holds it.
    void SetBlob(int32_t Index, int32_t& Size, const uint8_t* Data) override;
    int32_t GetBlobSize(int32_t Index) override;
    // An edit of the user (a vertex inserted, deleted or moved): the records follow it.
    void ShapeEdited(TKCItem* Sender, int32_t Kind) override;
    // Every change of the shape is told: the records are matched again at the next use.
    void Notify(TKObservedItem* Sender, int32_t Flags) override;

    // Y northing and X easting in map units; the vertex is (round(X), round(Y)).
    void AppendTrackPoint(bool Marked, double Y, double X, TDateTime Time, double Altitude);
    void ReplaceLastTrackPoint(bool Marked, double Y, double X, TDateTime Time, double Altitude);

    int32_t TrackPointCount() const { return int32_t(FRecords.size() / TrackPointBytes); }
    TKTrackPointRecord TrackPoint(int32_t Index) const;
    int32_t VertexCount() const;

    // Before the line is cut in two at vertex Vertex (counted from 1): Tail takes the records
    // of vertices Vertex to the last, this line keeps those of 1 to Vertex, and each half's
    // records belong to those vertices once it holds them. When this is the track its unit
    // records into, the unit goes on recording into Tail.
    void SplitTrackPoints(int32_t Vertex, TPDGPSPlottedLine& Tail);

    // Brings the records in step with the vertices, so record i stays that of vertex i: a
    // vertex inserted gets a record of no fix, a vertex deleted takes its record with it. When
    // the vertices changed since the last track point, the unit recording into the line is
    // told (TPDGPSPoint::TrackEdited) and true returned. Without a change told since, it costs
    // the same however long the track.
    bool AlignRecords();

private:
    void PutRecord(size_t Offset, bool Marked, TDateTime Time, double Altitude);
    // Room for Bytes of records, in blocks of TrackPointBlock records.
    void ReserveRecords(size_t Bytes);
    // Takes the first shape part's packed points as they are now as those the records match.
    void KeepPoints();
    // After a track point was put: its vertex, as the shape holds it, is the last of FPoints.
    void KeepLastPoint();

    std::vector<uint8_t> FRecords;
    // The first shape part's packed points when the records were last matched to them, kept
    // in step with each track point as the records are. Invariant after AlignRecords: one
    // record per point.
    std::vector<uint8_t> FPoints;
    // The line told of a change since: its vertices may differ from FPoints anywhere.
    bool FPointsStale = false;
};
