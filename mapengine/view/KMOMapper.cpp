/*
 * Keeps the list of registered map roots and the rectangle of the map that the view shows.
 * FContext holds the screen rectangle, map rectangle and scale that coordinate conversion uses;
 * SetViewRect fits the map rectangle to the screen and derives the scale from the two. It can then
 * rebuild the display list and have the roots' creche controls load cells for the new view.
 * Observers on the roots lead to RootChanged, which drops destroyed roots, forgets drawn objects
 * after removals and zooms after loading. FBufferDirty marks the buffered picture as stale, while
 * Invalidate asks for a paint.
 */
#include "mapengine/view/KMOMapper.h"

#include "appframework/paint/KHiddenCanvas.h"
#include "appframework/paint/PaintPanelHost.h"
#include "itemframework/items/KCTypes.h"
#include "itemframework/items/KObserverManager.h"
#include "mapengine/mapdata/KDMOCrecheControl.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/core/QtText.h"

#include <QLabel>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// cfLoaded + cfSelection + cfGraphics (0x540), and removals: the drawn list and the display list
// hold objects that a removal frees, and a root freed while registered must leave the view.
constexpr int32_t RootObserverMask =
    cfLoaded | cfSelection | cfGraphics | cfChildRemoved | cfDestroying;
constexpr double DefaultViewScale = 3e-5;
constexpr size_t DisplayListCapacity = 1500;

// Round half to even, saturated to the map grid's integers.
MapUnit RoundUnit(double V)
{
    // Only NaN differs from itself; it must be caught here because converting it to an integer is
    // undefined.
    if (!(V == V))
        return 0;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(V);
    if (r >= double(std::numeric_limits<MapUnit>::max()))
        return std::numeric_limits<MapUnit>::max();
    if (r <= double(std::numeric_limits<MapUnit>::min()))
        return std::numeric_limits<MapUnit>::min();
    return MapUnit(r);
}

MapUnit Cut(int64_t V)
{
    return MapUnit(std::clamp<int64_t>(V, std::numeric_limits<MapUnit>::min(),
                                       std::numeric_limits<MapUnit>::max()));
}

// A width about the centre's easting, a height about its northing.
void PlaceWidth(TKMapRect& R, MapUnit CX, int64_t W)
{
    // The right edge is counted from the left, so an odd width survives the halving: centre 100
    // and width 5 give 98 to 103.
    R.Left = Cut(int64_t(CX) - W / 2);
    R.Right = Cut(int64_t(R.Left) + W);
}

void PlaceHeight(TKMapRect& R, MapUnit CY, int64_t H)
{
    R.Bottom = Cut(int64_t(CY) - H / 2);
    R.Top = Cut(int64_t(R.Bottom) + H);
}

TKMapRect Shifted(const TKMapRect& R, int64_t DX, int64_t DY)
{
    // Sums are formed in 64 bits and each edge is cut on its own, so a shift past the grid's limit
    // narrows the rectangle instead of wrapping round.
    return {Cut(int64_t(R.Left) + DX), Cut(int64_t(R.Top) + DY), Cut(int64_t(R.Right) + DX),
            Cut(int64_t(R.Bottom) + DY)};
}

TKDMOCrecheControl* CrecheOf(TKC* Root)
{
    // Roots of other classes are allowed: they have no creche control, and callers skip the view
    // rectangle and cell loading for them.
    auto* root = dynamic_cast<TKDMORoot*>(Root);
    return root ? root->GetCrecheControl() : nullptr;
}

// Only the address matters. ObserveRoot passes it in the callback it builds for registering and
// again in the separate one it builds for deregistering.
const char RootChangedCode = 0;

} // namespace

// ---- registration entries ----

TKMOMRegisteredKMO::TKMOMRegisteredKMO(TKMOMapper* Mapper, TKC* Root, const std::string& Name,
                                       uint8_t Kind, bool Enabled, TKMODrawEvent OnDraw,
                                       int32_t Id)
    : FMapper(Mapper), FRoot(Root), FName(Name), FKind(Kind), FEnabled(Enabled),
      FOnDraw(std::move(OnDraw)), FId(Id)
{
}

void TKMOMRegisteredKMO::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    if (!FMapper)
        return;
    // The buffer holds the dynamic roots: showing or hiding one makes it stale.
    if (dynamic_cast<TKDMORoot*>(FRoot))
        FMapper->MarkBufferDirty();
    FMapper->Invalidate();
}

