/*
 * Tests a tree of icon points whose labels are decided at the top: the root container holds the
 * label mode, the angle format and the sign setting, and an icon nested any number of folders down
 * is labelled by them. The first fixture builds root, Outer, Inner and Icon, and its tests change
 * a setting or an item and read the effect back through labels, property numbers, notifications or
 * shape records. The second fixture draws a single icon into a bitmap and measures the ink of its
 * label. Map coordinates are held in tenths of the unit that labels print.
 */
#include "product/data/PDIconPoint.h"

#include "mapengine/geometry/KMapMath.h"
#include "platform/core/StringList.h"
#include "mapengine/objects/KDrawContext.h"
#include "platform/graphics/ImageList.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/support/DrawingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// In icttNE mode this point prints as "2500000.0,6000000.0", one tenth of the stored numbers.
constexpr TKMapPoint Centre{25000000, 60000000};

class IconPointTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        Icons = NewItem<TPDIconPoints>(nullptr, 1, "Icon Points");
        // Outer, Inner and Icon are plain pointers into the tree that Icons holds, so they are
        // valid only as long as Icons is.
        Outer = Add(Icons.get(), "Tramping");
        Inner = Add(Outer, "Huts");
        Icon = Add(Inner, "Mangatepopo Hut");
        SetIconGeometry(Icon, Centre, 1000, 3);
    }
    void TearDown() override
    {
        // The tree goes before the base fixture is torn down, and while Log, which may still watch
        // it, exists.
        Icons.reset();
        MapObjectTest::TearDown();
    }
    static TPDIconPoint* Add(TKC* Into, const std::string& Name)
    {
        // Children are made from a class code by the container, so the cast checks that the code
        // produced an icon point. A null result is reported as a failure and returned without
        // being named.
        auto* icon =
            dynamic_cast<TPDIconPoint*>(Into->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
        EXPECT_NE(icon, nullptr);
        if (icon)
            icon->SetName(Name);
        return icon;
    }
    static std::string LabelOf(TPDIconPoint* Icon)
    {
        // Starting from a non-empty text shows that an empty label is really written: a
        // GetIconLabel that left its argument alone would return "stale" instead of "".
        std::string text = "stale";
        Icon->GetIconLabel(text);
        return text;
    }

    // Members are destroyed in reverse order of declaration, so this has to stay declared ahead of
    // Icons.
    TNotifyLog Log; // outlives Icons, which it may watch
    std::unique_ptr<TPDIconPoints> Icons;
    TPDIconPoint* Outer = nullptr;
    TPDIconPoint* Inner = nullptr;
    TPDIconPoint* Icon = nullptr;
};

// Builds expected latitude and longitude labels with the formatter itself. The label tests
// therefore check which system, format and sign setting are passed on, not the figures of the
// conversion.
std::string Position(TKMapPoint P, uint8_t System, uint8_t Format, bool Absolute)
{
    std::string text;
    FormatMapPosition(P, System, Format, Absolute, text);
    return text;
}

} // namespace

