/*
 * Exercises the selection of map objects as plain data, without a canvas or a view: which objects
 * it takes, how it counts their parts by group, how walks and edits pass over them and when it
 * reports a change. A test writes shape records, hands them to objects owned by one folder,
 * selects some of them, and compares the selection's answers with the records and logs the objects
 * end up with. The selection refers to objects it does not own, so a deleted object has to leave
 * both the folder and the selection. Teardown therefore drops the selection before the folder.
 */
#include "mapengine/selection/MOSelObjContainers.h"

#include "mapengine/objects/KAdjustableMO.h"
#include "mapengine/geometry/KPolygonMath.h"
#include "platform/graphics/Canvas.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/mapengine/ShapeTestPrint.h"
#include "tests/support/ShapeRecordWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Map objects that log the shape edits they are told of.
class TSelPlainMO : public TKMO {
    KC_ITEM_CLASS(TSelPlainMO)
public:
    using TKMO::TKMO;
    // Kind tells the edits apart. The checks in EditOperations expect 0 for an added vertex, 1 for
    // an inserted one, 2 for a deleted one and 4 for a move.
    void ShapeEdited(TKCItem*, int32_t Kind) override { Edits.push_back(Kind); }
    std::vector<int32_t> Edits;
};

// The adjustable counterpart keeps the same log, so that one table of edits can be checked on both
// sorts of object. The two sorts differ in what they refuse, for example a text or a part kind
// that is no line.
class TSelAdjustableMO : public TKAdjustableMO {
    KC_ITEM_CLASS(TSelAdjustableMO)
public:
    using TKAdjustableMO::TKAdjustableMO;
    void ShapeEdited(TKCItem*, int32_t Kind) override { Edits.push_back(Kind); }
    std::vector<int32_t> Edits;
};

// Three points of a right angle, open when written as a polyline. Its bounds are {0, 100, 100, 0},
// in the order left, top, right, bottom with top above bottom, and its centre is (50, 50); the
// expected moves, turns and scalings start from these.
const std::vector<TKMapPoint> Corner = {{0, 0}, {100, 0}, {100, 100}};
const std::vector<TKMapPoint> Square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};

// Reads a part back as absolute points. Parts are numbered from 1, and a point takes 8 bytes, so a
// part of 24 bytes gives 3 points. The size is clamped at 0 before it becomes a vector length,
// because a negative count would turn into a huge one.
std::vector<TKMapPoint> PartPoints(const TKMO* MO, int32_t Part)
{
    const TKShapeRecord* rec = MO->GetMapData();
    const uint8_t* data = GetShapePartData(rec, Part);
    const int32_t n = int32_t(GetShapePartDataSize(rec, Part) / 8);
    std::vector<TKMapPoint> points(size_t(std::max(n, 0)));
    if (data && n > 0)
        DecodePoints(data, points.data(), n, peAbsolute);
    return points;
}

// Lists the children from index 0, which is the back, to the last index, which is the front.
std::vector<TKCItem*> ChildOrder(const TKC& Folder)
{
    std::vector<TKCItem*> v;
    for (int32_t i = 0; i < Folder.GetCount(); ++i)
        v.push_back(Folder.GetItem(i));
    return v;
}

// Holds one folder, one selection and a count of its change events. Tests add objects through
// Plain and Adjustable, which give them to the folder, and keep bare pointers that stay valid
// until the test or the folder deletes the object.
class SelectionTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        Folder = NewItem<TKMO>(nullptr, 1, "folder");
        Sel = std::make_unique<TMOSelObjContainers>();
        // Every event is counted, and each has to name the selection under test as its sender.
        // Tests that count from a certain point set Changes back to 0 first.
        Sel->SetOnChange([this](TMOSelObjContainers* Sender) {
            EXPECT_EQ(Sender, Sel.get());
            ++Changes;
        });
    }
    void TearDown() override
    {
        // The selection goes first. Deleting a selected object raises a change, so a folder freed
        // earlier would call the handler while the fixture is being taken down.
        Sel.reset();
        Folder.reset();
        MapObjectTest::TearDown();
    }

    // A plain map object in the folder holding Rec (none for an empty Rec).
    TSelPlainMO* Plain(const TBytes& Rec, const std::string& Name = "plain")
    {
        // The counter is raised before use: the folder holds 1, so the first object gets 2.
        auto mo = NewItem<TSelPlainMO>(nullptr, ++Code, Name);
        // Skipping the call leaves an object with no record at all. That is a different case from
        // a record with zero parts, which a writer without any shapes produces;
        // SelectFiresOnlyOnChange tries both.
        if (!Rec.empty()) {
            EXPECT_TRUE(mo->SetMapData(Rec.size(), Rec.data()));
        }
        return Adopt(std::move(mo));
    }
    TSelAdjustableMO* Adjustable(uint8_t Kind, const std::vector<TKMapPoint>& Points,
                                 const std::string& Name = "adjustable")
    {
        auto mo = NewItem<TSelAdjustableMO>(nullptr, ++Code, Name);
        // The kind is set before the points, because it decides what a point does: a line grows by
        // it, while a text moves its anchor there.
        mo->SetMOType(Kind, false, 400);
        for (const TKMapPoint& p : Points)
            mo->AddPoint(p, false);
        return Adopt(std::move(mo));
    }
    template <class T> T* Adopt(std::unique_ptr<T> MO)
    {
        T* p = MO.get();
        // Ownership passes to the folder here, and -1 appends, so children stand in the order they
        // were made. Tests rely on this when they fetch objects with GetItem(0) and GetItem(1).
        Folder->InsertChild(MO.release(), -1, true);
        return p;
    }
    void ExpectTotals(int32_t Texts, int32_t Icons, int32_t Lines)
    {
        EXPECT_EQ(Sel->TextCount(), Texts);
        EXPECT_EQ(Sel->IconPointCount(), Icons);
        EXPECT_EQ(Sel->LinePartCount(), Lines);
        // The total is the sum of the three groups, so a part that belongs to none of them, such
        // as an ellipse, is left out of it.
        EXPECT_EQ(Sel->PartCount(), Texts + Icons + Lines);
    }
    // (object index, part index) of every call of a walk.
    std::vector<std::pair<int32_t, int32_t>> Visits(TMOSelPartFilter Filter, bool OncePerObject)
    {
        std::vector<std::pair<int32_t, int32_t>> v;
        // The operation is just a tag here, since the worker ignores it. The first flag is false,
        // so no update brackets are opened on the objects; the second passes on whether a walk
        // stops at the first matching part of each object.
        Sel->ApplyOperation(
            Filter, seoName,
            [&](TKMO* Object, int32_t, TMOSelPartWalk& W, TMOSelEditOp) {
                // Object indexes count from 0 and part indexes from 1. The walk's header pointer
                // must be the one found by looking the part up in the walk's record, otherwise a
                // worker would edit the wrong part.
                EXPECT_EQ(Object, Sel->GetContainer(W.ObjectIndex)->GetMapObject());
                EXPECT_EQ(W.Part, ShapePartHeader(W.Record, W.PartIndex));
                v.emplace_back(W.ObjectIndex, W.PartIndex);
            },
            false, OncePerObject);
        return v;
    }

    // Logs outlive the objects they watch, which the folder frees at the end.
    TNotifyLog Log1, Log2;
    std::unique_ptr<TKMO> Folder;
    std::unique_ptr<TMOSelObjContainers> Sel;
    int Changes = 0;
    int32_t Code = 1;
};

