/*
 * Compares the shape record functions with records built independently by TShapeRecordWriter: the
 * writer produces bytes, and the functions under test read, measure, refresh or join them. A
 * record is a 32-byte header, one 32-byte header per part and then the part data, with parts
 * numbered from 1. Readers return pointers into that buffer, so a test keeps its TBytes in a named
 * variable while it uses them. The point encoding is passed beside the record, so the number given
 * to the writer and the one given to the reader have to match.
 */
#include "mapengine/geometry/KShapeRecord.h"

#include "mapengine/geometry/KPolygonMath.h"
#include "platform/core/StringList.h"
#include "tests/mapengine/ShapeTestPrint.h"
#include "tests/support/ShapeRecordWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A closed outline whose steps suit every encoding (multiples of 10 within one byte step).
const std::vector<TKMapPoint> Outline = {
    {1000, 2000}, {1500, 2000}, {1500, 2300}, {1200, 2500}, {1000, 2300}};

// DecodePoints returns the address just past the last point written, so a wrong count fails here
// even when the points look right. Count must not be negative, because it becomes the vector's
// size.
std::vector<TKMapPoint> Decoded(const uint8_t* Data, int32_t Count, TKPointEncoding E)
{
    std::vector<TKMapPoint> out(static_cast<size_t>(Count));
    EXPECT_EQ(DecodePoints(Data, out.data(), Count, E), out.data() + Count);
    return out;
}

} // namespace

TEST(KShapeRecord, InitWritesTheLayoutByteForByte)
{
    const std::vector<TKMapPoint> pts = {{0, 0}, {30, 40}};
    const TBytes want = TShapeRecordWriter().Line(2, pts).Bytes();

    // The 0xEE fill exposes bytes that no call writes. The buffer is 32 + 32 + 16 = 80 bytes, for
    // one part with two points of 8 bytes.
    std::vector<uint8_t> buf(size_t(ShapeRecordSize(1, 16)), 0xEE);
    // The order is left, top, right, bottom with y growing upwards, so the top, 40, is the larger
    // y.
    const TKMapRect b{0, 40, 30, 0};
    TKShapeRecord* rec = InitShapeRecord(buf.data(), uint32_t(buf.size()), b, 1);
    InitShapePart(ShapePartHeader(rec, 1), skPolyline, b, 16, 0, 0);
    StorePackedPoint(GetShapePartData(rec, 1), pts[0]);
    StorePackedPoint(GetShapePartData(rec, 1) + 8, pts[1]);
    // Bytes 26-27 of the header and 2-3 of the part are not written.
    for (size_t at : {26u, 27u, 34u, 35u}) {
        EXPECT_EQ(buf[at], 0xEE) << at;
        // Taking the writer's value for these four bytes lets the whole buffer be compared at once
        // below.
        buf[at] = want[at];
    }
    EXPECT_EQ(TBytes(buf.begin(), buf.end()), want);
    // A negative data size counts by its magnitude, so -10 adds 10 bytes and the total is 138.
    EXPECT_EQ(ShapeRecordSize(3, -10), 32 + 96 + 10);
}

