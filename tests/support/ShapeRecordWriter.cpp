/*
 * Collects shape parts and lays them out as one record: a 32-byte header, a 32-byte table entry
 * for each part, then the parts' data. The shape methods encode their data and hand it with its
 * bounds to Add; Bytes later works out offsets, lengths and overall bounds. Overrides are applied
 * only in Bytes, so they can be set at any time before it and leave the stored data as it was.
 */
#include "tests/support/ShapeRecordWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// Y grows upwards here, so Top is the largest y and Bottom the smallest: (0, 0) and (10, -5) give
// Left 0, Top 0, Right 10, Bottom -5.
TKMapRect BoundsOf(const std::vector<TKMapPoint>& Points)
{
    if (Points.empty())
        return EmptyMapRect;
    TKMapRect r{Points[0].x, Points[0].y, Points[0].x, Points[0].y};
    for (const TKMapPoint& p : Points) {
        r.Left = std::min(r.Left, p.x);
        r.Right = std::max(r.Right, p.x);
        r.Top = std::max(r.Top, p.y);
        r.Bottom = std::min(r.Bottom, p.y);
    }
    return r;
}

TBytes PointBytes(const std::vector<TKMapPoint>& Points)
{
    TBytes out;
    for (const TKMapPoint& p : Points) {
        const TBytes b = Concat({LE32(uint32_t(p.x)), LE32(uint32_t(p.y))});
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

namespace {

TBytes RectBytes(const TKMapRect& r)
{
    return Concat({LE32(uint32_t(r.Left)), LE32(uint32_t(r.Top)), LE32(uint32_t(r.Right)),
                   LE32(uint32_t(r.Bottom))});
}

void Append(TBytes& To, const TBytes& B)
{
    To.insert(To.end(), B.begin(), B.end());
}

} // namespace

// Encoding 0 writes whole points of 8 bytes. Encoding 1 writes the first point whole and then
// 16-bit steps; encoding 2 writes both ends whole and the steps between as single bytes in tens.
// Five points take 40, 24 or 22 bytes.
TBytes TShapeRecordWriter::EncodePoints(const std::vector<TKMapPoint>& Points) const
{
    const size_t n = Points.size();
    // With encoding 2 the two ends are whole anyway, and a single point would be written twice by
    // the code below.
    if (FEncoding == 0 || n == 0 || (FEncoding == 2 && n <= 2))
        return PointBytes(Points);
    TBytes out = PointBytes({Points[0]});
    if (FEncoding == 1) {
        for (size_t i = 1; i < n; ++i) {
            // Widened before subtracting, so that points far apart do not overflow and slip past
            // the range check.
            const int64_t dx = int64_t(Points[i].x) - Points[i - 1].x;
            const int64_t dy = int64_t(Points[i].y) - Points[i - 1].y;
            if (dx < -32768 || dx > 32767 || dy < -32768 || dy > 32767)
                throw std::invalid_argument("step too long for encoding 1");
            Append(out, Concat({LE16(uint16_t(dx)), LE16(uint16_t(dy))}));
        }
        return out;
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        const int64_t dx = int64_t(Points[i].x) - Points[i - 1].x;
        const int64_t dy = int64_t(Points[i].y) - Points[i - 1].y;
        // A signed byte of tens holds -1280 to 1270 in steps of 10: -30 is stored as -3, byte FD,
        // while 25 is refused because it would lose its remainder.
        if (dx % 10 || dy % 10 || dx < -1280 || dx > 1270 || dy < -1280 || dy > 1270)
            throw std::invalid_argument("step not held by encoding 2");
        out.push_back(uint8_t(int8_t(dx / 10)));
        out.push_back(uint8_t(int8_t(dy / 10)));
    }
    // The last point needs no step, so its distance from the one before is not limited.
    Append(out, PointBytes({Points[n - 1]}));
    return out;
}

TShapeRecordWriter& TShapeRecordWriter::Add(uint8_t Kind, const TKMapRect& Bounds, TBytes Data,
                                            int32_t Attribute)
{
    FParts.push_back({Kind, Bounds, std::move(Data), Attribute, {}});
    return *this;
}

TShapeRecordWriter& TShapeRecordWriter::Line(uint8_t Kind, const std::vector<TKMapPoint>& Points)
{
    // Other kinds get whole points whatever the encoding chosen for the writer.
    const bool encoded = Kind == 1 || Kind == 2;
    return Add(Kind, BoundsOf(Points), encoded ? EncodePoints(Points) : PointBytes(Points), 0);
}

TShapeRecordWriter& TShapeRecordWriter::Ellipse(const TKMapRect& Rect)
{
    return Add(4, Rect, RectBytes(Rect), 0);
}

TShapeRecordWriter& TShapeRecordWriter::Text(const TKMapPoint& Anchor, const std::string& Text,
                                             uint8_t Position, uint8_t Angle, int32_t Attribute,
                                             uint8_t MarkerShape, uint8_t MarkerSize)
{
    TBytes d = PointBytes({Anchor});
    // The byte order differs from the parameter order: the marker's two bytes stand between
    // Position and Angle. No text length is stored; it is the part's length less these 12 leading
    // bytes.
    Append(d, {Position, MarkerShape, MarkerSize, Angle});
    d.insert(d.end(), Text.begin(), Text.end());
    // The bounds are the anchor alone and take no account of the text's extent.
    return Add(5, {Anchor.x, Anchor.y, Anchor.x, Anchor.y}, d, Attribute);
}

TShapeRecordWriter& TShapeRecordWriter::StretchedText(const TKMapRect& Bounds,
                                                      const std::string& Text, uint8_t Position,
                                                      uint8_t Angle)
{
    // The top left corner of Bounds serves as the anchor, and the two marker bytes are zero.
    TBytes d = PointBytes({{Bounds.Left, Bounds.Top}});
    Append(d, {Position, 0, 0, Angle});
    d.insert(d.end(), Text.begin(), Text.end());
    return Add(6, Bounds, d, 0);
}

TShapeRecordWriter& TShapeRecordWriter::Multipart(const std::vector<std::vector<TKMapPoint>>& Rings)
{
    TBytes d;
    std::vector<TKMapPoint> all;
    // The sizes of all rings come before any point: rings of 4 and 3 points give 16 bytes of
    // sizes, then 56 of points. A reader learns the number of rings from the part's attribute.
    for (const auto& r : Rings)
        Append(d, Concat({LE32(uint32_t(r.size())), LE32(0)}));
    for (const auto& r : Rings) {
        Append(d, PointBytes(r));
        all.insert(all.end(), r.begin(), r.end());
    }
    return Add(7, BoundsOf(all), d, int32_t(Rings.size()));
}

TShapeRecordWriter& TShapeRecordWriter::NamedLine(int32_t Width, const std::string& Name,
                                                  const std::vector<TKMapPoint>& Points)
{
    // The name is not padded, so its length is needed to find the points: after a 5-byte name they
    // begin at byte 13. Their number is not stored.
    TBytes d = Concat({LE32(uint32_t(Width)), LE32(uint32_t(Name.size()))});
    d.insert(d.end(), Name.begin(), Name.end());
    Append(d, EncodePoints(Points));
    return Add(8, BoundsOf(Points), d, 0);
}

TShapeRecordWriter&
TShapeRecordWriter::TextPoints(int32_t LabelLength,
                               const std::vector<std::pair<TKMapPoint, std::string>>& Labels)
{
    TBytes d = Concat({LE32(uint32_t(LabelLength)), LE32(0)});
    std::vector<TKMapPoint> all;
    for (const auto& [p, s] : Labels) {
        Append(d, PointBytes({p}));
        std::string padded = s;
        // Pads a short label with zeros and cuts a long one, so that entries have equal size: a
        // LabelLength of 6 makes each 14 bytes.
        padded.resize(size_t(LabelLength), '\0');
        d.insert(d.end(), padded.begin(), padded.end());
        all.push_back(p);
    }
    return Add(10, BoundsOf(all), d, 0);
}

TShapeRecordWriter& TShapeRecordWriter::Raw(uint8_t Kind, const TBytes& Data, int32_t Attribute,
                                            const TKMapRect& Bounds)
{
    return Add(Kind, Bounds, Data, Attribute);
}

TShapePartOverrides& TShapeRecordWriter::Part(int Index)
{
    // Parts are numbered from 1; 0 or a number past the last makes at() throw.
    return FParts.at(size_t(Index - 1)).Fix;
}

TShapeRecordWriter& TShapeRecordWriter::TrailingIDs(const std::vector<int32_t>& IDs)
{
    // The first ID goes with the first part, and so on; a shorter list leaves the later parts
    // without one.
    FIDs = IDs;
    return *this;
}

size_t TShapeRecordWriter::PartDataOffset(int Index) const
{
    // Counted from the start of the record, with the table as large as the parts added so far, so
    // call it once all are in. With two parts, the first of 16 bytes and an ID, the second begins
    // at 32 + 64 + 20 = 116. Overridden lengths and offsets play no part.
    size_t at = 32 + 32 * FParts.size();
    for (int i = 0; i < Index - 1; ++i)
        at += FParts[size_t(i)].Data.size() + (size_t(i) < FIDs.size() ? 4 : 0);
    return at;
}

TBytes TShapeRecordWriter::Bytes() const
{
    TKMapRect bounds = EmptyMapRect;
    TBytes table, data;
    for (size_t i = 0; i < FParts.size(); ++i) {
        const TPart& p = FParts[i];
        // An overridden rectangle goes into the table and also widens the record's bounds; an
        // empty one is left out of the union, so it cannot distort them.
        const TKMapRect b = p.Fix.Bounds.value_or(p.Bounds);
        if (!(b == EmptyMapRect))
            bounds =
                bounds == EmptyMapRect
                    ? b
                    : TKMapRect{std::min(bounds.Left, b.Left), std::max(bounds.Top, b.Top),
                                std::max(bounds.Right, b.Right), std::min(bounds.Bottom, b.Bottom)};
        // The offset counts from the start of the data area, so this entry must be made before the
        // part's own data is appended.
        Append(table, Concat({LE16(p.Fix.Kind.value_or(p.Kind)), LE16(0), RectBytes(b),
                              LE32(p.Fix.Length.value_or(uint32_t(p.Data.size()))),
                              LE32(uint32_t(p.Fix.Offset.value_or(int32_t(data.size())))),
                              LE32(uint32_t(p.Fix.Attribute.value_or(p.Attribute)))}));
        Append(data, p.Data);
        // The ID is outside the part's stated length but moves the next part: after 16 bytes and
        // an ID, the next offset is 20.
        if (i < FIDs.size())
            Append(data, LE32(uint32_t(FIDs[i])));
    }
    // Measured before the slack is added, so the stated length ends with the last part's data or
    // ID.
    const uint32_t used = uint32_t(32 + table.size() + data.size());
    TBytes out = Concat({LE16(Tag.value_or(28)), LE16(0), LE32(UsedLength.value_or(used)),
                         RectBytes(bounds), LE16(PartCount.value_or(uint16_t(FParts.size()))),
                         LE16(0), LE32(uint32_t(ExtendedCount)), table, data});
    out.resize(out.size() + Slack, 0);
    return out;
}
