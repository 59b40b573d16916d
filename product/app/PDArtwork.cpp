#include "product/app/PDArtwork.h"

#include "mapengine/geometry/KMapMath.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"

#include <QColor>
#include <QImage>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace {

// The transparent colour of the small pictures.
constexpr TColor Mask = clFuchsia;

// The coasts, coarse, as latitude and longitude in degrees.
struct TLatLong {
    double Lat;
    double Long;
};
constexpr TLatLong NorthIsland[] = {
    {-34.43, 172.68}, {-34.90, 173.40}, {-35.30, 174.30}, {-36.00, 174.60}, {-36.60, 174.80},
    {-36.50, 175.50}, {-37.00, 175.90}, {-37.60, 176.20}, {-37.90, 177.20}, {-37.70, 178.00},
    {-37.60, 178.50}, {-38.60, 178.30}, {-39.10, 177.90}, {-39.60, 176.90}, {-40.30, 176.60},
    {-41.00, 176.10}, {-41.60, 175.20}, {-41.30, 174.80}, {-40.90, 175.00}, {-40.10, 175.20},
    {-39.80, 174.40}, {-39.30, 173.80}, {-38.70, 174.60}, {-38.00, 174.80}, {-37.30, 174.70},
    {-36.60, 174.30}, {-36.00, 173.90}, {-35.30, 173.30}, {-34.70, 172.90}};
constexpr TLatLong SouthIsland[] = {
    {-40.50, 172.70}, {-40.80, 173.10}, {-41.10, 173.90}, {-40.90, 174.10}, {-41.60, 174.30},
    {-42.40, 173.70}, {-43.10, 172.80}, {-43.80, 173.10}, {-44.40, 171.30}, {-45.00, 171.10},
    {-45.90, 170.70}, {-46.60, 169.50}, {-46.60, 168.40}, {-46.20, 166.60}, {-45.50, 166.80},
    {-44.70, 167.50}, {-44.00, 168.30}, {-43.30, 170.00}, {-42.50, 171.20}, {-41.80, 171.50},
    {-41.10, 172.10}, {-40.60, 172.50}};
constexpr TLatLong StewartIsland[] = {
    {-46.70, 167.90}, {-46.70, 168.20}, {-47.00, 168.20}, {-47.20, 167.60}, {-46.90, 167.60}};

std::vector<TPoint> ProjectCoast(std::span<const TLatLong> Coast, const TKMapRect& Rect,
                                 int32_t Width, int32_t Height)
{
    std::vector<TPoint> Points;
    const double W = double(MapRectWidth(Rect)), H = double(MapRectHeight(Rect));
    for (const TLatLong& P : Coast) {
        double E = 0, N = 0;
        if (!LatLongToNZMG(E, N, P.Lat, P.Long))
            continue;
        // Metres to map units (decimetres), then to pixels.
        const double X = (E * 10 - Rect.Left) / W * Width;
        const double Y = (Rect.Top - N * 10) / H * Height;
        Points.push_back({int32_t(std::lround(X)), int32_t(std::lround(Y))});
    }
    return Points;
}

TColor Tint(int32_t Index)
{
    static constexpr std::array<TColor, 8> Tints = {
        RGB(0x20, 0x60, 0xC0), RGB(0x20, 0x90, 0x40), RGB(0xC0, 0x40, 0x20), RGB(0xD0, 0xA0, 0x00),
        RGB(0x80, 0x30, 0xA0), RGB(0x10, 0x90, 0x90), RGB(0x90, 0x60, 0x30), RGB(0xC0, 0x20, 0x80)};
    return Tints[size_t(Index) % Tints.size()];
}

void Fill(TCanvas& C, const TRect& R, TColor Color)
{
    C.Brush = TBrush{Color, bsSolid, nullptr};
    C.FillRect(R);
}

void DrawFolder(TCanvas& C, int32_t W, int32_t H, TColor Inset)
{
    C.Pen = TPen{RGB(0x80, 0x60, 0x00), 1, psSolid, pmCopy};
    C.Brush = TBrush{RGB(0xF0, 0xC8, 0x40), bsSolid, nullptr};
    C.Rectangle(1, H / 4, W - 1, H - 2);
    C.Rectangle(1, H / 4 - 2, W / 2, H / 4 + 1);
    if (Inset != clNone)
        Fill(C, TRect(W / 3, H / 2 - 1, W - 4, H - 5), Inset);
}

void DrawPhoto(TCanvas& C, int32_t W, int32_t H)
{
    C.Pen = TPen{clBlack, 1, psSolid, pmCopy};
    C.Brush = TBrush{RGB(0x60, 0xA0, 0xE0), bsSolid, nullptr};
    C.Rectangle(1, 2, W - 1, H - 2);
    const TPoint Hill[] = {{2, H - 3}, {W / 3, H / 2}, {W / 2, H - 5}, {2 * W / 3, H / 3},
                           {W - 2, H - 3}};
    C.Brush.Color = RGB(0x30, 0x90, 0x30);
    C.Polygon(Hill);
}

void DrawPin(TCanvas& C, int32_t W, int32_t H)
{
    C.Pen = TPen{clBlack, 1, psSolid, pmCopy};
    C.Brush = TBrush{clRed, bsSolid, nullptr};
    C.Ellipse(W / 4, 1, 3 * W / 4 + 1, H / 2 + 1);
    C.MoveTo(W / 2, H / 2);
    C.LineTo(W / 2, H - 1);
}

