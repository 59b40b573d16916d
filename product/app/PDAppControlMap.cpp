// The map views of the product: their limits, the six layers of a view, the hooks around every
// load of a view, the marks drawn over it, the legend's callbacks and the navigate mode.

#include "product/app/PDAppControl.h"

#include "appframework/documents/KCCompiledFileManager.h"
#include "appframework/paint/DrawRoutines.h"
#include "appframework/paint/KMOInterfaces.h"
#include "gps/GPSController.h"
#include "gps/GPSUnits.h"
#include "itemframework/text/KCGeometry.h"
#include "mapengine/legend/KDMOLegendCategory.h"
#include "mapengine/mapdata/KDMOLayer.h"
#include "mapengine/selection/MOSelObjContainers.h"
#include "mapengine/view/KMOIconMapper.h"
#include "mapengine/view/KMOEditInteractors.h"
#include "mapengine/view/KMONavInteractors.h"
#include "platform/core/QtText.h"
#include "platform/widgets/HintWindow.h"
#include "platform/widgets/Screen.h"
#include "product/app/PDActionControler.h"
#include "product/app/PDFormControler.h"
#include "product/app/PDMainFormInput.h"
#include "product/app/PDManager.h"
#include "product/data/PDUserInfo.h"
#include "product/data/PDUserMapObjs.h"
#include "product/forms/PDUserObjPropForm.h"
#include "routing/PDRouteClasses.h"
#include "terrain3d/KC3DOpenGLFm.h"

#include <QMenu>
#include <QWidget>

namespace {

// The narrowest and widest view a map may take, in map units, as SetupMapperDefaults hands them to
// the map.
constexpr int32_t MinMapViewWidth = 200;
constexpr int32_t MaxMapViewWidth = 200000000;
constexpr TKMapRect MapViewBounds{-151000000, 180000000, 215000000, -60000000};
// Every layer: the registration option of the product's views.
constexpr uint8_t LayerOption = uint8_t(-1);
constexpr TColor RouteStartFill = 0x0000FF;
constexpr uint16_t VK_ESCAPE = 27;

// Does nothing when there is no GPS controller, so the draw hooks can call it without asking
// first.
void RedrawLiveGPS()
{
    if (TKCGPSController* gps = TKCGPSController::AccessInstance(0))
        gps->RedrawLiveGPSPoints();
}

} // namespace

void TPDAppControl::SetupMapperDefaults(TKMOMapper* Map)
{
    if (!Map)
        return;
    Map->SetBuffered(true);
    Map->SetLabelsSecondPass(false);
    Map->SetShowScale(true);
    Map->MinViewWidth = MinMapViewWidth;
    Map->MaxViewWidth = MaxMapViewWidth;
    Map->ViewBounds = MapViewBounds;
}

// Registers the same layers for whichever map is passed, then loads its first view. Needs the data
// manager; without it the map stays without layers and without hooks.
void TPDAppControl::SetupMapperLayers(TKMOMapper* Map, const TKMapRect& View)
{
    TPDManager* manager = GetDataManager();
    if (!Map || !manager)
        return;
    Map->RegisterLayer(manager->GetMapData(), "DMD", LayerOption, false, false, nullptr, true, 0);
    Map->RegisterLayer(manager->GetUserMapObjs(), "User Defined", LayerOption, false, false,
                       nullptr, true, 1);
    Map->RegisterLayer(manager->GetIconPoints(), "Icons", LayerOption, false, false, nullptr, true,
                       0);
    Map->RegisterLayer(manager->GetGPSUnits(), "GPS", LayerOption, false, false, nullptr, true, 1);
    Map->RegisterLayer(manager->GetRoutes(), "Current Route", LayerOption, false, false, nullptr,
                       true, 1);
    // This layer has no data item behind it. The map calls DrawRouteStart for it instead, which
    // draws from RouteStart.
    Map->RegisterLayer(
        nullptr, "Route Start/End", LayerOption, false, false,
        [this](TKMOMapper* Sender, TKDrawContext& Context) { DrawRouteStart(Sender, Context); },
        true, 0);
    // The hooks come before the first view, so that its load shows and ends like every other.
    Map->OnViewChange = [this](TKMOMapper* Sender) { BeforeMapDraw(Sender); };
    Map->OnViewDrawn = [this](TKMOMapper* Sender) { AfterMapDraw(Sender); };
    // Each frame the map keeps anew holds the vector layers only: the next idle pass draws the
    // geo images of that view onto it, once.
    Map->OnBufferDrawn = [this](TKMOMapper* Sender) {
        // ImagesDrawn describes the main map alone; a new frame of the split map must not make the
        // idle pass draw the images again.
        if (Sender == MainMap)
            ImagesDrawn = false;
    };
    // Like the other hooks this one holds this, so the control must outlive the map's drawing.
    Map->OnAfterDraw = [this](TKMOMapper* Sender, TCanvas* Canvas) {
        DrawSplitMapExtent(Sender, Canvas);
    };
    Map->SetViewRect(View, true, true);
}

