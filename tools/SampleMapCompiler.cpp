#include "tools/SampleMapCompiler.h"

#include "appframework/documents/KObjectFile.h"
#include "itemframework/records/SafeFile.h"
#include "mapengine/legend/DMOLegend.h"
#include "mapengine/legend/KDMOLegendCategory.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "product/app/PDAppFileCode.h"
#include "tests/support/writers/DMDWriter.h"
#include "platform/graphics/Canvas.h"
#include "tools/SampleGeometry.h"
#include "tools/SampleLabels.h"
#include "tools/SampleRelief.h"
#include "tools/SyntheticRoads.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QGuiApplication>
#include <QImage>

namespace {

// Line thinning of the top objects: a top object is drawn only on views wider than
// SampleCellsOpenWidth, where a pixel spans some hundreds of metres.
constexpr double TopTolerance = 1500;
// The relief sheets' finest level, map units a pixel (100 m): the program stops drawing the
// sheets at 1.5 screen pixels a sheet pixel. The land mask's cell in degrees is about twice as
// wide; the vector sea drawn over the sheets makes the coast.
constexpr double SheetPixelSize = 1000;
constexpr double LandMaskStep = 0.002;

// Polygons filled without an outline.
constexpr uint8_t ClearLine = uint8_t(psClear);

constexpr TColor Rgb(uint32_t R, uint32_t G, uint32_t B)
{
    return TColor(R | G << 8 | B << 16);
}

// Layer-kind flags the legend reads.
constexpr int32_t lfGradientFolder = 0x02, lfLines = 0x04, lfTexts = 0x08, lfPolygons = 0x20,
                  lfOneColour = 0x100;

struct TFeature {
    uint8_t Kind = skPolyline; // skPolygon, skPolyline or skTextPoint
    TMapPolyline Points;       // a text point: its anchor only
    std::string Text;
    uint8_t MarkerSize = 0;
    int64_t Rank = 0;  // names: lower ranks are placed first
    int32_t Band = -1; // names: the widest label band they show in, -1 in none
};

// The label bands: band i is drawn on views narrower than LabelBandWidths[i] (map units) and
// at least as wide as the next; the names of each band are placed so that none overlap on a
// view of that width LabelReferencePixels wide, the narrowest map a window is taken to give.
constexpr MapUnit LabelBandWidths[] = {20000000, 8000000, 4000000, 2000000, 1000000,
                                       500000,   250000,  120000,  60000};
constexpr double LabelReferencePixels = 800;
constexpr int32_t LabelBandCount = int32_t(std::size(LabelBandWidths));

struct TStyle {
    TColor Line = 0x808080;
    TColor Fill = 0xFFFFFF;
    bool FillOn = false;
    uint8_t Width = 1;
    uint8_t LineStyle = uint8_t(psSolid);
    TColor Text = 0;
    int16_t TextSize = 8;
    bool Bold = false, Italic = false;
    double StartScale = 0; // pixels per map unit
    bool QuickDraw = false;
    bool OnImages = false;
};

struct TLayerPlan {
    std::string Name;
    std::string File; // after the island's prefix
    std::string Category, Group;
    int32_t LayerID = -1;
    int32_t Flags = 0;
    TStyle Style;
    TDMDIndexEncoding Index = TDMDIndexEncoding::ChildInfo;
    std::vector<TFeature> Top, Detail;
    bool Names = false; // a chain of label bands instead of a grid of cells
};

// What one island's folders hold, before it becomes layers.
struct TIslandData {
    std::vector<TFeature> Land, Lakes, LakeIslands, Rivers;
    std::map<int32_t, std::vector<TFeature>> Contours; // by height
    std::vector<TFeature> Places[4];                   // cities, towns, villages, localities
    std::vector<TFeature> Peaks, HeightPoints;
    std::vector<TFeature> Sea, TopSea; // one polygon a cell, of the full and the thinned coast
    std::vector<TFeature> Roads[3]; // by TSampleRoadClass
    TKMapRect LandBounds = EmptyMapRect;
};

MapUnit FloorTo(MapUnit V, MapUnit Step)
{
    const MapUnit q = V / Step;
    return (q * Step > V ? q - 1 : q) * Step;
}

TGeoPoint GeoCentre(const std::vector<TGeoPoint>& Points)
{
    double w = 1e9, e = -1e9, s = 1e9, n = -1e9;
    for (const TGeoPoint& p : Points) {
        w = std::min(w, p.Lon);
        e = std::max(e, p.Lon);
        s = std::min(s, p.Lat);
        n = std::max(n, p.Lat);
    }
    return {(w + e) / 2, (s + n) / 2};
}

TKMapRect FeaturesBounds(const std::vector<TFeature>& F)
{
    TKMapRect r = EmptyMapRect;
    for (const TFeature& f : F)
        r = UnionMapRects(r, BoundsOfPoints(f.Points));
    return r;
}

bool AddFeature(TSampleShapeBuilder& B, const TFeature& F)
{
    if (F.Kind == skTextPoint) {
        if (F.Points.empty())
            return false;
        // Right of a round marker, centred on it.
        B.AddText(F.Points[0], F.Text, 3, F.MarkerSize > 0 ? 1 : 0, F.MarkerSize);
        return true;
    }
    B.AddLine(F.Kind, F.Points);
    return true;
}

// Stores the built record and its point encoding in O; nothing for an empty builder.
void TakeRecord(const TSampleShapeBuilder& B, TDMDObject& O)
{
    if (B.Empty())
        return;
    const TKPointEncoding e = B.BestEncoding();
    O.MapData = B.Build(e);
    O.PointEncoding = uint8_t(e);
}

// A layer's pyramid: the top object over the grid-aligned bounds of its features, and one cell
// object per grid cell that any feature reaches, with every feature cut to the cell.
TDMDObject BuildPyramid(const TLayerPlan& L)
{
    const TKMapRect b = UnionMapRects(FeaturesBounds(L.Detail), FeaturesBounds(L.Top));
    const MapUnit cs = SampleCellSize;
    const MapUnit left = FloorTo(b.Left, cs), bottom = FloorTo(b.Bottom, cs);
    const int32_t cols = std::max<int32_t>(1, (b.Right - left) / cs + 1);
    const int32_t rows = std::max<int32_t>(1, (b.Top - bottom) / cs + 1);
    TDMDObject top;
    top.DrawBounds = {left, bottom + rows * cs, left + cols * cs, bottom};
    top.Columns = uint16_t(cols);
    top.Rows = uint16_t(rows);
    top.NLAW = top.NLAH = SampleCellsOpenWidth;
    top.Index = L.Index;
    TSampleShapeBuilder tb;
    for (const TFeature& f : L.Top)
        AddFeature(tb, f);
    TakeRecord(tb, top);

    std::vector<TKMapRect> fb;
    fb.reserve(L.Detail.size());
    for (const TFeature& f : L.Detail)
        fb.push_back(BoundsOfPoints(f.Points));
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 1; c <= cols; ++c) {
            const TKMapRect cell{left + (c - 1) * cs, bottom + r * cs, left + c * cs,
                                 bottom + (r - 1) * cs};
            TSampleShapeBuilder cb;
            for (size_t i = 0; i < L.Detail.size(); ++i) {
                const TFeature& f = L.Detail[i];
                if (!MapRectsOverlap(fb[i], cell))
                    continue;
                if (f.Kind == skTextPoint) {
                    // Each name in exactly one cell: the west and south edges belong to it.
                    const TKMapPoint p = f.Points[0];
                    if (p.x >= cell.Left && (p.x < cell.Right || c == cols) && p.y >= cell.Bottom &&
                        (p.y < cell.Top || r == rows))
                        AddFeature(cb, f);
                } else if (f.Kind == skPolygon) {
                    // A polygon that only touches the cell along an edge adds nothing to it.
                    if (fb[i].Left < cell.Right && fb[i].Right > cell.Left &&
                        fb[i].Bottom < cell.Top && fb[i].Top > cell.Bottom)
                        cb.AddLine(skPolygon, ClipPolygonToRect(f.Points, cell));
                } else {
                    for (const TMapPolyline& piece : ClipPolylineToRect(f.Points, cell))
                        cb.AddLine(skPolyline, piece);
                }
            }
            if (cb.Empty())
                continue;
            TDMDObject o;
            o.DrawBounds = cell;
            TakeRecord(cb, o);
            top.Cells.push_back({c + (r - 1) * cols, {std::move(o)}});
        }
    return top;
}

