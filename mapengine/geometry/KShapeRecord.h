#pragma once

// The shape record: one flat block that holds all geometry of a map object.
//
//     std::vector<uint8_t> buf(ShapeRecordSize(1, 16));
//     TKShapeRecord* rec = InitShapeRecord(buf.data(), buf.size(), EmptyMapRect, 1);
//     InitShapePart(ShapePartHeader(rec, 1), skPolyline, EmptyMapRect, 16, 0, 0);
//     StorePackedPoint(GetShapePartData(rec, 1), {0, 0});
//     StorePackedPoint(GetShapePartData(rec, 1) + 8, {30, 40});
//     UpdateShapeBounds(rec);
//
// Layout (little-endian): a 32-byte header (tag 28, used length, bounds, part count N, the
// extended part count), N part headers of 32 bytes (kind, bounds, data length, data offset,
// attribute), then the data area. Parts are numbered from 1.
//
// Records come from files, the clipboard and compiled maps. Whoever takes one in runs
// ValidateShapeRecord against the size of its buffer first: every routine here trusts the used
// length once that has passed, and checks each part against the used length itself, so no
// record, however damaged, makes a routine touch bytes beyond it. The routines never allocate
// or free the block; those that grow it refuse when the capacity passed is too small.
//
// Editing routines (transforms, vertices, texts) are in KShapeEdit.h; areas, lengths and hit
// tests in KPolygonMath.h.

#include "mapengine/geometry/KMapTypes.h"
#include "mapengine/geometry/KShapePoints.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TStringList;

// A record, and one of its part headers, are addressed by their first byte.
using TKShapeRecord = uint8_t;
using TKShapePart = uint8_t;

enum TKShapePartKind : uint8_t {
    skUnknown = 0,
    skPolygon = 1,
    skPolyline = 2,
    skPolypoint = 3,
    skEllipse = 4,
    skTextPoint = 5,
    skStretchedText = 6,
    skMultipartPolygon = 7,
    skNamedThickLine = 8,
    skPoints = 9,
    skTextPoints = 10,
};

constexpr uint16_t ShapeRecordTag = 28;
constexpr uint32_t ShapeHeaderBytes = 32;
constexpr uint32_t ShapePartBytes = 32;
constexpr uint32_t TextPointHeadBytes = 12; // kinds 5 and 6
constexpr uint32_t NamedLineHeadBytes = 8;  // kind 8: width, name length
constexpr uint32_t TextPointsHeadBytes = 8; // kind 10: label length, 4 unused
constexpr uint32_t MultipartEntryBytes = 8; // kind 7: point count, 0

// The 12-byte head of a text part (kinds 5 and 6).
struct TKTextPointData {
    TKMapPoint Anchor;
    uint8_t Position = 0;    // 0..8
    uint8_t MarkerShape = 0; // 0 none, 1 circle, 2 square
    uint8_t MarkerSize = 0;  // pixels, half the side
    uint8_t Angle = 0;       // steps of 2 degrees, 0..179
};
TKTextPointData ReadTextPointData(const uint8_t* Data);
void WriteTextPointData(uint8_t* Data, const TKTextPointData& Head);

// Empty when Rec is a sound record within Size bytes, else what is wrong with it.
std::string ValidateShapeRecord(const TKShapeRecord* Rec, size_t Size);

// Header and parts.

int64_t ShapeRecordSize(int64_t PartCount, int64_t DataBytes);
void WriteShapeRecordHeader(TKShapeRecord* Rec, uint16_t Tag, uint16_t Reserved,
                            uint32_t UsedLength, const TKMapRect& Bounds, uint16_t PartCount);
TKShapeRecord* InitShapeRecord(TKShapeRecord* Rec, uint32_t UsedLength, const TKMapRect& Bounds,
                               uint16_t PartCount);
void InitShapePart(TKShapePart* Part, uint8_t Kind, const TKMapRect& Bounds, uint32_t DataLength,
                   int32_t DataOffset, int32_t Attribute);

// All of these answer 0, empty or nil for no record.
uint32_t ShapeRecordUsedLength(const TKShapeRecord* Rec);
void SetShapeRecordUsedLength(TKShapeRecord* Rec, uint32_t UsedLength);
TKMapRect GetShapeRecordBounds(const TKShapeRecord* Rec);
void SetShapeRecordBounds(TKShapeRecord* Rec, const TKMapRect& Bounds);
int32_t ShapePartCount(const TKShapeRecord* Rec);
// The count the drawing uses: the extended count when N is 0xFFFF and that field is positive.
int32_t DrawnShapePartCount(const TKShapeRecord* Rec);
// Offset of the data area from the start of the record.
uint32_t ShapeDataAreaOffset(const TKShapeRecord* Rec);

