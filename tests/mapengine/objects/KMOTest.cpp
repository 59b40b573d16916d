/*
 * Checks map objects as stored data, as property holders and as things drawn. Shape records built
 * byte by byte go in through SetMapData, or inside an item record through RecordOf and ReadInto,
 * and are judged by the bytes, extents, notifications or pixels that come out. The notification
 * logs are attached after an object's set-up, so they hold just the steps under test. The drawing
 * tests share one fixture whose draw context keeps each flag until it is changed, so the order of
 * steps within a test matters.
 */
#include "mapengine/objects/KMO.h"

#include "itemframework/items/KCException.h"
#include "mapengine/objects/KDescribedMO.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "platform/graphics/ImageList.h"
#include "platform/core/StringList.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/mapengine/ShapeTestPrint.h"
#include "tests/support/DrawingFixture.h"
#include "tests/support/RecordWriter.h"
#include "tests/support/ShapeRecordWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using MOTest = MapObjectTest;

// An empty Rec gives an object without map data, which some tests rely on. A refused record is
// reported with EXPECT, so the caller still receives the object and the test runs on.
std::unique_ptr<TKMO> NewMO(const TBytes& Rec = {})
{
    auto mo = NewItem<TKMO>(nullptr, 1, "mo");
    if (!Rec.empty()) {
        EXPECT_TRUE(mo->SetMapData(Rec.size(), Rec.data()));
    }
    return mo;
}

// The ring is left open: the first corner is not repeated at the end. The same points serve for
// parts of kind 1 and kind 2.
const std::vector<TKMapPoint> Square = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};

// Supplies a fixed label, so the icon test can store an empty text in its record and know that
// text pixels on the canvas came from GetIconLabel.
class TTestIcon : public TKMOIconPoint {
    KC_ITEM_CLASS(TTestIcon)
public:
    using TKMOIconPoint::TKMOIconPoint;
    void GetIconLabel(std::string& Text) override { Text = "Hut"; }
};

} // namespace

KC_DEFINE_ITEM_CLASS(TTestIcon, TKMOIconPoint, {.ClassCode = 30001, .DisplayName = "Test Icon"});

// Indices continue down the class chain: TKMO has 17 properties, 0 to 16, so the three that
// TKDescribedMO adds are 17, 18 and 19, making 20. Inserting a property into TKMO would shift
// those three and break this table.
TEST_F(MOTest, ClassesAndPropertyTables)
{
    EXPECT_EQ(TKMO::ClassInfo.ClassCode(), 5);
    EXPECT_EQ(TKMO::ClassInfo.GetClassDisplayName(), "Map Object");
    EXPECT_EQ(TKMO::ClassInfo.ClassImageIndex(), 14);
    EXPECT_EQ(TKMO::ClassInfo.PropCount(), 17);
    EXPECT_EQ(TKDescribedMO::ClassInfo.ClassCode(), 108);
    EXPECT_EQ(TKDescribedMO::ClassInfo.PropCount(), 20);
    // The test class declares no properties of its own, so its count is the inherited 20.
    EXPECT_EQ(TTestIcon::ClassInfo.PropCount(), 20);
    struct Row {
        int32_t index;
        const char* tag;
        TKCPropType type;
        TKCPropSubType sub;
    } rows[] = {
        {3, "MPD", ptBinary, 28},  {4, "SHW", ptBoolean, 15},   {5, "SHWC", ptBoolean, 15},
        {6, "SSS", ptNumber, 8},   {7, "SSH", ptNumber, 8},     {8, "LIC", ptNumber, 13},
        {9, "LIW", ptNumber, 5},   {10, "LIS", ptListIndex, 5}, {11, "FLL", ptBoolean, 15},
        {12, "FLC", ptNumber, 13}, {13, "FLS", ptListIndex, 5}, {14, "TXC", ptNumber, 13},
        {15, "TXS", ptNumber, 2},  {16, "TXF", ptString, 22},   {17, "DES", ptText, 23},
        {18, "CTG", ptString, 18}, {19, "MEDF", ptText, 23},
    };
    for (const auto& r : rows) {
        // Set to zero for each row, so that a lookup that failed to write it could not pass on the
        // value left by the row before.
        TKCPropSubType sub = 0;
        EXPECT_EQ(TKDescribedMO::ClassInfo.GetPropTag(r.index), r.tag) << r.index;
        EXPECT_EQ(TKDescribedMO::ClassInfo.GetPropType(r.index, sub), r.type) << r.tag;
        EXPECT_EQ(sub, r.sub) << r.tag;
    }
    EXPECT_TRUE(TKMO::ClassInfo.IsPropFiltered(TKMO::piLineColor, 1));
    EXPECT_FALSE(TKMO::ClassInfo.IsPropFiltered(TKMO::piMapData, 1));
    EXPECT_EQ(TKMO::ClassInfo.ToolCount(), 2);
    EXPECT_EQ(TKMO::ClassInfo.GetToolCaption(1), "Export Map Data");
    ASSERT_EQ(TKMO::ClassInfo.ChildClassCount(), 2);
    EXPECT_EQ(TKMO::ClassInfo.GetChildClass(1), &TKDescribedMO::ClassInfo);
    // A described object lists its own class as its first child class, so such objects can be
    // nested.
    EXPECT_EQ(TKDescribedMO::ClassInfo.GetChildClass(0), &TKDescribedMO::ClassInfo);
}

