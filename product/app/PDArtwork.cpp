#include "product/app/PDArtwork.h"

#include "mapengine/geometry/KMapMath.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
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
// A ring in order along the shore. The last point does not repeat the first, since Polygon closes
// the shape; a point out of order would make the outline cross itself.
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

// Takes each point from degrees to New Zealand Map Grid metres, then to map units, then to pixels.
// A point the projection refuses is dropped and its neighbours are joined directly, so the result
// can be shorter than Coast, or empty.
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
        // Northings grow upwards and pixel rows downwards, hence the distance from Top. With
        // NZCompCountryRect and 112 rows, a northing of 6,000,000 m is 60,000,000 units, 8,128,523
        // below the top; over the height of 15,226,149 that gives 59.8, so row 60.
        const double Y = (Rect.Top - N * 10) / H * Height;
        Points.push_back({int32_t(std::lround(X)), int32_t(std::lround(Y))});
    }
    return Points;
}

// Starts again after the eighth colour: index 10 gives 10 % 8 = 2, the third one.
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

// In a 16 by 16 cell the body is (1, 4) to (15, 14), the tab (1, 2) to (8, 5) and the inset (5, 7)
// to (12, 11). The inset colour tells the kinds of folder apart; clNone leaves it out.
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

// Serves the items without a picture of their own. The tint shows the low three bits of Index and
// the bars the next three, which gives 64 looks before they repeat.
void DrawToken(TCanvas& C, int32_t W, int32_t H, int32_t Index)
{
    C.Pen = TPen{clBlack, 1, psSolid, pmCopy};
    C.Brush = TBrush{Tint(Index), bsSolid, nullptr};
    C.RoundRect(1, 1, W - 1, H - 1, W / 3, H / 3);
    // A bar per bit of the index below eight, so neighbours differ.
    C.Pen.Color = clWhite;
    // Index 43 is 32 + 8 + 3: it has tint 3, and its bits 3 and 5 are set, so in a 16-pixel cell
    // bars appear at rows 4 and 12 while the middle one at row 8 is left out.
    for (int32_t Bit = 0; Bit < 3; ++Bit)
        if ((Index >> (Bit + 3)) & 1) {
            const int32_t Y = H / 4 + Bit * H / 4;
            C.MoveTo(W / 4, Y);
            C.LineTo(3 * W / 4, Y);
        }
}

// The command pictures, drawn on a grid of 16 units whatever the size (16 or 24 pixels), with
// hard edges: a blended edge would mix with the mask colour.
class TGlyph {
public:
    // K is pixels per unit: 1 for a 16-pixel image, 1.125 for 18 and 2 for 32. It comes from the
    // width alone, so the image is taken to be square. The painter stays open on Image until the
    // glyph is destroyed, so the image has to outlive it.
    TGlyph(QImage& Image) : P(&Image), K(Image.width() / 16.0)
    {
        P.setRenderHint(QPainter::Antialiasing, false);
    }
    QPointF At(double X, double Y) const { return {X * K, Y * K}; }
    QRectF Box(double L, double T, double R, double B) const { return {At(L, T), At(R, B)}; }
    // Width is in units, scaled and rounded to at least one whole pixel: 1.5 units give 2 pixels
    // at 16 and 3 at 32. The pen stays in force until Pen, NoPen or Text replaces it.
    void Pen(QColor C, double Width = 1)
    {
        P.setPen(QPen(C, std::max(1.0, std::round(Width * K)), Qt::SolidLine, Qt::SquareCap,
                      Qt::MiterJoin));
    }
    void NoPen() { P.setPen(Qt::NoPen); }
    void Brush(QColor C) { P.setBrush(C); }
    void NoBrush() { P.setBrush(Qt::NoBrush); }
    void Line(double X1, double Y1, double X2, double Y2) { P.drawLine(At(X1, Y1), At(X2, Y2)); }
    void Rect(double L, double T, double R, double B) { P.drawRect(Box(L, T, R, B)); }
    void Ellipse(double L, double T, double R, double B) { P.drawEllipse(Box(L, T, R, B)); }
    void Poly(std::initializer_list<QPointF> Units, bool Closed = true)
    {
        QPolygonF poly;
        for (const QPointF& u : Units)
            poly << At(u.x(), u.y());
        Closed ? P.drawPolygon(poly) : P.drawPolyline(poly);
    }
    // Leaves the pen set to C. The hint set in the constructor does not govern letters, which have
    // a hint of their own, so text belongs on a filled shape, where a blended edge cannot meet the
    // mask colour.
    void Text(double L, double T, double R, double B, const QString& S, QColor C)
    {
        QFont f = P.font();
        f.setBold(true);
        f.setPixelSize(int(std::round(11 * K)));
        P.setFont(f);
        P.setPen(C);
        P.drawText(Box(L, T, R, B), Qt::AlignCenter, S);
    }
    QPainter P;
    double K;
};