// A names layer as a chain of one object per label band, each over the whole layer and holding
// the names of its band and of every wider one; a band's object opens the next on views
// narrower than the next band's width. Heights do not open them, so that a band is a range of
// view widths whatever the window's shape.
TDMDObject BuildNameChain(const TLayerPlan& L)
{
    const TKMapRect b = InflateMapRect(FeaturesBounds(L.Detail), 10);
    TDMDObject chain;
    for (int32_t band = LabelBandCount - 1; band >= 0; --band) {
        TDMDObject o;
        o.DrawBounds = b;
        o.Index = L.Index;
        TSampleShapeBuilder nb;
        for (const TFeature& f : L.Detail)
            if (f.Band >= 0 && f.Band <= band)
                AddFeature(nb, f);
        TakeRecord(nb, o);
        if (band + 1 < LabelBandCount) {
            o.Columns = o.Rows = 1;
            o.NLAW = LabelBandWidths[band + 1];
            o.Cells.push_back({1, {std::move(chain)}});
        }
        chain = std::move(o);
    }
    return chain;
}

std::vector<TFeature> Thinned(const std::vector<TFeature>& F)
{
    std::vector<TFeature> out;
    for (const TFeature& f : F) {
        TFeature t = f;
        t.Points = f.Kind == skPolygon ? ThinRing(f.Points, TopTolerance)
                                       : ThinPolyline(f.Points, TopTolerance);
        if (t.Points.size() >= (f.Kind == skPolygon ? 3u : 2u))
            out.push_back(std::move(t));
    }
    return out;
}

