// bench-links: mapengine tools padrel_writers JPEG::JPEG
// Drawing ortho-photos.
//   BM_DrawFullHDScreenOfTiles: a full-HD screen of tiles drawn by TKGeoImages::Draw from the
//     file (nothing decoded kept), beside libjpeg-turbo's own decoding of exactly the sub-tile
//     streams that draw reads, at the same scales and settings. Decoding is the work; the
//     figure is "vs_libjpeg" = our draw time / libjpeg's decode time.
//   BM_ReliefRepaintOfTheSameView: the bundled sample map at 300 km across, 1280 x 720, its
//     buffer redrawn and the relief sheets drawn into it with the layers shown over them, as
//     the program repaints a view it has drawn before; its floor is the same redraw of the
//     vector map alone. The figure is "over_vector_redraw"; "first_paint" is the same repaint
//     with nothing decoded kept, over the same floor.
// All times are CPU time of the thread.
#include "bench/BenchApp.h"
#include "bench/SecondsOf.h"
#include "itemframework/text/KCGeometry.h"
#include "mapengine/images/KGeoImage.h"
#include "mapengine/images/KGeoImageRenderer.h"
#include "mapengine/view/KMOIconMapper.h"
#include "platform/graphics/Bitmap.h"
#include "tests/support/writers/CMIWriter.h"
#include "tools/SampleMapView.h"

#include <QWidget>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr double Scale = 0.1; // one pixel for a metre
constexpr int ScreenW = 1920, ScreenH = 1080;
constexpr MapUnit TileSide = 10240;

// A photo-like picture: smooth fields with fine texture, so JPEG streams are of real size.
uint32_t Photo(double E, double N)
{
    const double A = std::sin(E * 0.0031) * std::cos(N * 0.0023);
    const double B = std::sin((E + N) * 0.021) * 0.3 + std::sin(E * 0.37 + N * 0.29) * 0.15;
    const auto Channel = [](double V) { return uint32_t(std::clamp(V, 0.0, 1.0) * 255); };
    return Channel(0.45 + 0.3 * A + B) << 16 | Channel(0.5 + 0.25 * A - B * 0.5) << 8 |
           Channel(0.35 - 0.2 * A + B * 0.7);
}

// The file is written once per run and removed at exit.
std::filesystem::path Written;
struct TCleanup {
    ~TCleanup()
    {
        std::error_code E;
        if (!Written.empty())
            std::filesystem::remove(Written, E);
    }
} Cleanup;

struct TScene {
    std::filesystem::path File;
    std::unique_ptr<TKGeoImages> Root;
    TKMapRect View;
    // The streams the draw decodes and their scales.
    std::vector<std::vector<uint8_t>> Streams;
    std::vector<int> Denominators;
};

