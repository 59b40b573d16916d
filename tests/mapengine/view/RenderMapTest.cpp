#include "mapengine/view/RenderMap.h"

#include "platform/graphics/Bitmap.h"
#include "tests/mapengine/GeoImageFixture.h"
#include "tests/mapengine/MapViewFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RenderMapTest : public MapViewTest {
protected:
    // Fills the whole target grey first, so that what the render leaves alone shows.
    void Render(const TRect& Output, const TRect& Area, const TKMapRect& ViewRect, bool Margins,
                bool KeepAspect, TKGeoImages* Images = nullptr, TColor Back = clYellow)
    {
        Target.Canvas().Brush = TBrush{clGray, bsSolid, nullptr};
        Target.Canvas().FillRect(TRect(0, 0, Target.Width(), Target.Height()));
        TKMORegisteredItems items;
        View->GetRegisteredItems(items);
        RenderMapToCanvas(Target.Canvas(), Output, Area, ViewRect, &items, Host.Points.data(),
                          uint16_t(Host.Points.size()), clRed, Back, View->RenderFactor, nullptr,
                          false, true, false, false, Margins, mptNE, clGray, KeepAspect, Images,
                          false);
    }
    TColor At(int X, int Y) { return Target.Canvas().Pixels(X, Y); }
    TKMO* AddUserBox(TKMO* Parent, const TKMapRect& B, TColor Color)
    {
        auto* mo = static_cast<TKMO*>(Parent->AddChild(TKMO::ClassInfo.ClassCode()));
        const auto bytes = BoxShape(B);
        mo->SetMapData(bytes.size(), bytes.data());
        mo->SetFill(true);
        mo->SetFillColor(Color);
        mo->SetLineColor(Color);
        return mo;
    }

    TBitmap Target{200, 200};
};

// Map (0, 1000)-(1000, 0) into a 160 x 80 area at (20, 20): scale 0.16.
TEST_F(RenderMapTest, KeepAspectMarginsAndTheFrame)
{
    auto user = NewItem<TKMO>(nullptr, -1, "User");
    AddUserBox(user.get(), {-100, 700, 1100, 600}, clGreen); // across the area's edges
    AddUserBox(user.get(), {100, 200, 900, 100}, clBlue);
    View->RegisterLayer(user.get(), "User", 1, false, false, nullptr, true, 2);
    const TRect output(0, 0, 200, 120), area(20, 20, 180, 100);
    struct TCase {
        const char* Name;
        bool KeepAspect, Margins;
        TColor AtUpperBox, AtLowerBox, InLeftMargin, BelowArea;
    } cases[] = {
        // Fitted: the view becomes (0, 750)-(1000, 250); the upper box at y 36, the lower one
        // at y 116, below the area under the white margin.
        {"kept aspect", true, true, clGreen, clWhite, clWhite, clWhite},
        // Stretched from the bottom: the upper box lies above the canvas, the lower one at 76.
        {"stretched", false, true, clYellow, clBlue, clWhite, clWhite},
        // Shapes are clipped to the area; outside it the canvas keeps what it had.
        {"kept aspect, no margins", true, false, clGreen, clGray, clGray, clGray},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Render(output, area, {0, 1000, 1000, 0}, c.Margins, c.KeepAspect);
        EXPECT_EQ(At(100, 36), c.AtUpperBox);
        EXPECT_EQ(At(100, c.KeepAspect ? 116 : 76), c.AtLowerBox);
        EXPECT_EQ(At(10, 36), c.InLeftMargin);
        EXPECT_EQ(At(100, 110), c.BelowArea);
        // The frame lies over the map's edge pixels.
        EXPECT_EQ(At(20, 36), clRed);
        EXPECT_EQ(At(179, 36), clRed);
        EXPECT_EQ(At(100, 20), clRed);
        EXPECT_EQ(At(100, 99), clRed);
    }
    // Outside the output nothing is touched.
    EXPECT_EQ(At(100, 150), clGray);
}

