/*
 * Reads, checks and builds packed shape records: a record header, a table of part headers and a
 * data area that the part offsets count from. Accessors that take a part index go through
 * HeaderOf, and those that touch part data through PartSpan, which hold every access within the
 * used length stored in the record. That length is itself only compared with the real buffer by
 * ValidateShapeRecord, GetLinePartEnds and JoinLineParts, so a record from outside has to pass
 * such a test before the other calls. Point lists are sized by EncodedPointCount, then decoded by
 * the readers, and JoinLineParts uses all of this to chain lines into a new record.
 */
#include "mapengine/geometry/KShapeRecord.h"

#include "itemframework/text/KCResStrings.h"
#include "itemframework/text/KCStrings.h"
#include "itemframework/text/KCTextCase.h"
#include "mapengine/geometry/KPolygonMath.h"
#include "platform/core/StringList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Header fields.
constexpr uint32_t hTag = 0, hReserved = 2, hUsed = 4, hBounds = 8, hCount = 24, hExtended = 28;
// Part-header fields.
constexpr uint32_t pKind = 0, pBounds = 4, pLength = 20, pOffset = 24, pAttribute = 28;

uint16_t Load16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
void Store16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// The parts in the table: N, or the extended count of a record with more than 65534 parts.
int32_t TableCount(const uint8_t* Rec)
{
    // A count of 0xFFFF refers to the extended field. When that is zero or negative, the count is
    // taken literally as 65535.
    const uint16_t n = Load16(Rec + hCount);
    if (n == 0xFFFF) {
        const int32_t ext = LoadPackedInt32(Rec + hExtended);
        if (ext > 0)
            return ext;
    }
    return n;
}

// The part's header, if it lies within the used length.
const uint8_t* HeaderOf(const uint8_t* Rec, int32_t Index)
{
    // The record header takes the room of one part header, so part 1 starts at 1 * ShapePartBytes
    // and part Index ends at (Index + 1) * ShapePartBytes. The product is made in 64 bits because
    // an extended count allows very large indices.
    if (!Rec || Index < 1 || Index > TableCount(Rec))
        return nullptr;
    if ((int64_t(Index) + 1) * ShapePartBytes > ShapeRecordUsedLength(Rec))
        return nullptr;
    return Rec + size_t(Index) * ShapePartBytes;
}

// The part's data as an offset from the record and a length, both within the used length.
bool PartSpan(const uint8_t* Rec, int32_t Index, uint32_t& Start, uint32_t& Length)
{
    const uint8_t* h = HeaderOf(Rec, Index);
    if (!h)
        return false;
    // The offset counts from the end of the table, so it depends on the number of parts: with 2
    // parts, offset 16 is byte 32 + 64 + 16 = 112 of the record. The 64-bit sum keeps a huge
    // offset or length from wrapping back into range.
    const int64_t area = ShapeHeaderBytes + int64_t(TableCount(Rec)) * ShapePartBytes;
    const int64_t offset = LoadPackedInt32(h + pOffset);
    const int64_t length = LoadPackedWord32(h + pLength);
    if (offset < 0 || area + offset + length > ShapeRecordUsedLength(Rec))
        return false;
    Start = uint32_t(area + offset);
    Length = uint32_t(length);
    return true;
}

enum : uint16_t {
    rsKindUnknown = 64400, // to 64410, one per kind
};

// The static initialiser registers the texts once, on the first call, however often names are
// asked for.
void RegisterKindNames()
{
    static const TKResString texts[] = {
        {rsKindUnknown + 0, "Unknown"},          {rsKindUnknown + 1, "Polygon"},
        {rsKindUnknown + 2, "Polyline"},         {rsKindUnknown + 3, "Polypoint"},
        {rsKindUnknown + 4, "Ellipse"},          {rsKindUnknown + 5, "Text Point"},
        {rsKindUnknown + 6, "Stretched Text"},   {rsKindUnknown + 7, "Multipart Polygon"},
        {rsKindUnknown + 8, "Named Thick Line"}, {rsKindUnknown + 9, "Points"},
        {rsKindUnknown + 10, "Text Points"},
    };
    static const bool done = [] {
        RegisterResStrings(texts);
        return true;
    }();
    (void)done;
}

std::string PartError(int32_t Index, const std::string& What)
{
    return "Damaged shape record: part " + std::to_string(Index) + " " + What;
}

} // namespace

