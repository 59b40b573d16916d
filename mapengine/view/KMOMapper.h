#pragma once

// TKMOMapper: the map control. It shows a rectangle of the map grid (the view rectangle, in
// map units) at a scale in pixels per map unit, draws the trees and callbacks registered with
// it in order, keeps the dynamic map in an off-screen buffer and remembers what it drew so that
// a pixel can be traced back to its object.
//
//     auto* view = new TKMOMapper(parentWidget);
//     view->ConnectAppControl(appControl);               // shared canvas and point buffer
//     view->SetBuffered(true);                           // buffer and display list
//     view->RegisterLayer(mapRoot, "Map", 0, true, false, nullptr, true, 1);
//     view->RegisterLayer(userRoot, "User", 1, true, true, nullptr, true, 2);
//     view->SetViewRect({2600000, 6000000, 2700000, 5900000}, true, true); // loads the cells
//     int32_t part;
//     TKMO* hit = view->HitTest({x, y}, part, 0, 0);     // the topmost drawn object
//
// Every view change goes through SetViewRect: it clamps and fits the rectangle, sets the
// scale, rebuilds the display list and lets the dynamic roots load the cells the view needs.
// The buffer holds only the dynamic roots; every other tree and every callback is drawn over
// it at each paint.

#include "appframework/paint/PaintPanel.h"
#include "mapengine/mapdata/KDMO.h"
#include "mapengine/objects/KDrawContext.h"
#include "mapengine/geometry/KMapMath.h"
#include "platform/widgets/Screen.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class TBitmap;
class TCanvas;
class TImageList;
class TKC;
class TKHiddenCanvas;
class TKMOMapper;
class TKObservedItem;
class TMOSelObjContainers;

// A set of part kinds 0..15: bit k stands for kind k; 0 is the empty set.
using TKPartKindSet = uint16_t;
constexpr TKPartKindSet PartKindBit(uint8_t Kind) { return TKPartKindSet(1u << (Kind & 15)); }

// Draws an entry registered without a tree.
using TKMODrawEvent = std::function<void(TKMOMapper* Sender, TKDrawContext& Context)>;
using TKMOAfterDrawEvent = std::function<void(TKMOMapper* Sender, TCanvas* Canvas)>;
using TKMONotifyEvent = std::function<void(TKMOMapper* Sender)>;

// One entry of a map view's registrations. An entry with a draw callback is drawn by the
// callback, never as a tree.
class TKMOMRegisteredKMO {
public:
    TKMOMRegisteredKMO(TKMOMapper* Mapper, TKC* Root, const std::string& Name, uint8_t Kind,
                       bool Enabled, TKMODrawEvent OnDraw, int32_t Id);

    TKMOMapper* GetMapper() const { return FMapper; }
    TKC* GetRoot() const { return FRoot; }
    const std::string& GetName() const { return FName; }
    uint8_t GetKind() const { return FKind; }
    bool GetEnabled() const { return FEnabled; }
    // Invalidates the view when the state changes (a dynamic root also dirties its buffer).
    void SetEnabled(bool Value);
    const TKMODrawEvent& GetOnDraw() const { return FOnDraw; }
    bool HasDrawCallback() const { return bool(FOnDraw); }
    int32_t GetId() const { return FId; }

private:
    TKMOMapper* FMapper;
    TKC* FRoot;
    std::string FName;
    uint8_t FKind;
    bool FEnabled;
    TKMODrawEvent FOnDraw;
    int32_t FId;
};

// What GetRegisteredItems hands out: a tree to walk (Root), or an entry that draws through its
// callback (Entry, Root nil).
struct TKMORegisteredItem {
    TKC* Root = nullptr;
    const TKMOMRegisteredKMO* Entry = nullptr;
};
using TKMORegisteredItems = std::vector<TKMORegisteredItem>;

class TKMOMapper : public TPaintPanel {
public:
    explicit TKMOMapper(QWidget* Owner = nullptr);
    ~TKMOMapper() override;

