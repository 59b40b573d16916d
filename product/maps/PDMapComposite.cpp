/*
 * Builds the composite picture in layers: the main map, the zoomed-out inset copied over it, the
 * country picture over the inset's corner, and the settings text last. Render works out the pixel
 * and map rectangles first and stores them in Layout, which the drawing methods then read, so they
 * depend on Render having filled it. Both maps are drawn by the same method from one list of
 * registered items and one point buffer. Map y grows upwards and pixel y downwards, which is why
 * the vertical sums swap their signs.
 */
#include "product/maps/PDMapComposite.h"

#include "appframework/paint/DrawRoutines.h"
#include "mapengine/view/RenderMap.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/DateTime.h"
#include "platform/graphics/ImageList.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// Halves to even, as the platform's rounding does.
int64_t Round(double Value)
{
    // nearbyint follows the current floating-point rounding mode, and halves go to even only in
    // the default one: 2.5 gives 2 and 3.5 gives 4.
    return int64_t(std::nearbyint(Value));
}

// Map arithmetic runs in 64 bits; a result beyond the grid's 32-bit range is pinned to it
// (a narrow picture of a wide area at a deep zoom reaches past it).
MapUnit ToMapUnit(int64_t Value)
{
    return MapUnit(std::clamp<int64_t>(Value, std::numeric_limits<MapUnit>::min(),
                                       std::numeric_limits<MapUnit>::max()));
}

int64_t Width64(const TKMapRect& R)
{
    // Widened before subtracting, since the distance between two far 32-bit edges may not fit in
    // 32 bits.
    return int64_t(R.Right) - R.Left;
}

int64_t Height64(const TKMapRect& R)
{
    // Top minus Bottom, because Top is the larger value on the map.
    return int64_t(R.Top) - R.Bottom;
}

int64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    // A steady clock, so a change of the system time during a render cannot distort the processing
    // time.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reuses a bitmap kept from an earlier render and only resizes it. False means that the caller
// must not draw on it.
bool MakeBitmap(std::unique_ptr<TBitmap>& Bitmap, int32_t Width, int32_t Height)
{
    if (Width <= 0 || Height <= 0)
        return false;
    if (!Bitmap)
        Bitmap = std::make_unique<TBitmap>();
    Bitmap->SetSize(Width, Height);
    // A null image is the platform's answer to a picture it cannot hold.
    return !Bitmap->Empty() && Bitmap->Width() == Width && Bitmap->Height() == Height;
}

// A marked area: a sunken frame when it is large enough to see through, else a red dot.
void DrawMark(TCanvas& Canvas, const TRect& Rect, bool Framed)
{
    if (Framed)
        Draw3DFrame(Canvas, Rect, false, true);
    else
        DrawButtonFace(Canvas, Rect, clRed, false, false, false, bsSolid);
}

} // namespace

// Constructor and destructor are defined here, where TBitmap is a complete type: the header only
// declares it, and unique_ptr needs the whole type to delete it.
TPDMapComposite::TPDMapComposite() = default;

TPDMapComposite::~TPDMapComposite()
{
    FreeBitmaps();
}

void TPDMapComposite::SetOverlayPercent(int32_t Value)
{
    OverlayPercent = std::clamp(Value, 10, 50);
}

void TPDMapComposite::SetOverlayZoom(int32_t Value)
{
    // The lower bound keeps Factor in Render at 2 or more, so the inset covers a wider area than
    // the main map and the divisions by Factor never meet zero.
    OverlayZoom = std::clamp(Value, 2, 50);
}

void TPDMapComposite::FreeBitmaps()
{
    // The pointers become null, and MakeBitmap creates new bitmaps at the next render.
    MainBitmap.reset();
    OverlayBitmap.reset();
}

