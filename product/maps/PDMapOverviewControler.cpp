/*
 * Shows the whole country in a small panel with the main view marked on it, and moves the main
 * view by mouse. The map is drawn into a bitmap only when the panel is resized; each paint copies
 * that bitmap and adds the view mark and any selection band. Resizing also sets the scale, in
 * pixels per map unit, and the map extent that the painting and mouse code use to convert between
 * pixels and map positions. A scale of zero means that the panel has no usable size, and the
 * conversions and view changes then do nothing useful or return early.
 */
#include "product/maps/PDMapOverviewControler.h"

#include "appframework/paint/DrawRoutines.h"
#include "appframework/paint/PaintPanel.h"
#include "appframework/paint/PaintPanelHost.h"
#include "itemframework/items/KCTraveler.h"
#include "itemframework/text/KCGeometry.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/objects/KDrawContext.h"
#include "mapengine/view/KMOMapper.h"
#include "platform/core/QtText.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <QLabel>
#include <algorithm>

namespace {

// A view narrower or lower than this (pixels) gets the marker instead of the frame.
constexpr int32_t SmallestFrame = 7;

} // namespace

TPDMapOverviewControler::TPDMapOverviewControler(TPaintPanel* OverviewPanel,
                                                 QLabel* PositionPanel, TKC* MapDataRoot,
                                                 TKMOMapper* MainMap, IKPaintPanelHost* Host)
    : FPanel(OverviewPanel), FPositionPanel(PositionPanel), FMapDataRoot(MapDataRoot),
      FMainMap(MainMap), FHost(Host), FBitmap(std::make_unique<TBitmap>()),
      FTraveler(std::make_unique<TKCFastTraveler>(nullptr))
{
    FBitmap->Dormant();
    if (!FPanel)
        return;
    // The handlers capture this object, so they must not stay on the panel after it is gone; the
    // destructor clears all five.
    FPanel->OnResize = [this](QObject* Sender) { PanelResize(Sender); };
    FPanel->OnHiddenPaint = [this](QObject* Sender, TCanvas& Canvas) {
        PanelHiddenPaint(Sender, Canvas);
    };
    FPanel->OnMouseDown = [this](QObject* Sender, TMouseButton Button, TShiftState Shift,
                                 int32_t X, int32_t Y) { PanelMouseDown(Sender, Button, Shift, X, Y); };
    FPanel->OnMouseMove = [this](QObject* Sender, TShiftState Shift, int32_t X, int32_t Y) {
        PanelMouseMove(Sender, Shift, X, Y);
    };
    FPanel->OnMouseUp = [this](QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                               int32_t Y) { PanelMouseUp(Sender, Button, Shift, X, Y); };
    // The position line follows the pointer without a button held.
    FPanel->setMouseTracking(true);
    // The hidden paint runs only on a shared canvas.
    if (FHost)
        FPanel->ConnectAppControl(*FHost);
}

TPDMapOverviewControler::~TPDMapOverviewControler()
{
    if (!FPanel)
        return;
    FPanel->OnResize = nullptr;
    FPanel->OnHiddenPaint = nullptr;
    FPanel->OnMouseDown = nullptr;
    FPanel->OnMouseMove = nullptr;
    FPanel->OnMouseUp = nullptr;
}

