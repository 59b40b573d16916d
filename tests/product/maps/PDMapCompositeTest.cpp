#include "product/maps/PDMapComposite.h"

#include "platform/graphics/Bitmap.h"
#include "platform/core/DateTime.h"
#include "platform/graphics/ImageList.h"
#include "product/app/PDArtwork.h"
#include "product/app/PDDataModules.h"
#include "product/maps/PDGeoImages.h"
#include "tests/mapengine/GeoImageFixture.h"
#include "tests/mapengine/MapViewFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

// With the defaults (800 x 600, inset 45 %) and a map 800 units wide, one pixel is one map
// unit: the centre (5000, 5000) lies at pixel (310, 367), so map (E, N) is pixel
// (E - 4690, 5367 - N).
const TKMapPoint Centre{5000, 5000};
const TKMapRect Land{4900, 5100, 5100, 4900};  // pixels (210, 267)-(410, 467)
const TKMapRect Photo{4700, 5300, 4850, 4800}; // pixels (10, 67)-(160, 567)

TDateTime FixedNow()
{
    return EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 0);
}

class MapCompositeTest : public MapViewTest {
protected:
    void SetUp() override
    {
        MapViewTest::SetUp();
        SetClock(&FixedNow);
        TDMDFixture f;
        f.Entries.push_back({"land", BoxObject(Land)});
        FilledLayer("land", clGreen);
        Register(f);
        View->RegisterLayer(Root.get(), "Map", 0, true, false, nullptr, true, 1);
        View->SetViewRect({4000, 6000, 6000, 4500}, false, true);
        Composite.MapView = View;
        Composite.CountryImages = &Module.NZCompSmallImages;
        Composite.CountryRect = NZCompCountryRect;
        Composite.PointBuffer = [this](TPoint*& Buffer, int16_t& Capacity) {
            Host.GetPointBuffer(Buffer, Capacity);
        };
    }
    void TearDown() override
    {
        SetClock(nullptr);
        Composite.FreeBitmaps();
        Images.reset();
        MapViewTest::TearDown();
    }
    // Renders and keeps a copy of the picture the callback was handed.
    bool Render(const TKMapPoint& C, int32_t Width, bool Settings)
    {
        Calls = 0;
        return Composite.Render(
            C, Width, Settings,
            [this](void* Data, TPDMapComposite* Sender, TBitmap* Picture, TPoint Pixel) {
                ++Calls;
                EXPECT_EQ(Data, this);
                EXPECT_EQ(Sender, &Composite);
                EXPECT_EQ(Picture, Sender->MainBitmap.get());
                Shot = Picture->Image().copy();
                CentrePixel = Pixel;
            },
            this);
    }
    TColor At(int X, int Y) const { return ToTColor(Shot.pixelColor(X, Y)); }
    void AddPhoto()
    {
        TCMIFixture F;
        F.Bounds = Photo;
        F.Colour = [](double, double) { return 0x0000FFu; };
        F.Tiles = {{Photo, {{150, 1, 1}}}};
        ASSERT_EQ(WriteCMIFile(Dir.File("photo.cmi"), F), "");
        Images = NewItem<TPDGeoImages>(nullptr, -1, "Geo-referenced Images");
        auto* Image =
            static_cast<TPDGeoImage*>(Images->AddChild(TPDGeoImage::ClassInfo.ClassCode()));
        Image->SetSourceFile(Dir.File("photo.cmi"));
        Image->SetShow(true);
        Image->SetEndShowScale(100);
        Composite.GeoImagesRoot = Images.get();
    }

    TPDDefDataModule Module;
    TPDMapComposite Composite;
    std::unique_ptr<TPDGeoImages> Images;
    QImage Shot;
    TPoint CentrePixel;
    int Calls = 0;
};