TScene& Scene()
{
    static TScene S = [] {
        TScene S;
        S.File = std::filesystem::temp_directory_path() /
                 ("padrel_bench_geoimages_" + std::to_string(::getpid()) + ".cmi");
        TCMIFixture F;
        F.Bounds = {0, 2 * TileSide, 3 * TileSide, 0};
        F.Colour = Photo;
        F.Quality = 85;
        const std::vector<TCMILevelSpec> Levels{{1024, 4, 4}, {512, 2, 2}, {128, 1, 1}};
        for (int Row = 0; Row < 2; ++Row)
            for (int Col = 0; Col < 3; ++Col)
                F.Tiles.push_back({{Col * TileSide, (2 - Row) * TileSide, (Col + 1) * TileSide,
                                    (1 - Row) * TileSide},
                                   Levels});
        F.OverviewWidths = {300, 100};
        Written = S.File;
        if (const std::string E = WriteCMIFile(S.File.string(), F); !E.empty())
            std::fprintf(stderr, "%s\n", E.c_str());
        // 100 pixels in from the image's top-left corner: edge sub-tiles are cut.
        S.View = {1000, 2 * TileSide - 1000, 1000 + MapUnit(ScreenW / Scale),
                  2 * TileSide - 1000 - MapUnit(ScreenH / Scale)};
        S.Root = NewItem<TKGeoImages>(nullptr, -1, "Images");
        auto* I = static_cast<TKGeoImage*>(
            TKGeoImage::ClassInfo.Create(S.Root.get(), -1, "photo").release());
        S.Root->InsertChild(I, -1, true);
        I->SetSourceFile(S.File.string());
        I->SetShow(true);
        I->SetEndShowScale(10);
        I->EnsureLoaded(true, nullptr);

        // The same choices as the renderer makes, to collect the streams it reads.
        const TRect SR(0, 0, ScreenW, ScreenH);
        TKGeoImageFile File;
        File.Open(S.File.string(), I->GetHeader().DirectorySize);
        TKGeoTile Tile;
        for (int32_t T = 0; T < I->GetHeader().TileCount; ++T) {
            ReadGeoTile(I->GetDirectory(), I->GetHeader().TileCount, T, Tile);
            if (!MapRectsOverlap(Tile.Bounds, S.View))
                continue;
            const TRect R = GeoScreenRect(Tile.Bounds, SR, S.View, Scale);
            const TKGeoLevel& L = Tile.Levels[size_t(ChooseGeoLevel(Tile, R.Width()))];
            int32_t C0, C1, R0, R1;
            GeoVisibleRange(R.Left, R.Width(), L.Columns, SR.Left, SR.Right, C0, C1);
            GeoVisibleRange(R.Top, R.Height(), L.Rows, SR.Top, SR.Bottom, R0, R1);
            for (int32_t C = C0; C <= C1; ++C)
                for (int32_t J = R0; J <= R1; ++J) {
                    int32_t Off, Size;
                    GeoSubTileStream(I->GetDirectory(), L, C, J, File.DataSize(), Off, Size);
                    std::vector<uint8_t> Bytes;
                    File.ReadData(Off, Size, Bytes);
                    const TRect Sub = GeoScreenRect(
                        GeoSubTileRect(Tile.Bounds, L.Columns, L.Rows, C, J), SR, S.View, Scale);
                    const int32_t M = RoundHalfEven(
                        double(Sub.Width()) / GeoColumnPixelWidth(L.Width, L.Columns, C) * 100);
                    S.Streams.push_back(std::move(Bytes));
                    S.Denominators.push_back(JPEGScaleDenominator(ChooseGeoDecodingScale(M)));
                }
        }
        return S;
    }();
    return S;
}

double LibjpegSeconds = 0;

void DecodeWithLibjpeg(const std::vector<uint8_t>& Bytes, int Denominator,
                       std::vector<uint8_t>& Pixels)
{
    jpeg_decompress_struct Info;
    jpeg_error_mgr Err;
    Info.err = jpeg_std_error(&Err);
    jpeg_create_decompress(&Info);
    jpeg_mem_src(&Info, Bytes.data(), static_cast<unsigned long>(Bytes.size()));
    jpeg_read_header(&Info, TRUE);
    Info.out_color_space = JCS_EXT_BGRA;
    Info.dct_method = JDCT_IFAST;
    Info.do_fancy_upsampling = FALSE;
    Info.scale_num = 1;
    Info.scale_denom = unsigned(Denominator);
    jpeg_start_decompress(&Info);
    const size_t Stride = size_t(Info.output_width) * 4;
    Pixels.resize(Stride * Info.output_height);
    while (Info.output_scanline < Info.output_height) {
        JSAMPROW Row = Pixels.data() + Stride * Info.output_scanline;
        jpeg_read_scanlines(&Info, &Row, 1);
    }
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
}

void BM_LibjpegDecodeOfTheScreensStreams(benchmark::State& State)
{
    TScene& S = Scene();
    std::vector<uint8_t> Pixels;
    double Total = 0;
    int64_t N = 0;
    for (auto _ : State) {
        const double T0 = ThreadSeconds();
        for (size_t K = 0; K < S.Streams.size(); ++K)
            DecodeWithLibjpeg(S.Streams[K], S.Denominators[K], Pixels);
        benchmark::DoNotOptimize(Pixels.data());
        Total += ThreadSeconds() - T0;
        ++N;
    }
    LibjpegSeconds = Total / double(N);
    State.counters["streams"] = double(S.Streams.size());
}
BENCHMARK(BM_LibjpegDecodeOfTheScreensStreams)->Unit(benchmark::kMillisecond);

