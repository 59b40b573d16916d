// bench-links: mapengine padrel_writers
// The map view at 1920 x 1080 over a real ".cme" written into a temporary folder: one layer
// whose top object opens into 10 x 10 cells of 600 points each (60000 round symbols).
//   BM_FullRedraw: a paint with a stale buffer (display list, background, every symbol, the
//     frame stored in the buffer); its floor draws the same background and the same ellipses
//     with a bare QPainter straight into a 1920 x 1080 QImage, with the pen and the boxes that
//     give the very pixels the view draws (checked before the timing). Qt's integer-box
//     ellipses take a faster path but put other pixels.
//   BM_CleanRepaint: a paint with a clean buffer (the buffer copied, overlays, border); its
//     floor is one plain copy of a 1920 x 1080 QImage into another.
// The figures are the ratios printed after the table (our time over the floor's, same run).
#include "bench/BenchApp.h"
#include "appframework/paint/PaintPanelHost.h"
#include "itemframework/items/KObserverManager.h"
#include "mapengine/mapdata/DMDCompiledFile.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/writers/DMDWriter.h"

#include "RatioReporter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Width = 1920, Height = 1080;
constexpr int Columns = 10, Rows = 10, PointsPerCell = 600;
constexpr int SymbolSize = 5; // map units = pixels at scale 1: ellipses of 4 x 4

class THost : public IKPaintPanelHost {
public:
    TKHiddenCanvas* GetHiddenCanvas() override { return nullptr; }
    void GetPointBuffer(TPoint*& Buffer, int16_t& Capacity) override
    {
        Buffer = Points.data();
        Capacity = int16_t(Points.size());
    }
    std::vector<TPoint> Points = std::vector<TPoint>(32767);
};

std::vector<uint8_t> PointsRecord(const std::vector<TKMapPoint>& P)
{
    std::vector<uint8_t> rec(size_t(ShapeRecordSize(1, int64_t(P.size()) * 8)));
    InitShapeRecord(rec.data(), uint32_t(rec.size()), EmptyMapRect, 1);
    InitShapePart(ShapePartHeader(rec.data(), 1), skPoints, EmptyMapRect, uint32_t(P.size() * 8),
                  0, 0);
    uint8_t* d = GetShapePartData(rec.data(), 1);
    for (size_t i = 0; i < P.size(); ++i)
        StorePackedPoint(d + 8 * i, P[i]);
    UpdateShapeBounds(rec.data());
    return rec;
}

// The map: map units are pixels at scale 1 over (0, 1080)-(1920, 0).
struct TMap {
    std::filesystem::path Folder;
    std::vector<std::vector<TKMapPoint>> Cells;
    std::unique_ptr<TKDMORoot> Root;
    TDMDCompiledFileManager* Manager = nullptr;
    THost Host;
    std::unique_ptr<TKMOMapper> View;
    TBitmap Target{Width, Height};