// Values are written from one object and read into a fresh one with another number and an empty
// name, so what matches can only have come through the record or be a default.
TEST_F(MOTest, RoundTripThroughTheRecordCodec)
{
    auto mo = NewMO(TShapeRecordWriter().Line(1, Square).Text({1, 2}, "Hut").Bytes());
    mo->SetShow(false);
    mo->SetShowSubitems(false);
    // The two scales are chosen for their float forms: 0.25 is a power of two and survives
    // unchanged, while 0.1 has no exact form and comes back as double(0.1f), not 0.1.
    mo->SetStartShowScale(0.25);
    mo->SetEndShowScale(0.1);
    mo->SetLineColor(0x123456);
    mo->SetLineWidth(7);
    mo->SetLineStyle(2);
    mo->SetFill(true);
    mo->SetFillColor(0x654321);
    mo->SetFillStyle(6);
    mo->SetTextColor(0x0000FF);
    mo->SetTextSize(-12);
    mo->SetTextFont("Courier");
    const std::vector<uint8_t> bytes = RecordOf(*mo);

    // "SSS" is written as a 32-bit float.
    const TBytes sss = Concat({BufString("SSS"), LE16(ptNumber), LE16(psSingle), LE32(0x3E800000)});
    // Looks for the whole entry: tag, type, subtype and value. 0x3E800000 has exponent bits 125,
    // so it stands for 2 to the power 125 - 127 = -2, which is 0.25.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), sss.begin(), sss.end()), bytes.end());

    auto copy = NewItem<TKMO>(nullptr, 2, "");
    ReadInto(*copy, bytes);
    EXPECT_FALSE(copy->GetShow());
    EXPECT_FALSE(copy->GetShowSubitems());
    EXPECT_EQ(copy->GetStartShowScale(), 0.25);
    EXPECT_EQ(copy->GetEndShowScale(), double(0.1f));
    EXPECT_EQ(copy->GetLineColor(), 0x123456u);
    EXPECT_EQ(copy->GetLineWidth(), 7);
    EXPECT_EQ(copy->GetLineStyle(), 2);
    EXPECT_TRUE(copy->GetFill());
    EXPECT_EQ(copy->GetFillColor(), 0x654321u);
    EXPECT_EQ(copy->GetFillStyle(), 6);
    EXPECT_EQ(copy->GetTextColor(), 0x0000FFu);
    EXPECT_EQ(copy->GetTextSize(), -12);
    EXPECT_EQ(copy->GetTextFont(), "Courier");
    // This has to stop the test on a mismatch, because the memcmp below reads the original's
    // length from both buffers.
    ASSERT_EQ(copy->MapDataUsed(), mo->MapDataUsed());
    EXPECT_EQ(std::memcmp(copy->GetMapData(), mo->GetMapData(), mo->MapDataUsed()), 0);

    auto described = NewItem<TKDescribedMO>(nullptr, 3, "d");
    described->SetCategory("Huts");
    TStringList lines;
    lines.Add("one");
    lines.Add("two");
    described->SetDescription(lines);
    described->SetMediaFiles(lines);
    auto described2 = NewItem<TKDescribedMO>(nullptr, 4, "");
    ReadInto(*described2, RecordOf(*described));
    EXPECT_EQ(described2->GetCategory(), "Huts");
    EXPECT_EQ(*described2->GetDescription(), lines);
    EXPECT_EQ(*described2->GetMediaFiles(), lines);
}