// Reads 12 bytes without a length test, so the caller must know that the part holds its full head.
TKTextPointData ReadTextPointData(const uint8_t* Data)
{
    return {LoadPackedPoint(Data), Data[8], Data[9], Data[10], Data[11]};
}

void WriteTextPointData(uint8_t* Data, const TKTextPointData& Head)
{
    StorePackedPoint(Data, Head.Anchor);
    Data[8] = Head.Position;
    Data[9] = Head.MarkerShape;
    Data[10] = Head.MarkerSize;
    Data[11] = Head.Angle;
}

// Returns an empty string for a sound record, else a text for the first problem found. The order
// matters, as each test makes the next read possible: the buffer size before the header, the used
// length before the table, the table before the part headers, and a part's span before its
// contents.
std::string ValidateShapeRecord(const TKShapeRecord* Rec, size_t Size)
{
    if (!Rec || Size < ShapeHeaderBytes)
        return "Damaged shape record: shorter than its 32-byte header";
    const uint16_t tag = Load16(Rec + hTag);
    if (tag != ShapeRecordTag)
        return "Damaged shape record: tag " + std::to_string(tag) + " is not 28";
    const uint32_t used = ShapeRecordUsedLength(Rec);
    if (used < ShapeHeaderBytes || used > Size)
        return "Damaged shape record: used length " + std::to_string(used) + " outside 32 to " +
               std::to_string(Size);
    const int32_t n = TableCount(Rec);
    const int64_t area = ShapeHeaderBytes + int64_t(n) * ShapePartBytes;
    if (area > used)
        return "Damaged shape record: the table of " + std::to_string(n) +
               " parts does not fit its used length " + std::to_string(used);
    // Parts are checked against this size one by one; two parts that share bytes are not reported.
    const int64_t dataBytes = used - area;
    for (int32_t i = 1; i <= n; ++i) {
        const uint8_t* h = Rec + size_t(i) * ShapePartBytes;
        const int64_t offset = LoadPackedInt32(h + pOffset);
        const int64_t length = LoadPackedWord32(h + pLength);
        if (offset < 0)
            return PartError(i, "has a negative data offset");
        if (offset + length > dataBytes)
            return PartError(i, "lies outside the data area");
        const uint8_t* d = Rec + area + offset;
        switch (ShapePartKindOf(h)) {
        case skTextPoint:
        case skStretchedText:
            if (length < TextPointHeadBytes)
                return PartError(i, "is a text without its 12-byte head");
            break;
        case skMultipartPolygon: {
            const int64_t k = ShapePartFullAttribute(h);
            // Limiting k by the length comes before the loop, so the entries can be read, and it
            // also keeps the 64-bit sum of their counts far from overflow.
            if (k < 0 || k * MultipartEntryBytes > length)
                return PartError(i, "has sub-polygon entries beyond its data");
            int64_t points = 0;
            for (int64_t e = 0; e < k; ++e) {
                const int32_t c = LoadPackedInt32(d + e * MultipartEntryBytes);
                if (c < 0)
                    return PartError(i, "has a negative sub-polygon point count");
                points += c;
            }
            // Entries and points take 8 bytes each and must fill the data exactly: 2 entries with
            // 3 and 4 points need (2 + 7) * 8 = 72 bytes.
            if ((k + points) * 8 != length)
                return PartError(i, "has sub-polygon counts that do not fill its data");
            break;
        }
        case skNamedThickLine: {
            if (length < NamedLineHeadBytes)
                return PartError(i, "is a named line without its 8-byte head");
            // The subtraction below cannot go negative, because the head was checked first.
            const int64_t l = LoadPackedInt32(d + 4);
            if (l < 0 || l > length - NamedLineHeadBytes)
                return PartError(i, "has a name longer than its data");
            break;
        }
        case skTextPoints:
            if (length < TextPointsHeadBytes)
                return PartError(i, "is a list of labels without its 8-byte head");
            if (LoadPackedInt32(d) < 0)
                return PartError(i, "has a negative label length");
            break;
        // Kinds without a case are accepted with any length; a remainder too short for a point is
        // dropped when points are counted.
        default:
            break;
        }
    }
    return {};
}

