/*
 * Drives map objects whose record is edited in place, and reads the resulting bytes back through
 * the shape functions. Setting a type makes a record with one empty part and spare room; points
 * and text then fill that room and enlarge the buffer when it runs out. Several tests validate the
 * record or compare it with one from a separate writer, so sizes, bounds and heads have to agree
 * after an edit. The last test turns to the list that owns such objects: its default type, the
 * spreading of a colour to its members, and the editors it opens.
 */
#include "mapengine/objects/KAdjustableMO.h"

#include "platform/core/StringList.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/mapengine/ShapeTestPrint.h"
#include "tests/support/ShapeRecordWriter.h"

#include <gtest/gtest.h>

namespace {

using AdjustableTest = MapObjectTest;

// Counts the shape edits it is told of.
class TEditCountingMO : public TKAdjustableMO {
    KC_ITEM_CLASS(TEditCountingMO)
public:
    using TKAdjustableMO::TKAdjustableMO;
    void ShapeEdited(TKCItem*, int32_t Kind) override { Edits.push_back(Kind); }
    std::vector<int32_t> Edits;
};

// Stands in for a modal dialog without blocking: ShowModal returns at once, and Shown tells how
// often it was opened.
struct TFakeEditor : IKMOEditor {
    TKCItem* Item = nullptr;
    int Shown = 0;
    void SetEditedItem(TKCItem* I) override { Item = I; }
    int32_t ShowModal() override { return ++Shown; }
};

// Capacity is the room for part data beyond the 64 bytes an empty record takes, so the default
// gives 64 + 400 = 464 bytes, enough for 50 points of 8 bytes.
std::unique_ptr<TEditCountingMO> NewAdjustable(uint8_t Kind, uint32_t Capacity = 400)
{
    auto mo = NewItem<TEditCountingMO>(nullptr, 1, "a");
    mo->SetMOType(Kind, false, Capacity);
    return mo;
}

} // namespace

KC_DEFINE_ITEM_CLASS(TEditCountingMO, TKAdjustableMO, {});

TEST_F(AdjustableTest, Classes)
{
    EXPECT_EQ(TKAdjustableMO::ClassInfo.ClassCode(), 15);
    EXPECT_EQ(TKAdjustableMO::ClassInfo.PropCount(), 18);
    EXPECT_EQ(TKAdjustableMO::ClassInfo.GetPropTag(17), "MOT");
    EXPECT_EQ(TKAdjustableMO::ClassInfo.ChildClassCount(), 0);
    EXPECT_EQ(TKAdjustableMO::ClassInfo.ToolCount(), 3);
    EXPECT_FALSE(TKAdjustableMO::ClassInfo.IsReferenceable());
    EXPECT_EQ(TKAdjustableMOContainer::ClassInfo.ClassCode(), 16);
    EXPECT_EQ(TKAdjustableMOContainer::ClassInfo.GetChildClass(0), &TKAdjustableMO::ClassInfo);
    EXPECT_EQ(TKAdjustableMOList::ClassInfo.ClassCode(), 14);
    EXPECT_EQ(TKAdjustableMOList::ClassInfo.DefaultOptions(), ioNoDelete | ioNoDrag);
    EXPECT_EQ(TKAdjustableMOList::ClassInfo.GetPropTag(17), "DNT");
    EXPECT_EQ(TKAdjustableMOList::ClassInfo.GetToolCaption(1), "Import ESRI Shapefile");

    // Round trip: the type is stored, and reading it leaves the record alone.
    auto mo = NewAdjustable(skPolyline);
    mo->AddPoint({1, 2});
    auto copy = NewItem<TKAdjustableMO>(nullptr, 2, "");
    ReadInto(*copy, RecordOf(*mo));
    EXPECT_EQ(copy->GetMOType(), skPolyline);
    // The source holds one point, 64 + 8 = 72 bytes. Had reading the type made a fresh part, the
    // copy would be back at 64.
    EXPECT_EQ(copy->MapDataUsed(), mo->MapDataUsed());
    EXPECT_EQ(copy->GetImageIndex(), 50);
}