TEST_F(RenderMapTest, SubitemsHiddenOnScreenAreLeftOutOfTheRender)
{
    auto user = NewItem<TKMO>(nullptr, -1, "User");
    TKMO* folder = AddUserBox(user.get(), {0, 100, 100, 0}, clBlue);
    AddUserBox(folder, {400, 600, 600, 400}, clGreen);
    View->RegisterLayer(user.get(), "User", 1, false, false, nullptr, true, 2);
    struct TCase {
        bool ShowSubitems;
        TColor AtChild;
    } cases[] = {{true, clGreen}, {false, clYellow}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ShowSubitems);
        folder->SetShowSubitems(c.ShowSubitems);
        Render(TRect(0, 0, 200, 200), TRect(0, 0, 200, 200), {0, 1000, 1000, 0}, false, true);
        EXPECT_EQ(At(100, 100), c.AtChild); // map (500, 500)
        EXPECT_EQ(At(10, 190), clBlue);
        // The view draws the same.
        TBitmap screen(800, 600);
        View->SetViewRect({0, 1000, 1000, 0}, false, true);
        View->DrawContent(&screen.Canvas(), TRect(0, 0, 800, 600));
        EXPECT_EQ(View->GetDrawContext().DrawnCount, c.ShowSubitems ? 2 : 1);
    }
}