TEST_F(MapCompositeTest, DefaultsAndClampedSetters)
{
    TPDMapComposite C;
    EXPECT_EQ(C.ImageWidth, 800);
    EXPECT_EQ(C.ImageHeight, 600);
    EXPECT_EQ(C.GetOverlayPercent(), 45);
    EXPECT_EQ(C.GetOverlayZoom(), 20);
    EXPECT_TRUE(C.ShowOverlay && C.ShowGeoImages && C.ShowCountryOverlay);
    EXPECT_TRUE(!C.MainGrid && C.MainText && C.MainScale);
    EXPECT_TRUE(!C.OverlayGrid && !C.OverlayText && C.OverlayScale);
    EXPECT_TRUE(IsEmptyMapRect(C.CountryRect));
    struct {
        int32_t Value, Percent, Zoom;
    } Cases[] = {{1, 10, 2}, {10, 10, 10}, {33, 33, 33}, {50, 50, 50}, {51, 50, 50}, {-7, 10, 2}};
    for (const auto& K : Cases) {
        C.SetOverlayPercent(K.Value);
        C.SetOverlayZoom(K.Value);
        EXPECT_EQ(C.GetOverlayPercent(), K.Percent) << K.Value;
        EXPECT_EQ(C.GetOverlayZoom(), K.Zoom) << K.Value;
    }
}

TEST_F(MapCompositeTest, GeometryOfMainAreaInsetAndCentre)
{
    struct TCase {
        const char* Name;
        int32_t Width, Height, MapWidth;
        bool Overlay;
        TRect Inset;
        TPoint Pixel;
        TKMapRect Main;
        double Factor;
        // The main area, Factor times wider and higher, around its centre.
        TKMapRect InsetArea = EmptyMapRect;
    } Cases[] = {
        {"defaults", 800, 600, 800, true, {438, 2, 798, 272}, {310, 367},
         {4690, 5367, 5490, 4767}, 20, {5090 - 8000, 5067 + 6000, 5090 + 8000, 5067 - 6000}},
        {"below 500 units", 800, 600, 100, true, {438, 2, 798, 272}, {310, 367},
         {4806, 5229, 5306, 4854}, 20, {5056 - 5000, 5041 + 3750, 5056 + 5000, 5041 - 3750}},
        {"no inset", 800, 600, 800, false, {}, {400, 300}, {4600, 5300, 5400, 4700}, 20},
        // 1000 km and more: the inset zoom is limited to 100,000 km / width.
        {"tall and wide", 600, 4500, 20000000, false, {}, {300, 2250},
         {5000 - 5000000, 5000 + 37500000, 5000 + 5000000, 5000 - 37500000}, 10},
    };
    for (const TCase& K : Cases) {
        Composite.ImageWidth = K.Width;
        Composite.ImageHeight = K.Height;
        Composite.ShowOverlay = K.Overlay;
        ASSERT_TRUE(Render(Centre, K.MapWidth, false)) << K.Name;
        const auto& L = Composite.GetLayout();
        EXPECT_EQ(L.InsetRect, K.Inset) << K.Name;
        EXPECT_EQ(L.CentrePixel, K.Pixel) << K.Name;
        EXPECT_EQ(CentrePixel, K.Pixel) << K.Name;
        EXPECT_EQ(L.MainArea, K.Main) << K.Name;
        EXPECT_DOUBLE_EQ(L.Factor, K.Factor) << K.Name;
        EXPECT_EQ(Shot.width(), K.Width) << K.Name;
        EXPECT_EQ(Shot.height(), K.Height) << K.Name;
        EXPECT_EQ(L.InsetArea, K.InsetArea) << K.Name;
        // The bitmaps live only while the callback runs.
        EXPECT_EQ(Composite.MainBitmap, nullptr) << K.Name;
        EXPECT_EQ(Composite.OverlayBitmap, nullptr) << K.Name;
    }
}

TEST_F(MapCompositeTest, TheRequestedCentreLiesAtTheCentrePixel)
{
    ASSERT_TRUE(Render(Centre, 800, false));
    EXPECT_EQ(Calls, 1);
    // The land box around the centre, the background outside it.
    EXPECT_EQ(At(310, 367), clGreen);
    EXPECT_EQ(At(215, 272), clGreen);
    EXPECT_EQ(At(405, 462), clGreen);
    EXPECT_EQ(At(200, 367), clWhite);
    EXPECT_EQ(At(310, 480), clWhite);
    // The inset at the top right: its centre mark is 18 x 14 pixels, too low for a frame,
    // so it is a red button face at (438 + 171, 2 + 128).
    EXPECT_EQ(At(438 + 180, 2 + 135), clRed);
    EXPECT_NE(At(438 + 160, 2 + 135), clRed);
    // Without the inset the corner shows the map background.
    Composite.ShowOverlay = false;
    Composite.ShowCountryOverlay = false;
    ASSERT_TRUE(Render(Centre, 800, false));
    EXPECT_EQ(At(618, 137), clWhite);
    EXPECT_EQ(At(400, 300), clGreen);
}

