// The terrain-model builder: height sources from layer trees, rasterised contours in every point
// encoding, border and interior completion, and one run over a compiled map file.

#include "terrain3d/KDTMBuilder.h"

#include "itemframework/items/KCException.h"
#include "tests/mapengine/DMDFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace {

// 0..100 square map rectangle over a 10 x 10 grid: cells of 10 map units; column x covers
// eastings 10 (x - 1) .. 10 x, row y northings 100 - 10 y .. 110 - 10 y.
constexpr TKMapRect Square{0, 100, 100, 0};

class DTMTest : public MapObjectTest {
protected:
    TKDMOLayer* Layer(TKC* Parent, const std::string& Name, int32_t ID = -1)
    {
        auto* l = static_cast<TKDMOLayer*>(Parent->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
        l->SetName(Name);
        l->SetLayerID(ID);
        return l;
    }
    TKDMOLayerFolder* Folder(TKC* Parent, int32_t ID)
    {
        auto* f = static_cast<TKDMOLayerFolder*>(
            Parent->AddChild(TKDMOLayerFolder::ClassInfo.ClassCode()));
        f->SetLayerID(ID);
        return f;
    }
    // A compiled object under Parent with a shape record in Encoding.
    TKDMO* Contour(TKC* Parent, const std::vector<uint8_t>& Rec, int Encoding = 0)
    {
        auto* mo = static_cast<TKDMO*>(Parent->AddChild(TKDMO::ClassInfo.ClassCode()));
        mo->SetNumber(TKDMO::piRelativeMOData, Encoding);
        EXPECT_TRUE(mo->SetMapData(Rec.size(), Rec.data()));
        return mo;
    }
    void Build(TDTMBuilder& B, int32_t W = 10, int32_t H = 10)
    {
        B.SetMapRect(Square);
        B.SetGridSize(W, H);
        B.FillGrid(DTMEmpty);
        B.Rasterise(true);
        B.CompleteGrid();
        B.ComputeMinMax();
    }
    std::unique_ptr<TKDMORoot> Root = NewItem<TKDMORoot>(nullptr, -1, "Map");
};

std::vector<uint8_t> Line(const std::vector<TKMapPoint>& P, int Encoding = 0)
{
    return TShapeRecordWriter(Encoding).Line(skPolyline, P).Bytes();
}

TEST(DTMHeightText, NamesAndLabels)
{
    const std::pair<const char*, int32_t> names[] = {
        {"120 m", 120}, {"12.5", 125}, {"  -40 m ", -40}, {"5-3", 53}, {"Contour 80m", 80},
    };
    for (const auto& [text, h] : names)
        EXPECT_EQ(HeightFromLayerName(text), h) << text;
    const std::pair<const char*, int32_t> labels[] = {{"200", 200}, {" 40 ", 40}, {"-3", -3}};
    for (const auto& [text, h] : labels)
        EXPECT_EQ(HeightFromLabelText(text), h) << text;
    for (const char* bad : {"", "m", "--", "."})
        EXPECT_THROW(HeightFromLayerName(bad), EConvertError) << bad;
    for (const char* bad : {"", "12 m", "1.5"})
        EXPECT_THROW(HeightFromLabelText(bad), EConvertError) << bad;
}

TEST_F(DTMTest, SourcesFromTheLayerIds)
{
    TKDMOLayer* sea1 = Layer(Root.get(), "Coast", 1001);
    TKDMOLayer* sea2 = Layer(Root.get(), "Coast 2", 1001);
    TKDMOLayerFolder* named = Folder(Root.get(), 1003);
    TKDMOLayer* c120 = Layer(named, "120 m");
    TKDMOLayer* c125 = Layer(named, "12.5");
    TKDMOLayerFolder* labelled = Folder(Root.get(), 1004);
    TKDMOLayer* l40 = Layer(labelled, "any");
    l40->SetLabelText("40");
    TKDMOLayer* l120 = Layer(labelled, "other");
    l120->SetLabelText("120");
    Layer(Root.get(), "Roads", 1002);
    TKDMOLayerFolder* inner = Folder(Root.get(), 20);
    TKDMOLayer* sea3 = Layer(inner, "Coast 3", 1001);

    TDTMBuilder b;
    b.CollectHeightSources(Root.get());
    std::vector<std::pair<TKCItem*, double>> got;
    for (const TDTMHeightSource& s : b.GetSources())
        got.emplace_back(s.Item, s.Height);
    // The middle sea-level layer is left out; equal heights keep the order of adding.
    const std::vector<std::pair<TKCItem*, double>> want = {{sea1, 0},   {sea3, 0},   {l40, 40},
                                                           {c120, 120}, {l120, 120}, {c125, 125}};
    EXPECT_EQ(got, want);
    (void)sea2;

    // Collecting again adds nothing twice.
    b.CollectHeightSources(Root.get());
    EXPECT_EQ(b.GetSources().size(), want.size());
}

TEST_F(DTMTest, AContourNameWithoutDigitsEndsTheCollection)
{
    TKDMOLayer* sea = Layer(Root.get(), "Coast", 1001);
    TKDMOLayerFolder* named = Folder(Root.get(), 1070);
    TKDMOLayer* c20 = Layer(named, "20 m");
    Layer(named, "spot heights");
    Layer(named, "30 m");
    TDTMBuilder b;
    EXPECT_THROW(b.CollectHeightSources(Root.get()), EConvertError);
    ASSERT_EQ(b.GetSources().size(), 2u);
    EXPECT_EQ(b.GetSources()[0].Item, sea);
    EXPECT_EQ(b.GetSources()[1].Item, c20);
}

TEST(DTMGrid, SizeCapacityAndBounds)
{
    TDTMBuilder b;
    EXPECT_EQ(b.GridWidth(), 0);
    b.SetMapRect(Square);
    b.SetGridSize(10, 20);
    EXPECT_EQ(b.GetCapacity(), 200);
    EXPECT_DOUBLE_EQ(b.GetCellWidth(), 10.0);
    EXPECT_DOUBLE_EQ(b.GetCellHeightInMapUnits(), 5.0);
    EXPECT_EQ(b.GetPerimeterCount(), 56);
    EXPECT_EQ(b.GetGridRect(), TRect(1, 1, 10, 20));
    EXPECT_EQ(b.GetCellHeight(10, 20), DTMEmpty);
    b.SetCellHeight(10, 20, 7);
    b.SetCellHeight(11, 1, 7); // outside: dropped
    b.SetCellHeight(0, 0, 7);
    EXPECT_EQ(b.GetCellHeight(10, 20), 7);
    EXPECT_EQ(b.GetCellHeight(11, 1), DTMEmpty);
    b.SetGridSize(5, 5); // the memory only grows
    EXPECT_EQ(b.GetCapacity(), 200);
    EXPECT_DOUBLE_EQ(b.GetCellWidth(), 20.0);
    b.FillGrid(3);
    EXPECT_EQ(b.GetCellHeight(5, 5), 3);
    EXPECT_EQ(b.GetCell(5, 5)->Right, 5);
    for (const auto& [w, h] : {std::pair{-1, 4}, {4, -1}, {70000, 2}})
        EXPECT_THROW(b.SetGridSize(w, h), TKCException);
}

TEST(DTMGrid, MapPointsToCells)
{
    TDTMBuilder b;
    b.SetGridSize(10, 10);
    b.SetMapRect(Square);
    const std::pair<TKMapPoint, TPoint> cases[] = {
        {{0, 100}, {1, 1}},   {{99, 1}, {10, 10}},     {{55, 45}, {6, 6}},
        {{100, 0}, {11, 11}}, {{250, -200}, {26, 31}}, {{2000000000, 0}, {200000001, 11}},
    };
    for (const auto& [p, cell] : cases)
        EXPECT_EQ(b.MapToCell(p), cell) << p.x << "," << p.y;
}

// Every pair of cells set one after the other along a line shares a side.
TEST(DTMGrid, LineCellsAreFourConnectedAndClipped)
{
    struct Case {
        TPoint A, B;
        bool Drawn;
        std::vector<TPoint> MustHave;
    };
    const Case cases[] = {
        {{2, 2}, {2, 2}, true, {{2, 2}}},
        {{1, 3}, {10, 3}, true, {{1, 3}, {5, 3}, {10, 3}}},
        {{3, 1}, {3, 10}, true, {{3, 1}, {3, 10}}},
        {{1, 1}, {10, 10}, true, {{1, 1}, {5, 5}, {10, 10}}},
        {{1, 1}, {10, 7}, true, {{1, 1}, {10, 7}}},
        {{2, 1}, {6, 10}, true, {{2, 1}, {6, 10}}},
        {{2, 9}, {9, 3}, true, {{2, 9}, {9, 3}}},
        {{-5, 5}, {20, 5}, true, {{1, 5}, {10, 5}}}, // both ends outside
        {{5, 5}, {5, -30}, true, {{5, 5}, {5, 1}}},  // one end outside
        {{-5, -5}, {-1, 20}, false, {}},             // misses the grid
        {{12, 1}, {30, 30}, false, {}},
    };
    for (const Case& c : cases) {
        TDTMBuilder b;
        b.SetGridSize(10, 10);
        b.SetMapRect(Square);
        b.FillGrid(DTMEmpty);
        EXPECT_EQ(b.DrawLineCells(c.A, c.B, 5), c.Drawn);
        std::set<std::pair<int, int>> set;
        for (int y = 1; y <= 10; ++y)
            for (int x = 1; x <= 10; ++x)
                if (b.GetCellHeight(x, y) == 5)
                    set.insert({x, y});
        EXPECT_EQ(set.empty(), !c.Drawn);
        for (const TPoint& p : c.MustHave)
            EXPECT_TRUE(set.count({p.X, p.Y})) << p.X << "," << p.Y;
        // One 4-connected run: a walk over shared sides reaches every set cell.
        if (!set.empty()) {
            std::set<std::pair<int, int>> seen{*set.begin()};
            std::vector<std::pair<int, int>> todo{*set.begin()};
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                for (const auto& n : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}})
                    if (set.count(n) && seen.insert(n).second)
                        todo.push_back(n);
            }
            EXPECT_EQ(seen.size(), set.size())
                << c.A.X << "," << c.A.Y << " to " << c.B.X << "," << c.B.Y;
        }
    }
}

