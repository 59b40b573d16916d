// The selection on a canvas and with a real map view.

#include "mapengine/selection/MOSelObjContainers.h"

#include "mapengine/objects/KDrawContext.h"
#include "mapengine/objects/KMO.h"
#include "mapengine/view/KMOMapper.h"
#include "mapengine/geometry/KShapeEdit.h"
#include "mapengine/geometry/KUnits.h"
#include "tests/mapengine/MapObjectFixture.h"
#include "tests/mapengine/ShapeTestPrint.h"
#include "tests/support/DrawingFixture.h"
#include "tests/support/MessageCatcher.h"
#include "tests/support/ShapeRecordWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A 200 x 200 pixel screen over map units (0, 200)-(200, 0) at scale 1: map (x, y) is pixel
// (x, 200 - y).
class SelectionDrawTest : public DrawingTest {
protected:
    SelectionDrawTest() : DrawingTest(200, 200), Buffer(32767)
    {
        ReleaseItemSingletons();
        Back = clWhite;
        Fill(Back);
        View(1.0, {0, 200, 200, 0});
    }
    ~SelectionDrawTest() override
    {
        Sel.reset();
        Objects.clear();
        ResetDisplayUnits();
        ReleaseItemSingletons();
    }
    void View(double Scale, const TKMapRect& MapRect)
    {
        InitDrawContext(Dc, &C(), TRect(0, 0, 200, 200), MapRect, Scale);
        Dc.PointBuffer = Buffer.data();
        Dc.PointBufferCapacity = uint16_t(Buffer.size());
    }
    TKMO* Object(const TBytes& Rec)
    {
        Objects.push_back(NewItem<TKMO>(nullptr, int32_t(Objects.size() + 1), "mo"));
        EXPECT_TRUE(Objects.back()->SetMapData(Rec.size(), Rec.data()));
        return Objects.back().get();
    }
    void Redraw()
    {
        Fill(Back);
        Sel->Draw(Dc);
    }

    TKDrawContext Dc;
    std::vector<TPoint> Buffer;
    std::vector<std::unique_ptr<TKMO>> Objects;
    std::unique_ptr<TMOSelObjContainers> Sel = std::make_unique<TMOSelObjContainers>();
};

const std::vector<TKMapPoint> Line = {{20, 20}, {100, 20}, {100, 100}};

} // namespace

TEST_F(SelectionDrawTest, OneLinePartIsFramedWithHandles)
{
    C().Pen = TPen{clRed, 3, psDot, pmCopy};
    Dc.VertexHandle = 7;
    TKMO* line = Object(TShapeRecordWriter().Line(2, Line).Bytes());
    Sel->Select(line, false);
    Redraw();
    EXPECT_EQ(At(60, 100), clLime);  // the frame's top edge, merged onto white
    EXPECT_EQ(At(16, 178), clBlack); // the first vertex's handle, 4 pixels out, inverted
    EXPECT_EQ(At(98, 179), clBlack); // a later handle, 2 pixels out
    EXPECT_EQ(At(18, 140), clWhite); // one part: no frame round the whole
    // The canvas and the context are left as they were.
    EXPECT_EQ(C().Pen, (TPen{clRed, 3, psDot, pmCopy}));
    EXPECT_FALSE(Dc.ShowVertices);
    EXPECT_EQ(Dc.VertexHandle, 7);

    // The frame is the pen merged with the inverted screen: white turns green, black white.
    Fill(clBlack);
    Sel->Draw(Dc);
    EXPECT_EQ(At(60, 100), clWhite);

    // A second line part: frames alone, and one round both, 2 pixels out (left edge x 18).
    Sel->Select(Object(TShapeRecordWriter().Line(2, {{150, 150}, {180, 190}}).Bytes()), true);
    Redraw();
    EXPECT_EQ(At(16, 178), clWhite);
    EXPECT_EQ(At(18, 140), clLime);
    EXPECT_EQ(At(60, 100), clLime);
    EXPECT_EQ(Sel->LastCaption(), "2 item(s); Total Length=0.02km"); // 16 m and 5 m
}

TEST_F(SelectionDrawTest, PointsShowTheirHandlesWithoutALine)
{
    Sel->Select(Object(TShapeRecordWriter().Line(3, {{20, 20}, {100, 100}}).Bytes()), false);
    Redraw();
    EXPECT_EQ(At(16, 178), clBlack);
    EXPECT_EQ(At(60, 180), clLime);
    EXPECT_EQ(At(60, 140), clWhite); // no line from point to point
}