// Shared by the command pictures. None may equal the mask colour, or the shapes drawn in it would
// turn transparent.
const QColor Ink(0x20, 0x20, 0x20), Paper(0xFF, 0xFF, 0xFF), Sky(0x50, 0x90, 0xD8),
    Sea(0x30, 0x70, 0xC0), Grass(0x30, 0x90, 0x30), Steel(0x90, 0x98, 0xA0),
    Sun(0xF0, 0xC0, 0x20), Brick(0xC0, 0x30, 0x20), Road(0xE0, 0x80, 0x10);

// A winding road between two flags, for the route commands.
void RouteLine(TGlyph& G)
{
    // Ends with NoPen and the Brick brush, so a caller that adds strokes on top, as commands 21
    // and 22 do, has to set a pen again.
    G.NoBrush();
    G.Pen(Road, 2);
    G.Poly({{2, 13}, {5, 9}, {9, 10}, {12, 5}}, false);
    G.Pen(Ink);
    G.Line(2, 13, 2, 8);
    G.Line(12, 5, 12, 1);
    G.NoPen();
    G.Brush(Grass);
    G.Poly({{2, 8}, {5, 9.5}, {2, 11}});
    G.Brush(Brick);
    G.Poly({{12, 1}, {15, 2.5}, {12, 4}});
}

