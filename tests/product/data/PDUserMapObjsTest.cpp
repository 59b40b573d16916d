/*
 * Exercises the tree of user-drawn shapes and texts: a protected root, folders that can nest, and
 * the lines and texts inside the folders. The fixture builds the root with one folder, and the
 * tests add items through the same AddChild path that checks class codes. Results are read both
 * from the items' getters and from the shape records behind them, so the two must stay in step.
 * Changes are followed through a notification log, and storage through a second root read from the
 * first one's record.
 */
#include "product/data/PDUserMapObjs.h"

#include "tests/mapengine/MapObjectFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Lines and texts cannot be added to the root directly, so each test gets a folder to put them in.
class UserMapObjsTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        Root = NewItem<TPDUserMapObjs>(nullptr, 1, "Shapes & Text");
        Folder = dynamic_cast<TPDUserMapObjsFolder*>(
            Root->AddChild(TPDUserMapObjsFolder::ClassInfo.ClassCode()));
        // A fatal failure in SetUp makes the framework skip the test body, so tests may use Folder
        // unchecked.
        ASSERT_NE(Folder, nullptr);
    }
    void TearDown() override
    {
        // Deletes the whole tree before the base is torn down; Folder points into that tree and
        // must not be used afterwards.
        Root.reset();
        MapObjectTest::TearDown();
    }
    // Adds by class code, so a class that the container refuses is reported and null is returned.
    // The check is not fatal because fatal assertions need a function returning void. The
    // container keeps the item; the pointer is only borrowed.
    template <class T> T* Add(TKC* Into)
    {
        auto* item = dynamic_cast<T*>(Into->AddChild(T::ClassInfo.ClassCode()));
        EXPECT_NE(item, nullptr) << T::ClassInfo.ClassName();
        return item;
    }

    TNotifyLog Log; // outlives Root, which it may watch
    std::unique_ptr<TPDUserMapObjs> Root;
    TPDUserMapObjsFolder* Folder = nullptr;
};

// Counts the notifications that carry all the given bits, whatever other bits come with them. One
// combined notification can therefore count for two different masks.
int CountWith(const TNotifyLog& Log, int32_t Bits)
{
    return int(std::count_if(Log.Flags.begin(), Log.Flags.end(),
                             [Bits](int32_t F) { return (F & Bits) == Bits; }));
}

// Part 1 of the shape record is the text part, the same one the other checks on texts read.
TKTextPointData TextHead(const TKMO& MO)
{
    return ReadTextPointData(GetShapePartData(MO.GetMapData(), 1));
}

} // namespace

