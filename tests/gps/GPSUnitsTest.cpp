#include "gps/GPSUnits.h"

#include "appframework/control/KManagerClasses.h"
#include "appframework/control/KProcessGate.h"
#include "gps/GPSController.h"
#include "gps/GPSPlottedLine.h"
#include "gps/KCGPSDownloadActiveRouteForm.h"
#include "gps/KCTarnelGPS.h"
#include "gps/PDGPSPropertiesForm.h"
#include "gps/WaypointList.h"
#include "itemframework/records/BufCodec.h"
#include "mapengine/objects/PDPolyMapObj.h"
#include "platform/core/DateTime.h"
#include "platform/system/SerialPort.h"
#include "platform/system/Timer.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/support/DialogTestUtils.h"
#include "tests/support/FakeGPSMapView.h"
#include "tests/support/FakeNMEAGPS.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/NMEAWriter.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempRegistry.h"
#include "tests/support/ZoneSetting.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

struct FakeDownloadForm : IGPSRouteDownloadForm {
    int32_t ShowChoice() override
    {
        ++Shown;
        // The route is not decoded again while the user answers.
        GuardWhileShown = GetRouteDownloadGuard();
        return Answer;
    }
    std::string GetRouteName() const override { return Name; }
    int32_t Answer = 0;
    int Shown = 0;
    bool GuardWhileShown = false;
    std::string Name = "Milford Track";
};

// GPS units under a fresh controller over a fake receiver, with the process gate's messages
// and the message boxes caught.
class GPSUnitTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        SetRouteDownloadGuard(false);
        C = TKCGPSController::Instance();
        C->SetSourceClass([this] {
            auto filter = std::make_unique<TNMEAGPSFilter>();
            filter->SetSource(&Gps);
            return filter;
        });
        C->SetDownloadFormClass([this] {
            auto form = std::make_unique<FakeDownloadForm>();
            Form = form.get();
            return form;
        });
        C->GetDownloadForm();
        C->SetMapper(&View);
        TKProcessGate::Instance()->SetOnMessage(
            [this](void*, int32_t Id, int32_t, int32_t) { Messages.push_back(Id); });
        Root = NewItem<TPDGPSPoints>(nullptr, 1, "GPS Units");
        Unit = dynamic_cast<TPDGPSPoint*>(Root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        ASSERT_NE(Unit, nullptr);
    }
    void TearDown() override
    {
        Root.reset();
        delete TKCGPSController::AccessInstance(0);
        TKProcessGate::Instance()->SetOnMessage(nullptr);
        SetRouteDownloadGuard(false);
        MapObjectTest::TearDown();
    }
    // Connected and hearing valid sentences.
    void Receive()
    {
        Unit->SetActive(true);
        Gps.Status(nsDecoded);
        ASSERT_TRUE(Unit->GetReceiving());
    }
    // The receiver sends a route (unless the guard keeps it from decoding one); the unit asks
    // about it, and takes it, from the event loop.
    void SendRoute(TWaypointList& Route)
    {
        Gps.ActiveRoute("3", Route);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Unit->HasRouteToTake(); }, 10000));
    }
    std::vector<TPDGPSPlottedLine*> Lines() const
    {
        std::vector<TPDGPSPlottedLine*> lines;
        for (int32_t i = 0; i < Unit->GetCount(); ++i)
            if (auto* l = dynamic_cast<TPDGPSPlottedLine*>(Unit->GetItem(i)))
                lines.push_back(l);
        return lines;
    }
    static std::vector<TKMapPoint> Vertices(TPDGPSPlottedLine* Line)
    {
        std::vector<TKMapPoint> v;
        const uint8_t* p = GetShapePartData(Line->GetMapData(), 1);
        for (int32_t i = 0; i < Line->VertexCount(); ++i)
            v.push_back(LoadPackedPoint(p + 8 * i));
        return v;
    }

    FakeNMEAGPS Gps;
    FakeGPSMapView View;
    TKCGPSController* C = nullptr;
    FakeDownloadForm* Form = nullptr;
    std::vector<int32_t> Messages;
    std::unique_ptr<TPDGPSPoints> Root;
    TPDGPSPoint* Unit = nullptr;
};

} // namespace

TEST_F(GPSUnitTest, ClassesAndProperties)
{
    EXPECT_EQ(TPDGPSPoints::ClassInfo.ClassCode(), 9050);
    EXPECT_EQ(TPDGPSPoints::ClassInfo.GetClassDisplayName(), "GPS Units");
    EXPECT_EQ(Unit->ClassCode(), 9052);
    EXPECT_EQ(Unit->GetClassDisplayName(), "GPS Unit");
    EXPECT_EQ(TPDGPSPlottedLine::ClassInfo.ClassCode(), 9054);
    EXPECT_EQ(TPDGPSPlottedLine::ClassInfo.GetClassDisplayName(), "Plotted GPS Line");
    EXPECT_TRUE(Root->HasOption(ioNoDelete) && Root->HasOption(ioNoDrag) &&
                Root->HasOption(ioNoCopy));
    EXPECT_FALSE(Unit->HasOption(ioNoDelete));
    EXPECT_EQ(Root->AddChild(TPDGPSPlottedLine::ClassInfo.ClassCode()), nullptr);

    struct Row {
        int32_t Index;
        const char* Tag;
        const char* Name;
        bool Stored;
        const char* Default;
    } rows[] = {
        {17, "REC", "Recording", false, "No"},     {18, "CON", "Connected", false, "No"},
        {19, "SEN", "Sensitivity", true, "10.00"}, {20, "SOS", "Stay on screen", false, "Yes"},
        {21, "GPT", "Port", true, "cnCOM1"},       {22, "GPB", "Port baud", true, "4800"},
        {23, "PDB", "Port data bits", true, "8"},  {24, "PPT", "Port parity", true, "cpNone"},
        {25, "PSB", "Port stop bits", true, "1"},  {26, "ADS", "Auto detect settings", true, "Yes"},
        {27, "AUT", "Auto-connect", true, "No"},
    };
    EXPECT_EQ(Unit->PropCount(), 28);
    for (const Row& r : rows) {
        EXPECT_EQ(Unit->GetPropTag(r.Index), r.Tag) << r.Tag;
        EXPECT_EQ(Unit->GetPropName(r.Index), r.Name) << r.Tag;
        EXPECT_EQ((Unit->GetPropFlags(r.Index) & pfNotStored) == 0, r.Stored) << r.Tag;
        EXPECT_EQ(Unit->GetText(r.Index), r.Default) << r.Tag;
    }
    // A track is a user line: its comments number after the line's own properties, then the
    // track points.
    TPDGPSPlottedLine line(nullptr, 2, "Track");
    EXPECT_TRUE(line.IsInstanceOf(&TPDPolyMapObj::ClassInfo));
    EXPECT_EQ(line.PropCount(), 20);
    EXPECT_EQ(line.GetPropTag(18), "COMID");
    EXPECT_EQ(line.GetNumber(18), -1);
    EXPECT_EQ(line.GetPropTag(TPDGPSPlottedLine::piPointData), "PLD");
    EXPECT_NE(line.GetPropFlags(TPDGPSPlottedLine::piPointData) & pfHidden, 0);
    EXPECT_EQ(line.GetMOType(), skPolyline);
    EXPECT_EQ(line.GetLineWidth(), 6);
}

