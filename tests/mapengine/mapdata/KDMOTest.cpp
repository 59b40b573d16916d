/*
 * Checks the decisions a gridded map object takes about its cells: which ones a rectangle meets,
 * when a view is small enough to open them, and whether the object or its cells should be drawn.
 * Objects are built in memory from bounds, grid counts and index blobs, so no map file is needed.
 * Loaded marks live in that index, apart from the child objects, and several tests set marks and
 * children separately to see how the two are weighed. Further tests copy one part out of a map
 * record and compare it with its source by points, bounds and drawn pixels.
 */
#include "mapengine/mapdata/KDMO.h"

#include "platform/graphics/Bitmap.h"
#include "tests/mapengine/DMDFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Makes an object without a parent, with bounds and grid counts alone. The cell index and the
// activation limits are left to the tests that need them.
std::unique_ptr<TKDMO> Grid(uint16_t Columns, uint16_t Rows, const TKMapRect& Bounds)
{
    auto d = NewItem<TKDMO>(nullptr, -1, "dmo");
    d->SetDrawBounds(Bounds);
    d->SetNumber(TKDMO::piColumnCount, Columns);
    d->SetNumber(TKDMO::piRowCount, Rows);
    return d;
}

// Builds an index blob: four head bytes, the first of which tells the format, then four bytes per
// cell with the lowest byte first. 0x80000010 becomes 10 00 00 80. The top bit says that the cell
// has data, the next one (0x40000000) that it is loaded, and the low bits hold its offset.
std::vector<uint8_t> ChildInfo(const std::vector<uint32_t>& Entries)
{
    std::vector<uint8_t> b{42, 0, 0, 0};
    for (uint32_t e : Entries)
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(e >> (8 * i)));
    return b;
}

void SetBlob(TKDMO& D, int32_t Index, const std::vector<uint8_t>& B)
{
    int32_t n = int32_t(B.size());
    D.SetBlob(Index, n, B.data());
}

// The expected columns and rows count from 1 and include both ends. Rows run from south to north.
struct RangeCase {
    const char* What;
    TKMapRect View;
    int32_t C1, C2, R1, R2;
};

class KDMOTest : public MapObjectTest {};

TEST_F(KDMOTest, CellRangeForRect)
{
    // 4 x 4 cells of 250 map units over (0, 1000) x (0, 1000).
    const RangeCase cases[] = {
        {"whole bounds", {0, 1000, 1000, 0}, 1, 4, 1, 4},
        {"wider than the bounds", {-100, 2000, 3000, -100}, 1, 4, 1, 4},
        {"west of the bounds", {-500, 600, -100, 400}, 1, 2, 2, 3},
        {"inside one cell", {10, 240, 240, 10}, 1, 1, 1, 1},
        {"across a cell edge", {200, 300, 300, 200}, 1, 2, 1, 2},
        {"north-east corner", {760, 1000, 1000, 760}, 4, 4, 4, 4},
        {"east of the bounds", {1200, 500, 1300, 400}, 4, 4, 2, 2},
    };
    // The lower edge of a view picks the cell it falls in, while an upper edge lying exactly on a
    // cell boundary does not reach into the next one. In the last case the rows come from 400 to
    // 500: 400 is in row 2 (250 to 500), and 500 ends that row, so the range is 2 to 2.
    auto d = Grid(4, 4, {0, 1000, 1000, 0});
    for (const RangeCase& c : cases) {
        int32_t c1, c2, r1, r2;
        // A view wholly outside the bounds still returns true, with a range held inside the grid:
        // x from 1200 to 1300 gives column 4. The result therefore does not tell whether the view
        // meets the grid.
        ASSERT_TRUE(d->CellRangeForRect(c.View, c1, c2, r1, r2)) << c.What;
        EXPECT_EQ(c1, c.C1) << c.What;
        EXPECT_EQ(c2, c.C2) << c.What;
        EXPECT_EQ(r1, c.R1) << c.What;
        EXPECT_EQ(r2, c.R2) << c.What;
    }
}

