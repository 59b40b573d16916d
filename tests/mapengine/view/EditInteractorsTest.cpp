/*
 * Tests of the mouse interactors that edit the selected object of a map view, driven by simulated
 * mouse events at pixel positions. Each test installs one interactor in front of a counting one,
 * then presses, moves and releases. It checks two things: what the edit did to the packed shape
 * record, and which events were passed on to the counter. The fixture supplies a selected
 * three-vertex track, and tests that loop over cases either reset the shape or reread it before
 * each case. At the fixture's scale a pixel is 10 map units and y runs upwards, so pixel (300,
 * 100) is map (3000, 2000).
 */
#include "mapengine/view/KMOEditInteractors.h"

#include "mapengine/geometry/KShapeRecord.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/mapengine/MapViewInputFixture.h"

#include <cmath>

namespace {

// Remembers the shape edits it is told of.
class TEditedMO : public TKMO {
    KC_ITEM_CLASS(TEditedMO)
public:
    using TKMO::TKMO;
    void ShapeEdited(TKCItem*, int32_t Kind) override { Edits.push_back(Kind); }
    std::vector<int32_t> Edits;
};

// Counts events by kind. It leaves the bool reference of the event alone, so it claims nothing for
// itself. Seen is indexed directly by the kind, so the array must stay larger than the highest
// kind delivered.
class TPassedOn : public IKCMouseInteractor {
public:
    void MouseEvent(QObject*, TKInteractionKind Kind, TMouseButton, TShiftState, int32_t,
                    int32_t, bool&) override
    {
        ++Seen[Kind];
    }
    int Seen[5] = {};
};

// Reads the vertices of one part straight from the packed record, 8 bytes to a point. A part
// without data gives an empty vector, and the bound i + 8 keeps an incomplete last point from
// being read.
std::vector<TKMapPoint> Vertices(const TKMO* MO, int32_t Part = 1)
{
    const TKShapeRecord* rec = MO->GetMapData();
    const uint8_t* data = GetShapePartData(rec, Part);
    std::vector<TKMapPoint> points;
    for (uint32_t i = 0; data && i + 8 <= GetShapePartDataSize(rec, Part); i += 8)
        points.push_back(LoadPackedPoint(data + i));
    return points;
}

// The track of the fixture, selected: vertices under the pixels (250, 50), (350, 150) and
// (350, 250).
class EditInteractors : public MapViewInput {
protected:
    void SetUp() override
    {
        MapViewInput::SetUp();
        Track = AddObject<TEditedMO>("Edited track", TShapeRecordWriter().Line(
                                                         2, {{2500, 2500}, {3500, 1500}, {3500, 500}}));
        // Removed without being destroyed, so the delete that follows is this code's job; the
        // pointer is then nulled so that nothing in the fixture keeps a dangling one.
        Root->RemoveChild(Line, false); // the edited one takes its place
        delete Line;
        Line = nullptr;
        Selection.SetMapper(Map);
        Selection.Select(Track, false);
        Show();
    }
    void TearDown() override
    {
        // Must come before the base teardown, so that the selection no longer refers to Track
        // while the fixture is being dismantled.
        Selection.Clear();
        MapViewInput::TearDown();
    }
    // Clears the chain first, then adds the tested interactor ahead of Behind. The order matters:
    // Behind counts only what the one before it lets through.
    void Install(std::shared_ptr<IKCMouseInteractor> Interactor)
    {
        Map->Interaction()->Clear();
        Map->Interaction()->AddInteractor(Interactor, -1);
        Map->Interaction()->AddInteractor(Behind, -1);
    }
    // Press and release, and what reached the interactor behind, from the press on.
    void PressHere(int X, int Y, Qt::KeyboardModifiers M = Qt::NoModifier)
    {
        // The pointer is brought to the spot before the counters are reset, so this move is not
        // counted. The reset assigns into the existing object, since the interaction holds a
        // shared pointer to that one and a new object would count nothing.
        Move(Map, X, Y);
        *Behind = TPassedOn();
        Press(Map, X, Y, Qt::LeftButton, M);
    }