void BM_DrawFullHDScreenOfTiles(benchmark::State& State)
{
    TScene& S = Scene();
    TBitmap Screen(ScreenW, ScreenH);
    double Total = 0;
    int64_t N = 0;
    double Covered = 0;
    for (auto _ : State) {
        if (TKGeoImageRenderer* R = S.Root->GetRenderer())
            R->ForgetDecoded(); // each draw is a first one
        const double T0 = ThreadSeconds();
        S.Root->Draw(0, Screen.Canvas(), TRect(0, 0, ScreenW, ScreenH), S.View, Scale, Covered,
                     nullptr, nullptr);
        Screen.Canvas().Release(); // the painting is finished, as before showing it
        Total += ThreadSeconds() - T0;
        ++N;
    }
    State.counters["covered"] = Covered;
    if (LibjpegSeconds > 0)
        State.counters["vs_libjpeg"] = Total / double(N) / LibjpegSeconds;
}
BENCHMARK(BM_DrawFullHDScreenOfTiles)->Unit(benchmark::kMillisecond);

// The sample map's view, drawn as the program draws it.
struct TReliefView {
    static constexpr int Width = 1280, Height = 720;
    std::unique_ptr<TSampleMapView> Map;
    QWidget Parent;
    TKMOIconMapper* View = nullptr;
    TBitmap Target{Width, Height};

    TReliefView()
    {
        std::string Error;
        Map = TSampleMapView::Open(PADREL_PROGRAM_DIR, Error);
        if (!Map) {
            std::fprintf(stderr, "%s\n", Error.c_str());
            std::exit(1);
        }
        View = Map->CreateView(&Parent);
        // The benchmark draws the images itself, when it means to.
        View->OnViewDrawn = nullptr;
        View->OnBufferDrawn = nullptr;
        View->SetBounds(0, 0, Width, Height);
        // 300 km across, centred on Lake Taupo (map units of a tenth of a metre).
        const MapUnit E = 27760000, N = 62740000, HalfW = 1500000, HalfH = HalfW * Height / Width;
        View->SetViewRect({E - HalfW, N + HalfH, E + HalfW, N - HalfH}, false, true);
        Vector();
    }
    ~TReliefView()
    {
        delete View;
        Map.reset();
    }
    void Vector()
    {
        View->MarkBufferDirty();
        View->DrawContent(&Target.Canvas(), TRect(0, 0, Width, Height));
        Target.Image(); // finish the painting
    }
    double Relief()
    {
        Vector();
        double Covered = 0;
        TCanvas* Buffer = View->GetBufferCanvas();
        Map->Images()->Draw(0, *Buffer, View->GetScreenRect(), View->GetViewRect(),
                            View->GetScale(), Covered, nullptr, nullptr);
        if (Covered > 0)
            View->RedrawDrawnObjects(Buffer, true);
        View->DrawContent(&Target.Canvas(), TRect(0, 0, Width, Height));
        Target.Image();
        return Covered;
    }
};

TReliefView& ReliefView()
{
    static TReliefView V;
    return V;
}

void BM_ReliefRepaintOfTheSameView(benchmark::State& State)
{
    EnsureBenchApplication();
    TReliefView& V = ReliefView();
    double Covered = V.Relief();
    for (auto _ : State)
        Covered = V.Relief();
    State.counters["covered"] = Covered;
    const double Floor = LeastThreadSecondsOf([&] { V.Vector(); }, 10);
    const double Repaint = LeastThreadSecondsOf([&] { V.Relief(); }, 10);
    const double First = LeastThreadSecondsOf(
        [&] {
            V.Map->Images()->GetRenderer()->ForgetDecoded();
            V.Relief();
        },
        5);
    State.counters["over_vector_redraw"] = Repaint / Floor;
    State.counters["first_paint"] = First / Floor;
    State.counters["vector_ms"] = Floor * 1e3;
    // Where the repaint's time goes beyond the floor.
    TCanvas* Buffer = V.View->GetBufferCanvas();
    const auto Part = [&](auto&& Work) {
        return 1e3 * LeastThreadSecondsOf(
                         [&] {
                             Work();
                             Buffer->Release();
                         },
                         10);
    };
    State.counters["images_ms"] = Part([&] {
        double C = 0;
        V.Map->Images()->Draw(0, *Buffer, V.View->GetScreenRect(), V.View->GetViewRect(),
                              V.View->GetScale(), C, nullptr, nullptr);
    });
    State.counters["layers_over_images_ms"] =
        Part([&] { V.View->RedrawDrawnObjects(Buffer, true); });
    State.counters["copy_ms"] = Part([&] {
        V.View->DrawContent(&V.Target.Canvas(), TRect(0, 0, V.Width, V.Height));
        V.Target.Image();
    });
}
BENCHMARK(BM_ReliefRepaintOfTheSameView)->Unit(benchmark::kMillisecond);

} // namespace
