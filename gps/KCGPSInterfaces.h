#pragma once

// The types and interfaces through which the GPS receiver is driven and heard: port settings,
// link status, the typed events of the decoded NMEA-0183 sentences, the satellite table and the
// active route's waypoint list. Consumers hold an INMEAGPS and set the events they want:
//
//     INMEAGPS* gps = ...;
//     gps->SetOnPosition([](void* Sender, TDateTime FixTime, double Latitude, double Longitude,
//                           TGPSQuality Quality, int32_t SatCount, double HDOP, double Altitude,
//                           double GeodidHeight) { ... });
//     gps->SetPort(cnCOM2);
//     gps->SetPortBaud(4800);
//     gps->SetActive(true);
//
// Latitudes and longitudes are signed degrees, negative for south and for EAST (New Zealand's
// longitudes arrive negative); consumers use the magnitudes. Times are local date-times.
// Interfaces carry no reference counting: the receiver owns the waypoint list, and the owner of
// the receiver frees it.

#include "platform/core/DateTime.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum TCommName : uint8_t { cnCOM1, cnCOM2, cnCOM3, cnCOM4 };
// In the order of the operating system's parity codes.
enum TCommParity : uint8_t { cpNone, cpOdd, cpEven, cpMark, cpSpace };

enum TSpeedUnit : uint8_t { suKm, suKnots, suMiles };
enum TDistanceUnit : uint8_t { duKm, duNm, duMiles };

// 0 port closed or opening failed; 1 open, no data in this poll; 2 bytes arriving; 3 a valid
// sentence of a kind the decoder does not handle; 4 a valid sentence decoded.
using TNMEAStatus = uint8_t;
constexpr TNMEAStatus nsClosed = 0;
constexpr TNMEAStatus nsOpen = 1;
constexpr TNMEAStatus nsReceiving = 2;
constexpr TNMEAStatus nsUnhandled = 3;
constexpr TNMEAStatus nsDecoded = 4;

// 0 invalid, 1 GPS fix, 2 differential fix.
using TGPSQuality = uint8_t;

struct TSatteliteEntry {
    int32_t PRN = 0;
    int32_t Elevation = 0;
    int32_t Azimuth = 0;
    int32_t SNR = 0;
    int32_t Used = 0; // 1 when the PRN is among those of the fix
};

struct TSatteliteData {
    TSatteliteEntry Sats[32];
    // Indexed by PRN 0..31, filled from GSA.
    bool UsedPRN[32] = {};
};

// The active route as assembled from RTE and WPL sentences. Indexes run from 0.
class IWaypointList {
public:
    virtual ~IWaypointList() = default;
    virtual int32_t GetRouteNo() const = 0;
    virtual void SetRouteNo(int32_t Value) = 0;
    virtual void GetName(int32_t Index, std::string& Name) const = 0;
    virtual int32_t GetCount() const = 0;
    virtual double GetLatitude(int32_t Index) const = 0;
    virtual double GetLongitude(int32_t Index) const = 0;
    // The third number of a waypoint; receivers never set it (0).
    virtual double GetExtra(int32_t Index) const = 0;
    virtual bool GetChanged() const = 0;
    virtual void SetChanged(bool Value) = 0;
};

// The fields of one sentence after its address field.
using TNMEAFields = std::vector<std::string>;

// Sender is the receiver that raises the event.
using TStatusEvent = std::function<void(void* Sender, TNMEAStatus Status)>;
using TPositionEvent = std::function<void(void* Sender, TDateTime FixTime, double Latitude,
                                          double Longitude, TGPSQuality Quality, int32_t SatCount,
                                          double HDOP, double Altitude, double GeodidHeight)>;
using TSatteliteDataEvent =
    std::function<void(void* Sender, int32_t SatCount, const TSatteliteData& SatteliteData)>;
using TActiveRouteEvent =
    std::function<void(void* Sender, const std::string& RouteNo, IWaypointList* Waypoints)>;
using TBearingEvent =
    std::function<void(void* Sender, double BearingTrue, double BearingMag,
                       const std::string& NameOrigin, const std::string& NameDest, bool Valid)>;