void TPDMapOverviewControler::PanelResize(QObject* Sender)
{
    (void)Sender;
    if (!FPanel)
        return;
    const int32_t w = FPanel->Width(), h = FPanel->Height();
    FBitmap->SetSize(w, h);
    // Reset before the early return, so a panel without a size reports nothing drawn.
    FDrawnCount = 0;
    if (w <= 0 || h <= 0) {
        // Marks the overview as unusable for the painting and mouse code until a later resize
        // gives the panel a size.
        FScale = 0;
        FExtent = EmptyMapRect;
        return;
    }

    // The whole country fits; the longer side of the panel shows more around it.
    const TKMapRect& country = CountryExtent;
    // The smaller of the two scales wins, so neither side is cut off. If the country were 10,000
    // by 15,000 units, a panel of 200 by 150 pixels would give 0.02 across and 0.01 down; 0.01 is
    // used, and the extent becomes 20,000 by 15,000.
    FScale = double(h) / MapRectHeight(country);
    FScale = std::min(FScale, double(w) / MapRectWidth(country));
    const TKMapPoint centre = MapRectCenter(country);
    const int32_t width = RoundHalfEven(w / FScale), height = RoundHalfEven(h / FScale);
    FExtent.Left = centre.x - width / 2;
    // Derived from Left rather than from the centre, so an odd width loses nothing to the halving.
    FExtent.Right = FExtent.Left + width;
    FExtent.Bottom = centre.y - height / 2;
    FExtent.Top = FExtent.Bottom + height;

    TCanvas& canvas = FBitmap->Canvas();
    const TColor background = FMainMap ? FMainMap->GetColorMapBckGnd() : clWhite;
    FillRectColor(canvas, TRect(0, 0, w, h), background);

    if (FMapDataRoot) {
        TKDrawContext context;
        InitDrawContext(context, &canvas, FPanel->GetClientRect(), FExtent, FScale);
        if (FHost) {
            int16_t capacity = 0;
            FHost->GetPointBuffer(context.PointBuffer, capacity);
            // A negative capacity becomes zero first; cast directly to unsigned, -1 would read as
            // 65535 points.
            context.PointBufferCapacity = uint16_t(std::max<int16_t>(capacity, 0));
        }
        context.DrawHidden = true;
        // The coarse level of each layer: its top objects, never their cells.
        for (FTraveler->Start(FMapDataRoot); !FTraveler->IsDone();) {
            if (auto* dmo = dynamic_cast<TKDMO*>(FTraveler->GetCurrent())) {
                // Only objects for which the draw call returns a positive result are counted.
                if (DrawMapObject(dmo, context) > 0)
                    ++FDrawnCount;
                // Both branches must advance the traveler, or the loop would not end.
                FTraveler->SkipChildren();
            } else {
                FTraveler->Next();
            }
        }
    }
    FBitmap->Dormant();
    // The paint that follows copies the new bitmap to the panel.
    FPanel->Invalidate();
}

// Gives the main view's rectangle in panel pixels, or an empty one when there is no map or scale.
// It is not clipped, so a view reaching past the extent yields pixels outside the panel.
TRect TPDMapOverviewControler::ViewPixelRect() const
{
    if (!FMainMap || FScale <= 0)
        return {};
    const TKMapRect r = FMainMap->GetViewRect();
    // Subtracting as double avoids 32-bit overflow for far-off views. With a scale of 0.01 and an
    // extent whose Left is 0 and Top is 15,000, a view at Left 5000 and Top 12,000 starts at pixel
    // (50, 30).
    return TRect(RoundHalfEven((double(r.Left) - FExtent.Left) * FScale),
                 RoundHalfEven((double(FExtent.Top) - r.Top) * FScale),
                 RoundHalfEven((double(r.Right) - FExtent.Left) * FScale),
                 RoundHalfEven((double(FExtent.Top) - r.Bottom) * FScale));
}

// The inverse of ViewPixelRect: at a scale of 0.01 each pixel spans 100 map units, so a result is
// no finer than that. Without a scale it returns the extent's top left corner instead of dividing
// by zero.
TKMapPoint TPDMapOverviewControler::PixelToMap(int32_t X, int32_t Y) const
{
    if (FScale <= 0)
        return {FExtent.Left, FExtent.Top};
    return {RoundHalfEven(X / FScale + FExtent.Left), RoundHalfEven(FExtent.Top - Y / FScale)};
}

