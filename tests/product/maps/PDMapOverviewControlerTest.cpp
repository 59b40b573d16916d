#include "product/maps/PDMapOverviewControler.h"

#include "appframework/paint/KPanelHost.h"
#include "appframework/paint/PaintPanel.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/graphics/Bitmap.h"
#include "tests/product/SampleMapFixture.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

QColor ToQColor(TColor C)
{
    return QColor(GetRValue(C), GetGValue(C), GetBValue(C));
}

int32_t CountColor(const QImage& Image, TColor Color)
{
    const QRgb want = ToQColor(Color).rgb();
    int32_t n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += Image.pixel(x, y) == want;
    return n;
}

// An overview panel of a given size over an empty map-data tree, with a main map of its own.
struct BareOverview {
    BareOverview(int32_t Width, int32_t Height)
    {
        Root = NewItem<TKDMORoot>(nullptr, -1, "Map");
        Main = new TKMOMapper(&MainWindow);
        MainWindow.resize(100, 100);
        Main->SetBounds(0, 0, 100, 100);
        Main->ConnectAppControl(Host);
        // Neither white nor grey, so that a bevel always shows on it.
        Main->SetColorMapBckGnd(RGB(90, 160, 200));
        Panel = new TPaintPanel(&Window);
        Panel->SetIndentBorderStyle(ibsNone);
        Window.resize(Width, Height);
        Panel->SetBounds(0, 0, Width, Height);
        Overview = std::make_unique<TPDMapOverviewControler>(Panel, &Position, Root.get(), Main,
                                                             &Host);
        Overview->PanelResize(Panel);
    }
    // The panel as it paints now.
    QImage Painted() { return Panel->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRgb BitmapPixel(int32_t X, int32_t Y) { return Overview->GetBitmap().Image().pixel(X, Y); }

    TKPanelHost Host;
    std::unique_ptr<TKDMORoot> Root;
    QWidget MainWindow;
    TKMOMapper* Main;
    QWidget Window;
    TPaintPanel* Panel;
    QLabel Position;
    std::unique_ptr<TPDMapOverviewControler> Overview;
};

struct ExtentCase {
    int32_t Width, Height;
    TKMapRect Extent;
    // The extent's width in panel pixels, at the scale found.
    double Scale;
};

TEST(PDMapOverview, TheCountryFitsThePanelCentredOnIt)
{
    // CountryExtent is 10851209 x 15388138 map units about (25151700, 60443223).
    const ExtentCase cases[] = {
        // Twice as wide as high: the height fits, the sides show more.
        {200, 100, {9763562, 68137292, 40539838, 52749154}, 100.0 / 15388138},
        // Twice as high as wide: the width fits, more shows above and below.
        {100, 200, {19726096, 71294432, 30577305, 49592014}, 100.0 / 10851209},
        // Square: the height fits.
        {150, 150, {17457631, 68137292, 32845769, 52749154}, 150.0 / 15388138},
    };
    for (const ExtentCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        BareOverview o(c.Width, c.Height);
        EXPECT_EQ(o.Overview->GetExtent(), c.Extent);
        EXPECT_DOUBLE_EQ(o.Overview->GetScale(), c.Scale);
        EXPECT_EQ(o.Overview->GetBitmap().Width(), c.Width);
        EXPECT_EQ(o.Overview->GetBitmap().Height(), c.Height);
        // The corners of the panel are the corners of the extent.
        EXPECT_EQ(o.Overview->PixelToMap(0, 0), (TKMapPoint{c.Extent.Left, c.Extent.Top}));
        const TKMapPoint far = o.Overview->PixelToMap(c.Width, c.Height);
        EXPECT_NEAR(far.x, c.Extent.Right, 1);
        EXPECT_NEAR(far.y, c.Extent.Bottom, 1);
    }
}

TEST(PDMapOverview, AResizeFitsTheCountryAgain)
{
    BareOverview o(200, 100);
    o.Window.resize(100, 200);
    o.Panel->SetBounds(0, 0, 100, 200);
    EXPECT_EQ(o.Overview->GetExtent(), (TKMapRect{19726096, 71294432, 30577305, 49592014}));
    EXPECT_EQ(o.Overview->GetBitmap().Height(), 200);
}

TEST(PDMapOverview, TheMainViewIsMarkedInPanelPixels)
{
    BareOverview o(200, 100);
    const double s = o.Overview->GetScale();
    const TKMapRect e = o.Overview->GetExtent();
    // A square main map, so that the view keeps the rectangle given.
    const auto show = [&](int32_t Left, int32_t Top, int32_t Side) {
        const MapUnit l = MapUnit(e.Left + Left / s), t = MapUnit(e.Top - Top / s);
        const MapUnit side = MapUnit(Side / s);
        o.Main->SetViewRect({l, t, l + side, t - side}, false, false);
    };

    show(40, 30, 20);
    const TRect r = o.Overview->ViewPixelRect();
    EXPECT_NEAR(r.Left, 40, 1);
    EXPECT_NEAR(r.Top, 30, 1);
    EXPECT_NEAR(r.Width(), 20, 1);
    EXPECT_NEAR(r.Height(), 20, 1);

    const QRgb shadow = ToQColor(ColorToRGB(clBtnShadow)).rgb();
    const QRgb highlight = ToQColor(ColorToRGB(clBtnHighlight)).rgb();
    const QRgb red = qRgb(255, 0, 0);

    // 8 x 8 pixels: a sunken frame on the view, the picture inside it.
    show(60, 40, 8);
    TRect v = o.Overview->ViewPixelRect();
    ASSERT_EQ(v.Width(), 8);
    ASSERT_EQ(v.Height(), 8);
    QImage img = o.Painted();
    EXPECT_EQ(img.pixel(v.Left + 3, v.Top), shadow);
    EXPECT_EQ(img.pixel(v.Left, v.Top + 3), shadow);
    EXPECT_EQ(img.pixel(v.Left + 3, v.Bottom - 1), highlight);
    EXPECT_EQ(img.pixel(v.Right - 1, v.Top + 3), highlight);
    EXPECT_EQ(img.pixel(v.Left + 4, v.Top + 4), o.BitmapPixel(v.Left + 4, v.Top + 4));
    EXPECT_EQ(CountColor(img, clRed), 0);

    // 7 x 7 pixels: a red marker of 6 x 6 about its centre instead, and no frame.
    show(60, 40, 7);
    v = o.Overview->ViewPixelRect();
    ASSERT_EQ(v.Width(), 7);
    ASSERT_EQ(v.Height(), 7);
    img = o.Painted();
    const int32_t cx = (v.Left + v.Right) / 2, cy = (v.Top + v.Bottom) / 2;
    for (int32_t y = cy - 3; y < cy + 3; ++y)
        for (int32_t x = cx - 3; x < cx + 3; ++x)
            EXPECT_NE(img.pixel(x, y), o.BitmapPixel(x, y)) << x << ", " << y;
    // Inside the bevel the face is red; outside the marker the picture is untouched.
    EXPECT_EQ(img.pixel(cx - 1, cy - 1), red);
    EXPECT_EQ(img.pixel(cx, cy), red);
    for (int32_t x = cx - 5; x < cx + 5; ++x) {
        EXPECT_EQ(img.pixel(x, cy - 4), o.BitmapPixel(x, cy - 4)) << x;
        EXPECT_EQ(img.pixel(x, cy + 3), o.BitmapPixel(x, cy + 3)) << x;
    }
}

TEST(PDMapOverview, TheMapBackgroundIsTheMainMapsAndWithoutLayersNothingElse)
{
    BareOverview o(120, 90);
    o.Main->SetColorMapBckGnd(RGB(10, 200, 30));
    o.Overview->PanelResize(o.Panel);
    EXPECT_EQ(CountColor(o.Overview->GetBitmap().Image(), RGB(10, 200, 30)), 120 * 90);
    EXPECT_EQ(o.Overview->GetDrawnCount(), 0);
}

// The sample map's overview, beside its main map.
class PDMapOverviewSample : public ::testing::Test {
protected:
    PDMapOverviewSample() : Sample(300, 300)
    {
        if (!Sample.Ok())
            return;
        Panel = new TPaintPanel(&Window);
        Panel->SetIndentBorderStyle(ibsNone);
        Window.resize(200, 300);
        Panel->SetBounds(0, 0, 200, 300);
        Overview = std::make_unique<TPDMapOverviewControler>(Panel, &Position, Sample.Root(),
                                                             Sample.View, Sample.Host());
        Overview->PanelResize(Panel);
    }
    const QImage& Picture() { return Overview->GetBitmap().Image(); }
    // The layer whose objects cover the most of the overview, painted in a colour of its own.
    TKDMOLayer* MarkedLayer(TColor Color)
    {
        TKDMOLayer* best = nullptr;
        int32_t most = 0;
        for (TKDMOLayer* layer : Sample.LayersWithData()) {
            Paint(layer, Color);
            Overview->PanelResize(Panel);
            const int32_t n = CountColor(Picture(), Color);
            Paint(layer, layer->GetFillColor(), layer->GetLineColor());
            if (n > most) {
                most = n;
                best = layer;
            }
        }
        if (best)
            Paint(best, Color);
        Overview->PanelResize(Panel);
        return best;
    }
    static void Paint(TKDMOLayer* Layer, TColor Fill, TColor Line)
    {
        for (TKDMO* dmo : SampleMap::TopObjects(Layer)) {
            dmo->SetFillColor(Fill);
            dmo->SetLineColor(Line);
        }
    }
    static void Paint(TKDMOLayer* Layer, TColor Color) { Paint(Layer, Color, Color); }