TEST_F(KDMOTest, EmptyGridsHaveNoCells)
{
    const struct {
        const char* What;
        uint16_t Columns, Rows;
        TKMapRect Bounds;
    } cases[] = {
        {"no columns", 0, 4, {0, 1000, 1000, 0}},
        {"no rows", 4, 0, {0, 1000, 1000, 0}},
        {"no width", 4, 4, {500, 1000, 500, 0}},
        {"no height", 4, 4, {0, 300, 1000, 300}},
    };
    // None of these grids gives a usable cell size, so both calls have to return false before they
    // work with one. The range variables hold nothing meaningful then.
    for (const auto& c : cases) {
        auto d = Grid(c.Columns, c.Rows, c.Bounds);
        int32_t c1, c2, r1, r2;
        EXPECT_FALSE(d->CellRangeForRect({0, 1000, 1000, 0}, c1, c2, r1, r2)) << c.What;
        // An empty stream: there is no record here that could be read.
        std::istringstream none;
        EXPECT_FALSE(d->LoadCells({0, 10, 10, 0}, none, 0, 1.0, true)) << c.What;
    }
}

TEST_F(KDMOTest, SizeRuleIsStrict)
{
    const struct {
        int32_t NLAW, NLAH;
        TKMapRect View;
        double Factor;
        bool Opens;
    } cases[] = {
        {500, 500, {0, 499, 499, 0}, 1.0, true},
        {500, 500, {0, 500, 500, 0}, 1.0, false},
        {500, -1, {0, 2000, 499, 0}, 1.0, true},  // the width alone
        {-1, 500, {0, 499, 2000, 0}, 1.0, true},  // the height alone
        {500, 500, {0, 1400, 1400, 0}, 3.0, true},
        {-1, -1, {0, 1, 1, 0}, 3.0, false},
    };
    // A limit of -1 switches that side off, and the view has to be strictly smaller than the limit
    // that remains: 499 opens at 500, 500 does not. The factor widens the limit, so 1400 opens at
    // 3.0 because 1400 / 3 is about 467. With both sides off even a view of one unit opens
    // nothing.
    for (const auto& c : cases) {
        auto d = Grid(2, 2, {0, 1000, 1000, 0});
        d->SetNumber(TKDMO::piNextLayerActivateWidth, c.NLAW);
        d->SetNumber(TKDMO::piNextLayerActivateHeight, c.NLAH);
        EXPECT_EQ(d->OpensFor(c.View, c.Factor), c.Opens) << c.NLAW << " " << c.NLAH;
    }
}

TEST_F(KDMOTest, ViewNeedsCells)
{
    auto d = Grid(2, 2, {0, 1000, 1000, 0});
    d->SetNumber(TKDMO::piNextLayerActivateWidth, 800);
    d->SetNumber(TKDMO::piNextLayerActivateHeight, 800);
    // Cells 1 and 4 hold data and neither is loaded; cells 2 and 3 are empty. The two outputs
    // below are whether the object shows itself (s) and whether its cells are shown (c).
    SetBlob(*d, TKDMO::piChildInfo, ChildInfo({0x80000010u, 0, 0, 0x80000020u}));
    bool s, c;
    // Without children the object shows itself, even when its cells are wanted.
    d->ViewNeedsCells({0, 100, 100, 0}, 1.0, s, c);
    EXPECT_TRUE(s);
    EXPECT_FALSE(c);
    // The child only makes the count non-zero. Which cell is in memory is told by the marks set
    // with SetCellLoaded, so the two can be varied separately.
    d->AddChild(TKDMO::ClassInfo.ClassCode());
    // A cell with data that is not loaded keeps the coarse object.
    d->ViewNeedsCells({0, 1000, 1000, 0}, 0.5, s, c);
    EXPECT_TRUE(s);
    d->SetCellLoaded(1, true);
    d->ViewNeedsCells({0, 100, 100, 0}, 1.0, s, c);
    EXPECT_FALSE(s);
    EXPECT_TRUE(c);
    // Cell 4 holds data and is not loaded.
    d->ViewNeedsCells({0, 700, 700, 0}, 1.0, s, c);
    EXPECT_TRUE(s);
    EXPECT_FALSE(c);
    // Touching counts as meeting.
    d->ViewNeedsCells({-100, 100, 0, 0}, 1.0, s, c);
    EXPECT_FALSE(s);
    EXPECT_TRUE(c);
    // One unit further west than the view above, the rectangle no longer touches the bounds at x =
    // 0. Both answers are false, so nothing of this object is drawn.
    d->ViewNeedsCells({-100, 100, -1, 0}, 1.0, s, c);
    EXPECT_FALSE(s);
    EXPECT_FALSE(c);
    // Too large a view: the object itself.
    d->ViewNeedsCells({0, 900, 900, 0}, 1.0, s, c);
    EXPECT_TRUE(s);
    EXPECT_FALSE(c);
}