// First half of a pair with AfterMapDraw: interaction is switched off and the cursor set to the
// hourglass here, and both are put back there. Without the second call the map would stay deaf to
// the mouse.
void TPDAppControl::BeforeMapDraw(TKMOMapper* Sender)
{
    if (Sender)
        Sender->Interaction()->SetEnabled(false);
    if (TKAppControl::MainForm)
        TKAppControl::MainForm->setWindowTitle(ToQString(GetTitle() + " - Loading Map Data..."));
    SetScreenCursor(crHourGlass);
    if (MainFormInput && Sender && Sender->isVisible())
        MainFormInput->DropQueuedInput();
    // Done before the map reads its data, so that the load works with the refreshed files.
    // RefreshMapData passes true instead.
    if (TKCCompiledFileManager* files = GetCompiledFileManager())
        files->Refresh(false);
}

void TPDAppControl::AfterMapDraw(TKMOMapper* Sender)
{
    // The destructor restores interaction and cursor on every way out, also when a step below
    // throws. It runs last, so the map takes no input while the queue is being drained. A null
    // Sender still gets the cursor back.
    struct TRestore {
        TKMOMapper* Map;
        ~TRestore()
        {
            if (Map)
                Map->Interaction()->SetEnabled(true);
            SetScreenCursor(crDefault);
        }
    } restore{Sender};
    // Presses, moves and keys given while the map loaded are dropped; releases go through.
    if (MainFormInput)
        MainFormInput->DrainQueuedInput();
    if (FormControler)
        FormControler->RefreshToolWindows();
    // The terrain follows the main map, whichever map has just been loaded, and only while its
    // window is visible.
    if (FormControler && FormControler->View3DForm && FormControler->View3DForm->isVisible())
        FormControler->View3DForm->UpdateTerrain(MainMap, FormControler->TerrainBuilder, false);
    if (Sender == MainMap)
        RedrawLiveGPS();
}