// The part's header; nil for a part number outside 1..N.
const TKShapePart* ShapePartHeader(const TKShapeRecord* Rec, int32_t Index);
TKShapePart* ShapePartHeader(TKShapeRecord* Rec, int32_t Index);
// Part-header fields.
uint8_t ShapePartKindOf(const TKShapePart* Part);
uint16_t ShapePartKindWord(const TKShapePart* Part);
TKMapRect ShapePartBoundsOf(const TKShapePart* Part);
uint32_t ShapePartDataLengthOf(const TKShapePart* Part);
int32_t ShapePartDataOffsetOf(const TKShapePart* Part);
// The low 16 bits of the attribute: icon number + 1 for a text point.
uint16_t ShapePartAttribute(const TKShapePart* Part);
// The whole signed attribute: the number of sub-polygons of kind 7.
int32_t ShapePartFullAttribute(const TKShapePart* Part);
void SetShapePartFullAttribute(TKShapePart* Part, int32_t Attribute);
bool ShapePartHasIcon(const TKShapePart* Part);

// By record and part number; 0, EmptyMapRect or nil for a part out of range.
uint8_t GetShapePartKind(const TKShapeRecord* Rec, int32_t Index);
uint16_t ShapePartAttribute(const TKShapeRecord* Rec, int32_t Index);
uint32_t GetShapePartDataSize(const TKShapeRecord* Rec, int32_t Index);
TKMapRect GetShapePartBounds(const TKShapeRecord* Rec, int32_t Index);
void SetShapePartBounds(TKShapeRecord* Rec, int32_t Index, const TKMapRect& Bounds);
int32_t ShapePartDataOffset(const TKShapeRecord* Rec, int32_t Index);
// Nil also when the part's data does not lie within the used length.
const uint8_t* GetShapePartData(const TKShapeRecord* Rec, int32_t Index);
uint8_t* GetShapePartData(TKShapeRecord* Rec, int32_t Index);
// The object number after the part's data in layers with built-in ids; 0 when it would lie
// beyond the used length.
int32_t GetShapePartBuiltInID(const TKShapeRecord* Rec, int32_t Index);

// Sub-polygon N (from 1) of a multipart polygon: the address of its first point and its size in
// bytes; nil and 0 for any other part, N out of range or counts that leave the part.
void GetSubPolygon(const TKShapeRecord* Rec, int32_t Part, int32_t N, int32_t& Bytes,
                   const uint8_t*& Points);

// EmptyMapRect for no points. Points are packed absolute (a TKMapPoint array will do).
TKMapRect PointArrayBounds(const void* Points, int32_t Count);

std::string ShapePartKindName(uint8_t Kind);
// Kinds 0 to 10 in order, kind 7 only WithMultipart.
void ListShapePartKinds(TStringList& Strings, bool WithMultipart);

// Bounds.
void UpdateShapePartBounds(TKShapeRecord* Rec, int32_t Index);
void UpdateShapeRecordBounds(TKShapeRecord* Rec);
void UpdateShapeBounds(TKShapeRecord* Rec);

// Texts. Each reads only within the data length it is given.
std::string TextPointCharacters(const uint8_t* Data, uint32_t DataLength);
std::string NamedLineName(const uint8_t* Data, uint32_t DataLength);
// Kinds 5 and 6 their text, kind 8 its name, anything else empty.
std::string GetShapePartText(const TKShapeRecord* Rec, int32_t Part);

// Encoded point lists (kinds 1, 2 and 8; every other list is absolute).

// Points held by Bytes of a list (after a name head of NameLength characters when HasName);
// 0 when they cannot hold one.
int32_t EncodedPointCount(int64_t Bytes, TKPointEncoding Encoding, bool HasName,
                          int64_t NameLength);
// The point list of a part: its address, its point count and the encoding it is stored in
// (kind 8 after its head; kinds other than 1, 2 and 8 absolute). False for a part out of range
// or a damaged head.
bool GetPartPointList(const TKShapeRecord* Rec, int32_t Part, TKPointEncoding Encoding,
                      const uint8_t*& Points, int32_t& Count, TKPointEncoding& ListEncoding);
// The point count, with First and Last set when it is positive. 0 for a record larger than
// Size.
int32_t GetLinePartEnds(const TKShapeRecord* Rec, size_t Size, TKPointEncoding Encoding,
                        int32_t Part, TKMapPoint& First, TKMapPoint& Last);
// Writes Count absolute points; the address after the last one.
TKMapPoint* DecodePoints(const uint8_t* Src, TKMapPoint* Dst, int32_t Count,
                         TKPointEncoding Encoding);
// The same into packed bytes.
uint8_t* DecodePackedPoints(const uint8_t* Src, uint8_t* Dst, int32_t Count,
                            TKPointEncoding Encoding);
// Only for encodings 1 and 2: the points of Bytes of list data (after a kind-8 head when
// HasName), Size their bytes. False when no point can be decoded.
bool DecodeLinePart(const uint8_t* Data, uint32_t Bytes, TKPointEncoding Encoding, bool HasName,
                    std::vector<TKMapPoint>& Points, uint32_t& Size);
// One polyline chaining Part with the other parts of its kind whose ends lie within Tolerance
// (kind 8: only those of the same name, ignoring case), in a new record. The number of parts
// joined; 0, with NewRec cleared, when refused.
int32_t JoinLineParts(const TKShapeRecord* Rec, size_t Size, TKPointEncoding Encoding, int32_t Part,
                      std::vector<uint8_t>& NewRec, uint32_t& NewSize, double Tolerance);
