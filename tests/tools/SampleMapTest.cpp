// The sample map as the program finds it in its folder: the layer tree and the compiled map data
// read through the map engine, and the relief sheets drawn.
#include "appframework/documents/KObjectFile.h"
#include "appframework/control/KProcessGate.h"
#include "itemframework/items/KObserverManager.h"
#include "itemframework/items/KUniqueIDManager.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOCrecheControl.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/objects/KDrawContext.h"
#include "mapengine/objects/KShapeDraw.h"
#include "mapengine/view/KMOMapper.h"
#include "mapengine/view/RenderMap.h"
#include "mapengine/images/KGeoImage.h"
#include "mapengine/geometry/KMapMath.h"
#include "mapengine/geometry/KPolygonMath.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "platform/graphics/Bitmap.h"
#include "product/app/PDAppFileCode.h"
#include "tests/support/TempDir.h"
#include "tools/SampleGeometry.h"
#include "tools/SampleMapCompiler.h"
#include "tools/SampleRelief.h"
#include "tools/SyntheticRoads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Both folders are fixed by macros when the test is built. The first holds the compiled map as the
// program would find it, the second the text sources, from which some tests work out the expected
// coast on their own.
const std::string ProgramDir = PADREL_PROGRAM_DIR;
const std::string SourcesDir = PADREL_SAMPLE_SOURCES_DIR;

// Runs before and after the tests that use the map engine, so that no manager or registration is
// carried from one test into the next.
void ReleaseSingletons()
{
    delete TKCCompiledFileManager::AccessInstance(0);
    delete TKProcessGate::AccessInstance(0);
    TKObserverManager::ReleaseInstance();
    TKUniqueIDManager::ReleaseInstance();
}

// Visits depth first, a parent before its children. Item itself is not passed to Visit, and an
// item that is no container ends the descent.
void ForEachItem(TKCItem* Item, const std::function<void(TKCItem*)>& Visit)
{
    TKC* c = Item->AsContainer();
    if (!c)
        return;
    for (int32_t i = 0; i < c->GetCount(); ++i) {
        Visit(c->GetItem(i));
        ForEachItem(c->GetItem(i), Visit);
    }
}

// The plain layers of the tree (folders left out), in tree order.
std::vector<TKDMOLayer*> Layers(TKCItem* Root)
{
    std::vector<TKDMOLayer*> out;
    ForEachItem(Root, [&](TKCItem* i) {
        // A folder passes the cast to TKDMOLayer as well, because it derives from it; the second
        // cast is what keeps folders out.
        if (auto* l = dynamic_cast<TKDMOLayer*>(i); l && !dynamic_cast<TKDMOLayerFolder*>(i))
            out.push_back(l);
    });
    return out;
}

// The coarse object of a layer is its first child, and the cells hang below that object. The
// result is null for an empty layer or a first child of another type, so callers test it before
// use. L itself must not be null.
TKDMO* TopOf(TKDMOLayer* L)
{
    return L->GetCount() > 0 ? dynamic_cast<TKDMO*>(L->GetItem(0)) : nullptr;
}

// Takes longitude first. A point that cannot be converted marks the test as failed but does not
// stop it. Map units are a tenth of a metre: 10000 of them make a kilometre.
TKMapPoint MapPoint(double Lon, double Lat)
{
    TKMapPoint p;
    EXPECT_TRUE(GeoToMapGrid({Lon, Lat}, p)) << Lon << " " << Lat;
    return p;
}

// Loads the layer tree and binds it to the compiled map data, afresh for each test. Tests may
// therefore load cells or change which layers show without affecting one another.
class SampleMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReleaseSingletons();
        Manager = static_cast<TDMDCompiledFileManager*>(
            KAccessInstance<TKCCompiledFileManager, TDMDCompiledFileManager>(1));
        Root = NewItem<TKDMORoot>(nullptr, -1, "Dynamic Map Root");
        // The loader returns an error text, empty on success. A fatal failure here makes the test
        // framework skip the test body, while TearDown still runs.
        ASSERT_EQ(LoadItemFromFileName(Root.get(), PDAppFileCode, 0,
                                       TKDMORoot::ClassInfo.ClassCode(), true, false,
                                       ProgramDir + "/" + SampleLayerTreeName, false),
                  "");
        // The folder, the name of the data file and the tree are all registered before the
        // refresh. The tests rely on its result: each layer then has a bound file.
        Manager->AddSearchDir(ProgramDir);
        Manager->AddRef(SampleMapDataName, false);
        Manager->AddClient(Root.get());
        Manager->Refresh(false);
    }
    void TearDown() override
    {
        // The tree is a client of the manager, so it is destroyed while the manager still exists.
        // ReleaseSingletons first would leave the layers to be destroyed after the manager they
        // were bound through.
        Root.reset();
        ReleaseSingletons();
    }

    // Returns the first match in tree order. An unknown name is reported as a failure and gives
    // null, without ending the test.
    TKDMOLayer* Layer(const std::string& FileName)
    {
        for (TKDMOLayer* l : Layers(Root.get()))
            if (l->GetFileName() == FileName)
                return l;
        ADD_FAILURE() << "no layer " << FileName;
        return nullptr;
    }

    // Not owned by the fixture: the instance is a singleton that ReleaseSingletons deletes, so the
    // pointer is of no use after TearDown.
    TDMDCompiledFileManager* Manager = nullptr;
    std::unique_ptr<TKDMORoot> Root;
};

