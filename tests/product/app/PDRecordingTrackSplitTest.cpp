// A track split in two while its unit goes on recording: the fixes to come extend the half that
// ends where the receiver is, the other half keeps its points, and both are kept over a restart.
#include "product/app/PDAppControl.h"

#include "gps/GPSPlottedLine.h"
#include "gps/GPSUnits.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/system/SerialPort.h"
#include "product/app/PDMainForm.h"
#include "product/app/PDManager.h"
#include "tests/product/MapObjectPoints.h"
#include "tests/product/ProgramFolder.h"
#include "tests/product/RecordedTracks.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/PseudoTerminal.h"

#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

class RecordingStarted : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override
    {
        if (Unit)
            Unit->SetActive(false);
        if (Form)
            CloseAndFree(Form);
    }
    void Start()
    {
        Form = StartPadrel<TPDMainForm>();
        Control = Form->Control();
        Map = Form->MainMap;
        Unit = nullptr;
    }
    void Restart()
    {
        if (Unit)
            Unit->SetActive(false);
        CloseAndFree(Form);
        Start();
    }
    TPDGPSPoint* AddUnit()
    {
        Unit = dynamic_cast<TPDGPSPoint*>(
            Control->GetDataManager()->GetGPSUnits()->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        return Unit;
    }
    std::vector<TPDGPSPlottedLine*> Tracks() const { return FirstUnitTracks(Control); }
    using TFix = TTrackFix;
    static std::vector<TFix> Records(TPDGPSPlottedLine* Track) { return TrackFixes(Track); }
    QPoint OnScreen(const TKMapPoint& P) const { return ::OnScreen(Map, P); }

    ProgramFolder Folder;
    std::unique_ptr<TPDMainForm> Form;
    TPDAppControl* Control = nullptr;
    TKMOIconMapper* Map = nullptr;
    TPDGPSPoint* Unit = nullptr;
};

template <class T> std::vector<T> Part(const std::vector<T>& V, size_t From, size_t To)
{
    return std::vector<T>(V.begin() + std::ptrdiff_t(From), V.begin() + std::ptrdiff_t(To));
}

} // namespace

TEST_F(RecordingStarted, FixesAfterASplitExtendTheHalfThatEndsAtTheReceiver)
{
    ASSERT_NE(AddUnit(), nullptr);
    Unit->SetRecording(true);
    const TKMapPoint zigzag[] = {{0, 0}, {1000, 800}, {2000, 0}, {3000, 800}, {4000, 0}};
    TDateTime time = 46000;
    for (const TKMapPoint& p : zigzag)
        Unit->RecordTrackPoint(false, p.y, p.x, time += 1 / 86400.0, 10);
    TPDGPSPlottedLine* head = Unit->CurrentTrack();
    ASSERT_NE(head, nullptr);
    {
        MessageCatcher answers(QMessageBox::Yes);
        Control->SplitLineAtPoint(head, {2000, 0});
        ASSERT_EQ(answers.Count(), 1u);
    }
    Unit->RecordTrackPoint(false, 800, 5000, time += 1 / 86400.0, 10);
    Unit->RecordTrackPoint(false, 0, 6000, time += 1 / 86400.0, 10);

    const std::vector<TPDGPSPlottedLine*> halves = Tracks();
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0], head);
    EXPECT_EQ(FirstPartPoints(halves[0]),
              (std::vector<TKMapPoint>{{0, 0}, {1000, 800}, {2000, 0}}));
    EXPECT_EQ(FirstPartPoints(halves[1]),
              (std::vector<TKMapPoint>{{2000, 0}, {3000, 800}, {4000, 0}, {5000, 800}, {6000, 0}}));
    EXPECT_EQ(halves[1]->TrackPointCount(), 5);
    EXPECT_EQ(Unit->CurrentTrack(), halves[1]);
}