    TNotifyLog Log; // outlives the tree it watches
    TMOSelObjContainers Selection;
    TEditedMO* Track = nullptr;
    std::shared_ptr<TPassedOn> Behind = std::make_shared<TPassedOn>();
};

TEST_F(EditInteractors, WithoutASelectionEveryInteractorPassesAllOn)
{
    // Both links are cut: the selection lets go of the map, and the map is left with no selection
    // for the interactors to find.
    Selection.SetMapper(nullptr);
    Map->SetSelection(nullptr);
    const std::vector<TKMapPoint> before = Vertices(Track);
    struct {
        const char* Name;
        std::shared_ptr<IKCMouseInteractor> Interactor;
    } cases[] = {
        {"add point", std::make_shared<TKMOMapAddPoint>()},
        {"move point", std::make_shared<TKMOMapMovePoint>()},
        {"insert point", std::make_shared<TKMOMapInsertPoint>()},
        {"delete point", std::make_shared<TKMOMapDeletePoint>()},
        {"move", std::make_shared<TKMOMapMove>()},
        {"rotate", std::make_shared<TKMOMapRotate>()},
        {"scale", std::make_shared<TKMOSimpleMapScale>()},
        {"drag select", std::make_shared<TKMOMapDragSelect>()},
    };
    for (const auto& c : cases) {
        Install(c.Interactor);
        // Pressed exactly on the second vertex and dragged 50 pixels along both axes, one move per
        // pixel step, a gesture that would edit the track if it were selected.
        PressHere(350, 150);
        MovePixels(Map, 350, 150, 300, 100);
        Release(Map, 300, 100);
        EXPECT_EQ(Behind->Seen[ikMouseDown], 1) << c.Name;
        EXPECT_EQ(Behind->Seen[ikMouseMove], 50) << c.Name;
        EXPECT_EQ(Behind->Seen[ikMouseUp], 1) << c.Name;
        EXPECT_EQ(Vertices(Track), before) << c.Name;
    }
}

TEST_F(EditInteractors, DragSelectTakesNothingEvenWithASelection)
{
    Install(std::make_shared<TKMOMapDragSelect>());
    PressHere(350, 150);
    MovePixels(Map, 350, 150, 340, 150);
    Release(Map, 340, 150);
    // One press, ten moves and one release make 12: all of them passed on.
    EXPECT_EQ(Behind->Seen[ikMouseDown] + Behind->Seen[ikMouseMove] + Behind->Seen[ikMouseUp], 12);
}

TEST_F(EditInteractors, AddPointEveryMinDistanceAndAtTheRelease)
{
    auto add = std::make_shared<TKMOMapAddPoint>();
    Install(add);
    // A vertex is added once the pointer is more than 10 pixels from the last one, and the release
    // adds its own. A drag of 25 gives 11, 22 and then 25 from the release; a drag of 10 never
    // passes the distance, so only the release adds; a plain click adds one at the press.
    struct {
        int Length;             // a straight drag, one move per pixel
        std::vector<int> Added; // pixels from the press of the vertices appended
    } cases[] = {{25, {11, 22, 25}}, {10, {10}}, {0, {0}}};
    for (const auto& c : cases) {
        // Taken anew for each case, because the vertices added by earlier cases stay in the track.
        const std::vector<TKMapPoint> before = Vertices(Track);
        PressHere(50, 280);
        EXPECT_EQ(Behind->Seen[ikMouseDown], 1); // the press is not taken
        MovePixels(Map, 50, 280, 50 + c.Length, 280);
        EXPECT_EQ(Behind->Seen[ikMouseMove], c.Length); // nor are the moves
        Release(Map, 50 + c.Length, 280);
        EXPECT_EQ(Behind->Seen[ikMouseUp], 0);
        std::vector<TKMapPoint> expected = before;
        for (int d : c.Added)
            expected.push_back(MapPointAt(50 + d, 280));
        EXPECT_EQ(Vertices(Track), expected) << c.Length;
        EXPECT_EQ(Track->Edits.back(), 0);
    }
}

TEST_F(EditInteractors, MovePointDragsTheVertexUnderThePointer)
{
    TNotifyLog& log = Log;
    log.Watch(Track);
    Install(std::make_shared<TKMOMapMovePoint>());
    PressHere(351, 151); // a pixel off the second vertex, within the handle size of 2
    EXPECT_EQ(Behind->Seen[ikMouseDown], 0);
    // The vertex follows at each move, not just at the release, and lands on the pointer itself:
    // the one-pixel offset of the press is not kept.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{330, 130}, {300, 100}}) {
        Move(Map, x, y);
        EXPECT_EQ(Vertices(Track)[1], MapPointAt(x, y));
    }
    EXPECT_EQ(GetShapePartBounds(Track->GetMapData(), 1), (TKMapRect{2500, 2500, 3500, 500}));
    EXPECT_FALSE(log.Flags.empty());
    for (int32_t f : log.Flags)
        EXPECT_EQ(f & cfGraphics, cfGraphics);
    // Moves change the shape and notify, but the edit is reported once, at the release.
    EXPECT_TRUE(Track->Edits.empty());
    Release(Map, 300, 100);
    EXPECT_EQ(Track->Edits, std::vector<int32_t>{3});
    EXPECT_EQ(Behind->Seen[ikMouseMove] + Behind->Seen[ikMouseUp], 0);