void ApplyStyle(TKDMOLayer* L, const TStyle& S)
{
    L->SetLineColor(S.Line);
    L->SetFillColor(S.Fill);
    L->SetFill(S.FillOn);
    L->SetFillStyle(0);
    L->SetLineStyle(S.LineStyle);
    L->SetLineWidth(S.Width);
    L->SetTextColor(S.Text);
    L->SetTextFont("Arial");
    L->SetTextSize(S.TextSize);
    L->SetBoldFont(S.Bold);
    L->SetItalicFont(S.Italic);
    L->SetStartShowScale(S.StartScale);
    L->SetDefaultShowScale(S.StartScale);
    L->SetEndShowScale(999999.0);
    L->SetQuickDraw(S.QuickDraw);
    L->SetShowOnGeoImages(S.OnImages);
}

template <class T> T* AddItem(TKDMOLayerFolder* Parent, const std::string& Name)
{
    auto* item = dynamic_cast<T*>(Parent->CreateChild(T::ClassInfo.ClassCode(), -1, false));
    if (!item)
        throw std::logic_error("cannot add " + Name);
    item->SetName(Name);
    return item;
}

class TTreeBuilder {
public:
    TTreeBuilder() : FRoot(NewItem<TKDMORoot>(nullptr, -1, "Dynamic Map Root")) {}

    TKDMORoot* Root() { return FRoot.get(); }
    TDMDFixture& Entries() { return FEntries; }

    TKDMOLayerFolder* Folder(TKDMOLayerFolder* Parent, const std::string& Name)
    {
        return AddItem<TKDMOLayerFolder>(Parent, Name);
    }

    // Adds the layer and its compiled entry; a layer without features is left out.
    void Layer(TKDMOLayerFolder* Parent, const std::string& Prefix, TLayerPlan&& Plan)
    {
        if (Plan.Detail.empty())
            return;
        const std::string file = Prefix + Plan.File;
        if (file.size() > 51)
            throw std::logic_error("entry name too long: " + file);
        auto* l = AddItem<TKDMOLayer>(Parent, Plan.Name);
        l->SetFileName(file);
        l->SetCategory(Plan.Category);
        l->SetGroupName(Plan.Group);
        l->SetLayerID(Plan.LayerID);
        l->SetPropertyFlags(Plan.Flags);
        ApplyStyle(l, Plan.Style);
        FEntries.Entries.push_back({file, Plan.Names ? BuildNameChain(Plan) : BuildPyramid(Plan)});
    }

private:
    std::unique_ptr<TKDMORoot> FRoot;
    TDMDFixture FEntries;
};

TLayerPlan Plan(std::string Name, std::string File, std::string Category, std::string Group,
                int32_t LayerID, int32_t Flags, TStyle Style, TDMDIndexEncoding Index)
{
    TLayerPlan s;
    s.Name = std::move(Name);
    s.File = std::move(File);
    s.Category = std::move(Category);
    s.Group = std::move(Group);
    s.LayerID = LayerID;
    s.Flags = Flags;
    s.Style = Style;
    s.Index = Index;
    return s;
}

constexpr auto ChildInfo = TDMDIndexEncoding::ChildInfo;
constexpr auto ExistBits = TDMDIndexEncoding::ExistBits;

// The colour of the sea, as the view's background and the sheets' sea.
constexpr TColor SeaColour =
    Rgb(SampleSeaColour >> 16 & 0xFF, SampleSeaColour >> 8 & 0xFF, SampleSeaColour & 0xFF);

// The names layers: cities, towns, villages and localities, then peaks and height points.
constexpr int NameLayerCount = 6;
const char* const NameLayerNames[NameLayerCount] = {"Cities", "Towns",  "Villages",
                                                    "Localities", "Peaks", "Height points"};
const char* const NameLayerFiles[NameLayerCount] = {"Cities", "Towns",  "Villages",
                                                    "Localities", "Peaks", "HeightPoints"};
// The widest band each layer's names may show in: cities on the whole country, villages from
// 200 km across, height points from 25 km.
constexpr int32_t NameFirstBands[NameLayerCount] = {0, 1, 3, 5, 2, 6};
// Which layer's names go first where they meet: cities, towns, peaks, villages, localities,
// height points.
constexpr int32_t NamePriority[NameLayerCount] = {0, 1, 3, 4, 2, 5};

