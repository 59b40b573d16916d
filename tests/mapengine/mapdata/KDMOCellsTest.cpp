// Cells paged in and out through ".cme" files from the writer.

#include "tests/mapengine/DMDFixture.h"

#include <gtest/gtest.h>

namespace {

// Compares the whole flag word, so a notification that joined 72 or 4 with another bit would land
// in Other. Tests that expect Other to stay 0 therefore also check that loads and frees are
// reported with exactly these values.
struct Counts {
    int Loads = 0;   // notifications 72
    int Frees = 0;   // notifications 4
    int Other = 0;
    void OnNotify(TKObservedItem*, TKObservedItem*, int32_t F)
    {
        (F == 72 ? Loads : F == 4 ? Frees : Other)++;
    }
};

// Runs the bodies below once per index encoding, because paging has to give the same results
// whichever way the grid records its cells.
class KDMOCellsTest : public DMDTest, public ::testing::WithParamInterface<TDMDIndexEncoding> {};

TEST_P(KDMOCellsTest, CellsLoadForAViewAndFreeOutsideIt)
{
    TDMDFixture F;
    F.Entries.push_back({"roads", GridObject(2, 2, GetParam())});
    // The entry is called "roads" but the layer is given a path with a folder and a capital
    // letter. The non-null top object below shows that the two are still matched.
    TKDMOLayer* layer = AddLayer(Root.get(), "C:\\Maps\\Roads");
    Register(F);
    TKDMO* top = Top(layer);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetCount(), 0);