// ---- the view ----

TKMOMapper::TKMOMapper(QWidget* Owner)
    : TPaintPanel(Owner), FWorkBitmap(std::make_unique<TBitmap>()), FColorBckGnd(clBtnFace),
      FColorMapBckGnd(clBtnFace), FColorText(clBtnText), FColorGrid(clGray)
{
    SetIndentBorderStyle(ibsSunken);
    InitDrawContext(FContext, nullptr, TRect(-1, -1, -1, -1), EmptyMapRect, 1.0);
    // The context points into this view's own members, so these fields are set after
    // InitDrawContext, where nothing it writes can replace them.
    FContext.DrawnObjects = &FDrawnObjects;
    FContext.DrawnCount = 0;
    FContext.WorkBitmap = FWorkBitmap.get();
    FContext.DrawTexts = true;
    SetDefaultView();
}

TKMOMapper::~TKMOMapper()
{
    // The observer callbacks capture this view, so they must be gone before it is.
    UnregisterAll();
    // A selection that has since been linked to another view keeps that link.
    if (FSelection && FSelection->Mapper() == this)
        FSelection->SetMapper(nullptr);
}

void TKMOMapper::SetMapCursor(TCursor Cursor)
{
    if (Cursor == FMapCursor)
        return;
    FMapCursor = Cursor;
    setCursor(CursorShape(Cursor));
}

void TKMOMapper::ConnectAppControl(IKPaintPanelHost& Host)
{
    TPaintPanel::ConnectAppControl(Host);
    TPoint* buffer = nullptr;
    int16_t capacity = 0;
    Host.GetPointBuffer(buffer, capacity);
    FContext.PointBuffer = buffer;
    // A negative capacity becomes 0; cast directly, -1 would turn into 65535 points.
    FContext.PointBufferCapacity = uint16_t(std::max<int16_t>(capacity, 0));
}

void TKMOMapper::DisconnectAppControl()
{
    UnregisterAll();
    // The buffer belongs to the host.
    FContext.PointBuffer = nullptr;
    FContext.PointBufferCapacity = 0;
    TPaintPanel::DisconnectAppControl();
}

void TKMOMapper::ObserveRoot(TKC* Root, bool On)
{
    if (!Root)
        return;
    // Asks with 1 to register and 0 to deregister. A null manager leaves nothing to do in either
    // case.
    TKObserverManager* manager = TKObserverManager::AccessInstance(On ? 1 : 0);
    if (!manager)
        return;
    const TKObserverCallback callback(
        &RootChangedCode, [this](TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags) {
            RootChanged(Subject, Sender, Flags);
        });
    if (On)
        manager->RegisterObserver(this, Root, callback, RootObserverMask, true);
    else
        manager->DeregisterObserver(this, Root, callback);
}

int32_t TKMOMapper::RegisterLayer(TKC* Root, const std::string& Name, uint8_t Kind,
                                  bool UpdateExtent, bool ZoomToExtent, TKMODrawEvent DrawCallback,
                                  bool Enabled, int32_t Id)
{
    FRegistrations.push_back(std::make_unique<TKMOMRegisteredKMO>(
        this, Root, Name, Kind, Enabled, std::move(DrawCallback), Id));
    // The index holds until entries are erased: DropRoot moves later ones down and UnregisterAll
    // clears them all.
    const int32_t index = int32_t(FRegistrations.size()) - 1;
    if (Root) {
        // The creche control gets the address of the view's live rectangle, and the same address
        // is handed back when the root is unregistered or dropped.
        if (TKDMOCrecheControl* creche = CrecheOf(Root))
            creche->AddViewRect(&FContext.MapRect);
        ObserveRoot(Root, true);
    }
    if (UpdateExtent) {
        TKMapRect extent;
        // The new entry is already in the list, so an enabled root without a draw callback counts
        // towards the extent.
        GetRegisteredExtent(extent);
        if (ZoomToExtent)
            SetViewRect(FRegisteredExtent, true, false);
    }
    return index;
}