TEST_F(IconPointTest, ClassesAnswerTheirQueries)
{
    const TKCClassInfo* icon = &TPDIconPoint::ClassInfo;
    const TKCClassInfo* icons = &TPDIconPoints::ClassInfo;
    EXPECT_EQ(icon->ClassCode(), 21128);
    EXPECT_EQ(icon->GetClassDisplayName(), "Icon Point");
    EXPECT_EQ(icon->ClassImageIndex(), 66);
    EXPECT_EQ(icons->ClassCode(), 21130);
    EXPECT_EQ(icons->GetClassDisplayName(), "Icon Points");
    EXPECT_EQ(icons->ClassImageIndex(), 65);
    // Both classes accept icon points as their one child class, which is what lets folders nest to
    // any depth.
    for (const TKCClassInfo* cls : {icon, icons}) {
        ASSERT_EQ(cls->ChildClassCount(), 1);
        EXPECT_EQ(cls->GetChildClass(0), icon);
    }
    EXPECT_TRUE(icon->InheritsFrom(&TKMOIconPoint::ClassInfo));
    EXPECT_EQ(icon->PropCount(), 20);
    EXPECT_EQ(icons->PropCount(), 22);
    struct Prop {
        int32_t index;
        const char* tag;
        const char* name;
        TKCPropType type;
        TKCPropSubType sub;
    } props[] = {
        {20, "ICTT", "Icon Child Text Type", ptListIndex, psInt16},
        {21, "IPLO", "Only Positive Location Values", ptBoolean, psYesNo},
    };
    for (const Prop& p : props) {
        // Reset for each row, so a GetPropType that does not write the subtype cannot pass on the
        // value left by the row before.
        TKCPropSubType sub = 0;
        EXPECT_EQ(icons->GetPropTag(p.index), p.tag);
        EXPECT_EQ(icons->GetPropName(p.index), p.name);
        EXPECT_EQ(icons->GetPropType(p.index, sub), p.type) << p.tag;
        EXPECT_EQ(sub, p.sub) << p.tag;
    }

    // The three guards belong to the root container alone; an icon inside it keeps the default
    // options of its class.
    const TKCItemOptions guarded = ioNoDelete | ioNoDrag | ioNoCopy;
    EXPECT_EQ(Icons->GetOptions(), icon->DefaultOptions() | guarded);
    EXPECT_EQ(Icon->GetOptions(), icon->DefaultOptions());
    EXPECT_EQ(Icons->GetChildTextType(), icttDisplayName);
    EXPECT_EQ(Icons->GetLatLongFormat(), 1);
    EXPECT_TRUE(Icons->GetOnlyPositive());
}