TEST_F(SelectionDrawTest, CaptionCountsPartsWithTotalsInDisplayUnits)
{
    View(0.01, {0, 20000, 20000, 0});
    TKMO* a =
        Object(TShapeRecordWriter().Line(2, {{0, 0}, {12500, 0}}).Text({5, 5}, "Hut").Bytes());
    TKMO* b = Object(TShapeRecordWriter()
                         .Line(1, {{1000, 1000}, {1500, 1000}, {1500, 1500}, {1000, 1500}})
                         .Bytes());
    Sel->Select(TKCItemList{a, b}, false);
    struct Case {
        const char* Name;
        uint8_t Distance, Area;
        bool Totals;
        TMOSelPartFilter Filter;
        const char* Caption;
    } cases[] = {
        {"default units", 1, 2, true, spfAll, "3 item(s); Total Length=1.25km; Total Area=0.25ha"},
        {"metres and square metres", 0, 0, true, spfAll,
         "3 item(s); Total Length=1250m; Total Area=2500m²"},
        {"totals off", 1, 2, false, spfAll, "3 item(s)"},
        {"lines", 1, 2, true, spfLineParts, "2 item(s); Total Length=1.25km; Total Area=0.25ha"},
        {"texts", 1, 2, true, spfTexts, "1 item(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetDistanceUnit(c.Distance);
        SetAreaUnit(c.Area);
        Sel->ShowAreaDistance = c.Totals;
        Sel->PartFilter = c.Filter;
        Redraw();
        EXPECT_EQ(Sel->LastCaption(), c.Caption);
    }

    // Off the screen: frames are clipped away and there is no caption.
    Sel->PartFilter = spfAll;
    View(1.0, {50000, 60000, 60200, 59800});
    Redraw();
    EXPECT_EQ(Sel->LastCaption(), "");
    EXPECT_EQ(Ink(), TRect());
}

TEST_F(SelectionDrawTest, CaptionStaysOnTheScreen)
{
    TKMO* low = Object(TShapeRecordWriter().Line(2, {{-50, 0}, {60, 0}}).Bytes());
    Sel->Select(low, false);
    Redraw();
    // Raised so that it ends at the bottom, and kept right of the left edge.
    C().Font.Name = "Arial";
    C().Font.SetSize(Sel->TextSize);
    C().Font.Style = fsBold;
    const int32_t h = C().TextHeight(Sel->LastCaption());
    EXPECT_GE(Count(clLime, TRect(0, 200 - h, 30, 200)), 10);
    EXPECT_EQ(Count(clLime, TRect(0, 0, 200, 200 - h)), 0);
}

TEST_F(SelectionDrawTest, StretchedTextsAreFramedByTheirDrawnBox)
{
    // Three texts in one object: the caption counts parts, not objects.
    TKMO* mo = Object(TShapeRecordWriter()
                          .StretchedText({50, 150, 150, 120}, "Lake")
                          .StretchedText({50, 100, 150, 80}, "Bay")
                          .Text({20, 20}, "Hut")
                          .Bytes());
    Sel->Select(mo, false);
    Sel->PartFilter = spfTexts;
    Redraw();
    EXPECT_EQ(Sel->LastCaption(), "3 item(s)");
    EXPECT_GT(Count(clLime, TRect(0, 40, 200, 130)), 20);
}

TEST_F(SelectionDrawTest, NothingSelectedDrawsNothing)
{
    Sel->Draw(Dc);
    EXPECT_EQ(Ink(), TRect());
    Sel->Select(Object(TShapeRecordWriter().Ellipse({0, 10, 10, 0}).Bytes()), false);
    EXPECT_EQ(Sel->GetCount(), 1);
    Sel->Draw(Dc);
    EXPECT_EQ(Ink(), TRect());
}

namespace {

// An 800 x 600 view over 8000 x 6000 map units: one pixel is 10 map units.
class SelectionViewTest : public MapObjectTest {
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        View = std::make_unique<TKMOMapper>();
        View->resize(800, 600);
        View->show();
        View->SetViewRect({0, 6000, 8000, 0}, false, false);
        ASSERT_DOUBLE_EQ(View->GetScale(), 0.1);
        Sel = std::make_unique<TMOSelObjContainers>();
        Line = NewItem<TKMO>(nullptr, 1, "line");
        const TBytes rec =
            TShapeRecordWriter().Line(2, {{1000, 1000}, {3000, 1000}, {3000, 2000}}).Bytes();
        Line->SetMapData(rec.size(), rec.data());
        Sel->Select(Line.get(), false);
    }
    void TearDown() override
    {
        Sel.reset();
        View.reset();
        Line.reset();
        MapObjectTest::TearDown();
    }

    std::unique_ptr<TKMOMapper> View;
    std::unique_ptr<TMOSelObjContainers> Sel;
    std::unique_ptr<TKMO> Line;
};

} // namespace