TEST_F(KDMOTest, CellIndexKeepsInsideItsBlob)
{
    auto d = Grid(4, 4, {0, 1000, 1000, 0});
    // 4 + 6 bytes: one whole entry; the 16 cells of the grid beyond it hold nothing.
    std::vector<uint8_t> b = ChildInfo({0xC0000010u, 0x80000020u});
    // Cuts the second entry down to two of its four bytes. The table count is (10 - 4) / 4 = 1, so
    // the blob and not the 4 x 4 grid sets the limit.
    b.resize(10);
    SetBlob(*d, TKDMO::piChildInfo, b);
    EXPECT_EQ(d->CellTableCount(), 1);
    EXPECT_TRUE(d->CellHasData(1));
    EXPECT_TRUE(d->CellLoaded(1)); // stored loaded: never read
    EXPECT_EQ(d->CellOffset(1), 0x10u);
    EXPECT_FALSE(d->CellHasData(2));
    // Entry 16 would lie far beyond the ten bytes. The setter has to ignore it and not write past
    // the blob.
    d->SetCellLoaded(16, true);
    EXPECT_FALSE(d->CellLoaded(16));
    EXPECT_FALSE(d->CellsLoadedIn(1, 5, 1, 1));

    // Exist bits: one byte for eight cells, the first the top bit; they decide over "CHIN".
    SetBlob(*d, TKDMO::piChildExistData, {46, 0, 0, 0, 0x41});
    // The count comes from the bytes after the head: one byte, eight cells. 0x41 is 0100 0001, so
    // cells 2 and 8 have data. Cell 1 has none now, although the first index still lists it.
    EXPECT_EQ(d->ExistBitCount(), 8);
    EXPECT_FALSE(d->CellHasData(1));
    EXPECT_TRUE(d->CellHasData(2));
    EXPECT_TRUE(d->CellHasData(8));
    EXPECT_FALSE(d->CellHasData(9));
    EXPECT_FALSE(d->CellLoaded(2));
    d->SetCellLoaded(2, true);
    d->SetCellLoaded(12, true); // beyond the bits
    EXPECT_TRUE(d->CellLoaded(2));
    d->FreeCellsOutside(nullptr, true, 1.0);
    EXPECT_FALSE(d->CellLoaded(2));

    // A blob of another format changes nothing; clearing resets "CODO".
    d->SetNumber(TKDMO::piChildOffsetDataOffset, 40);
    // Had this blob been taken, 0xFF would give cell 1 data. It keeps reading false, so the
    // earlier bits are still in force.
    SetBlob(*d, TKDMO::piChildExistData, {42, 0, 0, 0, 0xFF});
    EXPECT_EQ(d->ExistBitCount(), 8);
    EXPECT_FALSE(d->CellHasData(1));
    int32_t zero = 0;
    // Unlike the refused blob, an empty one is accepted: the bits go, and the offset of 40 set
    // above returns to -1.
    d->SetBlob(TKDMO::piChildExistData, zero, nullptr);
    EXPECT_EQ(d->ExistBitCount(), 0);
    EXPECT_EQ(d->GetChildOffsetDataOffset(), -1);
}

