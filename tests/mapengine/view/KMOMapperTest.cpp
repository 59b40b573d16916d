/*
 * Checks the arithmetic and the settings of a view: how a requested map rectangle is fitted to the
 * screen, what scale results, how centring and resizing change both, which settings make the
 * buffer stale, and how a pointer position becomes text. The fixture makes a fresh view of 800 x
 * 600 pixels for each test. Rectangles are written left, top, right, bottom with map y growing
 * upwards, so top is the larger number, and scale is pixels per map unit.
 */
#include "mapengine/view/KMOMapper.h"

#include "platform/graphics/Bitmap.h"
#include "tests/mapengine/MapObjectFixture.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class KMOMapperViewTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        View = std::make_unique<TKMOMapper>();
        View->SetBounds(0, 0, 800, 600);
    }
    void TearDown() override
    {
        View.reset();
        MapObjectTest::TearDown();
    }
    std::unique_ptr<TKMOMapper> View;
};

struct TViewCase {
    const char* Name;
    int32_t ScreenWidth, ScreenHeight;
    int32_t MinWidth;
    // EmptyMapRect sets no bounds: the rows that use it reach below zero without being moved.
    TKMapRect Bounds;
    TKMapRect Asked;
    TKMapRect Expected;
};

TEST_F(KMOMapperViewTest, SetViewRectFitsTheRectangleToTheScreen)
{
    // In the minimum-width row, 40 x 30 grows 2.5 times to 100 x 75: x runs from 20 - 50 = -30 to
    // 70, y from 45 - 37 = 8 to 83. In the smaller-bounds row the fitted 1333 x 1000 cannot fit
    // into 500 x 500, so its right and top edges are set to 500, giving 500 - 1333 = -833 and 500
    // - 1000 = -500. In the last row the size already fits, and the view moves 400 to the right.
    const TViewCase cases[] = {
        // 1000 x 1000 on 800 x 600 grows to 1333 wide about its centre (500, 500).
        {"square on a wide screen", 800, 600, 1, EmptyMapRect, {0, 1000, 1000, 0},
         {-166, 1000, 1167, 0}},
        {"reversed corners", 800, 600, 1, EmptyMapRect, {1000, 0, 0, 1000},
         {-166, 1000, 1167, 0}},
        {"square on a tall screen", 600, 800, 1, EmptyMapRect, {0, 1000, 1000, 0},
         {0, 1167, 1000, -166}},
        // Widened to 1 first: 1 x 1000, then to the screen's aspect about x = 500.
        {"zero width", 800, 600, 1, EmptyMapRect, {500, 1000, 500, 0}, {-166, 1000, 1167, 0}},
        // 40 x 30 about (20, 45): 100 x 75 about the same centre, aspect kept.
        {"below the minimum width", 800, 600, 100, EmptyMapRect, {0, 60, 40, 30},
         {-30, 83, 70, 8}},
        // Larger than the bounds: ends on their right and top edges.
        {"inside smaller bounds", 800, 600, 1, {0, 500, 500, 0}, {0, 1000, 1000, 0},
         {-833, 500, 500, -500}},
        {"moved into larger bounds", 800, 600, 1, {0, 10000, 10000, 0}, {-400, 700, 400, 100},
         {0, 700, 800, 100}},
    };
    for (const TViewCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Screen, minimum width and bounds are set anew for each row before the request, because
        // SetViewRect is what applies them and a value from the row before would otherwise linger.
        View->SetBounds(0, 0, c.ScreenWidth, c.ScreenHeight);
        View->MinViewWidth = c.MinWidth;
        View->ViewBounds = c.Bounds;
        View->SetViewRect(c.Asked, false, true);
        EXPECT_EQ(View->GetViewRect(), c.Expected);
        const double width = double(c.Expected.Right) - c.Expected.Left;
        // The scale comes from the width in whole units, not from the ideal one: 800 / 1333 in the
        // first row, which is slightly more than 0.6.
        EXPECT_DOUBLE_EQ(View->GetScale(), c.ScreenWidth / width);
    }
}

