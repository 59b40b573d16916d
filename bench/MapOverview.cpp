// bench-links: product tools
// The Map Tools window's country overview at 400 x 300 over the bundled sample map (built into
// the program folder by the build).
//   BM_PanelResize: fitting the country and drawing the coarse level of every layer into the
//     overview's bitmap; its floor draws the same polygons and polylines (decoded and projected
//     to pixels before the timing), with the same colours, with a bare QPainter straight into
//     a 400 x 300 QImage over the same background.
//   BM_PanelHiddenPaint: the paint (the bitmap copied, the main view's frame drawn); its floor
//     is one plain copy of a 400 x 300 QImage into another.
// The figures are the ratios printed after the table (our time over the floor's, same run).
#include "bench/BenchApp.h"
#include "appframework/paint/PaintPanel.h"
#include "itemframework/items/KCTraveler.h"
#include "itemframework/items/KObserverManager.h"
#include "mapengine/geometry/KShapeRecord.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/objects/KDrawContext.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/graphics/Bitmap.h"
#include "tools/SampleMapView.h"
#include "product/maps/PDMapOverviewControler.h"

#include "RatioReporter.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPolygon>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Times the country overview's resize and paint, each against plain Qt drawing. A single
// TOverview, built on first use and shared by the benchmarks, opens the sample map, makes the main
// view and the overview controller, and collects the outlines for the resize floor to draw. If the
// map doesn't open, the controller stays null and each benchmark skips itself with the error text.
constexpr int Width = 400, Height = 300;

// TColor keeps red in its low byte, so 0x0000C0 becomes QColor(192, 0, 0).
QColor ToQColor(TColor C)
{
    return QColor(GetRValue(C), GetGValue(C), GetBValue(C));
}

// One object's outlines in overview pixels.
struct TShape {
    QColor Line;
    int PenWidth;
    bool Filled;
    QColor Fill;
    std::vector<QPolygon> Polygons;
    std::vector<QPolygon> Lines;
};

// Made before any widget of the run.
struct TApplicationFirst {
    TApplicationFirst() { EnsureBenchApplication(); }
};

struct TOverview {
    // Must stay the first member: members are constructed in order of declaration, and a QWidget
    // can't be constructed before the QApplication.
    TApplicationFirst App;
    std::unique_ptr<TSampleMapView> Map;
    QWidget MainWindow;
    TKMOIconMapper* View = nullptr;
    QWidget Window;
    TPaintPanel* Panel = nullptr;
    QLabel Position;
    std::unique_ptr<TPDMapOverviewControler> Overview;
    std::vector<TShape> Shapes;
    std::string Error;

    TOverview()
    {
        // On failure the constructor ends early with View, Panel and Overview still null; Error is
        // what the benchmarks then report.
        Map = TSampleMapView::Open(PADREL_PROGRAM_DIR, Error);
        if (!Map)
            return;
        MainWindow.resize(800, 600);
        View = Map->CreateView(&MainWindow);
        View->SetBounds(0, 0, 800, 600);
        View->SetViewRect(TSampleMapView::HomeRect(), false, true);
        Window.resize(Width, Height);
        Panel = new TPaintPanel(&Window);
        Panel->SetIndentBorderStyle(ibsNone);
        Panel->SetBounds(0, 0, Width, Height);
        Overview = std::make_unique<TPDMapOverviewControler>(Panel, &Position, Map->Root(), View,
                                                             &Map->Host());
        // Must come before CollectShapes, which uses the extent and scale fitted here. It also
        // fills the bitmap that the paint benchmarks copy.
        Overview->PanelResize(Panel);
        CollectShapes();
    }
    ~TOverview()
    {
        // The controller was given the map's root and host, so it goes before the map.
        Overview.reset();
        Map.reset();
        TKObserverManager::ReleaseInstance();
    }

    QPolygon Project(const uint8_t* Points, int32_t Count, TKPointEncoding Encoding) const
    {
        std::vector<TKMapPoint> map(size_t(std::max(Count, 0)));
        DecodePoints(Points, map.data(), Count, Encoding);
        // These are the overview's own extent and scale, so the floor draws at the same place and
        // size. The extent's bottom edge falls on pixel row Height, because map y grows upwards
        // and screen y downwards.
        const TKMapRect& e = Overview->GetExtent();
        const double s = Overview->GetScale();
        QPolygon poly;
        poly.reserve(Count);
        for (const TKMapPoint& p : map)
            poly.append(QPoint(MapToScreenX(p.x, 0, e.Left, s),
                               MapToScreenY(p.y, Height, e.Bottom, s)));
        return poly;
    }