TEST_F(GPSUnitTest, RecordingThinsPointsThatLieOnTheLineDrawn)
{
    struct Case {
        const char* Name;
        std::vector<TKMapPoint> Fixes;
        std::vector<TKMapPoint> Vertices;
    } cases[] = {
        {"three on a straight line", {{0, 0}, {100, 100}, {200, 200}}, {{0, 0}, {200, 200}}},
        {"four on a straight line", {{0, 0}, {100, 0}, {200, 0}, {300, 0}}, {{0, 0}, {300, 0}}},
        {"a right-angle turn keeps the corner",
         {{0, 0}, {100, 0}, {100, 100}},
         {{0, 0}, {100, 0}, {100, 100}}},
        {"a wiggle within the sensitivity", {{0, 0}, {100, 9}, {200, 0}}, {{0, 0}, {200, 0}}},
        {"a wiggle beyond it", {{0, 0}, {100, 50}, {200, 0}}, {{0, 0}, {100, 50}, {200, 0}}},
        {"turning back", {{0, 0}, {100, 0}, {50, 0}}, {{0, 0}, {100, 0}, {50, 0}}},
        {"due north", {{0, 0}, {0, 100}, {0, 200}}, {{0, 0}, {0, 200}}},
        {"after a turn the corner stays",
         {{0, 0}, {100, 0}, {100, 100}, {100, 200}, {100, 300}},
         {{0, 0}, {100, 0}, {100, 300}}},
        {"a slope found by its x offset", {{0, 0}, {10, 100}, {20, 230}}, {{0, 0}, {20, 230}}},
    };
    for (const Case& c : cases) {
        Unit->SetRecording(false);
        Unit->SetRecording(true);
        for (const TKMapPoint& p : c.Fixes)
            Unit->RecordTrackPoint(false, p.y + 59900000, p.x + 26590000, 46000, 0);
        TPDGPSPlottedLine* line = Unit->CurrentTrack();
        ASSERT_NE(line, nullptr) << c.Name;
        std::vector<TKMapPoint> want;
        for (const TKMapPoint& p : c.Vertices)
            want.push_back({p.x + 26590000, p.y + 59900000});
        EXPECT_EQ(Vertices(line), want) << c.Name;
        EXPECT_EQ(line->TrackPointCount(), line->VertexCount()) << c.Name;
    }
    // Each switch of recording started a line of its own.
    EXPECT_EQ(Lines().size(), std::size(cases));
}

namespace {

// The distance from P to the nearest segment of Line, in map units.
double DistanceToLine(double PX, double PY, const std::vector<TKMapPoint>& Line)
{
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < Line.size(); ++i) {
        const double ax = Line[i].x, ay = Line[i].y;
        const double dx = Line[i + 1].x - ax, dy = Line[i + 1].y - ay;
        const double len2 = dx * dx + dy * dy;
        const double t =
            len2 > 0 ? std::clamp(((PX - ax) * dx + (PY - ay) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(PX - (ax + t * dx), PY - (ay + t * dy)));
    }
    if (Line.size() == 1)
        best = std::hypot(PX - Line[0].x, PY - Line[0].y);
    return best;
}

} // namespace

TEST_F(GPSUnitTest, ARecordedBendStaysWithinTheSensitivityOfThePathWalked)
{
    constexpr double Second = 1 / 86400.0;
    struct Case {
        const char* Name;
        double Radius, Step, Sweep; // metres, metres, radians
    } cases[] = {
        {"a walk round a bay", 160, 1.4, M_PI},
        {"a drive round a bend", 500, 20, M_PI / 2},
        {"a tight turn", 15, 1.4, 1.5 * M_PI},
    };
    ASSERT_EQ(Unit->GetSensitivity(), 10.0); // 1 m
    Unit->SetActive(true);
    for (const Case& c : cases) {
        Unit->SetRecording(false);
        Unit->SetRecording(true);
        // Round a circle about (2659500 E, 5990500 N), counter-clockwise from due east.
        std::vector<std::pair<double, double>> fixes; // northing, easting in metres
        const int steps = int(c.Sweep * c.Radius / c.Step);
        for (int i = 0; i <= steps; ++i) {
            const double a = c.Sweep * i / steps;
            fixes.emplace_back(5990500 + c.Radius * std::sin(a),
                               2659500 + c.Radius * std::cos(a));
        }
        for (size_t i = 0; i < fixes.size(); ++i)
            Unit->SetPosition(fixes[i].first, fixes[i].second, 46000 + double(i) * Second, 20);
        TPDGPSPlottedLine* line = Unit->CurrentTrack();
        ASSERT_NE(line, nullptr) << c.Name;
        const std::vector<TKMapPoint> drawn = Vertices(line);
        double farthest = 0;
        for (const auto& [n, e] : fixes)
            farthest = std::max(farthest, DistanceToLine(e * 10, n * 10, drawn));
        EXPECT_LE(farthest, Unit->GetSensitivity()) << c.Name;
        // The line starts and ends where the path did, and is thinned along the way.
        ASSERT_GE(drawn.size(), 2u) << c.Name;
        EXPECT_EQ(drawn.front(), (TKMapPoint{RoundToMapUnit(fixes.front().second * 10),
                                             RoundToMapUnit(fixes.front().first * 10)}))
            << c.Name;
        EXPECT_EQ(drawn.back(), (TKMapPoint{RoundToMapUnit(fixes.back().second * 10),
                                            RoundToMapUnit(fixes.back().first * 10)}))
            << c.Name;
        EXPECT_LT(drawn.size(), fixes.size() / 2) << c.Name;
        EXPECT_EQ(line->TrackPointCount(), line->VertexCount()) << c.Name;
    }
}

// A slow walk east, 0.3 m a fix, each fix off by half a metre of jitter (normal, from a fixed
// sequence), at 1 m sensitivity. Now and then a fix lies behind one before it: the last vertex
// may not move back onto it, or the fixes beyond would be left off the line's end.
TEST_F(GPSUnitTest, ASlowWalkWithJitterStaysWithinTheSensitivityOfTheLineDrawn)
{
    ASSERT_EQ(Unit->GetSensitivity(), 10.0); // 1 m
    Unit->SetRecording(true);
    std::minstd_rand random(8);
    const auto uniform = [&random] { return double(random()) / double(std::minstd_rand::modulus); };
    std::vector<std::pair<double, double>> fixes; // x, y in map units
    for (int i = 0; i < 60; ++i) {
        const double r = std::sqrt(-2 * std::log(uniform()));
        const double a = 2 * M_PI * uniform();
        fixes.emplace_back(26590000 + 3.0 * i + 5 * r * std::cos(a),
                           59900000 + 5 * r * std::sin(a));
    }
    for (size_t i = 0; i < fixes.size(); ++i)
        Unit->RecordTrackPoint(false, fixes[i].second, fixes[i].first, 46000 + i / 86400.0, 0);
    TPDGPSPlottedLine* line = Unit->CurrentTrack();
    ASSERT_NE(line, nullptr);
    const std::vector<TKMapPoint> drawn = Vertices(line);
    for (size_t i = 0; i < fixes.size(); ++i)
        EXPECT_LE(DistanceToLine(fixes[i].first, fixes[i].second, drawn), Unit->GetSensitivity())
            << "fix " << i;
    EXPECT_LT(drawn.size(), fixes.size());
    EXPECT_EQ(line->TrackPointCount(), line->VertexCount());
}

TEST_F(GPSUnitTest, FixesAreRecordedWhileRecordingIsOn)
{
    Unit->SetSensitivity(10.0);
    Unit->SetActive(true);
    Unit->SetRecording(true);
    // 10 m apart due east, at 100 m and rising.
    for (int i = 0; i < 3; ++i)
        Unit->SetPosition(5990000, 2659000 + 10 * i, 46000 + i / 86400.0, 100 + i);
    ASSERT_EQ(Lines().size(), 1u);
    TPDGPSPlottedLine* first = Lines()[0];
    EXPECT_EQ(first->GetClassDisplayName(), "Plotted GPS Line");
    EXPECT_EQ(Vertices(first),
              (std::vector<TKMapPoint>{{26590000, 59900000}, {26590200, 59900000}}));
    EXPECT_EQ(first->TrackPoint(1).Altitude, 102);
    EXPECT_DOUBLE_EQ(first->TrackPoint(1).Time, 46000 + 2 / 86400.0);

    Unit->SetRecording(false);
    Unit->SetPosition(5990100, 2659000, 46001, 0); // not recorded
    Unit->SetRecording(true);
    Unit->SetPosition(5990200, 2659000, 46002, 0);
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[1]->VertexCount(), 1);
    EXPECT_EQ(first->VertexCount(), 2);

    // A track the user deleted is forgotten at once and not written into again: the next fix
    // starts a new one, whatever address it happens to get.
    ASSERT_EQ(Unit->CurrentTrack(), Lines()[1]);
    delete Lines()[1];
    EXPECT_EQ(Unit->CurrentTrack(), nullptr);
    Unit->SetPosition(5990300, 2659000, 46003, 0);
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Unit->CurrentTrack(), Lines()[1]);
    EXPECT_EQ(Lines()[1]->VertexCount(), 1);
    EXPECT_EQ(Vertices(Lines()[1]), (std::vector<TKMapPoint>{{26590000, 59903000}}));

    // A track moved to another unit is left alone there.
    auto* other = dynamic_cast<TPDGPSPoint*>(Root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
    ASSERT_NE(other, nullptr);
    TPDGPSPlottedLine* moved = Lines()[1];
    Unit->RemoveChild(moved, false);
    other->InsertChild(moved, -1, true);
    EXPECT_EQ(Unit->CurrentTrack(), nullptr);
    Unit->SetPosition(5990400, 2659000, 46004, 0);
    EXPECT_EQ(moved->VertexCount(), 1);
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_NE(Lines()[1], moved);
}

