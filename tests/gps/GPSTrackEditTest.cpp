#include "gps/GPSController.h"
#include "gps/GPSFilter.h"
#include "gps/GPSPlottedLine.h"
#include "gps/GPSUnits.h"
#include "itemframework/records/BufCodec.h"
#include "mapengine/geometry/KPolygonMath.h"
#include "mapengine/geometry/KShapeEdit.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOEditInteractors.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/mapengine/MapViewInputFixture.h"
#include "tests/support/FakeNMEAGPS.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double Second = 1 / 86400.0;
constexpr TDateTime Noon = 46000.5;

// A unit recording into a track on the map, connected to a receiver that reports valid
// sentences. The user edits the track with the map's own interactors on the selected track;
// a fix enters the unit as the filter hands it on.
class RecordingTrackEdits : public MapViewInput {
protected:
    void SetUp() override
    {
        MapViewInput::SetUp();
        SetRouteDownloadGuard(false);
        C = TKCGPSController::Instance();
        C->SetSourceClass([this] {
            auto filter = std::make_unique<TNMEAGPSFilter>();
            filter->SetSource(&Gps);
            return filter;
        });
        Units = NewItem<TPDGPSPoints>(nullptr, 2, "GPS Units");
        Map->RegisterLayer(Units.get(), "GPS", 1, true, false, nullptr, true, 1);
        Unit = dynamic_cast<TPDGPSPoint*>(Units->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        ASSERT_NE(Unit, nullptr);
        Unit->SetRecording(true);
        Unit->SetActive(true);
        Gps.Status(nsDecoded);
        ASSERT_TRUE(Unit->GetReceiving());
        Selection.SetMapper(Map);
        Show();
    }
    void TearDown() override
    {
        Selection.Clear();
        delete Map; // before the units it shows
        Map = nullptr;
        Units.reset();
        ReadBack.clear();
        delete TKCGPSController::AccessInstance(0);
        MapViewInput::TearDown();
    }

    // Fix N, at 12:00 plus N seconds and 100 + N metres, where pixel (X, Y) shows.
    void Fix(int X, int Y, int N)
    {
        const TKMapPoint at = MapPointAt(X, Y);
        Unit->SetPosition(at.y / 10.0, at.x / 10.0, Noon + N * Second, 100 + N);
        if (Unit->CurrentTrack() && !Selection.FindContainer(Unit->CurrentTrack()))
            Selection.Select(Unit->CurrentTrack(), false);
    }
    void ClickWith(std::shared_ptr<IKCMouseInteractor> Interactor, int X, int Y,
                   Qt::KeyboardModifiers Keys = Qt::NoModifier)
    {
        Map->Interaction()->Clear();
        Map->Interaction()->AddInteractor(Interactor, -1);
        Move(Map, X, Y);
        Click(Map, X, Y, Qt::LeftButton, Keys);
    }
    // Ctrl+click in delete-point mode cuts the selected track in two at the vertex clicked, as
    // the program does: the records are shared out first, then each half takes its points.
    void SplitAt(int X, int Y)
    {
        auto tool = std::make_shared<TKMOMapDeletePoint>();
        tool->OnCtrlClick = [this](TKMO* Object, const TKMapPoint& At) {
            auto* line = dynamic_cast<TPDGPSPlottedLine*>(Object);
            ASSERT_NE(line, nullptr);
            const TKShapeRecord* rec = line->GetMapData();
            const int32_t n = line->VertexCount();
            std::vector<TKMapPoint> points;
            for (int32_t i = 0; i < n; ++i)
                points.push_back(LoadPackedPoint(GetShapePartData(rec, 1) + 8 * i));
            TKMapPoint vertex;
            double distance = 0;
            const int32_t b = NearestShapeVertex(rec, 1, At, vertex, distance);
            ASSERT_GT(b, 1);
            ASSERT_LT(b, n);
            auto* tail = dynamic_cast<TPDGPSPlottedLine*>(
                line->GetOwner()->AddChild(TPDGPSPlottedLine::ClassInfo.ClassCode()));
            ASSERT_NE(tail, nullptr);
            line->SplitTrackPoints(b, *tail);
            tail->SetMOType(skPolyline, true, uint32_t(n - b + 1) * 8 + 200);
            tail->AppendPoints(points.data() + (b - 1), n - b + 1, false);
            std::vector<uint8_t> kept(reinterpret_cast<const uint8_t*>(rec),
                                      reinterpret_cast<const uint8_t*>(rec) +
                                          line->MapDataCapacity());
            auto* keptRec = reinterpret_cast<TKShapeRecord*>(kept.data());
            for (int32_t i = n; i > b; --i)
                DeleteShapeVertex(keptRec, 1, i);
            UpdateShapeBounds(keptRec);
            line->AttachMapData(std::move(kept), false);
            line->Notify(line, cfGraphics);
            tail->Notify(tail, cfGraphics);
        };
        ClickWith(tool, X, Y, Qt::ControlModifier);
    }
    void DragVertex(int X1, int Y1, int X2, int Y2)
    {
        Map->Interaction()->Clear();
        Map->Interaction()->AddInteractor(std::make_shared<TKMOMapMovePoint>(), -1);
        Move(Map, X1, Y1);
        Drag(Map, X1, Y1, X2, Y2);
    }

    // A vertex as the track holds it: where it is, and the fix record saved with it.
    std::string Vertex(const TKMapPoint& At, TDateTime Time, int16_t Altitude) const
    {
        char text[64];
        if (Time == 0)
            std::snprintf(text, sizeof text, "%d,%d no fix", At.x, At.y);
        else
            std::snprintf(text, sizeof text, "%d,%d 12:00:%02ld at %d m", At.x, At.y,
                          std::lround((Time - Noon) / Second), int(Altitude));
        return text;
    }
    // Vertex N of fix N at pixel (X, Y); a vertex of no fix when N is negative.
    std::string Expected(int X, int Y, int N)
    {
        return N < 0 ? Vertex(MapPointAt(X, Y), 0, 0)
                     : Vertex(MapPointAt(X, Y), Noon + N * Second, int16_t(100 + N));
    }
    // The track's vertices with the records of the "PLD" blob it is saved with.
    std::vector<std::string> Track() { return Track(Unit->CurrentTrack()); }
    std::vector<std::string> Track(TPDGPSPlottedLine* line)
    {
        std::vector<std::string> v;
        if (!line)
            return v;
        int32_t size = 0;
        const uint8_t* blob = line->GetBlob(TPDGPSPlottedLine::piPointData, size);
        EXPECT_EQ(size, line->VertexCount() * 10);
        const uint8_t* points = GetShapePartData(line->GetMapData(), 1);
        for (int32_t i = 0; i < line->VertexCount(); ++i) {
            const TDateTime time =
                i * 10 + 10 <= size ? std::bit_cast<double>(LoadLE64(blob + 10 * i)) : -1;
            const int16_t altitude =
                i * 10 + 10 <= size ? int16_t(LoadLE16(blob + 10 * i + 8)) : -1;
            v.push_back(Vertex(LoadPackedPoint(points + 8 * i), time, altitude));
        }
        return v;
    }

    // The first track of the first unit of Units written and read back, as at the next start.
    TPDGPSPlottedLine* WrittenAndReadBack(TPDGPSPoints& From)
    {
        ReadBack.push_back(NewItem<TPDGPSPoints>(nullptr, 3, "GPS Units"));
        ReadInto(*ReadBack.back(), RecordOf(From));
        TKC* unit = ReadBack.back()->GetCount() > 0
                        ? dynamic_cast<TKC*>(ReadBack.back()->GetItem(0))
                        : nullptr;
        return unit && unit->GetCount() > 0 ? dynamic_cast<TPDGPSPlottedLine*>(unit->GetItem(0))
                                            : nullptr;
    }

    FakeNMEAGPS Gps;
    TKCGPSController* C = nullptr;
    std::unique_ptr<TPDGPSPoints> Units;
    std::vector<std::unique_ptr<TPDGPSPoints>> ReadBack;
    TPDGPSPoint* Unit = nullptr;
    TMOSelObjContainers Selection;
};

} // namespace

