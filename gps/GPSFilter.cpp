/*
 * Turns the position sentences of an NMEA source into NZMG fixes and hands them to the registered
 * live points. A sentence handler decides whether its kind of sentence still counts, AddProjected
 * projects the position, AddFix stores it and ProcessFixes passes it on through Deliver. The front
 * of FFixes is the fix that later moves are measured from, and FKeep, left by the last delivery,
 * tells AddFix whether to append to it or overwrite it. Once no point wants a fix, the source is
 * switched off.
 */
#include "gps/GPSFilter.h"

#include "itemframework/records/BufCodec.h"
#include "mapengine/geometry/KMapMath.h"

#include <algorithm>
#include <climits>
#include <cmath>

MapUnit RoundToMapUnit(double Value)
{
    const double r = RoundHalfEvenDouble(Value);
    // NaN would pass through clamp unchanged, and converting it to an integer is undefined, so it
    // is caught first. Clamping is done in double, before the conversion, for the same reason.
    if (std::isnan(r))
        return 0;
    return MapUnit(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}

TKMapPoint GPSMapPoint(double Northing, double Easting)
{
    // The arguments come northing first, but x is the easting: Northing 6023150 and Easting
    // 2510000 give {25100000, 60231500}, so one map unit is 10 cm.
    return {RoundToMapUnit(Easting * 10), RoundToMapUnit(Northing * 10)};
}

TNMEAGPSFilter::~TNMEAGPSFilter()
{
    // The source may outlive the filter: it must not call back into a freed one.
    if (FSource) {
        FSource->SetOnStatus(nullptr);
        FSource->SetOnPosition(nullptr);
        FSource->SetOnActiveRoute(nullptr);
        FSource->SetOnMinGPSData(nullptr);
        FSource->SetOnGeoPosition(nullptr);
    }
}

void TNMEAGPSFilter::SetSource(INMEAGPS* Source)
{
    if (Source == FSource)
        return;
    FSource = Source;
    if (!FSource)
        return;
    FSource->SetOnStatus([this](void* Sender, TNMEAStatus Status) { DoStatus(Sender, Status); });
    FSource->SetOnPosition([this](void* Sender, TDateTime FixTime, double Latitude,
                                  double Longitude, TGPSQuality Quality, int32_t SatCount,
                                  double HDOP, double Altitude, double GeoidHeight) {
        DoGGA(Sender, FixTime, Latitude, Longitude, Quality, SatCount, HDOP, Altitude, GeoidHeight);
    });
    FSource->SetOnActiveRoute(
        [this](void* Sender, const std::string& RouteNo, IWaypointList* Waypoints) {
            ActiveRouteReceived(Sender, RouteNo, Waypoints);
        });
    FSource->SetOnMinGPSData([this](void* Sender, bool Warning, TDateTime FixDateTime,
                                    double Latitude, double Longitude, double Speed, double Course,
                                    double MagVariation) {
        DoRMC(Sender, Warning, FixDateTime, Latitude, Longitude, Speed, Course, MagVariation);
    });
    FSource->SetOnGeoPosition(
        [this](void* Sender, bool Valid, TDateTime FixTime, double Latitude, double Longitude) {
            DoGLL(Sender, Valid, FixTime, Latitude, Longitude);
        });
}

void TNMEAGPSFilter::SetActive(bool Value)
{
    if (FSource)
        FSource->SetActive(Value);
    // Switching on leaves FStatus alone; it changes when the source next reports through DoStatus.
    if (!Value)
        FStatus = nsOpen;
}

void TNMEAGPSFilter::Register(ILiveGPSPoint* Point)
{
    if (!Point)
        return;
    // Registering a point twice keeps one entry, so it gets each fix once, but still renews its
    // projector.
    if (!IsRegistered(Point))
        FPoints.push_back(Point);
    // The projector reads FDatum at each call, so a later SetDatum also holds for points
    // registered before it. It captures this filter and may be called only while the filter lives.
    Point->SetProjector(
        [this](double Latitude, double Longitude, double& Easting, double& Northing) {
            return Project(Latitude, Longitude, Easting, Northing);
        });
}

void TNMEAGPSFilter::Unregister(ILiveGPSPoint* Point)
{
    std::erase(FPoints, Point);
}

bool TNMEAGPSFilter::IsRegistered(const ILiveGPSPoint* Point) const
{
    return std::find(FPoints.begin(), FPoints.end(), Point) != FPoints.end();
}

void TNMEAGPSFilter::SetDatum(int32_t Value)
{
    // Works from the next projection on; a fix already in FFixes keeps its coordinates.
    if (Value >= 0 && Value <= 2)
        FDatum = Value;
}

bool TNMEAGPSFilter::Project(double Latitude, double Longitude, double& Easting,
                             double& Northing) const
{
    // Signs are dropped, so latitudes -41.2 and 41.2 give the same grid position: both conversions
    // below are called with magnitudes.
    double lat = std::fabs(Latitude);
    double lon = std::fabs(Longitude);
    if (FDatum != 1) {
        double height = 0;
        if (!NZGD2000ToNZGD49(lat, lon, height, lat, lon, 0))
            return false;
        lat = std::fabs(lat);
        lon = std::fabs(lon);
    }
    return LatLongToNZMG(Easting, Northing, lat, lon);
}

// $GPGGA,123519,4112.345,S,17446.789,E,1,08,0.9,545.4,M,46.9,M,,*47
void TNMEAGPSFilter::DoGGA(void*, TDateTime FixTime, double Latitude, double Longitude,
                           TGPSQuality Quality, int32_t SatCount, double HDOP, double Altitude,
                           double GeoidHeight)
{
    // A differential fix (quality 2) is not taken either.
    if (Quality != 1)
        return;
    // From the first quality 1 fix on, RMC and GLL sentences are ignored for the life of the
    // filter, even if this fix then fails to project.
    FBestSource = gbsGGA;
    AddProjected(FixTime, Latitude, Longitude, Quality, SatCount, HDOP, Altitude, GeoidHeight);
}

void TNMEAGPSFilter::DoRMC(void*, bool Warning, TDateTime FixDateTime, double Latitude,
                           double Longitude, double, double, double)
{
    if (Warning || FBestSource == gbsGGA)
        return;
    FBestSource = gbsRMC;
    // RMC brings no satellite count, HDOP or height, so the fix gets -1 and zeros. Between two
    // such fixes the altitude adds nothing to the distance.
    AddProjected(FixDateTime, Latitude, Longitude, 0, -1, 0, 0, 0);
}

void TNMEAGPSFilter::DoGLL(void*, bool Valid, TDateTime FixTime, double Latitude, double Longitude)
{
    // GLL counts only until the first valid RMC or quality 1 GGA arrives.
    if (!Valid || FBestSource != gbsGLL)
        return;
    AddProjected(FixTime, Latitude, Longitude, 0, -1, 0, 0, 0);
}

void TNMEAGPSFilter::AddProjected(TDateTime FixTime, double Latitude, double Longitude,
                                  TGPSQuality Quality, int32_t SatCount, double HDOP,
                                  double Altitude, double GeoidHeight)
{
    TKGPSFix fix;
    fix.FixTime = FixTime;
    // A fix off the grid has no map position: it is dropped.
    if (!Project(Latitude, Longitude, fix.Easting, fix.Northing))
        return;
    fix.Quality = Quality;
    fix.SatCount = SatCount;
    fix.HDOP = HDOP;
    fix.Altitude = Altitude;
    fix.GeoidHeight = GeoidHeight;
    AddFix(fix);
}

void TNMEAGPSFilter::AddFix(const TKGPSFix& Fix)
{
    // While points want fixes, the new one goes behind the reference so that the move can be
    // measured. If none wanted the last one, the new fix replaces it and, being alone, is
    // delivered whatever the distance.
    if (FKeep || FFixes.empty())
        FFixes.push_back(Fix);
    else
        FFixes.back() = Fix;
    ProcessFixes();
}

bool TNMEAGPSFilter::Deliver(const TKGPSFix& Fix, double Distance, bool& Taken)
{
    Taken = false;
    bool wanted = false;
    // A point may unregister itself (or another) while it takes the position.
    const std::vector<ILiveGPSPoint*> points = FPoints;
    for (ILiveGPSPoint* point : points) {
        // Checked anew for each point, since an earlier one may have changed the list or its own
        // state. IsRegistered compares pointers only, so a point unregistered and freed meanwhile
        // is not touched.
        if (!IsRegistered(point) || !point->IsWanted())
            continue;
        wanted = true;
        // A move of exactly the sensitivity is enough.
        if (Distance < 0 || Distance >= point->GetSensitivity()) {
            point->SetPosition(Fix.Northing, Fix.Easting, Fix.FixTime, Fix.Altitude);
            Taken = true;
        }
    }
    return wanted;
}

void TNMEAGPSFilter::ProcessFixes()
{
    if (FFixes.empty())
        return;
    bool wanted = false;
    bool taken = false;
    if (FFixes.size() == 1) {
        // With a single record there is nothing to measure from: -1 makes every wanted point take
        // it.
        FKeep = Deliver(FFixes.front(), -1, taken);
        wanted = FKeep;
    } else {
        // Each fix is measured from the last one that was taken, the first record at the start.
        size_t reference = 0;
        size_t lastTaken = 0;
        bool anyTaken = false;
        for (size_t i = 1; i < FFixes.size(); ++i) {
            // The reference is shared by all points: once one of them takes a fix, distances for
            // the others start there too.
            const TKGPSFix& a = FFixes[reference];
            const TKGPSFix& b = FFixes[i];
            // Height counts as movement: 3 m north, 4 m east and 12 m up make 13 m.
            const double distance =
                std::sqrt((b.Northing - a.Northing) * (b.Northing - a.Northing) +
                          (b.Easting - a.Easting) * (b.Easting - a.Easting) +
                          (b.Altitude - a.Altitude) * (b.Altitude - a.Altitude));
            FKeep = Deliver(b, distance, taken);
            wanted = wanted || FKeep;
            if (taken) {
                reference = i;
                lastTaken = i;
                anyTaken = true;
            }
        }
        // The last fix taken becomes the new front. If none was taken, the old front stays, so
        // slow movement adds up: with a sensitivity of 10, a fix 6 m away is dropped, and the
        // next, 12 m from the same front, is taken.
        if (anyTaken)
            FFixes.erase(FFixes.begin(), FFixes.begin() + std::ptrdiff_t(lastTaken));
        else
            FFixes.resize(1);
    }
    // Nothing in this class switches the source on again; that is left to a caller of SetActive.
    if (!wanted)
        SetActive(false);
}

void TNMEAGPSFilter::DoStatus(void*, TNMEAStatus Status)
{
    FStatus = Status;
    // Sent at every status, changed or not; a live point ignores a value it already has. False
    // sends an active, receiving point back to waiting.
    const bool receiving = Status == nsUnhandled || Status == nsDecoded;
    const std::vector<ILiveGPSPoint*> points = FPoints;
    for (ILiveGPSPoint* point : points)
        if (IsRegistered(point) && point->IsWanted())
            point->SetReceiving(receiving);
}

void TNMEAGPSFilter::ActiveRouteReceived(void*, const std::string& RouteNo,
                                         IWaypointList* Waypoints)
{
    const std::vector<ILiveGPSPoint*> points = FPoints;
    // Unlike positions and status, a route also reaches points that are idle.
    for (ILiveGPSPoint* point : points)
        if (IsRegistered(point))
            point->ActiveRouteReceived(RouteNo, Waypoints);
    // Reset after the loop, so a point that tests the flag does so before it is cleared here.
    if (Waypoints)
        Waypoints->SetChanged(false);
}