    TMap()
    {
        EnsureBenchApplication();
        Folder = std::filesystem::temp_directory_path() /
                 ("padrel-bench-mapview-" + std::to_string(getpid()));
        std::filesystem::create_directories(Folder);
        std::mt19937 rng(11);
        TDMDObject top;
        top.DrawBounds = {0, Height, Width, 0};
        top.Columns = Columns;
        top.Rows = Rows;
        top.NLAW = top.NLAH = 100000; // the cells open at this view
        const int cw = Width / Columns, ch = Height / Rows;
        for (int r = 1; r <= Rows; ++r)
            for (int c = 1; c <= Columns; ++c) {
                TDMDObject cell;
                cell.DrawBounds = {(c - 1) * cw, r * ch, c * cw, (r - 1) * ch};
                std::vector<TKMapPoint> pts;
                for (int i = 0; i < PointsPerCell; ++i)
                    pts.push_back({cell.DrawBounds.Left + 2 + int(rng() % (cw - 4)),
                                   cell.DrawBounds.Bottom + 2 + int(rng() % (ch - 4))});
                cell.MapData = PointsRecord(pts);
                Cells.push_back(pts);
                top.Cells.push_back({c + (r - 1) * Columns, {cell}});
            }
        TDMDFixture f;
        f.Entries.push_back({"points", top});
        SaveDMDFile((Folder / "Map.cme").string(), WriteDMDFixture(f, nullptr));

        Manager = static_cast<TDMDCompiledFileManager*>(
            KAccessInstance<TKCCompiledFileManager, TDMDCompiledFileManager>(1));
        Root = NewItem<TKDMORoot>(nullptr, -1, "Map");
        auto* layer =
            static_cast<TKDMOLayer*>(Root->AddChild(TKDMOLayer::ClassInfo.ClassCode()));
        layer->SetFileName("points");
        layer->SetFill(true);
        layer->SetFillColor(0x0000C0);
        layer->SetLineColor(0x000000);
        layer->SetPointsSize(SymbolSize);
        layer->SetPointsType(1);
        Manager->AddSearchDir(Folder.string());
        Manager->AddRef("Map.cme", false);
        Manager->AddClient(Root.get());
        Manager->Refresh(false);

        View = std::make_unique<TKMOMapper>();
        View->SetBounds(0, 0, Width, Height);
        View->ConnectAppControl(Host);
        View->SetColorMapBckGnd(0xFFFFFF);
        View->SetBuffered(true);
        View->RegisterLayer(Root.get(), "Map", 0, false, false, nullptr, true, 1);
        View->SetViewRect({0, Height, Width, 0}, false, true);
        Paint();
    }
    ~TMap()
    {
        View.reset();
        Root.reset();
        delete TKCCompiledFileManager::AccessInstance(0);
        TKObserverManager::ReleaseInstance();
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }
    void Paint()
    {
        View->DrawContent(&Target.Canvas(), TRect(0, 0, Width, Height));
        Target.Image(); // finish the painting
    }
};

TMap& Map()
{
    static TMap map;
    return map;
}

void BM_FullRedraw(benchmark::State& State)
{
    TMap& m = Map();
    for (auto _ : State) {
        m.View->MarkBufferDirty();
        m.Paint();
    }
    const int drawn = m.View->GetDrawContext().DrawnCount;
    State.counters["objects"] = drawn;
    if (drawn != Columns * Rows)
        State.SkipWithError("not every cell was drawn");
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

void BM_FullRedraw_floor(benchmark::State& State)
{
    TMap& m = Map();
    QImage image(Width, Height, QImage::Format_RGB32);
    // A symbol of size 5 at (x, y) fills the box (x - 2, y - 2)-(x + 2, y + 2), right and
    // bottom exclusive: its outline runs through the centres of the box's outer pixels.
    std::vector<QRectF> ellipses;
    for (const auto& cell : m.Cells)
        for (const TKMapPoint& p : cell)
            ellipses.emplace_back(p.x - 2 + 0.5, Height - p.y - 2 + 0.5, 3, 3);
    QPen pen(Qt::black, 1);
    pen.setCapStyle(Qt::SquareCap);
    auto draw = [&] {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setPen(pen);
        painter.setBrush(QColor(0xC0, 0, 0));
        for (const QRectF& e : ellipses)
            painter.drawEllipse(e);
    };
    draw();
    m.View->MarkBufferDirty();
    m.Paint();
    const QImage ours = m.Target.Image().copy(1, 1, Width - 2, Height - 2); // inside the border
    if (ours != image.copy(1, 1, Width - 2, Height - 2).convertToFormat(ours.format()))
        State.SkipWithError("the floor draws other pixels than the view");
    for (auto _ : State)
        draw();
}
BENCHMARK(BM_FullRedraw_floor)->Unit(benchmark::kMillisecond);

void BM_CleanRepaint(benchmark::State& State)
{
    TMap& m = Map();
    m.View->MarkBufferDirty();
    m.Paint();
    for (auto _ : State)
        m.Paint();
    if (m.View->GetBufferDirty())
        State.SkipWithError("the buffer was not kept");
}
BENCHMARK(BM_CleanRepaint)->Unit(benchmark::kMicrosecond);

void BM_CleanRepaint_floor(benchmark::State& State)
{
    QImage source(Width, Height, QImage::Format_RGB32);
    source.fill(Qt::white);
    QImage target(Width, Height, QImage::Format_RGB32);
    for (auto _ : State) {
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, source);
    }
}
BENCHMARK(BM_CleanRepaint_floor)->Unit(benchmark::kMicrosecond);

} // namespace

RATIO_BENCHMARK_MAIN("floor")
