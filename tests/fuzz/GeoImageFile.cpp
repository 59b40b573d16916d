// fuzz-links: mapengine
// Compiled image files come from CDs and copies of them: any bytes either fail to load or draw,
// every tile at every level and every overview, into a small bitmap without a crash or a read
// past the file. The directory is read from a real file, as the program reads it.
#include "mapengine/images/KGeoImage.h"
#include "mapengine/images/KGeoImageRenderer.h"
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

namespace {

std::string TempName()
{
    static const std::string Name =
        "/tmp/padrel_fuzz_geoimage_" + std::to_string(::getpid()) + ".cmi";
    return Name;
}

void DrawEverything(TKGeoImage& Image, TBitmap& Screen)
{
    const TKGeoImageHeader& H = Image.GetHeader();
    const double Width = std::max<double>(1, double(H.Bounds.Right) - H.Bounds.Left);
    const TKGeoDrawTarget Target{&Screen.Canvas(), TRect(0, 0, 48, 32), H.Bounds, 40.0 / Width};
    TKGeoImageRenderer Renderer;
    TKGeoImageFile File;
    if (!File.Open(Image.GetSourceFile(), H.DirectorySize).empty())
        return;
    auto Try = [&](int32_t Offset, int32_t Size, const TKMapRect& R, int32_t PixelWidth,
                   bool Overview) {
        try {
            Renderer.DrawTile(Target, File, Offset, Size, R, PixelWidth, Overview,
                              H.TransparentColor);
        } catch (const std::exception&) {
        }
    };
    for (int32_t G = 0; G < std::min<int32_t>(H.OverviewCount, 4); ++G)
        Try(H.Overviews[size_t(G)].Offset, H.Overviews[size_t(G)].Size, H.Bounds,
            H.Overviews[size_t(G)].Width, true);
    TKGeoTile Tile;
    for (int32_t T = 0; T < std::min(H.TileCount, 64); ++T) {
        if (!ReadGeoTile(Image.GetDirectory(), H.TileCount, T, Tile))
            continue;
        for (const TKGeoLevel& L : Tile.Levels)
            for (int32_t I = 1; L.Usable && I <= std::min<int32_t>(L.Columns, 8); ++I)
                for (int32_t J = 1; J <= std::min<int32_t>(L.Rows, 8); ++J) {
                    int32_t Offset, Size;
                    if (GeoSubTileStream(Image.GetDirectory(), L, I, J, File.DataSize(), Offset,
                                         Size))
                        Try(Offset, Size, GeoSubTileRect(Tile.Bounds, L.Columns, L.Rows, I, J),
                            GeoColumnPixelWidth(L.Width, L.Columns, I), false);
                }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string Name = TempName();
    if (FILE* F = std::fopen(Name.c_str(), "wb")) {
        if (Size)
            std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    } else {
        return 0;
    }
    auto Root = NewItem<TKGeoImages>(nullptr, -1, "Images");
    auto* Image =
        static_cast<TKGeoImage*>(TKGeoImage::ClassInfo.Create(Root.get(), -1, "I").release());
    Root->InsertChild(Image, -1, true);
    Image->SetSourceFile(Name);
    Image->SetShow(true);
    TBitmap Screen(48, 32);
    if (Image->EnsureLoaded(true, nullptr)) {
        DrawEverything(*Image, Screen);
        // And the way the program draws it, at a few scales.
        const TKGeoImageHeader& H = Image->GetHeader();
        const double Width = std::max<double>(1, double(H.Bounds.Right) - H.Bounds.Left);
        for (double Pixels : {40.0, 800.0}) {
            Image->SetEndShowScale(Pixels / Width);
            double Covered = 0;
            Root->Draw(0, Screen.Canvas(), TRect(0, 0, 48, 32), H.Bounds, Pixels / Width, Covered,
                       nullptr, nullptr);
        }
    }
    std::remove(Name.c_str());
    return 0;
}