TEST_F(GPSUnitTest, TrackPointBlobHoldsTenBytesPerVertex)
{
    TPDGPSPlottedLine line(nullptr, 2, "Track");
    line.AppendTrackPoint(false, 59900000, 26590000, 46000.25, 12.5);
    line.AppendTrackPoint(true, 59900100, 26590000.5, 46000.5, -3.6);
    line.AppendTrackPoint(false, 59900200, 26590000, 0, 40000); // beyond 16 bits
    int32_t size = 0;
    const uint8_t* blob = line.GetBlob(TPDGPSPlottedLine::piPointData, size);
    ASSERT_EQ(size, 30);
    struct Rec {
        double Time;
        int16_t Altitude;
    } want[] = {{46000.25, 12}, {-46000.5, -4}, {0, 32767}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::bit_cast<double>(LoadLE64(blob + 10 * i)), want[i].Time) << i;
        EXPECT_EQ(int16_t(LoadLE16(blob + 10 * i + 8)), want[i].Altitude) << i;
    }
    // Halves round to even, on the map grid too.
    EXPECT_EQ(Vertices(&line)[1], (TKMapPoint{26590000, 59900100}));

    line.ReplaceLastTrackPoint(false, 59900300, 26590000, 46001, 7);
    EXPECT_EQ(line.GetBlobSize(TPDGPSPlottedLine::piPointData), 30);
    EXPECT_EQ(line.TrackPoint(2).Altitude, 7);
    EXPECT_EQ(Vertices(&line)[2], (TKMapPoint{26590000, 59900300}));
}

TEST_F(GPSUnitTest, AStoredUnitKeepsItsSettingsAndItsTracksWithTheirRecords)
{
    Unit->SetName("Garmin");
    Unit->SetPort(cnCOM3);
    Unit->SetPortBaud(9600);
    Unit->SetPortDataBits(7);
    Unit->SetPortParity(cpOdd);
    Unit->SetPortStopBits(2);
    Unit->SetAutoDetect(false);
    Unit->SetAutoConnect(true);
    Unit->SetSensitivity(25);
    Unit->SetStayOnScreen(false);
    Unit->SetRecording(true);
    Unit->RecordTrackPoint(false, 59900000, 26590000, 46000.25, 12);
    Unit->RecordTrackPoint(false, 59900500, 26590000, 46000.5, 14);
    Unit->CurrentTrack()->SetCommentsID(7);

    const std::vector<uint8_t> bytes = RecordOf(*Root);
    auto back = NewItem<TPDGPSPoints>(nullptr, 1, "GPS Units");
    ReadInto(*back, bytes);
    ASSERT_EQ(back->GetCount(), 1);
    auto* unit = dynamic_cast<TPDGPSPoint*>(back->GetItem(0));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetName(), "Garmin");
    EXPECT_EQ(unit->GetPort(), cnCOM3);
    EXPECT_EQ(unit->GetPortBaud(), 9600);
    EXPECT_EQ(unit->GetPortDataBits(), 7);
    EXPECT_EQ(unit->GetPortParity(), cpOdd);
    EXPECT_EQ(unit->GetPortStopBits(), 2);
    EXPECT_FALSE(unit->GetAutoDetect());
    EXPECT_TRUE(unit->GetAutoConnect());
    EXPECT_EQ(unit->GetSensitivity(), 25);
    // Not stored: back to their defaults.
    EXPECT_TRUE(unit->GetStayOnScreen());
    EXPECT_FALSE(unit->GetRecording());
    EXPECT_FALSE(unit->IsActive());

    ASSERT_EQ(unit->GetCount(), 1);
    auto* track = dynamic_cast<TPDGPSPlottedLine*>(unit->GetItem(0));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->VertexCount(), 2);
    EXPECT_EQ(track->GetCommentsID(), 7);
    ASSERT_EQ(track->TrackPointCount(), 2);
    EXPECT_EQ(track->TrackPoint(1).Time, 46000.5);
    EXPECT_EQ(track->TrackPoint(1).Altitude, 14);
    // Appending to a reloaded track keeps each record with its vertex.
    track->AppendTrackPoint(false, 59901000, 26590000, 46001, 16);
    EXPECT_EQ(track->TrackPointCount(), 3);
    EXPECT_EQ(track->TrackPoint(2).Altitude, 16);
    EXPECT_EQ(track->TrackPoint(0).Altitude, 12);
}

TEST_F(GPSUnitTest, DamagedTrackPointDataIsCutToWholeRecordsAndRealigned)
{
    TPDGPSPlottedLine line(nullptr, 2, "Track");
    line.AppendTrackPoint(false, 59900000, 26590000, 1, 1);
    line.AppendTrackPoint(false, 59900100, 26590000, 2, 2);
    // 2.5 records where 2 belong: the broken tail goes.
    std::vector<uint8_t> bytes(25, 0);
    StoreLE16(bytes.data() + 8, 77);
    int32_t size = int32_t(bytes.size());
    line.SetBlob(TPDGPSPlottedLine::piPointData, size, bytes.data());
    EXPECT_EQ(line.TrackPointCount(), 2);
    // 1 record where 2 vertices are: the missing one counts as no fix.
    size = 10;
    line.SetBlob(TPDGPSPlottedLine::piPointData, size, bytes.data());
    line.AppendTrackPoint(false, 59900200, 26590000, 3, 3);
    ASSERT_EQ(line.TrackPointCount(), 3);
    EXPECT_EQ(line.TrackPoint(0).Altitude, 77);
    EXPECT_EQ(line.TrackPoint(1).Time, 0);
    EXPECT_EQ(line.TrackPoint(2).Altitude, 3);
}