void TPDMapComposite::DrawMap(TCanvas& Canvas, const TRect& Rect, const TKMapRect& Area,
                              bool Grid, bool Text, bool Scale)
{
    TPoint* Buffer = nullptr;
    int16_t Capacity = 0;
    if (PointBuffer)
        PointBuffer(Buffer, Capacity);
    // The lent buffer is used only when both its address and its capacity are usable. Otherwise
    // the composite allocates its own once and keeps it for later drawings; 32767 points is the
    // most that the 16-bit Capacity can express.
    if (!Buffer || Capacity <= 0) {
        if (OwnPoints.empty())
            OwnPoints.resize(32767);
        Buffer = OwnPoints.data();
        Capacity = int16_t(OwnPoints.size());
    }
    // Without a map view the drawing falls back to white, and the renderer call below gets a fixed
    // default for each setting that the view would have supplied.
    const TColor Back = MapView ? MapView->GetColorMapBckGnd() : clWhite;
    // The renderer leaves the canvas alone when there is nothing registered.
    Canvas.Pen = TPen{Back, 1, psSolid, pmCopy};
    Canvas.Brush = TBrush{Back, bsSolid, nullptr};
    Canvas.FillRect(Rect);
    RenderMapToCanvas(Canvas, Rect, Rect, Area, &RegisteredItems, Buffer, uint16_t(Capacity),
                      clBlack, Back, MapView ? MapView->RenderFactor : 1.0,
                      MapView ? MapView->GetIcons() : nullptr, Grid, Text, Scale,
                      MapView ? MapView->ScaleBarImperial : false, false,
                      MapView ? MapView->GetGridType() : mptNE,
                      MapView ? MapView->GetColorGrid() : clGray, false,
                      ShowGeoImages ? GeoImagesRoot : nullptr, false);
}

// Places the country picture 4 pixels from the top and right edges, then marks Centre on it by
// scaling its position within CountryRect to the picture's pixels.
void TPDMapComposite::DrawCountry(TCanvas& Canvas, const TKMapPoint& Centre)
{
    if (!ShowCountryOverlay || !CountryImages || CountryImages->Count() < 1)
        return;
    const int32_t W = ImageWidth;
    TRect C;
    C.Right = W - 4;
    C.Left = C.Right - CountryImages->Width();
    C.Top = 4;
    C.Bottom = 4 + CountryImages->Height();
    CountryImages->Draw(Canvas, C.Left, 4, 0);
    Canvas.Pen = TPen{clBlack, 1, psSolid, pmCopy};
    Canvas.Brush.Style = bsClear;
    Canvas.Rectangle(C);
    Layout.CountryPictureRect = C;

    const TKMapRect& CR = CountryRect;
    // Without a usable CountryRect the picture stays, but there is no mark. The test also keeps
    // zero out of the divisors below.
    if (IsEmptyMapRect(CR) || Width64(CR) <= 0 || Height64(CR) <= 0)
        return;
    // With an 800 pixel wide image and a 100 pixel wide picture, Left is 696, so a centre a
    // quarter of the way across CountryRect lands at 721.
    const int64_t PX = C.Left + Round(double(C.Width()) * (double(Centre.x) - CR.Left) /
                                      double(Width64(CR)));
    const int64_t PY = C.Top + Round(double(C.Height()) * (double(CR.Top) - Centre.y) /
                                     double(Height64(CR)));
    // A centre outside the country gets no mark, and CountryMark stays empty. The comparison is
    // made in 64 bits, before the values are narrowed to pixels.
    if (PX < C.Left || PX > C.Right || PY < C.Top || PY > C.Bottom)
        return;
    // The mark stands for the widest area on show, which is the inset's when there is one.
    const TKMapRect& Shown = ShowOverlay ? Layout.InsetArea : Layout.MainArea;
    // At least 4 pixels wide, so that a small area can still be seen.
    const int64_t L = Round(std::max(4.0, double(C.Width()) * double(Width64(Shown)) /
                                              double(Width64(CR))));
    // The mark takes the image's aspect. At 800 by 600, a width of 12 gives a height of 9 and a
    // frame, while 11 gives 8 and the red dot.
    const int64_t N = Round(double(ImageHeight) / double(ImageWidth) * double(L));
    TRect Mark;
    Mark.Left = int32_t(PX - L / 2);
    Mark.Right = int32_t(Mark.Left + L);
    Mark.Top = int32_t(PY - N / 2);
    Mark.Bottom = int32_t(Mark.Top + N);
    DrawMark(Canvas, Mark, N > 8);
    Layout.CountryMark = Mark;
}

