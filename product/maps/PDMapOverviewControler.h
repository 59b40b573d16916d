#pragma once

// TPDMapOverviewControler: the country overview of the Map Tools window. It paints the coarse
// level of every compiled map layer into a bitmap of the panel's size once per resize, and at
// each paint copies that bitmap and marks the main map's view on it. A click re-centres the
// main map, Shift+click shows the whole overview, Ctrl+drag picks a new view with a band.
//
//     TPDMapOverviewControler Overview(Panel, PositionLabel, MapDataRoot, MainMap, Host);
//     // the panel's resize, hidden paint and mouse events are the controller's now
//     Overview.PanelResize(Panel);   // the first picture
//
// A plain object, not a widget: it owns only its bitmap and its walker, and lets go of the
// panel's events when it goes, so the panel may outlive it.

#include "mapengine/geometry/KMapTypes.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <memory>

class IKPaintPanelHost;
class QLabel;
class QObject;
class TBitmap;
class TCanvas;
class TKC;
class TKCFastTraveler;
class TKMOMapper;
class TPaintPanel;

// The default whole-country extent (map units), shown by the overview and by the navigation
// pad's "whole map".
inline constexpr TKMapRect CountryExtent{19726096, 68137292, 30577305, 52749154};

class TPDMapOverviewControler {
public:
    // None of the four is owned. Host lends the shared canvas (given to the panel) and the
    // point buffer the drawing clips into.
    TPDMapOverviewControler(TPaintPanel* OverviewPanel, QLabel* PositionPanel, TKC* MapDataRoot,
                            TKMOMapper* MainMap, IKPaintPanelHost* Host);
    ~TPDMapOverviewControler();
    TPDMapOverviewControler(const TPDMapOverviewControler&) = delete;
    TPDMapOverviewControler& operator=(const TPDMapOverviewControler&) = delete;

    // Fits the country into the panel and draws the layers into the bitmap.
    void PanelResize(QObject* Sender);
    // The bitmap, then the main map's view as a sunken frame (or a red marker when it is
    // 7 x 7 pixels or less), then the band while one is being dragged.
    void PanelHiddenPaint(QObject* Sender, TCanvas& Canvas);
    void PanelMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                        int32_t Y);
    void PanelMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
    void PanelMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                      int32_t Y);

    // EmptyMapRect until the first resize.
    const TKMapRect& GetExtent() const { return FExtent; }
    // Pixels per map unit.
    double GetScale() const { return FScale; }
    const TBitmap& GetBitmap() const { return *FBitmap; }
    // The main map's view rectangle in panel pixels (empty without a main map or a scale).
    TRect ViewPixelRect() const;
    // Pixels to map units and back, as the mouse handlers convert.
    TKMapPoint PixelToMap(int32_t X, int32_t Y) const;
    bool GetBandActive() const { return FBandActive; }
    // As dragged: the pressed point, then the pointer (not normalised).
    const TRect& GetBand() const { return FBand; }
    // Map objects drawn by the last resize.
    int32_t GetDrawnCount() const { return FDrawnCount; }

private:
    TPaintPanel* FPanel;
    QLabel* FPositionPanel;
    TKC* FMapDataRoot;
    TKMOMapper* FMainMap;
    IKPaintPanelHost* FHost;
    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TKCFastTraveler> FTraveler;
    TKMapRect FExtent = EmptyMapRect;
    double FScale = 0;
    bool FBandActive = false;
    TRect FBand;
    int32_t FDrawnCount = 0;
};