TEST_F(GPSUnitTest, ASplitTrackGivesEachHalfTheRecordsOfItsVertices)
{
    struct Case {
        const char* Name;
        int32_t Vertices;
        int32_t Records; // as read back; -1: as recorded
        int32_t At;
        std::vector<int16_t> Kept, Tail; // the altitudes, which are the vertex numbers
    } cases[] = {
        {"three at the middle", 3, -1, 2, {1, 2}, {2, 3}},
        {"five at the fourth", 5, -1, 4, {1, 2, 3, 4}, {4, 5}},
        {"records short of the vertices", 4, 2, 2, {1, 2}, {2, 0, 0}},
        {"no vertex there", 3, -1, 9, {1, 2, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDGPSPlottedLine line(nullptr, 2, "Track"), tail(nullptr, 3, "Track (Split)");
        for (int32_t v = 1; v <= c.Vertices; ++v)
            line.AppendTrackPoint(false, 59900000 + v * 1000, 26590000 + (v % 2) * 1000,
                                  46000 + v, v);
        if (c.Records >= 0) {
            int32_t size = 0;
            std::vector<uint8_t> bytes(line.GetBlob(TPDGPSPlottedLine::piPointData, size),
                                       line.GetBlob(TPDGPSPlottedLine::piPointData, size) +
                                           c.Records * TPDGPSPlottedLine::TrackPointBytes);
            size = int32_t(bytes.size());
            line.SetBlob(TPDGPSPlottedLine::piPointData, size, bytes.data());
        }
        line.SplitTrackPoints(c.At, tail);
        const auto altitudes = [](const TPDGPSPlottedLine& L) {
            std::vector<int16_t> a;
            for (int32_t i = 0; i < L.TrackPointCount(); ++i)
                a.push_back(L.TrackPoint(i).Altitude);
            return a;
        };
        EXPECT_EQ(altitudes(line), c.Kept);
        EXPECT_EQ(altitudes(tail), c.Tail);
        if (!c.Tail.empty()) {
            EXPECT_EQ(tail.TrackPoint(0).Time, line.TrackPoint(c.At - 1).Time);
        }
    }
}

TEST_F(GPSUnitTest, TheLastTrackPointReplacedLeavesTheLineWithinTheBoundsOfItsVertices)
{
    // The map draws and hit-tests a line by its bounds: they must stay those of its vertices
    // wherever the newest vertex moves.
    struct Case {
        const char* Name;
        std::vector<TKMapPoint> Vertices; // the last one is moved
        TKMapPoint To;
        TKMapRect Bounds;
    } cases[] = {
        {"out past two sides", {{1000, 1000}, {2000, 1500}, {2500, 2000}}, {3000, 2500},
         {1000, 2500, 3000, 1000}},
        {"back from the two sides it held alone", {{1000, 1000}, {2000, 1500}, {2500, 2000}},
         {1500, 1200}, {1000, 1500, 2000, 1000}},
        {"inside, on no side", {{1000, 1000}, {3000, 3000}, {2000, 2000}}, {2500, 1500},
         {1000, 3000, 3000, 1000}},
        {"back from a side it shares", {{1000, 1000}, {3000, 2000}, {3000, 1500}},
         {2000, 1500}, {1000, 2000, 3000, 1000}},
        {"down past the bottom", {{1000, 1000}, {3000, 2000}, {2000, 1500}}, {2000, 500},
         {1000, 2000, 3000, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDGPSPlottedLine line(nullptr, 2, "Track");
        for (const TKMapPoint& v : c.Vertices)
            line.AppendTrackPoint(false, v.y, v.x, 46000, 10);
        line.ReplaceLastTrackPoint(false, c.To.y, c.To.x, 46001, 11);
        const TKShapeRecord* rec = line.GetMapData();
        ASSERT_EQ(line.VertexCount(), int32_t(c.Vertices.size()));
        EXPECT_EQ(LoadPackedPoint(GetShapePartData(rec, 1) + 8 * (c.Vertices.size() - 1)),
                  c.To);
        EXPECT_EQ(GetShapePartBounds(rec, 1), c.Bounds);
        EXPECT_EQ(GetShapeRecordBounds(rec), c.Bounds);
        EXPECT_EQ(line.TrackPoint(int32_t(c.Vertices.size()) - 1).Altitude, 11);
    }
}

TEST_F(GPSUnitTest, ConnectingSearchesOrUsesTheStoredPortSettings)
{
    // Auto detect: the receiver keeps its own settings.
    Unit->SetActive(true);
    EXPECT_TRUE(Unit->IsWaiting());
    EXPECT_TRUE(C->GetSource()->IsRegistered(Unit));
    EXPECT_EQ(Gps.Calls, std::vector<std::string>{"active 1"});
    EXPECT_EQ(Messages, std::vector<int32_t>{601});
    EXPECT_TRUE(C->SearchTimer().GetEnabled());

    // The first fix: found, the search clock stops.
    Gps.GGA(-41.29, -174.80, 1);
    EXPECT_TRUE(Unit->IsActive());
    EXPECT_EQ(Messages.back(), 605);
    EXPECT_FALSE(C->SearchTimer().GetEnabled());
    EXPECT_EQ(Gps.Calls.size(), 1u); // the port is open: no second connection

    Unit->SetActive(false);
    EXPECT_FALSE(Unit->IsWanted());
    EXPECT_EQ(Gps.Calls.back(), "active 0");
    EXPECT_EQ(Messages.back(), 0);

    Gps.Calls.clear();
    Unit->SetAutoDetect(false);
    Unit->SetPort(cnCOM2);
    Unit->SetPortBaud(9600);
    Unit->SetBool(TPDGPSPoint::piConnected, true);
    EXPECT_EQ(Gps.Calls,
              (std::vector<std::string>{"autosearch 0", "port 1", "baud 9600", "parity 0",
                                        "databits 8", "stopbits 1", "active 1"}));
}

// A connected unit whose receiver falls silent or goes (status 1, or 0 for a device gone) says
// it is searching, with no time-out and without a new connection, until the receiver speaks
// again; a unit the user disconnects says nothing of the kind.
TEST_F(GPSUnitTest, AReceiverLostWhileConnectedIsSearchedForUntilItSpeaksAgain)
{
    for (TNMEAStatus lost : {nsOpen, nsClosed}) {
        SCOPED_TRACE(int(lost));
        Receive();
        Messages.clear();
        Gps.Calls.clear();
        Gps.Status(lost);
        EXPECT_TRUE(Unit->IsWaiting());
        EXPECT_EQ(Messages, std::vector<int32_t>{TKCGPSController::msgSearching});
        EXPECT_FALSE(C->SearchTimer().GetEnabled());
        Gps.Status(nsDecoded);
        EXPECT_TRUE(Unit->IsActive());
        EXPECT_EQ(Messages.back(), TKCGPSController::msgFound);
        EXPECT_FALSE(C->SearchTimer().GetEnabled());
        EXPECT_TRUE(Gps.Calls.empty()) << Gps.Calls.front();

        Messages.clear();
        Unit->SetActive(false);
        EXPECT_EQ(Messages, std::vector<int32_t>{TKCGPSController::msgCleared});
    }
}

TEST_F(GPSUnitTest, TheMapFollowsAUnitThatLeavesTheMiddleOfTheView)
{
    struct Case {
        const char* Name;
        int32_t X, Y; // pixel of the fix
        bool Stay;
        bool Centred;
    } cases[] = {
        {"in the middle", 100, 100, true, false},
        {"on the edge of the middle", 40, 160, true, false},
        {"outside the middle", 30, 100, true, true},
        {"outside the view", 250, 100, true, true},
        {"not asked to stay on screen", 30, 100, false, false},
    };
    Unit->SetActive(true);
    for (const Case& c : cases) {
        View.View = {26000000, 60020000, 26020000, 60000000};
        View.Centred.clear();
        Unit->SetStayOnScreen(c.Stay);
        const TKMapPoint at = View.At(c.X, c.Y);
        Unit->SetPosition(at.y / 10.0, at.x / 10.0, 46000, 0);
        EXPECT_EQ(View.Centred.size(), c.Centred ? 1u : 0u) << c.Name;
        if (c.Centred && !View.Centred.empty()) {
            EXPECT_EQ(View.Centred[0], at) << c.Name;
        }
    }
}

namespace {

// A complete route of two waypoints near Te Anau.
void FillRoute(TWaypointList& Route, bool Complete)
{
    Route.ClearPending();
    Route.AddPending("A");
    Route.AddPending("B");
    Route.Finish();
    Route.SetPosition("A", -45.41, -167.72);
    if (Complete)
        Route.SetPosition("B", -45.42, -167.70);
}

} // namespace

TEST_F(GPSUnitTest, AnActiveRouteIsOfferedOncePerConnection)
{
    struct Case {
        const char* Name;
        int32_t Answer;
        bool Complete;
        int Shown;
        uint8_t Kind; // 0: no line
        uint8_t Width;
        bool GuardAfter;
    } cases[] = {
        {"points", 1, true, 1, skPolypoint, 11, false},
        {"a line", 2, true, 1, skPolyline, 8, true},
        {"no", 0, true, 1, 0, 0, true},
        {"an unfinished route is not offered", 1, false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Root->Clear();
        Unit = dynamic_cast<TPDGPSPoint*>(Root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        SetRouteDownloadGuard(false);
        Form->Shown = 0;
        Form->Answer = c.Answer;
        Receive();
        TWaypointList route;
        FillRoute(route, c.Complete);
        MessageCatcher boxes;
        SendRoute(route);
        SendRoute(route); // sent again: not asked again
        EXPECT_EQ(Form->Shown, c.Shown) << c.Name;
        if (c.Shown) {
            EXPECT_TRUE(Form->GuardWhileShown) << c.Name;
        }
        EXPECT_EQ(GetRouteDownloadGuard(), c.GuardAfter) << c.Name;
        EXPECT_TRUE(boxes.Texts().empty()) << c.Name;
        ASSERT_EQ(Lines().size(), c.Kind ? 1u : 0u) << c.Name;
        if (!c.Kind)
            continue;
        TPDGPSPlottedLine* line = Lines()[0];
        EXPECT_EQ(line->GetName(), "Milford Track") << c.Name;
        EXPECT_EQ(GetShapePartKind(line->GetMapData(), 1), c.Kind) << c.Name;
        EXPECT_EQ(line->GetLineWidth(), c.Width) << c.Name;
        EXPECT_EQ(line->GetLineColor(), 255u) << c.Name;
        // Each waypoint where the filter projects it.
        ASSERT_EQ(line->VertexCount(), 2) << c.Name;
        double e = 0, n = 0;
        ASSERT_TRUE(Unit->GetProjector()(-45.42, -167.70, e, n));
        EXPECT_EQ(Vertices(line)[1],
                  (TKMapPoint{MapUnit(std::lround(e * 10)), MapUnit(std::lround(n * 10))}))
            << c.Name;
    }
    // Over one connection the question is asked once, also when the receiver went (unplugged,
    // or silent) and came back meanwhile: answered No, the guard keeps the receiver from sending
    // the route again; answered Points, the route sent again is neither asked about nor taken
    // again. A new connection asks again.
    for (int32_t answer : {0, 1}) {
        SCOPED_TRACE(answer);
        Root->Clear();
        Unit = dynamic_cast<TPDGPSPoint*>(Root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        Form->Shown = 0;
        Form->Answer = answer;
        Receive();
        TWaypointList route;
        FillRoute(route, true);
        SendRoute(route);
        ASSERT_EQ(Form->Shown, 1);
        EXPECT_EQ(GetRouteDownloadGuard(), answer == 0);
        for (TNMEAStatus lost : {nsClosed, nsOpen}) {
            Gps.Status(lost);
            ASSERT_FALSE(Unit->GetReceiving());
            Gps.Status(nsDecoded);
            ASSERT_TRUE(Unit->GetReceiving());
            SendRoute(route);
        }
        EXPECT_EQ(Form->Shown, 1);
        EXPECT_EQ(Lines().size(), answer == 1 ? 1u : 0u);
        Unit->SetActive(false);
        Receive();
        SendRoute(route);
        EXPECT_EQ(Form->Shown, 2);
        Unit->SetActive(false);
    }
}

TEST_F(GPSUnitTest, ARouteTakenAsIconsGoesToTheProduct)
{
    std::vector<std::string> got;
    C->OnRouteDownloaded = [&](void* Sender, const std::string& Name, IWaypointList* W,
                               int32_t Icon) {
        EXPECT_EQ(Sender, C);
        got.push_back(Name + " " + std::to_string(W->GetCount()) + " " + std::to_string(Icon));
    };
    for (bool ok : {false, true}) {
        C->SetIconPicker([ok](int32_t& Index) {
            Index = 4;
            return ok;
        });
        Root->Clear();
        Unit = dynamic_cast<TPDGPSPoint*>(Root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        Form->Answer = 3;
        Receive();
        TWaypointList route;
        FillRoute(route, true);
        SendRoute(route);
        EXPECT_TRUE(Lines().empty());
        EXPECT_FALSE(Unit->HasDownloadRequest());
    }
    EXPECT_EQ(got, std::vector<std::string>{"Milford Track 2 5"});
    EXPECT_TRUE(GetRouteDownloadGuard());
}

TEST_F(GPSUnitTest, ARequestThatCannotBeMetSaysWhy)
{
    struct Case {
        const char* Name;
        bool Receiving, Waypoints, Projector;
        std::vector<std::string> Boxes;
    } cases[] = {
        {"not connected", false, true, true, {"Not Connected"}},
        {"no waypoints", true, false, true, {"No waypoints are available"}},
        {"no projection", true, true, false, {"Unable to process waypoints"}},
    };
    for (const Case& c : cases) {
        Root->Clear();
        Unit = dynamic_cast<TPDGPSPoint*>(Root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        C->RegisterLivePoint(Unit);
        if (c.Receiving)
            Unit->SetReceiving(true);
        if (!c.Projector)
            Unit->SetProjector(nullptr);
        Unit->RequestLineDownload();
        TWaypointList route;
        if (c.Waypoints)
            FillRoute(route, true);
        else
            route.Finish();
        MessageCatcher boxes;
        Unit->ActiveRouteReceived("3", &route);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Unit->HasRouteToTake(); }, 10000));
        EXPECT_EQ(boxes.Texts(), c.Boxes) << c.Name;
        EXPECT_FALSE(Unit->HasDownloadRequest()) << c.Name;
        EXPECT_TRUE(Lines().empty()) << c.Name;
    }
}

TEST_F(GPSUnitTest, AStopLongerThanTheStopTimeRepeatsTheLastVertex)
{
    constexpr double Second = 1 / 86400.0;
    const TKMapPoint p0{26590000, 59900000}, p1{26590100, 59900000};
    // After the stop the walk turns north, or goes straight on east: the stop's vertex stays
    // either way, the next fix after it, not over it.
    const struct {
        const char* Name;
        TKMapPoint P2;
    } walks[] = {{"turning north", {26590100, 59900100}}, {"straight on", {26590200, 59900000}}};
    for (const auto& [name, p2] : walks) {
        for (int stopped : {40, 20}) {
            SCOPED_TRACE(std::string(name) + " after a stop of " + std::to_string(stopped) + " s");
            Unit->SetRecording(false);
            Unit->SetRecording(true);
            Unit->RecordTrackPoint(false, p0.y, p0.x, 46000, 5);
            Unit->RecordTrackPoint(false, p1.y, p1.x, 46000 + Second, 6);
            Unit->MarkStop(46000 + 2 * Second);
            Unit->RecordTrackPoint(false, p2.y, p2.x, 46000 + (2 + stopped) * Second, 7);
            TPDGPSPlottedLine* line = Unit->CurrentTrack();
            ASSERT_NE(line, nullptr);
            if (stopped > Unit->GetStopTime()) {
                EXPECT_EQ(Vertices(line), (std::vector<TKMapPoint>{p0, p1, p1, p2}));
                EXPECT_DOUBLE_EQ(line->TrackPoint(2).Time, 46000 + 2 * Second);
                EXPECT_EQ(line->TrackPoint(2).Altitude, 6);
                EXPECT_DOUBLE_EQ(line->TrackPoint(3).Time, 46000 + (2 + stopped) * Second);
            } else if (p2.y != p1.y) {
                EXPECT_EQ(Vertices(line), (std::vector<TKMapPoint>{p0, p1, p2}));
            } else {
                // A short stop is no stop: straight on thins as ever.
                EXPECT_EQ(Vertices(line), (std::vector<TKMapPoint>{p0, p2}));
            }
        }
    }
}

TEST_F(GPSUnitTest, TheUnitsOwnPositionIsRecordedMarked)
{
    Unit->CreateShapeAt({26590000, 59900000});
    EXPECT_EQ(Unit->GetExtent(false), (TKMapRect{26590000, 59900050, 26590050, 59900000}));
    Unit->SyncPositionFromShape(); // not recording: nothing
    EXPECT_TRUE(Lines().empty());
    Unit->SetRecording(true);
    const TDateTime before = Now();
    Unit->SyncPositionFromShape();
    ASSERT_EQ(Lines().size(), 1u);
    TPDGPSPlottedLine* line = Lines()[0];
    EXPECT_EQ(Vertices(line), std::vector<TKMapPoint>{(TKMapPoint{26590025, 59900025})});
    // Minus the clock's time marks it.
    EXPECT_LE(line->TrackPoint(0).Time, -before);
    EXPECT_GT(line->TrackPoint(0).Time, -before - 1.0 / 24);
    EXPECT_EQ(line->TrackPoint(0).Altitude, 0);
}

TEST_F(GPSUnitTest, ValuesAUnitCannotHoldLeaveItWorking)
{
    struct Case {
        int32_t Index;
        long double Value;
        long double Held;
    } cases[] = {
        {TPDGPSPoint::piPort, 7, cnCOM1},
        {TPDGPSPoint::piPort, -1, cnCOM1},
        {TPDGPSPoint::piPort, 2.4L, cnCOM3},
        {TPDGPSPoint::piPortParity, 5, cpNone},
        {TPDGPSPoint::piPortParity, 4, cpSpace},
        {TPDGPSPoint::piSensitivity, std::numeric_limits<double>::quiet_NaN(), 10},
        {TPDGPSPoint::piSensitivity, std::numeric_limits<double>::infinity(), 10},
        {TPDGPSPoint::piPortBaud, 70000, 65535},
        {TPDGPSPoint::piPortBaud, -5, 0},
    };
    for (const Case& c : cases) {
        Root->Clear();
        Unit = dynamic_cast<TPDGPSPoint*>(Root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        Unit->SetNumber(c.Index, c.Value);
        EXPECT_EQ(Unit->GetNumber(c.Index), c.Held) << c.Index << " " << double(c.Value);
    }
}

namespace {

// A fix along a zigzag, so that thinning keeps every one: 12:00:00 plus Index seconds, about
// 14 m further east than the last and 37 m north or south of it.
std::string ZigzagFix(int Index)
{
    const int t = 12 * 3600 + Index;
    char body[128];
    std::snprintf(body, sizeof body,
                  "GPGGA,%02d%02d%02d,4117.%03d,S,%.3f,E,1,08,0.9,45.0,M,19.6,M,,", t / 3600,
                  t / 60 % 60, t % 60, Index % 2 ? 20 : 0, 17446.0 + 0.01 * Index);
    return NMEASentence(body);
}

// A recording unit on a receiver behind a pseudo-terminal, asked with the real form.
class GPSUnitOnALineTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        ASSERT_TRUE(Line.Valid());
        SetSerialDevicePath(0, Line.SlavePath());
        SetRouteDownloadGuard(false);
        TKEventlogManager::ReleaseInstance();
        TKProcessGate::Instance()->SetOnMessage(
            [this](void*, int32_t Id, int32_t, int32_t) { Messages.push_back(Id); });
        C = TKCGPSController::Instance();
        C->SetSourceClass([] { return std::make_unique<TKCTarnelGPS>(); });
        C->SetDownloadFormClass(TKCGPSDownloadActiveRouteForm::FormClass());
        Root = NewItem<TPDGPSPoints>(nullptr, 1, "GPS Units");
        Unit = dynamic_cast<TPDGPSPoint*>(Root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        ASSERT_NE(Unit, nullptr);
    }
    void TearDown() override
    {
        Root.reset();
        delete TKCGPSController::AccessInstance(0);
        TKProcessGate::Instance()->SetOnMessage(nullptr);
        SetRouteDownloadGuard(false);
        TKEventlogManager::ReleaseInstance();
        MapObjectTest::TearDown();
    }
    int Recorded() const { return Unit->CurrentTrack() ? Unit->CurrentTrack()->VertexCount() : 0; }
    TGPS& Receiver() { return dynamic_cast<TKCTarnelGPS&>(*C->GetSource()).Receiver(); }
    // The status shown last is Id.
    bool Showing(int32_t Id) const { return !Messages.empty() && Messages.back() == Id; }
    // The fix times of the track being recorded, in seconds of the day, with their vertices.
    std::vector<std::string> TrackNow() const
    {
        std::vector<std::string> points;
        if (TPDGPSPlottedLine* track = Unit->CurrentTrack()) {
            const uint8_t* p = GetShapePartData(track->GetMapData(), 1);
            for (int32_t i = 0; i < track->VertexCount(); ++i) {
                const TKMapPoint v = LoadPackedPoint(p + 8 * i);
                points.push_back(std::to_string(std::lround(track->TrackPoint(i).Time * 86400)) +
                                 " " + std::to_string(v.x) + "," + std::to_string(v.y));
            }
        }
        return points;
    }

    ZoneSetting Zone{"UTC"}; // fix times are the times of day sent
    TempRegistry Registry;
    PseudoTerminal Line;
    TKCGPSController* C = nullptr;
    std::vector<int32_t> Messages;
    std::unique_ptr<TPDGPSPoints> Root;
    TPDGPSPoint* Unit = nullptr;
};

// A receiver that sends a zigzag fix every 100 ms into whichever line it is plugged into, once
// the program has made that line raw (opened it).
class ZigzagReceiver {
public:
    ZigzagReceiver()
    {
        FTimer.setInterval(100);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            termios t{};
            if (!FLine || ::tcgetattr(FLine->Master(), &t) != 0 || (t.c_lflag & ICANON))
                return;
            if (FLine->Write(ZigzagFix(FSent)))
                ++FSent;
            else
                ++FLost;
        });
        FTimer.start();
    }
    // None: unplugged, it sends nothing.
    void PlugInto(PseudoTerminal* Line) { FLine = Line; }
    int Sent() const { return FSent; }
    int Lost() const { return FLost; }

private:
    QTimer FTimer;
    PseudoTerminal* FLine = nullptr;
    int FSent = 0;
    int FLost = 0;
};

} // namespace

TEST_F(GPSUnitOnALineTest, FixesSentWhileTheRouteQuestionIsOpenReachTheTrackInOrder)
{
    Unit->SetAutoDetect(false);
    Unit->SetRecording(true);
    Unit->SetActive(true);
    ASSERT_TRUE(C->GetGPS()->IsOpen());

    // The receiver sends a piece every 100 ms: five fixes, then the route (its names, where its
    // waypoints are, the names again, now complete), then fixes again.
    const std::vector<std::string> route = {NMEASentence("GPRTE,1,1,c,1,HOME,BRIDGE"),
                                            NMEASentence("GPWPL,4117.190,S,17446.572,E,HOME") +
                                                NMEASentence("GPWPL,4117.400,S,17446.800,E,BRIDGE"),
                                            NMEASentence("GPRTE,1,1,c,1,HOME,BRIDGE")};
    int fixes = 0, lost = 0;
    size_t routeSent = 0;
    bool sending = true;
    QTimer receiver;
    receiver.setInterval(100);
    QObject::connect(&receiver, &QTimer::timeout, [&] {
        if (!sending)
            return;
        const bool routeNext = fixes >= 5 && routeSent < route.size();
        if (!Line.Write(routeNext ? route[routeSent++] : ZigzagFix(fixes++)))
            ++lost;
    });
    receiver.start();

    // The question stays open for two seconds of the event loop, then the route is taken as a
    // line.
    int sentWhenShown = -1, recordedWhenShown = -1, recordedWhenAnswered = -1;
    int sentWhenAnswered = -1;
    WhenShown<TKCGPSDownloadActiveRouteForm>([&](TKCGPSDownloadActiveRouteForm* F) {
        sentWhenShown = fixes;
        recordedWhenShown = Recorded();
        QTimer::singleShot(2000, F, [&, F] {
            sentWhenAnswered = fixes;
            recordedWhenAnswered = Recorded();
            QTest::mouseClick(F->RBLine, Qt::LeftButton);
            F->EBNewRouteName->setText("Kepler");
            QTest::mouseClick(F->BYes, Qt::LeftButton);
        });
    });
    MessageCatcher boxes;
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentWhenAnswered >= 0; }, 60000))
        << "no question; fixes sent " << fixes << ", recorded " << Recorded();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixes >= sentWhenAnswered + 5; }, 10000));
    sending = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Recorded() >= fixes; }, 10000))
        << "recorded " << Recorded() << " of " << fixes;
    receiver.stop();

    EXPECT_EQ(lost, 0);
    EXPECT_GE(sentWhenShown, 5);
    // The position went on while the question was open.
    EXPECT_GE(recordedWhenAnswered, recordedWhenShown + 10)
        << "sent " << sentWhenShown << " to " << sentWhenAnswered;
    // Every fix on the track, in the order sent.
    TPDGPSPlottedLine* track = Unit->CurrentTrack();
    ASSERT_NE(track, nullptr);
    std::vector<long> times, sent;
    for (int i = 0; i < track->VertexCount(); ++i)
        times.push_back(std::lround(track->TrackPoint(i).Time * 86400));
    for (int i = 0; i < fixes; ++i)
        sent.push_back(12 * 3600 + i);
    EXPECT_EQ(times, sent);
    // The route beside it, as answered.
    ASSERT_EQ(Unit->GetCount(), 2);
    auto* taken = dynamic_cast<TPDGPSPlottedLine*>(Unit->GetItem(1));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetName(), "Kepler");
    EXPECT_EQ(GetShapePartKind(taken->GetMapData(), 1), skPolyline);
    EXPECT_EQ(taken->VertexCount(), 2);
    EXPECT_TRUE(GetRouteDownloadGuard());
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_TRUE(TKEventlogManager::Instance()->GetEvents().Count() == 0)
        << TKEventlogManager::Instance()->GetEvents()[0];
}