void TKMOMapper::UnregisterAll()
{
    // Roots are released while the entries still name them; the list is cleared only afterwards.
    // An entry without a root has nothing to release.
    for (auto& entry : FRegistrations) {
        if (TKC* root = entry->GetRoot()) {
            ObserveRoot(root, false);
            if (TKDMOCrecheControl* creche = CrecheOf(root))
                creche->RemoveViewRect(&FContext.MapRect);
        }
    }
    FRegistrations.clear();
    // Nothing drawn from the old trees may be hit or drawn again.
    FContext.DrawnCount = 0;
    FSavedDrawnCount = 0;
    FDisplayCount = 0;
    FBufferDirty = true;
    Invalidate();
}

void TKMOMapper::DropRoot(TKC* Root)
{
    if (TKDMOCrecheControl* creche = CrecheOf(Root))
        creche->RemoveViewRect(&FContext.MapRect);
    ObserveRoot(Root, false);
    // Erases every entry of this root, not just the first, and destroys the entry objects, so
    // pointers from GetRegistered to them end here.
    std::erase_if(FRegistrations, [Root](const auto& E) { return E->GetRoot() == Root; });
    FContext.DrawnCount = 0;
    FSavedDrawnCount = 0;
    FDisplayCount = 0;
    FBufferDirty = true;
    Invalidate();
}

TKMOMRegisteredKMO* TKMOMapper::GetRegistered(int32_t Index) const
{
    if (Index < 0 || Index >= int32_t(FRegistrations.size()))
        return nullptr;
    return FRegistrations[size_t(Index)].get();
}

void TKMOMapper::GetRegisteredItems(TKMORegisteredItems& List) const
{
    List.clear();
    for (const auto& entry : FRegistrations) {
        // Each item carries either a root or an entry, never both. An entry with a draw callback
        // is listed as itself even if it has a root.
        if (entry->GetRoot() && !entry->HasDrawCallback())
            List.push_back({entry->GetRoot(), nullptr});
        else
            List.push_back({nullptr, entry.get()});
    }
}

void TKMOMapper::GetRegisteredExtent(TKMapRect& Rect)
{
    // The result is kept in FRegisteredExtent as well as returned, and the callers that zoom read
    // the member. With no enabled root to measure it stays empty, and SetViewRect then leaves the
    // view unchanged.
    FRegisteredExtent = EmptyMapRect;
    for (const auto& entry : FRegistrations) {
        if (!entry->GetEnabled() || entry->HasDrawCallback() || !entry->GetRoot())
            continue;
        FRegisteredExtent = UnionMapRects(
            FRegisteredExtent, TKMO::GetExtentOf(entry->GetRoot(), EmptyMapRect, false, false));
    }
    Rect = FRegisteredExtent;
}

void TKMOMapper::ZoomToExtent()
{
    TKMapRect extent;
    GetRegisteredExtent(extent);
    // Unlike the zoom in RegisterLayer, this one notifies, so the display list is rebuilt and
    // cells are loaded.
    SetViewRect(FRegisteredExtent, true, true);
}

// ---- the view rectangle ----