TEST_F(RecordingTrackEdits, TheNextFixGoesAfterTheVertexNowLastAndEachVertexKeepsItsRecord)
{
    // A zigzag, so that thinning keeps every fix.
    Fix(40, 40, 0);
    Fix(120, 60, 1);
    Fix(200, 40, 2);
    ASSERT_EQ(Track(), (std::vector<std::string>{Expected(40, 40, 0), Expected(120, 60, 1),
                                                 Expected(200, 40, 2)}));

    // The newest vertex deleted; the next fix lies on from the second to the deleted one, where
    // thinning would have taken the second vertex away.
    ClickWith(std::make_shared<TKMOMapDeletePoint>(), 200, 40);
    Fix(240, 30, 3);
    EXPECT_EQ(Track(), (std::vector<std::string>{Expected(40, 40, 0), Expected(120, 60, 1),
                                                 Expected(240, 30, 3)}));

    // A vertex inserted on the first segment has no fix; those after it keep theirs.
    ClickWith(std::make_shared<TKMOMapInsertPoint>(), 80, 50);
    Fix(280, 90, 4);
    EXPECT_EQ(Track(), (std::vector<std::string>{Expected(40, 40, 0), Expected(80, 50, -1),
                                                 Expected(120, 60, 1), Expected(240, 30, 3),
                                                 Expected(280, 90, 4)}));

    // A middle vertex deleted takes its own record with it.
    ClickWith(std::make_shared<TKMOMapDeletePoint>(), 120, 60);
    Fix(320, 130, 5);
    EXPECT_EQ(Track(), (std::vector<std::string>{Expected(40, 40, 0), Expected(80, 50, -1),
                                                 Expected(240, 30, 3), Expected(280, 90, 4),
                                                 Expected(320, 130, 5)}));

    // The newest vertex dragged aside stays where the user put it: the next fix, on from the
    // two fixes before, is not taken for a move along a straight line.
    DragVertex(320, 130, 330, 110);
    Fix(360, 170, 6);
    EXPECT_EQ(Track(),
              (std::vector<std::string>{Expected(40, 40, 0), Expected(80, 50, -1),
                                        Expected(240, 30, 3), Expected(280, 90, 4),
                                        Vertex(MapPointAt(330, 110), Noon + 5 * Second, 105),
                                        Expected(360, 170, 6)}));

    // A stop repeats the last vertex with the altitude of its own fix.
    Unit->MarkStop(Noon + 7 * Second);
    Fix(380, 100, 50);
    const std::vector<std::string> track = Track();
    ASSERT_EQ(track.size(), 8u);
    EXPECT_EQ(track[6], Vertex(MapPointAt(360, 170), Noon + 7 * Second, 106));
    EXPECT_EQ(track[7], Expected(380, 100, 50));
}