TEST_F(AdjustableTest, SetMOTypeMakesAnEmptyPart)
{
    auto mo = NewAdjustable(skPolyline);
    EXPECT_EQ(mo->MapDataCapacity(), 464u);
    EXPECT_EQ(mo->MapDataUsed(), 64u);
    EXPECT_EQ(mo->GetText(TKMO::piMapData), "[Map Data (64/464)]");
    EXPECT_EQ(GetShapePartKind(mo->GetMapData(), 1), skPolyline);
    EXPECT_EQ(GetShapePartDataSize(mo->GetMapData(), 1), 0u);
    EXPECT_EQ(ValidateShapeRecord(mo->GetMapData(), mo->MapDataCapacity()), "");
    // Again with the same kind: nothing, unless forced.
    mo->AddPoint({1, 1});
    mo->SetMOType(skPolyline, false, 400);
    // Still 64 + 8, so the point survived the repeated call. The forced call below discards it and
    // returns to 64.
    EXPECT_EQ(mo->MapDataUsed(), 72u);
    mo->SetMOType(skPolyline, true, 400);
    EXPECT_EQ(mo->MapDataUsed(), 64u);
    // Text parts get their head at once, so the record is sound as saved.
    auto text = NewAdjustable(skTextPoint);
    EXPECT_EQ(GetShapePartDataSize(text->GetMapData(), 1), 12u);
    EXPECT_EQ(ValidateShapeRecord(text->GetMapData(), text->MapDataUsed()), "");
    // Multipart polygons get no record; adding a point then only reports the edit.
    auto multi = NewAdjustable(skMultipartPolygon);
    EXPECT_EQ(multi->GetMapData(), nullptr);
    multi->AddPoint({5, 5});
    EXPECT_EQ(multi->GetMapData(), nullptr);
    // The single entry has kind 0, the kind reported for an added point.
    EXPECT_EQ(multi->Edits, (std::vector<int32_t>{0}));
}

TEST_F(AdjustableTest, AddingPointsGrowsTheBufferBy400)
{
    auto mo = NewAdjustable(skPolyline);
    for (int i = 1; i <= 50; ++i)
        mo->AddPoint({i, -i});
    // 50 points of 8 bytes fill the 400 spare bytes exactly, so the buffer has not grown yet. The
    // next point needs 472 bytes and brings the first step, 464 + 400 = 864.
    EXPECT_EQ(mo->MapDataCapacity(), 464u);
    mo->AddPoint({51, -51}); // the 51st
    EXPECT_EQ(mo->MapDataCapacity(), 864u);
    EXPECT_EQ(mo->MapDataUsed(), 64u + 51 * 8);
    EXPECT_EQ(GetShapeRecordBounds(mo->GetMapData()), (TKMapRect{1, -1, 51, -51}));
    EXPECT_EQ(mo->Edits.size(), 51u);
    const TKMapPoint more[] = {{100, 100}, {200, 0}};
    mo->AppendPoints(more, 2, false);
    EXPECT_EQ(GetShapePartDataSize(mo->GetMapData(), 1), 53u * 8);
    // The appended points stretch the bounds on two sides: north from -1 to 100 and east from 51
    // to 200. West and south stay as they were.
    EXPECT_EQ(GetShapeRecordBounds(mo->GetMapData()), (TKMapRect{1, 100, 200, -51}));
    // The count stays at 51, as this batch is not reported as an edit.
    EXPECT_EQ(mo->Edits.size(), 51u);

    mo->InsertPoint({0, 0}, true, 0);
    EXPECT_EQ(LoadPackedPoint(GetShapePartData(mo->GetMapData(), 1)), (TKMapPoint{0, 0}));
    // Vertices count from 1, so this moves the point just inserted at the front. 99 is past the
    // end and is refused with false.
    EXPECT_TRUE(mo->MoveVertex({0, 5}, 1));
    EXPECT_FALSE(mo->MoveVertex({0, 5}, 99));
    // The point lies one unit from the moved vertex at (0, 5), inside the distance of 2, so that
    // vertex goes and (1, -1) is first again. A deletion is reported as kind 2.
    mo->DeleteVertexNear({0, 6}, true, 2);
    EXPECT_EQ(LoadPackedPoint(GetShapePartData(mo->GetMapData(), 1)), (TKMapPoint{1, -1}));
    EXPECT_EQ(mo->Edits.back(), 2);
}

