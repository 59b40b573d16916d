/*
 * Stands in for a receiver by keeping the handlers and link settings it is given in plain public
 * fields. The code under test installs handlers through the setters; the test then calls a raising
 * method such as GGA or ActiveRoute, which runs the matching handler synchronously with this
 * object as sender. Link setters store the value and append a line to Calls, while installing a
 * handler leaves no trace there. Settings and events are not linked: opening the link raises no
 * status, and events can be raised while it is closed.
 */
#pragma once

// A receiver without a port, for the code that listens to one: the test raises the events
// itself and reads back what was set up and switched on. Every call that changes the link is
// written to Calls ("port 2", "active 1", ...), in order.

#include "gps/KCGPSInterfaces.h"
#include "gps/WaypointList.h"

#include <string>
#include <vector>

class FakeNMEAGPS : public INMEAGPS {
public:
    // Each event has one handler slot, so a second assignment replaces the first, and an empty
    // handler switches the event off. The getters return the handler by value, which lets a caller
    // save it and put it back later.
    void SetOnStatus(TStatusEvent Value) override { OnStatus = std::move(Value); }
    TStatusEvent GetOnStatus() const override { return OnStatus; }
    void SetOnPosition(TPositionEvent Value) override { OnPosition = std::move(Value); }
    TPositionEvent GetOnPosition() const override { return OnPosition; }
    void SetOnSatteliteData(TSatteliteDataEvent Value) override { OnSats = std::move(Value); }
    TSatteliteDataEvent GetOnSatteliteData() const override { return OnSats; }
    void SetOnActiveRoute(TActiveRouteEvent Value) override { OnActiveRoute = std::move(Value); }
    TActiveRouteEvent GetOnActiveRoute() const override { return OnActiveRoute; }
    void SetOnBearing(TBearingEvent Value) override { OnBearing = std::move(Value); }
    TBearingEvent GetOnBearing() const override { return OnBearing; }
    void SetOnNavigationInfo(TNavigationInfoEvent Value) override { OnNav = std::move(Value); }
    TNavigationInfoEvent GetOnNavigationInfo() const override { return OnNav; }
    void SetOnMinGPSData(TMinGPSDataEvent Value) override { OnMinGPSData = std::move(Value); }
    TMinGPSDataEvent GetOnMinGPSData() const override { return OnMinGPSData; }
    void SetOnGeoPosition(TGeoPositionEvent Value) override { OnGeoPosition = std::move(Value); }
    TGeoPositionEvent GetOnGeoPosition() const override { return OnGeoPosition; }
    void SetOnDOP(TDOPEvent Value) override { OnDOP = std::move(Value); }
    TDOPEvent GetOnDOP() const override { return OnDOP; }
    void SetOnBearingDistance(TBearingDistanceEvent Value) override { OnBWC = std::move(Value); }
    TBearingDistanceEvent GetOnBearingDistance() const override { return OnBWC; }
    void SetOnUnhandled(TUnhandledEvent Value) override { OnUnhandled = std::move(Value); }
    TUnhandledEvent GetOnUnhandled() const override { return OnUnhandled; }
    void SetOnWaypointUpdate(TWaypointUpdateEvent Value) override
    {
        OnWaypointUpdate = std::move(Value);
    }
    TWaypointUpdateEvent GetOnWaypointUpdate() const override { return OnWaypointUpdate; }