// Covers both ways in: reading a damaged record throws, while setting damaged data directly
// returns false and leaves the old data and the watchers alone.
TEST_F(MOTest, DamagedMapDataIsRefused)
{
    // Declared ahead of the object it watches. Locals are destroyed in reverse order, so the log
    // outlives that object.
    TNotifyLog log;
    TBytes good = TShapeRecordWriter().Line(2, Square).Bytes();
    TShapeRecordWriter bad;
    // Part 1 claims a length of 9999, far more than its four points take up, while the rest of the
    // record stays well formed.
    bad.Line(2, Square).Part(1).Length = 9999;
    const TBytes damaged = bad.Bytes();

    // Read from a record: the reader's error, naming the object.
    const TBytes rec =
        TRecordWriter(5, true)
            .String("D", "Broken", 18)
            .Entry("MPD", ptBinary, 28, Concat({LE32(uint32_t(damaged.size())), damaged}))
            .Bytes();
    auto mo = NewMO(good);
    try {
        ReadInto(*mo, rec);
        // Reached only if ReadInto returns normally; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const TKCException& e) {
        // The object was created as "mo", so "Broken" in the message must be the name carried by
        // the record itself.
        EXPECT_NE(std::string(e.what()).find("Broken"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("part 1"), std::string::npos) << e.what();
    }

    // Set directly: nothing changes.
    auto other = NewMO(good);
    log.Watch(other.get());
    EXPECT_FALSE(other->SetMapData(damaged.size(), damaged.data()));
    EXPECT_EQ(other->MapDataUsed(), good.size());
    // AttachMapData is handed a temporary copy, which leaves the damaged bytes intact for other
    // use.
    EXPECT_FALSE(other->AttachMapData(TBytes(damaged), true));
    EXPECT_EQ(other->MapDataUsed(), good.size());
    EXPECT_TRUE(log.Flags.empty());
    // Another tag is ignored; four bytes or fewer free the record.
    const TBytes view = {25, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(other->SetMapData(view.size(), view.data()));
    EXPECT_NE(other->GetMapData(), nullptr);
    // The length alone decides here: these are the first four bytes of a good record, yet the call
    // succeeds and the data is gone.
    EXPECT_TRUE(other->SetMapData(4, good.data()));
    EXPECT_EQ(other->GetMapData(), nullptr);
    // One entry for the whole sequence: the three refused calls added nothing, and only freeing
    // the record notified.
    EXPECT_EQ(log.Flags, (std::vector<int32_t>{0x042}));
}

// Goes through the generic accessors, which take a property index, and compares them with the
// typed getters and setters.
TEST_F(MOTest, TextsNumbersAndNotifications)
{
    TNotifyLog log;
    TNotifyLog dlog;
    auto mo = NewMO();
    EXPECT_EQ(mo->GetText(TKMO::piMapData), "[Map Data (0)]");
    // The buffer comes out at 464 bytes, 64 more than the 400 asked for. One number is shown while
    // used and allocated sizes agree, and used/allocated once they differ.
    mo->AllocMapData(1, 400);
    EXPECT_EQ(mo->GetText(TKMO::piMapData), "[Map Data (464)]");
    SetShapeRecordUsedLength(mo->MapDataBuffer(), 64);
    EXPECT_EQ(mo->GetText(TKMO::piMapData), "[Map Data (64/464)]");

    // Halves round to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Plain rounding up would
    // give 3 for the first.
    mo->SetNumber(TKMO::piLineWidth, 2.5);
    EXPECT_EQ(mo->GetLineWidth(), 2);
    mo->SetNumber(TKMO::piLineWidth, 3.5);
    EXPECT_EQ(mo->GetLineWidth(), 4);
    mo->SetNumber(TKMO::piStartShowScale, 0.25);
    EXPECT_EQ(mo->GetStartShowScale(), 0.25);
    EXPECT_EQ(mo->GetText(TKMO::piStartShowScale), "0.25000000");
    EXPECT_EQ(mo->GetText(TKMO::piLineStyle), "Solid");
    mo->SetFillStyle(1);
    EXPECT_EQ(mo->GetText(TKMO::piFillStyle), "Clear");
    TStringList choices;
    mo->GetChoices(TKMO::piFillStyle, choices);
    EXPECT_EQ(choices.Count(), 8);
    // The list still holds the eight fill styles from the call above. A count of 6, not 14, shows
    // that GetChoices replaces the contents instead of appending.
    mo->GetChoices(TKMO::piLineStyle, choices);
    EXPECT_EQ(choices.Count(), 6);

    log.Watch(mo.get());
    mo->SetLineColor(mo->GetLineColor()); // unchanged: silent
    mo->SetShow(true);
    mo->SetTextFont("Arial");
    EXPECT_TRUE(log.Flags.empty());
    mo->SetLineColor(clRed);
    mo->SetText(TKMO::piTextFont, "Courier");
    // Two changes, two notifications, whether made through the typed setter or through SetText.
    EXPECT_EQ(log.Flags, (std::vector<int32_t>{0x042, 0x042}));
    EXPECT_EQ(mo->GetTextFont(), "Courier");

    auto d = NewItem<TKDescribedMO>(nullptr, 5, "d");
    // An unset description still reads as an empty list, so callers need HasDescription to tell
    // whether there is one.
    EXPECT_EQ(d->GetStrings(TKDescribedMO::piDescription)->Count(), 0);
    EXPECT_FALSE(d->HasDescription());
    dlog.Watch(d.get());
    // The category is already empty, so this counts as unchanged and stays silent, unlike setting
    // the description below.
    d->SetText(TKDescribedMO::piCategory, "");
    EXPECT_TRUE(dlog.Flags.empty());
    d->SetDescription(*d->GetDescription()); // the same lines: notified all the same
    EXPECT_EQ(dlog.Flags, (std::vector<int32_t>{cfValue}));
}

TEST_F(MOTest, PenBrushAndFont)
{
    TNotifyLog log;
    auto mo = NewMO();
    TBitmap b(4, 4);
    TCanvas& c = b.Canvas();
    // With 5 as the second argument, a line width of 6 gives a pen 1 wide. Fill is off, so the
    // brush is clear whatever the fill style.
    mo->SetLineWidth(6);
    mo->ApplyPenAndBrush(c, 5, false);
    EXPECT_EQ(c.Pen.Width, 1);
    EXPECT_EQ(c.Pen.Color, 0x808080u);
    EXPECT_EQ(c.Brush.Style, bsClear);
    mo->SetLineWidth(9);
    mo->SetFill(true);
    mo->SetFillStyle(bsCross);
    // The line colour has not been touched since the first call, yet the pen is now black instead
    // of 0x808080, and wider, with the last argument true.
    mo->ApplyPenAndBrush(c, 5, true);
    EXPECT_EQ(c.Pen.Width, 4);
    EXPECT_EQ(c.Pen.Color, clBlack);
    EXPECT_EQ(c.Brush.Style, bsCross);
    EXPECT_EQ(c.Brush.Color, clBlack);
    mo->SetTextSize(10);
    mo->SetTextColor(clRed);
    mo->ApplyFont(c, false);
    EXPECT_EQ(c.Font.Name, "Arial");
    EXPECT_EQ(c.Font.Size(), 10);
    EXPECT_EQ(c.Font.Color, clRed);

    auto other = NewMO();
    log.Watch(other.get());
    // Many properties change in this one call, but watchers hear of it once. CopyStyleFrom below
    // does the same transfer from the receiving side.
    mo->AssignStyleTo(other.get());
    EXPECT_EQ(other->GetLineWidth(), 9);
    EXPECT_EQ(log.Flags.size(), 1u); // one bracket
    auto third = NewMO();
    third->CopyStyleFrom(mo.get(), false);
    EXPECT_EQ(third->GetFillStyle(), bsCross);
    EXPECT_TRUE(third->GetShow());
}

TEST_F(MOTest, MapDataFromAPartAndExtents)
{
    // Part 1 holds two rings and part 2 a line of three points, so the calls below can pick a
    // ring, a whole part, or a part number outside the range.
    const TBytes src = TShapeRecordWriter(2)
                           .Multipart({{{0, 0}, {10, 0}, {10, 10}}, {{20, 20}, {40, 20}, {40, 30}}})
                           .Line(2, {{100, 100}, {150, 120}, {200, 100}})
                           .Bytes();
    auto mo = NewMO();
    // Parts and rings both count from 1: this takes the second ring of part 1 and makes it a
    // record with a single plain part, byte for byte what the writer produces for that ring.
    mo->SetMapDataFromPart(src.data(), 1, 2);
    const TBytes ring2 = TShapeRecordWriter().Line(1, {{20, 20}, {40, 20}, {40, 30}}).Bytes();
    ASSERT_EQ(mo->MapDataUsed(), ring2.size());
    EXPECT_EQ(TBytes(mo->GetMapData(), mo->GetMapData() + ring2.size()), ring2);
    // Other kinds are copied as they are, encoded points included.
    mo->SetMapDataFromPart(src.data(), 2, 0);
    EXPECT_EQ(GetShapePartKind(mo->GetMapData(), 1), skPolyline);
    // Three points stored as pairs of 32-bit numbers would take 24 bytes; 18 shows that the
    // shorter encoded form was kept.
    EXPECT_EQ(GetShapePartDataSize(mo->GetMapData(), 1), 18u);
    // Rectangles are left, top, right, bottom with map y growing upwards, so top, 120, is larger
    // than bottom, 100.
    EXPECT_EQ(GetShapeRecordBounds(mo->GetMapData()), (TKMapRect{100, 120, 200, 100}));
    // Part 0 is the header, not a part.
    mo->SetMapDataFromPart(src.data(), 0, 0);
    // An unusable part number clears the data the object held instead of keeping it. Part 3, tried
    // next, is one past the last part.
    EXPECT_EQ(mo->GetMapData(), nullptr);
    mo->SetMapDataFromPart(src.data(), 3, 0);
    EXPECT_EQ(mo->GetMapData(), nullptr);

    // Extents: a header-only record never counts.
    auto root = NewMO(TShapeRecordWriter().Line(2, {{0, 0}, {5, 5}}).Bytes());
    // 5 is TKMO's class code, so the casts succeed. The tree is root, then a, then b; a gets only
    // a header and b is hidden.
    auto* a = dynamic_cast<TKMO*>(root->AddChild(5));
    auto* b = dynamic_cast<TKMO*>(a->AddChild(5));
    // Size and pointer come from two temporaries with equal contents. Both live until the end of
    // the statement, so the pointer holds for the length of the call.
    a->SetMapData(TShapeRecordWriter().Bytes().size(), TShapeRecordWriter().Bytes().data());
    const TBytes far = TShapeRecordWriter().Line(2, {{100, 100}, {200, 300}}).Bytes();
    b->SetMapData(far.size(), far.data());
    b->SetShow(false);
    EXPECT_EQ(root->GetExtent(false), (TKMapRect{0, 5, 5, 0}));
    // Hidden b still counts when subitems are included: left is min(0, 100) = 0, top is max(5,
    // 300) = 300, right is 200 and bottom is 0.
    EXPECT_EQ(root->GetExtent(true), (TKMapRect{0, 300, 200, 0}));
    // Only the last argument differs between this call and the next. Without subitems a has
    // nothing to offer and the empty rectangle comes back; with them b's extent does.
    EXPECT_EQ(TKMO::GetExtentOf(a, EmptyMapRect, false, false), EmptyMapRect);
    EXPECT_EQ(TKMO::GetExtentOf(a, EmptyMapRect, false, true), (TKMapRect{100, 300, 200, 100}));
    EXPECT_EQ(TKMO::GetExtentOf(root.get(), EmptyMapRect, false, true),
              (TKMapRect{0, 300, 200, 0}));
}

namespace {

// At scale 1 one map unit is one pixel, with y turned over: map y 70 lies on pixel row 30. The
// context points into Buffer and Drawn, so Buffer must not be resized while the context is in use.
class MODrawTest : public DrawingTest {
protected:
    MODrawTest() : DrawingTest(100, 100), Buffer(1000)
    {
        ReleaseItemSingletons();
        Back = clWhite;
        Fill(Back);
        Reset(1.0);
    }
    ~MODrawTest() override { ReleaseItemSingletons(); }
    // The pointers and flags are filled in after InitDrawContext, so a test that calls this again
    // must also set its own additions, such as Icons, once more.
    void Reset(double Scale)
    {
        InitDrawContext(Dc, &C(), TRect(0, 0, 100, 100), {0, 100, 100, 0}, Scale);
        Dc.PointBuffer = Buffer.data();
        Dc.PointBufferCapacity = uint16_t(Buffer.size());
        Dc.DrawnObjects = &Drawn;
        // Lets objects draw at whatever scale a test uses; the visibility test turns it off to
        // reach the show scales.
        Dc.IgnoreShowScales = true;
    }
    // Pixels of the (antialiased) text: neither the background, the fill nor the outline.
    int TextInk(const TRect& R)
    {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x) {
                const TColor c = At(x, y);
                // The text must have a colour that is not in this list, or its solid pixels go
                // uncounted. That is why the tests set it to green.
                n += c != Back && c != clBlue && c != 0x808080 && c != clRed && c != clBlack;
            }
        return n;
    }
    TKDrawContext Dc;
    std::vector<TPoint> Buffer;
    std::vector<TKMO*> Drawn;
};

} // namespace

TEST_F(MODrawTest, VisibilityByScaleShowAndRecord)
{
    auto mo = NewMO(TShapeRecordWriter().Line(2, {{0, 50}, {99, 50}}).Bytes());
    Dc.IgnoreShowScales = false;
    struct Case {
        double scale;
        int parts;
    } cases[] = {{0.5, 1}, {0.0, 0}, {999999.0, 0}};
    for (const auto& c : cases) {
        // The object keeps its default show scales: 0.5 falls within them, while 0 and 999999 fall
        // outside.
        Dc.Scale = c.scale;
        EXPECT_EQ(DrawMapObject(mo.get(), Dc), c.parts) << c.scale;
    }
    // Three attempts, one count: an object that is skipped is neither counted nor listed.
    EXPECT_EQ(Dc.DrawnCount, 1);
    EXPECT_EQ(Drawn[0], mo.get());
    Dc.Scale = 1;
    mo->SetShow(false);
    EXPECT_EQ(DrawMapObject(mo.get(), Dc), 0);
    // Stays on for the rest of the test, so the empty record below is refused for being empty and
    // not because the object is hidden.
    Dc.DrawHidden = true;
    EXPECT_EQ(DrawMapObject(mo.get(), Dc), 1);
    // A bare header is never drawn; nor is a record off the view.
    const TBytes bare = TShapeRecordWriter().Bytes();
    mo->SetMapData(bare.size(), bare.data());
    EXPECT_EQ(DrawMapObject(mo.get(), Dc), 0);
    auto off = NewMO(TShapeRecordWriter().Line(2, {{200, 50}, {300, 50}}).Bytes());
    EXPECT_EQ(DrawMapObject(off.get(), Dc), 0);
    EXPECT_EQ(DrawMapObject(nullptr, Dc), 0);
}

// Children are drawn in order, so the area, added after the text, paints over it unless labels get
// a second pass.
TEST_F(MODrawTest, TreesSecondPassLabelsAndClosedLayers)
{
    auto root = NewMO();
    auto* text = dynamic_cast<TKMO*>(root->AddChild(5));
    const TBytes label = TShapeRecordWriter().Text({30, 50}, "WWW", 4).Bytes();
    text->SetMapData(label.size(), label.data());
    text->SetTextColor(clGreen);
    auto* area = dynamic_cast<TKMO*>(root->AddChild(5));
    const TBytes cover = TShapeRecordWriter().Line(1, {{0, 0}, {99, 0}, {99, 99}, {0, 99}}).Bytes();
    area->SetMapData(cover.size(), cover.data());
    area->SetFill(true);
    area->SetFillColor(clBlue);

    EXPECT_EQ(root->DrawTree(Dc), 2);
    EXPECT_EQ(TextInk(TRect(2, 2, 98, 98)), 0); // the area covers the text
    Fill(Back);
    // The count runs on from one draw to the next, so it is cleared to let the check below see
    // this draw alone.
    Dc.DrawnCount = 0;
    Dc.LabelsSecondPass = true;
    // Area and text make 2 in the first pass, and the text again in the second makes 3. The root
    // has no map data and adds nothing.
    EXPECT_EQ(root->DrawTree(Dc), 3);
    EXPECT_GT(TextInk(TRect(2, 2, 98, 98)), 10); // on top
    EXPECT_EQ(Dc.DrawnCount, 3);

    // So does a map object whose subitems are hidden.
    root->SetShowSubitems(false);
    Fill(Back);
    // LabelsSecondPass is still on, so a result of 0 covers both passes.
    EXPECT_EQ(root->DrawTree(Dc), 0);
    EXPECT_EQ(Ink(), TRect());
}

TEST_F(MODrawTest, HiddenAndQuickDrawLayersHideWhatTheyHoldFromBothPasses)
{
    // The map's root, a folder, a layer and one compiled object with an area and a text.
    const TBytes shape = TShapeRecordWriter()
                             .Line(1, {{0, 0}, {99, 0}, {99, 99}, {0, 99}})
                             .Text({30, 50}, "WWW", 4)
                             .Bytes();
    struct {
        const char* What;
        bool FolderShown, LayerShown, QuickDraw, DrawAllLayers;
        bool Drawn;
    } cases[] = {
        {"shown", true, true, false, true, true},
        {"hidden layer", true, false, false, true, false},
        {"hidden folder", false, true, false, true, false},
        {"quick-draw layer, all layers drawn", true, true, true, true, true},
        {"quick-draw layer while panning", true, true, true, false, false},
        {"plain layer while panning", true, true, false, false, true},
    };
    // Each case builds its own tree, so the show and quick-draw flags of one row cannot affect the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto root = NewItem<TKDMORoot>(nullptr, -1, "Map");
        auto* folder =
            static_cast<TKDMOLayerFolder*>(root->AddChild(TKDMOLayerFolder::ClassInfo.ClassCode()));
        auto* layer = static_cast<TKDMOLayer*>(folder->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
        auto* dmo = static_cast<TKDMO*>(layer->AddChild(TKDMO::ClassInfo.ClassCode()));
        dmo->SetMapData(shape.size(), shape.data());
        dmo->SetFill(true);
        dmo->SetFillColor(clBlue);
        dmo->SetTextColor(clGreen);
        folder->SetShow(c.FolderShown);
        layer->SetShow(c.LayerShown);
        // Quick draw takes effect only when DrawAllLayers is off: the same layer is drawn in the
        // fourth case and left out in the fifth.
        layer->SetQuickDraw(c.QuickDraw);
        for (bool secondPass : {false, true}) {
            Fill(Back);
            Dc.DrawnCount = 0;
            Dc.DrawAllLayers = c.DrawAllLayers;
            Dc.LabelsSecondPass = secondPass;
            const int32_t parts = root->DrawTree(Dc);
            if (c.Drawn) {
                // One object holds both parts: 2 in the first pass, 3 when its text is drawn
                // again. The text shows even without the second pass, because it follows the area
                // in the record.
                EXPECT_EQ(parts, secondPass ? 3 : 2) << "second pass " << secondPass;
                // More than half of the 10,000 pixels must be blue, which leaves room for the
                // outline and the text.
                EXPECT_GT(Count(clBlue, TRect(0, 0, 100, 100)), 5000);
                EXPECT_GT(TextInk(TRect(2, 2, 98, 98)), 10) << "second pass " << secondPass;
            } else {
                EXPECT_EQ(parts, 0) << "second pass " << secondPass;
                EXPECT_EQ(Ink(), TRect()) << "second pass " << secondPass;
            }
        }
    }
}

TEST_F(MODrawTest, IconPointsTakeTheirLabelWhenLargeEnough)
{
    TImageList icons(16, 16);
    TBitmap red(16, 16);
    red.Canvas().Brush = TBrush{clRed, bsSolid};
    red.Canvas().FillRect(TRect(0, 0, 16, 16));
    icons.Add(red);
    Dc.Icons = &icons;
    auto icon = NewItem<TTestIcon>(nullptr, 3, "icon");
    TShapeRecordWriter w;
    w.Text({30, 70}, "", 0, 0, 1);
    // Replaces the bounds the writer gave the part with a 40-unit square whose middle is (50, 50).
    w.Part(1).Bounds = TKMapRect{30, 70, 70, 30};
    const TBytes rec = w.Bytes();
    icon->SetMapData(rec.size(), rec.data());
    icon->SetTextColor(clGreen);
    EXPECT_EQ(DrawMapObject(icon.get(), Dc), 1);
    // 16 x 16 = 256, so the whole icon is on the canvas and the label hides none of it.
    EXPECT_EQ(Count(clRed, TRect(0, 0, 100, 100)), 256);
    // A 16-pixel icon centred on row 50 would end at row 58, so the label is looked for from there
    // down.
    EXPECT_GT(TextInk(TRect(0, 58, 100, 100)), 3);
    // Icons wider than Scale x 1000: no label.
    Fill(Back);
    // 0.01 x 1000 = 10, less than the icon's 16 pixels, so the label goes. At scale 1 the limit
    // was 1000.
    Reset(0.01);
    Dc.Icons = &icons;
    DrawMapObject(icon.get(), Dc);
    EXPECT_EQ(TextInk(TRect(0, 0, 100, 100)), 0);
}

TEST_F(MODrawTest, StretchedTextRegion)
{
    auto mo = NewMO(TShapeRecordWriter()
                        .StretchedText({50, 60, 50, 40}, "Big")
                        .Line(2, {{1, 1}, {2, 2}})
                        .Bytes());
    // The stored box has no width, left and right both being 50, so the text's own width decides
    // how far the region spreads to either side.
    const TRegion r = TextPartRegion(mo.get(), 1, Dc);
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_TRUE(r.Bounds().Left < 50 && r.Bounds().Right > 50);
    // TextPartRegion leaves ClipText set in the context it was given, which matters to code that
    // goes on to draw with the same one.
    EXPECT_TRUE(Dc.ClipText);
    EXPECT_EQ(Ink(), TRect()); // collected, not drawn
    // A line part, a part number past the end and a null object each give an empty region instead
    // of an error.
    EXPECT_TRUE(TextPartRegion(mo.get(), 2, Dc).IsEmpty());
    EXPECT_TRUE(TextPartRegion(mo.get(), 3, Dc).IsEmpty());
    EXPECT_TRUE(TextPartRegion(nullptr, 1, Dc).IsEmpty());
}

TEST_F(MODrawTest, AStretchedTextZoomedFarPastTheViewStaysBounded)
{
    // 1000 pixels tall on a 100-pixel view: its region is cut to the view and a margin.
    auto tall = NewMO(TShapeRecordWriter().StretchedText({50, 50, 50, -950}, "Tall").Bytes());
    const TRegion r = TextPartRegion(tall.get(), 1, Dc);
    // An empty region could meet the four limits below without proving anything, so the test stops
    // here if there is none.
    ASSERT_FALSE(r.IsEmpty());
    // The view runs from 0 to 100, so limits of -100 and 200 allow a margin of one view size on
    // each side.
    EXPECT_GE(r.Bounds().Left, -100);
    EXPECT_GE(r.Bounds().Top, -100);
    EXPECT_LE(r.Bounds().Right, 200);
    EXPECT_LE(r.Bounds().Bottom, 200);

    // Millions of pixels tall: too tall to read, neither drawn nor a region.
    auto huge = NewMO(
        TShapeRecordWriter().StretchedText({50, 20000000, 50, -20000000}, "Huge").Bytes());
    // From 20,000,000 down to -20,000,000 is 40 million pixels at scale 1. The region and the
    // drawing both give up, and DrawMapObject counts no part.
    EXPECT_TRUE(TextPartRegion(huge.get(), 1, Dc).IsEmpty());
    EXPECT_EQ(DrawMapObject(huge.get(), Dc), 0);
    EXPECT_EQ(Ink(), TRect());
}