using TNavigationInfoEvent = std::function<void(
    void* Sender, bool Warning, bool Arrived, double CTE, const std::string& OriginWaypoint,
    const std::string& DestWaypoint, double DestLat, double DestLon, double RangeDest,
    double BearingDest, double Velocity)>;
using TMinGPSDataEvent =
    std::function<void(void* Sender, bool Warning, TDateTime FixDateTime, double Latitude,
                       double Longitude, double Speed, double Course, double MagVariation)>;
using TGeoPositionEvent = std::function<void(void* Sender, bool Valid, TDateTime FixTime,
                                             double Latitude, double Longitude)>;
using TDOPEvent = std::function<void(void* Sender, bool AutoSelect, bool Fix3D, double PDOP,
                                     double HDOP, double VDOP)>;
using TBearingDistanceEvent =
    std::function<void(void* Sender, TDateTime Time, const std::string& Waypoint, double Latitude,
                       double Longitude, double BearingTrue, double BearingMag, double Distance)>;
using TUnhandledEvent = std::function<void(void* Sender, const std::string& Talker,
                                           const std::string& ID, const TNMEAFields& Data)>;
using TWaypointUpdateEvent =
    std::function<void(void* Sender, int32_t Expected, const std::string& Current)>;

class INMEAGPS {
public:
    virtual ~INMEAGPS() = default;

    virtual void SetOnStatus(TStatusEvent Value) = 0;
    virtual TStatusEvent GetOnStatus() const = 0;
    virtual void SetOnPosition(TPositionEvent Value) = 0;
    virtual TPositionEvent GetOnPosition() const = 0;
    virtual void SetOnSatteliteData(TSatteliteDataEvent Value) = 0;
    virtual TSatteliteDataEvent GetOnSatteliteData() const = 0;
    virtual void SetOnActiveRoute(TActiveRouteEvent Value) = 0;
    virtual TActiveRouteEvent GetOnActiveRoute() const = 0;
    virtual void SetOnBearing(TBearingEvent Value) = 0;
    virtual TBearingEvent GetOnBearing() const = 0;
    virtual void SetOnNavigationInfo(TNavigationInfoEvent Value) = 0;
    virtual TNavigationInfoEvent GetOnNavigationInfo() const = 0;
    virtual void SetOnMinGPSData(TMinGPSDataEvent Value) = 0;
    virtual TMinGPSDataEvent GetOnMinGPSData() const = 0;
    virtual void SetOnGeoPosition(TGeoPositionEvent Value) = 0;
    virtual TGeoPositionEvent GetOnGeoPosition() const = 0;
    virtual void SetOnDOP(TDOPEvent Value) = 0;
    virtual TDOPEvent GetOnDOP() const = 0;
    virtual void SetOnBearingDistance(TBearingDistanceEvent Value) = 0;
    virtual TBearingDistanceEvent GetOnBearingDistance() const = 0;
    virtual void SetOnUnhandled(TUnhandledEvent Value) = 0;
    virtual TUnhandledEvent GetOnUnhandled() const = 0;
    virtual void SetOnWaypointUpdate(TWaypointUpdateEvent Value) = 0;
    virtual TWaypointUpdateEvent GetOnWaypointUpdate() const = 0;

    virtual bool IsOpen() const = 0;
    virtual void SetActive(bool Value) = 0;
    virtual bool GetAutoSearch() const = 0;
    virtual void SetAutoSearch(bool Value) = 0;
    virtual TCommName GetPort() const = 0;
    virtual void SetPort(TCommName Value) = 0;
    virtual int32_t GetPortBaud() const = 0;
    virtual void SetPortBaud(int32_t Value) = 0;
    virtual TCommParity GetPortParity() const = 0;
    virtual void SetPortParity(TCommParity Value) = 0;
    virtual int32_t GetPortStopBits() const = 0;
    virtual void SetPortStopBits(int32_t Value) = 0;
    virtual int32_t GetPortDatabits() const = 0;
    virtual void SetPortDatabits(int32_t Value) = 0;
    // Why the ports tried since the last open or search began could not be used, a line each:
    // an open that failed ("COM1: /dev/zero is not a serial device") or a port that opened and
    // gave no valid sentence ("COM1: /dev/ttyUSB0 opened, nothing was received"); empty when
    // none was tried or a receiver was found.
    virtual std::string GetOpenProblems() const { return {}; }
};
