/*
 * Checks which object and part a view reports for a pixel, using one tree with nine objects of
 * different kinds. SetUp builds and registers the tree, sets a view at scale 1 and paints it into
 * a bitmap. That paint is needed because hit tests work from the list of drawn objects it leaves
 * in the draw context; the tests on a deleted object and on a missing list show that nothing is
 * found without it. Other tests cover stretched text, drawing the selection, and a view painted
 * straight onto a window.
 */
#include "mapengine/view/KMOMapper.h"

#include "mapengine/selection/MOSelObjContainers.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "tests/appframework/PaintPanelFixture.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/support/ShapeRecordWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An 800 x 600 view over (0, 600)-(800, 0) at scale 1: map (x, y) is pixel (x, 600 - y).
class MapViewHitTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        TBitmap icon(16, 16);
        icon.Canvas().Brush = TBrush{clRed, bsSolid, nullptr};
        icon.Canvas().FillRect(TRect(0, 0, 16, 16));
        Icons.Add(icon);
        View = std::make_unique<TKMOMapper>();
        View->SetBounds(0, 0, 800, 600);
        View->ConnectAppControl(Host);
        View->SetIcons(&Icons);
        User = NewItem<TKMO>(nullptr, -1, "User");

        A = Add(TShapeRecordWriter(0).Line(1, Box(100, 300, 300, 100)));
        // Shares the square from 200 to 300 both ways with the object before it. Being added later
        // it lies on top, so a hit at map (250, 250) must name this one.
        B = Add(TShapeRecordWriter(0).Line(1, Box(200, 400, 400, 200)));
        // Two parts on the very same line, so that a hit has to choose between them: the expected
        // answer is part 2, the higher one.
        C = Add(TShapeRecordWriter(0)
                    .Line(2, {{500, 500}, {700, 500}})
                    .Line(2, {{500, 500}, {700, 500}}));
        C->SetLineWidth(10); // 10 pixels: 5 map units each side at scale 1
        D = Add(TShapeRecordWriter(0).NamedLine(20, "Rd", {{100, 550}, {300, 550}}));
        E = Add(TShapeRecordWriter(0).Line(9, {{450, 50}})); // points size 40: radius 20
        TShapeRecordWriter icon5;
        icon5.Text({700, 110}, "", 0, 0, 1);
        icon5.Part(1).Bounds = TKMapRect{690, 110, 710, 90}; // icon (692, 492)-(708, 508)
        F = Add(icon5);
        G = Add(TShapeRecordWriter(0).Text({700, 300}, "Hut"));
        H = Add(TShapeRecordWriter(0).StretchedText({500, 180, 560, 120}, "WAIRAU"));
        I = Add(TShapeRecordWriter(0).Ellipse({550, 60, 650, 20}));

        View->RegisterLayer(User.get(), "User", 1, false, false, nullptr, true, 2);
        View->SetViewRect({0, 600, 800, 0}, false, true);
        Paint();
    }
    void TearDown() override
    {
        // The view goes first, while the tree it has registered is still there, and both go before
        // the base fixture is taken down.
        View.reset();
        User.reset();
        MapObjectTest::TearDown();
    }
    static std::vector<TKMapPoint> Box(int32_t L, int32_t T, int32_t R, int32_t B)
    {
        // The first corner comes again at the end, which closes the outline.
        return {{L, B}, {R, B}, {R, T}, {L, T}, {L, B}};
    }
    TKMO* Add(const TShapeRecordWriter& W)
    {
        const auto bytes = W.Bytes();
        auto* mo = static_cast<TKMO*>(User->AddChild(TKMO::ClassInfo.ClassCode()));
        EXPECT_TRUE(mo->SetMapData(bytes.size(), bytes.data()));
        return mo;
    }
    void Paint() { View->DrawContent(&Bmp.Canvas(), TRect(0, 0, 800, 600)); }

    TTestHost Host;
    TImageList Icons{16, 16};
    TBitmap Bmp{800, 600};
    std::unique_ptr<TKMOMapper> View;
    std::unique_ptr<TKMO> User;
    TKMO *A, *B, *C, *D, *E, *F, *G, *H, *I;
};

TEST_F(MapViewHitTest, TheTopmostPartUnderThePointWithEachKindsTolerance)
{
    // Nine counts the ellipse too, so its row below, which expects no hit, is not explained by its
    // not being drawn.
    ASSERT_EQ(View->GetDrawContext().DrawnCount, 9);
    struct TRow {
        const char* Name;
        TPoint P;
        TKPartKindSet Filter;
        int32_t Extra;
        TKMO* Expected;
        int32_t Part;
    };
    // Pixel y is 600 - map y. The wide line lies on row 100 and reaches 5 pixels each way: row 96
    // hits, row 93 does not. The named line lies on row 50: 10 off hits, 13 off needs the extra 6.
    // The points part reaches 20 from x = 450: 465 hits, 475 does not.
    const TRow rows[] = {
        {"right of the view", {805, 300}, 0, 0, nullptr, -1},
        {"left of the view", {-5, 300}, 0, 0, nullptr, -1},
        {"polygon", {150, 450}, 0, 0, A, 1},
        {"the later of two", {250, 350}, 0, 0, B, 1},
        {"the higher part", {600, 100}, 0, 0, C, 2},
        {"line, 4 units off", {600, 96}, 0, 0, C, 2},
        {"line, 7 units off", {600, 93}, 0, 0, nullptr, -1},
        {"named line, 10 units off", {200, 60}, 0, 0, D, 1},
        {"named line, 13 units off", {200, 63}, 0, 0, nullptr, -1},
        {"named line, 13 off, extra 6", {200, 63}, 0, 6, D, 1},
        {"points, 15 units off", {465, 550}, 0, 0, E, 1},
        {"points, 25 units off", {475, 550}, 0, 0, nullptr, -1},
        {"icon", {693, 500}, 0, 0, F, 1},
        {"icon bounds, not the icon", {691, 500}, 0, 0, nullptr, -1},
        {"text box", {700, 300}, 0, 0, G, 1},
        {"above the text box", {700, 285}, 0, 0, nullptr, -1},
        {"ellipse", {600, 560}, 0, 0, nullptr, -1},
        {"polygon under a line filter", {250, 350}, PartKindBit(skPolyline), 0, nullptr, -1},
        {"line under a line filter", {600, 100}, PartKindBit(skPolyline), 0, C, 2},
        {"line under a polygon filter", {600, 100}, PartKindBit(skPolygon), 0, nullptr, -1},
    };
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        // Starts at a value that no row expects, so a miss has to write -1 itself.
        int32_t part = 99;
        EXPECT_EQ(View->HitTest(r.P, part, r.Filter, r.Extra), r.Expected);
        EXPECT_EQ(part, r.Part);
    }
}

