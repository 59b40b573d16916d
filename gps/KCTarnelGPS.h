#pragma once

// TKCTarnelGPS: the position filter that owns its NMEA receiver and is the receiver interface
// itself, so that the GPS controller sets up, opens and searches the port through it:
//
//     TKCTarnelGPS gps;          // COM1, 4800 baud, 8N1, searching when activated
//     gps.SetAutoSearch(false);
//     gps.SetPort(cnCOM2);
//     gps.SetActive(true);       // opens COM2 (with auto-search: searches every port)

#include "gps/GPS.h"
#include "gps/GPSFilter.h"

#include <memory>

class TKCTarnelGPS : public TNMEAGPSFilter, public INMEAGPS {
public:
    TKCTarnelGPS();
    ~TKCTarnelGPS() override;

    // Closes the receiver first when the source goes.
    void SetSource(INMEAGPS* Source) override;
    // True: a port search while the auto-search flag is set, else the port as set. False
    // closes the receiver.
    void SetActive(bool Value) override;
    INMEAGPS* GetGPS() override { return this; }

    TGPS& Receiver() { return *FGPS; }

    // The rest of INMEAGPS goes to the receiver.
    void SetOnStatus(TStatusEvent Value) override { FGPS->SetOnStatus(std::move(Value)); }
    TStatusEvent GetOnStatus() const override { return FGPS->GetOnStatus(); }
    void SetOnPosition(TPositionEvent Value) override { FGPS->SetOnPosition(std::move(Value)); }
    TPositionEvent GetOnPosition() const override { return FGPS->GetOnPosition(); }
    void SetOnSatteliteData(TSatteliteDataEvent Value) override
    {
        FGPS->SetOnSatteliteData(std::move(Value));
    }
    TSatteliteDataEvent GetOnSatteliteData() const override { return FGPS->GetOnSatteliteData(); }
    void SetOnActiveRoute(TActiveRouteEvent Value) override
    {
        FGPS->SetOnActiveRoute(std::move(Value));
    }
    TActiveRouteEvent GetOnActiveRoute() const override { return FGPS->GetOnActiveRoute(); }
    void SetOnBearing(TBearingEvent Value) override { FGPS->SetOnBearing(std::move(Value)); }
    TBearingEvent GetOnBearing() const override { return FGPS->GetOnBearing(); }
    void SetOnNavigationInfo(TNavigationInfoEvent Value) override
    {
        FGPS->SetOnNavigationInfo(std::move(Value));
    }
    TNavigationInfoEvent GetOnNavigationInfo() const override
    {
        return FGPS->GetOnNavigationInfo();
    }
    void SetOnMinGPSData(TMinGPSDataEvent Value) override
    {
        FGPS->SetOnMinGPSData(std::move(Value));
    }
    TMinGPSDataEvent GetOnMinGPSData() const override { return FGPS->GetOnMinGPSData(); }
    void SetOnGeoPosition(TGeoPositionEvent Value) override
    {
        FGPS->SetOnGeoPosition(std::move(Value));
    }
    TGeoPositionEvent GetOnGeoPosition() const override { return FGPS->GetOnGeoPosition(); }
    void SetOnDOP(TDOPEvent Value) override { FGPS->SetOnDOP(std::move(Value)); }
    TDOPEvent GetOnDOP() const override { return FGPS->GetOnDOP(); }
    void SetOnBearingDistance(TBearingDistanceEvent Value) override
    {
        FGPS->SetOnBearingDistance(std::move(Value));
    }
    TBearingDistanceEvent GetOnBearingDistance() const override
    {
        return FGPS->GetOnBearingDistance();
    }
    void SetOnUnhandled(TUnhandledEvent Value) override { FGPS->SetOnUnhandled(std::move(Value)); }
    TUnhandledEvent GetOnUnhandled() const override { return FGPS->GetOnUnhandled(); }
    void SetOnWaypointUpdate(TWaypointUpdateEvent Value) override
    {
        FGPS->SetOnWaypointUpdate(std::move(Value));
    }
    TWaypointUpdateEvent GetOnWaypointUpdate() const override
    {
        return FGPS->GetOnWaypointUpdate();
    }

    bool IsOpen() const override { return FGPS->IsOpen(); }
    std::string GetOpenProblems() const override { return FGPS->GetOpenProblems(); }
    bool GetAutoSearch() const override { return FAutoSearch; }
    void SetAutoSearch(bool Value) override { FAutoSearch = Value; }
    TCommName GetPort() const override { return FGPS->GetPort(); }
    void SetPort(TCommName Value) override { FGPS->SetPort(Value); }
    int32_t GetPortBaud() const override { return FGPS->GetPortBaud(); }
    void SetPortBaud(int32_t Value) override { FGPS->SetPortBaud(Value); }
    TCommParity GetPortParity() const override { return FGPS->GetPortParity(); }
    void SetPortParity(TCommParity Value) override { FGPS->SetPortParity(Value); }
    int32_t GetPortStopBits() const override { return FGPS->GetPortStopBits(); }
    void SetPortStopBits(int32_t Value) override { FGPS->SetPortStopBits(Value); }
    int32_t GetPortDatabits() const override { return FGPS->GetPortDatabits(); }
    void SetPortDatabits(int32_t Value) override { FGPS->SetPortDatabits(Value); }

private:
    std::unique_ptr<TGPS> FGPS;
    // Kept here: the receiver drops its own flag whenever its port closes.
    bool FAutoSearch = true;
};
