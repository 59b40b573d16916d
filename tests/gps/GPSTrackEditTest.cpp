#include "gps/GPSController.h"
#include "gps/GPSFilter.h"
#include "gps/GPSPlottedLine.h"
#include "gps/GPSUnits.h"
#include "itemframework/records/BufCodec.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOEditInteractors.h"
#include "tests/mapengine/MapViewInputFixture.h"
#include "tests/support/FakeNMEAGPS.h"

#include <bit>
#include <cmath>
#include <cstdio>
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
    void ClickWith(std::shared_ptr<IKCMouseInteractor> Interactor, int X, int Y)
    {
        Map->Interaction()->Clear();
        Map->Interaction()->AddInteractor(Interactor, -1);
        Move(Map, X, Y);
        Click(Map, X, Y);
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
    std::vector<std::string> Track()
    {
        std::vector<std::string> v;
        TPDGPSPlottedLine* line = Unit->CurrentTrack();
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

    FakeNMEAGPS Gps;
    TKCGPSController* C = nullptr;
    std::unique_ptr<TPDGPSPoints> Units;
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