// One object of every part group: an icon point, a label, a stretched text, a polygon, a
// polyline, points, and parts no filter selects (an ellipse, a named line).
TBytes MixedRecord()
{
    // Parts are numbered in writing order: 1 Hut with icon 3, 2 Bay, 3 Lake, 4 polygon, 5 ellipse,
    // 6 polyline, 7 named line, 8 points. This gives 2 texts, 1 icon point and 3 line parts, while
    // parts 5 and 7 count nowhere. Other tests use these numbers, so a part added in the middle
    // shifts their expectations.
    return TShapeRecordWriter()
        .Text({10, 10}, "Hut", 0, 0, 3)
        .Text({20, 20}, "Bay")
        .StretchedText({50, 60, 90, 40}, "Lake")
        .Line(1, Square)
        .Ellipse({0, 10, 10, 0})
        .Line(2, Corner)
        .NamedLine(20, "SH1", Corner)
        .Line(3, Corner)
        .Bytes();
}

} // namespace

// The parent named here is what inexact class queries climb: a TSelAdjustableMO answers to
// TKAdjustableMO and, through it, to TKMO.
KC_DEFINE_ITEM_CLASS(TSelPlainMO, TKMO, {});
KC_DEFINE_ITEM_CLASS(TSelAdjustableMO, TKAdjustableMO, {});