TEST_F(UserMapObjsTest, ClassesAnswerTheirQueries)
{
    using List = std::vector<const TKCClassInfo*>;
    const TKCClassInfo* folder = &TPDUserMapObjsFolder::ClassInfo;
    // Children are what a container may hold; addable classes are the shorter list offered for a
    // generic add. A folder holds shapes and texts, yet offers only another folder.
    struct Row {
        const TKCClassInfo* cls;
        int16_t code;
        const char* name;
        int32_t image;
        List children;
        List addable;
    } rows[] = {
        {&TPDUserMapObjs::ClassInfo, 9060, "Shapes & Text", 79, {folder}, {folder}},
        {folder,
         9062,
         "Shapes & Text Folder",
         80,
         {folder, &TPDPolyMapObj::ClassInfo, &TPDPolyMapText::ClassInfo},
         {folder}},
        {&TPDPolyMapObj::ClassInfo, 9064, "Shape", TKAdjustableMO::ClassInfo.ClassImageIndex(), {},
         {}},
        {&TPDPolyMapText::ClassInfo, 9066, "Text", TKAdjustableMO::ClassInfo.ClassImageIndex(), {},
         {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cls->ClassName());
        EXPECT_EQ(r.cls->ClassCode(), r.code);
        EXPECT_EQ(r.cls->GetClassDisplayName(), r.name);
        EXPECT_EQ(r.cls->ClassImageIndex(), r.image);
        // Both lists are collected in index order, so the comparison checks the order of the
        // classes as well as the set.
        List children, addable;
        for (int32_t i = 0; i < r.cls->ChildClassCount(); ++i)
            children.push_back(r.cls->GetChildClass(i));
        for (int32_t i = 0; i < r.cls->AddableClassCount(); ++i)
            addable.push_back(r.cls->GetAddableClass(i));
        EXPECT_EQ(children, r.children);
        EXPECT_EQ(addable, r.addable);
    }

    const TKCClassInfo& obj = TPDPolyMapObj::ClassInfo;
    // Indexes 17 and 18 below are the last two of these 19.
    EXPECT_EQ(obj.PropCount(), 19);
    EXPECT_EQ(obj.GetPropTag(17), "MOT");
    EXPECT_EQ(obj.GetPropTag(18), "COMID");
    EXPECT_EQ(obj.GetPropName(18), "Comments ID");
    TKCPropSubType sub = 0;
    EXPECT_EQ(obj.GetPropType(18, sub), ptNumber);
    EXPECT_EQ(sub, psInt32);
    EXPECT_EQ(TPDPolyMapText::ClassInfo.PropCount(), 18);
}

TEST_F(UserMapObjsTest, OnlyTheRootIsProtectedAndGenericAddsMakeFolders)
{
    const TKCItemOptions guarded = ioNoDelete | ioNoDrag | ioNoCopy;
    EXPECT_EQ(Root->GetOptions() & guarded, guarded);
    // The guard bits are masked out on both sides, leaving the check that every other option
    // equals the map object's default.
    EXPECT_EQ(Root->GetOptions() & ~guarded, TKMO::ClassInfo.DefaultOptions() & ~guarded);
    EXPECT_EQ(Folder->GetOptions(), TKMO::ClassInfo.DefaultOptions());
    EXPECT_EQ(Add<TPDPolyMapObj>(Folder)->GetOptions(),
              TKAdjustableMO::ClassInfo.DefaultOptions());

    // The casts give both entries one type, without which the braced list could not be deduced.
    for (TKC* container : {static_cast<TKC*>(Root.get()), static_cast<TKC*>(Folder)}) {
        TKCItem* added = container->AddAddableChild(0);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(&added->ClassType(), &TPDUserMapObjsFolder::ClassInfo);
        // Only index 0 is addable; the first index past the list must answer null and add nothing.
        EXPECT_EQ(container->AddAddableChild(1), nullptr);
    }
    // Lines and texts belong in folders, not in the root.
    EXPECT_EQ(Root->AddChild(TPDPolyMapObj::ClassInfo.ClassCode()), nullptr);
    EXPECT_EQ(Root->AddChild(TPDPolyMapText::ClassInfo.ClassCode()), nullptr);
}

TEST_F(UserMapObjsTest, NewLineDefaultsAndRecordRoundTrip)
{
    // Left at its defaults, so the round trip also has to keep 6 and -1.
    TPDPolyMapObj* line = Add<TPDPolyMapObj>(Folder);
    EXPECT_EQ(line->GetMOType(), skPolyline);
    EXPECT_EQ(GetShapePartKind(line->GetMapData(), 1), skPolyline);
    // A lower bound only, so reserving more room at creation is fine.
    EXPECT_GE(line->MapDataCapacity(), size_t(ShapeRecordSize(1, 200)));
    EXPECT_EQ(line->GetLineWidth(), 6);
    EXPECT_EQ(line->GetCommentsID(), -1);
    EXPECT_EQ(line->GetNumber(TPDPolyMapObj::piCommentsID), -1);

    // Every value here differs from the default, 12 against -1 and 3 against 6, so a property lost
    // in the record would show.
    TPDPolyMapObj* other = Add<TPDPolyMapObj>(Folder);
    other->SetCommentsID(12);
    other->AddPoint({25000000, 60000000});
    other->AddPoint({25001000, 60002000});
    other->SetLineWidth(3);
    TPDUserMapObjsFolder* sub = Add<TPDUserMapObjsFolder>(Folder);
    TPDPolyMapText* text = Add<TPDPolyMapText>(sub);
    text->SetName("Ōhakune hut");
    text->AddPoint({27000000, 61000000});

    // This root gets no folder from SetUp, so the one counted below comes from the record.
    auto copy = NewItem<TPDUserMapObjs>(nullptr, 2, "Shapes & Text");
    ReadInto(*copy, RecordOf(*Root));
    ASSERT_EQ(copy->GetCount(), 1);
    auto* folder = dynamic_cast<TPDUserMapObjsFolder*>(copy->GetItem(0));
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->GetCount(), 3);
    auto* line2 = dynamic_cast<TPDPolyMapObj*>(folder->GetItem(0));
    auto* other2 = dynamic_cast<TPDPolyMapObj*>(folder->GetItem(1));
    auto* sub2 = dynamic_cast<TPDUserMapObjsFolder*>(folder->GetItem(2));
    ASSERT_TRUE(line2 && other2 && sub2);
    EXPECT_EQ(line2->GetMOType(), skPolyline);
    EXPECT_EQ(line2->GetLineWidth(), 6);
    EXPECT_EQ(line2->GetCommentsID(), -1);
    EXPECT_EQ(other2->GetCommentsID(), 12);
    EXPECT_EQ(other2->GetLineWidth(), 3);
    // The rectangle runs left, top, right, bottom with the larger northing as top: the points
    // (25000000, 60000000) and (25001000, 60002000) give 60002000 before 60000000.
    EXPECT_EQ(GetShapeRecordBounds(other2->GetMapData()),
              (TKMapRect{25000000, 60002000, 25001000, 60000000}));
    ASSERT_EQ(sub2->GetCount(), 1);
    auto* text2 = dynamic_cast<TPDPolyMapText*>(sub2->GetItem(0));
    ASSERT_NE(text2, nullptr);
    // A text has no wording apart from its name, so both getters must answer the same after
    // reading.
    EXPECT_EQ(text2->GetName(), "Ōhakune hut");
    EXPECT_EQ(text2->GetText(), "Ōhakune hut");
    EXPECT_EQ(TextHead(*text2).Anchor, (TKMapPoint{27000000, 61000000}));
}