TEST_F(SampleMapTest, EveryShownLayerIsBoundAndTheMapCoversNewZealand)
{
    ASSERT_NE(Manager->FindRef(SampleMapDataName), nullptr);
    ASSERT_NE(Manager->FindRef(SampleMapDataName)->GetFile(), nullptr);
    const std::vector<TKDMOLayer*> layers = Layers(Root.get());
    ASSERT_FALSE(layers.empty());
    // Starts empty and grows by the bounds of each layer's top object. No cells have to be loaded
    // for this, since the coarse tops already span the map.
    TKMapRect all = EmptyMapRect;
    for (TKDMOLayer* l : layers) {
        ASSERT_TRUE(l->GetShow()) << l->GetName();
        EXPECT_NE(l->GetBoundFile(), nullptr) << l->GetFileName();
        TKDMO* top = TopOf(l);
        ASSERT_NE(top, nullptr) << l->GetFileName();
        all = UnionMapRects(all, top->GetDrawBounds());
    }
    const struct {
        const char* Name;
        double Lon, Lat;
    } capes[] = {
        {"Cape Reinga", 172.6797, -34.4285},
        {"East Cape", 178.5480, -37.6890},
        {"Cape Farewell", 172.6830, -40.4980},
        {"Puysegur Point", 166.6270, -46.1570},
        {"South Cape, Stewart Island", 167.5480, -47.2880},
    };
    for (const auto& c : capes)
        EXPECT_TRUE(PointInMapRect(all, MapPoint(c.Lon, c.Lat), true)) << c.Name;
    // North is up in map units, so Top is the larger northing and Bottom the smaller. That is why
    // the test for Bottom goes the same way as the one for Left.
    EXPECT_GE(all.Left, NZMGRegionRect.Left);
    EXPECT_LE(all.Right, NZMGRegionRect.Right);
    EXPECT_GE(all.Bottom, NZMGRegionRect.Bottom);
    EXPECT_LE(all.Top, NZMGRegionRect.Top);
}

TEST_F(SampleMapTest, TheTreeCarriesTheLayerIdsAndFoldersTheProgramReads)
{
    std::vector<std::string> coasts, contourFolders, islands;
    ForEachItem(Root.get(), [&](TKCItem* i) {
        auto* l = dynamic_cast<TKDMOLayer*>(i);
        if (!l)
            return;
        // A layer owned directly by the root is taken as an island folder. The comparisons further
        // down are between vectors, so the order in the tree counts as well as the names.
        if (l->GetOwner() == Root.get())
            islands.push_back(l->GetName());
        if (l->GetLayerID() == SampleCoastLayerID)
            coasts.push_back(l->GetFileName());
        auto* f = dynamic_cast<TKDMOLayerFolder*>(i);
        if (f && (l->GetLayerID() == SampleNorthContoursID ||
                  l->GetLayerID() == SampleSouthContoursID)) {
            contourFolders.push_back(f->GetName());
            ASSERT_GT(f->GetCount(), 0);
            // The terrain model reads each contour's height from the digits of its layer's name.
            for (int32_t k = 0; k < f->GetCount(); ++k) {
                // An ASSERT inside this lambda leaves only the call for the current item; the walk
                // goes on with the next one.
                auto* c = dynamic_cast<TKDMOLayer*>(f->GetItem(k));
                ASSERT_NE(c, nullptr);
                const std::string n = c->GetName();
                EXPECT_EQ(n.substr(n.size() - 2), " m") << n;
                // For a layer "100 m" in file "NI_Contour100", dropping three characters leaves
                // "Contour100", and dropping the last two of the name leaves "100". The height in
                // the name and the one in the file name must agree.
                EXPECT_EQ(c->GetFileName().substr(3), "Contour" + n.substr(0, n.size() - 2));
            }
        }
    });
    EXPECT_EQ(islands, (std::vector<std::string>{"North Island", "South Island"}));
    EXPECT_EQ(coasts, (std::vector<std::string>{"NI_Coast", "SI_Coast"}));
    EXPECT_EQ(contourFolders, (std::vector<std::string>{"Contours", "Contours"}));
    for (const char* island : {"North Island", "South Island"}) {
        TKCItem* folder = Root->FindByName(island, true, false);
        ASSERT_NE(folder, nullptr);
        std::vector<std::string> names;
        for (int32_t k = 0; k < folder->AsContainer()->GetCount(); ++k)
            names.push_back(folder->AsContainer()->GetItem(k)->GetName());
        // The order of the three children is part of the check, not just their presence.
        EXPECT_EQ(names, (std::vector<std::string>{"Land", "Roads, Tracks and Railways", "Names"}));
    }
    // The roads say they are made up, in the tree and in the legend.
    for (TKDMOLayer* l : Layers(Root.get()))
        if (l->GetOwner()->GetName() == "Roads, Tracks and Railways") {
            EXPECT_NE(l->GetName().find("(synthetic)"), std::string::npos) << l->GetName();
            EXPECT_NE(l->GetCategory().find("(synthetic)"), std::string::npos) << l->GetName();
        }
}

TEST_F(SampleMapTest, AViewOverWellingtonLoadsCellsAndTheCityLiesOnLand)
{
    const TKMapPoint wellington = MapPoint(174.77557, -41.28664);
    // The sides are left, top, right, bottom. With 100000 units to each side the view is a square
    // of 20 km centred on the city.
    const TKMapRect view{wellington.x - 100000, wellington.y + 100000, wellington.x + 100000,
                         wellington.y - 100000};
    TKDMOLayer* coast = Layer("NI_Coast");
    ASSERT_NE(TopOf(coast), nullptr);
    // Before a view asks for them no cells are in memory; the top object alone is there. This
    // makes the later count a proof that LoadCellsForView did the loading.
    EXPECT_EQ(TopOf(coast)->GetCount(), 0);
    Root->GetCrecheControl()->LoadCellsForView(view, false, 1.0);
    TKDMO* top = TopOf(coast);
    ASSERT_GT(top->GetCount(), 0);
    bool onLand = false;
    for (int32_t i = 0; i < top->GetCount(); ++i) {
        auto* cell = dynamic_cast<TKDMO*>(top->GetItem(i));
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(MapRectsOverlap(cell->GetDrawBounds(), view));
        const TKShapeRecord* rec = cell->GetMapData();
        // Parts are numbered from 1. A cell without map data has a null record, and the loop then
        // does not run.
        for (int32_t p = 1; rec && p <= ShapePartCount(rec); ++p) {
            ASSERT_EQ(GetShapePartKind(rec, p), skPolygon);
            // The record stores the size of a part in bytes, so the number of points has to be
            // worked out from that size and the cell's own encoding. Reading with another cell's
            // encoding would give wrong points.
            const int32_t n =
                EncodedPointCount(GetShapePartDataSize(rec, p), cell->GetPointEncoding(), false, 0);
            // The land of the view is spread over several cells and parts, so one polygon around
            // the city is enough.
            onLand = onLand || PointInEncodedPolygon(GetShapePartData(rec, p), n, wellington,
                                                     cell->GetPointEncoding());
        }
    }
    EXPECT_TRUE(onLand);
    // The cells show in place of the coarse coast once they are all in.
    std::vector<TKDisplayEntry> list;
    int32_t count = 0;
    // Collecting the visible objects is what switches the display: the coarse top is hidden and
    // its cells are shown. The two checks below must therefore come after this call.
    Root->GetCrecheControl()->CollectVisible(view, list, count, 1.0);
    EXPECT_FALSE(top->GetShow());
    EXPECT_TRUE(top->GetShowSubitems());
}