// A negative DataBytes counts by its magnitude: one part with 40 or -40 bytes gives 32 + 32 + 40 =
// 104.
int64_t ShapeRecordSize(int64_t PartCount, int64_t DataBytes)
{
    return ShapeHeaderBytes + ShapePartBytes * PartCount + (DataBytes < 0 ? -DataBytes : DataBytes);
}

// The extended count is cleared, so a PartCount of 0xFFFF means 65535 parts until a positive
// extended count is stored.
void WriteShapeRecordHeader(TKShapeRecord* Rec, uint16_t Tag, uint16_t Reserved,
                            uint32_t UsedLength, const TKMapRect& Bounds, uint16_t PartCount)
{
    Store16(Rec + hTag, Tag);
    Store16(Rec + hReserved, Reserved);
    StorePackedInt32(Rec + hUsed, int32_t(UsedLength));
    StorePackedRect(Rec + hBounds, Bounds);
    Store16(Rec + hCount, PartCount);
    StorePackedInt32(Rec + hExtended, 0);
}

TKShapeRecord* InitShapeRecord(TKShapeRecord* Rec, uint32_t UsedLength, const TKMapRect& Bounds,
                               uint16_t PartCount)
{
    WriteShapeRecordHeader(Rec, ShapeRecordTag, 0, UsedLength, Bounds, PartCount);
    return Rec;
}

// The kind loses its top bit and fills a whole word, so its high byte becomes 0. Bytes 2 and 3 are
// not written; they keep what the buffer held. DataOffset counts from the end of the part table
// and not from the record.
void InitShapePart(TKShapePart* Part, uint8_t Kind, const TKMapRect& Bounds, uint32_t DataLength,
                   int32_t DataOffset, int32_t Attribute)
{
    Store16(Part + pKind, Kind & 0x7F);
    StorePackedRect(Part + pBounds, Bounds);
    StorePackedInt32(Part + pLength, int32_t(DataLength));
    StorePackedInt32(Part + pOffset, DataOffset);
    StorePackedInt32(Part + pAttribute, Attribute);
}

// The 0 for a null record makes the range tests built on it fail.
uint32_t ShapeRecordUsedLength(const TKShapeRecord* Rec)
{
    return Rec ? LoadPackedWord32(Rec + hUsed) : 0;
}

void SetShapeRecordUsedLength(TKShapeRecord* Rec, uint32_t UsedLength)
{
    if (Rec)
        StorePackedInt32(Rec + hUsed, int32_t(UsedLength));
}

TKMapRect GetShapeRecordBounds(const TKShapeRecord* Rec)
{
    return Rec ? LoadPackedRect(Rec + hBounds) : EmptyMapRect;
}

void SetShapeRecordBounds(TKShapeRecord* Rec, const TKMapRect& Bounds)
{
    if (Rec)
        StorePackedRect(Rec + hBounds, Bounds);
}

// The raw 16-bit field, which is 65535 for a record with an extended count; DrawnShapePartCount
// gives the true size of the table.
int32_t ShapePartCount(const TKShapeRecord* Rec)
{
    return Rec ? Load16(Rec + hCount) : 0;
}

int32_t DrawnShapePartCount(const TKShapeRecord* Rec)
{
    return Rec ? TableCount(Rec) : 0;
}

uint32_t ShapeDataAreaOffset(const TKShapeRecord* Rec)
{
    return Rec ? uint32_t(ShapeHeaderBytes + int64_t(TableCount(Rec)) * ShapePartBytes) : 0;
}

const TKShapePart* ShapePartHeader(const TKShapeRecord* Rec, int32_t Index)
{
    return HeaderOf(Rec, Index);
}

// Casting const away is sound here because the caller passed a record it may change.
TKShapePart* ShapePartHeader(TKShapeRecord* Rec, int32_t Index)
{
    return const_cast<uint8_t*>(HeaderOf(Rec, Index));
}

// Only the low byte of the kind word; ShapePartKindWord gives both bytes, for callers that need
// the high one to be 0.
uint8_t ShapePartKindOf(const TKShapePart* Part)
{
    return Part ? Part[pKind] : 0;
}

uint16_t ShapePartKindWord(const TKShapePart* Part)
{
    return Part ? Load16(Part + pKind) : 0;
}

TKMapRect ShapePartBoundsOf(const TKShapePart* Part)
{
    return Part ? LoadPackedRect(Part + pBounds) : EmptyMapRect;
}