TStyle NameStyle(int K)
{
    TStyle s;
    s.OnImages = true;
    s.FillOn = true;
    if (K < 4) {
        static constexpr int16_t sizes[4] = {10, 9, 8, 7};
        s.Line = s.Fill = Rgb(60, 60, 60);
        s.TextSize = sizes[K];
        s.Bold = K == 0;
        s.Italic = K == 3;
        s.QuickDraw = K == 3;
    } else {
        s.Line = s.Fill = s.Text = Rgb(120, 70, 30);
        s.TextSize = 7;
        s.Italic = true;
        s.QuickDraw = K == 5;
    }
    return s;
}

void BuildIsland(TTreeBuilder& T, const std::string& Name, const std::string& Prefix,
                 int32_t ContoursID, TIslandData& D)
{
    TKDMOLayerFolder* island = T.Folder(T.Root(), Name);

    TKDMOLayerFolder* land = T.Folder(island, "Land");
    {
        // The sea drawn over the relief sheets: the vector coast stays sharp on every view
        // the sheets show on. Each cell's water is one even-odd polygon without an outline.
        TStyle s;
        s.Line = s.Fill = SeaColour;
        s.FillOn = true;
        s.LineStyle = ClearLine;
        s.OnImages = true;
        // Its legend category is not "Sea": that is the program's own, the map's background
        // beyond its cells, which a category of the same name would hide.
        TLayerPlan l = Plan("Sea", "Sea", "Coastal Waters", "Water", 1009,
                            lfPolygons | lfOneColour, s, ChildInfo);
        l.Top = std::move(D.TopSea);
        l.Detail = std::move(D.Sea);
        T.Layer(land, Prefix, std::move(l));
    }
    {
        // Filled without an outline: a ring cut to a cell runs along the cell's edges where it
        // leaves it, and an outline would draw those edges as lines in the sea.
        TStyle s;
        s.Line = s.Fill = Rgb(238, 232, 205);
        s.FillOn = true;
        s.LineStyle = ClearLine;
        TLayerPlan l = Plan("Coast", "Coast", "Land", "Land", SampleCoastLayerID,
                            lfPolygons | lfOneColour, s, ExistBits);
        l.Top = Thinned(D.Land);
        l.Detail = std::move(D.Land);
        T.Layer(land, Prefix, std::move(l));
    }
    if (!D.Contours.empty()) {
        TKDMOLayerFolder* f = T.Folder(land, "Contours");
        f->SetLayerID(ContoursID);
        f->SetCategory("Contours");
        f->SetGroupName("Land");
        f->SetChildPropertyFlags(lfGradientFolder | lfLines);
        f->SetLineColor(Rgb(160, 110, 60));
        for (auto& [height, lines] : D.Contours) {
            // Thin and brown, paler low down; over the relief, and from the scale where it
            // starts to fade, so that the land never turns flat at once.
            TStyle s;
            s.Line = height < 200 ? Rgb(200, 160, 120) : Rgb(160, 110, 60);
            // The 10 m contours of one hill appear only close in; the 200 m ones on a region.
            s.StartScale = height % 200 != 0 ? 3e-3 : 1.5e-4;
            s.QuickDraw = true;
            s.OnImages = true;
            TLayerPlan l = Plan(std::to_string(height) + " m", "Contour" + std::to_string(height),
                                "", "", -1, lfLines, s, ExistBits);
            l.Top = Thinned(lines);
            l.Detail = std::move(lines);
            T.Layer(f, Prefix, std::move(l));
        }
    }
    {
        TStyle s;
        s.Line = s.Fill = Rgb(170, 211, 240);
        s.FillOn = true;
        s.LineStyle = ClearLine;
        s.OnImages = true;
        TLayerPlan l =
            Plan("Lakes", "Lakes", "Lakes", "Water", 1010, lfPolygons | lfOneColour, s, ExistBits);
        l.Top = Thinned(D.Lakes);
        l.Detail = std::move(D.Lakes);
        T.Layer(land, Prefix, std::move(l));
    }
    {
        TStyle s;
        s.Line = s.Fill = Rgb(238, 232, 205);
        s.FillOn = true;
        s.LineStyle = ClearLine;
        s.OnImages = true;
        TLayerPlan l = Plan("Islands in lakes", "LakeIslands", "Land", "Land", 1002,
                            lfPolygons | lfOneColour, s, ChildInfo);
        l.Top = Thinned(D.LakeIslands);
        l.Detail = std::move(D.LakeIslands);
        T.Layer(land, Prefix, std::move(l));
    }
    {
        TStyle s;
        s.Line = Rgb(70, 130, 200);
        s.OnImages = true;
        TLayerPlan l = Plan("Rivers", "Rivers", "Rivers", "Water", 1011, lfLines, s, ChildInfo);
        l.Top = Thinned(D.Rivers);
        l.Detail = std::move(D.Rivers);
        T.Layer(land, Prefix, std::move(l));
    }

    TKDMOLayerFolder* roads = T.Folder(island, "Roads, Tracks and Railways");
    const char* roadNames[3] = {"Highways (synthetic)", "Main roads (synthetic)",
                                "Minor roads (synthetic)"};
    const char* roadFiles[3] = {"SyntheticHighways", "SyntheticMainRoads", "SyntheticMinorRoads"};
    // Red and orange, wider than the one-pixel brown contours.
    const TColor roadColours[3] = {Rgb(210, 30, 30), Rgb(240, 130, 20), Rgb(245, 170, 60)};
    const uint8_t roadWidths[3] = {3, 2, 2};
    const double roadScales[3] = {0, 0, 2.5e-4};
    for (int k = 0; k < 3; ++k) {
        TStyle s;
        s.Line = roadColours[k];
        s.Width = roadWidths[k];
        s.StartScale = roadScales[k];
        s.OnImages = true;
        TLayerPlan l = Plan(roadNames[k], roadFiles[k], roadNames[k], "Roads, Tracks and Railways",
                            1020 + k, lfLines, s, k == 1 ? ExistBits : ChildInfo);
        l.Top = D.Roads[k];
        l.Detail = std::move(D.Roads[k]);
        T.Layer(roads, Prefix, std::move(l));
    }

    TKDMOLayerFolder* names = T.Folder(island, "Names");
    for (int k = 0; k < NameLayerCount; ++k) {
        std::vector<TFeature>& points = k < 4 ? D.Places[k] : k == 4 ? D.Peaks : D.HeightPoints;
        TLayerPlan l = Plan(NameLayerNames[k], NameLayerFiles[k], NameLayerNames[k], "Names",
                            1030 + k, lfTexts, NameStyle(k),
                            k == 5 ? ExistBits : ChildInfo);
        l.Names = true;
        l.Detail = std::move(points);
        T.Layer(names, Prefix, std::move(l));
    }
}