void TKMOMapper::SetViewRect(const TKMapRect& Rect, bool Repaint, bool Notify)
{
    // An empty rectangle is refused before anything changes, so the previous view stays.
    if (IsEmptyMapRect(Rect))
        return;
    FBufferDirty = true;
    const int64_t sw = int64_t(FContext.ScreenRect.Right) - FContext.ScreenRect.Left;
    const int64_t sh = int64_t(FContext.ScreenRect.Bottom) - FContext.ScreenRect.Top;

    TKMapRect r = NormalizeMapRect(Rect, true);
    const TKMapPoint c = MapRectCenter(r);
    int64_t w = int64_t(r.Right) - r.Left;
    int64_t h = int64_t(r.Top) - r.Bottom;
    // Height over width as requested. It is taken before the width limits, which scale the height
    // by the same ratio and keep the centre.
    const double a = w > 0 ? double(h) / double(w) : 1.0;

    if (w < MinViewWidth || w > MaxViewWidth) {
        w = w < MinViewWidth ? MinViewWidth : MaxViewWidth;
        h = RoundUnit(a * double(w));
        PlaceWidth(r, c.x, w);
        PlaceHeight(r, c.y, h);
    }
    // The shorter side grows until the shape matches the screen, so the requested area is not
    // cropped. On a 200 by 100 screen s is 0.5: a 1000 by 200 request becomes 1000 by 500, and a
    // 1000 by 1000 one becomes 2000 by 1000. Before the view has a size this step is skipped.
    if (sw > 0 && sh > 0) {
        const double s = double(sh) / double(sw);
        if (a < s)
            PlaceHeight(r, c.y, RoundUnit(s * double(w)));
        else if (a > s)
            PlaceWidth(r, c.x, RoundUnit(double(h) / s));
    }
    // The view is shifted into the bounds, not shrunk. If it is larger than they are, the later
    // test wins and it ends at the right or top edge: with bounds 0 to 100, a view from -20 to 130
    // moves to 0 to 150, then to -50 to 100.
    if (!IsEmptyMapRect(ViewBounds)) {
        const TKMapRect& b = ViewBounds;
        if (r.Left < b.Left)
            r = Shifted(r, int64_t(b.Left) - r.Left, 0);
        if (r.Right > b.Right)
            r = Shifted(r, int64_t(b.Right) - r.Right, 0);
        if (r.Bottom < b.Bottom)
            r = Shifted(r, 0, int64_t(b.Bottom) - r.Bottom);
        if (r.Top > b.Top)
            r = Shifted(r, 0, int64_t(b.Top) - r.Top);
    }
    FContext.MapRect = r;
    const int64_t width = int64_t(r.Right) - r.Left;
    // Pixels per map unit: 800 pixels over 2000000 units give 0.0004. The fallback of 1.0 keeps
    // the scale above zero for a view without width, since conversions and drags divide by it.
    FContext.Scale = sw > 0 && width > 0 ? double(sw) / double(width) : 1.0;
    // This must follow the new rectangle and scale, because both calls read FContext.MapRect.
    if (Notify) {
        BuildDisplayList();
        ViewChanged(Repaint);
    }
    if (Repaint)
        Invalidate();
}

void TKMOMapper::CenterOn(const TKMapPoint& MapPoint)
{
    const TKMapPoint c = MapRectCenter(FContext.MapRect);
    if (c == MapPoint)
        return;
    // Shifting by the difference of the centres keeps the size. SetViewRect may still move the
    // result back inside ViewBounds.
    SetViewRect(Shifted(FContext.MapRect, int64_t(MapPoint.x) - c.x, int64_t(MapPoint.y) - c.y),
                true, true);
}

void TKMOMapper::SetDefaultView()
{
    FContext.ScreenRect = TRect(0, 0, Width(), Height());
    FContext.Scale = DefaultViewScale;
    // The map's lower left corner is the origin. A view 300 pixels high covers 300 / 0.00003 =
    // 10000000 units.
    FContext.MapRect = {0, RoundUnit(Height() / DefaultViewScale),
                        RoundUnit(Width() / DefaultViewScale), 0};
    FRegisteredExtent = FContext.MapRect;
}

void TKMOMapper::MapToScreen(const TKMapPoint& MapPoint, TPoint& ScreenPoint) const
{
    ScreenPoint = ::MapToScreen(MapPoint, FContext.ScreenRect, FContext.MapRect, FContext.Scale);
}

void TKMOMapper::ScreenToMap(const TPoint& ScreenPoint, TKMapPoint& MapPoint) const
{
    MapPoint = ::ScreenToMap(ScreenPoint, FContext.ScreenRect, FContext.MapRect, FContext.Scale);
}

void TKMOMapper::AssignSettings(const TKMOMapper* Source)
{
    if (!Source)
        return;
    // Setters are used where a change needs a repaint. The limits and bounds copied directly take
    // effect at the next SetViewRect; registrations, selection and view rectangle stay this view's
    // own.
    SetIcons(Source->GetIcons());
    RenderFactor = Source->RenderFactor;
    AutoFit = Source->AutoFit;
    MinViewWidth = Source->MinViewWidth;
    MaxViewWidth = Source->MaxViewWidth;
    ViewBounds = Source->ViewBounds;
    SetColorBckGnd(Source->FColorBckGnd);
    SetColorMapBckGnd(Source->FColorMapBckGnd);
    SetColorText(Source->FColorText);
    SetColorGrid(Source->FColorGrid);
    SetShowScale(Source->FShowScale);
    SetShow1ToXScale(Source->FShow1ToXScale);
    SetGridType(Source->FGridType);
    PositionAngleFormat = Source->PositionAngleFormat;
    PositionAbsolute = Source->PositionAbsolute;
    SetShowGrid(Source->FShowGrid);
    SetShowGridText(Source->FShowGridText);
    // Both views now write their pointer position to the same label.
    PositionControl = Source->PositionControl;
}