uint32_t ShapePartDataLengthOf(const TKShapePart* Part)
{
    return Part ? LoadPackedWord32(Part + pLength) : 0;
}

int32_t ShapePartDataOffsetOf(const TKShapePart* Part)
{
    return Part ? LoadPackedInt32(Part + pOffset) : 0;
}

// The low 16 bits of the attribute, where ShapePartFullAttribute reads all 32. Counts such as the
// number of sub-polygons need the full one.
uint16_t ShapePartAttribute(const TKShapePart* Part)
{
    return Part ? Load16(Part + pAttribute) : 0;
}

int32_t ShapePartFullAttribute(const TKShapePart* Part)
{
    return Part ? LoadPackedInt32(Part + pAttribute) : 0;
}

void SetShapePartFullAttribute(TKShapePart* Part, int32_t Attribute)
{
    if (Part)
        StorePackedInt32(Part + pAttribute, Attribute);
}

// Both 0 and 0xFFFF stand for no icon.
bool ShapePartHasIcon(const TKShapePart* Part)
{
    const uint16_t a = ShapePartAttribute(Part);
    return a != 0 && a != 0xFFFF;
}

uint8_t GetShapePartKind(const TKShapeRecord* Rec, int32_t Index)
{
    return ShapePartKindOf(HeaderOf(Rec, Index));
}

uint16_t ShapePartAttribute(const TKShapeRecord* Rec, int32_t Index)
{
    return ShapePartAttribute(HeaderOf(Rec, Index));
}

// This is the length as the header states it, even when the data would run past the used length.
// Take the pointer from GetShapePartData and test it before reading that many bytes.
uint32_t GetShapePartDataSize(const TKShapeRecord* Rec, int32_t Index)
{
    return ShapePartDataLengthOf(HeaderOf(Rec, Index));
}

TKMapRect GetShapePartBounds(const TKShapeRecord* Rec, int32_t Index)
{
    return ShapePartBoundsOf(HeaderOf(Rec, Index));
}

void SetShapePartBounds(TKShapeRecord* Rec, int32_t Index, const TKMapRect& Bounds)
{
    if (uint8_t* h = ShapePartHeader(Rec, Index))
        StorePackedRect(h + pBounds, Bounds);
}

int32_t ShapePartDataOffset(const TKShapeRecord* Rec, int32_t Index)
{
    return ShapePartDataOffsetOf(HeaderOf(Rec, Index));
}

// A non-null result promises that the whole stated length lies within the used length. For a part
// of length 0 it may point at the very end of the record, where nothing can be read.
const uint8_t* GetShapePartData(const TKShapeRecord* Rec, int32_t Index)
{
    uint32_t start, length;
    return PartSpan(Rec, Index, start, length) ? Rec + start : nullptr;
}

uint8_t* GetShapePartData(TKShapeRecord* Rec, int32_t Index)
{
    uint32_t start, length;
    return PartSpan(Rec, Index, start, length) ? Rec + start : nullptr;
}

// The ID is the 4 bytes right behind the part's data and is not included in its length. The result
// is 0 when the used length ends before them, so an ID of 0 cannot be told from none.
int32_t GetShapePartBuiltInID(const TKShapeRecord* Rec, int32_t Index)
{
    uint32_t start, length;
    if (!PartSpan(Rec, Index, start, length) ||
        int64_t(start) + length + 4 > ShapeRecordUsedLength(Rec))
        return 0;
    return LoadPackedInt32(Rec + start + length);
}

// The data holds k entries, then the points of all sub-polygons in order, so the start is found by
// adding up the counts before N. With counts 3, 4 and 5, sub-polygon 3 starts at byte (3 + 7) * 8
// = 80 and has 40 bytes. Bytes and Points stay 0 and null on every refusal.
void GetSubPolygon(const TKShapeRecord* Rec, int32_t Part, int32_t N, int32_t& Bytes,
                   const uint8_t*& Points)
{
    Bytes = 0;
    Points = nullptr;
    uint32_t start, length;
    if (!PartSpan(Rec, Part, start, length))
        return;
    const uint8_t* h = HeaderOf(Rec, Part);
    const int64_t k = ShapePartFullAttribute(h);
    if (ShapePartKindWord(h) != skMultipartPolygon || N < 1 || k < N ||
        k * MultipartEntryBytes > length)
        return;
    const uint8_t* d = Rec + start;
    int64_t before = 0;
    for (int32_t e = 0; e < N - 1; ++e)
        before += LoadPackedInt32(d + int64_t(e) * MultipartEntryBytes);
    const int64_t count = LoadPackedInt32(d + int64_t(N - 1) * MultipartEntryBytes);
    const int64_t at = (k + before) * 8;
    // Damaged counts can be negative or too large, so the finished span is tested against the part
    // before a pointer is handed out.
    if (before < 0 || count < 0 || at + count * 8 > length)
        return;
    Points = d + at;
    Bytes = int32_t(count * 8);
}