class DTMEncodingTest : public DTMTest, public ::testing::WithParamInterface<int> {};

// The same contour in every point encoding draws the same cells.
TEST_P(DTMEncodingTest, ContourDrawsItsCells)
{
    TKDMOLayerFolder* named = Folder(Root.get(), 1003);
    TKDMOLayer* c = Layer(named, "250 m");
    Contour(c, Line({{5, 55}, {35, 55}, {65, 85}, {95, 85}}, GetParam()), GetParam());
    TDTMBuilder b;
    b.CollectHeightSources(Root.get());
    b.SetMapRect(Square);
    b.SetGridSize(10, 10);
    b.FillGrid(DTMEmpty);
    b.Rasterise(true);
    EXPECT_EQ(b.GetLowestDrawn(), 250);
    std::set<std::pair<int, int>> cells;
    for (int y = 1; y <= 10; ++y)
        for (int x = 1; x <= 10; ++x)
            if (b.GetCellHeight(x, y) == 250)
                cells.insert({x, y});
            else
                EXPECT_EQ(b.GetCellHeight(x, y), DTMEmpty);
    const std::set<std::pair<int, int>> want = {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {4, 4},
                                                {5, 4}, {5, 3}, {6, 3}, {6, 2}, {7, 2},
                                                {8, 2}, {9, 2}, {10, 2}};
    EXPECT_EQ(cells, want);
}
INSTANTIATE_TEST_SUITE_P(Encodings, DTMEncodingTest, ::testing::Values(0, 1, 2));

