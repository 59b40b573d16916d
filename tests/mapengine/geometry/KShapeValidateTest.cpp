/*
 * Runs ValidateShapeRecord over sound and damaged records; an empty string means accepted, and
 * other text is the reason for refusal. Sound() builds a valid record with eight parts, and the
 * damage cases each change a fresh copy of it, so one fault cannot hide behind another. Faults in
 * header and table fields are set through the writer, while faults inside part data are written as
 * raw bytes.
 */
#include "mapengine/geometry/KShapeRecord.h"

#include "tests/support/ShapeRecordWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One part of every kind, sound.
TShapeRecordWriter Sound()
{
    // The order of these calls fixes the part numbers that the damage cases use, such as 6 for the
    // multipart polygon and 7 for the named line. Add a new part at the end.
    TShapeRecordWriter w;
    w.Line(1, {{0, 0}, {10, 0}, {10, 10}})
        .Line(2, {{0, 0}, {5, 5}})
        .Ellipse({0, 10, 10, 0})
        .Text({1, 1}, "t")
        .StretchedText({5, 10, 5, 0}, "st")
        .Multipart({{{0, 0}, {1, 0}, {1, 1}}, {{2, 2}}})
        .NamedLine(3, "nm", {{0, 0}, {1, 1}})
        .TextPoints(4, {{{1, 2}, "ab"}, {{3, 4}, "abcd"}});
    return w;
}

} // namespace

TEST(KShapeValidate, AcceptsSoundRecords)
{
    const TBytes rec = Sound().Bytes();
    EXPECT_EQ(ValidateShapeRecord(rec.data(), rec.size()), "");
    TShapeRecordWriter slack = Sound();
    slack.Slack = 100;
    const TBytes roomy = slack.Bytes();
    EXPECT_EQ(ValidateShapeRecord(roomy.data(), roomy.size()), "");
    const TBytes none = TShapeRecordWriter().Bytes();
    EXPECT_EQ(ValidateShapeRecord(none.data(), none.size()), "");
    // A part may have no data, and parts may lie in any order.
    TShapeRecordWriter swapped;
    swapped.Line(2, {{0, 0}}).Line(2, {{1, 1}});
    // Two points of 8 bytes trade places: part 1 reads bytes 8-15 and part 2 bytes 0-7.
    swapped.Part(1).Offset = 8;
    swapped.Part(2).Offset = 0;
    const TBytes s = swapped.Bytes();
    EXPECT_EQ(ValidateShapeRecord(s.data(), s.size()), "");
}

TEST(KShapeValidate, RefusesEachOverrunAlone)
{
    using Fix = std::function<void(TShapeRecordWriter&)>;
    struct Case {
        // Some values are far out of range on purpose. 200 parts would need 32 + 200 * 32 = 6432
        // bytes, and a length of 0xFFFFFFF0 added to the data start 288 in 32 bits would wrap
        // round to 272.
        const char* what;
        Fix fix;
        int64_t sizeDelta = 0; // the buffer handed to the validator, against the record
    } cases[] = {
        {"tag", [](auto& w) { w.Tag = 27; }},
        {"used length below the header", [](auto& w) { w.UsedLength = 31; }},
        {"used length beyond the buffer", [](auto& w) { w.UsedLength = 100000; }},
        {"buffer shorter than the record", [](auto&) {}, -1},
        {"part table beyond the used length", [](auto& w) { w.PartCount = 200; }},
        {"extended table beyond the used length",
         [](auto& w) {
             w.PartCount = 0xFFFF;
             w.ExtendedCount = 9;
         }},
        {"negative offset", [](auto& w) { w.Part(2).Offset = -1; }},
        {"offset past the data", [](auto& w) { w.Part(8).Offset = 10000; }},
        {"length past the data", [](auto& w) { w.Part(8).Length = 1000; }},
        {"huge length", [](auto& w) { w.Part(1).Length = 0xFFFFFFF0u; }},
        {"text without its head", [](auto& w) { w.Part(4).Length = 11; }},
        {"stretched text without its head", [](auto& w) { w.Part(5).Length = 8; }},
        {"sub-polygon entries past the data", [](auto& w) { w.Part(6).Attribute = 9; }},
        {"negative sub-polygon count", [](auto& w) { w.Part(6).Attribute = -1; }},
        {"counts that do not fill the data", [](auto& w) { w.Part(6).Attribute = 1; }},
        {"name past the data",
         [](auto& w) {
             w.Part(7).Length = 9; // head and one name character
         }},
        {"named line without its head", [](auto& w) { w.Part(7).Length = 7; }},
        {"list of labels without its head", [](auto& w) { w.Part(8).Length = 4; }},
    };
    for (const auto& c : cases) {
        TShapeRecordWriter w = Sound();
        c.fix(w);
        const TBytes rec = w.Bytes();
        const size_t size = size_t(int64_t(rec.size()) + c.sizeDelta);
        // Any message will do, so its wording may change; c.what names the case that was wrongly
        // accepted.
        EXPECT_NE(ValidateShapeRecord(rec.data(), size), "") << c.what;
    }

    // Field values read from the data itself.
    auto withData = [](uint8_t Kind, const TBytes& Data, int32_t Attribute) {
        // Raw stores the bytes as the one part's data, so counts and lengths inside them can take
        // values that break the format.
        const TBytes rec = TShapeRecordWriter().Raw(Kind, Data, Attribute).Bytes();
        return ValidateShapeRecord(rec.data(), rec.size());
    };
    EXPECT_NE(withData(7,
                       Concat({LE32(uint32_t(-1)), LE32(0), LE32(0), LE32(0), LE32(2), LE32(0),
                               PointBytes({{1, 1}, {2, 2}})}),
                       2),
              "")
        << "negative count in a balanced sum";
    EXPECT_NE(withData(8, Concat({LE32(1), LE32(uint32_t(-3)), TBytes(8)}), 0), "")
        << "negative name length";
    EXPECT_NE(withData(8, Concat({LE32(1), LE32(9), TBytes(8)}), 0), "") << "long name";
    // The boundary: a name of 8 in the 8 bytes after the head leaves no points and is sound, while
    // 9 is refused above.
    EXPECT_EQ(withData(8, Concat({LE32(1), LE32(8), TBytes(8)}), 0), "") << "name fills data";
    EXPECT_NE(withData(10, Concat({LE32(uint32_t(-1)), LE32(0)}), 0), "")
        << "negative label length";
    EXPECT_EQ(withData(7, {}, 0), "") << "no sub-polygon at all";

    EXPECT_NE(ValidateShapeRecord(nullptr, 100), "");
    const TBytes rec = Sound().Bytes();
    // One byte less than the 32-byte record header.
    EXPECT_NE(ValidateShapeRecord(rec.data(), 31), "");
}