// North is up, so Top takes the largest y and Bottom the smallest. Starting from the first point,
// and not from zeros, keeps the origin out of the bounds; a single point gives a rectangle without
// extent.
TKMapRect PointArrayBounds(const void* Points, int32_t Count)
{
    if (!Points || Count <= 0)
        return EmptyMapRect;
    const auto* p = static_cast<const uint8_t*>(Points);
    const TKMapPoint first = LoadPackedPoint(p);
    TKMapRect r{first.x, first.y, first.x, first.y};
    for (int32_t i = 1; i < Count; ++i) {
        const TKMapPoint q = LoadPackedPoint(p + size_t(i) * 8);
        r.Left = std::min(r.Left, q.x);
        r.Right = std::max(r.Right, q.x);
        r.Top = std::max(r.Top, q.y);
        r.Bottom = std::min(r.Bottom, q.y);
    }
    return r;
}

std::string ShapePartKindName(uint8_t Kind)
{
    RegisterKindNames();
    // The top bit is ignored, so 0x83 is named as kind 3. Numbers past the last kind get the name
    // of kind 0.
    const uint8_t k = Kind & 0x7F;
    return LoadResString(uint16_t(rsKindUnknown + (k > skTextPoints ? 0 : k)));
}

// When the multipart kind is left out, the names after it stand one place earlier, so a list
// position is then no longer a direct measure of the kind.
void ListShapePartKinds(TStringList& Strings, bool WithMultipart)
{
    Strings.Clear();
    for (uint8_t k = skUnknown; k <= skTextPoints; ++k)
        if (k != skMultipartPolygon || WithMultipart)
            Strings.Add(ShapePartKindName(k));
}

// Recomputes the bounds from the stored points, which have to be absolute. A part whose data does
// not fit the record keeps its old bounds; one with too little data for its kind gets the empty
// rectangle.
void UpdateShapePartBounds(TKShapeRecord* Rec, int32_t Index)
{
    uint32_t start, length;
    if (!PartSpan(Rec, Index, start, length))
        return;
    uint8_t* h = Rec + size_t(Index) * ShapePartBytes;
    const uint8_t* d = Rec + start;
    TKMapRect r = EmptyMapRect;
    switch (ShapePartKindOf(h)) {
    case skPolygon:
    case skPolyline:
    case skPolypoint:
    case skPoints:
        r = PointArrayBounds(d, int32_t(length / 8));
        break;
    case skEllipse:
        // Scaling by a negative factor can swap the stored corners, so they are put in order
        // before they serve as bounds.
        if (length >= 16)
            r = NormalizeMapRect(LoadPackedRect(d), false);
        break;
    case skTextPoint:
        if (length >= 8) {
            const TKMapPoint a = LoadPackedPoint(d);
            r = {a.x, a.y, a.x, a.y};
        }
        break;
    case skStretchedText:
        return; // placed by its bounds
    case skMultipartPolygon: {
        const int64_t k = ShapePartFullAttribute(h);
        // The entries at the front are stepped over, as their counts would otherwise be taken for
        // coordinates.
        if (k > 0 && k * MultipartEntryBytes <= length)
            r = PointArrayBounds(d + k * MultipartEntryBytes, int32_t(length / 8 - k));
        break;
    }
    // Kinds without a case end with the empty rectangle.
    default:
        break;
    }
    StorePackedRect(h + pBounds, r);
}

// Joins the bounds in the part headers and looks at no points, so after an edit the part's own
// bounds must be refreshed first.
void UpdateShapeRecordBounds(TKShapeRecord* Rec)
{
    if (!Rec)
        return;
    TKMapRect r = EmptyMapRect;
    const int32_t n = TableCount(Rec);
    for (int32_t i = 1; i <= n; ++i)
        if (const uint8_t* h = HeaderOf(Rec, i))
            r = UnionMapRects(r, ShapePartBoundsOf(h));
    StorePackedRect(Rec + hBounds, r);
}