// A search that finds nothing is given up with a box naming the ports that could not be used.
// The port is closed before the box shows: a receiver that speaks while it is up is not taken
// in, to be dropped when the box closes.
TEST_F(GPSUnitOnALineTest, NothingIsTakenInWhileTheNoReceiverBoxIsUp)
{
    SetSerialDevicePath(0, "/nonexistent/ttyUSB0");
    SetSerialDevicePath(1, Line.SlavePath());
    Unit->SetRecording(true);
    Unit->SetActive(true); // searches from COM1, which fails; COM2 is next
    auto* source = dynamic_cast<TKCTarnelGPS*>(C->GetSource());
    ASSERT_NE(source, nullptr);
    TGPS& gps = source->Receiver();
    ASSERT_TRUE(gps.GetAutoSearch());
    ASSERT_TRUE(Unit->IsWaiting());
    TDateTime clock = Now();
    gps.SetClock([&clock] { return clock; });

    std::string text;
    bool openWhenShown = true, searchingWhenShown = true, takenWhileShown = false;
    int fixes = 0;
    WhenShown<QMessageBox>([&](QMessageBox* Box) {
        text = Box->text().toStdString();
        openWhenShown = gps.IsOpen();
        searchingWhenShown = gps.GetAutoSearch();
        // The search's step to COM2 is due, and the receiver there speaks.
        clock += 4 / 86400.0;
        QTimer receiver;
        receiver.setInterval(100);
        QObject::connect(&receiver, &QTimer::timeout, [&] { Line.WriteSome(ZigzagFix(fixes++)); });
        receiver.start();
        takenWhileShown = QTest::qWaitFor([&] { return Unit->IsActive(); }, 3000);
        Box->button(QMessageBox::Ok)->click();
    });
    C->SearchTimer().OnTimer(); // twenty seconds without a receiver

    EXPECT_EQ(text.rfind("No GPS receiver was found. These ports could not be used:\nCOM1: ", 0),
              0u)
        << text;
    EXPECT_FALSE(openWhenShown);
    EXPECT_FALSE(searchingWhenShown);
    EXPECT_GT(fixes, 5);
    EXPECT_FALSE(takenWhileShown);
    EXPECT_EQ(Unit->CurrentTrack(), nullptr);
    EXPECT_FALSE(gps.IsOpen());
    EXPECT_FALSE(C->SearchTimer().GetEnabled());
    gps.SetClock(nullptr);
}