TEST_F(DTMTest, HiddenOrDistantObjectsDrawNothing)
{
    TKDMOLayerFolder* named = Folder(Root.get(), 1003);
    TKDMO* hidden = Contour(Layer(named, "10"), Line({{5, 5}, {95, 5}}));
    hidden->SetShow(false);
    Contour(Layer(named, "20"), Line({{500, 500}, {900, 500}}));
    // A polygon part and a text part: only the polygon counts.
    Contour(Layer(named, "30"), TShapeRecordWriter(0)
                                    .Text({50, 50}, "Peak")
                                    .Line(skPolypoint, {{5, 95}, {95, 95}})
                                    .Bytes());
    TDTMBuilder b;
    b.CollectHeightSources(Root.get());
    Build(b);
    EXPECT_EQ(b.GetLowestDrawn(), DTMEmpty);
    EXPECT_EQ(b.GetMin(), DTMEmpty);
    EXPECT_EQ(b.GetMax(), 0);
    for (int y = 1; y <= 10; ++y)
        for (int x = 1; x <= 10; ++x)
            ASSERT_EQ(b.GetCellHeight(x, y), DTMEmpty);
}

TEST_F(DTMTest, CrossingContoursKeepTheLowerHeight)
{
    TKDMOLayerFolder* named = Folder(Root.get(), 1003);
    Contour(Layer(named, "300"), Line({{55, 95}, {55, 5}}));
    Contour(Layer(named, "100"), Line({{5, 45}, {95, 45}}));
    TDTMBuilder b;
    b.CollectHeightSources(Root.get());
    b.SetMapRect(Square);
    b.SetGridSize(10, 10);
    b.FillGrid(DTMEmpty);
    b.Rasterise(true);
    EXPECT_EQ(b.GetCellHeight(6, 6), 100);
    EXPECT_EQ(b.GetCellHeight(6, 2), 300);
    EXPECT_EQ(b.GetLowestDrawn(), 100);
    b.FillGrid(DTMEmpty);
    b.Rasterise(false);
    EXPECT_EQ(b.GetCellHeight(6, 6), 300);
}