TEST_F(SelectionViewTest, LinksBothWaysAndUnlinksWhenFreed)
{
    Sel->SetMapper(View.get());
    EXPECT_EQ(Sel->Mapper(), View.get());
    EXPECT_EQ(View->GetSelection(), Sel.get());
    // Another view, or none: the view left behind lets go.
    TKMOMapper other;
    Sel->SetMapper(&other);
    EXPECT_EQ(View->GetSelection(), nullptr);
    EXPECT_EQ(other.GetSelection(), Sel.get());
    Sel->SetMapper(nullptr);
    EXPECT_EQ(other.GetSelection(), nullptr);
    // Freed, the selection unlinks its view.
    Sel->SetMapper(View.get());
    Sel.reset();
    EXPECT_EQ(View->GetSelection(), nullptr);
}

TEST_F(SelectionViewTest, FindVertexWithinTheHandleSize)
{
    struct Case {
        bool WithView;
        TKMapPoint At;
        int32_t Vertex;
    } cases[] = {
        {true, {1010, 1000}, 1},  // 1 pixel off
        {true, {3000, 2020}, 3},  // 2 pixels
        {true, {3030, 1000}, -1}, // 3 pixels
        {false, {3010, 1000}, 2}, // 10 map units without a view
        {false, {3011, 1000}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.At << " view " << c.WithView);
        Sel->SetMapper(c.WithView ? View.get() : nullptr);
        TKMO* object = reinterpret_cast<TKMO*>(1);
        int32_t part = -5;
        EXPECT_EQ(Sel->FindVertex(c.At, object, part), c.Vertex);
        EXPECT_EQ(object, c.Vertex > 0 ? Line.get() : nullptr);
        EXPECT_EQ(part, c.Vertex > 0 ? 1 : 0);
    }
}

TEST_F(SelectionViewTest, DeletePointReachesHandleSizePixels)
{
    Sel->SetMapper(View.get());
    EXPECT_FALSE(Sel->DeletePoint({3025, 1000}));
    EXPECT_TRUE(Sel->DeletePoint({3015, 1000}));
    const TKMapRect bounds = GetShapeRecordBounds(Line->GetMapData());
    EXPECT_EQ(bounds, (TKMapRect{1000, 2000, 3000, 1000}));
    EXPECT_EQ(GetShapePartDataSize(Line->GetMapData(), 1), 16u);
}

TEST_F(SelectionViewTest, ZoomToSelection)
{
    Sel->SetMapper(View.get());
    Sel->ZoomToSelection(true);
    TKMapRect r = View->GetViewRect();
    EXPECT_EQ(MapRectCenter(r), (TKMapPoint{2000, 1500}));
    EXPECT_EQ(MapRectWidth(r), 8000);

    Sel->ZoomToSelection(false);
    r = View->GetViewRect();
    EXPECT_EQ(MapRectCenter(r), (TKMapPoint{2000, 1500}));
    EXPECT_EQ(MapRectWidth(r), 2000);
    EXPECT_EQ(MapRectHeight(r), 1500);

    // Nothing of the filter's group: a message, and the view stays.
    MessageCatcher catcher;
    Sel->PartFilter = spfTexts;
    Sel->ZoomToSelection(false);
    ASSERT_EQ(catcher.Count(), 1u);
    EXPECT_EQ(catcher.Texts()[0],
              "The selected object(s) does not have a spatial definition (yet).");
    EXPECT_EQ(View->GetViewRect(), r);

    // Without a view nothing happens, not even a message.
    Sel->SetMapper(nullptr);
    Sel->ZoomToSelection(false);
    EXPECT_EQ(catcher.Count(), 1u);
}