    // The objects the overview draws: the top objects of every layer within their scales.
    void CollectShapes()
    {
        const double s = Overview->GetScale();
        TKCFastTraveler walk(nullptr);
        // The loop has no step of its own, so each path must advance the walk: Next also visits
        // what lies below an item that isn't a TKDMO, while SkipChildren passes over what lies
        // below one that is.
        for (walk.Start(Map->Root()); !walk.IsDone();) {
            auto* dmo = dynamic_cast<TKDMO*>(walk.GetCurrent());
            if (!dmo) {
                walk.Next();
                continue;
            }
            walk.SkipChildren();
            const TKShapeRecord* rec = dmo->GetMapData();
            // Both bounds are exclusive: an object shown from 0.01 to 1 is taken at scale 0.05 but
            // not at 0.01.
            if (!rec || !(dmo->GetStartShowScale() < s && dmo->GetEndShowScale() > s))
                continue;
            TShape shape{ToQColor(dmo->GetLineColor()), dmo->GetLineWidth(), dmo->GetFill(),
                         ToQColor(dmo->GetFillColor()), {}, {}};
            for (int32_t part = 1; part <= ShapePartCount(rec); ++part) {
                const uint8_t kind = GetShapePartKind(rec, part);
                if (kind == skMultipartPolygon) {
                    const uint8_t* points = nullptr;
                    int32_t bytes = 0;
                    // Sub-polygons are numbered from 1 and their number isn't asked for; the loop
                    // ends when GetSubPolygon gives a null pointer.
                    for (int32_t n = 1;; ++n) {
                        GetSubPolygon(rec, part, n, bytes, points);
                        if (!points)
                            break;
                        // The length comes in bytes, eight to an absolute point, so 80 bytes are
                        // 10 points.
                        shape.Polygons.push_back(Project(points, bytes / 8, peAbsolute));
                    }
                    continue;
                }
                const uint8_t* points = nullptr;
                int32_t count = 0;
                TKPointEncoding encoding = peAbsolute;
                if (!GetPartPointList(rec, part, dmo->GetPointEncoding(), points, count,
                                      encoding))
                    continue;
                // A part of any other kind, such as skPoints, adds no outline.
                if (kind == skPolygon)
                    shape.Polygons.push_back(Project(points, count, encoding));
                else if (kind == skPolyline || kind == skNamedThickLine)
                    shape.Lines.push_back(Project(points, count, encoding));
            }
            // Kept even without outlines, so the floor's object count is the number of objects
            // that passed the scale test.
            Shapes.push_back(std::move(shape));
        }
    }
};

TOverview& Overview()
{
    static TOverview o;
    return o;
}

void BM_PanelResize(benchmark::State& State)
{
    TOverview& o = Overview();
    if (!o.Overview) {
        State.SkipWithError(o.Error.c_str());
        return;
    }
    for (auto _ : State) {
        o.Overview->PanelResize(o.Panel);
        // Asking for the image finishes the painting, which therefore falls inside the timed
        // round.
        benchmark::DoNotOptimize(o.Overview->GetBitmap().Image().constBits());
    }
    // To be compared with the floor's counter of the same name: a gap means the two count
    // different sets of objects.
    State.counters["objects"] = o.Overview->GetDrawnCount();
}
BENCHMARK(BM_PanelResize)->Unit(benchmark::kMillisecond);

void BM_PanelResize_floor(benchmark::State& State)
{
    TOverview& o = Overview();
    if (!o.Overview) {
        State.SkipWithError(o.Error.c_str());
        return;
    }
    QImage image(Width, Height, QImage::Format_RGB32);
    // View is null when the map didn't open, so this must stay below the check.
    const QColor background = ToQColor(o.View->GetColorMapBckGnd());
    for (auto _ : State) {
        QPainter p(&image);
        p.fillRect(image.rect(), background);
        for (const TShape& s : o.Shapes) {
            p.setPen(QPen(s.Line, s.PenWidth));
            p.setBrush(s.Filled ? QBrush(s.Fill) : QBrush(Qt::NoBrush));
            for (const QPolygon& poly : s.Polygons)
                p.drawPolygon(poly);
            for (const QPolygon& line : s.Lines)
                p.drawPolyline(line);
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    State.counters["objects"] = double(o.Shapes.size());
}
BENCHMARK(BM_PanelResize_floor)->Unit(benchmark::kMillisecond);

void BM_PanelHiddenPaint(benchmark::State& State)
{
    TOverview& o = Overview();
    if (!o.Overview) {
        State.SkipWithError(o.Error.c_str());
        return;
    }
    TBitmap target(Width, Height);
    for (auto _ : State) {
        // Paints from the bitmap the last PanelResize left; the call in TOverview's constructor is
        // enough when this benchmark runs alone.
        o.Overview->PanelHiddenPaint(o.Panel, target.Canvas());
        benchmark::DoNotOptimize(target.Image().constBits());
    }
}
BENCHMARK(BM_PanelHiddenPaint)->Unit(benchmark::kMicrosecond);

void BM_PanelHiddenPaint_floor(benchmark::State& State)
{
    TOverview& o = Overview();
    if (!o.Overview) {
        State.SkipWithError(o.Error.c_str());
        return;
    }
    // copy() makes a deep copy, so the source doesn't share the pixels of the overview's bitmap.
    const QImage source = o.Overview->GetBitmap().Image().copy();
    QImage target(Width, Height, QImage::Format_RGB32);
    for (auto _ : State) {
        QPainter p(&target);
        // Source mode overwrites the target's pixels instead of blending, which keeps this a plain
        // copy.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, source);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PanelHiddenPaint_floor)->Unit(benchmark::kMicrosecond);

} // namespace

// The floor benchmarks' names end in this word after an underscore, so names and argument must
// change together.
RATIO_BENCHMARK_MAIN("floor")