TEST_F(RecordingStarted, ATrackSplitWhileTheReceiverGoesOnGrowsAtItsEndAndIsKeptOverARestart)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Valid());
    SetSerialDevicePath(0, pty.SlavePath());
    ASSERT_NE(AddUnit(), nullptr);
    Unit->SetAutoDetect(false);
    Unit->SetPort(cnCOM1);
    Unit->SetStayOnScreen(false);
    Unit->SetSensitivity(0.5);
    Unit->SetRecording(true);
    Unit->SetActive(true);
    ASSERT_TRUE(Unit->IsActive() || Unit->IsWaiting());

    // A car driving north from Paekakariki, one fix (GGA and RMC) a second.
    std::ifstream in(std::filesystem::path(PADREL_TEST_DATA) / "gps" / "kapiti-drive.nmea",
                     std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    ASSERT_GT(lines.size(), 120u);
    size_t sent = 0;
    // Sends the log up to its fix Fixes (counted from the start), each taken before the next.
    const auto driveTo = [&](int Fixes) {
        for (; sent < lines.size() && int(sent / 2) < Fixes; ++sent) {
            const std::string& line = lines[sent];
            const TKMapPoint before = Unit->LastPosition();
            ASSERT_TRUE(pty.Write(line));
            if (line.find("GGA,") != std::string::npos && line.find(",S,") != std::string::npos) {
                ASSERT_TRUE(RunUntil([&] { return Unit->LastPosition() != before; }, 20000))
                    << "the fix of line " << sent + 1 << " was not taken";
            }
        }
    };
    driveTo(40);
    TPDGPSPlottedLine* track = Unit->CurrentTrack();
    ASSERT_NE(track, nullptr);
    const std::vector<TKMapPoint> driven = FirstPartPoints(track);
    const std::vector<TFix> fixes = Records(track);
    ASSERT_GE(driven.size(), 10u);
    ASSERT_EQ(fixes.size(), driven.size());
    EXPECT_EQ(driven.back(), Unit->LastPosition());

    // The track in view; the user selects it and Ctrl+clicks its middle vertex in delete-point
    // mode.
    TKMapRect box = GetShapeRecordBounds(track->GetMapData());
    const MapUnit mx = MapRectWidth(box) / 4, my = MapRectHeight(box) / 4;
    Map->SetViewRect({box.Left - mx, box.Top + my, box.Right + mx, box.Bottom - my}, true, true);
    ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
    Control->Selection->Select(track, false);
    Control->SetInteractorMode(2);
    const size_t b = driven.size() / 2; // the vertex split at, counted from 1
    {
        MessageCatcher answers(QMessageBox::Yes);
        QCoreApplication::processEvents();
        QTest::mouseClick(Map, Qt::LeftButton, Qt::ControlModifier, OnScreen(driven[b - 1]));
        ASSERT_EQ(answers.Count(), 1u);
    }
    Control->SetInteractorMode(0);
    ASSERT_EQ(Tracks().size(), 2u);

    // The drive goes on.
    driveTo(70);
    const TKMapPoint end = Unit->LastPosition();
    const auto checkHalves = [&] {
        const std::vector<TPDGPSPlottedLine*> halves = Tracks();
        ASSERT_EQ(halves.size(), 2u);
        // The first half keeps its points and fixes, up to where it was split.
        EXPECT_EQ(FirstPartPoints(halves[0]), Part(driven, 0, b));
        EXPECT_EQ(Records(halves[0]), Part(fixes, 0, b));
        // The second half starts with the rest of the track and goes on to the receiver.
        const std::vector<TKMapPoint> tail = FirstPartPoints(halves[1]);
        const std::vector<TFix> tailFixes = Records(halves[1]);
        ASSERT_GT(tail.size(), driven.size() - b + 10);
        EXPECT_EQ(Part(tail, 0, driven.size() - b + 1), Part(driven, b - 1, driven.size()));
        EXPECT_EQ(Part(tailFixes, 0, driven.size() - b + 1), Part(fixes, b - 1, fixes.size()));
        EXPECT_EQ(tail.back(), end);
        ASSERT_EQ(tailFixes.size(), tail.size());
        for (size_t i = 1; i < tailFixes.size(); ++i)
            EXPECT_GT(tailFixes[i].first, tailFixes[i - 1].first) << "fix " << i;
    };
    checkHalves();
    EXPECT_EQ(Unit->CurrentTrack(), Tracks()[1]);

    // Saved at close, read at the next start.
    Restart();
    checkHalves();
}