TEST_F(MapCompositeTest, ADeeperInsetMarksTheMainAreaWithAFrame)
{
    Composite.SetOverlayZoom(10);
    Composite.ShowCountryOverlay = false;
    ASSERT_TRUE(Render(Centre, 800, false));
    // 36 x 27 pixels: a sunken frame, the map visible inside it.
    const int L = 438 + 162, T = 2 + 122; // round(180 - 18), round(135 - 13.5)
    EXPECT_NE(At(L, T + 10), clRed);
    EXPECT_NE(At(L, T + 10), clWhite); // the frame's shadow line
    EXPECT_NE(At(L + 18, T + 13), clRed);
}

TEST_F(MapCompositeTest, CountryPictureAndItsMark)
{
    struct TCase {
        const char* Name;
        TKMapPoint Centre;
        int32_t MapWidth;
        bool Overlay;
        bool Marked;
        int32_t MarkWidth, MarkHeight;
    } Cases[] = {
        // 200 km of inset: 80 x 200,000 / 10,838,552 pixels, drawn 4 wide and 3 high.
        {"narrow mark", {26600000, 59900000}, 10000, true, true, 4, 3},
        // 2000 km of inset: 148 x 111 pixels.
        {"wide mark", {26600000, 59900000}, 1000000, true, true, 148, 111},
        // Without the inset the mark follows the main area: 10 km is under 4 pixels.
        {"main area", {26600000, 59900000}, 100000, false, true, 4, 3},
        {"outside the country", Centre, 800, true, false, 0, 0},
    };
    for (const TCase& K : Cases) {
        Composite.ShowOverlay = K.Overlay;
        ASSERT_TRUE(Render(K.Centre, K.MapWidth, false)) << K.Name;
        const auto& L = Composite.GetLayout();
        EXPECT_EQ(L.CountryPictureRect, TRect(716, 4, 796, 116)) << K.Name;
        // A black frame around the picture.
        EXPECT_EQ(At(716, 60), clBlack) << K.Name;
        EXPECT_EQ(At(795, 4), clBlack) << K.Name;
        EXPECT_EQ(L.CountryMark.IsEmpty(), !K.Marked) << K.Name;
        if (K.Marked) {
            EXPECT_EQ(L.CountryMark.Width(), K.MarkWidth) << K.Name;
            EXPECT_EQ(L.CountryMark.Height(), K.MarkHeight) << K.Name;
        }
    }
    // The small mark is a red face over the country picture, at the centre's place.
    Composite.ShowOverlay = true;
    ASSERT_TRUE(Render({26600000, 59900000}, 10000, false));
    const TRect M = Composite.GetLayout().CountryMark;
    EXPECT_EQ(At(M.Left + 1, M.Top + 1), clRed);
    // The country picture is drawn from image 0 of the list.
    Composite.ShowCountryOverlay = false;
    ASSERT_TRUE(Render({26600000, 59900000}, 10000, false));
    EXPECT_TRUE(Composite.GetLayout().CountryPictureRect.IsEmpty());
    EXPECT_NE(At(716, 60), clBlack);
}