    // Virtual operations of the map view.
    virtual void SetMapCursor(TCursor Cursor);
    TCursor GetMapCursor() const { return FMapCursor; }
    virtual void DrawMap(TCanvas* Canvas, bool UseBuffer, bool StoreBuffer);
    // The topmost object drawn in the last paint whose geometry lies under ScreenPoint, or
    // nil; PartIndex becomes the part hit (from 1), -1 when none. An empty KindFilter admits
    // every kind; ExtraWidth widens named thick lines (map units).
    virtual TKMO* HitTest(const TPoint& ScreenPoint, int32_t& PartIndex, TKPartKindSet KindFilter,
                          int32_t ExtraWidth);

    void ConnectAppControl(IKPaintPanelHost& Host) override;
    void DisconnectAppControl() override;
    void DrawContent(TCanvas* Canvas, const TRect& Rect) override;
    void DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y) override;

    // Registration.
    int32_t RegisterLayer(TKC* Root, const std::string& Name, uint8_t Kind, bool UpdateExtent,
                          bool ZoomToExtent, TKMODrawEvent DrawCallback, bool Enabled, int32_t Id);
    void UnregisterAll();
    void GetRegisteredItems(TKMORegisteredItems& List) const;
    void GetRegisteredExtent(TKMapRect& Rect);
    void ZoomToExtent();
    int32_t GetRegisteredCount() const { return int32_t(FRegistrations.size()); }
    TKMOMRegisteredKMO* GetRegistered(int32_t Index) const;

    // View.
    void SetViewRect(const TKMapRect& Rect, bool Repaint, bool Notify);
    void CenterOn(const TKMapPoint& MapPoint);
    void SetDefaultView();
    void GetViewRect(TKMapRect& Rect) const { Rect = FContext.MapRect; }
    TKMapRect GetViewRect() const { return FContext.MapRect; }
    void GetScreenRect(TRect& Rect) const { Rect = FContext.ScreenRect; }
    TRect GetScreenRect() const { return FContext.ScreenRect; }
    double GetScale() const { return FContext.Scale; }
    void MapToScreen(const TKMapPoint& MapPoint, TPoint& ScreenPoint) const;
    void ScreenToMap(const TPoint& ScreenPoint, TKMapPoint& MapPoint) const;
    void AssignSettings(const TKMOMapper* Source);
    // Reloads the cells of the view; Repaint lets the roots notify when they loaded.
    void ViewChanged(bool Repaint);
    void BuildDisplayList();

    // Drawing.
    void SetBuffered(bool On);
    bool GetBuffered() const { return FBuffer != nullptr; }
    TCanvas* GetBufferCanvas() const;
    bool GetBufferDirty() const { return FBufferDirty; }
    void SetInteractive(bool On);
    bool IsInteractive() const { return !FContext.DrawAllLayers; }
    void SetLabelsSecondPass(bool On) { FContext.LabelsSecondPass = On; }
    void SetSelection(TMOSelObjContainers* Selection);
    TMOSelObjContainers* GetSelection() const { return FSelection; }
    // Draws again the objects of the map as the buffer holds it (not the overlays), over what
    // was drawn into the buffer after them (the geo images).
    void RedrawDrawnObjects(TCanvas* Canvas, bool OnlyShownOnImages);
    void DrawOverlays(TCanvas* Canvas);
    void DrawDisplayList(TCanvas* Canvas);
    // Parts drawn.
    int32_t DrawObject(TKMO* Object, const TKShapeRecord* MapData, bool Skip, bool NewStyle);
    void DrawGridAndScale(TCanvas* Canvas, bool WithScale);
    // The context of the last paint (its drawn list among it).
    TKDrawContext& GetDrawContext() { return FContext; }
    const std::vector<TKDisplayEntry>* GetDisplayList() const { return FDisplayList.get(); }
    int32_t GetDisplayCount() const { return FDisplayCount; }
    bool IsViewChangePending() const { return FViewChangePending; }

    // Observer of the registered roots (mask cfLoaded + cfSelection + cfGraphics).
    void RootChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags);
    void MarkBufferDirty() { FBufferDirty = true; }

    // Published settings; each setter invalidates when the value changes.
    TColor GetColorBckGnd() const { return FColorBckGnd; }
    void SetColorBckGnd(TColor Value);
    TColor GetColorMapBckGnd() const { return FColorMapBckGnd; }
    // The buffer is filled with it, so a change dirties the buffer.
    void SetColorMapBckGnd(TColor Value);
    TColor GetColorText() const { return FColorText; }
    void SetColorText(TColor Value);
    TColor GetColorGrid() const { return FColorGrid; }
    void SetColorGrid(TColor Value);
    bool GetShowScale() const { return FShowScale; }
    void SetShowScale(bool Value);
    bool GetShowText() const { return FContext.DrawTexts; }
    void SetShowText(bool Value);
    bool GetShow1ToXScale() const { return FShow1ToXScale; }
    void SetShow1ToXScale(bool Value);
    bool GetShowGrid() const { return FShowGrid; }
    void SetShowGrid(bool Value);
    bool GetShowGridText() const { return FShowGridText; }
    void SetShowGridText(bool Value);
    TMapPosTypes GetGridType() const { return FGridType; }
    void SetGridType(TMapPosTypes Value);
    const TImageList* GetIcons() const { return FContext.Icons; }
    void SetIcons(const TImageList* Value);

    // Plain settings.
    double RenderFactor = 1.0;
    bool AutoFit = true;
    int32_t MinViewWidth = 1;
    int32_t MaxViewWidth = 100000000;
    TKMapRect ViewBounds = EmptyMapRect;
    bool ScaleBarImperial = false;
    bool ShowGridTypeWithCoords = true;
    uint8_t PositionAngleFormat = 1;
    bool PositionAbsolute = true;
    // Shows the position under the mouse (not owned).
    QLabel* PositionControl = nullptr;
    // The control's font: the scale bar's text.
    TFont Font;

    TKMOAfterDrawEvent OnAfterDraw;
    TKMONotifyEvent OnViewChange;
    TKMONotifyEvent OnViewDrawn;
    // After every frame stored in the buffer (a view change, an invalidation, a resize).
    TKMONotifyEvent OnBufferDrawn;