void TPDMapComposite::DrawSettings(TCanvas& Canvas, double StartTime, int64_t StartTicks,
                                   const TKMapPoint& Centre)
{
    DrawCrossMarker(Canvas, Layout.CentrePixel, 10, clRed, 3, psSolid);
    SetCanvasFont(Canvas, "Arial", 8, clBlack, true, false);
    Canvas.Brush.Style = bsClear;
    const TKMapRect& M = Layout.MainArea;
    const TKMapRect& O = Layout.InsetArea;
    std::vector<std::string>& Lines = Layout.SettingsLines;
    Lines.clear();
    Lines.push_back("Requested At: " + FormatDateTime("c", StartTime));
    // Measured at this point, so it covers the map drawing but not the text lines still to be
    // written.
    Lines.push_back("Processing time: " + std::to_string(SteadyMilliseconds() - StartTicks) +
                    "ms");
    // Map units are tenths of a metre: a width of 8000 is shown as 800m. The integer division
    // drops any remainder.
    Lines.push_back("Main dimensions: " + std::to_string(ImageWidth) + ", " +
                    std::to_string(ImageHeight) + " (" + std::to_string(Width64(M) / 10) +
                    "m, " + std::to_string(Height64(M) / 10) + "m)");
    if (ShowOverlay)
        Lines.push_back("Overlay dimensions (" + FloatToStrFixed(OverlayPercent, 1) + "%, x" +
                        FloatToStrFixed(Layout.Factor, 1) +
                        "): " + std::to_string(Layout.InsetRect.Width()) + ", " +
                        std::to_string(Layout.InsetRect.Height()) + " (" +
                        std::to_string(Width64(O) / 10) + "m, " +
                        std::to_string(Height64(O) / 10) + "m)");
    Lines.push_back("Requested Centre Location: " + FloatToStrFixed(Centre.x / 10.0L, 1) + ", " +
                    FloatToStrFixed(Centre.y / 10.0L, 1));
    const int32_t H = Canvas.TextHeight("0");
    for (size_t I = 0; I < Lines.size(); ++I)
        Canvas.TextOut(2, 2 + int32_t(I) * H, Lines[I]);
}

