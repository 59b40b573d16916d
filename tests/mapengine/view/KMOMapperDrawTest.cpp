/*
 * Paints map views from made-up map data and judges them by their pixels: what is drawn, when the
 * buffer is reused or redrawn, what overlays add on top, and how scale, the map's edge and the
 * grid affect the picture. A typical test makes layers and data, registers a root, sets the view
 * rectangle, shows and paints, then reads pixels with At or CountOf. The display list and draw
 * context tell how much was listed and drawn, and are read after the step that fills them. Later
 * tests cover loading cells and registering, unregistering or freeing roots.
 */
#include "mapengine/view/KMOMapper.h"

#include "mapengine/objects/KGraticule.h"
#include "platform/graphics/Bitmap.h"
#include "tests/mapengine/MapViewFixture.h"
#include "tests/support/WindowShots.h"

#include <gtest/gtest.h>

namespace {

// The view (0, 750)-(1000, 0) at scale 0.8 fills 800 x 600 pixels exactly: map (x, y) is
// pixel (0.8 x, 600 - 0.8 y).
const TKMapRect Whole{0, 750, 1000, 0};
const TKMapRect Land{100, 400, 400, 100};  // pixels (80, 280)-(320, 520)
const TKMapRect Water{600, 600, 900, 300}; // pixels (480, 120)-(720, 360)

class MapViewDrawTest : public MapViewTest {
protected:
    void Build()
    {
        TDMDFixture f;
        f.Entries.push_back({"land", BoxObject(Land)});
        f.Entries.push_back({"water", BoxObject(Water)});
        LandLayer = FilledLayer("land", clGreen);
        WaterLayer = FilledLayer("water", clBlue);
        // Water is marked and land is not, so a test can tell from the two colours whether
        // quick-draw layers were left out.
        WaterLayer->SetQuickDraw(true);
        Register(f);
        View->RegisterLayer(Root.get(), "Map", 0, true, false, nullptr, true, 1);
        View->SetViewRect(Whole, false, true);
    }
    TKDMOLayer* LandLayer = nullptr;
    TKDMOLayer* WaterLayer = nullptr;
};

TEST_F(MapViewDrawTest, DrawsTheMapAndCopiesTheBufferAtTheNextPaint)
{
    Build();
    // 1000 x 750 has the shape of 800 x 600, so the rectangle is taken as asked. The pixel
    // positions in these tests rest on that: with a widened view, both scale and origin would
    // shift.
    ASSERT_EQ(View->GetViewRect(), Whole);
    Show();
    Paint();
    // Pixel (200, 400) is map (250, 250), inside Land. Pixel (600, 240) is map (750, 450), inside
    // Water. Pixel (400, 50) is map (500, 687.5), outside both, so it shows the background.
    EXPECT_EQ(At(200, 400), clGreen);
    EXPECT_EQ(At(600, 240), clBlue);
    EXPECT_EQ(At(400, 50), clWhite);
    EXPECT_FALSE(View->GetBufferDirty());
    EXPECT_EQ(View->GetDrawContext().DrawnCount, 2);

    // What lies in the buffer is what the next paint shows: nothing is drawn again.
    TCanvas* buffer = View->GetBufferCanvas();
    ASSERT_NE(buffer, nullptr);
    // No layer here uses fuchsia, so when it shows up in the window it can only have come from the
    // buffer.
    buffer->Brush = TBrush{clFuchsia, bsSolid, nullptr};
    buffer->FillRect(TRect(190, 390, 210, 410));
    Paint();
    EXPECT_EQ(At(200, 400), clFuchsia);
    EXPECT_EQ(View->GetDrawContext().DrawnCount, 2);

    // A new background makes the buffer stale.
    View->SetColorMapBckGnd(clYellow);
    Paint();
    // Green in place of the fuchsia patch shows that the map was drawn anew, not just its
    // background.
    EXPECT_EQ(At(200, 400), clGreen);
    EXPECT_EQ(At(400, 50), clYellow);
}

TEST_F(MapViewDrawTest, OverlaysAreDrawnAtEveryPaint)
{
    Build();
    int calls = 0;
    View->RegisterLayer(nullptr, "Marks", 2, false, false,
                        [&](TKMOMapper* Sender, TKDrawContext& Context) {
                            EXPECT_EQ(Sender, View);
                            ++calls;
                            Context.Canvas->Brush = TBrush{clRed, bsSolid, nullptr};
                            Context.Canvas->FillRect(TRect(10, 10, 30, 30));
                        },
                        true, 7);
    Show();
    Paint();
    Paint();
    // A lower bound, because showing the window may bring paints beyond the two asked for.
    EXPECT_GE(calls, 2);
    EXPECT_EQ(At(20, 20), clRed);
    // The buffer holds the roots only.
    EXPECT_EQ(ToTColor(View->GetBufferCanvas()->Image()->pixelColor(20, 20)), clWhite);

    const int before = calls;
    // Entry 1 is the callback layer, registered after the map. Switching it off must bring back
    // the white of the buffer at (20, 20), since the marks were never stored there.
    View->GetRegistered(1)->SetEnabled(false);
    Paint();
    EXPECT_EQ(calls, before);
    EXPECT_EQ(At(20, 20), clWhite);
}

// Images go into the buffer, the buffered map is drawn again over them; the user's objects stay
// overlays, so one that moves leaves the image where it was.
TEST_F(MapViewDrawTest, TheMapRedrawnOverImagesLeavesTheOverlaysOut)
{
    Build();
    auto user = NewItem<TKMO>(nullptr, -1, "User");
    auto* box = static_cast<TKMO*>(user->AddChild(TKMO::ClassInfo.ClassCode()));
    // Gives the box a new shape. The second call below moves it while its tree is registered,
    // which is how the test moves a user's object.
    const auto put = [box](const TKMapRect& B) {
        const auto bytes = BoxShape(B);
        box->SetMapData(bytes.size(), bytes.data());
    };
    put({100, 700, 200, 600}); // pixels (80, 40)-(160, 120)
    box->SetFill(true);
    box->SetFillColor(clRed);
    box->SetLineColor(clRed);
    View->RegisterLayer(user.get(), "User", 1, false, false, nullptr, true, 2);
    Show();
    Paint();
    ASSERT_EQ(At(120, 80), clRed);

    TCanvas* buffer = View->GetBufferCanvas();
    ASSERT_NE(buffer, nullptr);
    buffer->Brush = TBrush{clFuchsia, bsSolid, nullptr};
    // Takes the place of images that cover the whole buffer. The land and water are wiped out too,
    // so any green seen afterwards was put there by RedrawDrawnObjects.
    buffer->FillRect(TRect(0, 0, 800, 600));
    View->RedrawDrawnObjects(buffer, false);
    Paint();
    EXPECT_EQ(At(200, 400), clGreen);
    // Neither layer covers this point. Fuchsia here shows that the redraw goes over what is in the
    // buffer without clearing it first.
    EXPECT_EQ(At(400, 50), clFuchsia);
    EXPECT_EQ(At(120, 80), clRed);
    // Read from the buffer itself: the same pixel is red in the window but not here, so the box
    // was drawn after the buffer had been copied.
    EXPECT_EQ(ToTColor(buffer->Image()->pixelColor(120, 80)), clFuchsia);

    put({500, 700, 560, 650}); // pixels (400, 40)-(448, 80)
    Paint();
    // Fuchsia rules out two things at the old place: red would mean that the box left a trace,
    // white that moving it caused a full redraw and lost the image.
    EXPECT_EQ(At(120, 80), clFuchsia);
    EXPECT_EQ(At(420, 60), clRed);
}

TEST_F(MapViewDrawTest, QuickDrawLayersAreLeftOutWhileInteractive)
{
    Build();
    Show();
    Paint();
    View->SetInteractive(true);
    EXPECT_TRUE(View->IsInteractive());
    // The buffer still holds the last full frame, water included. Marking it dirty makes the next
    // paint draw the map instead of copying that frame.
    View->MarkBufferDirty();
    Paint();
    EXPECT_EQ(At(200, 400), clGreen);
    EXPECT_EQ(At(600, 240), clWhite);
    // Frames drawn while dragging are not kept.
    EXPECT_TRUE(View->GetBufferDirty());

    View->SetInteractive(false);
    Paint();
    EXPECT_EQ(At(600, 240), clBlue);
    EXPECT_FALSE(View->GetBufferDirty());
}

TEST_F(MapViewDrawTest, ViewDrawnFiresOnceAfterAViewChangeWhenNotInteractive)
{
    Build();
    int drawn = 0;
    View->OnViewDrawn = [&](TKMOMapper*) { ++drawn; };
    Show();
    Paint();
    // The first showing may already have fired the event. Starting again from zero counts just the
    // view change below.
    drawn = 0;

    View->SetInteractive(true);
    View->SetViewRect({100, 750, 1100, 0}, true, true);
    Paint();
    EXPECT_EQ(drawn, 0);
    View->SetInteractive(false); // reloads: the change is still to be shown
    Paint();
    Paint();
    // Two paints but one event: once the change has been reported it is no longer pending, so a
    // further paint of the same view stays silent.
    EXPECT_EQ(drawn, 1);
    EXPECT_FALSE(View->IsViewChangePending());
}

TEST_F(MapViewDrawTest, ADisabledRootIsLeftOutAndTogglingItRedraws)
{
    Build();
    Show();
    Paint();
    EXPECT_EQ(View->GetDisplayCount(), 2);
    View->GetRegistered(0)->SetEnabled(false);
    // Checked before painting, as toggling the entry must itself make the buffer stale. Without
    // that the next paint would copy the old picture.
    EXPECT_TRUE(View->GetBufferDirty());
    Paint();
    // Land and water hang under the one disabled root, so the list goes from two entries to none.
    EXPECT_EQ(View->GetDisplayCount(), 0);
    EXPECT_EQ(At(200, 400), clWhite);
    View->GetRegistered(0)->SetEnabled(true);
    EXPECT_TRUE(View->GetBufferDirty());
    Paint();
    EXPECT_EQ(At(200, 400), clGreen);
}

TEST_F(MapViewDrawTest, WithoutABufferEveryEntryIsDrawnInOrder)
{
    Build();
    View->SetBuffered(false);
    Show();
    Paint();
    EXPECT_EQ(View->GetBufferCanvas(), nullptr);
    EXPECT_EQ(At(200, 400), clGreen);
    EXPECT_EQ(At(600, 240), clBlue);
    EXPECT_EQ(View->GetDrawContext().DrawnCount, 2);
}

// Two cells of one object: the first lies outside the view but starts the style run.
TEST_F(MapViewTest, TheFirstEntryOfARunSetsTheStyleThoughNotDrawn)
{
    TDMDObject roads;
    roads.DrawBounds = {0, 750, 1000, 0};
    roads.Columns = 2;
    roads.Rows = 1;
    roads.NLAW = roads.NLAH = 5000; // cells open at this view
    TDMDObject hidden;
    hidden.DrawBounds = {0, 750, 500, 0};
    // The shape ends at x = -200, left of the view, while the cell's DrawBounds cover the view's
    // left half. So the cell gets into the display list, but there is nothing of it to draw.
    hidden.MapData = BoxShape({-400, 300, -200, 100});
    TDMDObject shown;
    shown.DrawBounds = {500, 750, 1000, 0};
    shown.MapData = BoxShape({600, 250, 900, 50}); // pixels (480, 400)-(720, 560)
    roads.Cells.push_back({1, {hidden}});
    roads.Cells.push_back({2, {shown}});
    TDMDFixture f;
    f.Entries.push_back({"water", BoxObject(Water)});
    f.Entries.push_back({"roads", roads});
    FilledLayer("water", clBlue);
    FilledLayer("roads", clRed);
    Register(f);
    View->RegisterLayer(Root.get(), "Map", 0, true, false, nullptr, true, 1);
    View->SetViewRect(Whole, false, true);
    Show();
    Paint();
    // One entry for the water and one for each of the two road cells.
    ASSERT_EQ(View->GetDisplayCount(), 3);
    const auto& list = *View->GetDisplayList();
    EXPECT_TRUE(list[1].NewStyle);
    EXPECT_FALSE(list[2].NewStyle);
    EXPECT_EQ(At(600, 240), clBlue);
    // Pixel (600, 480) is map (750, 150), in the second road cell. If the undrawn first cell did
    // not set the style, the water's blue would still be in force and this cell would come out
    // blue, since its own entry starts no new style.
    EXPECT_EQ(At(600, 480), clRed);
    EXPECT_EQ(View->GetDrawContext().DrawnCount, 2);
}

TEST_F(MapViewTest, LabelsAppearFromTheirShowScale)
{
    TDMDObject road;
    road.DrawBounds = {0, 750, 1000, 0};
    road.MapData = TShapeRecordWriter(0).Line(2, {{50, 500}, {950, 500}}).Bytes();
    TDMDFixture f;
    f.Entries.push_back({"roads", road});
    TKDMOLayer* layer = AddLayer(Root.get(), "roads");
    layer->SetLineColor(clBlack);
    layer->SetTextColor(clFuchsia);
    layer->SetTextSize(12);
    layer->SetLabelText("Kaikoura Road");
    layer->SetLabelShowScale(0.5);
    Register(f);
    View->RegisterLayer(Root.get(), "Map", 0, true, false, nullptr, true, 1);
    Show();
    // The label shows from scale 0.5. Whole gives 800 / 1000 = 0.8, which is above it; a view 2000
    // units wide gives 800 / 2000 = 0.4, which is below. The third row has the scale for it but
    // texts switched off.
    struct TCase {
        const char* Name;
        TKMapRect View;
        bool Texts;
        bool Label;
    } cases[] = {
        {"scale 0.8", Whole, true, true},
        {"scale 0.4", {0, 1500, 2000, 0}, true, false},
        {"texts off", Whole, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        View->SetShowText(c.Texts);
        View->SetViewRect(c.View, false, true);
        Paint();
        // The road's line must be there in all three cases, so a missing label cannot be put down
        // to a missing road.
        EXPECT_GT(CountOf(clBlack), 0);
        EXPECT_EQ(CountOf(clFuchsia) > 0, c.Label);
    }
}

// A place name that runs past the map's right edge shows as far as the edge: its pixels there
// are those of the whole name seen 200 pixels further in.
TEST_F(MapViewTest, APlaceNameAtTheEdgeIsCutByTheEdge)
{
    TDMDObject town;
    town.DrawBounds = {0, 750, 1000, 0};
    town.MapData = TShapeRecordWriter(0).Text({950, 400}, "Wellington", 0, 0, 0, 1, 0).Bytes();
    TDMDFixture f;
    f.Entries.push_back({"towns", town});
    TKDMOLayer* layer = AddLayer(Root.get(), "towns");
    layer->SetLineColor(clBlack);
    layer->SetTextColor(clFuchsia);
    layer->SetTextSize(12);
    Register(f);
    View->RegisterLayer(Root.get(), "Map", 0, true, false, nullptr, true, 1);
    Show();

    // Moved 250 units to the right, which is 250 * 0.8 = 200 pixels: the name's anchor at x = 950
    // falls on pixel 560 here and on pixel 760 in Whole.
    View->SetViewRect({250, 750, 1250, 0}, false, true);
    Paint();
    // Kept as an image of its own, to be compared with the picture painted for the next view.
    const QImage whole = Picture().copy(0, 0, View->Width(), View->Height());
    View->SetViewRect(Whole, false, true);
    Paint();
    SaveShot(Picture().copy(0, 0, View->Width(), View->Height()), "PlaceNameAtTheEdge");
    const TRect screen = View->GetDrawContext().ScreenRect;
    ASSERT_EQ(screen.Right, 800);
    auto fuchsia = [](const QImage& Image, int X, int Y) {
        return ToTColor(Image.pixelColor(X, Y)) == clFuchsia;
    };
    // Columns 600 to 799 of this first picture are columns 800 to 999 in the second view, past its
    // edge. Some of the name must lie there, or nothing would be cut and the comparison would
    // prove little.
    int wholeBeyond = 0, shown = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 600; x < 800; ++x)
            wholeBeyond += fuchsia(whole, x, y);
    ASSERT_GT(wholeBeyond, 0) << "the name does cross the edge";
    // The frame of the view covers its last two columns.
    for (int y = 0; y < 600; ++y)
        for (int x = 500; x < screen.Right - 2; ++x) {
            // Undoes the shift between the two views: column 760 here is compared with column 560
            // of the whole name.
            const bool want = fuchsia(whole, x - 200, y);
            EXPECT_EQ(fuchsia(Picture(), x, y), want) << x << "," << y;
            shown += want;
        }
    // Two blank strips would match as well, so some pixels of the name must have been compared.
    EXPECT_GT(shown, 0);
}

// The screen's grid is the printed grid: whatever format positions are shown in, its lines and
// labels are those the print routine draws over the same view.
TEST_F(MapViewTest, TheGridOnScreenIsTheGridInPrint)
{
    // The picture compared with below holds a grid and nothing else, so a scale bar on the screen
    // would count as a difference.
    View->SetShowScale(false);
    View->SetShowGrid(true);
    View->SetShowGridText(true);
    Show();
    // About 60 km north-west of 41 south, 173 east: five-minute lines, two on whole degrees.
    View->SetViewRect({25000000, 60400000, 25600000, 59950000}, false, true);
    for (const TMapPosTypes type : {mptNZGD49, mptNZGD2000, mptNE})
        for (const uint8_t format : {0, 1, 2}) {
            SCOPED_TRACE("grid " + std::to_string(type) + " format " + std::to_string(format));
            View->SetGridType(type);
            View->PositionAngleFormat = format;
            // Makes the view draw again for this pair of type and format, so that nothing from the
            // previous pair can be compared.
            View->MarkBufferDirty();
            Paint();
            const TKDrawContext& dc = View->GetDrawContext();
            TBitmap print(View->Width(), View->Height());
            print.Canvas().Brush = TBrush{clWhite, bsSolid, nullptr};
            print.Canvas().FillRect(TRect(0, 0, View->Width(), View->Height()));
            // Uses the rectangles and scale of the paint just made, so both grids cover the same
            // ground. The type is passed on but the format is not: matching pixels for formats 0,
            // 1 and 2 show that the format has no influence on the screen's grid.
            DrawMapGrid(print.Canvas(), dc.ScreenRect, dc.MapRect, dc.Scale, type, clGray, true,
                        10, 30, 1000);
            const QImage& printed = print.Image();
            if (format == 1)
                SaveShot(Picture().copy(0, 0, View->Width(), View->Height()),
                         "GridOnScreen" + QString::number(type));
            int differ = 0, ink = 0;
            // Leaves out three pixels on each side, where the view draws its frame and the print
            // has none.
            for (int y = 3; y < View->Height() - 3; ++y)
                for (int x = 3; x < View->Width() - 3; ++x) {
                    const TColor p = ToTColor(printed.pixelColor(x, y));
                    ink += p != clWhite;
                    differ += At(x, y) != p;
                }
            // Two empty pictures would also be equal, so a fair amount of grid must have been
            // drawn.
            EXPECT_GT(ink, 1000);
            EXPECT_EQ(differ, 0);
        }
}

TEST_F(MapViewTest, WithoutNotifyNoCellsAreLoadedAndNoListIsBuilt)
{
    TDMDFixture f;
    f.Entries.push_back({"roads", GridObject(2, 1, TDMDIndexEncoding::ChildInfo, 1000)});
    TKDMOLayer* layer = AddLayer(Root.get(), "roads");
    Register(f);
    View->RegisterLayer(Root.get(), "Map", 0, false, false, nullptr, true, 1);
    // With the last argument false, the rectangle and scale are set (800 pixels over 800 units is
    // 1.0), but no cells are loaded and no list is built. The same call with true, further down,
    // does both.
    View->SetViewRect({100, 900, 900, 300}, false, false);
    EXPECT_DOUBLE_EQ(View->GetScale(), 1.0);
    EXPECT_EQ(Top(layer)->GetCount(), 0);
    EXPECT_EQ(View->GetDisplayCount(), 0);
    View->SetViewRect({100, 900, 900, 300}, false, true);
    EXPECT_EQ(Top(layer)->GetCount(), 2);
    // The list was built before the cells came; the next paint builds it again.
    EXPECT_EQ(View->GetDisplayCount(), 1);
    // Does directly what the next paint would do, so the two cells that arrived meanwhile are
    // counted without painting.
    View->BuildDisplayList();
    EXPECT_EQ(View->GetDisplayCount(), 2);
}

TEST_F(MapViewTest, RegistrationZoomsToTheExtentAndUnregisteringStopsObserving)
{
    TDMDFixture f;
    f.Entries.push_back({"land", BoxObject(Land)});
    FilledLayer("land", clGreen);
    Register(f);
    auto user = NewItem<TKMO>(nullptr, -1, "User");
    auto* mo = static_cast<TKMO*>(user->AddChild(TKMO::ClassInfo.ClassCode()));
    mo->SetMapData(BoxShape({2000, 3000, 2300, 2000}).size(),
                   BoxShape({2000, 3000, 2300, 2000}).data());
    View->RegisterLayer(user.get(), "User", 1, true, true, nullptr, true, 2);
    // The extent of the user tree, fitted to the screen.
    TKMapRect extent;
    View->GetRegisteredExtent(extent);
    EXPECT_EQ(extent, (TKMapRect{2000, 3000, 2300, 2000}));
    // The extent is 300 x 1000, far taller in shape than the 800 x 600 screen. So the height stays
    // at 1000 and the width grows to about 1333, around the same centre.
    EXPECT_EQ(MapRectHeight(View->GetViewRect()), 1000);
    EXPECT_EQ(MapRectCenter(View->GetViewRect()), MapRectCenter(extent));

    View->RegisterLayer(Root.get(), "Map", 0, true, false, nullptr, true, 1);
    ASSERT_EQ(Root->GetCrecheControl()->GetViewRects().size(), 1u);
    TKMORegisteredItems items;
    View->GetRegisteredItems(items);
    ASSERT_EQ(items.size(), 2u);
    // Entries stand in the order of registration: the user tree comes first although its third
    // argument is 1 and the map's is 0.
    EXPECT_EQ(items[0].Root, user.get());
    EXPECT_EQ(items[1].Root, Root.get());

    View->UnregisterAll();
    EXPECT_EQ(View->GetRegisteredCount(), 0);
    EXPECT_TRUE(Root->GetCrecheControl()->GetViewRects().empty());
    user.reset(); // no callback reaches the view any more
}

} // namespace