TEST_F(AdjustableTest, TextPartsKeepTheirTextInsideTheRecord)
{
    TNotifyLog log;
    // 12 bytes are just the head of a text part, so there is no room for characters and SetText
    // has to enlarge the buffer.
    auto mo = NewAdjustable(skTextPoint, 12);
    log.Watch(mo.get());
    mo->AddPoint({100, 200});
    mo->SetText("Hut");
    EXPECT_EQ(mo->GetText(), "Hut");
    mo->SetTextPosition(4);
    mo->SetTextPosition(4); // unchanged: silent
    mo->SetMarkerShape(1);
    mo->SetMarkerSize(3);
    mo->SetTextAngle(45);
    mo->SetIconIndex(7);
    const TBytes want = TShapeRecordWriter().Text({100, 200}, "Hut", 4, 45, 7, 1, 3).Bytes();
    ASSERT_EQ(mo->MapDataUsed(), want.size());
    EXPECT_EQ(TBytes(mo->GetMapData(), mo->GetMapData() + want.size()), want);
    // Eight setter calls follow the Watch, counting AddPoint, and the repeated text position is
    // silent, which leaves seven.
    EXPECT_EQ(log.Flags.size(), 7u);

    // Growth: by 400 for up to 400 more characters, else by what is missing.
    auto full = NewAdjustable(skTextPoint, 12);
    // Starts full at 64 + 12 = 76 bytes, so the capacities below show the growth alone: 10
    // characters bring the step of 400, while 500 characters exceed it and bring exactly 500.
    ASSERT_EQ(full->MapDataCapacity(), full->MapDataUsed());
    full->SetText(std::string(10, 'a'));
    EXPECT_EQ(full->MapDataCapacity(), 76u + 400);
    auto full2 = NewAdjustable(skTextPoint, 12);
    full2->SetText(std::string(500, 'a'));
    EXPECT_EQ(full2->MapDataCapacity(), 76u + 500);
    EXPECT_EQ(full2->GetText(), std::string(500, 'a'));

    // A stretched text of no height gets 800 units below its anchor.
    auto st = NewAdjustable(skStretchedText);
    st->AddPoint({1000, 5000});
    EXPECT_EQ(GetShapePartBounds(st->GetMapData(), 1), (TKMapRect{1000, 5000, 1000, 4200}));
    EXPECT_EQ(GetShapeRecordBounds(st->GetMapData()), (TKMapRect{1000, 5000, 1000, 4200}));
    // A new height keeps the south edge and moves the north one: 4200 + 300 = 4500.
    st->SetTextHeight(300);
    EXPECT_EQ(GetShapePartBounds(st->GetMapData(), 1), (TKMapRect{1000, 4500, 1000, 4200}));
    // For a text part AddPoint moves the anchor and adds no second point. The height of 300
    // travels along, so the part now runs from 0 down to -300.
    st->AddPoint({0, 0});
    EXPECT_EQ(GetShapePartBounds(st->GetMapData(), 1), (TKMapRect{0, 0, 0, -300}));

    // A text part retyped from a short line is extended to its head before it is written.
    auto line = NewAdjustable(skPolyline);
    line->AddPoint({1, 1});
    // The line holds one point, 8 bytes, which is less than the 12 a text head needs. SetText
    // first fills up the head and then adds its one character, giving 13.
    line->RetypeMO(skTextPoint);
    line->SetText("x");
    EXPECT_EQ(GetShapePartDataSize(line->GetMapData(), 1), 13u);
    EXPECT_EQ(ValidateShapeRecord(line->GetMapData(), line->MapDataUsed()), "");
    EXPECT_EQ(line->GetText(), "x");
    // Setters for another type do nothing.
    auto poly = NewAdjustable(skPolygon);
    // Takes in the whole capacity and not just the used bytes, so a stray write into the spare
    // room would show too.
    const TBytes before(poly->GetMapData(), poly->GetMapData() + poly->MapDataCapacity());
    poly->SetText("x");
    poly->SetTextAngle(9);
    EXPECT_EQ(TBytes(poly->GetMapData(), poly->GetMapData() + poly->MapDataCapacity()), before);
}

TEST_F(AdjustableTest, AssignFromMapObjectAndRetype)
{
    TNotifyLog log;
    auto src = NewItem<TKMO>(nullptr, 5, "src");
    const TBytes rec =
        TShapeRecordWriter().Line(2, {{0, 0}}).Multipart({{{1, 1}, {2, 2}, {3, 1}}}).Bytes();
    src->SetMapData(rec.size(), rec.data());
    src->SetLineColor(clRed);
    auto mo = NewAdjustable(skPolyline);
    // Parts count from 1, so this takes the multipart polygon and not the line. It arrives as a
    // plain polygon, named after its type and with the colour of the source.
    mo->AssignFromMapObject(src.get(), 2);
    EXPECT_EQ(mo->GetMOType(), skPolygon);
    EXPECT_EQ(mo->GetName(), "Polygon");
    EXPECT_EQ(mo->GetLineColor(), clRed);
    log.Watch(mo.get());
    mo->RetypeMO(skPolyline);
    EXPECT_EQ(GetShapePartKind(mo->GetMapData(), 1), skPolyline);
    EXPECT_EQ(log.Flags, (std::vector<int32_t>{0x041}));
    // While reading, the number is stored alone.
    mo->SetNumber(TKAdjustableMO::piMOType, 9.9);
    // The fraction is dropped, 9.9 to 9, and the record still says polyline: the property and the
    // stored kind can differ until the record itself is changed.
    EXPECT_EQ(mo->GetMOType(), 9);
    EXPECT_EQ(GetShapePartKind(mo->GetMapData(), 1), skPolyline);
}