TEST_F(RenderMapTest, NothingIsDrawnForEmptyInput)
{
    auto user = NewItem<TKMO>(nullptr, -1, "User");
    AddUserBox(user.get(), {0, 1000, 1000, 0}, clGreen);
    struct TCase {
        const char* Name;
        TRect Area;
        TKMapRect View;
        bool Registered;
    } cases[] = {
        {"no entries", {20, 20, 180, 180}, {0, 1000, 1000, 0}, false},
        {"empty view", {20, 20, 180, 180}, EmptyMapRect, true},
        {"flat view", {20, 20, 180, 180}, {0, 500, 1000, 500}, true},
        {"empty area", {20, 20, 20, 180}, {0, 1000, 1000, 0}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        View->UnregisterAll();
        if (c.Registered)
            View->RegisterLayer(user.get(), "User", 1, false, false, nullptr, true, 2);
        Render(TRect(0, 0, 200, 200), c.Area, c.View, true, true);
        EXPECT_EQ(At(100, 100), clGray);
        EXPECT_EQ(At(5, 5), clGray);
    }
}

// A top object whose box covers both its cells; the cells' boxes leave a gap between them.
// The cells open below 1800 map units at the render's factor 3, and below 600 for a live view.
TEST_F(RenderMapTest, CellsAreReadForTheRenderAndTheLiveViewIsLeftAsItWas)
{
    TDMDObject top = BoxObject({0, 1000, 1000, 0});
    top.Columns = 2;
    top.Rows = 1;
    top.NLAW = top.NLAH = 600;
    for (int c = 1; c <= 2; ++c) {
        const TKMapRect b{(c - 1) * 500, 1000, c * 500, 0};
        TDMDObject cell = BoxObject({b.Left + 50, 950, b.Right - 50, 50});
        cell.DrawBounds = b;
        top.Cells.push_back({c, {cell}});
    }
    TDMDFixture f;
    f.Entries.push_back({"map", top});
    TKDMOLayer* layer = FilledLayer("map", clBlue);
    Register(f);
    View->RegisterLayer(Root.get(), "Map", 0, false, false, nullptr, true, 1);
    View->SetViewRect({0, 300, 400, 0}, false, true); // cell 1 only
    TKDMO* t = Top(layer);
    ASSERT_EQ(t->GetCount(), 1);
    auto switches = [&] {
        std::vector<bool> s{t->GetShow(), t->GetShowSubitems()};
        for (int32_t i = 0; i < t->GetCount(); ++i)
            s.push_back(static_cast<TKMO*>(t->GetItem(i))->GetShow());
        return s;
    };
    TBitmap live(800, 600);
    View->DrawContent(&live.Canvas(), TRect(0, 0, 800, 600)); // the live view as shown
    ASSERT_EQ(View->GetDrawContext().DrawnCount, 1);
    const std::vector<bool> before = switches();
    EXPECT_EQ(before, (std::vector<bool>{false, true, true}));

    // Scale 0.2: map (500, 500), between the cells, is pixel (100, 100).
    Render(TRect(0, 0, 200, 200), TRect(0, 0, 200, 200), {0, 1000, 1000, 0}, false, true);
    EXPECT_EQ(At(50, 100), clBlue);  // cell 1
    EXPECT_EQ(At(150, 100), clBlue); // cell 2, read for the render
    EXPECT_EQ(At(100, 100), clYellow);
    // Cell 2 is gone again; cell 1, which the live view shows, stays with its switches.
    ASSERT_EQ(t->GetCount(), 1);
    EXPECT_TRUE(t->CellLoaded(1));
    EXPECT_FALSE(t->CellLoaded(2));
    EXPECT_EQ(switches(), before);

    // Too wide for cells even at factor 3: the render shows the top object alone (cell 1 is
    // still in memory, shown for the live view, but not drawn over it), and the live view its
    // cells again.
    static_cast<TKMO*>(t->GetItem(0))->SetFillColor(clRed);
    Render(TRect(0, 0, 200, 200), TRect(0, 0, 200, 200), {-500, 1500, 1500, -500}, false, true);
    EXPECT_EQ(At(100, 100), clBlue);
    EXPECT_EQ(At(75, 100), clBlue); // inside cell 1's box: map (250, 500)
    EXPECT_EQ(switches(), before);
}

TEST_F(RenderMapTest, WithoutALiveViewEveryCellReadIsFreed)
{
    TDMDObject top = BoxObject({0, 1000, 1000, 0});
    top.Columns = 2;
    top.Rows = 1;
    top.NLAW = top.NLAH = 1000; // opens below 3000 for a render
    for (int c = 1; c <= 2; ++c) {
        const TKMapRect b{(c - 1) * 500, 1000, c * 500, 0};
        TDMDObject cell = BoxObject({b.Left + 50, 950, b.Right - 50, 50});
        cell.DrawBounds = b;
        top.Cells.push_back({c, {cell}});
    }
    TDMDFixture f;
    f.Entries.push_back({"map", top});
    TKDMOLayer* layer = FilledLayer("map", clBlue);
    Register(f);
    // The tree alone, without a view of the root.
    const TKMORegisteredItems items{{Root.get(), nullptr}};
    RenderMapToCanvas(Target.Canvas(), TRect(0, 0, 200, 200), TRect(0, 0, 200, 200),
                      {0, 1000, 1000, 0}, &items, Host.Points.data(),
                      uint16_t(Host.Points.size()), clBlack, clWhite, 1.0, nullptr, false, true,
                      false, false, false, mptNE, clGray, true, nullptr, false);
    EXPECT_EQ(At(150, 100), clBlue);
    EXPECT_EQ(At(100, 100), clWhite); // the cells were drawn, not the top object
    EXPECT_EQ(Top(layer)->GetCount(), 0);
}

// The image covers (0, 800)-(1600, 0); the render shows it at scale 0.125 in 200 x 100.
TEST_F(RenderMapTest, OnlyLayersMarkedForImagesAreDrawnAgainOverThem)
{
    using namespace geoimagetest;
    TDMDFixture f;
    f.Entries.push_back({"huts", BoxObject({200, 600, 600, 200})});   // pixels (25, 25)-(75, 75)
    f.Entries.push_back({"fields", BoxObject({1000, 600, 1400, 200})}); // (125, 25)-(175, 75)
    TKDMOLayer* huts = FilledLayer("huts", clMaroon);
    huts->SetShowOnGeoImages(true);
    FilledLayer("fields", clOlive);
    Register(f);
    View->RegisterLayer(Root.get(), "Map", 0, false, false, nullptr, true, 1);
    int callbacks = 0;
    View->RegisterLayer(nullptr, "Probe", 3, false, false,
                        [&](TKMOMapper*, TKDrawContext&) { ++callbacks; }, true, 9);

    ASSERT_EQ(WriteCMIFile(Dir.File("a.cmi"), StandardFixture()), "");
    auto root = NewItem<TKGeoImages>(nullptr, -1, "Images");
    auto item = TKGeoImage::ClassInfo.Create(root.get(), -1, "Image");
    auto* image = static_cast<TKGeoImage*>(item.release());
    root->InsertChild(image, -1, true);
    image->SetSourceFile(Dir.File("a.cmi"));
    image->SetShow(true);
    image->SetEndShowScale(100);

    Target.SetSize(200, 100);
    Render(TRect(0, 0, 200, 100), TRect(0, 0, 200, 100), {0, 800, 1600, 0}, false, true,
           root.get());
    EXPECT_EQ(At(50, 50), clMaroon);
    EXPECT_NE(At(150, 50), clOlive);
    EXPECT_TRUE(Near(At(150, 50), AsTColor(ColourAt(1200, 400))));
    EXPECT_EQ(callbacks, 2);

    // Without images there is one pass.
    callbacks = 0;
    Render(TRect(0, 0, 200, 100), TRect(0, 0, 200, 100), {0, 800, 1600, 0}, false, true);
    EXPECT_EQ(At(150, 50), clOlive);
    EXPECT_EQ(callbacks, 1);
}

} // namespace