// A polygon cut at a cell boundary: its edges along the bounding box are no contour when they
// end in a corner of the box or are longer than 1000 map units.
TEST_F(DTMTest, PolygonEdgesAlongTheBoxAreSkipped)
{
    constexpr TKMapRect Big{0, 10000, 10000, 0}; // 100 units a cell
    const std::vector<TKMapPoint> triangle = {{500, 9500}, {9500, 5000}, {500, 500}};
    const std::vector<TKMapPoint> corner = {{500, 9500}, {9500, 500}, {9500, 9500}};
    auto southEdge = [](int32_t West) {
        return std::vector<TKMapPoint>{
            {500, 9500}, {9500, 2000}, {8800, 500}, {West, 500}, {500, 3000}};
    };
    struct Case {
        std::vector<TKMapPoint> Ring;
        TPoint Probe; // a cell that only the edge in question reaches
        bool Drawn;
    };
    const Case cases[] = {
        {triangle, {6, 46}, false},         // closing edge along the west side, into corners
        {triangle, {50, 28}, true},         // a diagonal edge
        {southEdge(8000), {85, 96}, true},  // along the south side, 800 long, no corner
        {southEdge(7500), {85, 96}, false}, // 1300 long
        {corner, {51, 51}, true},           // a diagonal from a corner
        {corner, {96, 50}, false},          // along the east side, from a corner
    };
    for (const Case& c : cases) {
        ReleaseItemSingletons();
        auto root = NewItem<TKDMORoot>(nullptr, -1, "Map");
        TKDMOLayerFolder* named = Folder(root.get(), 1003);
        Contour(Layer(named, "70"), TShapeRecordWriter(0).Line(skPolygon, c.Ring).Bytes());
        TDTMBuilder b;
        b.CollectHeightSources(root.get());
        b.SetMapRect(Big);
        b.SetGridSize(100, 100);
        b.FillGrid(DTMEmpty);
        b.Rasterise(true);
        EXPECT_EQ(b.GetCellHeight(c.Probe.X, c.Probe.Y) == 70, c.Drawn)
            << c.Probe.X << "," << c.Probe.Y;
    }
}

TEST_F(DTMTest, OneBorderCellSpreadsOverTheWholeBorder)
{
    // Only cell (4, 1) of the border: a spot at the north edge.
    TKDMOLayerFolder* named = Folder(Root.get(), 1003);
    Contour(Layer(named, "60"), Line({{35, 95}, {35, 75}}));
    TDTMBuilder b;
    b.CollectHeightSources(Root.get());
    Build(b);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(b.GetCellHeight(i, 1), 60);
        EXPECT_EQ(b.GetCellHeight(i, 10), 60);
        EXPECT_EQ(b.GetCellHeight(1, i), 60);
        EXPECT_EQ(b.GetCellHeight(10, i), 60);
    }
    EXPECT_EQ(b.GetMin(), 60);
    EXPECT_EQ(b.GetMax(), 60);
}