    bool IsOpen() const override { return Open; }
    // Always succeeds and raises no status event; a test that needs one calls Status itself. The
    // line is added even if the state does not change, so repeated opens show up as repeated
    // "active 1" entries.
    void SetActive(bool Value) override
    {
        Open = Value;
        Calls.push_back(std::string("active ") + (Value ? "1" : "0"));
    }
    bool GetAutoSearch() const override { return AutoSearch; }
    void SetAutoSearch(bool Value) override
    {
        AutoSearch = Value;
        Calls.push_back(std::string("autosearch ") + (Value ? "1" : "0"));
    }
    TCommName GetPort() const override { return Port; }
    void SetPort(TCommName Value) override
    {
        Port = Value;
        // The number is the enum's underlying value, so expected lines depend on how TCommName is
        // numbered.
        Calls.push_back("port " + std::to_string(int(Value)));
    }
    int32_t GetPortBaud() const override { return Baud; }
    void SetPortBaud(int32_t Value) override
    {
        Baud = Value;
        Calls.push_back("baud " + std::to_string(Value));
    }
    TCommParity GetPortParity() const override { return Parity; }
    void SetPortParity(TCommParity Value) override
    {
        Parity = Value;
        Calls.push_back("parity " + std::to_string(int(Value)));
    }
    int32_t GetPortStopBits() const override { return StopBits; }
    void SetPortStopBits(int32_t Value) override
    {
        StopBits = Value;
        Calls.push_back("stopbits " + std::to_string(Value));
    }
    int32_t GetPortDatabits() const override { return DataBits; }
    void SetPortDatabits(int32_t Value) override
    {
        DataBits = Value;
        Calls.push_back("databits " + std::to_string(Value));
    }

    // A GGA fix as the decoder raises it.
    void GGA(double Latitude, double Longitude, TGPSQuality Quality, double Altitude = 0,
             TDateTime Time = 46000.5)
    {
        // Without a handler nothing happens. The literals fill arguments that callers cannot vary,
        // so a test needing other values has to call OnPosition directly. The default time 46000.5
        // is a day number plus half a day, which is noon.
        if (OnPosition)
            OnPosition(this, Time, Latitude, Longitude, Quality, 7, 1.2, Altitude, 30);
    }
    // The flag has the opposite sense to the one in GLL: a good fix is passed as false here and as
    // true there.
    void RMC(double Latitude, double Longitude, bool Warning, TDateTime Time = 46000.5)
    {
        if (OnMinGPSData)
            OnMinGPSData(this, Warning, Time, Latitude, Longitude, 5, 90, 20);
    }
    void GLL(double Latitude, double Longitude, bool Valid, TDateTime Time = 46000.5)
    {
        if (OnGeoPosition)
            OnGeoPosition(this, Valid, Time, Latitude, Longitude);
    }
    // A route as the decoder raises it: like TGPS, no RTE is decoded while the route-download
    // guard is set. False when the route was not raised.
    bool ActiveRoute(const std::string& RouteNo, IWaypointList& Waypoints)
    {
        // False covers both a missing handler and a set guard. True only says that the handler was
        // called, not what it made of the route.
        if (!OnActiveRoute || GetRouteDownloadGuard())
            return false;
        // The handler gets a pointer to the caller's list and this class keeps none, so the list
        // has to live only as long as the call, unless the handler stores the pointer.
        OnActiveRoute(this, RouteNo, &Waypoints);
        return true;
    }
    // Leaves Open and Calls alone, so IsOpen still reports what SetActive last stored.
    void Status(TNMEAStatus Value)
    {
        if (OnStatus)
            OnStatus(this, Value);
    }

    // The slots are public, so events without a raising method here, such as OnDOP or OnBearing,
    // can be raised by calling the slot. Check it first, as it may be empty.
    TStatusEvent OnStatus;
    TPositionEvent OnPosition;
    TSatteliteDataEvent OnSats;
    TActiveRouteEvent OnActiveRoute;
    TBearingEvent OnBearing;
    TNavigationInfoEvent OnNav;
    TMinGPSDataEvent OnMinGPSData;
    TGeoPositionEvent OnGeoPosition;
    TDOPEvent OnDOP;
    TBearingDistanceEvent OnBWC;
    TUnhandledEvent OnUnhandled;
    TWaypointUpdateEvent OnWaypointUpdate;

    // Values seen before any setter runs. Writing to these fields directly prepares a state
    // without adding to Calls.
    bool Open = false;
    bool AutoSearch = false;
    TCommName Port = cnCOM1;
    int32_t Baud = 4800;
    TCommParity Parity = cpNone;
    int32_t StopBits = 1;
    int32_t DataBits = 8;
    // Grows with each link setter call and is not emptied here; clear it between steps to check
    // just the later calls.
    std::vector<std::string> Calls;
};
