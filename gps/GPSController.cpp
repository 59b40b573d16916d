/*
 * Links one GPS source to the live points on the map. RegisterLivePoint makes the source on first
 * need and hooks each point's events, and Connect then sets the datum and port and opens the
 * receiver. A source class must be set before either, since GetGPS answers null until GetSource
 * has made a source. Progress and outcome go out through StatusMessage, while two timers give up a
 * search and redraw the active markers.
 */
#include "gps/GPSController.h"

#include "appframework/control/KProcessGate.h"
#include "gps/GPSMapPoints.h"
#include "itemframework/text/KCTexts.h"
#include "itemframework/items/KCTraveler.h"
#include "itemframework/items/KSingleton.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/system/Timer.h"

namespace {

// Answers a reference to the slot, so AccessInstance and the destructor can both replace what it
// holds.
TKCGPSController*& StoredController()
{
    static TKCGPSController* Stored = nullptr;
    return Stored;
}

} // namespace

TKCGPSController* TKCGPSController::AccessInstance(int32_t Request)
{
    TKCGPSController*& stored = StoredController();
    switch (Request) {
    case 0:
        return stored;
    case 1:
        if (!stored)
            stored = new TKCGPSController(TCreateKey{});
        return stored;
    case 2:
        // Only the pointer is dropped; the object is not deleted here, and a later request 1 makes
        // a new one.
        stored = nullptr;
        return nullptr;
    default:
        RaiseIllegalInstanceRequest(Request);
    }
}

TKCGPSController::TKCGPSController()
{
    RaiseAccessThroughInstance("TKCGPSController");
}

// TCreateKey is private, so only AccessInstance gets past the public constructor, which raises.
// Both timer handlers capture this.
TKCGPSController::TKCGPSController(TCreateKey)
    : FSearchTimer(std::make_unique<TTimer>()), FRedrawTimer(std::make_unique<TTimer>())
{
    FSearchTimer->SetInterval(SearchTimeout);
    FSearchTimer->OnTimer = [this] { SearchTimedOut(); };
    FRedrawTimer->SetInterval(RedrawInterval);
    FRedrawTimer->OnTimer = [this] { RedrawLiveGPSPoints(); };
}

TKCGPSController::~TKCGPSController()
{
    // An instance already forgotten by request 2 must not clear the slot of its successor.
    if (StoredController() == this)
        StoredController() = nullptr;
    if (FSearchTimer)
        FSearchTimer->SetEnabled(false);
    if (FRedrawTimer)
        FRedrawTimer->SetEnabled(false);
}

void TKCGPSController::StatusMessage(int32_t Id)
{
    // Stored before the gate is asked for, so GetStatusMessage answers the latest message even
    // with no gate.
    FStatusMessage = Id;
    // A unit freed at shutdown may clear the message after the gate is gone.
    if (TKProcessGate* gate = TKProcessGate::AccessInstance(0))
        gate->NotifyMessage(this, Id, 0, 0);
}

TNMEAGPSFilter* TKCGPSController::GetSource()
{
    // The waypoint event is hooked just once, when the source is made. If the source class gives
    // nothing, FSource stays empty and the next call tries again.
    if (!FSource && FSourceClass) {
        FSource = FSourceClass();
        if (INMEAGPS* gps = GetGPS())
            gps->SetOnWaypointUpdate([this](void*, int32_t Expected, const std::string& Current) {
                WaypointProgress(Expected, Current);
            });
    }
    return FSource.get();
}

INMEAGPS* TKCGPSController::GetGPS()
{
    return FSource ? FSource->GetGPS() : nullptr;
}

void TKCGPSController::RegisterLivePoint(TKMOLiveGPSPoint* Point)
{
    if (!Point)
        return;
    if (TNMEAGPSFilter* source = GetSource())
        source->Register(Point);
    Point->OnRouteReceived = [](TKMOLiveGPSPoint*) {};
    Point->OnStateChanged = [this](TKMOLiveGPSPoint* Sender) { PointStateChanged(Sender); };
    Point->OnRouteFinished = [this](TKMOLiveGPSPoint*) { StatusMessage(msgCleared); };
}

void TKCGPSController::UnregisterLivePoint(TKMOLiveGPSPoint* Point)
{
    if (FSource && Point)
        FSource->Unregister(Point);
}

// The point is unregistered first, so AnyPointWanted looks only at the others. With a second point
// still wanted, the receiver stays connected.
void TKCGPSController::LivePointFreed(TKMOLiveGPSPoint* Point, bool Wanted)
{
    UnregisterLivePoint(Point);
    if (Wanted && !AnyPointWanted())
        Disconnect();
}

bool TKCGPSController::AnyPointWanted() const
{
    if (!FSource)
        return false;
    for (ILiveGPSPoint* point : FSource->Points())
        if (point->IsWanted())
            return true;
    return false;
}

void TKCGPSController::PointStateChanged(TKMOLiveGPSPoint* Point)
{
    // The first state change starts the periodic redraw; a point that stops later does not turn it
    // off.
    FRedrawTimer->SetEnabled(true);
    // The marker is drawn over each frame of the view, and only for an active point.
    if (FMapper && Point && !Point->IsActive())
        FMapper->Refresh();
}