// Paints in a fixed order: the stored map, then the view mark, then the band, since the bitmap
// would cover anything drawn before it.
void TPDMapOverviewControler::PanelHiddenPaint(QObject* Sender, TCanvas& Canvas)
{
    (void)Sender;
    if (!FBitmap->Empty())
        Canvas.Draw(0, 0, *FBitmap);
    if (FMainMap && FScale > 0) {
        const TRect r = ViewPixelRect();
        // Both sides must exceed the limit, so a view of 8 by 7 pixels still gets the marker, a 6
        // pixel square around its middle.
        if (r.Width() > SmallestFrame && r.Height() > SmallestFrame) {
            Draw3DFrame(Canvas, r, false, false);
        } else {
            const int32_t cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
            DrawButtonFace(Canvas, TRect(cx - 3, cy - 3, cx + 3, cy + 3), clRed, false, false,
                           false, bsSolid);
        }
    }
    // The band may have been dragged up or to the left, so its corners are put in order first.
    if (FBandActive)
        DrawXorDottedRect(Canvas, clBlack, NormalizeRect(FBand));
}

void TPDMapOverviewControler::PanelMouseDown(QObject* Sender, TMouseButton Button,
                                             TShiftState Shift, int32_t X, int32_t Y)
{
    (void)Sender;
    // Each press drops a band left from before; only Ctrl with the left button starts a new one,
    // at zero size. Other presses take effect on release.
    FBandActive = false;
    if (Button == mbLeft && (Shift & ssCtrl)) {
        FBandActive = true;
        FBand = TRect(X, Y, X, Y);
        if (FPanel)
            FPanel->Invalidate();
    }
}

void TPDMapOverviewControler::PanelMouseMove(QObject* Sender, TShiftState Shift, int32_t X,
                                             int32_t Y)
{
    (void)Sender;
    (void)Shift;
    if (FBandActive) {
        // Left and Top stay at the point of the press, and only the opposite corner follows the
        // pointer.
        FBand.Right = X;
        FBand.Bottom = Y;
        if (FPanel)
            FPanel->Invalidate();
    }
    if (!FMainMap || !FPositionPanel || !FPanel)
        return;
    // Stays empty without a scale, which clears the position line instead of leaving an old
    // position there.
    std::string text;
    if (FScale > 0)
        MapPositionText(X, Y, FPanel->GetClientRect(), FExtent, FScale, FMainMap->GetGridType(),
                        FMainMap->ShowGridTypeWithCoords, FMainMap->PositionAngleFormat,
                        FMainMap->PositionAbsolute, text);
    FPositionPanel->setText(ToQString(text));
}

// Chooses the new main view: the band's area, the whole overview extent with Shift, or otherwise
// the present view moved to centre on the click.
void TPDMapOverviewControler::PanelMouseUp(QObject* Sender, TMouseButton Button,
                                           TShiftState Shift, int32_t X, int32_t Y)
{
    (void)Sender;
    (void)Button;
    // Remembered before the flag is cleared, so that the repaint requested below no longer shows
    // the band, even when the method then returns without a map.
    const bool band = FBandActive;
    FBandActive = false;
    if (FPanel)
        FPanel->Invalidate();
    if (!FMainMap || FScale <= 0)
        return;
    TKMapRect target;
    if (band) {
        const TRect b = NormalizeRect(FBand);
        const TKMapPoint tl = PixelToMap(b.Left, b.Top), br = PixelToMap(b.Right, b.Bottom);
        target = {tl.x, tl.y, br.x, br.y};
    } else if (Shift & ssShift) {
        target = FExtent;
    } else {
        const TKMapRect view = FMainMap->GetViewRect();
        const TKMapPoint centre = MapRectCenter(view), clicked = PixelToMap(X, Y);
        const int32_t dx = clicked.x - centre.x, dy = clicked.y - centre.y;
        // Moving all four edges by the same amount keeps the view's size and so its zoom. With the
        // view centred on (5000, 5000), a click at (8000, 4000) moves it by 3000 and -1000.
        target = {view.Left + dx, view.Top + dy, view.Right + dx, view.Bottom + dy};
    }
    FMainMap->SetViewRect(target, true, true);
}