// Whether a text part is an icon point hangs on the low 16 bits of its attribute. Attribute 3
// makes one. 0x10000 leaves 0 in those bits and FFFF is set apart, so both of these stay texts.
TEST_F(SelectionTest, PartsAreCountedByGroup)
{
    struct Case {
        const char* Name;
        TBytes Rec;
        int32_t Texts, Icons, Lines;
    } cases[] = {
        {"mixed", MixedRecord(), 2, 1, 3},
        {"icon attribute FFFF is a text",
         TShapeRecordWriter().Text({1, 1}, "a", 0, 0, 0xFFFF).Bytes(), 1, 0, 0},
        {"only the 16-bit attribute counts",
         TShapeRecordWriter().Text({1, 1}, "a", 0, 0, 0x10000).Bytes(), 1, 0, 0},
        {"no selectable part", TShapeRecordWriter().Ellipse({0, 10, 10, 0}).Bytes(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TSelPlainMO* mo = Plain(c.Rec);
        // The container is built directly on the object, without a selection, so the counts
        // checked here are those it takes when it is made.
        TMOSelObjContainer container(mo);
        EXPECT_EQ(container.GetMapObject(), mo);
        EXPECT_EQ(container.Texts, c.Texts);
        EXPECT_EQ(container.IconPoints, c.Icons);
        EXPECT_EQ(container.LineParts, c.Lines);
        EXPECT_EQ(container.Parts(), c.Texts + c.Icons + c.Lines);
    }
}

TEST_F(SelectionTest, TotalsFollowSelectDeselectAndClear)
{
    TSelPlainMO* mixed = Plain(MixedRecord());
    TSelPlainMO* line = Plain(TShapeRecordWriter().Line(2, Corner).Bytes());
    Sel->Select(mixed, false);
    Sel->Select(line, true);
    // The mixed object brings 2, 1 and 3 parts and the line one more line part, which makes 2, 1
    // and 4. Removing the mixed object must subtract exactly its own share and leave 0, 0 and 1.
    ExpectTotals(2, 1, 4);
    // Each filter counts its own group, and spfAll their sum, 2 + 1 + 4 = 7. A filter value that
    // stands for no group counts 0 instead of falling back to all parts.
    for (auto [filter, steps] : {std::pair{spfAll, 7},
                                 {spfTexts, 2},
                                 {spfIconPoints, 1},
                                 {spfLineParts, 4},
                                 {TMOSelPartFilter(4), 0}})
        EXPECT_EQ(Sel->CountParts(filter), steps) << int(filter);

    Sel->Deselect(mixed);
    ExpectTotals(0, 0, 1);
    EXPECT_EQ(Sel->GetCount(), 1);
    Sel->Clear();
    ExpectTotals(0, 0, 0);
    EXPECT_EQ(Sel->GetCount(), 0);
    EXPECT_EQ(Changes, 3); // two selections and the deselection; Clear is silent
}

// The steps build on one another: each starts from the selection the step before it left, so their
// order is part of the test. Selecting the same object again without Add still raises an event,
// while adding it a second time does not. An object with parts is taken even if none of them is
// selectable, but one without a record or without parts is not.
TEST_F(SelectionTest, SelectFiresOnlyOnChange)
{
    TSelPlainMO* a = Plain(TShapeRecordWriter().Line(2, Corner).Bytes());
    TSelPlainMO* b = Plain(TShapeRecordWriter().Line(1, Square).Bytes());
    TSelPlainMO* noRecord = Plain({});
    TSelPlainMO* noParts = Plain(TShapeRecordWriter().Bytes());
    TSelPlainMO* onlyEllipse = Plain(TShapeRecordWriter().Ellipse({0, 10, 10, 0}).Bytes());
    // An item of the general container class, which the list form of Select has to skip.
    auto container = NewItem<TKC>(nullptr, 99, "not a map object");

    struct Step {
        const char* Name;
        std::function<void()> Run;
        int Events;
        std::vector<TKMO*> Selected;
    } steps[] = {
        {"no record", [&] { Sel->Select(noRecord, true); }, 0, {}},
        {"zero parts", [&] { Sel->Select(noParts, true); }, 0, {}},
        {"not a map object", [&] { Sel->Select(TKCItemList{container.get()}, true); }, 0, {}},
        {"first", [&] { Sel->Select(a, false); }, 1, {a}},
        {"again with Add", [&] { Sel->Select(a, true); }, 0, {a}},
        {"again alone", [&] { Sel->Select(a, false); }, 1, {a}},
        {"only unselectable parts", [&] { Sel->Select(onlyEllipse, true); }, 1, {a, onlyEllipse}},
        {"a list replaces, skipping others",
         [&] {
             // The list holds a null and b twice. The null is dropped and b keeps its first place,
             // giving b, a, with a single event for the whole list.
             Sel->Select(TKCItemList{b, nullptr, a, b}, false);
         },
         1,
         {b, a}},
        {"deselect one not selected", [&] { Sel->Deselect(noRecord); }, 0, {b, a}},
        {"deselect", [&] { Sel->Deselect(b); }, 1, {a}},
        {"nil without Add empties", [&] { Sel->Select(nullptr, false); }, 1, {}},
        {"nil on an empty selection", [&] { Sel->Select(nullptr, false); }, 0, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        // Reset for each step, so that Events is the number raised by this step alone.
        Changes = 0;
        s.Run();
        EXPECT_EQ(Changes, s.Events);
        TKCItemList objects;
        Sel->GetObjects(&objects);
        EXPECT_EQ(objects, TKCItemList(s.Selected.begin(), s.Selected.end()));
    }
    // A null list is accepted; the step passes when the call returns.
    Sel->GetObjects(nullptr);
}

TEST_F(SelectionTest, ClassQueriesAndLookups)
{
    TSelPlainMO* plain = Plain(TShapeRecordWriter().Line(2, Corner).Bytes());
    TSelAdjustableMO* adj = Adjustable(skPolyline, Corner);
    Sel->Select(TKCItemList{plain, adj}, false);

    // The flag asks for the exact class. Both objects derive from TKMO, so the inexact count is 2,
    // but neither is a TKMO itself, so the exact count is 0.
    EXPECT_EQ(Sel->CountOfClass(&TKMO::ClassInfo, false), 2);
    EXPECT_EQ(Sel->CountOfClass(&TKMO::ClassInfo, true), 0);
    EXPECT_EQ(Sel->CountOfClass(&TKAdjustableMO::ClassInfo, false), 1);
    EXPECT_EQ(Sel->CountOfClass(&TSelAdjustableMO::ClassInfo, true), 1);
    EXPECT_EQ(Sel->FirstOfClass(&TKMO::ClassInfo, false), plain);
    EXPECT_EQ(Sel->FirstOfClass(&TKAdjustableMO::ClassInfo, false), adj);
    // The one candidate is of a derived class, so an exact search finds nothing and answers null.
    EXPECT_EQ(Sel->FirstOfClass(&TKAdjustableMO::ClassInfo, true), nullptr);
    EXPECT_EQ(Sel->FindContainer(adj), Sel->GetContainer(1));
    EXPECT_EQ(Sel->FindContainer(Folder.get()), nullptr);
    // With two objects selected the valid indexes are 0 and 1. An index past either end answers
    // null, so callers can probe without checking the count first.
    EXPECT_EQ(Sel->GetContainer(2), nullptr);
    EXPECT_EQ(Sel->GetContainer(-1), nullptr);
}

TEST_F(SelectionTest, DestroyedObjectLeavesWithOneChange)
{
    TSelPlainMO* a = Plain(TShapeRecordWriter().Line(2, Corner).Bytes());
    TSelPlainMO* b = Plain(MixedRecord());
    Sel->Select(TKCItemList{a, b}, false);
    Changes = 0;
    // The selection learns of the deletion by watching the object. It drops the container, takes
    // its parts out of the totals and raises one change.
    delete b;
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Sel->GetCount(), 1);
    EXPECT_EQ(Sel->GetContainer(0)->GetMapObject(), a);
    ExpectTotals(0, 0, 1);
    // A walk over what is left must not meet the freed object: a alone remains, with index 0 and
    // part 1.
    EXPECT_EQ(Visits(spfAll, false), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));

    // A deselected object is no longer watched.
    Sel->Deselect(a);
    Changes = 0;
    delete a;
    EXPECT_EQ(Changes, 0);
}

TEST_F(SelectionTest, WalksVisitTheGroupOfTheirFilter)
{
    Plain(MixedRecord());
    Plain(TShapeRecordWriter().Line(2, Corner).Text({5, 5}, "Peak", 0, 0, 7).Bytes());
    Sel->Select(Folder->GetItem(0), false);
    Sel->Select(Folder->GetItem(1), true);
    using V = std::vector<std::pair<int32_t, int32_t>>;
    // Expected visits go object by object in selection order, and by rising part number within an
    // object. Parts 5 and 7 of the mixed object are passed over even by spfAll. With Once set, an
    // object is visited at its first part that fits the filter, which for icon points is part 2 of
    // the second object.
    struct Case {
        TMOSelPartFilter Filter;
        bool Once;
        V Expected;
    } cases[] = {
        {spfAll, false, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 6}, {0, 8}, {1, 1}, {1, 2}}},
        // Labels of icon points are not texts: the text steps reach the stretched text.
        {spfTexts, false, {{0, 2}, {0, 3}}},
        {spfIconPoints, false, {{0, 1}, {1, 2}}},
        {spfLineParts, false, {{0, 4}, {0, 6}, {0, 8}, {1, 1}}},
        {TMOSelPartFilter(9), false, {}},
        {spfAll, true, {{0, 1}, {1, 1}}},
        {spfIconPoints, true, {{0, 1}, {1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "filter " << int(c.Filter) << " once " << c.Once);
        EXPECT_EQ(Visits(c.Filter, c.Once), c.Expected);
    }

    TKMapRect r;
    Sel->GetBounds(spfTexts, r);
    // The union of Bay's anchor (20, 20) and Lake's box {50, 60, 90, 40}: left 20, top 60, right
    // 90, bottom 20. Hut at (10, 10) is an icon point and must not widen it.
    EXPECT_EQ(r, (TKMapRect{20, 60, 90, 20}));
    Sel->GetBounds(TMOSelPartFilter(9), r);
    // When no part fits, the rectangle is overwritten with the empty one, so the bounds of the
    // call before do not linger.
    EXPECT_EQ(r, EmptyMapRect);
}

// The step number counts parts, not calls of the worker. The first object holds steps 1 and 2 and
// the second step 3, so a walk that calls once per object reports 1 and 3.
TEST_F(SelectionTest, WalkStepsAreStepsOverParts)
{
    Plain(TShapeRecordWriter().Line(2, Corner).Line(1, Square).Bytes());
    Plain(TShapeRecordWriter().Line(2, Corner).Bytes());
    Sel->Select(TKCItemList{Folder->GetItem(0), Folder->GetItem(1)}, false);
    std::vector<int32_t> steps;
    Sel->ApplyOperation(
        spfAll, seoName,
        [&](TKMO*, int32_t Step, TMOSelPartWalk&, TMOSelEditOp) { steps.push_back(Step); }, false,
        true);
    EXPECT_EQ(steps, (std::vector<int32_t>{1, 3}));
    Sel->ApplyOperation(spfAll, seoName, TMOSelWorker(), true, false); // no worker: nothing
    // The call asked for update brackets but had no worker; the count of 0 shows that no bracket
    // stays open.
    EXPECT_EQ(static_cast<TKMO*>(Folder->GetItem(0))->GetUpdateCount(), 0);
}

// Brackets hold an object's notifications back while the worker runs. If an exception left one
// open, the object would stay silent from then on, so they have to close on that path too and
// deliver what was held.
TEST_F(SelectionTest, BracketsCloseWhenAWorkerRaises)
{
    TSelPlainMO* a = Plain(TShapeRecordWriter().Line(2, Corner).Bytes());
    TSelPlainMO* b = Plain(TShapeRecordWriter().Line(2, Corner).Bytes());
    Sel->Select(TKCItemList{a, b}, false);
    TNotifyLog& log = Log1;
    log.Watch(a);
    int calls = 0;
    auto raising = [&](TKMO* Object, int32_t Step, TMOSelPartWalk&, TMOSelEditOp) {
        ++calls;
        EXPECT_EQ(Object->GetUpdateCount(), 1);
        Object->Notify(Object, cfGraphics);
        EXPECT_TRUE(log.Flags.empty()); // held until the brackets close
        if (Step == 1)
            throw std::runtime_error("accessor failed");
    };
    EXPECT_THROW(Sel->ApplyOperation(spfAll, seoName, raising, true, false), std::runtime_error);
    // The exception ends the walk at step 1, so b is never worked on, yet its update count has to
    // be 0 as well.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(a->GetUpdateCount(), 0);
    EXPECT_EQ(b->GetUpdateCount(), 0);
    // The notification sent inside the bracket arrives once, after the closing, although the
    // operation failed.
    EXPECT_EQ(log.Flags, std::vector<int32_t>{cfGraphics});
}

// Closing a bracket sends notifications, and an observer may react by deleting another object of
// the same walk. The closing loop must then pass over the freed object and still reach those
// behind it.
TEST_F(SelectionTest, AnObjectFreedWhileTheBracketsCloseIsLeftAlone)
{
    TSelPlainMO* a = Plain(TShapeRecordWriter().Line(2, Corner).Bytes());
    TSelPlainMO* b = Plain(TShapeRecordWriter().Line(2, Corner).Bytes());
    TSelPlainMO* c = Plain(TShapeRecordWriter().Line(2, Corner).Bytes());
    Sel->Select(TKCItemList{a, b, c}, false);
    // An observer of a frees b when a's change arrives.
    struct TFreer {
        TKMO* Victim;
        void OnNotify(TKObservedItem*, TKObservedItem*, int32_t)
        {
            delete Victim;
            // Cleared so that a further notification deletes a null pointer, which does nothing,
            // instead of b a second time.
            Victim = nullptr;
        }
    } freer{b};
    TKObserverManager::Instance()->RegisterObserver(
        &freer, a, TKObserverCallback(&freer, &TFreer::OnNotify), cfMapObjectChanged, true);
    // a's notification arrives as its bracket closes and frees b. The selection shrinks to 2,
    // while c, which stands behind b, must still have its bracket closed and carry the new width.
    EXPECT_TRUE(Sel->SetLineWidth(9));
    EXPECT_EQ(freer.Victim, nullptr);
    EXPECT_EQ(Sel->GetCount(), 2);
    EXPECT_EQ(c->GetUpdateCount(), 0);
    EXPECT_EQ(c->GetLineWidth(), 9);
}

// Every change entry on a plain polyline and an adjustable polyline, both selected, each
// among siblings in one folder.
TEST_F(SelectionTest, EditOperations)
{
    // One row per edit. Run calls it on the selection, Answer is what it returns, and Changes is
    // the selection's own count, which goes by parts. A null Check suits the rows in which nothing
    // may change.
    struct Case {
        const char* Name;
        std::function<bool(TMOSelObjContainers&)> Run;
        bool Answer;
        int32_t Changes;
        // Notifications each object receives after the walk.
        int PlainNotes, AdjNotes;
        std::function<void(TSelPlainMO*, TSelAdjustableMO*, TKC&)> Check;
    };
    // About a thousand units from the plain line at the origin, so an edit with a limited reach
    // near one object cannot touch the other.
    const TKMapPoint A1{1000, 1000}, A2{1100, 1000};
    const Case cases[] = {
        {"name", [](auto& s) { return s.SetName("Track"); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) {
             EXPECT_EQ(p->GetName(), "Track");
             EXPECT_EQ(a->GetName(), "Track");
         }},
        {"show", [](auto& s) { return s.SetShow(false); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) { EXPECT_FALSE(p->GetShow() || a->GetShow()); }},
        {"show unchanged", [](auto& s) { return s.SetShow(true); }, false, 0, 0, 0, nullptr},
        {"start show scale", [](auto& s) { return s.SetShowScale(0.25); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) { EXPECT_EQ(a->GetStartShowScale(), 0.25); }},
        {"part kind", [](auto& s) { return s.SetPartKind(skPolygon); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) {
             // The new kind is read back from the record itself, so a change of the object's
             // properties alone would not pass.
             EXPECT_EQ(ShapePartKindWord(ShapePartHeader(p->GetMapData(), 1)), skPolygon);
             EXPECT_EQ(a->GetMOType(), skPolygon);
             EXPECT_EQ(GetShapePartKind(a->GetMapData(), 1), skPolygon);
         }},
        {"part kind other than a line", [](auto& s) { return s.SetPartKind(skEllipse); }, true, 1,
         0, 1,
         [](auto* p, auto* a, auto&) {
             // The plain object refuses a kind that is no line and sends nothing. The one change
             // and the one notification come from the adjustable object, which accepts it.
             EXPECT_EQ(GetShapePartKind(p->GetMapData(), 1), skPolyline);
         }},
        {"line style", [](auto& s) { return s.SetLineStyle(2); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) { EXPECT_EQ(p->GetLineStyle(), 2); }},
        {"line width", [](auto& s) { return s.SetLineWidth(7); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) { EXPECT_EQ(a->GetLineWidth(), 7); }},
        {"line width unchanged", [](auto& s) { return s.SetLineWidth(1); }, false, 0, 0, 0,
         nullptr},
        {"line colour", [](auto& s) { return s.SetLineColor(clRed); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) { EXPECT_EQ(p->GetLineColor(), clRed); }},
        {"fill colour", [](auto& s) { return s.SetFillColor(clBlue); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) { EXPECT_EQ(a->GetFillColor(), clBlue); }},
        // Fill and style change together, yet each object hears of it once.
        {"fill style", [](auto& s) { return s.SetFillStyle(bsCross); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) {
             // Choosing a visible style also switches the fill on; bsClear in the next row
             // switches it off again.
             EXPECT_TRUE(p->GetFill());
             EXPECT_EQ(p->GetFillStyle(), bsCross);
         }},
        {"fill style clear", [](auto& s) { return s.SetFillStyle(bsClear); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) {
             EXPECT_FALSE(a->GetFill());
             EXPECT_EQ(a->GetFillStyle(), bsClear);
         }},
        {"text colour", [](auto& s) { return s.SetTextColor(clNavy); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) { EXPECT_EQ(p->GetTextColor(), clNavy); }},
        {"icon on no icon point", [](auto& s) { return s.SetIcon(4); }, false, 0, 0, 0, nullptr},
        {"text font", [](auto& s) { return s.SetTextFont("Courier"); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) { EXPECT_EQ(a->GetTextFont(), "Courier"); }},
        {"add vertex",
         [](auto& s) {
             return s.AddPoint({200, 0});
         },
         true, 2, 1, 1,
         [=](auto* p, auto* a, auto&) {
             EXPECT_EQ(PartPoints(p, 1),
                       (std::vector<TKMapPoint>{{0, 0}, {100, 0}, {100, 100}, {200, 0}}));
             EXPECT_EQ(PartPoints(a, 1), (std::vector<TKMapPoint>{A1, A2, {200, 0}}));
             EXPECT_EQ(p->Edits, std::vector<int32_t>{0});
             EXPECT_EQ(a->Edits, std::vector<int32_t>{0});
             // The stored bounds have to follow the points: the vertex at x 200 moves the right
             // edge from 100 to 200.
             EXPECT_EQ(GetShapePartBounds(p->GetMapData(), 1), (TKMapRect{0, 100, 200, 0}));
         }},
        {"insert vertex",
         [](auto& s) {
             return s.InsertPoint({50, 5});
         },
         true, 2, 1, 1,
         [=](auto* p, auto* a, auto&) {
             // (50, 5) lies 5 units from the first segment and 50 from the second, so it goes
             // between the first two points and not at the end as with AddPoint.
             EXPECT_EQ(PartPoints(p, 1),
                       (std::vector<TKMapPoint>{{0, 0}, {50, 5}, {100, 0}, {100, 100}}));
             EXPECT_EQ(PartPoints(a, 1).size(), 3u);
             EXPECT_EQ(p->Edits, std::vector<int32_t>{1});
         }},
        // Nothing of the adjustable line lies within 10 map units: only the plain one changes.
        {"delete vertex",
         [](auto& s) {
             return s.DeletePoint({103, 4});
         },
         true, 1, 1, 0,
         [=](auto* p, auto* a, auto&) {
             // (103, 4) is 5 units from the corner (100, 0), as 3 and 4 are the sides of a right
             // triangle with hypotenuse 5, so that vertex goes. The next row tries (120, 0), which
             // is 20 units away and beyond the reach of 10.
             EXPECT_EQ(PartPoints(p, 1), (std::vector<TKMapPoint>{{0, 0}, {100, 100}}));
             EXPECT_EQ(PartPoints(a, 1), (std::vector<TKMapPoint>{A1, A2}));
             EXPECT_EQ(p->Edits, std::vector<int32_t>{2});
             EXPECT_TRUE(a->Edits.empty());
         }},
        {"delete vertex out of reach",
         [](auto& s) {
             return s.DeletePoint({120, 0});
         },
         false, 0, 0, 0, nullptr},
        {"move", [](auto& s) { return s.MoveBy(10, -5); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) {
             // The bounds {0, 100, 100, 0} shift by 10 to the right and 5 down, which gives {10,
             // 95, 110, -5}.
             EXPECT_EQ(GetShapeRecordBounds(p->GetMapData()), (TKMapRect{10, 95, 110, -5}));
             EXPECT_EQ(GetShapePartBounds(a->GetMapData(), 1), (TKMapRect{1010, 995, 1110, 995}));
             EXPECT_EQ(p->Edits, std::vector<int32_t>{4});
         }},
        // Each part turns about the centre of its own bounds.
        {"rotate", [](auto& s) { return s.Rotate(90); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) {
             // The turn is counter-clockwise with y pointing up. About the centre (50, 50), the
             // point (0, 0) has the offset (-50, -50), which becomes (50, -50), so it lands on
             // (100, 0). The adjustable line turns about its own centre (1050, 1000).
             EXPECT_EQ(PartPoints(p, 1), (std::vector<TKMapPoint>{{100, 0}, {100, 100}, {0, 100}}));
             EXPECT_EQ(PartPoints(a, 1), (std::vector<TKMapPoint>{{1050, 950}, {1050, 1050}}));
         }},
        {"scale x only", [](auto& s) { return s.Scale(2, 1); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto&) {
             // Scaling keeps the centre in place: a width of 100 about x 50 becomes 200, from -50
             // to 150, and the y range stays as it was.
             EXPECT_EQ(GetShapePartBounds(p->GetMapData(), 1), (TKMapRect{-50, 100, 150, 0}));
             EXPECT_EQ(GetShapePartBounds(a->GetMapData(), 1), (TKMapRect{950, 1000, 1150, 1000}));
         }},
        {"bring to front", [](auto& s) { return s.BringToFront(); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto& t) {
             const auto order = ChildOrder(t);
             // The folder starts as first, p, a, last. Moving p and then a to the end gives first,
             // last, p, a, so the selected objects keep their order among themselves.
             EXPECT_EQ(order[2], p);
             EXPECT_EQ(order[3], a);
         }},
        {"send to back", [](auto& s) { return s.SendToBack(); }, true, 2, 1, 1,
         [](auto* p, auto* a, auto& t) {
             const auto order = ChildOrder(t);
             // Each object moves to index 0 in turn, p first and a after it, so a ends up below p
             // and their order is reversed.
             EXPECT_EQ(order[0], a);
             EXPECT_EQ(order[1], p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Emptied before the old objects are deleted, so that the selection is no longer watching
        // them as they go. Clear itself raises no event.
        Sel->Clear();
        // Deleting a child takes it out of the folder, so the count falls and index 0 is the next
        // one each time.
        while (Folder->GetCount() > 0)
            delete Folder->GetItem(0);
        Plain(TShapeRecordWriter().Line(1, Square).Bytes(), "first");
        TSelPlainMO* p = Plain(TShapeRecordWriter().Line(2, Corner).Bytes());
        TSelAdjustableMO* a = Adjustable(skPolyline, {A1, A2});
        Plain(TShapeRecordWriter().Line(1, Square).Bytes(), "last");
        Sel->Select(TKCItemList{p, a}, false);
        TNotifyLog& plainLog = Log1;
        TNotifyLog& adjLog = Log2;
        plainLog.Watch(p);
        adjLog.Watch(a);
        // Both logs are reused from case to case. They are emptied after watching starts and just
        // before the edit, so the sizes below count this edit's notifications alone.
        plainLog.Flags.clear();
        adjLog.Flags.clear();

        EXPECT_EQ(c.Run(*Sel), c.Answer);
        EXPECT_EQ(Sel->ChangeCount(), c.Changes);
        EXPECT_EQ(int(plainLog.Flags.size()), c.PlainNotes);
        EXPECT_EQ(int(adjLog.Flags.size()), c.AdjNotes);
        // Edits may resize a part and shift those behind it, so both records are validated within
        // their capacity after each case, including those that change nothing.
        EXPECT_EQ(ValidateShapeRecord(p->GetMapData(), p->MapDataCapacity()), "");
        EXPECT_EQ(ValidateShapeRecord(a->GetMapData(), a->MapDataCapacity()), "");
        if (c.Check)
            c.Check(p, a, *Folder);
    }
}

TEST_F(SelectionTest, EditsKeepToThePartFilter)
{
    TSelPlainMO* mixed = Plain(MixedRecord());
    Sel->Select(mixed, false);
    Sel->PartFilter = spfLineParts;
    EXPECT_TRUE(Sel->MoveBy(1000, 0));
    EXPECT_EQ(Sel->ChangeCount(), 3);
    EXPECT_EQ(GetShapePartBounds(mixed->GetMapData(), 2), (TKMapRect{20, 20, 20, 20}));
    EXPECT_EQ(GetShapePartBounds(mixed->GetMapData(), 6), (TKMapRect{1000, 100, 1100, 0}));
    EXPECT_EQ(GetShapePartBounds(mixed->GetMapData(), 7), (TKMapRect{0, 100, 100, 0}));

    // A line-only selection under the text filter: nothing is visited, nothing answers.
    TSelPlainMO* line = Plain(TShapeRecordWriter().Line(2, Corner).Bytes());
    Sel->Select(line, false);
    Sel->PartFilter = spfTexts;
    EXPECT_FALSE(Sel->SetName("x"));
    EXPECT_FALSE(Sel->MoveBy(1, 1));
    EXPECT_FALSE(Sel->BringToFront());
    // The gathering calls take their filter as an argument and do not read PartFilter. With no
    // text part in the selection they find no values and answer 0.
    uint8_t first = 0;
    TColor colour = 0;
    EXPECT_EQ(Sel->GetLineStyles(spfTexts, first), 0);
    EXPECT_EQ(Sel->GetLineColors(spfTexts, colour), 0);
    EXPECT_EQ(Sel->GetPartKinds(spfTexts, first), 0);
    EXPECT_EQ(line->GetName(), "plain");
}

TEST_F(SelectionTest, TextsOfPlainAndAdjustableObjects)
{
    TSelPlainMO* plain = Plain(TShapeRecordWriter()
                                   .Text({10, 10}, "Hut")
                                   .StretchedText({50, 60, 90, 40}, "Lake")
                                   .Line(2, Corner)
                                   .Bytes());
    // Stands for an adjustable object that holds a text, next to a track that holds none; SetText
    // has to treat the two differently.
    TSelAdjustableMO* label = Adjustable(skTextPoint, {{5, 5}}, "Old");
    label->SetText("Old");
    TSelAdjustableMO* track = Adjustable(skPolyline, Corner, "Track");
    Sel->Select(TKCItemList{plain, label, track}, false);
    TNotifyLog& plainLog = Log1;
    plainLog.Watch(plain);

    // Every text part of the plain object takes the text; only the adjustable one counts.
    const std::string text = "Mount Taranaki summit";
    // The flag asks for the name to be set along with the text, which is why the label's name is
    // checked below.
    EXPECT_TRUE(Sel->SetText(text, true));
    EXPECT_EQ(Sel->ChangeCount(), 1);
    EXPECT_EQ(GetShapePartText(plain->GetMapData(), 1), text);
    EXPECT_EQ(GetShapePartText(plain->GetMapData(), 2), text);
    // The new text has 21 characters in place of 3 and 4, so the line behind the two texts is
    // shifted within the record. Its points must still decode to the same corner.
    EXPECT_EQ(PartPoints(plain, 3), Corner);
    EXPECT_EQ(ValidateShapeRecord(plain->GetMapData(), plain->MapDataCapacity()), "");
    // Two parts were rewritten, yet the object sends one notification. The flags are masked before
    // the comparison because more bits may be set beside cfMapObjectChanged.
    ASSERT_EQ(plainLog.Flags.size(), 1u);
    EXPECT_EQ(plainLog.Flags[0] & cfMapObjectChanged, cfMapObjectChanged);
    EXPECT_EQ(label->GetText(), text);
    EXPECT_EQ(label->GetName(), text);
    // A line holds no text: it keeps its name.
    EXPECT_EQ(track->GetName(), "Track");

    // The same text again: the adjustable object is equal, so nothing counts.
    EXPECT_FALSE(Sel->SetText(text, false));
    // Shorter: the later parts move back.
    Sel->PartFilter = spfTexts;
    // The answer is not checked here; what matters is that shrinking 21 characters to 3 keeps the
    // record valid and the line behind the texts intact.
    Sel->SetText("Hut", false);
    EXPECT_EQ(GetShapePartText(plain->GetMapData(), 2), "Hut");
    EXPECT_EQ(PartPoints(plain, 3), Corner);
    EXPECT_EQ(ValidateShapeRecord(plain->GetMapData(), plain->MapDataCapacity()), "");
}

// An edit can move a part from one group to another. The selection keeps totals, so it has to
// count again after such an edit, or walks and counts would go by the old groups.
TEST_F(SelectionTest, GroupChangesAreCountedAgain)
{
    // An icon taken away makes the icon point a text.
    TSelPlainMO* icons = Plain(
        TShapeRecordWriter().Text({1, 1}, "Hut", 0, 0, 3).Text({2, 2}, "Bay", 0, 0, 5).Bytes());
    Sel->Select(icons, false);
    ExpectTotals(0, 2, 0);
    EXPECT_TRUE(Sel->SetIcon(0));
    EXPECT_EQ(Sel->ChangeCount(), 2);
    EXPECT_EQ(ShapePartFullAttribute(ShapePartHeader(icons->GetMapData(), 2)), 0);
    ExpectTotals(2, 0, 0);
    // The text filter now reaches both parts, which it would have skipped while they were icon
    // points.
    EXPECT_EQ(Visits(spfTexts, false), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 2}}));
    EXPECT_FALSE(Sel->SetIcon(0));

    // A line retyped to a text point joins the texts.
    TSelAdjustableMO* line = Adjustable(skPolyline, Corner);
    Sel->Select(line, false);
    ExpectTotals(0, 0, 1);
    EXPECT_TRUE(Sel->SetPartKind(skTextPoint));
    ExpectTotals(1, 0, 0);
}

// Gathering walks the parts a filter selects and returns how many different values it met, with
// the first of them in the out parameter. The line parts and the text of a, b and c are set up so
// that the groups give different answers.
TEST_F(SelectionTest, GatheringCountsDistinctValues)
{
    TSelPlainMO* a = Plain(TShapeRecordWriter().Line(2, Corner).Line(1, Square).Bytes());
    TSelPlainMO* b = Plain(TShapeRecordWriter().Text({1, 1}, "Hut").Line(2, Corner).Bytes());
    TSelPlainMO* c = Plain(TShapeRecordWriter().Line(3, Corner).Bytes());
    a->SetLineColor(clRed);
    b->SetLineColor(clRed);
    c->SetLineColor(clBlue);
    b->SetLineStyle(2);
    c->SetLineWidth(4);
    b->SetFill(true);
    b->SetFillStyle(bsCross);
    c->SetFill(true);
    c->SetFillStyle(bsSolid);
    a->SetFillColor(clLime);
    Sel->Select(TKCItemList{a, b, c}, false);

    struct Case {
        const char* Name;
        // The wrappers widen the uint8_t or TColor result to uint32_t, so that one table can hold
        // both sorts.
        std::function<int32_t(uint32_t&)> Run;
        int32_t Count;
        uint32_t First;
    } cases[] = {
        {"part kinds, every part",
         [&](uint32_t& f) {
             uint8_t v = 0;
             const int32_t n = Sel->GetPartKinds(spfAll, v);
             f = v;
             return n;
         },
         4, skPolyline},
        {"part kinds of lines",
         [&](uint32_t& f) {
             uint8_t v = 0;
             const int32_t n = Sel->GetPartKinds(spfLineParts, v);
             f = v;
             return n;
         },
         3, skPolyline},
        {"line styles",
         [&](uint32_t& f) {
             // Starts at 9, so the expected first style 0 shows that the call wrote it. Objects a
             // and c have style 0 and b has 2, which makes two values.
             uint8_t v = 9;
             const int32_t n = Sel->GetLineStyles(spfAll, v);
             f = v;
             return n;
         },
         2, 0},
        {"line widths",
         [&](uint32_t& f) {
             uint8_t v = 0;
             const int32_t n = Sel->GetLineWidths(spfAll, v);
             f = v;
             return n;
         },
         2, 1},
        {"line colours",
         [&](uint32_t& f) {
             TColor v = 0;
             const int32_t n = Sel->GetLineColors(spfAll, v);
             f = v;
             return n;
         },
         2, clRed},
        // No fill counts as clear.
        {"fill styles",
         [&](uint32_t& f) {
             uint8_t v = 0;
             const int32_t n = Sel->GetFillStyles(spfAll, v);
             f = v;
             return n;
         },
         3, bsClear},
        {"fill colours",
         [&](uint32_t& f) {
             // Only a is given a fill colour; b and c share the one they started with, so there
             // are two values and a's comes first.
             TColor v = 0;
             const int32_t n = Sel->GetFillColors(spfAll, v);
             f = v;
             return n;
         },
         2, clLime},
        {"texts only",
         [&](uint32_t& f) {
             // Of the three objects only b has a text part, so a single colour is met although c's
             // differs.
             TColor v = 0;
             const int32_t n = Sel->GetLineColors(spfTexts, v);
             f = v;
             return n;
         },
         1, clRed},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        // A starting value that no row expects, so an out parameter left unwritten cannot pass as
        // a result.
        uint32_t first = 0xDEAD;
        EXPECT_EQ(k.Run(first), k.Count);
        EXPECT_EQ(first, k.First);
    }
    TColor colour = 0;
    Sel->GetLineColors(spfAll, colour);
    // The list holds the values of the latest gathering in the order they were met. Red occurs in
    // a and in b but is listed once.
    EXPECT_EQ(Sel->ValueList(), (std::vector<int32_t>{int32_t(clRed), int32_t(clBlue)}));
    // Gathering changes nothing and sends nothing.
    EXPECT_EQ(a->GetUpdateCount(), 0);

    // Styles beyond the set count anew at every object.
    a->SetLineStyle(9);
    b->SetLineStyle(9);
    c->SetLineStyle(9);
    uint8_t style = 0;
    EXPECT_EQ(Sel->GetLineStyles(spfAll, style), 3);
    EXPECT_EQ(style, 9);
}

TEST_F(SelectionTest, VertexEditsCountOnlyWhatChanged)
{
    // A text part has no vertices: refused, so neither counted nor announced.
    TSelPlainMO* label = Plain(TShapeRecordWriter().Text({10, 10}, "Hut").Bytes());
    // Nor can an adjustable text point take a vertex in or give one up.
    TSelAdjustableMO* text = Adjustable(skStretchedText, {{10, 10}});
    Sel->Select(TKCItemList{label, text}, false);
    Log1.Watch(label);
    // The label refuses the vertex and the stretched text accepts it, so the answer is true and
    // the count is 1, not 2.
    EXPECT_TRUE(Sel->AddPoint({5, 5})); // the adjustable text moves its anchor
    EXPECT_EQ(Sel->ChangeCount(), 1);
    // The plus sign turns each lambda into a function pointer. Without it the two would have
    // different types, and the loop could not deduce the type of its list.
    for (auto run : {+[](TMOSelObjContainers& s) {
                         return s.InsertPoint({5, 5});
                     },
                     +[](TMOSelObjContainers& s) {
                         return s.DeletePoint({10, 10});
                     }}) {
        // The refusal is not a matter of distance: (10, 10) is the label's own anchor, and the
        // moved anchor at (5, 5) is about 7 units from it, inside the reach of 10.
        EXPECT_FALSE(run(*Sel));
        EXPECT_EQ(Sel->ChangeCount(), 0);
    }
    EXPECT_TRUE(Log1.Flags.empty());
    EXPECT_TRUE(label->Edits.empty());
    // The anchor is still where AddPoint put it, so the refused insertion and deletion left the
    // text alone.
    EXPECT_EQ(ReadTextPointData(GetShapePartData(text->GetMapData(), 1)).Anchor,
              (TKMapPoint{5, 5}));
}