TEST(KShapeRecord, AccessorsReadTheWritersFields)
{
    TShapeRecordWriter w;
    // A trailing id follows its part's data but stays out of the stated size: part 1 reports 5 * 8
    // = 40 bytes, yet part 2 starts at 44.
    w.Line(1, Outline).Text({5, 6}, "Hut", 3, 10, 0x12340008).TrailingIDs({77, 78});
    w.Part(1).Kind = 0x8101; // readers take the low byte
    const TBytes rec = w.Bytes();
    const uint8_t* r = rec.data();
    ASSERT_EQ(ValidateShapeRecord(r, rec.size()), "");
    EXPECT_EQ(ShapePartCount(r), 2);
    EXPECT_EQ(ShapeRecordUsedLength(r), rec.size());
    // The outline covers x 1000-1500 and y 2000-2500; the label's anchor (5, 6) then pulls the
    // left edge to 5 and the bottom to 6.
    EXPECT_EQ(GetShapeRecordBounds(r), (TKMapRect{5, 2500, 1500, 6}));
    EXPECT_EQ(GetShapePartKind(r, 1), skPolygon);
    EXPECT_EQ(ShapePartKindWord(ShapePartHeader(r, 1)), 0x8101);
    EXPECT_EQ(GetShapePartKind(r, 2), skTextPoint);
    EXPECT_EQ(GetShapePartDataSize(r, 1), 40u);
    EXPECT_EQ(ShapePartDataOffset(r, 2), 44); // after part 1's data and its id
    EXPECT_EQ(GetShapePartData(r, 2), r + w.PartDataOffset(2));
    EXPECT_EQ(GetShapePartBounds(r, 2), (TKMapRect{5, 6, 5, 6}));
    EXPECT_EQ(GetShapePartBuiltInID(r, 1), 77);
    EXPECT_EQ(GetShapePartBuiltInID(r, 2), 78);
    // The short accessor gives the low word of 0x12340008, which is 8, and the full one gives the
    // 32 bits.
    EXPECT_EQ(ShapePartAttribute(r, 2), 8);
    EXPECT_EQ(ShapePartFullAttribute(ShapePartHeader(r, 2)), 0x12340008);
    EXPECT_TRUE(ShapePartHasIcon(ShapePartHeader(r, 2)));
    const TKTextPointData head = ReadTextPointData(GetShapePartData(r, 2));
    EXPECT_EQ(head.Anchor, (TKMapPoint{5, 6}));
    EXPECT_EQ(head.Position, 3);
    EXPECT_EQ(head.Angle, 10);
    EXPECT_EQ(GetShapePartText(r, 2), "Hut");

    // Part numbers outside 1..N are refused by every accessor.
    for (int i : {0, 3, -1}) {
        // Refusal is a neutral value and not a failure: null, kind 0, the empty rectangle or empty
        // text. With two parts, 3 is the first number past the end.
        EXPECT_EQ(ShapePartHeader(r, i), nullptr) << i;
        EXPECT_EQ(GetShapePartData(r, i), nullptr) << i;
        EXPECT_EQ(GetShapePartKind(r, i), 0) << i;
        EXPECT_EQ(GetShapePartBounds(r, i), EmptyMapRect) << i;
        EXPECT_EQ(GetShapePartText(r, i), "") << i;
    }
    EXPECT_EQ(ShapePartCount(nullptr), 0);
    EXPECT_EQ(GetShapeRecordBounds(nullptr), EmptyMapRect);
}

TEST(KShapeRecord, IconAttributeUsesTheLowWordOnly)
{
    // Low words 0 and 0xFFFF mean no icon. 0x10000 has low word 0 and fails, while 0x7FFF0003 has
    // low word 3 and passes.
    struct Case {
        int32_t attribute;
        bool icon;
    } cases[] = {{0, false}, {1, true}, {0xFFFF, false}, {0x10000, false}, {0x7FFF0003, true}};
    for (const auto& c : cases) {
        const TBytes rec = TShapeRecordWriter().Text({0, 0}, "", 0, 0, c.attribute).Bytes();
        EXPECT_EQ(ShapePartHasIcon(ShapePartHeader(rec.data(), 1)), c.icon) << c.attribute;
    }
}

TEST(KShapeRecord, KindNames)
{
    EXPECT_EQ(ShapePartKindName(skStretchedText), "Stretched Text");
    EXPECT_EQ(ShapePartKindName(0x80 | skEllipse), "Ellipse");
    EXPECT_EQ(ShapePartKindName(11), "Unknown");
    TStringList all, plain;
    ListShapePartKinds(all, true);
    // The flag removes one entry, so later positions shift: index 7 names a different kind in each
    // list. An index from one list must not be used in the other.
    ListShapePartKinds(plain, false);
    ASSERT_EQ(all.Count(), 11);
    EXPECT_EQ(all[7], "Multipart Polygon");
    EXPECT_EQ(all[10], "Text Points");
    ASSERT_EQ(plain.Count(), 10);
    EXPECT_EQ(plain[7], "Named Thick Line");
}