TEST_F(SampleMapTest, PlaceNamesKeepTheirSpelling)
{
    // The names of the top objects of the name layers, and of all their cells.
    std::vector<std::string> names;
    for (TKDMOLayer* l : Layers(Root.get())) {
        if (l->GetOwner()->GetName() != "Names")
            continue;
        TKDMO* top = TopOf(l);
        ASSERT_NE(top, nullptr);
        std::istream* s = nullptr;
        int64_t base = 0;
        bool owned = false;
        // The call reports through owned whether the stream now belongs to the caller, which is
        // why it is deleted below only in that case.
        ASSERT_TRUE(top->OpenCellStream(s, base, owned));
        // The full bounds of the top object are passed as the view, so that the cells of the whole
        // layer come in and not just those of one place.
        top->LoadCells(top->GetDrawBounds(), *s, base, 1.0, true);
        if (owned)
            delete s;
        // Walks the layer and not just the cells, so the names held by the coarse top are gathered
        // too. The texts are copied into names before CloseAll.
        ForEachItem(l, [&](TKCItem* i) {
            auto* mo = dynamic_cast<TKDMO*>(i);
            const TKShapeRecord* rec = mo ? mo->GetMapData() : nullptr;
            for (int32_t p = 1; rec && p <= ShapePartCount(rec); ++p)
                names.push_back(GetShapePartText(rec, p));
        });
    }
    Manager->CloseAll();
    auto Has = [&](const std::string& n) {
        return std::find(names.begin(), names.end(), n) != names.end();
    };
    EXPECT_TRUE(Has("Auckland"));
    EXPECT_TRUE(Has("Christchurch"));
    // The bytes C4 81 are the UTF-8 form of a with a macron, and C5 8D below that of o with a
    // macron. The escape ends at the r because that is no hex digit; a following letter from a to
    // f would be read as part of it.
    EXPECT_TRUE(Has("Whang\xC4\x81rei"));
    EXPECT_TRUE(Has("Taup\xC5\x8D"));
    EXPECT_TRUE(Has("Aoraki/Mount Cook 3724 m"));
    // The spelling without the macron must be absent, which shows that the name was not stored a
    // second time in a simplified form.
    EXPECT_FALSE(Has("Whangarei"));
}

TEST_F(SampleMapTest, LayersArePyramidsInBothIndexesAndTheCompactEncodings)
{
    std::set<std::string> indexes;
    std::set<int> encodings;
    for (TKDMOLayer* l : Layers(Root.get())) {
        TKDMO* top = TopOf(l);
        ASSERT_NE(top, nullptr);
        // A grid of cells below a coarse top, which opens on a regional view; names open
        // their next band.
        EXPECT_GE(int(top->GetColumnCount()) * top->GetRowCount(), 1) << l->GetFileName();
        const bool names = l->GetOwner()->GetName() == "Names";
        // Name layers pass to their next band at a width of 8000000 units, which is 800 km; the
        // others open their cells at SampleCellsOpenWidth.
        EXPECT_EQ(top->GetNextLayerActivateWidth(), names ? 8000000 : SampleCellsOpenWidth)
            << l->GetFileName();
        // Exist bits are asked for first, so a top that has them counts as that kind whatever its
        // cell table holds. A top with neither adds "none", and the comparison of the whole set at
        // the end then fails.
        indexes.insert(top->ExistBitCount() > 0    ? "exist bits"
                       : top->CellTableCount() > 0 ? "child info"
                                                   : "none");
        std::istream* s = nullptr;
        int64_t base = 0;
        bool owned = false;
        ASSERT_TRUE(top->OpenCellStream(s, base, owned));
        EXPECT_TRUE(top->LoadCells(top->GetDrawBounds(), *s, base, 1.0, true)) << l->GetFileName();
        if (owned)
            delete s;
        EXPECT_GT(top->GetCount(), 0) << l->GetFileName();
        ForEachItem(l, [&](TKCItem* i) {
            if (auto* mo = dynamic_cast<TKDMO*>(i); mo && mo->GetMapData())
                encodings.insert(int(mo->GetPointEncoding()));
        });
        // Every cell lies inside its top object's grid and carries the layer's style.
        for (int32_t k = 0; k < top->GetCount(); ++k) {
            auto* cell = dynamic_cast<TKDMO*>(top->GetItem(k));
            ASSERT_NE(cell, nullptr);
            const TKMapRect c = cell->GetDrawBounds(), t = top->GetDrawBounds();
            // Top is the larger northing, hence the reversed comparison for the upper side. Equal
            // edges are allowed, as cells at the rim of the grid may touch it.
            EXPECT_TRUE(c.Left >= t.Left && c.Right <= t.Right && c.Bottom >= t.Bottom &&
                        c.Top <= t.Top);
            EXPECT_EQ(cell->GetLineColor(), l->GetLineColor());
            EXPECT_EQ(cell->GetStartShowScale(), l->GetStartShowScale());
        }
    }
    Manager->CloseAll();
    EXPECT_EQ(indexes, (std::set<std::string>{"child info", "exist bits"}));
    // Other encodings may occur beside these two; the test asks only that both are in use
    // somewhere in the map.
    EXPECT_TRUE(encodings.count(peWordSteps));
    EXPECT_TRUE(encodings.count(peByteSteps));
}