TEST_F(IconPointTest, IconGeometryIsASquareTextPoint)
{
    // The bounds are left, top, right, bottom with the top the larger number. Half the size,
    // rounded down, goes left and up, and the rest goes right and down: size 7 gives 3 and 4, so x
    // 20000000 spans 19999997 to 20000004. Size 1 gives 0 and 1, so the point at -5 spans -5 to -4
    // across and -5 to -6 down.
    struct Case {
        TKMapPoint at;
        int32_t size;
        uint16_t icon;
        TKMapRect bounds;
    } cases[] = {
        {{20000000, 60000000}, 1000, 7, {19999500, 60000500, 20000500, 59999500}},
        {{20000000, 60000000}, 7, 0, {19999997, 60000003, 20000004, 59999996}},
        {{-5, -5}, 1, 65535, {-5, -5, -4, -6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TPDIconPoint* icon = Add(Inner, "Icon");
        SetIconGeometry(icon, c.at, c.size, c.icon);
        uint32_t used = 0;
        const TKShapeRecord* rec = icon->GetMapData(used);
        ASSERT_NE(rec, nullptr);
        // The part's data starts at byte 64 and takes 12 bytes, which makes 76 for the whole
        // record.
        EXPECT_EQ(used, 76u);
        EXPECT_EQ(ValidateShapeRecord(rec, used), "");
        EXPECT_EQ(GetShapeRecordBounds(rec), c.bounds);
        ASSERT_EQ(ShapePartCount(rec), 1);
        EXPECT_EQ(GetShapePartKind(rec, 1), skTextPoint);
        EXPECT_EQ(GetShapePartBounds(rec, 1), c.bounds);
        EXPECT_EQ(GetShapePartDataSize(rec, 1), 12u);
        EXPECT_EQ(ShapePartDataOffset(rec, 1), 0);
        // The icon number is kept as the part's attribute, and the last row checks that the full
        // 16-bit range up to 65535 survives.
        EXPECT_EQ(ShapePartAttribute(rec, 1), c.icon);
        const uint8_t* data = GetShapePartData(rec, 1);
        ASSERT_EQ(data, rec + 64);
        const TKTextPointData head = ReadTextPointData(data);
        EXPECT_EQ(head.Anchor, c.at);
        EXPECT_EQ(head.Position, 4);
        EXPECT_EQ(head.MarkerShape, 255);
        EXPECT_EQ(head.MarkerSize, 0);
        EXPECT_EQ(head.Angle, 0);
        // The item is named "Icon", yet the record holds no text: the label comes from
        // GetIconLabel and is not stored with the geometry.
        EXPECT_EQ(GetShapePartText(rec, 1), "");
    }
    SetIconGeometry(nullptr, Centre, 10, 1); // nothing to give it to
}

// Settings made on Icons have to reach Icon through both Outer and Inner. An item without geometry
// has a label only in the display name mode, since the coordinate modes have no position to print
// and give an empty text.
TEST_F(IconPointTest, LabelFollowsTheIconPointsModeTwoFoldersDown)
{
    TPDIconPoint* bare = Add(Inner, "Bare folder");
    struct Case {
        TPDIconChildTextType mode;
        uint8_t format;
        bool onlyPositive;
        std::string label, bareLabel;
    } cases[] = {
        {icttNone, 1, true, "", ""},
        {icttDisplayName, 1, true, "Mangatepopo Hut", "Bare folder"},
        {icttNE, 1, true, "2500000.0,6000000.0", ""},
        {icttLL49, 1, false, Position(Centre, mptNZGD49, 1, false), ""},
        {icttLL49, 1, true, Position(Centre, mptNZGD49, 1, true), ""},
        {icttLL2000, 2, true, Position(Centre, mptNZGD2000, 2, true), ""},
        {icttLL2000, 0, false, Position(Centre, mptNZGD2000, 0, false), ""},
    };
    // Each row sets all three settings, so no row depends on what the one before it left.
    for (const Case& c : cases) {
        SCOPED_TRACE(IconChildTextTypeName(c.mode));
        Icons->SetChildTextType(c.mode);
        Icons->SetLatLongFormat(c.format);
        Icons->SetOnlyPositive(c.onlyPositive);
        EXPECT_EQ(LabelOf(Icon), c.label);
        EXPECT_EQ(LabelOf(bare), c.bareLabel);
    }
    // The latitude keeps its sign unless only positive values are asked for.
    EXPECT_EQ(Position(Centre, mptNZGD49, 1, false).substr(0, 1), "-");
    EXPECT_NE(Position(Centre, mptNZGD49, 1, true).substr(0, 1), "-");
    // The two systems print different text for this point, so a mode that used the wrong one would
    // fail in the table above.
    EXPECT_NE(Position(Centre, mptNZGD49, 1, false), Position(Centre, mptNZGD2000, 1, false));

    // Without an "Icon Points" owner an icon is labelled with its name.
    auto loose = NewItem<TPDIconPoint>(nullptr, 9, "Loose folder");
    TPDIconPoint* lone = Add(loose.get(), "Lone icon");
    // The icon has a position, so its name is used for want of an owner and not for want of
    // geometry.
    SetIconGeometry(lone, Centre, 100, 1);
    EXPECT_EQ(LabelOf(lone), "Lone icon");
    std::string text = "stale";
    // Without a child the label is cleared, not left as it was.
    Icons->GetChildLabel(nullptr, text);
    EXPECT_EQ(text, "");
}

TEST_F(IconPointTest, PropertiesByNumber)
{
    const char* names[] = {"icttNone", "icttDisplayName", "icttNE", "icttLL49", "icttLL2000"};
    // The numbers 0 to 4 are the valid modes; each reads back as itself and, as text, as the name
    // of the enumerator.
    for (int32_t v = 0; v <= 4; ++v) {
        Icons->SetNumber(TPDIconPoints::piChildTextType, v);
        EXPECT_EQ(Icons->GetNumber(TPDIconPoints::piChildTextType), v);
        EXPECT_EQ(Icons->GetText(TPDIconPoints::piChildTextType), names[v]);
    }
    struct Case {
        long double value;
        int32_t stored;
    } cases[] = {{2.5L, 2}, {3.5L, 4}, {0.4L, 0}, {9, 0}, {-1, 0}, {5, 0}, {1e30L, 0}};
    // Fractions are rounded to the nearest whole number, with halves going to the even one: 2.5
    // gives 2 and 3.5 gives 4. After a value outside 0 to 4, even one far too large for an integer
    // such as 1e30, the mode reads 0, which is icttNone.
    for (const Case& c : cases) {
        Icons->SetNumber(TPDIconPoints::piChildTextType, c.value);
        EXPECT_EQ(Icons->GetNumber(TPDIconPoints::piChildTextType), c.stored) << double(c.value);
    }
    EXPECT_EQ(Icons->GetText(TPDIconPoints::piChildTextType), "icttNone");

    Icons->SetBool(TPDIconPoints::piOnlyPositive, false);
    EXPECT_FALSE(Icons->GetOnlyPositive());
    EXPECT_FALSE(Icons->GetBool(TPDIconPoints::piOnlyPositive));
    // Inherited properties are reached through the same call with their own numbers.
    Icons->SetBool(TKMO::piShow, false);
    EXPECT_FALSE(Icons->GetShow());

    // The choices come in the order of the mode numbers, so a position in the list can be used as
    // the value to store.
    TStringList choices;
    Icons->GetChoices(TPDIconPoints::piChildTextType, choices);
    ASSERT_EQ(choices.Count(), 5);
    for (int32_t v = 0; v <= 4; ++v)
        EXPECT_EQ(choices[v], names[v]);
}

TEST_F(IconPointTest, RecordRoundTripKeepsModeAndSignsButNotTheAngleFormat)
{
    // All three settings are moved off their defaults, so a value found in the copy must have come
    // from the record. The angle format reads 1 again, the default, because the record does not
    // carry it.
    Icons->SetChildTextType(icttLL2000);
    Icons->SetOnlyPositive(false);
    Icons->SetLatLongFormat(2);
    TStringList lines;
    lines.Add("Bunks for 20");
    Icon->SetDescription(lines);

    auto copy = NewItem<TPDIconPoints>(nullptr, 2, "Icon Points");
    ReadInto(*copy, RecordOf(*Icons));
    EXPECT_EQ(copy->GetChildTextType(), icttLL2000);
    EXPECT_FALSE(copy->GetOnlyPositive());
    EXPECT_EQ(copy->GetLatLongFormat(), 1);
    ASSERT_EQ(copy->GetCount(), 1);
    auto* outer = dynamic_cast<TPDIconPoint*>(copy->GetItem(0));
    // Each level is asserted before the next is entered, as a missing child would otherwise be
    // dereferenced.
    ASSERT_TRUE(outer && outer->GetCount() == 1);
    auto* inner = dynamic_cast<TPDIconPoint*>(outer->GetItem(0));
    ASSERT_TRUE(inner && inner->GetCount() == 1);
    auto* icon = dynamic_cast<TPDIconPoint*>(inner->GetItem(0));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetName(), "Mangatepopo Hut");
    EXPECT_EQ(icon->GetDescription()->Text(), lines.Text());
    EXPECT_EQ(ShapePartAttribute(icon->GetMapData(), 1), 3);
    // The mode, sign setting and position come from the record, but the text is in format 1, not
    // the 2 that was set on the source.
    EXPECT_EQ(LabelOf(icon), Position(Centre, mptNZGD2000, 1, false));
}

TEST_F(IconPointTest, SettersNotifyOnlyChanges)
{
    // Only the root is watched, so the rows that rename Icon also show that a change two folders
    // down is passed up to it.
    Log.Watch(Icons.get());
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<int32_t> flags;
    } cases[] = {
        {"label mode", [&] { Icons->SetChildTextType(icttNE); }, {cfMapObjectChanged}},
        {"same label mode", [&] { Icons->SetChildTextType(icttNE); }, {}},
        {"angle format", [&] { Icons->SetLatLongFormat(2); }, {cfGraphics}},
        {"same angle format", [&] { Icons->SetLatLongFormat(2); }, {}},
        {"signs", [&] { Icons->SetOnlyPositive(false); }, {cfValue}},
        {"same signs", [&] { Icons->SetOnlyPositive(false); }, {}},
        {"icon name", [&] { Icon->SetName("Waihohonu Hut"); }, {cfAppearance, cfGraphics}},
        {"same icon name", [&] { Icon->SetName("Waihohonu Hut"); }, {}},
    };
    // The rows must run in this order: each "same" row repeats the value set just before it and
    // expects silence.
    for (const Case& c : cases) {
        Log.Flags.clear();
        c.change();
        EXPECT_EQ(Log.Flags, c.flags) << c.what;
    }
    // The mode set in the first row still holds, so neither the new name nor the angle format
    // shows in the label.
    EXPECT_EQ(LabelOf(Icon), "2500000.0,6000000.0");
}