// The receiver of a recording unit is unplugged and, 3 s later, a receiver is plugged in behind
// the same device name. Meanwhile the unit says it is searching, with no box, and holds no
// other device; afterwards the fixes go on into the same track, every one recorded before
// still there, and nobody pressed Disconnect or Connect. With no device set for "COM1" the
// port is the first serial device found: while the receiver is away that is the serial port
// of the computer, which must not be taken for it.
TEST_F(GPSUnitOnALineTest, AReceiverPluggedBackInRecordsOnIntoTheSameTrack)
{
    struct Case {
        const char* Name;
        bool PortSet; // a device set for COM1 in the settings
        bool AutoDetect;
    } const Cases[] = {
        {"a link set for COM1, searched", true, true},
        {"the first device found, searched", false, true},
        {"the first device found, as set", false, false},
    };
    struct TFolder {
        ~TFolder() { SetSerialDevicesFolder(""); }
    } folder;
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        PseudoTerminal line, computerPort;
        ASSERT_TRUE(line.Valid() && computerPort.Valid());
        // A serial port with nothing attached, as most computers have.
        DeviceLink serial(dir.File("ttyS0"));
        ASSERT_TRUE(serial.PlugIn(computerPort));
        DeviceLink link(dir.File(c.PortSet ? "gps-receiver" : "ttyUSB0"));
        ASSERT_TRUE(link.PlugIn(line));
        SetSerialDevicesFolder(dir.Path().string());
        SetSerialDevicePath(0, c.PortSet ? link.Path() : std::string());
        Root->Clear();
        Unit = dynamic_cast<TPDGPSPoint*>(Root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        ASSERT_NE(Unit, nullptr);
        MessageCatcher boxes;
        ZigzagReceiver receiver;
        receiver.PlugInto(&line);
        Unit->SetAutoDetect(c.AutoDetect);
        Unit->SetRecording(true);
        Unit->SetActive(true); // searched: COM1 is found at once
        ASSERT_TRUE(QTest::qWaitFor([&] { return Unit->IsActive() && Recorded() >= 10; }, 30000))
            << "recorded " << Recorded() << " of " << receiver.Sent();
        EXPECT_TRUE(Showing(TKCGPSController::msgFound));

        // Unplugged between two fixes, once the program has all that was sent.
        receiver.PlugInto(nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Recorded() == receiver.Sent(); }, 10000));
        TPDGPSPlottedLine* track = Unit->CurrentTrack();
        const std::vector<std::string> before = TrackNow();
        QElapsedTimer away;
        away.start();
        line.CloseMaster();
        link.Unplug();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Showing(TKCGPSController::msgSearching); }, 10000))
            << "nothing said the receiver is gone";
        EXPECT_TRUE(Unit->IsWaiting());
        // Away 3 s, while the unit waits, holding nothing.
        bool other = false;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                other = other || OpenDescriptorOf(computerPort.SlavePath()) >= 0;
                return away.elapsed() >= 3000 || !Showing(TKCGPSController::msgSearching);
            },
            10000));
        EXPECT_FALSE(other) << "another device was taken for the receiver";
        EXPECT_TRUE(Showing(TKCGPSController::msgSearching));
        EXPECT_TRUE(Unit->IsWaiting());
        EXPECT_TRUE(Receiver().IsReopening());
        // The search's time-out is not running: nothing ends the wait but the user.
        EXPECT_FALSE(C->SearchTimer().GetEnabled());

        PseudoTerminal back;
        ASSERT_TRUE(back.Valid());
        ASSERT_TRUE(link.PlugIn(back));
        receiver.PlugInto(&back);
        const int sentBefore = receiver.Sent();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Recorded() >= sentBefore + 10; }, 30000))
            << "recorded " << Recorded() << " of " << receiver.Sent() << " after plugging back";
        receiver.PlugInto(nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Recorded() == receiver.Sent(); }, 10000));

        EXPECT_EQ(Unit->CurrentTrack(), track);
        EXPECT_EQ(Unit->GetCount(), 1) << "the fixes after went into a track of their own";
        const std::vector<std::string> after = TrackNow();
        ASSERT_GE(after.size(), before.size());
        EXPECT_EQ(
            std::vector<std::string>(after.begin(), after.begin() + std::ptrdiff_t(before.size())),
            before);
        // Every fix, before and after, in the order sent.
        std::vector<long> times, sent;
        for (const std::string& point : after)
            times.push_back(std::stol(point));
        for (int i = 0; i < receiver.Sent(); ++i)
            sent.push_back(12 * 3600 + i);
        EXPECT_EQ(times, sent);
        EXPECT_TRUE(Unit->IsActive());
        EXPECT_TRUE(Showing(TKCGPSController::msgFound));
        EXPECT_EQ(OpenDescriptorOf(computerPort.SlavePath()), -1);
        EXPECT_EQ(receiver.Lost(), 0);
        EXPECT_TRUE(boxes.Texts().empty());
        Unit->SetActive(false);
    }
}

