#pragma once

// TKCGPSController: the one GPS controller of the process. It creates the position filter on
// first use, registers the live GPS points with it, shows the searching status and gives up a
// search after 20 seconds, and redraws the live points on the map every 2 seconds.
//
//     TKCGPSController* gps = TKCGPSController::Instance();
//     gps->SetSourceClass([] { return std::make_unique<TKCTarnelGPS>(); });
//     gps->SetMapper(&mapView);          // an IGPSMapView over the product's map view
//     gps->SetRoot(gpsUnitsRoot);        // walked for redraws
//     gps->RegisterLivePoint(unit);
//     gps->Connect(settings, true);
//
// The instance is reached through Instance only and stays until the process ends.

#include "gps/GPSFilter.h"
#include "mapengine/geometry/KMapTypes.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TCanvas;
class TKCItem;
class TKMOLiveGPSPoint;
class TTimer;

// What the controller and the GPS units need of the map view they draw on.
class IGPSMapView {
public:
    virtual ~IGPSMapView() = default;
    virtual TKMapRect GetViewRect() const = 0;
    virtual void CenterOn(const TKMapPoint& Point) = 0;
    virtual TPoint MapToScreen(const TKMapPoint& Point) const = 0;
    // 0 NZMG, 1 NZGD49, 2 NZGD2000.
    virtual int32_t GetGridType() const = 0;
    virtual bool GetBuffered() const = 0;
    // The off-screen canvas of a double-buffered view.
    virtual TCanvas* GetBufferCanvas() = 0;
    // Repaints the view now; GetCanvas then draws over what it shows.
    virtual void Refresh() = 0;
    virtual TCanvas* GetCanvas() = 0;
};

// The question asked when a receiver sends a complete active route.
class IGPSRouteDownloadForm {
public:
    virtual ~IGPSRouteDownloadForm() = default;
    // Modal: 0 No, 1 Points, 2 Line, 3 Icons.
    virtual int32_t ShowChoice() = 0;
    virtual std::string GetRouteName() const = 0;
};

struct TGPSPortSettings {
    TCommName Port = cnCOM1;
    int32_t Baud = 4800;
    int32_t DataBits = 8;
    TCommParity Parity = cpNone;
    int32_t StopBits = 1;
    bool AutoSearch = true;
};

using TGPSSourceClass = std::function<std::unique_ptr<TNMEAGPSFilter>()>;
using TGPSDownloadFormClass = std::function<std::unique_ptr<IGPSRouteDownloadForm>()>;
using TGPSRouteDownloadedEvent = std::function<void(void* Sender, const std::string& RouteName,
                                                    IWaypointList* Waypoints, int32_t IconImage)>;
// Shows the icon picker modally with its first icon selected; true on OK with an icon chosen.
using TGPSIconPicker = std::function<bool(int32_t& IconIndex)>;

class TKCGPSController {
public:
    static constexpr int32_t SearchTimeout = 20000; // ms
    static constexpr int32_t RedrawInterval = 2000; // ms
    // Status messages of the process gate.
    static constexpr int32_t msgCleared = 0;
    static constexpr int32_t msgSearching = 601;
    static constexpr int32_t msgFound = 605;
    static constexpr int32_t msgReceivingWaypoint = 609;

    // 0 the instance (may be none), 1 the instance made on first use, 2 forget it; any other
    // request raises "Illegal request %d in AccessInstance".
    static TKCGPSController* AccessInstance(int32_t Request);
    static TKCGPSController* Instance() { return AccessInstance(1); }

    // Raises "Access class TKCGPSController through Instance only".
    TKCGPSController();
    virtual ~TKCGPSController();
    TKCGPSController(const TKCGPSController&) = delete;
    TKCGPSController& operator=(const TKCGPSController&) = delete;

    void SetSourceClass(TGPSSourceClass SourceClass) { FSourceClass = std::move(SourceClass); }
    void SetMapper(IGPSMapView* Mapper) { FMapper = Mapper; }
    IGPSMapView* GetMapper() const { return FMapper; }
    void SetRoot(TKCItem* Root) { FRoot = Root; }
    TKCItem* GetRoot() const { return FRoot; }
    void SetDownloadFormClass(TGPSDownloadFormClass FormClass)
    {
        FDownloadFormClass = std::move(FormClass);
    }
    void SetIconPicker(TGPSIconPicker Picker) { FIconPicker = std::move(Picker); }
    const TGPSIconPicker& GetIconPicker() const { return FIconPicker; }

    // Made from the source class on first use; none while no class is set.
    TNMEAGPSFilter* GetSource();
    // The source's receiver interface; none while there is no source.
    INMEAGPS* GetGPS();

    void RegisterLivePoint(TKMOLiveGPSPoint* Point);
    void UnregisterLivePoint(TKMOLiveGPSPoint* Point);
    // A point is being freed. One that was connected or waiting (Wanted) takes its receiver
    // and its search with it, unless another point still wants them: nothing may go on
    // reading, reopening or saying "Searching for GPS..." for a unit that is gone.
    void LivePointFreed(TKMOLiveGPSPoint* Point, bool Wanted);

    // The datum follows the map view's grid; a closed port is set up (when Apply) and opened.
    // A port that cannot be opened (not a serial device, missing, in use) is named with why,
    // once, unless a search goes on; answers whether the port is open or a search runs.
    bool Connect(const TGPSPortSettings& Settings, bool Apply);
    // 601 while searching (and the time-out runs), else 605.
    void StartSearchStatus(bool Searching);
    void Disconnect();
    void RouteDownloaded(const std::string& Name, IWaypointList* Waypoints, int32_t Image);
    // Made on first use; none while no form class is set.
    IGPSRouteDownloadForm* GetDownloadForm();
    // Draws the marker of every active live point below the root that lies in the view.
    void RedrawLiveGPSPoints();
    // A status message of the process gate (0 clears it).
    void StatusMessage(int32_t Id);
    // The GPS message last told, until the controller clears it (0): what stands while other
    // work's messages come and go.
    int32_t GetStatusMessage() const { return FStatusMessage; }

    TTimer& SearchTimer() { return *FSearchTimer; }
    TTimer& RedrawTimer() { return *FRedrawTimer; }

    TGPSRouteDownloadedEvent OnRouteDownloaded;
    // Where the devices that could not be used are told; an error box when not set.
    std::function<void(const std::string&)> OnOpenProblem;

private:
    void ReportOpenProblems(const std::string& Lead);
    void ReportOpenProblems(const std::string& Lead, const std::string& Problems);
    struct TCreateKey {};
    explicit TKCGPSController(TCreateKey);
    void SearchTimedOut();
    bool AnyPointWanted() const;
    // A point stopped: its marker goes from the map now, not at whatever repaints it next.
    void PointStateChanged(TKMOLiveGPSPoint* Point);
    void WaypointProgress(int32_t Expected, const std::string& Current);

    std::unique_ptr<TNMEAGPSFilter> FSource;
    TGPSSourceClass FSourceClass;
    std::unique_ptr<TTimer> FSearchTimer;
    std::unique_ptr<TTimer> FRedrawTimer;
    IGPSMapView* FMapper = nullptr;
    TGPSDownloadFormClass FDownloadFormClass;
    std::unique_ptr<IGPSRouteDownloadForm> FDownloadForm;
    TGPSIconPicker FIconPicker;
    TKCItem* FRoot = nullptr;
    int32_t FStatusMessage = msgCleared;
};