TEST_F(KMOMapperViewTest, EmptyRectangleAndEmptyScreen)
{
    View->SetViewRect({0, 1000, 1000, 0}, false, true);
    const TKMapRect before = View->GetViewRect();
    // An empty rectangle is ignored, not fitted, and the view stays where it was.
    View->SetViewRect(EmptyMapRect, true, true);
    EXPECT_EQ(View->GetViewRect(), before);

    // A screen without width keeps the rectangle as asked, at scale 1.
    View->SetBounds(0, 0, 0, 0);
    View->SetViewRect({0, 1000, 1000, 0}, false, false);
    EXPECT_EQ(View->GetViewRect(), (TKMapRect{0, 1000, 1000, 0}));
    EXPECT_DOUBLE_EQ(View->GetScale(), 1.0);
}

TEST_F(KMOMapperViewTest, DefaultViewAndCentring)
{
    View->SetDefaultView();
    EXPECT_DOUBLE_EQ(View->GetScale(), 3e-5);
    // At 3e-5 pixels per unit, 800 pixels span 26666667 units and 600 pixels span 20000000,
    // counted from the map's origin in the lower left corner.
    EXPECT_EQ(View->GetViewRect(), (TKMapRect{0, 20000000, 26666667, 0}));
    EXPECT_EQ(View->GetScreenRect(), TRect(0, 0, 800, 600));

    View->SetViewRect({0, 600, 800, 0}, false, false);
    View->CenterOn({1000, 2000});
    // The size of 800 x 600 is kept: 400 units go to either side of x = 1000 and 300 to either
    // side of y = 2000.
    EXPECT_EQ(View->GetViewRect(), (TKMapRect{600, 2300, 1400, 1700}));
    EXPECT_DOUBLE_EQ(View->GetScale(), 1.0);

    TPoint s;
    View->MapToScreen({700, 2200}, s);
    // x is 700 - 600 = 100 from the left edge. y is counted down from the top edge, 2300 - 2200 =
    // 100.
    EXPECT_EQ(s, TPoint(100, 100));
    TKMapPoint m;
    View->ScreenToMap(TPoint(100, 100), m);
    EXPECT_EQ(m, (TKMapPoint{700, 2200}));
}

TEST_F(KMOMapperViewTest, ResizeKeepsTheCentreAndRescales)
{
    View->SetViewRect({0, 600, 800, 0}, false, false);
    View->SetBounds(0, 0, 400, 600);
    // The rectangle only grows to the new aspect: 800 wide, 1200 high about (400, 300).
    EXPECT_EQ(View->GetScreenRect(), TRect(0, 0, 400, 600));
    EXPECT_EQ(View->GetViewRect(), (TKMapRect{0, 900, 800, -300}));
    // 400 pixels now show the same 800 units. The height follows from this scale: 600 / 0.5 =
    // 1200.
    EXPECT_DOUBLE_EQ(View->GetScale(), 0.5);
}

TEST_F(KMOMapperViewTest, SettingsThatChangeTheMapDirtyTheBuffer)
{
    View->SetBuffered(true);
    struct TSetting {
        const char* Name;
        std::function<void()> Change;
        bool Dirties;
    };
    // The background and the map's texts must make the stored picture stale. The grid, the scale
    // bar and the text colour can change while the stored map stays valid.
    const TSetting settings[] = {
        {"map background", [&] { View->SetColorMapBckGnd(clRed); }, true},
        {"texts", [&] { View->SetShowText(false); }, true},
        {"grid", [&] { View->SetShowGrid(true); }, false},
        {"scale bar", [&] { View->SetShowScale(true); }, false},
        {"text colour", [&] { View->SetColorText(clBlue); }, false},
    };
    for (const TSetting& s : settings) {
        SCOPED_TRACE(s.Name);
        // A clean buffer, as after a stored frame.
        TBitmap bmp(800, 600);
        // Without a new frame the buffer would still be dirty from the row before, and the rows
        // that expect a clean buffer could not be judged.
        View->DrawMap(&bmp.Canvas(), true, true);
        ASSERT_FALSE(View->GetBufferDirty());
        s.Change();
        EXPECT_EQ(View->GetBufferDirty(), s.Dirties);
    }
}