TEST_F(UserMapObjsTest, CommentsNumberRoundsHalvesToEvenAndNotifiesOnChange)
{
    TPDPolyMapObj* line = Add<TPDPolyMapObj>(Folder);
    // A half goes to the even neighbour: 2.5 becomes 2 but 3.5 becomes 4, and -1.5 becomes -2. The
    // value -1, which a new line starts with, must come through unchanged.
    struct Case {
        long double value;
        int32_t stored;
    } cases[] = {{2.5L, 2}, {3.5L, 4}, {-0.5L, 0}, {-1.5L, -2}, {7.49L, 7}, {-1, -1}};
    for (const Case& c : cases) {
        line->SetNumber(TPDPolyMapObj::piCommentsID, c.value);
        EXPECT_EQ(line->GetCommentsID(), c.stored) << double(c.value);
        EXPECT_EQ(line->GetNumber(TPDPolyMapObj::piCommentsID), c.stored);
    }

    // Watching starts after the loop, which leaves -1 stored. The first 5 is thus a change and the
    // two calls after it are not, whichever setter is used, so the log holds one entry.
    Log.Watch(line);
    line->SetNumber(TPDPolyMapObj::piCommentsID, 5);
    line->SetNumber(TPDPolyMapObj::piCommentsID, 5);
    line->SetCommentsID(5);
    EXPECT_EQ(Log.Flags, std::vector<int32_t>{cfValue});
    // Other numbers still reach the map object.
    line->SetNumber(TKMO::piLineWidth, 9);
    EXPECT_EQ(line->GetLineWidth(), 9);
    EXPECT_EQ(UMOCommentsFileName(5), "UMOComments/PDUMOComments5.txt");
}

TEST_F(UserMapObjsTest, NewTextDefaults)
{
    TPDPolyMapText* text = Add<TPDPolyMapText>(Folder);
    EXPECT_EQ(text->GetName(), "New Text");
    EXPECT_EQ(text->GetMOType(), skStretchedText);
    EXPECT_EQ(GetShapePartKind(text->GetMapData(), 1), skStretchedText);
    EXPECT_EQ(text->GetText(), "New Text");
    // A new text has its complete head at once, before any point is added.
    const TKTextPointData head = TextHead(*text);
    EXPECT_EQ(head.Angle, 0);
    EXPECT_EQ(head.Position, 4);
    EXPECT_EQ(head.MarkerShape, 0);
    EXPECT_EQ(head.MarkerSize, 12);
    EXPECT_EQ(text->GetTextFont(), "Arial");
    EXPECT_EQ(MapRectHeight(GetShapePartBounds(text->GetMapData(), 1)), 1000);
    EXPECT_EQ(text->GetLineStyle(), 5);
}

TEST_F(UserMapObjsTest, RenamingATextChangesTheDrawnText)
{
    TPDPolyMapText* text = Add<TPDPolyMapText>(Folder);
    text->AddPoint({25000000, 60000000});
    Log.Watch(text);
    // With 39 characters against the 8 of "New Text", the stored part has to grow; "Hut" later
    // makes it shrink. The anchor must survive both.
    text->SetName("Summit track, a longer name than before");
    EXPECT_EQ(text->GetText(), "Summit track, a longer name than before");
    EXPECT_EQ(GetShapePartText(text->GetMapData(), 1), text->GetName());
    EXPECT_EQ(CountWith(Log, cfAppearance), 1);
    EXPECT_EQ(CountWith(Log, cfGraphics), 2); // the text part, then the rename itself
    ASSERT_FALSE(Log.Flags.empty());
    // An exact value and not a mask: the notification of the rename comes last and carries
    // cfGraphics alone.
    EXPECT_EQ(Log.Flags.back(), cfGraphics);

    // Emptied so that the next check sees only what setting the same name again would send.
    Log.Flags.clear();
    text->SetName("Summit track, a longer name than before");
    EXPECT_TRUE(Log.Flags.empty());
    text->SetName("Hut");
    EXPECT_EQ(text->GetText(), "Hut");
    EXPECT_EQ(TextHead(*text).Anchor, (TKMapPoint{25000000, 60000000}));
}
