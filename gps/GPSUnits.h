#pragma once

// The GPS receivers the user keeps: TPDGPSPoints, the root "GPS Units" (file "Padrel.gps"),
// holds TPDGPSPoint units. A unit is a live GPS point with stored port settings; while
// recording it writes its fixes into TPDGPSPlottedLine children, dropping points that lie on
// the line already drawn, and when its receiver sends an active route it offers to take the
// route over as points, a line or icons.
//
//     auto* unit = dynamic_cast<TPDGPSPoint*>(root->AddChild(TPDGPSPoint::ClassInfo.ClassCode()));
//     unit->SetAutoDetect(false);   // use the port settings below, no search
//     unit->SetPortBaud(9600);
//     unit->SetRecording(true);
//     unit->SetActive(true);        // registers with the GPS controller and connects

#include "gps/GPSMapPoints.h"
#include "gps/TrackThinning.h"

#include <cstdint>
#include <memory>

class TPDGPSPlottedLine;
class TTimer;
class TWaypointList;
struct TGPSPortSettings;

class TPDGPSPoint : public TKMOLiveGPSPoint {
    KC_ITEM_CLASS(TPDGPSPoint)
public:
    enum : int32_t {
        piRecording = TKMOLiveGPSPoint::PropEnd,
        piConnected,
        piSensitivity,
        piStayOnScreen,
        piPort,
        piPortBaud,
        piPortDataBits,
        piPortParity,
        piPortStopBits,
        piAutoDetect,
        piAutoConnect,
        PropEnd
    };

    // What the unit asks for when the receiver sends a route.
    enum TDownloadChoice : int32_t { dcNo, dcPoints, dcLine, dcIcons };

    // Leaves the GPS controller when freed, as every live point does.
    TPDGPSPoint(TKC* Owner, int32_t UniqueCode, const std::string& Name);
    ~TPDGPSPoint() override;

    bool GetBool(int32_t Index) override;
    void SetBool(int32_t Index, bool Value) override;
    long double GetNumber(int32_t Index) override;
    void SetNumber(int32_t Index, long double Value) override;
    std::string GetText(int32_t Index) override;
    void GetChoices(int32_t Index, TStringList& Strings) override;

    TCommName GetPort() const { return FPort; }
    void SetPort(TCommName Value);
    uint16_t GetPortBaud() const { return FPortBaud; }
    void SetPortBaud(uint16_t Value);
    uint16_t GetPortDataBits() const { return FPortDataBits; }
    void SetPortDataBits(uint16_t Value);
    TCommParity GetPortParity() const { return FPortParity; }
    void SetPortParity(TCommParity Value);
    uint16_t GetPortStopBits() const { return FPortStopBits; }
    void SetPortStopBits(uint16_t Value);
    bool GetAutoDetect() const { return FAutoDetect; }
    void SetAutoDetect(bool Value);
    bool GetAutoConnect() const { return FAutoConnect; }
    void SetAutoConnect(bool Value);
    // The settings Connect is given: auto-search off, as they are applied.
    TGPSPortSettings PortSettings() const;

    void SetActive(bool Value) override;
    // A receiver lost while connected (silent, or its device gone) is waited for under
    // "Searching for GPS...", with no time-out: the unit stays connected until the user
    // disconnects it, and the fixes after it go on into the same track.
    void SetReceiving(bool Value) override;
    void SetPosition(double Northing, double Easting, TDateTime FixTime, double Altitude) override;
    // A change also ends the current track, so the next point starts a new line.
    void SetRecording(bool Value) override;
    void SyncPositionFromShape() override;
    // A 50 x 50 map-unit square with its lower-left corner at Point.
    void CreateShapeAt(const TKMapPoint& Point) override;
    void MarkStop(TDateTime Time) override;
    void RequestLineDownload() override { FRequestLine = true; }
    void RequestPointsDownload() override { FRequestPoints = true; }
    // Decides at once whether to ask (and then keeps the route from being decoded again); the
    // question, the download and any message follow from the event loop, on a copy of the
    // route as sent.
    void ActiveRouteReceived(const std::string& RouteNo, IWaypointList* Waypoints) override;
    // A route received is being, or is still to be, asked about or taken over.
    bool HasRouteToTake() const;

    // Marked: a point of the unit's own map position. Y northing and X easting in map units.
    void RecordTrackPoint(bool Marked, double Y, double X, TDateTime Time, double Altitude);

    // The track being recorded into; none once it left the unit (freed or moved elsewhere).
    TPDGPSPlottedLine* CurrentTrack() const { return FTrack; }
    // Head, when it is the track being recorded, was cut in two: the fixes to come extend
    // Tail, the half that ends where the receiver is, and Head keeps its points.
    void TrackSplit(const TPDGPSPlottedLine& Head, TPDGPSPlottedLine& Tail);
    // Line's vertices were edited by the user. When it is the track being recorded, the next
    // fix goes after the vertex now last, and nothing recorded before the edit thins it away.
    void TrackEdited(const TPDGPSPlottedLine& Line);
    // Forgets the current track when it is the child leaving.
    int32_t RemoveChild(TKCItem* Item, bool NotifyItem) override;
    TKMapPoint LastPosition() const { return FLast; }
    TKMapPoint PreviousPosition() const { return FPrevious; }
    bool HasAsked() const { return FAsked; }
    bool HasDownloadRequest() const { return FRequestPoints || FRequestLine || FRequestIcons; }

private:
    TPDGPSPlottedLine* NewTrack(const std::string& Name);
    void TakeRoute();
    void DownloadRoute(IWaypointList* Waypoints, const std::string& RouteName);

    TCommName FPort = cnCOM1;
    uint16_t FPortBaud = 4800;
    uint16_t FPortDataBits = 8;
    TCommParity FPortParity = cpNone;
    uint16_t FPortStopBits = 1;
    bool FAutoDetect = true;
    bool FAutoConnect = false;

    TPDGPSPlottedLine* FTrack = nullptr;
    TKMapPoint FLast{-1, -1};
    TKMapPoint FPrevious{-1, -1};
    // The vertex before the last, kept; the fixes since it decide whether the last may move.
    TKMapPoint FAnchor{-1, -1};
    TTrackThinning FThinning;
    bool FStopMarked = false;
    TDateTime FStopTime = 0;
    bool FRequestPoints = false;
    bool FRequestLine = false;
    bool FRequestIcons = false;
    bool FAsked = false;
    // Set while the unit is being disconnected: the receiver it lets go of is not lost.
    bool FDisconnecting = false;
    // A window opened inside the receiver's event would stop its polling while it is up (a
    // timer does not fire again inside its own tick): the route is taken from a timer of its
    // own, once the receiver is done with the sentence.
    std::unique_ptr<TTimer> FRouteTimer;
    std::unique_ptr<TWaypointList> FRoute;
    bool FAskPending = false;
    bool FTakingRoute = false;
};

class TPDGPSPoints : public TPDGPSPoint {
    KC_ITEM_CLASS(TPDGPSPoints)
public:
    using TPDGPSPoint::TPDGPSPoint;
};
