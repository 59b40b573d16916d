#pragma once

// Map objects that show a GPS position. TKMOLiveGPSPoint follows a receiver: it registers with
// the GPS controller, waits for the first fix once connected, moves to every position the
// filter hands it and draws a marker whose colours swap with each fix.
//
//     auto* point = NewItem<TKMOLiveGPSPoint>(root);
//     TKCGPSController::Instance()->RegisterLivePoint(point);
//     point->SetActive(true);                  // waiting for the first fix
//     point->SetPosition(6023150, 2510000, t, 0); // NZMG metres: active, shown, moved
//
// States: idle -> waiting (SetActive) -> active (the first fix, or SetActive(true) while
// waiting) -> waiting again when the receiver stops reporting valid sentences.

#include "gps/GPSFilter.h"
#include "mapengine/objects/KMO.h"

#include <functional>

class TCanvas;

class TKMOGPSPoint : public TKMO {
    KC_ITEM_CLASS(TKMOGPSPoint)
public:
    using TKMO::TKMO;

    virtual std::string GetTypeName() const { return "GPS Point"; }
    virtual bool IsActive() const = 0;
    virtual void SetActive(bool Value) = 0;
    // Moves the object to a map point.
    virtual void SetPositionPoint(const TKMapPoint& Point) = 0;
    // The marker at a screen point.
    virtual void DrawMarker(TCanvas& Canvas, int32_t X, int32_t Y) = 0;
    // Gives an object without a shape one at Point; nothing here.
    virtual void CreateShapeAt(const TKMapPoint& Point) {}
};

class TKMOLiveGPSPoint;
using TLiveGPSPointEvent = std::function<void(TKMOLiveGPSPoint* Sender)>;

class TKMOLiveGPSPoint : public TKMOGPSPoint, public ILiveGPSPoint {
    KC_ITEM_CLASS(TKMOLiveGPSPoint)
public:
    using TKMOGPSPoint::TKMOGPSPoint;
    // Leaves the GPS controller, whose filter must not reach a freed point.
    ~TKMOLiveGPSPoint() override;

    // Each setter stores a changed value and notifies cfValue; an equal one does nothing.
    virtual double GetStopTime() const { return FStopTime; }
    virtual void SetStopTime(double Value);
    virtual bool GetStayOnScreen() const { return FStayOnScreen; }
    virtual void SetStayOnScreen(bool Value);
    double GetSensitivity() const override { return FSensitivity; }
    virtual void SetSensitivity(double Value);
    virtual bool GetReceiving() const { return FReceiving; }
    void SetReceiving(bool Value) override;
    virtual bool GetRecording() const { return FRecording; }
    virtual void SetRecording(bool Value);
    void SetPosition(double Northing, double Easting, TDateTime FixTime, double Altitude) override;
    void MarkStop(TDateTime Time) override {}
    bool IsWanted() override { return FActive || FWaiting; }
    void ActiveRouteReceived(const std::string& RouteNo, IWaypointList* Waypoints) override;
    virtual void RequestLineDownload() {}
    virtual void RequestPointsDownload() {}

    bool IsActive() const override { return FActive; }
    void SetActive(bool Value) override;
    void SetPositionPoint(const TKMapPoint& Point) override;
    void DrawMarker(TCanvas& Canvas, int32_t X, int32_t Y) override;

    void SetProjector(TGPSProjector Projector) override { FProjector = std::move(Projector); }
    const TGPSProjector& GetProjector() const { return FProjector; }

    bool IsWaiting() const { return FWaiting; }
    int32_t GetFixCounter() const { return FFixCounter; }

    TLiveGPSPointEvent OnRouteReceived;
    TLiveGPSPointEvent OnStateChanged;
    TLiveGPSPointEvent OnRouteFinished;
    TLiveGPSPointEvent OnPositionChanged;

protected:
    void Raise(const TLiveGPSPointEvent& Event)
    {
        if (Event)
            Event(this);
    }

private:
    bool FRecording = false;
    bool FActive = false;
    bool FWaiting = false;
    bool FReceiving = false;
    double FSensitivity = 10.0;
    double FStopTime = 30.0;
    bool FStayOnScreen = true;
    int32_t FFixCounter = 0;
    TGPSProjector FProjector;
};