    // An object that leaves the selection during the drag is left alone.
    PressHere(300, 100);
    // Cleared between press and release, so the drag has lost its object: neither the vertices nor
    // the list of edits may change from here on.
    Selection.Clear();
    const std::vector<TKMapPoint> kept = Vertices(Track);
    Move(Map, 320, 80);
    Release(Map, 320, 80);
    EXPECT_EQ(Vertices(Track), kept);
    EXPECT_EQ(Track->Edits, std::vector<int32_t>{3});
    Selection.Select(Track, false);

    // Three pixels off every vertex: the press goes on to the next interactor.
    const std::vector<TKMapPoint> before = Vertices(Track);
    // The first vertex is at pixel (250, 50), so this is just beyond the handle size of 2.
    PressHere(253, 50);
    EXPECT_EQ(Behind->Seen[ikMouseDown], 1);
    Move(Map, 200, 60);
    Release(Map, 200, 60);
    EXPECT_EQ(Behind->Seen[ikMouseUp], 1);
    EXPECT_EQ(Vertices(Track), before);
}

TEST_F(EditInteractors, InsertAndDeletePoints)
{
    std::vector<std::pair<TKMO*, TKMapPoint>> ctrlClicks;
    // Returns nothing and only records, so the case can check both the object and the point handed
    // over, which is the pointer's map position (3510, 1490) and not the vertex (3500, 1500).
    const auto handler = [&](TKMO* Object, const TKMapPoint& Point) {
        ctrlClicks.push_back({Object, Point});
    };
    struct {
        const char* Name;
        bool Insert;
        bool Ctrl;
        bool Handler;
        int X, Y;
        size_t Count;  // vertices after the press
        size_t Clicks; // calls of the Ctrl handler
    } cases[] = {
        {"insert on the first segment", true, false, false, 300, 100, 4, 0},
        {"delete", false, false, false, 351, 151, 2, 0},
        {"Ctrl with a handler splits instead", false, true, true, 351, 151, 3, 1},
        {"Ctrl without a handler deletes", false, true, false, 351, 151, 2, 0},
    };
    for (const auto& c : cases) {
        // Restored for each case, so every count starts from three vertices.
        const TBytes shape = TShapeRecordWriter().Line(2, {{2500, 2500}, {3500, 1500}, {3500, 500}}).Bytes();
        Track->SetMapData(shape.size(), shape.data());
        ctrlClicks.clear();
        if (c.Insert) {
            Install(std::make_shared<TKMOMapInsertPoint>());
        } else {
            auto del = std::make_shared<TKMOMapDeletePoint>();
            if (c.Handler)
                del->OnCtrlClick = handler;
            Install(del);
        }
        PressHere(c.X, c.Y, c.Ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(Behind->Seen[ikMouseDown], 0) << c.Name;
        Release(Map, c.X, c.Y);
        EXPECT_EQ(Behind->Seen[ikMouseUp], 1) << c.Name; // only the press is theirs
        EXPECT_EQ(Vertices(Track).size(), c.Count) << c.Name;
        ASSERT_EQ(ctrlClicks.size(), c.Clicks) << c.Name;
        if (c.Clicks) {
            EXPECT_EQ(ctrlClicks[0].first, Track);
            EXPECT_EQ(ctrlClicks[0].second, MapPointAt(c.X, c.Y));
        }
        // Pixel (300, 100) is halfway between the first two vertices, so the new one must come
        // between them, at index 1.
        if (c.Insert) {
            EXPECT_EQ(Vertices(Track)[1], MapPointAt(c.X, c.Y));
        }
    }
}

TEST_F(EditInteractors, MoveGoesByWholeMapUnitsAndDropsZeroSteps)
{
    Install(std::make_shared<TKMOMapMove>());
    // The finer scale makes rounding visible: at the fixture's usual 10 units to the pixel, every
    // move would be a whole number of units.
    Map->SetViewRect({2400, 2575, 2500, 2500}, true, true); // 4 pixels to the map unit
    // Each step is measured from the previous move and rounded by itself. Four single pixels are
    // four quarters, each rounded to 0, although together they make a whole unit. In the last case
    // 4 pixels down give -1, then 4 right and 8 down give 1 and -2, in all (1, -3).
    struct {
        const char* Name;
        std::vector<std::pair<int, int>> Moves; // pointer offsets from the press, in order
        TKMapPoint Offset;
    } cases[] = {
        {"single pixels are dropped, not saved up", {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {0, 0}},
        {"half a unit rounds to even", {{2, 0}}, {0, 0}},
        {"one and a half units", {{6, 0}}, {2, 0}},
        {"down is south", {{0, 4}, {4, 12}}, {1, -3}},
    };
    for (const auto& c : cases) {
        const TKMapPoint first = Vertices(Track)[0];
        // This is map (2425, 2550), outside the track's bounds, and the press is still taken:
        // moving needs a selection, not a hit on the object.
        PressHere(100, 100);
        EXPECT_EQ(Behind->Seen[ikMouseDown], 0) << c.Name;
        for (const auto& [dx, dy] : c.Moves)
            Move(Map, 100 + dx, 100 + dy);
        Release(Map, 100 + c.Moves.back().first, 100 + c.Moves.back().second);
        EXPECT_EQ(Behind->Seen[ikMouseMove] + Behind->Seen[ikMouseUp], 0) << c.Name;
        const TKMapPoint now = Vertices(Track)[0];
        EXPECT_EQ((TKMapPoint{now.x - first.x, now.y - first.y}), c.Offset) << c.Name;
    }
}

TEST_F(EditInteractors, RotateTextsInWholeSteps)
{
    auto* label = AddObject<TEditedMO>("Label", TShapeRecordWriter().Text({1500, 500}, "Hut"));
    Install(std::make_shared<TKMOMapRotate>());
    // Text angles are kept in steps of 2 degrees, rounded half to even.
    struct {
        TMOSelPartFilter Filter;
        int Up;           // pixels moved up in one move
        uint8_t Steps;    // angle steps after the move
    } cases[] = {
        {spfTexts, 1, 1}, // 1 degree would be lost: 2
        {spfTexts, 2, 1}, // 2 degrees
        {spfTexts, 3, 2}, // 3 degrees
        {spfTexts, -1, 179}, // clockwise
        {spfAll, 1, 0},   // 1 degree, lost
    };
    for (const auto& c : cases) {
        // A fresh text at angle 0 for each case, so that Steps can be compared as an absolute
        // value.
        const TBytes shape = TShapeRecordWriter().Text({1500, 500}, "Hut").Bytes();
        label->SetMapData(shape.size(), shape.data());
        Selection.Select(label, false);
        Selection.PartFilter = c.Filter;
        PressHere(150, 150);
        EXPECT_EQ(Behind->Seen[ikMouseDown], 0);
        Move(Map, 150, 150 - c.Up);
        Release(Map, 150, 150 - c.Up);
        EXPECT_EQ(ReadTextPointData(GetShapePartData(label->GetMapData(), 1)).Angle, c.Steps)
            << int(c.Filter) << " " << c.Up;
        EXPECT_EQ(Behind->Seen[ikMouseMove] + Behind->Seen[ikMouseUp], 0);
    }
}

TEST_F(EditInteractors, ScaleByTwoPercentPerMoveWhateverTheDistance)
{
    Selection.Select(Square, false);
    Install(std::make_shared<TKMOSimpleMapScale>());
    // Only the direction of a move counts. Ten moves up give 1.02 to the tenth, about 1.219, so
    // the side of 1000 becomes about 1219; ten moves down give about 817.
    struct {
        int Direction; // -1 up, +1 down
        double Factor;
    } cases[] = {{-1, std::pow(1.02, 10)}, {1, std::pow(0.98, 10)}};
    for (const auto& c : cases) {
        const TBytes shape =
            TShapeRecordWriter().Line(1, {{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}}).Bytes();
        Square->SetMapData(shape.size(), shape.data());
        PressHere(150, 150);
        int y = 150;
        for (int i = 0; i < 10; ++i) {
            // The uneven steps add up to 46 pixels, so a factor taken from the distance would not
            // match the expected size.
            y += c.Direction * (1 + i % 3 * 4); // 1, 5 or 9 pixels
            Move(Map, 150, y);
        }
        Move(Map, 160, y); // sideways: no step, and passed on
        Release(Map, 160, y);
        const TKMapRect b = GetShapePartBounds(Square->GetMapData(), 1);
        // The tolerance of 5 units leaves room for coordinates rounded to whole units at each of
        // the ten steps.
        EXPECT_NEAR(MapRectWidth(b), 1000 * c.Factor, 5) << c.Direction;
        EXPECT_NEAR(MapRectHeight(b), 1000 * c.Factor, 5) << c.Direction;
        EXPECT_EQ(MapRectCenter(b), (TKMapPoint{1500, 1500}));
        EXPECT_EQ(Behind->Seen[ikMouseDown] + Behind->Seen[ikMouseUp], 0);
        EXPECT_EQ(Behind->Seen[ikMouseMove], 1);
    }
}

} // namespace

KC_DEFINE_ITEM_CLASS(TEditedMO, TKMO, {.ClassCode = 30201, .DisplayName = "Edited Map Object"});