TEST_F(RecordingStarted, EditsOfASplitTrackAndOfATrackReadBackKeepEachVertexsFix)
{
    ASSERT_NE(AddUnit(), nullptr);
    Unit->SetRecording(true);
    // A zigzag, so that thinning keeps every fix; fix N at 12:00 plus N seconds and N metres.
    const TKMapPoint zigzag[] = {
        {10000, 10000}, {11000, 10800}, {12000, 10000}, {13000, 10800}, {14000, 10000}};
    const auto fix = [](int N) { return TFix{46000.5 + N / 86400.0, int16_t(N)}; };
    const auto record = [&](const TKMapPoint& At, int N) {
        Unit->RecordTrackPoint(false, At.y, At.x, fix(N).first, fix(N).second);
    };
    for (int n = 0; n < 5; ++n)
        record(zigzag[n], n);
    TPDGPSPlottedLine* track = Unit->CurrentTrack();
    ASSERT_NE(track, nullptr);
    Map->SetViewRect({9000, 12000, 17000, 8000}, true, true);
    ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
    Control->Selection->Select(track, false);
    const auto clickInDeletePointMode = [&](const TKMapPoint& At, Qt::KeyboardModifiers Keys) {
        Control->SetInteractorMode(2);
        QCoreApplication::processEvents();
        QTest::mouseClick(Map, Qt::LeftButton, Keys, OnScreen(At));
        Control->SetInteractorMode(0);
    };

    // Split at the third vertex; the newest vertex deleted before the next fix, which lies on
    // from fix 3 through it: fix 3 stays.
    {
        MessageCatcher answers(QMessageBox::Yes);
        clickInDeletePointMode(zigzag[2], Qt::ControlModifier);
        ASSERT_EQ(answers.Count(), 1u);
    }
    ASSERT_EQ(Tracks().size(), 2u);
    TPDGPSPlottedLine* tail = Tracks()[1];
    Control->Selection->Select(tail, false);
    clickInDeletePointMode(zigzag[4], Qt::NoModifier);
    record({15000, 9200}, 5);
    record({16000, 10000}, 6);
    const std::vector<TKMapPoint> head = {zigzag[0], zigzag[1], zigzag[2]};
    const std::vector<TKMapPoint> tailPoints = {zigzag[2], zigzag[3], {15000, 9200},
                                                {16000, 10000}};
    const std::vector<TFix> tailFixes = {fix(2), fix(3), fix(5), fix(6)};
    EXPECT_EQ(FirstPartPoints(tail), tailPoints);
    EXPECT_EQ(Records(tail), tailFixes);

    // Read back at the next start, the first half's middle vertex deleted: each vertex keeps
    // its own fix, then and after the start that follows.
    Restart();
    ASSERT_EQ(Tracks().size(), 2u);
    EXPECT_EQ(FirstPartPoints(Tracks()[0]), head);
    EXPECT_EQ(Records(Tracks()[0]), (std::vector<TFix>{fix(0), fix(1), fix(2)}));
    Map->SetViewRect({9000, 12000, 17000, 8000}, true, true);
    ASSERT_TRUE(RunUntil([&] { return !Map->IsViewChangePending(); }));
    Control->Selection->Select(Tracks()[0], false);
    clickInDeletePointMode(zigzag[1], Qt::NoModifier);
    const auto checkEdited = [&] {
        const std::vector<TPDGPSPlottedLine*> halves = Tracks();
        ASSERT_EQ(halves.size(), 2u);
        EXPECT_EQ(FirstPartPoints(halves[0]), (std::vector<TKMapPoint>{zigzag[0], zigzag[2]}));
        EXPECT_EQ(Records(halves[0]), (std::vector<TFix>{fix(0), fix(2)}));
        EXPECT_EQ(FirstPartPoints(halves[1]), tailPoints);
        EXPECT_EQ(Records(halves[1]), tailFixes);
    };
    checkEdited();
    Restart();
    checkEdited();
}