namespace {

TEST_F(MapViewTest, ARootFreedWhileRegisteredLeavesTheView)
{
    auto user = NewItem<TKMO>(nullptr, -1, "User");
    auto* mo = static_cast<TKMO*>(user->AddChild(TKMO::ClassInfo.ClassCode()));
    const auto box = BoxShape({100, 400, 400, 100});
    mo->SetMapData(box.size(), box.data());
    View->RegisterLayer(user.get(), "User", 1, false, false, nullptr, true, 2);
    View->RegisterLayer(Root.get(), "Map", 0, false, false, nullptr, true, 1);
    View->SetViewRect({0, 750, 1000, 0}, false, true);
    Show();
    Paint();
    int32_t part = 0;
    // Pixel (200, 400) is map (250, 250) at scale 0.8, inside the box. Finding the object here
    // gives the null answer further down its meaning.
    ASSERT_EQ(View->HitTest(TPoint(200, 400), part, 0, 0), mo);
    // Frees the tree without unregistering it first, so the view has to drop the entry by itself.
    // From here on mo points to a deleted object and must not be used.
    user.reset();
    ASSERT_EQ(View->GetRegisteredCount(), 1);
    EXPECT_EQ(View->GetRegistered(0)->GetRoot(), Root.get());
    // Asked before the next paint, when a leftover list from the last one would still lead to the
    // freed object.
    EXPECT_EQ(View->HitTest(TPoint(200, 400), part, 0, 0), nullptr);
    Paint();
    EXPECT_EQ(At(200, 400), clWhite);
}

} // namespace