    SampleMap Sample;
    QWidget Window;
    TPaintPanel* Panel = nullptr;
    QLabel Position;
    std::unique_ptr<TPDMapOverviewControler> Overview;
};

TEST_F(PDMapOverviewSample, TheLayersAreDrawnOverTheMapBackground)
{
    ASSERT_TRUE(Sample.Ok());
    // The sample's "Sea" layers are drawn in the sea's colour over the relief; marked in a colour
    // of their own here, so that what shows the sea's colour is the background.
    const TColor seaLayers = RGB(1, 2, 3);
    for (TKDMOLayer* layer : Sample.LayersWithData())
        if (layer->GetName() == "Sea")
            Paint(layer, seaLayers);
    Overview->PanelResize(Panel);
    const TColor sea = Sample.View->GetColorMapBckGnd();
    const QImage& img = Picture();
    // The country in the middle of its sea: corners are sea, the middle holds land.
    EXPECT_EQ(img.pixel(0, 0), ToQColor(sea).rgb());
    EXPECT_EQ(img.pixel(199, 299), ToQColor(sea).rgb());
    const int32_t seaPixels = CountColor(img, sea);
    const int32_t water = seaPixels + CountColor(img, seaLayers);
    EXPECT_GT(water, 200 * 300 / 4);
    EXPECT_LT(water, 200 * 300 * 9 / 10);
    EXPECT_GT(seaPixels, 0);
    EXPECT_GT(Overview->GetDrawnCount(), 0);

    // Another background shows behind the same layers: what was sea is the new colour now,
    // unless a layer draws in the sea's colour itself.
    Sample.View->SetColorMapBckGnd(RGB(250, 10, 250));
    Overview->PanelResize(Panel);
    const int32_t behind = CountColor(Picture(), RGB(250, 10, 250));
    EXPECT_GT(behind, seaPixels * 9 / 10);
    EXPECT_EQ(behind + CountColor(Picture(), sea), seaPixels);
    EXPECT_EQ(Picture().pixel(0, 0), qRgb(250, 10, 250));
}

TEST_F(PDMapOverviewSample, ObjectsShowWithinTheirScalesHiddenOrNot)
{
    ASSERT_TRUE(Sample.Ok());
    const TColor mark = RGB(3, 250, 7);
    TKDMOLayer* layer = MarkedLayer(mark);
    ASSERT_NE(layer, nullptr);
    const int32_t shown = CountColor(Picture(), mark);
    ASSERT_GT(shown, 50);
    const double s = Overview->GetScale();

    struct Case {
        const char* What;
        bool Show;
        double Start, End;
        bool Drawn;
    };
    const Case cases[] = {
        {"hidden objects are drawn too", false, 0, 999999, true},
        {"a show scale above the overview's", true, s * 2, 999999, false},
        {"a hide scale below the overview's", true, 0, s / 2, false},
        {"a range about the overview's", true, s / 2, s * 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        for (TKDMO* dmo : SampleMap::TopObjects(layer)) {
            dmo->SetShow(c.Show);
            dmo->SetStartShowScale(c.Start);
            dmo->SetEndShowScale(c.End);
        }
        Overview->PanelResize(Panel);
        EXPECT_EQ(CountColor(Picture(), mark), c.Drawn ? shown : 0);
    }
}

TEST_F(PDMapOverviewSample, OnlyTheCoarseLevelIsDrawnWhateverCellsTheMainMapLoaded)
{
    ASSERT_TRUE(Sample.Ok());
    const int32_t drawn = Overview->GetDrawnCount();
    const QImage before = Picture().copy();
    const int32_t objects = Sample.CompiledObjectCount();

    // A close view about the middle of the country loads the cells under it.
    const TKMapPoint middle = Overview->PixelToMap(100, 150);
    Sample.View->SetViewRect(
        {middle.x - 50000, middle.y + 50000, middle.x + 50000, middle.y - 50000}, false, true);
    ASSERT_GT(Sample.CompiledObjectCount(), objects);

    Overview->PanelResize(Panel);
    EXPECT_EQ(Overview->GetDrawnCount(), drawn);
    EXPECT_EQ(Picture(), before);
}

// Real mouse events on a shown overview beside the shown main map.
class PDMapOverviewMouse : public PDMapOverviewSample {
protected:
    PDMapOverviewMouse()
    {
        if (!Sample.Ok())
            return;
        Sample.MainWindow.show();
        Window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        // Start from a view of 60 x 60 overview pixels about the panel's centre.
        Sample.View->SetViewRect(ViewAbout(100, 150, 60, 60), false, true);
    }
    // The map rectangle of Width x Height overview pixels about (X, Y).
    TKMapRect ViewAbout(int32_t X, int32_t Y, int32_t Width, int32_t Height) const
    {
        const TKMapPoint c = Overview->PixelToMap(X, Y);
        const double s = Overview->GetScale();
        const MapUnit w = MapUnit(Width / s), h = MapUnit(Height / s);
        return {c.x - w / 2, c.y + h / 2, c.x - w / 2 + w, c.y + h / 2 - h};
    }
    TKMapRect View() const { return Sample.View->GetViewRect(); }
    QImage Painted() { return Panel->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(PDMapOverviewMouse, AClickCentresTheMainMapOnThePointKeepingItsSize)
{
    ASSERT_TRUE(Sample.Ok());
    const TKMapRect before = View();
    QTest::mouseClick(Panel, Qt::LeftButton, Qt::NoModifier, QPoint(60, 90));
    const TKMapRect after = View();
    EXPECT_EQ(MapRectWidth(after), MapRectWidth(before));
    EXPECT_EQ(MapRectHeight(after), MapRectHeight(before));
    const TKMapPoint want = Overview->PixelToMap(60, 90), got = MapRectCenter(after);
    EXPECT_NEAR(got.x, want.x, 1);
    EXPECT_NEAR(got.y, want.y, 1);
}

TEST_F(PDMapOverviewMouse, ShiftClickShowsTheWholeOverview)
{
    ASSERT_TRUE(Sample.Ok());
    QTest::mouseClick(Panel, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
    const TKMapRect e = Overview->GetExtent(), v = View();
    // The square main map keeps the height and widens about the same centre.
    EXPECT_EQ(v.Top, e.Top);
    EXPECT_EQ(v.Bottom, e.Bottom);
    EXPECT_NEAR(MapRectCenter(v).x, MapRectCenter(e).x, 1);
    EXPECT_NEAR(MapRectWidth(v), MapRectHeight(e), 1);
}

TEST_F(PDMapOverviewMouse, CtrlDragShowsTheBandAndLeavesNoneBehind)
{
    ASSERT_TRUE(Sample.Ok());
    const QImage still = Painted();
    // A band of 40 x 20 pixels from (30, 200) to (70, 220).
    QTest::mousePress(Panel, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 200));
    QTest::mouseMove(Panel, QPoint(50, 210));
    QTest::mouseMove(Panel, QPoint(70, 220));
    EXPECT_TRUE(Overview->GetBandActive());
    QImage dragged = Painted();
    int32_t changed = 0;
    for (int32_t x = 30; x <= 70; ++x)
        changed += dragged.pixel(x, 200) != still.pixel(x, 200);
    EXPECT_GE(changed, 15) << "the band's top edge is dotted";
    QTest::mouseRelease(Panel, Qt::LeftButton, Qt::ControlModifier, QPoint(70, 220));
    EXPECT_FALSE(Overview->GetBandActive());

    // The square main map shows the band's width about its centre, as high as wide.
    const TKMapRect v = View();
    const TKMapPoint tl = Overview->PixelToMap(30, 200), br = Overview->PixelToMap(70, 220);
    EXPECT_NEAR(v.Left, tl.x, 1);
    EXPECT_NEAR(v.Right, br.x, 1);
    EXPECT_NEAR(MapRectCenter(v).y, (tl.y + br.y) / 2, 1);
    EXPECT_NEAR(MapRectHeight(v), MapRectWidth(v), 1);

    // The frame now stands 20 pixels above and below the band: the band's rows are clean.
    const QImage released = Painted();
    const TRect frame = Overview->ViewPixelRect();
    ASSERT_LT(frame.Top, 195);
    ASSERT_GT(frame.Bottom, 225);
    for (int32_t y : {200, 220})
        for (int32_t x = 32; x < 69; ++x)
            ASSERT_EQ(released.pixel(x, y), Overview->GetBitmap().Image().pixel(x, y))
                << x << ", " << y;
}

TEST_F(PDMapOverviewMouse, CtrlClickZoomsToTheSmallestWidthAboutThePoint)
{
    ASSERT_TRUE(Sample.Ok());
    Sample.View->MinViewWidth = 20000;
    QTest::mouseClick(Panel, Qt::LeftButton, Qt::ControlModifier, QPoint(110, 140));
    const TKMapRect v = View();
    EXPECT_EQ(MapRectWidth(v), 20000);
    const TKMapPoint want = Overview->PixelToMap(110, 140), got = MapRectCenter(v);
    EXPECT_NEAR(got.x, want.x, 1);
    EXPECT_NEAR(got.y, want.y, 1);
}

TEST_F(PDMapOverviewMouse, ThePositionLineFollowsThePointerAndIsEmptyOutside)
{
    ASSERT_TRUE(Sample.Ok());
    Sample.View->SetGridType(mptNE);
    Sample.View->ShowGridTypeWithCoords = false;
    // Moves without a button come through the window, as the window system delivers them.
    const auto hover = [this](int X, int Y) {
        QTest::mouseMove(Window.windowHandle(), Panel->mapTo(&Window, QPoint(X, Y)));
    };
    hover(199, 299);
    // The centre of the panel is the centre of the country: NZMG 2515170 m, 6044322 m.
    hover(100, 150);
    const std::string centre = Position.text().toStdString();
    EXPECT_NE(centre.find("2515170"), std::string::npos) << centre;
    EXPECT_NE(centre.find("6044322"), std::string::npos) << centre;
    hover(20, 30);
    EXPECT_NE(Position.text().toStdString(), centre);
    EXPECT_FALSE(Position.text().isEmpty());

    // Dragged out of the panel (the press holds the mouse), the line empties.
    QTest::mousePress(Panel, Qt::LeftButton, Qt::ControlModifier, QPoint(20, 30));
    QTest::mouseMove(Panel, QPoint(-10, 30));
    EXPECT_TRUE(Position.text().isEmpty()) << Position.text().toStdString();
    QTest::mouseMove(Panel, QPoint(20, 320));
    EXPECT_TRUE(Position.text().isEmpty()) << Position.text().toStdString();
    QTest::mouseRelease(Panel, Qt::LeftButton, Qt::ControlModifier, QPoint(20, 40));
}

} // namespace