TEST_F(AdjustableTest, ListDefaultsStylesAndEditors)
{
    TNotifyLog log;
    auto list = NewItem<TKAdjustableMOList>(nullptr, 1, "list");
    struct Case {
        double value;
        int stored;
    } cases[] = {{0, 0}, {10, 10}, {11, 10}, {-1, 10}, {2.5, 2}};
    // Values outside 0 to 10 are stored as 10, below zero as well, and fractions are cut off. The
    // order matters: the last case leaves 2 behind, which the check after the loop reads as
    // "Polyline".
    for (const auto& c : cases) {
        list->SetNumber(TKAdjustableMOList::piDefaultNewType, c.value);
        EXPECT_EQ(list->GetDefaultNewType(), c.stored) << c.value;
    }
    EXPECT_EQ(list->GetText(TKAdjustableMOList::piDefaultNewType), "Polyline");
    TStringList choices;
    list->GetChoices(TKAdjustableMOList::piDefaultNewType, choices);
    // One name for each value from 0 to 10, so an index into the choices is the type number
    // itself.
    ASSERT_EQ(choices.Count(), 11);
    EXPECT_EQ(choices[8], "Named Thick Line");

    auto* a = dynamic_cast<TKAdjustableMO*>(list->AddChild(15));
    auto* box = dynamic_cast<TKC*>(list->AddChild(16));
    auto* b = dynamic_cast<TKAdjustableMO*>(box->AddChild(15));
    ASSERT_TRUE(a && b);
    // One bracket: nothing is told before every object has its new colour.
    int early = 0;
    const TKObserverCallback check(&early, [&](TKObservedItem*, TKObservedItem*, int32_t) {
        // Adds one for a notification that arrives while either object still has its old colour,
        // so the total stays 0 only if both are changed before the first one is sent.
        early += a->GetLineColor() != clBlue || b->GetLineColor() != clBlue;
    });
    TKObserverManager::Instance()->RegisterObserver(&early, list.get(), check, 0x7FF, true);
    log.Watch(list.get());
    list->SetLineColor(clBlue);
    EXPECT_EQ(a->GetLineColor(), clBlue);
    EXPECT_EQ(b->GetLineColor(), clBlue); // inside a folder too
    EXPECT_EQ(early, 0);
    EXPECT_EQ(log.Flags.size(), 3u); // the list and each object, once
    // The callback refers to early, which is declared after the list and so is destroyed before
    // it. The registration has to be gone by then.
    TKObserverManager::Instance()->DeregisterObserver(&early, list.get(), check);

    // "Adjust Properties" as the tree view runs it: the class's tool handler on the selection.
    const auto adjust = [](TKCItem* Item, int32_t Tool) {
        ASSERT_EQ(Item->GetToolCaption(Tool), "Adjust Properties");
        Item->GetToolHandler(Tool)(nullptr, TKCItemList{Item});
    };
    TFakeEditor one, all;
    adjust(a, 2); // no editors yet: nothing happens
    adjust(list.get(), 0);
    // The editors are local objects, so the list only borrows them and must not delete them.
    list->ObjectEditor = &one;
    list->ListEditor = &all;
    adjust(a, 2);
    EXPECT_EQ(one.Item, a);
    EXPECT_EQ(one.Shown, 1);
    adjust(b, 2); // its owner is the container, not the list
    EXPECT_EQ(one.Shown, 1);
    EXPECT_EQ(all.Shown, 0);
    adjust(list.get(), 0);
    EXPECT_EQ(all.Item, list.get());
    EXPECT_EQ(all.Shown, 1);
    // The list's own tool opens ListEditor and leaves the object editor's count where it was.
    EXPECT_EQ(one.Shown, 1);
}