TEST_F(MapViewHitTest, StretchedTextIsHitInsideItsRegion)
{
    TBitmap scratch(800, 600);
    // A copy of the context with another canvas: the region is worked out with the scale and
    // rectangles of the last paint, and the view's own context stays as it was.
    TKDrawContext dc = View->GetDrawContext();
    dc.Canvas = &scratch.Canvas();
    const TRegion region = TextPartRegion(H, 1, dc);
    ASSERT_FALSE(region.IsEmpty());
    const TRect b = region.Bounds();
    TPoint inside(-1, -1);
    // Looks for a pixel that really belongs to the region, since its bounds may also take in
    // pixels that do not. The outer loop stops once inside.X has been set.
    for (int32_t y = b.Top; y < b.Bottom && inside.X < 0; ++y)
        for (int32_t x = b.Left; x < b.Right; ++x)
            if (region.Contains(TPoint(x, y))) {
                inside = TPoint(x, y);
                break;
            }
    ASSERT_GE(inside.X, 0);
    int32_t part = 0;
    EXPECT_EQ(View->HitTest(inside, part, 0, 0), H);
    EXPECT_EQ(part, 1);
    EXPECT_EQ(View->HitTest(TPoint(b.Right + 3, b.Top - 3), part, 0, 0), nullptr);
}

TEST_F(MapViewHitTest, ARemovedObjectIsNeverAnswered)
{
    delete B;
    B = nullptr;
    int32_t part = 0;
    // The drawn list of the last paint is dropped until the next one.
    EXPECT_EQ(View->HitTest(TPoint(250, 350), part, 0, 0), nullptr);
    // The first object lies under this pixel too, yet it is not reported either: the whole list
    // was dropped, not just the deleted object's entry. It is found again after the next paint.
    EXPECT_EQ(part, -1);
    Paint();
    EXPECT_EQ(View->HitTest(TPoint(250, 350), part, 0, 0), A);
}

TEST_F(MapViewHitTest, TheViewDrawsItsSelectionOverTheMap)
{
    TMOSelObjContainers selection;
    View->SetSelection(&selection);
    EXPECT_EQ(selection.Mapper(), View.get());
    Paint();
    EXPECT_EQ(selection.LastCaption(), "");
    selection.Select(A, false);
    const TColor before = Bmp.Canvas().Pixels(100, 500); // A's lower-left corner
    Paint();
    EXPECT_FALSE(selection.LastCaption().empty());
    EXPECT_NE(Bmp.Canvas().Pixels(100, 500), before);
    // The selection is local to this test and is destroyed before TearDown frees the view, so the
    // view has to let go of it here.
    View->SetSelection(nullptr);
}

// Painted straight onto a window (no shared canvas): the paint's canvas is gone afterwards, and
// hit tests measure texts on a canvas of their own.
TEST_F(MapViewHitTest, TextsAreHitAfterAPaintStraightOntoTheWindow)
{
    QWidget form;
    form.resize(800, 600);
    auto* view = new TKMOMapper(&form);
    view->SetBounds(0, 0, 800, 600);
    view->RegisterLayer(User.get(), "User", 1, false, false, nullptr, true, 2);
    view->SetViewRect({0, 600, 800, 0}, false, true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    view->repaint();
    ASSERT_GT(view->GetDrawContext().DrawnCount, 0);
    EXPECT_EQ(view->GetDrawContext().Canvas, nullptr);
    int32_t part = 0;
    EXPECT_EQ(view->HitTest(TPoint(700, 300), part, 0, 0), G);
    EXPECT_EQ(view->HitTest(TPoint(700, 285), part, 0, 0), nullptr);
    // Deleted before TearDown frees the tree it has registered. A deleted Qt child leaves its
    // parent, so the form does not delete it again.
    delete view;
}

TEST_F(MapViewHitTest, WithoutADrawnListNothingIsHit)
{
    // Pixel (150, 450) hits the first object in the table test, so the miss here is due to the
    // missing list alone.
    View->GetDrawContext().DrawnObjects = nullptr;
    int32_t part = 0;
    EXPECT_EQ(View->HitTest(TPoint(150, 450), part, 0, 0), nullptr);
    EXPECT_EQ(part, -1);
}

} // namespace
