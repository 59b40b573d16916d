// The live GPS position on the main map: each move shows the marker at the new place only, and
// what the map shows after many moves is what a fresh drawing of the map shows.

#include "ProgramFolder.h"
#include "gps/GPSController.h"
#include "gps/GPSFilter.h"
#include "gps/GPSUnits.h"
#include "product/app/PDManager.h"
#include "tests/support/FakeNMEAGPS.h"
#include "tests/support/WindowShots.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

// What the screen shows of the map view.
QImage ShownMap(const TKMOMapper& Map)
{
    QCoreApplication::processEvents();
    const QWidget* window = Map.window();
    QScreen* screen = window->screen();
    const QPoint at = Map.mapTo(window, QPoint(0, 0));
    return screen->grabWindow(window->winId(), at.x(), at.y(), Map.width(), Map.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The marker's wedges are pure red and yellow; the test map has neither.
int MarkerPixels(const QImage& Image, const QRect& Around)
{
    int n = 0;
    const QRect r = Around.intersected(Image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = Image.pixel(x, y) & 0xFFFFFF;
            n += p == 0xFF0000 || p == 0xFFFF00;
        }
    return n;
}

// The product's main window on a small map, with a GPS unit that hears a receiver and has
// taken a first fix; the map stays where it is while the unit moves.
class PDGPSMarker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The controller's source is made once: this program's must be the fake receiver, not
        // one a program started before in this process connected.
        delete TKCGPSController::AccessInstance(0);
        Form = StartPadrel<TPDMainForm>();
        TKCGPSController* gps = TKCGPSController::Instance();
        gps->SetSourceClass([this] {
            auto filter = std::make_unique<TNMEAGPSFilter>();
            filter->SetSource(&Receiver);
            return filter;
        });
        TKC* units = Form->Control()->GetDataManager()->GetGPSUnits();
        Unit = dynamic_cast<TPDGPSPoint*>(units->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
        ASSERT_NE(Unit, nullptr);
        Unit->SetStayOnScreen(false);
        Unit->SetActive(true);
        ASSERT_EQ(gps->GetGPS(), &Receiver);
        Receiver.Status(nsDecoded);
        ASSERT_TRUE(Unit->IsActive());
    }
    void TearDown() override
    {
        if (Unit)
            Unit->SetActive(false);
        // The controller goes with the window, before the receiver it listens to.
        CloseAndFree(Form);
    }
    // A fix at a pixel of the main map, shown; the controller's redraw tick comes after it.
    void FixAt(const QPoint& P)
    {
        TKMapPoint at;
        Form->MainMap->ScreenToMap(TPoint(P.x(), P.y()), at);
        Unit->SetPosition(at.y / 10.0, at.x / 10.0, 0, 0);
        QTest::qWait(20);
        TKCGPSController::Instance()->RedrawLiveGPSPoints();
        QTest::qWait(20);
    }
    // What the map shows now, and what it shows once drawn again from nothing.
    static QImage Redrawn(TKMOMapper& Map)
    {
        Map.MarkBufferDirty();
        Map.Invalidate();
        QTest::qWait(50);
        return ShownMap(Map);
    }

    ProgramFolder Folder;
    FakeNMEAGPS Receiver;
    std::unique_ptr<TPDMainForm> Form;
    TPDGPSPoint* Unit = nullptr;
};

int Differing(const QImage& A, const QImage& B)
{
    if (A.size() != B.size())
        return A.width() * A.height();
    int n = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x)
            n += A.pixel(x, y) != B.pixel(x, y);
    return n;
}

} // namespace

TEST_F(PDGPSMarker, AMovedMarkerLeavesNothingWhereItWas)
{
    TKMOMapper& map = *Form->MainMap;
    // Ten fixes along a diagonal of the map, 30 pixels apart, each shown before the next.
    std::vector<QPoint> places;
    for (int i = 0; i < 10; ++i)
        places.push_back(QPoint(100 + 30 * i, 60 + 20 * i));
    ASSERT_LT(places.back().x() + 20, map.width());
    ASSERT_LT(places.back().y() + 20, map.height());
    for (const QPoint& p : places)
        FixAt(p);
    const QImage moved = ShownMap(map);
    SaveShot(moved, "gps-marker-moved");
    SaveScreenShot("gps-marker-window");
    const QImage fresh = Redrawn(map);
    SaveShot(fresh, "gps-marker-fresh");

    const QRect last(places.back() - QPoint(20, 20), QSize(41, 41));
    EXPECT_GT(MarkerPixels(fresh, last), 200) << "no marker at the last fix";
    EXPECT_GT(MarkerPixels(moved, last), 200) << "the map does not show the marker at the last fix";
    for (size_t i = 0; i + 1 < places.size(); ++i)
        EXPECT_EQ(MarkerPixels(moved, QRect(places[i] - QPoint(8, 8), QSize(17, 17))), 0)
            << "a marker is left at fix " << i + 1;
    EXPECT_EQ(Differing(moved, fresh), 0) << "pixels that differ from a fresh drawing";
}

// The split-screen map beside the main map draws through the same off-screen canvas: the
// position drawn on the main map while the split map paints must not end up in its picture.
TEST_F(PDGPSMarker, TheSplitMapKeepsItsOwnPicture)
{
    Form->Control()->ToggleSplitMap();
    TKMOMapper* split = Form->Control()->SplitMap;
    ASSERT_NE(split, nullptr);
    QTest::qWait(100);
    TKMOMapper& map = *Form->MainMap;
    const QPoint place(map.width() / 2, map.height() / 2);
    for (int i = 0; i < 3; ++i) {
        FixAt(place + QPoint(10 * i, 0));
        split->Invalidate();
        QTest::qWait(50);
    }
    const QImage shownSplit = ShownMap(*split);
    const QImage shownMain = ShownMap(map);
    SaveShot(shownSplit, "gps-marker-split");
    SaveScreenShot("gps-marker-split-window");
    EXPECT_EQ(MarkerPixels(shownSplit, shownSplit.rect()), 0) << "the split map shows a marker";
    const QPoint last = place + QPoint(20, 0);
    EXPECT_GT(MarkerPixels(shownMain, QRect(last - QPoint(20, 20), QSize(41, 41))), 200)
        << "the main map does not show the marker";
    EXPECT_EQ(Differing(shownSplit, Redrawn(*split)), 0)
        << "the split map differs from a fresh drawing of it";
    Form->Control()->ToggleSplitMap();
}