TEST_F(SampleMapTest, CellEdgesDrawNoLinesInTheSea)
{
    // The Hauraki Gulf, on a view that shows cells: islands, peninsulas and cell edges at sea.
    const TKMapPoint c = MapPoint(175.1, -36.6);
    // The view is 120 km square and is drawn on 600 pixels, so a pixel covers 2000 units or 200 m.
    const MapUnit half = 600000;
    const TKMapRect view{c.x - half, c.y + half, c.x + half, c.y - half};
    Root->GetCrecheControl()->LoadCellsForView(view, false, 1.0);
    std::vector<TKDisplayEntry> list;
    int32_t count = 0;
    Root->GetCrecheControl()->CollectVisible(view, list, count, 1.0);
    constexpr int32_t Side = 600;
    // Pure green reads the same whether red or blue is the low byte, and it stands out from the
    // map's own colours. Any pixel that has changed was drawn on.
    constexpr TColor Background = 0x00FF00;
    TBitmap screen(Side, Side);
    screen.Canvas().Brush.Color = Background;
    screen.Canvas().FillRect(TRect(0, 0, Side, Side));
    TKDrawContext dc;
    const double scale = double(Side) / (2 * half);
    InitDrawContext(dc, &screen.Canvas(), TRect(0, 0, Side, Side), view, scale);
    // The context borrows this buffer and does not own it, so the vector must outlive the drawing.
    // Its size fits the 16-bit capacity set below.
    std::vector<TPoint> points(32767);
    dc.PointBuffer = points.data();
    dc.PointBufferCapacity = uint16_t(points.size());
    // The layers are drawn straight from the tree, without the background or sheets of a full
    // render. What appears at sea can then come only from the coast or the lakes.
    ASSERT_GT(Layer("NI_Coast")->DrawTree(dc), 0);
    Layer("NI_Lakes")->DrawTree(dc);

    std::vector<TSampleRing> coast;
    ASSERT_EQ(ReadSampleRings(SourcesDir + "/coast.txt", coast), "");
    // Open sea: more than about a kilometre from the bounds of every small ring, so that the
    // smallest islets of the full coast count too.
    struct TBox {
        double W, E, S, N;
    };
    std::vector<TBox> boxes;
    for (const TSampleRing& r : coast) {
        // The box starts inside out, with each minimum far above and each maximum far below any
        // degree value, so the first point of the ring sets all four sides.
        TBox b{1e9, -1e9, 1e9, -1e9};
        for (const TGeoPoint& p : r.Points)
            b = {std::min(b.W, p.Lon), std::max(b.E, p.Lon), std::min(b.S, p.Lat),
                 std::max(b.N, p.Lat)};
        boxes.push_back(b);
    }
    // The large rings are probed around the point instead.
    const TSampleLand land(coast);
    // A point counts as open sea only if it and its eight neighbours 1 km away convert to degrees
    // and lie off the land, and if it is clear of the small rings' boxes. The checks stay silent
    // near any shore, where coast lines are rightly drawn.
    auto OpenSea = [&](double E, double N) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                TGeoPoint g;
                if (!MapGridToGeo(E + dx * 10000, N + dy * 10000, g) || land.Contains(g))
                    return false;
            }
        TGeoPoint g;
        MapGridToGeo(E, N, g);
        // In degrees: about 1.3 km north to south and 1.1 km east to west at this latitude.
        constexpr double d = 0.012;
        return std::none_of(boxes.begin(), boxes.end(), [&](const TBox& b) {
            // Rings under 0.2 degrees both ways are the islets that nine probes could step over. A
            // large ring is left out here, because its box would also cover wide stretches of sea,
            // such as the gulf itself.
            return b.E - b.W < 0.2 && b.N - b.S < 0.2 && g.Lon > b.W - d && g.Lon < b.E + d &&
                   g.Lat > b.S - d && g.Lat < b.N + d;
        });
    };
    // Along every cell edge in the view, the sea keeps the background.
    int seaPoints = 0;
    auto Check = [&](double E, double N) {
        // Northings grow upwards and pixel rows downwards, so y is measured from the top. A point
        // 600000 units right of the left edge falls on x = 300.
        const int x = int((E - view.Left) * scale), y = int((view.Top - N) * scale);
        // The margin of two pixels keeps the neighbours read below on the bitmap.
        if (x < 2 || y < 2 || x >= Side - 2 || y >= Side - 2 || !OpenSea(E, N))
            return;
        ++seaPoints;
        // The pixel on either side is read too, so that a line along a vertical cell edge is still
        // found when rounding moves it by one.
        for (int d = -1; d <= 1; ++d)
            EXPECT_EQ(screen.Canvas().Pixels(x + d, y), Background) << x + d << "," << y;
    };
    // Integer division drops to the cell line at or left of the view: with a cell size of 100 and
    // a left side of 250 the first edge is 200. Check ignores the points that fall outside the
    // screen.
    const MapUnit firstE = view.Left / SampleCellSize * SampleCellSize;
    const MapUnit firstN = view.Bottom / SampleCellSize * SampleCellSize;
    for (MapUnit edge = firstE; edge <= view.Right; edge += SampleCellSize)
        for (MapUnit n = view.Bottom; n <= view.Top; n += 5000)
            Check(edge, n);
    for (MapUnit edge = firstN; edge <= view.Top; edge += SampleCellSize)
        for (MapUnit e = view.Left; e <= view.Right; e += 5000)
            Check(e, edge);
    // Without this the test would also pass if no point at all had qualified as open sea.
    EXPECT_GT(seaPoints, 0);
}

// 0x00RRGGBB as a colour value.
TColor AsTColor(uint32_t Rgb)
{
    // Swaps red and blue, since TColor keeps red in the low byte. 0xAAD3F0 becomes 0xF0D3AA; the
    // green byte stays where it is.
    return TColor((Rgb >> 16 & 0xFF) | (Rgb & 0xFF00) | (Rgb & 0xFF) << 16);
}

