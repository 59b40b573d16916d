#pragma once

// The map composite: one picture of the map around a point, with a zoomed-out inset of the
// same place in the top right corner and a small map of the country marking where it is,
// drawn through the map engine's renderer from the layers of the main map view. The owner
// copies the picture in the ready callback: the bitmaps are freed when Render returns.
//
//     TPDMapComposite Composite;
//     Composite.MapView = MainView;
//     Composite.CountryImages = &DataModule->NZCompSmallImages;
//     Composite.CountryRect = NZCompCountryRect;
//     Composite.GeoImagesRoot = Manager->GeoImages();
//     if (!Composite.Render(Centre, MapWidth, true,
//                           [](void*, TPDMapComposite*, TBitmap* Picture, TPoint) {
//                               PutOnClipboard(*Picture);
//                           }, nullptr))
//         ShowMessage(SPDCompositeFailed);
//
// The main area keeps the picture's aspect and puts Centre at the returned centre pixel, which
// lies left and below the middle of the picture when the inset is on, away from the inset.

#include "mapengine/view/KMOMapper.h"
#include "mapengine/geometry/KMapTypes.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TBitmap;
class TCanvas;
class TImageList;
class TKGeoImages;

inline constexpr const char* SPDCompositeFailed =
    "Failed to create composite map. Close some applications and try again.";

class TPDMapComposite;
// (ReadyData, the composite, its MainBitmap, the pixel at which the requested centre lies).
using TPDCompositeReadyEvent =
    std::function<void(void* ReadyData, TPDMapComposite* Sender, TBitmap* MainBitmap,
                       TPoint Centre)>;
// Lends the shared point buffer for one drawing.
using TPDPointBufferSource = std::function<void(TPoint*& Buffer, int16_t& Capacity)>;

class TPDMapComposite {
public:
    TPDMapComposite();
    ~TPDMapComposite();
    TPDMapComposite(const TPDMapComposite&) = delete;
    TPDMapComposite& operator=(const TPDMapComposite&) = delete;

    // Clamped to 10..50 and 2..50.
    void SetOverlayPercent(int32_t Value);
    void SetOverlayZoom(int32_t Value);
    int32_t GetOverlayPercent() const { return OverlayPercent; }
    int32_t GetOverlayZoom() const { return OverlayZoom; }

    void FreeBitmaps();
    // Draws the composite around Centre, MapWidth map units wide (limited to 500..10,000,000),
    // and hands it to OnReady. False, without calling OnReady, when a bitmap cannot be made or
    // drawing fails. ShowSettings adds a red cross at the centre and lines of text with the
    // time, the sizes and the centre.
    bool Render(const TKMapPoint& Centre, int32_t MapWidth, bool ShowSettings,
                const TPDCompositeReadyEvent& OnReady, void* ReadyData);

    // What the last Render computed (kept for the owner's status and for checking).
    struct TLayout {
        double Factor = 0;
        TRect InsetRect;         // on the main picture; empty without the inset
        TPoint CentrePixel;
        TKMapRect MainArea = EmptyMapRect;
        TKMapRect InsetArea = EmptyMapRect;
        TRect CountryPictureRect; // empty when not drawn
        TRect CountryMark;        // empty when not drawn
        std::vector<std::string> SettingsLines;
    };
    const TLayout& GetLayout() const { return Layout; }

    std::unique_ptr<TBitmap> MainBitmap;
    std::unique_ptr<TBitmap> OverlayBitmap;
    // The data trees the map view draws, filled before each render.
    TKMORegisteredItems RegisteredItems;
    // Not owned.
    TKMOMapper* MapView = nullptr;
    const TImageList* CountryImages = nullptr;
    TKMapRect CountryRect = EmptyMapRect;
    TKGeoImages* GeoImagesRoot = nullptr;
    // The application control's buffer; without one the composite uses its own.
    TPDPointBufferSource PointBuffer;
    bool KeepBitmaps = false;
    int32_t ImageHeight = 600;
    int32_t ImageWidth = 800;
    bool ShowOverlay = true;
    bool ShowGeoImages = true;
    bool ShowCountryOverlay = true;
    bool MainGrid = false;
    bool MainText = true;
    bool MainScale = true;
    bool OverlayGrid = false;
    bool OverlayText = false;
    bool OverlayScale = true;

private:
    void DrawMap(TCanvas& Canvas, const TRect& Rect, const TKMapRect& Area, bool Grid, bool Text,
                 bool Scale);
    void DrawCountry(TCanvas& Canvas, const TKMapPoint& Centre);
    void DrawSettings(TCanvas& Canvas, double StartTime, int64_t StartTicks,
                      const TKMapPoint& Centre);

    int32_t OverlayPercent = 45;
    int32_t OverlayZoom = 20;
    TLayout Layout;
    std::vector<TPoint> OwnPoints;
};
