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

} // namespace

TEST(PDGPSMarker, AMovedMarkerLeavesNothingWhereItWas)
{
    ProgramFolder folder;
    auto form = StartPadrel<TPDMainForm>();
    TKMOMapper& map = *form->MainMap;
    TKCGPSController* gps = TKCGPSController::Instance();
    FakeNMEAGPS receiver;
    // The controller outlives the window: it goes before the receiver it listens to.
    struct TForget {
        ~TForget() { delete TKCGPSController::AccessInstance(0); }
    } forget;
    gps->SetSourceClass([&receiver] {
        auto filter = std::make_unique<TNMEAGPSFilter>();
        filter->SetSource(&receiver);
        return filter;
    });
    TKC* units = form->Control()->GetDataManager()->GetGPSUnits();
    auto* unit = dynamic_cast<TPDGPSPoint*>(units->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
    ASSERT_NE(unit, nullptr);
    unit->SetStayOnScreen(false);
    unit->SetActive(true);
    ASSERT_EQ(gps->GetGPS(), &receiver);
    receiver.Status(nsDecoded);
    ASSERT_TRUE(unit->IsActive());

    // Ten fixes along a diagonal of the map, 30 pixels apart, each shown before the next; the
    // controller's redraw tick comes between them as well.
    std::vector<QPoint> places;
    for (int i = 0; i < 10; ++i)
        places.push_back(QPoint(100 + 30 * i, 60 + 20 * i));
    ASSERT_LT(places.back().x() + 20, map.width());
    ASSERT_LT(places.back().y() + 20, map.height());
    for (const QPoint& p : places) {
        TKMapPoint at;
        map.ScreenToMap(TPoint(p.x(), p.y()), at);
        unit->SetPosition(at.y / 10.0, at.x / 10.0, 0, 0);
        QTest::qWait(20);
        gps->RedrawLiveGPSPoints();
        QTest::qWait(20);
    }
    const QImage moved = ShownMap(map);
    SaveShot(moved, "gps-marker-moved");

    // The same map drawn from nothing.
    map.MarkBufferDirty();
    map.Invalidate();
    QTest::qWait(50);
    const QImage fresh = ShownMap(map);
    SaveShot(fresh, "gps-marker-fresh");

    const QRect last(places.back() - QPoint(20, 20), QSize(41, 41));
    EXPECT_GT(MarkerPixels(fresh, last), 200) << "no marker at the last fix";
    EXPECT_GT(MarkerPixels(moved, last), 200) << "the map does not show the marker at the last fix";
    for (size_t i = 0; i + 1 < places.size(); ++i)
        EXPECT_EQ(MarkerPixels(moved, QRect(places[i] - QPoint(8, 8), QSize(17, 17))), 0)
            << "a marker is left at fix " << i + 1;
    ASSERT_EQ(moved.size(), fresh.size());
    int differ = 0;
    for (int y = 0; y < moved.height(); ++y)
        for (int x = 0; x < moved.width(); ++x)
            differ += moved.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differ, 0) << "pixels that differ from a fresh drawing";

    unit->SetActive(false);
    CloseAndFree(form);
}