// The places and view widths a user zooms through, on a window of 1000 x 700 pixels.
struct TLookPlace {
    const char* Name;
    double Lon, Lat;
};
// Tests pick Wellington as entry 1 and the mountain as entry 3, so new places belong at the end.
constexpr TLookPlace LookPlaces[] = {{"Auckland", 174.76349, -36.84853},
                                     {"Wellington", 174.77557, -41.28664},
                                     {"Christchurch", 172.63333, -43.53333},
                                     {"Aoraki/Mount Cook", 170.14216, -43.59506}};
constexpr double LookWidthsKm[] = {1500, 400, 100, 40, 20, 10, 5};
constexpr int32_t LookWidth = 1000, LookHeight = 700;

TKMapRect LookView(const TLookPlace& P, double Km)
{
    const TKMapPoint c = MapPoint(P.Lon, P.Lat);
    const MapUnit half = MapUnit(Km * 10000 / 2);
    // The product is formed in 64 bits: at 1500 km half is 7500000, and 7500000 * 700 = 5250000000
    // does not fit 32 bits. At 40 km the result is 140000, a view of 40 x 28 km.
    const MapUnit halfHeight = MapUnit(int64_t(half) * LookHeight / LookWidth);
    return {c.x - half, c.y + halfHeight, c.x + half, c.y - halfHeight};
}

struct TDrawnLabel {
    std::string Text;
    TRect Box; // what the drawing covers: marker and text
};

// Every name the view draws, each drawn alone by the map engine into a path so that its
// marker and text come back as a region: the rectangles the text placement put them in.
std::vector<TDrawnLabel> DrawnLabels(TKDMORoot* Root, const TKMapRect& View)
{
    // Loading comes before collecting, so that the list holds the cells meant for this view and
    // not merely the coarse tops.
    Root->GetCrecheControl()->LoadCellsForView(View, false, 1.0);
    std::vector<TKDisplayEntry> list;
    int32_t count = 0;
    Root->GetCrecheControl()->CollectVisible(View, list, count, 1.0);
    TBitmap screen(LookWidth, LookHeight);
    TKDrawContext dc;
    InitDrawContext(dc, &screen.Canvas(), TRect(0, 0, LookWidth, LookHeight), View,
                    double(LookWidth) / MapRectWidth(View));
    std::vector<TPoint> points(32767);
    dc.PointBuffer = points.data();
    dc.PointBufferCapacity = uint16_t(points.size());
    std::vector<TDrawnLabel> out;
    for (int32_t i = 0; i < count; ++i) {
        auto* dmo = dynamic_cast<TKDMO*>(list[size_t(i)].Object);
        // Entries that are not map objects, or that carry no map data, are passed over.
        const TKShapeRecord* rec = dmo ? dmo->GetMapData() : nullptr;
        for (int32_t p = 1; rec && p <= ShapePartCount(rec); ++p) {
            if (GetShapePartKind(rec, p) != skTextPoint)
                continue;
            std::vector<uint8_t> one;
            // A record can hold many names. Copying one part into a record of its own lets it be
            // drawn alone, so the region that comes back belongs to this text and to no other.
            EXPECT_TRUE(TKDMO::ExtractShapePart(dmo, p, one));
            // Pen, brush and font are set before the path is opened, because the extent of the
            // marker and the text depends on them.
            dmo->ApplyPenAndBrush(screen.Canvas(), dc.PenWidthOffset, false);
            dmo->ApplyFont(screen.Canvas(), false);
            screen.Canvas().BeginPath();
            DrawShapeRecord(reinterpret_cast<const TKShapeRecord*>(one.data()), dc, "");
            screen.Canvas().EndPath();
            const TRegion drawn = screen.Canvas().PathToRegion();
            // A name that the engine leaves out of this view gives an empty region and is not
            // listed, so callers see just what is drawn.
            if (!drawn.IsEmpty())
                out.push_back({GetShapePartText(rec, p), drawn.Bounds()});
        }
    }
    return out;
}

TEST_F(SampleMapTest, NoTwoNamesOverlapAtAnyWidthAndEachIsDrawnOnce)
{
    for (const TLookPlace& place : LookPlaces)
        for (const double km : LookWidthsKm) {
            SCOPED_TRACE(std::string(place.Name) + " at " + std::to_string(int(km)) + " km");
            const std::vector<TDrawnLabel> labels = DrawnLabels(Root.get(), LookView(place, km));
            // The wide views show names at all; the close ones show the place's own.
            if (km >= 100) {
                EXPECT_GE(labels.size(), 3u);
            }
            std::set<std::string> seen;
            for (size_t a = 0; a < labels.size(); ++a) {
                // The insertion fails for a text already in the set. This catches a name that
                // shows from two bands, or from a top object and its cell, at the same time.
                EXPECT_TRUE(seen.insert(labels[a].Text).second)
                    << labels[a].Text << " is drawn twice";
                for (size_t b = a + 1; b < labels.size(); ++b) {
                    const TRect &r = labels[a].Box, &q = labels[b].Box;
                    // Boxes are apart when one ends at or before the start of the other in x or in
                    // y. Right and Bottom are exclusive, so touching boxes pass.
                    EXPECT_TRUE(r.Right <= q.Left || q.Right <= r.Left || r.Bottom <= q.Top ||
                                q.Bottom <= r.Top)
                        << labels[a].Text << " (" << r.Left << "," << r.Top << "-" << r.Right
                        << "," << r.Bottom << ") overlaps " << labels[b].Text << " ("
                        << q.Left << "," << q.Top << "-" << q.Right << "," << q.Bottom << ")";
                }
            }
            // The mountain is left out because its label also carries the height, "Aoraki/Mount
            // Cook 3724 m", and so does not equal the name of the place.
            if (km <= 40 && std::string(place.Name) != "Aoraki/Mount Cook") {
                EXPECT_TRUE(seen.count(place.Name)) << "the city's own name is missing";
            }
        }
    Manager->CloseAll();
}