// The names layers' features of an island, by layer.
std::vector<TFeature>* NameFeatures(TIslandData& D, int K)
{
    return K < 4 ? &D.Places[K] : K == 4 ? &D.Peaks : &D.HeightPoints;
}

// The water of every cell of the grid over Bounds, as one polygon a cell (cells all land left
// out), from the full coast for the cells and the thinned one for the top objects; a cell goes
// to the island its centre belongs to.
void AddSea(TIslandData (&Islands)[2], const TKMapRect& Bounds)
{
    std::vector<TMapPolyline> full, thin;
    for (TIslandData& d : Islands)
        for (const TFeature& f : d.Land) {
            full.push_back(f.Points);
            TMapPolyline t = ThinRing(f.Points, TopTolerance);
            if (t.size() >= 3)
                thin.push_back(std::move(t));
        }
    std::vector<TKMapRect> fullBounds, thinBounds;
    for (const TMapPolyline& r : full)
        fullBounds.push_back(BoundsOfPoints(r));
    for (const TMapPolyline& r : thin)
        thinBounds.push_back(BoundsOfPoints(r));
    auto Water = [](const TKMapRect& Cell, const std::vector<TMapPolyline>& Rings,
                    const std::vector<TKMapRect>& RingBounds) {
        std::vector<TMapPolyline> pieces;
        for (size_t i = 0; i < Rings.size(); ++i)
            if (MapRectsOverlap(RingBounds[i], Cell)) {
                TMapPolyline p = ClipPolygonToRect(Rings[i], Cell);
                if (!p.empty())
                    pieces.push_back(std::move(p));
            }
        return SeaInRect(Cell, pieces);
    };
    const MapUnit cs = SampleCellSize;
    for (MapUnit n = FloorTo(Bounds.Bottom, cs); n < Bounds.Top; n += cs)
        for (MapUnit e = FloorTo(Bounds.Left, cs); e < Bounds.Right; e += cs) {
            const TKMapRect cell{e, n + cs, e + cs, n};
            TGeoPoint centre;
            if (!MapGridToGeo(e + cs / 2.0, n + cs / 2.0, centre))
                continue;
            TIslandData& d = Islands[IsNorthIsland(centre) ? 0 : 1];
            TMapPolyline sea = Water(cell, full, fullBounds);
            if (!sea.empty())
                d.Sea.push_back({skPolygon, std::move(sea), {}, 0});
            TMapPolyline top = Water(cell, thin, thinBounds);
            if (!top.empty())
                d.TopSea.push_back({skPolygon, std::move(top), {}, 0});
        }
}