// Setting the scale on an item overwrites it in the whole subtree below, and the last write wins.
// Parents and siblings keep theirs: after 0.5 on Inner, Outer and the sibling still have 0.25.
TEST_F(IconPointTest, StartShowScaleReachesEveryIconBelow)
{
    TPDIconPoint* sibling = Add(Outer, "Sibling");
    Icons->SetStartShowScale(0.25);
    for (TPDIconPoint* item : {Outer, Inner, Icon, sibling})
        EXPECT_EQ(item->GetStartShowScale(), 0.25) << item->GetName();

    Inner->SetStartShowScale(0.5);
    EXPECT_EQ(Icon->GetStartShowScale(), 0.5);
    EXPECT_EQ(Inner->GetStartShowScale(), 0.5);
    EXPECT_EQ(Outer->GetStartShowScale(), 0.25);
    EXPECT_EQ(sibling->GetStartShowScale(), 0.25);
    // Through the property number too, as an editor sets it.
    Outer->SetNumber(TKMO::piStartShowScale, 2);
    // The value from Outer replaces the 0.5 that Icon had received from Inner.
    EXPECT_EQ(Icon->GetStartShowScale(), 2);
}

namespace {

class IconLabelDrawTest : public DrawingTest {
protected:
    IconLabelDrawTest() : DrawingTest(200, 100), Images(16, 16), Buffer(1000)
    {
        ReleaseItemSingletons();
        Back = clWhite;
        // The icon image is one solid red, a colour the label does not use, so that LabelWidth can
        // tell the two apart.
        TBitmap red(16, 16);
        red.Canvas().Brush = TBrush{clRed, bsSolid};
        red.Canvas().FillRect(TRect(0, 0, 16, 16));
        Images.Add(red);
    }
    ~IconLabelDrawTest() override { ReleaseItemSingletons(); }
    // The columns that the label (any ink but the icon's red) spans, 0 for none.
    int LabelWidth(TPDIconPoint* Icon)
    {
        // Wipes what an earlier call drew, which would otherwise be counted as label ink.
        Fill(Back);
        TKDrawContext dc;
        // 200 by 100 map units on 200 by 100 pixels make one unit a pixel, with map y running
        // upwards.
        InitDrawContext(dc, &C(), TRect(0, 0, 200, 100), {0, 100, 200, 0}, 1.0);
        // The context only borrows the buffer, the list and the images, so they are members that
        // outlive the call. The capacity is 16 bits wide, which limits the buffer to 65535 points.
        dc.PointBuffer = Buffer.data();
        dc.PointBufferCapacity = uint16_t(Buffer.size());
        dc.DrawnObjects = &Drawn;
        dc.IgnoreShowScales = true;
        dc.Icons = &Images;
        DrawMapObject(Icon, dc);
        // The limits start crossed, so the first ink pixel sets both. If right is still -1 at the
        // end, nothing was drawn but the icon and the result is 0.
        int left = 200, right = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (At(x, y) != Back && At(x, y) != clRed) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right < 0 ? 0 : right - left + 1;
    }