void UpdateShapeBounds(TKShapeRecord* Rec)
{
    if (!Rec)
        return;
    const int32_t n = TableCount(Rec);
    // The parts go first, since the record's bounds are built from theirs.
    for (int32_t i = 1; i <= n; ++i)
        UpdateShapePartBounds(Rec, i);
    UpdateShapeRecordBounds(Rec);
}

// The text has no terminator: its length is what the part has beyond the 12-byte head, so 20 bytes
// give 8 characters.
std::string TextPointCharacters(const uint8_t* Data, uint32_t DataLength)
{
    if (!Data || DataLength <= TextPointHeadBytes)
        return {};
    return std::string(reinterpret_cast<const char*>(Data + TextPointHeadBytes),
                       DataLength - TextPointHeadBytes);
}

std::string NamedLineName(const uint8_t* Data, uint32_t DataLength)
{
    if (!Data || DataLength < NamedLineHeadBytes)
        return {};
    const int32_t l = LoadPackedInt32(Data + 4);
    if (l <= 0)
        return {};
    // A stated length beyond the data is cut to what is there: 20 in a part of 18 bytes yields 10
    // characters.
    const uint32_t n = std::min<uint32_t>(uint32_t(l), DataLength - NamedLineHeadBytes);
    return std::string(reinterpret_cast<const char*>(Data + NamedLineHeadBytes), n);
}

std::string GetShapePartText(const TKShapeRecord* Rec, int32_t Part)
{
    uint32_t start, length;
    if (!PartSpan(Rec, Part, start, length))
        return {};
    switch (GetShapePartKind(Rec, Part)) {
    case skTextPoint:
    case skStretchedText:
        return TextPointCharacters(Rec + start, length);
    case skNamedThickLine:
        return NamedLineName(Rec + start, length);
    default:
        return {};
    }
}

// Inverts the list sizes, with incomplete trailing steps dropped. In word steps 20 bytes are one
// point and 3 steps, so 4 points. In byte steps 22 bytes are two absolute points and 3 steps of 2
// bytes, so 5 points, while up to 16 bytes hold only absolute points.
int32_t EncodedPointCount(int64_t Bytes, TKPointEncoding Encoding, bool HasName, int64_t NameLength)
{
    if (HasName)
        Bytes -= NameLength + NamedLineHeadBytes;
    int64_t n;
    // A name longer than the data leaves a negative size, which ends here as 0 points.
    if (Bytes < 8)
        n = 0;
    else if (Encoding == peWordSteps)
        n = (Bytes - 8) / 4 + 1;
    else if (Encoding == peByteSteps)
        n = Bytes > 16 ? (Bytes - 16) / 2 + 2 : Bytes / 8;
    else
        n = Bytes / 8;
    return int32_t(std::min<int64_t>(n, std::numeric_limits<int32_t>::max()));
}

// Finds where the points of a part start, how many there are and how they are really stored. True
// may come with a Count of 0, and the kind is not tested for having points at all, so the caller
// has to look at both.
bool GetPartPointList(const TKShapeRecord* Rec, int32_t Part, TKPointEncoding Encoding,
                      const uint8_t*& Points, int32_t& Count, TKPointEncoding& ListEncoding)
{
    uint32_t start, length;
    if (!PartSpan(Rec, Part, start, length))
        return false;
    const uint8_t kind = GetShapePartKind(Rec, Part);
    const uint8_t* d = Rec + start;
    // The requested encoding applies to polygons, polylines and named lines only; other kinds, the
    // polypoint among them, are read as absolute points.
    ListEncoding = (kind == skPolygon || kind == skPolyline || kind == skNamedThickLine)
                       ? Encoding
                       : peAbsolute;
    if (kind == skNamedThickLine) {
        if (length < NamedLineHeadBytes)
            return false;
        const int64_t l = LoadPackedInt32(d + 4);
        if (l < 0 || l > length - NamedLineHeadBytes)
            return false;
        // The points follow the name directly, so they can start at an odd address and must be
        // read bytewise.
        Points = d + NamedLineHeadBytes + l;
        Count = EncodedPointCount(length, ListEncoding, true, l);
        return true;
    }
    Points = d;
    Count = EncodedPointCount(length, ListEncoding, false, 0);
    return true;
}