// A program that measures text needs Qt's GUI: the build runs this without a display.
void EnsureFontMetrics()
{
    if (QGuiApplication::instance())
        return;
    static char arg0[] = "sampledata";
    static char* argv[] = {arg0, nullptr};
    static int argc = 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

// Chooses the label band of every name of both islands, measured in its layer's font.
void PlaceNames(TIslandData (&Islands)[2])
{
    EnsureFontMetrics();
    QImage image(4, 4, QImage::Format_RGB32);
    TCanvas canvas(&image);
    std::vector<TSampleLabel> labels;
    std::vector<TFeature*> features;
    for (TIslandData& d : Islands)
        for (int k = 0; k < NameLayerCount; ++k) {
            const TStyle s = NameStyle(k);
            canvas.Font.Name = "Arial";
            canvas.Font.SetSize(s.TextSize);
            canvas.Font.Style = TFontStyles((s.Bold ? fsBold : 0) | (s.Italic ? fsItalic : 0));
            for (TFeature& f : *NameFeatures(d, k)) {
                const TSize ext = canvas.TextExtent(f.Text);
                labels.push_back({f.Points[0], ext.cx, ext.cy, f.MarkerSize,
                                  int64_t(NamePriority[k]) << 40 | f.Rank, NameFirstBands[k]});
                features.push_back(&f);
            }
        }
    std::vector<double> scales;
    for (MapUnit w : LabelBandWidths)
        scales.push_back(LabelReferencePixels / double(w));
    const std::vector<int32_t> band = PlaceSampleLabels(labels, scales);
    for (size_t i = 0; i < features.size(); ++i)
        features[i]->Band = band[i];
}

// The place layer a population falls into: cities, towns, villages, localities.
int PlaceClass(int64_t Population)
{
    if (Population >= 40000)
        return 0;
    if (Population >= 5000)
        return 1;
    if (Population >= 1000)
        return 2;
    return 3;
}

std::string HeightText(int32_t Height)
{
    return std::to_string(Height) + " m";
}

} // namespace

bool IsNorthIsland(TGeoPoint P)
{
    // West of Taranaki, past Stephens Island and Kapiti, through the strait to the east of
    // Cape Palliser, then out to the south-east.
    static constexpr TGeoPoint line[] = {{166.0, -35.9},  {171.5, -39.0}, {174.5, -40.55},
                                         {174.6, -41.35}, {175.5, -42.0}, {179.5, -44.3}};
    if (P.Lon <= line[0].Lon)
        return false;
    for (size_t i = 0; i + 1 < std::size(line); ++i) {
        const TGeoPoint a = line[i], b = line[i + 1];
        if (P.Lon <= b.Lon || i + 2 == std::size(line)) {
            const double t = (P.Lon - a.Lon) / (b.Lon - a.Lon);
            return P.Lat > a.Lat + t * (b.Lat - a.Lat);
        }
    }
    return false;
}

std::string ReadSampleMapSources(const std::string& Dir, TSampleMapSources& S)
{
    std::string err;
    if (err.empty())
        err = ReadSampleRings(Dir + "/coast.txt", S.Coast);
    if (err.empty())
        err = ReadSampleLines(Dir + "/rivers.txt", S.Rivers);
    if (err.empty())
        err = ReadSampleContours(Dir + "/contours.txt", S.Contours);
    if (err.empty())
        err = ReadSampleContours(Dir + "/volcano.txt", S.Volcano);
    if (err.empty())
        err = ReadSamplePlaces(Dir + "/places.txt", S.Places);
    if (err.empty()) {
        // Named islands, as places of unknown size: names on the map and in the name files,
        // never towns of the roads.
        // The outlines they come from are coarse: a name whose point is not on the coast's land
        // would mark the sea, and is left out.
        std::vector<TSamplePlace> islands;
        err = ReadSamplePlaces(Dir + "/islands.txt", islands);
        const TSampleLand land(S.Coast);
        for (const TSamplePlace& island : islands)
            if (land.Contains(island.Pos))
                S.Places.push_back(island);
    }
    if (err.empty())
        err = ReadSamplePeaks(Dir + "/peaks.txt", S.Peaks);
    if (err.empty())
        err = ReadSampleRelief(Dir + "/relief.pgm", S.Relief);
    return err;
}