    TImageList Images;
    std::vector<TPoint> Buffer;
    std::vector<TKMO*> Drawn;
};

} // namespace

TEST_F(IconLabelDrawTest, TheMapDrawsTheLabelThatTheIconPointsChoose)
{
    auto icons = NewItem<TPDIconPoints>(nullptr, 1, "Icon Points");
    auto* icon = dynamic_cast<TPDIconPoint*>(icons->AddChild(TPDIconPoint::ClassInfo.ClassCode()));
    ASSERT_NE(icon, nullptr);
    icon->SetName("I");
    // Black differs from both the white background and the red icon, so the text counts as ink.
    icon->SetTextColor(clBlack);
    SetIconGeometry(icon, {100, 70}, 20, 1); // the first icon image

    icons->SetChildTextType(icttNone);
    EXPECT_EQ(LabelWidth(icon), 0);
    EXPECT_GT(Count(clRed, TRect(0, 0, 200, 100)), 0); // the icon itself is drawn
    icons->SetChildTextType(icttDisplayName);
    const int name = LabelWidth(icon);
    EXPECT_GT(name, 0);
    icons->SetChildTextType(icttNE); // "10.0,7.0"
    // The name is the single letter "I" and the coordinates take eight characters. Comparing the
    // widths, not fixed pixel counts, keeps the check independent of the exact font metrics.
    EXPECT_GT(LabelWidth(icon), 3 * name);
}