TEST_F(KMOMapperViewTest, AssignSettingsCopiesTheDisplaySettings)
{
    TKMOMapper source;
    QLabel label;
    source.RenderFactor = 2.5;
    source.AutoFit = false;
    source.MinViewWidth = 10;
    source.MaxViewWidth = 5000;
    source.ViewBounds = {0, 100, 100, 0};
    source.SetColorMapBckGnd(clNavy);
    source.SetColorGrid(clRed);
    source.SetShowScale(true);
    source.SetShowGrid(true);
    source.SetShowGridText(false);
    source.SetGridType(mptNZGD2000);
    source.PositionAngleFormat = 2;
    source.PositionAbsolute = false;
    // The pointer is what gets copied, so afterwards both views refer to the same label.
    source.PositionControl = &label;
    View->AssignSettings(&source);
    EXPECT_DOUBLE_EQ(View->RenderFactor, 2.5);
    EXPECT_FALSE(View->AutoFit);
    EXPECT_EQ(View->MinViewWidth, 10);
    EXPECT_EQ(View->MaxViewWidth, 5000);
    EXPECT_EQ(View->ViewBounds, (TKMapRect{0, 100, 100, 0}));
    EXPECT_EQ(View->GetColorMapBckGnd(), clNavy);
    EXPECT_EQ(View->GetColorGrid(), clRed);
    EXPECT_TRUE(View->GetShowScale());
    EXPECT_TRUE(View->GetShowGrid());
    EXPECT_FALSE(View->GetShowGridText());
    EXPECT_EQ(View->GetGridType(), mptNZGD2000);
    EXPECT_EQ(View->PositionAngleFormat, 2);
    EXPECT_FALSE(View->PositionAbsolute);
    EXPECT_EQ(View->PositionControl, &label);
    View->AssignSettings(nullptr); // nothing for no source
    EXPECT_EQ(View->MinViewWidth, 10);
}

TEST(MapPositionText, InsideOutsideAndWithTheTypeName)
{
    // 100 x 100 pixels over easting 2600000..2601000 dm, northing 6000000..6001000 dm.
    const TRect screen(0, 0, 100, 100);
    // 1000 units over 100 pixels gives the scale of 0.1 that is passed to the calls below.
    const TKMapRect view{2600000, 6001000, 2601000, 6000000};
    // The edges belong to the inside on both ends: 0 and 100 give a text, while -1 and 101 give
    // none.
    struct TCase {
        int32_t X, Y;
        bool WithTypeName;
        bool Empty;
    } cases[] = {
        {50, 50, false, false}, {0, 0, false, false},   {100, 100, false, false},
        {-1, 50, false, true},  {50, 101, false, true}, {50, 50, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        // Filled beforehand, so that a point outside has to clear the text and cannot pass by
        // leaving it alone.
        std::string text = "old";
        MapPositionText(c.X, c.Y, screen, view, 0.1, mptNE, c.WithTypeName, 1, true, text);
        if (c.Empty) {
            EXPECT_EQ(text, "");
            continue;
        }
        std::string expected;
        // The expected text is put together from the same conversion and formatting routines, so
        // this loop checks how they are combined. The literal at the end of the test pins down the
        // numbers themselves.
        const TKMapPoint p = ScreenToMap(TPoint(c.X, c.Y), screen, view, 0.1);
        FormatMapPosition(p, mptNE, 1, true, expected);
        if (c.WithTypeName) {
            std::string name;
            DatumName(mptNE, name);
            expected = name + " " + expected;
        }
        EXPECT_EQ(text, expected);
        EXPECT_FALSE(text.empty());
    }
    std::string text;
    MapPositionText(50, 50, screen, view, 0.1, mptNE, false, 1, true, text);
    // Pixel 50 is 500 units in: 2600500 and 6000500 decimetres, written as metres with one
    // decimal.
    EXPECT_EQ(text, "260050.0,600050.0");
}

TEST_F(KMOMapperViewTest, MouseMoveWritesThePositionIntoTheControl)
{
    QLabel label;
    View->PositionControl = &label;
    View->SetViewRect({2600000, 6000600, 2600800, 6000000}, false, false);
    View->DoMouseMove(View.get(), 0, 100, 100);
    std::string expected;
    MapPositionText(100, 100, View->GetScreenRect(), View->GetViewRect(), View->GetScale(),
                    mptNE, true, 1, true, expected);
    EXPECT_EQ(label.text().toStdString(), expected);
    // x = 900 is past the 800 pixel screen, so the label must be emptied and not go on showing the
    // last position.
    View->DoMouseMove(View.get(), 0, 900, 100);
    EXPECT_EQ(label.text().toStdString(), "");
}

} // namespace