TEST_F(KDMOTest, FreeingWithTheParentHiddenClearsEverything)
{
    auto d = Grid(2, 1, {0, 1000, 1000, 0});
    SetBlob(*d, TKDMO::piChildInfo, ChildInfo({0x80000010u, 0x80000020u}));
    d->SetCellLoaded(1, true);
    d->SetCellLoaded(2, true);
    d->AddChild(TKDMO::ClassInfo.ClassCode());
    const TKMapRect view{0, 100, 100, 0};
    TKMapRectList views{&view};
    // The view lies inside cell 1 and would keep it, but the second argument says that the parent
    // is hidden, and that overrides the view list. Cell 2 has a mark but no child of its own, and
    // its mark has to go too.
    d->FreeCellsOutside(&views, true, 1.0);
    EXPECT_EQ(d->GetCount(), 0);
    EXPECT_FALSE(d->CellLoaded(1));
    EXPECT_FALSE(d->CellLoaded(2));
}

TEST_F(KDMOTest, ExtractShapePart)
{
    const std::vector<TKMapPoint> pts{{100, 100}, {130, 160}, {90, 200}};
    const struct {
        const char* What;
        int Encoding;
        uint8_t Kind;
        uint8_t Expected; // 0: refused
    } cases[] = {
        {"polyline, absolute", 0, 2, 2},  {"polyline, word steps", 1, 2, 2},
        {"polygon, byte steps", 2, 1, 1}, {"named line, absolute", 0, 8, 2},
        {"named line, word steps", 1, 8, 2}, {"text point", 0, 5, 5},
        {"ellipse", 0, 4, 0},
    };
    for (const auto& c : cases) {
        TShapeRecordWriter w(c.Encoding);
        if (c.Kind == 8)
            w.NamedLine(3, "State Highway 1", pts);
        else if (c.Kind == 5)
            w.Text({100, 100}, "Taupo");
        else if (c.Kind == 4)
            w.Ellipse({0, 10, 10, 0});
        else
            w.Line(c.Kind, pts);
        const TBytes rec = w.Bytes();
        auto d = NewItem<TKDMO>(nullptr, -1, "dmo");
        // The encoding is kept on the object and not taken from the record, so it has to match the
        // one the writer used. Otherwise steps would be read as absolute points, or the reverse.
        d->SetNumber(TKDMO::piRelativeMOData, c.Encoding);
        ASSERT_TRUE(d->SetMapData(rec.size(), rec.data())) << c.What;
        std::vector<uint8_t> out;
        const bool ok = TKDMO::ExtractShapePart(d.get(), 1, out);
        ASSERT_EQ(ok, c.Expected != 0) << c.What;
        if (!ok)
            continue;
        ASSERT_EQ(ValidateShapeRecord(out.data(), out.size()), "") << c.What;
        // A named line (8) comes out as a plain polyline (2), without its name. The other accepted
        // kinds keep theirs.
        EXPECT_EQ(GetShapePartKind(out.data(), 1), c.Expected) << c.What;
        EXPECT_EQ(GetShapePartBounds(out.data(), 1), GetShapePartBounds(rec.data(), 1)) << c.What;
        EXPECT_EQ(GetShapeRecordBounds(out.data()), GetShapePartBounds(rec.data(), 1)) << c.What;
        if (c.Kind == 5)
            continue;
        // The copy holds absolute points whatever the source used: three points of 8 bytes make
        // 24, even when the source stored byte steps.
        ASSERT_EQ(GetShapePartDataSize(out.data(), 1), 8 * pts.size()) << c.What;
        const uint8_t* p = GetShapePartData(out.data(), 1);
        for (size_t i = 0; i < pts.size(); ++i)
            EXPECT_EQ(LoadPackedPoint(p + 8 * i), pts[i]) << c.What << " point " << i;
    }
    auto d = NewItem<TKDMO>(nullptr, -1, "dmo");
    std::vector<uint8_t> out;
    EXPECT_FALSE(TKDMO::ExtractShapePart(d.get(), 1, out)); // no map data
    const TBytes rec = TShapeRecordWriter(0).Line(2, pts).Bytes();
    d->SetMapData(rec.size(), rec.data());
    // Parts count from 1, so in a record with one part both 0 and 2 are out of range.
    EXPECT_FALSE(TKDMO::ExtractShapePart(d.get(), 0, out));
    EXPECT_FALSE(TKDMO::ExtractShapePart(d.get(), 2, out));
}