TEST_F(DTMTest, NoBorderCellGivesTheBorderTheLowestHeight)
{
    TKDMOLayerFolder* named = Folder(Root.get(), 1003);
    Contour(Layer(named, "80"), Line({{35, 55}, {65, 55}}));
    Contour(Layer(named, "90"), Line({{35, 35}, {65, 35}}));
    TDTMBuilder b;
    b.CollectHeightSources(Root.get());
    Build(b);
    EXPECT_EQ(b.GetCellHeight(1, 1), 80);
    EXPECT_EQ(b.GetCellHeight(10, 7), 80);
    EXPECT_EQ(b.GetMin(), 80);
    EXPECT_EQ(b.GetMax(), 90);
    for (int y = 1; y <= 10; ++y)
        for (int x = 1; x <= 10; ++x)
            ASSERT_NE(b.GetCellHeight(x, y), DTMEmpty) << x << "," << y;
}

// Sea level along the west edge, a 90 m contour along the east edge: the border interpolates
// linearly, and the weighting inside reproduces the same even slope.
TEST_F(DTMTest, BorderAndInteriorFollowAnEvenSlope)
{
    Contour(Layer(Root.get(), "Coast", 1001), Line({{5, 95}, {5, 5}}));
    TKDMOLayerFolder* labelled = Folder(Root.get(), 1071);
    TKDMOLayer* ridge = Layer(labelled, "Ridge");
    ridge->SetLabelText("90");
    Contour(ridge, Line({{95, 95}, {95, 5}}));
    TDTMBuilder b;
    b.CollectHeightSources(Root.get());
    Build(b);
    for (int y = 1; y <= 10; ++y)
        for (int x = 1; x <= 10; ++x)
            ASSERT_EQ(b.GetCellHeight(x, y), 10 * (x - 1)) << x << "," << y;
    EXPECT_EQ(b.GetMin(), 0);
    EXPECT_EQ(b.GetMax(), 90);
}

// Two border spots, 0 at (1, 1) and 100 at (10, 10): the border runs linearly between them
// both ways round, 18 steps each.
TEST_F(DTMTest, BorderInterpolatesBetweenFilledCells)
{
    TDTMBuilder b;
    b.SetMapRect(Square);
    b.SetGridSize(10, 10);
    b.FillGrid(DTMEmpty);
    Contour(Layer(Root.get(), "Coast", 1001), Line({{5, 95}, {5, 95}}));
    TKDMOLayerFolder* named = Folder(Root.get(), 1003);
    Contour(Layer(named, "100"), Line({{95, 5}, {95, 5}}));
    b.CollectHeightSources(Root.get());
    b.Rasterise(true);
    b.CompleteGrid();
    const std::pair<TPoint, int> cases[] = {
        {{1, 1}, 0},   {{2, 1}, 6},   {{10, 1}, 50}, {{10, 5}, 72}, {{10, 10}, 100},
        {{9, 10}, 94}, {{1, 10}, 50}, {{1, 2}, 6},   {{5, 1}, 22},
    };
    for (const auto& [cell, h] : cases)
        EXPECT_EQ(b.GetCellHeight(cell.X, cell.Y), h) << cell.X << "," << cell.Y;
}