void TKMOMapper::ViewChanged(bool Repaint)
{
    FViewChangePending = true;
    if (OnViewChange)
        OnViewChange(this);
    FBufferDirty = true;
    // By index: the roots' notifications may change the registrations.
    for (size_t i = 0; i < FRegistrations.size(); ++i)
        if (TKDMOCrecheControl* creche = CrecheOf(FRegistrations[i]->GetRoot()))
            creche->LoadCellsForView(FContext.MapRect, Repaint, RenderFactor);
}

void TKMOMapper::BuildDisplayList()
{
    FDisplayCount = 0;
    std::vector<TKDisplayEntry> scratch;
    // Without a display list the entries go to a local list and the count returns to 0, so it
    // never refers to entries that no longer exist.
    std::vector<TKDisplayEntry>& list = FDisplayList ? *FDisplayList : scratch;
    for (const auto& entry : FRegistrations) {
        // A hidden root adds nothing to draw.
        if (!entry->GetEnabled())
            continue;
        if (TKDMOCrecheControl* creche = CrecheOf(entry->GetRoot()))
            creche->CollectVisible(FContext.MapRect, list, FDisplayCount, RenderFactor);
    }
    if (!FDisplayList)
        FDisplayCount = 0;
}

void TKMOMapper::RootChanged(TKObservedItem* Subject, TKObservedItem* Sender, int32_t Flags)
{
    // Only the destruction of the observed root itself drops a registration. When a child reports
    // its own, the other flags are still examined below.
    if ((Flags & cfDestroying) && Subject == Sender) {
        for (const auto& entry : FRegistrations)
            if (entry->GetRoot() && static_cast<TKObservedItem*>(entry->GetRoot()) == Subject) {
                DropRoot(entry->GetRoot());
                // Leaving at once is necessary: DropRoot has erased entries from the list this
                // loop walks.
                return;
            }
        return;
    }
    if (Flags & cfChildRemoved) {
        // The objects drawn last may be gone: hit tests and redraws wait for the next paint.
        FContext.DrawnCount = 0;
        FSavedDrawnCount = 0;
        FDisplayCount = 0;
        FBufferDirty = true;
    }
    if (Flags & cfLoaded) {
        TKMapRect extent;
        GetRegisteredExtent(extent);
        // After a load the view jumps to the extent of all enabled roots, not just the one that
        // loaded.
        ZoomToExtent();
    }
    // A change sent by any other object does not by itself make the buffer stale; it only asks for
    // a paint.
    if (dynamic_cast<TKDMORoot*>(Sender))
        FBufferDirty = true;
    Invalidate();
}

// ---- buffer and modes ----

void TKMOMapper::GrowBuffer()
{
    // At least 1 by 1, so a view without a size still asks for a valid picture. Does nothing when
    // buffering is off.
    if (FBuffer)
        FBuffer->EnsureSize(std::max(Width(), 1), std::max(Height(), 1), false);
}

void TKMOMapper::SetBuffered(bool On)
{
    FBufferDirty = true;
    if (On) {
        // Switching on twice keeps the existing buffer and display list and only marks the picture
        // stale.
        if (!FBuffer) {
            FBuffer = std::make_unique<TKHiddenCanvas>();
            FBuffer->GetBitmap().PixelFormat = pf24bit;
        }
        // Sized at the first frame it keeps: the view is often resized before that, and
        // every fresh picture costs a page fault per 4 KB.
        if (!FDisplayList) {
            FDisplayList = std::make_unique<std::vector<TKDisplayEntry>>();
            FDisplayList->reserve(DisplayListCapacity);
            FDisplayCount = 0;
        }
    } else {
        FBuffer.reset();
        FDisplayList.reset();
        // The count goes back to 0 together with the list it indexes.
        FDisplayCount = 0;
    }
}

TCanvas* TKMOMapper::GetBufferCanvas() const
{
    return FBuffer ? &FBuffer->GetBitmap().Canvas() : nullptr;
}

void TKMOMapper::SetInteractive(bool On)
{
    if (On == IsInteractive())
        return;
    FContext.DrawAllLayers = !On;
    // Leaving interactive mode counts as a view change, so cells are requested again for the same
    // rectangle. Entering it only changes the flag.
    if (!On)
        ViewChanged(true);
}