TEST_F(KDMOTest, APolypointCopiedFromAnyLayerKeepsThePointsItIsDrawnAt)
{
    // Polypoints are absolute points whatever the layer's line encoding; the copy made of one
    // draws on the very pixels the shipped object draws on.
    const std::vector<TKMapPoint> pts{{100, 100}, {130, 160}, {90, 200}};
    const TBytes rec = TShapeRecordWriter(0).Line(skPolypoint, pts).Bytes();
    // Draws one object on a white 300 x 300 bitmap and returns the pixels that are no longer
    // white, row by row from the top. The view is 300 units across, so one map unit is one pixel.
    // The point buffer is lent to the context and has to live until the drawing is done.
    const auto draw = [](TKMO* MO) {
        TBitmap bmp(300, 300);
        TCanvas& c = bmp.Canvas();
        c.Brush = TBrush{clWhite, bsSolid, nullptr};
        c.FillRect(TRect(0, 0, 300, 300));
        std::vector<TPoint> buffer(1000);
        TKDrawContext dc;
        InitDrawContext(dc, &c, TRect(0, 0, 300, 300), {0, 300, 300, 0}, 1.0);
        dc.PointBuffer = buffer.data();
        dc.PointBufferCapacity = uint16_t(buffer.size());
        dc.IgnoreShowScales = true;
        EXPECT_EQ(DrawMapObject(MO, dc), 1);
        std::vector<TPoint> inked;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                if (c.Pixels(x, y) != clWhite)
                    inked.push_back({x, y});
        return inked;
    };
    // Pixel rows count down from north, so y becomes 300 - y: (90, 200) lands on (90, 100), (130,
    // 160) on (130, 140) and (100, 100) on (100, 200). The scan goes by rows, which is why the
    // order differs from pts.
    const std::vector<TPoint> expected{{90, 100}, {130, 140}, {100, 200}}; // by rows
    // The record bytes stay the same in each round and just the object's encoding changes. A
    // reader that applied it here would take absolute points for steps.
    for (int encoding : {0, 1, 2}) {
        SCOPED_TRACE("encoding " + std::to_string(encoding));
        auto d = NewItem<TKDMO>(nullptr, -1, "dmo");
        d->SetNumber(TKDMO::piRelativeMOData, encoding);
        ASSERT_TRUE(d->SetMapData(rec.size(), rec.data()));
        EXPECT_EQ(draw(d.get()), expected);
        std::vector<uint8_t> out;
        ASSERT_TRUE(TKDMO::ExtractShapePart(d.get(), 1, out));
        ASSERT_EQ(ValidateShapeRecord(out.data(), out.size()), "");
        EXPECT_EQ(GetShapePartKind(out.data(), 1), skPolypoint);
        ASSERT_EQ(GetShapePartDataSize(out.data(), 1), 8 * pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            EXPECT_EQ(LoadPackedPoint(GetShapePartData(out.data(), 1) + 8 * i), pts[i]) << i;
        auto copy = NewItem<TKMO>(nullptr, -1, "copy");
        // The buffer is handed over here, so the checks that read out have to come before this
        // line.
        ASSERT_TRUE(copy->AttachMapData(std::move(out), false));
        EXPECT_EQ(draw(copy.get()), expected);
    }
}

TEST_F(KDMOTest, StyleSettersAreSilent)
{
    TNotifyLog log;
    auto d = NewItem<TKDMO>(nullptr, -1, "dmo");
    log.Watch(d.get());
    d->SetLineColor(0x123456);
    d->SetShow(false);
    d->SetTextFont("Courier");
    EXPECT_EQ(d->GetLineColor(), TColor(0x123456));
    EXPECT_FALSE(d->GetShow());
    EXPECT_TRUE(log.Flags.empty());
    d->SetNumber(TKDMO::piNextLayerActivateWidth, 10);
    d->SetNumber(TKDMO::piNextLayerActivateWidth, 10);
    // The number was set twice to the same 10, and the second call is silent. One entry also shows
    // that the log was listening while the style setters ran.
    EXPECT_EQ(log.Flags, std::vector<int32_t>{cfValue});
}

} // namespace
