#pragma once

// Builds shape records byte by byte from parts given as values, straight from the record layout
// (32-byte header, 32-byte part headers, packed data in part order), so tests can compare what
// the shape routines write with bytes made independently of them, and hand them records of any
// shape, damaged ones included.
//
//     TBytes rec = TShapeRecordWriter(1).Line(2, {{0, 0}, {30, 40}}).Bytes();
//
// Point lists of kinds 1, 2 and 8 are written in the writer's encoding (0 absolute, 1 16-bit
// steps, 2 8-bit steps of 10 units with the last point absolute); a list the encoding cannot
// hold raises std::invalid_argument. Bounds are the bounding rectangle of the values given.

#include "mapengine/geometry/KMapTypes.h"
#include "tests/support/RecordWriter.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Fields of one part header that a test sets by hand.
struct TShapePartOverrides {
    std::optional<uint16_t> Kind;
    std::optional<TKMapRect> Bounds;
    std::optional<uint32_t> Length;
    std::optional<int32_t> Offset;
    std::optional<int32_t> Attribute;
};

class TShapeRecordWriter {
public:
    explicit TShapeRecordWriter(int Encoding = 0) : FEncoding(Encoding) {}

    // Kinds 1 and 2 in the encoding; 3 and 9 absolute.
    TShapeRecordWriter& Line(uint8_t Kind, const std::vector<TKMapPoint>& Points);
    TShapeRecordWriter& Ellipse(const TKMapRect& Rect);
    // Kind 5, or kind 6 with its bounds (centre (Left, Top), height Top - Bottom).
    TShapeRecordWriter& Text(const TKMapPoint& Anchor, const std::string& Text,
                             uint8_t Position = 0, uint8_t Angle = 0, int32_t Attribute = 0,
                             uint8_t MarkerShape = 0, uint8_t MarkerSize = 0);
    TShapeRecordWriter& StretchedText(const TKMapRect& Bounds, const std::string& Text,
                                      uint8_t Position = 0, uint8_t Angle = 0);
    TShapeRecordWriter& Multipart(const std::vector<std::vector<TKMapPoint>>& Rings);
    TShapeRecordWriter& NamedLine(int32_t Width, const std::string& Name,
                                  const std::vector<TKMapPoint>& Points);
    // Kind 10: one label length for all labels, each padded with NUL.
    TShapeRecordWriter& TextPoints(int32_t LabelLength,
                                   const std::vector<std::pair<TKMapPoint, std::string>>& Labels);
    TShapeRecordWriter& Raw(uint8_t Kind, const TBytes& Data, int32_t Attribute = 0,
                            const TKMapRect& Bounds = EmptyMapRect);

    // Header fields of part Index (from 1).
    TShapePartOverrides& Part(int Index);
    // Bytes written after each part's data, outside its length (built-in object numbers).
    TShapeRecordWriter& TrailingIDs(const std::vector<int32_t>& IDs);

    TBytes Bytes() const;
    size_t PartDataOffset(int Index) const; // where Bytes() puts part Index's data

    // Record overrides.
    std::optional<uint16_t> Tag;
    std::optional<uint32_t> UsedLength;
    std::optional<uint16_t> PartCount;
    int32_t ExtendedCount = 0;
    uint32_t Slack = 0; // zero bytes after the used length, outside it

private:
    struct TPart {
        uint8_t Kind;
        TKMapRect Bounds;
        TBytes Data;
        int32_t Attribute;
        TShapePartOverrides Fix;
    };
    TBytes EncodePoints(const std::vector<TKMapPoint>& Points) const;
    TShapeRecordWriter& Add(uint8_t Kind, const TKMapRect& Bounds, TBytes Data, int32_t Attribute);

    int FEncoding;
    std::vector<TPart> FParts;
    std::vector<int32_t> FIDs;
};

TKMapRect BoundsOf(const std::vector<TKMapPoint>& Points);
TBytes PointBytes(const std::vector<TKMapPoint>& Points); // absolute