bool TKCGPSController::Connect(const TGPSPortSettings& Settings, bool Apply)
{
    // The datum is set before the open check, so it follows the map's grid even when the port is
    // already open.
    if (TNMEAGPSFilter* source = GetSource())
        source->SetDatum(FMapper ? FMapper->GetGridType() : 0);
    INMEAGPS* gps = GetGPS();
    if (!gps)
        return false;
    // An open port keeps its settings; those passed in are ignored until it is closed.
    if (gps->IsOpen())
        return true;
    // The settings must be in place before SetActive, which opens the port with them. Without
    // Apply the port keeps what it was last given.
    if (Apply) {
        gps->SetAutoSearch(Settings.AutoSearch);
        gps->SetPort(Settings.Port);
        gps->SetPortBaud(Settings.Baud);
        gps->SetPortParity(Settings.Parity);
        gps->SetPortDatabits(Settings.DataBits);
        gps->SetPortStopBits(Settings.StopBits);
    }
    gps->SetActive(true);
    // A failed open is no error yet while auto search is on: the ports that failed are named by
    // SearchTimedOut if nothing is found.
    if (gps->IsOpen() || gps->GetAutoSearch())
        return true;
    ReportOpenProblems("The GPS receiver could not be connected:");
    return false;
}

void TKCGPSController::ReportOpenProblems(const std::string& Lead)
{
    INMEAGPS* gps = GetGPS();
    ReportOpenProblems(Lead, gps ? gps->GetOpenProblems() : std::string());
}

void TKCGPSController::ReportOpenProblems(const std::string& Lead, const std::string& Problems)
{
    // With no problem recorded nothing is shown, so a search that merely heard nothing may end
    // without a box.
    if (Problems.empty())
        return;
    const std::string text = Lead + "\n" + Problems;
    if (OnOpenProblem)
        OnOpenProblem(text);
    else
        ShowError(text);
}

void TKCGPSController::StartSearchStatus(bool Searching)
{
    StatusMessage(Searching ? msgSearching : msgFound);
    FSearchTimer->SetInterval(SearchTimeout);
    // A receiver found in time turns the timer off, so SearchTimedOut does not run for it.
    FSearchTimer->SetEnabled(Searching);
}

void TKCGPSController::Disconnect()
{
    if (FSource)
        FSource->SetActive(false);
    FSearchTimer->SetEnabled(false);
    StatusMessage(msgCleared);
}

void TKCGPSController::SearchTimedOut()
{
    FSearchTimer->SetEnabled(false);
    StatusMessage(msgCleared);
    INMEAGPS* gps = GetGPS();
    // Read before the source is closed, so the text belongs to the search that has just ended.
    const std::string problems = gps ? gps->GetOpenProblems() : std::string();
    // Closed before the box: a search going on behind it would find a receiver only to drop it
    // when the box closes. The points that waited for it wait no more: the box ends the
    // connection, and Connect offers to try again.
    if (FSource) {
        FSource->SetActive(false);
        // A copy is walked, because stopping a point may change the source's own list. Only points
        // still waiting are stopped.
        const std::vector<ILiveGPSPoint*> points = FSource->Points();
        for (ILiveGPSPoint* p : points)
            if (auto* point = dynamic_cast<TKMOLiveGPSPoint*>(p);
                point && FSource->IsRegistered(p) && point->IsWaiting())
                point->SetActive(false);
    }
    ReportOpenProblems("No GPS receiver was found. These ports could not be used:", problems);
}

void TKCGPSController::WaypointProgress(int32_t Expected, const std::string& Current)
{
    // Count and name are set before the message goes out, so whoever reacts to it can read them.
    ReceivingWaypointCount = Expected;
    ReceivingWaypointName = Current;
    StatusMessage(msgReceivingWaypoint);
}

void TKCGPSController::RouteDownloaded(const std::string& Name, IWaypointList* Waypoints,
                                       int32_t Image)
{
    if (OnRouteDownloaded)
        OnRouteDownloaded(this, Name, Waypoints, Image);
}

IGPSRouteDownloadForm* TKCGPSController::GetDownloadForm()
{
    if (!FDownloadForm && FDownloadFormClass)
        FDownloadForm = FDownloadFormClass();
    return FDownloadForm.get();
}

void TKCGPSController::RedrawLiveGPSPoints()
{
    if (!FRoot || !FMapper)
        return;
    const TKMapRect view = FMapper->GetViewRect();
    TKCTraveler walk(FRoot);
    // Hidden items are walked too; whether a marker is drawn depends on the point being active and
    // in view.
    walk.SetVisibleOnly(false);
    for (walk.Start(FRoot); !walk.IsDone(); walk.Next()) {
        auto* point = dynamic_cast<TKMOLiveGPSPoint*>(walk.GetCurrent());
        if (!point || !point->IsActive())
            continue;
        const TKMapRect extent = point->GetExtent(false);
        if (IsEmptyMapRect(extent))
            continue;
        const TKMapPoint centre = MapRectCenter(extent);
        // Only the centre is tested: a marker whose centre lies just outside the view is not
        // drawn, even if its edge would show.
        if (!PointInMapRect(view, centre, true))
            continue;
        const TPoint at = FMapper->MapToScreen(centre);
        TCanvas* canvas = nullptr;
        // A buffered view takes the marker on its off-screen canvas and needs no repaint here.
        if (FMapper->GetBuffered()) {
            canvas = FMapper->GetBufferCanvas();
        } else {
            FMapper->Refresh();
            canvas = FMapper->GetCanvas();
        }
        if (canvas)
            point->DrawMarker(*canvas, at.X, at.Y);
    }
}
