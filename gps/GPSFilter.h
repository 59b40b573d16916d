#pragma once

// TNMEAGPSFilter: stands between an NMEA receiver and the live GPS points on the map. It takes
// the best kind of position sentence the receiver sends (GGA over RMC over GLL), projects each
// fix to New Zealand Map Grid metres and hands it to every registered point that wants it and
// has moved far enough; it also passes on the link status and the active route.
//
//     TNMEAGPSFilter filter;
//     filter.SetSource(&gps);        // the filter takes over the source's position events
//     filter.Register(&livePoint);   // the point also gets the filter's projection
//     filter.SetDatum(1);            // latitudes arrive on NZGD49: no datum shift
//
// Points are not owned: whoever frees a point unregisters it first.

#include "gps/KCGPSInterfaces.h"
#include "mapengine/geometry/KMapTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

// Latitude and longitude (signed degrees, as the receiver sends them) to NZMG metres; false
// when the position cannot be projected.
using TGPSProjector =
    std::function<bool(double Latitude, double Longitude, double& Easting, double& Northing)>;

// Map units from a real, halves to even; out-of-range values end at the grid's limits, NaN
// gives 0.
MapUnit RoundToMapUnit(double Value);
// The map point of a position in NZMG metres: ten times, rounded.
TKMapPoint GPSMapPoint(double Northing, double Easting);

// What a registered point answers.
class ILiveGPSPoint {
public:
    virtual ~ILiveGPSPoint() = default;
    // NZMG metres.
    virtual void SetPosition(double Northing, double Easting, TDateTime FixTime,
                             double Altitude) = 0;
    virtual void MarkStop(TDateTime Time) = 0;
    virtual bool IsWanted() = 0;
    // The least move in metres for which the point takes a new position.
    virtual double GetSensitivity() const = 0;
    virtual void SetProjector(TGPSProjector Projector) = 0;
    virtual void ActiveRouteReceived(const std::string& RouteNo, IWaypointList* Waypoints) = 0;
    virtual void SetReceiving(bool Value) = 0;
};

struct TKGPSFix {
    uint8_t Flag = 0;
    TDateTime FixTime = 0; // local
    double Northing = 0;   // NZMG metres
    double Easting = 0;
    TGPSQuality Quality = 0;
    int32_t SatCount = 0;
    double HDOP = 0;
    double Altitude = 0;
    double GeoidHeight = 0;
};

// The position sentence the filter has come to trust; it only ever rises.
enum TGPSBestSource : uint8_t { gbsGLL, gbsRMC, gbsGGA };

class TNMEAGPSFilter {
public:
    TNMEAGPSFilter() = default;
    virtual ~TNMEAGPSFilter();
    TNMEAGPSFilter(const TNMEAGPSFilter&) = delete;
    TNMEAGPSFilter& operator=(const TNMEAGPSFilter&) = delete;

    virtual void AddFix(const TKGPSFix& Fix);
    virtual INMEAGPS* GetSource() const { return FSource; }
    // Ignored for the current source; otherwise the filter sets its status, position and route
    // events on the new one (the old one keeps the events it was given).
    virtual void SetSource(INMEAGPS* Source);
    // Passed to the source; False also sets the status to 1.
    virtual void SetActive(bool Value);
    virtual void ActiveRouteReceived(void* Sender, const std::string& RouteNo,
                                     IWaypointList* Waypoints);
    virtual void ClearFixes() { FFixes.clear(); }
    virtual void ProcessFixes();

    // The receiver interface through which the controller sets up and opens the link: the
    // source here; a filter that owns its receiver answers itself.
    virtual INMEAGPS* GetGPS() { return GetSource(); }

    void Register(ILiveGPSPoint* Point);
    void Unregister(ILiveGPSPoint* Point);
    bool IsRegistered(const ILiveGPSPoint* Point) const;
    const std::vector<ILiveGPSPoint*>& Points() const { return FPoints; }

    // 0 NZMG and 2 NZGD2000: latitudes are NZGD2000 and are shifted before projecting;
    // 1 NZGD49: projected as they come. Other values are ignored.
    void SetDatum(int32_t Value);
    int32_t GetDatum() const { return FDatum; }
    bool Project(double Latitude, double Longitude, double& Easting, double& Northing) const;

    TNMEAStatus GetStatus() const { return FStatus; }
    TGPSBestSource GetBestSource() const { return FBestSource; }
    bool GetKeep() const { return FKeep; }
    const std::vector<TKGPSFix>& Fixes() const { return FFixes; }

    // The handlers set on the source.
    void DoStatus(void* Sender, TNMEAStatus Status);
    void DoGGA(void* Sender, TDateTime FixTime, double Latitude, double Longitude,
               TGPSQuality Quality, int32_t SatCount, double HDOP, double Altitude,
               double GeoidHeight);
    void DoRMC(void* Sender, bool Warning, TDateTime FixDateTime, double Latitude, double Longitude,
               double Speed, double Course, double MagVariation);
    void DoGLL(void* Sender, bool Valid, TDateTime FixTime, double Latitude, double Longitude);

private:
    // Hands Fix to every wanted point that moved at least its sensitivity (always for a
    // negative Distance). Taken: some point took it. Answers whether any point was wanted.
    bool Deliver(const TKGPSFix& Fix, double Distance, bool& Taken);
    void AddProjected(TDateTime FixTime, double Latitude, double Longitude, TGPSQuality Quality,
                      int32_t SatCount, double HDOP, double Altitude, double GeoidHeight);

    INMEAGPS* FSource = nullptr;
    TNMEAStatus FStatus = nsClosed;
    std::vector<ILiveGPSPoint*> FPoints;
    std::vector<TKGPSFix> FFixes;
    int32_t FDatum = 2;
    bool FKeep = false;
    TGPSBestSource FBestSource = gbsGLL;
};