// Marks on the main map which area the split map shows. The frame is drawn at each paint of the
// main map, so nothing has to be erased when either view moves.
void TPDAppControl::DrawSplitMapExtent(TKMOMapper* Sender, TCanvas* Canvas)
{
    // The live positions go on the main map's frames only: drawn while another view paints,
    // they would land in that view's picture, which shares the off-screen canvas.
    if (Sender == MainMap)
        RedrawLiveGPS();
    if (!Canvas || !SplitMap || !MainMap || Sender != MainMap)
        return;
    const TKMapRect split = SplitMap->GetViewRect();
    TPoint topLeft, bottomRight;
    MainMap->MapToScreen({split.Left, split.Top}, topLeft);
    MainMap->MapToScreen({split.Right, split.Bottom}, bottomRight);
    const TRect frame(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
    const TRect screen = MainMap->GetScreenRect();
    // When the split map shows an area outside the main map's screen there is nothing to mark. A
    // frame that lies partly outside is clamped, so its cut sides run along the screen edge.
    if (!RectsOverlap(frame, screen, false))
        return;
    Draw3DFrame(*Canvas, ClampRectToRect(frame, screen), false, true);
}

void TPDAppControl::DrawRouteStart(TKMOMapper* Sender, TKDrawContext& Context)
{
    // NoMapPoint stands for no start chosen; both coordinates must match it.
    if (RouteStart.x == NoMapPoint.x && RouteStart.y == NoMapPoint.y)
        return;
    if (!MainMap || !Context.Canvas || !PointInMapRect(MainMap->GetViewRect(), RouteStart, true))
        return;
    TPoint p;
    MainMap->MapToScreen(RouteStart, p);
    // The symbol has a fixed size in pixels whatever the zoom: a start at screen position 100, 50
    // is drawn in the rectangle from 96, 46 to 104, 54.
    DrawEllipseSymbol(*Context.Canvas, TRect(p.X - 4, p.Y - 4, p.X + 4, p.Y + 4), RouteStartFill,
                      clBlack, bsSolid, true);
}

void TPDAppControl::ApplyBackgroundCategory(TKDMOLegendCategory* Category)
{
    // An unchanged colour ends here, which saves a full redraw of the map.
    if (!Category || !MainMap || MainMap->GetColorMapBckGnd() == TColor(Category->FillColor))
        return;
    // The kept frame still has the old colour. It is marked before the new one is set, so that a
    // repaint this sets off does not show it again.
    MainMap->MarkBufferDirty();
    MainMap->SetColorMapBckGnd(TColor(Category->FillColor));
}

void TPDAppControl::RefreshMapData()
{
    if (TKCCompiledFileManager* files = GetCompiledFileManager())
        files->Refresh(true);
    // Setting the same view again looks idle but is what makes the map read the refreshed data.
    if (MainMap)
        MainMap->SetViewRect(MainMap->GetViewRect(), true, true);
}

// ---- interaction

void TPDAppControl::CreateEditInteractors()
{
    // The first interactor stands for the whole set: they are made together, once, so its presence
    // means that the others exist.
    if (AddPointInteractor)
        return;
    AddPointInteractor = std::make_shared<TKMOMapAddPoint>();
    AddPointInteractor->MinDistance = AddPointSpacing;
    InsertPointInteractor = std::make_shared<TKMOMapInsertPoint>();
    DeletePointInteractor = std::make_shared<TKMOMapDeletePoint>();
    // Ctrl-click with the delete tool does not delete the point but splits the line there; that
    // work is the control's, so the tool calls back.
    DeletePointInteractor->OnCtrlClick = [this](TKMO* Object, const TKMapPoint& Point) {
        SplitLineAtPoint(Object, Point);
    };
    MoveInteractor = std::make_shared<TKMOMapMove>();
    RotateInteractor = std::make_shared<TKMOMapRotate>();
    ScaleInteractor = std::make_shared<TKMOSimpleMapScale>();
    MovePointInteractor = std::make_shared<TKMOMapMovePoint>();
    DragSelectInteractor = std::make_shared<TKMOMapDragSelect>();
}

void TPDAppControl::SetAddPointSpacing(int32_t Pixels)
{
    // The value is kept apart from the tool because it may be set before the tool exists;
    // CreateEditInteractors then picks it up.
    AddPointSpacing = Pixels;
    if (AddPointInteractor)
        AddPointInteractor->MinDistance = Pixels;
}

// Rebuilds the main map's chain of interactors from nothing for the given mode: 0 navigates, 1 to
// 7 edit. A mode above 7 leaves the chain empty and the cursor as it was.
void TPDAppControl::SetInteractorMode(uint8_t Mode)
{
    if (!MainMap)
        return;
    CreateEditInteractors();
    // Connected once only, or each change of mode would add another popup. The handler looks up
    // MapPopupMenu at the moment of the click, so clearing that pointer is enough to turn the menu
    // off.
    if (!MapPopupLink) {
        MainMap->setContextMenuPolicy(Qt::CustomContextMenu);
        MapPopupLink = QObject::connect(MainMap, &QWidget::customContextMenuRequested,
                                        [this](const QPoint& At) {
                                            if (MapPopupMenu && MainMap)
                                                MapPopupMenu->popup(MainMap->mapToGlobal(At));
                                        });
    }
    IKCInteractionControler* chain = MainMap->Interaction();
    chain->Clear();
    MapPopupMenu = nullptr;
    // In the edit modes panning and zooming stay available, but the left button is given up to the
    // edit tool that joins the chain below.
    if (Mode >= 1 && Mode <= 7) {
        PanZoomInteractor->UseLeftButton = false;
        chain->AddInteractor(PanZoomInteractor, -1);
    }
    // The tool and the map cursor of each edit mode.
    struct TModeTool {
        std::shared_ptr<IInterface> Tool;
        TCursor Cursor;
    };
    // The mode is the index, so the order of the rows is fixed by the mode numbers: mode 5 gives
    // MoveInteractor with cursor 11. The cursor numbers do not run in step, as modes 2 and 3 show
    // with 8 and 7. Row 0 is a filler, since mode 0 is handled apart.
    const TModeTool tools[8] = {{nullptr, crDefault},
                                {AddPointInteractor, 6},
                                {DeletePointInteractor, 8},
                                {InsertPointInteractor, 7},
                                {MovePointInteractor, 10},
                                {MoveInteractor, 11},
                                {RotateInteractor, 12},
                                {ScaleInteractor, 13}};
    if (Mode == 0) {
        if (ShowMapInfoOnClick || ShowIconInfoOnClick) {
            // The selection tool enters the chain ahead of the navigation. With NavigatorType 1 it
            // is limited to Shift.
            SelectInteractor->ShiftOnly = NavigatorType == 1;
            chain->AddInteractor(SelectInteractor, -1);
        }
        if (NavigatorType == 1) {
            chain->AddInteractor(SimpleZoomPan, -1);
        } else {
            PanZoomInteractor->UseLeftButton = true;
            chain->AddInteractor(PanZoomInteractor, -1);
            // The popup menu is there only in mode 0 and with a navigator other than type 1; in
            // the other cases the pointer stays null from above.
            MapPopupMenu = Commands ? Commands->MapPopup.get() : nullptr;
        }
        MainMap->SetMapCursor(crDefault);
    } else if (Mode <= 7) {
        chain->AddInteractor(tools[Mode].Tool, -1);
        MainMap->SetMapCursor(tools[Mode].Cursor);
    }
    // Stored before the form is told, so that the form finds the new mode when it asks.
    InteractorMode = Mode;
    if (FormControler && FormControler->UserObjPropForm)
        FormControler->UserObjPropForm->InteractorModeChanged();
}

void TPDAppControl::SetNavigatorType(uint8_t Type)
{
    NavigatorType = Type;
    // In an edit mode the choice is only remembered; it takes effect on the return to mode 0. An
    // open split map keeps the navigator it was opened with.
    if (InteractorMode == 0)
        SetInteractorMode(0);
}

void TPDAppControl::MainFormKeyDown(QObject* Sender, uint16_t& Key, TShiftState Shift)
{
    // Escape hides the hint and clears the selection, but is not used up: it still goes on to the
    // keyboard navigator below.
    if (Key == VK_ESCAPE) {
        if (MainMap)
            if (THintWindow* hint = MainMap->GetHintWindow())
                hint->hide();
        Selection->Select(nullptr, false);
    }
    if (MainMap)
        KeyboardNavigator->KeyDown(MainMap, Key, Shift);
}

void TPDAppControl::MainFormKeyUp(QObject* Sender, uint16_t& Key, TShiftState Shift)
{
    // The navigator gets the releases as well as the presses, so it can tell when a held key ends.
    if (MainMap)
        KeyboardNavigator->KeyUp(MainMap, Key, Shift);
}
