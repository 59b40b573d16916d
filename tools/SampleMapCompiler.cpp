#include "tools/SampleMapCompiler.h"

#include "appframework/documents/KObjectFile.h"
#include "itemframework/records/SafeFile.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "product/app/PDAppFileCode.h"
#include "tests/support/writers/DMDWriter.h"
#include "tools/SampleGeometry.h"
#include "tools/SampleRelief.h"
#include "tools/SyntheticRoads.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Line thinning of the top objects: a top object is drawn only on views wider than
// SampleCellsOpenWidth, where a pixel spans some hundreds of metres.
constexpr double TopTolerance = 1500;
// The relief sheets' finest level, map units a pixel (500 m), and the land mask's cell in
// degrees (about as wide), so that the coast stays sharp on a regional view.
constexpr double SheetPixelSize = 5000;
constexpr double LandMaskStep = 0.005;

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
};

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
};

// What one island's folders hold, before it becomes layers.
struct TIslandData {
    std::vector<TFeature> Land, Lakes, LakeIslands, Rivers;
    std::map<int32_t, std::vector<TFeature>> Contours; // by height
    std::vector<TFeature> Places[4];                   // cities, towns, villages, localities
    std::vector<TFeature> Peaks, HeightPoints;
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

// The names a top object keeps: the largest first, none closer than Spacing to one kept.
std::vector<TFeature> Declutter(const std::vector<TFeature>& Names, double Spacing)
{
    std::vector<TFeature> kept;
    for (const TFeature& f : Names) {
        bool clear = true;
        for (const TFeature& k : kept)
            if (std::hypot(double(f.Points[0].x) - k.Points[0].x,
                           double(f.Points[0].y) - k.Points[0].y) < Spacing) {
                clear = false;
                break;
            }
        if (clear)
            kept.push_back(f);
    }
    return kept;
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
        FEntries.Entries.push_back({file, BuildPyramid(Plan)});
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

void BuildIsland(TTreeBuilder& T, const std::string& Name, const std::string& Prefix,
                 int32_t ContoursID, TIslandData& D)
{
    TKDMOLayerFolder* island = T.Folder(T.Root(), Name);

    TKDMOLayerFolder* land = T.Folder(island, "Land");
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
        f->SetLineColor(Rgb(184, 140, 100));
        for (auto& [height, lines] : D.Contours) {
            TStyle s;
            s.Line = height < 200 ? Rgb(200, 150, 110) : Rgb(184, 140, 100);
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
    const TColor roadColours[3] = {Rgb(200, 40, 40), Rgb(230, 130, 40), Rgb(120, 120, 120)};
    const double roadScales[3] = {0, 0, 2.5e-4};
    for (int k = 0; k < 3; ++k) {
        TStyle s;
        s.Line = roadColours[k];
        s.Width = k == 0 ? 2 : 1;
        s.StartScale = roadScales[k];
        s.OnImages = true;
        TLayerPlan l = Plan(roadNames[k], roadFiles[k], roadNames[k], "Roads, Tracks and Railways",
                            1020 + k, lfLines, s, k == 1 ? ExistBits : ChildInfo);
        l.Top = D.Roads[k];
        l.Detail = std::move(D.Roads[k]);
        T.Layer(roads, Prefix, std::move(l));
    }

    TKDMOLayerFolder* names = T.Folder(island, "Names");
    const char* placeNames[4] = {"Cities", "Towns", "Villages", "Localities"};
    const int16_t placeSizes[4] = {10, 9, 8, 7};
    const double placeScales[4] = {0, 1.2e-4, 8e-4, 2.5e-3};
    const double placeSpacing[4] = {45000 * 10.0, 20000 * 10.0, 12000 * 10.0, 8000 * 10.0};
    for (int k = 0; k < 4; ++k) {
        TStyle s;
        s.Line = s.Fill = Rgb(60, 60, 60);
        s.FillOn = true;
        s.TextSize = placeSizes[k];
        s.Bold = k == 0;
        s.Italic = k == 3;
        s.StartScale = placeScales[k];
        s.QuickDraw = k == 3;
        s.OnImages = true;
        TLayerPlan l = Plan(placeNames[k], placeNames[k], placeNames[k], "Names", 1030 + k, lfTexts,
                            s, ChildInfo);
        l.Top = Declutter(D.Places[k], placeSpacing[k]);
        l.Detail = std::move(D.Places[k]);
        T.Layer(names, Prefix, std::move(l));
    }
    for (int k = 0; k < 2; ++k) {
        TStyle s;
        s.Line = s.Fill = s.Text = Rgb(120, 70, 30);
        s.FillOn = true;
        s.TextSize = 7;
        s.Italic = true;
        s.StartScale = k == 0 ? 3e-4 : 3e-3;
        s.QuickDraw = k == 1;
        s.OnImages = true;
        std::vector<TFeature>& points = k == 0 ? D.Peaks : D.HeightPoints;
        TLayerPlan l = Plan(k == 0 ? "Peaks" : "Height points", k == 0 ? "Peaks" : "HeightPoints",
                            k == 0 ? "Peaks" : "Height points", "Names", 1034 + k, lfTexts, s,
                            k == 0 ? ChildInfo : ExistBits);
        l.Top = Declutter(points, 100000);
        l.Detail = std::move(points);
        T.Layer(names, Prefix, std::move(l));
    }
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
    if (err.empty())
        err = ReadSamplePeaks(Dir + "/peaks.txt", S.Peaks);
    if (err.empty())
        err = ReadSampleRelief(Dir + "/relief.pgm", S.Relief);
    return err;
}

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
            Island(p.Pos).Places[k].push_back({skTextPoint, {at}, p.Name, uint8_t(k == 0 ? 3 : 2)});
        }
        for (const TSamplePeak& p : S.Peaks) {
            TKMapPoint at;
            if (!GeoToMapGrid(p.Pos, at))
                continue;
            TIslandData& d = Island(p.Pos);
            if (p.Name.empty())
                d.HeightPoints.push_back({skTextPoint, {at}, HeightText(p.Height), 1});
            else
                d.Peaks.push_back({skTextPoint, {at}, p.Name + " " + HeightText(p.Height), 2});
        }
        const TSampleLand land(S.Coast);
        for (const TSampleRoad& r : MakeSyntheticRoads(S.Places, land)) {
            const TGeoPoint a = S.Places[r.From].Pos, b = S.Places[r.To].Pos;
            TKMapPoint pa, pb;
            if (!GeoToMapGrid(a, pa) || !GeoToMapGrid(b, pb))
                continue;
            Island({(a.Lon + b.Lon) / 2, (a.Lat + b.Lat) / 2})
                .Roads[r.Class]
                .push_back({skPolyline, {pa, pb}, {}, 0});
        }

        TTreeBuilder T;
        BuildIsland(T, "North Island", "NI_", SampleNorthContoursID, islands[0]);
        BuildIsland(T, "South Island", "SI_", SampleSouthContoursID, islands[1]);
        M.MapData = WriteDMDFixture(T.Entries(), nullptr);
        M.LayerTree = PackItem(T.Root(), true, PDAppFileCode, 0, 0, true);
        // The header's creation date (word 5) is the fixed one, not today's.
        for (int i = 0; i < 4; ++i)
            M.LayerTree[20 + i] = uint8_t(uint32_t(SampleTreeDate) >> (8 * i));

        // The picture spans both islands' land and 10 km more; each island's sheets share out
        // its land, sampled every 5 km.
        const TSampleRelief& R = S.Relief;
        const TSampleLandMask mask(S.Coast, LandMaskStep, R.West, R.East, R.South, R.North);
        const TKMapRect all =
            InflateMapRect(UnionMapRects(islands[0].LandBounds, islands[1].LandBounds), 100000);
        const TSampleReliefPicture picture(R, mask, all, SheetPixelSize);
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

bool IsShippedLayerTree(const std::string& FileName)
{
    std::optional<std::vector<uint8_t>> bytes;
    uint64_t size = 0;
    if (!LoadFileToBuffer(FileName, MaxObjectFileSize, bytes, size).empty() || !bytes)
        return false;
    std::string err;
    double date = 0;
    int16_t classCode = 0;
    int32_t version = 0;
    return ReadObjectFileHeader(bytes->data(), uint32_t(bytes->size()), PDAppFileCode, false, err,
                                date, classCode, version) &&
           date == SampleTreeDate && classCode == TKDMORoot::ClassInfo.ClassCode();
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