protected:
    void Resize() override;

private:
    void ResetDrawSwitches(TCanvas* Canvas);
    void DrawSelection();
    void ObserveRoot(TKC* Root, bool On);
    // Forgets every entry of a root that is being freed.
    void DropRoot(TKC* Root);
    void FillMapBackground(TCanvas& Canvas);
    void GrowBuffer();
    bool VisibleInDisplayList(TKMO* Object, const TKShapeRecord* MapData) const;
    TKMO* HitTestObject(TKMO* Object, const TKMapPoint& MapPoint, const TPoint& ScreenPoint,
                        int32_t& PartIndex, TKPartKindSet KindFilter, int32_t ExtraWidth);

    TMOSelObjContainers* FSelection = nullptr;
    std::vector<std::unique_ptr<TKMOMRegisteredKMO>> FRegistrations;
    std::unique_ptr<TKHiddenCanvas> FBuffer;
    bool FBufferDirty = true;
    std::unique_ptr<std::vector<TKDisplayEntry>> FDisplayList;
    int32_t FDisplayCount = 0;
    TKDrawContext FContext;
    std::vector<TKMO*> FDrawnObjects;
    std::unique_ptr<TBitmap> FWorkBitmap;
    int32_t FSavedDrawnCount = 0;
    TKMapRect FRegisteredExtent = EmptyMapRect;
    TColor FColorBckGnd;
    TColor FColorMapBckGnd;
    TColor FColorText;
    TColor FColorGrid;
    bool FShowScale = false;
    bool FShow1ToXScale = false;
    TMapPosTypes FGridType = mptNE;
    bool FShowGrid = false;
    bool FShowGridText = true;
    bool FViewChangePending = false;
    TCursor FMapCursor = crDefault;
};

// The position under (X, Y) of a view given by its rectangles and scale, as the view's own
// position line shows it; empty outside ScreenRect (edges belong to it).
void MapPositionText(int32_t X, int32_t Y, const TRect& ScreenRect, const TKMapRect& ViewRect,
                     double Scale, uint8_t GridType, bool WithTypeName, uint8_t AngleFormat,
                     bool Absolute, std::string& Text);