bool TPDMapComposite::Render(const TKMapPoint& Centre, int32_t MapWidth, bool ShowSettings,
                             const TPDCompositeReadyEvent& OnReady, void* ReadyData)
{
    // The pictures live for this call only, whatever way it ends.
    struct TRelease {
        TPDMapComposite* Owner;
        ~TRelease()
        {
            if (!Owner->KeepBitmaps)
                Owner->FreeBitmaps();
        }
    } Release{this};

    const int64_t W = std::clamp(MapWidth, 500, 10000000);
    // Caps the inset at 100,000,000 map units across. With a zoom of 20 the cap takes effect above
    // a width of 5,000,000; at 10,000,000 the factor drops to 10.
    const double Factor = std::min(double(OverlayZoom), 100000000.0 / double(W));
    const double StartTime = Now();
    const int64_t StartTicks = SteadyMilliseconds();
    // Cleared first, so that rectangles and text from the previous render do not survive into this
    // one.
    Layout = TLayout();
    Layout.Factor = Factor;

    try {
        // An image size of zero or less ends here, before Width and Height are used as divisors.
        if (!MakeBitmap(MainBitmap, ImageWidth, ImageHeight))
            return false;
        const int32_t Width = ImageWidth, Height = ImageHeight;
        int32_t IW = 0, IH = 0;
        if (ShowOverlay) {
            // At the defaults of 800 by 600 and 45 percent the inset is 360 by 270.
            IH = int32_t(Round(double(Height) * OverlayPercent / 100.0));
            IW = int32_t(Round(double(Width) * OverlayPercent / 100.0));
            if (!MakeBitmap(OverlayBitmap, IW, IH))
                return false;
        }
        const TRect R(0, 0, Width, Height);
        int32_t CX = Width / 2, CY = Height / 2;
        if (ShowOverlay) {
            // The inset sits 2 pixels from the top and right edges, and the centre moves a quarter
            // of its size left and down. With the default sizes the inset runs from 438 to 798
            // across, and the centre moves from (400, 300) to (310, 367).
            Layout.InsetRect = TRect(Width - IW - 2, 2, Width - 2, 2 + IH);
            CX -= IW / 4;
            CY += IH / 4;
        }
        Layout.CentrePixel = {CX, CY};

        TKMapRect M;
        // Works back from the centre pixel to the edges. For W = 8000 with the default sizes, Left
        // is Centre.x - 3100, the height is 6000, and Top is Centre.y + 3670.
        const int64_t Left = Centre.x - Round(double(CX) / Width * double(W));
        const int64_t Hm = Round(double(Height) * double(W) / double(Width));
        const int64_t Top = Centre.y + Round(double(CY) / Height * double(Hm));
        M.Left = ToMapUnit(Left);
        M.Right = ToMapUnit(Left + W);
        M.Top = ToMapUnit(Top);
        M.Bottom = ToMapUnit(Top - Hm);
        Layout.MainArea = M;

        TKMapRect O = EmptyMapRect;
        if (ShowOverlay) {
            // The inset is centred on the middle of the main area, not on Centre, so that the mark
            // for the main area can sit in the middle of the inset.
            const TKMapPoint MC = MapRectCenter(M);
            const int64_t OW = Round(double(Width64(M)) * Factor);
            const int64_t OH = Round(double(Height64(M)) * Factor);
            const int64_t OL = int64_t(MC.x) - OW / 2;
            const int64_t OB = int64_t(MC.y) - OH / 2;
            O.Left = ToMapUnit(OL);
            O.Right = ToMapUnit(OL + OW);
            O.Bottom = ToMapUnit(OB);
            O.Top = ToMapUnit(OB + OH);
        }
        Layout.InsetArea = O;

        // Cleared even without a map view, so no items from an earlier view are drawn.
        RegisteredItems.clear();
        if (MapView)
            MapView->GetRegisteredItems(RegisteredItems);

        TCanvas& Main = MainBitmap->Canvas();
        DrawMap(Main, R, M, MainGrid, MainText, MainScale);

        if (ShowOverlay) {
            TCanvas& Inset = OverlayBitmap->Canvas();
            DrawMap(Inset, TRect(0, 0, IW, IH), O, OverlayGrid, OverlayText, OverlayScale);
            // The main area is 1/Factor of the inset's size. A 360 by 270 inset gives 18 by 14 at
            // a factor of 20, which is drawn as a dot, and 36 by 27 at 10, which is drawn as a
            // frame.
            const int64_t MW = Round(IW / Factor), MH = Round(IH / Factor);
            TRect Mark;
            Mark.Left = int32_t(Round(IW / 2.0 - MW / 2.0));
            Mark.Top = int32_t(Round(IH / 2.0 - MH / 2.0));
            Mark.Right = int32_t(Mark.Left + MW);
            Mark.Bottom = int32_t(Mark.Top + MH);
            DrawMark(Inset, Mark, MH > 15);
            // The inset must be complete, mark included, before it is copied onto the main
            // picture.
            Main.Draw(Layout.InsetRect.Left, Layout.InsetRect.Top, *OverlayBitmap);
        }

        // Has to follow the inset, which covers the same corner and would hide the country
        // picture.
        DrawCountry(Main, Centre);
        if (ShowSettings)
            DrawSettings(Main, StartTime, StartTicks, Centre);
        MainBitmap->Dormant();
    } catch (const std::exception&) {
        // Running out of memory while drawing also ends here, as std::bad_alloc derives from
        // std::exception.
        return false;
    }

    // Outside the try block, so an exception from the callback reaches the caller instead of being
    // turned into false.
    if (OnReady)
        OnReady(ReadyData, this, MainBitmap.get(), Layout.CentrePixel);
    return true;
}