void TKMOMapper::SetSelection(TMOSelObjContainers* Selection)
{
    FSelection = Selection;
    // The link runs both ways. The member is set first and the test skips a selection already
    // linked here, so a call back from SetMapper would find both sides settled.
    if (Selection && Selection->Mapper() != this)
        Selection->SetMapper(this);
}

void TKMOMapper::Resize()
{
    TPaintPanel::Resize();
    // Without AutoFit the screen rectangle keeps the value it had.
    if (AutoFit)
        FContext.ScreenRect = GetClientRect();
    // The same map rectangle goes through the fit again because the screen's shape may have
    // changed; this updates the scale and display list but does not itself ask for a paint.
    SetViewRect(FContext.MapRect, false, true);
}

void TKMOMapper::DoMouseMove(QObject* Sender, TShiftState Shift, int32_t X, int32_t Y)
{
    TPaintPanel::DoMouseMove(Sender, Shift, X, Y);
    if (!PositionControl)
        return;
    std::string text;
    MapPositionText(X, Y, FContext.ScreenRect, FContext.MapRect, FContext.Scale, FGridType,
                    ShowGridTypeWithCoords, PositionAngleFormat, PositionAbsolute, text);
    // Outside the screen rectangle the text comes back empty, which clears the label.
    PositionControl->setText(ToQString(text));
}

// ---- settings ----

void TKMOMapper::SetColorBckGnd(TColor Value)
{
    if (FColorBckGnd == Value)
        return;
    FColorBckGnd = Value;
    Invalidate();
}

void TKMOMapper::SetColorMapBckGnd(TColor Value)
{
    if (FColorMapBckGnd == Value)
        return;
    FColorMapBckGnd = Value;
    // The buffered picture must be redrawn for this colour. The frame, text and grid colours only
    // ask for a paint.
    FBufferDirty = true;
    Invalidate();
}

void TKMOMapper::SetColorText(TColor Value)
{
    if (FColorText == Value)
        return;
    FColorText = Value;
    Invalidate();
}

void TKMOMapper::SetColorGrid(TColor Value)
{
    if (FColorGrid == Value)
        return;
    FColorGrid = Value;
    Invalidate();
}

void TKMOMapper::SetShowScale(bool Value)
{
    if (FShowScale == Value)
        return;
    FShowScale = Value;
    Invalidate();
}

void TKMOMapper::SetShowText(bool Value)
{
    if (FContext.DrawTexts == Value)
        return;
    FContext.DrawTexts = Value;
    FBufferDirty = true;
    Invalidate();
}

void TKMOMapper::SetShow1ToXScale(bool Value)
{
    if (FShow1ToXScale == Value)
        return;
    FShow1ToXScale = Value;
    Invalidate();
}

void TKMOMapper::SetShowGrid(bool Value)
{
    if (FShowGrid == Value)
        return;
    FShowGrid = Value;
    Invalidate();
}

void TKMOMapper::SetShowGridText(bool Value)
{
    if (FShowGridText == Value)
        return;
    FShowGridText = Value;
    Invalidate();
}

void TKMOMapper::SetGridType(TMapPosTypes Value)
{
    if (FGridType == Value)
        return;
    FGridType = Value;
    // A hidden grid needs no repaint. The position text takes up the new type at the next mouse
    // move.
    if (FShowGrid)
        Invalidate();
}

void TKMOMapper::SetIcons(const TImageList* Value)
{
    if (FContext.Icons == Value)
        return;
    FContext.Icons = Value;
    Invalidate();
}

// ---- position text ----

void MapPositionText(int32_t X, int32_t Y, const TRect& ScreenRect, const TKMapRect& ViewRect,
                     double Scale, uint8_t GridType, bool WithTypeName, uint8_t AngleFormat,
                     bool Absolute, std::string& Text)
{
    Text.clear();
    // All four edges count as inside: with a right edge of 800, X = 800 still gets a position and
    // 801 leaves the text empty.
    if (X < ScreenRect.Left || X > ScreenRect.Right || Y < ScreenRect.Top ||
        Y > ScreenRect.Bottom)
        return;
    const TKMapPoint p = ::ScreenToMap(TPoint(X, Y), ScreenRect, ViewRect, Scale);
    FormatMapPosition(p, GridType, AngleFormat, Absolute, Text);
    if (WithTypeName) {
        std::string name;
        DatumName(GridType, name);
        Text = name + " " + Text;
    }
}