    Counts n;
    // The observer is attached to the root and not to the layer, so the counts depend on
    // notifications from the paging below reaching the root.
    TKObserverManager::Instance()->RegisterObserver(
        &n, Root.get(), TKObserverCallback(&n, &Counts::OnNotify), 0x7FF, true);
    TKDMOCrecheControl* cc = Root->GetCrecheControl();
    // Rectangles are west, north, east, south, with north the larger number. The grid has cells of
    // 500 units numbered from the south-west, row by row: number = (row - 1) * 2 + column. This
    // view spans 100 to 400 both ways, so it meets row 1, column 1, which is cell 1.
    TKMapRect view{100, 400, 400, 100}; // inside cell 1
    // The control is given the address, so the later assignments to view change what
    // FreeCellsOutsideViews keeps without a new registration. The variable must outlive those
    // calls.
    cc->AddViewRect(&view);
    cc->LoadCellsForView(view, true, 1.0);
    EXPECT_EQ(n.Loads, 1);
    EXPECT_EQ(n.Other, 0);
    ASSERT_EQ(top->GetCount(), 1);
    EXPECT_TRUE(top->CellLoaded(1));
    EXPECT_FALSE(top->CellLoaded(2));
    auto* cell = dynamic_cast<TKDMO*>(top->GetItem(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetDrawBounds(), (TKMapRect{0, 500, 500, 0}));
    EXPECT_EQ(cell->GetCellNumber(), 1);
    // The compiled records hold no names, so neither do the objects read from them.
    EXPECT_EQ(top->GetName(), "");
    EXPECT_EQ(cell->GetName(), "");

    // Each record is read once.
    cc->LoadCellsForView(view, true, 1.0);
    EXPECT_EQ(top->GetCount(), 1);
    // Loads goes from 1 to 2 although no cell was added: the notification belongs to the load pass
    // and not to a newly read cell.
    EXPECT_EQ(n.Loads, 2);

    std::vector<TKDisplayEntry> list;
    int32_t count = 0;
    cc->CollectVisible(view, list, count, 1.0);
    // The single entry is the cell and not the top object. Cell 1 covers the view and is loaded,
    // so the coarse object gives way to it.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].Object, static_cast<TKMO*>(cell));
    EXPECT_TRUE(list[0].NewStyle);

    // The view moves over cells 2 and 4: cell 1 goes.
    view = {600, 900, 900, 100};
    cc->LoadCellsForView(view, true, 1.0);
    // Loading frees nothing. Cell 1 is still there beside the new cells 2 and 4, which makes 3,
    // until the call below drops it and leaves 2.
    EXPECT_EQ(top->GetCount(), 3);
    cc->FreeCellsOutsideViews();
    EXPECT_EQ(n.Frees, 1);
    EXPECT_EQ(top->GetCount(), 2);
    EXPECT_FALSE(top->CellLoaded(1));
    EXPECT_TRUE(top->CellLoaded(2));
    EXPECT_TRUE(top->CellLoaded(4));

    // Far away from the layer: back to the top object alone.
    view = {5000, 6000, 6000, 5000};
    cc->FreeCellsOutsideViews();
    EXPECT_EQ(top->GetCount(), 0);
    EXPECT_FALSE(top->CellLoaded(2));
    EXPECT_FALSE(top->CellLoaded(4));
    // Two cells went in this pass, yet Frees rose by just one, from 1 to 2. It counts passes that
    // freed something, not cells.
    EXPECT_EQ(n.Frees, 2);
    // Nothing left to free: the views are not told of a change (nor the layer tree's document
    // marked changed).
    cc->FreeCellsOutsideViews();
    EXPECT_EQ(n.Frees, 2);
    EXPECT_EQ(n.Other, 0);
    // The root belongs to the fixture and outlives the local n, so the registration has to go
    // before n does. It is removed with the same observer, item and callback it was made with.
    TKObserverManager::Instance()->DeregisterObserver(&n, Root.get(), TKObserverCallback(&n, &Counts::OnNotify));
}

TEST_P(KDMOCellsTest, NestedCellsLoadWhereTheViewIsSmallEnough)
{
    TDMDObject top = GridObject(2, 2, GetParam());
    // Cell 1 has cells of its own, in the other encoding.
    TDMDObject& c1 = top.Cells[0].Object.front();
    const TDMDIndexEncoding inner = GetParam() == TDMDIndexEncoding::ChildInfo
                                        ? TDMDIndexEncoding::ExistBits
                                        : TDMDIndexEncoding::ChildInfo;
    // Built for its cells alone. With 500 as its extent the grid fits inside cell 1 of the top,
    // and 500 / 2 gives inner cells of 250 units, as the bounds check further down confirms.
    TDMDObject sub = GridObject(2, 2, inner, 500);
    c1.Columns = c1.Rows = 2;
    // Cell 1 opens its own cells for views smaller than 300. The first view below is 400 - 10 =
    // 390 wide and stops at cell 1; the second is 200 - 10 = 190 wide and goes one level deeper.
    c1.NLAW = c1.NLAH = 300;
    c1.Index = inner;
    c1.Cells = sub.Cells;
    TDMDFixture F;
    F.Entries.push_back({"rivers", top});
    TKDMOLayer* layer = AddLayer(Root.get(), "rivers");
    Register(F);
    TKDMOCrecheControl* cc = Root->GetCrecheControl();

    TKMapRect view{10, 400, 400, 10}; // 390 wide: cell 1 opens no further
    cc->LoadCellsForView(view, false, 1.0);
    ASSERT_EQ(Top(layer)->GetCount(), 1);
    // This pointer is used again after the second load. That works because a cell already in
    // memory is kept and not read anew.
    auto* cell = static_cast<TKDMO*>(Top(layer)->GetItem(0));
    EXPECT_EQ(cell->GetCount(), 0);
    view = {10, 200, 200, 10};
    cc->LoadCellsForView(view, false, 1.0);
    ASSERT_EQ(cell->GetCount(), 1);
    EXPECT_TRUE(cell->CellLoaded(1));
    EXPECT_EQ(static_cast<TKDMO*>(cell->GetItem(0))->GetDrawBounds(), (TKMapRect{0, 250, 250, 0}));

    // The styling of the layer reaches every level.
    EXPECT_EQ(static_cast<TKDMO*>(cell->GetItem(0))->GetPointsSize(), 40);
    std::vector<TKDisplayEntry> list;
    int32_t count = 0;
    cc->CollectVisible(view, list, count, 1.0);
    // Two levels are open but one object is listed. The top gives way to cell 1, and cell 1 to its
    // own cell 1, which covers the 10 to 200 view by itself.
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(Top(layer)->GetShow());
    EXPECT_TRUE(Top(layer)->GetShowSubitems());
}

INSTANTIATE_TEST_SUITE_P(BothEncodings, KDMOCellsTest,
                         ::testing::Values(TDMDIndexEncoding::ChildInfo,
                                           TDMDIndexEncoding::ExistBits));

TEST_F(DMDTest, TheCoarseObjectStaysUntilAllItsCellsAreIn)
{
    TDMDObject top = GridObject(2, 1, TDMDIndexEncoding::ChildInfo);
    top.Cells[1].Object.front().ClassCode = 5; // a plain map object: not a cell
    TDMDFixture F;
    F.Entries.push_back({"roads", top});
    TKDMOLayer* layer = AddLayer(Root.get(), "roads");
    Register(F);
    TKDMOCrecheControl* cc = Root->GetCrecheControl();
    // The two cells meet at x = 500, so a view from 100 to 900 needs both of them.
    const TKMapRect view{100, 900, 900, 100};
    cc->LoadCellsForView(view, true, 1.0);
    TKDMO* t = Top(layer);
    EXPECT_EQ(t->GetCount(), 1);
    EXPECT_TRUE(t->CellLoaded(1));
    EXPECT_FALSE(t->CellLoaded(2));
    std::vector<TKDisplayEntry> list;
    int32_t count = 0;
    cc->CollectVisible(view, list, count, 1.0);
    // Cell 1 is in memory, but drawing it alone would leave the view blank from 500 to 900. The
    // top object is listed in its place until cell 2 is there as well.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].Object, static_cast<TKMO*>(t));
    EXPECT_TRUE(list[0].NewStyle);
    // Tried again at the next load, and still refused.
    cc->LoadCellsForView(view, true, 1.0);
    EXPECT_EQ(t->GetCount(), 1);
}

TEST_F(DMDTest, AFreedCellIsTheOneItWasReadFor)
{
    // Cell 1's record claims the bounds of cell 2.
    TDMDObject top = GridObject(2, 1, TDMDIndexEncoding::ChildInfo);
    // A freed cell has to clear the loaded mark of the number it was read for. If the number were
    // worked out from these bounds, mark 2 would be cleared and cell 1 would stay marked with no
    // object behind it, never to be read again.
    top.Cells[0].Object.front().DrawBounds = {500, 1000, 1000, 0};
    TDMDFixture F;
    F.Entries.push_back({"roads", top});
    TKDMOLayer* layer = AddLayer(Root.get(), "roads");
    Register(F);
    TKDMOCrecheControl* cc = Root->GetCrecheControl();
    TKMapRect view{100, 400, 400, 100};
    cc->AddViewRect(&view);
    cc->LoadCellsForView(view, false, 1.0);
    TKDMO* t = Top(layer);
    ASSERT_EQ(t->GetCount(), 1);
    // The view lies in grid cell 1, but the object's own bounds start at x = 500 and do not meet
    // it. Freeing goes by those bounds, so the cell is dropped.
    cc->FreeCellsOutsideViews();
    EXPECT_EQ(t->GetCount(), 0);
    EXPECT_FALSE(t->CellLoaded(1)); // no hole: it loads again
    cc->LoadCellsForView(view, false, 1.0);
    EXPECT_EQ(t->GetCount(), 1);
}

TEST_F(DMDTest, ACellLeadingBackToItsAncestorStops)
{
    TDMDObject top = GridObject(1, 1, TDMDIndexEncoding::ChildInfo);
    top.Cells.clear();
    top.PhantomCells = {1}; // its record is the top record itself
    TDMDFixture F;
    F.Entries.push_back({"loop", top});
    TKDMOLayer* layer = AddLayer(Root.get(), "loop");
    Register(F);
    TKDMO* t = Top(layer);
    ASSERT_NE(t, nullptr);
    TDMDCompiledFile* file = static_cast<TDMDCompiledFileRef*>(Manager->GetRef(0))->GetDMDFile();
    // LoadCells is called directly here to see its result, so the test has to open the stream
    // itself first and close it through the manager at the end.
    ASSERT_TRUE(file->OpenStream());
    // Following cell 1 would give a copy of the top with the same cell 1 inside it, level after
    // level. The load has to end at once with false, no child and no loaded mark.
    EXPECT_FALSE(t->LoadCells({}, *file->GetStream(), layer->GetEntryStart(), 1.0, true));
    EXPECT_EQ(t->GetCount(), 0);
    EXPECT_FALSE(t->CellLoaded(1));
    Manager->CloseAll();
}

TEST_F(DMDTest, CellsSharingOneRecordLoadItOnce)
{
    // Every cell of every level points at the same record, whose cells do the same: without a
    // guard each level would multiply by four.
    TDMDObject top = GridObject(2, 2, TDMDIndexEncoding::ChildInfo);
    TDMDObject shared = GridObject(2, 2, TDMDIndexEncoding::ChildInfo);
    shared.Cells.resize(1);
    top.Cells.resize(1);
    top.Cells[0].Object = {shared};
    TDMDFixture F;
    F.Entries.push_back({"dag", top});
    // Record positions are known only once a file has been laid out, so this first write serves to
    // fill Layout. The position taken from it is used for the file registered below, which holds
    // only as long as adding CellPositions does not move the records.
    ASSERT_TRUE(SaveDMDFile(Dir.File("Map.cme"), WriteDMDFixture(F, &Layout)));
    // Point every cell of both levels at the record of the top's cell 1.
    const int64_t cellRecord = Layout.Records[0][1].first;
    for (int n = 2; n <= 4; ++n)
        top.CellPositions.push_back({n, int32_t(cellRecord)});
    // The shared record names itself for its four cells, cell 1 included, so there is no level at
    // which the references would run out.
    top.Cells[0].Object.front().CellPositions = {
        {1, int32_t(cellRecord)}, {2, int32_t(cellRecord)}, {3, int32_t(cellRecord)},
        {4, int32_t(cellRecord)}};
    // push_back stored a copy of top, so the positions added since then reach the fixture only
    // through this assignment.
    F.Entries[0].Top = top;
    TKDMOLayer* layer = AddLayer(Root.get(), "dag");
    Register(F);
    TDMDCompiledFile* file = static_cast<TDMDCompiledFileRef*>(Manager->GetRef(0))->GetDMDFile();
    ASSERT_TRUE(file->OpenStream());
    TKDMO* t = Top(layer);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->LoadCells({}, *file->GetStream(), layer->GetEntryStart(), 1.0, true));
    // One child, with none below it: the first reference to the record is followed and the repeats
    // add nothing. The load still returns true, unlike the loop test, where no cell came in.
    EXPECT_EQ(t->GetCount(), 1);
    EXPECT_EQ(static_cast<TKDMO*>(t->GetItem(0))->GetCount(), 0);
    Manager->CloseAll();
}