namespace {

// A shipped file's image: the header's creation date (word 5) is the fixed one, not today's,
// so that two compiles write the same bytes and a file the program saved is told apart.
std::vector<uint8_t> PackShipped(TKCItem* Root)
{
    std::vector<uint8_t> bytes = PackItem(Root, true, PDAppFileCode, 0, 0, true);
    for (int i = 0; i < 4; ++i)
        bytes[20 + i] = uint8_t(uint32_t(SampleTreeDate) >> (8 * i));
    return bytes;
}

// The colours a first start shows: the categories the legend makes of the tree, the contours'
// gradient, and the program's own "Sea" category as the program makes it, with the sheets' sea
// for the background beyond the map's cells. Loaded at the start and kept as a named scheme, so
// that the user can always go back to them.
std::unique_ptr<TKDMOLegendCategories> ShippedScheme(TKC* Tree)
{
    auto scheme = NewItem<TKDMOLegendCategories>(nullptr, -1, "Categories");
    AddLayerCategories(Tree, *scheme);
    for (TKDMOLegendCategory* c : scheme->AllCategories())
        if (c->LayerID == SampleNorthContoursID || c->LayerID == SampleSouthContoursID)
            c->GradientColors = SampleContourGradient;
    auto* sea = static_cast<TKDMOLegendCategory*>(FindOrAddLegendGroup(*scheme, "Water")->AddChild(
        TKDMOLegendCategory::ClassInfo.ClassCode()));
    sea->SetName("Sea");
    sea->LayerID = SampleSeaCategoryID;
    sea->Visible = false;
    sea->LineColor = int32_t(clBtnFace);
    sea->FillColor = int32_t(SeaColour);
    sea->FontColor = int32_t(clBtnText);
    // In the legend's order: groups and their categories by name.
    scheme->SortByName(false);
    for (int32_t i = 0; i < scheme->GetCount(); ++i)
        scheme->GetGroup(i)->SortByName(false);
    return scheme;
}

} // namespace

std::string CompileSampleMap(const TSampleMapSources& S, TSampleMap& M)
{
    try {
        M = {};
        TIslandData islands[2]; // north, south
        auto Island = [&](TGeoPoint P) -> TIslandData& {
            return islands[IsNorthIsland(P) ? 0 : 1];
        };
        TMapPolyline pts;
        // Shapes that leave the map grid's region (the Chatham Islands) are left out.
        for (const TSampleRing& r : S.Coast) {
            if (!ProjectToMapGrid(r.Points, pts))
                continue;
            TIslandData& d = Island(GeoCentre(r.Points));
            // Levels 2 and 4 are water; islands in lakes (3) are drawn over the lakes.
            (r.Level == 1   ? d.Land
             : r.Level == 3 ? d.LakeIslands
                            : d.Lakes)
                .push_back({skPolygon, pts, {}, 0});
            if (r.Level == 1)
                d.LandBounds = UnionMapRects(d.LandBounds, BoundsOfPoints(pts));
        }
        for (const TSampleLine& l : S.Rivers)
            if (ProjectToMapGrid(l.Points, pts))
                Island(GeoCentre(l.Points)).Rivers.push_back({skPolyline, pts, {}, 0});
        for (const auto* list : {&S.Contours, &S.Volcano})
            for (const TSampleContour& c : *list)
                if (ProjectToMapGrid(c.Points, pts))
                    Island(GeoCentre(c.Points))
                        .Contours[c.Height]
                        .push_back({skPolyline, pts, {}, 0});
        for (const TSamplePlace& p : S.Places) {
            TKMapPoint at;
            if (!GeoToMapGrid(p.Pos, at))
                continue;
            const int k = PlaceClass(p.Population);
            // Largest first in the list, so the list's order ranks them.
            Island(p.Pos).Places[k].push_back(
                {skTextPoint, {at}, p.Name, uint8_t(k == 0 ? 3 : 2), int64_t(&p - S.Places.data())});
        }
        for (const TSamplePeak& p : S.Peaks) {
            TKMapPoint at;
            if (!GeoToMapGrid(p.Pos, at))
                continue;
            TIslandData& d = Island(p.Pos);
            const int64_t rank = 100000 - p.Height; // the highest first
            if (p.Name.empty())
                d.HeightPoints.push_back({skTextPoint, {at}, HeightText(p.Height), 1, rank});
            else
                d.Peaks.push_back(
                    {skTextPoint, {at}, p.Name + " " + HeightText(p.Height), 2, rank});
        }
        const TSampleLand land(S.Coast);
        for (const TSampleRoad& r : MakeSyntheticRoads(S.Places, land)) {
            const TGeoPoint a = S.Places[r.From].Pos, b = S.Places[r.To].Pos;
            TMapPolyline points;
            if (!ProjectToMapGrid(RoadPoints(r, S.Places), points))
                continue;
            Island({(a.Lon + b.Lon) / 2, (a.Lat + b.Lat) / 2})
                .Roads[r.Class]
                .push_back({skPolyline, std::move(points), {}, 0});
        }

        PlaceNames(islands);
        // The sea over every cell the sheets can reach: the picture spans both islands' land
        // and 10 km more.
        const TKMapRect all =
            InflateMapRect(UnionMapRects(islands[0].LandBounds, islands[1].LandBounds), 100000);
        AddSea(islands, all);

        TTreeBuilder T;
        BuildIsland(T, "North Island", "NI_", SampleNorthContoursID, islands[0]);
        BuildIsland(T, "South Island", "SI_", SampleSouthContoursID, islands[1]);
        M.MapData = WriteDMDFixture(T.Entries(), nullptr);
        M.LayerTree = PackShipped(T.Root());

        M.Scheme = PackShipped(ShippedScheme(T.Root()).get());

        // Each island's sheets share out its land, sampled every 5 km.
        const TSampleRelief& R = S.Relief;
        const TSampleLandMask mask(S.Coast, LandMaskStep, R.West, R.East, R.South, R.North);
        const TSampleReliefPicture picture(R, mask, all);
        const TSampleGridToGeo toGeo(all, 50000);
        std::vector<TKMapPoint> samples[2];
        for (MapUnit n = all.Bottom; n <= all.Top; n += 50000)
            for (MapUnit e = all.Left; e <= all.Right; e += 50000) {
                TGeoPoint g;
                if (toGeo.Convert(e, n, g) && mask.IsLand(g))
                    samples[IsNorthIsland(g) ? 0 : 1].push_back({e, n});
            }
        for (int k = 0; k < 2; ++k)
            for (const TSampleSheet& s : PlanSheets(k == 0 ? "NI" : "SI", samples[k], 100000))
                M.Sheets.push_back({std::string(SampleGeoImagesFolder) + "/" + s.FileName,
                                    MakeSheetFile(s, picture, SheetPixelSize)});
        if (M.Sheets.size() != 12)
            throw std::runtime_error("the relief covers too little land for the sheets");
    } catch (const std::exception& E) {
        M = {};
        return std::string("cannot compile the sample map: ") + E.what();
    }
    return "";
}