// "Disconnect" while the receiver is away ends the wait: the status is cleared, the device is
// not tried again, and what was closed when it went is not closed again.
TEST_F(GPSUnitOnALineTest, DisconnectWhileTheReceiverIsAwayEndsTheWait)
{
    TempDir dir;
    DeviceLink link(dir.File("gps-receiver"));
    ASSERT_TRUE(link.PlugIn(Line));
    SetSerialDevicePath(0, link.Path());
    MessageCatcher boxes;
    ZigzagReceiver receiver;
    receiver.PlugInto(&Line);
    Unit->SetAutoDetect(false);
    Unit->SetRecording(true);
    TPDGPSPropertiesForm form;
    form.ShowGPSPoint(Unit, 1, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.ConnectBtn, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Unit->IsActive() && Recorded() >= 3; }, 30000));
    const int held = OpenDescriptorOf(Line.SlavePath());
    ASSERT_GE(held, 0);

    receiver.PlugInto(nullptr);
    Line.CloseMaster();
    link.Unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Showing(TKCGPSController::msgSearching); }, 10000));
    ASSERT_TRUE(Receiver().IsReopening());
    EXPECT_EQ(form.ConnectBtn->text(), "Disconnect");
    EXPECT_FALSE(C->SearchTimer().GetEnabled());
    // The dead device's descriptor was let go; its number now belongs to another file.
    EXPECT_EQ(OpenDescriptorOf(Line.SlavePath()), -1);
    const int other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::dup2(other, held), held);
    ::close(other);

    QTest::mouseClick(form.ConnectBtn, Qt::LeftButton);
    EXPECT_NE(::fcntl(held, F_GETFD), -1) << "a descriptor closed twice";
    ::close(held);
    EXPECT_EQ(form.ConnectBtn->text(), "Connect");
    EXPECT_FALSE(Unit->IsActive() || Unit->IsWaiting());
    EXPECT_FALSE(Receiver().IsReopening());
    EXPECT_TRUE(Showing(TKCGPSController::msgCleared));
    // A receiver plugged in after is left alone.
    PseudoTerminal back;
    ASSERT_TRUE(link.PlugIn(back));
    TDateTime clock = Now();
    Receiver().SetClock([&clock] { return clock; });
    for (int i = 0; i < 10; ++i) {
        clock += 1 / 86400.0;
        Receiver().Poll();
    }
    EXPECT_FALSE(Receiver().IsOpen());
    EXPECT_EQ(OpenDescriptorOf(back.SlavePath()), -1);
    Receiver().SetClock(nullptr);
    EXPECT_TRUE(boxes.Texts().empty());
    form.ShowGPSPoint(nullptr, 0, false);
}