void DrawToken(TCanvas& C, int32_t W, int32_t H, int32_t Index)
{
    C.Pen = TPen{clBlack, 1, psSolid, pmCopy};
    C.Brush = TBrush{Tint(Index), bsSolid, nullptr};
    C.RoundRect(1, 1, W - 1, H - 1, W / 3, H / 3);
    // A bar per bit of the index below eight, so neighbours differ.
    C.Pen.Color = clWhite;
    for (int32_t Bit = 0; Bit < 3; ++Bit)
        if ((Index >> (Bit + 3)) & 1) {
            const int32_t Y = H / 4 + Bit * H / 4;
            C.MoveTo(W / 4, Y);
            C.LineTo(3 * W / 4, Y);
        }
}

// A command picture: a disc with a glyph whose kind and colour follow the index.
void DrawCommand(TCanvas& C, int32_t W, int32_t H, int32_t Index)
{
    C.Pen = TPen{clBlack, 1, psSolid, pmCopy};
    C.Brush = TBrush{Tint(Index), bsSolid, nullptr};
    C.Ellipse(1, 1, W - 1, H - 1);
    C.Pen = TPen{clWhite, std::max(1, W / 10), psSolid, pmCopy};
    const int32_t L = W / 4, T = H / 4, R = W - W / 4, B = H - H / 4;
    switch (Index % 4) {
    case 0: // plus
        C.MoveTo(W / 2, T);
        C.LineTo(W / 2, B);
        C.MoveTo(L, H / 2);
        C.LineTo(R, H / 2);
        break;
    case 1: // arrow
        C.MoveTo(L, H / 2);
        C.LineTo(R, H / 2);
        C.LineTo(W / 2, T);
        C.MoveTo(R, H / 2);
        C.LineTo(W / 2, B);
        break;
    case 2: // box
        C.Brush.Style = bsClear;
        C.Rectangle(L, T, R, B);
        break;
    default: // cross
        C.MoveTo(L, T);
        C.LineTo(R, B);
        C.MoveTo(R, T);
        C.LineTo(L, B);
        break;
    }
}

// Every pixel but the mask's in its shade of grey. The bitmap's pixels are 32-bit RGB, so the
// rows are read as such.
void ToGrey(TBitmap& B)
{
    QImage Image = B.Image();
    for (int32_t Y = 0; Y < Image.height(); ++Y) {
        QRgb* Row = reinterpret_cast<QRgb*>(Image.scanLine(Y));
        for (int32_t X = 0; X < Image.width(); ++X) {
            if ((Row[X] & 0x00FFFFFF) == 0x00FF00FF)
                continue;
            const int G = qGray(Row[X]);
            Row[X] = qRgb(G, G, G);
        }
    }
    B.Assign(Image);
}

// One command picture on the mask colour.
void DrawCommandPicture(TBitmap& B, int32_t W, int32_t H, int32_t Index)
{
    Fill(B.Canvas(), TRect(0, 0, W, H), Mask);
    DrawCommand(B.Canvas(), W, H, Index);
}

} // namespace

void AddItemPictures(TImageList& List, int32_t Count)
{
    const int32_t W = List.Width(), H = List.Height();
    for (int32_t I = 0; I < Count; ++I) {
        TBitmap B(W, H);
        TCanvas& C = B.Canvas();
        Fill(C, TRect(0, 0, W, H), Mask);
        switch (I) {
        case 65: // icon points
            DrawFolder(C, W, H, clRed);
            break;
        case 66: // an icon point
            DrawPin(C, W, H);
            break;
        case 79: // user map objects
        case 80: // their folders
            DrawFolder(C, W, H, RGB(0x20, 0x60, 0xC0));
            break;
        case 81: // geo-image root and folders
            DrawFolder(C, W, H, RGB(0x30, 0x90, 0x30));
            break;
        case 82: // a geo-referenced image
            DrawPhoto(C, W, H);
            break;
        default:
            DrawToken(C, W, H, I);
            break;
        }
        List.AddMasked(B, Mask);
    }
}

void AddCommandPictures(TImageList& List, int32_t Count)
{
    const int32_t W = List.Width(), H = List.Height();
    for (int32_t I = 0; I < Count; ++I) {
        TBitmap B(W, H);
        DrawCommandPicture(B, W, H, I);
        List.AddMasked(B, Mask);
    }
}

void AddCommandPictures(TImageList& Colour, TImageList& Grey, int32_t Count)
{
    const int32_t W = Colour.Width(), H = Colour.Height();
    for (int32_t I = 0; I < Count; ++I) {
        TBitmap B(W, H);
        DrawCommandPicture(B, W, H, I);
        Colour.AddMasked(B, Mask);
        ToGrey(B);
        Grey.AddMasked(B, Mask);
    }
}

void AddCountryPicture(TImageList& List)
{
    const int32_t W = List.Width(), H = List.Height();
    TBitmap B(W, H);
    TCanvas& C = B.Canvas();
    Fill(C, TRect(0, 0, W, H), RGB(0xB0, 0xD8, 0xF0));
    C.Pen = TPen{RGB(0x20, 0x50, 0x20), 1, psSolid, pmCopy};
    C.Brush = TBrush{RGB(0x70, 0xB0, 0x60), bsSolid, nullptr};
    for (std::span<const TLatLong> Coast :
         {std::span<const TLatLong>(NorthIsland), std::span<const TLatLong>(SouthIsland),
          std::span<const TLatLong>(StewartIsland)}) {
        const std::vector<TPoint> Points = ProjectCoast(Coast, NZCompCountryRect, W, H);
        if (Points.size() >= 3)
            C.Polygon(Points);
    }
    List.Add(B);
}