TEST(KShapeRecord, EncodedPointCount)
{
    // Absolute points take 8 bytes each. Word steps follow one whole point at 4 bytes a step, so
    // 20 bytes give 1 + 12 / 4 = 4. Byte steps count on from two whole points at 2 bytes a step,
    // so 20 bytes give 2 + 4 / 2 = 4, and 17 give 2 because the odd byte makes no step. Encoding 7
    // counts as absolute.
    struct Case {
        int64_t bytes;
        int encoding;
        bool hasName;
        // Comes off the size together with the head: 24 bytes with a name of 4 leave 12, which is
        // one whole point and one word step.
        int64_t nameLength;
        int32_t want;
    } cases[] = {
        {20, 2, false, 0, 4},
        {16, 2, false, 0, 2},
        {20, 1, false, 0, 4},
        {8, 2, false, 0, 1},
        {17, 2, false, 0, 2},
        {8, 1, false, 0, 1},
        {24, 0, false, 0, 3},
        {23, 0, false, 0, 2},
        {24, 7, false, 0, 3},
        // Data that cannot hold a point counts none.
        {0, 1, false, 0, 0},
        {7, 1, false, 0, 0},
        {4, 2, false, 0, 0},
        {7, 0, false, 0, 0},
        {-8, 0, false, 0, 0},
        // A named line: the 8-byte head and the name come first.
        {30, 0, true, 6, 2},
        {24, 1, true, 4, 2},
        {10, 1, true, 4, 0},
        {10, 2, true, 40, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodedPointCount(c.bytes, TKPointEncoding(c.encoding), c.hasName, c.nameLength),
                  c.want)
            << c.bytes << " bytes, encoding " << c.encoding << ", name " << c.nameLength;
}

TEST(KShapeRecord, EveryEncodingGivesTheSamePointsEndsAreaAndInsideAnswers)
{
    // The unencoded points give the reference area. It has to be above zero, or a reader that
    // finds no points could agree with it.
    const double area = PolygonArea(PointBytes(Outline).data(), 5, false);
    ASSERT_GT(area, 0);
    for (int e = 0; e <= 2; ++e) {
        SCOPED_TRACE(e);
        const auto enc = TKPointEncoding(e);
        const TBytes rec =
            TShapeRecordWriter(e).Line(1, Outline).NamedLine(25, "Road", Outline).Bytes();
        const uint8_t* r = rec.data();
        const int32_t n = EncodedPointCount(GetShapePartDataSize(r, 1), enc, false, 0);
        ASSERT_EQ(n, 5);
        const uint8_t* d = GetShapePartData(r, 1);
        EXPECT_EQ(Decoded(d, n, enc), Outline);
        EXPECT_DOUBLE_EQ(EncodedPolygonArea(d, n, enc), area);
        // The probes are one point inside, one on the left edge, one on the right edge and one
        // outside. The last lies within the bounding box, but the slanted edge is at y 2400 where
        // x is 1100. What is compared is agreement with the absolute encoding, not a fixed answer
        // for edge points.
        for (const TKMapPoint p : {TKMapPoint{1200, 2200}, TKMapPoint{1000, 2100},
                                   TKMapPoint{1500, 2100}, TKMapPoint{1100, 2480}})
            EXPECT_EQ(PointInEncodedPolygon(d, n, p, enc),
                      PointInEncodedPolygon(PointBytes(Outline).data(), 5, p, peAbsolute))
                << p;
        // Part 2 carries a number and a name before its points, so equal ends show that both are
        // skipped.
        for (int part : {1, 2}) {
            TKMapPoint f, l;
            EXPECT_EQ(GetLinePartEnds(r, rec.size(), enc, part, f, l), 5) << part;
            EXPECT_EQ(f, Outline.front());
            EXPECT_EQ(l, Outline.back());
        }
        const uint8_t* p;
        int32_t count;
        TKPointEncoding listEnc;
        ASSERT_TRUE(GetPartPointList(r, 2, enc, p, count, listEnc));
        EXPECT_EQ(Decoded(p, count, listEnc), Outline);
        std::vector<TKMapPoint> decoded;
        uint32_t size = 0;
        // False for encoding 0 means that there is nothing to decode, not that the part is bad.
        EXPECT_EQ(DecodeLinePart(GetShapePartData(r, 2), GetShapePartDataSize(r, 2), enc, true,
                                 decoded, size),
                  e != 0);
        if (e != 0) {
            EXPECT_EQ(decoded, Outline);
            // The size is that of the decoded points, 5 * 8, and not of the shorter encoded data.
            EXPECT_EQ(size, 40u);
        }
    }
}

TEST(KShapeRecord, LineEndsOfShortLists)
{
    // Lists of one and two points are absolute in every encoding.
    const std::vector<std::vector<TKMapPoint>> lists = {{{7, 9}}, {{7, 9}, {-3, 4}}};
    for (int e = 0; e <= 2; ++e)
        for (const auto& pts : lists) {
            const TBytes rec = TShapeRecordWriter(e).Line(2, pts).Bytes();
            // Neither list contains (1, 1), so an end left unset would show.
            TKMapPoint f{1, 1}, l{1, 1};
            EXPECT_EQ(GetLinePartEnds(rec.data(), rec.size(), TKPointEncoding(e), 1, f, l),
                      int32_t(pts.size()));
            EXPECT_EQ(f, pts.front()) << e;
            EXPECT_EQ(l, pts.back()) << e;
        }
    // An empty list has no ends, and a record larger than the size given is refused.
    const TBytes empty = TShapeRecordWriter().Line(2, {}).Bytes();
    TKMapPoint f, l;
    EXPECT_EQ(GetLinePartEnds(empty.data(), empty.size(), peAbsolute, 1, f, l), 0);
    const TBytes rec = TShapeRecordWriter().Line(2, {{1, 1}}).Bytes();
    EXPECT_EQ(GetLinePartEnds(rec.data(), rec.size() - 1, peAbsolute, 1, f, l), 0);
    // Polypoints are absolute whatever the record's encoding.
    const TBytes pp = TShapeRecordWriter(2).Line(3, Outline).Bytes();
    // Read as byte steps, these 40 bytes would count as 2 + 24 / 2 = 14 points. The 5 shows that
    // the part's kind overrides the encoding passed in.
    EXPECT_EQ(GetLinePartEnds(pp.data(), pp.size(), peByteSteps, 1, f, l), 5);
    EXPECT_EQ(l, Outline.back());
}

TEST(KShapeRecord, DecodeLinePartRefusesAbsoluteAndEmptyData)
{
    // The outputs start filled so that the checks below prove that a refusal clears them.
    std::vector<TKMapPoint> pts{{1, 1}};
    uint32_t size = 99;
    const TBytes abs = PointBytes(Outline);
    EXPECT_FALSE(DecodeLinePart(abs.data(), uint32_t(abs.size()), peAbsolute, false, pts, size));
    EXPECT_TRUE(pts.empty());
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(DecodeLinePart(abs.data(), 0, peWordSteps, false, pts, size));
    // Four bytes cannot hold the first whole point, which needs 8.
    EXPECT_FALSE(DecodeLinePart(abs.data(), 4, peWordSteps, false, pts, size));
    // A name longer than the data leaves no point.
    const TBytes head = Concat({LE32(5), LE32(200), TBytes(16)});
    EXPECT_FALSE(DecodeLinePart(head.data(), uint32_t(head.size()), peWordSteps, true, pts, size));
}

TEST(KShapeRecord, BoundsPerKind)
{
    TShapeRecordWriter w;
    w.Line(1, Outline)
        .Line(3, {{5, 5}, {-5, 9}})
        .Ellipse({10, 0, 0, 10})
        .Text({7, 8}, "a")
        .StretchedText({50, 60, 50, 40}, "s")
        .Multipart({{{0, 0}, {10, 0}, {10, 10}}, {{20, 20}}})
        .NamedLine(5, "n", {{1, 1}, {2, 2}})
        .Multipart({});
    // Wrong bounds are planted to prove that they are recomputed. Part 5 is spared because its
    // expected result is the box given to the writer.
    for (int i = 1; i <= 8; ++i)
        if (i != 5)
            w.Part(i).Bounds = TKMapRect{1, 2, 3, 4};
    TBytes rec = w.Bytes();
    UpdateShapeBounds(rec.data());
    // The ellipse was given with its corners swapped and comes back in order. The named line ends
    // with the empty rectangle although it has points, as does the multipart polygon without
    // sub-polygons.
    const TKMapRect want[] = {
        {1000, 2500, 1500, 2000}, {-5, 9, 5, 5},  {0, 10, 10, 0}, {7, 8, 7, 8},
        {50, 60, 50, 40},         {0, 20, 20, 0}, EmptyMapRect,   EmptyMapRect};
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(GetShapePartBounds(rec.data(), i), want[i - 1]) << i;
    EXPECT_EQ(GetShapeRecordBounds(rec.data()), (TKMapRect{-5, 2500, 1500, 0}));

    TBytes none = TShapeRecordWriter().Bytes();
    SetShapeRecordBounds(none.data(), {1, 2, 3, 4});
    UpdateShapeRecordBounds(none.data());
    EXPECT_EQ(GetShapeRecordBounds(none.data()), EmptyMapRect);
    EXPECT_EQ(GetShapePartText(none.data(), 1), "");
}

TEST(KShapeRecord, SubPolygons)
{
    const TBytes rec = TShapeRecordWriter()
                           .Multipart({{{0, 0}, {10, 0}, {10, 10}}, {{20, 20}, {30, 30}}})
                           .Line(1, Outline)
                           .Bytes();
    int32_t bytes = -1;
    const uint8_t* p = nullptr;
    GetSubPolygon(rec.data(), 1, 2, bytes, p);
    EXPECT_EQ(bytes, 16);
    // Two 8-byte entries come first, then the three points of the first sub-polygon, so the second
    // starts at 16 + 24 = 40.
    EXPECT_EQ(p, GetShapePartData(rec.data(), 1) + 16 + 24);
    EXPECT_EQ(LoadPackedPoint(p), (TKMapPoint{20, 20}));
    GetSubPolygon(rec.data(), 1, 1, bytes, p);
    EXPECT_EQ(bytes, 24);
    // The refused cases are a sub-polygon number above and below the range, a part of another kind
    // and a part that does not exist. The previous call left p set, so null proves a reset.
    for (auto [part, n] : {std::pair{1, 3}, {1, 0}, {2, 1}, {3, 1}}) {
        GetSubPolygon(rec.data(), part, n, bytes, p);
        EXPECT_EQ(p, nullptr) << part << "/" << n;
        EXPECT_EQ(bytes, 0);
    }
}

TEST(KShapeRecord, JoinLinePartsChainsReversesAndMatchesNames)
{
    // A (1->2), B (3->2) and C (3->4), with gaps within the tolerance of 5.
    const TKMapPoint p1{0, 0}, p2{100, 0}, p3{100, 100}, p4{0, 100};
    // Line b runs the wrong way, so its end (102, 3) meets a's end at a distance of about 3.6.
    // Reversed, it ends at p3, about 3.2 from c's start. Both points of a gap are kept, which
    // gives six points.
    const std::vector<TKMapPoint> a = {p1, p2}, b = {p3, {102, 3}}, c = {{103, 101}, p4};
    for (int e = 0; e <= 2; ++e) {
        SCOPED_TRACE(e);
        const TBytes rec = TShapeRecordWriter(e).Line(2, a).Line(2, b).Line(2, c).Bytes();
        std::vector<uint8_t> out;
        uint32_t size = 0;
        ASSERT_EQ(JoinLineParts(rec.data(), rec.size(), TKPointEncoding(e), 1, out, size, 5.0), 3);
        const std::vector<TKMapPoint> chained = {p1, p2, {102, 3}, p3, {103, 101}, p4};
        EXPECT_EQ(TBytes(out.begin(), out.end()), TShapeRecordWriter().Line(2, chained).Bytes());
        EXPECT_EQ(size, out.size());
        EXPECT_EQ(size, 32u + 32 + 6 * 8);
    }
    // Named lines join only with lines of the same trimmed name, in any case (whole characters).
    const TBytes named = TShapeRecordWriter()
                             .NamedLine(5, "Ōtaki Rd", a)
                             .NamedLine(5, "ōtaki RD ", {p2, p3})
                             .NamedLine(5, "Other", {p3, p4})
                             .Line(2, {p3, p4})
                             .Bytes();
    std::vector<uint8_t> out;
    uint32_t size = 0;
    // Tolerance 0 still joins ends that coincide. The result is a plain line without the name, and
    // the shared point p2 appears twice.
    EXPECT_EQ(JoinLineParts(named.data(), named.size(), peAbsolute, 1, out, size, 0.0), 2);
    EXPECT_EQ(TBytes(out.begin(), out.end()),
              TShapeRecordWriter().Line(2, {p1, p2, p2, p3}).Bytes());
    // Polygons, parts out of range and sizes too small are refused.
    const TBytes poly = TShapeRecordWriter().Line(1, Outline).Bytes();
    // Part 1 is a polygon, and 0 and 2 are out of range. The buffer still holds the earlier join
    // on the first pass, so its being empty shows that a refusal clears it.
    for (int part : {0, 1, 2}) {
        EXPECT_EQ(JoinLineParts(poly.data(), poly.size(), peAbsolute, part, out, size, 1.0), 0);
        EXPECT_TRUE(out.empty());
    }
    EXPECT_EQ(JoinLineParts(named.data(), 0, peAbsolute, 1, out, size, 1.0), 0);
}