TEST(DTMGrid, WalkGoesClockwiseFromAnyBorderCell)
{
    TDTMBuilder b;
    b.SetGridSize(4, 3);
    b.SetMapRect(Square);
    struct Case {
        TPoint Start;
        std::vector<TPoint> First;
    };
    const Case cases[] = {
        {{1, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}, {3, 3}}},
        {{4, 1}, {{4, 1}, {4, 2}, {4, 3}, {3, 3}}},
        {{2, 3}, {{2, 3}, {1, 3}, {1, 2}, {1, 1}, {2, 1}}},
        {{1, 2}, {{1, 2}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<TPoint> seen;
        const int32_t n =
            b.WalkPerimeter(c.Start, c.Start, false, false, 0, [&](TPoint p, int32_t, int32_t i) {
                EXPECT_EQ(i, int32_t(seen.size()));
                seen.push_back(p);
                return false;
            });
        EXPECT_EQ(n, b.GetPerimeterCount());
        ASSERT_EQ(seen.size(), size_t(b.GetPerimeterCount()) + 1);
        EXPECT_EQ(seen.back(), c.Start);
        for (size_t i = 0; i < c.First.size(); ++i)
            EXPECT_EQ(seen[i], c.First[i]) << "from " << c.Start.X << "," << c.Start.Y;
    }
    // Degenerate grids end the walk too.
    for (const auto& [w, h] : {std::pair{1, 1}, {1, 5}, {6, 1}}) {
        b.SetGridSize(w, h);
        int visits = 0;
        b.WalkPerimeter({1, 1}, {1, 1}, false, false, 0, [&](TPoint, int32_t, int32_t) {
            ++visits;
            return false;
        });
        EXPECT_LE(visits, 2 * (w + h) + 1);
    }
}

// A compiled ".cme" map: a contour layer bound to its entry, its cells loaded for the view and
// the drawn level chosen as the map view chooses it.
class DTMCompiledMapTest : public DMDTest, public ::testing::WithParamInterface<int> {};

TEST_P(DTMCompiledMapTest, ContoursOfACompiledMap)
{
    const int enc = GetParam();
    TDMDObject top;
    top.DrawBounds = {0, 1000, 1000, 0};
    top.Columns = top.Rows = 2;
    top.NLAW = top.NLAH = 800;
    top.PointEncoding = uint8_t(enc);
    top.MapData = TShapeRecordWriter(enc).Line(skPolyline, {{0, 500}, {1000, 500}}).Bytes();
    for (int32_t r = 1; r <= 2; ++r)
        for (int32_t c = 1; c <= 2; ++c) {
            TDMDObject cell;
            cell.DrawBounds = {(c - 1) * 500, r * 500, c * 500, (r - 1) * 500};
            cell.PointEncoding = uint8_t(enc);
            // In each cell a contour along its middle row, 30 units north of the coarse one.
            cell.MapData = TShapeRecordWriter(enc)
                               .Line(skPolyline, {{(c - 1) * 500, (r - 1) * 500 + 280},
                                                  {c * 500 - 10, (r - 1) * 500 + 280}})
                               .Bytes();
            top.Cells.push_back({c + (r - 1) * 2, {cell}});
        }
    TDMDFixture F;
    F.Entries.push_back({"contours", top});
    auto* folder =
        static_cast<TKDMOLayerFolder*>(Root->AddChild(TKDMOLayerFolder::ClassInfo.ClassCode()));
    folder->SetLayerID(1003);
    TKDMOLayer* layer = AddLayer(folder, "contours");
    layer->SetName("450 m");
    Register(F);
    ASSERT_NE(Top(layer), nullptr);

    TDTMBuilder b;
    b.CollectHeightSources(Root.get());
    ASSERT_EQ(b.GetSources().size(), 1u);
    const TKMapRect square{0, 1000, 1000, 0};
    auto run = [&](bool Complete) {
        b.SetMapRect(square);
        b.SetGridSize(100, 100);
        b.FillGrid(DTMEmpty);
        b.Rasterise(true);
        if (Complete) {
            b.CompleteGrid();
            b.ComputeMinMax();
        }
    };
    // The whole layer in view: its top object's own line, at row 51.
    run(false);
    EXPECT_EQ(b.GetLowestDrawn(), 450);
    EXPECT_EQ(b.GetCellHeight(30, 51), 450);
    EXPECT_EQ(b.GetCellHeight(30, 73), DTMEmpty);
    run(true);
    EXPECT_EQ(b.GetMin(), 450);
    EXPECT_EQ(b.GetMax(), 450);
    EXPECT_EQ(b.GetCellHeight(70, 80), 450);

    // A closer view opens cell 1: its line is drawn and the top object's is not.
    TKMapRect view{0, 400, 400, 0};
    TKDMOCrecheControl* cc = Root->GetCrecheControl();
    cc->AddViewRect(&view);
    cc->LoadCellsForView(view, false, 1.0);
    std::vector<TKDisplayEntry> list;
    int32_t count = 0;
    cc->CollectVisible(view, list, count, 1.0);
    ASSERT_GT(Top(layer)->GetCount(), 0);
    run(false);
    EXPECT_EQ(b.GetCellHeight(30, 73), 450); // northing 280 in cell 1
    EXPECT_EQ(b.GetCellHeight(30, 51), DTMEmpty);
    EXPECT_EQ(b.GetCellHeight(80, 23), DTMEmpty); // cell 4 is not loaded
}
INSTANTIATE_TEST_SUITE_P(Encodings, DTMCompiledMapTest, ::testing::Values(0, 1, 2));

} // namespace