TEST_F(SampleMapTest, NamesGoInOrderOfRankAndPeaksByHeight)
{
    // On the whole country the cities lead; close to Aoraki/Mount Cook the highest peak is named
    // before the lower ones beside it.
    const auto country = DrawnLabels(Root.get(), LookView(LookPlaces[1], 1500));
    // Compares the whole text, so "Wellington Central" does not count as "Wellington".
    auto Has = [](const std::vector<TDrawnLabel>& L, const std::string& Text) {
        return std::any_of(L.begin(), L.end(), [&](const TDrawnLabel& d) { return d.Text == Text; });
    };
    EXPECT_TRUE(Has(country, "Wellington"));
    EXPECT_TRUE(Has(country, "Auckland"));
    EXPECT_TRUE(Has(country, "Christchurch"));
    // A suburb has to be held back at a width where it would compete with the cities for room.
    EXPECT_FALSE(Has(country, "Wellington Central"));
    const auto mountains = DrawnLabels(Root.get(), LookView(LookPlaces[3], 100));
    EXPECT_TRUE(Has(mountains, "Aoraki/Mount Cook 3724 m"));
    const auto city = DrawnLabels(Root.get(), LookView(LookPlaces[1], 10));
    EXPECT_TRUE(Has(city, "Wellington"));
    Manager->CloseAll();
}

// The sample map drawn as the program draws it: the layers, the sheets (here on every view,
// as a narrower window would show them), and the layers meant for images again over them.
void RenderWithSheets(TKDMORoot* Root, const TKMapRect& View, TBitmap& Screen,
                      const std::function<bool(TKDMOLayer*)>& Shown)
{
    // Sets the visibility of every plain layer and does not put it back; a caller that goes on
    // using the tree must show the layers again.
    for (TKDMOLayer* l : Layers(Root))
        l->SetShow(Shown(l));
    // This list owns the twelve sheets, NIOPSheet1.CMI to SIOPSheet6.CMI, and lives until the
    // function returns, which covers the rendering below.
    auto images = NewItem<TKGeoImages>(nullptr, -1, "Images");
    for (const char* island : {"NI", "SI"})
        for (int n = 1; n <= 6; ++n) {
            const std::string name = std::string(island) + "OPSheet" + std::to_string(n) + ".CMI";
            auto* image =
                static_cast<TKGeoImage*>(images->AddChild(TKGeoImage::ClassInfo.ClassCode()));
            image->SetName(name);
            image->SetSourceFile(ProgramDir + "/" + SampleGeoImagesFolder + "/" + name);
            image->SetShow(true);
        }
    std::vector<TPoint> points(32767);
    const TKMORegisteredItems items{{Root, nullptr}};
    RenderMapToCanvas(Screen.Canvas(), TRect(0, 0, LookWidth, LookHeight),
                      TRect(0, 0, LookWidth, LookHeight), View, &items, points.data(),
                      uint16_t(points.size()), clBlack, AsTColor(SampleSeaColour), 1.0, nullptr,
                      false, true, false, false, false, mptNE, clGray, false, images.get(), false);
}

TEST_F(SampleMapTest, TheCoastOverTheSheetsIsTheVectorCoast)
{
    std::vector<TSampleRing> coast;
    ASSERT_EQ(ReadSampleRings(SourcesDir + "/coast.txt", coast), "");
    const TColor sea = AsTColor(SampleSeaColour);
    const TColor lake = AsTColor(0xAAD3F0);
    for (const TLookPlace& place : LookPlaces)
        for (const double km : {40.0, 20.0}) {
            SCOPED_TRACE(std::string(place.Name) + " at " + std::to_string(int(km)) + " km");
            const TKMapRect view = LookView(place, km);
            TBitmap screen(LookWidth, LookHeight);
            // The land and the water only: names, roads, rivers and contours may lie over both.
            RenderWithSheets(Root.get(), view, screen, [](TKDMOLayer* l) {
                // Layers are chosen by the end of their file name, so one rule serves both
                // islands. Lake islands are needed too, or the land inside a lake would be painted
                // as water.
                const std::string f = l->GetFileName();
                return f.ends_with("_Sea") || f.ends_with("_Coast") || f.ends_with("_Lakes") ||
                       f.ends_with("_LakeIslands");
            });
            const double scale = double(LookWidth) / MapRectWidth(view);
            // Land and water from the source coast on cells of about 10 m, a pixel or less.
            double w = 180, e = 0, so = 0, n = -90;
            for (const TKMapPoint& corner : {TKMapPoint{view.Left, view.Top},
                                             TKMapPoint{view.Right, view.Bottom},
                                             TKMapPoint{view.Left, view.Bottom},
                                             TKMapPoint{view.Right, view.Top}}) {
                // All four corners are converted, because grid lines do not run along meridians
                // and parallels: the westernmost longitude may be at the top left or at the bottom
                // left.
                TGeoPoint g;
                ASSERT_TRUE(MapGridToGeo(corner.x, corner.y, g));
                w = std::min(w, g.Lon), e = std::max(e, g.Lon);
                so = std::min(so, g.Lat), n = std::max(n, g.Lat);
            }
            // The box is widened by 0.01 degree, about 1 km, so that the probes just outside the
            // view's border still have an answer.
            const TSampleLandMask land(coast, 0.0001, w - 0.01, e + 0.01, so - 0.01, n + 0.01);
            auto Water = [&](double X, double Y) {
                TGeoPoint g;
                // A position that cannot be converted to degrees counts as not water.
                return MapGridToGeo(view.Left + X / scale, view.Top - Y / scale, g) &&
                       !land.IsLand(g);
            };
            // More than a pixel from the coast, water has the sea's colour (or a lake's) and
            // land never has: no sheet pixel over the water, no sea over the land.
            int water = 0, landPixels = 0, wrong = 0;
            for (int y = 2; y < LookHeight - 2; y += 3)
                for (int x = 2; x < LookWidth - 2; x += 3) {
                    const double cx = x + 0.5, cy = y + 0.5;
                    int around = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            around += Water(cx + dx * 1.5, cy + dy * 1.5);
                    const TColor c = screen.Canvas().Pixels(x, y);
                    if (around == 9) {
                        ++water;
                        wrong += c != sea && c != lake;
                    } else if (around == 0) {
                        ++landPixels;
                        // On land only the sea's colour is wrong. Lake colour is accepted, because
                        // the source coast knows nothing of lakes.
                        wrong += c == sea;
                    }
                }
            // The view around the mountain is far from the coast and may hold no water.
            if (std::string(place.Name) != "Aoraki/Mount Cook") {
                EXPECT_GT(water, 1000);
            }
            EXPECT_GT(landPixels, 1000);
            // One wrong sample in 500 is let through. A view gives at most 332 x 232 = 77024
            // samples, so up to 154 may be off.
            EXPECT_LE(wrong, (water + landPixels) / 500) << wrong << " pixels off the coast";
        }
    // RenderWithSheets has hidden most layers, so they are shown again before the files are
    // closed.
    for (TKDMOLayer* l : Layers(Root.get()))
        l->SetShow(true);
    Manager->CloseAll();
}