bool IsShippedFile(const std::string& FileName, int16_t ClassCode)
{
    std::optional<std::vector<uint8_t>> bytes;
    uint64_t size = 0;
    if (!LoadFileToBuffer(FileName, MaxDocumentFileSize, bytes, size).empty() || !bytes)
        return false;
    std::string err;
    double date = 0;
    int16_t classCode = 0;
    int32_t version = 0;
    return ReadObjectFileHeader(bytes->data(), uint32_t(bytes->size()), PDAppFileCode, false, err,
                                date, classCode, version) &&
           date == SampleTreeDate && classCode == ClassCode;
}

bool IsShippedLayerTree(const std::string& FileName)
{
    return IsShippedFile(FileName, TKDMORoot::ClassInfo.ClassCode());
}

bool IsShippedScheme(const std::string& FileName)
{
    return IsShippedFile(FileName, TKDMOLegendCategories::ClassInfo.ClassCode());
}

std::string WriteSampleMap(const TSampleMap& M, const std::string& ProgramDir, bool& TreeWritten)
{
    namespace fs = std::filesystem;
    TreeWritten = false;
    std::error_code ec;
    fs::create_directories(fs::path(ProgramDir) / SampleGeoImagesFolder, ec);
    if (ec)
        return "cannot create " + (fs::path(ProgramDir) / SampleGeoImagesFolder).string() + ": " +
               ec.message();
    const fs::path dir(ProgramDir);
    std::string err =
        SaveBufferToFile((dir / SampleMapDataName).string(), M.MapData.data(), M.MapData.size());
    for (const TSampleMapFile& f : M.Sheets)
        if (err.empty())
            err = SaveBufferToFile((dir / f.Name).string(), f.Bytes.data(), f.Bytes.size());
    if (!err.empty())
        return err;
    // A scheme the program has saved is the user's; one as a build wrote it gives way.
    for (const fs::path& scheme :
         {dir / SampleSchemeName, dir / SampleSchemesFolder / SampleNamedSchemeFile}) {
        const bool there = fs::exists(scheme, ec);
        if (ec)
            return "cannot look for " + scheme.string() + ": " + ec.message();
        if (there && !IsShippedScheme(scheme.string()))
            continue;
        fs::create_directories(scheme.parent_path(), ec);
        if (ec)
            return "cannot create " + scheme.parent_path().string() + ": " + ec.message();
        if (err = SaveBufferToFile(scheme.string(), M.Scheme.data(), M.Scheme.size()); !err.empty())
            return err;
    }
    const fs::path tree = dir / SampleLayerTreeName;
    const bool there = fs::exists(tree, ec);
    if (ec)
        return "cannot look for " + tree.string() + ": " + ec.message();
    // A tree already there is the user's and stays, unless it is a default tree as an earlier
    // build wrote it: the program saves the tree with the day of saving, so a tree that still
    // carries the shipped date was never saved by anyone.
    if (there && !IsShippedLayerTree(tree.string()))
        return "";
    err = SaveBufferToFile(tree.string(), M.LayerTree.data(), M.LayerTree.size());
    TreeWritten = err.empty();
    return err;
}