TEST_F(MapCompositeTest, SettingsTextAndCross)
{
    ASSERT_TRUE(Render(Centre, 800, true));
    const auto& Lines = Composite.GetLayout().SettingsLines;
    ASSERT_EQ(Lines.size(), 5u);
    EXPECT_EQ(Lines[0], "Requested At: " + FormatDateTime("c", FixedNow()));
    EXPECT_EQ(Lines[1].rfind("Processing time: ", 0), 0u);
    EXPECT_EQ(Lines[1].substr(Lines[1].size() - 2), "ms");
    EXPECT_EQ(Lines[2], "Main dimensions: 800, 600 (80m, 60m)");
    EXPECT_EQ(Lines[3], "Overlay dimensions (45.0%, x20.0): 360, 270 (1600m, 1200m)");
    EXPECT_EQ(Lines[4], "Requested Centre Location: 500.0, 500.0");
    // The red cross at the centre, and text in the top left corner.
    EXPECT_EQ(At(310, 367), clRed);
    EXPECT_EQ(At(302, 367), clRed);
    EXPECT_EQ(At(310, 375), clRed);
    int Black = 0;
    for (int Y = 2; Y < 40; ++Y)
        for (int X = 2; X < 200; ++X)
            Black += At(X, Y) == clBlack;
    EXPECT_GT(Black, 0);

    // 1000 km wide: the factor is 10 whatever the zoom; no inset line without the inset.
    ASSERT_TRUE(Render({26600000, 59900000}, 10000000, true));
    EXPECT_EQ(Composite.GetLayout().SettingsLines[3],
              "Overlay dimensions (45.0%, x10.0): 360, 270 (10000000m, 7500000m)");
    Composite.ShowOverlay = false;
    ASSERT_TRUE(Render({26600005, 59900000}, 10000000, true));
    const auto& Without = Composite.GetLayout().SettingsLines;
    ASSERT_EQ(Without.size(), 4u);
    EXPECT_EQ(Without[3], "Requested Centre Location: 2660000.5, 5990000.0");
}

TEST_F(MapCompositeTest, GeoImagesOnlyWhenAsked)
{
    AddPhoto();
    Composite.ShowGeoImages = true;
    ASSERT_TRUE(Render(Centre, 800, false));
    EXPECT_TRUE(geoimagetest::Near(At(85, 367), clBlue)) << std::hex << At(85, 367);
    Composite.ShowGeoImages = false;
    ASSERT_TRUE(Render(Centre, 800, false));
    EXPECT_EQ(At(85, 367), clWhite);
}

TEST_F(MapCompositeTest, KeptBitmapsOutliveTheRender)
{
    Composite.KeepBitmaps = true;
    ASSERT_TRUE(Render(Centre, 800, false));
    ASSERT_NE(Composite.MainBitmap, nullptr);
    ASSERT_NE(Composite.OverlayBitmap, nullptr);
    EXPECT_EQ(Composite.OverlayBitmap->Width(), 360);
    Composite.FreeBitmaps();
    EXPECT_EQ(Composite.MainBitmap, nullptr);
    EXPECT_EQ(Composite.OverlayBitmap, nullptr);
}

TEST_F(MapCompositeTest, FailuresAnswerFalseWithoutTheCallback)
{
    struct TCase {
        const char* Name;
        int32_t Width, Height;
        bool Throws;
    } Cases[] = {
        {"no width", 0, 600, false},
        {"negative height", 800, -5, false},
        {"a layer that fails to draw", 800, 600, true},
    };
    for (const TCase& K : Cases) {
        Composite.ImageWidth = K.Width;
        Composite.ImageHeight = K.Height;
        if (K.Throws)
            View->RegisterLayer(nullptr, "Broken", 2, false, false,
                                [](TKMOMapper*, TKDrawContext&) {
                                    throw std::runtime_error("cannot draw");
                                },
                                true, 9);
        EXPECT_FALSE(Render(Centre, 800, true)) << K.Name;
        EXPECT_EQ(Calls, 0) << K.Name;
        EXPECT_EQ(Composite.MainBitmap, nullptr) << K.Name;
        EXPECT_EQ(Composite.OverlayBitmap, nullptr) << K.Name;
    }
}

// A tall picture of a wide area near the top of the grid: the inset area reaches past the
// grid's 32-bit range and is pinned to it, not wrapped around.
TEST_F(MapCompositeTest, InsetBeyondTheGridRangeIsPinned)
{
    Composite.ImageWidth = 200;
    Composite.ImageHeight = 4500;
    const TKMapPoint High{5000, 2000000000};
    ASSERT_TRUE(Render(High, 10000000, false));
    const auto& L = Composite.GetLayout();
    EXPECT_EQ(MapRectHeight(L.MainArea), 225000000);
    EXPECT_EQ(L.InsetArea.Top, std::numeric_limits<MapUnit>::max());
    EXPECT_GT(L.InsetArea.Top, L.InsetArea.Bottom);
    EXPECT_LT(L.InsetArea.Bottom, High.y);
}

} // namespace