TEST(SampleMapSheets, EverySheetDrawsReliefOverLand)
{
    ReleaseSingletons();
    std::vector<TSampleRing> coast;
    ASSERT_EQ(ReadSampleRings(SourcesDir + "/coast.txt", coast), "");
    const TSampleLand land(coast);
    // A point off the grid counts as water, which makes Inland below reject places near the edge
    // of the region.
    auto Land = [&](double E, double N) {
        TGeoPoint g;
        return MapGridToGeo(E, N, g) && land.Contains(g);
    };
    constexpr TColor Background = 0x00FF00; // pure green: neither sea nor relief
    for (const char* island : {"NI", "SI"})
        for (int n = 1; n <= 6; ++n) {
            const std::string name = std::string(island) + "OPSheet" + std::to_string(n) + ".CMI";
            auto root = NewItem<TKGeoImages>(nullptr, -1, "Images");
            auto item = TKGeoImage::ClassInfo.Create(root.get(), -1, name);
            // The unique pointer gives the image up before it goes into the tree; otherwise it
            // would delete the image at the end of the loop while the tree still held it.
            auto* image = static_cast<TKGeoImage*>(item.release());
            root->InsertChild(image, -1, true);
            image->SetSourceFile(ProgramDir + "/" + SampleGeoImagesFolder + "/" + name);
            image->SetShow(true);
            ASSERT_TRUE(image->EnsureLoaded(true, nullptr)) << name;
            const TKMapRect b = image->GetHeader().Bounds;
            // Wide enough on screen for the tiles, and small enough for an overview.
            for (const int32_t width : {800, 120}) {
                const double scale = double(width) / MapRectWidth(b);
                // One row is added so that the fraction cut off by the conversion does not lose
                // the southern edge of the sheet.
                const int32_t height = int32_t(MapRectHeight(b) * scale) + 1;
                TBitmap screen(width, height);
                screen.Canvas().Brush.Color = Background;
                screen.Canvas().FillRect(TRect(0, 0, width, height));
                double covered = 0;
                ASSERT_TRUE(root->Draw(2, screen.Canvas(), TRect(0, 0, width, height), b, scale,
                                       covered, nullptr, nullptr));
                EXPECT_GT(covered, 0.9) << name;
                // Well inside the land (4 km from water, and three screen pixels, in eight
                // directions) the relief shows, not the sea: at every such point but a few by a
                // thin lake that the probes miss.
                const double reach = std::max(40000.0, 3 / scale);
                auto Inland = [&](double E, double N) {
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (!Land(E + dx * reach, N + dy * reach))
                                return false;
                    return true;
                };
                int landPoints = 0, reliefPoints = 0;
                // The step follows the size, giving about 24 rows at any scale: a height of 800 is
                // sampled every 34 pixels, one of 120 every 6. The border of 8 pixels is left out.
                for (int y = 8; y < height - 8; y += height / 24 + 1)
                    for (int x = 8; x < width - 8; x += width / 24 + 1) {
                        // The half moves the position to the centre of the pixel.
                        const double e = b.Left + (x + 0.5) / scale, nn = b.Top - (y + 0.5) / scale;
                        if (!Inland(e, nn))
                            continue;
                        ++landPoints;
                        const TColor c = screen.Canvas().Pixels(x, y);
                        const int r = int(c & 0xFF), g = int(c >> 8 & 0xFF),
                                  bl = int(c >> 16 & 0xFF);
                        // SampleSeaColour has red in the high byte and the screen's colour has it
                        // in the low byte, so the two are taken apart in opposite order.
                        const int sr = int(SampleSeaColour >> 16 & 0xFF),
                                  sg = int(SampleSeaColour >> 8 & 0xFF),
                                  sb = int(SampleSeaColour & 0xFF);
                        EXPECT_NE(c, Background) << name << " at " << x << "," << y;
                        // Relief is told from sea by the sum of the three channel differences. A
                        // pixel off by 8 in each channel gives 24 and still counts as sea.
                        if (std::abs(r - sr) + std::abs(g - sg) + std::abs(bl - sb) > 24)
                            ++reliefPoints;
                    }
                EXPECT_GT(landPoints, 0) << name << " holds no land";
                // Of 200 inland points at least 190 must show relief.
                EXPECT_GE(reliefPoints, landPoints * 0.95) << name << " shows the sea over land";
            }
        }
    ReleaseSingletons();
}

} // namespace