// A search the user asked for that ends with nothing received says, port by port, what
// happened: the port set opened and stayed silent, or its receiver went before it was found.
// The unit then waits no more, and nothing is read or tried again behind the box.
TEST_F(GPSUnitOnALineTest, AFruitlessSearchNamesEveryPortWithWhatHappenedOnIt)
{
    struct Case {
        const char* Name;
        bool AutoDetect;
        bool Unplugged;
        const char* Sent; // by the receiver once its line is open
        std::string Told; // after the lead; the device filled in for %
    } const Cases[] = {
        {"searched, the receiver not talking yet", true, false, "",
         "COM1: % opened, nothing was received\n"
         "COM2: No serial device is set for this port\n"
         "COM3: No serial device is set for this port\n"
         "COM4: No serial device is set for this port"},
        {"as set, the receiver sending no sentence", false, false, "$GPGGA,1,2*00\r\nnoise",
         "COM1: % opened, bytes came but no valid sentence"},
        {"as set, the receiver unplugged before it spoke", false, true, "",
         "COM1: Cannot open %: No such file or directory"},
    };
    // No other serial device: the ports after COM1 have none.
    TempDir devices;
    struct TFolder {
        ~TFolder() { SetSerialDevicesFolder(""); }
    } folder;
    SetSerialDevicesFolder(devices.Path().string());
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        PseudoTerminal line;
        ASSERT_TRUE(line.Valid());
        DeviceLink link(dir.File("gps-receiver"));
        ASSERT_TRUE(link.PlugIn(line));
        SetSerialDevicePath(0, link.Path());
        Root->Clear();
        Unit = dynamic_cast<TPDGPSPoint*>(Root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        Unit->SetAutoDetect(c.AutoDetect);
        Unit->SetActive(true);
        ASSERT_TRUE(Receiver().IsOpen());
        ASSERT_TRUE(Unit->IsWaiting());
        ASSERT_TRUE(C->SearchTimer().GetEnabled());
        TDateTime clock = 46000.5;
        Receiver().SetClock([&clock] { return clock; });
        if (*c.Sent) {
            ASSERT_TRUE(line.Write(c.Sent));
            // Read once what is after the last sentence is held.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return Receiver().Framer().Buffer().find("noise") != std::string::npos; },
                10000));
        }
        if (c.Unplugged) {
            line.CloseMaster();
            link.Unplug();
            ASSERT_TRUE(QTest::qWaitFor([&] { return Receiver().IsReopening(); }, 10000));
            // Tried again and again while the search's time runs.
            for (int i = 0; i < 4; ++i) {
                clock += 2 / 86400.0;
                Receiver().Poll();
            }
            ASSERT_TRUE(Receiver().IsReopening());
        } else {
            // Every port and baud rate in turn, the receiver's port twice.
            for (int i = 0; i < 6; ++i) {
                clock += 3.5 / 86400.0;
                Receiver().Poll();
            }
        }
        std::string text;
        bool openWhenShown = true;
        WhenShown<QMessageBox>([&](QMessageBox* Box) {
            text = Box->text().toStdString();
            openWhenShown = Receiver().IsOpen() || Receiver().IsReopening();
            Box->button(QMessageBox::Ok)->click();
        });
        C->SearchTimer().OnTimer(); // twenty seconds without a receiver
        std::string told = c.Told;
        for (size_t at; (at = told.find('%')) != std::string::npos;)
            told.replace(at, 1, link.Path());
        EXPECT_EQ(text, "No GPS receiver was found. These ports could not be used:\n" + told);
        EXPECT_FALSE(openWhenShown);
        EXPECT_FALSE(Unit->IsActive() || Unit->IsWaiting()) << "the unit still waits";
        EXPECT_TRUE(Showing(TKCGPSController::msgCleared));
        // A receiver plugged in after is left alone.
        PseudoTerminal back;
        ASSERT_TRUE(link.PlugIn(back));
        for (int i = 0; i < 10; ++i) {
            clock += 1 / 86400.0;
            Receiver().Poll();
        }
        EXPECT_FALSE(Receiver().IsOpen());
        EXPECT_EQ(OpenDescriptorOf(back.SlavePath()), -1);
        Receiver().SetClock(nullptr);
    }
}

// A unit freed while its receiver is away, or while it is still searched for, whatever frees
// it, takes its receiver and its search with it: "Searching for GPS..." is cleared, the
// search's time-out stops, and a receiver plugged back in is left alone.
TEST_F(GPSUnitOnALineTest, AUnitFreedWhileItWaitsLetsItsReceiverGo)
{
    struct Case {
        const char* Name;
        bool Document; // the whole "GPS Units" freed, as at the program's close
        bool Found;    // else freed during the search the connection started
    } const Cases[] = {
        // First: the receiver searches while no unit has set it up otherwise.
        {"the unit deleted while searched for", false, false},
        {"the unit deleted", false, true},
        {"its document freed", true, true},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        if (!Root)
            Root = NewItem<TPDGPSPoints>(nullptr, 1, "GPS Units");
        Root->Clear();
        Unit = dynamic_cast<TPDGPSPoint*>(Root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        TempDir dir;
        PseudoTerminal line;
        ASSERT_TRUE(line.Valid());
        DeviceLink link(dir.File("gps-receiver"));
        ASSERT_TRUE(link.PlugIn(line));
        SetSerialDevicePath(0, link.Path());
        ZigzagReceiver receiver;
        receiver.PlugInto(c.Found ? &line : nullptr);
        Unit->SetAutoDetect(!c.Found);
        Unit->SetActive(true);
        if (c.Found) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return Unit->GetReceiving(); }, 30000));
            receiver.PlugInto(nullptr);
            line.CloseMaster();
            link.Unplug();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return Showing(TKCGPSController::msgSearching) && Receiver().IsReopening(); },
                10000));
        } else {
            ASSERT_TRUE(Receiver().GetAutoSearch() && C->SearchTimer().GetEnabled());
            ASSERT_TRUE(Showing(TKCGPSController::msgSearching));
            line.CloseMaster();
            link.Unplug();
        }

        if (c.Document)
            Root.reset();
        else
            delete Unit;
        Unit = nullptr;
        EXPECT_FALSE(Receiver().IsReopening());
        EXPECT_FALSE(Receiver().IsOpen());
        EXPECT_FALSE(Receiver().GetAutoSearch());
        EXPECT_FALSE(C->SearchTimer().GetEnabled());
        EXPECT_TRUE(Showing(TKCGPSController::msgCleared));
        EXPECT_EQ(C->GetStatusMessage(), TKCGPSController::msgCleared);
        PseudoTerminal back;
        ASSERT_TRUE(link.PlugIn(back));
        TDateTime clock = 46000.5;
        Receiver().SetClock([&clock] { return clock; });
        for (int i = 0; i < 10; ++i) {
            clock += 1 / 86400.0;
            Receiver().Poll();
        }
        EXPECT_FALSE(Receiver().IsOpen());
        EXPECT_EQ(OpenDescriptorOf(back.SlavePath()), -1);
        Receiver().SetClock(nullptr);
    }
}