int32_t GetLinePartEnds(const TKShapeRecord* Rec, size_t Size, TKPointEncoding Encoding,
                        int32_t Part, TKMapPoint& First, TKMapPoint& Last)
{
    // PartSpan trusts the used length, so that is first held against the real buffer size.
    if (!Rec || Size < ShapeHeaderBytes || ShapeRecordUsedLength(Rec) > Size)
        return 0;
    const uint8_t* p;
    int32_t n;
    TKPointEncoding e;
    if (!GetPartPointList(Rec, Part, Encoding, p, n, e) || n <= 0)
        return 0;
    First = LoadPackedPoint(p);
    switch (e) {
    case peWordSteps:
        // With word steps the last point is the sum of all steps, so the whole list has to be
        // walked; the other encodings store it and can read it directly.
        Last = WithPointReader(p, n, e, [n](auto r) {
            TKMapPoint q;
            for (int32_t i = 0; i < n; ++i)
                q = r.Next();
            return q;
        });
        break;
    case peByteSteps:
        // Up to two points the list is absolute, so the last one is not at 2 n + 4.
        Last = LoadPackedPoint(p + (n <= 2 ? 8 * (n - 1) : 2 * int64_t(n) + 4));
        break;
    default:
        Last = LoadPackedPoint(p + 8 * int64_t(n - 1));
        break;
    }
    return n;
}

// Returns the place after the last point written, so that lists can be laid end to end. Nothing is
// checked: Dst needs room for Count points, and Count must be one that the bytes of Src can hold,
// as EncodedPointCount gives it.
TKMapPoint* DecodePoints(const uint8_t* Src, TKMapPoint* Dst, int32_t Count,
                         TKPointEncoding Encoding)
{
    if (Count <= 0)
        return Dst;
    return WithPointReader(Src, Count, Encoding, [&](auto r) {
        for (int32_t i = 0; i < Count; ++i)
            *Dst++ = r.Next();
        return Dst;
    });
}

// Like DecodePoints, but writes packed points at any alignment, which suits a target inside a byte
// buffer such as a new record.
uint8_t* DecodePackedPoints(const uint8_t* Src, uint8_t* Dst, int32_t Count,
                            TKPointEncoding Encoding)
{
    if (Count <= 0)
        return Dst;
    return WithPointReader(Src, Count, Encoding, [&](auto r) {
        for (int32_t i = 0; i < Count; ++i, Dst += 8)
            StorePackedPoint(Dst, r.Next());
        return Dst;
    });
}

// Returns false for an absolute list, which needs no decoding and can be used where it lies.
// Points and Size are cleared first, so a failed call leaves nothing from an earlier one. Size is
// in bytes of absolute points, not in points.
bool DecodeLinePart(const uint8_t* Data, uint32_t Bytes, TKPointEncoding Encoding, bool HasName,
                    std::vector<TKMapPoint>& Points, uint32_t& Size)
{
    Points.clear();
    Size = 0;
    if (!Data || Bytes == 0 || (Encoding != peWordSteps && Encoding != peByteSteps))
        return false;
    const uint8_t* p = Data;
    int64_t n;
    if (HasName) {
        if (Bytes < NamedLineHeadBytes)
            return false;
        const uint16_t l = Load16(Data + 4);
        n = EncodedPointCount(Bytes, Encoding, true, l);
        p += NamedLineHeadBytes + l;
    } else
        n = EncodedPointCount(Bytes, Encoding, false, 0);
    // Keeps the byte size within 32 bits, and runs before memory is taken for the points.
    if (n <= 0 || n * 8 > std::numeric_limits<uint32_t>::max())
        return false;
    Points.resize(size_t(n));
    DecodePoints(p, Points.data(), int32_t(n), Encoding);
    Size = uint32_t(n * 8);
    return true;
}