namespace {

// Every file below Dir, by its path relative to Dir, with its bytes.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& Dir)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Dir))
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            // The generic form has forward slashes on any platform, so keys such as
            // "GeoImages/NIOPSheet1.CMI" can be written plainly in the tests. Folders get no entry
            // of their own.
            files[std::filesystem::relative(e.path(), Dir).generic_string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
    return files;
}

// Returns zero when the tool succeeds. Its normal output is dropped, while error text still
// reaches the test log. The quotes allow spaces in the paths.
int RunCompiler(const std::filesystem::path& Out)
{
    const std::string command = std::string("'") + PADREL_SAMPLEDATA_TOOL + "' '" + SourcesDir +
                                "' '" + Out.string() + "' > /dev/null";
    return std::system(command.c_str());
}

TEST(SampleMapCompiler, TwoRunsWriteTheSameBytesAndKeepAUsersTree)
{
    TempDir a, b;
    ASSERT_EQ(RunCompiler(a.Path()), 0);
    ASSERT_EQ(RunCompiler(b.Path()), 0);
    const auto first = FilesIn(a.Path()), second = FilesIn(b.Path());
    // Equal counts together with every name of the first run being in the second mean that both
    // runs wrote the same set of files.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        ASSERT_TRUE(second.count(name)) << name;
        // Compared with == inside EXPECT_TRUE, so that a failure prints the file's name and not
        // the whole of two binary files.
        EXPECT_TRUE(second.at(name) == bytes) << name << " differs between two runs";
    }
    for (const char* name : {"Padrel.cme", "Padrel.ml", "Padrel.SCH", "ATTRIBUTION.md",
                             "GeoImages/NIOPSheet1.CMI", "GeoImages/SIOPSheet6.CMI", "Padrel.pd",
                             "NZNames.pnc", "NZNames.pni", "NZNames.pnn", "NZRoadNames.pni",
                             "NZRoadNames.pnn", "AutoRoute/NIAllRoads.rdn",
                             "AutoRoute/SIAllRoads.rnn", "Padrel.imi", "Schemes/Sample Map.SCH"})
        EXPECT_TRUE(first.count(name)) << name;
    // The colours of a first start are the ones the user can load back.
    EXPECT_TRUE(first.at("Schemes/Sample Map.SCH") == first.at("Padrel.SCH"));
    // A user's own tree, colour schemes and icons stay; the shipped map data are written again
    // whole.
    {
        // Each stream is a temporary that is closed at the end of its statement, so the text is on
        // disk before the compiler runs again.
        std::ofstream(a.File("Padrel.ml"), std::ios::binary | std::ios::trunc) << "my own layers";
        std::ofstream(a.File("Padrel.SCH"), std::ios::binary | std::ios::trunc) << "my colours";
        std::ofstream(a.File("Schemes/Sample Map.SCH"), std::ios::binary | std::ios::trunc)
            << "my sample colours";
        std::ofstream(a.File("Padrel.imi"), std::ios::binary | std::ios::trunc) << "my icons";
        std::ofstream(a.File("Padrel.cme"), std::ios::binary | std::ios::trunc) << "cut short";
    }
    ASSERT_EQ(RunCompiler(a.Path()), 0);
    const auto third = FilesIn(a.Path());
    EXPECT_EQ(third.at("Padrel.ml"), "my own layers");
    EXPECT_EQ(third.at("Padrel.SCH"), "my colours");
    EXPECT_EQ(third.at("Schemes/Sample Map.SCH"), "my sample colours");
    EXPECT_EQ(third.at("Padrel.imi"), "my icons");
    // The damaged data file must be whole again, byte for byte, even though a file of that name
    // was already there.
    EXPECT_TRUE(third.at("Padrel.cme") == first.at("Padrel.cme"));
    // No temporary file is left behind.
    EXPECT_EQ(third.size(), first.size());
    // A default tree or scheme of an earlier build, never saved since, gives way to the new
    // default; the same file saved by the program (another date) is the user's.
    const auto older = [&](const char* Name, bool Saved) {
        std::string bytes = first.at(Name);
        // Changing one bit of the last byte makes a file of the same length that differs from the
        // present default, as one from an earlier build would.
        bytes.back() ^= 1;
        if (Saved)
            bytes[20] ^= 1; // the creation date
        return bytes;
    };
    // Two rounds of one run each (a run compiles the whole map): each file is an earlier
    // default in one round and saved by the program in the other.
    const char* const shipped[] = {"Padrel.ml", "Padrel.SCH", "Schemes/Sample Map.SCH"};
    for (int round = 0; round < 2; ++round) {
        std::map<std::string, std::string> before;
        for (int k = 0; k < 3; ++k) {
            // In round 0 the second file is the saved one; in round 1 the first and third are. All
            // three are written anew in each round, so the second does not depend on what the
            // first left behind.
            const bool saved = (k + round) % 2 == 1;
            before[shipped[k]] = older(shipped[k], saved);
            std::ofstream(b.File(shipped[k]), std::ios::binary | std::ios::trunc)
                << before[shipped[k]];
        }
        ASSERT_EQ(RunCompiler(b.Path()), 0);
        const auto after = FilesIn(b.Path());
        for (int k = 0; k < 3; ++k) {
            const bool saved = (k + round) % 2 == 1;
            // A saved file must keep the bytes written above, and an unsaved one must end up equal
            // to the default of the first run.
            EXPECT_TRUE(after.at(shipped[k]) == (saved ? before[shipped[k]] : first.at(shipped[k])))
                << shipped[k] << (saved ? " saved by the program was replaced"
                                        : " of an earlier build was kept");
        }
    }
}

TEST(SampleMapCompiler, AMissingSourceIsNamedAndNothingIsWritten)
{
    TempDir sources, out;
    // The sources are copied without peaks.txt, so the folder the other tests read is left
    // untouched.
    for (const auto& e : std::filesystem::directory_iterator(SourcesDir))
        if (e.path().filename() != "peaks.txt")
            std::filesystem::copy_file(e.path(), sources.Path() / e.path().filename());
    // The error text goes into the output folder itself, which is why one file is expected there
    // at the end.
    const std::string command = std::string("'") + PADREL_SAMPLEDATA_TOOL + "' '" +
                                sources.Path().string() + "' '" + out.Path().string() + "' 2> '" +
                                out.File("err.txt") + "'";
    EXPECT_NE(std::system(command.c_str()), 0);
    std::ifstream in(out.File("err.txt"));
    const std::string err((std::istreambuf_iterator<char>(in)), {});
    // The message has to name the missing file, so that a user can tell which source to supply.
    EXPECT_NE(err.find("peaks.txt"), std::string::npos) << err;
    EXPECT_EQ(FilesIn(out.Path()).size(), 1u); // the error text alone
}

} // namespace