TEST_F(RecordingTrackEdits, ATrackReadBackKeepsEachVertexsOwnRecordThroughAnEdit)
{
    // A zigzag, so that thinning keeps every fix.
    Fix(40, 100, 0);
    Fix(80, 60, 1);
    Fix(120, 100, 2);
    Fix(160, 60, 3);
    ASSERT_EQ(Track(), (std::vector<std::string>{Expected(40, 100, 0), Expected(80, 60, 1),
                                                 Expected(120, 100, 2), Expected(160, 60, 3)}));
    struct Case {
        const char* Name;
        std::function<void()> Edit;
        std::vector<std::string> Track;
    } cases[] = {
        {"the second vertex deleted",
         [&] { ClickWith(std::make_shared<TKMOMapDeletePoint>(), 80, 60); },
         {Expected(40, 100, 0), Expected(120, 100, 2), Expected(160, 60, 3)}},
        {"a vertex inserted on the first segment",
         [&] { ClickWith(std::make_shared<TKMOMapInsertPoint>(), 60, 80); },
         {Expected(40, 100, 0), Expected(60, 80, -1), Expected(80, 60, 1),
          Expected(120, 100, 2), Expected(160, 60, 3)}},
        {"the second vertex deleted, then one inserted where it was",
         [&] {
             ClickWith(std::make_shared<TKMOMapDeletePoint>(), 80, 60);
             ClickWith(std::make_shared<TKMOMapInsertPoint>(), 80, 100);
         },
         {Expected(40, 100, 0), Expected(80, 100, -1), Expected(120, 100, 2),
          Expected(160, 60, 3)}},
        {"the first vertex deleted",
         [&] { ClickWith(std::make_shared<TKMOMapDeletePoint>(), 40, 100); },
         {Expected(80, 60, 1), Expected(120, 100, 2), Expected(160, 60, 3)}},
        {"the last vertex deleted",
         [&] { ClickWith(std::make_shared<TKMOMapDeletePoint>(), 160, 60); },
         {Expected(40, 100, 0), Expected(80, 60, 1), Expected(120, 100, 2)}},
        {"the first vertex dragged",
         [&] { DragVertex(40, 100, 30, 130); },
         {Vertex(MapPointAt(30, 130), Noon, 100), Expected(80, 60, 1), Expected(120, 100, 2),
          Expected(160, 60, 3)}},
        {"the last vertex dragged",
         [&] { DragVertex(160, 60, 175, 40); },
         {Expected(40, 100, 0), Expected(80, 60, 1), Expected(120, 100, 2),
          Vertex(MapPointAt(175, 40), Noon + 3 * Second, 103)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDGPSPlottedLine* track = WrittenAndReadBack(*Units);
        ASSERT_NE(track, nullptr);
        Selection.Select(track, false);
        c.Edit();
        EXPECT_EQ(Track(track), c.Track);
        // What is saved then belongs to its points: read back once more, each vertex still has
        // its own fix.
        EXPECT_EQ(Track(WrittenAndReadBack(*ReadBack.back())), c.Track);
    }
}

TEST_F(RecordingTrackEdits, ASplitTrackKeepsEachVertexsOwnRecordAndTheFixesFollowTheEdit)
{
    struct Case {
        const char* Name;
        bool EditHead;
        std::function<void()> Edit;
        int X5, Y5; // fix 5, taken after the edit; fix 6 follows at (280, 100)
        std::vector<std::string> Head, Tail;
    } cases[] = {
        // Fix 5 lies on from fix 3 through the deleted fix 4, where thinning would have taken
        // fix 3's vertex away.
        {"the newest vertex deleted", false,
         [&] { ClickWith(std::make_shared<TKMOMapDeletePoint>(), 200, 100); }, 240, 140,
         {Expected(40, 100, 0), Expected(80, 60, 1), Expected(120, 100, 2)},
         {Expected(120, 100, 2), Expected(160, 60, 3), Expected(240, 140, 5),
          Expected(280, 100, 6)}},
        // Fix 5 lies on from fix 3 through where fix 4 was: the vertex stays where the user put
        // it.
        {"the newest vertex dragged aside", false,
         [&] { DragVertex(200, 100, 200, 130); }, 240, 140,
         {Expected(40, 100, 0), Expected(80, 60, 1), Expected(120, 100, 2)},
         {Expected(120, 100, 2), Expected(160, 60, 3),
          Vertex(MapPointAt(200, 130), Noon + 4 * Second, 104), Expected(240, 140, 5),
          Expected(280, 100, 6)}},
        {"the tail's first vertex deleted", false,
         [&] { ClickWith(std::make_shared<TKMOMapDeletePoint>(), 120, 100); }, 240, 60,
         {Expected(40, 100, 0), Expected(80, 60, 1), Expected(120, 100, 2)},
         {Expected(160, 60, 3), Expected(200, 100, 4), Expected(240, 60, 5),
          Expected(280, 100, 6)}},
        {"the head's first vertex deleted", true,
         [&] { ClickWith(std::make_shared<TKMOMapDeletePoint>(), 40, 100); }, 240, 60,
         {Expected(80, 60, 1), Expected(120, 100, 2)},
         {Expected(120, 100, 2), Expected(160, 60, 3), Expected(200, 100, 4),
          Expected(240, 60, 5), Expected(280, 100, 6)}},
        {"the head's last vertex dragged", true,
         [&] { DragVertex(120, 100, 125, 120); }, 240, 60,
         {Expected(40, 100, 0), Expected(80, 60, 1),
          Vertex(MapPointAt(125, 120), Noon + 2 * Second, 102)},
         {Expected(120, 100, 2), Expected(160, 60, 3), Expected(200, 100, 4),
          Expected(240, 60, 5), Expected(280, 100, 6)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new track each time; a zigzag, so that thinning keeps every fix.
        Unit->SetRecording(false);
        Unit->SetRecording(true);
        Fix(40, 100, 0);
        Fix(80, 60, 1);
        Fix(120, 100, 2);
        Fix(160, 60, 3);
        Fix(200, 100, 4);
        TPDGPSPlottedLine* head = Unit->CurrentTrack();
        ASSERT_NE(head, nullptr);
        SplitAt(120, 100);
        TPDGPSPlottedLine* tail = Unit->CurrentTrack();
        ASSERT_NE(tail, head);
        ASSERT_NE(tail, nullptr);
        Selection.Select(c.EditHead ? head : tail, false);
        c.Edit();
        Fix(c.X5, c.Y5, 5);
        Fix(280, 100, 6);
        EXPECT_EQ(Track(head), c.Head);
        EXPECT_EQ(Track(tail), c.Tail);
    }
}