// Grows a chain from Part by adding, at either end, parts of the same kind whose end lies within
// Tolerance, then writes it as one polyline with absolute points. Returns the number of parts
// joined: 1 means no partner was found, yet NewRec still holds the decoded part; 0 means failure
// with NewRec empty. The name of a named line only selects partners and is not carried over.
int32_t JoinLineParts(const TKShapeRecord* Rec, size_t Size, TKPointEncoding Encoding, int32_t Part,
                      std::vector<uint8_t>& NewRec, uint32_t& NewSize, double Tolerance)
{
    NewRec.clear();
    NewSize = 0;
    if (!Rec || Size == 0 || Size < ShapeHeaderBytes || ShapeRecordUsedLength(Rec) > Size)
        return 0;
    const int32_t n = ShapePartCount(Rec);
    if (Part < 1 || Part > n)
        return 0;
    const uint8_t kind = GetShapePartKind(Rec, Part);
    if (kind != skPolyline && kind != skPolypoint && kind != skNamedThickLine)
        return 0;
    const std::string name = kind == skNamedThickLine ? Trim(GetShapePartText(Rec, Part)) : "";

    // One part of the chain, in drawing order, with a mark when its points must run backwards.
    struct Link {
        int32_t Part;
        bool Reversed;
    };
    std::vector<Link> chain;
    // Parts count from 1, hence the extra element. A part enters the chain once, which also stops
    // closed rings from being followed forever.
    std::vector<bool> used(size_t(n) + 1, false);
    TKMapPoint head, tail;
    int64_t total = GetLinePartEnds(Rec, Size, Encoding, Part, head, tail);
    if (total <= 0)
        return 0;
    chain.push_back({Part, false});
    used[size_t(Part)] = true;

    auto dist = [](TKMapPoint a, TKMapPoint b) {
        return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
    };
    // Each link gives the chain a new end, so the search starts again at part 1: a part that did
    // not fit before may fit now. Every further pass uses up one part, so the loop ends.
    for (bool added = true; added;) {
        added = false;
        for (int32_t i = 1; i <= n && !added; ++i) {
            if (used[size_t(i)] || GetShapePartKind(Rec, i) != kind)
                continue;
            if (kind == skNamedThickLine && !SameText(Trim(GetShapePartText(Rec, i)), name))
                continue;
            TKMapPoint f, l;
            const int32_t count = GetLinePartEnds(Rec, Size, Encoding, i, f, l);
            if (count <= 0)
                continue;
            // The first part within Tolerance is taken, not the nearest, and a join that keeps its
            // direction is tried before a reversed one at either end. With a chain from (0, 0) to
            // (10, 0) and Tolerance 1, a part from (20, 0) to (10, 0) meets the tail with its last
            // point, so it is appended reversed and the tail becomes (20, 0).
            if (dist(tail, f) <= Tolerance) {
                chain.push_back({i, false});
                tail = l;
            } else if (dist(head, l) <= Tolerance) {
                chain.insert(chain.begin(), {i, false});
                head = f;
            } else if (dist(tail, l) <= Tolerance) {
                chain.push_back({i, true});
                tail = f;
            } else if (dist(head, f) <= Tolerance) {
                chain.insert(chain.begin(), {i, true});
                head = l;
            } else
                continue;
            used[size_t(i)] = true;
            // Both points at a joint are kept, so lines of 3 and 4 points give 7 points and a
            // record of 32 + 32 + 56 = 120 bytes.
            total += count;
            added = true;
        }
    }

    const int64_t size = ShapeRecordSize(1, total * 8);
    if (size > std::numeric_limits<uint32_t>::max())
        return 0;
    NewRec.assign(size_t(size), 0);
    uint8_t* out = NewRec.data() + ShapeRecordSize(1, 0);
    for (const Link& link : chain) {
        const uint8_t* p;
        int32_t count;
        TKPointEncoding e;
        // The result needs no test, because GetLinePartEnds made the same call for each link
        // before it entered the chain.
        GetPartPointList(Rec, link.Part, Encoding, p, count, e);
        uint8_t* next = DecodePackedPoints(p, out, count, e);
        // Steps only make sense forwards from the first point, so the order is turned after
        // decoding, on the absolute points of this link alone.
        if (link.Reversed)
            ReversePoints(out, count);
        out = next;
    }
    const TKMapRect bounds =
        PointArrayBounds(NewRec.data() + ShapeRecordSize(1, 0), int32_t(total));
    // The record header has to be written before the part header is asked for: ShapePartHeader
    // checks the count and the used length, and would return null on the zeroed buffer.
    InitShapeRecord(NewRec.data(), uint32_t(size), bounds, 1);
    InitShapePart(ShapePartHeader(NewRec.data(), 1), skPolyline, bounds, uint32_t(total * 8), 0, 0);
    NewSize = uint32_t(size);
    return int32_t(chain.size());
}