TEST_F(DMDTest, ProgressEveryTenthLayer)
{
    std::vector<int32_t> seen;
    TKProcessGate::Instance()->SetOnProgress([&](void*, int32_t P) { seen.push_back(P); });
    for (int f = 0; f < 5; ++f) {
        auto* folder = Root->AddChild(TKDMOLayerFolder::ClassInfo.ClassCode())->AsContainer();
        // The layers sit inside folders, so the total of 25 is reached only if the count goes down
        // into them.
        for (int i = 0; i < 5; ++i)
            AddLayer(folder, "layer");
    }
    TKDMOCrecheControl* cc = Root->GetCrecheControl();
    cc->LoadCellsForView({0, 10, 10, 0}, false, 1.0);
    EXPECT_TRUE(seen.empty()); // progress off
    cc->SetShowProgress(true);
    EXPECT_EQ(cc->GetLayerCount(), 25);
    cc->LoadCellsForView({0, 10, 10, 0}, false, 1.0);
    // Progress is the share of layers done: 10 * 100 / 25 = 40 and 20 * 100 / 25 = 80. Layer 25 is
    // not a tenth one, so no 100 appears, and the closing 0 ends the display.
    EXPECT_EQ(seen, (std::vector<int32_t>{40, 80, 0}));

    seen.clear();
    auto empty = NewItem<TKDMORoot>(nullptr, -1, "Empty");
    empty->GetCrecheControl()->SetShowProgress(true);
    empty->GetCrecheControl()->LoadCellsForView({0, 10, 10, 0}, false, 1.0);
    // With no layers there is no share to work out, and the closing 0 is still sent.
    EXPECT_EQ(seen, (std::vector<int32_t>{0}));
}

TEST_F(DMDTest, HiddenRootsAndLayers)
{
    TDMDFixture F;
    F.Entries.push_back({"roads", GridObject(2, 2, TDMDIndexEncoding::ChildInfo)});
    TKDMOLayer* layer = AddLayer(Root.get(), "roads");
    Register(F);
    TKDMOCrecheControl* cc = Root->GetCrecheControl();
    TKMapRect view{100, 400, 400, 100};
    cc->AddViewRect(&view);
    Root->SetShow(false);
    cc->LoadCellsForView(view, true, 1.0);
    EXPECT_EQ(Top(layer)->GetCount(), 0);
    std::vector<TKDisplayEntry> list;
    int32_t count = 0;
    cc->CollectVisible(view, list, count, 1.0);
    EXPECT_EQ(count, 0);
    Root->SetShow(true);
    cc->LoadCellsForView(view, true, 1.0);
    EXPECT_EQ(Top(layer)->GetCount(), 1);
    // Shown, but not its subitems: it keeps no cells.
    layer->SetShowSubitems(false);
    cc->FreeCellsOutsideViews();
    EXPECT_EQ(Top(layer)->GetCount(), 0);
    EXPECT_FALSE(Top(layer)->CellLoaded(1));
}

} // namespace