// Paints over an image already filled with the mask colour. Later shapes cover earlier ones, so
// the order of calls within a case matters. Numbers without a case, such as 14 to 19, get the
// plain route picture.
void DrawCommand(QImage& Image, int32_t Index)
{
    TGlyph G(Image);
    switch (Index) {
    case 0: // show and hide the tool windows: two windows
        G.Pen(Ink);
        G.Brush(Paper);
        G.Rect(1, 2, 10, 10);
        G.Rect(5, 6, 14, 14);
        G.NoPen();
        G.Brush(Sky);
        G.Rect(1.5, 2.5, 10, 4);
        G.Rect(5.5, 6.5, 14, 8);
        break;
    case 1: // colour schemes: a palette
        G.Pen(Ink);
        G.Brush(QColor(0xE8, 0xC8, 0x90));
        G.Ellipse(1, 2, 15, 14);
        G.NoPen();
        G.Brush(Brick);
        G.Ellipse(3.5, 5, 6.5, 8);
        G.Brush(Sun);
        G.Ellipse(7, 3.5, 10, 6.5);
        G.Brush(Sea);
        G.Ellipse(10.5, 6, 13.5, 9);
        G.Brush(Grass);
        G.Ellipse(8, 9.5, 11, 12.5);
        break;
    case 2: // find: a magnifier
        G.Pen(Ink, 1.5);
        G.Brush(QColor(0xD0, 0xE8, 0xFF));
        G.Ellipse(1.5, 1.5, 10, 10);
        G.Pen(QColor(0x70, 0x40, 0x10), 2.5);
        G.Line(9.5, 9.5, 14, 14);
        break;
    case 3: // go to: a signpost
        G.Pen(QColor(0x70, 0x40, 0x10), 1.5);
        G.Line(7, 3, 7, 15);
        G.Pen(Ink);
        G.Brush(Grass);
        G.Poly({{2, 2}, {12, 2}, {15, 4.5}, {12, 7}, {2, 7}});
        G.Brush(Sun);
        G.Poly({{13, 8}, {4, 8}, {1, 10.5}, {4, 13}, {13, 13}});
        break;
    case 4: // help: a question mark
        G.Pen(QColor(0x10, 0x40, 0x90));
        G.Brush(Sky);
        G.Ellipse(1, 1, 15, 15);
        G.Text(1, 1, 15, 15, QStringLiteral("?"), Paper);
        break;
    case 5: // overview: a map with the view marked on it
        G.Pen(Ink);
        G.Brush(QColor(0xC8, 0xDC, 0xEB));
        G.Rect(1, 1, 15, 15);
        G.NoPen();
        G.Brush(QColor(0xB8, 0xC8, 0x90));
        G.Poly({{8, 2}, {12, 5}, {9, 8}, {6, 13}, {3, 14}, {5, 9}, {8, 6}});
        G.Pen(Brick);
        G.NoBrush();
        G.Rect(5, 6, 10, 10);
        break;
    case 6: // print: a printer with its paper
        G.Pen(Ink);
        G.Brush(Paper);
        G.Rect(4, 1, 12, 6);
        G.Brush(Steel);
        G.Rect(1, 6, 15, 12);
        G.Brush(Paper);
        G.Rect(4, 10, 12, 15);
        G.Line(5.5, 12, 10.5, 12);
        G.NoPen();
        G.Brush(Grass);
        G.Rect(12, 7.5, 13.5, 9);
        break;
    case 7: { // options: a gear
        G.Pen(Ink);
        G.Brush(Steel);
        QPolygonF teeth;
        for (int i = 0; i < 16; ++i) {
            // Sixteen points at steps of 22.5 degrees alternate between radius 7.2 and 5.2 around
            // the centre (8, 8), which makes eight teeth. Point 0 is at (15.2, 8) and point 1 at
            // about (12.8, 10).
            const double a = i * M_PI / 8, r = (i % 2 == 0) ? 7.2 : 5.2;
            teeth << G.At(8 + r * std::cos(a), 8 + r * std::sin(a));
        }
        // The points already went through At, so they go to the painter directly; Poly would scale
        // them a second time.
        G.P.drawPolygon(teeth);
        G.Brush(Paper);
        G.Ellipse(5.5, 5.5, 10.5, 10.5);
        break;
    }
    case 8: // view in 3D: a block of land
        G.Pen(Ink);
        G.Brush(Grass);
        G.Poly({{8, 2}, {15, 5.5}, {8, 9}, {1, 5.5}});
        G.Brush(QColor(0x90, 0x70, 0x40));
        G.Poly({{1, 5.5}, {8, 9}, {8, 15}, {1, 11.5}});
        G.Brush(QColor(0x70, 0x50, 0x30));
        G.Poly({{8, 9}, {15, 5.5}, {15, 11.5}, {8, 15}});
        break;
    case 9: // tides: the moon over waves
        G.NoPen();
        G.Brush(Sun);
        G.Ellipse(9, 1, 15, 7);
        // The crescent: the disc cut by one of the mask colour.
        G.Brush(QColor(GetRValue(Mask), GetGValue(Mask), GetBValue(Mask)));
        // Relies on NoPen still being in force: an outline would leave a coloured arc across the
        // cut. ToGrey skips the mask colour, so the hole stays in the grey picture too.
        G.Ellipse(7.5, 0, 13, 5.5);
        G.NoBrush();
        G.Pen(Sea, 1.5);
        G.Poly({{1, 10}, {3, 8.5}, {5, 10}, {7, 11.5}, {9, 10}, {11, 8.5}, {13, 10}, {15, 11.5}},
               false);
        G.Poly({{1, 14}, {3, 12.5}, {5, 14}, {7, 15.5}, {9, 14}, {11, 12.5}, {13, 14}, {15, 15.5}},
               false);
        break;
    case 10: // add: a plus
        G.Pen(QColor(0x10, 0x60, 0x10));
        G.Brush(Grass);
        G.Poly({{6, 1}, {10, 1}, {10, 6}, {15, 6}, {15, 10}, {10, 10}, {10, 15}, {6, 15},
                {6, 10}, {1, 10}, {1, 6}, {6, 6}});
        break;
    case 11: // GPS: a satellite
        G.Pen(Ink);
        G.Brush(Sky);
        G.Poly({{1, 5}, {5, 1}, {7, 3}, {3, 7}});
        G.Poly({{9, 13}, {13, 9}, {15, 11}, {11, 15}});
        G.Brush(Steel);
        G.Poly({{5, 8}, {8, 5}, {11, 8}, {8, 11}});
        G.Line(4, 4, 6, 6);
        G.Line(10, 10, 12, 12);
        G.Pen(Brick);
        G.Line(2, 12, 4, 14);
        G.Line(1, 10, 6, 15);
        break;
    case 12: // images: a photograph
        G.Pen(Ink);
        G.Brush(Sky);
        G.Rect(1, 2, 15, 14);
        G.NoPen();
        G.Brush(Sun);
        G.Ellipse(10, 3.5, 13, 6.5);
        G.Brush(Grass);
        G.Poly({{1.5, 13.5}, {5, 7}, {8, 11}, {10, 9}, {14.5, 13.5}});
        break;
    case 13: // save: a disk
        G.Pen(Ink);
        G.Brush(Sea);
        G.Poly({{1, 1}, {13, 1}, {15, 3}, {15, 15}, {1, 15}});
        G.Brush(Paper);
        G.Rect(4, 1, 12, 6);
        G.Brush(Steel);
        G.Rect(4, 9, 12, 15);
        G.NoPen();
        G.Brush(Ink);
        G.Rect(9, 2, 11, 5);
        break;
    case 20: // route directions to the clipboard: a clipboard with lines
        G.Pen(Ink);
        G.Brush(QColor(0xC0, 0x90, 0x50));
        G.Rect(2, 2, 14, 15);
        G.Brush(Paper);
        G.Rect(4, 4, 12, 14);
        G.Brush(Steel);
        G.Rect(6, 1, 10, 3);
        G.Pen(Road);
        for (double y : {6.5, 9.0, 11.5})
            G.Line(5.5, y, 10.5, y);
        break;
    case 21: // clear the routes: a route struck out
        RouteLine(G);
        G.Pen(Brick, 2);
        G.Line(3, 3, 13, 13);
        G.Line(13, 3, 3, 13);
        break;
    case 22: // add a route: a route and a plus
        RouteLine(G);
        G.Pen(QColor(0x10, 0x60, 0x10), 1.5);
        G.Line(12, 9, 12, 15);
        G.Line(9, 12, 15, 12);
        break;
    default: // the other route commands: a route
        RouteLine(G);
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
            // The top byte is left out of the comparison. Mask pixels have to keep their exact
            // colour because the bitmap goes to AddMasked next; turned to grey they would become
            // 127 and show as an opaque background.
            if ((Row[X] & 0x00FFFFFF) == 0x00FF00FF)
                continue;
            // qGray weighs red, green and blue by 11, 16 and 5 out of 32: Brick (192, 48, 32)
            // becomes 3040 / 32 = 95.
            const int G = qGray(Row[X]);
            Row[X] = qRgb(G, G, G);
        }
    }
    B.Assign(Image);
}

// One command picture on the mask colour.
void DrawCommandPicture(TBitmap& B, int32_t W, int32_t H, int32_t Index)
{
    // The mask fill has to come before the drawing, since DrawCommand paints just its shapes. Its
    // painter has closed by the time it returns, so Assign gets a finished image.
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(QColor(GetRValue(Mask), GetGValue(Mask), GetBValue(Mask)));
    DrawCommand(image, Index);
    B.Assign(image);
}

} // namespace

// The case numbers are item image indexes and have to agree with those the item classes use. A
// number with no case falls to a token, so a mismatch shows as a wrong picture, not as an error.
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
        // ToGrey changes B in place, so the coloured list has to be served before it.
        ToGrey(B);
        Grey.AddMasked(B, Mask);
    }
}

// The proportions of NZCompCountryRect, about 0.712, are close to the 0.714 of an 80 by 112 cell,
// so the country is hardly stretched; a list of other proportions would distort it.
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
    // Added without a mask, because the sea covers the whole cell and nothing is to be
    // transparent.
    List.Add(B);
}
